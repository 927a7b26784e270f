// ARRIVAL: the approach, STAR and via lists of the sample destination, the selections into the temporary
// plan, INSERT, and what the company-route loader reads of the page (line names, the STAR order).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmgs/core/bounded.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/pages/page_arrival.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

// Fixture for the arrival side of a plan from EDDN by ETARU and SPESA to EDDF. The tests press
// keys as a pilot would, then compare the drawn rows, the page's own fields and the plan in use.
class ArrivalTest : public FplnTest {
 protected:
  ArrivalTest() {
    MakePlan(hub_->activePlan(), "EDDN", {"ETARU", "SPESA"}, "EDDF");
    store().SetToken(82, 0.0);
  }
  cMCDUPage_Arrival& Arr() { return *static_cast<cMCDUPage_Arrival*>(device_->Page(kPageArrival)); }
  void OpenArrival() {
    device_->PushPage(kPageArrival, 0);
    ASSERT_EQ(device_->CurrentPageId(), kPageArrival);
  }
  // Takes the three list lines from top to bottom, so that one comparison covers a whole screen. A
  // line with nothing on it gives an empty string.
  std::vector<std::string> LineNames() { return {Arr().lineName[0], Arr().lineName[1], Arr().lineName[2]}; }
  // Dismisses until none is left. A refusal left over from an earlier step would otherwise satisfy
  // the next check for the same text.
  void ClearMessages() {
    while (device_->DismissOldestMessage()) {
    }
  }
  // Asks the procedure reader directly, as a yardstick for the order the page shows. The lock is
  // held until the return, so the reader is not used outside it.
  int ProcIdx(const char* word, const char* runwayOrTrans, const char* icao, const char* name, int mode) {
    auto lock = hub_->navDb.Lock();
    return hub_->navDb.Reader(kReaderProcedure)->procidx(word, runwayOrTrans, icao, name, mode);
  }
};

// A field without approaches: STAR S1 with three en-route transitions, S2 without any, and S3 that only
// runway 27 uses.
const char kStarField[] =
    "A,ZZZZ,TEST FIELD,50.000000,10.000000,500,5000,4,10000\n"
    "R,09,90,10000,148,0,0.00,0,50.000000,9.900000,500,3.0,0,0,0\n"
    "R,27,270,10000,148,0,0.00,0,50.000000,10.100000,500,3.0,0,0,0\n"
    "R,02,20,10000,148,0,0.00,0,49.950000,10.000000,500,3.0,0,0,0\n"
    "R,20,200,10000,148,0,0.00,0,50.050000,10.000000,500,3.0,0,0,0\n"
    "STAR,S1,T1,1\n"
    "IF,T1,50.500000,10.500000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P7,50.300000,10.300000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "STAR,S1,T2,4\n"
    "IF,T2,50.600000,10.400000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P7,50.300000,10.300000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "STAR,S1,ALL,2\n"
    "IF,P7,50.300000,10.300000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P8,50.100000,10.200000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "STAR,S1,T3,1\n"
    "IF,T3,50.700000,10.300000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P7,50.300000,10.300000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "STAR,S2,ALL,5\n"
    "IF,P9,50.300000,9.700000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P8,50.100000,10.200000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "STAR,S3,27,3\n"
    "IF,P7,50.300000,10.300000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P8,50.100000,10.200000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n";

