// PERF TAKE OFF on a real hub: reached with the PERF key, its drawing with and without a runway, every entry
// field's accepted and refused forms with their messages and the L:vars they write, the phase-1 refusals, the
// small font of computed values, and the forwarding to the page of the flight phase once airborne.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmgs/pages/page_perf_takeoff.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/pages/perf_pages_fixture.h"

namespace {

using perf_test::PerfPagesTest;

// The tests drive the page the way a pilot does: they set the runway and flight phase on the plan,
// open the page with PERF, put text in the scratchpad and press a line key. The result is then
// read back from several sides: the message, the scratchpad, the plan's record, the L:vars and the
// painted rows. Fixture state starts fresh for each test but carries over between the steps inside
// one, so an entry can depend on what an earlier step stored.
class TakeoffPerfTest : public PerfPagesTest {};

TEST_F(TakeoffPerfTest, PerfKeyShowsTheBlankPage) {
  // The expected row 8 has dashes under TRANS ALT, so the slot has to be empty before the page is
  // drawn.
  Rec()->depTransAlt.Clear();
  Press(kKeyPerf);
  ASSERT_EQ(device_->CurrentPageId(), kPageTakeoffPerf);
  // Index equals screen row, 0 to 12. Each backslash on the screen is written twice here, so six
  // in the source are three on the page. Shown() cuts trailing blanks, so leading spaces count and
  // trailing ones must not be written.
  const std::vector<std::string> expected = {
      "        TAKE OFF",           " V1  FLP RETR       RWY",     "\\\\\\    F=---        ---",
      " VR  SLT RETR  TO SHIFT",    "\\\\\\    S=---   [M] [  ]*", " V2     CLEAN  FLAPS/THS",
      "\\\\\\    O=---    [ ]/[ ]", "TRANS ALT   FLEX TO TEMP",    "-----              [  ]'",
      "THR RED/ACC  ENG OUT ACC",   "-----/-----       -----",     "                   NEXT",
      "                  PHASE>"};
  for (int row = 0; row <= 12; ++row) EXPECT_EQ(Shown(row), expected[row]) << "row " << row;
  EXPECT_EQ(ItemAt(0, "TAKE OFF")->colour, kMcduGreen);
}

TEST_F(TakeoffPerfTest, TypedThroughKeyLVars) {
  DepartureRunway();
  Key(kKeyPerf);
  ASSERT_EQ(device_->CurrentPageId(), kPageTakeoffPerf);
  KeyType("145");
  Key(kKeyLsk1L);
  KeyType("150");
  // Line keys have consecutive codes, so 1L + 1 is the second key on the left. Key n, counted from
  // 0, belongs to row 2n + 2: the FLEX key, 1R + 3, is read back on row 8.
  Key(kKeyLsk1L + 1);
  KeyType("155");
  Key(kKeyLsk1L + 2);
  // Seven separate presses and polls: 2, /, U, P, 1, point, 0. KeyType skips a character it has no
  // key for without failing, so new test text must stay within its letters, digits and three
  // signs.
  KeyType("2/UP1.0");
  Key(kKeyLsk1R + 2);
  KeyType("60");
  Key(kKeyLsk1R + 3);
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(Get("MCDU_V1"), 145);
  EXPECT_EQ(Get("MCDU_VR"), 150);
  EXPECT_EQ(Get("MCDU_V2"), 155);
  EXPECT_EQ(Get("MCDU_FLAPS"), 2);
  EXPECT_DOUBLE_EQ(Get("MCDU_THS"), 1.0);
  EXPECT_EQ(Get("FADEC_FLXTEMP"), 60);
  EXPECT_EQ(Shown(2).substr(0, 3), "145");
  // The runway is named EDDF25C, but the page draws it without the airport. Comparing to the end
  // of the row also proves that nothing follows it.
  EXPECT_EQ(Shown(2).substr(19), "25C");
  EXPECT_EQ(Shown(6).substr(17), "2/UP1.0");
  EXPECT_EQ(Shown(8).substr(21), "60'");
}

// Message and kept are separate expectations because a refusal does not settle what happens to the
// scratchpad: OUT OF RANGE keeps a V1 of 099 but clears 40000/3000 and a FLAPS of 4.
struct TakeoffEntry {
  const char* name;
  int phase;
  bool runway;
  int key;
  const char* entry;
  const char* message;  // "" when accepted
  bool kept;            // the scratchpad keeps the entry
};

TEST_F(TakeoffPerfTest, EntryFormatsAndMessages) {
  // Each refusal is isolated to one cause. 99 fails on its digit count, while 099 has three digits
  // and gets as far as the range check. THR RED/ACC in phase 1 has a runway, so only the phase can
  // refuse it. The TO SHIFT pair sits on the limit: 13123 ft is 3999.89 m, rounded to 4000, so
  // 4000 passes and 4001 does not.
  const std::vector<TakeoffEntry> cases = {
      {"V1", 0, false, kKeyLsk1L, "140", "", false},
      {"V1 two digits", 0, false, kKeyLsk1L, "99", "BAD FORMAT", true},
      {"V1 below 100", 0, false, kKeyLsk1L, "099", "OUT OF RANGE", true},
      {"VR above 350", 0, false, kKeyLsk1L + 1, "351", "OUT OF RANGE", true},
      {"V2 letters", 0, false, kKeyLsk1L + 2, "1A0", "BAD FORMAT", true},
      {"V1 in takeoff phase", 1, true, kKeyLsk1L, "140", "NOT ALLOWED", true},
      {"TRANS ALT", 0, true, kKeyLsk1L + 3, "6000", "", false},
      {"TRANS ALT three digits", 0, true, kKeyLsk1L + 3, "600", "BAD FORMAT", true},
      {"TRANS ALT above 39000", 0, true, kKeyLsk1L + 3, "39100", "OUT OF RANGE", true},
      {"TRANS ALT without runway", 0, false, kKeyLsk1L + 3, "6000", "NOT ALLOWED", true},
      {"THR RED/ACC", 0, true, kKeyLsk1L + 4, "1500/3000", "", false},
      {"THR RED only", 0, true, kKeyLsk1L + 4, "1500", "", false},
      {"ACC as a level", 0, true, kKeyLsk1L + 4, "/FL50", "", false},
      {"THR RED/ACC lone slash", 0, true, kKeyLsk1L + 4, "/", "BAD FORMAT", true},
      {"THR RED/ACC two slashes", 0, true, kKeyLsk1L + 4, "1/2/3", "BAD FORMAT", true},
      {"THR RED out of range: cleared anyway", 0, true, kKeyLsk1L + 4, "40000/3000", "OUT OF RANGE", false},
      {"THR RED/ACC in takeoff phase", 1, true, kKeyLsk1L + 4, "1500/3000", "NOT ALLOWED", true},
      {"THR RED/ACC without runway", 0, false, kKeyLsk1L + 4, "1500/3000", "NOT ALLOWED", true},
      {"RWY", 0, true, kKeyLsk1R, "25L", "NOT ALLOWED", true},
      {"TO SHIFT", 0, true, kKeyLsk1R + 1, "4000", "", false},
      {"TO SHIFT longer than the runway", 0, true, kKeyLsk1R + 1, "4001", "OUT OF RANGE", true},
      {"TO SHIFT 0", 0, true, kKeyLsk1R + 1, "0", "OUT OF RANGE", true},
      {"TO SHIFT in takeoff phase", 1, true, kKeyLsk1R + 1, "200", "", false},
      {"TO SHIFT without runway", 0, false, kKeyLsk1R + 1, "200", "NOT ALLOWED", true},
      {"FLAPS/THS", 0, false, kKeyLsk1R + 2, "1/UP1.5", "", false},
      {"THS alone", 0, false, kKeyLsk1R + 2, "/DN0.5", "", false},
      {"FLAPS 4", 0, false, kKeyLsk1R + 2, "4", "OUT OF RANGE", false},
      {"THS beyond DN5", 0, false, kKeyLsk1R + 2, "/DN5.5", "OUT OF RANGE", false},
      {"FLAPS/THS lone slash", 0, false, kKeyLsk1R + 2, "/", "BAD FORMAT", true},
      {"FLAPS in takeoff phase", 1, false, kKeyLsk1R + 2, "1", "NOT ALLOWED", true},
      {"FLEX", 0, false, kKeyLsk1R + 3, "55", "", false},
      {"FLEX negative", 0, false, kKeyLsk1R + 3, "-5", "", false},
      {"FLEX three digits", 0, false, kKeyLsk1R + 3, "100", "BAD FORMAT", true},
      {"FLEX in takeoff phase", 1, false, kKeyLsk1R + 3, "50", "", false},
      {"ENG OUT ACC", 0, true, kKeyLsk1R + 4, "2500", "", false},
      {"ENG OUT ACC as a level", 0, true, kKeyLsk1R + 4, "FL40", "", false},
      {"ENG OUT ACC out of range", 0, true, kKeyLsk1R + 4, "45000", "OUT OF RANGE", true},
      {"ENG OUT ACC in takeoff phase", 1, true, kKeyLsk1R + 4, "2500", "NOT ALLOWED", true},
      {"ENG OUT ACC without runway", 0, false, kKeyLsk1R + 4, "2500", "NOT ALLOWED", true},
  };
  for (const TakeoffEntry& c : cases) {
    SCOPED_TRACE(c.name);
    // The plan is shared by all rows, so a runway set for an earlier row would otherwise still be
    // there in a row that needs none.
    Plan()->origin->runwaySet = 0;
    if (c.runway) DepartureRunway();
    SetPhase(c.phase);
    // A message left by the previous row would be read as the result of this one.
    ClearMessages();
    Press(kKeyPerf);
    ASSERT_EQ(device_->CurrentPageId(), kPageTakeoffPerf);
    // A copy, not a reference: Rec() points at the live record, which would always compare equal
    // to itself.
    const cPerfInitData before = *Rec();
    Enter(c.entry, c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Scratch(), c.kept ? c.entry : "");
    // Rows that clear the scratchpad are left out, since a two-part entry can be refused in one
    // part and still store the other.
    if (c.kept) {  // a refused entry leaves the record as it was
      EXPECT_EQ(Rec()->v1.value, before.v1.value);
      EXPECT_EQ(Rec()->thrRedHeight.value, before.thrRedHeight.value);
      EXPECT_EQ(Rec()->toShift.value, before.toShift.value);
      EXPECT_EQ(Rec()->flaps.set, before.flaps.set);
    }
    SetScratchpad("");
  }
}

TEST_F(TakeoffPerfTest, EntriesWriteRecordAndLVars) {
  DepartureRunway();
  Press(kKeyPerf);
  cPerfInitData* r = Rec();
  Enter("6000", kKeyLsk1L + 3);
  EXPECT_EQ(r->depTransAlt.value, 6000);
  EXPECT_EQ(Get("MCDU_Trans_alt_ENT"), 1);
  EXPECT_EQ(Get("MCDU_Trans_alt"), 6000);
  EXPECT_EQ(Get("MCDU_DepTrans_alt"), 6000);
  Enter("1500/3000", kKeyLsk1L + 4);
  EXPECT_EQ(Get("MCDU_THR_RED"), 1500);
  EXPECT_EQ(Get("MCDU_THR_ACC"), 3000);
  EXPECT_EQ(Shown(10).substr(0, 9), "1500/3000");
  // One part refused: the other is taken and the scratchpad cleared.
  Enter("1800/45000", kKeyLsk1L + 4);
  EXPECT_EQ(Message(), "OUT OF RANGE");
  EXPECT_EQ(r->thrRedHeight.value, 1800);
  // Still the 3000 of the first entry: 45000 was dropped while 1800 replaced 1500.
  EXPECT_EQ(r->accHeight.value, 3000);
  ClearMessages();
  Enter("1/UP1.5", kKeyLsk1R + 2);
  EXPECT_EQ(r->flaps.value, 1);
  EXPECT_DOUBLE_EQ(r->ths.value, 1.5);
  EXPECT_EQ(Get("MCDU_FLAPS_ENT"), 1);
  EXPECT_EQ(Get("MCDU_FLAPS"), 1);
  EXPECT_EQ(Get("MCDU_THS_ENT"), 1);
  EXPECT_DOUBLE_EQ(Get("MCDU_THS"), 1.5);
  EXPECT_EQ(Shown(6).substr(17), "1/UP1.5");
  // One CLR on this key empties both halves, which gives the next step a THS with no flaps beside
  // it.
  Clr(kKeyLsk1R + 2);
  EXPECT_FALSE(r->flaps.set);
  EXPECT_FALSE(r->ths.set);
  Enter("/DN0.5", kKeyLsk1R + 2);
  // UP is stored as positive and DN as negative, in the record and in the L:var alike.
  EXPECT_DOUBLE_EQ(r->ths.value, -0.5);
  EXPECT_DOUBLE_EQ(Get("MCDU_THS"), -0.5);
  EXPECT_EQ(Shown(6).substr(14), "[ ]/DN 0.5");
  // Flaps typed alone leave the stored THS of -0.5 in place. With flaps present the row closes up
  // from "DN 0.5" to "DN0.5".
  Enter("3", kKeyLsk1R + 2);
  EXPECT_EQ(Shown(6).substr(17), "3/DN0.5");
  Enter("55", kKeyLsk1R + 3);
  EXPECT_EQ(Get("FADEC_FLXTEMP"), 55);
  Clr(kKeyLsk1R + 3);
  // Clearing publishes 0, so the 55 does not linger in the L:var after the record is emptied.
  EXPECT_EQ(Get("FADEC_FLXTEMP"), 0);
  EXPECT_FALSE(r->flexTemp.set);
  EXPECT_EQ(Shown(8).substr(19), "[  ]'");
  Enter("3200", kKeyLsk1R + 1);
  EXPECT_EQ(r->toShift.value, 3200);
  EXPECT_EQ(Shown(4).substr(15), "[M] 3200");
  Enter("2500", kKeyLsk1R + 4);
  EXPECT_EQ(r->engOutAccHeight.value, 2500);
  Clr(kKeyLsk1R + 4);
  EXPECT_FALSE(r->engOutAccHeight.set);
  Clr(kKeyLsk1L + 4);
  EXPECT_FALSE(r->thrRedHeight.set);
  EXPECT_EQ(Shown(10).substr(0, 11), "-----/-----");
}

// The rule is V1 <= VR <= V2, checked only against speeds already entered: V2 140 is refused
// against V1 160 while VR is still empty, and V2 165 is then taken.
TEST_F(TakeoffPerfTest, SpeedsOnlyInTheOrderOfTheRun) {
  Press(kKeyPerf);
  cPerfInitData* r = Rec();
  struct Step {
    const char* entry;
    int key;
    const char* message;  // "" when taken
  };
  // 160/150/140 typed in that order: each later speed would undercut one before it.
  const std::vector<Step> steps = {
      {"160", kKeyLsk1L, ""},
      {"150", kKeyLsk1L + 1, "NOT ALLOWED"},  // VR below V1
      {"140", kKeyLsk1L + 2, "NOT ALLOWED"},  // V2 below V1
      {"165", kKeyLsk1L + 2, ""},
      {"170", kKeyLsk1L + 1, "NOT ALLOWED"},  // VR above V2
      {"165", kKeyLsk1L + 1, ""},             // equal speeds are in order
      {"166", kKeyLsk1L, "NOT ALLOWED"},      // V1 above VR
      {"150", kKeyLsk1L, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.entry) + " on LSK" + std::to_string(step.key - kKeyLsk1L + 1) + "L");
    ClearMessages();
    const int v1 = r->v1.value, vr = r->vr.value, v2 = r->v2.value;
    // An entry aims at one speed, so a single L:var written despite a refusal would change this
    // sum.
    const double published = Get("MCDU_V1") + Get("MCDU_VR") + Get("MCDU_V2");
    Enter(step.entry, step.key);
    EXPECT_EQ(Message(), step.message);
    if (*step.message) {  // refused: nothing stored, nothing published, the entry kept
      EXPECT_EQ(r->v1.value, v1);
      EXPECT_EQ(r->vr.value, vr);
      EXPECT_EQ(r->v2.value, v2);
      EXPECT_EQ(Get("MCDU_V1") + Get("MCDU_VR") + Get("MCDU_V2"), published);
      EXPECT_EQ(Scratch(), step.entry);
      SetScratchpad("");
    }
  }
  EXPECT_EQ(r->v1.value, 150);
  EXPECT_EQ(r->vr.value, 165);
  EXPECT_EQ(r->v2.value, 165);
}

