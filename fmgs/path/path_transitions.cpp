// Turn transitions between legs, the CF captures, the final-approach turns and the overfly/overshoot forms.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/path_build.h"

using namespace guidance;

namespace {
// An initial fix this far or more off the CF leg's course line lies beside it, not on it.
constexpr double kReversalBesideNm = 0.5;
uint32_t RadiusBits(double r) { return static_cast<uint32_t>(std::clamp(std::lround(r * 10.0), 0L, 63L)) << 26; }
int StoredTenths(uint32_t flags) { return static_cast<int>(flags >> 26); }
bool FirstSidLeg(const cFPWaypoint* w, const cFPWaypoint* prev) {
  return w->role == kRoleSid && prev && prev->role == kRoleOrigin &&
         (IsAltitudeLeg(w->legType) || w->legType == kLegCD || w->legType == kLegDF);
}
// The course of the next leg as the transition aims at it.
double NextCourse(const cFPWaypoint* cur, const cFPWaypoint* next) {
  switch (next->legType) {
    case kLegTF:
    case kLegDF:
    case kLegIF:
    case kLegFC:
    case kLegFD:
      if (cLatLon::IsSet(&next->fix) && Distance(cur->fix, next->fix) > 1e-3) return Bearing(cur->fix, next->fix);
      return next->course;
    case kLegRF:
      return next->course;
    default:
      return next->course;
  }
}
// A radial leg whose radial was crossed in its turn ends where the turn does: no straight lies before its fix
// for the turn onto the next leg to begin on, so that turn is flown from the fix.
bool EndsInItsTurn(const cFPWaypoint* w) {
  return (w->legType == kLegCR || w->legType == kLegVR) && w->segs.Count() == 1 &&
         w->segs.Last()->kind == cPathSegment::kArc;
}
// The turn out of a hold is one of its turns: never tighter than the hold's own, built for the present speed
// (a hold inserted ahead, with no predicted speed yet, left onto the next leg with the 130-kt radius).
double HoldRadius(const cFPWaypoint* w) { return IsRacetrackHold(w->legType) ? w->radius : 0.0; }
// A climb to an altitude ends where the altitude is reached, which no build knows to the mile: the turn onto
// a direct leg after it begins there, not a turn's anticipation before it (the path turned away at the
// runway while the aircraft climbed on along the course).
bool ClimbThenDirect(const cFPWaypoint* w, const cFPWaypoint* n) {
  return IsAltitudeLeg(w->legType) && n->legType == kLegDF;
}
// Length of the straight that ends the leg into the fix: where a turn at the fix can begin at the earliest.
double StraightIntoFix(const cFPWaypoint* w) {
  if (w->segs.Count() == 0) return std::max(w->legDist, 0.0);
  const cPathSegment& last = *w->segs.Last();
  return last.kind == cPathSegment::kStraight ? Distance(last.start, w->fix) : 0.0;
}
void ClearTransition(cFPWaypoint* w) {
  w->transition.segs.Clear();
  w->transition.kind = 0;
}
}  // namespace

void cPathBuild::TransitionParameters(cFPWaypoint* w, cFPWaypoint* n, bool atTo, double* radius, int* dir,
                                      double* angle, double* inbound, double* outbound) {
  *inbound = OutCourse(w);
  *outbound = NextCourse(w, n);
  if (n->turnDir == 2 && n->legType != kLegRF)
    *dir = 1;
  else
    *dir = ShorterTurn(*inbound, *outbound, n->turnDir == 1 ? 0 : n->turnDir == 2 ? 1 : -1);
  *angle = TurnAngle(*inbound, *outbound, *dir);
  *radius = TransitionRadius(w, n, atTo, *angle);
}

double cPathBuild::TransitionRadius(const cFPWaypoint* w, const cFPWaypoint* n, bool atTo, double angle) {
  double bank = 25.0;
  if (In(n->legType, {kLegAF, kLegCF, kLegDF, kLegFA, kLegFC, kLegFD, kLegFM, kLegRF, kLegTF}))
    bank = std::min(angle > 180.0 ? (360.0 - angle) / 2.0 : angle / 2.0, 25.0);
  bank = std::max(bank, 5.0);
  double speed = spdA;
  if (atTo) {
    speed = svc.PresentSpeedKt();
    if (FirstSidLeg(w, prev) && n->predGs > spdB) {
      const double k = std::min(1.0, angle / 90.0 * 0.5);
      speed = spdB * (1.0 - k) + k * n->predGs;
    }
    speed = std::max(speed, 130.0);
  }
  double radius = std::max(Radius(speed, bank), HoldRadius(w));
  if (atTo && phase <= 1) radius = std::max(radius, kMinReducedRadius);
  // Flying an inbound DIR TO radial the turn may not reach past the next fix.
  if (atTo && phase >= 2 && nav.radialCrossDist < 0.0 && (!hub->tmpyOpen || plan == hub->planInUse) &&
      cLatLon::IsSet(&n->fix))
    radius = std::min(radius, Distance(w->fix, n->fix));
  return radius;
}

