/*
 * Builds a direct leg from the present position to a listed waypoint or a typed point, and can
 * turn it into abeam points or a radial in or out. The revisions are made on the temporary plan,
 * with T-P first and the target behind it; targetId keeps hold of the target, since plan copies
 * replace the records. A typed entry may need answers from other pages: SelectEntered stops there,
 * and Activate calls it again with the answer. The services object hooked into LNav answers from
 * the same state. Methods holding fpLock call others that take it, so the lock has to be
 * re-entrant.
 */
#include "fmgs/pages/page_dir.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/navdata/pilot_stored.h"
#include "fmgs/plan/flight_plan.h"

namespace {
// A track nearly parallel to the radial crosses it hundreds of miles away (651 to 1274 NM were seen, one
// followed for seven hours): beyond this distance from the fix there is no intercept.
constexpr double kMaxInterceptNm = 250.0;

// Decides which legs the waypoint list offers. A TF leg named INTCPT is the crossing this page
// itself puts into the plan, so it is left out.
bool ListLeg(const cFPWaypoint* w) {
  switch (w->legType) {
    case kLegAF:
    case kLegCF:
    case kLegDF:
    case kLegIF:
    case kLegRF:
    case kLegCI:
    case kLegVI:
      return true;
    case kLegTF:
      return std::strcmp(w->ident, "INTCPT") != 0;
    default:
      return false;
  }
}
}  // namespace


cMCDUPage_Dir::cMCDUPage_Dir(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) {
  Defaults();
  // The services of this page are put in front of those LNav had, which stay reachable through
  // base.
  services_.page = this;
  if (cLNav* lnav = LNav()) {
    services_.base = lnav->Services();
    lnav->SetServices(&services_);
  }
}

cMCDUPage_Dir::~cMCDUPage_Dir() {
  if (cLNav* lnav = LNav()) {
    // At the head of the chain the former services are simply put back. If others were set in
    // front since, the one that has this object as its base is linked past it. Without this LNav
    // would keep a pointer into a destroyed page.
    if (lnav->Services() == &services_)
      lnav->SetServices(services_.base);
    else
      lnav->Services()->Unlink(&services_, services_.base);
  }
}

cLNav* cMCDUPage_Dir::LNav() const { return fmgc && fmgc->root ? fmgc->root->lnav : nullptr; }

// Without LNav the track is taken as 0.
double cMCDUPage_Dir::Track() const {
  cLNav* lnav = LNav();
  return Wrap360(lnav ? lnav->Services()->PresentTrackDeg() : 0.0);
}

// The list starts at entry 1, which skips the plan's first waypoint when that one is listed. For
// indices, ids and courses -1 means none. savedFromWpt is not touched here.
void cMCDUPage_Dir::Defaults() {
  wptListTop = 1;
  wptListSel = -1;
  dirTimeToGo = 0.0;
  dirDistToGo = 0.0;
  targetId = -1;
  targetChosen = false;
  pointEntered = false;
  enteredPoint = cLookupCandidate{};
  entryKind = -1;
  choiceFirst = choiceSecond = storedChoice = -1;
  dirMode = 1;
  radialEntered = -1;
  radialTrueCourse = -1;
  interceptExists = false;
}

// Keeps ids and not pointers, as records may be replaced between two key presses. With ppos the
// first waypoint is listed whatever its leg type. The list stays empty for a plan without airports
// or not in use.
void cMCDUPage_Dir::BuildList(bool ppos) {
  listIds.clear();
  const cFlightPlan* plan = fmgc->activePlan();
  if (!plan->HasAirports() || !plan->inUse) return;
  for (int i = 0; i < plan->WptCount(); ++i) {
    const cFPWaypoint* w = plan->WptAt(i);
    if ((i == 0 && ppos) || ListLeg(w)) listIds.push_back(w->id);
  }
}

// Argument 0 opens the page afresh and drops an open revision of the active side. Another value is
// an answer, counted from 1, for the entry still pending, so nothing is reset then.
void cMCDUPage_Dir::Activate(int argument) {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  if (argument != 0) {
    // The answer of DUPLICATE NAMES (or NEW WAYPOINT's stored slot) for the pending entry.
    const int above = device->historyIndex + 1;
    // The history entry above this page still names the page just left.
    backFromNewWaypoint_ = above < kMcduHistorySize && device->history[above].page == kPageNewWaypoint;
    const bool several0 = device->candidates[0].Count() > 1;
    const bool several1 = device->candidates[1].Count() > 1;
    // Once pointEntered is set the place is known, and the answer picks among the stored waypoints
    // there. Before that it picks a place: with two places, the first that has several candidates
    // and no choice yet, then the second.
    if (pointEntered) {
      storedChoice = argument - 1;
    } else if (entryKind == kEntryPlaceBrgPlaceBrg) {
      if (choiceFirst == -1 && several0)
        choiceFirst = argument - 1;
      else if (choiceSecond == -1 && several1)
        choiceSecond = argument - 1;
    } else if ((entryKind == kEntryPlaceBrgDist || entryKind == kEntryIdentFound) && choiceFirst == -1 &&
               several0) {
      choiceFirst = argument - 1;
    }
    SelectEntered();
    // The mark of a return from NEW WAYPOINT holds for this one call.
    backFromNewWaypoint_ = false;
    Draw();
    return;
  }
  std::lock_guard lock(fmgc->fpLock);
  if (fmgc->tmpyOpen && !rev_.SecondaryShown()) rev_.DropActiveSide();
  Defaults();
  cLNav* lnav = LNav();
  BuildList(lnav && lnav->ppos);
  Draw();
  if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
}

// Starts the temporary plan again from the active one, which undoes the revision made on it;
// without an open temporary nothing happens. The list is rebuilt as well, and a target chosen from
// it gets its id back by its list position.
void cMCDUPage_Dir::RefreshWptList() {
  std::lock_guard lock(fmgc->fpLock);
  if (!fmgc->tmpyOpen) return;
  cFlightPlan* tmpy = fmgc->tmpyPlan();
  tmpy->Clear();
  tmpy->ClearWpts();
  tmpy->CopyFrom(*fmgc->activePlan());
  BuildList(false);
  if (targetChosen && wptListSel >= 0 && wptListSel < static_cast<int>(listIds.size()))
    targetId = listIds[wptListSel];
}

