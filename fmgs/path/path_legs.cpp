// The leg families: fix, altitude and manual legs; legs that begin with a turn; arcs, holds and procedure
// turns; the direct-to leg from the turning point.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fmgs/core/core_accessors.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/core/log.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/core/named_var.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/path_build.h"

using namespace guidance;

namespace {
constexpr double kMinCaptureRadius = 1.9641668739328701;
constexpr double kNmPerFoot = 0.000164578834;
constexpr double kNmPerFootClimb = 0.0025;

bool OriginWithRunway(const cFlightPlan* plan, const cFPWaypoint* w) {
  return w && w->role == kRoleOrigin && plan->origin->runwaySet;
}
cLatLon Threshold(const cPlanAirport* a) { return {a->runway.latitude, a->runway.longitude}; }
double RunwayNm(const cPlanAirport* a) { return a->runway.length * kNmPerFoot; }
// A capture turn: at least the minimum capture radius, but never longer than the leg it turns onto (a short
// leg wins over the minimum).
double CaptureRadius(double turnRadius, double nextLen) {
  return std::min(std::max(turnRadius, kMinCaptureRadius), std::max(nextLen, 0.1));
}
// From start flying course, a turn of radius r in dir that rolls out heading straight for the target; false
// when the target lies inside the turn's circle.
bool TurnTowards(const cLatLon& start, double course, double r, int dir, const cLatLon& target, cPathSegment* out) {
  const cLatLon centre = Move(start, Wrap360(dir == 1 ? course + 90.0 : course - 90.0), r);
  double b = 0.0;
  if (!TangentBearingToPoint(centre, r, dir, target, &b)) return false;
  double sweep = TurnAngle(Bearing(centre, start), b, dir);
  if (sweep > 359.9) sweep = 0.0;
  *out = ArcFrom(start, course, r, sweep, dir);
  return true;
}
}  // namespace

void cPathBuild::LegCF() {
  cur->legDist = Distance(prev->fix, cur->fix);
  cur->pathState = static_cast<uint8_t>(ResolveDir(cur, prev->course, Bearing(prev->fix, cur->fix)));
  if (prev->transition.code >= 50 && prev->transition.segs.Count() == 4 && (prev->flags & kFlagShortLeg)) {
    cur->segs.Clear();
    return;
  }
  cur->segs.Clear();
  const cLatLon end = Entry(cur);
  cLatLon start;
  if (prev->legType != kLegVM && prev->legType != kLegNone && IsSet(Exit(prev)))
    start = Exit(prev);
  else
    start = Move(cur->fix, Wrap360(cur->course + 180.0), 5.0);
  cur->segs.Add(MakeStraight(start, end));
}

void cPathBuild::LegAltitude() {
  const bool fa = cur->legType == kLegFA;
  double target = cur->altCstr1.value;
  const bool flown = plan->mainPlan || plan->crossTrack <= 999.0;
  if (!flown) target = cur->predAlt;
  const bool active = ordinal == 1 && flown;
  const bool floorCase = cur->role == kRoleSid || cur->role == kRoleMissedApproach || phase == 2 || phase == 6;
  const cPlanAirport* origin = plan->origin;
  cAdiruSample s;
  hub->AdiruSample(&s);
  if (active && OriginWithRunway(plan, prev) && (fa || (phase < 2 && hub->onGround5s))) {
    double len = std::fabs(target - origin->runway.elevation) * kNmPerFootClimb;
    if (cur->legDist > 0.0 && cur->legDist <= 0.01) len = 0.0;
    cur->legDist = len;
    double along = RunwayNm(origin) + len;
    if (fa && next) along = std::max(std::min(along, 0.667 * Distance(Threshold(origin), next->fix)), len);
    cur->fix = Move(Threshold(origin), cur->course, along);
  } else if (active) {
    // Always the climb still to go: a leg once built short stayed at no length for the rest of the climb.
    double len = (target - svc.PresentAltitudeFt()) * kNmPerFootClimb;
    if (len < 0.0) len = floorCase ? 0.01 : (fa ? -len : len);
    const bool formB = (phase == 5 && prev->role == kRoleDestination) ||
                       (prev->role == kRoleEnRoute && std::strcmp(prev->ident, plan->destination->ident) == 0 &&
                        phase == 6);
    const double off = std::fabs(AngleDiff180(Bearing(aircraft, prev->fix), cur->course));
    const bool prevAhead = formB ? off <= 90.0 : off < 90.0;
    // With the previous fix still ahead, the climb goes on from it: placed 0.01 NM past it the leg had no
    // length to predict or fly (the missed approach's climb sequenced at the threshold).
    if (prevAhead)
      cur->fix = Move(prev->fix, cur->course, formB ? len : std::max(len, 0.01));
    else
      cur->fix = Move(aircraft, len < 0.0 ? Wrap360(cur->course + 180.0) : cur->course, std::fabs(len));
    if (cur->transition.tail == 2 && len <= 0.01) cur->transition.tail = 3;
    cur->legDist = Distance(prev->fix, cur->fix);
  } else if (ordinal >= 2 || !flown) {
    double p = prev->predAlt;
    if (phase == 6) {
      if ((prev->flags & kWptFlagAirport) && plan->destination->runwaySet)
        p = plan->destination->runway.elevation;
      else if (IsAltitudeLeg(prev->legType))
        p = prev->altCstr1.value;
      else
        p = target - 10.0;
    }
    double len = (target - p) * kNmPerFootClimb;
    if (len < 0.0) len = floorCase ? 0.01 : -len;
    cur->legDist = len;
    cur->fix = Move(Entry(prev), cur->course, len);
  }
  if (fa) cur->pathState = static_cast<uint8_t>(ResolveDir(cur, prev->course, Bearing(prev->fix, cur->fix)));
  cur->segs.Clear();
  // From where the previous turn ends (its fix when it has none), so that the path stays joined.
  cLatLon start = Exit(prev);
  if (!IsSet(start)) start = prev->fix;
  cur->segs.Add(MakeStraight(start, fa ? Entry(cur) : cur->fix));
}

