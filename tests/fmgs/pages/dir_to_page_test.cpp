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
      {"ident not in the plan", kKeyLsk1L, "XYZ", "NOT IN DATA BASE"},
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

}  // namespace
}  // namespace rev_pages_test
