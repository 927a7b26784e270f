// AIRWAYS: rows of airways after the revised waypoint from the sample airway file, the points inserted into
// the temporary plan, the intersection of two airways, the refusals, INSERT, and the bounds on typed text.
#include <gtest/gtest.h>

#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_airways.h"
#include "fmgs/plan/corte_store.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

class AirwaysTest : public FplnTest {
 protected:
  AirwaysTest() { MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "RIDSU"}, "EDDN"); }
  cMCDUPage_Airways& Awy() { return *static_cast<cMCDUPage_Airways*>(device_->Page(kPageAirways)); }
  // AIRWAYS from the waypoint at the index of the active plan.
  void OpenAirways(int index) {
    device_->PushPage(kPageAirways, index);
    ASSERT_EQ(device_->CurrentPageId(), kPageAirways);
  }
  void ClearMessages() {
    while (device_->DismissOldestMessage()) {
    }
  }
  std::string Plan() { return Idents(hub_->planInUse); }
};

TEST_F(AirwaysTest, ViaToAndAnIntersectionBuildTheTemporary) {
  OpenAirways(1);
  EXPECT_EQ(Text(0), "   AIRWAYS FROM ANEKI");
  EXPECT_EQ(Text(2), "[   ]");
  Enter("T161", kKeyLsk1L);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Text(2), "T161               [   ]");
  EXPECT_FALSE(hub_->tmpyOpen) << "a VIA alone changes no plan";
  Enter("OBOKA", kKeyLsk1R);
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(Awy().awyRowCount, 1);
  EXPECT_EQ(Plan(), "EDDF,ANEKI,KOMIB,OBOKA,RIDSU,EDDN,(6),(7)");
  EXPECT_STREQ(hub_->planInUse->WptAt(2)->proc, "T161");
  EXPECT_EQ(hub_->planInUse->WptAt(2)->legType, kLegTF);
  EXPECT_EQ(Text(2), "T161               OBOKA");
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,RIDSU,EDDN,(6),(7)") << "the active plan waits";

  // T161 again, left open, then UN850 under it: they meet at SPESA, which closes the open row.
  Enter("T161", kKeyLsk1L + 1);
  Enter("UN850", kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Awy().awyRowCount, 2);
  EXPECT_STREQ(Awy().awyRows[1].to, "SPESA");
  EXPECT_STREQ(Awy().awyRows[2].via, "UN850");
  EXPECT_STREQ(Awy().FromOf(2), "SPESA");
  // UN850 occurs twice in the file; only its second block passes SPESA.
  ASSERT_EQ(Awy().awyCandidates.size(), 1u);
  EXPECT_EQ(Awy().awyCandidates[0].occurrence, 1);
  Enter("NUB", kKeyLsk1R + 2);
  EXPECT_EQ(Plan(), "EDDF,ANEKI,KOMIB,OBOKA,SPESA,ETARU,NUB,RIDSU,EDDN,(6),(7)");
  EXPECT_EQ(Text(6), "UN850                NUB");
  EXPECT_EQ(Text(8), "[   ]");

  Press(kKeyLsk1R + 5);  // INSERT
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,KOMIB,OBOKA,SPESA,ETARU,NUB,RIDSU,EDDN,(6),(7)");
  // The rows go into the MAIN company route, each from where the row before ended.
  std::vector<std::string> memorized;
  for (const auto& a : hub_->coRteMain->airways) memorized.push_back(std::string(a.from) + ">" + a.airway + ">" + a.to);
  EXPECT_EQ(memorized, (std::vector<std::string>{"ANEKI>T161>OBOKA", "OBOKA>T161>SPESA", "SPESA>UN850>NUB"}));
}

TEST_F(AirwaysTest, Refusals) {
  const std::string longText(24, 'W');
  const struct {
    const char* name;
    const char* via;  // entered on LSK1L first; null none
    const char* typed;
    int key;
    const char* message;
  } cases[] = {
      {"a VIA key without text", nullptr, "", kKeyLsk1L, "NOT ALLOWED"},
      {"an airway of ten characters", nullptr, "ABCDEFGHIJ", kKeyLsk1L, "BAD FORMAT"},
      {"an airway not through FROM", nullptr, "Y163", kKeyLsk1L, "AWY/WPT MISMATCH"},
      {"an unknown airway", nullptr, "Q999", kKeyLsk1L, "AWY/WPT MISMATCH"},
      {"a TO without a VIA", nullptr, "KOMIB", kKeyLsk1R, "NOT ALLOWED"},
      // The key's NOT ALLOWED follows the mismatch, and the MCDU shows the last message.
      {"a TO before FROM on the airway", "T161", "ANEKI", kKeyLsk1R, "NOT ALLOWED"},
      {"a TO longer than the row holds", "T161", longText.c_str(), kKeyLsk1R, "NOT ALLOWED"},
      {"two airways that do not meet", "T161", "Y163", kKeyLsk1L + 1, "NO INTERSECTION FOUND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    cFPRevision(hub_).DropActiveSide();
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "RIDSU"}, "EDDN");
    OpenAirways(1);
    if (c.via) Enter(c.via, kKeyLsk1L);
    ASSERT_EQ(Message(), "");
    Enter(c.typed, c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_FALSE(hub_->tmpyOpen);
    EXPECT_EQ(Awy().awyRowCount, 0);
    EXPECT_LE(std::string(Awy().awyRows[0].to).size(), 9u);
  }
  // The loader's TO entry: the mismatch itself, and false.
  ClearMessages();
  EXPECT_FALSE(cMCDUPage_Airways::EnterToWpt(&Awy(), "KOMIB", "OBOKA", true));
  EXPECT_EQ(Message(), "AWY/WPT MISMATCH");
  EXPECT_FALSE(hub_->tmpyOpen);
}

TEST_F(AirwaysTest, FiveRowsAtMost) {
  OpenAirways(1);
  const struct {
    const char* via;
    const char* to;
  } rows[] = {{"T161", "KOMIB"}, {"T161", "OBOKA"}, {"T161", "SPESA"}, {"UN850", "ETARU"}, {"UN850", "NUB"}};
  for (int r = 0; r < 5; ++r) {
    Enter(rows[r].via, kKeyLsk1L + r);
    Enter(rows[r].to, kKeyLsk1R + r);
    ASSERT_EQ(Awy().awyRowCount, r + 1) << Message();
  }
  EXPECT_EQ(Plan(), "EDDF,ANEKI,KOMIB,OBOKA,SPESA,ETARU,NUB,RIDSU,EDDN,(6),(7)");
  EXPECT_EQ(Text(11), " TMPY              TMPY");
  Enter("NUB", kKeyLsk1R + 4);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  ClearMessages();
  Enter("Y163", kKeyLsk1L + 4);
  EXPECT_EQ(Awy().awyRowCount, 5) << "a sixth airway is not taken";
  EXPECT_EQ(Plan(), "EDDF,ANEKI,KOMIB,OBOKA,SPESA,ETARU,NUB,RIDSU,EDDN,(6),(7)");
}

}  // namespace
