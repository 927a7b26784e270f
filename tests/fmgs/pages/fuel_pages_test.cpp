// INIT B and FUEL PRED on a real hub: every entry field's accepted and refused forms with their messages and
// what they leave in the performance record, the L:vars INIT B writes, the rule that only the pilot's values
// are drawn large, the zero divisors, pounds, the drawing and how the pilot reaches the pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fmgs/predictions/fuel_planning.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/speed_schedule.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/pages/fuel_entries.h"
#include "fmgs/pages/page_fuel_pred.h"
#include "fmgs/pages/page_init_b.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/pages/fuel_pages_fixture.h"

namespace {

using fuel_test::FuelPagesTest;

std::string SlotText(const char* name, const cValueSlot& s) {
  if (!s.set) return std::string(name) + "=- ";
  return std::string(name) + "=" + std::to_string(s.value) + (s.computed ? "c " : " ");
}
std::string SlotText(const char* name, const cFlaggedValue& s) {
  if (!s.set) return std::string(name) + "=- ";
  char text[32];
  std::snprintf(text, sizeof text, "%s=%.1f%s ", name, s.value, s.computed ? "c" : "");
  return text;
}
// The fuel and weight values of a record, "c" marking the computed ones and "-" the unset ones.
std::string Dump(const cPerfInitData& r) {
  return SlotText("taxi", r.taxiFuel) + SlotText("rsv", r.rteRsvFuel) + SlotText("pct", r.rteRsvPct) +
         SlotText("fin", r.finalFuel) + SlotText("ft", r.finalTime) + SlotText("cg", r.zfwCg) +
         SlotText("zfw", r.zfw) + SlotText("block", r.block) + SlotText("ci", r.costIndex);
}

class FuelPages : public FuelPagesTest {
 protected:
  cPerfInitData& Rec() { return *hub_->activePlan()->perf; }
  // Trip 6000 kg, a final reserve the pilot set at 1.5 t for the computed 30 minutes, cost index 30.
  void Prepare() {
    cPerfInitData& r = Rec();
    r = cPerfInitData(hub_);
    r.tripFuel = cValueSlot{1, 1, 6000};
    r.tripTime = cValueSlot{1, 1, 3700};
    r.finalFuel = cValueSlot{1, 0, 1500};
    r.finalTime = cValueSlot{1, 1, 1800};
    r.costIndex = cValueSlot{1, 0, 30};
    hub_->noEngineRunning = 1;
    ClearMessages();
    SetScratchpad("");
    device_->clrFlag = 0;
  }
  void Open(int page) {
    Prepare();
    Press(page == kPageInitB ? kKeyInit : kKeyFuelPred);
    if (page == kPageInitB) Press(kKeyNextPage);
    ASSERT_EQ(device_->CurrentPageId(), page);
  }
};

struct EntryCase {
  const char* name;
  int initBKey;     // -1: not on INIT B
  int fuelPredKey;  // -1: not on FUEL PRED
  const char* entry;
  const char* message;  // "" when accepted
  const char* expect;   // part of the record's dump after the entry ("" when refused)
};

constexpr int kRteRsv = kKeyLsk1L + 2;
constexpr int kFinal = kKeyLsk1L + 4;

TEST_F(FuelPages, EntryFormatsMessagesAndRecord) {
  const std::vector<EntryCase> cases = {
      {"RTE RSV weight", kRteRsv, kRteRsv, "1.5", "", "rsv=1500 pct=25.0c"},
      {"RTE RSV whole tonnes", kRteRsv, kRteRsv, "3", "", "rsv=3000 pct=50.0c"},
      {"RTE RSV percentage", kRteRsv, kRteRsv, "/5", "", "rsv=300c pct=5.0 "},
      {"RTE RSV percentage 99.9", kRteRsv, kRteRsv, "/99.9", "", "rsv=6000c pct=99.9 "},
      {"RTE RSV above 9 t", kRteRsv, kRteRsv, "10", "OUT OF RANGE", ""},
      {"RTE RSV two decimals", kRteRsv, kRteRsv, "1.55", "OUT OF RANGE", ""},
      {"RTE RSV letters", kRteRsv, kRteRsv, "AB", "OUT OF RANGE", ""},
      {"RTE RSV percentage 100", kRteRsv, kRteRsv, "/100", "OUT OF RANGE", ""},
      {"RTE RSV both parts", kRteRsv, kRteRsv, "1.5/5", "BAD FORMAT", ""},
      {"RTE RSV two slashes", kRteRsv, kRteRsv, "1/5/", "BAD FORMAT", ""},
      {"FINAL weight scales the time", kFinal, kFinal, "1.0", "", "fin=1000 ft=1200c"},
      {"FINAL time", kFinal, kFinal, "/45", "", "fin=1500c ft=2700 "},
      {"FINAL time 0", kFinal, kFinal, "/0", "", "ft=0 "},
      {"FINAL two integer digits", kFinal, kFinal, "10", "OUT OF RANGE", ""},
      {"FINAL above 4.5 t", kFinal, kFinal, "4.6", "OUT OF RANGE", ""},
      {"FINAL time 100 min", kFinal, kFinal, "/100", "OUT OF RANGE", ""},
      {"FINAL time with a point", kFinal, kFinal, "/4.5", "OUT OF RANGE", ""},
      {"FINAL both parts", kFinal, kFinal, "1.0/45", "BAD FORMAT", ""},
      {"ZFW", kKeyLsk1R, kKeyLsk1R + 2, "/60.0", "", "cg=- zfw=60000 "},
      {"ZFW rounds to 20 kg", kKeyLsk1R, kKeyLsk1R + 2, "/60.01", "BAD FORMAT", ""},
      {"ZFWCG and ZFW", kKeyLsk1R, kKeyLsk1R + 2, "25.5/62.3", "", "cg=25.5 zfw=62300 "},
      {"ZFWCG alone", kKeyLsk1R, kKeyLsk1R + 2, "30", "", "cg=30.0 zfw=- "},
      {"ZFW below 35 t", kKeyLsk1R, kKeyLsk1R + 2, "/20.0", "OUT OF RANGE", ""},
      {"ZFW above 75 t", kKeyLsk1R, kKeyLsk1R + 2, "/80.0", "OUT OF RANGE", ""},
      {"ZFWCG above 45 %, ZFW taken", kKeyLsk1R, kKeyLsk1R + 2, "50/60.0", "OUT OF RANGE", "cg=- zfw=60000 "},
      {"TAXI", kKeyLsk1L, -1, "0.3", "", "taxi=300 "},
      {"TAXI two integer digits", kKeyLsk1L, -1, "10", "BAD FORMAT", ""},
      {"TAXI two decimals", kKeyLsk1L, -1, "0.35", "BAD FORMAT", ""},
      {"BLOCK", kKeyLsk1R + 1, -1, "18.0", "", "block=18000 "},
      {"BLOCK rounds to 20 kg", kKeyLsk1R + 1, -1, "12.3", "", "block=12300 "},
      {"BLOCK at the capacity", kKeyLsk1R + 1, -1, "18.7", "", "block=18700 "},
      {"BLOCK above the capacity", kKeyLsk1R + 1, -1, "18.8", "OUT OF RANGE", ""},
      {"BLOCK far above the capacity", kKeyLsk1R + 1, -1, "60.0", "OUT OF RANGE", ""},
      {"BLOCK letters", kKeyLsk1R + 1, -1, "1A", "BAD FORMAT", ""},
      {"FUEL PRED LSK1L", -1, kKeyLsk1L, "", "NOT ALLOWED", ""},
      {"FUEL PRED LSK2L", -1, kKeyLsk1L + 1, "1.0", "NOT ALLOWED", ""},
  };
  for (int page : {kPageInitB, kPageFuelPred}) {
    for (const EntryCase& c : cases) {
      const int key = page == kPageInitB ? c.initBKey : c.fuelPredKey;
      if (key < 0) continue;
      SCOPED_TRACE(std::string(page == kPageInitB ? "INIT B: " : "FUEL PRED: ") + c.name);
      Open(page);
      const std::string before = Dump(Rec());
      Enter(c.entry, key);
      EXPECT_EQ(Message(), c.message);
      const bool zfwKey = key == (page == kPageInitB ? kKeyLsk1R : kKeyLsk1R + 2);
      if (*c.expect) {
        EXPECT_NE(Dump(Rec()).find(c.expect), std::string::npos) << Dump(Rec());
        EXPECT_EQ(Scratch(), "");
      } else {
        EXPECT_EQ(Dump(Rec()), before);
        EXPECT_EQ(Scratch(), zfwKey ? "" : c.entry);  // ZFWCG/ZFW clears whatever it took
      }
    }
  }
}

TEST_F(FuelPages, EntriesWriteTheirLVarsOnInitBOnly) {
  Open(kPageInitB);
  Enter("/60.0", kKeyLsk1R);
  Enter("18.0", kKeyLsk1R + 1);
  EXPECT_EQ(Get("MCDU_ZFW_ENT"), 1);
  EXPECT_DOUBLE_EQ(Get("MCDU_ZFW"), 60.0);
  EXPECT_EQ(Get("MCDU_BLOCK_ENT"), 1);
  EXPECT_DOUBLE_EQ(Get("MCDU_BLOCK"), 18.0);
  EXPECT_EQ(hub_->activePlan()->profileBuilt, 0);

  for (const char* lvar : {"MCDU_ZFW_ENT", "MCDU_ZFW", "MCDU_BLOCK_ENT", "MCDU_BLOCK"}) Set(lvar, 0);
  Open(kPageFuelPred);
  Rec().gw = cValueSlot{1, 1, 70000};
  hub_->activePlan()->profileBuilt = 1;
  Enter("/61.0", kKeyLsk1R + 2);
  EXPECT_EQ(Rec().zfw.value, 61000);
  EXPECT_EQ(Get("MCDU_ZFW_ENT"), 0);
  EXPECT_EQ(Get("MCDU_ZFW"), 0);
  EXPECT_EQ(Rec().gw.value, 70000);  // the gross weight stays
  EXPECT_EQ(hub_->activePlan()->profileBuilt, 0);
}

TEST_F(FuelPages, ZfwWithoutCostIndexUsesZero) {
  for (int page : {kPageInitB, kPageFuelPred}) {
    SCOPED_TRACE(page);
    Open(page);
    Rec().costIndex.Clear();
    Enter("/60.0", page == kPageInitB ? kKeyLsk1R : kKeyLsk1R + 2);
    EXPECT_EQ(Message(), "USING COST INDEX 000");
    EXPECT_EQ(SlotText("ci", Rec().costIndex), "ci=0c ");
  }
  // INIT A shows the cost index chosen for the pilot in the small font.
  Press(kKeyInit);
  ASSERT_EQ(device_->CurrentPageId(), kPageInitA);
  EXPECT_TRUE(ItemAt(10, "0")->small);
}

TEST_F(FuelPages, ClearKeyOnEachField) {
  struct ClrCase {
    const char* name;
    int page;
    int key;
    void (*prepare)(cPerfInitData&);
    const char* message;
    const char* expect;
  };
  const std::vector<ClrCase> cases = {
      {"RTE RSV both computed", kPageInitB, kRteRsv,
       [](cPerfInitData& r) {
         r.rteRsvFuel = {1, 1, 300};
         r.rteRsvPct = {1, 1, 5.0};
       },
       "NOT ALLOWED", "rsv=300c pct=5.0c"},
      {"RTE RSV pilot weight", kPageFuelPred, kRteRsv,
       [](cPerfInitData& r) {
         r.rteRsvFuel = {1, 0, 1500};
         r.rteRsvPct = {1, 1, 25.0};
       },
       "", "rsv=- pct=- "},
      {"FINAL both computed", kPageFuelPred, kFinal, [](cPerfInitData& r) { r.finalFuel.computed = 1; },
       "NOT ALLOWED", "fin=1500c ft=1800c"},
      {"FINAL pilot weight", kPageInitB, kFinal, [](cPerfInitData&) {}, "", "fin=- ft=- "},
      {"ZFW set", kPageInitB, kKeyLsk1R,
       [](cPerfInitData& r) {
         r.zfw = {1, 0, 60000};
       },
       "NOT ALLOWED", "zfw=60000 "},
      {"ZFW set on FUEL PRED", kPageFuelPred, kKeyLsk1R + 2,
       [](cPerfInitData& r) {
         r.zfw = {1, 0, 60000};
       },
       "NOT ALLOWED", "zfw=60000 "},
      {"TAXI pilot value back to the default", kPageInitB, kKeyLsk1L,
       [](cPerfInitData& r) {
         r.taxiFuel = {1, 0, 400};
       },
       "", "taxi=200c "},
      {"BLOCK", kPageInitB, kKeyLsk1R + 1,
       [](cPerfInitData& r) {
         r.block = {1, 0, 20000};
       },
       "", "block=- "},
  };
  for (const ClrCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.page);
    c.prepare(Rec());
    Clr();
    Press(c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_NE(Dump(Rec()).find(c.expect), std::string::npos) << Dump(Rec());
    EXPECT_EQ(device_->clrFlag, 0);
  }
}

TEST_F(FuelPages, ZeroDivisorsLeaveTheShareUnset) {
  for (int page : {kPageInitB, kPageFuelPred}) {
    SCOPED_TRACE(page);
    Open(page);
    Rec().tripFuel.Clear();
    Rec().finalFuel.Clear();
    Enter("1.5", kRteRsv);
    EXPECT_EQ(SlotText("pct", Rec().rteRsvPct), "pct=- ");
    Enter("/5", kRteRsv);
    EXPECT_EQ(SlotText("rsv", Rec().rteRsvFuel), "rsv=- ");
    Enter("1.0", kFinal);  // no old weight to scale by: the time stays for the predictions to size
    EXPECT_EQ(Dump(Rec()).find("fin=1000 ft=1800c "), Dump(Rec()).find("fin="));
    Enter("/40", kFinal);
    EXPECT_EQ(SlotText("fin", Rec().finalFuel), "fin=1000c ");
    Rec().finalFuel.Clear();
    Enter("/40", kFinal);
    EXPECT_EQ(SlotText("fin", Rec().finalFuel), "fin=- ");  // no 0.0 shown as if computed
    for (const std::string& row : PaintedScreen()) {
      EXPECT_EQ(row.find("inf"), std::string::npos) << row;
      EXPECT_EQ(row.find("nan"), std::string::npos) << row;
    }
  }
}

// The last entry of the pair stands and the other follows it: a weight after the pilot's time gives the time
// of that weight (here scaled from 1.5 t for 45 minutes; the predictions then size it at their holding flow).
TEST_F(FuelPages, FinalWeightAfterThePilotsTimeGivesTheTime) {
  for (int page : {kPageInitB, kPageFuelPred}) {
    SCOPED_TRACE(page);
    Open(page);
    Enter("/45", kFinal);
    Enter("1.0", kFinal);
    EXPECT_NE(Dump(Rec()).find("fin=1000 ft=1800c "), std::string::npos) << Dump(Rec());
    EXPECT_EQ(Painted(10).substr(5, 5), "/0030");
    EXPECT_NE(Painted(10).substr(0, 5).find("1.0"), std::string::npos);
    // The default time, with no final weight yet, is not wiped either.
    Open(page);
    Rec().finalFuel.Clear();
    Enter("1.0", kFinal);
    EXPECT_NE(Dump(Rec()).find("fin=1000 ft=1800c "), std::string::npos) << Dump(Rec());
    EXPECT_EQ(Painted(10).substr(5, 5), "/0030");
  }
}

TEST_F(FuelPages, OnlyPilotValuesAreLarge) {
  Open(kPageInitB);
  // The defaults of a new record: the system's, so small.
  EXPECT_TRUE(ItemAt(2, "0.2")->small);
  EXPECT_TRUE(ItemAt(6, "/5.0")->small);
  EXPECT_TRUE(ItemAt(10, "/0030")->small);
  EXPECT_FALSE(ItemAt(10, "1.5")->small);
  Enter("0.3", kKeyLsk1L);
  EXPECT_FALSE(ItemAt(2, "0.3")->small);
  Enter("1.5", kRteRsv);
  EXPECT_FALSE(ItemAt(6, "1.5")->small);
  EXPECT_TRUE(ItemAt(6, "/25.0")->small);
  Enter("/5", kRteRsv);
  EXPECT_TRUE(ItemAt(6, "0.3")->small);
  EXPECT_FALSE(ItemAt(6, "/5.0")->small);
  Enter("/45", kFinal);
  EXPECT_FALSE(ItemAt(10, "/0045")->small);
  EXPECT_TRUE(ItemAt(10, "1.5")->small);

  Press(kKeyFuelPred);
  EXPECT_TRUE(ItemAt(6, "0.3")->small);  // the same record seen from FUEL PRED
  EXPECT_FALSE(ItemAt(6, "/5.0")->small);
  EXPECT_FALSE(ItemAt(10, "/0045")->small);
  EXPECT_TRUE(ItemAt(10, "1.5")->small);
  Rec().zfwCg = {1, 1, 25.0};  // defaulted by the system
  Rec().zfw = {1, 0, 60000};
  Press(kKeyFuelPred);
  EXPECT_TRUE(ItemAt(6, "25.0")->small);
  EXPECT_FALSE(ItemAt(6, "/ 60.0")->small);
}

TEST_F(FuelPages, PoundsAreConvertedBothWays) {
  hub_->perfDefaults.weightInLb = 1;
  Open(kPageInitB);
  device_->CurrentPage()->weightInLb = 1;
  Enter("20.0", kKeyLsk1R + 1);
  EXPECT_EQ(Rec().block.value, 9080);
  Enter("19", kRteRsv);  // 9 t is 19.8 thousand pounds
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Rec().rteRsvFuel.value, 8620);
  EXPECT_EQ(Painted(4).substr(20), "20.0");
  Enter("20", kRteRsv);
  EXPECT_EQ(Message(), "OUT OF RANGE");
}

