/*
 * Keeps four reference fixes and works out where the plan in use meets two radials, an abeam point
 * and a radius circle of each. A line key stores an entry in the selected fix, CalcRadial or
 * CalcRadius walks the legs and fills an element, and InsertPt turns that element into a waypoint.
 * Elements 0 and 1 are the radials, 2 is the abeam and 3 the radius. Results are mirrored into
 * fmgc->fixInfo under fpLock, for which the circle uses slot 4. An ambiguous name goes out through
 * DUPLICATE NAMES and comes back through Activate.
 */
#include "fmgs/pages/page_fix_info.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/pages/page_departure.h"
#include "fmgs/plan/fix_elements.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {
// The helper is handed the end point first; this wrapper lets callers write from, to and get
// degrees.
double CourseDeg(const cLatLon& from, const cLatLon& to) {
  return RadToDeg(GreatCircleCourse(to, from, 999.0));
}

// A crossing found by the radial walk.
struct Crossing {
  cLatLon pos;
  int utc, alt, dtg, nextId, value;
  double dist;
};
}  // namespace

// Halves round up and negatives become 0: 2.5 gives 3, -3.2 gives 0.
int RoundNonNegative(double x) {
  const int v = static_cast<int>(std::floor(x + 0.5));
  return v < 0 ? 0 : v;
}

cMCDUPage_FixInfo::cMCDUPage_FixInfo(cMCDU_Device* device) : CMCDUPage(device) {
  // Resets counted before the page existed are taken as seen, so they do not trigger a clearing.
  if (fmgc) resetsSeen = fmgc->dataResets.load();
}

// True also means that both pointers are allocated; CalcRadial, CalcRadius and InsertPt
// dereference them on the strength of this test.
bool cMCDUPage_FixInfo::HasName() const {
  const FixInfoFix& f = fixes[fixSel];
  return f.refPoint && f.elements && f.refPoint->name[0];
}

// A negative fix means the selected one. Names are written by CalcRadial and CalcRadius when they
// succeed, so a name stands for a crossing that was found.
bool cMCDUPage_FixInfo::HasCrossing(int fix, int element) const {
  const FixInfoFix& f = fixes[fix < 0 ? fixSel : fix];
  return f.elements && element >= 0 && element < 4 && (*f.elements)[element].name[0];
}

// Allocates what is missing and keeps what exists, so old elements survive until ClearElements.
void cMCDUPage_FixInfo::EnsureFixStorage() {
  FixInfoFix& f = Fix();
  if (!f.refPoint) f.refPoint = std::make_unique<cLookupCandidate>();
  if (!f.elements) f.elements = std::make_unique<std::array<FixInfoElement, 4>>();
}

void cMCDUPage_FixInfo::ResetFixes() {
  std::lock_guard lock(fmgc->fpLock);
  for (FixInfoFix& f : fixes) f = FixInfoFix{};
  for (int i = 0; i < 4; ++i) fixRadial1[i] = fixRadial2[i] = 0;
  fixSel = 0;
  fmgc->fixInfo = cFixInfoDisplay{};
}

// The reset is followed here rather than through a hook of the hub: the page is reached on every key,
// draw and activation, and a hook chained through pages could not be taken apart safely in any order.
void cMCDUPage_FixInfo::FollowDataReset() {
  if (!fmgc) return;
  const uint32_t now = fmgc->dataResets.load();
  // Compared for inequality, so several resets between two calls are served by one clearing.
  if (now == resetsSeen) return;
  resetsSeen = now;
  ResetFixes();
}

void cMCDUPage_FixInfo::Publish() {
  std::lock_guard lock(fmgc->fpLock);
  cFixInfoDisplay::Reference& ref = fmgc->fixInfo.refs[fixSel];
  // Starting from a blank reference keeps the names of a removed fix or element from lingering in
  // the display.
  ref = cFixInfoDisplay::Reference{};
  const FixInfoFix& f = Fix();
  if (!f.refPoint) return;
  std::snprintf(ref.ident, sizeof ref.ident, "%.10s", f.refPoint->name);
  ref.pos = {f.refPoint->latitude, f.refPoint->longitude};
  if (!f.elements) return;
  for (int e = 0; e < 3; ++e) std::snprintf(ref.names[e], sizeof ref.names[e], "%s", (*f.elements)[e].name);
  // The radius element goes to name slot 4, matching the slot in which CalcRadius registers its
  // circle; slot 3 stays blank.
  std::snprintf(ref.names[4], sizeof ref.names[4], "%s", (*f.elements)[3].name);
}

