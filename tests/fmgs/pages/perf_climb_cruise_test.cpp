// PERF CLB, CRZ and DES on a real hub: the phase prompts that chain the six PERF pages, the two-step approach
// activation and its refusals, every entry field's accepted and refused forms with their messages, the CRZ
// preselection and its restore, the climb predictions, the times and fuel of the destination, and the small
// font of what the system computed.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/pages/page_perf_cruise.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/pages/perf_pages_fixture.h"

namespace {

using perf_test::PerfPagesTest;

// Selects a page in a chosen flight phase, then checks what the keys do there. The phase matters
// as much as the page: it decides whether a field accepts an entry and whether LSK6L goes to the
// previous page or activates the approach.
class ClimbCruisePerfTest : public PerfPagesTest {
 protected:
  // The destination's predictions: time of day (s) and fuel on board (kg).
  void PredictDestination(double seconds, double fuelKg) {
    // The plan counts as predicted only with this flag; without it the pages show dashes, whatever
    // time and fuel the destination holds.
    Plan()->predicted = 1;
    cFPWaypoint* dest = Plan()->DestinationWpt();
    ASSERT_NE(dest, nullptr);
    dest->predTime = seconds;
    dest->predFuel = fuelKg;
  }
};

TEST_F(ClimbCruisePerfTest, PhasePromptsChainTheSixPages) {
  Press(kKeyPerf);
  ASSERT_EQ(device_->CurrentPageId(), kPageTakeoffPerf);
  const int forward[] = {kPageClimbPerf, kPageCruisePerf, kPageDescentPerf, kPageApprPerf, kPageGoAroundPerf};
  for (int page : forward) {
    // LSK6R is the NEXT PHASE prompt on each page but the last.
    Press(kKeyLsk1R + 5);
    EXPECT_EQ(device_->CurrentPageId(), page);
  }
  EXPECT_EQ(Shown(12), "<PHASE") << "GO AROUND has no NEXT PHASE";
  // With no prompt beside it the key must leave GO AROUND on the screen and not wrap round to
  // take-off.
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageGoAroundPerf);
  const int back[] = {kPageApprPerf, kPageDescentPerf, kPageCruisePerf, kPageClimbPerf, kPageTakeoffPerf};
  for (int page : back) {
    // LSK6L is the way back here. In the phase of a page it becomes the approach activation
    // instead.
    Press(kKeyLsk1L + 5);
    EXPECT_EQ(device_->CurrentPageId(), page);
  }
}

TEST_F(ClimbCruisePerfTest, PerfKeyAndTakeOffShowThePageOfThePhase) {
  // Indexed by flight phase. Phases 0, 1 and 7 share the take-off page, and 2 to 6 each have their
  // own.
  const int expected[8] = {kPageTakeoffPerf, kPageTakeoffPerf, kPageClimbPerf,    kPageCruisePerf,
                           kPageDescentPerf, kPageApprPerf,    kPageGoAroundPerf, kPageTakeoffPerf};
  for (int phase = 0; phase < 8; ++phase) {
    SetPhase(phase);
    Press(kKeyPerf);
    EXPECT_EQ(device_->CurrentPageId(), expected[phase]) << phase;
    // A direct request for the take-off page is redirected as well, so it cannot be shown in the
    // phases from climb to go-around.
    device_->SelectPage(kPageTakeoffPerf, 0);
    EXPECT_EQ(device_->CurrentPageId(), expected[phase]) << phase;
  }
  // The title is green in the page's own phase.
  SetPhase(3);
  Press(kKeyPerf);
  EXPECT_EQ(ItemAt(0, "CRZ")->colour, kMcduGreen);
}

