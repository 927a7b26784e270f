// SELECTED NAVAIDS on a real hub with the sample data: the tuned navaids of the own side and their NAVAID
// pages, the deselect list (first empty line only, CLR, DUPLICATE NAMES, six at most), the GPS toggle.
#include <gtest/gtest.h>

#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_selected_navaids.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

// Checks the page that shows the tuned navaids of one side and edits the hub's list of deselected
// ones. Tuned navaids are planted directly in the hub's position slots, while deselections go
// through the scratchpad and the right line keys. Results are read from the screen and from the
// hub's list, whose order matters because each entry's place is also its line.
class SelectedNavaidsPage : public FplnTest {
 protected:
  // Goes in through POSITION MONITOR, so that RETURN has that page to go back to.
  void Open() {
    device_->SelectPage(kPagePositionMonitor, 0);
    Press(kKeyLsk1R + 5);
    ASSERT_EQ(device_->CurrentPageId(), kPageSelectedNavaids);
  }
  // Meant for identifiers with a single match. Any other count fails the test, and with no match
  // an empty candidate is returned so that At(0) is not read.
  cLookupCandidate Navaid(const char* ident) {
    cList<cLookupCandidate> list;
    hub_->navDb.CollectCandidates(&list, ident, 2);
    EXPECT_EQ(list.Count(), 1) << ident;
    return list.Count() > 0 ? *list.At(0) : cLookupCandidate{};
  }
  // Joined in list order, so a comparison also catches entries in the wrong place.
  std::string Deselected() {
    std::string s;
    for (int i = 0; i < hub_->deselectedCount; ++i) s += std::string(i ? "," : "") + hub_->deselected[i].name;
    return s;
  }
};

TEST_F(SelectedNavaidsPage, TunedNavaidsOpenTheirNavaidPage) {
  hub_->positions[0].navaids[0] = Navaid("FFM");
  hub_->positions[0].navaids[3] = Navaid("IFE");
  Open();
  EXPECT_EQ(Text(0), "    SELECTED NAVAIDS");
  EXPECT_EQ(Text(1), " VOR/DME  AUTO  DESELECT");
  EXPECT_EQ(Text(2), "<FFM      114.20   [  ]*");
  // The slot for this line was not filled, so it stays blank and its key opens nothing.
  EXPECT_EQ(Text(3), "");
  EXPECT_EQ(Text(7), " ILS      AUTO");
  EXPECT_EQ(Text(8), "<IFE      110.70");
  EXPECT_EQ(Text(9), " DESELECT");
  EXPECT_EQ(Text(10), "*GPS");
  EXPECT_EQ(Text(12), "<RETURN");
  Press(kKeyLsk1L + 1);  // no DME tuned
  EXPECT_EQ(device_->CurrentPageId(), kPageSelectedNavaids);
  Press(kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageNavaidLookup);
  EXPECT_EQ(Text(2), "FFM                  00W");
  EXPECT_EQ(Text(8), "114.20");
  // The tuned list follows the autotuning on every pass.
  device_->Return(0);
  ASSERT_EQ(device_->CurrentPageId(), kPageSelectedNavaids);
  hub_->positions[0].navaids[0] = cLookupCandidate{};
  // Key 0 marks the slot as empty. A single Update is then enough for the line's label to go as
  // well.
  hub_->positions[0].navaids[0].key = 0;
  device_->Update();
  EXPECT_EQ(Text(1), "                DESELECT");
  // GPS selection toggles and comes back.
  Press(kKeyLsk1L + 4);
  EXPECT_EQ(hub_->gpsSelected, 0);
  // The label names what the key will do next, so it reads SELECT while GPS is off.
  EXPECT_EQ(Text(9), " SELECT");
  Press(kKeyLsk1L + 4);
  EXPECT_EQ(hub_->gpsSelected, 1);
  EXPECT_EQ(Text(9), " DESELECT");
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPagePositionMonitor);
}

TEST_F(SelectedNavaidsPage, DeselectListTakesEntriesOnItsFirstEmptyLineOnly) {
  Open();
  struct Step {
    const char* entry;  // "" presses CLR first
    int line;           // 0-5: LSK1R..LSK6R
    const char* message;
    const char* list;
  } const steps[] = {
      {"FFM", 0, "", "FFM"},
      {"EGE", 2, "NOT ALLOWED", "FFM"},
      {"EGE", 1, "", "FFM,EGE"},
      {"HDL", 2, "", "FFM,EGE,HDL"},
      {"DKB", 5, "NOT ALLOWED", "FFM,EGE,HDL"},
      {"DKB", 3, "", "FFM,EGE,HDL,DKB"},
      {"ZZZ", 4, "NOT IN DATABASE", "FFM,EGE,HDL,DKB"},
      {"AB/C", 4, "BAD FORMAT", "FFM,EGE,HDL,DKB"},
      {"", 0, "", "EGE,HDL,DKB"},
      {"", 4, "NOT ALLOWED", "EGE,HDL,DKB"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.entry) + " on line " + std::to_string(s.line));
    device_->normalMessages.clear();
    *Current().clrFlag = 0;
    if (s.entry[0])
      SetScratchpad(s.entry);
    else
      Press(kKeyClr);
    Press(kKeyLsk1R + s.line);
    EXPECT_EQ(Message(), s.message);
    EXPECT_EQ(Deselected(), s.list);
    // A refused entry would otherwise still be in the scratchpad for the next step.
    SetScratchpad("");
  }
  EXPECT_EQ(Text(2), "                     EGE");
  EXPECT_EQ(Text(8), "                   [  ]*");
  EXPECT_TRUE(hub_->IsNavaidDeselected(Navaid("HDL").key));
  EXPECT_FALSE(hub_->IsNavaidDeselected(Navaid("FFM").key));
  for (const char* ident : {"FFM", "FW", "IFE"}) {
    SetScratchpad(ident);
    Press(kKeyLsk1R + hub_->deselectedCount);
  }
  EXPECT_EQ(hub_->deselectedCount, 6);
  EXPECT_EQ(Text(12), "<RETURN              IFE") << "no prompt with six";
}

TEST_F(SelectedNavaidsPage, SeveralNavaidsOfOneIdentGoThroughDuplicateNames) {
  Open();
  Enter("TAU", kKeyLsk1R);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  EXPECT_STREQ(device_->scratchpad, "");
  Press(kKeyLsk1L + 5);  // RETURN
  ASSERT_EQ(device_->CurrentPageId(), kPageSelectedNavaids);
  EXPECT_EQ(hub_->deselectedCount, 0);
  Enter("TAU", kKeyLsk1R);
  // Read only once DUPLICATE NAMES is open, because that page sorts the list, and copied before
  // the key press, which may empty it.
  const cLookupCandidate second = *device_->candidates[0].At(1);
  Press(kKeyLsk1L + 1);
  ASSERT_EQ(device_->CurrentPageId(), kPageSelectedNavaids);
  ASSERT_EQ(hub_->deselectedCount, 1);
  EXPECT_EQ(hub_->deselected[0].key, second.key) << "the choice as DUPLICATE NAMES sorted the list";
  EXPECT_EQ(Text(2), "                     TAU");
}

}  // namespace
