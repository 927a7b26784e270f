/*
 * Offers the revisions possible at one waypoint or at the present position, and either makes them
 * or opens the page that does. Activate() fixes the waypoint by index and id; Draw() decides which
 * prompts apply and leaves flags that OnKey() obeys, so a draw has to precede the keys. A new
 * destination can span several page visits: NewDest() resolves the entry, CompleteEntry() may push
 * the duplicate-name or new-waypoint page, and Activate() resumes when that page returns. Edits go
 * to a temporary, or straight to the secondary plan while that is shown.
 */
#include "fmgs/pages/page_lat_rev.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_fpln_a.h"
#include "fmgs/plan/flight_plan.h"

namespace {

// Passed to ResolveWaypointEntry as the kind of point wanted, and compared with entryKind
// afterwards, where it marks an entry resolved from the airports.
constexpr int kAirportsMask = 8;

// Each leg type listed is defined with a fix, so there is a position to print. For any other type
// Draw shows the ident alone.
bool ShowsPosition(int legType) {
  switch (legType) {
    case kLegIF:
    case kLegTF:
    case kLegDF:
    case kLegCF:
    case kLegRF:
    case kLegFM:
    case kLegFA:
    case kLegFC:
    case kLegFD:
      return true;
    default:
      return false;
  }
}

}  // namespace

cMCDUPage_LatRev::cMCDUPage_LatRev(cMCDU_Device* dev) : CMCDUPage(dev), revision(dev->fmgc) {}

cFlightPlan* cMCDUPage_LatRev::RevisedPlan() const { return revision.TargetPlan(); }

// Returns a pointer into the plan, good only until the plan changes, so callers hold fpLock for as
// long as they use it. The present position has index -1 and gives null.
const cFPWaypoint* cMCDUPage_LatRev::RevisedWpt() const {
  const cFlightPlan* plan = RevisedPlan();
  if (!plan || revisedIndex < 0) return nullptr;
  // The index may have moved under the page (a temporary was opened or committed): the id decides.
  const cFPWaypoint* w = plan->WptAt(revisedIndex);
  if (w && w->id == revisedId) return w;
  // If the waypoint was at 4 and now sits at 3, the id at 4 no longer matches and this search
  // finds it at 3. A deleted waypoint gives null.
  const int at = plan->IndexOfId(revisedId);
  return at >= 0 ? plan->WptAt(at) : nullptr;
}

// Only stores the point; the plan is edited later, when Activate sees the return and calls
// CompleteEntry. Setting entryResolved makes CompleteEntry skip the candidate lists, and
// newWptTaken tells Activate that a point was stored and not abandoned. A call while no new
// destination is waiting is ignored.
void cMCDUPage_LatRev::TakeNewWaypoint(const cLookupCandidate& stored) {
  if (!awaitingNewWpt || pendingAction != 2) return;
  pendingPoint = stored;
  entryResolved = true;
  newWptTaken = true;
}

void cMCDUPage_LatRev::Activate(int argument) {
  // The history slot just above the current one names the page the pilot came back from. The size
  // check keeps the reads inside the array when this page is at the top.
  const int above = device->historyIndex + 1;
  if (awaitingNewWpt && above < kMcduHistorySize && device->history[above].page == kPageNewWaypoint) {
    // Back from NEW WAYPOINT: the revision goes on with the stored point, or (RETURN) without a new
    // destination; either way it stays on the same waypoint.
    awaitingNewWpt = false;
    if (newWptTaken && argument > 0) {
      newWptTaken = false;
      CompleteEntry();
      return;
    }
    // Nothing was stored, so the pending entry is dropped; otherwise a later return could resume
    // it.
    newWptTaken = entryResolved = false;
    entryKind = -1;
    pendingAction = 0;
    Draw();
    return;
  }
  // Any other way of arriving here ends a wait for NEW WAYPOINT.
  awaitingNewWpt = newWptTaken = false;
  atPpos = false;
  const bool fromDupNames = above < kMcduHistorySize && device->history[above].page == kPageDuplicateName;
  // Must be worked out before the fields are reset further down, since they are the only trace of
  // an entry left open when the duplicate-name page was pushed.
  const bool pending = entryKind == kAirportsMask || entryKind >= kEntryPlaceBrgDist || entryResolved;
  if (fromDupNames && pending && argument > 0) {
    // Here a positive argument is the pick from the duplicate-name page and not a waypoint index,
    // so this branch returns before revisedIndex is assigned.
    TakeEntryChoice(
        device, argument, entryResolved,
        entryKind == kAirportsMask || entryKind == kEntryPlaceBrgDist || entryKind == kEntryIdentFound,
        entryKind == kEntryPlaceBrgPlaceBrg, &choice1, &choice2, &choiceStored);
    CompleteEntry();
    return;
  }
  revisedIndex = argument;
  atPpos = argument == -1;
  revisedId = -1;
  // The id is read under the lock together with the index, which ties both to the same waypoint.
  // An index outside the plan leaves the id at -1.
  if (fmgc && !atPpos) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    const cFlightPlan* plan = RevisedPlan();
    const cFPWaypoint* w = plan ? plan->WptAt(revisedIndex) : nullptr;
    revisedId = w ? w->id : -1;
  }
  entryResolved = airwaysOffered = altnEnableOffered = false;
  choice1 = choice2 = choiceStored = -1;
  entryKind = -1;
  Draw();
}

