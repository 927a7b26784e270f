/*
 * Looks runways up by identifier, and lets the pilot define and browse runways of his own. A
 * lookup with several matches waits in found while DUPLICATE NAMES is open, and one with none
 * hands the entry to NEW RUNWAY. NEW RUNWAY gathers the fields in work and stores them, with an
 * ILS as an optional link. When runway and ILS are both new, the page pushed second stores first,
 * linked to the slot the other half will get; it returns its own slot plus 1, and the page below
 * completes the pair.
 */
#include "fmgs/pages/page_stored_runways.h"

#include <cmath>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/pages/page_duplicate_names.h"
#include "fmgs/pages/page_stored_navaids.h"

namespace {

constexpr int kRunwaySlots = cStoredData::kRunwaySlots;

// The page directly above the current history entry (the one a return comes from); -1 for none.
int PageAbove(const cMCDU_Device* device) {
  // Returning leaves the entry above in the history, so it still names the page just left. At the
  // top of the history there is no such entry, and -1 matches no page.
  const int above = device->historyIndex + 1;
  return above < kMcduHistorySize ? device->history[above].page : -1;
}

}  // namespace

// ---- RUNWAY ----

void cMCDUPage_RunwayLookup::Show(const cLookupCandidate& candidate) {
  // Reset first, so that each early return below leaves the page with empty boxes instead of the
  // previous runway.
  showing = false;
  if (!fmgc) return;
  if (candidate.key < 0) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    // Stored runways have keys from -41 downwards: -41 is slot 0 and -50 is slot 9. The range test
    // covers a list that has shrunk since the candidate was found.
    const int slot = -41 - candidate.key;
    if (slot < 0 || slot >= fmgc->stored.runwayCount) return;
    StoredRunwayToView(&runway, fmgc->stored.runways[slot], &fmgc->navDb, &fmgc->stored);
    showing = true;
    return;
  }
  // A database runway has no key: its record is found again by name.
  bool found = false;
  {
    auto lock = fmgc->navDb.Lock();
    found = fmgc->navDb.QueryRunway("id='%s'", candidate.name);
  }
  showing = found && TakeRunwayResult(this, &runway);
}

void cMCDUPage_RunwayLookup::Activate(int argument) {
  showing = false;
  const cList<cLookupCandidate>& answered = device->candidates[0];
  // The answer counts from 1 and indexes the list held by the device. A non-empty found shows that
  // this page asked the question; without it the page opens blank.
  if (IsDuplicateNamesAnswer(this, argument) && argument <= answered.Count() && found.Count() > 0)
    Show(*answered.At(argument - 1));
  found.Clear();
  Draw();
}

void cMCDUPage_RunwayLookup::Draw() {
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int item = 1;
  SetTextItem(9, item++, 0, kMcduWhite, false, "RUNWAY");
  SetTextItem(0, item++, 1, kMcduWhite, true, " IDENT");
  if (!showing) {
    SetTextItem(0, item++, 2, kMcduAmber, false, "\\\\\\\\\\\\\\");
    items[item].row = kMcduEndRow;
    return;
  }
  SetTextItem(kColumnLeft, item++, 2, kMcduCyan, false, runway.name);
  SetTextItem(0, item++, 3, kMcduWhite, true, "  LAT / LON");
  PutLatLon(this, item++, 4, kMcduGreen, false, runway.latitude, runway.longitude);
  SetTextItem(0, item++, 7, kMcduWhite, true, " LENGTH");
  SetTextItemF(kColumnLeft, item++, 8, kMcduGreen, false, "%dFT", runway.length);
  SetTextItem(0, item++, 9, kMcduWhite, true, " ELV");
  SetTextItemF(kColumnLeft, item++, 10, kMcduGreen, false, "%d", runway.elevation);
  SetTextItem(0, item++, 11, kMcduWhite, true, " CRS");
  SetTextItemF(kColumnLeft, item++, 12, kMcduGreen, false, "%d", runway.course);
  SetTextItem(14, item++, 1, kMcduWhite, true, "ILS IDENT ");
  SetTextItem(21, item++, 2, kMcduGreen, false, "---");
  items[item].row = kMcduEndRow;
}

