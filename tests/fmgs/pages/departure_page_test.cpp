// DEPARTURE: the runway and SID lists of the sample origin, the selections into the temporary plan, the
// scrolling, INSERT and ERASE, the refusals, and the bounds on what the procedure file and the plan hand it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmgs/core/bounded.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/pages/page_departure.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

// Starts from an active plan with three waypoints between EDDF and EDDN and no departure selected.
// The tests reach the page by keys or by PushPage, make selections by line keys or by the page's
// static Select methods, and compare the legs of the temporary plan with those of the active one.
// Idents gives a plan as one comma-separated string, so a misplaced, doubled or lost leg shows up
// in a single comparison.
class DepartureTest : public FplnTest {
 protected:
  DepartureTest() {
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU"}, "EDDN");
    store().SetToken(82, 0.0);
  }
  cMCDUPage_Departure& Dep() { return *static_cast<cMCDUPage_Departure*>(device_->Page(kPageDeparture)); }
  // F-PLN, LAT REV of the origin, DEPARTURE.
  void OpenDeparture() {
    OpenFpln();
    // The first F-PLN line is the origin; its left key opens LAT REV, where the same key leads on
    // to DEPARTURE.
    Press(kKeyLsk1L);
    ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
    Press(kKeyLsk1L);
    ASSERT_EQ(device_->CurrentPageId(), kPageDeparture);
  }
  std::string Legs(const cFlightPlan* p) const { return Idents(p); }
  // Dismisses messages until none is left, so that a later check of Message() sees only what the
  // step under test raised.
  void ClearMessages() {
    while (device_->DismissOldestMessage()) {
    }
  }
};

TEST_F(DepartureTest, RunwayListScrollsToItsEndAndSwitchesToTheSids) {
  OpenDeparture();
  EXPECT_EQ(Text(0), " DEPARTURES  FROMEDDF !#");
  EXPECT_EQ(Text(2), " ---      ----     ----");
  // A runway takes two rows from row 4 on: designator, length and course, then a frequency, which
  // is blank for 18. Four runways fill a screen.
  const std::vector<std::string> first = {
      "!07C 4002M  CRS069", "        /110.70", "!07L 2801M  CRS069", "        /110.50",
      "!07R 4002M  CRS069", "        /110.10", "!18  4002M  CRS180", ""};
  for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(Text(4 + static_cast<int>(k)), first[k]) << k;
  EXPECT_EQ(Text(13), "                      $") << "more below, none above";
  // Three of the seven runways remain, so they take rows 4, 6 and 8, and END stands on the fourth
  // line.
  Press(kKeyArrowUp);
  EXPECT_EQ(Text(4), "!25C 4002M  CRS249");
  EXPECT_EQ(Text(8), "!25R 2801M  CRS249");
  EXPECT_EQ(Text(10), "          END");
  EXPECT_TRUE(Dep().endShown);
  EXPECT_EQ(Message(), "");
  Press(kKeyArrowUp);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "past the end";
  ClearMessages();
  // The refused step must leave the position alone: firstEntry is still 4, the index of 25C, and
  // one step down returns to 0.
  EXPECT_EQ(Dep().firstEntry, 4);
  Press(kKeyArrowDown);
  EXPECT_EQ(Text(4), "!07C 4002M  CRS069");
  Press(kKeyArrowDown);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "past the start";
  EXPECT_EQ(Dep().firstEntry, 0);
  Press(kKeyNextPage);
  EXPECT_EQ(Text(3), " SIDS AVAILABLE   TRANS");
  Press(kKeyPrevPage);
  EXPECT_EQ(Text(3), " RUNWAYS AVAILABLE");
  EXPECT_FALSE(hub_->tmpyOpen) << "browsing opens no temporary";
}

