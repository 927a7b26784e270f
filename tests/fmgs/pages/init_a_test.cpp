// INIT A on a real hub with the sample navigation data: the drawing before and after a city pair, every
// entry field's accepted and refused forms with their messages, the L:vars the entries write, and the rule
// that only what the pilot entered shows in the large font.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/corte_loader.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/pages/page_init_a.h"
#include "fmgs/pages/page_stored_waypoints.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

namespace fs = std::filesystem;
using fpln_test::FplnTest;

class InitATest : public FplnTest {
 protected:
  InitATest() {
    DefaultPlans();
    hub_->planInUse = hub_->activePlan();
  }
  cMCDUPage_InitA& Init() { return *static_cast<cMCDUPage_InitA*>(device_->Page(kPageInitA)); }
  // A key the way the panel gives it: its L:var raised, one poll, released.
  void Key(int code) {
    Set(kMcduKeyLVars[code], 1);
    device_->PollKeyLVars();
    Set(kMcduKeyLVars[code], 0);
    Set("MCDU_KeysClear", 0);
  }
  void KeyType(const std::string& text) {
    for (char c : text) {
      if (c >= 'A' && c <= 'Z') Key(kKeyA + (c - 'A'));
      if (c >= '0' && c <= '9') Key(kKey0 + (c - '0'));
      if (c == '/') Key(kKeySlash);
    }
  }
  // The item on a row that starts at a column.
  // A copy: the row is a temporary.
  std::optional<McduTextItem> ItemAt(int row, const std::string& text) {
    for (const McduTextItem& item : Row(Current(), row))
      if (text == item.text) return item;
    return std::nullopt;
  }
  void CityPair() {
    Press(kKeyInit);
    Enter("EDDF/EDDN", kKeyLsk1R);
    Press(kKeyInit);
  }
  std::string Scratch() const { return device_->scratchpad; }
};

TEST_F(InitATest, BlankPageShowsBoxesAndDashes) {
  Press(kKeyInit);
  ASSERT_EQ(device_->CurrentPageId(), kPageInitA);
  const std::vector<std::string> expected = {"          INIT        !#",
                                             " CO RTE        FROM/TO",
                                             "\\\\\\\\\\\\\\\\\\\\     \\\\\\\\/\\\\\\\\",
                                             "ALTN/CO RTE         ALTN",
                                             "---- ----------     ----",
                                             "FLT NBR",
                                             "\\\\\\\\\\\\\\\\",
                                             "LAT                 LONG",
                                             "----.--         -----.--",
                                             "COST INDEX",
                                             "---",
                                             "CRZ FL/TEMP        TROPO",
                                             "----- /---'        36090"};
  EXPECT_EQ(Screen(), expected);
  // Placeholders are never in the pilot's font... the boxes are amber prompts, the default tropopause small.
  EXPECT_TRUE(ItemAt(12, "36090")->small);
}

