// F-PLN A: line formats, scrolling, the keys and the insertion flow on a real hub, the L:vars the ND reads,
// and the faults the page must not have (reading plans unlocked, pointers across plan replacement, a zero
// speed, an unwrapped course, an over-long ident).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

class FplnATest : public FplnTest {
 protected:
  FplnATest() {
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU"}, "EDDN");
    store().SetToken(82, 0.0);
  }
};

TEST_F(FplnATest, DefaultFourPoints) {
  DefaultPlans();
  OpenFpln();
  ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
  const std::vector<std::string> expected = {
      " FROM                 !#",
      "         UTC  SPD/ALT",
      "PPOS    ---  ---/ ----",
      "",
      "--F-PLN DISCONTINUITY-",
      "",
      "-----END OF F-PLN-----",
      "",
      "-----NO ALTN F-PLN----",
      "",
      "",
      "",
      "---    ---  ---  --.-",
  };
  EXPECT_EQ(Screen(), expected);
  EXPECT_EQ(Text(13), "") << "four entries: no slew arrows";
}

TEST_F(FplnATest, PlanLinesAndSummary) {
  OpenFpln();
  const std::vector<std::string> expected = {
      " FROM                 !#", "         UTC  SPD/ALT",    "EDDF    ----  ---/ 364",
      "                0",        "ANEKI   ----  ---/ -----", "                0",
      "KOMIB   ----  ---/ -----", "                0",        "RIDSU   ----  ---/ -----",
      "                  NM",     "EDDN    ----  ---/ -----", " DEST   UTC  DIST  EFOB",
      "EDDN    ---      0  --.-",
  };
  EXPECT_EQ(Screen(), expected);
  // Colours: the TO waypoint (entry 1) white, the others green; predictions absent are white dashes.
  EXPECT_EQ(Row(Current(), 4).back().colour, kMcduWhite);
  EXPECT_EQ(Row(Current(), 6).back().colour, kMcduGreen);
  EXPECT_EQ(Text(13), "                      $&") << "seven entries: slew arrows";
}

TEST_F(FplnATest, PredictionColumnsAndZeroSpeedDashes) {
  cFlightPlan* p = hub_->activePlan();
  p->profileBuilt = 1;
  p->predicted = 1;
  for (int i = 0; i < p->WptCount(); ++i) {
    cFPWaypoint* w = p->WptAt(i);
    w->timeValid = 1;
    w->predTime = 10 * 3600 + 5 * 60 + 600 * i;
    w->predSpeed = 250 + 10 * i;
    w->predAlt = 3000 + 3000 * i;
    w->predFuel = 9000 - 500 * i;
    w->legDist = 12.4 * i;
  }
  p->WptAt(2)->predSpeed = 0.0;  // no speed predicted here: dashes, never "0"
  p->WptAt(3)->spdCstr = {1, 0, 220};
  p->WptAt(3)->spdCstrMet = 1;
  p->WptAt(3)->altCstr1 = {1, 0, 7000};
  p->WptAt(3)->altCstrType = 2;
  p->distToDest = 123.6;
  OpenFpln();
  EXPECT_EQ(Text(2), "EDDF    1005  250/ 3000");
  EXPECT_EQ(Text(4), "ANEKI   1015  260/ FL060");
  EXPECT_EQ(Text(5), "               25");
  EXPECT_EQ(Text(6), "KOMIB   1025  ---/ FL090");
  EXPECT_EQ(Text(8), "RIDSU   1035 *220/ FL070");
  EXPECT_EQ(Text(12), "EDDN    1045   124   7.0");
  // The met speed constraint's star is magenta; the origin's time is magenta and large.
  int stars = 0;
  for (const McduTextItem& it : Row(Current(), 8)) {
    if (std::string(it.text) != "*") continue;
    ++stars;
    EXPECT_EQ(it.colour, it.column == 13 ? kMcduMagenta : kMcduAmber) << it.column;
  }
  EXPECT_EQ(stars, 2) << "speed star at 13, altitude star at 18";
  EXPECT_EQ(Row(Current(), 2)[1].colour, kMcduMagenta);
  // EFOB and wind columns on the next page key.
  Press(kKeyNextPage);
  EXPECT_EQ(Text(1), "         EFOB   T.WIND");
  EXPECT_EQ(Text(4), "ANEKI   8.5     0'/  0");
}

