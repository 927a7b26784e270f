/*
 * Lets the pilot define a navaid field by field in work, and shows the ones already stored. OnKey
 * parses the scratchpad into work, Draw offers the fields the chosen class calls for, and Complete
 * decides whether the STORE key is accepted. Linking to a runway not known yet takes two pages:
 * NEW RUNWAY is pushed, stores the runway and returns its slot plus 1, and Activate then stores
 * the navaid with that link. In runway-ILS mode the roles are swapped: this page was pushed by NEW
 * RUNWAY and stores first.
 */
#include "fmgs/pages/page_stored_navaids.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/pages/page_duplicate_names.h"
#include "fmgs/pages/page_stored_runways.h"

namespace {

constexpr int kNavaidSlots = cStoredData::kNavaidSlots;
// Lies outside the slot arguments 1 to 10 that Activate also receives, so the two cannot be
// confused.
constexpr int kRunwayIlsArgument = 100;

bool VorLike(int c) { return c == kNavaidVor || c == kNavaidVorDme || c == kNavaidVorTac; }
bool WithMerit(int c) { return VorLike(c) || c == kNavaidDme; }
bool IlsClass(int c) { return c == kNavaidIls || c == kNavaidIlsDme; }
// A localizer has a course but is not an ILS class, so it gets neither the runway nor the category
// field.
bool WithCourse(int c) { return c == kNavaidLoc || IlsClass(c); }

// The range a figure of merit stands for on the page (NM).
int MeritRange(int merit) {
  static constexpr int kRange[4] = {40, 70, 130, 250};
  // A figure outside 0 to 3 gives 0 instead of reading past the table. Figure 2, which Store fills
  // in for a blank field, gives 130 NM.
  return merit >= 0 && merit <= 3 ? kRange[merit] : 0;
}

}  // namespace

// ---- NEW NAVAID ----

// Fields: 0 ident, 1 class, 2 position, 3 frequency, 4 elevation, 5 declination, 6 runway, 7 course.
bool cMCDUPage_NewNavaid::Has(int field) const {
  // Each test is against the field's unset value, so a legitimate zero counts as entered:
  // declination 0 and course 0 are set, -1000 is not. The class entry in OnKey writes these same
  // unset values, and the two must stay in step.
  switch (field) {
    case 0:
      return work.ident[0] != '\0';
    case 1:
      return work.navaidClass >= 0;
    case 2:
      return work.latitude > -1000.0;
    case 3:
      return work.frequency > 0.0;
    case 4:
      return work.elevation != -1000;
    case 5:
      return work.declination != -1000;
    case 6:
      return work.runwayLink != 0;
    case 7:
      return work.course != -1000;
    default:
      return false;
  }
}

bool cMCDUPage_NewNavaid::Complete() const {
  // What is required grows with the class. An NDB needs ident, class, position and frequency; a
  // VOR adds the declination, a DME the elevation, and a VOR/DME both. A localizer needs elevation
  // and course, an ILS those two and the runway. Figure of merit and category are not asked for,
  // because Store has defaults for them.
  const int c = work.navaidClass;
  if (!Has(0) || !Has(1) || !Has(2) || !Has(3)) return false;
  if (c != kNavaidVor && c != kNavaidNdb && !Has(4)) return false;
  if (VorLike(c) && !runwayIls && !Has(5)) return false;
  if ((IlsClass(c) || runwayIls) && !Has(6)) return false;
  return !WithCourse(c) || Has(7);
}