void cPathBuild::LegFD() {
  const cLatLon ref = IsSet(cur->refFix) ? cur->refFix : prev->fix;
  if (IsSet(cur->navaidPos) && cur->dmeDist > 0.0) {
    cLatLon x;
    if (Distance(cur->navaidPos, ref) < 1e-3)
      x = Move(ref, cur->refCourse, cur->dmeDist);
    else
      DmePointOnCourse(ref, cur->refCourse, cur->navaidPos, cur->dmeDist, &x);
    cur->fix = x;
  }
  const double d = Distance(prev->fix, cur->fix);
  cur->course = d > 1e-4 ? Bearing(prev->fix, cur->fix) : prev->course;
  cur->pathState = static_cast<uint8_t>(ResolveDir(cur, prev->course, cur->course));
  cur->segs.Clear();
  cur->segs.Add(MakeStraight(Exit(prev), (cur->flags & kFlagFafFlyby) && next ? next->fix : Entry(cur)));
  cur->legDist = d;
}

void cPathBuild::LegFC() {
  if (IsSet(cur->refFix)) cur->fix = Move(cur->refFix, cur->refCourse, cur->dmeDist);
  const double d = Distance(prev->fix, cur->fix);
  cur->course = d > 1e-4 ? Bearing(prev->fix, cur->fix) : prev->course;
  cur->pathState = static_cast<uint8_t>(ResolveDir(cur, prev->refCourse, cur->course));
  cur->segs.Clear();
  if (prev->transition.code != 4) cur->segs.Add(MakeStraight(Exit(prev), Entry(cur)));
  cur->legDist = d;
}

void cPathBuild::LegFM() {
  cur->pathState = static_cast<uint8_t>(ResolveDir(cur, prev->course, Bearing(prev->fix, cur->fix)));
  cur->segs.Clear();
  if (!IsSet(cur->fix)) cur->fix = Move(prev->fix, cur->course, 10.0);
  cur->segs.Add(MakeStraight(Exit(prev), Entry(cur)));
  cur->legDist = 0.0;
}

void cPathBuild::LegVM() {
  cur->legDist = 0.0;
  if (!IsSet(cur->fix)) cur->fix = prev->fix;
  cur->segs.Clear();
  if (prev->legType == kLegTF && std::strcmp(prev->ident, "INTCPT") == 0) {
    const cLatLon s = Exit(prev);
    cur->segs.Add(MakeStraight(s, Move(s, cur->course, 999.0)));
  }
  if (cur == toWpt && next && next->role == kRoleDiscontinuity && plan->predictedValid &&
      plan->WptCount() - curIndex > 5 && phase >= 2 && !nav.ppos) {
    LogLine(g_fmgsLog, "DISCON encountered after %d.\n", cur->legType);
    nav.SetPPOS(true);
  }
}

