#include <cmath>
#include <cstring>

#include "equipment_fixture.h"
#include "fmgs/hub/radio_autotune.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/fp_waypoint.h"

namespace {

using equipment_test::EquipmentFixture;

class PositionTest : public EquipmentFixture {
 protected:
  void Pass(double dt) {
    Step(dt);
    root_.adiru->Update();
    hub_->CheckPositionAccuracy();
  }
};

TEST_F(PositionTest, InertialOnlyErrorGrowsAndRadioSnapsBackToTheTruePosition) {
  std::vector<std::string> messages;
  hub_->hooks.showMessage = [&](cFMGC_Data&, int, const char* text) { messages.push_back(text); };
  equipment_test::PlaceAircraft(store(), 50.2, 8.9);
  Pass(0.0);
  const cFMGC_Position& p = hub_->positions[0];
  ASSERT_EQ(p.valid, 1);
  EXPECT_EQ(p.source, 0);
  EXPECT_NEAR(hub_->GetPosLat(), 50.2, 1e-9);
  EXPECT_NEAR(hub_->GetPosLon(), 8.9, 1e-9);

  // 30 minutes on inertial only from 0.28 NM: 0.28 + 1260/450 + 540/1800.
  hub_->positions[0].posError = 0.28;
  for (int i = 0; i < 1800; ++i) Pass(1.0);
  EXPECT_NEAR(p.posError, 3.38, 1e-6);

  // VOR/DME at about 40 NM: 2.1 NM.
  cLatLon station;
  PointFromCourseDistance(&station, {50.2, 8.9}, 45.0, 40.0);
  CVorRadio& vor = radios().vor1;
  vor.SetFrequency(true, 114, 20, CAbstractRadio::kTuneManual);
  vor.SetIdent("XYZ");
  vor.UpdateDeviation(true, station.lat, station.lon);
  Pass(1.0);
  EXPECT_EQ(p.source, 2);
  EXPECT_NEAR(p.posError, 2.1, 0.01);
  // The inertial position has drifted: the FMGC position follows the true one and keeps the bias.
  equipment_test::PlaceAircraft(store(), 50.21, 8.9);
  root_.adiru->Update();
  Pass(1.0);
  EXPECT_NEAR(hub_->GetPosLat(), 50.21, 1e-9);
  // Near the station the floor holds: 0.28.
  vor.dmeDistance = 2.0;
  vor.UpdateDeviationFrom({station.lat + 0.03, station.lon}, true, station.lat, station.lon, 0);
  Pass(1.0);
  EXPECT_NEAR(p.posError, 0.28, 1e-9);

  // DME/DME from 1.0 NM falls 0.02 NM a second down to 0.285.
  radios().dme[0].SetFrequency(true, 114, 20, 2);
  radios().dme[0].SetIdent("D1");
  radios().dme[1].SetFrequency(true, 113, 0, 2);
  radios().dme[1].SetIdent("D2");
  vor.SetIdent(nullptr);
  hub_->positions[0].posError = 1.0;
  Pass(10.0);
  EXPECT_EQ(p.source, 1);
  EXPECT_NEAR(p.posError, 0.8, 1e-9);
  for (int i = 0; i < 100; ++i) Pass(1.0);
  EXPECT_NEAR(p.posError, 0.285, 1e-9);

  // Without power no radio counts.
  store().SetLVar("DC_ESS_Avail", 0);
  Pass(1.0);
  EXPECT_EQ(p.source, 0);

  // No valid inertial unit: invalid, frozen, the message once per loss.
  const double frozen = hub_->GetPosLat();
  root_.adiru->aligned = 0;
  equipment_test::PlaceAircraft(store(), 51, 9);
  Pass(1.0);
  Pass(1.0);
  EXPECT_EQ(p.valid, 0);
  EXPECT_EQ(hub_->GetPosLat(), frozen);
  // Once per side and loss (the MCDU keeps one of equal messages).
  EXPECT_EQ(messages, std::vector<std::string>(2, "A/C POSITION INVALID"));
  root_.adiru->aligned = 1;
  Pass(1.0);
  EXPECT_EQ(p.valid, 1);
}

class AutotuneTest : public EquipmentFixture {
 protected:
  AutotuneTest() {
    hub_->hooks.toWaypoint = [this](const cFMGC_Data&) { return &to_; };
    hub_->hooks.flightPhase = [this](const cFMGC_Data&) { return phase_; };
  }
  cFPWaypoint to_;
  int phase_ = 0;
};

TEST_F(AutotuneTest, VorsGoToTheNearestTwoAndSkipADeselectedOne) {
  SetPosition(50.0, 8.55);  // RID, FFM and EGE lie near; EGE is a DME only
  std::vector<std::pair<std::string, double>> vors;
  RadNavAutotune(hub_);
  const double dRid = GreatCircleDistance({49.784167, 8.462778}, {50.0, 8.55});
  const double dFfm = GreatCircleDistance({50.053611, 8.637222}, {50.0, 8.55});
  ASSERT_LT(dFfm, dRid);
  EXPECT_STREQ(radios().vor1.ident, "FFM");
  EXPECT_EQ(radios().vor1.active, 11420);
  EXPECT_EQ(store().GetLVar("MCDU_VOR1"), 114.2);
  EXPECT_EQ(hub_->positions[0].navaids[0].kind, cLookupCandidate::kNavaid);
  EXPECT_STREQ(hub_->positions[0].navaids[0].name, "FFM");
  {
    // With its database key, by which SELECTED NAVAIDS lists it and opens its data.
    auto db = hub_->navDb.Lock();
    ASSERT_TRUE(hub_->navDb.QueryNavaid("id='FFM'"));
    EXPECT_EQ(hub_->positions[0].navaids[0].key, hub_->navDb.NavaidResultAt(0)->key);
    EXPECT_GT(hub_->positions[0].navaids[0].key, 0);
  }
  const std::string second = radios().vor2.ident;
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second, "FFM");