// Returns the list position of the ident, or -1. From position 4 on, each step presses the arrow
// key once: with 10 entries and the list at 1, a match at 6 takes three presses and leaves
// wptListTop at 4. Messages are suppressed meanwhile, because the key is refused at the end of the
// list.
int cMCDUPage_Dir::FindListIdent(const char* text) {
  std::lock_guard lock(fmgc->fpLock);
  const cFlightPlan* plan = fmgc->activePlan();
  // The list scrolls along as the walk passes the fourth line, so that a found entry is on the screen.
  device->messageSuppression = 1;
  int found = -1;
  for (size_t i = 0; i < listIds.size() && found < 0; ++i) {
    if (i >= 4) OnKey(kKeyArrowUp, 0);
    const cFPWaypoint* w = plan->WptOfId(listIds[i]);
    if (w && std::strcmp(w->ident, text) == 0) found = static_cast<int>(i);
  }
  device->messageSuppression = 0;
  return found;
}

// Builds a plain DIR TO on the temporary plan. With fromList true it takes the list selection and
// forgets a typed point; with false it repeats the DIR TO to the target chosen before, typed or
// listed.
void cMCDUPage_Dir::SelectPoint(bool fromList) {
  std::lock_guard lock(fmgc->fpLock);
  if (listIds.empty()) {
    LogLine(g_fmgsLog, "SelectPoint error 01.\n");
    return;
  }
  if (fromList) pointEntered = false;
  if (pointEntered) {
    // DIRECT TO again after an abeam or radial revision of an entered point.
    dirMode = 1;
    radialEntered = -1;
    radialTrueCourse = -1;
    interceptExists = false;
    const cLatLon ppos = {fmgc->GetPosLat(), fmgc->GetPosLon()};
    dirDistToGo = GreatCircleDistance({enteredPoint.latitude, enteredPoint.longitude}, ppos);
    // Time at a fixed 250 kt, in seconds: 50 NM give 720.
    dirTimeToGo = dirDistToGo / 250.0 * 3600.0;
    cFlightPlan* plan = rev_.OpenTemporary();
    for (int i = plan->SkipPseudo(1, '+'); i >= 0; --i) plan->DeleteWpt(i, false);  // a destination stays
    DirToEnteredPoint(plan);
    scratchpad[0] = '\0';
    rev_.AfterEdit(plan);
    Draw();
    return;
  }
  // The target is looked up again by id in the active plan: the list never holds a record.
  const cFPWaypoint* listed = nullptr;
  if (wptListSel >= 0 && wptListSel < static_cast<int>(listIds.size()))
    listed = fmgc->activePlan()->WptOfId(listIds[wptListSel]);
  targetChosen = true;
  cFlightPlan* plan = rev_.OpenTemporary();
  int from = 0;
  for (int i = 0; i < plan->WptCount(); ++i)
    if (plan->WptAt(i) == plan->fromWpt) from = i;
  // Everything up to and including the FROM waypoint goes, and T-P takes index 0. In A B C D with
  // A as FROM and D as target, A goes here and B and C below, which leaves T-P and D.
  for (int i = from; i >= 0; --i) plan->DeleteWpt(i, false);
  plan->transition.kind = 0;
  cLNav* lnav = LNav();
  const double track = Track();
  const cLatLon ppos = {fmgc->GetPosLat(), fmgc->GetPosLon()};
  plan->AddLegWpt("T-P", ppos, 0, kLegIF, kRoleEnRoute, 0, track);
  const cFPWaypoint* target = nullptr;
  if (listed) {
    const int b = plan->IndexOfId(listed->id);
    // A target at or before FROM was deleted with the others above. It is then inserted anew from
    // the record of the active plan, which these edits leave alone.
    if (b == -1) {
      plan->InsertDirectTo(*listed);
    } else {
      // Everything between the new FROM point and the target goes; a destination refuses and stays.
      int i = 1;
      while (i < plan->WptCount() && plan->WptAt(i)->id != listed->id) {
        // A refused deletion has to step over the waypoint, or the loop would try the same one
        // forever.
        if (plan->DeleteWpt(i, false) < 0) ++i;
      }
    }
    if (cFPWaypoint* t = plan->WptAt(1)) {
      // The waypoint behind T-P is flown to directly, whatever leg led to it in the route.
      t->legType = kLegDF;
      target = t;
    }
  }
  dirMode = 1;
  radialEntered = -1;
  radialTrueCourse = -1;
  interceptExists = false;
  plan->revMark = 1;
  if (target) {
    targetId = target->id;
    dirDistToGo = GreatCircleDistance(target->fix, ppos);
    // Seconds from the leg length and the predicted ground speed: 60 NM at 300 kt give 720.
    // Without a predicted speed the time is 0, which avoids a division by zero.
    dirTimeToGo = target->predGs > 0.0 ? target->legDist / target->predGs * 3600.0 : 0.0;
    plan->ResetWptFlags();
    if (lnav && lnav->ppos) lnav->SetPPOS(false);
    if (lnav) lnav->rebuildRequest = kRestartAfresh;
    LogLine(g_fmgsLog, "FP change: DIR TO: [%s].\n", target->ident);
  } else {
    targetId = -1;
    LogLine(g_fmgsLog, "PointTarget error.\n");
    // Draw caps the distance at 99999 to keep the field short.
    dirDistToGo = 999999.0;
    dirTimeToGo = 0.0;
  }
  scratchpad[0] = '\0';
  rev_.AfterEdit(plan);
  Draw();
}

