#pragma once
// A hub under test: a bound panel, a temporary Documents folder with the log, a root with a frame timer
// that the test advances, and counters of the hooks the cycle calls.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../plan/plan_fixture.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/update_thread.h"
#include "fmgs/hub/fmgc_data.h"

namespace hub_test {

class HubFixture : public ::testing::Test {
 protected:
  HubFixture() : panel_(ImportTable) {
    root_.frameTimer = &timer_;
    hub_ = new cFMGC_Data(&root_);
    Count(&hub_->hooks.resetGuidanceState, "resetGuidanceState");
    Count(&hub_->hooks.resetFlightState, "resetFlightState");
    Count(&hub_->hooks.updatePredictions, "updatePredictions");
    Count(&hub_->hooks.checkPositionAccuracy, "checkPositionAccuracy");
    Count(&hub_->hooks.radNavAutotune, "radNavAutotune");
    Count(&hub_->hooks.readAPButtons, "readAPButtons");
    hub_->hooks.fpUpdate = [this](cFMGC_Data&, cFlightPlan*) { ++calls_["fpUpdate"]; };
    hub_->hooks.flyLnav = [this](cFMGC_Data&, cFlightPlan*) { ++calls_["flyLnav"]; };
  }
  ~HubFixture() override {
    delete hub_;
    root_.frameTimer = nullptr;
  }
  void Count(std::function<void(cFMGC_Data&)>* hook, const std::string& name) {
    *hook = [this, name](cFMGC_Data&) { ++calls_[name]; };
  }
  gauge::PanelStore& store() { return panel_.store(); }

  // One pass of the update thread's block: simulated time moves by dt, then the hub's update runs.
  void Pass(double dt, bool power) {
    store().SetLVar("DC_ESS_Avail", power ? 1.0 : 0.0);
    if (timer_.previous == -1.0) {
      timer_.previous = timer_.now;
    } else {
      timer_.previous = timer_.now;
      timer_.now += dt;
    }
    hub_->Update();
  }
  bool Operative() const { return hub_->side1Operative && hub_->side2Operative; }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  cFrameTimer timer_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  std::map<std::string, int> calls_;
};

}  // namespace hub_test
