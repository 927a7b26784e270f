// LAT REV: its screens for a waypoint, the destination and the present position, the pages it leads to (and
// the refusal of those not built), NEXT WPT, NEW DEST and ALTN ENABLE on the temporary plan, and its INSERT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

class LatRevTest : public FplnTest {
 protected:
  LatRevTest() {
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU"}, "EDDN");
    MakePlan(hub_->altnPlan(), "EDDN", {"MANUK", "SUKAD"}, "EDDS");
    store().SetToken(82, 0.0);
  }
  // F-PLN, then the line key of the entry.
  void OpenLatRev(int line) {
    OpenFpln();
    Press(kKeyLsk1L + line);
    ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
  }
};

TEST_F(LatRevTest, WaypointScreen) {
  OpenLatRev(2);
  const std::vector<std::string> expected = {
      "   LAT REV FROM KOMIB",
      "      49\"51.3N/008\"09.0E",
      "               FIX INFO>",
      "",
      "<OFFSET",
      "               NEXT WPT",
      "<HOLD              [   ]",
      " ENABLE        NEW DEST",
      "<ALTN              [   ]",
      "",
      "                AIRWAYS>",
      "",
      "<RETURN",
  };
  const std::vector<std::string> rows = Screen();
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(rows[r], expected[r]) << r;
}

TEST_F(LatRevTest, PresentPositionScreenAndRefusals) {
  LatRev().Activate(-1);
  device_->history[device_->historyIndex].page = kPageLatRev;
  LatRev().Draw();
  EXPECT_EQ(Text(0), "   LAT REV FROM PPOS");
  EXPECT_EQ(Text(2), "               FIX INFO>");
  EXPECT_EQ(Text(4), "<OFFSET");
  EXPECT_EQ(Text(6), "<HOLD");
  EXPECT_EQ(Text(5), "");
  EXPECT_EQ(Text(8), "") << "no NEW DEST and no ALTN ENABLE at PPOS";
  SetScratchpad("TOBAK");
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  device_->DismissOldestMessage();
  Press(kKeyLsk1R + 3);
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

TEST_F(LatRevTest, PagesNotBuiltAreRefused) {
  // Which pages exist decides: a missing one gives "NOT ALLOWED" and the page stays.
  const struct {
    int key;
    int page;
  } links[] = {{kKeyLsk1L + 1, kPageOffset},
               {kKeyLsk1L + 2, kPageHold},
               {kKeyLsk1R, kPageFixInfo},
               {kKeyLsk1R + 4, kPageAirways}};
  for (const auto& l : links) {
    SCOPED_TRACE(l.page);
    while (device_->DismissOldestMessage()) {
    }
    OpenLatRev(2);
    Press(l.key);
    if (device_->Page(l.page)) {
      EXPECT_EQ(device_->CurrentPageId(), l.page);
    } else {
      EXPECT_EQ(device_->CurrentPageId(), kPageLatRev);
      EXPECT_EQ(Message(), "NOT ALLOWED");
    }
  }
}

TEST_F(LatRevTest, NextWptInsertsAfterTheRevisedPointOnATemporary) {
  OpenLatRev(2);
  SetScratchpad("TOBAK");
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->planInUse), "EDDF,ANEKI,KOMIB,TOBAK,RIDSU,EDDN,(6),(7)");
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,KOMIB,RIDSU,EDDN,(6),(7)");
  EXPECT_FALSE(folders_.Log("NEXT WPT: [TOBAK, 2, -1].").empty());
  // A plan ident further on collapses up to it.
  Press(kKeyLsk1L + 5);  // ERASE
  OpenLatRev(1);
  SetScratchpad("RIDSU");
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(Idents(hub_->planInUse), "EDDF,ANEKI,RIDSU,EDDN,(6),(7)");
}

