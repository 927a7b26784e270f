/*
 * Shows the alternate of the plan on display and lets it be replaced or removed. A typed airport
 * is first only the "other" alternate, held in otherIdent with its position; pressing the same key
 * again with an empty scratchpad makes it the alternate through MakeAlternate, and NoAlternate
 * takes the alternate away. The secondary plan is changed directly, the active one through the
 * temporary plans. Draw works out screenKind, which OnKey later uses to decide whether NO ALTN may
 * be selected, so every change ends in a Draw.
 */
#include "fmgs/pages/page_alternate.h"

#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {
constexpr double kExtraShown = 1.2;  // the EXTRA column shows this figure whatever the airports

cLatLon PositionOf(const cPlanAirport& a) { return cLatLon{a.airport.latitude, a.airport.longitude}; }
}  // namespace

cMCDUPage_Alternate::cMCDUPage_Alternate(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) {}

// Decides which pair of plans the whole page reads and changes. It dereferences fmgc, so callers
// test that first.
bool cMCDUPage_Alternate::SecondaryShown() const {
  return fmgc->planInUse && fmgc->planInUse->revMark == kRevSecondaryShown;
}

cFlightPlan* cMCDUPage_Alternate::MainPlan() const {
  return SecondaryShown() ? fmgc->secPlan() : fmgc->planInUse;
}

cFlightPlan* cMCDUPage_Alternate::AltnPlan() const {
  return SecondaryShown() ? fmgc->secAltnPlan() : fmgc->altnPlanInUse;
}

// The plan object can exist with no alternate in it; having its airports is what counts.
bool cMCDUPage_Alternate::AltnSet() const {
  const cFlightPlan* altn = AltnPlan();
  return altn && altn->HasAirports();
}

void cMCDUPage_Alternate::Activate(int argument) {
  if (fmgc) {
    std::lock_guard lock(fmgc->fpLock);
    // The history entry just above the current one is the page that was left to come back here. If
    // that is the duplicate-names page, the argument is the choice made there, counted from 1:
    // argument 2 takes At(1). A number outside the list keeps the previous airport.
    const int above = device->historyIndex + 1;
    const bool fromDupNames = above < kMcduHistorySize && device->history[above].page == kPageDuplicateName;
    if (fromDupNames) {
      const cList<cLookupCandidate>& list = device->candidates[0];
      if (argument >= 1 && argument <= list.Count()) {
        const cLookupCandidate c = *list.At(argument - 1);
        CopyText(otherIdent, sizeof otherIdent, c.name);
        otherLat = c.latitude;
        otherLon = c.longitude;
        isPlanAltn = AltnSet() && std::strcmp(AltnPlan()->destination->ident, otherIdent) == 0;
      }
    } else {
      // With nothing typed, the plan's own alternate is the one shown; a typed airport counts as
      // such only if its ident is the same.
      isPlanAltn =
          AltnSet() && (!otherIdent[0] || std::strcmp(AltnPlan()->destination->ident, otherIdent) == 0);
    }
  }
  Draw();
}