void cPathBuild::LegCDVD() {
  cLatLon s = Exit(prev);
  if (OriginWithRunway(plan, prev)) {
    s = Move(Threshold(plan->origin), cur->course, RunwayNm(plan->origin) * 0.5);
    if (next && IsAltitudeLeg(next->legType)) cur->predAlt = plan->origin->runway.elevation;
  }
  const double prevCourse = OriginWithRunway(plan, prev) ? cur->course : prev->course;
  const bool checkable = plan->predictedValid && !(cur->flags & (kFlagOverfly | kFlagCdTrans)) && cur->radius > 0.0;
  bool reduce = false;
  // A radius already at its floor cannot be reduced: checking it again would only log and rebuild every time.
  if (checkable && next && cur->radius > kMinReducedRadius + 1e-6) {
    int n2i = nextIndex + 1;
    cFPWaypoint* after = plan->RealWptAt(&n2i, 0, '+');
    if (after && cur->transition.code > 0 && cur->transition.segs.Count() > 0 && next->segs.Count() > 0 &&
        next->segs.At(0)->kind == cPathSegment::kStraight &&
        std::fabs(AngleDiff180(next->segs.At(0)->course, cur->transition.values[1])) > 45.0 &&
        AngleBetween(Bearing(after->fix, next->fix), Bearing(after->fix, prev->fix), Bearing(after->fix, cur->fix))) {
      LogLine(g_fmgsLog, "CD RADIUS TOO BIG: [%s to %s]; [%.2f,%.2f].\n", cur->ident, next->ident, cur->radius,
              cur->radius);
      Request();
      reduce = true;
    }
  }
  if (cur->radius <= 0.0 || nav.rebuildRequest == 3 || !IsSet(cur->centre)) {
    const int dir = ResolveDir(cur, prevCourse, cur->course);
    cur->pathState = static_cast<uint8_t>(dir);
    // A radius reduced once stays while the check applies, whether or not it fires again.
    const unsigned stored = cur->flags >> 26;
    double r = checkable && stored > 0 ? cur->radius : Radius(spdB);
    if (reduce) {
      r = std::max(0.75 * r, kMinReducedRadius);
      cur->flags = (cur->flags & 0x03FFFFFFu) | (static_cast<uint32_t>(std::min(std::lround(r * 10.0), 63L)) << 26);
    }
    cur->radius = r;
    cur->centre = Move(s, CentreBearing(prevCourse, dir) + 180.0, r);
    cur->angle1 = CentreBearing(prevCourse, dir);
    const double sweep = TurnAngle(prevCourse, cur->course, dir);
    const cPathSegment arc = ArcFrom(s, prevCourse, r, sweep, dir);
    cur->centre = arc.centre;
    cur->angle1 = arc.startBearing;
    cur->angle2 = arc.endBearing;
    cur->refFix = arc.end;
    cLatLon x;
    if (IsSet(cur->navaidPos) && !DmePointOnCourse(cur->refFix, cur->course, cur->navaidPos, cur->dmeDist, &x)) {
      LogLine(g_fmgsLog, "CD pos failed 01: [%s], %d,%d, %d,%d.\n", cur->ident, RoundToInt(cur->course),
              RoundToInt(Bearing(cur->refFix, cur->navaidPos)), 0, 0);
    }
    if (IsSet(cur->navaidPos)) cur->fix = x;
    if (!IsSet(cur->navaidPos)) cur->fix = Move(cur->refFix, cur->course, std::max(cur->dmeDist, 0.5));
  }
  if (checkable && next && std::fabs(AngleDiff180(cur->course, next->course)) > 135.0 &&
      !(cur->flags & kFlagCdTrans)) {
    cur->flags |= kFlagCdTrans;
    LogLine(g_fmgsLog, "CD TRANS SET: [%s to %s].\n", cur->ident, next->ident);
    Request();
  }
  const int dir = cur->pathState ? 1 : 0;
  cur->legDist = Distance(cur->refFix, cur->fix);
  cur->segs.Clear();
  cPathSegment arc = MakeArc(cur->centre, cur->radius, cur->angle1, cur->angle2, dir);
  arc.start = s;
  cur->segs.Add(arc);
  if (Distance(cur->refFix, Entry(cur)) > 1e-3) cur->segs.Add(MakeStraight(arc.end, Entry(cur)));
}

