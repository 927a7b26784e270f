// DIR TO on a real hub, device and path builder: the target from the list and typed, scrolling, ERASE and
// INSERT, and a target that survives the plans being copied under the page.
#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_dir.h"
#include "tests/fmgs/pages/rev_pages_fixture.h"

namespace rev_pages_test {
namespace {

class DirToTest : public RevPagesTest {
 protected:
  cMCDUPage_Dir* Page() { return static_cast<cMCDUPage_Dir*>(device_->CurrentPage()); }
  void Open() {
    Press(kKeyDir);
    ASSERT_EQ(device_->CurrentPageId(), kPageDir);
  }
};

TEST_F(DirToTest, ListShowsPlanWaypointsAndScrolls) {
  Open();
  // origin, six legs: the list holds the legs; the first line shows index 1.
  EXPECT_EQ(Page()->listIds.size(), 6u);
  EXPECT_NE(Text(4).find("!DEF"), std::string::npos) << Text(4);
  EXPECT_NE(Text(13).find("$&"), std::string::npos);
  Press(kKeyArrowUp);
  EXPECT_NE(Text(4).find("!GHI"), std::string::npos) << Text(4);
  EXPECT_NE(Text(13).find(" &"), std::string::npos);
  ClearMessages();
  Press(kKeyArrowUp);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  Press(kKeyArrowDown);
  Press(kKeyArrowDown);
  ClearMessages();
  Press(kKeyArrowDown);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_EQ(Page()->wptListTop, 0);
}

struct Refusal {
  const char* name;
  int key;
  const char* scratch;
  const char* message;
};

TEST_F(DirToTest, RefusedEntries) {
  const Refusal cases[] = {
      {"line past the list end", kKeyLsk1L + 4, "", "NOT ALLOWED"},
      {"next page", kKeyNextPage, "", "NOT ALLOWED"},
      {"previous page", kKeyPrevPage, "", "NOT ALLOWED"},
      {"ident in no database", kKeyLsk1L, "XYZ", "BAD FORMAT"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    for (int i = 0; i < 3; ++i) Press(kKeyArrowUp);  // top 2: line 5L shows index 5, past it nothing
    Page()->wptListTop = 3;
    Enter(c.scratch, c.key);
    if (c.message) { EXPECT_EQ(Message(), c.message); }
    EXPECT_FALSE(hub_->tmpyOpen);
  }
  // a line beyond the end is refused
  Open();
  Page()->wptListTop = 4;
  Enter("", kKeyLsk1L + 3);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_EQ(Page()->wptListSel, -1);
}

TEST_F(DirToTest, ListTargetBuildsTemporaryAndInsertCommits) {
  Open();
  Enter("", kKeyLsk1L + 2);  // GHI
  ASSERT_TRUE(hub_->tmpyOpen);
  const cFlightPlan* tmpy = hub_->planInUse;
  EXPECT_EQ(Idents(tmpy).substr(0, 12), "T-P,GHI,JKL,");
  EXPECT_EQ(tmpy->WptAt(0)->legType, kLegIF);
  EXPECT_EQ(tmpy->WptAt(1)->legType, kLegDF);
  EXPECT_EQ(tmpy->revMark, 1);
  EXPECT_NE(Text(2).find("GHI"), std::string::npos) << Text(2);
  EXPECT_NE(Text(12).find("INSERT*"), std::string::npos);
  EXPECT_EQ(Idents(hub_->activePlan()).substr(0, 9), "EDDF,ABC,");  // active untouched
  Press(kKeyLsk1R + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Idents(hub_->activePlan()).substr(0, 12), "T-P,GHI,JKL,");
  hub_->ServeLateralRequest();  // the cycle's part of the engagement
  EXPECT_EQ(hub_->latActive, 3);
}

TEST_F(DirToTest, TypedIdentChoosesTheListEntryAndEraseDrops) {
  Open();
  Enter("MNO", kKeyLsk1L);
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->planInUse).substr(0, 8), "T-P,MNO,");
  EXPECT_EQ(device_->scratchpad[0], '\0');
  // a second choice starts again from the active plan
  Enter("DEF", kKeyLsk1L);
  EXPECT_EQ(Idents(hub_->planInUse).substr(0, 12), "T-P,DEF,GHI,");
  Press(kKeyLsk1L + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Idents(hub_->activePlan()).substr(0, 9), "EDDF,ABC,");
}

TEST_F(DirToTest, TargetKeptByIdSurvivesPlanCopies) {
  Open();
  Enter("", kKeyLsk1L + 1);  // DEF
  // Another thread copies the plans under the page: every record is replaced.
  {
    std::lock_guard lock(hub_->fpLock);
    cFlightPlan* tmpy = hub_->tmpyPlan();
    cFlightPlan copy(nullptr, false);
    copy.CopyFrom(*tmpy);
    tmpy->ClearWpts();
    tmpy->CopyFrom(copy);
  }
  Page()->Draw();
  EXPECT_NE(Text(2).find("DEF"), std::string::npos) << Text(2);
  // DIRECT TO after the copy rebuilds the DIR TO without touching the active plan
  Page()->dirMode = 2;
  Press(kKeyLsk1R + 1);
  EXPECT_EQ(Idents(hub_->planInUse).substr(0, 8), "T-P,DEF,");
  EXPECT_EQ(Idents(hub_->activePlan()).substr(0, 9), "EDDF,ABC,");
}

// Points typed on the first line that are no list entry: the DIR TO goes from T-P to the point, the
// waypoint flown to and the one before it go, a discontinuity follows. A typed position is flown to as a
// pilot-stored waypoint: NEW WAYPOINT names it the first time (STORE), the stored one is found after that.
TEST_F(DirToTest, TypedPointsBecomeTheTarget) {
  struct Case {
    const char* name;
    const char* entry;
    bool newWaypoint;
    bool duplicates;  // the place is chosen on DUPLICATE NAMES (the one north of 50)
    const char* target;
  } cases[] = {
      {"navaid", "FFM", false, false, "FFM"},
      {"LAT/LON, named on NEW WAYPOINT", "N4945.0/E00830.0", true, false, "LL01"},
      {"the same LAT/LON again", "N4945.0/E00830.0", false, false, "LL01"},
      {"PLACE/BRG/DIST", "FFM/090/10", true, false, "PBD02"},
      {"PLACE-BRG/PLACE-BRG", "FFM-180/RID-090", true, false, "PBX03"},
      {"PLACE/BRG/DIST of a duplicate place", "TAU/360/5", true, true, "PBD04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Enter(c.entry, kKeyLsk1L);
    if (c.duplicates) {
      ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
      int line = -1;
      for (int i = 0; i < device_->candidates[0].Count(); ++i)
        if (device_->candidates[0].At(i)->latitude > 50.0) line = i;
      ASSERT_GE(line, 0);
      Press(kKeyLsk1L + line);
    }
    if (c.newWaypoint) {
      ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
      EXPECT_EQ(Text(2), c.target);
      Press(kKeyLsk1R + 5);  // STORE
    }
    ASSERT_EQ(device_->CurrentPageId(), kPageDir);
    ASSERT_TRUE(hub_->tmpyOpen);
    const cFlightPlan* tmpy = hub_->planInUse;
    EXPECT_EQ(Idents(tmpy).substr(0, 4 + std::string(c.target).size() + 1), std::string("T-P,") + c.target + ",");
    EXPECT_EQ(tmpy->WptAt(1)->legType, kLegDF);
    EXPECT_EQ(tmpy->WptAt(2)->role, kRoleDiscontinuity);
    EXPECT_STREQ(tmpy->WptAt(3)->ident, "DEF");
    EXPECT_TRUE(Page()->pointEntered);
    EXPECT_STREQ(Page()->savedFromWpt.name, "ABC");
    EXPECT_NE(Text(2).find(c.target), std::string::npos) << Text(2);
    EXPECT_NE(Text(2).find("---"), std::string::npos) << "no time or distance for an entered point";
    EXPECT_EQ(device_->scratchpad[0], '\0');
    EXPECT_EQ(Idents(hub_->activePlan()).substr(0, 9), "EDDF,ABC,");
  }
  EXPECT_EQ(hub_->stored.waypointCount, 4);
  // where the typed points lie
  const cLatLon ffm = {hub_->stored.waypoints[1].latitude, hub_->stored.waypoints[1].longitude};
  EXPECT_NEAR(hub_->stored.waypoints[0].latitude, 49.75, 1e-6);
  EXPECT_NEAR(hub_->stored.waypoints[0].longitude, 8.5, 1e-6);
  EXPECT_NEAR(GreatCircleDistance(ffm, {50.053611, 8.637222}), 10.0, 0.05);

  // INSERT makes the typed target active; DIRECT TO after ABEAM PTS rebuilds the same DIR TO.
  Open();
  Enter("FFM", kKeyLsk1L);
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(Page()->dirMode, 2);
  Press(kKeyLsk1R + 1);
  EXPECT_EQ(Page()->dirMode, 1);
  EXPECT_EQ(Idents(hub_->planInUse).substr(0, 8), "T-P,FFM,");
  Press(kKeyLsk1R + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->activePlan()).substr(0, 8), "T-P,FFM,");
}

// Leaving NEW WAYPOINT with RETURN abandons the entry; so does storing the point somewhere else.
TEST_F(DirToTest, TypedPositionWithoutAStoredWaypointIsAbandoned) {
  Open();
  Enter("N4945.0/E00830.0", kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  Press(kKeyLsk1R + 4);  // RETURN
  ASSERT_EQ(device_->CurrentPageId(), kPageDir);
  EXPECT_FALSE(Page()->pointEntered);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(hub_->stored.waypointCount, 0);

  Enter("N4945.0/E00830.0", kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  Enter("N4900.0/E00800.0", kKeyLsk1L + 1);  // the pilot redefines it elsewhere
  if (device_->CurrentPageId() == kPageNewWaypoint) Press(kKeyLsk1R + 5);
  EXPECT_EQ(hub_->stored.waypointCount, 1);
  ASSERT_EQ(device_->CurrentPageId(), kPageDir);
  EXPECT_FALSE(Page()->pointEntered);
  EXPECT_FALSE(hub_->tmpyOpen);
}

}  // namespace
}  // namespace rev_pages_test
