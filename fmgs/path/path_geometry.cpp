#include "fmgs/path/path_geometry.h"

#include <algorithm>
#include <cmath>

namespace guidance {

namespace {
constexpr double kDeg = kPi / 180.0;
double Rad(double nm) { return nm / kNmPerRadian; }
double Nm(double rad) { return rad * kNmPerRadian; }

// Course of the great circle (origin, course) at the foot of p.
double LineCourseAt(const cLatLon& origin, double course, const cLatLon& p) {
  const double along = AlongTrack(p, origin, course);
  const cLatLon a = Move(origin, course, along);
  const cLatLon b = Move(origin, course, along + 1.0);
  return Bearing(a, b);
}

// From `at` flying `course`: a straight of `len` (none below 1e-4 NM), then, for dir 0 or 1, a turn in dir
// onto the course of the line (lineOrigin, lineCourse) where it begins (sweeping nothing when that would take
// more than maxSweep). Appends the pieces when given; the end's distance from the line, positive right.
double StraightAndTurnOntoLine(const cLatLon& at, double course, double len, double radius, int dir,
                               double maxSweep, const cLatLon& lineOrigin, double lineCourse,
                               cList<cPathSegment>* pieces) {
  cLatLon p = at;
  double h = course;
  if (len > 1e-4) {
    const cPathSegment st = MakeStraight(p, Move(p, h, len));
    if (pieces) pieces->Add(st);
    p = st.end;
    h = EndCourse(st);
  }
  if (dir == 0 || dir == 1) {
    const double sweep = TurnAngle(h, LineCourseAt(lineOrigin, lineCourse, p), dir);
    const cPathSegment turn = ArcFrom(p, h, radius, sweep > maxSweep ? 0.0 : sweep, dir);
    if (pieces) pieces->Add(turn);
    p = turn.end;
  }
  return CrossTrack(p, lineOrigin, lineCourse);
}
}  // namespace

double ClampUnit(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, -1.0, 1.0); }
double Asin(double x) { return std::asin(ClampUnit(x)) / kDeg; }
double Acos(double x) { return std::acos(ClampUnit(x)) / kDeg; }

double Bearing(const cLatLon& from, const cLatLon& to) {
  const double la = from.lat * kDeg, lb = to.lat * kDeg, dl = (to.lon - from.lon) * kDeg;
  const double y = std::sin(dl) * std::cos(lb);
  const double x = std::cos(la) * std::sin(lb) - std::sin(la) * std::cos(lb) * std::cos(dl);
  if (std::fabs(x) < 1e-15 && std::fabs(y) < 1e-15) return 0.0;
  return Wrap360(std::atan2(y, x) / kDeg);
}

double Distance(const cLatLon& a, const cLatLon& b) { return GreatCircleDistance(a, b); }

cLatLon Move(const cLatLon& from, double courseDeg, double distanceNm) {
  const double d = Rad(distanceNm), c = courseDeg * kDeg, la = from.lat * kDeg;
  const double lat = std::asin(ClampUnit(std::sin(la) * std::cos(d) + std::cos(la) * std::sin(d) * std::cos(c)));
  const double lon = from.lon * kDeg +
                     std::atan2(std::sin(c) * std::sin(d) * std::cos(la), std::cos(d) - std::sin(la) * std::sin(lat));
  double lonDeg = lon / kDeg;
  lonDeg = std::fmod(lonDeg + 540.0, 360.0) - 180.0;
  return {lat / kDeg, lonDeg};
}

double CrossTrack(const cLatLon& p, const cLatLon& origin, double course) {
  const double d13 = Rad(Distance(origin, p));
  const double t13 = Bearing(origin, p) * kDeg;
  return Nm(std::asin(ClampUnit(std::sin(d13) * std::sin(t13 - course * kDeg))));
}

double AlongTrack(const cLatLon& p, const cLatLon& origin, double course) {
  const double d13 = Rad(Distance(origin, p));
  const double t13 = Bearing(origin, p) * kDeg;
  const double xt = std::asin(ClampUnit(std::sin(d13) * std::sin(t13 - course * kDeg)));
  const double at = std::acos(ClampUnit(std::cos(d13) / std::cos(xt)));
  return Nm(std::cos(t13 - course * kDeg) < 0.0 ? -at : at);
}

double TurnAngle(double from, double to, int dir) {
  double a = dir == 1 ? to - from : from - to;
  a = std::fmod(a, 360.0);
  if (a < 0.0) a += 360.0;
  return a;
}