TEST_F(ClimbCruisePerfTest, ApproachActivationInTwoSteps) {
  SetPhase(2);
  Press(kKeyPerf);
  ASSERT_EQ(device_->CurrentPageId(), kPageClimbPerf);
  EXPECT_EQ(ItemAt(12, "!APPR PHASE")->colour, kMcduCyan);
  // The first press only asks for confirmation: the state becomes 1, in the record and in the
  // L:var, and the page stays.
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(Rec()->apprActivated, 1);
  EXPECT_EQ(Get("MCDU_ApprActivated"), 1);
  EXPECT_EQ(ItemAt(11, " CONFIRM")->colour, kMcduAmber);
  EXPECT_EQ(ItemAt(12, "*APPR PHASE")->colour, kMcduAmber);
  // The second press confirms: state 2, and PERF APPR opens by itself.
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(Rec()->apprActivated, 2);
  EXPECT_EQ(Get("MCDU_ApprActivated"), 2);
  EXPECT_EQ(device_->CurrentPageId(), kPageApprPerf);
}

TEST_F(ClimbCruisePerfTest, ApproachActivationRefusals) {
  struct Case {
    const char* name;
    // The plan is the ordinary one when revState is 0 and revMark is -1. A revState of 1 stands
    // for a temporary plan and a revMark of 5 for the secondary. The state is 0 for none, 1 for
    // waiting for confirmation and 2 for active.
    int page, phase, revState, revMark, state;
    const char* message;
    int stateAfter;
  };
  const std::vector<Case> cases = {
      {"CRZ in cruise", kPageCruisePerf, 3, 0, -1, 0, "", 1},
      {"DES in descent, confirm", kPageDescentPerf, 4, 0, -1, 1, "", 2},
      {"secondary plan", kPageCruisePerf, 3, 0, 5, 0, "NOT ALLOWED", 0},
      {"temporary plan", kPageDescentPerf, 4, 1, -1, 0, "NOT ALLOWED", 0},
      {"CLB in cruise, already active", kPageClimbPerf, 3, 0, -1, 2, "NOT ALLOWED", 2},
      {"DES in climb: previous page", kPageDescentPerf, 2, 0, -1, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    SetPhase(c.phase);
    hub_->revState = c.revState;
    Plan()->revMark = c.revMark;
    // The state goes into the secondary plan's record too, so both hold the same value whichever
    // one the page works on.
    hub_->secPlan()->perf->apprActivated = c.state;
    Rec()->apprActivated = c.state;
    device_->SelectPage(c.page, 0);
    Rec()->apprActivated = c.state;  // selecting a page clears a pending confirmation
    hub_->secPlan()->perf->apprActivated = c.state;
    Press(kKeyLsk1L + 5);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Rec()->apprActivated, c.stateAfter);
    // Holds for the last case alone. The flight is still in climb, so LSK6L on DES is the PREV
    // PHASE prompt and has to open CRZ.
    if (c.phase < 3 && c.page == kPageDescentPerf) {
      EXPECT_EQ(device_->CurrentPageId(), kPageCruisePerf);
    }
  }
}

struct ClimbCruiseEntry {
  const char* name;
  int page;
  int phase;
  int key;
  const char* entry;
  const char* message;  // "" when accepted
  bool kept;            // the scratchpad keeps the entry
};