void cMCDUPage_RunwayLookup::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (key != kKeyLsk1L || scratchpad[0] == '\0') return;
  char ident[25];
  if (!ParseRunwayId(this, ident)) return;
  // The push alone is not enough to pass the key on: NEW RUNWAY returns at once when all slots are
  // in use, and the key would then reach another page. The scratchpad is left filled, as NEW
  // RUNWAY reads the name from it.
  if (!FindIdentCandidates(ident, &found, cNavDatabase::kMaskRunways, this)) {
    // Not known: the entry becomes the name of a new runway.
    if (device->PushPage(kPageNewRunway, 0) && device->CurrentPageId() == kPageNewRunway)
      device->CurrentPage()->OnKey(kKeyLsk1L, flags);
    return;
  }
  scratchpad[0] = '\0';
  if (found.Count() == 1) {
    Show(*found.At(0));
    found.Clear();
    Draw();
    return;
  }
  // found is kept until Activate receives the answer.
  AskDuplicateNames(device, found);
}

// ---- NEW RUNWAY ----

bool cMCDUPage_NewRunway::Complete() const {
  // Each limit separates an entered value from an unset one; course 0 and elevations below zero
  // count as entered. The ILS is not tested, since a runway can be stored without one.
  return work.name[0] != '\0' && work.latitude > -200.0 && work.length >= 1 && work.elevation >= -9999 &&
         work.course >= 0;
}

void cMCDUPage_NewRunway::IlsIdent(char* out, int size) {
  // Emptied first, so that the caller gets an empty string when there is no link or the navaid
  // cannot be found.
  out[0] = '\0';
  if (work.ilsKey == 0) return;
  // In linked mode the key names a slot that is not filled yet, so looking it up could not give
  // this navaid.
  if (navaidLinked) {
    // The navaid is still being defined on NEW NAVAID.
    if (auto* page = static_cast<cMCDUPage_NewNavaid*>(device->Page(kPageNewNavaid)))
      CopyText(out, size, page->work.ident);
    return;
  }
  cNavNavaid navaid;
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    if (GetNavaidByKey(work.ilsKey, this, &navaid)) CopyText(out, size, navaid.ident);
  }
}

void cMCDUPage_NewRunway::Activate(int argument) {
  // Needed because both DUPLICATE NAMES and NEW NAVAID return small numbers: 3 is the third
  // candidate from one and navaid slot 2 from the other.
  const int from = PageAbove(device);
  if (from == kPageDuplicateName && ilsCandidates.Count() > 0) {
    const cList<cLookupCandidate>& answered = device->candidates[0];
    if (IsDuplicateNamesAnswer(this, argument) && argument <= answered.Count())
      work.ilsKey = answered.At(argument - 1)->key;
    // Cleared with or without a valid answer, so the next activation is not taken for a second
    // one. The runway's other fields are kept.
    ilsCandidates.Clear();
    Draw();
    return;
  }
  if (argument == kNavaidLinkedArgument) {
    // NEW NAVAID opened this page for a runway it could not find: start blank, but take the name
    // still standing in the scratchpad.
    work = cStoredRunway{};
    navaidLinked = true;
    char name[25];
    if (scratchpad[0] != '\0' && ParseRunwayId(this, name)) {
      CopyText(work.name, sizeof work.name, name);
      scratchpad[0] = '\0';
    }
    if (fmgc) {
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      // The navaid is stored after this runway, so the link is made to the slot it is going to
      // get. NEW NAVAID must find that same slot free when it stores.
      work.ilsKey = cStoredData::NavaidKey(fmgc->stored.FreeNavaidSlot());
    }
    // The course already entered for the ILS serves for the runway too. An unset one, -1000 there,
    // becomes -1, the value this page treats as missing.
    if (auto* page = static_cast<cMCDUPage_NewNavaid*>(device->Page(kPageNewNavaid)))
      work.course = page->work.course >= 0 ? page->work.course : -1;
  } else if (from == kPageNewNavaid && argument >= 1 && argument <= cStoredData::kNavaidSlots) {
    // NEW NAVAID stored this runway's ILS: the runway follows, linked to it.
    work.ilsKey = cStoredData::NavaidKey(argument - 1);
    // Nothing is left to enter, because the ILS field accepts input after all the others are
    // complete. Store also leaves the page, so there is no Draw.
    Store();
    return;
  } else if (ilsCandidates.Count() > 0) {
    ilsCandidates.Clear();
  } else {
    // An activation that none of the cases above claims starts a new runway and ends linked mode.
    work = cStoredRunway{};
    navaidLinked = false;
  }
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    // Refuses before any field is entered. Store repeats the test, since the last slot can be
    // taken while the page is open.
    if (fmgc->stored.FreeRunwaySlot() >= kRunwaySlots) {
      device->ShowMessage(0, "LIST OF 10 IN USE");
      device->Return(0);
      return;
    }
  }
  Draw();
}