int ShorterTurn(double from, double to, int preset) {
  const double d = AngleDiff180(Wrap360(to), Wrap360(from));
  if (std::fabs(std::fabs(d) - 180.0) < 2.5) return preset >= 0 ? preset : 1;
  return d >= 0.0 ? 1 : 0;
}

double CentreBearing(double course, int dir) { return Wrap360(dir == 1 ? course - 90.0 : course + 90.0); }

cPathSegment MakeStraight(const cLatLon& a, const cLatLon& b) {
  cPathSegment s;
  s.kind = cPathSegment::kStraight;
  s.start = a;
  s.end = b;
  s.length = Distance(a, b);
  s.course = Bearing(a, b);
  return s;
}

cPathSegment MakeArc(const cLatLon& centre, double radius, double startBearing, double endBearing, int dir) {
  cPathSegment s;
  s.kind = cPathSegment::kArc;
  s.centre = centre;
  s.radius = std::max(0.0, radius);
  s.startBearing = Wrap360(startBearing);
  s.endBearing = Wrap360(endBearing);
  s.direction = dir == 1 ? 1 : 0;
  s.start = Move(centre, s.startBearing, s.radius);
  s.end = Move(centre, s.endBearing, s.radius);
  s.length = TurnAngle(s.startBearing, s.endBearing, s.direction) * kDeg * s.radius;
  s.course = Bearing(s.start, s.end);
  return s;
}

cPathSegment ArcFrom(const cLatLon& start, double course, double radius, double sweep, int dir) {
  const double toCentre = dir == 1 ? course + 90.0 : course - 90.0;
  const cLatLon centre = Move(start, Wrap360(toCentre), radius);
  // The bearing back from the centre is exact on the sphere; the arc starts where the path is.
  const double b0 = Bearing(centre, start);
  const double b1 = dir == 1 ? b0 + sweep : b0 - sweep;
  cPathSegment s = MakeArc(centre, radius, b0, b1, dir);
  s.start = start;
  return s;
}

double EndCourse(const cPathSegment& s) {
  if (s.kind == cPathSegment::kArc) return Wrap360(s.direction == 1 ? s.endBearing + 90.0 : s.endBearing - 90.0);
  if (s.length < 1e-6) return s.course;
  return Wrap360(Bearing(s.end, s.start) + 180.0);
}

double StartCourse(const cPathSegment& s) {
  if (s.kind == cPathSegment::kArc)
    return Wrap360(s.direction == 1 ? s.startBearing + 90.0 : s.startBearing - 90.0);
  return s.course;
}

double PiecesToGo(const cList<cPathSegment>& pieces, int from, const cLatLon& p) {
  double sum = 0.0;
  for (int i = std::max(from, 0); i < pieces.Count(); ++i) {
    const cPathSegment& s = *pieces.At(i);
    if (i > from) {
      sum += s.length;
    } else if (s.kind == cPathSegment::kArc) {
      // Before its start the whole arc is ahead, past its end none of it: whichever side p is nearer.
      const double sweep = TurnAngle(s.startBearing, s.endBearing, s.direction);
      const double left = TurnAngle(Bearing(s.centre, p), s.endBearing, s.direction);
      const double angle = left <= sweep ? left : 360.0 - left < left - sweep ? 0.0 : sweep;
      sum += angle * kDeg * s.radius;
    } else {
      sum += std::clamp(s.length - AlongTrack(p, s.start, s.course), 0.0, s.length);
    }
  }
  return sum;
}

double TurnAnticipationDistance(double inbound, double outbound, double radius) {
  const double d = AngleDiff180(inbound, outbound);
  const double a = std::fabs(d);
  if (a < 8.0) return 0.1;
  if (a < 135.0) return std::fabs(std::tan(d * kDeg / 2.0)) * radius;
  return radius;
}

cLatLon FlyByTurnCentre(int dir, const cLatLon& fix, double radius, double anticipation, double inbound) {
  if (radius <= 0.0) return fix;
  const double h = std::sqrt(radius * radius + anticipation * anticipation);
  const double off = Asin(radius / h);
  const double brg = dir == 1 ? inbound + 180.0 - off : inbound + 180.0 + off;
  return Move(fix, Wrap360(brg), h);
}

cPathSegment FlyByArc(const cLatLon& centre, double radius, double inbound, double outbound, int dir) {
  return MakeArc(centre, radius, CentreBearing(inbound, dir), CentreBearing(outbound, dir), dir);
}