void cPathBuild::LegCIVI() {
  if (prev && IsAltitudeLeg(prev->legType) && IsSet(prev->transition.point1) &&
      !cLatLon::Equals(&state.ciRememberedPoint, prev->transition.point1.lat, prev->transition.point1.lon)) {
    state.ciRememberedPoint = prev->transition.point1;
    cur->radius = 0.0;
  }
  double inbound = prev->course;
  if (prev->legType == kLegAF && prev->segs.Count() > 0) inbound = EndCourse(*prev->segs.Last());
  if (OriginWithRunway(plan, prev)) inbound = AddAngle360(plan->origin->runway.course, GetSimMagVar());
  if (!next) return;
  // The intercept point lasts while the turn stands; a turn to be computed afresh looks for it again.
  if (cur->radius <= 0.0) cur->pathPoint = {kUnsetPosition, kUnsetPosition};
  // Special combination: the IF after an intercept is dropped and the intercept aims at the leg after it.
  if (cur->radius > 0.0 && !IsSet(cur->pathPoint) &&
      (next->legType == kLegIF || (next->legType == kLegTF && (next->flags & kWptFlagIfTurnedTf)))) {
    int n2i = nextIndex + 1;
    cFPWaypoint* after = plan->RealWptAt(&n2i, 0, '+');
    if (after && (after->legType == kLegTF || after->legType == kLegCF)) {
      LogLine(g_fmgsLog, "Special leg combination happened: [%s => %s => %s]; Crs=%03.3f.\n", cur->ident,
              next->ident, after->ident, after->course);
      cur->pathPoint = next->fix;
      plan->DeleteWpt(nextIndex, true);
      cur->radius = 0.0;
      int ni = curIndex + 1;
      next = plan->RealWptAt(&ni, 0, '+');
      nextIndex = ni;
      if (!next) {
        LogLine(g_fmgsLog, "FP update 2 error after [%s]: %X.\n", cur->ident, 0);
        return;
      }
      Request();
    }
  }
  double nextCourse = next->course;
  if (next->legType == kLegAF) nextCourse = Wrap360(next->angle2 + (next->arcSense ? 90.0 : -90.0));
  const cLatLon start = Exit(prev);
  int dir = ResolveDir(cur, inbound, cur->course);
  const double angle = TurnAngle(inbound, cur->course, dir);
  if (!(angle >= 90.0 && cur->radius >= 1.0 && IsSet(cur->centre))) {
    cur->pathState = static_cast<uint8_t>(dir);
    if (cur->radius < 1.0) cur->radius = Radius(angle < 90.0 ? spdB : std::max(spdB, 300.0));
  }
  dir = cur->pathState ? 1 : 0;
  cPathSegment arc = ArcFrom(start, inbound, cur->radius, TurnAngle(inbound, cur->course, dir), dir);
  cur->centre = arc.centre;
  cur->angle1 = arc.startBearing;
  cur->angle2 = arc.endBearing;
  cur->refFix = arc.end;
  const double legCourse = EndCourse(arc);
  // A DME arc is intercepted on its circle, where the leg course crosses it within the arc; the capture
  // turn, when one is flown, lands on the circle.
  cList<cPathSegment> ontoArc;
  cLatLon arcCrossing = {kUnsetPosition, kUnsetPosition};
  // The capture radius is held to the next leg's length; an arc's own length is taken from its radials,
  // as its built length depends on where this capture lands.
  double nextLen = next->legDist;
  if (next->legType == kLegAF && !IsSet(cur->pathPoint)) {
    if (!IsSet(next->centre) && hub) {
      cLatLon c;
      NearestNavaidPos(&hub->navDb, next->navaidIdent, &c, 1, next->fix.lat, next->fix.lon);
      if (c.lat > -200.0) next->centre = c;
    }
    if (IsSet(next->centre) && next->radius > 0.0) {
      const int adir = next->arcSense ? 1 : 0;
      const double var = GetMagVar(next->centre.lat, next->centre.lon);
      const double from = Wrap360(next->angle1 + var), to = Wrap360(next->angle2 + var);
      nextLen = TurnAngle(from, to, adir) * kPi / 180.0 * next->radius;
      const double r = CaptureRadius(Radius(spdB), nextLen);
      const bool turn =
          prev->legType != kLegCD && prev->legType != kLegVD && !set.avoidCurves && !(next->flags & kFlagFaf);
      if (CaptureOntoCircle(&ontoArc, cur->refFix, legCourse, r, next->centre, next->radius, adir, from, to,
                            &arcCrossing) &&
          !turn) {
        // No turn of our own: straight on to the circle.
        ontoArc.Clear();
        ontoArc.Add(MakeStraight(cur->refFix, arcCrossing));
      }
    }
  }
  // The intercept of the leg course with the next leg's course line; after the special combination that
  // line runs from the dropped IF to the next fix.
  cLatLon ip = arcCrossing;
  if (!IsSet(ip) && IsSet(cur->pathPoint)) {
    RadialIntersectionAhead(next->fix, &ip, cur->refFix, legCourse,
                            Wrap360(Bearing(next->fix, cur->pathPoint) + 180.0));
    if (IsSet(ip)) nextCourse = Bearing(ip, next->fix);
  }
  if (!IsSet(ip)) RadialIntersectionAhead(next->fix, &ip, cur->refFix, legCourse, nextCourse);
  if (!IsSet(ip)) ip = Move(cur->refFix, legCourse, 0.5);
  cur->fix = ip;
  // Only a turn of the final approach cut short ends where it rolls out: the next leg starts there.
  bool turnOnly = false;
  if (plan->predictedValid && In(prev->legType, {kLegCD, kLegVD, kLegAF, kLegCF})) {
    // Behind: the turn carries the aircraft past the intercept, so the previous fix lies nearer to it than
    // the turn's end. The leg then ends just after its turn and the next leg takes over.
    if (!(cur->flags & kFlagCiBehind) && Distance(prev->fix, ip) < Distance(cur->refFix, ip)) {
      cur->flags |= kFlagCiBehind;
      LogLine(g_fmgsLog, "CI_BEHIND SET: [%s to %s].\n", cur->ident, next->ident);
      Request();
    }
    if (cur->flags & kFlagCiBehind) {
      cur->fix = Move(cur->refFix, legCourse, 0.5);
      int n2i = nextIndex + 1;
      const cFPWaypoint* after = plan->RealWptAt(&n2i, 0, '+');
      if (prev->legType == kLegAF && (next->flags & kFlagFaf) && after) {
        // Off a DME arc onto the final approach: a short turn from the arc's end that rolls out heading for
        // the next fix; the fix lies just short of the arc's end on the final course.
        cur->fix = cur->refFix = Move(prev->fix, Wrap360(after->course + 180.0), 0.5);
        const double r = std::min(Radius(std::max(spdB, 300.0)), Distance(start, cur->fix));
        if (r > 0.0) cur->radius = r;
        cPathSegment toNext;
        if (TurnTowards(start, inbound, cur->radius, dir, next->fix, &toNext)) {
          arc = toNext;
          turnOnly = true;
        } else {
          arc = ArcFrom(start, inbound, cur->radius, TurnAngle(inbound, cur->course, dir), dir);
        }
        cur->centre = arc.centre;
        cur->angle1 = arc.startBearing;
        cur->angle2 = arc.endBearing;
      }
    }
  }
  // A next leg not built yet has no length: take the one it will have, so that the first build's capture
  // is the one of the builds after it.
  if (nextLen <= 0.0 && IsSet(next->fix) && !In(next->legType, {kLegAF, kLegVM, kLegFM}))
    nextLen = Distance(cur->fix, next->fix);
  cur->legDist = arc.length + Distance(cur->refFix, cur->fix);
  cur->predTime = spdB > 0.0 ? cur->legDist / spdB * 3600.0 : 0.0;
  cur->timeValid = 1;
  cur->copied = 0;
  cur->predFuel = prev->predFuel - 100.0;
  cur->segs.Clear();
  cur->segs.Add(arc);
  if (turnOnly) {
    cur->transition.point1 = arc.end;
    return;
  }
  if (IsSet(arcCrossing) && !(cur->flags & kFlagCiBehind)) {
    for (const cPathSegment& p : ontoArc) cur->segs.Add(p);
    cur->transition.point1 = cur->segs.Last()->end;
    return;
  }
  if (Distance(cur->refFix, cur->fix) < 1e-3) return;
  double r = CaptureRadius(Radius(spdB), nextLen);
  if ((cur->flags & kFlagCiBehind) && next->legType != kLegAF) {
    // Cut short behind the intercept: the straight, then a turn that rolls out heading for the next fix, so
    // that the next leg's straight from here joins without a corner.
    cur->segs.Add(MakeStraight(cur->refFix, cur->fix));
    const int cdir = ShorterTurn(legCourse, Bearing(cur->fix, next->fix), -1);
    cPathSegment toNext;
    if (TurnTowards(cur->fix, legCourse, r, cdir, next->fix, &toNext) && toNext.length > 1e-3) cur->segs.Add(toNext);
    cur->transition.point1 = cur->segs.Last()->end;
    return;
  }
  // The capture onto the next course: leave the leg course tangentially and end on the next course line.
  double change = AngleDiff180(nextCourse, legCourse);
  if ((prev->legType == kLegCR || prev->legType == kLegVR) && std::fabs(change) >= 135.0)
    change = AngleDiff180(Wrap360(nextCourse + 180.0), legCourse);
  const double lead = std::fabs(r * std::tan(DegToRad(change) / 2.0));
  const double straightLen = Distance(cur->refFix, cur->fix) - lead;
  const bool capture = prev->legType != kLegCD && prev->legType != kLegVD && !set.avoidCurves &&
                       !(next->flags & kFlagFaf) && std::fabs(change) < 135.0 && std::fabs(change) > 1.0;
  const int cdir = change > 0.0 ? 1 : 0;
  if (capture && straightLen > 0.0) {
    const cLatLon turnStart = Move(cur->refFix, legCourse, straightLen);
    cur->segs.Add(MakeStraight(cur->refFix, turnStart));
    cur->segs.Add(ArcFrom(turnStart, legCourse, r, std::fabs(change), cdir));
  } else if (!capture || !LateCapture(r, cdir, legCourse, Wrap360(legCourse + change))) {
    cur->segs.Add(MakeStraight(cur->refFix, cur->fix));
  }
  cur->transition.point1 = cur->segs.Last()->end;
}