void cMCDUPage_NewNavaid::Activate(int argument) {
  // The history entry above the current one still names the page just left, which tells an answer
  // from DUPLICATE NAMES apart from other arguments that happen to be equally small numbers.
  const int above = device->historyIndex + 1;
  const bool fromDuplicates = above < kMcduHistorySize && device->history[above].page == kPageDuplicateName;
  if (fromDuplicates && runwayCandidates.Count() > 0) {
    const cList<cLookupCandidate>& answered = device->candidates[0];
    if (IsDuplicateNamesAnswer(this, argument) && argument <= answered.Count()) {
      const int32_t key = answered.At(argument - 1)->key;
      // Only a stored runway can be linked: a database runway has no key of its own.
      if (key < 0)
        work.runwayLink = key;
      else
        device->ShowMessage(0, "NOT ALLOWED");
    }
    // Cleared even when no candidate was chosen, so that a later activation is not mistaken for
    // the answer to this question. The rest of work is kept.
    runwayCandidates.Clear();
    Draw();
    return;
  }
  // Runway-ILS mode starts from a blank navaid and takes the ident that NEW RUNWAY left in the
  // scratchpad.
  if (argument == kRunwayIlsArgument) {
    work = cStoredNavaid{};
    runwayIls = true;
    char ident[25];
    if (CheckNavaidIdent(this, ident)) {
      CopyText(work.ident, sizeof work.ident, ident);
      scratchpad[0] = '\0';
    }
    if (fmgc) {
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      // The runway is stored after this navaid, so the link is the key of the slot the runway is
      // going to get. It relies on that slot still being the free one when NEW RUNWAY stores.
      work.runwayLink = cStoredData::RunwayKey(fmgc->stored.FreeRunwaySlot());
    }
  } else if (argument >= 1 && argument <= cStoredData::kRunwaySlots) {
    // NEW RUNWAY stored the runway this ILS serves: the navaid follows, linked to it.
    work.runwayLink = cStoredData::RunwayKey(argument - 1);
    Store();
    return;
  } else if (runwayCandidates.Count() > 0) {
    // A question was pending but the return is not from DUPLICATE NAMES: the candidates go, the
    // fields entered so far stay.
    runwayCandidates.Clear();
  } else {
    work = cStoredNavaid{};
    runwayIls = false;
  }
  // Checked before the page is drawn, so that the pilot does not fill in a navaid that has no
  // slot. Store checks again, as the list can fill up in the meantime.
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    if (fmgc->stored.FreeNavaidSlot() >= kNavaidSlots) {
      device->ShowMessage(0, "LIST OF 20 IN USE");
      device->Return(0);
      return;
    }
  }
  Draw();
}

void cMCDUPage_NewNavaid::Draw() {
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  const int c = work.navaidClass;
  // Green marks values fixed by NEW RUNWAY in runway-ILS mode, where OnKey refuses a new ident and
  // runway; cyan marks values that can be entered.
  const int value = runwayIls ? kMcduGreen : kMcduCyan;
  int item = 1;
  auto label = [&](int column, int row, const char* text) {
    SetTextItem(column, item++, row, kMcduWhite, true, text);
  };
  auto boxes = [&](int column, int row, const char* text) {
    SetTextItem(column, item++, row, kMcduAmber, false, text);
  };
  SetTextItem(7, item++, 0, kMcduWhite, false, "NEW NAVAID");
  label(0, 1, "IDENT");
  if (Has(0))
    SetTextItem(kColumnLeft, item++, 2, value, false, work.ident);
  else
    boxes(0, 2, "\\\\\\\\");
  label(0, 3, "CLASS");
  if (Has(1))
    SetTextItem(kColumnLeft, item++, 4, kMcduCyan, false, NavaidClassName(c));
  else
    boxes(0, 4, "\\\\\\\\\\\\");
  label(0, 5, "  LAT / LON");
  if (Has(2))
    PutLatLon(this, item++, 6, kMcduCyan, false, work.latitude, work.longitude);
  else
    boxes(0, 6, "\\\\\\\\.\\/\\\\\\\\\\.\\");
  if (Has(1) || runwayIls) {
    label(0, 7, " FREQ");
    if (Has(3))
      SetTextItemF(kColumnLeft, item++, 8, kMcduCyan, false, c == kNavaidNdb ? "%.1lf" : "%.2lf",
                   work.frequency);
    else
      boxes(0, 8, "\\\\\\.\\\\");
  }
  if ((Has(1) && c != kNavaidVor && c != kNavaidNdb) || runwayIls) {
    label(0, 9, " ELEV");
    if (Has(4))
      SetTextItemF(kColumnLeft, item++, 10, kMcduCyan, false, "%d", RoundedElevation(work.elevation));
    else
      boxes(0, 10, "\\\\\\\\");
  }
  // An optional field shows brackets, not amber boxes, since a blank one does not hold back STORE.
  if (WithMerit(c)) {
    label(0, 11, " FIG OF MERIT");
    if (work.figureOfMerit >= 0)
      SetTextItemF(kColumnLeft, item++, 12, kMcduCyan, false, "%d (%dNM)", work.figureOfMerit,
                   MeritRange(work.figureOfMerit));
    else
      SetTextItem(0, item++, 12, kMcduCyan, false, "[]");
  }
  if (VorLike(c) && !runwayIls) {
    label(kColumnRight, 1, "STATION DEC ");
    if (Has(5))
      SetTextItemF(kColumnRight, item++, 2, kMcduCyan, false, "%02d%c", std::abs(work.declination),
                   work.declination > 0 ? 'E' : 'W');
    else
      boxes(kColumnRight, 2, "\\\\\\");
  }
  if (IlsClass(c) || runwayIls) {
    label(kColumnRight, 1, "RWY IDENT ");
    // Turns a runway key back into its slot: -41 is slot 0 and -43 is slot 2. An unset link of 0
    // gives -41, which the range test rejects.
    const int slot = -41 - work.runwayLink;
    const bool stored = fmgc && slot >= 0 && slot < fmgc->stored.runwayCount;
    // In runway-ILS mode the runway is still being defined on NEW RUNWAY.
    const auto* newRunway = static_cast<const cMCDUPage_NewRunway*>(device->Page(kPageNewRunway));
    if (runwayIls && newRunway && newRunway->work.name[0])
      SetTextItem(kColumnRight, item++, 2, value, false, newRunway->work.name);
    else if (stored)
      SetTextItem(kColumnRight, item++, 2, value, false, fmgc->stored.runways[slot].name);
    else if (Has(6))
      SetTextItem(kColumnRight, item++, 2, value, false, "NEW");
    else
      boxes(kColumnRight, 2, "\\\\\\\\\\\\\\");
    label(kColumnRight, 3, "CATEGORY ");
    if (work.category >= 0)
      SetTextItemF(kColumnRight, item++, 4, kMcduCyan, false, "%d", work.category);
    else
      SetTextItem(kColumnRight, item++, 4, kMcduCyan, false, "[]");
  }
  if (WithCourse(c) || runwayIls) {
    label(kColumnRight, 5, "COURSE ");
    if (Has(7))
      SetTextItemF(kColumnRight, item++, 6, kMcduCyan, false, "%03d'", work.course);
    else
      boxes(kColumnRight, 6, "\\\\\\");
  }
  SetTextItem(17, item++, 10, kMcduWhite, false, "RETURN>");
  if (Complete()) SetTextItem(18, item++, 12, kMcduAmber, false, "STORE#");
  items[item].row = kMcduEndRow;
}