void cMCDUPage_NewRunway::Draw() {
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  // In linked mode name and ILS were settled by NEW NAVAID and cannot be changed here, which green
  // shows.
  const int linkedColour = navaidLinked ? kMcduGreen : kMcduCyan;
  int item = 1;
  auto label = [&](int column, int row, const char* text) {
    SetTextItem(column, item++, row, kMcduWhite, true, text);
  };
  auto boxes = [&](int row, const char* text) { SetTextItem(0, item++, row, kMcduAmber, false, text); };
  SetTextItem(7, item++, 0, kMcduWhite, false, "NEW RUNWAY");
  label(0, 1, " IDENT");
  if (work.name[0])
    SetTextItem(kColumnLeft, item++, 2, linkedColour, false, work.name);
  else
    boxes(2, "\\\\\\\\\\\\\\");
  label(0, 3, "  LAT / LON");
  if (work.latitude > -200.0)
    PutLatLon(this, item++, 4, kMcduCyan, false, work.latitude, work.longitude);
  else
    boxes(4, "\\\\\\\\.\\/\\\\\\\\\\.\\");
  label(0, 7, " LENGTH");
  if (work.length >= 1)
    SetTextItemF(kColumnLeft, item++, 8, kMcduCyan, false, "%dFT", work.length);
  else
    boxes(8, "\\\\\\\\\\");
  label(0, 9, " ELV");
  if (work.elevation >= -9999)
    SetTextItemF(kColumnLeft, item++, 10, kMcduCyan, false, "%d", RoundedElevation(work.elevation));
  else
    boxes(10, "\\\\\\\\");
  label(0, 11, " CRS");
  if (work.course >= 0)
    SetTextItemF(kColumnLeft, item++, 12, kMcduCyan, false, "%03d'", work.course);
  else
    boxes(12, "\\\\\\");
  // The field stays hidden until an ILS can be entered, or, in linked mode, until there is one to
  // show.
  if (Complete() || navaidLinked) {
    label(kColumnRight, 1, "ILS IDENT ");
    char ident[16];
    IlsIdent(ident, sizeof ident);
    if (ident[0])
      SetTextItem(kColumnRight, item++, 2, linkedColour, false, ident);
    else
      SetTextItem(kColumnRight, item++, 2, kMcduCyan, false, "[]");
  }
  SetTextItem(17, item++, 10, kMcduWhite, false, "RETURN>");
  if (Complete()) SetTextItem(18, item++, 12, kMcduAmber, false, "STORE#");
  items[item].row = kMcduEndRow;
}

void cMCDUPage_NewRunway::Store() {
  // Keeps the value for "full" when fmgc is missing, so the failure path below is taken.
  int slot = kRunwaySlots;
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    slot = fmgc->stored.FreeRunwaySlot();
    if (slot < kRunwaySlots) fmgc->stored.SetRunway(slot, work);
  }
  work = cStoredRunway{};
  navaidLinked = false;
  if (slot >= kRunwaySlots) {
    device->ShowMessage(0, "LIST OF 10 IN USE");
    device->Return(0);
    return;
  }
  // Slot 0 is returned as 1, since 0 means nothing was stored. NEW NAVAID turns the number back
  // into the runway's key.
  device->Return(slot + 1);
}

void cMCDUPage_NewRunway::EnterIls() {
  char ident[25];
  if (!CheckIdent(nullptr, this, ident, 1, 4, kIdentForbidden)) return;
  if (!FindIdentCandidates(ident, &ilsCandidates, cNavDatabase::kMaskNavaids, this)) {
    // An ILS not known yet is defined on NEW NAVAID first; the ident stays in the scratchpad for it.
    if (!device->PushPage(kPageNewNavaid, kNavaidLinkedArgument)) device->ShowMessage(0, "NOT IN DATABASE");
    return;
  }
  scratchpad[0] = '\0';
  // A single match is settled here without a question. A key of 0 or more is refused, so the link
  // made here is to one of the pilot's stored navaids.
  if (ilsCandidates.Count() == 1) {
    const int32_t key = ilsCandidates.At(0)->key;
    ilsCandidates.Clear();
    if (key >= 0) {
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    }
    work.ilsKey = key;
    Draw();
    return;
  }
  AskDuplicateNames(device, ilsCandidates);
}