void cPathBuild::Transition() {
  transitionBuilt = false;
  if (next && next->legType == kLegCF) {
    transitionBuilt = CfCapture();
  } else if (next && ordinal == 1 && Flown() && cur->legType != kLegAF) {
    transitionBuilt = TransitionAtTo();
  } else if (next && ordinal == 2 && next->legType != kLegNone) {
    double r, in, out, ang;
    int dir;
    TransitionParameters(cur, next, false, &r, &dir, &ang, &in, &out);
    cur->transition.radius = r;
    cur->transition.direction = dir;
    cur->transition.values[0] = in;
    cur->transition.values[1] = out;
    const bool overflown =
        cur->overfly || EndsInItsTurn(cur) || ClimbThenDirect(cur, next) ||
        (cur->legType == kLegDF && cur->role == kRoleSid && prev && IsAltitudeLeg(prev->legType));
    const double nextLen = cLatLon::IsSet(&next->fix) ? Distance(cur->fix, next->fix) : 0.0;
    double ant = TurnAnticipationDistance(in, out, r);
    if (cur->legType == kLegCD || cur->legType == kLegVD)
      ant = 0.01;
    else if (((ang > 8.0 && nextLen < 10.0) || ang > 16.0) && ang <= 135.0 && !overflown)
      ant = TurnAnticipationDistance(in, out, r);
    else if (ang > 135.0 && !overflown)
      ant = r;
    else if (overflown && ang > 10.0)
      ant = 0.01;
    cur->transition.values[2] = ant;
  }
  TurnPoints(transitionBuilt);
  ClampLegEnd();
  if (ordinal == 1) ArmOverfly();
}