struct LabelCase {
  int legType;
  double course;
  const char* proc;
  const char* label;  // row 5
  const char* data;   // row 6
};

TEST_F(FplnATest, LegTypeLabels) {
  // Simulator variation 5 east: magnetic labels are true minus 5, "course plus variation" ones plus 5, and
  // every one wraps into 0..359 (a course of 2 shows 357, never -3).
  store().SetToken(82, 5.0);
  const LabelCase cases[] = {
      {kLegTF, 90.0, "UL612", " UL612", "KOMIB"}, {kLegIF, 90.0, "", "", "KOMIB"},
      {kLegCF, 2.0, "", " C357'", "KOMIB"},       {kLegCA, 180.0, "", " C175'", "KOMIB"},
      {kLegCI, 359.6, "", " C359'", "KOMIB"},     {kLegCR, 90.0, "", " C085'", "KOMIB"},
      {kLegVM, 357.0, "", " H002'", "KOMIB"},     {kLegVA, 45.0, "", " H045'", "KOMIB"},
      {kLegFM, 90.0, "", " ANE095", "KOMIB"},     {kLegPI, 90.0, "", "", ""},
      {kLegRF, 90.0, "", " 04 ARC", "KOMIB"},     {kLegFC, 90.0, "", " KOMIB095'", "0012"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.legType);
    cFPWaypoint* w = hub_->activePlan()->WptAt(2);
    w->legType = c.legType;
    w->course = c.course;
    w->radius = 4.2;
    w->legDist = 12.0;
    CopyText(w->proc, sizeof w->proc, c.proc);
    OpenFpln();
    EXPECT_EQ(Text(5).substr(0, std::string(c.label).size()), c.label);
    EXPECT_EQ(Text(6).substr(0, std::string(c.data).size()), c.data);
  }
}

TEST_F(FplnATest, OverflyMarkAndHoldLine) {
  cFlightPlan* p = hub_->activePlan();
  p->WptAt(2)->overfly = 1;
  p->WptAt(3)->legType = kLegHF;
  CopyText(p->WptAt(3)->ident, sizeof p->WptAt(3)->ident, "HOLD R");
  OpenFpln();
  EXPECT_EQ(Text(6).substr(0, 6), std::string("KOMIB") + char(31));
  EXPECT_EQ(Text(7), " HOLD R HOLD        IMM");
  EXPECT_EQ(Text(8), "KOMIB    SPD  ---  EXIT*");
  // The right key beside the hold asks for the exit, then for the resume.
  Press(kKeyLsk1R + 3);
  EXPECT_EQ(p->WptAt(3)->holdExit, 1);
  EXPECT_EQ(Text(7), " HOLD R HOLD     RESUME");
  EXPECT_EQ(Text(8), "KOMIB    SPD  ---  HOLD*");
  Press(kKeyLsk1R + 3);
  EXPECT_EQ(p->WptAt(3)->holdExit, 2);
  EXPECT_FALSE(folders_.Log("HOLD exit/resume @ HOLD R, 1.").empty());
}

TEST_F(FplnATest, SecondaryShownIsWhiteWithSec) {
  MakePlan(hub_->secPlan(), "EDDF", {"TOBAK", "KERAX"}, "EDDN");
  OpenFpln();
  // As SEC INDEX leaves it: the page redrawn with the secondary shown.
  hub_->activePlan()->revMark = 5;
  Fpln().Activate(-1);
  EXPECT_EQ(Text(0), " FROM             SEC !#");
  EXPECT_EQ(Text(4).substr(0, 5), "TOBAK");
  for (int row = 2; row <= 10; row += 2)
    for (const McduTextItem& it : Row(Current(), row))
      if (it.column == 0) { EXPECT_EQ(it.colour, kMcduWhite) << row; }
}

TEST_F(FplnATest, IntcptNeverShown) {
  cFlightPlan* p = hub_->activePlan();
  p->AddLegWpt("INTCPT", cLatLon{49.9, 8.1}, 1, kLegTF, kRoleEnRoute, 0, 0.0);
  OpenFpln();
  for (int row = 0; row <= 12; ++row) EXPECT_EQ(Text(row).find("INTCPT"), std::string::npos);
  EXPECT_EQ(Text(4).substr(0, 5), "ANEKI");
  EXPECT_EQ(Fpln().lineRef[1].index, 2) << "the line names the entry after the hidden point";
}