// The company-route loader finds approaches by the text of `lineName`, paging with the up arrow: the texts
// and their order on every screen are its interface.
TEST_F(ArrivalTest, ApproachListScreensAndLineNames) {
  // Ten entries in steps of three give four screens, starting at entries 0, 3, 6 and 9. The last
  // one holds 25R alone, so its other two names must be empty.
  OpenArrival();
  const struct {
    std::vector<std::string> rows;  // rows 6 to 11
    std::vector<std::string> names;
    int kind;
    const char* arrows;
  } screens[] = {
      {{"!ILS25C   4002M   CRS249", "    IFC /111.35", "!RNV07C   4002M   CRS069", "",
        "!ILS25L   4002M   CRS249", "    IFL /111.15"},
       {"ILS25C", "RNV07C", "ILS25L"},
       0,
       "                      $"},
      {{"!25C      4002M   CRS249", "", "!07C      4002M   CRS069", "", "!25L      4002M   CRS249", ""},
       {"25C", "07C", "25L"},
       0,
       "                      $&"},
      {{"!07L      2801M   CRS069", "", "!07R      4002M   CRS069", "", "!18       4002M   CRS180", ""},
       {"07L", "07R", "18"},
       -1,
       "                      $&"},
      {{"!25R      2801M   CRS249", "", "", "", "", ""}, {"25R", "", ""}, -1, "                       &"},
  };
  // Up is pressed after every screen, the last included. The first three presses move the first
  // entry from 0 to 9; the fourth finds nothing beyond and must leave it at 9.
  for (size_t s = 0; s < std::size(screens); ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Text(0), "   ARRIVAL   TO  EDDF !#");
    for (int r = 0; r < 6; ++r) EXPECT_EQ(Text(6 + r), screens[s].rows[r]) << r;
    EXPECT_EQ(LineNames(), screens[s].names);
    EXPECT_EQ(Arr().apprListKind, screens[s].kind);
    EXPECT_EQ(Text(13), screens[s].arrows);
    EXPECT_EQ(Arr().entryCount, 10) << "3 approaches, 3 approach runways, 4 runways without approach";
    Press(kKeyArrowUp);
  }
  // Back down: each runway stays on the screen where it first appeared.
  EXPECT_EQ(Arr().firstEntry, 9) << "no scrolling past the last runway";
  Press(kKeyArrowDown);
  EXPECT_EQ(LineNames(), (std::vector<std::string>{"07L", "07R", "18"}));
  Press(kKeyArrowDown);
  Press(kKeyArrowDown);
  EXPECT_EQ(Arr().firstEntry, 0);
  EXPECT_EQ(LineNames(), (std::vector<std::string>{"ILS25C", "RNV07C", "ILS25L"}));
  EXPECT_FALSE(hub_->tmpyOpen) << "browsing opens no temporary";
  // Without an approach the via list is empty, and so is its scroll range.
  Arr().listMode = 2;
  // The mode was set by hand and not by a key, so the page is drawn again before its entry count
  // and line names are read.
  Arr().Draw();
  EXPECT_EQ(Arr().entryCount, 0);
  EXPECT_EQ(LineNames(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Arr().noViaLine, -1);
}