void cMCDUPage_FixInfo::RemoveDisplay(int element) {
  std::lock_guard lock(fmgc->fpLock);
  RemoveFixElement(&fmgc->fixInfo.elements, element, fixSel);
}

void cMCDUPage_FixInfo::WriteExport() {
  // Publish has released fpLock by the time it returns. The lock is then taken again so that the
  // hook runs with the plan held.
  Publish();
  std::lock_guard lock(fmgc->fpLock);
  if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
}

void cMCDUPage_FixInfo::ClearElements() {
  FixInfoFix& f = Fix();
  if (!f.elements) return;
  for (FixInfoElement& e : *f.elements) ClearFixElement(&e);
  // Five slots for four elements, because the radius circle occupies slot 4.
  for (int e = 0; e <= 4; ++e) RemoveDisplay(e);
  WriteExport();
}

void cMCDUPage_FixInfo::Activate(int argument) {
  if (!fmgc) return;
  FollowDataReset();
  // The history entry just above the current one tells whether the page being left was DUPLICATE
  // NAMES.
  const int above = device->historyIndex + 1;
  const bool fromDuplicates = above < kMcduHistorySize && device->history[above].page == kPageDuplicateName;
  if (fromDuplicates && argument != 0) {
    FixInfoFix& f = Fix();
    // An answer counts only while a choice is still pending. It is 1-based, so argument 3 picks
    // index 2, and it must be stored before AppPt, which would otherwise push the question again.
    if (f.choice == -1 && device->candidates[0].Count() > 1) {
      f.choice = argument - 1;
      AppPt();
      ClearElements();
      Draw();
    }
    return;
  }
  // Other activations, including RETURN with argument 0, go back to the first fix and drop its
  // pending choice. Its stored point and elements stay.
  fixSel = 0;
  fixes[0].entryKind = -1;
  fixes[0].choice = -1;
  fixes[0].isSet = false;
  Draw();
}

// Takes the resolved candidate as the reference point. For an ambiguous name it runs twice: first
// it pushes the question and leaves, then Activate calls it again with choice filled in.
void cMCDUPage_FixInfo::AppPt() {
  EnsureFixStorage();
  FixInfoFix& f = Fix();
  if (f.choice == -1 && device->candidates[0].Count() > 1) {
    device->PushPage(kPageDuplicateName, 0);
    return;
  }
  // A choice of -1 gets this far when there is nothing to choose between, and then the first
  // candidate is meant.
  const int pick = f.choice < 0 ? 0 : f.choice;
  if (const cLookupCandidate* c = device->candidates[0].At(pick)) {
    *f.refPoint = *c;
    f.refPoint->name[sizeof f.refPoint->name - 1] = '\0';
    f.isSet = true;
  }
  if (f.isSet) scratchpad[0] = '\0';
  Publish();
  Draw();
  LogLine(g_fmgsLog, "FIX_INFO AppPt: %s.\n", f.refPoint->name);
}