bool cPathBuild::TransitionAtTo() {
  const bool radialVm = cur->legType == kLegTF && next->legType == kLegVM && next->transition.direction == 999;
  // A climb leg turns towards the leg after it, but not towards a discontinuity: a marker has no position.
  const bool allowed = (LegPairTransition(cur->legType, next->legType) && !set.avoidCurves) ||
                       ((cur->legType == kLegCA || cur->legType == kLegVA) && next->legType != kLegCI &&
                        next->legType != kLegVI && next->legType != kLegNone) ||
                       radialVm;
  if (!allowed) return false;
  double radius, inbound, outbound, angle;
  int dir;
  TransitionParameters(cur, next, true, &radius, &dir, &angle, &inbound, &outbound);
  // The inbound course as flown into this fix.
  if (cur->legType == kLegCF && prev && (prev->legType == kLegCI || prev->legType == kLegVI)) {
    inbound = Bearing(prev->fix, cur->fix);
  } else if (prev && prev->transition.kind &&
             ((prev->transition.code >= 2 && prev->transition.code <= 4) || prev->transition.code >= 50) &&
             Distance(Exit(prev), cur->fix) > 0.01) {
    inbound = Bearing(Exit(prev), cur->fix);
  } else if (cur->legType != kLegCF && prev && Distance(prev->fix, cur->fix) > 0.01 && cur->segs.Count() > 0) {
    inbound = EndCourse(*cur->segs.Last());
  }
  if (cur->segs.Count() > 0) inbound = EndCourse(*cur->segs.Last());
  // The next leg is the straight to where the approach capture of the next waypoint begins: aim at that.
  if (next->transition.code == 56 && cur->transition.code > 0 && cur->transition.segs.Count() == 1 &&
      next->segs.Count() == 1 && IsSet(next->transition.point1) && Distance(cur->fix, next->transition.point1) > 0.01) {
    outbound = Bearing(cur->fix, next->transition.point1);
    if (cur->legType == kLegTF) dir = ShorterTurn(inbound, outbound, -1);
  }
  // A departure DF turning at its fix onto another DF flies direct from wherever its turn ends: the turn
  // already built rolls out heading for the next fix instead of onto the line from this fix.
  const double lineOutbound = outbound;
  bool reAim = false;
  if (cur->legType == kLegDF && cur->role == kRoleSid && next->legType == kLegDF && cur->transition.kind &&
      cur->transition.code > 1 && cur->transition.segs.Count() > 0 &&
      cur->transition.segs.Last()->kind == cPathSegment::kArc) {
    const cPathSegment& arc = *cur->transition.segs.Last();
    const double d = Distance(arc.centre, next->fix);
    if (arc.radius > 0.0 && d > arc.radius) {
      const double turn = Asin(arc.radius / d);
      outbound = Wrap360(Bearing(arc.centre, next->fix) + (arc.direction == 1 ? turn : -turn));
      reAim = true;
    }
  }
  angle = TurnAngle(inbound, outbound, dir);
  if (angle > 180.0 && cur->legType != kLegCD && cur->legType != kLegVD) {
    dir = ShorterTurn(inbound, outbound, -1);
    angle = TurnAngle(inbound, outbound, dir);
  }
  // The bank follows the turn as flown from the inbound course: the leg courses' angle gave a turn that
  // came in from a reversal a bank of a few degrees and a radius of many miles.
  radius = TransitionRadius(cur, next, true, angle);
  const bool flownOver =
      cur->overfly || EndsInItsTurn(cur) || ClimbThenDirect(cur, next) ||
      (prev && (prev->flags & kFlagOverflyCp)) ||
      (cur->legType == kLegDF && cur->role == kRoleSid && prev && IsAltitudeLeg(prev->legType));
  const double nextLen = cLatLon::IsSet(&next->fix) && next->legType != kLegVM && next->legType != kLegFM
                             ? Distance(cur->fix, next->fix)
                             : std::max(next->legDist, 2.0);
  int type = 0;
  double anticipation = 0.0, length = 0.0;
  if (IsHold(next->legType)) {
    type = 0;
  } else if (nextLen > 1.0 || radialVm) {
    if (cur->transition.code == 4) ++nav.type4Count;
    if (((angle > 8.0 && nextLen < 10.0) || angle > 16.0) && angle <= 135.0 && !flownOver) {
      type = 1;
      anticipation = length = TurnAnticipationDistance(inbound, outbound, radius);
    } else if (flownOver && angle > 10.0) {
      type = 3;
      anticipation = 0.01;
    } else if (angle > 135.0 && !flownOver) {
      type = 2;
      anticipation = radius;
    }
  } else if (ClimbThenDirect(cur, next) && cLatLon::IsSet(&next->fix) && angle > 8.0) {
    // A climb that ends a mile or less from the direct leg's fix, or past it, still turns to it from where
    // the climb ends: with no turn the leg ran straight back to it.
    type = 3;
    anticipation = 0.01;
  }
  int n2i = nextIndex + 1;
  cFPWaypoint* after = plan->RealWptAt(&n2i, 0, '+');
  if (next->legType == kLegAF || cur->legType == kLegCI ||
      ((cur->legType == kLegCD || cur->legType == kLegVD) && !(cur->flags & (kFlagCdTrans | kFlagOverfly))) ||
      (cur->legType == kLegCA && (next->legType == kLegCD || next->legType == kLegVD))) {
    if (cur->legType == kLegCI && anticipation == 0.0) anticipation = 0.01;
    type = 0;
  } else if (angle < 8.0) {
    type = 0;
  } else if (type > 0 && nextLen > 15.0 && next->transition.values[2] + length > nextLen && after &&
             after->legType != kLegNone) {
    if (nav.type4Count < 3) {
      type = 4;
      LogLine(g_fmgsLog, "[DMPt] Test12 at %s to %s: [%s,%d,%d,%d] [%s,%d] [% .1f,% .1f,% .1f,% .1f,% .1f]; %d/%d.\n",
              cur->ident, next->ident, after->ident, cur->legType, next->legType, after->legType,
              LegTypeText(cur->legType), dir, radius, anticipation, length, nextLen, angle, nav.type4Count, 3);
    }
  } else if (type > 0) {
    if (cur->transition.code == 4 && cur->legType != kLegAF) type = 0;
    if (prev && (prev->flags & (kFlagOverfly | kFlagBit5 | kFlagOverflyCi))) type = 0;
    if (type > 0 && (next->flags & kFlagFaf) && !(prev && (prev->flags & kFlagOverflyFaf))) {
      if ((cur->flags & kFlagFafFlyby) || cur->legType == kLegCR || cur->legType == kLegVR) {
        type = 0;
      } else if (2.0 * radius > nextLen && next->transition.segs.Count() == 1 && nextLen < 5.0 &&
                 next->transition.code != 56) {
        if (dir != next->transition.segs.Last()->direction) {
          svc.WriteDump(plan);
          cur->flags |= kFlagFafFlyby;
          Request();
          LogLine(g_fmgsLog, "FaF/FaP SET flyby: [%s to %s].\n", cur->ident, next->ident);
        }
      } else if (type >= 2) {
        type = 1;
        anticipation = length = TurnAnticipationDistance(inbound, outbound, radius);
      }
    } else if (type > 0) {
      if ((prev && (prev->flags & kFlagFaf)) || (prev2 && (prev2->flags & kFlagFaf)))
        type = 0;
      else if (next->legType == kLegRF)
        type = 7;
    }
  }
  // Final approach turn.
  if (!IsHold(cur->legType) && next->procFlag == 2 && (next->role == kRoleApproach || next->role == kRoleApproachVia) &&
      next->legType != kLegRF && cur->legType != kLegCI && cur->legType != kLegVI &&
      !(prev && (prev->flags & (kFlagOverfly | kFlagBit5 | kFlagOverflyCi))) && cur->role != kRoleSid && after &&
      std::fabs(AngleDiff180(Bearing(next->fix, after->fix), outbound)) < 3.5) {
    type = angle < 8.0 ? 0 : 8;
    if (!(cur->flags & kFlagFaf)) {
      cur->flags |= kFlagFaf;
      svc.WriteDump(plan);
      Request();
      LogLine(g_fmgsLog, "FaF/FaP SET (act): [%s to %s].\n", cur->ident, next->ident);
    }
  }
  if (cur->legDist < 0.01 || RadialInForce()) type = 0;
  // Only a turn started at the fix can be re-aimed; any other form joins the line from the fix.
  if (reAim && type != 2 && type != 3) {
    outbound = lineOutbound;
    angle = TurnAngle(inbound, outbound, dir);
    reAim = false;
  }

  cur->transition.code = type;
  cur->transition.radius = radius;
  cur->transition.direction = dir;
  cur->transition.values[0] = inbound;
  cur->transition.values[1] = outbound;
  cur->transition.values[2] = anticipation;
  cur->transition.values[3] = length;
  cur->transition.values[4] = angle;
  if (type == 0) return false;

  // Lead radius of the active leg: a jump of the radius is announced to the export.
  if (!hub->tmpyOpen && std::fabs(radius - nav.leadRadius) > 0.25 &&
      ((cur->legType == kLegDF && cur->segs.Count() >= 3) || (cur->legType == kLegTF && cur->segs.Count() >= 1))) {
    nav.leadRadius = radius;
    nav.leadCountdown = 2;
  }
  if ((type == 1 || type == 2 || type == 3) && OverflyForms(radius, dir, inbound, outbound)) return true;
  // A direct leg is flown from wherever the turn before it ends: a turn at the fix onto it rolls out heading
  // for its fix, not onto the line from this fix (a reversal then turned 45 degrees past the fix's bearing
  // and S-turned back onto that line).
  if ((reAim || ((type == 2 || type == 3) && next->legType == kLegDF)) &&
      TurnAtFixToNextFix(radius, dir, inbound, ClimbThenDirect(cur, next)))
    return true;
  BuildTransitionGeometry(type, radius, dir, inbound, outbound);
  // A turn onto the runway's line that joins it only past the threshold (a reversal or a late turn near the
  // runway at the speed flown) rolls out heading for the threshold instead: the runway's leg was a straight
  // flown back from beyond the threshold, and the runway was sequenced miles from it.
  if (next->role == kRoleDestination && type >= 1 && type <= 3 && cur->transition.segs.Count() > 0 &&
      AlongTrack(cur->transition.segs.Last()->end, next->fix, outbound) > -0.1 &&
      TurnAtFixToNextFix(radius, dir, inbound))
    return true;
  return cur->transition.segs.Count() > 0;
}