TEST_F(ArrivalTest, ApproachStarViaAndInsert) {
  OpenArrival();
  // Taken after the page is open, so that the count checked later covers only the selections made
  // here.
  const int exports = exports_;
  Press(kKeyLsk1L + 2);  // ILS25C
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(Arr().listMode, 1) << "an approach moves the page on to the STARs";
  const cPlanAirport* dest = hub_->planInUse->destination;
  EXPECT_STREQ(dest->approach, "ILS25C");
  EXPECT_STREQ(dest->RunwayDesignator(), "25C");
  EXPECT_STREQ(dest->ilsIdent, "IFC");
  EXPECT_EQ(hub_->planInUse->approachType, 1);
  EXPECT_EQ(Get("TS_AP_MCDU_RWYHDG"), 249);
  EXPECT_EQ(Get("TS_AP_MCDU_RWYALT"), 362);
  EXPECT_DOUBLE_EQ(Get("TS_AP_MCDU_RWYGSANGLE"), 3.0);
  EXPECT_EQ(Get("MCDU_SELECTEDFINALIDX"), 12) << "the procedure index of I25C, from 1";
  // The approach's own fixes go in between SPESA and EDDF, and its legs beyond the field follow
  // EDDF. The en-route part stays as it was.
  EXPECT_EQ(Idents(hub_->planInUse), "EDDN,ETARU,SPESA,CF25C,FF25C,EDDF,1500,TAU,TAU,(6),(7)");
  // Row 2 sums up the choices as approach, via and STAR. Dashes stand for what is not chosen yet.
  EXPECT_EQ(Text(2), " ILS25C  ----    -----");
  EXPECT_EQ(Text(6), "!SPES2A");

  Press(kKeyLsk1L + 2);  // SPES2A
  EXPECT_STREQ(hub_->planInUse->destination->star, "SPES2A");
  // The "!" marks a line that can be chosen, so the selected STAR loses it.
  EXPECT_EQ(Text(6), " SPES2A");
  Press(kKeyLsk1L + 2);  // the same STAR again: nothing
  EXPECT_EQ(Message(), "");

  Press(kKeyLsk1L + 1);  // <VIAS
  EXPECT_EQ(Text(0), "     APPROACH VIAS");
  EXPECT_EQ(LineNames(), (std::vector<std::string>{"KERAX", "TOBAK", ""}));
  EXPECT_EQ(Text(10), "!NO VIA");
  // Kept from before any via is chosen, to show later that a second via replaces the first and is
  // not added to it.
  const std::string beforeVia = Idents(hub_->planInUse);
  Press(kKeyLsk1L + 2);  // KERAX, on the temporary itself; the offset's slot stays out of it
  EXPECT_EQ(hub_->revState, 1);
  EXPECT_EQ(hub_->planInUse, hub_->tmpyPlan());
  EXPECT_EQ(Idents(hub_->planInUse), "EDDN,ETARU,SPESA,KERAX,CF25C,FF25C,EDDF,1500,TAU,TAU,(6),(7)");
  EXPECT_EQ(Text(2), " ILS25C  KERAX   SPES2A");
  Press(kKeyLsk1L + 3);  // TOBAK starts again from the temporary as it was without KERAX
  EXPECT_STREQ(hub_->planInUse->destination->appVia, "TOBAK");
  // KERAX is absent from the earlier text, so both searches must give npos. Had the first via
  // stayed in the plan, this one would give a position.
  EXPECT_EQ(Idents(hub_->planInUse).find("KERAX"), beforeVia.find("KERAX")) << Idents(hub_->planInUse);
  Press(kKeyLsk1L + 4);  // NO VIA: back on the temporary
  EXPECT_EQ(hub_->revState, 1);
  EXPECT_EQ(hub_->planInUse, hub_->tmpyPlan());
  EXPECT_STREQ(hub_->planInUse->destination->appVia, "NO VIA");
  Press(kKeyLsk1L + 2);  // KERAX again, then INSERT commits the staging copy
  // Recorded just before INSERT, so the active plan can be compared with exactly the legs that
  // were in use.
  const std::string legs = Idents(hub_->planInUse);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDN,ETARU,SPESA,EDDF,(6),(7)") << "the active plan waits";
  // The six are ILS25C, SPES2A, KERAX, TOBAK, NO VIA and KERAX again. The repeated press on SPES2A
  // changes nothing and is not counted on.
  EXPECT_GE(exports_ - exports, 6) << "every selection rewrites the export file";
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_EQ(hub_->revState, 0);
  EXPECT_EQ(Idents(hub_->activePlan()), legs);
  EXPECT_STREQ(hub_->activePlan()->destination->appVia, "KERAX");
  EXPECT_STREQ(hub_->activePlan()->destination->star, "SPES2A");
  EXPECT_FALSE(hub_->offsetPlan()->HasAirports()) << "the offset's slot never held the via";
}

TEST_F(ArrivalTest, ARunwayAloneDropsTheViaAndAddsTheFinalFix) {
  OpenArrival();
  Press(kKeyLsk1L + 2);  // ILS25C
  Press(kKeyLsk1L + 1);  // <VIAS
  Press(kKeyLsk1L + 2);  // KERAX
  ASSERT_STREQ(hub_->planInUse->destination->appVia, "KERAX");
  // Two steps back: from the vias (mode 2) to the STARs (1), then to the approaches (0).
  Press(kKeyPrevPage);
  Press(kKeyPrevPage);
  ASSERT_EQ(Arr().listMode, 0);
  Press(kKeyArrowUp);
  Press(kKeyLsk1L + 3);  // runway entry 07C
  EXPECT_EQ(hub_->revState, 1) << "the pending via is dropped";
  EXPECT_EQ(hub_->planInUse, hub_->tmpyPlan());
  const cFlightPlan* p = hub_->planInUse;
  // One fix, CF, stands where CF25C and FF25C were, and the legs beyond EDDF are gone with the
  // approach.
  EXPECT_EQ(Idents(p), "EDDN,ETARU,SPESA,CF,EDDF,(6),(7)");
  EXPECT_STREQ(p->destination->approach, "");
  EXPECT_STREQ(p->destination->RunwayDesignator(), "07C");
  EXPECT_EQ(p->approachType, 0);
  const cFPWaypoint* cf = p->WptAt(3);
  EXPECT_EQ(cf->legType, kLegTF);
  EXPECT_EQ(cf->role, kRoleStar);
  EXPECT_EQ(p->DestinationWpt()->legType, kLegTF);
  const cNavRunway& rwy = p->destination->runway;
  const cLatLon threshold{rwy.latitude, rwy.longitude};
  // 13123 * 0.000164578834 is about 2.16, so CF is expected about 7.16 NM from the threshold.
  EXPECT_NEAR(GreatCircleDistance(threshold, cf->fix), 5.0 + 13123 * 0.000164578834, 0.01);
  // The list shows 07C with course 069, and 69 + 180 = 249, so CF lies on the side from which the
  // runway is approached.
  EXPECT_NEAR(InitialCourseDeg(threshold, cf->fix), 249.0, 0.5) << "on the reciprocal of the runway course";
  EXPECT_EQ(Arr().listMode, 1);
}