// Handles the text of the scratchpad. The list is searched before a database match is used, so a
// waypoint of the plan wins over others of the same name. targetChosen and wptListSel are cleared
// before RefreshWptList, which would otherwise bring the old target back.
void cMCDUPage_Dir::NewEntry() {
  choiceFirst = choiceSecond = storedChoice = -1;
  wptListSel = -1;
  interceptExists = false;
  targetChosen = false;
  pointEntered = false;
  targetId = -1;
  RefreshWptList();
  entryKind = ResolveWaypointEntry(this, kMaskAllKinds);
  char text[25];
  std::snprintf(text, sizeof text, "%s", scratchpad);
  // A waypoint of the list is chosen by its ident even when no database knows it (a FIX INFO crossing,
  // an abeam point).
  const int i = text[0] ? FindListIdent(text) : -1;
  if (i < 0 && entryKind < 1) {
    device->ShowMessage(0, "BAD FORMAT");
    return;
  }
  if (i >= 0) {
    // Turns the list position into a line key: position 6 with the list at 4 gives 3, which is
    // LSK4L, and OnKey turns that back into 4 + 3 - 1 = 6. A match just above the screen is
    // scrolled into view first.
    int k = i - wptListTop + 1;
    if (k == 0) {
      OnKey(kKeyArrowDown, 0);
      k = 1;
    }
    if (k >= 1 && k <= 4) OnKey(kKeyLsk1L + k, 0);
    scratchpad[0] = '\0';
    return;
  }
  // An ident with an along-track distance names a plan waypoint: none in the list, nothing to fly to.
  if (entryKind != kEntryAlongTrack) SelectEntered();
  // The text is used up even if DUPLICATE NAMES still waits for an answer; entryKind and the
  // candidate lists carry the entry on.
  if (entryKind == kEntryIdentFound) scratchpad[0] = '\0';
}

// Takes the typed entry as far as the answers known so far allow: it computes the place, finds a
// stored waypoint there unless an ident was typed, and edits the plan. When an answer is lacking
// it pushes a page and returns. Activate stores the answer and calls it again from the top, where
// pointEntered skips the stage already done.
void cMCDUPage_Dir::SelectEntered() {
  cList<cLookupCandidate>* lists = device->candidates;
  // DUPLICATE NAMES names the place first when the list holds several.
  auto mustChoose = [&](int list, int choice) {
    // A choice already made, or a list with a single place or none, needs no question.
    if (choice != -1 || lists[list].Count() <= 1) return false;
    device->PushPage(kPageDuplicateName, list);
    return true;
  };
  auto pick = [&](int list, int choice) -> const cLookupCandidate* {
    // No choice at this point means at most one candidate, hence 0. The result is null when the
    // list is empty or shorter than the choice.
    const int i = choice < 0 ? 0 : choice;
    return i < lists[list].Count() ? lists[list].At(i) : nullptr;
  };
  if (!pointEntered) {
    switch (entryKind) {
      case kEntryLatLon:
        enteredPoint = cLookupCandidate{};
        enteredPoint.kind = kEntryLatLon;
        enteredPoint.latitude = entryLat;
        enteredPoint.longitude = entryLon;
        pointEntered = true;
        break;
      case kEntryPlaceBrgPlaceBrg: {
        if (mustChoose(0, choiceFirst) || mustChoose(1, choiceSecond)) return;
        const cLookupCandidate* a = pick(0, choiceFirst);
        const cLookupCandidate* b = pick(1, choiceSecond);
        if (!a || !b) return;
        // Kept apart, because the stage below empties the shared candidate lists and may have to
        // fill them with these places again.
        places_[0] = *a;
        places_[1] = *b;
        const cLatLon pa{a->latitude, a->longitude};
        const cLatLon pb{b->latitude, b->longitude};
        cLatLon at;
        // As NEW WAYPOINT computes it, so that the stored waypoint is found at this place.
        RadialIntersection(pb, &at, pa, Wrap360(entryBrg1 + GetMagVar(pa.lat, pa.lon)),
                           Wrap360(entryBrg2 + GetMagVar(pb.lat, pb.lon)));
        // Radials that do not cross leave the point unset, and the entry is refused before
        // pointEntered is set.
        if (!cLatLon::IsSet(&at)) {
          device->ShowMessage(0, "NOT ALLOWED");
          return;
        }
        enteredPoint = cLookupCandidate{};
        enteredPoint.kind = kEntryPlaceBrgPlaceBrg;
        enteredPoint.latitude = at.lat;
        enteredPoint.longitude = at.lon;
        pointEntered = true;
        break;
      }
      case kEntryPlaceBrgDist: {
        if (mustChoose(0, choiceFirst)) return;
        const cLookupCandidate* c = pick(0, choiceFirst);
        if (!c) return;
        places_[0] = *c;
        // The record of the place is taken over whole and then moved to the computed position.
        enteredPoint = *c;
        const cLatLon from{c->latitude, c->longitude};
        cLatLon at;
        // The typed bearing is corrected by the variation at the place and wrapped: 350 with a
        // variation of 15 makes 365, so 5.
        PointFromCourseDistance(&at, from, Wrap360(entryBrg1 + GetMagVar(from.lat, from.lon)), entryDist);
        enteredPoint.latitude = at.lat;
        enteredPoint.longitude = at.lon;
        pointEntered = true;
        break;
      }
      case kEntryIdentFound: {
        if (mustChoose(0, choiceFirst)) return;
        const cLookupCandidate* c = pick(0, choiceFirst);
        if (!c) return;
        enteredPoint = *c;
        pointEntered = true;
        break;
      }
      default:
        return;
    }
  }
  if (!pointEntered) return;
  if (entryKind == kEntryLatLon || entryKind == kEntryPlaceBrgDist || entryKind == kEntryPlaceBrgPlaceBrg) {
    // A typed position is flown to as a pilot-stored waypoint at that place.
    static constexpr int kTypeOf[3] = {cStoredWaypoint::kLatLon, cStoredWaypoint::kPlaceBrgDist,
                                       cStoredWaypoint::kPlaceBrgPlaceBrg};
    cList<cLookupCandidate>& list = lists[0];
    list.Clear();
    {
      std::lock_guard lock(fmgc->fpLock);
      // The type table here and the argument for NEW WAYPOINT below both count from kEntryLatLon,
      // so the three typed kinds have to be consecutive and in the order of the table.
      fmgc->stored.CollectWaypointsAt(&list, enteredPoint, kTypeOf[entryKind - kEntryLatLon]);
    }
    const int n = list.Count();
    if (n == 0) {
      // NEW WAYPOINT stored the point elsewhere (or not at all): the entry ends here, not in a loop.
      if (backFromNewWaypoint_) {
        pointEntered = false;
        entryKind = -1;
        return;
      }
      // NEW WAYPOINT defines the point from the places it finds alone in the lists, as this page did.
      list.Clear();
      lists[1].Clear();
      // A bearing and distance needs one place and a pair of bearings two; a latitude and
      // longitude leaves both lists empty.
      if (entryKind != kEntryLatLon) list.Add(places_[0]);
      if (entryKind == kEntryPlaceBrgPlaceBrg) lists[1].Add(places_[1]);
      device->PushPage(kPageNewWaypoint, entryKind - kEntryLatLon + 1);
      return;
    }
    if (n == 1) storedChoice = 0;
    // The list is collected anew on each call, so an answer is checked against its present length
    // and asked for again when it does not fit.
    if (storedChoice < 0 || storedChoice >= n) {
      storedChoice = -1;
      device->PushPage(kPageDuplicateName, 0);
      return;
    }
    // The stored record brings its own kind, so the kind held until now is saved and put back.
    const int kind = enteredPoint.kind;
    enteredPoint = *list.At(storedChoice);
    enteredPoint.kind = kind;
  }
  if (entryKind != kEntryIdentFound && storedChoice == -1) return;

  dirMode = 1;
  radialEntered = -1;
  radialTrueCourse = -1;
  const cLatLon ppos = {fmgc->GetPosLat(), fmgc->GetPosLon()};
  dirDistToGo = GreatCircleDistance({enteredPoint.latitude, enteredPoint.longitude}, ppos);
  dirTimeToGo = dirDistToGo / 250.0 * 3600.0;  // not shown: an entered point has no predictions
  std::lock_guard lock(fmgc->fpLock);
  cFlightPlan* plan = rev_.OpenTemporary();
  // The waypoint flown to now and the FROM point before it go; the first is kept for RADIAL OUT.
  const int i0 = plan->SkipPseudo(1, '+');
  savedFromWpt = cLookupCandidate{};
  // Copied before the deletion below destroys the record. ApplyRadial inserts it again behind the
  // outbound leg, and EnterRadial falls back on its position.
  if (const cFPWaypoint* w = plan->WptAt(i0)) {
    savedFromWpt.kind = cLookupCandidate::kWaypoint;
    savedFromWpt.key = w->dbKey;
    CopyText(savedFromWpt.name, sizeof savedFromWpt.name, w->ident);
    savedFromWpt.latitude = w->fix.lat;
    savedFromWpt.longitude = w->fix.lon;
  }
  for (int i = i0; i >= 0; --i) {
    const cFPWaypoint* w = plan->WptAt(i);
    if (!w) continue;
    if (w->role == kRoleDestination) break;
    plan->DeleteWpt(i, false);
  }
  DirToEnteredPoint(plan);
  scratchpad[0] = '\0';
  rev_.AfterEdit(plan);
  Draw();
}

