// The path builder's geometry against GeographicLib on the same sphere (one degree of arc = 60 NM).
#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "fmgs/core/nav_math.h"
#include "fmgs/path/path_geometry.h"

using namespace guidance;

namespace {

constexpr double kMetresPerNm = 1852.0;
const GeographicLib::Geodesic& Sphere() {
  static const GeographicLib::Geodesic g(kNmPerRadian * kMetresPerNm, 0.0);
  return g;
}
double GeoDist(const cLatLon& a, const cLatLon& b) {
  double s12;
  Sphere().Inverse(a.lat, a.lon, b.lat, b.lon, s12);
  return s12 / kMetresPerNm;
}
double GeoAzimuth(const cLatLon& a, const cLatLon& b) {
  double s12, azi1, azi2;
  Sphere().Inverse(a.lat, a.lon, b.lat, b.lon, s12, azi1, azi2);
  return Wrap360(azi1);
}
cLatLon GeoDirect(const cLatLon& a, double course, double nm) {
  cLatLon out;
  Sphere().Direct(a.lat, a.lon, course, nm * kMetresPerNm, out.lat, out.lon);
  return out;
}
// Azimuth of the path at the end of an arc and at its start, from the arc's own points.
double GeoTangentAt(const cPathSegment& arc, const cLatLon& p) {
  const double radial = GeoAzimuth(arc.centre, p);
  return Wrap360(arc.direction ? radial + 90.0 : radial - 90.0);
}

const cLatLon kEddf = {50.0333, 8.5706};

TEST(PathGeometry, StraightsAndPointsMatchGeographicLib) {
  const struct {
    cLatLon a;
    double course, nm;
  } cases[] = {{kEddf, 47.0, 12.5}, {{48.69, 9.22}, 312.0, 85.0}, {{-33.9, 151.2}, 181.0, 400.0},
               {{64.1, -21.9}, 89.0, 1200.0}, {{0.0, 179.9}, 90.0, 30.0}, {kEddf, 0.0, 3.0}};
  for (const auto& c : cases) {
    const cLatLon b = Move(c.a, c.course, c.nm);
    const cLatLon ref = GeoDirect(c.a, c.course, c.nm);
    EXPECT_LT(GeoDist(b, ref), 1e-6) << c.course;
    const cPathSegment s = MakeStraight(c.a, b);
    EXPECT_NEAR(s.length, GeoDist(c.a, b), 1e-6);
    EXPECT_NEAR(AngleDiff180(s.course, GeoAzimuth(c.a, b)), 0.0, 1e-6);
    // Cross-track and along-track of a point 2 NM right of the middle of the line.
    const cLatLon mid = Move(c.a, c.course, c.nm / 2.0);
    const double midCourse = GeoAzimuth(mid, b);
    const cLatLon right = GeoDirect(mid, midCourse + 90.0, 2.0);
    EXPECT_NEAR(CrossTrack(right, c.a, c.course), 2.0, 1e-3);
    EXPECT_NEAR(AlongTrack(right, c.a, c.course), c.nm / 2.0, 1e-3);
  }
}

TEST(PathGeometry, DmePointsLieAtTheDmeDistance) {
  const cLatLon navaid = {50.05, 8.64};
  const struct {
    cLatLon t;
    double course, dme;
    bool found;
  } cases[] = {{kEddf, 70.0, 10.0, true},   {kEddf, 250.0, 12.0, true},  {{50.0, 8.4}, 0.0, 12.0, true},
               {navaid, 123.0, 7.0, true},  {{50.2, 8.64}, 180.0, 4.0, true}, {{50.5, 8.0}, 270.0, 3.0, false}};
  for (const auto& c : cases) {
    cLatLon x;
    EXPECT_EQ(DmePointOnCourse(c.t, c.course, navaid, c.dme, &x), c.found) << c.course;
    EXPECT_NEAR(GeoDist(x, navaid), c.dme, 1e-3) << c.course;
    if (c.found && GeoDist(c.t, x) > 1e-3) {
      EXPECT_NEAR(AngleDiff180(GeoAzimuth(c.t, x), c.course), 0.0, 1e-3) << c.course;
    }
  }
}

TEST(PathGeometry, ShiftedStraightsLieAtTheOffset) {
  for (double offset : {2.0, -2.0, 12.5}) {
    for (double course : {0.0, 45.0, 181.0, 300.0}) {
      const cPathSegment s = MakeStraight(kEddf, Move(kEddf, course, 40.0));
      const cPathSegment m = ShiftSegment(s, offset);
      // Both ends of the moved piece lie the offset away from the original line, on the named side.
      EXPECT_NEAR(GeoDist(s.start, m.start), std::fabs(offset), 1e-6);
      EXPECT_NEAR(CrossTrack(m.start, s.start, s.course), offset, 1e-3);
      EXPECT_NEAR(CrossTrack(m.end, s.start, s.course), offset, 1e-3);
      EXPECT_NEAR(AngleDiff180(GeoAzimuth(s.start, m.start), s.course + (offset > 0 ? 90.0 : -90.0)), 0.0, 1e-6);
    }
  }
}

TEST(PathGeometry, FlyByArcIsTangentToBothLegs) {
  for (double change : {10.0, 45.0, 90.0, 120.0, -30.0, -90.0, -134.0}) {
    const double inbound = 20.0, outbound = Wrap360(inbound + change);
    const int dir = change > 0 ? 1 : 0;
    const double r = TurnRadius(250.0, DegToRad(25.0));
    const double l = TurnAnticipationDistance(inbound, outbound, r);
    EXPECT_NEAR(l, std::fabs(std::tan(DegToRad(change) / 2.0)) * r, 1e-9);
    const cLatLon fix = kEddf;
    const cPathSegment arc = FlyByArc(FlyByTurnCentre(dir, fix, r, l, inbound), r, inbound, outbound, dir);
    // Starts L before the fix on the inbound line and ends L after it on the outbound line.
    EXPECT_LT(GeoDist(arc.start, GeoDirect(fix, inbound + 180.0, l)), 0.005) << change;
    EXPECT_LT(GeoDist(arc.end, GeoDirect(fix, outbound, l)), 0.005) << change;
    EXPECT_NEAR(AngleDiff180(GeoTangentAt(arc, arc.start), inbound), 0.0, 0.1) << change;
    EXPECT_NEAR(AngleDiff180(GeoTangentAt(arc, arc.end), outbound), 0.0, 0.1) << change;
    EXPECT_NEAR(GeoDist(arc.centre, arc.start), r, 1e-6);
    EXPECT_NEAR(arc.length, std::fabs(change) * kPi / 180.0 * r, 1e-6);
  }
  EXPECT_DOUBLE_EQ(TurnAnticipationDistance(0.0, 5.0, 2.0), 0.1);
  EXPECT_DOUBLE_EQ(TurnAnticipationDistance(0.0, 150.0, 2.0), 2.0);
}

TEST(PathGeometry, JoinsEndOnTheCourseLineTangentially) {
  const double r = 1.9641668739328701;
  const struct {
    double heading, lineCourse, lineOffset;
    int dir;
  } cases[] = {{0.0, 180.0, 0.0, 1},   {0.0, 150.0, 1.0, 1},  {90.0, 270.0, -3.0, 0}, {0.0, 0.0, 0.5, 1},
               {0.0, 0.0, 12.0, 0},    {45.0, 300.0, 6.0, 0}, {10.0, 200.0, 20.0, 1}, {350.0, 90.0, -2.0, 1}};
  for (const auto& c : cases) {
    const cLatLon start = kEddf;
    const cLatLon origin = Move(start, c.lineCourse + 90.0, c.lineOffset);
    cList<cPathSegment> out;
    EXPECT_TRUE(JoinCourseLine(&out, start, c.heading, r, c.dir, origin, c.lineCourse)) << c.heading << " " << c.lineCourse << " " << c.lineOffset;
    ASSERT_GT(out.Count(), 0);
    cLatLon at = start;
    double heading = c.heading;
    for (const cPathSegment& s : out) {
      EXPECT_LT(GeoDist(at, s.start), 0.01);
      EXPECT_LT(std::fabs(AngleDiff180(StartCourse(s), heading)), 0.5);
      at = s.end;
      heading = EndCourse(s);
      if (s.kind == cPathSegment::kArc) {
        EXPECT_NEAR(s.radius, r, 1e-9);
      }
    }
    EXPECT_LT(std::fabs(CrossTrack(at, origin, c.lineCourse)), 0.01) << c.lineOffset;
    const double lineHere = GeoAzimuth(GeoDirect(origin, c.lineCourse, AlongTrack(at, origin, c.lineCourse)),
                                       GeoDirect(origin, c.lineCourse, AlongTrack(at, origin, c.lineCourse) + 1));
    EXPECT_LT(std::fabs(AngleDiff180(heading, lineHere)), 0.5) << c.lineOffset;
  }
}

TEST(PathGeometry, HoldIsARacetrackClosingAtTheFix) {
  for (int dir : {1, 0}) {
    cList<cPathSegment> hold;
    const double r = 1.5;
    HoldRacetrack(&hold, kEddf, 250.0, r, 4.0, dir);
    ASSERT_EQ(hold.Count(), 4);
    EXPECT_EQ(hold.At(0)->kind, cPathSegment::kArc);
    EXPECT_EQ(hold.At(0)->direction, dir);
    EXPECT_NEAR(hold.At(1)->length, 4.0, 1e-6);
    EXPECT_NEAR(AngleDiff180(hold.At(1)->course, 70.0), 0.0, 0.1);
    EXPECT_LT(GeoDist(hold.At(3)->end, kEddf), 1e-9);
    for (int i = 0; i + 1 < 4; ++i) EXPECT_LT(GeoDist(hold.At(i)->end, hold.At(i + 1)->start), 0.01);
    // The outbound leg lies two radii to the turn side of the inbound line.
    EXPECT_NEAR(CrossTrack(hold.At(1)->start, kEddf, 250.0), dir ? 2.0 * r : -2.0 * r, 0.01);
  }
}

// What is left to fly of a racetrack, from points on its pieces (halfway along a straight and an arc, before
// an arc's start, past a straight's end): the rest of the piece flown and every piece after it.
TEST(PathGeometry, PiecesToGoAlongARacetrack) {
  for (int dir : {1, 0}) {
    cList<cPathSegment> hold;
    const double r = 3.0, pi = 3.14159265358979;
    HoldRacetrack(&hold, kEddf, 90.0, r, 4.0, dir);
    const cPathSegment& turn = *hold.At(2);
    const double mid = turn.startBearing + (dir ? 90.0 : -90.0);
    const struct {
      int from;
      cLatLon at;
      double toGo;
    } cases[] = {
        {0, kEddf, 2.0 * pi * r + 8.0},
        {1, GeoDirect(hold.At(1)->start, hold.At(1)->course, 2.0), pi * r + 6.0},
        {2, GeoDirect(turn.centre, mid, r), pi * r / 2.0 + 4.0},
        {2, GeoDirect(turn.start, Wrap360(hold.At(1)->course + 180.0), 0.5), pi * r + 4.0},
        {3, GeoDirect(kEddf, 90.0, 0.5), 0.0},
        {4, kEddf, 0.0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.from);
      EXPECT_NEAR(PiecesToGo(hold, c.from, c.at), c.toGo, 0.02);
    }
  }
}

// A hold's entry, for an arrival from every side: a continuous, tangent path from the fix on the arrival
// course back to the fix on the inbound course, turning no tighter than the hold; the direct entry joins the
// outbound leg, the teardrop and the parallel entries leave on the hold's side and on the far side. Straight
// in, none.
TEST(PathGeometry, HoldEntryFromEverySideReturnsToTheFixOnTheInboundCourse) {
  const double inbound = 250.0, r = 1.5;
  for (int dir : {1, 0}) {
    for (double rel = -180.0; rel < 180.0; rel += 10.0) {
      SCOPED_TRACE(std::to_string(dir) + " " + std::to_string(rel));
      const double arrival = Wrap360(inbound + (dir ? rel : -rel));  // rel positive toward the hold's side
      cList<cPathSegment> entry;
      const bool built = HoldEntry(&entry, kEddf, arrival, inbound, r, 4.0, dir);
      if (std::fabs(rel) <= kHoldEntryFreeDeg) {
        EXPECT_FALSE(built);
        EXPECT_EQ(entry.Count(), 0);
        continue;
      }
      ASSERT_TRUE(built);
      ASSERT_GT(entry.Count(), 1);
      EXPECT_LT(GeoDist(entry.At(0)->start, kEddf), 1e-6);
      EXPECT_LT(std::fabs(AngleDiff180(StartCourse(*entry.At(0)), arrival)), 0.5);
      EXPECT_LT(GeoDist(entry.Last()->end, kEddf), 1e-6);
      EXPECT_LT(std::fabs(AngleDiff180(EndCourse(*entry.Last()), inbound)), 0.5);
      for (int i = 0; i < entry.Count(); ++i) {
        const cPathSegment& p = *entry.At(i);
        if (p.kind == cPathSegment::kArc) {
          EXPECT_NEAR(p.radius, r, 1e-9);
        }
        if (i + 1 == entry.Count()) break;
        const cPathSegment& q = *entry.At(i + 1);
        EXPECT_LT(GeoDist(p.end, q.start), 0.01) << i;
        if (p.length > 0.01 && q.length > 0.01) {
          EXPECT_LT(std::fabs(AngleDiff180(EndCourse(p), StartCourse(q))), 1.0) << i;
        }
      }
      // Its first straight (the direct entry's first on the outbound course): the outbound leg two radii on the
      // hold's side (direct), 30 degrees off the outbound course into the hold's side (teardrop), or along the
      // outbound course on the far side of the inbound line (parallel; an exactly reciprocal arrival takes
      // either of the two).
      const double side = dir ? 1.0 : -1.0, outbound = inbound + 180.0;
      const bool direct = rel >= -70.0 && rel <= 110.0;
      const cPathSegment* first = nullptr;
      for (const cPathSegment& p : entry)
        if (!first && p.kind == cPathSegment::kStraight &&
            (!direct || std::fabs(AngleDiff180(p.course, outbound)) < 1.0))
          first = &p;
      ASSERT_NE(first, nullptr);
      const double offside = side * CrossTrack(Move(first->start, first->course, first->length / 2.0), kEddf, inbound);
      if (direct) {
        EXPECT_NEAR(offside, 2.0 * r, 0.05);
      } else if (rel > 110.0) {
        EXPECT_LT(std::fabs(AngleDiff180(first->course, outbound - side * 30.0)), 1.0);
        EXPECT_GT(offside, 0.1);
      } else if (rel > -180.0) {
        EXPECT_LT(std::fabs(AngleDiff180(first->course, outbound)), 1.0);
        EXPECT_LT(offside, 0.01);
      }
    }
  }
}

TEST(PathGeometry, TangentPointsToAndFromACircle) {
  const cLatLon centre = kEddf;
  const cLatLon target = Move(centre, 30.0, 8.0);
  for (int dir : {1, 0}) {
    double b;
    ASSERT_TRUE(TangentBearingToPoint(centre, 2.0, dir, target, &b));
    const cLatLon p = Move(centre, b, 2.0);
    const double tangent = Wrap360(dir ? b + 90.0 : b - 90.0);
    EXPECT_NEAR(AngleDiff180(GeoAzimuth(p, target), tangent), 0.0, 0.05);
    ASSERT_TRUE(TangentBearingFromPoint(target, centre, 2.0, dir, &b));
    const cLatLon q = Move(centre, b, 2.0);
    const double arrive = Wrap360(GeoAzimuth(q, target) + 180.0);
    EXPECT_NEAR(AngleDiff180(arrive, Wrap360(dir ? b + 90.0 : b - 90.0)), 0.0, 0.05);
  }
  double b;
  EXPECT_FALSE(TangentBearingToPoint(centre, 2.0, 1, Move(centre, 0.0, 1.0), &b));
  EXPECT_TRUE(std::isfinite(b));
}

}  // namespace
