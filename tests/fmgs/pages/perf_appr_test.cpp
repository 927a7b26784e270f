// PERF APPR and PERF GO AROUND on a real hub: every entry field's accepted and refused forms with their
// messages, the L:vars they write (and the MDA and DH that cancel each other), the QNH shown in either unit,
// the landing configuration, the small font of computed values, and the approach activated again from a
// go-around.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/pages/page_perf_appr.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/pages/perf_pages_fixture.h"

namespace {

using perf_test::PerfPagesTest;

// Works on the real hub's plan and performance record. The tests type into a field and then look
// at three places: the record, the L:vars and the drawn rows. A value set in the record directly
// shows once the page is selected again.
class ApprPerfTest : public PerfPagesTest {
 protected:
  // Also used to redraw a page after the record was changed behind it. The ASSERT leaves this
  // helper only, so a test goes on after a failed selection.
  void Open(int page) {
    device_->SelectPage(page, 0);
    ASSERT_EQ(device_->CurrentPageId(), page);
  }
  // Read from the loaded airport, so the limits for BARO follow the navigation data instead of a
  // fixed height.
  int DestElevation() { return Plan()->destination->airport.elevation; }
};

TEST_F(ApprPerfTest, BlankPage) {
  Open(kPageApprPerf);
  // One string for each of the 13 rows, from the title at 0 to the prompts at 12. A backslash
  // stands for an entry box and the apostrophe for the degree sign, so row 4 starts with three
  // boxes and a degree sign.
  const std::vector<std::string> expected = {
      "DEST      APPR",           " QNH     FLP RETR  FINAL",    "\\\\\\\\      F=---   ------",
      " TEMP    SLT RETR   BARO", "\\\\\\'      S=---     [  ]", "MAG WIND    CLEAN  RADIO",
      "[ ]'/[ ]  O=---      [ ]", "TRANS ALT       LDG CONF",    "----              CONF3*",
      " VAPP       VLS",          "---         ---     FULL",    " PREV              NEXT",
      "<PHASE            PHASE>"};
  for (int row = 0; row <= 12; ++row) EXPECT_EQ(Shown(row), expected[row]) << "row " << row;
  // The configuration not chosen is small and its text ends in a blank; the chosen one is large.
  // FULL is chosen at the start.
  EXPECT_TRUE(ItemAt(8, "CONF3 ")->small);
  EXPECT_FALSE(ItemAt(10, "FULL")->small);
}

struct ApprEntry {
  const char* name;
  // 0 selects hPa and 1 selects inHg; it decides which form of QNH the field accepts.
  int unit;  // "TS_MPL_Baro_Unit"
  int key;
  const char* entry;
  const char* message;  // "" when accepted
  bool kept;            // the scratchpad keeps the entry
};

TEST_F(ApprPerfTest, EntryFormatsAndMessages) {
  const int qnh = kKeyLsk1L, temp = kKeyLsk1L + 1, wind = kKeyLsk1L + 2, trans = kKeyLsk1L + 3,
            vapp = kKeyLsk1L + 4, baro = kKeyLsk1R + 1, radio = kKeyLsk1R + 2;
  // The BARO limits are tried with 10 ft below the airport, 200 ft above it, and 5001 ft above it,
  // which is one foot too many. The three strings must outlive the table, because its entries keep
  // only their c_str() pointers.
  const std::string low = std::to_string(DestElevation() - 10);
  const std::string ok = std::to_string(DestElevation() + 200);
  const std::string high = std::to_string(DestElevation() + 5001);
  const std::vector<ApprEntry> cases = {
      {"QNH hPa", 0, qnh, "1013", "", false},
      {"QNH hPa too low", 0, qnh, "940", "OUT OF RANGE", true},
      {"QNH hPa with a point", 0, qnh, "1013.2", "BAD FORMAT", true},
      {"QNH inHg", 1, qnh, "29.92", "", false},
      {"QNH inHg without a point", 1, qnh, "2992", "BAD FORMAT", true},
      {"QNH inHg too high", 1, qnh, "31.50", "OUT OF RANGE", true},
      {"TEMP", 0, temp, "15", "", false},
      {"TEMP negative", 0, temp, "-12", "", false},
      {"TEMP three digits", 0, temp, "100", "BAD FORMAT", true},
      {"MAG WIND", 0, wind, "240/15", "", false},
      {"MAG WIND speed alone", 0, wind, "/20", "", false},
      {"MAG WIND direction without a speed", 0, wind, "240/", "NOT ALLOWED", false},
      {"MAG WIND speed too high", 0, wind, "240/250", "OUT OF RANGE", false},
      {"MAG WIND two slashes", 0, wind, "240/15/", "BAD FORMAT", true},
      {"MAG WIND lone slash", 0, wind, "/", "BAD FORMAT", true},
      {"TRANS ALT", 0, trans, "5000", "", false},
      {"TRANS ALT three digits", 0, trans, "500", "BAD FORMAT", true},
      {"VAPP", 0, vapp, "135", "", false},
      {"VAPP two digits", 0, vapp, "95", "BAD FORMAT", true},
      {"VAPP too fast", 0, vapp, "400", "OUT OF RANGE", true},
      {"BARO", 0, baro, ok.c_str(), "", false},
      {"BARO below the destination", 0, baro, low.c_str(), "OUT OF RANGE", true},
      {"BARO above 5000 ft over it", 0, baro, high.c_str(), "OUT OF RANGE", true},
      {"RADIO", 0, radio, "200", "", false},
      {"RADIO NO", 0, radio, "NO", "", false},
      {"RADIO too high", 0, radio, "800", "OUT OF RANGE", true},
      {"RADIO word", 0, radio, "NA", "BAD FORMAT", true},
  };
  // The cases share one record, and an accepted value stays in it for the cases after it. What a
  // case must not inherit is reset at the top of the loop.
  for (const ApprEntry& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    Set("TS_MPL_Baro_Unit", c.unit);
    // A wind speed left by "240/15" or "/20" would make the direction alone in "240/" acceptable,
    // and the NOT ALLOWED case would fail.
    Rec()->destWindSpd.Clear();
    Open(kPageApprPerf);
    Enter(c.entry, c.key);
    EXPECT_EQ(Message(), c.message);
    // Most refusals leave the text for correction, but the two wind refusals NOT ALLOWED and OUT
    // OF RANGE empty the scratchpad.
    EXPECT_EQ(Scratch(), c.kept ? c.entry : "");
    // A refused entry would otherwise still stand there when the next case begins.
    SetScratchpad("");
  }
  // Without a city pair the QNH is refused.
  DefaultPlans();
  // The QNH typed below is the 1013 that was accepted in the first case, so only the lost city
  // pair can explain the refusal.
  ClearMessages();
  Open(kPageApprPerf);
  Enter("1013", qnh);
  EXPECT_EQ(Message(), "NOT ALLOWED");
}

TEST_F(ApprPerfTest, EntriesWriteRecordAndLVars) {
  cPerfInitData* r = Rec();
  Open(kPageApprPerf);
  Enter("1008", kKeyLsk1L);
  EXPECT_DOUBLE_EQ(r->qnh.value, 1008.0);
  // The _ENT variable tells that a value was entered, and the variable without the suffix carries
  // the value itself.
  EXPECT_EQ(Get("MCDU_APP_QNH_ENT"), 1);
  EXPECT_EQ(Get("MCDU_APP_QNH"), 1008);
  Enter("240/15", kKeyLsk1L + 2);
  EXPECT_EQ(r->destWindDir.value, 240);
  EXPECT_EQ(r->destWindSpd.value, 15);
  EXPECT_EQ(Shown(6).substr(0, 8), "240' /15");
  // Accepted here because the record still holds the speed 15; without a speed the same form is
  // refused.
  Enter("260/", kKeyLsk1L + 2);  // now with a speed before it
  EXPECT_EQ(r->destWindDir.value, 260);
  Enter("6000", kKeyLsk1L + 3);
  EXPECT_EQ(r->arrTransAlt.value, 6000);
  EXPECT_EQ(Get("MCDU_Trans_alt_ENT"), 1);
  EXPECT_EQ(Get("MCDU_Trans_alt"), 6000);
  Enter("135", kKeyLsk1L + 4);
  EXPECT_EQ(Get("MCDU_APP_VAPP"), 135);
  // Clearing has to undo both sides: the L:var goes to 0 and the record's field becomes unset.
  Clr(kKeyLsk1L + 4);
  EXPECT_EQ(Get("MCDU_APP_VAPP"), 0);
  EXPECT_FALSE(r->vapp.set);
  // MDA and DH cancel each other.
  const int mda = DestElevation() + 300;
  Enter(std::to_string(mda), kKeyLsk1R + 1);
  EXPECT_EQ(Get("MCDU_APP_MDA_ENT"), 1);
  EXPECT_EQ(Get("MCDU_APP_MDA"), mda);
  EXPECT_EQ(Get("MCDU_APP_DH"), 0);
  // The DH replaces the MDA entered just before: MCDU_APP_MDA falls to 0, the record's mda is
  // unset and row 4 shows the empty brackets again.
  Enter("200", kKeyLsk1R + 2);
  EXPECT_EQ(Get("MCDU_APP_DH_ENT"), 1);
  EXPECT_EQ(Get("MCDU_APP_DH"), 200);
  EXPECT_EQ(Get("MCDU_APP_MDA"), 0);
  EXPECT_FALSE(r->mda.set);
  EXPECT_EQ(Shown(4).substr(20), "[  ]");
  // NO is stored as -1, which keeps "no decision height" apart from a field that was never filled.
  Enter("NO", kKeyLsk1R + 2);
  EXPECT_EQ(r->dh.value, -1);
  EXPECT_EQ(Shown(6).substr(22), "NO");
  // An MDA also removes the stored NO, not only a DH given as a number.
  Enter(std::to_string(mda), kKeyLsk1R + 1);
  EXPECT_FALSE(r->dh.set);
  // The MDA entry left no DH, so one is entered first to give the clear something to remove.
  Enter("150", kKeyLsk1R + 2);
  Clr(kKeyLsk1R + 2);
  EXPECT_EQ(Get("MCDU_APP_DH"), 0);
  EXPECT_FALSE(r->dh.set);
  // LSK4R chooses CONF3, stored as 1, and LSK5R below chooses FULL, stored as 0. The font of both
  // lines follows the choice.
  Press(kKeyLsk1R + 3);
  EXPECT_EQ(r->ldgConf, 1);
  EXPECT_EQ(Get("MCDU_APP_LDGCONF"), 1);
  EXPECT_FALSE(ItemAt(8, "CONF3")->small);
  EXPECT_TRUE(ItemAt(10, "FULL ")->small);
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(r->ldgConf, 0);
  EXPECT_EQ(Get("MCDU_APP_LDGCONF"), 0);
  // One clear on the wind line removes direction and speed together.
  Clr(kKeyLsk1L + 2);
  EXPECT_FALSE(r->destWindDir.set);
  EXPECT_FALSE(r->destWindSpd.set);
}

TEST_F(ApprPerfTest, QnhShownInEitherUnit) {
  struct Case {
    // The record may hold the QNH in either unit, whatever unit is selected; the page converts for
    // display.
    double stored;
    int unit;
    const char* shown;
    double lvar;
  };
  // 1013 hPa divided by 33.864 is 29.914, shown as 29.91; 29.92 inHg times 33.864 is 1013.2, shown
  // as 1013. The L:var gets the rounded number too: 996.4 is written as 996.
  for (const Case& c : std::vector<Case>{{1013.0, 1, "29.91", 29.91},
                                         {29.92, 0, "1013", 1013.0},
                                         {29.92, 1, "29.92", 29.92},
                                         {1013.0, 0, "1013", 1013.0},
                                         {996.4, 0, "996", 996.0}}) {
    SCOPED_TRACE(c.shown);
    Set("TS_MPL_Baro_Unit", c.unit);
    // The three values are set, computed and value, so this stands for a QNH entered by the pilot.
    Rec()->qnh = {1, 0, c.stored};
    Open(kPageApprPerf);
    // Only as many characters as expected are compared, because the flap speed and the minimum
    // share the row.
    EXPECT_EQ(Shown(2).substr(0, std::string(c.shown).size()), c.shown);
    EXPECT_NEAR(Get("MCDU_APP_QNH"), c.lvar, 1e-9);
  }
  // Boxes in the unit's form while no QNH is set.
  Rec()->qnh.Clear();
  Set("TS_MPL_Baro_Unit", 1);
  Open(kPageApprPerf);
  EXPECT_EQ(Shown(2).substr(0, 5), "\\\\.\\\\");
}

TEST_F(ApprPerfTest, OnlyPilotEntriesShowLarge) {
  cPerfInitData* r = Rec();
  // The second 1 marks the value as computed by the system, which is what makes the page draw it
  // small.
  r->vapp = {1, 1, 137};
  r->arrTransAlt = {1, 1, 5000};
  r->destTemp = {1, 1, 12};
  r->appFlapRetr = {1, 1, 170};
  Open(kPageApprPerf);
  EXPECT_TRUE(ItemAt(10, "137")->small);
  EXPECT_TRUE(ItemAt(8, "5000")->small);
  EXPECT_TRUE(ItemAt(4, "12'")->small);
  EXPECT_EQ(Shown(2).substr(10, 5), "F=170");
  // An entry over a computed value clears the mark, so the same line turns large.
  Enter("140", kKeyLsk1L + 4);
  Enter("6000", kKeyLsk1L + 3);
  Enter("10", kKeyLsk1L + 1);
  EXPECT_FALSE(ItemAt(10, "140")->small);
  EXPECT_FALSE(ItemAt(8, "6000")->small);
  EXPECT_FALSE(ItemAt(4, "10'")->small);
}

TEST_F(ApprPerfTest, GoAroundHeightsAndRefusals) {
  cPerfInitData* r = Rec();
  Open(kPageGoAroundPerf);
  EXPECT_EQ(Shown(0), "       GO AROUND");
  EXPECT_EQ(Shown(10), "-----/-----       -----");
  struct Case {
    int phase, key;
    const char* entry;
    const char* message;
  };
  // The two accepted entries are made in phase 0. The refusals in between and after must not touch
  // them, which the checks after the loop confirm. In phase 6, the go-around itself, neither line
  // can be changed.
  for (const Case& c : std::vector<Case>{{0, kKeyLsk1L + 4, "1500/3000", ""},
                                         {1, kKeyLsk1L + 4, "1500/3000", "NOT ALLOWED"},
                                         {6, kKeyLsk1L + 4, "1500/3000", "NOT ALLOWED"},
                                         {4, kKeyLsk1L + 4, "/", "BAD FORMAT"},
                                         {0, kKeyLsk1R + 4, "2500", ""},
                                         {6, kKeyLsk1R + 4, "2500", "NOT ALLOWED"},
                                         {5, kKeyLsk1R + 4, "45000", "OUT OF RANGE"}}) {
    SCOPED_TRACE(std::to_string(c.phase) + " " + c.entry);
    ClearMessages();
    SetPhase(c.phase);
    Open(kPageGoAroundPerf);
    Enter(c.entry, c.key);
    EXPECT_EQ(Message(), c.message);
    SetScratchpad("");
  }
  EXPECT_EQ(r->gaThrRedHeight.value, 1500);
  EXPECT_EQ(r->gaAccHeight.value, 3000);
  // The go-around heights are written to the thrust reduction and acceleration L:vars.
  EXPECT_EQ(Get("MCDU_THR_RED"), 1500);
  EXPECT_EQ(Get("MCDU_THR_ACC"), 3000);
  EXPECT_EQ(r->gaEngOutAccHeight.value, 2500);
  SetPhase(0);
  Open(kPageGoAroundPerf);
  EXPECT_EQ(Shown(10), "1500/3000          2500");
  EXPECT_FALSE(ItemAt(10, "1500")->small);
  // The heights INIT A derives from the destination show small.
  r->gaThrRedHeight = {1, 1, 1500};
  Open(kPageGoAroundPerf);
  EXPECT_TRUE(ItemAt(10, "1500")->small);
}

TEST_F(ApprPerfTest, GoAroundActivatesTheApproachAgain) {
  SetPhase(6);
  // The four values start nonzero so that a reset is visible. Confirmation must zero the first
  // three and leave vertArmed2 at 7.
  hub_->vertActive = 18;
  hub_->vertChanged = 1;
  hub_->vertArmed = 18;
  hub_->vertArmed2 = 7;
  Open(kPageGoAroundPerf);
  EXPECT_EQ(ItemAt(12, "!APPR PHASE")->colour, kMcduCyan);
  // LSK6L works in two steps: this press sets the state to 1 and turns the prompt into an amber
  // CONFIRM; the next one sets it to 2 and opens PERF APPR.
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(Rec()->apprActivated, 1);
  EXPECT_EQ(ItemAt(11, " CONFIRM")->colour, kMcduAmber);
  EXPECT_EQ(hub_->vertActive, 18) << "nothing changes before the confirmation";
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(Rec()->apprActivated, 2);
  EXPECT_EQ(Get("MCDU_ApprActivated"), 2);
  EXPECT_EQ(device_->CurrentPageId(), kPageApprPerf);
  EXPECT_EQ(hub_->vertActive, 0);
  EXPECT_EQ(hub_->vertChanged, 0);
  EXPECT_EQ(hub_->vertArmed, 0);
  EXPECT_EQ(hub_->vertArmed2, 7);
  // Outside a go-around LSK6L goes back to PERF APPR.
  SetPhase(3);
  Open(kPageGoAroundPerf);
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageApprPerf);
}

}  // namespace