// Expects the caller to hold fpLock and to have cleared the start of the plan. T-P goes to index 0
// and the point to index 1. When an entry with a leg type follows, a discontinuity is put before
// it, as the typed point has no leg leading on into the route. AfterEdit is left to the caller.
void cMCDUPage_Dir::DirToEnteredPoint(cFlightPlan* plan) {
  plan->transition.kind = 0;
  const cLatLon ppos = {fmgc->GetPosLat(), fmgc->GetPosLon()};
  plan->AddLegWpt("T-P", ppos, 0, kLegIF, kRoleEnRoute, 0, Track());
  plan->AddWpt(&enteredPoint, "", 1, kLegDF, kRoleEnRoute);
  const int j = plan->SkipPseudo(2, '+');
  if (const cFPWaypoint* w = plan->WptAt(j); w && w->legType != 0) plan->NewMarkerWpt(j, kRoleDiscontinuity);
  const cFPWaypoint* target = plan->WptAt(1);
  targetId = target ? target->id : -1;
  plan->revMark = 1;
  if (cLNav* lnav = LNav()) lnav->rebuildRequest = kRestartAfresh;
}

void cMCDUPage_Dir::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  // The base has handled the key by now; codes beyond the page keys mean nothing more here.
  if (!fmgc || key > kKeyPrevPage) return;
  const int size = static_cast<int>(listIds.size());
  switch (key) {
    case kKeyLsk1L:
      if (scratchpad[0] == '\0') return;
      NewEntry();
      return;
    case kKeyLsk1L + 1:
    case kKeyLsk1L + 2:
    case kKeyLsk1L + 3:
    case kKeyLsk1L + 4:
      // With the list at 1, LSK2L (code 1) gives position 1 and LSK5L position 4.
      wptListSel = wptListTop + key - 1;
      RefreshWptList();
      if (wptListSel >= size) {
        wptListSel = -1;
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      SelectPoint(true);
      return;
    case kKeyLsk1L + 5:
      if (!fmgc->tmpyOpen) return;
      {
        // The DIR TO alone is dropped: an offset flown stays.
        std::lock_guard lock(fmgc->fpLock);
        rev_.DropActiveSide();
        if (cLNav* lnav = LNav()) lnav->rebuildRequest = kRestartAfresh;
        rev_.AfterEdit(fmgc->activePlan());
        LogLine(g_fmgsLog, "MCDU_DIR_TO rejected.\n");
      }
      device->PushPage(kPageFPlanA, 0);
      return;
    case kKeyLsk1R + 1:
      if (!TargetExists() || dirMode == 1) return;
      // Copying the active plan over the temporary removes the abeam points or the radial before
      // SelectPoint builds the plain DIR TO again.
      RefreshWptList();
      SelectPoint(false);
      return;
    case kKeyLsk1R + 2:
      if (!fmgc->tmpyOpen || dirMode == 2) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      dirMode = 2;
      // A typed point is held by the temporary plan alone: a fresh copy of the active plan would
      // lose the target that BuildAbeamPoints looks up.
      if (!pointEntered) RefreshWptList();
      BuildAbeamPoints();
      {
        std::lock_guard lock(fmgc->fpLock);
        radialEntered = -1;
        radialTrueCourse = -1;
        Draw();
        if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
      }
      return;
    case kKeyLsk1R + 3:
    case kKeyLsk1R + 4:
      // A radial needs a target to belong to, so without one the key is ignored and the text stays
      // in the scratchpad.
      if (targetId < 0 || scratchpad[0] == '\0') return;
      EnterRadial(key == kKeyLsk1R + 4);
      return;
    case kKeyLsk1R + 5:
      if (!fmgc->tmpyOpen) return;
      InsertDirTo();
      return;
    case kKeyArrowUp:
      // With 6 entries the list can start at 2 at most, which shows positions 2 to 5.
      if (wptListTop + 4 >= size) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      ++wptListTop;
      Draw();
      return;
    case kKeyArrowDown: {
      cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr;
      // Position 0 can be scrolled to only while ppos is set in LNav.
      const int lowest = lnav && lnav->ppos ? 1 : 0;
      if (--wptListTop < lowest) {
        wptListTop = lowest;
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      Draw();
      return;
    }
    case kKeyNextPage:
    case kKeyPrevPage:
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    default:
      return;
  }
}

void cMCDUPage_Dir::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  const bool tmpy = fmgc->tmpyOpen != 0;
  // Looked up by id at each draw, so no pointer to a record is held between draws.
  const cFPWaypoint* target = targetId >= 0 ? fmgc->planInUse->WptOfId(targetId) : nullptr;
  const cFlightPlan* active = fmgc->activePlan();
  const bool exists = TargetExists();
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  SetTextItem(9, item++, 0, tmpy ? kMcduYellow : kMcduWhite, false, "DIR TO");
  SetTextItem(1, item++, 1, kMcduWhite, true, "WAYPOINT");
  SetTextItem(12, item++, 1, kMcduWhite, true, "UTC");
  SetTextItem(18, item++, 1, kMcduWhite, true, "DIST");
  if (target && target->ident[0])
    SetTextItemF(1, item++, 2, kMcduYellow, false, "%.8s", target->ident);
  else
    SetTextItem(1, item++, 2, kMcduCyan, false, "[     ]");
  if (targetChosen) {
    // Seconds become minutes first: 4500 s are 75 minutes, shown as 0115.
    const int t = static_cast<int>(dirTimeToGo / 60.0);
    SetTextItemF(11, item++, 2, kMcduYellow, false, "%02d%02d", (t / 60) % 24, t % 60);
    SetTextItemF(18, item++, 2, kMcduYellow, false, "%3.0f", std::fmin(dirDistToGo, 99999.0));
  } else {
    SetTextItem(11, item++, 2, kMcduWhite, false, "---");
    SetTextItem(18, item++, 2, kMcduWhite, false, "---");
  }
  const int size = static_cast<int>(listIds.size());
  if (size > 0) SetTextItem(1, item++, 3, kMcduWhite, true, "F-PLN WPTS");
  // At most four entries fit, on rows 4, 6, 8 and 10, beside LSK2L to LSK5L, whose codes OnKey
  // turns back into these positions.
  for (int i = wptListTop, row = 4; i >= 0 && i < size && row <= 10; ++i, row += 2) {
    const cFPWaypoint* w = active->WptOfId(listIds[i]);
    if (!w) break;
    SetTextItemF(0, item++, row, kMcduCyan, false, "%c%.8s", i == wptListSel ? ' ' : '!', w->ident);
  }
  SetTextItem(kColumnRight, item++, 4, exists && dirMode == 1 ? kMcduYellow : kMcduCyan, false,
              dirMode == 1 ? "DIRECT TO  " : "DIRECT TO #");
  SetTextItem(13, item++, 5, kMcduWhite, true, "WITH");
  SetTextItem(kColumnRight, item++, 6, exists && dirMode == 2 ? kMcduYellow : kMcduCyan, false,
              dirMode == 2 ? "ABEAM PTS  " : "ABEAM PTS #");
  SetTextItem(13, item++, 7, kMcduWhite, true, "RADIAL IN");
  // The radial is shown as typed, while the path uses radialTrueCourse.
  if (dirMode == 3 && exists)
    SetTextItemF(17, item++, 8, kMcduYellow, false, "%03d'", radialEntered);
  else
    SetTextItem(kColumnRight, item++, 8, kMcduCyan, false, "[ ]'  #");
  SetTextItem(13, item++, 9, kMcduWhite, true, "RADIAL OUT");
  if (dirMode == 4 && exists)
    SetTextItemF(17, item++, 10, kMcduYellow, false, "%03d'", radialEntered);
  else
    SetTextItem(kColumnRight, item++, 10, kMcduCyan, false, "[ ]'  #");
  if (tmpy) {
    SetTextItem(0, item++, 11, kMcduAmber, true, " DIR TO");
    SetTextItem(17, item++, 11, kMcduAmber, true, "DIR TO ");
    SetTextItem(0, item++, 12, kMcduAmber, false, "!ERASE");
    SetTextItem(17, item++, 12, kMcduAmber, false, "INSERT*");
  }
  if (size > 4)
    SetTextItem(kColumnRight, item++, 13, kMcduWhite, false,
                wptListTop == 0 ? "$" : (wptListTop == size - 4 ? " &" : "$&"));
  items[item].row = kMcduEndRow;
}

