// RAD NAV on a real hub with the sample navigation data and a radio set: every receiver line's accepted and
// refused entries with their messages and the L:vars they write, the choice among duplicate identifiers,
// the return to automatic tuning, courses, the BFO, and the rule that only what the pilot entered is large.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fmgs/equipment/radio_set.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_rad_nav.h"
#include "tests/fmgs/mcdu/hub_mcdu_fixture.h"

namespace {

using mcdu_test::HubMcduTest;
using mcdu_test::kEddfLat;
using mcdu_test::kEddfLon;

// Put into the L:vars before each case, so one that was not written still reads -999. It cannot be
// mistaken for 0 (north, or no frequency) or -1 (no course), which the page does write.
constexpr double kNone = -999.0;  // the case writes no L:var

// Puts RAD NAV on screen with a radio set behind it and drives it as the pilot would. An entry
// goes through the scratchpad and a line key into a receiver, and the tests then read the outcome
// from the screen rows, the message, the L:vars and the radio objects. Screen text dates from the
// last draw, so a change made directly to a radio shows only after Draw or enough Update passes.
// Messages stay queued between entries, so tests that check them clear the queue first.
class RadNavTest : public HubMcduTest {
 protected:
  RadNavTest() {
    Build();
    root_.radioSet = new cRadioSet(hub_, nullptr);
    // The position decides every nearest-first choice: from EDDF, 113.10 resolves to HDL, and TAU
    // lists Taunus before Taupo.
    hub_->positions[0].fmgcLat = kEddfLat;
    hub_->positions[0].fmgcLon = kEddfLon;
    hub_->positions[0].valid = 1;
    for (const char* knob : {"TS_OVH_IRS1_KNOB", "TS_OVH_IRS2_KNOB", "TS_OVH_IRS3_KNOB"})
      Set(knob, 1);  // NAV
    device_->KeyDispatch(kKeyRadNav);
  }
  ~RadNavTest() override {
    // The radio set is deleted only after Teardown, and the pointer is cleared because the base
    // class destructor still runs after this one.
    Teardown();
    delete root_.radioSet;
    root_.radioSet = nullptr;
  }
  cRadioSet& Radios() { return *root_.radioSet; }
  // Looked up on each call, because a line key may have opened NEW NAVAID or DUPLICATE NAMES in
  // the meantime.
  CMCDUPage& Current() { return *device_->CurrentPage(); }
  std::string Text(int row) { return RowText(Current(), row); }
  void Enter(const std::string& text, int key) {
    SetScratchpad(text);
    device_->KeyDispatch(key);
  }
  // Empties the scratchpad first, so that CLR acts on the line key pressed next and not on
  // leftover text.
  void Clr(int key) {
    device_->scratchpad[0] = '\0';
    device_->KeyDispatch(kKeyClr);
    device_->KeyDispatch(key);
  }
  // The item whose text is given, on a row.
  McduTextItem ItemOf(int row, const std::string& text) {
    // The match is exact, spaces included: the left ident is " FFM" and the right one "/FFM ".
    for (const McduTextItem& item : Row(Current(), row))
      if (text == item.text) return item;
    // ADD_FAILURE lets the function go on to return a value, which FAIL could not do here. The
    // caller then compares against an empty item.
    ADD_FAILURE() << "no [" << text << "] on row " << row << ": [" << Text(row) << "]";
    return {};
  }
};

TEST_F(RadNavTest, UntunedPageShowsBracketsEverywhere) {
  ASSERT_EQ(device_->CurrentPageId(), kPageRadNav);
  const std::vector<std::string> expected = {
      "       RADIO NAV",
      "VOR1/FREQ      FREQ/VOR2",
      "[  ]/[  .]    [  .]/[  ]",
      "CRS                  CRS",
      "[  ]                [  ]",
      "ILS /FREQ",
      "[  ]/[  .]",
      "CRS",
      "[  ]",
      "ADF1/FREQ      FREQ/ADF2",
      "[  ]/[  .]    [  .]/[  ]",
      "",
      "",
  };
  // Rows 11 and 12 stay blank because the BFO prompts appear only with a tuned ADF.
  for (int row = 0; row <= 12; ++row) EXPECT_EQ(Text(row), expected[static_cast<size_t>(row)]) << row;
  EXPECT_EQ(ItemOf(1, "VOR1/FREQ").small, 1);
  EXPECT_EQ(ItemOf(2, "[  ]/[  .]").colour, kMcduCyan);
  EXPECT_EQ(ItemOf(2, "[  ]/[  .]").small, 0);
}

// An empty message with a null lvar is an outcome of its own: 118.00 shows no message, writes
// nothing and stays in the scratchpad.
struct RadNavEntry {
  const char* name;
  int key;
  const char* entry;
  const char* message;  // "" when accepted
  const char* lvar;     // written by an accepted entry
  double value;
  const char* row;  // the receiver's row afterwards ("" not checked)
};

TEST_F(RadNavTest, EntryFormatsMessagesAndLVars) {
  const int vor1 = kKeyLsk1L, vor1Crs = kKeyLsk1L + 1, ils = kKeyLsk1L + 2, ilsCrs = kKeyLsk1L + 3;
  const int adf1 = kKeyLsk1L + 4, vor2 = kKeyLsk1R, vor2Crs = kKeyLsk1R + 1, adf2 = kKeyLsk1R + 4;
  // The cases share one page, so tunings carry over from one to the next; the ILS course, for
  // example, is entered with INUE already tuned. The grids are 0.05 MHz for VOR (113.45 passes,
  // 113.43 does not) and 0.5 kHz for ADF (350.5 passes, 350.3 does not). TAU names three navaids,
  // but only one is an NDB, so ADF2 tunes it without asking.
  const std::vector<RadNavEntry> cases = {
      {"VOR1 frequency off the navaids", vor1, "113.45", "", "MCDU_VOR1", 113.45, "    /113.45"},
      {"VOR1 frequency off the 0.05 grid", vor1, "113.43", "BAD FORMAT", nullptr, 0, ""},
      {"VOR1 frequency above the band", vor1, "118.00", "", nullptr, 0, ""},
      {"VOR1 frequency below the band", vor1, "107.95", "", nullptr, 0, ""},
      {"VOR1 frequency with letters", vor1, "11A.00", "BAD FORMAT", nullptr, 0, ""},
      {"VOR1 frequency of a VOR", vor1, "114.20", "", "MCDU_VOR1", 114.2, " FFM/114.20"},
      {"VOR1 frequency shared: the nearest", vor1, "113.10", "", "MCDU_VOR1", 113.1, " HDL/113.10"},
      {"VOR1 frequency of a DME only", vor1, "113.00", "", "MCDU_VOR1", 113.0, "    /113.00"},
      {"VOR2 identifier", vor2, "FFM", "", "MCDU_VOR2", 114.2, "114.20/FFM"},
      {"VOR2 identifier of an NDB only", vor2, "FW", "NEW NAVAID", nullptr, 0, ""},
      {"VOR1 identifier too long", vor1, "FFMXX", "BAD FORMAT", nullptr, 0, ""},
      {"VOR1 identifier with a point", vor1, "F.M", "BAD FORMAT", nullptr, 0, ""},
      {"VOR1 course", vor1Crs, "90", "", "MCDU_VOR1_CRS", 90, ""},
      {"VOR1 course 360 is north", vor1Crs, "360", "", "MCDU_VOR1_CRS", 0, ""},
      {"VOR2 course out of range", vor2Crs, "361", "OUT OF RANGE", nullptr, 0, ""},
      {"VOR2 course too long", vor2Crs, "0900", "BAD FORMAT", nullptr, 0, ""},
      {"ILS frequency of a localizer", ils, "111.35", "", "MCDU_ILS1", 111.35, " IFC/111.35"},
      {"ILS identifier", ils, "INUE", "", "MCDU_ILS1", 108.95, "INUE/108.95"},
      {"ILS course", ilsCrs, "250", "", "MCDU_ILS1_CRS", 250, ""},
      {"ADF1 frequency in half kHz", adf1, "350.5", "", "MCDU_ADF1", 350.5, "    /350.5"},
      {"ADF1 frequency off the grid", adf1, "350.3", "BAD FORMAT", nullptr, 0, ""},
      {"ADF1 frequency below the band", adf1, "189", "", nullptr, 0, ""},
      {"ADF1 frequency of an NDB", adf1, "338", "", "MCDU_ADF1", 338.0, "  FW/338.0"},
      {"ADF2 identifier: only the NDB of three", adf2, "TAU", "", "MCDU_ADF2", 410.0, " 410.0/TAU"},
      {"ADF1 identifier of a VOR only", adf1, "FFM", "NEW NAVAID", nullptr, 0, ""},
      {"VOR1 empty scratchpad", vor1, "", "NOT ALLOWED", nullptr, 0, ""},
      {"ADF2 empty scratchpad", adf2, "", "NOT ALLOWED", nullptr, 0, ""},
  };
  static const std::vector<std::string> kLVars = {"MCDU_VOR1",     "MCDU_VOR2",    "MCDU_ILS1",
                                                  "MCDU_ADF1",     "MCDU_ADF2",    "MCDU_VOR1_CRS",
                                                  "MCDU_VOR2_CRS", "MCDU_ILS1_CRS"};
  // Indexed by the key code itself, so the line keys have to be 0 to 11, left side first. ADF2 is
  // the fifth right key, code 10, and its receiver is on row 10.
  const int rowOfKey[] = {2, 4, 6, 8, 10, 12, 2, 4, 6, 8, 10, 12};
  for (const RadNavEntry& c : cases) {
    SCOPED_TRACE(c.name);
    device_->normalMessages.clear();
    for (const std::string& v : kLVars) Set(v, kNone);
    Enter(c.entry, c.key);
    // In the table this text stands for a change of page, so the message and scratchpad checks
    // further down do not apply to it.
    if (std::string(c.message) == "NEW NAVAID") {
      // No navaid of the receiver's kind: the entry becomes a new navaid's ident; RETURN tunes nothing.
      ASSERT_EQ(device_->CurrentPageId(), kPageNewNavaid);
      EXPECT_EQ(RowText(*device_->CurrentPage(), 2), c.entry);
      device_->KeyDispatch(kKeyLsk1R + 4);
      ASSERT_EQ(device_->CurrentPageId(), kPageRadNav);
      for (const std::string& v : kLVars) EXPECT_EQ(Get(v), kNone) << v;
      continue;
    }
    EXPECT_EQ(Message(), c.message);
    // Both conditions are needed, since an out-of-band frequency is turned down without a message.
    const bool accepted = std::string(c.message).empty() && c.lvar;
    EXPECT_EQ(std::string(device_->scratchpad), accepted ? "" : c.entry) << "the entry stays when refused";
    // Every variable but the expected one must still hold the sentinel, except that an accepted
    // entry may also touch course variables. Those are recognised by their ending: in
    // MCDU_VOR1_CRS, 13 characters long, "_CRS" is found at 9, which is 13 - 4. The exception
    // covers the courses of all receivers, not just the one tuned.
    for (const std::string& v : kLVars) {
      if (c.lvar && v == c.lvar) {
        EXPECT_NEAR(Get(v), c.value, 1e-9) << v;
      } else if (!(accepted && v.rfind("_CRS") == v.size() - 4)) {  // a tuning may reset its own course
        EXPECT_EQ(Get(v), kNone) << v;
      }
    }
    // A search and not a comparison, because the row also carries the receiver of the other side.
    if (c.row[0]) { EXPECT_NE(Text(rowOfKey[c.key]).find(c.row), std::string::npos) << Text(rowOfKey[c.key]); }
  }
}

TEST_F(RadNavTest, ReceiversTakeTheTuningWithTheirRecords) {
  Enter("114.20", kKeyLsk1L);
  CVorRadio& vor1 = Radios().vor1;
  // The receiver keeps its frequency in hundredths of a MHz, so 114.20 becomes 11420.
  EXPECT_EQ(vor1.active, 11420);
  EXPECT_EQ(vor1.tuneMode, CAbstractRadio::kTuneManual);
  EXPECT_EQ(vor1.untuned, 0);
  EXPECT_STREQ(vor1.ident, "FFM");
  EXPECT_NEAR(vor1.station.lat, 50.053611, 1e-6);
  EXPECT_EQ(vor1.GetCourse(), -1);
  EXPECT_EQ(hub_->positions[0].vorByFrequency, 1);
  // Tuned by frequency, the navaid slot has key 0 and carries just the frequency, even though the
  // receiver found FFM. Tuned by identifier, as with RID below, it holds the database record with
  // its positive key.
  EXPECT_EQ(hub_->positions[0].navaids[0].key, 0);
  EXPECT_DOUBLE_EQ(hub_->positions[0].navaids[0].value, 114.2);
  EXPECT_EQ(Get("VOR1ManuallySelected"), 1);

  Enter("RID", kKeyLsk1R);  // one candidate: tuned at once
  const CVorRadio& vor2 = Radios().vor2;
  EXPECT_EQ(vor2.active, 11220);
  EXPECT_STREQ(vor2.ident, "RID");
  EXPECT_NEAR(vor2.station.lon, 8.462778, 1e-6);
  EXPECT_EQ(hub_->positions[1].vorByFrequency, 0);
  EXPECT_STREQ(hub_->positions[1].navaids[0].name, "RID");
  EXPECT_GT(hub_->positions[1].navaids[0].key, 0);

  Enter("STU", kKeyLsk1R + 4);
  EXPECT_EQ(Radios().adf2.tuneMode, CAbstractRadio::kTuneManual);
  EXPECT_EQ(hub_->positions[1].adfByFrequency, 0);
  EXPECT_DOUBLE_EQ(hub_->positions[1].navaids[4].value, 342.0);
}

// Pilot-set large, computed small: manual by frequency shows the frequency large and the ident small; by
// identifier the reverse; the autotuning's both small; after a swap both large.
TEST_F(RadNavTest, OnlyWhatThePilotEnteredIsLarge) {
  struct FontCase {
    const char* name;
    int tuneMode;
    uint8_t byFrequency;
    bool identSmall, frequencySmall;
  };
  const std::vector<FontCase> cases = {
      {"manual by frequency", CAbstractRadio::kTuneManual, 1, true, false},
      {"manual by identifier", CAbstractRadio::kTuneManual, 0, false, true},
      {"autotuned", CAbstractRadio::kTuneAuto, 0, true, true},
      {"swapped", CAbstractRadio::kTuneSwapped, 0, false, false},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    CVorRadio& vor = Radios().vor1;
    // Set on the radio directly, to reach the automatic and swapped modes without keys; Draw then
    // has to be called by hand.
    vor.SetFrequency(true, 114, 20, c.tuneMode);
    vor.SetIdent("FFM");
    hub_->positions[0].vorByFrequency = c.byFrequency;
    device_->CurrentPage()->Draw();
    EXPECT_EQ(ItemOf(2, " FFM").small, c.identSmall);
    EXPECT_EQ(ItemOf(2, "/114.20").small, c.frequencySmall);
  }
  // The same rule on the right-hand side.
  Enter("FFM", kKeyLsk1R);
  // The slash belongs to whichever field comes second, so on this side it takes the size of the
  // ident.
  EXPECT_EQ(ItemOf(2, "/FFM ").small, 0);
  EXPECT_EQ(ItemOf(2, "114.20").small, 1);
}

TEST_F(RadNavTest, DuplicateIdentifiersAreChosenNearestFirst) {
  Enter("TAU", kKeyLsk1L);  // Taunus and Taupo: the NDB of the same name is out of band
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  // The page offers only what the receiver can tune: two VORs out of the three navaids called TAU.
  EXPECT_EQ(device_->candidates[0].Count(), 2);
  EXPECT_STREQ(device_->scratchpad, "");
  device_->KeyDispatch(kKeyLsk1L + 1);  // the second nearest: Taupo
  ASSERT_EQ(device_->CurrentPageId(), kPageRadNav);
  EXPECT_EQ(Radios().vor1.active, 11520);
  EXPECT_NEAR(Radios().vor1.station.lat, -38.74, 1e-5);
  EXPECT_NEAR(Get("MCDU_VOR1"), 115.2, 1e-9);
  EXPECT_EQ(device_->candidates[0].Count(), 0);
  // With the list emptied and no receiver waiting, a later return to the page cannot be taken for
  // another answer.
  EXPECT_EQ(static_cast<cMCDUPage_RadNav&>(Current()).awaiting, cMCDUPage_RadNav::kNone);

  // RETURN leaves the receiver as it was.
  Enter("TAU", kKeyLsk1R);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  device_->KeyDispatch(kKeyLsk1L + 5);
  ASSERT_EQ(device_->CurrentPageId(), kPageRadNav);
  EXPECT_EQ(Radios().vor2.untuned, 1);
}

TEST_F(RadNavTest, DeselectedNavaidIsNeverTuned) {
  cList<cLookupCandidate> found;
  ASSERT_TRUE(hub_->navDb.CollectCandidates(&found, "TAU", cNavDatabase::kMaskNavaids));
  // All three share the name, so the frequency picks out Taunus at 116.70; Taupo is at 115.20 and
  // the NDB at 410.
  for (const cLookupCandidate& c : found)
    if (c.value > 116.0 && c.value < 117.0) hub_->deselected[hub_->deselectedCount++] = c;  // Taunus
  Enter("TAU", kKeyLsk1L);
  // The deselected station is still offered and is refused only when chosen. Had it been left out,
  // Taupo alone would remain and be tuned at once.
  device_->KeyDispatch(kKeyLsk1L);  // Taunus, the nearest
  EXPECT_EQ(Message(), "TAU IS DESELECTED");
  EXPECT_EQ(Radios().vor1.untuned, 1);
  EXPECT_EQ(Text(2), "[  ]/[  .]    [  .]/[  ]");
}

// An answer that does not index the page's own candidates tunes nothing (a list another page filled, or a
// choice beyond its end).
TEST_F(RadNavTest, StaleOrOutOfRangeAnswerTunesNothing) {
  auto& page = static_cast<cMCDUPage_RadNav&>(Current());
  Enter("TAU", kKeyLsk1L);
  device_->Return(3);  // beyond the two candidates
  EXPECT_EQ(Radios().vor1.untuned, 1);
  device_->candidates[0].Add(cLookupCandidate());  // a list that is not the page's
  // Set by hand so that a receiver is waiting for an answer; the refusal then has to come from the
  // list and not from an idle page.
  page.awaiting = cMCDUPage_RadNav::kVor1;
  page.Activate(1);
  EXPECT_EQ(Radios().vor1.untuned, 1);
}

TEST_F(RadNavTest, ClrReturnsReceiversToTheAutotuning) {
  // The bare key names are converted to int to match the sums beside them, since a braced list in
  // a range-for needs a single element type.
  for (int key : {int{kKeyLsk1L}, kKeyLsk1L + 2, kKeyLsk1L + 4, int{kKeyLsk1R}, kKeyLsk1R + 4}) {
    SCOPED_TRACE(key);
    device_->normalMessages.clear();
    Clr(key);
    EXPECT_EQ(Message(), "NOT ALLOWED") << "nothing tuned";
    // A refused CLR is used up as well, so it cannot act on the next line key.
    EXPECT_EQ(device_->clrFlag, 0);
  }
  Enter("114.20", kKeyLsk1L);
  Enter("45", kKeyLsk1L + 1);
  Enter("111.35", kKeyLsk1L + 2);
  Enter("70", kKeyLsk1L + 3);
  Enter("338", kKeyLsk1L + 4);
  device_->normalMessages.clear();
  // Only the receivers' own keys are cleared; the courses 45 and 70 have to go with their tunings.
  Clr(kKeyLsk1L);
  Clr(kKeyLsk1L + 2);
  Clr(kKeyLsk1L + 4);
  EXPECT_EQ(Message(), "");
  const cRadioSet& r = Radios();
  EXPECT_EQ(r.vor1.untuned, 1);
  EXPECT_EQ(r.vor1.tuneMode, CAbstractRadio::kTuneAuto);
  EXPECT_EQ(r.vor1.active, CVorRadio::kDefaultActive);
  EXPECT_EQ(r.ils.untuned, 1);
  EXPECT_EQ(r.adf1.untuned, 1);
  EXPECT_EQ(Get("MCDU_VOR1"), 0);
  // No course is -1, because 0 is a valid course: an entry of 360 is stored as 0.
  EXPECT_EQ(Get("MCDU_VOR1_CRS"), -1);
  EXPECT_EQ(Get("MCDU_ILS1"), 0);
  EXPECT_EQ(Get("MCDU_ILS1_CRS"), -1);
  EXPECT_EQ(Get("MCDU_ADF1"), 0);
  EXPECT_EQ(Get("VOR1ManuallySelected"), 0);
  EXPECT_EQ(Text(2), "[  ]/[  .]    [  .]/[  ]");
  EXPECT_EQ(Text(4), "[  ]                [  ]");
}

TEST_F(RadNavTest, IlsCourseBoxesUntilEnteredAndClrGivesTheRecordsCourse) {
  Enter("IFC", kKeyLsk1L + 2);
  // Three backslashes once the escapes are resolved, which is how the row text holds the boxes.
  EXPECT_EQ(Text(8), "\\\\\\") << "tuned without a course";
  EXPECT_EQ(ItemOf(8, "\\\\\\").colour, kMcduAmber);
  Enter("249", kKeyLsk1L + 3);
  EXPECT_EQ(Text(8), "249");
  EXPECT_EQ(ItemOf(8, "249").small, 0) << "the pilot's course";
  EXPECT_EQ(hub_->positions[0].ilsCourseEntered, 1);
  // The entered course and the record's course are kept apart, which is what lets CLR bring the
  // record's back.
  EXPECT_EQ(hub_->positions[0].ilsCourse, -1) << "an entry leaves the record's course";
  hub_->positions[0].ilsCourse = 248;  // as the autotuning would find it
  Clr(kKeyLsk1L + 3);
  EXPECT_EQ(Text(8), "248");
  EXPECT_EQ(ItemOf(8, "248").small, 1);
  EXPECT_EQ(Get("MCDU_ILS1_CRS"), 248);
  EXPECT_EQ(hub_->positions[0].ilsCourseEntered, 0);
  // VOR course back to none.
  Enter("90", kKeyLsk1R + 1);
  EXPECT_EQ(Text(4), "[  ]                 090");
  Clr(kKeyLsk1R + 1);
  // Unlike the ILS, the VOR has no record's course to fall back on here, so CLR leaves none.
  EXPECT_EQ(Get("MCDU_VOR2_CRS"), -1);
  EXPECT_EQ(Text(4), "[  ]                [  ]");
}

TEST_F(RadNavTest, BfoSwitchesOnlyATunedAdf) {
  device_->KeyDispatch(kKeyLsk1L + 5);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  device_->normalMessages.clear();
  Enter("338", kKeyLsk1L + 4);
  Enter("410", kKeyLsk1R + 4);
  EXPECT_EQ(Text(12), "!ADF1 BFO      ADF2 BFO#") << "the arrows offer the BFO while it is off";
  device_->KeyDispatch(kKeyLsk1L + 5);
  device_->KeyDispatch(kKeyLsk1R + 5);
  EXPECT_EQ(Radios().adf1.flag, 1);
  EXPECT_EQ(Radios().adf2.flag, 1);
  // Not drawn at once: the periodic draw shows it.
  for (int i = 0; i < 30; ++i) device_->Update();
  // The arrows disappear once the BFO is on, while the labels stay.
  EXPECT_EQ(Text(12), " ADF1 BFO      ADF2 BFO");
  Clr(kKeyLsk1L + 5);
  EXPECT_EQ(Radios().adf1.flag, 0);
  EXPECT_EQ(device_->clrFlag, 0);
  EXPECT_EQ(Message(), "");
}

// The tuning the autotuning leaves (small) and the periodic draw that shows it without a key.
TEST_F(RadNavTest, PeriodicDrawShowsTheAutotuning) {
  {
    // Both setters run under the radio set's lock, and the inner block releases it before Update
    // draws.
    auto lock = Radios().Lock();
    Radios().vor2.SetFrequency(true, 116, 70, CAbstractRadio::kTuneAuto);
    Radios().vor2.SetIdent("TAU");
  }
  // Still the old picture, because nothing has been drawn since the radio changed.
  EXPECT_EQ(Text(2), "[  ]/[  .]    [  .]/[  ]");
  for (int i = 0; i < 30; ++i) device_->Update();
  EXPECT_EQ(Text(2), "[  ]/[  .]   116.70/TAU");
  EXPECT_EQ(ItemOf(2, "/TAU ").small, 1);
}

}  // namespace