bool TangentBearingToPoint(const cLatLon& centre, double radius, int dir, const cLatLon& target,
                           double* bearingFromCentre) {
  const double d = Distance(centre, target);
  const double b = Bearing(centre, target);
  const double a = Acos(d > 0.0 ? radius / d : 1.0);
  *bearingFromCentre = Wrap360(dir == 1 ? b - a : b + a);
  return d > radius;
}

bool TangentBearingFromPoint(const cLatLon& start, const cLatLon& centre, double radius, int dir,
                             double* bearingFromCentre) {
  const double d = Distance(centre, start);
  const double b = Bearing(centre, start);
  const double a = Acos(d > 0.0 ? radius / d : 1.0);
  *bearingFromCentre = Wrap360(dir == 1 ? b + a : b - a);
  return d > radius;
}

namespace {
// Sideways displacement (positive right of the line) of a turn in dir from relative heading phi to psi.
double TurnShift(double radius, double phi, double psi, int dir) {
  const double s = radius * (std::cos(phi * kDeg) - std::cos(psi * kDeg));
  return dir == 1 ? s : -s;
}
}  // namespace

bool JoinCourseLine(cList<cPathSegment>* out, const cLatLon& start, double course, double radius, int dir,
                    const cLatLon& lineOrigin, double lineCourse, double maxIntercept) {
  radius = std::max(radius, 0.01);
  const double c = LineCourseAt(lineOrigin, lineCourse, start);
  const double y0 = CrossTrack(start, lineOrigin, lineCourse);
  const double phi = AngleDiff180(course, c);
  // Heading relative to the line after the first turn; the first turn keeps the requested direction unless
  // that would be a loop of more than 200 degrees.
  auto firstDir = [&](double psi) {
    return TurnAngle(phi, psi, dir) <= 300.0 ? dir : 1 - dir;
  };
  auto finalY = [&](double psi) {
    const int d1 = firstDir(psi);
    const double y1 = y0 + TurnShift(radius, phi, psi, d1);
    const int d2 = psi < 0.0 ? 1 : 0;
    return y1 + TurnShift(radius, psi, 0.0, d2);
  };
  const double yA = y0 + TurnShift(radius, phi, 0.0, firstDir(0.0));
  double psi = 0.0;
  double straight = 0.0;
  if (std::fabs(yA) > 1e-4) {
    const double side = yA > 0.0 ? -1.0 : 1.0;  // toward the line
    psi = side * maxIntercept;
    const double y2 = finalY(psi);
    straight = -y2 / std::sin(psi * kDeg);
    if (straight < 0.0) {
      // An S-turn without a straight: the intercept angle where the two turns just meet the line.
      double lo = 0.0, hi = maxIntercept;
      for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        const double y = finalY(side * mid);
        if ((y > 0.0) == (yA > 0.0))
          lo = mid;
        else
          hi = mid;
      }
      psi = side * (lo + hi) / 2.0;
      straight = 0.0;
    }
  }
  const int d1 = firstDir(psi);
  const double sweep1 = TurnAngle(phi, psi, d1);
  cLatLon at = start;
  double heading = course;
  if (sweep1 > 1e-6) {
    const cPathSegment a1 = ArcFrom(at, heading, radius, sweep1, d1);
    out->Add(a1);
    at = a1.end;
    heading = EndCourse(a1);
  }
  // The straight and the roll-out from the end of the first turn; the straight's length is refined on the
  // sphere so that the roll-out ends on the line.
  auto finish = [&](double len, cList<cPathSegment>* pieces) {
    const int d2 = std::fabs(psi) > 1e-6 ? (psi < 0.0 ? 1 : 0) : -1;
    return StraightAndTurnOntoLine(at, heading, len, radius, d2, 200.0, lineOrigin, lineCourse, pieces);
  };
  if (straight > 1e-4) {
    double x0 = straight, f0 = finish(x0, nullptr);
    double x1 = straight * 1.001 + 0.001, f1 = finish(x1, nullptr);
    for (int i = 0; i < 6 && std::fabs(f1) > 1e-7 && f1 != f0; ++i) {
      const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
      x0 = x1;
      f0 = f1;
      x1 = std::isfinite(x2) ? std::max(0.0, x2) : x1;
      f1 = finish(x1, nullptr);
    }
    straight = x1;
  }
  finish(straight, out);
  if (out->Count() > 0) at = out->Last()->end;
  return std::fabs(CrossTrack(at, lineOrigin, lineCourse)) < 0.01;
}