// Tries the scratchpad as an airport ident followed by a runway, such as LFPG27L, and needs an
// exact match. False tells EnterRefFix to go on with ordinary waypoint resolution.
bool cMCDUPage_FixInfo::EnterRunway() {
  if (std::strlen(scratchpad) <= 4) return false;
  char icao[5];
  std::memcpy(icao, scratchpad, 4);
  icao[4] = '\0';
  // The ident names a procedure file: only an airport ident goes there.
  if (!IsAirportIdent(icao)) return false;
  cNavRunway found{};
  bool ok = false;
  {
    auto dbLock = fmgc->navDb.Lock();
    if (!fmgc->navDb.QueryAirport("id='%s'", icao) || !fmgc->navDb.TakeAirport()) return false;
    cNavDataReader* reader = fmgc->navDb.Reader(kReaderRunway);
    const int n = reader ? reader->NumRWYs(icao) : 0;

    for (int i = 0; i < n && !ok; ++i) {
      const cNavRunway* r = reader->rwy_v2(icao, i);
      char name[32];
      // The runway record's name carries the airport ident already; a bare designator gets it in front.
      if (r)
        std::snprintf(name, sizeof name, "%s%.10s", std::strncmp(r->name, icao, 4) == 0 ? "" : icao, r->name);

      if (r && std::strcmp(name, scratchpad) == 0) {
        // Copied while the database lock is held; the reader's pointer is not used after the lock
        // is released.
        found = *r;
        ok = true;
      }
    }
  }
  EnsureFixStorage();
  if (!ok) return false;
  FixInfoFix& f = Fix();
  *f.refPoint = cLookupCandidate{};
  f.refPoint->kind = cLookupCandidate::kRunway;
  std::snprintf(f.refPoint->name, sizeof f.refPoint->name, "%.10s", scratchpad);
  f.refPoint->latitude = found.latitude;
  f.refPoint->longitude = found.longitude;
  f.isSet = true;
  f.entryKind = 8;
  scratchpad[0] = '\0';
  // Crossings belong to the previous reference point, so they go as soon as a new one is stored.
  ClearElements();
  Publish();
  return true;
}

void cMCDUPage_FixInfo::EnterRefFix() {
  // Forgets an earlier answer; otherwise a new ambiguous name would silently reuse the old index.
  Fix().choice = -1;
  if (EnterRunway()) return;
  Fix().entryKind = ResolveWaypointEntry(this, 11);
  if (Fix().entryKind != kEntryPlaceBrgPlaceBrg) {
    device->ShowMessage(0, "BAD FORMAT");
    return;
  }
  AppPt();
  // If AppPt has pushed DUPLICATE NAMES, the old elements stay for now and Activate clears them
  // once an answer arrives.
  if (device->CurrentPage() == this) ClearElements();
}