// Commits the DIR TO in a fixed order: the offset ends first, then the temporary becomes the
// active plan, its predictions are marked invalid and LNav is asked to start afresh. The variables
// and messages follow with the lock released, and a radial is reported by whether INTCPT is the
// second waypoint.
void cMCDUPage_Dir::InsertDirTo() {
  // Read before the commit, so that the later steps go by the mode that was inserted, whatever
  // happens to dirMode meanwhile.
  const int mode = dirMode;
  {
    std::lock_guard lock(fmgc->fpLock);
    // A DIR TO ends an offset: the direct leg is flown on the route itself.
    if (rev_.OffsetActive()) rev_.ClearOffsetShown();
    rev_.Insert();
    fmgc->offsetPlan()->Clear();
    fmgc->activePlan()->predictedValid = 0;
    if (cLNav* lnav = LNav()) lnav->rebuildRequest = kRestartAfresh;
    rev_.AfterEdit(fmgc->activePlan());
  }
  // RADIAL IN sets a variable of its own; the direct leg, the abeam points and RADIAL OUT share
  // the other.
  const char* var = mode == 3 ? "MCDU_DIR_RDL_NAVARM" : "MCDU_DIR_TO_PRESSED";
  cNamedVar(var).SetInt(1);
  LogLine(g_fmgsLog, "%s: %d,%d,%d,%d, %s. %d,%d.\n", var, wptListSel, pointEntered ? 1 : 0,
          targetChosen ? 1 : 0, entryKind, enteredPoint.name, mode, radialEntered);
  if (mode == 3 || mode == 4) {
    bool intercept = false;
    {
      std::lock_guard lock(fmgc->fpLock);
      const cFPWaypoint* second = fmgc->activePlan()->WptAt(1);
      intercept = second && std::strcmp(second->ident, "INTCPT") == 0;
      interceptExists = intercept;
      if (intercept) rev_.AfterEdit(fmgc->activePlan());
    }
    if (intercept)
      device->ShowMessage(1, "ADJUST DESIRED HDG/TRK");
    else
      device->ShowMessage(0, "NO NAV INTERCEPT");
  }
  device->PushPage(kPageFPlanA, 0);
}