void cMCDUPage_NewNavaid::Store() {
  // Starts as "full", so that without fmgc the page reports failure and does not claim a slot.
  int slot = kNavaidSlots;
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    slot = fmgc->stored.FreeNavaidSlot();
    if (slot < kNavaidSlots) {
      if (work.figureOfMerit < 0) work.figureOfMerit = 2;
      if (work.category < 0) work.category = 0;
      fmgc->stored.SetNavaid(slot, work);
    }
  }
  // Emptied after SetNavaid has used it and before Return, so the next definition starts blank.
  // This also happens when the store was full.
  work = cStoredNavaid{};
  runwayIls = false;
  if (slot >= kNavaidSlots) {
    device->ShowMessage(0, "LIST OF 20 IN USE");
    device->Return(0);
    return;
  }
  // Plus 1 keeps slot 0 apart from the 0 that means nothing was stored. STORED NAVAID shows the
  // entry with this number; NEW RUNWAY makes its ILS link from it.
  device->Return(slot + 1);
}

void cMCDUPage_NewNavaid::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  // CLR counts with an empty scratchpad. On LSK1L it then wipes the whole navaid, not just the
  // ident.
  const bool clr = *clrFlag != 0 && scratchpad[0] == '\0';
  const int c = work.navaidClass;
  if (key == kKeyLsk1R + 4) {
    device->Return(0);
    return;
  }
  if (key == kKeyLsk1R + 5) {
    // Tested here as well as in Draw, because the key can be pressed while the prompt is absent.
    if (Complete())
      Store();
    else
      device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  if (key == kKeyLsk1L && clr && !runwayIls) {
    work = cStoredNavaid{};
    *clrFlag = 0;
    Draw();
    return;
  }
  if (key > kKeyLsk1R + 5 || scratchpad[0] == '\0') return;
  // allowed is false when the field does not apply to the class; taken is true when a value was
  // accepted. The scratchpad is emptied for an accepted value, so a refused entry can still be
  // corrected.
  bool allowed = true;
  bool taken = false;
  switch (key) {
    case kKeyLsk1L: {
      char ident[25];
      allowed = !runwayIls;
      if (allowed && CheckNavaidIdent(this, ident)) {
        CopyText(work.ident, sizeof work.ident, ident);
        taken = true;
      }
      break;
    }
    case kKeyLsk1L + 1: {
      int cls = -1;
      if (!ParseNavaidClass(this, &cls)) return;
      // In runway-ILS mode the class must be one of the two ILS classes; otherwise ILS with DME is
      // the one class refused.
      allowed = runwayIls ? IlsClass(cls) : cls != kNavaidIlsDme;
      if (allowed) {
        work.navaidClass = cls;
        // A new class invalidates what was entered for the old one, so those fields go back to
        // unset while ident and position stay. In runway-ILS mode the course and the link made on
        // activation survive.
        work.frequency = -1.0;
        work.elevation = -1000;
        work.category = -1;
        work.figureOfMerit = -1;
        work.declination = -1000;
        if (!runwayIls) {
          work.course = -1000;
          work.runwayLink = 0;
        }
        taken = true;
      }
      break;
    }
    case kKeyLsk1L + 2: {
      double lat = 0.0, lon = 0.0;
      if (!ParseLatLonEntry(this, &lat, &lon)) return;
      work.latitude = lat;
      work.longitude = lon;
      taken = true;
      break;
    }
    case kKeyLsk1L + 3:
      allowed = c >= 0;
      if (allowed) taken = ParseFrequency(this, &work.frequency, c == kNavaidNdb);
      break;
    case kKeyLsk1L + 4:
      allowed = (c >= 0 || runwayIls) && c != kNavaidVor && c != kNavaidNdb;
      if (allowed) taken = ParseNavaidElevation(this, &work.elevation);
      break;
    case kKeyLsk1L + 5:
      allowed = WithMerit(c);
      if (allowed) taken = ParseFigureOfMerit(this, &work.figureOfMerit);
      break;
    case kKeyLsk1R:
      // The same key holds the station declination for the VOR classes and the runway for an ILS.
      if (VorLike(c) && !runwayIls) {
        taken = ParseStationDec(this, &work.declination);
      } else if (IlsClass(c) && !runwayIls) {
        char runway[25] = {};
        if (!ParseRunwayId(this, runway)) return;
        // When nothing is found the scratchpad is left filled, because NEW RUNWAY takes the
        // runway's name from it.
        if (!FindIdentCandidates(runway, &runwayCandidates, cNavDatabase::kMaskRunways, this)) {
          // A runway not known yet is defined on NEW RUNWAY first.
          if (!device->PushPage(kPageNewRunway, kRunwayIlsArgument))
            device->ShowMessage(0, "NOT IN DATABASE");
          return;
        }
        scratchpad[0] = '\0';
        if (runwayCandidates.Count() == 1) {
          const int32_t linked = runwayCandidates.At(0)->key;
          runwayCandidates.Clear();
          if (linked >= 0) {
            device->ShowMessage(0, "NOT ALLOWED");
            return;
          }
          work.runwayLink = linked;
          Draw();
          return;
        }
        // runwayCandidates stays filled while the question is open; Activate uses that to
        // recognise the answer.
        AskDuplicateNames(device, runwayCandidates);
        return;
      } else {
        allowed = false;
      }
      break;
    case kKeyLsk1R + 1:
      allowed = IlsClass(c) || runwayIls;
      // The category goes through the figure-of-merit parser, so both fields accept the same
      // input.
      if (allowed) taken = ParseFigureOfMerit(this, &work.category);
      break;
    case kKeyLsk1R + 2:
      allowed = WithCourse(c) || runwayIls;
      if (allowed) taken = ParseCourse(this, &work.course);
      break;
    default:
      return;
  }
  if (!allowed) {
    device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  if (!taken) return;
  scratchpad[0] = '\0';
  Draw();
}

// ---- STORED NAVAID ----

cMCDUPage_StoredNavaids::cMCDUPage_StoredNavaids(cMCDU_Device* device)
    : cMCDUPage_StoredList(device, {&cStoredData::navaidCount, &cStoredData::DeleteNavaid, kPageNewNavaid,
                                    true, "STORED NAVAID", 5, "NAVAID>"}) {}

// Called by Draw with fpLock held and an index already brought into range, so neither is repeated
// here.
int cMCDUPage_StoredNavaids::DrawEntry(const cStoredData& store, int index, int item) {
  const cStoredNavaid& n = store.navaids[index];
  SetTextItem(0, item++, 1, kMcduWhite, true, "IDENT");
  SetTextItem(kColumnLeft, item++, 2, kMcduGreen, false, n.ident);
  SetTextItem(0, item++, 3, kMcduWhite, true, "CLASS");
  SetTextItem(kColumnLeft, item++, 4, kMcduGreen, false, NavaidClassName(n.navaidClass));
  SetTextItem(0, item++, 5, kMcduWhite, true, "  LAT / LON");
  PutLatLon(this, item++, 6, kMcduGreen, false, n.latitude, n.longitude);
  SetTextItem(0, item++, 7, kMcduWhite, true, " FREQ");
  SetTextItemF(kColumnLeft, item++, 8, kMcduGreen, false, "%.1lf", n.frequency);
  return item;
}
