#pragma once
// A module session for a test: a fresh panel bound into the module's ImportTable, optionally a simulated
// world, module init on set-up and deinit on tear-down.
#include <gtest/gtest.h>

#include <memory>

#include "monitordeck/ecam/shared_state.h"
#include "monitordeck/frame/module_frame.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/sim/world.h"

namespace monitordeck::testing {

class ModuleSession : public ::testing::Test {
 protected:
  explicit ModuleSession(bool with_world = true) : with_world_(with_world) {}
  void SetUp() override {
    if (with_world_) {
      world_ = std::make_unique<sim::World>();
      world_->Bind();
    }
    panel_ = std::make_unique<gauge::testing::TestPanel>(ImportTable);
    D2DModuleInit();
  }
  void TearDown() override {
    D2DModuleDeinit();
    panel_.reset();
    world_.reset();
  }
  gauge::PanelStore& store() { return panel_->store(); }
  SharedState& state() { return GetSharedState(); }

  bool with_world_;
  std::unique_ptr<sim::World> world_;
  std::unique_ptr<gauge::testing::TestPanel> panel_;
};

}  // namespace monitordeck::testing