TEST_F(ClimbCruisePerfTest, EntryFormatsAndMessages) {
  // LSK2L takes the cost index, LSK3L is MANAGED and LSK4L takes the preselection, on CLB and CRZ
  // alike. The DES case for the cost index uses LSK2L as well.
  const int ci = kKeyLsk1L + 1, managed = kKeyLsk1L + 2, presel = kKeyLsk1L + 3;
  const std::vector<ClimbCruiseEntry> cases = {
      {"CLB CI", kPageClimbPerf, 0, ci, "45", "", false},
      {"CLB CI letters", kPageClimbPerf, 0, ci, "4X", "NOT ALLOWED", true},
      {"CLB CI too long", kPageClimbPerf, 2, ci, "1000", "NOT ALLOWED", true},
      {"CLB MANAGED in climb", kPageClimbPerf, 2, managed, "", "NOT ALLOWED", false},
      {"CLB PRESEL", kPageClimbPerf, 0, presel, "280", "", false},
      {"CLB PRESEL empty", kPageClimbPerf, 1, presel, "", "NOT ALLOWED", false},
      {"CLB PRESEL too fast", kPageClimbPerf, 0, presel, "360", "OUT OF RANGE", true},
      {"CLB PRESEL in climb: nothing", kPageClimbPerf, 2, presel, "280", "", true},
      {"CLB PRED TO", kPageClimbPerf, 0, kKeyLsk1R + 1, "FL250", "", false},
      {"CLB PRED TO feet", kPageClimbPerf, 2, kKeyLsk1R + 1, "12000", "", false},
      {"CLB PRED TO too high: cleared", kPageClimbPerf, 0, kKeyLsk1R + 1, "FL400", "OUT OF RANGE", false},
      {"CLB PRED TO empty", kPageClimbPerf, 0, kKeyLsk1R + 1, "", "NOT ALLOWED", false},
      {"CRZ CI in cruise", kPageCruisePerf, 3, ci, "20", "", false},
      {"CRZ CI bad", kPageCruisePerf, 3, ci, "2.0", "NOT ALLOWED", true},
      {"CRZ PRESEL Mach", kPageCruisePerf, 0, presel, ".78", "", false},
      {"CRZ PRESEL Mach 0.80", kPageCruisePerf, 0, presel, "0.80", "", false},
      {"CRZ PRESEL Mach too high", kPageCruisePerf, 0, presel, ".85", "OUT OF RANGE", true},
      {"CRZ PRESEL speed", kPageCruisePerf, 1, presel, "300", "", false},
      {"CRZ PRESEL in climb", kPageCruisePerf, 2, presel, "300", "NOT ALLOWED", true},
      {"CRZ CABIN RATE", kPageCruisePerf, 0, kKeyLsk1R + 4, "500", "", false},
      {"CRZ CABIN RATE signed", kPageCruisePerf, 0, kKeyLsk1R + 4, "-450", "", false},
      {"CRZ CABIN RATE two digits", kPageCruisePerf, 0, kKeyLsk1R + 4, "-50", "OUT OF RANGE", true},
      {"CRZ CABIN RATE in cruise", kPageCruisePerf, 3, kKeyLsk1R + 4, "500", "NOT ALLOWED", true},
      {"DES CI", kPageDescentPerf, 4, ci, "30", "", false},
      {"DES CI bad: the parser's message", kPageDescentPerf, 4, ci, "3A", "BAD FORMAT", true},
      {"DES altitude", kPageDescentPerf, 4, kKeyLsk1R + 1, "FL120", "", false},
      {"DES altitude too high", kPageDescentPerf, 4, kKeyLsk1R + 1, "FL410", "OUT OF RANGE", true},
  };
  // Messages, phase, page and scratchpad are set afresh for each case, but the record is not, so
  // accepted entries stay in it for the later cases.
  for (const ClimbCruiseEntry& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    // The phase comes before the page, since it decides what the page accepts: a preselection of
    // 300 on CRZ is good in phase 1 and refused in phase 2.
    SetPhase(c.phase);
    device_->SelectPage(c.page, 0);
    ASSERT_EQ(device_->CurrentPageId(), c.page);
    Enter(c.entry, c.key);
    EXPECT_EQ(Message(), c.message);
    // A refused entry normally stays for correction; a PRED TO that is too high is the one typed
    // text removed in spite of its message. CLB PRESEL in climb is the opposite: no message, yet
    // the text stays.
    EXPECT_EQ(Scratch(), c.kept ? c.entry : "");
    SetScratchpad("");
  }
}