void cMCDUPage_NewRunway::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (key == kKeyLsk1R + 4) {
    device->Return(0);
    return;
  }
  if (key == kKeyLsk1R + 5) {
    if (Complete())
      Store();
    else
      device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  // Every key below this point enters a value, so an empty scratchpad ends the handling.
  if (scratchpad[0] == '\0') return;
  bool taken = false;
  switch (key) {
    case kKeyLsk1L: {
      if (navaidLinked) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      char name[25];
      if (ParseRunwayId(this, name)) {
        CopyText(work.name, sizeof work.name, name);
        taken = true;
      }
      break;
    }
    case kKeyLsk1L + 1: {
      double lat = 0.0, lon = 0.0;
      // Latitude and longitude are written together or not at all, so a half-accepted position
      // cannot arise.
      if (!ParseLatLonEntry(this, &lat, &lon)) return;
      work.latitude = lat;
      work.longitude = lon;
      taken = true;
      break;
    }
    case kKeyLsk1L + 3:
      taken = ParseRunwayLength(this, &work.length);
      break;
    case kKeyLsk1L + 4:
      taken = ParseRunwayElevation(this, &work.elevation);
      break;
    case kKeyLsk1L + 5:
      taken = ParseCourse(this, &work.course);
      break;
    case kKeyLsk1R:
      // All other fields must be in place first, because a new ILS comes back through Activate,
      // which stores the runway at once. In linked mode the ILS is already fixed.
      if (!Complete() || navaidLinked) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      EnterIls();
      return;
    default:
      return;
  }
  // A refused value stays in the scratchpad for correction, and the page needs no redraw.
  if (!taken) return;
  scratchpad[0] = '\0';
  Draw();
}

// ---- STORED RUNWAYS ----

cMCDUPage_StoredRunways::cMCDUPage_StoredRunways(cMCDU_Device* device)
    : cMCDUPage_StoredList(device, {&cStoredData::runwayCount, &cStoredData::DeleteRunway, kPageNewRunway,
                                    false, "STORED RUNWAYS", 4, "RUNWAY>"}) {}

// Runs with fpLock held by Draw, which is why the navaid lookup below takes no lock, unlike the
// one in IlsIdent.
int cMCDUPage_StoredRunways::DrawEntry(const cStoredData& store, int index, int item) {
  const cStoredRunway& r = store.runways[index];
  SetTextItem(0, item++, 1, kMcduWhite, true, " IDENT");
  SetTextItem(kColumnLeft, item++, 2, kMcduGreen, false, r.name);
  SetTextItem(0, item++, 3, kMcduWhite, true, "  LAT / LON");
  PutLatLon(this, item++, 4, kMcduGreen, false, r.latitude, r.longitude);
  SetTextItem(0, item++, 7, kMcduWhite, true, " LENGTH");
  SetTextItemF(kColumnLeft, item++, 8, kMcduGreen, false, "%dFT", r.length);
  SetTextItem(0, item++, 9, kMcduWhite, true, " ELV");
  SetTextItemF(kColumnLeft, item++, 10, kMcduGreen, false, "%d", RoundedElevation(r.elevation));
  SetTextItem(0, item++, 11, kMcduWhite, true, " CRS");
  SetTextItemF(kColumnLeft, item++, 12, kMcduGreen, false, "%03d'", r.course);
  cNavNavaid ils;
  // The ILS items are left out when there is no link or it finds no navaid. The returned item
  // number then comes out two lower, and Draw carries on from there without a gap.
  if (r.ilsKey != 0 && GetNavaidByKey(r.ilsKey, this, &ils)) {
    SetTextItem(kColumnRight, item++, 1, kMcduWhite, true, "ILS IDENT ");
    SetTextItem(kColumnRight, item++, 2, kMcduGreen, false, ils.ident);
  }
  return item;
}