void cMCDUPage_Alternate::Draw() {
  if (!fmgc) return;
  std::lock_guard lock(fmgc->fpLock);
  const bool tmpy = !SecondaryShown() && fmgc->tmpyOpen;
  const int title = tmpy ? kMcduYellow : kMcduWhite;
  const cFlightPlan* main = MainPlan();
  const cFlightPlan* altn = AltnPlan();
  const bool altnSet = AltnSet();
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  SetTextItem(0, item++, 0, title, false, "  ALTERNATES");
  SetTextItem(13, item++, 0, title, true, "FOR");
  SetTextItem(17, item++, 0, kMcduGreen, false, main ? main->destination->ident : "");
  SetTextItem(0, item++, 1, kMcduWhite, true, "ALTN             CO RTE");
  SetTextItem(0, item++, 2, tmpy ? kMcduYellow : kMcduGreen, false,
              altnSet ? altn->destination->ident : "NONE");

  // -1: no alternate and nothing typed; 0: no alternate, one typed; 2: the airport shown is the
  // plan's alternate; 3: an alternate is set and isPlanAltn is off. Only 2 and 3 offer NO ALTN as
  // a selection.
  screenKind = !altnSet ? (otherIdent[0] ? 0 : -1) : (isPlanAltn ? 2 : 3);
  switch (screenKind) {
    case -1:
      SetTextItem(1, item++, 6, kMcduCyan, false, "[  ]");
      SetTextItem(1, item++, 8, kMcduGreen, false, "NO ALTN");
      break;
    case 0:
      SetTextItemF(0, item++, 6, kMcduCyan, false, "%c%s", '!', otherIdent);
      SetTextItem(1, item++, 8, kMcduGreen, false, "NO ALTN");
      break;
    case 2:
      SetTextItem(1, item++, 6, kMcduGreen, false, altn->destination->ident);
      SetTextItem(0, item++, 8, kMcduCyan, false, "!NO ALTN");
      break;
    default:
      // MakeAlternate leaves isPlanAltn off, so an alternate just made from the typed airport also
      // comes here. The idents are then equal and the arrow gives way to a space, as there is
      // nothing left to select.
      SetTextItemF(0, item++, 6, kMcduCyan, false, "%c%s",
                   std::strcmp(otherIdent, altn->destination->ident) != 0 ? '!' : ' ', otherIdent);
      SetTextItem(0, item++, 8, kMcduCyan, false, "!NO ALTN");
      break;
  }

  SetTextItem(0, item++, 3, kMcduWhite, true, "       TRK  EXTRA DIST");
  const cLatLon dest = main ? PositionOf(*main->destination) : cLatLon{};
  if (altnSet && altn->profileBuilt && main) {
    const cLatLon to = PositionOf(*altn->destination);
    // The cast drops the fraction: a course of 45.8 shows as 045, and 359.7 as 359, never 360.
    SetTextItemF(8, item++, 4, kMcduGreen, false, "%03d", static_cast<int>(InitialCourseDeg(dest, to)));
    SetTextItemF(14, item++, 4, kMcduGreen, false, "%.1f", kExtraShown);
    SetTextItemF(19, item++, 4, kMcduGreen, false, "%d", static_cast<int>(GreatCircleDistance(dest, to)));
  } else {
    SetTextItem(8, item++, 4, kMcduWhite, false, "---  --.-  ----");
  }
  SetTextItem(0, item++, 5, kMcduWhite, true, "       OTHER ALTN");
  if (otherIdent[0] && main) {
    const cLatLon other{otherLat, otherLon};
    SetTextItemF(8, item++, 6, kMcduGreen, true, "%03d", static_cast<int>(InitialCourseDeg(dest, other)));
    SetTextItemF(14, item++, 6, kMcduGreen, true, "%.1f", kExtraShown);
    // Worked out again on every draw until a distance has been entered, which then stands.
    if (!distEntered) {
      otherDist = TruncateToInt(GreatCircleDistance(dest, other));
      distValid = true;
    }
  } else {
    SetTextItem(8, item++, 6, kMcduWhite, false, "---  --.-");
  }
  if (!distValid)
    SetTextItem(19, item++, 6, kMcduCyan, false, "[  ] ");
  else
    SetTextItemF(19, item++, 6, kMcduGreen, !altnChanged && !distEntered, "%d", otherDist);
  SetTextItem(0, item++, 7, kMcduWhite, true, "          EXTRA");
  // At its column rather than behind eleven spaces, so that it leaves NO ALTN on the same row visible.
  SetTextItemF(11, item++, 8, kMcduGreen, true, "%.1f",
               main && main->perf ? static_cast<double>(main->perf->extraFuel.value) : 0.0);
  if (tmpy) {
    SetTextItem(0, item++, 11, kMcduYellow, true, " TMPY");
    SetTextItem(0, item++, 12, kMcduYellow, false, "<F-PLN");
  } else {
    SetTextItem(0, item++, 12, kMcduWhite, false, "<RETURN");
  }
  items[item].row = kMcduEndRow;
}