TEST_F(InitATest, CityPairThroughKeyLVarsBuildsThePlan) {
  hub_->positions[0].biasLat = 0.3;
  hub_->positions[1].fmgcLon = 8.0;
  Key(kKeyInit);
  KeyType("EDDF/EDDN");
  Key(kKeyLsk1R);
  EXPECT_EQ(Message(), "");
  cFlightPlan* p = hub_->activePlan();
  ASSERT_TRUE(p->HasAirports());
  EXPECT_STREQ(p->origin->ident, "EDDF");
  EXPECT_STREQ(p->destination->ident, "EDDN");
  EXPECT_EQ(Idents(p), "EDDF,(5),EDDN,(6),(7)");
  EXPECT_EQ(p->WptAt(0)->legType, kLegIF);
  EXPECT_EQ(p->inUse, 1);
  EXPECT_EQ(Scratch(), "");
  // The L:vars of the departure: transition altitude and the heights above the origin.
  const int trans = p->origin->airport.transitionAltitude;
  EXPECT_EQ(Get("MCDU_Trans_alt_ENT"), 1);
  EXPECT_EQ(Get("MCDU_Trans_alt"), trans > 0 ? trans : 0);
  EXPECT_EQ(Get("MCDU_DepTrans_alt"), trans > 0 ? trans : 0);
  EXPECT_EQ(Get("MCDU_THR_ACC"), p->origin->airport.elevation + hub_->perfDefaults.thrAccHeight);
  EXPECT_EQ(Get("MCDU_THR_RED"), p->origin->airport.elevation + hub_->perfDefaults.thrRedHeight);
  EXPECT_NEAR(Get("MCDU_APTS_DTODIST"), 103.0, 15.0);  // Frankfurt to Nuremberg
  // The alignment position is the origin's.
  EXPECT_NEAR(Init().latitude, p->origin->airport.latitude, 1e-9);
  EXPECT_EQ(Init().latitudeValid, 1);
  // The position records start again from zero: no bias on the inertial position.
  for (const cFMGC_Position& pos : hub_->positions) {
    EXPECT_EQ(pos.biasLat, 0.0);
    EXPECT_EQ(pos.biasLon, 0.0);
    EXPECT_EQ(pos.fmgcLon, 0.0);
  }
  Key(kKeyInit);
  EXPECT_NE(Text(2).find("EDDF/EDDN"), std::string::npos);
  EXPECT_NE(Text(4).find("NONE"), std::string::npos);
  EXPECT_NE(Text(10).find("\\\\\\"), std::string::npos);  // boxes once the origin is set
}

struct InitAEntry {
  const char* name;
  bool cityPair;  // enter EDDF/EDDN first
  int key;
  const char* entry;
  const char* message;  // "" when accepted
};

TEST_F(InitATest, EntryFormatsAndMessages) {
  const std::vector<InitAEntry> cases = {
      {"FROM/TO without a slash", false, kKeyLsk1R, "EDDF", "BAD FORMAT"},
      {"FROM/TO with an empty part", false, kKeyLsk1R, "EDDF/", "BAD FORMAT"},
      {"FROM/TO ident too long", false, kKeyLsk1R, "EDDFX/EDDN", "BAD FORMAT"},
      {"FROM/TO unknown TO", true, kKeyLsk1R, "EDDF/ZZZZ", "NOT IN DATABASE"},
      {"FLT NBR", false, kKeyLsk1L + 2, "ABC123", ""},
      {"FLT NBR too long", false, kKeyLsk1L + 2, "ABCDE1234", "BAD FORMAT"},
      {"FLT NBR with a point", false, kKeyLsk1L + 2, "AB.1", "BAD FORMAT"},
      {"COST INDEX before a city pair", false, kKeyLsk1L + 4, "50", "NOT ALLOWED"},
      {"COST INDEX", true, kKeyLsk1L + 4, "50", ""},
      {"COST INDEX letters", true, kKeyLsk1L + 4, "5A", "BAD FORMAT"},
      {"CRZ FL before a city pair", false, kKeyLsk1L + 5, "FL350", "NOT ALLOWED"},
      {"CRZ FL390", true, kKeyLsk1L + 5, "FL390", ""},
      {"CRZ FL400", true, kKeyLsk1L + 5, "FL400", "OUT OF RANGE"},
      {"CRZ FL/TEMP", true, kKeyLsk1L + 5, "FL350/-50", ""},
      {"CRZ TEMP out of range", true, kKeyLsk1L + 5, "/-100", "BAD FORMAT"},
      {"CRZ two slashes", true, kKeyLsk1L + 5, "FL3/5/0", "BAD FORMAT"},
      {"TROPO", false, kKeyLsk1R + 5, "36000", ""},
      {"TROPO over the limit", false, kKeyLsk1R + 5, "99999", "OUT OF RANGE"},
      {"LAT", true, kKeyLsk1L + 3, "4930.5N", ""},
      {"LAT bad", true, kKeyLsk1L + 3, "4930.5X", "BAD FORMAT"},
      {"LONG before a city pair", false, kKeyLsk1R + 3, "00830.0E", "NOT ALLOWED"},
      {"ALTN", true, kKeyLsk1R + 1, "EDDS", ""},
      {"ALTN unknown", true, kKeyLsk1R + 1, "ZZZZ", "NOT IN DATABASE"},
      {"ALTN before a city pair", false, kKeyLsk1R + 1, "EDDM", "NOT ALLOWED"},
  };
  for (const InitAEntry& c : cases) {
    SCOPED_TRACE(c.name);
    DefaultPlans();
    device_->RemoveMessage(0, Message().c_str());
    if (c.cityPair) CityPair();
    Press(kKeyInit);
    const std::string before = Idents(hub_->activePlan());
    Enter(c.entry, c.key);
    EXPECT_EQ(Message(), c.message);
    if (*c.message) {
      if (std::string(c.message) != "NOT IN DATABASE") { EXPECT_EQ(Scratch(), c.entry); }  // refused: kept
      EXPECT_EQ(Idents(hub_->activePlan()), before);
    } else {
      EXPECT_EQ(Scratch(), "");
    }
    SetScratchpad("");
    device_->RemoveMessage(0, Message().c_str());
  }
}

