// VERT REV and SEC INDEX driven by keys on a real hub: constraint entries accepted and refused with their
// display, the altitude error, the speed-limit entry that changes no display (kept as the page has it), and
// the secondary plan's copy, delete and activation.
#include <gtest/gtest.h>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_offset.h"
#include "fmgs/pages/page_sec_index.h"
#include "fmgs/pages/page_vert_rev.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/pages/rev_pages_fixture.h"

namespace {

using rev_pages_test::RevPagesTest;

class VertRevTest : public RevPagesTest {
 protected:
  void Open(int index) {
    device_->PushPage(kPageVertRev, index);
    ASSERT_EQ(device_->CurrentPageId(), kPageVertRev);
  }
  cFPWaypoint* W(int i) { return hub_->activePlan()->WptAt(i); }
  VertRevTest() {
    // No speed limit in the record unless a test sets one.
    hub_->activePlan()->perf->clbSpdLimit.Clear();
    hub_->activePlan()->perf->desSpdLimit.Clear();
  }
  cMCDUPage_VertRev& Page() { return *dynamic_cast<cMCDUPage_VertRev*>(device_->Page(kPageVertRev)); }
};

TEST_F(VertRevTest, ConstraintEntries) {
  hub_->activePlan()->perf->depTransAlt.value = 18000;
  W(2)->vertSegment = 2;
  Open(2);
  EXPECT_EQ(Text(0), "   VERT REV AT DEF");
  EXPECT_EQ(Text(4), "*[]/[    ]         [  ]");
  EXPECT_EQ(Text(6), "[  ]              [   ]");
  struct Case {
    const char* text;
    int key;
    int transAlt;
    const char* message;
    int row;
    const char* shown;
  } const cases[] = {
      {"+12000", kKeyLsk1R + 2, 18000, "", 6, "[  ]             +12000"},
      {"+12000", kKeyLsk1R + 2, 10000, "", 6, "[  ]             +FL120"},
      {"-FL100", kKeyLsk1R + 2, 18000, "", 6, "[  ]             -10000"},
      {"5000", kKeyLsk1R + 2, 18000, "", 6, "[  ]              5000"},
      {"FL400", kKeyLsk1R + 2, 18000, "OUT OF RANGE", 6, "[  ]              5000"},
      {"250", kKeyLsk1L + 2, 18000, "", 6, "250               5000"},
      {"90", kKeyLsk1L + 2, 18000, "BAD FORMAT", 6, "250               5000"},
      {"1230", kKeyLsk1R + 1, 18000, "", 4, "*[]/[    ]         1230"},
      {"", kKeyLsk1L + 2, 18000, "NOT ALLOWED", 6, "250               5000"},
      {"", kKeyNextPage, 18000, "NOT ALLOWED", 6, "250               5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    hub_->activePlan()->perf->depTransAlt.value = c.transAlt;
    Enter(c.text, c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Text(c.row), c.shown);
  }
  EXPECT_EQ(W(2)->altCstrType, 1);
  EXPECT_EQ(W(2)->spdCstr.value, 250);
  EXPECT_NEAR(W(2)->timeCstr.value, 12.5 * 3600, 1e-9);
  EXPECT_FALSE(hub_->activePlan()->predictedValid);
  // Entered values are large; CLR clears them.
  EXPECT_FALSE(ItemAt(6, 0).small);
  ClearMessages();
  Press(kKeyClr);
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(Text(6), "250               [   ]");
  EXPECT_EQ(W(2)->altCstrType, 0);
  // The speed entry carries the pilot's marker, which plan copies keep and CLR takes away.
  EXPECT_EQ(W(2)->spdCstrMark, 1);
  cFPWaypoint copy;
  copy.CopyFrom(*W(2));
  EXPECT_EQ(copy.spdCstrMark, 1);
  Press(kKeyClr);
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(Text(6), "[  ]              [   ]");
  EXPECT_FALSE(W(2)->spdCstr.set);
  EXPECT_EQ(W(2)->spdCstrMark, 0);
}

// The speed-limit entry is stored in the waypoint, while the line shows (and CLR clears) the performance
// record's limit: kept as the page has it.
TEST_F(VertRevTest, SpeedLimitEntryGoesToTheWaypoint) {
  W(2)->vertSegment = 2;
  Open(2);
  Enter("250", kKeyLsk1L + 1);
  EXPECT_EQ(Message(), "OUT OF RANGE");
  EXPECT_EQ(W(2)->spdLimSpeed.value, 250);
  EXPECT_EQ(W(2)->spdLimFlag, 0);
  Enter("250/10000", kKeyLsk1L + 1);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(W(2)->spdLimAlt.value, 10000);
  EXPECT_EQ(W(2)->spdLimFlag, 1);
  EXPECT_EQ(Text(4), "*[]/[    ]         [  ]");
  cPerfInitData* perf = hub_->activePlan()->perf;
  perf->clbSpdLimit = {1, 0, 250};
  perf->clbSpdLimitAlt = {1, 0, 10000};
  perf->depTransAlt.value = 10000;
  Page().Draw();
  EXPECT_EQ(Text(4), "250/FL100          [  ]");
  ClearMessages();
  Press(kKeyClr);
  Press(kKeyLsk1L + 1);
  EXPECT_FALSE(perf->clbSpdLimit.set);
  EXPECT_EQ(W(2)->spdLimFlag, 1);
}

TEST_F(VertRevTest, AltitudeErrorAndPlaces) {
  struct Case {
    double predicted, constraint;
    int error;
  } const cases[] = {{9965, 10000, -20}, {10035, 10000, 30}, {10000, 10000, 0}, {9000, 10000, -990}};
  for (const Case& c : cases) EXPECT_EQ(cMCDUPage_VertRev::AltitudeError(c.predicted, c.constraint), c.error);
  W(2)->altCstr1 = {1, 0, 10000.0};
  W(2)->altCstrType = 1;
  W(2)->predAlt = 9965.0;
  hub_->activePlan()->predicted = 1;
  hub_->activePlan()->perf->depTransAlt.value = 18000;
  Open(2);
  EXPECT_EQ(Text(7), "              ALT ERROR");
  EXPECT_EQ(Text(8), "                     -20");
  // The origin offers the speed limit, the departure time and RETURN only.
  device_->PushPage(kPageVertRev, 0);
  EXPECT_EQ(Text(6), "");
  Enter("5000", kKeyLsk1R + 2);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  Enter("0815", kKeyLsk1R + 1);
  EXPECT_EQ(Text(4), "*[]/[    ]         0815");
  // A departure time is cleared by the key alone.
  Enter("", kKeyLsk1R + 1);
  EXPECT_EQ(Text(4), "*[]/[    ]         [  ]");
  // Beyond the plan's end nothing is drawn.
  device_->PushPage(kPageVertRev, 99);
  EXPECT_EQ(Text(0), "");
}

class SecIndexTest : public RevPagesTest {
 protected:
  void Open() {
    device_->KeyDispatch(kKeySecFpln);
    if (device_->CurrentPageId() != kPageSecFPlan) device_->PushPage(kPageSecFPlan, 0);
    ASSERT_EQ(device_->CurrentPageId(), kPageSecFPlan);
  }
};

TEST_F(SecIndexTest, CopyDeleteAndRefusals) {
  Open();
  EXPECT_EQ(Text(2), "!COPY ACTIVE       INIT>");
  EXPECT_EQ(Text(6), "");
  hub_->activePlan()->inUse = 0;
  Enter("", kKeyLsk1L);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_FALSE(hub_->secPlan()->HasAirports());
  hub_->activePlan()->inUse = 1;
  Enter("", kKeyLsk1L);
  EXPECT_EQ(Idents(hub_->secPlan()), Idents(hub_->activePlan()));
  EXPECT_EQ(Idents(hub_->secAltnPlan()), Idents(hub_->altnPlan()));
  Open();
  EXPECT_EQ(Text(2), "!COPY ACTIVE");
  EXPECT_EQ(Text(6), "<DELETE SEC");
  Enter("", kKeyLsk1R);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  Enter("", kKeyLsk1L + 2);
  EXPECT_FALSE(hub_->secPlan()->HasAirports());
  EXPECT_EQ(Text(2), "!COPY ACTIVE       INIT>");
  Enter("", kKeyLsk1L + 3);
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

TEST_F(SecIndexTest, AnyKeyDropsTemporaries) {
  Open();
  cFPRevision(hub_).OpenAltnTemporary();
  Enter("", kKeyLsk1L + 4);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_FALSE(hub_->altnTmpyOpen);
  EXPECT_EQ(hub_->planInUse, hub_->activePlan());
}

TEST_F(SecIndexTest, ActivateKeepsTheToWaypointOrAsksForHeading) {
  FillPlan(hub_->secPlan(), {"SEC1", "SEC2"}, 50.0);
  const std::string to = hub_->activePlan()->WptAt(1)->ident;
  Open();
  Enter("", kKeyLsk1L + 3);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF," + to + ",SEC2,,");
  // Another origin while NAV is engaged: refused with its message, the active plan unchanged.
  FillPlan(hub_->secPlan(), {"SEC1", "SEC2"}, 50.0);
  std::snprintf(hub_->secPlan()->WptAt(0)->ident, 20, "LFPG");
  hub_->latActive = 3;
  const std::string before = Idents(hub_->activePlan());
  Open();
  Enter("", kKeyLsk1L + 3);
  EXPECT_EQ(Message(), "SELECT HDG/TRK FIRST");
  EXPECT_EQ(Idents(hub_->activePlan()), before);
  // Without NAV the other origin replaces the plan.
  hub_->latActive = 1;
  Open();
  Enter("", kKeyLsk1L + 3);
  EXPECT_EQ(Idents(hub_->activePlan()), "LFPG,SEC1,SEC2,,");
}

}  // namespace
