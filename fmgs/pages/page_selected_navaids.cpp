/*
 * Shows the navaids held in the first position record beside the pilot's list of deselected ones,
 * and edits that list and the GPS selection. An identifier typed on the right goes through
 * DeselectLine into found, and Activate then appends the chosen candidate, at once for a single
 * match or after DUPLICATE NAMES for several. The shared data is read and changed under the
 * flight-plan lock.
 */
#include "fmgs/pages/page_selected_navaids.h"

#include <mutex>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/pages/page_duplicate_names.h"
#include "fmgs/pages/page_navaid_lookup.h"

void cMCDUPage_SelectedNavaids::Update() {
  Draw();
  CMCDUPage::Update();
}

void cMCDUPage_SelectedNavaids::Activate(int argument) {
  if (found.Count() > 0 && argument != 0 && fmgc) {
    // DUPLICATE NAMES answers by the order it sorted the device's list into.
    if (found.Count() > 1) {
      // found still has the order of the search, so it is refilled from the sorted list before the
      // answer is used as an index. A single match skips this, because the device's list was not
      // filled for it.
      found.Clear();
      for (const cLookupCandidate& c : device->candidates[0]) found.Add(c);
    }
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    // Checks both the answer and the room left in the array; with a full list the choice is
    // dropped.
    if (argument >= 1 && argument <= found.Count() && fmgc->deselectedCount < kDeselectedMax)
      fmgc->deselected[fmgc->deselectedCount++] = *found.At(argument - 1);
  }
  // Cleared for answer 0 as well, so returning without a choice leaves no candidates behind for a
  // later answer.
  found.Clear();
  Draw();
}

void cMCDUPage_SelectedNavaids::Draw() {
  if (!fmgc) return;
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  // The autotuning writes the entries under the flight-plan lock.
  cLookupCandidate tuned[4];
  cLookupCandidate deselected[kDeselectedMax];
  int count = 0;
  bool gps = false;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    for (int i = 0; i < 4; ++i) tuned[i] = fmgc->positions[0].navaids[i];
    count = fmgc->deselectedCount;
    // The count limits both the copy loop and the rows drawn, so it is kept within the array.
    if (count < 0) count = 0;
    if (count > kDeselectedMax) count = kDeselectedMax;
    for (int i = 0; i < count; ++i) deselected[i] = fmgc->deselected[i];
    gps = fmgc->gpsSelected != 0;
  }
  int item = 1;
  SetTextItem(4, item++, 0, kMcduWhite, false, "SELECTED NAVAIDS");
  SetTextItem(16, item++, 1, kMcduWhite, true, "DESELECT");
  // Entry 0 the VOR, 1 and 2 DMEs, 3 the ILS: a label by the navaid's flags, its ident and frequency.
  for (int entry = 0; entry < 4; ++entry) {
    cNavNavaid navaid;
    if (tuned[entry].key == 0 || !GetNavaidByKey(tuned[entry].key, this, &navaid)) continue;
    const char* kind = "";
    if (entry == 0)
      kind = navaid.dmeFlag ? " VOR/DME" : " VOR";
    else if (entry == 3)
      kind = navaid.dmeFlag ? " ILS/DME" : " ILS";
    else
      kind = navaid.vorFlag ? " VOR/DME" : " DME";
    // Labels fall on rows 1, 3, 5 and 7 with the ident one row below, level with the left key that
    // OnKey maps to the same entry.
    const int row = entry == 3 ? 7 : 1 + 2 * entry;
    SetTextItemF(kColumnLeft, item++, row, kMcduWhite, true, "%-8s%-6s", kind, "  AUTO");
    SetTextItemF(kColumnLeft, item++, row + 1, kMcduCyan, false, "<%s", navaid.ident);
    SetTextItemF(10, item++, row + 1, kMcduGreen, true, "%.2lf", static_cast<double>(navaid.frequency));
  }
  SetTextItem(0, item++, 9, kMcduCyan, true, gps ? " DESELECT" : " SELECT");
  SetTextItem(0, item++, 10, kMcduCyan, false, "*GPS");
  SetTextItem(0, item++, 12, kMcduWhite, false, "<RETURN");
  for (int i = 0; i < count; ++i)
    SetTextItem(kColumnRight, item++, 2 + 2 * i, kMcduCyan, false, deselected[i].name);
  // The empty field follows the last entry: with two deselected it is on row 6, the third right
  // line, which is the one DeselectLine accepts for a new name.
  if (count < kDeselectedMax) SetTextItem(19, item++, 2 + 2 * count, kMcduCyan, false, "[  ]*");
  items[item].row = kMcduEndRow;
}

void cMCDUPage_SelectedNavaids::DeselectLine(int line) {
  int count = 0;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    count = fmgc->deselectedCount;
    if (*clrFlag != 0 && scratchpad[0] == '\0' && line < count) {
      // Later entries move up one place so the list has no gaps: removing the first of A B C
      // leaves B C, and the freed last place is blanked.
      for (int i = line; i + 1 < count; ++i) fmgc->deselected[i] = fmgc->deselected[i + 1];
      fmgc->deselected[--fmgc->deselectedCount] = cLookupCandidate{};
      *clrFlag = 0;
      // This draws while the lock is held and Draw takes it again, so the lock must be re-entrant.
      Draw();
      return;
    }
  }
  // A new name is accepted only on the first free line, whose index equals the count.
  if (scratchpad[0] == '\0' || line != count) {
    device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  char ident[25];
  if (!CheckIdent(nullptr, this, ident, 1, 4, kIdentForbidden)) return;
  if (!FindIdentCandidates(ident, &found, cNavDatabase::kMaskNavaids, this)) {
    device->ShowMessage(0, "NOT IN DATABASE");
    return;
  }
  scratchpad[0] = '\0';
  // One match is answered directly; Activate takes the lock itself, and none is held here.
  if (found.Count() == 1) {
    Activate(1);
    return;
  }
  AskDuplicateNames(device, found);
}

void cMCDUPage_SelectedNavaids::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  if (key >= kKeyLsk1L && key <= kKeyLsk1L + 3) {
    cLookupCandidate entry;
    {
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      // The offset from the first left key is the entry number, so the fourth key opens the ILS in
      // slot 3.
      entry = fmgc->positions[0].navaids[key - kKeyLsk1L];
    }
    auto* navaid = static_cast<cMCDUPage_NavaidLookup*>(device->Page(kPageNavaidLookup));
    if (entry.key == 0 || !navaid) return;
    // The lookup page's list is reduced to this one entry before the page is opened with argument
    // 1.
    navaid->found.Clear();
    navaid->found.Add(entry);
    device->PushPage(kPageNavaidLookup, 1);
    return;
  }
  if (key == kKeyLsk1L + 4) {
    {
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      fmgc->gpsSelected = fmgc->gpsSelected ? 0 : 1;
    }
    Draw();
    return;
  }
  if (key == kKeyLsk1L + 5) {
    device->Return(0);
    return;
  }
  if (key >= kKeyLsk1R && key <= kKeyLsk1R + 5) DeselectLine(key - kKeyLsk1R);
}
