// OFFSET and HOLD driven by keys on a real hub: entries accepted and refused, the offset state machine
// through INSERT, *DELETE, ERASE and a zero distance, and the hold's defaults, entries and plan edits,
// including the faults mended on these pages.
#include <gtest/gtest.h>

#include <cmath>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_hold.h"
#include "fmgs/pages/page_offset.h"
#include "tests/fmgs/pages/rev_pages_fixture.h"

namespace {

using rev_pages_test::RevPagesTest;

class OffsetPageTest : public RevPagesTest {
 protected:
  cMCDUPage_Offset& Page() { return *dynamic_cast<cMCDUPage_Offset*>(device_->Page(kPageOffset)); }
  void Open(int index) {
    device_->PushPage(kPageDataIndex, 0);  // stands for the page below LAT REV
    device_->PushPage(kPageOffset, index);
    ASSERT_EQ(device_->CurrentPageId(), kPageOffset);
  }
};

TEST_F(OffsetPageTest, EntriesAcceptedAndRefused) {
  Open(1);
  struct Case {
    const char* text;
    int key;
    const char* message;
    int dist, angle;
  } const cases[] = {
      {"L12", kKeyLsk1L, "", -12, 30},
      {"R5", kKeyLsk1L, "", 5, 30},
      {"X5", kKeyLsk1L, "BAD FORMAT", 5, 30},
      {"L51", kKeyLsk1L, "BAD FORMAT", 5, 30},
      {"25", kKeyLsk1R, "", 5, 25},
      {"09", kKeyLsk1R, "OUT OF RANGE", 5, 25},
      {"51", kKeyLsk1R, "OUT OF RANGE", 5, 25},
      {"9", kKeyLsk1R, "BAD FORMAT", 5, 25},
      {"", kKeyLsk1R, "NOT ALLOWED", 5, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Enter(c.text, c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Page().offsetDist, c.dist);
    EXPECT_EQ(Page().interceptAngle, c.angle);
  }
  EXPECT_EQ(Text(2), "R05                  25'");
  // An angle outside 10..50 makes no offset active even with a distance.
  Page().interceptAngle = 9;
  EXPECT_EQ(Page().GetActiveOffset(), 0);
  Page().interceptAngle = 25;
  EXPECT_EQ(Page().GetActiveOffset(), 5);
}

TEST_F(OffsetPageTest, PrepareInsertDelete) {
  const std::string original = Idents(hub_->activePlan());
  Open(1);
  // The walk offers every TF leg after the origin.
  ASSERT_EQ(Page().listIds.size(), 6u);
  EXPECT_EQ(Text(4), " ABC                 PQR");
  EXPECT_EQ(Text(6), " ABC                !ABC");
  EXPECT_EQ(Text(13), "                       $");
  Enter("L12", kKeyLsk1L);
  EXPECT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(hub_->revState, cFMGC_Data::kOffsetPlan);
  EXPECT_EQ(hub_->planInUse, hub_->offsetPlan());
  EXPECT_EQ(Text(12), "<ERASE           INSERT*");
  // END on the second list line.
  Press(kKeyLsk1R + 3);
  EXPECT_EQ(Page().endId, hub_->activePlan()->WptAt(2)->id);
  Press(kKeyLsk1R + 5);  // INSERT
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(hub_->planInUse, hub_->activePlan());
  EXPECT_TRUE(Page().offsetInserted);
  EXPECT_EQ(Get("MCDU_PathOfst"), -12.0);
  // The active plan holds the route as it was, the start leg joining the offset; the offset's slot keeps
  // nothing to be copied back.
  EXPECT_EQ(Idents(hub_->activePlan()), original);
  EXPECT_EQ(hub_->activePlan()->WptAt(1)->legType, kLegDF);
  EXPECT_EQ(hub_->activePlan()->WptAt(1)->segs.Count(), 4);
  EXPECT_FALSE(hub_->offsetPlan()->HasAirports());
  EXPECT_EQ(Text(12), "<RETURN          *DELETE");
  EXPECT_EQ(folders_.Log("FP change: OFFSET inserted from: [ABC] to: [DEF].").size(), 1u);
  // *DELETE clears it and returns twice.
  const int below = device_->historyIndex - 2;
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(Page().offsetDist, 0);
  EXPECT_EQ(Get("MCDU_PathOfst"), 0.0);
  EXPECT_EQ(device_->historyIndex, below);
}

TEST_F(OffsetPageTest, ZeroDistanceAndEraseAndInsertWithoutOffset) {
  Open(1);
  Enter("R8", kKeyLsk1L);
  // A zero distance clears the prepared offset with the amber message and drops the offset temporary.
  Enter("0", kKeyLsk1L);
  EXPECT_EQ(Message(), "OFST DELETED");
  EXPECT_EQ(Page().offsetDist, 0);
  EXPECT_FALSE(hub_->tmpyOpen);
  // ERASE of a prepared offset: plans back, offset gone, no message.
  Enter("R8", kKeyLsk1L);
  ClearMessages();
  Press(kKeyLsk1L + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Page().offsetDist, 0);
  EXPECT_EQ(Message(), "");
  // INSERT of an offset temporary whose distance went back to 0 ends the revision, the plan unchanged.
  const std::string before = Idents(hub_->activePlan());
  Enter("R8", kKeyLsk1L);
  Page().offsetDist = 0;
  Press(kKeyLsk1R + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->activePlan()), before);
}

TEST_F(OffsetPageTest, SelectionsAndScrolling) {
  Open(1);
  Enter("", kKeyArrowDown);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  for (int i = 0; i < 3; ++i) Press(kKeyArrowUp);
  EXPECT_EQ(Page().listScroll, 3);
  EXPECT_EQ(Text(13), "                       &");
  ClearMessages();
  Press(kKeyArrowUp);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  // Beyond the list end: the selection is cleared and refused.
  while (Page().listScroll > 0) Press(kKeyArrowDown);
  Page().listIds.resize(1);
  ClearMessages();
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_EQ(Page().endSel, -1);
  Enter("", kKeyNextPage);
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

// The list runs from the revised waypoint to the first one after it that ends an offset (a constraint): a
// SID's constraint before it left the list empty and END unset; the start's own constraint ends nothing.
TEST_F(OffsetPageTest, ListRunsFromTheRevisedWaypoint) {
  cFlightPlan* p = hub_->activePlan();
  p->WptAt(1)->altCstr1.set = 1;  // ABC
  p->WptAt(3)->altCstr1.set = 1;  // GHI, the start
  struct Case {
    int constrainedAfter;  // index of a later constrained waypoint, 0 for none
    size_t count;
    const char* line4;
  } const cases[] = {{0, 4u, " GHI                 PQR"}, {5, 3u, " GHI                 MNO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constrainedAfter);
    if (c.constrainedAfter) p->WptAt(c.constrainedAfter)->altCstr1.set = 1;
    Open(3);
    EXPECT_EQ(Page().listIds.size(), c.count);
    EXPECT_EQ(Text(4), c.line4);
    EXPECT_EQ(Text(6), " GHI                !GHI");
  }
  // From the origin the walk still stops at the first constrained waypoint.
  Open(0);
  EXPECT_EQ(Page().listIds.size(), 1u);
  EXPECT_EQ(Page().endId, p->WptAt(1)->id);
}

// START and END are ids: a plan replaced under the page leaves no dangling record, and a waypoint that is
// gone is refused with its log line.
TEST_F(OffsetPageTest, IdsSurvivePlanReplacement) {
  Open(1);
  FillPlan(hub_->activePlan(), {"ABC", "XYZ"}, 50.0);
  Page().Draw();
  EXPECT_EQ(Text(4), " ABC");
  Page().startSel = 4;
  EXPECT_FALSE(Page().PointTarget(true));
  EXPECT_EQ(folders_.Log("PointTarget error 01.").size(), 1u);
}

// ERASE of another revision while an offset is flown leaves the offset as it is (the ND and the path builder
// keep it); an offset entered but never inserted goes with the temporary that is erased.
TEST_F(OffsetPageTest, UnrelatedEraseKeepsTheFlownOffset) {
  Open(1);
  Enter("L12", kKeyLsk1L);
  Press(kKeyLsk1R + 5);
  ASSERT_EQ(Get("MCDU_PathOfst"), -12.0);
  cFPRevision rev(hub_);
  rev.OpenTemporary();
  ClearMessages();
  ASSERT_TRUE(rev.Erase());
  EXPECT_EQ(Get("MCDU_PathOfst"), -12.0);
  EXPECT_EQ(Page().offsetDist, -12);
  EXPECT_TRUE(Page().offsetInserted);
  EXPECT_EQ(Message(), "");

  Open(1);
  Enter("R4", kKeyLsk1L);  // a new offset entered, its revision open
  ASSERT_TRUE(hub_->tmpyOpen);
  ASSERT_TRUE(rev.Erase());
  EXPECT_EQ(Page().offsetDist, 0);
  EXPECT_EQ(Get("MCDU_PathOfst"), 0.0);
}

// An ordinary temporary open while an offset is flown: the page's INSERT commits that temporary instead of
// swapping plans under it.
TEST_F(OffsetPageTest, OrdinaryTemporaryIsCommittedNotSwapped) {
  Open(1);
  Enter("L12", kKeyLsk1L);
  Press(kKeyLsk1R + 5);
  cFPRevision rev(hub_);
  cFlightPlan* tmpy = rev.OpenTemporary();
  tmpy->DeleteWpt(3, true);
  const std::string edited = Idents(tmpy);
  Press(kKeyLsk1R + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->activePlan()), edited);
  EXPECT_EQ(folders_.Log("FP change, TMPY INSERTED.").size(), 1u);
}

class HoldPageTest : public RevPagesTest {
 protected:
  cMCDUPage_Hold& Page() { return *dynamic_cast<cMCDUPage_Hold*>(device_->Page(kPageHold)); }
  void Open(int index) {
    device_->PushPage(kPageHold, index);
    ASSERT_EQ(device_->CurrentPageId(), kPageHold);
  }
  const cFPWaypoint* Hold(const cFlightPlan* p) {
    for (int i = 0; i < p->WptCount(); ++i)
      if (p->WptAt(i)->legType == kLegHF) return p->WptAt(i);
    return nullptr;
  }
};

TEST_F(HoldPageTest, ComputedHoldAndDefaults) {
  store().SetToken(82, 2.0);
  hub_->activePlan()->WptAt(2)->course = 92.6;
  Open(2);
  EXPECT_EQ(Text(0), "       HOLD at  DEF");
  EXPECT_EQ(Text(2), "[   ]        COMPUTED  #");
  EXPECT_EQ(Text(4), "R             DATABASE");
  EXPECT_EQ(Text(6), "1.0/---");
  Press(kKeyLsk1R);
  EXPECT_EQ(Text(0), "COMPUTED HOLD atDEF");
  EXPECT_EQ(Text(2), "091'          COMPUTED");
  EXPECT_TRUE(ItemAt(2, 0).small);
  EXPECT_TRUE(ItemAt(4, 0).small);
  EXPECT_EQ(Text(6), "1.0/4.0");
  EXPECT_EQ(Text(12), "<F-PLN");
  ASSERT_TRUE(hub_->tmpyOpen);
  const cFPWaypoint* hold = Hold(hub_->tmpyPlan());
  ASSERT_NE(hold, nullptr);
  EXPECT_STREQ(hold->ident, "HOLD R");
  EXPECT_EQ(hub_->tmpyPlan()->IndexOfId(hold->id), 3);
  EXPECT_NEAR(hold->course, 93.0, 1e-9);
  EXPECT_EQ(hold->turnDir, 2);
  EXPECT_NEAR(hold->dmeDist, 4.0, 1e-9);
  EXPECT_NEAR(hold->holdTime.value, 60.0, 1e-9);
  EXPECT_EQ(Hold(hub_->activePlan()), nullptr);
}

TEST_F(HoldPageTest, EntriesAcceptedAndRefused) {
  Open(2);
  struct Case {
    const char* text;
    int key;
    const char* message;
    const char* row;
    int row6Or2;
  } const cases[] = {
      {"090", kKeyLsk1L, "", "090'         COMPUTED  #", 2},
      {"361", kKeyLsk1L, "OUT OF RANGE", "090'         COMPUTED  #", 2},
      {"9A", kKeyLsk1L, "BAD FORMAT", "090'         COMPUTED  #", 2},
      {"/6", kKeyLsk1L + 2, "", "1.5/6.0", 6},
      {"12", kKeyLsk1L + 2, "", "1.5/6.0", 6},  // out of range: dropped without a message
      {"2", kKeyLsk1L + 2, "", "2.0/8.0", 6},
      {"L", kKeyLsk1L + 1, "", "L             DATABASE", 4},
      {"X", kKeyLsk1L + 1, "BAD FORMAT", "L             DATABASE", 4},
      {"LL", kKeyLsk1L + 1, "BAD FORMAT", "L             DATABASE", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Enter(c.text, c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Text(c.row6Or2), c.row);
  }
  // One hold leg, updated by every entry.
  EXPECT_EQ(CountLeg(hub_->tmpyPlan(), kLegHF), 1);
  const cFPWaypoint* hold = Hold(hub_->tmpyPlan());
  EXPECT_STREQ(hold->ident, "HOLD L");
  EXPECT_EQ(hold->turnDir, 1);
  EXPECT_NEAR(hold->holdTime.value, 120.0, 1e-9);
  Enter("", kKeyPrevPage);
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

TEST_F(HoldPageTest, ReopenedHoldIsEditedNotDuplicated) {
  Open(2);
  Enter("270", kKeyLsk1L);
  const int holdIndex = hub_->tmpyPlan()->IndexOfId(Hold(hub_->tmpyPlan())->id);
  cFPRevision(hub_).Insert();
  device_->PushPage(kPageHold, holdIndex);
  EXPECT_EQ(Text(2), "270'         COMPUTED  #");
  EXPECT_FALSE(ItemAt(2, 0).small);
  EXPECT_FALSE(ItemAt(4, 0).small);
  EXPECT_EQ(Text(6), "1.0/4.0");
  Enter("3", kKeyLsk1L + 2);
  EXPECT_EQ(CountLeg(hub_->tmpyPlan(), kLegHF), 1);
  EXPECT_NEAR(Hold(hub_->tmpyPlan())->holdTime.value, 180.0, 1e-9);
}

// Without a ground speed the distance shows dashes and nothing infinite reaches the plan.
TEST_F(HoldPageTest, ZeroGroundSpeedShowsDashes) {
  hub_->activePlan()->WptAt(2)->predGs = 0.0;
  Open(2);
  Enter("090", kKeyLsk1L);
  Enter("2", kKeyLsk1L + 2);
  EXPECT_EQ(Text(6), "2.0/---");
  Enter("/6", kKeyLsk1L + 2);
  EXPECT_EQ(Text(6), "2.0/6.0");
  const cFPWaypoint* hold = Hold(hub_->tmpyPlan());
  EXPECT_TRUE(std::isfinite(hold->holdTime.value));
  EXPECT_NEAR(hold->holdTime.value, 120.0, 1e-9);
  EXPECT_NEAR(hold->dmeDist, 6.0, 1e-9);
}

// Courses cross north in both directions without turning negative or past 360.
TEST_F(HoldPageTest, CoursesWrapAtNorth) {
  store().SetToken(82, 5.0);
  Open(2);
  Enter("358", kKeyLsk1L);
  const cFPWaypoint* hold = Hold(hub_->tmpyPlan());
  EXPECT_NEAR(hold->course, 3.0, 1e-9);
  ASSERT_TRUE(cFPRevision(hub_).Erase());
  store().SetToken(82, 10.0);
  hub_->activePlan()->WptAt(2)->course = 1.0;
  Open(2);
  Press(kKeyLsk1R);
  EXPECT_EQ(Text(2), "351'          COMPUTED");
}

TEST_F(HoldPageTest, HoldAtPresentPosition) {
  hub_->positions[0].fmgcLat = 50.5;
  hub_->positions[0].fmgcLon = 8.5;
  hub_->positions[0].valid = 1;
  Open(-1);
  EXPECT_TRUE(Page().atPpos);
  EXPECT_EQ(Text(0), "       HOLD at  PPOS");
  Enter("180", kKeyLsk1L);
  const cFPWaypoint* hold = hub_->tmpyPlan()->WptAt(1);
  ASSERT_EQ(hold->legType, kLegHF);
  EXPECT_NEAR(hold->fix.lat, hub_->GetPosLat(), 1e-9);
  // No inertial speed: no distance.
  EXPECT_EQ(Text(6), "1.0/---");
}

// HOLD on an alternate line edits the alternate temporary; ERASE gives the alternate back unchanged.
TEST_F(HoldPageTest, AlternateLineEditsAlternateTemporary) {
  const std::string active = Idents(hub_->activePlan());
  const std::string altn = Idents(hub_->altnPlan());
  hub_->revOnAltn = 1;
  Open(1);
  EXPECT_EQ(Text(0), "       HOLD at  ALT1");
  Enter("090", kKeyLsk1L);
  EXPECT_TRUE(hub_->altnTmpyOpen);
  EXPECT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(CountLeg(hub_->altnTmpyPlan(), kLegHF), 1);
  EXPECT_EQ(Hold(hub_->altnTmpyPlan())->fix.lat, 49.0);
  EXPECT_EQ(Idents(hub_->altnPlan()), altn);
  EXPECT_EQ(CountLeg(hub_->tmpyPlan(), kLegHF), 0);
  hub_->revOnAltn = 0;
  ASSERT_TRUE(cFPRevision(hub_).Erase());
  EXPECT_EQ(Idents(hub_->altnPlan()), altn);
  EXPECT_EQ(Idents(hub_->activePlan()), active);
}

}  // namespace