// Slides a window of three waypoints N, M, G along the plan, collects crossings on its two legs
// and keeps the one nearest to the fix. For e 0 or 1 el.value must already hold the bearing; for
// the abeam (2) it is worked out leg by leg.
void cMCDUPage_FixInfo::CalcRadial(int e) {
  if (!HasName()) return;
  FixInfoFix& f = Fix();
  FixInfoElement& el = (*f.elements)[e];
  std::vector<Crossing> found;
  char lastM[20] = "";
  {
    std::lock_guard lock(fmgc->fpLock);
    const cFlightPlan* plan = fmgc->planInUse;
    const cLatLon R = {f.refPoint->latitude, f.refPoint->longitude};
    int in = 0;
    const cFPWaypoint* N = plan->LegWptAt(&in, '+');
    int im = in + 1;
    const cFPWaypoint* M = N ? plan->LegWptAt(&im, '+') : nullptr;
    int ig = im + 1;
    const cFPWaypoint* G = M ? plan->LegWptAt(&ig, '+') : nullptr;
    auto record = [&](const cLatLon& x, const cFPWaypoint& a, const cFPWaypoint& b, int value) {
      // Distance to go at the crossing: with b at 100 NM to go and x 12 NM before it, d is 112. A
      // distToDest of 500 then gives a dtg of 388. Time and altitude are interpolated at the same
      // d.
      const double d = b.distToGo + GreatCircleDistance(x, b.fix);
      found.push_back({x, RoundNonNegative(InterpTimeAtDist(a, b, d)),
                       RoundNonNegative(InterpAltAtDist(a, b, d)), RoundNonNegative(plan->distToDest - d),
                       b.id, value, GreatCircleDistance(R, x)});
    };
    // Bearing from the fix square onto the leg. On course 120 it is 210 with the fix left of track
    // and 030 with it on the right.
    auto abeamValue = [&](double c, const cFPWaypoint& from) {
      return static_cast<int>(AngleDiff180(c, CourseDeg(from.fix, R)) >= 0.0 ? OffsetAngle360('P', c, 90.0)
                                                                             : OffsetAngle360('M', c, 90.0));
    };
    // Three distinct waypoints are required, and the step count bounds the walk by the size of the
    // plan.
    for (int steps = 0; plan->WptCount() > 0 && N && M && G && N->id != M->id && M->id != G->id &&
                        N->id != G->id && steps < plan->WptCount();
         ++steps) {
      std::snprintf(lastM, sizeof lastM, "%s", M->ident);
      const double c1 = CourseDeg(N->fix, M->fix);
      if (e == 2) el.value = abeamValue(c1, *N);
      const int v1 = el.value;
      cLatLon W;
      RadialIntersection(R, &W, N->fix, c1, v1);
      const double I = GreatCircleDistance(W, M->fix);
      // The intersection is on endless lines, so it must also lie between N and M and on the
      // radial's own side of the fix. For radial 090, a point bearing 270 from the fix is 180
      // degrees off and is dropped.
      const bool wCounts = cLatLon::IsSet(&W) &&
                           AngleBetween(Wrap360(c1 + 90.0), CourseDeg(W, N->fix), CourseDeg(W, M->fix)) &&
                           std::fabs(AngleDiff180(CourseDeg(R, W), v1)) <= 90.0;
      const double c2 = CourseDeg(M->fix, G->fix);
      if (e == 2) el.value = abeamValue(c2, *M);
      const int v2 = el.value;
      cLatLon L;
      RadialIntersection(R, &L, M->fix, c2, v2);
      const double J = GreatCircleDistance(L, M->fix);
      const bool lCounts = cLatLon::IsSet(&L) &&
                           AngleBetween(Wrap360(c2 + 90.0), CourseDeg(L, M->fix), CourseDeg(L, G->fix)) &&
                           std::fabs(AngleDiff180(CourseDeg(R, L), v2)) <= 90.0;
      // When both legs are crossed, the point nearer to M is recorded. The M-G leg is tested again
      // as N-M in the next step; a repeated crossing does no harm because a single one is chosen
      // at the end.
      if (lCounts && (!wCounts || J <= I)) {
        record(L, *M, *G, e == 2 ? static_cast<int>(CourseDeg(R, L)) : el.value);
      } else if (wCounts) {
        record(W, *N, *M, e == 2 ? static_cast<int>(CourseDeg(R, W)) : el.value);
      } else if (cLatLon::Equals(&M->fix, R.lat, R.lon)) {
        // The fix is waypoint M itself, so M's own predictions serve without interpolation. At
        // distance 0 nothing can be nearer, and the walk ends.
        found.push_back({M->fix, static_cast<int>(M->predTime), static_cast<int>(M->predAlt),
                         RoundNonNegative(plan->distToDest - M->distToGo), M->id, e == 2 ? 0 : el.value,
                         0.0});
        break;
      }
      N = M;
      M = G;
      ig = ig + 1;
      G = plan->LegWptAt(&ig, '+');
      // Stopping here loses no leg: the new N-M was already tested as M-G in this step.
      if (!G || G->role == kRoleEndOfPlan) break;
    }
  }
  if (found.empty()) {
    LogLine(g_fmgsLog, "FIX_INFO CalcRadial failed: %s. %d,%d.\n", f.refPoint->name, e, el.value);
    RemoveDisplay(e);
    ClearFixElement(&el);
    return;
  }
  size_t best = 0;
  bool below = false;
  // Picks the smallest distance below 999 NM, the earliest on a tie. If none is below that, the
  // first crossing found is used.
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i].dist >= 999.0) continue;
    if (!below || found[i].dist < found[best].dist) best = i;
    below = true;
  }
  const Crossing& x = found[best];
  el.lat = x.pos.lat;
  el.lon = x.pos.lon;
  el.utc = x.utc;
  el.alt = x.alt;
  el.dtg = x.dtg;
  el.nextWptId = x.nextId;
  // Needed for the abeam, where the walk left el.value at the bearing for the last leg tested
  // rather than for the chosen crossing.
  el.value = x.value;
  el.inserted = false;
  // For TOPAZ the abeam is named ABTOP, and a typed radial of 45 gives TOP045. The name carries
  // the course as typed, not the corrected bearing in el.value.
  if (e == 2)
    std::snprintf(el.name, sizeof el.name, "AB%.3s", f.refPoint->name);
  else
    std::snprintf(el.name, sizeof el.name, "%.3s%03d", f.refPoint->name,
                  (e == 0 ? fixRadial1 : fixRadial2)[fixSel] % 1000);
  const cLatLon R = {f.refPoint->latitude, f.refPoint->longitude};
  cPathSegment s;
  s.kind = cPathSegment::kStraight;
  s.start = R;
  // The displayed radial is a straight line of 320 NM from the fix along the bearing.
  PointFromCourseDistance(&s.end, R, el.value, 320.0);
  s.ComputeLength();
  s.ComputeCourse();
  {
    std::lock_guard lock(fmgc->fpLock);
    SetFixElement(&fmgc->fixInfo.elements, e, fixSel, s);
  }
  LogLine(g_fmgsLog, "FIX_INFO CalcRadial: %s at %s. %d,% .1f,%d.\n", f.refPoint->name, lastM, e, x.dist,
          el.value);
}