// The caller holds fpLock, since the plan's alternate is compared here. Clearing altnChanged opens
// the distance field again, which RebuildAltn had closed.
void cMCDUPage_Alternate::TakeOther(const char* name, double lat, double lon) {
  CopyText(otherIdent, sizeof otherIdent, name);
  otherLat = lat;
  otherLon = lon;
  isPlanAltn = AltnSet() && std::strcmp(AltnPlan()->destination->ident, otherIdent) == 0;
  // For the plan's own alternate an entered distance is dropped, so that the next Draw computes it
  // afresh.
  if (isPlanAltn) {
    distValid = distEntered = false;
    otherDist = 0;
  }
  altnChanged = false;
}

// Makes a two-airport plan from the main plan's destination to otherIdent. Clear has to come
// first, or it would wipe the origin just copied. The caller holds fpLock.
void cMCDUPage_Alternate::RebuildAltn(cFlightPlan* altn, const cFlightPlan* main) {
  altn->Clear();
  altn->origin->CopyFrom(*main->destination);
  {
    auto dbLock = fmgc->navDb.Lock();
    // AssignAirport is told only where to put the airport and takes the record just queried, so
    // one lock spans both calls.
    if (fmgc->navDb.QueryAirport("id='%s'", otherIdent)) altn->AssignAirport(altn->destination);
  }
  altn->DeleteWpt(0, false);
  altn->AddAirport(&altn->origin->airport, 0, kLegIF, kRoleOrigin);
  // The place is counted from the end once the origin is in: with three waypoints at this moment
  // the destination goes in at index 1. The steps around it cannot be reordered without shifting
  // these indexes.
  altn->AddAirport(&altn->destination->airport, altn->WptCount() - 2, kLegTF, kRoleDestination);
  altn->DeleteWpt(altn->WptCount() - 1, false);
  altnChanged = true;
}

// Both branches rebuild the alternate plan and then remove the end-of-alternate marker from the
// main one. The hook and the LNAV constraint update follow under the same lock, so they see the
// plans as changed here.
void cMCDUPage_Alternate::MakeAlternate() {
  cFlightPlan* exported = nullptr;
  {
    std::lock_guard lock(fmgc->fpLock);
    cFlightPlan* main = MainPlan();
    exported = main;
    if (SecondaryShown()) {
      RebuildAltn(fmgc->secAltnPlan(), main);
      cFlightPlan* sec = fmgc->secPlan();
      // The marker closes a plan that has no alternate, so it goes once there is one. NoAlternate
      // puts it back.
      if (sec->WptCount() > 0 && sec->WptAt(sec->WptCount() - 1)->role == kRoleEndOfAltn)
        sec->DeleteWpt(sec->WptCount() - 1, false);
      Draw();
      LogLine(g_fmgsLog, "DEP/ARR ALTN f2: %s/%s.\n", fmgc->secAltnPlan()->origin->ident,
              fmgc->secAltnPlan()->destination->ident);
    } else if (fmgc->altnRevState == cFMGC_Data::kAltnPlan ||
               fmgc->altnRevState == cFMGC_Data::kAltnTmpyPlan) {
      cFlightPlan* altn = fmgc->altnTmpyPlan();
      RebuildAltn(altn, main);
      altn->inUse = 1;
      // The main plan loses its marker, which is also a revision, so its temporary plan is opened
      // along with the alternate's.
      cFlightPlan* tmpy = rev_.OpenTemporary();
      if (tmpy->WptCount() > 0 && tmpy->WptAt(tmpy->WptCount() - 1)->role == kRoleEndOfAltn)
        tmpy->DeleteWpt(tmpy->WptCount() - 1, false);
      // Draw reaches the alternate through altnPlanInUse, so the switch has to come before it.
      fmgc->altnPlanInUse = altn;
      fmgc->altnRevState = cFMGC_Data::kAltnTmpyPlan;
      fmgc->altnTmpyOpen = 1;
      Draw();
      LogLine(g_fmgsLog, "DEP/ARR ALTN f1: %s/%s.\n", altn->origin->ident, altn->destination->ident);
    }
    if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, exported);
    if (cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr) lnav->WriteCstrLVars(false);
  }
}

