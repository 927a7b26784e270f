// The edits of a flight plan's waypoint list, one waypoint at a time. Callers hold the flight-plan lock.
#include <cstdio>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/plan_owner.h"

cFPWaypoint* cFlightPlan::NewWpt() {
  auto* w = new cFPWaypoint();
  // The id is spent here, before the waypoint is placed, and deleting a waypoint does not give its
  // id back.
  w->id = ++lastId;
  return w;
}

int cFlightPlan::FlightPhaseOf() const { return owner ? owner->FlightPhase() : 0; }

// With five waypoints, index 9 appends and returns 5, while index -1 becomes 0 when
// negativeToFront is set and 5 when it is not. Callers that log or test the position need this
// returned value, not the index they passed.
int cFlightPlan::Place(cFPWaypoint* wpt, int index, bool negativeToFront) {
  const int count = wpts.Count();
  if (index < 0) index = negativeToFront ? 0 : count;
  if (index >= count) {
    wpts.Add(wpt);
    return count;
  }
  wpts.InsertAt(wpt, index);
  return index;
}

int cFlightPlan::NewMarkerWpt(int index, int role) {
  const int count = wpts.Count();
  // Clamped first, so that the neighbour checks below look only at positions inside the list.
  const int at = (index < 0 || index > count) ? count : index;
  if (count > 0) {
    // A marker is refused beside another of its role, so a second discontinuity next to the first
    // is not added. The return comes before NewWpt, so no id is used up.
    if (at > 0 && wpts.At(at - 1)->role == role) return -1;
    if (at < count && wpts.At(at)->role == role) return -1;
  }
  cFPWaypoint* w = NewWpt();
  w->role = role;
  Place(w, at, false);
  return w->id;
}

int cFlightPlan::AddAirport(const cNavAirport* airport, int index, int legType, int role) {
  if (!airport) return -1;
  cFPWaypoint* w = NewWpt();
  w->dbKey = airport->key;
  w->legType = legType;
  w->role = role;
  w->predAlt = airport->elevation;
  CopyText(w->ident, sizeof w->ident, airport->ident);
  w->fix = {airport->latitude, airport->longitude};
  if (role == kRoleDestination) w->procValue2 = 3;
  // This bit lies above the 16 path-state bits, so ResetWptFlags leaves it set.
  if (role == kRoleOrigin || role == kRoleDestination) w->flags |= kWptFlagAirport;
  Place(w, index, false);
  LogLine(g_fmgsLog, "FP change: ARPT added: %d, [%s].\n", role, w->ident);
  return w->id;
}

int cFlightPlan::AddWpt(const cLookupCandidate* candidate, const char* procedure, int index, int legType,
                        int role) {
  if (!candidate) return -1;
  cFPWaypoint* w = NewWpt();
  w->dbKey = candidate->key;
  CopyText(w->ident, sizeof w->ident, candidate->name);
  CopyText(w->proc, sizeof w->proc, procedure);
  w->fix = {candidate->latitude, candidate->longitude};
  w->legType = legType;
  w->role = role;
  const int at = Place(w, index, false);
  LogLine(g_fmgsLog, "FP change: WPT added to #%d: %d, [%s] proc [%s].\n", at, role, w->ident, w->proc);
  // Clears the path-builder bits of each real leg in the plan, not just of the new one; AddAirport
  // and AddLegWpt leave the flags alone.
  ResetWptFlags();
  return w->id;
}

int cFlightPlan::AddLegWpt(const char* ident, const cLatLon& position, int index, int legType, int role,
                           uint8_t sequenced, double course) {
  cFPWaypoint* w = NewWpt();
  CopyText(w->ident, sizeof w->ident, ident);
  w->fix = position;
  w->legType = legType;
  w->role = role;
  w->sequenced = sequenced;
  w->course = course;
  // A negative index goes to the front here, whereas AddAirport, AddWpt and InsertWpt append for
  // it.
  const int at = Place(w, index, true);
  // An IF leg placed first takes its speed and altitude from the aircraft's present state.
  // Airspeeds below 30 kt count as standing still, so 25 becomes 0. Without a sample both
  // predictions keep their initial 0.
  if (at == 0 && legType == kLegIF && owner) {
    cAdiruSample unit;
    if (owner->AdiruSample(&unit)) {
      w->predSpeed = unit.airspeedKt < 30.0 ? 0.0 : unit.airspeedKt;
      w->predAlt = unit.altitudeFt;
    }
  }
  LogLine(g_fmgsLog, "FP change: WPT5 added: %d, [%s] proc [%s].\n", role, w->ident, w->proc);
  return w->id;
}