void cMCDUPage_LatRev::Draw() {
  if (!fmgc) return;
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  const cFPWaypoint* w = RevisedWpt();
  // The waypoint is gone from the plan: the screen and the offer flags stay as last drawn.
  if (!w && !atPpos) return;
  const bool secondary = revision.SecondaryShown();
  int item = 0;
  // Keeps the last slot free for the end row. Items beyond that are dropped instead of running
  // past the array.
  auto put = [&](int column, int row, int colour, bool small, const char* text) {
    if (item < kMcduItemsPerPage - 1) SetTextItem(column, item++, row, colour, small, text);
  };
  const int titleColour = fmgc->revState == 1 && !secondary ? kMcduYellow : kMcduWhite;
  put(0, 13, kMcduWhite, false, " ");
  put(3, 0, titleColour, false, "LAT REV");
  put(11, 0, titleColour, true, "FROM");

  const cFlightPlan* altn = fmgc->altnPlan();
  const cFlightPlan* secAltn = fmgc->secAltnPlan();
  // The alternate in use: once enabled, its temporary is empty and nothing is left to enable.
  const bool altnReady = secondary ? secAltn->HasAirports() : fmgc->altnPlanInUse->HasAirports();
  // Not offered while the alternate itself is being revised, at the present position, or once
  // either alternate plan carries the committed mark. OnKey relies on this flag, and the plain
  // ALTN prompt gives way to it.
  altnEnableOffered = !fmgc->revOnAltn && altnReady && altn->revMark != kRevAltnCommitted &&
                      secAltn->revMark != kRevAltnCommitted && !atPpos;
  char text[40];
  if (atPpos) {
    put(16, 0, kMcduGreen, false, "PPOS");
  } else {
    put(16, 0, kMcduGreen, false, w->ident);
    if (ShowsPosition(w->legType)) {
      cDegMinTenths lat, lon;
      ToDegMinTenths(&lat, w->fix.lat);
      ToDegMinTenths(&lon, w->fix.lon);
      std::snprintf(text, sizeof text, "%02d\"%02d.%d%c/%03d\"%02d.%d%c", lat.degrees, lat.minutes,
                    lat.tenths, lat.positive ? 'N' : 'S', lon.degrees, lon.minutes, lon.tenths,
                    lon.positive ? 'E' : 'W');
      put(kColumnRight, 1, kMcduGreen, true, text);
    }
    if (w->role == kRoleOrigin) put(0, 2, kMcduWhite, false, "<DEPARTURE");
    if (w->role == kRoleDestination) {
      if (!fmgc->revOnAltn && !altnEnableOffered) put(0, 6, kMcduWhite, false, "<ALTN");
      put(16, 2, kMcduWhite, false, "ARRIVAL>");
    }
  }
  // A hold is excluded for roles numbered from kRoleOrigin to kRoleEndOfAltn, so this test depends
  // on the order of the role constants. The atPpos test comes first because w is null at the
  // present position.
  holdOffered = atPpos || w->role < kRoleOrigin || w->role > kRoleEndOfAltn;
  if (holdOffered) put(0, 6, kMcduWhite, false, "<HOLD");
  if (altnEnableOffered) {
    put(0, 7, kMcduCyan, true, " ENABLE");
    put(0, 8, kMcduCyan, false, "<ALTN");
  }
  put(0, 4, kMcduWhite, false, "<OFFSET");
  if (!atPpos) {
    put(15, 5, kMcduWhite, true, "NEXT WPT ");
    put(19, 6, kMcduCyan, false, "[   ]");
    put(15, 7, kMcduWhite, true, "NEW DEST ");
    put(19, 8, kMcduCyan, false, "[   ]");
    // The flag goes up together with the prompt, so the key is accepted only when AIRWAYS was
    // drawn.
    if (IsFixTerminatedLeg(*w)) {
      put(16, 10, kMcduWhite, false, "AIRWAYS>");
      airwaysOffered = true;
    }
  }
  if (fmgc->tmpyOpen && !secondary) {
    put(0, 11, kMcduYellow, true, " TMPY");
    put(0, 12, kMcduYellow, false, "<F-PLN");
    put(19, 11, kMcduAmber, true, "TMPY ");
    put(17, 12, kMcduAmber, false, "INSERT*");
  } else {
    put(0, 12, kMcduWhite, false, "<RETURN");
  }
  // Shares its place with ARRIVAL, which the destination shows instead. The key handler makes the
  // same choice by role.
  if (atPpos || w->role != kRoleDestination) put(15, 2, kMcduWhite, false, "FIX INFO>");
  items[item].row = kMcduEndRow;
}