TEST_F(TakeoffPerfTest, OnlyPilotEntriesShowLarge) {
  DepartureRunway();
  cPerfInitData* r = Rec();
  // What the system filled: defaulted heights, computed V-speeds and FLEX, the defaulted THS.
  r->thrRedHeight = {1, 1, 1864};
  // The slots are filled as set, computed, value; the second 1 marks the number as the system's
  // own, which is what the small font depends on.
  r->accHeight = {1, 1, 1864};
  r->engOutAccHeight = {1, 1, 1864};
  r->v1 = {1, 1, 141};
  r->flexTemp = {1, 1, 52};
  r->ths = {1, 1, 0.8};
  r->depTransAlt = {1, 1, 5000};
  r->flapRetr = {1, 1, 180};
  Press(kKeyPerf);
  // ItemAt compares the whole item text, so blanks and slashes tell the three 1864s on row 10
  // apart: THR RED is bare, ACC carries the slash and ENG OUT ACC a trailing blank. Two items stay
  // large: the retraction speed 180, although computed, and the empty flaps brackets.
  const struct {
    int row;
    const char* text;
    bool small;
  } computed[] = {{2, "141", true},    {8, "52'", true},    {10, "1864", true},
                  {10, "/1864", true}, {10, "1864 ", true}, {6, "UP 0.8", true},
                  {8, "5000", true},   {2, "180", false},   {6, "[ ]/", false}};
  for (const auto& c : computed) {
    SCOPED_TRACE(c.text);
    // The assertion ends the test before an empty optional is dereferenced on the next line.
    ASSERT_TRUE(ItemAt(c.row, c.text));
    EXPECT_EQ(ItemAt(c.row, c.text)->small, c.small);
  }
  // V1 142 meets no order check here, as VR and V2 are empty.
  Enter("142", kKeyLsk1L);
  Enter("50", kKeyLsk1R + 3);
  Enter("2/UP1.2", kKeyLsk1R + 2);
  Enter("1500/2000", kKeyLsk1L + 4);
  for (const auto& [row, text] : std::vector<std::pair<int, std::string>>{
           {2, "142"}, {8, "50'"}, {6, "2/"}, {6, "UP1.2"}, {10, "1500"}, {10, "/2000"}}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ItemAt(row, text));
    EXPECT_FALSE(ItemAt(row, text)->small);
  }
}

TEST_F(TakeoffPerfTest, TakeoffShiftLimitInMetresRoundsHalvesUp) {
  EXPECT_EQ(cMCDUPage_TakeoffPerf::TakeoffShiftLimit(13123, 2), 4000);
  // With 0 as the second argument the length stays in feet, unconverted; with 2 it is turned into
  // metres and rounded.
  EXPECT_EQ(cMCDUPage_TakeoffPerf::TakeoffShiftLimit(13123, 0), 13123);
  EXPECT_EQ(cMCDUPage_TakeoffPerf::TakeoffShiftLimit(5, 2), 2);  // 1.524 m
  EXPECT_EQ(cMCDUPage_TakeoffPerf::TakeoffShiftLimit(0, 2), 0);
}

}  // namespace