bool DmePointOnCourse(const cLatLon& t, double course, const cLatLon& navaid, double dme, cLatLon* out) {
  const double d = Distance(t, navaid);
  const double a = AngleDiff180(Bearing(t, navaid), course) * kDeg;
  const double p = d * std::cos(a), h = d * std::sin(a);
  if (dme <= 0.0 || std::fabs(h) > dme) {
    *out = Move(navaid, Bearing(navaid, t), std::max(dme, 0.0));
    return false;
  }
  const double root = std::sqrt(dme * dme - h * h);
  double along = p - root;
  if (d < dme || along < 0.0) along = p + root;
  if (along < 0.0) {
    *out = Move(navaid, Bearing(navaid, t), dme);
    return false;
  }
  // The plane estimate refined on the sphere (secant on the distance from the navaid).
  double x0 = along, f0 = Distance(Move(t, course, x0), navaid) - dme;
  double x1 = along + 0.01, f1 = Distance(Move(t, course, x1), navaid) - dme;
  for (int i = 0; i < 8 && std::fabs(f1) > 1e-9 && f1 != f0; ++i) {
    const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    x0 = x1;
    f0 = f1;
    x1 = std::isfinite(x2) ? x2 : x1;
    f1 = Distance(Move(t, course, x1), navaid) - dme;
  }
  *out = Move(t, course, x1);
  return true;
}

bool CaptureOntoCircle(cList<cPathSegment>* out, const cLatLon& start, double course, double r,
                       const cLatLon& centre, double R, int dir, double fromBearing, double toBearing,
                       cLatLon* crossing) {
  if (r <= 0.0 || R <= 0.0) return false;
  const double p = AlongTrack(centre, start, course), h = CrossTrack(centre, start, course);
  if (std::fabs(h) >= R) return false;
  const double q = std::sqrt(R * R - h * h);
  const double span = TurnAngle(fromBearing, toBearing, dir);
  for (const bool entering : {true, false}) {
    const double sx = entering ? p - q : p + q;
    if (sx <= 0.0) continue;
    const int cdir = entering ? 1 - dir : dir;
    const double ring = entering ? R + r : R - r;
    const double k = cdir == 1 ? r : -r;
    if (ring <= 0.0 || std::fabs(k - h) >= ring) continue;
    // Plane estimate of where the turn begins, refined on the sphere on the distance of its centre.
    const double s0 = entering ? p - std::sqrt(ring * ring - (k - h) * (k - h))
                               : p + std::sqrt(ring * ring - (k - h) * (k - h));
    auto turnStart = [&](double s) { return Move(start, course, s); };
    auto centreAt = [&](double s) {
      const cLatLon t = turnStart(s);
      const double c = s > 1e-6 ? EndCourse(MakeStraight(start, t)) : course;
      return Move(t, Wrap360(cdir == 1 ? c + 90.0 : c - 90.0), r);
    };
    double x0 = s0, f0 = Distance(centreAt(x0), centre) - ring;
    double x1 = s0 + 0.01, f1 = Distance(centreAt(x1), centre) - ring;
    for (int i = 0; i < 8 && std::fabs(f1) > 1e-9 && f1 != f0; ++i) {
      const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
      x0 = x1;
      f0 = f1;
      x1 = std::isfinite(x2) ? x2 : x1;
      f1 = Distance(centreAt(x1), centre) - ring;
    }
    if (x1 < -1e-6 || std::fabs(f1) > 1e-6) continue;
    const double s = std::max(0.0, x1);
    const cLatLon t = turnStart(s);
    const cLatLon c = centreAt(s);
    // The circles touch on the line through both centres: between them from outside, beyond the turn's
    // centre from inside.
    const double touch = entering ? Bearing(c, centre) : Wrap360(Bearing(c, centre) + 180.0);
    cPathSegment turn = MakeArc(c, r, Bearing(c, t), touch, cdir);
    turn.start = t;
    const double landing = Bearing(centre, turn.end);
    if (TurnAngle(fromBearing, landing, dir) > span + 1e-6) continue;
    if (s > 1e-3) out->Add(MakeStraight(start, t));
    out->Add(turn);
    *crossing = turnStart(sx);
    return true;
  }
  return false;
}

