#pragma once
// Equipment under test: a bound panel with the host's "FS9GPS" over a navaid file, the sample navigation
// data in a temporary Documents and simulator folder, a root with a frame timer the test advances, the hub
// as the equipment's link, the inertial/air-data unit and the radio set.
#include <gtest/gtest.h>

#include <memory>

#include "../plan/plan_fixture.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/frame/update_thread.h"
#include "fmgs/hub/fmgc_data.h"
#include "host/fs9gps.h"
#include "platform/gauge/testing/test_panel.h"

namespace equipment_test {

// The simulator's scales of the aircraft position tokens.
inline void PlaceAircraft(gauge::PanelStore& store, double lat, double lon, double altitudeFt = 0.0) {
  store.SetToken(71, lat / 360.0 * 4.0007e7);
  store.SetToken(72, lon / 360.0 * 281474976710656.0);
  store.SetToken(73, altitudeFt * 0.3048);
}

class EquipmentFixture : public ::testing::Test {
 protected:
  explicit EquipmentFixture(const std::string& navaidFile = "")
      : panel_(ImportTable),
        folders_(true),
        gps_(navaidFile.empty() ? (folders_.cartella() / "navaids.txt").string() : navaidFile) {
    store().RegisterCCallback("FS9GPS", static_cast<gauge::IPanelCCallback*>(&gps_));
    store().SetLVar("DC_ESS_Avail", 1);
    root_.frameTimer = &timer_;
    root_.adiru = new cADIRU_Device(1);
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    root_.adiru->link = hub_;
    root_.radioSet = new cRadioSet(hub_, root_.adiru);
  }
  ~EquipmentFixture() override {
    delete root_.radioSet;
    delete hub_;
    delete root_.adiru;
    root_.radioSet = nullptr;
    root_.fmgcData = nullptr;
    root_.adiru = nullptr;
    root_.frameTimer = nullptr;
  }
  gauge::PanelStore& store() { return panel_.store(); }
  cRadioSet& radios() { return *root_.radioSet; }

  // The selected side's position, as the position sources would have set it.
  void SetPosition(double lat, double lon) {
    hub_->positions[0].fmgcLat = lat;
    hub_->positions[0].fmgcLon = lon;
    PlaceAircraft(store(), lat, lon);
  }
  // Simulated time moves by dt.
  void Step(double dt) {
    if (timer_.previous == -1.0) timer_.previous = timer_.now;
    timer_.previous = timer_.now;
    timer_.now += dt;
  }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  host::Fs9Gps gps_;
  cFrameTimer timer_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
};

}  // namespace equipment_test