// Projects waypoints of the route onto the direct track to the target. The temporary plan is first
// cut down so that T-P stands before the target; then the active plan, which is left unchanged,
// supplies the waypoints, and each that passes the tests is inserted between the two.
void cMCDUPage_Dir::BuildAbeamPoints() {
  std::lock_guard lock(fmgc->fpLock);
  cFlightPlan* tmpy = fmgc->tmpyPlan();
  const cFlightPlan* active = fmgc->activePlan();
  // The target as the temporary holds it now; the active plan's record is never written.
  cFPWaypoint* target = targetId >= 0 ? tmpy->WptOfId(targetId) : nullptr;
  if (!target) {
    LogLine(g_fmgsLog, "PointTarget error.\n");
    return;
  }
  int p = tmpy->IndexOfId(targetId);
  if (!target->sequenced && p >= 0) target->legType = kLegDF;
  for (int i = p - 1; i >= 0; --i) tmpy->DeleteWpt(i, false);
  const double track = Track();
  const cLatLon ppos = {fmgc->GetPosLat(), fmgc->GetPosLon()};
  tmpy->AddLegWpt("T-P", ppos, 0, kLegIF, kRoleEnRoute, 0, track);
  cLNav* lnav = LNav();
  const double gs = lnav ? lnav->Services()->PresentSpeedKt() : 0.0;
  cLatLon ahead;
  // Three seconds are 1/1200 of an hour: 480 kt give 0.4 NM.
  PointFromCourseDistance(&ahead, ppos, track, gs / 1200.0);  // where the aircraft is in 3 s
  // The target may have been moved by the deletions: look it up again.
  target = tmpy->WptOfId(targetId);
  // Without a target dT becomes the distance of a point to itself, 0, so no waypoint passes the
  // distance test below.
  const cLatLon targetPos = target ? target->fix : ahead;
  const double g = RadToDeg(GreatCircleCourse(targetPos, ahead, 999.0));
  const double dT = GreatCircleDistance(targetPos, ahead);
  int n = 1;
  bool first = true;
  for (int i = 1; i < active->WptCount(); ++i) {
    const cFPWaypoint* d = active->WptAt(i);
    // The walk ends at the target. When no active waypoint has its id, it runs to the end of the
    // plan and the distance test alone keeps out what lies beyond.
    if (!d || d->id == targetId) break;
    switch (d->legType) {
      case kLegAF:
      case kLegCF:
      case kLegDF:
      case kLegIF:
      case kLegRF:
      case kLegTF:
        break;
      default:
        continue;
    }
    if (d->legType == kLegTF && std::strcmp(d->ident, "INTCPT") == 0) continue;
    cLatLon m;
    // m is the point where the direct track meets the line at right angles to it through the
    // waypoint.
    RadialIntersection(d->fix, &m, ahead, g, OffsetAngle360('P', g, 90.0));
    if (!cLatLon::IsSet(&m)) continue;
    const double dm = GreatCircleDistance(m, ahead);
    const double e = AngleDiff180(g, RadToDeg(GreatCircleCourse(m, ahead, 999.0)));
    // Keeps points that are nearer than the target and lie in its direction. A point behind the
    // aircraft differs by about 180 degrees and fails.
    if (!(dT > dm && std::fabs(e) < 2.0)) continue;
    // Room for seven characters and the terminator: LOGAN becomes ABLOGAN, and a longer ident is
    // cut to five letters after AB. A sequenced waypoint keeps its own ident.
    char name[8];
    if (d->sequenced)
      std::snprintf(name, sizeof name, "%.7s", d->ident);
    else
      std::snprintf(name, sizeof name, "AB%.5s", d->ident);
    if (!d->sequenced)
      tmpy->AddLegWpt(name, m, n, kLegPI, kRolePseudo, 1, g);
    else
      tmpy->AddLegWpt(name, m, n, first ? kLegDF : kLegTF, kRoleEnRoute, 0, g);
    // The insert position moves on with each point kept, so the points stand in route order before
    // the target.
    ++n;
    first = false;
  }
  tmpy->revMark = 1;
  rev_.AfterEdit(tmpy);
}