TEST_F(ClimbCruisePerfTest, EntriesWriteTheRecord) {
  cPerfInitData* r = Rec();
  device_->SelectPage(kPageClimbPerf, 0);
  Enter("45", kKeyLsk1L + 1);
  EXPECT_EQ(r->costIndex.value, 45);
  // The mark for computed values is off, which makes this a pilot's entry.
  EXPECT_EQ(r->costIndex.computed, 0);
  // The FCU's target (100 kt, Mach .15 before the flight) is not the preselection.
  hub_->ap.selSpeed = 100;
  hub_->ap.selMach = 0.15;
  // Entering a preselection also switches the climb to selected speed, mode 1; no separate key is
  // needed.
  Enter("280", kKeyLsk1L + 3);
  EXPECT_EQ(r->preselClbSpeed.value, 280);
  EXPECT_EQ(r->clbSpeedMode, 1);
  EXPECT_EQ(Shown(2).substr(0, 8), "SELECTED");
  EXPECT_EQ(Shown(8), " 280");
  // MANAGED switches the mode back to 0, which is possible only before the climb.
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(r->clbSpeedMode, 0);
  // A flight level is stored in feet: 310 times 100 is 31000.
  Enter("FL310", kKeyLsk1R + 1);
  EXPECT_EQ(r->clbPredToAlt.value, 31000);
  EXPECT_EQ(r->clbPredToAlt.computed, 0);
  device_->SelectPage(kPageCruisePerf, 0);
  Enter("-450", kKeyLsk1R + 4);
  // Only the size of the stored rate is checked, so its sign in the record is left open; on the
  // screen a minus must stand before it.
  EXPECT_EQ(std::abs(r->cabinRate.value), 450);
  EXPECT_EQ(Shown(10).substr(14), "-450FT/MIN");
  device_->SelectPage(kPageDescentPerf, 0);
  Enter("FL120", kKeyLsk1R + 1);
  EXPECT_EQ(r->desAlt.value, 12000);
  EXPECT_EQ(r->desAlt.set, 1);
}

TEST_F(ClimbCruisePerfTest, CruisePreselectionAndItsRestore) {
  cPerfInitData* r = Rec();
  device_->SelectPage(kPageCruisePerf, 0);
  // Before the cruise the line shows the preselection, not the FCU's target (100 kt, Mach .15).
  hub_->ap.selSpeed = 100;
  hub_->ap.selMach = 0.15;
  // The form decides the field: a number with a point is a Mach number and three digits are a
  // speed. Setting one unsets the other, so the line never shows both preselections.
  Enter(".78", kKeyLsk1L + 3);
  EXPECT_DOUBLE_EQ(r->preselCrzMach.value, 0.78);
  EXPECT_FALSE(r->preselCrzSpeed.set);
  EXPECT_EQ(r->crzSpeedMode, 1);
  EXPECT_EQ(Shown(7), "PRESEL");
  EXPECT_EQ(Shown(8), " .78");
  Enter("280", kKeyLsk1L + 3);
  EXPECT_EQ(r->preselCrzSpeed.value, 280);
  EXPECT_FALSE(r->preselCrzMach.set);
  EXPECT_EQ(Shown(8), " 280");
  // This entry puts the earlier preselection aside: speed 280, and 0 for the Mach number that was
  // not set.
  Enter("300", kKeyLsk1L + 3);
  EXPECT_EQ(r->preselCrzSpeed.value, 300);
  // MANAGED goes back to the preselection before the last entry; the Mach saved then was none.
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(r->crzSpeedMode, 0);
  EXPECT_EQ(r->preselCrzSpeed.value, 280);
  EXPECT_EQ(r->preselCrzSpeed.computed, 0);
  EXPECT_FALSE(r->preselCrzMach.set) << "a saved 0 is no pilot preselection";
  EXPECT_EQ(Shown(8), "*[   ]");
  // In cruise MANAGED does nothing.
  SetPhase(3);
  // The mode is set directly, so that a MANAGED key which wrongly acted in cruise would be seen to
  // change it to 0.
  r->crzSpeedMode = 1;
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(r->crzSpeedMode, 1);
  // In cruise the selection is the FCU's.
  device_->CurrentPage()->Draw();
  EXPECT_EQ(Shown(7), "SELECTED");
  // Now the FCU's 100 kt and Mach .15 appear, the same targets that had to stay hidden before the
  // cruise.
  EXPECT_EQ(Shown(8), " 100/.15");
}