// The loader computes a STAR's row from procidx and pages by threes: the page's STAR order must match.
TEST_F(ArrivalTest, StarsTransitionsAndNoTrans) {
  folders_.WriteProcFile("ZZZZ", kStarField);
  // Only the airport's ident is replaced, which is what leads the page to the ZZZZ file. The
  // waypoint keeps its name, so the plans expected below still read EDDF.
  CopyText(hub_->activePlan()->destination->ident, 20, "ZZZZ");
  OpenArrival();
  EXPECT_EQ(Arr().apprListKind, 1) << "no approach: runways only";
  EXPECT_EQ(LineNames(), (std::vector<std::string>{"09", "27", "02"}));
  Press(kKeyArrowUp);
  EXPECT_EQ(LineNames(), (std::vector<std::string>{"20", "", ""})) << "scrolling is bounded by the runways";
  Press(kKeyArrowUp);
  // The four runways fill one screen and one line of the next. Another step would start at entry
  // 6, past the end, so the first entry stays at 3.
  EXPECT_EQ(Arr().firstEntry, 3);
  Press(kKeyArrowDown);
  Press(kKeyLsk1L + 3);  // runway 27
  ASSERT_EQ(Arr().listMode, 1);
  EXPECT_STREQ(hub_->planInUse->destination->RunwayDesignator(), "27");
  // S1 has four blocks in the file but takes one line and one index; otherwise S2 would be at 4
  // and not at 1. S3 is listed because runway 27 is now chosen.
  const std::vector<std::string> stars = {"S1", "S2", "S3"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Arr().lineName[i], stars[i]);
    EXPECT_EQ(ProcIdx("STAR", "ZZZZ27", "ZZZZ", stars[i].c_str(), 0), i) << stars[i];
  }
  EXPECT_EQ(Arr().noTransLine, -1) << "no STAR chosen: no transitions";

  Press(kKeyLsk1L + 2);  // S1
  // Transitions share the screen with the STARs, on the right side. T1 to T3 fill all three lines,
  // so NO TRANS has to wait for the next screen; the ALL block is not offered as a transition.
  EXPECT_EQ(Text(6), " S1                  T1#");
  EXPECT_EQ(Text(8), "!S2                  T2#");
  EXPECT_EQ(Text(10), "!S3                  T3#");
  EXPECT_EQ(Arr().noTransLine, -1);
  Press(kKeyLsk1R + 3);  // T2 (line 1)
  EXPECT_STREQ(hub_->planInUse->destination->starTrans, "T2");
  // The T2 block gives T2 and P7, the ALL block P7 and P8. The shared P7 must appear once where
  // the two join.
  EXPECT_EQ(Idents(hub_->planInUse), "EDDN,ETARU,SPESA,(5),T2,P7,P8,EDDF,(6),(7)");
  Press(kKeyArrowUp);
  EXPECT_EQ(Text(6), "               NO TRANS#") << "after the third transition";
  EXPECT_EQ(Arr().noTransLine, 0);
  Press(kKeyLsk1R + 4);  // an empty row while NO TRANS is shown: NO TRANS
  EXPECT_STREQ(hub_->planInUse->destination->starTrans, "NO TRANS");
  // Without a transition only the legs of the ALL block are left, so T2 goes and P7 and P8 stay.
  EXPECT_EQ(Idents(hub_->planInUse), "EDDN,ETARU,SPESA,(5),P7,P8,EDDF,(6),(7)");
  EXPECT_EQ(Text(6), "               NO TRANS");
  Press(kKeyArrowDown);
  Press(kKeyLsk1L + 3);  // S2 has no transitions: no NO TRANS either
  EXPECT_STREQ(hub_->planInUse->destination->star, "S2");
  EXPECT_EQ(Arr().noTransLine, -1);
  EXPECT_EQ(Arr().starTransSlot[0], -1);
}