// The capture would have to begin before the leg's own turn ends: it begins there instead, overshoots the
// course line and comes back onto it (an S-turn or an intercept straight and a turn), so that the leg still
// ends on the line flying it. The line is the one from the intercept point to the next fix, which the next
// leg flies. When that return would end beyond the next fix, the turn rolls out heading for the fix instead.
bool cPathBuild::LateCapture(double r, int dir, double legCourse, double nextCourse) {
  if (!IsSet(next->fix) || Distance(cur->fix, next->fix) < 0.01) return false;
  const double line = Bearing(cur->fix, next->fix);
  if (std::fabs(AngleDiff180(line, nextCourse)) > 5.0) return false;
  cList<cPathSegment> join;
  if (JoinCourseLine(&join, cur->refFix, legCourse, r, dir, cur->fix, line) && join.Count() > 0 &&
      AlongTrack(join.Last()->end, cur->fix, line) < Distance(cur->fix, next->fix)) {
    for (const cPathSegment& p : join) cur->segs.Add(p);
    return true;
  }
  cPathSegment toFix;
  if (!TurnTowards(cur->refFix, legCourse, r, dir, next->fix, &toFix) || toFix.length < 1e-3) return false;
  cur->segs.Add(toFix);
  return true;
}

void cPathBuild::LegCRVR() {
  bool compute = cur->radius <= 0.0 || (nav.rebuildRequest == 3 && cur->interceptCount == 0) || !IsSet(cur->centre);
  // The TO leg and the one after it are reached at about the present speed: a turn built for a lower
  // predicted speed would be tighter than the aircraft can turn at its bank limit, so it is built again.
  const double flying = ordinal <= 2 && Flown() ? Radius(svc.PresentSpeedKt()) : 0.0;
  if (cur->interceptCount == 0 && cur->radius < flying) compute = true;
  if (!compute && cur->segs.Count() > 0 && cur->segs.At(0)->kind == cPathSegment::kArc &&
      Distance(cur->segs.At(0)->start, Entry(prev)) > 0.5) {
    nav.rebuildRequest = 3;
    compute = true;
  }
  bool reversal = false;
  if (!compute && cur->legType == kLegVR && cur->radius > 0.0 && plan->predictedValid && plan->distToDest > 999.0 &&
      cur->segs.Count() > 0 && next && next->segs.Count() > 0 && cur->segs.Last()->kind == cPathSegment::kStraight &&
      next->segs.At(0)->kind == cPathSegment::kStraight &&
      std::fabs(AngleDiff180(cur->segs.Last()->course, next->segs.At(0)->course)) > 135.0) {
    nav.rebuildRequest = 3;
    compute = reversal = true;
  }
  const cLatLon start = Exit(prev);
  if (compute) {
    const int dir = ResolveDir(cur, prev->course, cur->course);
    cur->pathState = static_cast<uint8_t>(dir);
    if (spdB <= 0.0 || spdB > 500.0) spdB = 250.0;
    double r = std::max(Radius(spdB), flying);
    if (ordinal == 1) r = Radius(svc.PresentSpeedKt(), std::clamp(std::fabs(svc.PresentBankDeg()), 18.75, 31.25));
    // Never tighter than the aircraft turns at its speed and bank limit: a radius capped by the distance to
    // the last intercept point turned a reversal into a knot whose straight ran backwards.
    cur->radius = r;
    const cPathSegment arc = ArcFrom(start, prev->course, r, TurnAngle(prev->course, cur->course, dir), dir);
    cur->centre = arc.centre;
    cur->angle1 = arc.startBearing;
    cur->angle2 = arc.endBearing;
    cur->refFix = arc.end;
    cLatLon x;
    const double radial = reversal ? cur->refCourse : cur->radial;
    RadialIntersectionAhead(cur->navaidPos, &x, cur->refFix, EndCourse(arc), radial);
    if (!IsSet(x)) RadialIntersection(cur->navaidPos, &x, cur->refFix, EndCourse(arc), radial);
    // A radial crossed within the turn: the leg ends where the turn does, never with a straight back to it.
    if (IsSet(x) && std::isfinite(x.lat) && AlongTrack(x, cur->refFix, EndCourse(arc)) < 0.0) x = cur->refFix;
    if (IsSet(x) && std::isfinite(x.lat)) cur->fix = x;
    cur->legDist = arc.length + Distance(cur->refFix, cur->fix);
  }
  const int dir = cur->pathState ? 1 : 0;
  cur->segs.Clear();
  cPathSegment arc = MakeArc(cur->centre, cur->radius, cur->angle1, cur->angle2, dir);
  arc.start = start;
  cur->segs.Add(arc);
  const cLatLon end = cur->transition.code == 53 ? Entry(cur) : cur->fix;
  if (Distance(arc.end, end) > 1e-3) cur->segs.Add(MakeStraight(arc.end, end));
  if (next && next->transition.code == 56 && cur->radius > 0.0 && IsSet(cur->fix) && phase >= 3) {
    LogLine(g_fmgsLog, "Transformation (%d): [%s, %s].\n", cur->legType, cur->ident, next->ident);
    svc.WriteDump(plan);
    cur->legType = kLegTF;
    std::snprintf(cur->proc, sizeof cur->proc, "H%03d'", static_cast<int>(cur->course));
    nav.rebuildRequest = 3;
  }
}