TEST_F(FuelPages, InitBDrawing) {
  Open(kPageInitB);
  cPerfInitData& r = Rec();
  r.tripTime = {1, 1, 3700};
  r.zfw = {1, 0, 60000};
  r.zfwCg = {1, 1, 25.0};
  r.block = {1, 0, 8000};
  r.tow = {1, 1, 67800};
  r.lw = {1, 1, 62000};
  r.minDestFob = {1, 1, 2500};
  r.tripWind = {1, 0, -20};
  Current().Draw();
  const std::vector<std::string> expected = {"          INIT        !#",
                                             "TAXI          ZFWCG/ZFW",
                                             "0.2            25.0/60.0",
                                             "TRIP/TIME          BLOCK",
                                             "6.0/0101             8.0",
                                             "RTE RSV/%",
                                             "---.-/5.0",
                                             "ALTN/TIME        TOW/ LW",
                                             "---.-/----    67.8 /62.0",
                                             "FINAL/TIME  MIN DEST FOB",
                                             "1.5  /0030           2.5",
                                             "EXTRA/TIME     TRIP WIND",
                                             "---.-/----         TL-20"};
  EXPECT_EQ(PaintedScreen(), expected);
  hub_->activePlan()->predicted = 1;
  r.tripWind = {1, 0, 15};
  Current().Draw();
  EXPECT_EQ(Painted(0), " INIT FUEL PREDICTION !#");
  EXPECT_EQ(Painted(12), "---.-/----         HD015");
}