// A page that is not built yet refuses like any refused action.
void cMCDUPage_LatRev::Push(int page, int argument) {
  if (!device->PushPage(page, argument)) device->ShowMessage(0, "NOT ALLOWED");
}

void cMCDUPage_LatRev::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  int role = -1;
  bool secondary, tmpyOpen;
  {
    // What the switch needs is copied out under the lock, so pages are pushed and revisions
    // started without holding it and without keeping a waypoint pointer.
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    const cFPWaypoint* w = RevisedWpt();
    role = w ? w->role : -1;
    secondary = revision.SecondaryShown();
    tmpyOpen = fmgc->tmpyOpen != 0;
  }
  const bool onAltn = fmgc->revOnAltn != 0;
  switch (key) {
    case kKeyLsk1L:
      if (role == kRoleOrigin) Push(kPageDeparture, 0);
      return;
    case kKeyLsk1L + 1:
      Push(kPageOffset, revisedIndex);
      return;
    case kKeyLsk1L + 2:
      // One key serves two prompts on the same row: HOLD where it is offered, otherwise ALTN for
      // the destination of the main plan. For other waypoints it does nothing.
      if (holdOffered)
        Push(kPageHold, revisedIndex);
      else if (role == kRoleDestination && !onAltn)
        Push(kPageAlternate, 0);
      return;
    case kKeyLsk1L + 3:
      if (altnEnableOffered && !atPpos)
        AltnEnable();
      else
        device->ShowMessage(0, "NOT ALLOWED");
      return;
    case kKeyLsk1L + 5:
      if (secondary) {
        std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
        // The hook is optional, and it is called under the lock because it is handed the live
        // plan.
        if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->planInUse);
      }
      device->PushPage(kPageFPlanA, -1);
      return;
    case kKeyLsk1R:
      Push(role == kRoleDestination ? kPageArrival : kPageFixInfo, 0);
      return;
    case kKeyLsk1R + 1:
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    case kKeyLsk1R + 2:
      if (scratchpad[0] != '\0' && !atPpos)
        NextWpt();
      else
        device->ShowMessage(0, "NOT ALLOWED");
      return;
    case kKeyLsk1R + 3:
      if (!atPpos)
        NewDest();
      else
        device->ShowMessage(0, "NOT ALLOWED");
      return;
    case kKeyLsk1R + 4:
      if (airwaysOffered && !atPpos)
        Push(kPageAirways, revisedIndex);
      else
        device->ShowMessage(0, "NOT ALLOWED");
      return;
    case kKeyLsk1R + 5:
      // Without an open temporary this key is silently ignored.
      if (tmpyOpen) InsertKey();
      return;
    default:
      return;
  }
}

