// PROG on a real hub with the sample navigation data: the phase titles, cruise, optimum and recommended
// maximum levels, the vertical deviation, every entry field's accepted and refused forms with their messages,
// the bearing and distance to a runway, a navaid chosen among duplicates, and the accuracy fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fmgs/predictions/perf_context.h"
#include "fmgs/hub/position_sources.h"
#include "fmgs/pages/page_prog.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/pages/fuel_pages_fixture.h"

namespace {

class ProgPage : public fuel_test::FuelPagesTest {
 protected:
  ProgPage() {
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI"}, "EDDN");
    // One degree south of the EDDF 25L threshold, whose position the runway record holds as floats.
    Aircraft(static_cast<float>(50.039897) - 1.0, static_cast<float>(8.5868));
    panel_.store().SetToken(82, 0.0);
    Prog().perf = &phase_;
  }
  cMCDUPage_ProgTakeOff& Prog() {
    return *static_cast<cMCDUPage_ProgTakeOff*>(device_->Page(kPageProgTakeOff));
  }
  cPerfInitData& Rec() { return *hub_->activePlan()->perf; }
  void Phase(int phase) { phase_.flightPhase = phase; }
  void Aircraft(double lat, double lon) {
    hub_->positions[0].fmgcLat = lat;
    hub_->positions[0].fmgcLon = lon;
    hub_->positions[0].valid = 1;
  }
  void Open() {
    ClearMessages();
    Press(kKeyProg);
    ASSERT_EQ(device_->CurrentPageId(), kPageProgTakeOff);
  }
  cPerfContext phase_{&root_};  // the flight phase the page reads
};

TEST_F(ProgPage, TitleByPhaseWithFlightNumber) {
  std::snprintf(Rec().flightNumber, sizeof Rec().flightNumber, "TSR12345");
  const std::vector<std::pair<int, std::string>> titles = {
      {0, "       TAKE OFF  TSR1234"}, {1, "       TAKE OFF  TSR1234"}, {2, "       CLIMB     TSR1234"},
      {3, "       CRUISE    TSR1234"}, {4, "       DESCENT   TSR1234"}, {5, "       APPROACH  TSR1234"},
      {6, "      GO AROUND  TSR1234"}, {7, "         DONE    TSR1234"}, {8, "                 TSR1234"}};
  for (const auto& [phase, title] : titles) {
    Phase(phase);
    Open();
    EXPECT_EQ(Painted(0), title) << phase;
  }
}

TEST_F(ProgPage, PositionSourcesAsThePositionMonitorNamesThem) {
  struct Case {
    int units, source;
    uint8_t gpsPrimary;
    const char* row10;
  };
  const std::vector<Case> cases = {
      {1, 0, 0, "<GPS            IRS ONLY"},  {3, 0, 0, "<GPS            IRS ONLY"},
      {1, 2, 0, "<GPS         IRS/VOR/DME"},  {3, 1, 0, "<GPS        3IRS/DME/DME"},
      {3, 5, 0, "<GPS    3IRS/VOR/DME/LOC"},  {1, 0, 1, "<GPS         GPS PRIMARY"},
      {0, 2, 0, "<GPS"},  // no inertial unit: no source to name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row10);
    hub_->positions[0].irsValidCount = c.units;
    hub_->positions[0].source = c.source;
    hub_->positions[0].gpsPrimary = c.gpsPrimary;
    Open();
    EXPECT_EQ(Painted(10), c.row10);
  }
}

TEST_F(ProgPage, CruiseOptimumAndRecommendedMaximum) {
  struct Case {
    int phase, crz, opt, raw;
    const char* row2;
  };
  const std::vector<Case> cases = {
      {3, 35000, 350, 380, "FL350    FL350    FL398"},  // capped at 39800 ft
      {3, 35000, 350, 300, "FL350    FL350    FL320"}, {3, 4000, 350, 0, "04000    FL350    ---"},
      {3, 0, 999, 300, "\\\\\\\\\\    ----     ---"},  {4, 35000, 350, 380, "----     ----     ---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row2);
    Phase(c.phase);
    Rec().crzAlt = c.crz ? cValueSlot{1, 0, c.crz} : cValueSlot{};
    Set("OPTALT", c.opt);
    Set("RAW_OPTALT", c.raw);
    Prog().recMaxValid = 0;
    Open();
    EXPECT_EQ(Painted(2), c.row2);
  }
  // An optimum out of range keeps the recommended maximum of the last good reading.
  Phase(3);
  Set("OPTALT", 350);
  Set("RAW_OPTALT", 370);
  Open();
  Set("OPTALT", 0);
  Open();
  EXPECT_EQ(Painted(2), "FL350    ----     FL390");
  EXPECT_EQ(ItemAt(2, "FL390")->colour, kMcduMagenta);
}

TEST_F(ProgPage, VerticalDeviationInDescent) {
  Phase(4);
  hub_->latActive = 3;
  Set("AP_VDEV_DIF", -250);
  Open();
  EXPECT_EQ(ItemAt(4, "VDEV=")->column, 12);
  EXPECT_EQ(ItemAt(4, "-250")->column, 17);
  EXPECT_EQ(ItemAt(4, "FT")->column, 22);
  Set("AP_VDEV_DIF", 1200);
  Open();
  EXPECT_EQ(Painted(4), "           VDEV=+1200 FT");
  hub_->latActive = 1;
  Open();
  EXPECT_EQ(Painted(4), "");
}

struct ProgEntry {
  const char* name;
  int phase;
  int key;
  const char* entry;
  const char* message;  // "" when accepted
};

TEST_F(ProgPage, EntryFormatsAndMessages) {
  const std::vector<ProgEntry> cases = {
      {"CRZ FL", 3, kKeyLsk1L, "FL370", ""},
      {"CRZ feet", 0, kKeyLsk1L, "9000", ""},
      {"CRZ above FL390", 3, kKeyLsk1L, "FL400", "BAD FORMAT"},
      {"CRZ letters", 3, kKeyLsk1L, "FLX", "BAD FORMAT"},
      {"CRZ in descent", 4, kKeyLsk1L, "FL350", "NOT ALLOWED"},
      {"CRZ empty", 3, kKeyLsk1L, "", "NOT ALLOWED"},
      {"UPDATE AT", 3, kKeyLsk1L + 2, "", "NOT ALLOWED"},
      {"GPS in climb", 2, kKeyLsk1L + 4, "", "NOT ALLOWED"},
      {"REQUIRED", 3, kKeyLsk1L + 5, "0.3", ""},
      {"REQUIRED two digits", 3, kKeyLsk1L + 5, "12.5", ""},
      {"REQUIRED without a point", 3, kKeyLsk1L + 5, "3", "BAD FORMAT"},
      {"REQUIRED two decimals", 3, kKeyLsk1L + 5, "0.35", "BAD FORMAT"},
      {"REQUIRED above 99", 3, kKeyLsk1L + 5, "99.5", "OUT OF RANGE"},
      {"REQUIRED sign", 3, kKeyLsk1L + 5, "-0.3", "BAD FORMAT"},
      {"reference runway", 3, kKeyLsk1R + 3, "EDDF25L", ""},
      {"reference waypoint", 3, kKeyLsk1R + 3, "RIDSU", ""},
      {"reference airport", 3, kKeyLsk1R + 3, "EDDN", ""},
      {"reference lat/long", 3, kKeyLsk1R + 3, "4930.5N/00830.0E", "BAD FORMAT"},
      {"reference unknown", 3, kKeyLsk1R + 3, "ZZZZZ", "BAD FORMAT"},
      {"reference runway of a path", 3, kKeyLsk1R + 3, "../A25L", "BAD FORMAT"},
  };
  for (const ProgEntry& c : cases) {
    SCOPED_TRACE(c.name);
    Phase(c.phase);
    Open();
    Enter(c.entry, c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Scratch(), *c.message ? c.entry : "");
    SetScratchpad("");
  }
}

TEST_F(ProgPage, CruiseEntryWritesRecordAndLVar) {
  Phase(2);
  Open();
  Enter("FL370", kKeyLsk1L);
  EXPECT_EQ(Rec().crzAlt.value, 37000);
  EXPECT_EQ(Rec().crzAlt.computed, 0);
  EXPECT_EQ(Rec().crzLevelChanged, 1);
  EXPECT_EQ(Get("MCDU_Cruisealt"), 37000);
  EXPECT_FALSE(ItemAt(2, "FL370")->small);
}

TEST_F(ProgPage, BearingAndDistanceToARunway) {
  Phase(3);
  Open();
  Enter("EDDF25L", kKeyLsk1R + 3);
  EXPECT_EQ(Prog().reference.kind, cLookupCandidate::kRunway);
  EXPECT_EQ(device_->CurrentPageId(), kPageProgTakeOff);  // one runway: no DUPLICATE NAMES
  EXPECT_EQ(Painted(8), " 360'/60.0    TO EDDF25L");      // due north
  // The bearing is magnetic: an east variation is taken off, a west one added.
  struct Case {
    double magVar;
    const char* row;
  };
  for (const Case& c : {Case{2.0, " 358'/60.0    TO EDDF25L"}, Case{-3.0, " 003'/60.0    TO EDDF25L"},
                        Case{0.4, " 360'/60.0    TO EDDF25L"}}) {
    panel_.store().SetToken(82, c.magVar);
    Open();
    EXPECT_EQ(Painted(8), c.row) << c.magVar;
  }
  // Without a complete plan there is nothing to measure from.
  hub_->activePlan()->inUse = 0;
  Open();
  EXPECT_EQ(Painted(8), " ---'/----.-  TO EDDF25L");
  hub_->activePlan()->inUse = 1;
  // CLR forgets the reference.
  Clr();
  Press(kKeyLsk1R + 3);
  EXPECT_EQ(Painted(8), " ---'/----.-  TO [    ]");
  EXPECT_EQ(Prog().bearing, -1);
}

TEST_F(ProgPage, DuplicateReferenceChosenOnDuplicateNames) {
  Phase(3);
  Open();
  Enter("RIDSU", kKeyLsk1R + 3);
  ASSERT_STREQ(Prog().reference.name, "RIDSU");
  Enter("TAU", kKeyLsk1R + 3);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  Press(kKeyLsk1L + 5);  // RETURN: the old reference stays
  ASSERT_EQ(device_->CurrentPageId(), kPageProgTakeOff);
  EXPECT_STREQ(Prog().reference.name, "RIDSU");
  Enter("TAU", kKeyLsk1R + 3);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  ASSERT_EQ(device_->candidates[0].Count(), 3);
  const cLookupCandidate third = *device_->candidates[0].At(2);  // nearest first
  Press(kKeyLsk1L + 2);
  ASSERT_EQ(device_->CurrentPageId(), kPageProgTakeOff);
  EXPECT_STREQ(Prog().reference.name, "TAU");
  EXPECT_DOUBLE_EQ(Prog().reference.latitude, third.latitude);
  EXPECT_GT(Prog().distance, 5000.0);  // the farthest of the three
  EXPECT_EQ(Scratch(), "");
}

TEST_F(ProgPage, RequiredAccuracyFontAndHighLow) {
  Phase(3);
  // ESTIMATED is the estimated position error of the own side, not the cross-track error.
  hub_->positions[0].posError = 0.5;
  hub_->activePlan()->crossTrack = 2.74;
  Open();
  EXPECT_EQ(Painted(12), "1.0 NM   HIGH     0.50nm");
  EXPECT_TRUE(ItemAt(12, "1.0")->small);  // the system's value
  Enter("0.3", kKeyLsk1L + 5);
  EXPECT_EQ(Painted(12), "0.3 NM   LOW      0.50nm");
  EXPECT_FALSE(ItemAt(12, "0.3")->small);
  Enter("12.0", kKeyLsk1L + 5);
  EXPECT_EQ(ItemAt(12, "NM")->column, 5);
  // CLR gives the default back, as the pilot's choice: large, and no longer automatic.
  Clr();
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(Painted(12), "1.0 NM   HIGH     0.50nm");
  EXPECT_FALSE(ItemAt(12, "1.0")->small);
  EXPECT_EQ(Prog().required.automatic, 0);
  EXPECT_EQ(Prog().required.set, 1);
  EXPECT_EQ(Scratch(), "");
  // The sequencing sets it for the TO waypoint, again as the system's value.
  Enter("0.3", kKeyLsk1L + 5);
  cFPWaypoint* dest = hub_->activePlan()->DestinationWpt();
  hub_->activePlan()->approachType = 1;
  SetRequiredAccuracy(dest, &Prog().required, hub_->activePlan());
  Open();
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.1f", static_cast<double>(Prog().required.value));
  ASSERT_TRUE(ItemAt(12, shown)) << Painted(12);
  EXPECT_TRUE(ItemAt(12, shown)->small);
  // No estimate above 999 NM is shown.
  hub_->positions[0].posError = 10000.0;
  Open();
  EXPECT_EQ(Painted(12).substr(17), " 0.00nm");
}

// The cycle sets the required accuracy for each new TO waypoint and flight phase; a pilot entry holds until
// then, and HIGH/LOW is judged against the value of the leg.
TEST_F(ProgPage, RequiredAccuracyFollowsTheActiveLegAndPhase) {
  cFlightPlan* plan = hub_->activePlan();
  const cFPWaypoint* to = nullptr;
  hub_->hooks.toWaypoint = [&](const cFMGC_Data&) { return to; };
  hub_->hooks.flightPhase = [&](const cFMGC_Data&) { return phase_.flightPhase; };
  cFPWaypoint* enroute = nullptr;
  for (int i = 0; i < plan->WptCount(); ++i)
    if (std::string(plan->WptAt(i)->ident) == "ANEKI") enroute = plan->WptAt(i);
  ASSERT_NE(enroute, nullptr);
  enroute->role = 5;
  cFPWaypoint* dest = plan->DestinationWpt();
  dest->role = 2;
  plan->approachType = 1;  // an approach of 0.3 NM
  hub_->positions[0].posError = 0.5;
  Phase(3);

  to = enroute;
  hub_->FollowActiveLegAccuracy();
  Open();
  EXPECT_EQ(Painted(12), "2.0 NM   HIGH     0.50nm");
  EXPECT_TRUE(ItemAt(12, "2.0")->small);
  Enter("0.4", kKeyLsk1L + 5);
  hub_->FollowActiveLegAccuracy();  // the same leg: the pilot's value holds
  Open();
  EXPECT_EQ(Painted(12), "0.4 NM   LOW      0.50nm");
  EXPECT_FALSE(ItemAt(12, "0.4")->small);

  // Sequenced: the approach's value, shown at once while the page is up.
  to = dest;
  hub_->FollowActiveLegAccuracy();
  Prog().Update();
  EXPECT_EQ(Painted(12), "0.3 NM   LOW      0.50nm");
  EXPECT_TRUE(ItemAt(12, "0.3")->small);

  // A new phase sets it again over a pilot entry, even while another page is shown.
  Enter("9.0", kKeyLsk1L + 5);
  Press(kKeyInit);
  Phase(5);
  hub_->FollowActiveLegAccuracy();
  Open();
  EXPECT_EQ(Painted(12), "0.3 NM   LOW      0.50nm");
  // A leg with its own procedure value.
  enroute->procAngle = 0.7;
  to = enroute;
  hub_->FollowActiveLegAccuracy();
  Open();
  EXPECT_EQ(Painted(12), "0.7 NM   HIGH     0.50nm");
}

TEST_F(ProgPage, RedrawnEveryThirtyUpdatesWhileShown) {
  Phase(3);
  Set("OPTALT", 300);
  Open();
  Set("OPTALT", 310);
  for (int k = 0; k < 29; ++k) Prog().Update();
  EXPECT_NE(Painted(2).find("FL300"), std::string::npos);
  Prog().Update();
  EXPECT_NE(Painted(2).find("FL310"), std::string::npos);
}

}  // namespace