// Takes the first leg in plan order that meets the circle. It drops a perpendicular from the fix
// to the leg, at point F, and from there finds the bearing of the crossing.
void cMCDUPage_FixInfo::CalcRadius() {
  if (!HasName()) return;
  FixInfoFix& f = Fix();
  FixInfoElement& el = (*f.elements)[3];
  const double r = el.value;
  const cLatLon R = {f.refPoint->latitude, f.refPoint->longitude};
  bool taken = false;
  char vIdent[20] = "";
  double g = 0.0, x = 0.0, s2 = 0.0;
  bool plus = false;
  {
    std::lock_guard lock(fmgc->fpLock);
    const cFlightPlan* plan = fmgc->planInUse;
    for (int i = 0; i < plan->WptCount() && !taken; ++i) {
      int iv = i, ib = i + 1;
      const cFPWaypoint* v = plan->RealWptAt(&iv, 0, '+');
      const cFPWaypoint* B = plan->RealWptAt(&ib, 0, '+');
      if (!v || !B) break;
      // Skips pairs without a leg type and legs under 0.25 NM, where the course between the ends
      // says little.
      if (!v->legType || !B->legType || GreatCircleDistance(v->fix, B->fix) < 0.25) continue;
      const double K = CourseDeg(v->fix, B->fix);
      const double s = AngleDiff180(K, CourseDeg(v->fix, R)) >= 0.0 ? OffsetAngle360('P', K, 90.0)
                                                                    : OffsetAngle360('M', K, 90.0);
      cLatLon F;
      RadialIntersection(R, &F, v->fix, K, s);
      if (!cLatLon::IsSet(&F)) continue;
      g = GreatCircleDistance(F, R);
      // The circle has to reach the line (r >= g) and also this stretch of it: an end lies within
      // the radius, or F falls between the ends. Otherwise it would meet only the leg's extension.
      const bool inside = GreatCircleDistance(v->fix, R) < r || GreatCircleDistance(B->fix, R) < r ||
                          AngleBetween(s, CourseDeg(F, v->fix), CourseDeg(F, B->fix));
      if (!(r >= g && inside)) continue;
      taken = true;
      // In the right triangle of fix, F and crossing, cos x is g / r: 6 NM and a 12 NM radius give
      // 60 degrees. The clamp keeps rounding from pushing the ratio outside the domain of acos.
      x = RadToDeg(std::acos(std::fmax(-1.0, std::fmin(1.0, g / r))));
      // Chooses the turn from s back toward v, the side where the leg enters the circle. On course
      // 090 with the fix to the left, s is 180, and an x of 60 gives 240.
      plus = AngleDiff180(s, K - 180.0) < 0.0;
      s2 = plus ? OffsetAngle360('P', s, x) : OffsetAngle360('M', s, x);
      cLatLon at;
      RadialIntersectionAhead(v->fix, &at, R, s2, K);
      // Without a usable intersection, the point on the circle at bearing s2 stands in.
      if (!cLatLon::IsSet(&at)) PointFromCourseDistance(&at, R, s2, r);
      const double d = B->distToGo + GreatCircleDistance(at, B->fix);
      el.lat = at.lat;
      el.lon = at.lon;
      el.utc = RoundNonNegative(InterpTimeAtDist(*v, *B, d));
      el.alt = RoundNonNegative(InterpAltAtDist(*v, *B, d));
      el.dtg = RoundNonNegative(plan->distToDest - d);
      el.nextWptId = B->id;
      std::snprintf(vIdent, sizeof vIdent, "%s", v->ident);
    }
  }
  if (!taken) {
    LogLine(g_fmgsLog, "FIX_INFO CalcRadius failed: %s. %d,%d.\n", f.refPoint->name, 3, el.value);
    ClearFixElement(&el);
    RemoveDisplay(3);
    RemoveDisplay(4);
    return;
  }
  // Radius 25 around TOPAZ is named D025TOP.
  std::snprintf(el.name, sizeof el.name, "D%03d%.3s", el.value % 1000, f.refPoint->name);
  cPathSegment arc;
  arc.kind = cPathSegment::kArc;
  arc.centre = R;
  arc.radius = r;
  arc.startBearing = 0.0;
  arc.endBearing = 359.0;
  arc.direction = 1;
  arc.ComputeArcEnds();
  arc.ComputeLength();
  {
    std::lock_guard lock(fmgc->fpLock);
    SetFixElement(&fmgc->fixInfo.elements, 4, fixSel, arc);
  }
  LogLine(g_fmgsLog, "FIX_INFO CalcRadius: %s at %s. %d,%d,%.2f,%.2f,%.2f.\n", f.refPoint->name, vIdent,
          el.value, plus ? 1 : 0, g, x, s2);
}