TEST_F(ClimbCruisePerfTest, SpeedLinesTimesAndFuel) {
  cPerfInitData* r = Rec();
  // All six targets are marked computed. Climb, cruise and descent get different pairs, so a page
  // that read another phase's speeds would fail.
  r->mngCrzSpeed = {1, 1, 280};
  r->mngCrzMach = {1, 1, 0.78};  // 77.999... hundredths in binary
  r->mngClbSpeed = {1, 1, 300};
  r->mngClbMach = {1, 1, 0.76};
  r->mngDesSpeed = {1, 1, 290};
  r->mngDesMach = {1, 1, 0.8};
  // The sum is 87000 s, which is 600 s past the 86400 of a day, so the time must wrap round to
  // 0010. The 5430 kg show as 5.4 tonnes.
  PredictDestination(23 * 3600 + 50 * 60 + 20 * 60, 5430.0);  // 23:50 plus 20 minutes
  SetPhase(3);
  device_->SelectPage(kPageCruisePerf, 0);
  EXPECT_EQ(Shown(6).substr(0, 8), " 280/.78");
  EXPECT_EQ(Shown(2), "MANAGED   0010       5.4");
  EXPECT_EQ(Shown(6).substr(10), "---        ---") << "no T/D yet";
  device_->SelectPage(kPageClimbPerf, 0);
  EXPECT_EQ(Shown(6), " 300/.76");
  EXPECT_EQ(Shown(2).substr(10), "0010       5.4");
  device_->SelectPage(kPageDescentPerf, 0);
  // Mach 0.8 keeps two decimals, so the trailing zero has to be printed.
  EXPECT_EQ(Shown(6), " 290/.80");
  EXPECT_EQ(Shown(2), "MANAGED   0010       5.4");
  // Without predictions: dashes.
  Plan()->predicted = 0;
  device_->SelectPage(kPageDescentPerf, 0);
  EXPECT_EQ(Shown(2), "MANAGED   ---      ---.-");
}

TEST_F(ClimbCruisePerfTest, TopOfDescentDistanceNeverNegative) {
  SetPhase(3);
  Plan()->predicted = 1;
  // The top of descent has to exist before TodWpt() can be written to below, so the test stops
  // here if it cannot be made.
  ASSERT_TRUE(Plan()->NewPseudoWpt(Plan()->WptCount() - 3, 4, true));
  // The distance shown is the plan's distance to the destination less that of the top of descent:
  // 300 - 120 is 180. With 100 - 120 the result is -20, which must show as 0.
  for (const auto& [planNm, todToGo, shown] :
       std::vector<std::tuple<double, double, std::string>>{{300.0, 120.0, " 180"}, {100.0, 120.0, "   0"}}) {
    Plan()->distToDest = planNm;
    Plan()->TodWpt()->distToGo = todToGo;
    // 43500 s after midnight, shown as 1205.
    Plan()->TodWpt()->predTime = 12 * 3600 + 5 * 60;
    device_->SelectPage(kPageCruisePerf, 0);
    EXPECT_EQ(Shown(6).substr(10), "1205      " + shown);
  }
}