TEST_F(ArrivalTest, RefusalsAndBounds) {
  OpenArrival();
  ClearMessages();
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "INSERT without a temporary";
  ClearMessages();
  Press(kKeyLsk1L + 2);  // ILS25C
  // Choosing the approach moved the page on to the STARs, so it has to go back to offer ILS25C
  // again. Unlike a repeated STAR, which passes silently, a repeated approach is refused.
  Press(kKeyPrevPage);
  Press(kKeyLsk1L + 2);  // the same approach again
  EXPECT_EQ(Message(), "NOT ALLOWED");
  ClearMessages();
  // Called directly to pin the results without a key. For line -1 the approach selection returns
  // true but the STAR selection false, so a caller cannot read the two alike.
  EXPECT_TRUE(cMCDUPage_Arrival::SelectApproach(&Arr(), -1, false));
  EXPECT_FALSE(cMCDUPage_Arrival::SelectStar(&Arr(), -1, false));
  EXPECT_TRUE(cMCDUPage_Arrival::SelectVia(&Arr(), 0, false)) << "no via on the approach list";
  Press(kKeyArrowUp);
  Press(kKeyArrowUp);
  Press(kKeyArrowUp);
  Press(kKeyLsk1L + 3);  // an empty line
  EXPECT_EQ(Message(), "NOT ALLOWED");

  // An ident that is no airport ident names no file; names longer than the records hold are cut.
  const std::string longName(40, 'S');
  folders_.WriteProcFile("ZZZZ", std::string(kStarField) + "STAR," + longName + ",ALL,2\n" +
                                     "IF,P9,50.300000,9.700000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n");
  for (const char* ident : {"../../EDDF", "ZZZZ"}) {
    SCOPED_TRACE(ident);
    // The steps above left a temporary open. Each pass drops it and rebuilds the plans, so no
    // approach or runway carries over into the STAR list.
    cFPRevision(hub_).DropActiveSide();
    DefaultPlans();
    MakePlan(hub_->activePlan(), "EDDN", {"ETARU", "SPESA"}, "EDDF");
    CopyText(hub_->activePlan()->destination->ident, 20, ident);
    device_->PushPage(kPageArrival, 0);
    // Moves from the approaches to the STARs without a runway chosen, which is why the STAR for
    // runway 27 is not counted.
    Press(kKeyNextPage);
    if (std::string(ident) == "ZZZZ") {
      EXPECT_EQ(Arr().entryCount, 3) << "S1, S2 and the long name; S3 is runway 27's";
      EXPECT_EQ(Text(10), "!" + longName.substr(0, 10));
    } else {
      EXPECT_EQ(Arr().entryCount, 0);
      EXPECT_EQ(Text(6), "");
    }
  }
}

// Both passes insert ILS25C first, so 25C is the runway in the active plan when the second arrival
// is inserted.
TEST_F(ArrivalTest, InsertClearsMinimaOnlyForTheSameRunway) {
  for (const bool same : {true, false}) {
    SCOPED_TRACE(same);
    cFPRevision(hub_).DropActiveSide();
    DefaultPlans();
    MakePlan(hub_->activePlan(), "EDDN", {"ETARU", "SPESA"}, "EDDF");
    OpenArrival();
    Press(kKeyLsk1L + 2);  // ILS25C
    Press(kKeyLsk1R + 5);
    // The minima are set after the first INSERT, so only the second can account for a change. The
    // checks read them through the active plan again, not through this pointer.
    cPerfInitData* perf = hub_->activePlan()->perf;
    perf->mda.value = 600;
    perf->mda.set = 1;
    perf->dh.value = 200;
    perf->dh.set = 1;
    // Starts from 0, so that a 1 afterwards comes from the second INSERT.
    Set("MCDU_APP_DH_ENT", 0);
    OpenArrival();
    // The second screen lists the runways by themselves. 25C can be taken there again, while
    // ILS25C itself would be refused as already chosen.
    Press(kKeyArrowUp);
    Press(same ? kKeyLsk1L + 2 : kKeyLsk1L + 3);  // runway 25C, or 07C
    Press(kKeyLsk1R + 5);
    EXPECT_EQ(hub_->activePlan()->perf->dh.set, same ? 0 : 1);
    EXPECT_EQ(hub_->activePlan()->perf->mda.set, same ? 0 : 1);
    // For the same runway the token turns to 1 as both set flags fall to 0; for 07C all three keep
    // what was put in.
    EXPECT_EQ(Get("MCDU_APP_DH_ENT"), same ? 1 : 0);
  }
}

}  // namespace