// Goes back to F-PLN A first, because that page does the insertion; if the return lands elsewhere,
// nothing is changed. An ident already in the plan is first tried with Collapse, which joins the
// two points. If it is not found, or the collapse fails, the entry is inserted as a new waypoint.
void cMCDUPage_LatRev::NextWpt() {
  auto* fpln = dynamic_cast<cMCDUPage_FPlanA*>(device->Page(kPageFPlanA));
  device->Return(-1);
  if (!fpln || device->CurrentPageId() != kPageFPlanA) return;
  char text[25];
  CopyText(text, sizeof text, scratchpad);
  bool collapsed = false;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    const bool secondary = revision.SecondaryShown();
    // The revised waypoint's own plan: an index of the alternate never reaches the main plan.
    const bool onAltn = fmgc->revOnAltn != 0;
    cFlightPlan* plan = secondary ? (onAltn ? fmgc->secAltnPlan() : fmgc->secPlan())
                                  : (onAltn ? fmgc->altnPlanInUse : fmgc->planInUse);
    const int found = plan->IndexOfIdent(text, 0);
    if (found >= 0) {
      collapsed = fpln->Collapse(plan, found, revisedIndex, onAltn);
      LogLine(g_fmgsLog, "NEXT WPT: [%s, %d, %d, %d, %d].\n", text, revisedIndex, found, collapsed ? 1 : 0,
              fmgc->planInUse->revMark);
      // A successful collapse uses up the entry. On failure the scratchpad is left alone, since
      // InsertWaypoint below still needs the text.
      if (collapsed) {
        scratchpad[0] = '\0';
        fpln->Draw();
        return;
      }
    } else {
      LogLine(g_fmgsLog, "NEXT WPT: [%s, %d, %d].\n", text, revisedIndex, plan->revMark);
    }
    // A revision after the point is a restructuring: it goes into a temporary, the alternate's own for a
    // point of the alternate.
    if (!secondary) onAltn ? revision.OpenAltnTemporary() : revision.OpenTemporary();
  }
  // Called after the block above has released fpLock and, for a plan other than the secondary,
  // opened the temporary.
  fpln->InsertWaypoint(-1);
}

// Resolves the typed point, then lets CompleteEntry carry on as far as it can. A kind below 1
// means nothing was found. The scratchpad is emptied either way.
void cMCDUPage_LatRev::NewDest() {
  entryKind = ResolveWaypointEntry(this, kAirportsMask);
  if (entryKind < 1) {
    device->ShowMessage(0, "NOT IN DATABASE");
    scratchpad[0] = '\0';
    return;
  }
  // Stays set while other pages are visited and tells CompleteEntry what to do with the point once
  // it is known.
  pendingAction = 2;
  entryResolved = false;
  choice1 = choice2 = choiceStored = -1;
  CompleteEntry();
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    // Applies to the main plan only, from flight phase 2 on. It is published even if the entry is
    // still waiting on another page.
    if (!revision.SecondaryShown() && fmgc->FlightPhase() >= 2) cNamedVar("MCDU_NEWCRZALT").SetInt(32000);
  }
  scratchpad[0] = '\0';
}