void HoldRacetrack(cList<cPathSegment>* out, const cLatLon& fix, double inbound, double radius, double legNm,
                   int dir) {
  const cPathSegment a1 = ArcFrom(fix, inbound, radius, 180.0, dir);
  out->Add(a1);
  const double outbound = EndCourse(a1);
  const cLatLon e2 = Move(a1.end, outbound, legNm);
  out->Add(MakeStraight(a1.end, e2));
  const double head = Wrap360(Bearing(e2, a1.end) + 180.0);
  const cPathSegment a2 = ArcFrom(e2, head, radius, 180.0, dir);
  out->Add(a2);
  out->Add(MakeStraight(a2.end, fix));
}

namespace {
// From `at` flying `course`: a straight, then a turn in dir onto the course line (fix, line), the straight
// as long as makes the turn end on the line (none when the turn alone reaches past it).
void StraightThenTurnOntoLine(cList<cPathSegment>* out, const cLatLon& at, double course, double radius, int dir,
                              const cLatLon& fix, double line) {
  auto finish = [&](double len, cList<cPathSegment>* pieces) {
    return StraightAndTurnOntoLine(at, course, len, radius, dir, 360.0, fix, line, pieces);
  };
  const double phi = AngleDiff180(course, LineCourseAt(fix, line, at));
  const double slope = std::sin(phi * kDeg);
  double len = 0.0;
  if (std::fabs(slope) > 1e-6) {
    // Flat estimate, refined on the sphere.
    len = std::max(0.0, -(CrossTrack(at, fix, line) + TurnShift(radius, phi, 0.0, dir)) / slope);
    for (int i = 0; i < 4 && len > 0.0; ++i) len = std::max(0.0, len - finish(len, nullptr) / slope);
  }
  finish(len, out);
}
}  // namespace

bool HoldEntry(cList<cPathSegment>* out, const cLatLon& fix, double arrival, double inbound, double radius,
               double legNm, int dir) {
  // The arrival course against the inbound one, positive toward the hold's side.
  const double rel = dir == 1 ? AngleDiff180(arrival, inbound) : -AngleDiff180(arrival, inbound);
  if (std::fabs(rel) <= kHoldEntryFreeDeg) return false;
  const cPathSegment first = ArcFrom(fix, inbound, radius, 180.0, dir);
  const double outbound = EndCourse(first);
  auto onToTheFix = [&](cList<cPathSegment>* pieces) {
    const cLatLon end = pieces->Count() > 0 ? pieces->Last()->end : fix;
    if (Distance(end, fix) > 1e-3) pieces->Add(MakeStraight(end, fix));
  };
  if (rel >= -70.0 && rel <= 110.0) {
    // Direct: the hold's turn onto the outbound leg, flown round to the fix (the outbound leg lengthened when
    // the turn lands beyond its end).
    JoinCourseLine(out, fix, arrival, radius, dir, first.end, outbound);
    const cLatLon joined = out->Count() > 0 ? out->Last()->end : fix;
    const cLatLon end = Move(first.end, outbound, std::max(legNm, AlongTrack(joined, first.end, outbound)));
    double heading = out->Count() > 0 ? EndCourse(*out->Last()) : arrival;
    if (Distance(joined, end) > 1e-3) {
      out->Add(MakeStraight(joined, end));
      heading = EndCourse(*out->Last());
    }
    out->Add(ArcFrom(end, heading, radius, 180.0, dir));
    onToTheFix(out);
    return true;
  }
  if (rel > 110.0) {
    // Teardrop: 30 degrees off the outbound course into the hold's side, then the hold's turn onto the inbound
    // course.
    const double leg = Wrap360(dir == 1 ? outbound - 30.0 : outbound + 30.0);
    cLatLon at = fix;
    const int d = ShorterTurn(arrival, leg, dir);
    const double sweep = TurnAngle(arrival, leg, d);
    double heading = arrival;
    if (sweep > 1e-3) {
      out->Add(ArcFrom(fix, arrival, radius, sweep, d));
      at = out->Last()->end;
      heading = EndCourse(*out->Last());
    }
    StraightThenTurnOntoLine(out, at, heading, radius, dir, fix, inbound);
    onToTheFix(out);
    return true;
  }
  // Parallel: the outbound course on the far side of the inbound line, then a turn back across it that
  // meets the inbound course at 45 degrees, at least a turn radius before the fix.
  const int other = 1 - dir;
  auto build = [&](double outboundNm, cList<cPathSegment>* pieces) {
    cLatLon at = fix;
    double heading = arrival;
    const double sweep = TurnAngle(arrival, outbound, other);
    if (sweep > 1e-3) {
      pieces->Add(ArcFrom(fix, arrival, radius, sweep, other));
      at = pieces->Last()->end;
      heading = EndCourse(*pieces->Last());
    }
    pieces->Add(MakeStraight(at, Move(at, heading, outboundNm)));
    pieces->Add(ArcFrom(pieces->Last()->end, EndCourse(*pieces->Last()), radius, 225.0, other));
    StraightThenTurnOntoLine(pieces, pieces->Last()->end, EndCourse(*pieces->Last()), radius, dir, fix, inbound);
    return AlongTrack(pieces->Last()->end, fix, inbound);
  };
  cList<cPathSegment> trial;
  const double along = build(legNm, &trial);
  build(legNm + std::max(0.0, along + radius), out);
  onToTheFix(out);
  return true;
}