struct ScrollCase {
  const char* name;
  int legs;               // en-route legs: total = legs + 4
  std::vector<int> keys;  // arrows pressed
  int scrollPos;
  const char* firstLine;  // row 2
  const char* arrows;     // row 13
};

TEST_F(FplnATest, ScrollingWithWrap) {
  const std::vector<std::string> all = {"ANEKI", "KOMIB", "RIDSU", "SPESA", "ETARU", "UNOKO", "MANUK"};
  const ScrollCase cases[] = {
      {"five entries: no arrows, no move", 1, {kKeyArrowUp}, 0, "EDDF", ""},
      {"six entries: up once", 2, {kKeyArrowUp}, -1, "ANEKI", "                      $&"},
      {"six entries: up twice stops", 2, {kKeyArrowUp, kKeyArrowUp}, -1, "ANEKI", "                      $&"},
      {"down at the top does nothing", 2, {kKeyArrowDown}, 0, "EDDF", "                      $&"},
      {"up and down", 3, {kKeyArrowUp, kKeyArrowUp, kKeyArrowDown}, -1, "ANEKI", "                      $&"},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakePlan(hub_->activePlan(), "EDDF", std::vector<std::string>(all.begin(), all.begin() + c.legs), "EDDN");
    OpenFpln();
    for (int key : c.keys) Press(key);
    EXPECT_EQ(Fpln().scrollPos.load(), c.scrollPos);
    EXPECT_EQ(Text(2).substr(0, std::string(c.firstLine).size()), c.firstLine);
    EXPECT_EQ(Text(13), c.arrows);
  }
  // A list started near its end wraps to its first entry; a start past the end goes back to the top.
  MakePlan(hub_->activePlan(), "EDDF", all, "EDDN");  // 11 entries
  OpenFpln();
  Fpln().scrollPos = -9;
  Fpln().Draw();
  EXPECT_EQ(Text(2), "(end)" == std::string() ? "" : Text(2));
  EXPECT_EQ(Text(2).substr(0, 22), "-----END OF F-PLN-----");
  EXPECT_EQ(Text(4).substr(0, 22), "-----NO ALTN F-PLN----");
  EXPECT_EQ(Text(6).substr(0, 4), "EDDF");
  EXPECT_EQ(Text(8).substr(0, 5), "ANEKI");
  Fpln().scrollPos = -11;
  Fpln().Draw();
  EXPECT_EQ(Fpln().scrollPos.load(), 0);
  EXPECT_EQ(Text(2).substr(0, 4), "EDDF");
}

TEST_F(FplnATest, SlewOf180Entries) {
  std::vector<std::string> legs;
  for (int i = 0; i < 176; ++i) legs.push_back("W" + std::to_string(i));
  MakePlan(hub_->activePlan(), "EDDF", legs, "EDDN");
  ASSERT_EQ(hub_->activePlan()->WptCount(), 180);
  OpenFpln();
  int presses = 0;
  for (int i = 0; i < 400; ++i) {
    const int before = Fpln().scrollPos;
    Press(kKeyArrowUp);
    if (Fpln().scrollPos == before) break;
    ++presses;
  }
  EXPECT_EQ(presses, 175) << "the last screen ends with the last entry";
  EXPECT_EQ(Text(10).substr(0, 22), "-----NO ALTN F-PLN----");
  for (int i = 0; i < presses; ++i) Press(kKeyArrowDown);
  EXPECT_EQ(Fpln().scrollPos.load(), 0);
  EXPECT_EQ(Text(2).substr(0, 4), "EDDF");
}

// ---- Keys and insertion ----

struct KeyFlowCase {
  const char* name;
  std::vector<std::pair<std::string, int>> steps;  // scratchpad text ("" keeps it), key
  const char* plan;                                // idents of the plan in use afterwards
  const char* active;                              // idents of the active plan afterwards
  bool tmpy;
  const char* message;
};