void cPathBuild::LegAF() {
  if ((!IsSet(cur->centre) || nav.rebuildRequest == 3) && hub) {
    cLatLon c;
    NearestNavaidPos(&hub->navDb, cur->navaidIdent, &c, 1, cur->fix.lat, cur->fix.lon);
    if (c.lat > -200.0) cur->centre = c;
  }
  cur->transition.code = 0;
  if (!IsSet(cur->centre)) {
    cur->segs.Clear();
    return;
  }
  const int dir = cur->arcSense ? 1 : 0;
  cur->pathState = static_cast<uint8_t>(dir);
  const double var = GetMagVar(cur->centre.lat, cur->centre.lon);
  double startBrg = Wrap360(cur->angle1 + var);
  const double endBrg = Wrap360(cur->angle2 + var);
  const double r = cur->radius;
  // An intercept that already reached the circle: the arc goes on from there.
  const bool captured = (prev->legType == kLegCI || prev->legType == kLegVI) && EndsOnArcCircle(prev, cur);
  if (captured) startBrg = Bearing(cur->centre, prev->segs.Last()->end);
  cur->segs.Clear();
  cPathSegment arc = MakeArc(cur->centre, r, startBrg, endBrg, dir);
  cur->legDist = arc.length;
  cur->course = Distance(arc.start, arc.end) > 1e-3 ? Bearing(arc.start, arc.end) : prev->course;
  // Entry curve: a joining turn from the incoming course onto the arc.
  const double tangentIn = Wrap360(startBrg + (dir ? 90.0 : -90.0));
  const double inCourse = prev->course;
  const int entryDir = ShorterTurn(inCourse, tangentIn, dir);
  const double entryTurn = TurnAngle(inCourse, tangentIn, entryDir);
  const cLatLon from = Exit(prev);
  bool entry = false;
  if (prev->legType != kLegAF && !captured && entryTurn > 30.0 && entryTurn < 180.0 && !set.avoidCurves) {
    double jr = Radius(std::max(spdC, 130.0));
    jr = std::max(std::min(jr, 0.75 * std::min(Distance(prev->fix, cur->centre), r)), kMinReducedRadius);
    // The joining circle runs at R -/+ r from the DME centre, tangent to the incoming course line.
    const bool same = entryDir == dir;
    const double ringR = same ? r - jr : r + jr;
    const double side = entryDir == 1 ? 90.0 : -90.0;
    // The joining centre: on the incoming line shifted by r, at R -/+ r from the DME centre (the first
    // crossing, searched from a little before the arc's start).
    const double footOfStart = AlongTrack(arc.start, from, inCourse);
    const cLatLon behind = Move(from, inCourse, footOfStart - 3.0 * jr);
    const cLatLon lineShifted = Move(behind, Wrap360(Bearing(behind, from) + side), jr);
    cLatLon jc;
    const cPathSegment* inLeg = prev->segs.Count() > 0 ? prev->segs.Last() : nullptr;
    if (ringR > 0.0 && DmePointOnCourse(lineShifted, Bearing(behind, from), cur->centre, ringR, &jc)) {
      const cLatLon tangentPoint = Move(jc, Wrap360(inCourse - side), jr);
      const double b0 = Bearing(jc, tangentPoint);
      const double bc = Bearing(cur->centre, jc);
      const double b1 = same ? bc : Wrap360(bc + 180.0);
      cPathSegment curve = MakeArc(jc, jr, b0, b1, entryDir);
      const double arcStart = Bearing(cur->centre, curve.end);
      arc = MakeArc(cur->centre, r, arcStart, endBrg, dir);
      arc.start = curve.end;
      const double ahead = AlongTrack(tangentPoint, from, inCourse);
      if (ahead < -1e-3 && inLeg && inLeg->kind == cPathSegment::kStraight &&
          AlongTrack(tangentPoint, inLeg->start, inLeg->course) > 0.0) {
        // The curve begins on the incoming leg: that leg now ends where the curve starts.
        *prev->segs.Last() = MakeStraight(inLeg->start, tangentPoint);
        prev->transition.point1 = prev->transition.point2 = tangentPoint;
      } else if (ahead > 1e-3) {
        cur->segs.Add(MakeStraight(from, tangentPoint));
      }
      cur->segs.Add(curve);
      cur->transition.code |= kArcEntryCurve;
      entry = true;
    }
  }
  if (!entry && Distance(from, arc.start) > 1e-3) cur->segs.Add(MakeStraight(from, arc.start));
  cur->segs.Add(arc);
  cur->transition.point2 = arc.end;
  // Exit curve onto the next leg's course line; an intercept not built yet has no fix to aim at.
  if (next && next->legType != kLegNone && next->legType != kLegAF && !set.avoidCurves &&
      !(next->flags & kFlagCiBehind) && IsSet(next->fix)) {
    const double endTangent = EndCourse(arc);
    const double nextCourse = Bearing(cur->fix, next->fix);
    const double turn = std::fabs(AngleDiff180(nextCourse, endTangent));
    if (turn > 30.0 && Distance(cur->fix, next->fix) > 0.5) {
      double xr = std::max(Radius(spdB), kMinReducedRadius);
      xr = std::min(xr, std::min(0.85 * Distance(cur->fix, arc.start), 0.5 * Distance(cur->fix, next->fix)));
      xr = std::max(xr, 0.05);
      cList<cPathSegment> join;
      JoinCourseLine(&join, arc.end, endTangent, xr, ShorterTurn(endTangent, nextCourse, dir), next->fix,
                     Bearing(next->fix, cur->fix) + 180.0);
      for (const cPathSegment& p : join) cur->segs.Add(p);
      cur->transition.code |= kArcExitCurve;
      cur->transition.point2 = cur->segs.Last()->end;
      if (next->legType == kLegTF) next->transition.point1 = {kUnsetPosition, kUnsetPosition};
    }
  }
  cur->transition.point1 = cur->segs.Last()->end;
}

