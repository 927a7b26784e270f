// Position along the built path, and pseudo waypoints made at a profile point.
#include "fmgs/path/pseudo_position.h"

#include <algorithm>
#include <cmath>

#include "fmgs/core/log.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/plan/flight_plan.h"

namespace {

constexpr double kSnapNm = 0.35;

cLatLon Along(const cLatLon& from, double course, double nm) {
  cLatLon out;
  PointFromCourseDistance(&out, from, course, nm);
  return out;
}

// The point s NM after the start of a piece. Arcs run from the start bearing to the end bearing in their
// direction.
cLatLon PointOnSegment(const cPathSegment& seg, double s) {
  if (seg.kind == cPathSegment::kStraight) {
    if (s < seg.length * 0.5) return Along(seg.start, seg.course, s);
    return Along(seg.end, Wrap360(seg.course - 180.0), seg.length - s);
  }
  const double f = seg.length > 0.0 ? std::clamp(s / seg.length, 0.0, 1.0) : 0.0;
  const double bearing = seg.direction ? seg.startBearing + f * Wrap360(seg.endBearing - seg.startBearing)
                                       : seg.startBearing - f * Wrap360(seg.startBearing - seg.endBearing);
  return Along(seg.centre, Wrap360(bearing), seg.radius);
}

// Walks the pieces from the last to the first until d lies within the covered length.
bool WalkBack(const cList<cPathSegment>& segs, double d, cLatLon* out) {
  double g = 0.0;
  for (int i = segs.Count() - 1; i >= 0; --i) {
    const cPathSegment& s = *segs.At(i);
    g += s.length;
    if (d < g) {
      *out = PointOnSegment(s, g - d);
      return true;
    }
  }
  return false;
}

}  // namespace

bool PosOnLegSegments(cLatLon* out, const cFPWaypoint* from, const cFPWaypoint* to, double d) {
  if (!from || !to || !out) return false;
  const cList<cPathSegment>& turn = to->transition.segs;
  if (to->transition.kind && turn.Count() > 0) {
    double g = 0.0;
    for (int i = turn.Count() - 1; i >= 0; --i) {
      const cPathSegment& s = *turn.At(i);
      g += s.length;
      if (i == 0 && s.kind == cPathSegment::kArc && !(to->flags & 0x1)) {
        // Only the part of the turn before the fix counts.
        const double a = guidance::Bearing(s.centre, to->fix);
        const double e = guidance::Bearing(s.centre, s.end);
        const double beyond = s.direction ? Wrap360(e - a) : Wrap360(a - e);
        g -= beyond * s.radius * M_PI / 180.0;
      }
      if (d < g) {
        *out = PointOnSegment(s, g - d);
        return true;
      }
    }
  }
  if (to->segs.Count() == 1 && to->segs.At(0)->kind == cPathSegment::kStraight) {
    const cPathSegment& leg = *to->segs.At(0);
    double u = d - leg.length;
    if ((to->flags & 0x10) && from->segs.Count() > 0) u = d - from->segs.At(from->segs.Count() - 1)->length;
    const bool finalApproach = to->role == kRoleApproach && to->distToGo < 5.0;
    if (u <= 0.0 || u >= 1.0 || !finalApproach) {
      if (u > 0.0) {
        const int mode = from->transition.kind;
        const cList<cPathSegment>& fromTurn = from->transition.segs;
        if (mode >= 1 && mode <= 3 && fromTurn.Count() > 0) {
          if (fromTurn.At(fromTurn.Count() - 1)->kind != cPathSegment::kStraight) return false;
          return WalkBack(fromTurn, u, out);
        }
        if (from->segs.Count() == 0) return false;
        const cPathSegment& last = *from->segs.At(from->segs.Count() - 1);
        if (last.kind == cPathSegment::kStraight) {
          *out = PointOnSegment(last, std::max(last.length - u, 0.0));
          return true;
        }
        if (last.length < u) return false;
        *out = PointOnSegment(last, last.length - u);
        return true;
      }
      if (from->legType != kLegAF) {
        // Measured from the piece's start by the piece's own length: after a fly-by turn the piece begins
        // past the previous fix, and the leg's fix-to-fix distance would put the point that much too far on.
        if (d > to->legDist * 0.5)
          *out = Along(leg.start, to->course, leg.length - d);
        else
          *out = Along(to->fix, guidance::Bearing(to->fix, leg.start), d);
        return true;
      }
    }
  }
  const bool useFrom = from->legType == kLegAF &&
                       (to->segs.Count() == 0 || (to->segs.Count() == 1 && to->segs.At(0)->length < d));
  return WalkBack(useFrom ? from->segs : to->segs, d, out);
}