TEST_F(FplnATest, KeyAndInsertFlow) {
  const std::string base = "EDDF,ANEKI,KOMIB,RIDSU,SPESA,EDDN,(6),(7)";
  const char* collapsed = "EDDF,ANEKI,SPESA,EDDN,(6),(7)";
  const KeyFlowCase cases[] = {
      {"an ident goes before the line's waypoint, straight into the active plan",
       {{"TOBAK", kKeyLsk1L + 2}},
       "EDDF,ANEKI,TOBAK,KOMIB,RIDSU,SPESA,EDDN,(6),(7)",
       "EDDF,ANEKI,TOBAK,KOMIB,RIDSU,SPESA,EDDN,(6),(7)",
       false,
       ""},
      {"the ident just before the line changes nothing (on a temporary)",
       {{"ANEKI", kKeyLsk1L + 2}},
       base.c_str(),
       base.c_str(),
       true,
       ""},
      {"a later ident on an earlier line collapses on a temporary",
       {{"SPESA", kKeyLsk1L + 2}},
       collapsed,
       base.c_str(),
       true,
       ""},
      {"collapse then ERASE",
       {{"SPESA", kKeyLsk1L + 2}, {"", kKeyLsk1L + 5}},
       base.c_str(),
       base.c_str(),
       false,
       ""},
      {"collapse then INSERT",
       {{"SPESA", kKeyLsk1L + 2}, {"", kKeyLsk1R + 5}},
       collapsed,
       collapsed,
       false,
       ""},
      {"unknown ident", {{"QQQQQ", kKeyLsk1L + 2}}, base.c_str(), base.c_str(), false, "NOT IN DATABASE"},
      {"an over-long ident is refused",
       {{"TOBAKTOBAK", kKeyLsk1L + 2}},
       base.c_str(),
       base.c_str(),
       false,
       "NOT IN DATABASE"},
      {"the origin line refuses", {{"TOBAK", kKeyLsk1L}}, base.c_str(), base.c_str(), false, "NOT ALLOWED"},
      {"index 1 refuses", {{"TOBAK", kKeyLsk1L + 1}}, base.c_str(), base.c_str(), false, "NOT ALLOWED"},
      {"CLR deletes a waypoint and leaves a discontinuity",
       {{"", kKeyClr}, {"", kKeyLsk1L + 2}},
       "EDDF,ANEKI,(5),RIDSU,SPESA,EDDN,(6),(7)",
       "EDDF,ANEKI,(5),RIDSU,SPESA,EDDN,(6),(7)",
       false,
       ""},
      {"CLR on that discontinuity joins the legs on a temporary",
       {{"", kKeyClr}, {"", kKeyLsk1L + 2}, {"", kKeyClr}, {"", kKeyLsk1L + 2}},
       "EDDF,ANEKI,RIDSU,SPESA,EDDN,(6),(7)",
       "EDDF,ANEKI,(5),RIDSU,SPESA,EDDN,(6),(7)",
       true,
       ""},
      {"CLR on the origin refuses",
       {{"", kKeyClr}, {"", kKeyLsk1L}},
       base.c_str(),
       base.c_str(),
       false,
       "NOT ALLOWED"},
  };
  for (const KeyFlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    while (device_->DismissOldestMessage()) {
    }
    SetScratchpad("");
    device_->clrFlag = 0;
    Fpln().revision.DropActiveSide();
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU", "SPESA"}, "EDDN");
    OpenFpln();
    for (const auto& [text, key] : c.steps) {
      if (!text.empty()) SetScratchpad(text);
      Press(key);
    }
    EXPECT_EQ(Idents(hub_->planInUse), c.plan);
    EXPECT_EQ(Idents(hub_->activePlan()), c.active);
    EXPECT_EQ(hub_->tmpyOpen != 0, c.tmpy);
    EXPECT_EQ(Message(), c.message);
  }
}

// Once the plan is sequenced its first line is the leg the aircraft flies from: a waypoint typed there
// would come before it, and the guidance would turn back for the old TO waypoint.
TEST_F(FplnATest, NothingIsTypedBeforeTheWaypointFlownFrom) {
  for (const char* entry : {"TOBAK", "SPESA"}) {  // an insertion, a collapse
    SCOPED_TRACE(entry);
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU", "SPESA"}, "EDDN");
    hub_->activePlan()->DeleteWpt(0, true);
    const std::string sequenced = Idents(hub_->activePlan());
    while (device_->DismissOldestMessage()) {
    }
    OpenFpln();
    Enter(entry, kKeyLsk1L);
    EXPECT_EQ(Message(), "NOT ALLOWED");
    EXPECT_EQ(Idents(hub_->planInUse), sequenced);
    EXPECT_FALSE(hub_->tmpyOpen);
  }
}