void cMCDUPage_FixInfo::InsertPt(cFlightPlan* plan, int e) {
  if (!HasName()) return;
  FixInfoElement& el = (*Fix().elements)[e];
  // A second press of the key must not add the same waypoint again.
  if (el.inserted) return;
  if (el.lat > -200.0) {
    cLookupCandidate c{};
    c.kind = cLookupCandidate::kWaypoint;
    c.key = 0;
    std::snprintf(c.name, sizeof c.name, "%s", el.name);
    c.latitude = el.lat;
    c.longitude = el.lon;
    {
      std::lock_guard lock(fmgc->fpLock);
      // The place is looked up by waypoint id because the plan may have changed since the crossing
      // was calculated. If that waypoint is gone, nothing is inserted.
      const int at = plan->IndexOfId(el.nextWptId);
      if (at < 0) {
        LogLine(g_fmgsLog, "FIX_INFO InsertPt: %s. %d,%d,%d.\n", Fix().refPoint->name, e, el.nextWptId,
                el.value);
        return;
      }
      plan->AddWpt(&c, "", at, kLegTF, kRoleEnRoute);
    }
    RemoveDisplay(e);
    // The radius also owns the circle in slot 4. The removals come after the block above, since
    // RemoveDisplay takes fpLock itself.
    if (e == 3) RemoveDisplay(4);
    el.inserted = true;
    WriteExport();
    Draw();
  }
  LogLine(g_fmgsLog, "FIX_INFO InsertPt: %s. %d,%d,%d.\n", Fix().refPoint->name, e, el.nextWptId, el.value);
}