// Turns a typed radial into the true course of the leg and applies it at once. Radial 090 is flown
// on 090 outbound but on 270 inbound, towards the fix; the variation is added after that. The mode
// and the course have to be set before ApplyRadial, which reads both.
void cMCDUPage_Dir::EnterRadial(bool outbound) {
  int value = 0;
  if (!ParseCourse(this, &value)) {
    std::lock_guard lock(fmgc->fpLock);
    radialEntered = -1;
    radialTrueCourse = -1;
    device->ShowMessage(0, "BAD FORMAT");
    return;
  }
  // A radial replaces the one before: the outbound leg of a RADIAL OUT has rewritten the target in the
  // temporary, so a new radial starts again from a plain DIR TO.
  if ((dirMode == 3 || dirMode == 4) && TargetExists()) {
    RefreshWptList();
    SelectPoint(false);
  }
  std::lock_guard lock(fmgc->fpLock);
  // Looked up only now, since SelectPoint above may have replaced the record and set targetId
  // again.
  const cFPWaypoint* target = fmgc->planInUse->WptOfId(targetId);
  if (!target) return;
  radialEntered = value;
  dirMode = outbound ? 4 : 3;
  const int course = outbound ? value : static_cast<int>(Wrap360(value + 180.0));
  // The variation is taken at the target or, when that has no position, at the waypoint
  // SelectEntered saved.
  const cLatLon at =
      cLatLon::IsSet(&target->fix) ? target->fix : cLatLon{savedFromWpt.latitude, savedFromWpt.longitude};
  // Folded into 0..360: a small course with westerly variation would otherwise read as "no radial".
  radialTrueCourse = static_cast<int>(Wrap360(AddAngle360(course, GetMagVar(at.lat, at.lon))));
  if (outbound)
    LogLine(g_fmgsLog, "DIR_TO_RADIAL_OUT at %s: %d => %d.\n", target->ident, radialEntered,
            radialTrueCourse);
  else
    LogLine(g_fmgsLog, "DIR_TO_RADIAL_IN at %s: %d => %d => %d.\n", target->ident, radialEntered, course,
            radialTrueCourse);
  ApplyRadial();
  scratchpad[0] = '\0';
  Draw();
  if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
}

// Reshapes the direct leg in the temporary plan into a radial. For RADIAL IN the target stays as
// it is and the crossing is inserted before it. For RADIAL OUT the target record itself becomes
// the outbound leg, so a plain DIR TO has to be rebuilt before another radial can be applied.
void cMCDUPage_Dir::ApplyRadial() {
  std::lock_guard lock(fmgc->fpLock);
  cFlightPlan* tmpy = fmgc->tmpyPlan();
  const bool outbound = dirMode == 4;
  if (cFPWaypoint* from = tmpy->WptAt(0)) {
    std::snprintf(from->ident, sizeof from->ident, "%s", outbound ? "OUT-BND" : "IN-BND");
    from->legType = kLegIF;
  }
  cFPWaypoint* target = tmpy->WptOfId(targetId);
  if (wptListSel == -1 && (!target || !target->ident[0])) {
    tmpy->revMark = 2;
    return;
  }
  const int p = tmpy->IndexOfId(targetId);
  // Counts down so that the indices still to come stay valid; index 0, the point renamed above, is
  // kept.
  for (int i = p - 1; i >= 1; --i) tmpy->DeleteWpt(i, false);
  // The deletions took any earlier intercept point with them.
  if (tmpy->IndexOfIdent("INTCPT", kLegTF) < 0) interceptExists = false;
  target = tmpy->WptOfId(targetId);
  if (outbound && target) {
    // The record keeps its id and its position, so PointTarget still finds it although it is now
    // called MANUAL.
    std::snprintf(target->ident, sizeof target->ident, "MANUAL");
    target->legType = kLegVM;
    target->course = radialTrueCourse;
    target->turnDir = 999;
    // The path segments and the transition were made for the former leg and do not fit a heading
    // leg on the radial.
    target->segs.Clear();
    target->transition.segs.Clear();
    target->transition.kind = 0;
    if (savedFromWpt.name[0] && savedFromWpt.kind > 0)
      tmpy->AddWpt(&savedFromWpt, "", tmpy->IndexOfId(targetId) + 2, kLegIF, kRoleEnRoute);
  }
  // interceptExists was cleared above when INTCPT went with the deletions; otherwise this call
  // would take the point as present and not insert it again.
  UpdateRadialIntercept(Track(), {fmgc->GetPosLat(), fmgc->GetPosLon()});
  tmpy->revMark = 2;
  rev_.AfterEdit(tmpy);
}

// Finds where the present track crosses the radial ahead. interceptExists follows the result, so
// callers that need the former value have to read it first. The point stays unset outside the
// radial modes, without a positioned target or without a crossing. One 651 NM from the fix is
// dropped, being beyond 250.
bool cMCDUPage_Dir::ComputeRadialIntercept(cLatLon* out, const cLatLon& aircraft, double trackDeg) {
  interceptExists = false;
  *out = {kUnsetPosition, kUnsetPosition};
  if (dirMode != 3 && dirMode != 4) return false;
  // The target in the plan being flown or revised: while the revision is open the active plan holds no
  // DIR TO yet.
  const cFPWaypoint* t = PointTarget(fmgc->planInUse, nullptr);
  if (t && cLatLon::IsSet(&t->fix)) {
    RadialIntersectionAhead(t->fix, out, aircraft, trackDeg, radialTrueCourse);
    // The unset position lies below -200, which no real latitude does, so this comparison tells
    // whether a crossing was found.
    if (out->lat > -200.0 && GreatCircleDistance(*out, t->fix) > kMaxInterceptNm)
      *out = {kUnsetPosition, kUnsetPosition};
  }
  interceptExists = out->lat > -200.0;
  return interceptExists;
}

// Brings INTCPT in the plan in line with the present track: it is inserted behind the first
// waypoint when a crossing appears and deleted when there is none. A point already in the plan is
// not moved; the new position is just returned. Each insertion or deletion makes LNav rebuild its
// path.
cLatLon cMCDUPage_Dir::UpdateRadialIntercept(double trackDeg, const cLatLon& aircraft) {
  std::lock_guard lock(fmgc->fpLock);
  // Read before ComputeRadialIntercept overwrites the member.
  const bool before = interceptExists;
  cLatLon out = {kUnsetPosition, kUnsetPosition};
  if (dirMode != 3 && dirMode != 4) return out;
  cFlightPlan* plan = fmgc->planInUse;
  const cFPWaypoint* t = PointTarget(plan, nullptr);
  const char* ident = t ? t->ident : "";
  // Copied for the log lines, because inserting or deleting a waypoint may move the record t
  // points to.
  char targetIdent[20];
  std::snprintf(targetIdent, sizeof targetIdent, "%s", ident);
  const int at = plan->IndexOfIdent("INTCPT", kLegTF);
  if (ComputeRadialIntercept(&out, aircraft, trackDeg)) {
    if (!before && at < 0) {
      int from = 0;
      plan->AddLegWpt("INTCPT", out, from + 1, kLegTF, kRoleEnRoute, 0, trackDeg);
      LogLine(g_fmgsLog, "DirTo Radial: INTCPT added: %s. %d,%d,%d.\n", targetIdent, dirMode,
              radialTrueCourse, RoundToInt(trackDeg));
      if (cLNav* lnav = LNav()) lnav->rebuildRequest = kRestartAfresh;
    }
  } else if (at >= 0) {
    plan->DeleteWpt(at, false);
    LogLine(g_fmgsLog, "DirTo Radial: INTCPT removed: %s. %d,%d,%d.\n", targetIdent, dirMode,
            radialTrueCourse, RoundToInt(trackDeg));
    if (cLNav* lnav = LNav()) lnav->rebuildRequest = kRestartAfresh;
  }
  interceptExists = out.lat > -200.0;
  return out;
}

