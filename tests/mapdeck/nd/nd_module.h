#pragma once
// The ND module in-process, as the host runs it: a test panel, a simulated world, module init, one gauge
// instance on a 340 x 340 surface, and frames (world step and dispatch, pre-update, pre-draw) on a virtual
// clock.
#include <cstring>
#include <memory>
#include <vector>

#include "mapdeck/nd/module_frame.h"
#include "nd_fixture.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/clock.h"
#include "platform/sim/world.h"

namespace mapdeck::testing {

class NdModule : public NdFolders {
 protected:
  void SetUp() override {
    NdFolders::SetUp();
    world_.Bind();
    panel_ = std::make_unique<gauge::testing::TestPanel>(ImportTable);
  }
  void TearDown() override {
    if (installed_) Disconnect();
    if (initialised_) Linkage.module_deinit();
    panel_.reset();
    NdFolders::TearDown();
  }
  void Init() {
    Linkage.module_init();
    initialised_ = true;
  }
  // Installs the gauge the way the host does: post-install and pre-initialise, then connect.
  void Install() {
    header_ = *Linkage.gauge_table[0];
    element_ = *header_.elements_list[0];
    pixels_.assign(340 * 340 * 4, 0x55);
    element_.surface = {340, 340, 340 * 4, gauge::PixelFormat::Argb32, pixels_.data(), pixels_.data()};
    element_.image_flags |= gauge::IMAGE_ON_SCREEN;
    elements_[0] = &element_;
    header_.elements_list = elements_;
    header_.user_data = 0;
    for (int s : {3, 4, 14}) header_.gauge_callback(&header_, s, 0);
    installed_ = true;
  }
  void Disconnect() {
    header_.gauge_callback(&header_, 15, 0);
    installed_ = false;
  }
  // One simulator frame of dt seconds.
  void Frame(double dt = 0.05) {
    os::Sleep(static_cast<uint32_t>(dt * 1000));
    world_.Step(dt);
    world_.Dispatch();
    if (!installed_) return;
    header_.gauge_callback(&header_, 6, 0);
    header_.gauge_callback(&header_, 10, 0);
    element_.image_flags |= gauge::IMAGE_ON_SCREEN;
  }
  void Frames(int n, double dt = 0.05) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  gauge::PanelStore& store() { return panel_->store(); }
  uint32_t Pixel(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, &pixels_[(static_cast<size_t>(y) * 340 + x) * 4], 4);
    return v;
  }

  os::VirtualClockScope clock_;
  sim::World world_;
  std::unique_ptr<gauge::testing::TestPanel> panel_;
  gauge::GaugeHeader header_{};
  gauge::ElementHeader element_{};
  gauge::ElementHeader* elements_[2] = {nullptr, nullptr};
  std::vector<uint8_t> pixels_;
  bool initialised_ = false, installed_ = false;
};

}  // namespace mapdeck::testing