// One key does three things, tried in this order: a pending clear empties the element, an empty
// scratchpad inserts the crossing, and text is parsed as a new course.
void cMCDUPage_FixInfo::RadialKey(int e, int* typed, const char* logFormat) {
  FixInfoFix& f = Fix();
  if (!f.refPoint || !f.elements) return;
  FixInfoElement& el = (*f.elements)[e];
  if (*clrFlag) {
    ClearFixElement(&el);
    *clrFlag = 0;
    RemoveDisplay(e);
    WriteExport();
    return;
  }
  if (!scratchpad[0]) {
    if (el.value >= 0) InsertPt(fmgc->planInUse, e);
    return;
  }
  int value = 0;
  if (!ParseCourse(this, &value)) return;
  typed[fixSel] = value;
  // The local variation is added to the typed course: 350 with a variation of 12 wraps to 2. The
  // typed value is stored first because Draw shows it and CalcRadial builds the name from it.
  el.value = RoundToInt(Wrap360(value + GetMagVar(f.refPoint->latitude, f.refPoint->longitude)));
  LogLine(g_fmgsLog, logFormat, value, el.value);
  CalcRadial(e);
  scratchpad[0] = '\0';
  el.inserted = false;
  WriteExport();
}

void cMCDUPage_FixInfo::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  FollowDataReset();
  FixInfoFix& f = Fix();
  // Cases that break end in the redraw below; those that return, among them the ones that show a
  // message, skip it.
  switch (key) {
    case kKeyLsk1L:
      if (scratchpad[0]) {
        EnterRefFix();
      } else if (*clrFlag && HasName()) {
        *clrFlag = 0;
        f.choice = -1;
        f.isSet = false;
        *f.refPoint = cLookupCandidate{};
        ClearElements();
      }
      break;
    case kKeyLsk1L + 1:
      RadialKey(0, fixRadial1, "FIX_INFO Radial0 entered: %d, %d.\n");
      break;
    case kKeyLsk1L + 2:
      RadialKey(1, fixRadial2, "FIX_INFO Radial1 entered: %d, %d.\n");
      break;
    case kKeyLsk1L + 3: {
      if (!f.refPoint || !f.elements) return;
      FixInfoElement& el = (*f.elements)[3];
      if (*clrFlag) {
        ClearFixElement(&el);
        *clrFlag = 0;
        RemoveDisplay(3);
        RemoveDisplay(4);
        WriteExport();
        break;
      }
      if (!scratchpad[0]) {
        if (el.value >= 0) InsertPt(fmgc->planInUse, 3);
        break;
      }
      int radius = 0;
      const int r = ParseInt(this, &radius, 1, 3, 1, 256, false, false, nullptr);
      if (r == -2) {
        device->ShowMessage(0, "OUT OF RANGE");
        return;
      }
      if (r != 1) {
        device->ShowMessage(0, "BAD FORMAT");
        return;
      }
      el.value = radius;
      CalcRadius();
      scratchpad[0] = '\0';
      el.inserted = false;
      WriteExport();
      break;
    }
    case kKeyLsk1L + 4: {
      if (!f.refPoint || !f.elements) return;
      FixInfoElement& el = (*f.elements)[2];
      if (scratchpad[0]) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      if (*clrFlag) {
        ClearFixElement(&el);
        *clrFlag = 0;
        RemoveDisplay(2);
        WriteExport();
        break;
      }
      // The first press calculates the abeam point and the next one inserts it; a negative value
      // means not calculated yet.
      if (el.value >= 0) {
        InsertPt(fmgc->planInUse, 2);
      } else {
        CalcRadial(2);
        el.inserted = false;
        WriteExport();
      }
      break;
    }
    case kKeyNextPage:
      // Stays within 0 to 3 and stops at either end instead of wrapping.
      if (fixSel < 3) ++fixSel;
      break;
    case kKeyPrevPage:
      if (fixSel > 0) --fixSel;
      break;
    default:
      return;
  }
  Draw();
}

