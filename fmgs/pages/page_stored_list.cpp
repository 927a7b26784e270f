/*
 * Shows one of the pilot's stored lists an entry at a time; the concrete page supplies the list
 * and wording through kind_ and the entry's own items through DrawEntry. Activate picks the entry,
 * or opens the page for a new one when the list is empty, and OnKey moves or deletes and then
 * redraws. shownIndex counts from 0, while arguments and the displayed number count from 1. Each
 * access to fmgc->stored is made under fpLock, and pages are pushed after the lock is released.
 */
#include "fmgs/pages/page_stored_list.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"

void cMCDUPage_StoredList::Activate(int argument) {
  if (argument == 0 && device->historyIndex >= 1) {
    device->Return(0);
    return;
  }
  int count = 0;
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    count = Count(fmgc->stored);
  }
  if (count == 0) {
    device->PushPage(kind_.newPage, 0);
    return;
  }
  // A page that has just stored an element returns its slot plus 1: slot 4 arrives here as 5 and
  // makes shownIndex 4 again.
  if (argument >= 1 && argument <= count)
    shownIndex = argument - 1;
  else if (!kind_.keepsEntryOutOfRange)
    shownIndex = 0;
  Draw();
}

void cMCDUPage_StoredList::Draw() {
  if (!fmgc) return;
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  const cStoredData& store = fmgc->stored;
  const int count = Count(store);
  if (count < 1) return;
  // The list may have shrunk since the entry was chosen.
  if (shownIndex >= count) shownIndex = count - 1;
  if (shownIndex < 0) shownIndex = 0;
  int item = 1;
  SetTextItem(kind_.titleColumn, item++, 0, kMcduWhite, false, kind_.title);
  SetTextItemF(kColumnRight, item++, 0, kMcduWhite, true, "%02d/%02d", shownIndex + 1, count);
  SetTextItemF(kColumnRight, item++, 13, kMcduWhite, false, "%c%c", shownIndex > 0 ? '$' : ' ',
               shownIndex + 1 < count ? '&' : ' ');
  item = DrawEntry(store, shownIndex, item);
  SetTextItem(20, item++, 7, kMcduWhite, true, "NEW ");
  // Ends the prompt in column 23: "NAVAID>" has 7 characters, so it starts in column 17.
  SetTextItem(24 - static_cast<int>(std::strlen(kind_.newPrompt)), item++, 8, kMcduWhite, false,
              kind_.newPrompt);
  SetTextItem(13, item++, 10, kMcduCyan, false, "DELETE ALL#");
  items[item].row = kMcduEndRow;
}

void cMCDUPage_StoredList::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  int left = 0;
  bool retained = false;
  switch (key) {
    case kKeyArrowUp:
    case kKeyArrowDown: {
      {
        std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
        const int next = shownIndex + (key == kKeyArrowDown ? 1 : -1);
        if (next < 0 || next >= Count(fmgc->stored)) return;
        shownIndex = next;
      }
      Draw();
      return;
    }
    case kKeyLsk1L: {
      if (!(*clrFlag != 0 && scratchpad[0] == '\0')) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      *clrFlag = 0;
      // shownIndex stays as it is after the deletion; if it was the last entry, Draw pulls it back
      // into range.
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      retained = !(fmgc->stored.*kind_.erase)(shownIndex);
      left = Count(fmgc->stored);
      break;
    }
    case kKeyLsk1R + 3:
      device->PushPage(kind_.newPage, 0);
      return;
    case kKeyLsk1R + 4: {
      // The erase call stands left of the ||, so it is made for every slot, even after an earlier
      // element was retained.
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      // From the end, so that a deletion moves none of the slots still to visit.
      for (int i = Count(fmgc->stored) - 1; i >= 0; --i)
        retained = !(fmgc->stored.*kind_.erase)(i) || retained;
      left = Count(fmgc->stored);
      shownIndex = 0;
      break;
    }
    default:
      return;
  }
  if (retained) device->ShowMessage(0, "F-PLN ELEMENT RETAINED");
  if (left == 0) {
    device->PushPage(kind_.newPage, 0);
    return;
  }
  Draw();
}

bool ParseLatLonEntry(CMCDUPage* page, double* lat, double* lon) {
  char latText[25] = {};
  char lonText[25] = {};
  if (SplitEntry(page, page->scratchpad, '/', latText, lonText) != 3) {
    page->device->ShowMessage(0, "BAD FORMAT");
    return false;
  }
  // A bad latitude ends the parse before the longitude is read. Callers pass locals and copy them
  // on true, so a refused entry leaves the element being defined unchanged.
  return ParseLatitude(latText, page, lat) && ParseLongitude(lonText, page, lon);
}

void PutLatLon(CMCDUPage* page, int item, int row, int colour, bool small, double lat, double lon) {
  cDegMinTenths a, b;
  ToDegMinTenths(&a, lat);
  ToDegMinTenths(&b, lon);
  page->SetTextItemF(kColumnLeft, item, row, colour, small, "%02d%02d.%01d%c/%03d%02d.%01d%c", a.degrees,
                     a.minutes, a.tenths, a.positive ? 'N' : 'S', b.degrees, b.minutes, b.tenths,
                     b.positive ? 'E' : 'W');
}

// Halves go up, below zero too: 1235 gives 1240, -15 gives -10 and -16 gives -20.
int RoundedElevation(int feet) { return static_cast<int>(std::floor(feet / 10.0 + 0.5)) * 10; }
