// The revision pages reached the way the pilot reaches them: F-PLN A, LAT REV, then HOLD or OFFSET, VERT REV
// from a right line key, and the F-PLN pages' INSERT; the plan and the export file are checked after each
// INSERT, and ERASE gives the plan back exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fmgs/path/fpl_export.h"
#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_hold.h"
#include "fmgs/pages/page_offset.h"
#include "tests/fmgs/pages/rev_pages_fixture.h"

namespace {

class RevPagesFlow : public rev_pages_test::RevPagesTest {
 protected:
  RevPagesFlow() { InstallPathBuilderHooks(hub_, root_.lnav); }
  std::string Export() {
    std::ifstream in(folders_.tessaro() / "MCDUFPLData.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What the FMGC cycle does after a page asked for a fresh build.
  void Rebuild() {
    std::lock_guard lock(hub_->fpLock);
    root_.lnav->FPUpdate(hub_->activePlan(), false);
  }
  // F-PLN A from its key, then the left line key of the plan's line (line 1 shows index 1).
  void LatRevOnLine(int line) {
    Press(kKeyFpln);
    ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
    Press(kKeyLsk1L + line);
    ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
  }
};

TEST_F(RevPagesFlow, HoldOffsetAndConstraintThroughTheFplnPages) {
  const std::string original = Idents(hub_->activePlan());
  // A hold at DEF: LAT REV's HOLD prompt, COMPUTED, back to F-PLN A, INSERT.
  LatRevOnLine(2);
  Press(kKeyLsk1L + 2);
  ASSERT_EQ(device_->CurrentPageId(), kPageHold);
  EXPECT_EQ(dynamic_cast<cMCDUPage_Hold*>(device_->CurrentPage())->revIndex, 2);
  Press(kKeyLsk1R);
  ASSERT_TRUE(hub_->tmpyOpen);
  Press(kKeyLsk1L + 5);
  ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
  // ERASE first: the plan comes back exactly.
  Press(kKeyLsk1L + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->activePlan()), original);
  LatRevOnLine(2);
  Press(kKeyLsk1L + 2);
  Press(kKeyLsk1R);
  Press(kKeyLsk1L + 5);
  const int revision = FplDataRevision();
  Press(kKeyLsk1R + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ABC,DEF,HOLD R,GHI,JKL,MNO,PQR,,");
  // INSERT asks the path builder to start afresh; its next build rewrites the export.
  EXPECT_EQ(root_.lnav->rebuildRequest, 3);
  Rebuild();
  EXPECT_GT(FplDataRevision(), revision);
  EXPECT_NE(Export().find("HPR"), std::string::npos);

  const std::string withHold = Export();

  // A 2 NM offset from ABC: LAT REV's OFFSET prompt, R2, the page's own INSERT.
  LatRevOnLine(1);
  Press(kKeyLsk1L + 1);
  ASSERT_EQ(device_->CurrentPageId(), kPageOffset);
  Enter("R2", kKeyLsk1L);
  EXPECT_EQ(hub_->planInUse, hub_->offsetPlan());
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(Get("MCDU_PathOfst"), 2.0);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(dynamic_cast<cMCDUPage_Offset*>(device_->Page(kPageOffset))->GetActiveOffset(), 2);
  Rebuild();
  EXPECT_NE(Export(), withHold);

  // VERT REV from the right line key of GHI: an at-or-above constraint goes straight into the plan.
  Press(kKeyFpln);
  ClearMessages();
  Press(kKeyLsk1R + 4);
  ASSERT_EQ(device_->CurrentPageId(), kPageVertRev);
  Enter("+12000", kKeyLsk1R + 2);
  bool found = false;
  for (int i = 0; i < hub_->activePlan()->WptCount(); ++i) {
    const cFPWaypoint* w = hub_->activePlan()->WptAt(i);
    if (w->altCstr1.set) found = w->altCstrType == 2 && w->altCstr1.value == 12000.0;
  }
  EXPECT_TRUE(found);
}

}  // namespace