TEST_F(InitATest, EntriesWriteRecordAndLVars) {
  CityPair();
  const cPerfInitData* rec = hub_->activePlan()->perf;
  Enter("FL350", kKeyLsk1L + 5);
  EXPECT_EQ(rec->crzAlt.value, 35000);
  EXPECT_EQ(Get("MCDU_Cruisealt"), 35000);
  EXPECT_EQ(rec->crzLevelChanged, 1);
  EXPECT_EQ(rec->crzTemp.value, -55);
  EXPECT_EQ(Text(12).substr(0, 11), "FL350 /-55'");
  Enter("12", kKeyLsk1L + 4);
  EXPECT_EQ(rec->costIndex.value, 12);
  EXPECT_EQ(rec->costIndex.set, 1);
  Enter("AB123", kKeyLsk1L + 2);
  EXPECT_STREQ(rec->flightNumber, "AB123");
  EXPECT_EQ(Text(6), "AB123");
  Enter("FL360", kKeyLsk1R + 5);
  EXPECT_EQ(Init().tropopause, 36000);
  EXPECT_EQ(rec->tropo.value, 10973);  // m
  Set("IRS_Align_MCDU_LSK", 0);
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(Get("IRS_Align_MCDU_LSK"), 1);
}

TEST_F(InitATest, OnlyPilotEntriesShowLarge) {
  CityPair();
  Enter("FL350", kKeyLsk1L + 5);
  EXPECT_TRUE(ItemAt(12, "-55'")->small);  // derived from the level
  EXPECT_FALSE(ItemAt(12, "FL350 /")->small);
  Enter("/-50", kKeyLsk1L + 5);
  EXPECT_FALSE(ItemAt(12, "-50'")->small);  // the pilot's temperature
  EXPECT_TRUE(ItemAt(12, "36090")->small);
  Enter("36000", kKeyLsk1R + 5);
  EXPECT_FALSE(ItemAt(12, "36000")->small);
  Press(kKeyClr);
  Press(kKeyLsk1R + 5);
  EXPECT_TRUE(ItemAt(12, "36089")->small);
  EXPECT_EQ(Init().tropopause, 36089);
}

TEST_F(InitATest, CruiseAltitudeAgainstTransitionAltitude) {
  CityPair();
  hub_->activePlan()->perf->depTransAlt.value = 5000;
  Enter("5000", kKeyLsk1L + 5);
  EXPECT_EQ(Text(12).substr(0, 7), "05000 /");
  Enter("5100", kKeyLsk1L + 5);
  EXPECT_EQ(Text(12).substr(0, 7), "FL051 /");
}

TEST_F(InitATest, AlternateBuildsTheAlternatePlan) {
  CityPair();
  Enter("EDDS", kKeyLsk1R + 1);
  const cFlightPlan* altn = hub_->altnPlan();
  ASSERT_TRUE(altn->HasAirports());
  EXPECT_STREQ(altn->origin->ident, "EDDN");
  EXPECT_STREQ(altn->destination->ident, "EDDS");
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,(5),EDDN,(6)");  // the no-alternate marker is gone
  Press(kKeyInit);
  EXPECT_NE(Text(4).find("EDDS"), std::string::npos);
}