TEST_F(FuelPages, FuelPredDrawing) {
  MakePlan(hub_->activePlan(), "EDDF", {"ANEKI"}, "EDDN");
  Open(kPageFuelPred);
  cFlightPlan* p = hub_->activePlan();
  p->predictedValid = 1;
  p->DestinationWpt()->predTime = 11 * 3600 + 42 * 60 + 10;
  cPerfInitData& r = Rec();
  r.destEfob = 4530.0;
  r.rteRsvFuel = {1, 1, 300};
  r.zfw = {1, 0, 60000};
  r.zfwCg = {1, 0, 25.0};
  r.fob = {1, 1, 9000};
  r.gw = {1, 1, 69000};
  r.value91 = {1, 1, 27.5};
  r.extraFuel = {1, 1, 1200};
  r.extraTime = {1, 1, 1500};
  r.flightPhase = 3;
  Press(kKeyFuelPred);
  const std::vector<std::string> expected = {"       FUEL PRED",         " AT       TIME      EFOB",
                                             "EDDN      1142       4.5", "",
                                             "NONE      ----     ---.-", "RTE RSV/%      ZFWCG/ZFW",
                                             "  0.3/5.0     25.0/ 60.0", "ALTN/TIME      FOB",
                                             "---.-/----     9.0/FF+FQ", "FINAL/TIME      GW/   CG",
                                             "  1.5/0030     69.0/27.5", "EXTRA/TIME  MIN DEST FOB",
                                             "  1.2/0025         ---.-"};
  EXPECT_EQ(PaintedScreen(), expected);
  // Green in flight, cyan before takeoff and after the flight.
  EXPECT_EQ(ItemAt(6, "0.3")->colour, kMcduGreen);
  for (int phase : {0, 7}) {
    r.flightPhase = phase;
    Press(kKeyFuelPred);
    EXPECT_EQ(ItemAt(6, "0.3")->colour, kMcduCyan);
  }
  // Predicted but without a destination waypoint: the ident, no time or fuel.
  p->ClearWpts();
  Press(kKeyFuelPred);
  EXPECT_EQ(Painted(2), "EDDN      ----     ---.-");
}