void TurnToFix(cList<cPathSegment>* out, const cLatLon& from, double course, const cLatLon& fix,
               double radius, int dir, double minStraight) {
  // Beside the aircraft the fix can lie inside the turn's circle, where no turn heads for it: straight on
  // until it lies outside (a tenth of a mile at a time, at most past the fix's abeam and a radius).
  constexpr double kStepNm = 0.1, kClearNm = 0.05;
  double straight = minStraight;
  cPathSegment probe = ArcFrom(Move(from, course, straight), course, radius, 0.0, dir);
  if (Distance(probe.centre, fix) < radius + kClearNm) {
    straight = std::max({straight, radius - Distance(fix, from), kStepNm});
    const double limit = std::max(straight, AlongTrack(fix, from, course) + 2.0 * radius + kStepNm);
    probe = ArcFrom(Move(from, course, straight), course, radius, 0.0, dir);
    while (Distance(probe.centre, fix) < radius + kClearNm && straight < limit) {
      straight += kStepNm;
      probe = ArcFrom(Move(from, course, straight), course, radius, 0.0, dir);
    }
  }
  const cLatLon a = straight > 0.0 ? Move(from, course, straight) : from;
  if (straight > 0.0) out->Add(MakeStraight(from, a));
  double tb = probe.startBearing;
  TangentBearingToPoint(probe.centre, radius, dir, fix, &tb);
  cPathSegment arc = MakeArc(probe.centre, radius, probe.startBearing, tb, dir);
  arc.start = a;
  out->Add(arc);
}

void HoldExitPath(cList<cPathSegment>* out, const cLatLon& from, double course, const cLatLon& fix,
                  double radius, int holdDir) {
  // Heading for the fix already (on the inbound leg, say): straight to it.
  constexpr double kAheadDeg = 20.0;
  if (std::fabs(AngleDiff180(Bearing(from, fix), course)) <= kAheadDeg) {
    if (Distance(from, fix) > 1e-3) out->Add(MakeStraight(from, fix));
    return;
  }
  TurnToFix(out, from, course, fix, radius, ShorterTurn(course, Bearing(from, fix), holdDir),
            std::max(radius - Distance(fix, from), 0.1));
  const cLatLon end = out->Last()->end;
  if (Distance(end, fix) > 1e-3) out->Add(MakeStraight(end, fix));
}

cPathSegment ShiftSegment(const cPathSegment& s, double offset) {
  cPathSegment r = s;
  if (s.kind == cPathSegment::kStraight) {
    const double c0 = s.length > 1e-6 ? Bearing(s.start, s.end) : s.course;
    const double c1 = s.length > 1e-6 ? Wrap360(Bearing(s.end, s.start) + 180.0) : s.course;
    r.start = Move(s.start, c0 + 90.0, offset);
    r.end = Move(s.end, c1 + 90.0, offset);
    r.length = Distance(r.start, r.end);
    r.course = Bearing(r.start, r.end);
    return r;
  }
  const double chord = Bearing(s.start, s.end);
  r.centre = Move(s.centre, chord + 90.0, offset);
  r.start = Move(r.centre, r.startBearing, r.radius);
  r.end = Move(r.centre, r.endBearing, r.radius);
  r.length = TurnAngle(r.startBearing, r.endBearing, r.direction) * kDeg * r.radius;
  r.course = Bearing(r.start, r.end);
  return r;
}

bool SegmentIsFinite(const cPathSegment& s) {
  for (double v : {s.start.lat, s.start.lon, s.end.lat, s.end.lon, s.length, s.course, s.radius, s.startBearing,
                   s.endBearing})
    if (!std::isfinite(v)) return false;
  if (s.kind == cPathSegment::kArc && !(std::isfinite(s.centre.lat) && std::isfinite(s.centre.lon))) return false;
  return true;
}

}  // namespace guidance