void cMCDUPage_FixInfo::DrawPredictions(int row, const FixInfoElement& e, int* item) {
  if (!e.name[0]) {
    SetTextItem(8, (*item)++, row, kMcduWhite, true, " ---- ---- -----");
    return;
  }
  // Seconds to whole minutes: 45296 gives 754, shown as 1234. The modulo 24 wraps past midnight,
  // so 90000 shows as 0100.
  const int t = e.utc / 60;
  SetTextItemF(9, (*item)++, row, kMcduWhite, false, "%02d%02d", (t / 60) % 24, t % 60);
  SetTextItemF(14, (*item)++, row, kMcduWhite, false, "%04d", e.dtg);
  // Without a plan or its performance data the threshold is 0, and positive altitudes appear as
  // flight levels. With a threshold of 5000, 12000 shows as FL120 and 4200 as 4200.
  const int trans = fmgc->planInUse && fmgc->planInUse->perf ? fmgc->planInUse->perf->depTransAlt.value : 0;
  if (e.alt > trans)
    SetTextItemF(19, (*item)++, row, kMcduWhite, false, "FL%03d", e.alt / 100);
  else
    SetTextItemF(19, (*item)++, row, kMcduWhite, false, "%04d", e.alt);
}

void cMCDUPage_FixInfo::Draw() {
  if (!fmgc) return;
  // Comes before the lock below because a reset takes fpLock itself.
  FollowDataReset();
  std::lock_guard lock(fmgc->fpLock);
  const FixInfoFix& f = Fix();
  int item = 1;
  SetTextItem(8, item++, 0, kMcduWhite, false, "FIX INFO");
  SetTextItemF(19, item++, 0, kMcduWhite, false, "%d", fixSel + 1);
  SetTextItemF(20, item++, 0, kMcduWhite, false, "/%d!#", 4);
  SetTextItem(0, item++, 1, kMcduWhite, true, "REF FIX");
  if (f.refPoint && f.refPoint->name[0])
    SetTextItemF(0, item++, 2, kMcduCyan, false, "%.10s", f.refPoint->name);
  else
    SetTextItem(0, item++, 2, kMcduAmber, false, "\\\\\\\\\\\\\\");
  if (f.refPoint && f.refPoint->name[0] && f.elements) {
    const auto& el = *f.elements;
    SetTextItem(0, item++, 3, kMcduWhite, true, "RADIAL");
    SetTextItem(8, item++, 3, kMcduWhite, true, "  UTC  DTG  ALT");
    const int typed[2] = {fixRadial1[fixSel], fixRadial2[fixSel]};
    for (int e = 0; e < 2; ++e) {
      const int row = 4 + 2 * e;
      // The second radial is offered once the first has a value.
      if (e == 1 && el[0].value < 0) break;
      // Three states: a found crossing, starred until it is inserted; a value without a crossing;
      // and empty brackets for no entry.
      if (el[e].name[0])
        SetTextItemF(0, item++, row, kMcduCyan, false, "%c%03d'", el[e].inserted ? ' ' : '*', typed[e]);
      else if (el[e].value >= 0)
        SetTextItemF(0, item++, row, kMcduCyan, false, "%03d'", typed[e]);
      else
        SetTextItem(0, item++, row, kMcduCyan, false, " [ ]'");
      DrawPredictions(row, el[e], &item);
    }
    SetTextItem(0, item++, 7, kMcduWhite, true, "RADIUS");
    if (el[3].name[0])
      SetTextItemF(0, item++, 8, kMcduCyan, false, " %c%03d NM", el[3].inserted ? ' ' : '*', el[3].value);
    else if (el[3].value >= 0)
      SetTextItemF(0, item++, 8, kMcduCyan, false, " %03d NM", el[3].value);
    else
      SetTextItem(0, item++, 8, kMcduCyan, false, " [ ]NM");
    DrawPredictions(8, el[3], &item);
    if (el[2].value >= 0) {
      SetTextItem(0, item++, 9, kMcduWhite, true, "ABEAM");
      if (el[2].name[0])
        SetTextItemF(0, item++, 10, kMcduCyan, false, "%c%03d'", el[2].inserted ? ' ' : '*', el[2].value);
      else
        SetTextItemF(0, item++, 10, kMcduCyan, false, "%03d'", el[2].value);
      DrawPredictions(10, el[2], &item);
    } else {
      SetTextItem(0, item++, 10, kMcduWhite, false, "!ABEAM");
    }
  }
  // Ends the list after the last item used, as the number of items varies with what the fix holds.
  items[item].row = kMcduEndRow;
}