// A block below the taxi fuel would take off lighter than the zero-fuel weight: refused. A block below the
// trip is the pilot's to take, and what it leaves is shown as a shortfall: the fuel at an arrival below what
// must be left there, and a negative extra, in amber; a few kilograms below zero as 0.0, not -0.0.
TEST_F(FuelPages, FuelShortOfTheReservesIsAmber) {
  MakePlan(hub_->activePlan(), "EDDF", {"ANEKI"}, "EDDN");
  MakePlan(hub_->altnPlan(), "EDDN", {}, "EDDS");
  Open(kPageInitB);
  cPerfInitData& r = Rec();
  Enter("/60.0", kKeyLsk1R);
  ClearMessages();
  Enter("0.1", kKeyLsk1R + 1);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_FALSE(r.block.set);
  EXPECT_EQ(Scratch(), "0.1");
  ClearMessages();
  Enter("2.5", kKeyLsk1R + 1);
  EXPECT_EQ(r.block.value, 2500);
  // Nor may the taxi fuel then grow beyond the block.
  Enter("2.6", kKeyLsk1L);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  EXPECT_EQ(r.taxiFuel.value, 200);
  ClearMessages();
  SetScratchpad("");

  cFlightPlan* p = hub_->activePlan();
  cFlightPlan* a = hub_->altnPlan();
  p->predicted = p->predictedValid = a->predictedValid = 1;
  p->DestinationWpt()->predFuel = r.destEfob = -1600.0;
  a->perf->destEfob = -40.0;
  r.minDestFob = {1, 1, 2100};
  r.finalFuel = {1, 1, 1000};
  r.extraFuel = {1, 1, -3800};
  r.extraTime = {1, 1, 0};
  Press(kKeyFuelPred);
  EXPECT_EQ(Painted(2).substr(19), " -1.6");
  EXPECT_EQ(ItemAt(2, "-1.6")->colour, kMcduAmber);
  EXPECT_EQ(Painted(4).substr(19), "  0.0");
  EXPECT_EQ(ItemAt(4, "0.0")->colour, kMcduAmber);
  EXPECT_EQ(ItemAt(12, "-3.8")->colour, kMcduAmber);
  // Above the minimum: green.
  r.destEfob = 2200.0;
  a->perf->destEfob = 1100.0;
  Press(kKeyFuelPred);
  EXPECT_EQ(ItemAt(2, "2.2")->colour, kMcduGreen);
  EXPECT_EQ(ItemAt(4, "1.1")->colour, kMcduGreen);
}