// The record keeps the id it arrives with and lastId does not move, so the id has to come from
// this plan's counter or it could repeat one already in the list.
int cFlightPlan::InsertWpt(int index, cFPWaypoint* wpt) {
  if (!wpt || wpt->id == -1) return -1;
  Place(wpt, index, false);
  LogLine(g_fmgsLog, "FP change: WPT7 added: %d, [%s] proc [%s].\n", wpt->role, wpt->ident, wpt->proc);
  return wpt->id;
}

// Puts the copy right behind the waypoint at index 0. It keeps the source's id, so if the original
// is still further down the list, IndexOfId finds this copy first.
int cFlightPlan::InsertDirectTo(const cFPWaypoint& wpt) {
  auto* w = new cFPWaypoint();
  w->CopyFrom(wpt);
  // CopyFrom brings the count along from a DF leg with several segments; the new leg must start
  // from its first piece.
  w->interceptCount = 0;
  w->transition.code = 0;
  w->legType = kLegDF;
  Place(w, 1, false);
  LogLine(g_fmgsLog, "FP change: WPT insrtd: %d, [%s]. [%d, %d].\n", w->role, w->ident, 1, 7);
  return 0;
}

int cFlightPlan::InsertHoldWpt(cFPWaypoint* wpt, const char* holdName, int index) {
  if (!wpt) return -1;
  auto* w = new cFPWaypoint();
  w->CopyFrom(*wpt);
  // CopyFrom has just copied the source's id, so a fresh one must replace it to keep ids unique.
  w->id = ++lastId;
  w->legType = kLegHF;
  w->role = kRoleEnRoute;
  CopyText(w->ident, sizeof w->ident, holdName);
  wpt->vertSegment = 4;
  Place(w, index, false);
  LogLine(g_fmgsLog, "FP change: WPT4 added: %d, [%s] proc [%s].\n", wpt->role, wpt->ident, wpt->proc);
  return w->id;
}

int cFlightPlan::InsertClimbLeg(int altitudeFt, const cLatLon& position, double course) {
  cFPWaypoint* w = NewWpt();
  w->legType = kLegCA;
  w->role = kRoleSid;
  std::snprintf(w->ident, sizeof w->ident, "%d", altitudeFt);
  w->altCstr1 = cFlaggedValue{1, 0, static_cast<double>(altitudeFt)};
  w->predAlt = altitudeFt;
  // Type 2 is "at or above": an altitude of 1500 gives the ident "1500" and a constraint to be at
  // 1500 ft or higher.
  w->altCstrType = 2;
  w->fix = position;
  w->vertSegment = 2;
  w->course = course;
  w->sequenced = 0;
  // Index 1 puts the climb behind the first waypoint; on an empty list -1 makes Place append it.
  Place(w, wpts.Count() >= 1 ? 1 : -1, false);
  return w->id;
}

int cFlightPlan::DeleteWpt(int index, bool force) {
  cFPWaypoint* w = WptAt(index);
  if (!w) return -1;
  // A destination goes only with force or in flight phase 6. Without an owner the phase reads 0,
  // so force is then the only way.
  if (w->role == kRoleDestination && !force && FlightPhaseOf() != 6) {
    LogLine(g_fmgsLog, "FP change: Probably error, attempt to delete airport!\n");
    return -1;
  }
  if (w->legType != 0)
    LogLine(g_fmgsLog, "FP change: WPT ersd: %d, [%s], at pos:%d.\n", w->role, w->ident, index);
  else if (index > 0 && w->role != kRolePseudo)
    LogLine(g_fmgsLog, "FP change: FalseWPT ersd: %d, at pos:%d.\n", w->role, index);
  // The pointer leaves the list before the object is deleted. Later waypoints move down by one,
  // and toIndex is not adjusted here.
  wpts.RemoveAt(index);
  delete w;
  return index;
}