void cPathBuild::BuildTransitionGeometry(int type, double radius, int dir, double inbound, double outbound) {
  ClearTransition(cur);
  cList<cPathSegment>& out = cur->transition.segs;
  const double legLen = std::max(cur->legDist, 0.0);
  const double ant = std::min(cur->transition.values[2], legLen > 0.0 ? legLen : cur->transition.values[2]);
  const cLatLon entry = Move(cur->fix, Wrap360(inbound + 180.0), ant);
  switch (type) {
    case 1: {
      if (nav.overflyWpt == cur->id && OvershootDecision(radius, cur->transition.values[4])) {
        // The overshoot: the arc ends at the fix on the next course.
        const cLatLon centre = Move(cur->fix, CentreBearing(outbound, dir) + 180.0, radius);
        const double d = prev ? Distance(prev->fix, cur->fix) : 10.0;
        const double turned = dir == 1 ? inbound - Asin(std::min(1.0, 2.0 * radius / std::max(d, 1e-6)))
                                       : inbound + Asin(std::min(1.0, 2.0 * radius / std::max(d, 1e-6)));
        cPathSegment arc = MakeArc(centre, radius, CentreBearing(turned, dir), Bearing(centre, cur->fix), dir);
        arc.end = cur->fix;
        out.Add(arc);
        break;
      }
      // A fly-by whose turn begins before the straight into the fix does (a short leg after an arc or a
      // turn) cannot be flown as one arc: the turn begins where the straight does and joins the next leg's
      // line beyond the fix.
      const double room = StraightIntoFix(cur);
      if (cur->transition.values[2] > room + 0.05) {
        JoinCourseLine(&out, Move(cur->fix, Wrap360(inbound + 180.0), room), inbound, radius, dir, cur->fix,
                       outbound);
        cur->transition.values[2] = room;
        double len = 0.0;
        for (const cPathSegment& s : out) len += s.length;
        cur->transition.values[3] = len;
        break;
      }
      const cLatLon centre = FlyByTurnCentre(dir, cur->fix, radius, cur->transition.values[2], inbound);
      out.Add(FlyByArc(centre, radius, inbound, outbound, dir));
      break;
    }
    case 2:
    case 3:
      JoinCourseLine(&out, cur->fix, inbound, radius, dir, cur->fix, outbound);
      break;
    case 4: {
      int n2i = nextIndex + 1;
      cFPWaypoint* after = plan->RealWptAt(&n2i, 0, '+');
      if (!after) break;
      const double c2 = Bearing(next->fix, after->fix);
      JoinCourseLine(&out, entry, inbound, radius, dir, next->fix, c2);
      next->segs.Clear();
      break;
    }
    case 7: {
      if (!cLatLon::IsSet(&next->centre)) break;
      const double r = next->radius > 0.0 ? next->radius : radius;
      out.Add(MakeArc(next->centre, r, CentreBearing(inbound, dir), CentreBearing(outbound, dir), dir));
      break;
    }
    case 8: {
      const double r = std::max(0.05, std::min(prev ? Distance(prev->fix, cur->fix) / 2.0 : radius, radius));
      cur->transition.radius = r;
      if (prev && (prev->flags & kFlagFafFlyby)) {
        cPathSegment dot = MakeStraight(next->fix, next->fix);
        out.Add(dot);
        break;
      }
      cLatLon start = cur->fix;
      if (set.actFafFlyby && prev && IsSet(prev->transition.point2) && cur->transition.values[4] > 67.5)
        start = Move(cur->fix, Wrap360(inbound + 180.0), std::min(r, cur->transition.values[2]));
      const cPathSegment probe = ArcFrom(start, inbound, r, 0.0, dir);
      double tb = probe.startBearing;
      TangentBearingToPoint(probe.centre, r, dir, next->fix, &tb);
      cPathSegment arc = MakeArc(probe.centre, r, probe.startBearing, tb, dir);
      arc.start = start;
      out.Add(arc);
      break;
    }
    default:
      break;
  }
  double len = 0.0;
  for (const cPathSegment& s : out) len += s.length;
  if (type == 2 || type == 3 || type >= 50) cur->transition.values[3] = len;
  cur->transition.kind = out.Count() > 0 ? 1 : 0;
}