TEST_F(FuelPages, ReachedByKeysAndPageArrows) {
  Prepare();
  hub_->noEngineRunning = 1;
  struct Step {
    int key;
    int page;
  };
  const std::vector<Step> steps = {
      {kKeyInit, kPageInitA},        {kKeyNextPage, kPageInitB},    {kKeyNextPage, kPageInitB},
      {kKeyPrevPage, kPageInitA},    {kKeyNextPage, kPageInitB},    {kKeyFuelPred, kPageFuelPred},
      {kKeyNextPage, kPageFuelPred}, {kKeyPrevPage, kPageFuelPred}, {kKeyProg, kPageProgTakeOff},
  };
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(device_->CurrentPageId(), s.page) << "after key " << s.key;
  }
  // An entry typed on the panel.
  Key(kKeyFuelPred);
  KeyType("/45");
  Key(kFinal);
  EXPECT_EQ(Rec().finalTime.value, 2700);
}

TEST_F(FuelPages, RedrawnEveryThirtyUpdatesWhileShown) {
  Open(kPageInitB);
  CMCDUPage* page = device_->CurrentPage();
  Rec().block = {1, 0, 9000};
  for (int k = 0; k < 29; ++k) page->Update();
  EXPECT_EQ(Painted(4), "6.0/0101            \\\\.\\");
  page->Update();
  EXPECT_EQ(Painted(4), "6.0/0101             9.0");
}