  // FFM deselected: the next nearest takes VOR1; a manually tuned VOR2 stays as it is.
  auto db = hub_->navDb.Lock();
  ASSERT_TRUE(hub_->navDb.QueryNavaid("id='FFM'"));
  ASSERT_NE(hub_->navDb.NavaidResultAt(0), nullptr);
  hub_->deselected[0].key = hub_->navDb.NavaidResultAt(0)->key;
  hub_->deselectedCount = 1;
  db.unlock();
  radios().vor2.SetFrequency(true, 117, 80, CAbstractRadio::kTuneManual);
  RadNavAutotune(hub_);
  EXPECT_STREQ(radios().vor1.ident, second.c_str());
  EXPECT_EQ(radios().vor2.active, 11780);

  // No TO waypoint: nothing happens.
  hub_->hooks.toWaypoint = nullptr;
  radios().vor1.ReturnToAuto();
  RadNavAutotune(hub_);
  EXPECT_STREQ(radios().vor1.ident, "");
}

TEST_F(AutotuneTest, TheDepartureIlsIsTunedBeforeTakeoffAndClearedAfter) {
  SetPosition(50.03, 8.55);
  cPlanAirport& origin = *hub_->activePlan()->origin;
  origin.airportSet = origin.ilsSet = 1;
  std::strcpy(origin.ils.ident, "IFC");
  origin.ils.frequency = 111.35f;
  origin.ils.key = 6;
  origin.runway.ilsCourse = 249;
  RadNavAutotune(hub_);
  CIlsRadio& ils = radios().ils;
  EXPECT_EQ(ils.active, 11135);
  EXPECT_STREQ(ils.ident, "IFC");
  EXPECT_EQ(ils.GetCourse(), 249);
  EXPECT_EQ(store().GetLVar("MCDU_ILS1_CRS"), 249);
  EXPECT_NEAR(store().GetLVar("MCDU_ILS1"), 111.35, 1e-9);
  EXPECT_EQ(hub_->positions[0].ilsCourse, 249);
  EXPECT_STREQ(hub_->positions[0].navaids[3].name, "IFC");
  const auto log = folders_.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "RAD NAV: DEP ILS autotuned to: 111.35 (CRS 249)."), log.end());

  phase_ = 2;  // takeoff: the departure ILS goes
  RadNavAutotune(hub_);
  EXPECT_EQ(ils.active, 0);
  EXPECT_EQ(ils.course, -1.0);
  EXPECT_EQ(store().GetLVar("MCDU_ILS1"), 0);
}