bool cPathBuild::CfCapture() {
  if (cur->legType == kLegCI || cur->legType == kLegVI || cur->legType == kLegAF) return false;
  if (cur->role == kRoleDestination && phase != 6) return false;
  if (set.avoidCurves) return false;
  double inbound = OutCourse(cur);
  if (cur->segs.Count() > 0) inbound = EndCourse(*cur->segs.Last());
  if (ReversalOntoCourse(inbound)) return true;
  const double outbound = Bearing(cur->fix, next->fix);
  int dir = next->turnDir == 2 ? 1 : ShorterTurn(inbound, outbound, next->turnDir == 1 ? 0 : -1);
  const double angle = TurnAngle(inbound, outbound, dir);
  const double cfLen = Distance(cur->fix, next->fix);
  if (!(((angle > 8.0 && cfLen < 10.0) || angle > 16.0) &&
        (!(prev && (prev->flags & (kFlagOverfly | kFlagBit5 | kFlagOverflyCi))) || next->procFlag == 2))) {
    cur->transition.code = 0;
    return false;
  }
  double speed = spdA;
  if (FirstSidLeg(cur, prev) && next->predTas > speed) {
    const double k = std::min(1.0, angle / 90.0 * 0.5);
    speed = speed * (1.0 - k) + k * next->predTas;
  }
  // The capture ahead of the aircraft is never tighter than it turns at its present speed: a predicted speed
  // below it (or none yet) gave a turn onto the final that the aircraft overshot by half a mile.
  if (ordinal == 1 && Flown()) speed = std::max(speed, svc.PresentSpeedKt());
  double radius = std::max(Radius(speed), HoldRadius(cur));
  if (cur->flags & kFlagShortLeg) radius = std::max(0.0, std::min(radius, cfLen / 2.75));
  if (phase < 2) radius = std::max(radius, kMinReducedRadius);
  int k = 0;
  if (next->role == kRoleApproach || next->role == kRoleApproachVia) {
    if (std::fabs(AngleDiff180(outbound, Wrap360(cur->course + 180.0))) < 5.0 && next->procFlag != 2) {
      k = 1;
    } else if (next->procFlag == 2 && set.actCurveAlternate) {
      k = prev && (prev->flags & kFlagOverfly) ? 7 : 6;
      if (!(cur->flags & kFlagFaf)) {
        svc.WriteDump(plan);
        cur->flags |= kFlagFaf;
        Request();
        LogLine(g_fmgsLog, "FaF/FaP SET: [%s to %s].\n", cur->ident, next->ident);
      }
    } else if (destinationReached && destIndex >= 0 && next->procFlag != 2 &&
               std::fabs(AngleDiff180(outbound, plan->WptAt(destIndex)->course)) < 10.0) {
      if (angle >= 70.0 && angle <= 110.0)
        k = cur->legDist > cfLen ? 3 : 4;
      else if (angle > 45.0)
        k = 2;
    }
  }
  if (k != 6 && (cur->flags & kFlagBit5) && nextIndex + 1 < plan->WptCount()) k = 5;
  // After the DIR TO radial's own points the capture is always the plain one.
  if (cur->legType == kLegDF && prev &&
      ((prev->legType == kLegTF && std::strcmp(prev->ident, "INTCPT") == 0 && RadialInForce()) ||
       ((prev->legType == kLegIF || prev->legType == kLegTF) &&
        (std::strcmp(prev->ident, "IN-BND") == 0 || std::strcmp(prev->ident, "OUT-BND") == 0))))
    k = 0;
  // The capture begins on the straight into the fix at the earliest: where a turn or arc before it ends.
  const double straight = cur->segs.Count() > 0 ? StraightIntoFix(cur) : cur->legDist;
  const double ant =
      std::min(TurnAnticipationDistance(inbound, outbound, radius), straight > 0.01 ? straight : 1e9);
  ClearTransition(cur);
  const cLatLon entry = Move(cur->fix, Wrap360(inbound + 180.0), ant);
  double aimed = outbound;
  // A reversal at a fix, turned with the radius as its anticipation, cannot end on the course line when the
  // line lies closer than (1 - cos D) x R: the capture is then the one fly-by turn and the leg goes on from
  // where it ends (an intercept from the far side of the line would loop round it).
  const double room = std::fabs(CrossTrack(entry, next->fix, outbound));
  const bool oneTurn = k == 0 && angle > 135.0 && In(cur->legType, {kLegTF, kLegDF, kLegIF}) &&
                       (1.0 - std::cos(DegToRad(angle))) * radius > room + 0.01;
  if (FirstSidLeg(cur, prev) && ReaimedCapture(entry, inbound, radius, dir, ant, &aimed)) {
  } else if (oneTurn) {
    cur->transition.segs.Add(
        FlyByArc(FlyByTurnCentre(dir, cur->fix, radius, ant, inbound), radius, inbound, outbound, dir));
  } else {
    JoinCourseLine(&cur->transition.segs, entry, inbound, radius, dir, next->fix, outbound);
  }
  double len = 0.0;
  for (const cPathSegment& s : cur->transition.segs) len += s.length;
  cur->transition.code = 50 + k;
  cur->transition.kind = cur->transition.segs.Count() > 0 ? 1 : 0;
  cur->transition.radius = radius;
  cur->transition.direction = dir;
  cur->transition.values[0] = inbound;
  cur->transition.values[1] = aimed;
  cur->transition.values[2] = ant;
  cur->transition.values[3] = len;
  cur->transition.values[4] = angle;
  return cur->transition.kind != 0;
}

bool cPathBuild::ReversalOntoCourse(double inbound) {
  // An initial fix beside the final, reached heading the other way (the turn onto the final of an approach
  // whose initial fix lies off the centreline): the line from this fix to the CF fix crosses the final at an
  // angle, so a capture of that line turned a radius early, swung wide of the final and left a corner at its
  // end. The reversal is turned from the fix towards the CF leg's own course line and joins it, as a reversal
  // at any fix is.
  const double course = next->course;
  const double beside = CrossTrack(cur->fix, next->fix, course);
  if (next->procFlag == 2 || std::fabs(beside) < kReversalBesideNm || AlongTrack(cur->fix, next->fix, course) >= 0.0 ||
      std::fabs(AngleDiff180(inbound, course)) <= 135.0)
    return false;
  const int dir = next->turnDir == 2 ? 1 : next->turnDir == 1 ? 0 : beside > 0.0 ? 1 : 0;
  // Turned where the aircraft is at the speed it flies; ahead of it at the predicted speed.
  const double speed = ordinal == 1 && Flown() ? svc.PresentSpeedKt() : spdA;
  double radius = std::max(Radius(std::max(speed, 130.0)), HoldRadius(cur));
  if (phase < 2) radius = std::max(radius, kMinReducedRadius);
  ClearTransition(cur);
  JoinCourseLine(&cur->transition.segs, cur->fix, inbound, radius, dir, next->fix, course);
  double aimed = course;
  // Too fast to be round before the CF fix: one turn from the fix that rolls out heading for it.
  if (cur->transition.segs.Count() == 0 || AlongTrack(cur->transition.segs.Last()->end, next->fix, course) > -0.1) {
    if (!TurnAtFixToNextFix(radius, dir, inbound)) return false;
    aimed = cur->transition.values[1];
  }
  double len = 0.0;
  for (const cPathSegment& s : cur->transition.segs) len += s.length;
  cur->transition.code = 50;
  cur->transition.kind = cur->transition.segs.Count() > 0 ? 1 : 0;
  cur->transition.radius = radius;
  cur->transition.direction = dir;
  cur->transition.values[0] = inbound;
  cur->transition.values[1] = aimed;
  cur->transition.values[2] = 0.0;
  cur->transition.values[3] = len;
  cur->transition.values[4] = TurnAngle(inbound, aimed, dir);
  return cur->transition.kind != 0;
}