int cFlightPlan::DeleteRole(int role) {
  // Runs backwards so that a removal does not shift the positions still to be visited.
  for (int i = wpts.Count() - 1; i >= 0; --i) {
    cFPWaypoint* w = wpts.At(i);
    if (w->role != role) continue;
    wpts.RemoveAt(i);
    delete w;
  }
  // Taking out a role can bring discontinuities together: roles 5, 2, 2, 5 without the 2s leave 5,
  // 5, which becomes a single 5. The index stays put after a removal, so longer runs shrink to one
  // as well.
  for (int i = 1; i < wpts.Count();) {
    if (wpts.At(i)->role == kRoleDiscontinuity && wpts.At(i - 1)->role == kRoleDiscontinuity) {
      cFPWaypoint* w = wpts.At(i);
      wpts.RemoveAt(i);
      delete w;
    } else {
      ++i;
    }
  }
  return 0;
}

namespace {
// About 18.5 m; equal idents farther apart than this are different waypoints.
constexpr double kSameFixNm = 0.01;
}  // namespace

bool IsSameWaypoint(const cFPWaypoint& a, const cFPWaypoint& b) {
  // Ids are counters of each plan (COPY ACTIVE copies them, later edits reuse them), so an equal id names
  // another waypoint as often as not: only the same ident at the same place is the same waypoint.
  return std::strcmp(a.ident, b.ident) == 0 && GreatCircleDistance(a.fix, b.fix) <= kSameFixNm;
}

int cFlightPlan::DeleteIfSame(int index, cFlightPlan* other) {
  if (!other || !other->HasAirports()) return -1;
  const cFPWaypoint* mine = WptAt(index);
  const cFPWaypoint* theirs = other->WptAt(index);
  if (!mine || !theirs || !IsSameWaypoint(*mine, *theirs)) return -1;
  // DeleteWpt frees the object behind theirs, so its data is saved before the delete.
  cFPWaypoint leaving;
  leaving.CopyFrom(*theirs);
  // A destination stays, and so does the FROM record: it names only a waypoint that did leave.
  if (other->DeleteWpt(index, false) < 0) return -1;
  other->fromWpt->CopyFrom(leaving);
  return index;
}

// Clears only the low 16 bits of real legs: flags of 0x20005 become 0x20000, so the airport and
// IF-turned-TF marks survive.
void cFlightPlan::ResetWptFlags() {
  for (cFPWaypoint* w : wpts)
    if (!w->IsPseudo() && w->legType != 0) w->flags &= ~kWptFlagsPathState;
  LogLine(g_fmgsLog, "RESET: all flags reset: %d.\n", wpts.Count());
}

bool cFlightPlan::SetRunway(const cNavRunway* runway, cPlanAirport* airport) {
  if (!runway || !airport) return false;
  airport->runwaySet = 1;
  airport->runway = *runway;
  CopyText(airport->runwayName, sizeof airport->runwayName, runway->name);
  // The ILS of the new runway; one of a runway selected before must not stay behind.
  airport->ils = cNavNavaid{};
  airport->ilsIdent[0] = '\0';
  airport->ilsSet = 0;
  // The runway record supplies only the frequency and course, so the ILS ident stays empty even
  // when ilsSet is 1.
  if (runway->ilsFlag == 1) {
    airport->ils.frequency = runway->ilsFrequency;
    airport->ils.course = runway->ilsCourse;
    airport->ils.key = -1;
    airport->ilsSet = 1;
  }
  ResetWptFlags();
  return true;
}

// Returns a bit mask: 1 when an IF leg was turned into TF, 2 when a discontinuity follows a leg
// other than VM or FM, 3 for both. The first and last waypoints are not examined themselves, so a
// list of fewer than three gives 0.
int cFlightPlan::CheckRoute() {
  int result = 0;
  for (int i = wpts.Count() - 2; i >= 1; --i) {
    cFPWaypoint* w = wpts.At(i);
    if (w->legType == kLegIF && w->role != kRoleOrigin && w->role != kRoleDestination) {
      w->legType = kLegTF;
      w->flags |= kWptFlagIfTurnedTf;
      LogLine(g_fmgsLog, "Checking route: [%s] proc [%s].\n", w->ident, w->proc);
      result |= 1;
    }
    if (w->role == kRoleDiscontinuity) {
      const cFPWaypoint* before = wpts.At(i - 1);
      // FM and VM legs end manually and not at a fix, so a discontinuity after one is normal and
      // is not reported.
      if (before->legType != kLegVM && before->legType != kLegFM) {
        LogLine(g_fmgsLog, "Checking route: [dsc], after [%s].\n", before->ident);
        result |= 2;
      }
    }
  }
  return result;
}