void cPathBuild::LegRF() {
  if ((!IsSet(cur->centre) || nav.rebuildRequest == 3) && hub && cur->navaidIdent[0]) {
    cLatLon c;
    plan->NavaidPosNear(curIndex, &c, cur->navaidIdent);
    if (c.lat > -200.0) cur->centre = c;
  }
  cur->segs.Clear();
  if (!IsSet(cur->centre)) return;
  const double b0 = Bearing(cur->centre, Exit(prev));
  const double b1 = Bearing(cur->centre, Entry(cur));
  const double bp = Bearing(cur->centre, prev->fix), bf = Bearing(cur->centre, cur->fix);
  int dir = cur->turnDir == 2 ? 1 : cur->turnDir == 1 ? 0 : (AngleDiff180(bf, bp) >= 0.0 ? 1 : 0);
  cur->pathState = static_cast<uint8_t>(dir);
  cur->legDist = TurnAngle(bp, bf, dir) * kPi / 180.0 * cur->radius;
  cur->course = Wrap360(bp + (dir ? 90.0 : -90.0));
  cur->refCourse = Wrap360(bf + (dir ? 90.0 : -90.0));
  cPathSegment arc = MakeArc(cur->centre, cur->radius > 0.0 ? cur->radius : Distance(cur->centre, cur->fix), b0, b1, dir);
  arc.start = Exit(prev);
  arc.end = Entry(cur);
  cur->segs.Add(arc);
}