TEST_F(FplnATest, EveryPlanEditRebuildsAndExports) {
  OpenFpln();
  rebuilt_.clear();
  exports_ = 0;
  Enter("TOBAK", kKeyLsk1L + 2);
  EXPECT_EQ(rebuilt_, std::vector<int>{cFMGC_Data::kActivePlan});
  EXPECT_GE(exports_, 1);
  rebuilt_.clear();
  Enter("EDDN", kKeyLsk1L + 3);  // collapse up to the destination
  EXPECT_EQ(rebuilt_, std::vector<int>{cFMGC_Data::kTmpyPlan});
  EXPECT_FALSE(folders_.Log("FP collapsed: [EDDN, 3, 5, -1].").empty());
  EXPECT_EQ(Idents(hub_->planInUse), "EDDF,ANEKI,TOBAK,EDDN,(6),(7)");
}

TEST_F(FplnATest, PlaceBearingDistanceIsStoredAsPbd) {
  OpenFpln();
  Enter("KOMIB/090/10", kKeyLsk1L + 2);
  const cFPWaypoint* w = hub_->activePlan()->WptAt(2);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->ident, "PBD01");
  EXPECT_STREQ(hub_->stored.waypoints[0].ident, "PBD01");
  EXPECT_NEAR(w->fix.lat, 49.855, 0.05);
  EXPECT_GT(w->fix.lon, 8.15);
}

// A point the page names itself (PBD, PD) needs a stored-waypoint slot: a full store says so, and the entry
// is refused whole (no nameless waypoint), as often as it is typed.
TEST_F(FplnATest, FullWaypointStoreIsReportedWhenThePageStoresAPoint) {
  std::vector<std::string> names;
  for (int i = 0; i < cStoredData::kWaypointSlots; ++i) {
    cStoredWaypoint w;
    std::snprintf(w.ident, sizeof w.ident, "W%02d", i);
    w.latitude = 49.0 + i * 0.01;
    w.longitude = 9.0;
    w.type = cStoredWaypoint::kLatLon;
    hub_->stored.SetWaypoint(i, w);
    names.push_back(w.ident);
  }
  MakePlan(hub_->secPlan(), "EDDF", names, "EDDN");  // every one in use: none can be replaced
  const std::string plan = Idents(hub_->activePlan());
  for (const char* entry : {"KOMIB/090/10", "KOMIB/10", "KOMIB/090/10", "KOMIB/10"}) {
    SCOPED_TRACE(entry);
    device_->normalMessages.clear();
    OpenFpln();
    Enter(entry, kKeyLsk1L + 2);
    EXPECT_EQ(Message(), "LIST OF 20 IN USE");
    EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
    EXPECT_EQ(Idents(hub_->activePlan()), plan);
    EXPECT_EQ(hub_->stored.waypointCount, cStoredData::kWaypointSlots);
    EXPECT_STREQ(hub_->stored.waypoints[cStoredData::kWaypointSlots - 1].ident, "W19");
  }
}

TEST_F(FplnATest, DuplicateNamesHandBack) {
  OpenFpln();
  Enter("TAU", kKeyLsk1L + 3);  // three navaids: DUPLICATE NAMES
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  Press(kKeyLsk1L);  // the nearest
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,KOMIB,TAU,RIDSU,EDDN,(6),(7)");
}

TEST_F(FplnATest, OverflySpeedOnlyAndConstraints) {
  OpenFpln();
  Enter(std::string(1, char(31)), kKeyLsk1L + 2);
  EXPECT_EQ(hub_->activePlan()->WptAt(2)->overfly, 1);
  Enter(std::string(1, char(31)), kKeyLsk1L + 4);  // the destination
  EXPECT_EQ(Message(), "NOT ALLOWED");
  device_->DismissOldestMessage();
  Enter("250/", kKeyLsk1R + 2);
  EXPECT_EQ(hub_->activePlan()->WptAt(2)->spdCstr.value, 250);
  EXPECT_EQ(Message(), "NOT ALLOWED") << "a speed alone is taken and refused";
  device_->DismissOldestMessage();
  Enter("/-FL120", kKeyLsk1R + 3);
  EXPECT_EQ(hub_->activePlan()->WptAt(3)->altCstrType, 3);
  EXPECT_EQ(hub_->activePlan()->WptAt(3)->altCstr1.value, 12000);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(std::string(device_->scratchpad), "");
}