TEST_F(DepartureTest, SelectionsBuildTheTemporaryPlan) {
  const struct {
    const char* name;
    int runway;                     // index in the procedure file
    int sidKey;                     // left key of the SID line
    int transKey;                   // right key of the transition line; -1 none
    std::vector<std::string> sids;  // rows 4 and 6 after the runway
    const char* selection;          // row 2 at the end
    // The SID's legs go in front of the old waypoints, which all stay. A waypoint in both parts
    // can therefore appear twice, as KOMIB does after ANEK1L and RIDSU after the KERAX transition.
    const char* legs;               // the temporary's legs at the end
  } cases[] = {
      {"07C ANEK1L",
       0,
       kKeyLsk1L + 1,
       -1,
       {"!ANEK1L", "!NO SID"},
       " 07C      ANEK1L   NONE",
       "EDDF,RW07C,FFM235,DF612,KOMIB,ANEKI,KOMIB,RIDSU,EDDN,(6),(7)"},
      {"18 OBOK1S KERAX",
       3,
       kKeyLsk1L + 1,
       kKeyLsk1R + 1,
       {"!OBOK1S", "!NO SID"},
       " 18       OBOK1S   KERAX",
       "EDDF,FFM/08,RID020,RID,RID,INTCPT,OBOKA,RIDSU,KERAX,ANEKI,KOMIB,RIDSU,EDDN,(6),(7)"},
      {"18 OBOK1S TOBAK",
       3,
       kKeyLsk1L + 1,
       kKeyLsk1R + 2,
       {"!OBOK1S", "!NO SID"},
       " 18       OBOK1S   TOBAK",
       "EDDF,FFM/08,RID020,RID,RID,INTCPT,OBOKA,TOBAK,ANEKI,KOMIB,RIDSU,EDDN,(6),(7)"},
      {"25R TOBA1T",
       6,
       kKeyLsk1L + 1,
       -1,
       {"!TOBA1T", "!NO SID"},
       " 25R      TOBA1T   NONE",
       "EDDF,1500,TAU/06,MANUAL,(5),ANEKI,KOMIB,RIDSU,EDDN,(6),(7)"},
      {"25C NO SID",
       4,
       kKeyLsk1L + 2,
       -1,
       {"!ANEK1L", "!NO SID"},
       " 25C      NONE     NONE",
       "EDDF,ANEKI,KOMIB,RIDSU,EDDN,(6),(7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh plans, because the one before it left its selections in a
    // temporary plan.
    DefaultPlans();
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU"}, "EDDN");
    ClearMessages();
    OpenDeparture();
    // Runways 4 to 6 are on the second screen. The list begins at the second left key, so index 6
    // is one arrow press and then key kKeyLsk1L + 1 + 2, the fourth on the left.
    if (c.runway >= 4) Press(kKeyArrowUp);
    Press(kKeyLsk1L + 1 + c.runway % 4);
    ASSERT_TRUE(hub_->tmpyOpen);
    EXPECT_EQ(Dep().listMode, 1) << "a runway moves the page on to the SIDs";
    EXPECT_EQ(Text(4), c.sids[0]);
    EXPECT_EQ(Text(6), c.sids[1]);
    EXPECT_EQ(Text(11), " TMPY              TMPY");
    EXPECT_EQ(Text(12), "<F-PLN           INSERT*");
    // Nothing chosen yet: the climb leg to 2000 ft stands in for the SID, 2.5 NM along the runway.
    EXPECT_EQ(Legs(hub_->planInUse), "EDDF,2000,ANEKI,KOMIB,RIDSU,EDDN,(6),(7)");
    const cFPWaypoint* climb = hub_->planInUse->WptAt(1);
    const cNavRunway& rwy = hub_->planInUse->origin->runway;
    cLatLon at{rwy.latitude, rwy.longitude};
    EXPECT_NEAR(GreatCircleDistance(at, climb->fix), 2.5, 0.01);
    // The SID has to come before the transition, since the transition lines stay empty until a SID
    // is chosen.
    Press(c.sidKey);
    if (c.transKey >= 0) Press(c.transKey);
    EXPECT_EQ(Text(2), c.selection);
    EXPECT_EQ(Legs(hub_->planInUse), c.legs);
    EXPECT_EQ(Legs(hub_->activePlan()), "EDDF,ANEKI,KOMIB,RIDSU,EDDN,(6),(7)") << "the active plan waits";
    EXPECT_EQ(Message(), "");
    // The hook is empty while the plan is dropped, so this cleanup adds nothing to rebuilt_; the
    // recording hook is put back for the next case.
    hub_->hooks.fpUpdate = nullptr;
    cFPRevision(hub_).DropActiveSide();
    hub_->hooks.fpUpdate = [this](cFMGC_Data&, cFlightPlan* p) { rebuilt_.push_back(Slot(p)); };
  }
}

TEST_F(DepartureTest, InsertCommitsAndEraseDrops) {
  OpenDeparture();
  const int exports = exports_;
  Press(kKeyArrowUp);
  Press(kKeyLsk1L + 1);  // 25C
  // 25C offers two lines, ANEK1L and NO SID, so this key meets the third, which has no entry. It
  // must neither change the legs nor raise a message.
  Press(kKeyLsk1L + 3);  // an empty SID line: nothing
  EXPECT_EQ(Legs(hub_->planInUse), "EDDF,2000,ANEKI,KOMIB,RIDSU,EDDN,(6),(7)");
  EXPECT_EQ(Message(), "");
  Press(kKeyLsk1L + 1);  // ANEK1L
  const std::string legs = Legs(hub_->planInUse);
  // One rebuild for the runway and one for the SID; the empty line adds none. The whole of
  // rebuilt_ is counted, so opening and scrolling the page must not rebuild either.
  EXPECT_EQ(rebuilt_.size(), 2u) << "each selection rebuilds the path";
  EXPECT_EQ(exports_ - exports, 2) << "and rewrites the export file";
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Legs(hub_->activePlan()), legs);
  EXPECT_STREQ(hub_->activePlan()->origin->sid, "ANEK1L");
  EXPECT_STREQ(hub_->activePlan()->origin->RunwayDesignator(), "25C");

  // The runway in force again: nothing changes and no temporary opens.
  device_->PushPage(kPageDeparture, 0);
  // SelectRunway takes an index into the whole runway list, where 4 is 25C. False here means that
  // there was nothing to change, not that the choice was refused.
  EXPECT_FALSE(cMCDUPage_Departure::SelectRunway(&Dep(), 4, true));
  EXPECT_FALSE(hub_->tmpyOpen);

  // Another runway, then ERASE on F-PLN A: the active plan keeps 25C and ANEK1L.
  Press(kKeyLsk1L + 1);  // 07C, list back at its start after the activation
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_STREQ(hub_->planInUse->origin->sid, "") << "a new runway clears the SID";
  // This key only goes back to F-PLN A and leaves the temporary open. The same key pressed there
  // is ERASE, which drops it.
  Press(kKeyLsk1L + 5);
  ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
  Press(kKeyLsk1L + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(Legs(hub_->activePlan()), legs);
  EXPECT_STREQ(hub_->activePlan()->origin->RunwayDesignator(), "25C");
}

TEST_F(DepartureTest, Refusals) {
  OpenDeparture();
  const struct {
    const char* name;
    // A key of -1 marks the case that calls SelectRunway directly with index 7, the first one past
    // the seven runways 0 to 6.
    int key;
    const char* message;
  } cases[] = {
      {"INSERT without a temporary", kKeyLsk1R + 5, "NOT ALLOWED"},
      {"a runway line past the end", -1, "NOT ALLOWED"},
      {"a transition line without a transition", kKeyLsk1R + 1, "NOT ALLOWED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    if (c.key == -1) {
      Dep().listMode = 0;
      EXPECT_FALSE(cMCDUPage_Departure::SelectRunway(&Dep(), 7, true));
    } else {
      // The transition case needs the SID list on the screen. No SID has been chosen, so its right
      // key meets a line without an entry.
      if (c.key != kKeyLsk1R + 5) {
        Dep().listMode = 1;
        Dep().Draw();
      }
      Press(c.key);
    }
    EXPECT_EQ(Message(), c.message);
    EXPECT_FALSE(hub_->tmpyOpen);
    EXPECT_EQ(device_->CurrentPageId(), kPageDeparture);
  }
  // SelectSid and SelectTrans take a line of the screen, 0 to 3, so -1 and 4 are the nearest
  // values outside on either side.
  EXPECT_FALSE(cMCDUPage_Departure::SelectSid(&Dep(), -1, false));
  EXPECT_FALSE(cMCDUPage_Departure::SelectTrans(&Dep(), 4, false));
}

TEST_F(DepartureTest, OriginIdentAndHeaderNamesAreBounded) {
  EXPECT_TRUE(IsAirportIdent("EDDF"));
  // The ident becomes part of a file name, so wrong lengths and path characters such as the dot
  // and the slash have to be turned down.
  for (const char* bad : {"", "EDD", "EDDFX", "../X", "ed1f", "ED/F", "E.DF"})
    EXPECT_FALSE(IsAirportIdent(bad)) << bad;

  // An ident that is no airport ident names no file: empty lists.
  CopyText(hub_->activePlan()->origin->ident, 20, "../../EDDF");
  Dep().listMode = 1;
  device_->PushPage(kPageDeparture, 0);
  // Set again after the push, so that the SID list is drawn whichever list the page opened with.
  Dep().listMode = 1;
  Dep().Draw();
  EXPECT_EQ(Text(4), "!NO SID");
  EXPECT_EQ(Dep().sidSlot[1], -1);
  EXPECT_FALSE(cMCDUPage_Departure::SelectRunway(&Dep(), 0, false));
  Press(kKeyPrevPage);
  EXPECT_EQ(Text(4), "          END");

  // Names longer than the records hold are cut, not overrun.
  const std::string longName(40, 'S');
  const std::string longTrans(60, 'T');
  // Both headers carry the same 40-letter SID name, one for ALL and one for a 60-letter
  // transition. They must still come out as a single line, with the name cut to ten letters behind
  // the mark.
  folders_.WriteProcFile("ZZZZ",
                         "A,ZZZZ,LONG NAMES,50.0,8.0,300,5000,1,10000\n"
                         "R,09,90,10000,148,0,0.00,0,50.0,8.0,300,0.0,0,0,0\n"
                         "SID," +
                             longName +
                             ",ALL,2\nTF,KOMIB,49.855000,8.150000,0,FFM,246.0,22.0,0,0.0,0,0,0,0,0,0,0,0\n"
                             "SID," +
                             longName + "," + longTrans +
                             ",3\nTF,ANEKI,49.961111,8.066667,0,TAU,220.0,18.4,0,0.0,0,0,0,0,0,0,0,0\n");
  CopyText(hub_->activePlan()->origin->ident, 20, "ZZZZ");
  Press(kKeyNextPage);
  EXPECT_LE(Text(4).size(), 24u);
  EXPECT_EQ(Text(4).substr(0, 11), "!" + longName.substr(0, 10));
  EXPECT_EQ(Text(6), "!NO SID") << "one SID, listed once";
  EXPECT_EQ(Dep().transSlot[0], -1) << "no transitions before a SID is chosen";
}

// The headers stay read across draws until the file changes: in size, or only in its change time.
TEST_F(DepartureTest, ProcedureHeadersAreReadAgainOnlyWhenTheFileChanged) {
  // An empty second name gives a file with one SID. The names used are all five letters long, so
  // replacing one by another keeps the file size.
  auto sids = [](const char* a, const char* b) {
    return std::string("A,ZZZZ,CACHE,50.0,8.0,300,5000,1,10000\n"
                       "R,09,90,10000,148,0,0.00,0,50.0,8.0,300,0.0,0,0,0\n") +
           "SID," + a + ",ALL,2\nTF,KOMIB,49.855000,8.150000,0,FFM,246.0,22.0,0,0.0,0,0,0,0,0,0,0,0\n" +
           (b[0] ? std::string("SID,") + b + ",ALL,2\nTF,ANEKI,49.961111,8.066667,0,TAU,220.0,18.4,0,0.0,0,0,0,0,0,0,0,0\n"
                 : std::string());
  };
  const std::filesystem::path file = folders_.cartella() / "Proc" / "ZZZZ.txt";
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    bool sameSize;
  } cases[] = {
      {"a SID added", "ZZZ1A", "ZZZ2B", false},
      {"a SID renamed, same size", "ZZZ1A", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folders_.WriteProcFile("ZZZZ", sids("ZZZ1A", ""));
    cProcHeaderCache cache;
    std::vector<cProcHeader> headers;
    ASSERT_TRUE(cache.Load(hub_, "ZZZZ", &headers));
    ASSERT_EQ(headers.size(), 1u);
    // The second load of an unchanged file still has to return the headers, but the count of files
    // read stays at 1.
    ASSERT_TRUE(cache.Load(hub_, "ZZZZ", &headers));
    EXPECT_EQ(cache.FilesRead(), 1);
    EXPECT_STREQ(headers[0].name, "ZZZ1A");

    const auto before = std::filesystem::last_write_time(file);
    folders_.WriteProcFile("ZZZZ", c.sameSize ? sids("ZZZ9A", "") : sids(c.first, c.second));
    // A rewrite this soon could end up with the same change time, and the size is the same too.
    // Moving the time on by one second gives the cache a difference to see.
    if (c.sameSize) std::filesystem::last_write_time(file, before + std::chrono::seconds(1));
    ASSERT_TRUE(cache.Load(hub_, "ZZZZ", &headers));
    EXPECT_EQ(cache.FilesRead(), 2);
    ASSERT_EQ(headers.size(), c.sameSize ? 1u : 2u);
    EXPECT_STREQ(headers[0].name, c.sameSize ? "ZZZ9A" : "ZZZ1A");
    if (!c.sameSize) EXPECT_STREQ(headers[1].name, "ZZZ2B");
    // another airport is its own file; no file at all is never taken from the cache
    ASSERT_TRUE(cache.Load(hub_, "EDDF", &headers));
    EXPECT_EQ(cache.FilesRead(), 3);
    EXPECT_GT(headers.size(), 3u);
    // Both calls count as reads, which takes FilesRead from 3 to 5. A remembered miss would hide a
    // file that is added later.
    cache.Load(hub_, "QQQQ", &headers);
    cache.Load(hub_, "QQQQ", &headers);
    EXPECT_EQ(cache.FilesRead(), 5);
    EXPECT_TRUE(headers.empty());
    EXPECT_FALSE(cache.Load(hub_, "../EDDF", &headers));
  }

  // The page shows the new SID at its next draw.
  folders_.WriteProcFile("ZZZZ", sids("ZZZ1A", ""));
  CopyText(hub_->activePlan()->origin->ident, 20, "ZZZZ");
  device_->PushPage(kPageDeparture, 0);
  Press(kKeyNextPage);
  EXPECT_EQ(Text(4), "!ZZZ1A");
  EXPECT_EQ(Text(6), "!NO SID");
  folders_.WriteProcFile("ZZZZ", sids("ZZZ1A", "ZZZ2B"));
  // A draw alone must pick up the changed file, without a key press or a new push of the page.
  Dep().Draw();
  EXPECT_EQ(Text(6), "!ZZZ2B");
}

// ANEK1L serves more than one runway and OBOK1S has several transitions, yet each name takes one
// line. With NO SID the three names exactly fill the four lines.
TEST_F(DepartureTest, WithoutARunwayEverySidIsListedOnce) {
  OpenDeparture();
  Press(kKeyNextPage);
  EXPECT_EQ(Text(4), "!ANEK1L");
  EXPECT_EQ(Text(6), "!OBOK1S");
  EXPECT_EQ(Text(8), "!TOBA1T");
  EXPECT_EQ(Text(10), "!NO SID");
}

// The company-route loader's way through the page: the runway by its index in the runway lines, the SID
// found in the texts of items 7 to 10 (behind the mark), paging with the up arrow, and the transition at
// the position procidx gives. The item order and the list order are its interface.
TEST_F(DepartureTest, CompanyRouteLoaderFindsItsLines) {
  const struct {
    const char* runway;
    const char* sid;
    const char* trans;  // "" none
  } routes[] = {{"EDDF18", "OBOK1S", "KERAX"},
                {"EDDF18", "OBOK1S", "TOBAK"},
                {"EDDF07C", "ANEK1L", ""},
                {"EDDF25R", "TOBA1T", ""},
                {"EDDF25C", "ANEK1L", ""}};
  for (const auto& r : routes) {
    SCOPED_TRACE(std::string(r.runway) + " " + r.sid + " " + r.trans);
    cFPRevision(hub_).DropActiveSide();
    DefaultPlans();
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU"}, "EDDN");
    device_->PushPage(kPageDeparture, 0);
    int index = -1;
    {
      // The lock covers just the lookup and is released at the end of the block, before the page
      // is called.
      auto lock = hub_->navDb.Lock();
      index = hub_->navDb.Reader(kReaderRunway)->RWYidx(r.runway, "EDDF");
    }
    ASSERT_GE(index, 0);
    EXPECT_TRUE(cMCDUPage_Departure::SelectRunway(&Dep(), index, false));
    Dep().listMode = 1;
    Dep().Draw();
    int row = -1;
    // The limit of 45 ends the search for a SID that is not in the list; row then stays -1 and the
    // assertion after the loop reports it.
    for (int tries = 0; tries < 45 && row < 0; ++tries) {
      for (int k = 0; k < 4 && row < 0; ++k)
        if (std::string(Dep().items[7 + k].text + 1) == r.sid) row = k;
      if (row < 0) Dep().OnKey(kKeyArrowUp, 0);
    }
    ASSERT_GE(row, 0);
    cMCDUPage_Departure::SelectSid(&Dep(), row, false);
    EXPECT_STREQ(hub_->planInUse->origin->sid, r.sid);
    if (r.trans[0]) {
      int t = -1;
      {
        auto lock = hub_->navDb.Lock();
        t = hub_->navDb.Reader(kReaderProcedure)->procidx("SID", r.trans, "EDDF", r.sid, 1);
      }
      ASSERT_GE(t, 0);
      Dep().listMode = 1;
      Dep().firstEntry = t / 4 * 4;
      Dep().Draw();
      EXPECT_TRUE(cMCDUPage_Departure::SelectTrans(&Dep(), t % 4, false));
      EXPECT_STREQ(hub_->planInUse->origin->sidTrans, r.trans);
    }
  }
}

}  // namespace