// The reverse of MakeAlternate. For the active plan only the temporary alternate is cleared; the
// active alternate plan is not touched here.
void cMCDUPage_Alternate::NoAlternate() {
  std::lock_guard lock(fmgc->fpLock);
  if (SecondaryShown()) {
    fmgc->secAltnPlan()->Clear();
    cFlightPlan* sec = fmgc->secPlan();
    // Tested first so that a second press does not add a second marker; an empty plan gets its
    // marker at index 0.
    if (sec->WptCount() == 0 || sec->WptAt(sec->WptCount() - 1)->role != kRoleEndOfAltn)
      sec->NewMarkerWpt(sec->WptCount(), kRoleEndOfAltn);
    isPlanAltn = altnChanged = false;
  } else if (fmgc->altnRevState == cFMGC_Data::kAltnPlan || fmgc->altnRevState == cFMGC_Data::kAltnTmpyPlan) {
    cFlightPlan* tmpy = rev_.OpenTemporary();
    fmgc->altnTmpyPlan()->Clear();
    fmgc->altnRevState = cFMGC_Data::kAltnTmpyPlan;
    fmgc->altnPlanInUse = fmgc->altnTmpyPlan();
    fmgc->altnTmpyOpen = 1;
    isPlanAltn = altnChanged = false;
    if (tmpy->WptCount() == 0 || tmpy->WptAt(tmpy->WptCount() - 1)->role != kRoleEndOfAltn)
      tmpy->NewMarkerWpt(tmpy->WptCount(), kRoleEndOfAltn);
  }
  // otherIdent is kept, so a typed airport is offered again with its arrow (screenKind 0); without
  // one the brackets return (-1).
  Draw();
}

void cMCDUPage_Alternate::OnKey(int key, uint32_t flags) {
  const bool tmpy = fmgc && !SecondaryShown() && fmgc->tmpyOpen;
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  if (key == kKeyLsk1L + 2) {
    if (scratchpad[0]) {
      // Only the 8 asked for counts as a resolved entry; after any other answer the scratchpad
      // keeps the text for correction.
      if (ResolveWaypointEntry(this, 8) != 8) {
        device->ShowMessage(0, "NOT IN DATABASE");
        return;
      }
      const cList<cLookupCandidate>& list = device->candidates[0];
      // Several airports of one ident are left to the duplicate-names page, whose choice arrives
      // through Activate; a single match is taken at once.
      if (list.Count() > 1) {
        device->PushPage(kPageDuplicateName, 0);
      } else if (list.Count() == 1) {
        std::lock_guard lock(fmgc->fpLock);
        const cLookupCandidate c = *list.At(0);
        TakeOther(c.name, c.latitude, c.longitude);
      }
      scratchpad[0] = '\0';
      device->PushPage(kPageCoRteSelect, 5);
      // A push may have brought up another page, and this one must not draw over it.
      if (device->CurrentPageId() == kPageAlternate) Draw();
    } else if (*clrFlag || isPlanAltn || !otherIdent[0]) {
      device->ShowMessage(0, "NOT ALLOWED");
    } else {
      MakeAlternate();
    }
  } else if (key == kKeyLsk1L + 3) {
    // Reads the state of the last Draw, so the key works just when the arrow stood before NO ALTN.
    if (screenKind == 2 || screenKind == 3) NoAlternate();
  } else if (key == kKeyLsk1L + 5) {
    if (tmpy) {
      device->PushPage(kPageFPlanA, 0);
    } else {
      int dest = 0;
      {
        std::lock_guard lock(fmgc->fpLock);
        // The revision goes back to the main side before returning to the destination, which is a
        // waypoint of the main plan.
        fmgc->revOnAltn = 0;
        const cFlightPlan* main = MainPlan();
        dest = main ? main->IndexOfDestination() : 0;
      }
      device->Return(dest);
    }
  } else if (key == kKeyLsk1R + 2) {
    // A distance belongs to a typed airport that has not yet been made the alternate; RebuildAltn
    // sets altnChanged and closes the field.
    if (scratchpad[0] && otherIdent[0] && !altnChanged) {
      double nm = 0.0;
      if (ParseDistance(this, &nm, false)) {
        otherDist = TruncateToInt(nm);
        // An entry of 0.6 truncates to 0 and brings the brackets back. distEntered is set all the
        // same, so Draw does not fill in the computed distance.
        distValid = otherDist != 0;
        distEntered = true;
        scratchpad[0] = '\0';
        Draw();
      }
    } else {
      device->ShowMessage(0, "NOT ALLOWED");
    }
  }
}