// Works in two stages: the entry is turned into pendingPoint, then the plan is edited. The first
// stage may push a page and return, and this method is then called again from Activate;
// entryResolved makes a finished first stage be skipped.
void cMCDUPage_LatRev::CompleteEntry() {
  if (!fmgc) return;
  cList<cLookupCandidate>* lists = device->candidates;
  if (!entryResolved) {
    if (entryKind == kAirportsMask || entryKind == kEntryIdentFound) {
      const int n = lists[0].Count();
      if (n < 1) return;
      // With three candidates and choice1 at -1 the pilot is asked; back here with choice1 at 1,
      // the second candidate is taken. A single candidate needs no choice, and a choice outside
      // the list asks again.
      if (n > 1 && (choice1 < 0 || choice1 >= n)) {
        device->PushPage(kPageDuplicateName, 0);
        return;
      }
      const cLookupCandidate* c = lists[0].At(n == 1 ? 0 : choice1);
      pendingPoint = *c;
      // Forces an end to the name, which is later formatted into the airport query as a C string.
      pendingPoint.name[sizeof pendingPoint.name - 1] = '\0';
      entryResolved = true;
    } else {
      // Points that are not airports are named on the NEW WAYPOINT page first.
      awaitingNewWpt = true;
      // Kinds are passed on counted from kEntryLatLon as 1.
      if (!device->PushPage(kPageNewWaypoint, entryKind - kEntryLatLon + 1)) {
        awaitingNewWpt = false;
        device->ShowMessage(0, "NOT ALLOWED");
      }
      return;
    }
  }
  cFlightPlan* shown = nullptr;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    cFlightPlan* p = fmgc->planInUse;
    // The secondary plan is edited in place, the main plan through its temporary if it has
    // airports and is in use, and the alternate through its own temporary. If no case fits,
    // nothing is edited and this page stays up. AfterEdit follows each edit.
    if (revision.SecondaryShown()) {
      cFlightPlan* target = fmgc->revOnAltn ? fmgc->secAltnPlan() : fmgc->secPlan();
      choice1 = choice2 = choiceStored = -1;
      entryResolved = false;
      if (pendingAction == 2) ApplyNewDest(target);
      revision.AfterEdit(target);
      shown = target;
    } else if (p->HasAirports() && p->inUse && !fmgc->revOnAltn) {
      cFlightPlan* target = revision.OpenTemporary();
      if (pendingAction == 2) ApplyNewDest(target);
      revision.AfterEdit(target);
      shown = target;
    } else if (fmgc->revOnAltn) {
      cFlightPlan* target = revision.OpenAltnTemporary();
      if (pendingAction == 2) ApplyNewDest(target);
      revision.AfterEdit(target);
      shown = target;
    }
    // Ends the entry; left as they were, these fields would make Activate treat a later return
    // from the duplicate-name page as still pending.
    entryResolved = false;
    entryKind = -1;
  }
  // Pushed outside the block, after fpLock is released.
  if (shown) device->PushPage(kPageFPlanA, -1);
}

// Cuts the plan after the revised waypoint and puts a discontinuity and the new destination there.
// With the revised waypoint at 3 and an end marker at 8, points 4 to 7 go and the marker moves up
// to 4; the result is discontinuity 4, destination 5, marker 6. The caller holds fpLock.
void cMCDUPage_LatRev::ApplyNewDest(cFlightPlan* target) {
  const int revised = revisedIndex;
  // Counts down so that a deletion does not shift the indices still to be visited.
  for (int i = target->WptCount() - 1; i > revised; --i) {
    const cFPWaypoint* w = target->WptAt(i);
    if (w && w->role != kRoleEndOfPlan && w->role != kRoleEndOfAltn) target->DeleteWpt(i, true);
  }
  {
    // One database lock covers both the query and the assignment, so no other query can come
    // between them. Without a match the airport data is not reassigned.
    auto lock = fmgc->navDb.Lock();
    if (fmgc->navDb.QueryAirport("id='%s'", pendingPoint.name)) target->AssignAirport(target->destination);
  }
  target->AddWpt(&pendingPoint, "", revised + 1, kLegTF, kRoleDestination);
  // Goes in at the index the destination has just taken, pushing it to revised + 2, where the
  // elevation is set below.
  target->NewMarkerWpt(revised + 1, kRoleDiscontinuity);
  // When the revised point was itself the destination it becomes en route, so the plan does not
  // end up with two destinations.
  if (cFPWaypoint* old = target->WptAt(revised); old && old->role == kRoleDestination)
    old->role = kRoleEnRoute;
  // Its predicted altitude, as the city pair's destination has it: the export and the path builder read it.
  if (cFPWaypoint* dest = target->WptAt(revised + 2); dest && target->destination->airportSet)
    dest->predAlt = target->destination->airport.elevation;
}