// The preflight's fuel figures against a table worked out by hand: EDDF-EDDN with EDDS as the alternate typed
// on INIT A, ZFW 60.0 and block 10.0 on INIT B, the destination predicted at 7.2 t after 2965 s.
//   TRIP  10 000 - 7 200 - 200 (taxi)                      = 2 600 kg, 2965 s    "2.6/0049"
//   TOW   60 000 + 10 000 - 200                             = 69 800 kg
//   LW    69 800 - 2 600                                    = 67 200 kg          "67.2"
//   RSV   5 % of 2 600 = 130, to 20 kg                      = 140 kg             "0.1", "5.0"
//   FINAL 30 min at green dot (224 kt) 1500 ft above EDDN (1046 ft), 67.2 t: density 1.1363 kg/m3, dynamic
//         pressure 8154 Pa, CL 0.6594, CD 0.04022, drag 40 210 N, 0.563 kg/s: 1013 kg, to 20 kg
//                                                           = 1 020 kg           "1.0/0030"
//   ALTN  the leg EDDN-EDDS from the aircraft model (checked against the model, not by hand)
//   MIN DEST FOB = ALTN + 1 020;  EXTRA = 7 200 - 140 - ALTN - 1 020, its time at 0.563 kg/s.
TEST_F(FuelPages, PreflightFiguresWorkedByHand) {
  Press(kKeyInit);
  Enter("EDDF/EDDN", kKeyLsk1R);
  Press(kKeyInit);
  Enter("EDDS", kKeyLsk1R + 1);
  hub_->noEngineRunning = 1;
  Press(kKeyInit);
  Press(kKeyNextPage);
  ASSERT_EQ(device_->CurrentPageId(), kPageInitB);
  Enter("/60.0", kKeyLsk1R);
  Enter("10.0", kKeyLsk1R + 1);
  cFlightPlan* plan = hub_->activePlan();
  cPerfInitData& r = *plan->perf;
  cPerfContext ctx(&root_);  // the predictions' atmosphere (standard) and weights
  ctx.ResetISA(plan);
  UpdatePerfData(&ctx, plan);
  ASSERT_EQ(r.tow.value, 69800);
  cFPWaypoint* dest = plan->DestinationWpt();
  ASSERT_NE(dest, nullptr);
  dest->predFuel = 7200.0;
  dest->predTime = 2965.0;
  r.destEfob = 7200.0;
  plan->predicted = plan->predictedValid = 1;
  UpdateFuelPlanning(&ctx, plan, hub_->altnPlan());

  EXPECT_EQ(r.tripFuel.value, 2600);
  EXPECT_EQ(r.tripTime.value, 2965);
  EXPECT_EQ(r.lw.value, 67200);
  EXPECT_EQ(r.rteRsvFuel.value, 140);
  EXPECT_EQ(r.finalFuel.value, 1020);
  EXPECT_NEAR(HoldingFuelFlow(&ctx, 67200, plan->destination->airport.elevation), 0.563, 0.004);
  const int altn = r.altnFuel.value;
  EXPECT_GT(altn, 400);  // some 90 NM at FL100
  EXPECT_LT(altn, 1500);
  EXPECT_EQ(r.minDestFob.value, altn + 1020);
  EXPECT_EQ(r.extraFuel.value, 7200 - 140 - altn - 1020);

  char row[32];
  Press(kKeyInit);
  Press(kKeyNextPage);
  EXPECT_EQ(Painted(0), " INIT FUEL PREDICTION !#");
  EXPECT_EQ(Painted(4).substr(0, 8), "2.6/0049");
  EXPECT_EQ(Painted(6).substr(0, 10), "0.1  /5.0");
  std::snprintf(row, sizeof row, "%.1f", altn / 1000.0);
  EXPECT_EQ(Painted(8).substr(0, 3), row);
  EXPECT_EQ(Painted(8).substr(13), " 69.8 /67.2");
  EXPECT_EQ(Painted(10).substr(0, 10), "1.0  /0030");
  std::snprintf(row, sizeof row, "%5.1f", (altn + 1020) / 1000.0);
  EXPECT_EQ(Painted(10).substr(19), row);
  std::snprintf(row, sizeof row, "%.1f", (7200 - 140 - altn - 1020) / 1000.0);
  EXPECT_EQ(Painted(12).substr(0, 3), row);
  // FUEL PRED: the destination's arrival and, after it, the alternate's.
  Press(kKeyFuelPred);
  EXPECT_EQ(Painted(2), "EDDN      0049       7.2");
  std::snprintf(row, sizeof row, "EDDS      %04d     %5.1f", fuel_entries::DurationHhmm(2965 + r.altnTime.value),
                (7200 - altn) / 1000.0);
  EXPECT_EQ(Painted(4), row);
}

}  // namespace