void cPathBuild::LegHF() {
  const int dir = cur->turnDir == 1 ? 0 : 1;
  cur->pathState = static_cast<uint8_t>(dir);
  // Never tighter than the aircraft turns at its present speed, the hold ahead and one in a temporary plan
  // included: its entry is flown as built before the next build (without a predicted speed it was built for
  // 130 kt, a teardrop at 220 kt and 45 kt of wind flown 1.1 NM off with six bank reversals).
  const bool active = ordinal == 1 && Flown();
  cur->radius = Radius(std::max(spdB, svc.PresentSpeedKt()));
  const double inbound = cur->course;
  holdDist = ordinal == 1 ? -1.0 : (holdDist == -2.0 ? total + (prev ? Distance(Exit(prev), cur->fix) : 0.0) : holdDist);
  cur->legDist = 0.0;
  cur->segs.Clear();
  // The hold is entered from the leg before it, which ends at the fix.
  if (prev && Distance(Exit(prev), cur->fix) > 1e-3) cur->segs.Add(MakeStraight(Exit(prev), cur->fix));
  if (cur->pathState != 1 && cur->pathState != 0) cur->pathState = 1;
  // An exit asked for before the hold is flown has no place to turn back from: the hold is left at its fix.
  if (cur->holdExit == kExitRequested && !active) cur->holdExitPos = {kUnsetPosition, kUnsetPosition};
  if (cur->holdExit != kExitRequested) {
    // Entered on the course the path reaches the fix with: from an arrival far off the inbound course the
    // racetrack's first turn would begin with a corner no aircraft can fly.
    double arrival = inbound;
    if (cur->segs.Count() > 0)
      arrival = EndCourse(*cur->segs.Last());
    else if (prev && prev->segs.Count() > 0 && Distance(prev->segs.Last()->end, cur->fix) < 0.01)
      arrival = EndCourse(*prev->segs.Last());
    const double legNm = cur->dmeDist > 0.0 ? cur->dmeDist : 4.0;
    HoldEntry(&cur->segs, cur->fix, arrival, inbound, cur->radius, legNm, dir);
    HoldRacetrack(&cur->segs, cur->fix, inbound, cur->radius, legNm, dir);
  } else if (IsSet(cur->holdExitPos)) {
    // Exit requested in the hold: back to the fix from where the aircraft was, on its track then.
    cur->segs.Clear();
    HoldExitPath(&cur->segs, cur->holdExitPos, cur->holdExitTrack, cur->fix, cur->radius, dir);
  }
}

void cPathBuild::LegPI() {
  cur->segs.Clear();
  int i = curIndex + 1;
  cFPWaypoint* df = plan->RealWptAt(&i, 0, '+');
  while (df && df->sequenced) {
    ++i;
    df = plan->RealWptAt(&i, 0, '+');
  }
  if (df && df->legType == kLegDF && df->segs.Count() >= 3 && std::fabs(df->radius - cur->radius) > 0.1 &&
      df->segs.At(2)->kind == cPathSegment::kStraight) {
    cLatLon x;
    RadialIntersection(df->segs.At(2)->start, &x, cur->fix, cur->course, df->segs.At(2)->course);
    if (!hub->tmpyOpen) cur->radius = df->radius;
    nav.rebuildRequest = 3;
  }
  cur->legDist = Distance(prev->fix, cur->fix);
}

void cPathBuild::LegDFAfterTP() {
  cur->segs.Clear();
  const cFPWaypoint* tp = prev;
  const cLatLon end = (cur->flags & kFlagFaf) && cur->transition.kind ? Entry(cur) : cur->fix;
  const cLatLon s = Entry(tp);
  const int dir = cur->turnDir == 2 ? 1 : ShorterTurn(tp->course, Bearing(s, cur->fix), cur->turnDir == 1 ? 0 : -1);
  cur->pathState = static_cast<uint8_t>(dir);
  double r = Radius(svc.PresentSpeedKt());
  const double legLen = Distance(s, cur->fix);
  r = r < kMinCaptureRadius ? kMinCaptureRadius : std::min(r, std::max(legLen, kMinCaptureRadius));
  cur->radius = r;
  if (!(tp->flags & kFlagFafAfterDto) && (cur->flags & kFlagFaf) && legLen <= 2.0 * r) {
    prev->flags |= kFlagFafAfterDto;
    LogLine(g_fmgsLog, "FAF_AFTER_DTO SET: [%s].\n", cur->ident);
    Request();
  }
  if (tp->flags & kFlagFafAfterDto) {
    cPathSegment st = MakeStraight(s, Entry(cur));
    st.course = tp->course;
    cur->segs.Add(st);
    cur->legDist = st.length;
    cur->course = tp->course;
    return;
  }
  const cLatLon centre = Move(s, CentreBearing(tp->course, dir) + 180.0, r);
  const double d = Distance(centre, cur->fix);
  double lead = 0.0;
  if (d < r) {
    const double a = DegToRad(std::max(1e-3, std::fabs(AngleDiff180(tp->course, Bearing(centre, cur->fix)))));
    const double inner = DegToRad(Asin(std::sin(a) * d / r));
    lead = std::fabs(std::sin(kPi - a - inner) / std::sin(a) * r * 1.15);
  }
  cLatLon at = s;
  if (lead > 1e-3) {
    at = Move(s, tp->course, lead);
    cur->segs.Add(MakeStraight(s, at));
  }
  const cPathSegment probe = ArcFrom(at, tp->course, r, 0.0, dir);
  double tb = probe.startBearing;
  TangentBearingToPoint(probe.centre, r, dir, end, &tb);
  cPathSegment arc = MakeArc(probe.centre, r, probe.startBearing, tb, dir);
  arc.start = at;
  cur->segs.Add(arc);
  cur->segs.Add(MakeStraight(arc.end, end));
  cur->course = cur->segs.Last()->course;
  double len = 0.0;
  for (const cPathSegment& p : cur->segs) len += p.length;
  cur->legDist = len;
}