// Makes the alternate the plan's destination: the plan is cut after the revised waypoint, copies
// of the alternate's waypoints are appended and the alternate is emptied. The secondary plans are
// edited in place, the active ones through their temporaries. The values needed for the closing
// variable and log line are copied out so that both are written after the lock is released.
void cMCDUPage_LatRev::AltnEnable() {
  char destIdent[20] = {};
  bool runway = false;
  double runwayHeading = 0.0;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    cFlightPlan* p = fmgc->planInUse;
    cFlightPlan* a = fmgc->altnPlanInUse;
    if (revision.SecondaryShown()) {
      p = fmgc->secPlan();
      a = fmgc->secAltnPlan();
    } else {
      // Checked before the temporaries are opened, so this refusal leaves none behind.
      if (!a->HasAirports()) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      p = revision.OpenTemporary();
      a = revision.OpenAltnTemporary();
    }
    if (!a->HasAirports()) {
      // An alternate already taken into the plan: no destination to copy.
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    }
    const cFPWaypoint* w = RevisedWpt();
    LogLine(g_fmgsLog, "DEP/ARR ALTN activated at %s.\n", w ? w->ident : "[ERROR!]");
    // Looked up in p by id, because the temporary just opened is a different plan object from the
    // one the index was taken in.
    const int revised = w ? p->IndexOfId(w->id) : revisedIndex;
    p->destination->CopyFrom(*a->destination);
    while (p->WptCount() > revised + 1) p->DeleteWpt(p->WptCount() - 1, true);
    p->NewMarkerWpt(revised + 1, kRoleDiscontinuity);
    // What remains of the old arrival becomes en route. This has to run before the alternate's
    // waypoints are appended, as those must keep their arrival and destination roles.
    for (int i = 0; i < p->WptCount(); ++i) {
      cFPWaypoint* x = p->WptAt(i);
      const int r = x->role;
      if (r == kRoleStar || r == kRoleDestination || r == kRoleStarTrans || r == kRoleMissedApproach ||
          r == kRoleApproachVia || r == kRoleApproach)
        x->role = kRoleEnRoute;
    }
    // Drops the alternate's starting point, then a discontinuity that moves up into its place,
    // since the plan already has one at the join. A lone waypoint is kept.
    if (a->WptCount() > 1) a->DeleteWpt(0, true);
    if (a->WptAt(0) && a->WptAt(0)->role == kRoleDiscontinuity) a->DeleteWpt(0, true);
    for (int i = 1; i < a->WptCount(); ++i) {
      cFPWaypoint* x = a->WptAt(i);
      // The alternate's departure now lies in the middle of the plan, where only the plan's own
      // departure may carry these roles.
      if (x->role == kRoleSid || x->role == kRoleSidTrans) x->role = kRoleEnRoute;
    }
    // The alternate's waypoints continue the plan; new ids keep every id unique within the plan. The
    // alternate's own no-alternate marker is not carried: the plan gets one at its end.
    for (int i = 0; i < a->WptCount(); ++i) {
      const cFPWaypoint* x = a->WptAt(i);
      if (x->role == kRoleEndOfAltn) continue;
      auto* copy = new cFPWaypoint();
      copy->CopyFrom(*x);
      copy->id = ++p->lastId;
      // The new object is handed over to the plan; nothing here deletes it.
      p->InsertWpt(p->WptCount(), copy);
    }
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfAltn);
    p->approachType = a->approachType;
    // Has to come after the copying above: destination data, waypoints and approach type were all
    // read from this plan.
    a->Clear();
    altnEnableOffered = false;
    fmgc->revOnAltn = 0;
    // The page moves on to the new destination, by index and id, so that the redraw below finds
    // it.
    revisedIndex = p->IndexOfDestination();
    const cFPWaypoint* dest = p->WptAt(revisedIndex);
    revisedId = dest ? dest->id : -1;
    revision.AfterEdit(p);
    // Draw takes fpLock again while it is held here, so the lock has to be re-entrant.
    Draw();
    runway = p->destination->runwaySet != 0;
    runwayHeading = p->destination->runway.course;
    CopyText(destIdent, sizeof destIdent, fmgc->altnPlan()->destination->ident);
  }
  // The fraction is cut off: a course of 143.7 is published as 143.
  if (runway) cNamedVar("TS_AP_MCDU_RWYHDG").SetInt(static_cast<int>(runwayHeading));
  LogLine(g_fmgsLog, "DEP/ARR ALTN activated, alternate DEST: %s.\n", destIdent);
}

// Commits the temporary. On the alternate side the page stays up and shows the result; on the
// active side control goes to F-PLN A.
void cMCDUPage_LatRev::InsertKey() {
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  if (fmgc->revOnAltn) {
    // The alternate side alone; the active side's temporary stays open.
    cFlightPlan* altn = fmgc->altnPlan();
    // While this flag is set, altnPlanInUse is the temporary. Its content replaces the stored
    // alternate before DropAltnSide runs, as the source is needed until then.
    if (fmgc->altnTmpyOpen) {
      altn->Clear();
      altn->CopyFrom(*fmgc->altnPlanInUse);
    }
    revision.DropAltnSide();
    Draw();
    return;
  }
  revision.Insert();
  device->PushPage(kPageFPlanA, 0);
}