bool cPathBuild::ReversalFromFix(const cFPWaypoint* w) {
  const cLegTransition& t = w->transition;
  return t.kind && t.code == 50 && t.values[2] == 0.0 && t.values[4] > 135.0 && t.segs.Count() > 0 &&
         Distance(t.segs.At(0)->start, w->fix) < 1e-3;
}

bool cPathBuild::TurnAtFixToNextFix(double radius, int dir, double inbound, bool flyOn) {
  // A fix inside the turn's circle (a climb that ends past the next fix, a mile from it) is turned back to
  // from further on: the leg went straight back to it with no turn.
  const cPathSegment probe = ArcFrom(cur->fix, inbound, std::max(radius, 0.05), 0.0, dir);
  if (!flyOn && Distance(probe.centre, next->fix) <= probe.radius) return false;
  ClearTransition(cur);
  TurnToFix(&cur->transition.segs, cur->fix, inbound, next->fix, std::max(radius, 0.05), dir);
  const cPathSegment& arc = *cur->transition.segs.Last();
  cur->transition.kind = 1;
  cur->transition.values[1] = Bearing(arc.end, next->fix);
  cur->transition.values[3] = Length(cur->transition.segs);
  return true;
}

bool cPathBuild::ReaimedCapture(const cLatLon& entry, double inbound, double radius, int dir, double ant,
                                double* outbound) {
  // Off the runway there is no room for an intercept straight: one turn that rolls out heading for the fix.
  const cLatLon centre = FlyByTurnCentre(dir, cur->fix, radius, ant, inbound);
  double tb = 0.0;
  if (Distance(centre, next->fix) + 0.2 <= radius || !TangentBearingToPoint(centre, radius, dir, next->fix, &tb))
    return false;
  cPathSegment arc = MakeArc(centre, radius, CentreBearing(inbound, dir), tb, dir);
  arc.start = entry;
  cur->transition.segs.Add(arc);
  *outbound = Bearing(arc.end, next->fix);
  return true;
}

bool cPathBuild::OvershootDecision(double radius, double angle) {
  if (!set.actCurveAlternate || !prev) return false;
  const double d = Distance(prev->fix, cur->fix);
  const bool afterTp = std::strcmp(prev->ident, "T-P") == 0;
  bool candidate = ((angle >= 135.0 && angle <= 225.0) || (afterTp && angle > 90.0)) && d > radius &&
                   3.5 * radius > Distance(Exit(prev), cur->fix) && cur->legType != kLegCA &&
                   !((phase == 2 || phase == 3 || phase == 6) &&
                     (prev->legType == kLegCA || prev->legType == kLegVA || (prev->flags & kWptFlagAirport)));
  candidate = candidate || (next && next->role == kRoleDestination && cur->procFlag == 2 && !(prev->flags & kFlagFaf));
  // The next waypoint already captures the final approach with a single piece from a set entry point.
  candidate = candidate || (next && next->transition.code == 56 && next->segs.Count() == 1 &&
                            IsSet(next->transition.point1) && (next->flags & (kFlagFaf | kFlagOverflyFaf)));
  bool holds = false;
  if (candidate && cur->role != kRoleDestination && !FirstSidLeg(cur, prev)) {
    holds = true;
    const int pt = prev->transition.code;
    if (pt >= 1 && pt <= 3 && !(angle >= 135.0 && angle <= 225.0) && nav.overshootWpt != cur->id) holds = false;
    if (!(pt >= 1 && pt <= 3) && 2.0 * radius > d) holds = false;
    if (std::strcmp(cur->ident, "INTCPT") == 0 && RadialInForce()) holds = false;
  } else if (!candidate) {
    holds = nav.overshootWpt == cur->id;
  }
  if (!holds && nav.overflyWpt == cur->id && navarm == 0) holds = true;
  // The overfly waypoint is the flown plan's: the other plans' builds neither move it nor announce it.
  if (plan != hub->activePlan()) return holds;
  if (holds && nav.overflyWpt != cur->id) OvershootSetNewly(radius);
  nav.overflyWpt = holds ? cur->id : -1;
  return holds;
}

void cPathBuild::OvershootSetNewly(double radius) {
  const int tenths = static_cast<int>(std::min(63L, std::lround(radius * 10.0)));
  if (next && next->procFlag == 2) {
    // With the final approach fix ahead the curve must leave the fix toward it: the FaF-ahead form only.
    cur->flags &= ~(kFlagOverfly | kFlagOverflyCp);
    cur->flags = ((cur->flags | kFlagOverflyFaf) & 0x03FFFFFFu) | RadiusBits(radius);
    LogLine(g_fmgsLog, "Overfly/Overshoot SET (FaF ahead): [%s,%s; R=%d] OT=%d.\n", cur->ident, next->ident, tenths,
            cur->transition.code);
  } else {
    LogLine(g_fmgsLog, "Overfly/Overshoot [TO] SET: [%s; R=%d] OT=%d.\n", cur->ident, tenths, cur->transition.code);
  }
  Request();
}