void GetPseudoLatLon(const cFPWaypoint* to, cLatLon* out, bool* changed, const cFPWaypoint* from, double x) {
  if (!to || !out) return;
  if (!from) {
    *out = to->fix;
    LogLine(g_fmgsLog, "GetPseudoLatLon error: % .2f. %s to %s.\n", x, "NULL", to->ident);
    return;
  }
  if (std::fabs(x - from->distToGo) < kSnapNm) {
    *out = from->fix;
    return;
  }
  const double d = x - to->distToGo;
  if (std::fabs(d) < kSnapNm) {
    *out = to->fix;
    return;
  }
  if (PosOnLegSegments(out, from, to, d)) {
    const auto moves = [](const cFPWaypoint* w) { return w->legType == kLegCI || w->legType == kLegVI; };
    if (changed && (moves(to) || moves(from))) *changed = true;
    return;
  }
  // The great circle needs a from-waypoint with a place: a discontinuity (or any unset position) has none,
  // and a course towards latitude -201 put the point near the south pole.
  if (from->role == kRoleDiscontinuity || !(from->fix.lat >= -90.0 && from->fix.lat <= 90.0)) {
    *out = to->fix;
    return;
  }
  *out = Along(to->fix, guidance::Bearing(to->fix, from->fix), d);
}

cFPWaypoint* PseudoPrevWpt(cFlightPlan* plan, int i, int* index) {
  int j = i - 1;
  cFPWaypoint* prev = j >= 0 ? plan->RealWptAt(&j, 0, '-') : nullptr;
  if (prev && prev->segs.Count() == 1 && prev->segs.At(0)->length == 0.0 && i - 2 >= 0) {
    int k = j - 1;
    cFPWaypoint* before = k >= 0 ? plan->RealWptAt(&k, 0, '-') : nullptr;
    if (before) {
      prev = before;
      j = k;
    }
  }
  if (!prev) {
    prev = plan->fromWpt;
    j = -1;
  }
  if (index) *index = j;
  return prev;
}

cFPWaypoint* MakePseudoWptAt(cFlightPlan* plan, const cProfilePoint& point, int pseudoType, bool* changed) {
  if (!plan || point.kind == 0 || !(point.dist > 0.0) || !(point.dist < plan->distToDest)) return nullptr;
  int n = -1;
  for (int i = 1; i < plan->WptCount(); ++i) {
    const cFPWaypoint* w = plan->WptAt(i);
    // Markers carry no distance of their own: the next waypoint is a leg.
    if (!w->IsPseudo() && w->legType != 0 && w->distToGo < point.dist) {
      n = i;
      break;
    }
  }
  if (n <= 0) return nullptr;
  cFPWaypoint* next = plan->WptAt(n);
  const cFPWaypoint* prev = PseudoPrevWpt(plan, n, nullptr);
  cFPWaypoint* w = plan->NewPseudoWpt(n, pseudoType, false);
  if (!w || !prev) {
    LogLine(g_fmgsLog, "Next WPT error 212.\n");
    return w;
  }
  if (prev->role == kRoleDiscontinuity)
    w->fix = next->fix;
  else
    GetPseudoLatLon(next, &w->fix, changed, prev, point.dist);
  w->pathPoint = w->fix;
  w->distToGo = point.dist;
  w->predAlt = point.alt;
  w->predTime = point.time;
  w->timeValid = 1;
  w->copied = 0;
  w->predFuel = point.fob;
  w->predSpeed = std::isfinite(point.cas) ? point.cas : 0.0;
  w->pseudoValue = point.fpaMode;
  w->course = next->course;
  w->legDist = prev->distToGo - point.dist;
  return w;
}
