// ALTERNATE: the alternate of the plan, another alternate entered and made the alternate in the alternate
// temporary, NO ALTN, and the distance of the other alternate.
#include <gtest/gtest.h>

#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_alternate.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

class AlternateTest : public FplnTest {
 protected:
  AlternateTest() {
    MakePlan(hub_->activePlan(), "EDDF", {"SPESA", "ETARU"}, "EDDN");
    MakePlan(hub_->altnPlan(), "EDDN", {}, "EDDS");
    // The alternate follows the destination: no no-alternate marker at the end of the active plan.
    cFlightPlan* active = hub_->activePlan();
    active->DeleteWpt(active->WptCount() - 1, true);
  }
  cMCDUPage_Alternate& Altn() { return *static_cast<cMCDUPage_Alternate*>(device_->Page(kPageAlternate)); }
  void OpenAlternate() {
    device_->PushPage(kPageAlternate, 0);
    ASSERT_EQ(device_->CurrentPageId(), kPageAlternate);
  }
  // Another airport shows its company routes first; RETURN comes back here.
  void EnterOther(const std::string& ident) {
    Enter(ident, kKeyLsk1L + 2);
    ASSERT_EQ(device_->CurrentPageId(), kPageCoRteSelect);
    Press(kKeyLsk1L + 5);
    ASSERT_EQ(device_->CurrentPageId(), kPageAlternate);
  }
  void ClearMessages() {
    while (device_->DismissOldestMessage()) {
    }
  }
};

TEST_F(AlternateTest, WithoutAlternateNothingToChoose) {
  hub_->altnPlan()->Clear();
  OpenAlternate();
  EXPECT_EQ(Text(0), "  ALTERNATES FOR EDDN");
  EXPECT_EQ(Text(2), "NONE");
  EXPECT_EQ(Text(4), "        ---  --.-  ----");
  EXPECT_EQ(Text(6), " [  ]   ---  --.-  [  ]");
  EXPECT_EQ(Text(8), " NO ALTN   0.0");
  EXPECT_EQ(Altn().screenKind, -1);
  Press(kKeyLsk1L + 3);
  EXPECT_FALSE(hub_->tmpyOpen) << "NO ALTN without an alternate does nothing";
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "nothing entered to make the alternate";
  ClearMessages();
  Enter("ZZZZ", kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "NOT IN DATABASE");
}

TEST_F(AlternateTest, AnotherAirportBecomesTheAlternate) {
  OpenAlternate();
  EXPECT_EQ(Text(2), "EDDS");
  EXPECT_EQ(Text(6), " EDDS   ---  --.-  [  ]");
  EXPECT_EQ(Text(8), "!NO ALTN   0.0");
  EXPECT_EQ(Altn().screenKind, 2);

  // The plan's own alternate: taken, but there is nothing to change.
  EnterOther("EDDS");
  EXPECT_TRUE(Altn().isPlanAltn);
  EXPECT_EQ(std::string(device_->scratchpad), "");
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  ClearMessages();

  EnterOther("EDDF");
  EXPECT_EQ(Altn().screenKind, 3);
  EXPECT_FALSE(Altn().isPlanAltn);
  // EDDN to EDDF: 101 NM on a true course of 289 degrees, the distance computed (small).
  EXPECT_EQ(Text(6), "!EDDF   289   1.2  101");
  EXPECT_TRUE(Row(Current(), 6).back().small);
  EXPECT_EQ(Altn().otherDist, 101);
  EXPECT_TRUE(Altn().distValid);

  const int exports = exports_;
  Press(kKeyLsk1L + 2);  // EDDF becomes the alternate
  EXPECT_EQ(Message(), "");
  EXPECT_TRUE(hub_->tmpyOpen);
  EXPECT_TRUE(hub_->altnTmpyOpen);
  EXPECT_EQ(hub_->altnRevState, cFMGC_Data::kAltnTmpyPlan);
  EXPECT_EQ(hub_->altnPlanInUse, hub_->altnTmpyPlan());
  EXPECT_EQ(Idents(hub_->altnTmpyPlan()), "EDDN,(5),EDDF,(6)");
  EXPECT_EQ(Idents(hub_->altnPlan()), "EDDN,EDDS,(6)") << "the alternate waits for INSERT";
  EXPECT_EQ(exports_ - exports, 1);
  EXPECT_TRUE(Altn().altnChanged);
  EXPECT_EQ(Text(2), "EDDF");
  EXPECT_EQ(Text(11), " TMPY");
  EXPECT_EQ(Text(12), "<F-PLN");
  Enter("30", kKeyLsk1R + 2);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "the distance of a changed alternate is not typed over";
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
}

TEST_F(AlternateTest, TypedDistanceIsKeptAndNoAltnMarksThePlanOnce) {
  OpenAlternate();
  EnterOther("EDDF");
  Enter("45.7", kKeyLsk1R + 2);
  EXPECT_EQ(Altn().otherDist, 45);
  EXPECT_TRUE(Altn().distEntered);
  Altn().Draw();
  EXPECT_EQ(Altn().otherDist, 45) << "a typed distance is not recomputed";
  const auto row = Row(Current(), 6);
  ASSERT_FALSE(row.empty());
  EXPECT_STREQ(row.back().text, "45");
  EXPECT_FALSE(row.back().small) << "typed: large";
  Enter("120", kKeyLsk1R + 2);
  EXPECT_NE(Message(), "") << "beyond 99.9 NM";
  EXPECT_EQ(Altn().otherDist, 45);
  ClearMessages();

  for (int i = 0; i < 2; ++i) {
    Press(kKeyLsk1L + 3);  // NO ALTN
    EXPECT_TRUE(hub_->altnTmpyOpen);
    EXPECT_FALSE(hub_->altnTmpyPlan()->HasAirports());
    EXPECT_EQ(Altn().screenKind, 0) << "the entered airport stays offered";
  }
  // Only one marker, and the next NO ALTN is not offered.
  EXPECT_EQ(Idents(hub_->planInUse), "EDDF,SPESA,ETARU,EDDN,(6),(7)");
  EXPECT_EQ(Text(8), " NO ALTN   0.0");
}

}  // namespace