TEST_F(InitATest, RefusedEntriesChangeNothing) {
  CityPair();
  const cPerfInitData* rec = hub_->activePlan()->perf;
  Set("MCDU_Cruisealt", 0);
  // A good level with a bad temperature: the level is not taken either.
  Enter("350/100", kKeyLsk1L + 5);
  EXPECT_EQ(Message(), "BAD FORMAT");
  EXPECT_EQ(Scratch(), "350/100");
  EXPECT_FALSE(rec->crzAlt.set);
  EXPECT_EQ(rec->crzLevelChanged, 0);
  EXPECT_EQ(Get("MCDU_Cruisealt"), 0);
  Press(kKeyInit);
  EXPECT_EQ(Text(12).substr(0, 7), "\\\\\\\\\\ /");
}

TEST_F(InitATest, AlternateWithItsCompanyRoute) {
  CityPair();
  // A route that is not stored: refused as a whole, the airport is not looked up as "EDDS/ROUTE01".
  Enter("EDDS/ROUTE01", kKeyLsk1L + 1);
  EXPECT_EQ(Message(), "NOT IN DATABASE");
  EXPECT_EQ(device_->CurrentPageId(), kPageInitA);
  EXPECT_FALSE(hub_->altnPlan()->HasAirports());
  EXPECT_STREQ(hub_->coRteAltn->name, "");
  SetScratchpad("");
  device_->RemoveMessage(0, Message().c_str());
  // An unknown airport with a stored route opens NEW WAYPOINT with the airport alone.
  fs::create_directories(folders_.tessaro() / "FlightPlans");
  std::ofstream(folders_.tessaro() / "FlightPlans" / "ROUTE01.flp")
      << "[CoRte]\r\nArptDep=EDDN\r\nArptArr=EDDS\r\n";
  Enter("ZZZZ/ROUTE01", kKeyLsk1L + 1);
  EXPECT_EQ(Message(), "NOT IN DATABASE");
  EXPECT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  EXPECT_STREQ(static_cast<cMCDUPage_NewWaypoint*>(device_->Page(kPageNewWaypoint))->record.ident, "ZZZZ");
  EXPECT_FALSE(hub_->altnPlan()->HasAirports());
  SetScratchpad("");
  device_->RemoveMessage(0, Message().c_str());
  // Both known: the alternate is built and its route loaded (not the list of routes offered).
  // The ALTN field on the right takes an airport alone: the same text is refused there, nothing looked up.
  Press(kKeyInit);
  Enter("EDDS/ROUTE01", kKeyLsk1R + 1);
  EXPECT_EQ(Message(), "BAD FORMAT");
  EXPECT_EQ(Scratch(), "EDDS/ROUTE01");
  EXPECT_EQ(device_->CurrentPageId(), kPageInitA);
  EXPECT_FALSE(hub_->altnPlan()->HasAirports());
  SetScratchpad("");
  device_->RemoveMessage(0, Message().c_str());
  Enter("EDDS/ROUTE01", kKeyLsk1L + 1);
  CoRteStopLoad(false);
  EXPECT_EQ(Message(), "");
  EXPECT_STREQ(hub_->altnPlan()->origin->ident, "EDDN");
  EXPECT_STREQ(hub_->altnPlan()->destination->ident, "EDDS");
  EXPECT_STREQ(hub_->coRteAltn->name, "ROUTE01");
  EXPECT_NE(device_->CurrentPageId(), kPageCoRteSelect);
}

TEST_F(InitATest, AlignBeforeCityPairOnlyWritesTheKeyLVar) {
  Press(kKeyInit);
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(Get("IRS_Align_MCDU_LSK"), 1);
  EXPECT_EQ(Init().latitudeValid, 0);
  EXPECT_EQ(Message(), "");
}