TEST_F(LatRevTest, NewDestOnTheDestination) {
  hub_->hooks.flightPhase = [](const cFMGC_Data&) { return 2; };
  OpenFpln();
  Press(kKeyLsk1L + 5);  // LAT REV of the destination
  ASSERT_EQ(LatRev().revisedIndex, 4);
  EXPECT_EQ(Text(2), "                ARRIVAL>");
  SetScratchpad("EDDS");
  Press(kKeyLsk1R + 3);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->planInUse), "EDDF,ANEKI,KOMIB,RIDSU,EDDN,(5),EDDS,(6),(7)");
  EXPECT_EQ(hub_->planInUse->WptAt(4)->role, kRoleEnRoute) << "the old destination is an ordinary waypoint";
  EXPECT_EQ(hub_->planInUse->WptAt(6)->role, kRoleDestination);
  EXPECT_STREQ(hub_->planInUse->destination->ident, "EDDS");
  EXPECT_EQ(Get("MCDU_NEWCRZALT"), 32000);
  EXPECT_STREQ(hub_->activePlan()->destination->ident, "EDDN");
  // An over-long airport is refused before any lookup.
  Press(kKeyLsk1L + 5);  // ERASE
  Press(kKeyLsk1L + 5);
  SetScratchpad("EDDSXX");
  Press(kKeyLsk1R + 3);
  EXPECT_EQ(Message(), "NOT IN DATABASE");
  EXPECT_FALSE(hub_->tmpyOpen);
}

TEST_F(LatRevTest, AltnEnableAndInsert) {
  OpenLatRev(3);  // RIDSU
  EXPECT_EQ(Text(8), "<ALTN              [   ]");
  Press(kKeyLsk1L + 3);
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_TRUE(hub_->altnTmpyOpen);
  EXPECT_EQ(Idents(hub_->planInUse), "EDDF,ANEKI,KOMIB,RIDSU,(5),MANUK,SUKAD,EDDS,(6),(7)");
  EXPECT_STREQ(hub_->planInUse->destination->ident, "EDDS");
  EXPECT_EQ(hub_->altnTmpyPlan()->WptCount(), 4) << "the alternate is cleared";
  // Ids stay unique within the plan.
  for (int i = 0; i < hub_->planInUse->WptCount(); ++i)
    EXPECT_EQ(hub_->planInUse->IndexOfId(hub_->planInUse->WptAt(i)->id), i);
  EXPECT_EQ(LatRev().revisedIndex, 7);
  EXPECT_FALSE(folders_.Log("DEP/ARR ALTN activated at RIDSU.").empty());
  // INSERT commits both sides: nothing left open, and the alternate marked.
  Press(kKeyLsk1R + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_FALSE(hub_->altnTmpyOpen);
  EXPECT_EQ(hub_->altnPlan()->revMark, 999);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Text(10).substr(0, 22), "--F-PLN DISCONTINUITY-");
  Press(kKeyArrowUp);
  Press(kKeyArrowUp);
  Press(kKeyArrowUp);
  Press(kKeyArrowUp);
  Press(kKeyArrowUp);
  EXPECT_EQ(Text(10).substr(0, 22), "-----NO ALTN F-PLN----");
  // Once marked, ALTN ENABLE is no longer offered.
  Press(kKeyLsk1L + 1);
  ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
  EXPECT_EQ(Text(8), "                   [   ]");
}

TEST_F(LatRevTest, RevisedWaypointFollowedByIdAcrossTemporaries) {
  OpenLatRev(3);  // RIDSU at index 3
  // Another source opens a temporary and inserts before it: the page keeps the point, not the index.
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    cFlightPlan* t = Fpln().revision.OpenTemporary();
    t->AddLegWpt("TOBAK", cLatLon{50.45, 8.3}, 1, kLegTF, kRoleEnRoute, 0, 0.0);
  }
  LatRev().Draw();
  EXPECT_EQ(Text(0), "   LAT REV FROM RIDSU");
}

}  // namespace