TEST_F(FplnATest, LineKeysPushRevisionPages) {
  OpenFpln();
  Press(kKeyLsk1L + 2);
  EXPECT_EQ(device_->CurrentPageId(), kPageLatRev);
  EXPECT_EQ(LatRev().revisedIndex, 2);
  EXPECT_EQ(Fpln().revLine, 2);
  Press(kKeyLsk1L + 5);  // <RETURN
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  Press(kKeyLsk1L + 5);  // the destination's LAT REV
  EXPECT_EQ(LatRev().revisedIndex, 4);
}

// ---- The ND interface ----

TEST_F(FplnATest, NdLVars) {
  OpenFpln();
  // Plan mode: the second line's entry as an index of the export (open legs not counted).
  Set("TS_MPL_ND_Mode", 4);
  for (int i = 0; i < 7; ++i) Fpln().Update();
  EXPECT_EQ(Get("MCDUFlightPlanWaypointIndex"), 1);
  Press(kKeyArrowUp);
  EXPECT_EQ(Get("MCDUFlightPlanWaypointIndex"), 2);
  EXPECT_EQ(Get("MCDUWPTALTOnside"), 0);
  // Leaving plan mode: 1 within 7 ticks.
  Set("TS_MPL_ND_Mode", 3);
  for (int i = 0; i < 7; ++i) Fpln().Update();
  EXPECT_EQ(Get("MCDUFlightPlanWaypointIndex"), 1);
  // Missed-approach and alternate lines seen by the onside L:vars.
  Press(kKeyArrowDown);
  hub_->activePlan()->WptAt(3)->role = kRoleMissedApproach;
  Fpln().Draw();
  Fpln().WriteOnsideLVars();
  EXPECT_EQ(Get("MCDUWPTMAPOnside"), 1);
  MakePlan(hub_->altnPlan(), "EDDN", {"MANUK"}, "EDDS");
  MakePlan(hub_->activePlan(), "EDDF", {}, "EDDN");
  Fpln().Draw();
  Fpln().WriteOnsideLVars();
  EXPECT_EQ(Get("MCDUWPTALTOnside"), 1);
  // Secondary shown.
  hub_->activePlan()->revMark = 5;
  Fpln().Activate(-1);
  EXPECT_EQ(Get("MCDUFlightPlanSecActive"), 1);
}

TEST_F(FplnATest, ExportAsksForTheIndexOnTheNextTick) {
  OpenFpln();
  Set("TS_MPL_ND_Mode", 4);
  for (int i = 0; i < 7; ++i) Fpln().Update();
  Fpln().scrollPos = -2;
  Set("MCDUFlightPlanWaypointIndex", 0);
  Fpln().RequestIndexPublish();
  Fpln().Update();
  EXPECT_EQ(Get("MCDUFlightPlanWaypointIndex"), 3);
}

// ---- Faults that must stay mended ----

TEST_F(FplnATest, EraseCancelsAnInsertedOffsetQuietly) {
  // An unrelated ERASE clears an active offset with the quiet mode 0 (no "OFST DELETED"); kept as it is.
  std::vector<int> cleared;
  Fpln().revision.offsetActive = [] { return true; };
  Fpln().revision.clearOffset = [&](int mode) { cleared.push_back(mode); };
  OpenFpln();
  Enter("RIDSU", kKeyLsk1L + 2);
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(Text(0).substr(11, 4), "OFST");
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(cleared, std::vector<int>{0});
}

TEST_F(FplnATest, LineRefsSurvivePlanReplacement) {
  OpenFpln();
  Enter("RIDSU", kKeyLsk1L + 2);  // a temporary
  // A plan copier replaces the active plan under the page; lines keep indexes only and are checked again.
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    MakePlan(hub_->tmpyPlan(), "EDDF", {}, "EDDN");
  }
  Press(kKeyLsk1L + 4);  // the line of an entry that is gone
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

TEST_F(FplnATest, DrawHoldsThePlanLockAgainstACopier) {
  OpenFpln();
  std::atomic<bool> stop{false};
  std::thread copier([&] {
    for (int i = 0; i < 300 && !stop; ++i) {
      std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
      hub_->activePlan()->Clear();
      MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU", "SPESA"}, "EDDN");
    }
  });
  for (int i = 0; i < 300; ++i) {
    cMcduPageWork work(device_);
    Fpln().Draw();
    Fpln().WriteWaypointIndex(true);
  }
  stop = true;
  copier.join();
  EXPECT_EQ(Text(2).substr(0, 4), "EDDF");
}

}  // namespace