void cPathBuild::OverflyExtraCurve() {
  // The previous turn is still being flown from the plan's own block; when it no longer leads to the
  // overflown TO fix, a joining curve is appended to the block and the TO leg starts where it ends.
  if (!(cur->flags & (kFlagOverfly | kFlagOverflyFaf)) || plan != hub->activePlan() || !prev) return;
  if (prev->transition.segs.Count() != 1 || prev->transition.segs.At(0)->kind != cPathSegment::kArc) return;
  cLegTransition& own = plan->transition;
  if (own.segs.Count() == 0 || own.tail < 0 || own.tail >= own.segs.Count()) return;
  const cPathSegment last = *own.segs.Last();
  const double gap = Distance(last.end, cur->fix);
  if (gap < 0.05) return;
  const double change = AngleDiff180(Bearing(last.end, cur->fix), EndCourse(last));
  if (std::fabs(change) > 8.0) {
    const int dir = change > 0.0 ? 1 : 0;
    // At most 0.45 of the gap keeps the fix outside the circle, so the curve can always head for it.
    const double r = std::max(0.05, std::min(last.radius > 0.0 ? last.radius : gap, 0.45 * gap));
    const cPathSegment probe = ArcFrom(last.end, EndCourse(last), r, 0.0, dir);
    double tb = probe.startBearing;
    if (!TangentBearingToPoint(probe.centre, r, dir, cur->fix, &tb)) return;
    cPathSegment arc = MakeArc(probe.centre, r, probe.startBearing, tb, dir);
    arc.start = last.end;
    own.segs.Add(arc);
    own.kind = 1;
    LogLine(g_fmgsLog, "Overfly/Overshoot, extra curve added: %d.\n",
            static_cast<int>(std::lround(Wrap360(EndCourse(arc)))) % 360);
  }
  const cPathSegment& end = *own.segs.Last();
  const bool leadsToFix = std::fabs(AngleDiff180(Bearing(end.end, cur->fix), EndCourse(end))) <= 8.0;
  if (leadsToFix && Distance(end.end, Exit(prev)) > 0.01) prev->transition.point2 = end.end;
}

void cPathBuild::DeleteRedundantFromPieces() {
  if (!plan->predictedValid || navarm != 0) return;
  cFPWaypoint* from = plan->WptAt(0);
  if (!from || from == cur) return;
  cLegTransition& t = from->transition;
  if (!t.kind || (t.code != 2 && t.code != 3) || t.segs.Count() <= 3 || t.segs.At(0)->kind != cPathSegment::kArc)
    return;
  const cPathSegment first = *t.segs.At(0);
  // The first turn has already brought the aircraft round: what follows only winds back onto the same line.
  if (std::fabs(AngleDiff180(EndCourse(first), Wrap360(StartCourse(first) + 180.0))) >= 3.5) return;
  const int count = t.segs.Count() - 1;
  while (t.segs.Count() > 1) t.segs.RemoveAt(t.segs.Count() - 1);
  t.point2 = first.end;
  t.values[3] = first.length;
  if (t.tail > 1) t.tail = 1;
  LogLine(g_fmgsLog, "Overfly/Overshoot, deleting redundant segments: %d.\n", count);
}

bool cPathBuild::OverflyForms(double radius, int dir, double inbound, double outbound) {
  OvershootDecision(radius, cur->transition.values[4]);
  const uint32_t f = cur->flags;
  if (!(f & (kFlagOverfly | kFlagOverflyFaf | kFlagOverflyCp | kFlagOverflyCi))) return false;
  if (f & kFlagOverflyCi) {
    BuildTransitionGeometry(1, radius, dir, inbound, outbound);
    if (std::abs(StoredTenths(f) - static_cast<int>(std::lround(radius * 10.0))) >= 1) {
      cur->flags &= ~kFlagOverflyCi;
      LogLine(g_fmgsLog, "Overfly/Overshoot cleared: 0x%X. [%s; R=%d].\n", cur->flags, cur->ident,
              static_cast<int>(std::lround(radius * 10.0)));
      Request();
    }
    return true;
  }
  // A turn started at the fix at the radius of the speed flown that rolls out heading for the next fix; with
  // that fix inside its circle, flown on until it is not. (Capped at half the distance between the fixes, the
  // turn was down to 0.05 NM, far tighter than the aircraft can turn.)
  ClearTransition(cur);
  TurnToFix(&cur->transition.segs, cur->fix, inbound, next->fix, std::max(radius, 0.05), dir);
  cur->transition.kind = 1;
  cur->transition.values[2] = 0.01;
  cur->transition.values[3] = Length(cur->transition.segs);
  // The stored radius is the turn radius when the form was set: compared with the turn radius. The form is
  // left once the radius has moved and the next fix lies well outside a curve from the fix of at most half
  // the distance between them.
  const int newTenths = static_cast<int>(std::min(63L, std::lround(radius * 10.0)));
  const int diff = std::abs(StoredTenths(f) - newTenths);
  const double between = next ? Distance(cur->fix, next->fix) : radius * 2.0;
  const double r = std::max(std::min(between / 2.0, radius), 0.05);
  const double outside = Distance(ArcFrom(cur->fix, inbound, r, 0.0, dir).centre, next->fix) - r;
  if ((f & (kFlagOverfly | kFlagOverflyCp)) && ((diff > 1 && outside > 0.2) || diff > 14)) {
    cur->flags &= ~(kFlagOverfly | kFlagOverflyCp);
    LogLine(g_fmgsLog, "Overfly/Overshoot cleared: 0x%X. [%s; R=%d].\n", cur->flags, cur->ident, newTenths);
    nav.overshootWpt = cur->id;
    Request();
  }
  (void)outbound;
  return true;
}