// Finds the DIR TO target in the given plan and reports its index. The first leg has to be an IF,
// as that of T-P is; otherwise the plan holds no DIR TO, and a null plan ends there as well. The
// id is tried first. If it finds nothing usable, the first DF leg before the destination is taken.
cFPWaypoint* cMCDUPage_Dir::PointTarget(const cFlightPlan* plan, int* index) const {
  auto result = [&](cFPWaypoint* w, int i) {
    if (index) *index = i;
    return w;
  };
  int i = 0;
  const cFPWaypoint* first = plan ? plan->LegWptAt(&i, '+') : nullptr;
  if (!first || first->legType != kLegIF) return result(nullptr, 0);
  // The target by id in this plan: it stays valid across the copies that replace the plan's records.
  cFPWaypoint* target = targetId >= 0 ? plan->WptOfId(targetId) : nullptr;
  // Without a match by id b is 0, so the search below starts at index 1, behind the first
  // waypoint.
  int b = target ? plan->IndexOfId(targetId) : 0;
  if (target && target->legType != 0 && cLatLon::IsSet(&target->fix) && target->ident[0] && b > 0)
    return result(target, b);
  const int dest = plan->IndexOfDestination();
  int k = b + 1;
  cFPWaypoint* w = nullptr;
  while (true) {
    w = plan->LegWptAt(&k, '+');
    if (!w || w->legType == kLegDF || (dest >= 0 && k >= dest)) break;
    ++k;
  }
  if (w && !(dest >= 0 && k >= dest) && k > 0) return result(w, k);
  // The failure is logged only while a radial is set; without one the caller just gets null.
  if (radialTrueCourse >= 0)
    LogLine(g_fmgsLog, "MCDU_DIR_TO: PointTarget error: %d, %s.\n", target ? target->legType : -1,
            target && target->ident[0] ? target->ident : "N/A");
  return result(nullptr, 0);
}

// Forgets the target and the radial. With deletion true the two variables are cleared as well;
// RestoreRadial passes false and leaves them as they are.
void cMCDUPage_Dir::DeleteRadialIn(bool deletion) {
  std::lock_guard lock(fmgc->fpLock);
  if (radialTrueCourse >= 0 || deletion) LogLine(g_fmgsLog, "RadialIn deletion: %d.\n", deletion ? 1 : 0);
  if (deletion) {
    cNamedVar("MCDU_DIR_RDL_NAVARM").SetInt(0);
    cNamedVar("MCDU_RDL_INTCPT").SetInt(0);
  }
  savedFromWpt = cLookupCandidate{};
  targetId = -1;
  interceptExists = false;
  pointEntered = false;
  targetChosen = false;
  dirMode = 1;
  radialEntered = -1;
  radialTrueCourse = -1;
}

void cMCDUPage_Dir::RestoreRadial(int radial) {
  std::lock_guard lock(fmgc->fpLock);
  DeleteRadialIn(false);
  // 360 is stored as 0. A value outside 0 to 360 leaves the course at -1, as DeleteRadialIn set
  // it.
  if (radial >= 0 && radial <= 360) radialTrueCourse = radial % 360;
  // Set last, because DeleteRadialIn puts the mode back to 1. It also clears targetId, so
  // PointTarget finds the target by its DF leg from now on.
  dirMode = 3;
}

// Gives the true course in both radial modes and -1 in the others. The lock keeps the mode and the
// course from different edits from being mixed.
int cMCDUPage_Dir::Services::DirRadial() {
  std::lock_guard lock(page->fmgc->fpLock);
  return page->dirMode == 3 || page->dirMode == 4 ? page->radialTrueCourse : -1;
}

bool cMCDUPage_Dir::Services::DirRadialOutbound() {
  std::lock_guard lock(page->fmgc->fpLock);
  return page->dirMode == 4;
}

// Reports the result of the last intercept computation and does not search the plan.
bool cMCDUPage_Dir::Services::DirIntcptInPlan() {
  std::lock_guard lock(page->fmgc->fpLock);
  return page->interceptExists;
}

int cMCDUPage_Dir::Services::DirTargetIndex(const cFlightPlan* plan) {
  std::lock_guard lock(page->fmgc->fpLock);
  int index = 0;
  // PointTarget reports a found target with an index above 0, so -1 cannot be confused with one.
  return page->PointTarget(plan, &index) ? index : -1;
}

bool cMCDUPage_Dir::Services::DirTargetPosition(const cFlightPlan* plan, cLatLon* out) {
  std::lock_guard lock(page->fmgc->fpLock);
  const cFPWaypoint* t = page->PointTarget(plan, nullptr);
  // After RADIAL OUT the target has a VM leg, so no position is given although PointTarget finds
  // it.
  if (!t || t->legType != kLegDF) return false;
  *out = t->fix;
  return true;
}

// More than a query: the update may insert or delete INTCPT in the plan in use and ask LNav for a
// rebuild.
cLatLon cMCDUPage_Dir::Services::DirInterceptPoint() {
  const cMCDUPage_Dir& p = *page;
  return page->UpdateRadialIntercept(p.Track(), {p.fmgc->GetPosLat(), p.fmgc->GetPosLon()});
}

// Passes the request down the chain until it reaches the object whose base is the one leaving, and
// links that object past it. The last service of the chain has to answer Unlink by itself, as base
// is called without a check.
bool cMCDUPage_Dir::Services::Unlink(cLNavServices* gone, cLNavServices* replacement) {
  if (base == gone) {
    base = replacement;
    return true;
  }
  return base->Unlink(gone, replacement);
}
