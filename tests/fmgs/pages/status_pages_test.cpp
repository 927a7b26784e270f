// The pages of the start-up and the identifier lookups: A/C STATUS with its database swap, DATA INDEX,
// DUPLICATE NAMES and NAVAID, driven by keys on a real hub with the sample navigation data.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fmgs/core/nav_math.h"
#include "fmgs/pages/page_duplicate_names.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/mcdu/hub_mcdu_fixture.h"
#include "tests/fmgs/mcdu/mcdu_fixture.h"

namespace {

using mcdu_test::HubMcduTest;
using mcdu_test::RecordingPage;
using mcdu_test::kEddfLat;
using mcdu_test::kEddfLon;


class StatusPagesTest : public HubMcduTest {
 protected:
  StatusPagesTest() {
    Set("Tessaro_AircraftType1", 320);
    Set("Tessaro_AircraftType2", 232);
    Set("Tessaro_EngineType", 5);
  }
  CMCDUPage& Current() { return *device_->CurrentPage(); }
  // A key, then one pass of the update thread: the hub serves what the key asked for, the page redraws.
  void KeyAndPass(int key) {
    device_->KeyDispatch(key);
    hub_->Update();
    device_->Update();
  }
  std::string Text(int row) { return RowText(Current(), row); }
  void PlaceAircraft(double lat, double lon, bool valid) {
    hub_->positions[0].fmgcLat = lat;
    hub_->positions[0].fmgcLon = lon;
    hub_->positions[0].valid = valid ? 1 : 0;
  }
  int Resets() {
    int n = 0;
    for (const std::string& line : folders_.Log())
      if (line.rfind("Resetting all data", 0) == 0) ++n;
    return n;
  }
  // DATA, next page, NAVAID.
  void OpenNavaidPage() {
    device_->KeyDispatch(kKeyData);
    device_->KeyDispatch(kKeyNextPage);
    device_->KeyDispatch(kKeyLsk1L + 1);
    ASSERT_EQ(device_->CurrentPageId(), kPageNavaidLookup);
  }
};

TEST_F(StatusPagesTest, StatusIsTheStartPageWithTypesAndCycles) {
  Build();
  device_->Update();
  ASSERT_EQ(device_->CurrentPageId(), kPageAircraftData);
  EXPECT_EQ(Text(0), "        A320-232");
  EXPECT_EQ(Text(1), " ENG");
  EXPECT_EQ(Text(2), "CFM56-5B3");
  EXPECT_EQ(Text(3), " ACTIVE NAV DATA BASE");
  EXPECT_EQ(Text(4), " 30APR28MAY/15  1505");
  EXPECT_EQ(Text(5), " SECOND NAV DATA BASE");
  EXPECT_EQ(Text(6), "!28MAY25JUN/15  1506") << "the arrow on the line whose key swaps";
  EXPECT_EQ(Text(9), "CHG CODE");
  EXPECT_EQ(Text(10), "[ ]");
  EXPECT_EQ(Text(11), "IDLE/PERF");
  EXPECT_EQ(Text(12), "+0.0/+0.0");
  // Colours and fonts of the database lines.
  const std::vector<McduTextItem> row4 = Row(Current(), 4);
  ASSERT_EQ(row4.size(), 2u);
  EXPECT_EQ(row4[0].colour, kMcduCyan);
  EXPECT_EQ(row4[0].small, 0);
  EXPECT_EQ(row4[1].colour, kMcduGreen);
  EXPECT_EQ(row4[1].small, 1);
  // The painter gets the page with its scratchpad line.
  McduScreenCopy screen;
  device_->CopyScreen(&screen);
  EXPECT_EQ(screen.items[0].row, 13);
  EXPECT_STREQ(screen.items[1].text, "A320-232");
}

TEST_F(StatusPagesTest, SwapResetsAllDataAndReopensTheOtherSource) {
  Build();
  hub_->planInUse->perf->v1 = {1, 0, 140};
  folders_.Log();
  KeyAndPass(kKeyLsk1L + 1);  // LSK2L with the first source active: only a redraw
  EXPECT_EQ(Resets(), 0);
  EXPECT_EQ(hub_->navDb.activeSource, 0);

  KeyAndPass(kKeyLsk1L + 2);  // LSK3L: the second source becomes the active one
  EXPECT_EQ(Resets(), 1);
  EXPECT_EQ(hub_->navDb.activeSource, 1);
  EXPECT_FALSE(hub_->planInUse->perf->v1.set);
  EXPECT_EQ(Text(4), "!28MAY25JUN/15  1506");
  EXPECT_EQ(Text(6), " 30APR28MAY/15  1505");
  EXPECT_EQ(device_->CurrentPageId(), kPageAircraftData);
  // The reopened database answers from the other source: it has only one TAU.
  cList<cLookupCandidate> found;
  EXPECT_TRUE(hub_->navDb.CollectCandidates(&found, "TAU", cNavDatabase::kMaskNavaids));
  EXPECT_EQ(found.Count(), 1);

  KeyAndPass(kKeyLsk1L + 2);  // again: only a redraw
  EXPECT_EQ(Resets(), 0);
  KeyAndPass(kKeyLsk1L + 1);  // back to the first source
  EXPECT_EQ(Resets(), 1);
  EXPECT_EQ(hub_->navDb.activeSource, 0);
  EXPECT_EQ(Text(4), " 30APR28MAY/15  1505");
}

// The key only asks: a swap keyed on another thread (the key pipe) is served by the update pass, with its
// data reset, on the update thread.
TEST_F(StatusPagesTest, SwapKeyedOnAnotherThreadIsServedByTheUpdatePass) {
  Build();
  std::thread::id resetOn;
  auto lnavReset = hub_->hooks.resetLNav;
  hub_->hooks.resetLNav = [&](cFMGC_Data& hub) {
    resetOn = std::this_thread::get_id();
    if (lnavReset) lnavReset(hub);
  };
  folders_.Log();
  std::thread pipe([&] { device_->KeyDispatch(kKeyLsk1L + 2); });
  pipe.join();
  EXPECT_EQ(Resets(), 0);
  EXPECT_EQ(hub_->navDb.activeSource, 0);
  EXPECT_EQ(Text(4), " 30APR28MAY/15  1505");
  hub_->Update();
  EXPECT_EQ(resetOn, std::this_thread::get_id());
  EXPECT_EQ(Resets(), 1);
  EXPECT_EQ(hub_->navDb.activeSource, 1);
  device_->Update();
  EXPECT_EQ(Text(4), "!28MAY25JUN/15  1506");
}

// Keys of stored runways that name database lines are line numbers of the old source: the swap finds each
// ILS again in the new source, or clears the link, so a stored runway never shows another navaid's frequency.
TEST_F(StatusPagesTest, SwapRebindsStoredRunwayIlsKeys) {
  Build();
  cStoredRunway runway;
  std::snprintf(runway.name, sizeof runway.name, "EDDF25C");
  runway.ilsKey = 3;  // FFM, line 3 of the first source and line 1 of the second
  hub_->stored.SetRunway(0, runway);
  std::snprintf(runway.name, sizeof runway.name, "EDDF25L");
  runway.ilsKey = 8;  // IFL: the second source has no such navaid
  hub_->stored.SetRunway(1, runway);
  cStoredNavaid navaid;
  std::snprintf(navaid.ident, sizeof navaid.ident, "IXY");
  navaid.frequency = 109.5;
  hub_->stored.SetNavaid(0, navaid);
  std::snprintf(runway.name, sizeof runway.name, "EDDS25");
  runway.ilsKey = cStoredData::NavaidKey(0);  // a stored navaid is not the database's
  hub_->stored.SetRunway(2, runway);
  folders_.Log();

  KeyAndPass(kKeyLsk1L + 2);
  ASSERT_EQ(hub_->navDb.activeSource, 1);
  cNavRunway view;
  StoredRunwayToView(&view, hub_->stored.runways[0], &hub_->navDb, &hub_->stored);
  EXPECT_EQ(hub_->stored.runways[0].ilsKey, 1);
  EXPECT_FLOAT_EQ(view.ilsFrequency, 114.2f);  // before: line 3 of the second source, RID on 112.20
  StoredRunwayToView(&view, hub_->stored.runways[1], &hub_->navDb, &hub_->stored);
  EXPECT_EQ(view.ilsFlag, 0);
  EXPECT_EQ(hub_->stored.runways[2].ilsKey, cStoredData::NavaidKey(0));
  const std::vector<std::string> log = folders_.Log();
  auto logged = [&](const std::string& text) {
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logged("Stored runway EDDF25C: ILS FFM is line 1 of the new database (was 3)."));
  EXPECT_TRUE(logged("Stored runway EDDF25L: ILS IFL is not in the new database, link cleared."));

  KeyAndPass(kKeyLsk1L + 1);  // and back
  EXPECT_EQ(hub_->stored.runways[0].ilsKey, 3);
  EXPECT_EQ(hub_->stored.runways[1].ilsKey, 0);
}

TEST_F(StatusPagesTest, SwapIsRefusedInFlight) {
  Build();
  hub_->hooks.flightPhase = [](const cFMGC_Data&) { return 3; };
  hub_->planInUse->perf->v1 = {1, 0, 140};
  folders_.Log();
  device_->KeyDispatch(kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_EQ(Resets(), 0);
  EXPECT_EQ(hub_->navDb.activeSource, 0);
  EXPECT_TRUE(hub_->planInUse->perf->v1.set);
  hub_->hooks.flightPhase = [](const cFMGC_Data&) { return 7; };  // done: on the ground again
  device_->KeyDispatch(kKeyLsk1L + 2);                            // the first key only takes the message away
  KeyAndPass(kKeyLsk1L + 2);
  EXPECT_EQ(hub_->navDb.activeSource, 1);
}

TEST_F(StatusPagesTest, DataIndexLeadsToTheMonitorsStatusAndLookups) {
  Build();
  device_->KeyDispatch(kKeyData);
  ASSERT_EQ(device_->CurrentPageId(), kPageDataIndex);
  EXPECT_EQ(Text(0), "       DATA INDEX 1/2 !#");
  EXPECT_EQ(Text(8), "<A/C STATUS");
  device_->KeyDispatch(kKeyLsk1L + 1);
  EXPECT_EQ(device_->CurrentPageId(), kPageIrsMonitor);
  device_->KeyDispatch(kKeyData);
  device_->KeyDispatch(kKeyLsk1L + 3);
  EXPECT_EQ(device_->CurrentPageId(), kPageAircraftData);
  EXPECT_EQ(device_->historyIndex, 1) << "pushed, so that it can come back";

  device_->KeyDispatch(kKeyData);
  device_->KeyDispatch(kKeyPrevPage);
  EXPECT_EQ(Text(0), "       DATA INDEX 2/2 !#");
  EXPECT_EQ(Text(2), "<WAYPOINTS    WAYPOINTS>");
  EXPECT_EQ(Text(3), "                 PILOTS");
  device_->KeyDispatch(kKeyNextPage);
  EXPECT_EQ(Text(2), "<MONITOR");
}

TEST_F(StatusPagesTest, DuplicateNavaidsNearestFirstAndTheChoiceComesBack) {
  Build();
  PlaceAircraft(kEddfLat, kEddfLon, true);
  OpenNavaidPage();
  Type("TAU");
  device_->KeyDispatch(kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  EXPECT_STREQ(device_->scratchpad, "");
  const int taunus = static_cast<int>(GreatCircleDistance({kEddfLat, kEddfLon}, {50.2175, 8.446667}));
  const int taubate = static_cast<int>(GreatCircleDistance({kEddfLat, kEddfLon}, {-23.041667, -45.516667}));
  char line[32];
  EXPECT_EQ(Text(0), "    DUPLICATE NAMES");
  std::snprintf(line, sizeof line, "%6dNM LAT/LONG  FREQ", taunus);
  EXPECT_EQ(Text(1), line);
  EXPECT_EQ(Text(2), "*TAU     50N/008E 116.70");
  std::snprintf(line, sizeof line, "%6dNM", taubate);
  EXPECT_EQ(Text(3), line);
  EXPECT_EQ(Text(4), "*TAU     23S/046W  410.0");
  EXPECT_EQ(Text(6), "*TAU     39S/176E 115.20");
  EXPECT_EQ(Text(8), "");
  EXPECT_EQ(Text(12), "<RETURN");
  EXPECT_EQ(Row(Current(), 2)[1].colour, kMcduGreen);
  EXPECT_EQ(Row(Current(), 2)[0].colour, kMcduCyan);

  device_->KeyDispatch(kKeyLsk1L + 3);  // no fourth line: nothing
  EXPECT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  device_->KeyDispatch(kKeyLsk1L + 1);  // the second nearest: the NDB in Brazil
  ASSERT_EQ(device_->CurrentPageId(), kPageNavaidLookup);
  EXPECT_EQ(Text(2), "TAU");
  EXPECT_EQ(Text(4), "NDB");
  EXPECT_EQ(Text(6), "2302.5S/04531.0W");
  EXPECT_EQ(Text(8), "410.0");
  EXPECT_EQ(Text(10), "1900");  // the station elevation of the sample data
  EXPECT_EQ(Text(11), "") << "no figure of merit for an NDB";
}

TEST_F(StatusPagesTest, WithoutAValidPositionDistancesAreDashedAndTheOrderIsFromTheHubsPosition) {
  Build();
  OpenNavaidPage();
  Type("TAU");
  device_->KeyDispatch(kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  EXPECT_EQ(Text(1), "   ---NM LAT/LONG  FREQ");
  EXPECT_EQ(Text(3), "   ---NM");
  // The zeroed position record: 0N 0E. Taubate lies nearer to it than Taunus.
  EXPECT_EQ(Text(2), "*TAU     23S/046W  410.0");
  EXPECT_EQ(Text(4), "*TAU     50N/008E 116.70");
  device_->KeyDispatch(kKeyLsk1L + 5);  // RETURN: the lookup page empty
  ASSERT_EQ(device_->CurrentPageId(), kPageNavaidLookup);
  EXPECT_EQ(Text(1), " IDENT");
  EXPECT_EQ(Text(2), "\\\\\\\\");
}

TEST_F(StatusPagesTest, LongListsScrollAndAnswerInTheSortedOrder) {
  Build();
  PlaceAircraft(kEddfLat, kEddfLon, true);
  auto* asking = new RecordingPage(device_, kPageWaypointLookup);
  device_->InstallPage(kPageWaypointLookup, asking);
  device_->SelectPage(kPageWaypointLookup, 0);
  // Seven waypoints, listed farthest first, 10 NM apart northwards.
  cList<cLookupCandidate>& list = device_->candidates[0];
  for (int i = 7; i >= 1; --i) {
    cLookupCandidate c;
    c.kind = cLookupCandidate::kWaypoint;
    c.key = 0;
    std::snprintf(c.name, sizeof c.name, "WPT%d", i);
    c.latitude = kEddfLat + (i * 10.0 + 0.5) / 60.0;
    c.longitude = kEddfLon;
    c.value = 0.0;
    list.Add(c);
  }
  ASSERT_TRUE(device_->PushPage(kPageDuplicateName, 0));
  EXPECT_EQ(Text(1), "    10NM LAT/LONG");
  EXPECT_EQ(Text(2), "*WPT1    50N/009E");
  EXPECT_EQ(Text(10), "*WPT5    51N/009E");
  EXPECT_EQ(Row(Current(), 13).back().text, std::string(" &"));
  device_->KeyDispatch(kKeyArrowDown);  // already at the first: nothing
  EXPECT_EQ(Text(2), "*WPT1    50N/009E");
  device_->KeyDispatch(kKeyArrowUp);
  device_->KeyDispatch(kKeyArrowUp);
  EXPECT_EQ(Text(2), "*WPT3    51N/009E");
  EXPECT_EQ(Text(10), "*WPT7    51N/009E");
  EXPECT_EQ(Row(Current(), 13).back().text, std::string("$&"));
  device_->KeyDispatch(kKeyArrowUp);  // the last five are shown: nothing
  EXPECT_EQ(Text(2), "*WPT3    51N/009E");
  asking->calls.clear();
  device_->KeyDispatch(kKeyLsk1L + 2);  // the third line with the first shown at 2
  EXPECT_EQ(device_->CurrentPageId(), kPageWaypointLookup);
  ASSERT_FALSE(asking->calls.empty());
  EXPECT_EQ(asking->calls.front(), "Activate(5)");
  EXPECT_STREQ(list.At(4)->name, "WPT5") << "the list stays sorted for the asking page";
}

TEST_F(StatusPagesTest, SortIsAscendingByWholeMiles) {
  cList<cLookupCandidate> list;
  for (double miles : {30.4, 5.9, 30.1, 17.0, 5.2}) {
    cLookupCandidate c;
    std::snprintf(c.name, sizeof c.name, "%.1f", miles);
    c.latitude = miles / 60.0;
    c.longitude = 0.0;
    list.Add(c);
  }
  cMCDUPage_DuplicateName::SortByDistance(&list, 0.0, 0.0);
  std::vector<int> whole;
  for (const cLookupCandidate& c : list) whole.push_back(static_cast<int>(c.latitude * 60.0 + 1e-9));
  EXPECT_EQ(whole, (std::vector<int>{5, 5, 17, 30, 30}));
}

TEST_F(StatusPagesTest, NavaidLookupShowsAUniqueNavaidOrOpensNewNavaid) {
  Build();
  OpenNavaidPage();
  Type("FFM");
  device_->KeyDispatch(kKeyLsk1L);
  EXPECT_EQ(device_->CurrentPageId(), kPageNavaidLookup);
  EXPECT_EQ(Text(0), "         NAVAID");
  EXPECT_EQ(Text(1), " IDENT      STATION DEC");
  EXPECT_EQ(Text(2), "FFM                  00W");
  EXPECT_EQ(Text(4), "VORDME");
  EXPECT_EQ(Text(6), "5003.2N/00838.2E");
  EXPECT_EQ(Text(8), "114.20");
  EXPECT_EQ(Text(10), "360");
  EXPECT_EQ(Text(12), "3(130NM)");
  EXPECT_STREQ(device_->scratchpad, "");

  // Unknown: NEW NAVAID takes the entry as the new navaid's ident; its RETURN comes back here.
  Type("XYZ");
  device_->KeyDispatch(kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewNavaid);
  EXPECT_EQ(RowText(*device_->CurrentPage(), 2), "XYZ");
  EXPECT_STREQ(device_->scratchpad, "");
  device_->KeyDispatch(kKeyLsk1R + 4);
  ASSERT_EQ(device_->CurrentPageId(), kPageNavaidLookup);
  Type("TAUNU");
  device_->KeyDispatch(kKeyLsk1L);
  EXPECT_EQ(Message(), "BAD FORMAT");
}

}  // namespace

namespace {

// The swap keyed on a key thread while the update thread runs the FMGC cycle and the MCDU update: the update
// pass serves it between two cycles, so the cycle never sees the database half open.
TEST_F(StatusPagesTest, SwapWhileTheUpdateThreadRuns) {
  Build();
  Set("DC_ESS_Avail", 1);
  std::atomic<bool> stop{false};
  std::thread update([&] {
    while (!stop) {
      hub_->Update();
      device_->Update();
      cList<cLookupCandidate> found;
      auto lock = hub_->navDb.Lock();
      hub_->navDb.CollectCandidates(&found, "TAU", cNavDatabase::kMaskNavaids);
      EXPECT_TRUE(found.Count() == 1 || found.Count() == 3) << found.Count();
    }
  });
  for (int i = 0; i < 10; ++i) {
    device_->KeyDispatch(kKeyLsk1L + 2);
    device_->KeyDispatch(kKeyLsk1L + 1);
  }
  stop = true;
  update.join();
  hub_->Update();  // a swap still asked for
  KeyAndPass(kKeyLsk1L + 1);
  EXPECT_EQ(hub_->navDb.activeSource, 0);
  EXPECT_GT(hub_->resetsServed.load(), 0u);
}

}  // namespace