void cPathBuild::ArmOverfly() {
  if (!plan->predictedValid || navarm != 0 || !next || next->legType == kLegNone) return;
  if (nav.armedOverfly == cur->id && nav.armedOverfly != 0) {
    // Armed in the previous build: set now.
    int n2i = nextIndex + 1;
    cFPWaypoint* after = plan->RealWptAt(&n2i, 0, '+');
    const int tenths = static_cast<int>(std::min(63L, std::lround(cur->transition.radius * 10.0)));
    const double c0 = cur->transition.values[0], c1 = cur->transition.values[1];
    if (after && In(after->legType, {kLegAF, kLegCI, kLegVI}) && after->segs.Count() > 0 &&
        after->segs.At(0)->kind == cPathSegment::kArc) {
      cur->flags |= kFlagOverflyCi;
      ClearTransition(cur);
      LogLine(g_fmgsLog, "Overfly/Overshoot/CI SET: [crs=%.2f to %.2f. %s,%d; R=%d].\n", c0, c1, cur->ident,
              after->legType, tenths);
    } else {
      const bool cp = std::fabs(AngleDiff180(c1, c0)) > 135.0;
      cur->flags |= cp ? kFlagOverflyCp : kFlagOverfly;
      LogLine(g_fmgsLog, "Overfly/Overshoot %sSET: [crs=%.2f to %.2f. %s; R=%d].\n", cp ? "CP " : "", c0, c1,
              cur->ident, tenths);
    }
    cur->flags = (cur->flags & 0x03FFFFFFu) | RadiusBits(cur->transition.radius);
    svc.WriteDump(plan);
    Request();
    next->flags &= ~kFlagBit5;
    nav.armedOverfly = 0;
    return;
  }
  if (cur->flags & (kFlagOverfly | kFlagOverflyCi | kFlagOverflyFaf | kFlagOverflyCp)) return;
  if (cur->transition.segs.Count() == 0 || cur->transition.segs.Last()->kind != cPathSegment::kArc) return;
  const cPathSegment& arc = *cur->transition.segs.Last();
  const double toNext = Bearing(arc.end, next->fix);
  const double diff = std::fabs(AngleDiff180(toNext, EndCourse(arc)));
  if (Distance(arc.end, next->fix) > 0.01 && diff > 135.0) {
    LogLine(g_fmgsLog, "Overfly/Overshoot flag armed: [%s].\n", cur->ident);
    nav.armedOverfly = cur->id;
  }
}

void cPathBuild::TurnPoints(bool built) {
  if (!built) {
    if (ordinal == 0 && cur->transition.kind && cur->transition.segs.Count() > 0) {
      cur->transition.point2 = cur->transition.segs.Last()->end;
      if (cur->transition.code == 4 && next) next->transition.point2 = cur->transition.point2;
    } else {
      cur->transition.kind = 0;
      cur->transition.segs.Clear();
      if (prev && prev->legType == kLegNone && (cur->legType == kLegTF || cur->legType == kLegDF) && realPrev &&
          realPrev->role != kRoleDiscontinuity)
        cur->legType = kLegIF;
      if (!(prev && prev->transition.code == 4)) {
        if (cur->legType == kLegCI || cur->legType == kLegVI) {
          // The capture built by the leg itself ends the leg.
          const cLatLon end = cur->segs.Count() > 0 ? cur->segs.Last()->end : cur->fix;
          cur->transition.point1 = cur->transition.point2 = end;
        } else if (cur->legType != kLegAF && !IsRacetrackHold(cur->legType)) {
          cur->transition.point1 = cur->transition.point2 = cur->fix;
        }
        // An intercept that stops short of the arc's circle ends where the arc's path begins.
        if ((cur->legType == kLegCI || cur->legType == kLegVI) && next && next->legType == kLegAF &&
            next->segs.Count() > 0 && !EndsOnArcCircle(cur, next))
          cur->transition.point1 = cur->transition.point2 = next->segs.At(0)->start;
      }
    }
  } else {
    cur->transition.point1 = cur->transition.segs.At(0)->start;
    cur->transition.point2 = cur->transition.segs.Last()->end;
  }
  if (cur->legType == kLegAF && cur->segs.Count() > 0) {
    cur->transition.point2 = cur->segs.Last()->end;
    if (!built) cur->transition.point1 = cur->segs.Last()->end;
  } else if (IsRacetrackHold(cur->legType)) {
    cur->transition.point1 = cur->transition.point2 = cur->fix;
  } else if (prev2 && prev2->transition.code == 4 && prev2->transition.segs.Count() >= 3 && !built) {
    cur->transition.point2 = prev2->transition.point2;
  } else if (prev && prev->legType != kLegNone) {
    const cLegTransition& pt = prev->transition;
    if (pt.kind && pt.code >= 50 && pt.segs.Count() == 4 && (prev->flags & kFlagShortLeg)) {
      // The capture already flew this short leg to its end: the next leg starts where the capture ends.
      if (!built) cur->transition.point2 = pt.segs.Last()->end;
    } else if ((cur->legType == kLegCI || cur->legType == kLegVI) && cur->segs.Count() >= 3) {
      // The intercept ends with its own capture onto the next course.
      cur->transition.point2 = cur->segs.Last()->end;
    }
  }
  if (cur->legType == kLegVM && cur->segs.Count() > 0 && !built)
    cur->transition.point1 = cur->transition.point2 = cur->segs.Last()->end;
}

void cPathBuild::ClampLegEnd() {
  // The leg was built against the turn-entry point of the previous build; follow a moved one.
  if (cur->segs.Count() == 0 || In(cur->legType, {kLegAF, kLegHF, kLegHM, kLegRF, kLegVM, kLegCI, kLegVI}))
    return;
  cPathSegment* last = cur->segs.Last();
  const cLatLon entry = Entry(cur);
  if (last->kind != cPathSegment::kStraight || Distance(last->end, entry) < 1e-6) return;
  *last = MakeStraight(last->start, entry);
}