TEST_F(AutotuneTest, TheArrivalIlsOnceDescentIsConfirmed) {
  SetPosition(48.7, 9.0);
  cPlanAirport& destination = *hub_->activePlan()->destination;
  destination.airportSet = destination.ilsSet = 1;
  std::strcpy(destination.ils.ident, "ISTW");
  destination.ils.frequency = 110.90f;
  destination.runway.ilsCourse = 250;
  phase_ = 4;
  hub_->onGround5s = 0;
  Step(0.1);
  RadNavAutotune(hub_);  // 0.1 s: not confirmed yet
  EXPECT_EQ(radios().ils.active, 0);
  Step(0.15);
  RadNavAutotune(hub_);
  EXPECT_EQ(radios().ils.active, 11090);
  EXPECT_EQ(radios().ils.GetCourse(), 250);

  // Tuned by hand without a course: the course comes from the destination runway.
  radios().ils.SetFrequency(true, 110, 90, CAbstractRadio::kTuneManual);
  radios().ils.course = -1;
  Step(0.1);
  RadNavAutotune(hub_);
  EXPECT_EQ(radios().ils.GetCourse(), 250);
  EXPECT_EQ(store().GetLVar("MCDU_ILS1_CRS"), 250);
}

// An ILS tuned by frequency takes its database entry when the TO waypoint's ident names a navaid on that
// frequency. Database navaids name no runway, so the course is the record's own (0 from the database).
TEST_F(AutotuneTest, AnIlsTunedByFrequencyTakesTheEntryOfTheToWaypointIdent) {
  struct Case {
    const char* toIdent;
    int side;  // the side whose by-frequency flag is set
    double frequency;
    bool taken;
  };
  const Case cases[] = {
      {"IFC", 0, 111.35, true},    // side 1
      {"IFC", 1, 111.3505, true},  // side 2's flag; within 0.001
      {"IFC", 0, 111.15, false},   // IFL's frequency, not IFC's
      {"XXXX", 0, 111.35, false},  // no such navaid
      {"", 0, 111.35, false},      // the TO waypoint has no ident
  };
  SetPosition(50.03, 8.55);
  phase_ = 7;  // leaves the ILS steps out
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toIdent);
    for (cFMGC_Position& p : hub_->positions) {
      p.ilsByFrequency = 0;
      p.ilsCourse = 123;
      p.ilsCourseEntered = 1;
      p.navaids[3] = cLookupCandidate{};
    }
    hub_->positions[c.side].ilsByFrequency = 1;
    hub_->positions[0].navaids[3].value = c.frequency;
    std::strcpy(to_.ident, c.toIdent);
    RadNavAutotune(hub_);
    for (const cFMGC_Position& p : hub_->positions) {
      EXPECT_EQ(p.ilsCourse, c.taken ? 0 : 123);
      EXPECT_EQ(p.ilsCourseEntered, c.taken ? 0 : 1);
      EXPECT_STREQ(p.navaids[3].name, c.taken ? "IFC" : "");
      EXPECT_EQ(p.navaids[3].key, c.taken ? 6 : -1);
    }
    if (c.taken) {
      EXPECT_NEAR(hub_->positions[1].navaids[3].value, 111.35, 1e-4);
    }
  }
}

}  // namespace