// ALIGN IRS with a complete plan sends the page's position to the inertial unit; while the device waits for
// an IRS reset the key confirms the reset instead.
TEST_F(InitATest, AlignIrsSendsThePositionOrConfirmsTheReset) {
  cADIRU_Device unit(1, hub_);
  root_.adiru = &unit;
  CityPair();
  ASSERT_TRUE(hub_->activePlan()->IsComplete());
  Init().latitude = 50.1;
  Press(kKeyArrowDown);  // slewed: sent only by ALIGN IRS
  EXPECT_EQ(unit.positionEntered, 0);
  device_->irsResetState = 1;
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(device_->irsResetState, 10);
  EXPECT_EQ(unit.positionEntered, 0);
  EXPECT_EQ(Get("IRS_Align_MCDU_LSK"), 1);
  device_->irsResetState = 0;
  Press(kKeyLsk1R + 2);
  EXPECT_EQ(unit.positionEntered, 1);
  EXPECT_NEAR(unit.latCopy, 50.1 + 1.0 / 600.0, 1e-12);
  EXPECT_NEAR(unit.lonCopy, hub_->activePlan()->origin->airport.longitude, 1e-12);
  root_.adiru = nullptr;
}

// A city pair gives the ILS receiver back to the autotuning's start: no frequency, no course.
TEST_F(InitATest, CityPairResetsTheIlsReceiver) {
  cRadioSet radios(hub_, nullptr);
  root_.radioSet = &radios;
  radios.ils.SetFrequency(true, 111, 35, CAbstractRadio::kTuneManual);
  radios.ils.SetCourse(249);
  Set("MCDU_ILS1", 111.35);
  hub_->arrivalConfirm.elapsed = 0.1;
  CityPair();
  EXPECT_EQ(radios.ils.active, 0);
  EXPECT_EQ(radios.ils.GetCourse(), -1);
  EXPECT_EQ(Get("MCDU_ILS1"), 0);
  EXPECT_EQ(Get("MCDU_ILS1_CRS"), 0);
  EXPECT_EQ(hub_->arrivalConfirm.elapsed, 0.0);
  root_.radioSet = nullptr;
}

// From SEC INDEX the page shows and edits the secondary pair under the SEC title, without ALIGN IRS.
TEST_F(InitATest, SecInitShowsAndEditsTheSecondaryPair) {
  CityPair();
  Set("IRS_AlignPrompt_MCDU", 1);
  Press(kKeySecFpln);
  Press(kKeyLsk1R);  // INIT>
  ASSERT_EQ(device_->CurrentPageId(), kPageInitA);
  const std::vector<std::string> expected = {
      " SEC      INIT        !#",
      " CO RTE        FROM/TO",
      "\\\\\\\\\\\\\\\\\\\\     \\\\\\\\/\\\\\\\\",
      "ALTN/CO RTE         ALTN",
      "---- ----------     ----",
      "FLT NBR",
      "\\\\\\\\\\\\\\\\",
      "LAT$&               LONG",  // the slew arrows of the active pair's position
      "----.--         -----.--",
      "COST INDEX",
      "---",
      "CRZ FL/TEMP        TROPO",
      "----- /---'        36090"};
  EXPECT_EQ(Screen(), expected);
  Enter("EDDF/EDDS", kKeyLsk1R);
  EXPECT_STREQ(hub_->secPlan()->destination->ident, "EDDS");
  EXPECT_STREQ(hub_->activePlan()->destination->ident, "EDDN") << "the active pair is left";
  EXPECT_EQ(Text(0), " SEC      INIT        !#");
  EXPECT_NE(Text(2).find("EDDF/EDDS"), std::string::npos);
  EXPECT_EQ(Text(6).find("ALIGN"), std::string::npos);
}

TEST_F(InitATest, SlewStopsAtThePole) {
  CityPair();
  Init().latitude = 89.867;
  Press(kKeyArrowDown);
  EXPECT_DOUBLE_EQ(Init().latitude, 89.867);
  Press(kKeyArrowUp);
  EXPECT_NEAR(Init().latitude, 89.867 - 1.0 / 600.0, 1e-12);
}

TEST_F(InitATest, NextPageRefusedWithAnEngineRunning) {
  Press(kKeyInit);
  hub_->noEngineRunning = 0;
  Press(kKeyNextPage);
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

}  // namespace
