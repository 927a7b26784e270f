// The temporary-plan flow: which plan is in use after each action, what ERASE and INSERT leave in the
// plans, the secondary plan, the lateral modes of a DIR TO commit and the offset swap.
#include "fmgs/pages/fp_revision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../hub/hub_fixture.h"
#include "fmgs/path/lnav.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/plan/flight_plan.h"

namespace {

// Runs the revision object against the fixture's hub and reads the result from the hub's plan
// pointers, state numbers and open flags. The fixture gives the active, alternate, secondary and
// secondary alternate plans different idents, so a plan that was copied, kept or swapped shows in
// its ident string. An edit opens a temporary, refills it, then ends in Insert or Erase. Two hub
// values steer where an edit goes: revOnAltn picks the alternate side, and revMark 5 on the active
// plan shows the secondary. Callbacks and hooks are replaced by counters or lists where a test
// needs to see calls.
class RevisionTest : public hub_test::HubFixture {
 protected:
  RevisionTest() : rev_(hub_) {
    Fill(hub_->activePlan(), {"ABC", "DEF", "GHI"});
    Fill(hub_->altnPlan(), {"ALT1"});
    Fill(hub_->secPlan(), {"SEC1", "SEC2"});
    Fill(hub_->secAltnPlan(), {"SALT"});
  }
  // Replaces the whole plan, so it can refill a temporary that was just opened with copied or
  // default points. Three idents give four records, because the end marker is added last.
  static void Fill(cFlightPlan* p, const std::vector<std::string>& idents) {
    p->ClearWpts();
    for (const std::string& id : idents) {
      // The count before the insertion serves as both index and longitude offset: the first point
      // lies at lon 8, the second at 9, the third at 10.
      p->AddLegWpt(id.c_str(), cLatLon{50.0, 8.0 + p->WptCount()}, p->WptCount(), kLegTF, kRoleEnRoute, 0,
                   0.0);
    }
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
    p->origin->airportSet = 1;
    p->destination->airportSet = 1;
    p->inUse = 1;
  }
  // The end marker has an empty ident and still gets its comma, so a filled plan ends in two: YYY
  // and ZZZ read "YYY,ZZZ,,".
  static std::string Idents(const cFlightPlan* p) {
    std::string s;
    for (int i = 0; i < p->WptCount(); ++i) s += std::string(p->WptAt(i)->ident) + ",";
    return s;
  }
  // Which plan slot a pointer is.
  int Slot(const cFlightPlan* p) const {
    // Compares addresses, not contents: a temporary freshly copied from the active plan would look
    // the same by its idents. A pointer outside the hub's slots gives -1.
    for (int i = 0; i < cFMGC_Data::kPlanCount; ++i) {
      if (hub_->plans[i] == p) return i;
    }
    return -1;
  }
  cFPRevision rev_;
};

enum Action { kOpen, kOpenAltn, kErase, kInsert, kDropActive, kDropAltn };

// One row is a list of actions and the hub state expected after the last of them; the states in
// between are not checked. planInUse and altnInUse are slot numbers as returned by Slot.
struct FlowCase {
  const char* name;
  std::vector<Action> actions;
  int planInUse, altnInUse, revState, altnRevState;
  bool tmpyOpen, altnTmpyOpen;
};

TEST_F(RevisionTest, PlanInUseAfterEachAction) {
  using D = cFMGC_Data;
  const FlowCase cases[] = {
      {"nothing", {}, D::kActivePlan, D::kAltnPlan, 0, 3, false, false},
      {"open", {kOpen}, D::kTmpyPlan, D::kAltnPlan, 1, 3, true, false},
      {"open twice keeps one", {kOpen, kOpen}, D::kTmpyPlan, D::kAltnPlan, 1, 3, true, false},
      {"altn opens both", {kOpenAltn}, D::kTmpyPlan, D::kAltnTmpyPlan, 1, 6, true, true},
      {"erase", {kOpenAltn, kErase}, D::kActivePlan, D::kAltnPlan, 0, 3, false, false},
      {"insert", {kOpenAltn, kInsert}, D::kActivePlan, D::kAltnPlan, 0, 3, false, false},
      {"drop altn keeps active", {kOpenAltn, kDropAltn}, D::kTmpyPlan, D::kAltnPlan, 1, 3, true, false},
      // Dropping the active side never leaves an alternate temporary without its prompts.
      {"drop active drops altn", {kOpenAltn, kDropActive}, D::kActivePlan, D::kAltnPlan, 0, 3, false, false},
      {"erase without tmpy", {kErase}, D::kActivePlan, D::kAltnPlan, 0, 3, false, false},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one hub, so each must start without a temporary. Dropping the active side is
    // enough, since it closes the alternate temporary as well, which one of the rows checks.
    rev_.DropActiveSide();
    for (Action a : c.actions) {
      switch (a) {
        case kOpen:
          rev_.OpenTemporary();
          break;
        case kOpenAltn:
          rev_.OpenAltnTemporary();
          break;
        case kErase:
          rev_.Erase();
          break;
        case kInsert:
          rev_.Insert();
          break;
        case kDropActive:
          rev_.DropActiveSide();
          break;
        case kDropAltn:
          rev_.DropAltnSide();
          break;
      }
    }
    EXPECT_EQ(Slot(hub_->planInUse), c.planInUse);
    EXPECT_EQ(Slot(hub_->altnPlanInUse), c.altnInUse);
    EXPECT_EQ(hub_->revState, c.revState);
    EXPECT_EQ(hub_->altnRevState, c.altnRevState);
    EXPECT_EQ(hub_->tmpyOpen != 0, c.tmpyOpen);
    EXPECT_EQ(hub_->altnTmpyOpen != 0, c.altnTmpyOpen);
  }
}

TEST_F(RevisionTest, EraseRestoresBothPlansExactly) {
  const std::string active = Idents(hub_->activePlan()), altn = Idents(hub_->altnPlan());
  // revOnAltn decides which temporary OpenForRevision returns. The alternate's is spoiled first
  // and the active side's second, so both hold foreign points when the single Erase comes.
  hub_->revOnAltn = 1;
  Fill(rev_.OpenForRevision(), {"XXX"});
  hub_->revOnAltn = 0;
  Fill(rev_.OpenForRevision(), {"YYY", "ZZZ"});
  EXPECT_EQ(Idents(hub_->planInUse), "YYY,ZZZ,,");
  ASSERT_TRUE(rev_.Erase());
  EXPECT_EQ(Idents(hub_->activePlan()), active);
  EXPECT_EQ(Idents(hub_->altnPlan()), altn);
  EXPECT_EQ(hub_->tmpyPlan()->WptCount(), 4);  // back to the default points
  EXPECT_EQ(hub_->altnTmpyPlan()->WptCount(), 4);
}

TEST_F(RevisionTest, InsertCommitsBothSidesAndMarksTheAlternate) {
  int redraws = 0;
  cFlightPlan* tmpy = rev_.OpenTemporary();
  Fill(tmpy, {"NEW1", "NEW2"});
  Fill(rev_.OpenAltnTemporary(), {"NALT"});
  // Set beforehand so that the zero expected below must come from Insert.
  hub_->activePlan()->predictedValid = 1;
  // The callback passed to Insert runs once for the whole commit, although two plans are replaced.
  ASSERT_TRUE(rev_.Insert([&] { ++redraws; }));
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(Idents(hub_->activePlan()), "NEW1,NEW2,,");
  EXPECT_EQ(Idents(hub_->altnPlan()), "NALT,,");
  EXPECT_EQ(hub_->altnPlan()->revMark, 999);
  EXPECT_EQ(hub_->activePlan()->predictedValid, 0);
  EXPECT_EQ(hub_->altnPlan()->predictedValid, 0);
  EXPECT_EQ(hub_->tmpyPlan()->WptCount(), 4);
  EXPECT_FALSE(rev_.Insert());  // nothing left to insert
}

TEST_F(RevisionTest, SecondaryShownEditsGoStraightIntoTheSecondary) {
  // With this mark the secondary is shown and OpenForRevision hands out the secondary plans
  // themselves. No temporary opens, so Insert and Erase have nothing to act on and return false.
  hub_->activePlan()->revMark = 5;
  EXPECT_TRUE(rev_.SecondaryShown());
  EXPECT_EQ(rev_.OpenForRevision(), hub_->secPlan());
  hub_->revOnAltn = 1;
  EXPECT_EQ(rev_.OpenForRevision(), hub_->secAltnPlan());
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_FALSE(rev_.Insert());
  EXPECT_FALSE(rev_.Erase());
  EXPECT_EQ(Idents(hub_->activePlan()), "ABC,DEF,GHI,,");
}

// TargetPlan only looks up the plan and opens nothing: with revOnAltn set and just the active
// side's temporary open, it still names the alternate plan itself. OpenForRevision then opens the
// missing temporary.
TEST_F(RevisionTest, TargetFollowsThePlanInUse) {
  EXPECT_EQ(rev_.TargetPlan(), hub_->activePlan());
  rev_.OpenTemporary();
  EXPECT_EQ(rev_.TargetPlan(), hub_->tmpyPlan());
  hub_->revOnAltn = 1;
  EXPECT_EQ(rev_.TargetPlan(), hub_->altnPlan());  // no alternate temporary yet
  EXPECT_EQ(rev_.OpenForRevision(), hub_->altnTmpyPlan());
}

TEST_F(RevisionTest, DirToCommitSetsTheLateralModes) {
  // The mark on the inserted plan selects the modes: 1 makes mode 3 active with nothing armed, 2
  // makes mode 1 active and arms 3, and -1 leaves both as they were. The changed flag follows the
  // active mode alone: in the row {2, 1, 0, ...} the armed mode goes from 0 to 3, yet the flag
  // stays clear because 1 remains active.
  struct Case {
    int mark, activeBefore, armedBefore;
    int active, armed;
    bool changed;
  } cases[] = {
      {1, 1, 0, 3, 0, true},  {1, 3, 0, 3, 0, false},  {2, 3, 1, 1, 3, true},
      {2, 1, 0, 1, 3, false}, {-1, 3, 0, 3, 0, false},
  };
  for (const Case& c : cases) {
    // Gives each row its own trace number, for example 203 for mark 2 with mode 3 active before.
    SCOPED_TRACE(c.mark * 100 + c.activeBefore);
    hub_->latActive = c.activeBefore;
    hub_->latArmedMode = c.armedBefore;
    hub_->latChanged = 0;
    rev_.OpenTemporary()->revMark = c.mark;
    ASSERT_TRUE(rev_.Insert());
    EXPECT_EQ(hub_->latActive, c.activeBefore);  // the key thread leaves the modes to the cycle
    hub_->ServeLateralRequest();
    EXPECT_EQ(hub_->latActive, c.active);
    EXPECT_EQ(hub_->latArmedMode, c.armed);
    EXPECT_EQ(hub_->latChanged != 0, c.changed);
    // The mark is used up by the commit, so a later Insert does not request the same modes again.
    EXPECT_EQ(hub_->activePlan()->revMark, -1);
  }
}

TEST_F(RevisionTest, OffsetSwapOnlyForTheOffsetPlan) {
  int rebuilt = 0, cleared = 0;
  // Both answers stay true for the whole test, so what separates the cases below is the plan in
  // use, not whether an offset is flown.
  rev_.offsetActive = [] { return true; };
  rev_.offsetInserted = [] { return true; };
  rev_.rebuildOffset = [&] { ++rebuilt; };
  rev_.clearOffset = [&](int) { ++cleared; };
  // An ordinary temporary while an offset is flown is copied in; the offset goes on along it. No plan is kept
  // in the offset's slot to be copied back later.
  Fill(rev_.OpenTemporary(), {"TMP"});
  ASSERT_TRUE(rev_.Insert());
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(Idents(hub_->activePlan()), "TMP,,");
  EXPECT_FALSE(hub_->offsetPlan()->HasAirports());
  // The offset revision: the offset's temporary becomes active, its slot is emptied.
  Fill(hub_->offsetPlan(), {"OFS"});
  // Plan pointer, state number and open flag are set together to make the offset's slot the open
  // temporary; Insert then takes its points from there.
  hub_->planInUse = hub_->offsetPlan();
  hub_->revState = cFMGC_Data::kOffsetPlan;
  hub_->tmpyOpen = 1;
  ASSERT_TRUE(rev_.Insert());
  EXPECT_EQ(rebuilt, 2);
  EXPECT_EQ(Idents(hub_->activePlan()), "OFS,,");
  EXPECT_FALSE(hub_->offsetPlan()->HasAirports());
  EXPECT_EQ(hub_->planInUse, hub_->activePlan());
  // ERASE of an unrelated temporary leaves the flown offset alone; the offset revision's own goes with it.
  rev_.OpenTemporary();
  ASSERT_TRUE(rev_.Erase());
  EXPECT_EQ(cleared, 0);
  hub_->planInUse = hub_->offsetPlan();
  hub_->revState = cFMGC_Data::kOffsetPlan;
  hub_->tmpyOpen = 1;
  ASSERT_TRUE(rev_.Erase());
  EXPECT_EQ(cleared, 1);
}

TEST_F(RevisionTest, EraseAndInsertRestartThePathAndWriteTheSecondaryFlag) {
  // A local path object stands in the root so that its rebuild request can be read directly.
  cLNav nav(hub_);
  root_.lnav = &nav;
  hub_->activePlan()->revMark = 5;
  // Starts at 0 so that the 1 read after Insert was written by it.
  store().SetLVar("MCDUFlightPlanSecActive", 0.0);
  // The secondary shown behind an open temporary: INSERT goes into the secondary plan.
  hub_->tmpyOpen = 1;
  hub_->planInUse = hub_->tmpyPlan();
  Fill(hub_->tmpyPlan(), {"S9"});
  ASSERT_TRUE(rev_.Insert());
  EXPECT_EQ(Idents(hub_->secPlan()), "S9,,");
  EXPECT_EQ(Idents(hub_->activePlan()), "ABC,DEF,GHI,,");
  EXPECT_EQ(store().GetLVar("MCDUFlightPlanSecActive"), 1.0);
  EXPECT_EQ(nav.rebuildRequest, 3);
  // Cleared so that the second check shows Erase making its own request, not the one left by
  // Insert.
  nav.rebuildRequest = 0;
  // Takes the secondary off the display again; the following Erase therefore writes the flag back
  // to 0.
  hub_->activePlan()->revMark = -1;
  rev_.OpenTemporary();
  ASSERT_TRUE(rev_.Erase());
  EXPECT_EQ(store().GetLVar("MCDUFlightPlanSecActive"), 0.0);
  EXPECT_EQ(nav.rebuildRequest, 3);
  // nav ends with this function while the root belongs to the fixture, so the pointer must not
  // outlive it.
  root_.lnav = nullptr;
}

// The path is rebuilt for the plan just edited, while the export is given the active plan even
// with a temporary open. Comparing whole lists also proves that each hook ran exactly once.
TEST_F(RevisionTest, AfterEditRebuildsThePathAndExports) {
  std::vector<int> built, exported;
  hub_->hooks.fpUpdate = [&](cFMGC_Data&, cFlightPlan* p) { built.push_back(Slot(p)); };
  hub_->hooks.writeFplData = [&](cFMGC_Data&, cFlightPlan* p) { exported.push_back(Slot(p)); };
  rev_.AfterEdit(rev_.OpenTemporary());
  EXPECT_EQ(built, std::vector<int>{cFMGC_Data::kTmpyPlan});
  EXPECT_EQ(exported, std::vector<int>{cFMGC_Data::kActivePlan});
}

}  // namespace