TEST_F(ClimbCruisePerfTest, ClimbPredictionsToThePredToAltitude) {
  cPerfInitData* r = Rec();
  // With no entry in PRED TO the page takes this altitude, 25000 ft, and shows it as FL250.
  hub_->ap.selAltitude = 25000;
  SetPhase(2);
  device_->SelectPage(kPageClimbPerf, 0);
  // No pilot entry: the FCU altitude, computed, in the small font.
  ASSERT_TRUE(ItemAt(4, "FL250"));
  EXPECT_TRUE(ItemAt(4, "FL250")->small);
  EXPECT_EQ(ItemAt(4, "FL250")->colour, kMcduCyan);
  EXPECT_EQ(Shown(8).find("EXPEDITE"), std::string::npos);
  // Predictions complete, a weight and speeds: the managed and the expedite climb.
  PredictDestination(10 * 3600, 5000.0);
  // The prediction needs a weight and a speed for each climb: 300 kt for the managed one and the
  // green-dot speed of 210 kt for EXPEDITE.
  r->gw = {1, 1, 62000};
  r->clbSpeed = {1, 1, 300};
  r->greenDot = {1, 1, 210};
  // The climb is counted from here, so it covers 20000 ft up to FL250.
  adiru_.pressureAltitude = 5000.0;
  device_->SelectPage(kPageClimbPerf, 0);
  // The two items are the time and the distance. The test stops if either is absent, because the
  // text is cut and converted to a number below.
  ASSERT_EQ(Row(Current(), 8).size(), 2u) << Shown(8);
  EXPECT_EQ(Shown(8).substr(10, 4), "0008") << "the clock's 0000 plus the climb";
  const int managedNm = std::stoi(Shown(8).substr(20));
  const int expediteNm = std::stoi(Shown(10).substr(20));
  // The limits are wide on purpose: they catch a wrong unit or a zero without fixing the exact
  // result of the climb calculation.
  EXPECT_GT(managedNm, 20);
  EXPECT_LT(managedNm, 200);
  EXPECT_LT(expediteNm, managedNm) << "the green-dot climb is steeper";
  EXPECT_EQ(Shown(10).substr(0, 8), "EXPEDITE");
  // Without a weight nothing is predicted (and nothing is divided by it).
  r->gw.Clear();
  r->tow.Clear();
  device_->SelectPage(kPageClimbPerf, 0);
  EXPECT_TRUE(Row(Current(), 8).empty()) << Shown(8);
  // A pilot's PRED TO shows large.
  Enter("FL300", kKeyLsk1R + 1);
  EXPECT_FALSE(ItemAt(4, "FL300")->small);
}

// The FCU altitude just set: PRED TO shows it, not the autopilot's selected altitude on its way there in
// steps of 100 ft a pass (FL001 on the ground).
TEST_F(ClimbCruisePerfTest, PredToIsTheAltitudeSetOnTheFcu) {
  // The two sources differ on purpose: 20000 ft gives FL200, while the autopilot's 100 ft would
  // give FL001.
  Set("TS_AP_ALT_Selected", 20000);
  hub_->ap.selAltitude = 100;
  device_->SelectPage(kPageClimbPerf, 0);
  EXPECT_TRUE(ItemAt(4, "FL200")) << Shown(4);
}

TEST_F(ClimbCruisePerfTest, OnlyPilotEntriesShowLarge) {
  device_->SelectPage(kPageCruisePerf, 0);
  ASSERT_TRUE(ItemAt(10, "-350FT/MIN"));
  EXPECT_TRUE(ItemAt(10, "-350FT/MIN")->small) << "the default rate";
  // Typed without a sign, yet shown as -400: the line gives the cabin rate as a descent.
  Enter("400", kKeyLsk1R + 4);
  EXPECT_FALSE(ItemAt(10, "-400FT/MIN")->small);
  Enter("50", kKeyLsk1L + 1);
  EXPECT_FALSE(ItemAt(4, " 50")->small);
}

TEST_F(ClimbCruisePerfTest, DescentManagedTakesTheManagedTargets) {
  cPerfInitData* r = Rec();
  // Starts in selected mode but in phase 3, before the descent, where MANAGED is still allowed.
  r->desSpeedMode = 1;
  r->mngDesSpeed = {1, 1, 290};
  r->mngDesMach = {1, 1, 0.78};
  SetPhase(3);
  device_->SelectPage(kPageDescentPerf, 0);
  EXPECT_EQ(Shown(2).substr(0, 8), "SELECTED");
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(r->desSpeedMode, 0);
  // Besides changing the mode, the key copies the managed speed and Mach number into the descent
  // targets, with the computed mark kept on.
  EXPECT_EQ(r->desSpeed.value, 290);
  EXPECT_EQ(r->desSpeed.computed, 1) << "not a pilot entry";
  EXPECT_DOUBLE_EQ(r->desMach.value, 0.78);
  SetPhase(4);
  // Selected again by hand, now in phase 4, so that an unchanged 1 proves the key had no effect.
  r->desSpeedMode = 1;
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(r->desSpeedMode, 1) << "in descent MANAGED does nothing";
}

}  // namespace
