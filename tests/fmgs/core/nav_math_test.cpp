// Navigation math: the edge cases of the formulas, and the spherical geometry against GeographicLib on a
// sphere of the same radius (1 degree = 60 NM) over random point pairs, poles and the antimeridian included.
#include "fmgs/core/nav_math.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <random>

#include "fmgs/plan/fp_waypoint.h"

namespace {

// Flattening 0 makes the ellipsoid a sphere, and with kNmPerRadian as its radius Inverse and
// Direct work in NM without any scaling.
const GeographicLib::Geodesic kSphere(kNmPerRadian, 0.0);  // lengths in NM

double AngleError(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// Random positions with a good share of poles, the antimeridian and near-coincident pairs.
class RandomPositions {
 public:
  // Each test passes a fixed seed, so a failing pair comes up again on the next run with the same
  // standard library.
  explicit RandomPositions(unsigned seed) : rng_(seed) {}
  cLatLon Next() {
    std::uniform_real_distribution<double> lat(-90.0, 90.0), lon(-180.0, 180.0), pick(0.0, 1.0);
    const double p = pick(rng_);
    // One draw picks the band: 5% exact poles, 10% within half a degree of the antimeridian, 5% at
    // latitudes 88.1 to 89.9, and the rest anywhere.
    if (p < 0.05) return {pick(rng_) < 0.5 ? 90.0 : -90.0, lon(rng_)};
    if (p < 0.15) return {lat(rng_), pick(rng_) < 0.5 ? 180.0 - pick(rng_) * 0.5 : -180.0 + pick(rng_) * 0.5};
    if (p < 0.20) return {lat(rng_) * 0.01 + 89.0, lon(rng_)};
    return {lat(rng_), lon(rng_)};
  }
  // Moves up to 0.05 degree (3 NM of latitude) on each axis. Latitude is clamped at the pole, but
  // longitude is not wrapped, so 179.99 can become 180.04 and the formulas must cope with that.
  cLatLon Near(const cLatLon& p) {
    std::uniform_real_distribution<double> d(-0.05, 0.05);
    return {std::clamp(p.lat + d(rng_), -90.0, 90.0), p.lon + d(rng_)};
  }
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

 private:
  std::mt19937_64 rng_;
};

TEST(NavMathGeodesy, DistancesMatchTheSphere) {
  RandomPositions random(1);
  for (int i = 0; i < 20000; ++i) {
    const cLatLon a = random.Next();
    const cLatLon b = i % 5 == 0 ? random.Near(a) : random.Next();
    double s12, azi1, azi2;
    kSphere.Inverse(a.lat, a.lon, b.lat, b.lon, s12, azi1, azi2);
    // The relative part covers long distances; the fixed 1e-7 NM keeps the limit from shrinking to
    // nothing for near-coincident pairs.
    ASSERT_NEAR(GreatCircleDistance(a, b), s12, 1e-9 * s12 + 1e-7)
        << a.lat << "," << a.lon << " " << b.lat << "," << b.lon;
    // CentralAngle returns radians, hence the scaling to NM.
    ASSERT_NEAR(CentralAngle(a, b.lat, b.lon) * kNmPerRadian, s12, 1e-9 * s12 + 1e-7);
    // The law of cosines loses digits for short distances (acos near 1).
    ASSERT_NEAR(SphericalDistance(a, b), s12, 1e-4) << a.lat << "," << a.lon << " " << b.lat << "," << b.lon;
  }
}

TEST(NavMathGeodesy, InitialCoursesMatchTheSphere) {
  RandomPositions random(2);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const cLatLon from = random.Next();
    const cLatLon to = i % 5 == 0 ? random.Near(from) : random.Next();
    if (std::fabs(from.lat) > 89.999) continue;  // no course leaves a pole
    double s12, azi1, azi2;
    kSphere.Inverse(from.lat, from.lon, to.lat, to.lon, s12, azi1, azi2);
    if (s12 > 180.0 * 60.0 - 1.0) continue;  // antipodes: every course leads there
    // Nearly coincident points can get the substitute course checked in EdgeCasesOfTheFormulas,
    // which has nothing to do with the true azimuth, so they are left out.
    if (std::fabs(to.lat - from.lat) + std::fabs(to.lon - from.lon) >= 0.004) {
      // The destination goes first and the start second, the reverse of InitialCourseDeg, and the
      // result is in radians.
      const double course = RadToDeg(GreatCircleCourse(to, from, 999.0));
      // acos loses digits near due north and south: about 1e-4 degree at worst.
      ASSERT_LT(AngleError(course, azi1), 5e-4)
          << from.lat << "," << from.lon << " -> " << to.lat << "," << to.lon;
      ASSERT_GE(course, 0.0);
      ASSERT_LE(course, 360.0);
    }
    // Within 1e-6 rad of longitude the course is taken as due north or south (an edge case below).
    if (to.lat <= 89.9 && std::fabs(to.lat) < 89.999 && s12 > 0.01 &&
        std::fabs(DegToRad(to.lon - from.lon)) >= 1e-6) {
      const double course = InitialCourseDeg(from, to);
      ASSERT_LT(AngleError(course, azi1), 1e-7)
          << from.lat << "," << from.lon << " -> " << to.lat << "," << to.lon;
      ASSERT_GE(course, 0.0);
      ASSERT_LT(course, 360.0);
    }
    ++compared;
  }
  // Guards against a pass in which the skips above left hardly any pairs.
  EXPECT_GT(compared, 15000);
}

TEST(NavMathGeodesy, DestinationPointsMatchTheSphere) {
  RandomPositions random(3);
  for (int i = 0; i < 20000; ++i) {
    const cLatLon from = random.Next();
    if (std::fabs(from.lat) > 89.999) continue;
    const double course = random.Uniform(0.0, 360.0);
    // A quarter of the distances are short legs below 5 NM; the others reach up to 10800 NM, half
    // way round the sphere (180 * 60).
    const double distance = i % 4 == 0 ? random.Uniform(0.0, 5.0) : random.Uniform(0.0, 10800.0);
    double lat2, lon2;
    kSphere.Direct(from.lat, from.lon, course, distance, lat2, lon2);
    for (bool radial : {false, true}) {
      cLatLon out;
      if (radial)
        RadialDistancePoint(&out, from, course, distance);
      else
        PointFromCourseDistance(&out, from, course, distance);
      ASSERT_NEAR(out.lat, lat2, 1e-8) << from.lat << "," << from.lon << " " << course << " " << distance;
      if (std::fabs(lat2) > 89.9) {
        // This close to a pole both functions give longitude 0, so the reference longitude is not
        // compared.
        EXPECT_EQ(out.lon, 0.0);
      } else {
        // Meridians converge towards the poles, so the same error on the ground is a larger
        // longitude error: at latitude 60 the limit doubles to 2e-7.
        ASSERT_LT(AngleError(out.lon, lon2), 1e-7 / std::cos(DegToRad(lat2)))
            << from.lat << "," << from.lon << " " << course << " " << distance;
        // Longitudes come back half-open: 180 itself must appear as -180.
        ASSERT_GE(out.lon, -180.0);
        ASSERT_LT(out.lon, 180.0);
      }
    }
  }
}

TEST(NavMathGeodesy, RadialIntersectionLiesOnBothCoursesNearP1) {
  RandomPositions random(4);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    // Staying within 80 degrees of latitude keeps both start points away from the poles, where a
    // course has no clear meaning.
    const cLatLon p1{random.Uniform(-80, 80), random.Uniform(-180, 180)};
    const cLatLon p2{random.Uniform(-80, 80), random.Uniform(-180, 180)};
    const double c1 = random.Uniform(0, 360), c2 = random.Uniform(0, 360);
    cLatLon x;
    // p2 comes before the output and p1 after it, yet the courses follow in the order p1, p2.
    RadialIntersection(p2, &x, p1, c1, c2);
    double s1, az1, az1b, s2, az2, az2b;
    kSphere.Inverse(p1.lat, p1.lon, x.lat, x.lon, s1, az1, az1b);
    kSphere.Inverse(p2.lat, p2.lon, x.lat, x.lon, s2, az2, az2b);
    if (s1 < 1.0 || s2 < 1.0 || s1 > 10700.0 || s2 > 10700.0) continue;  // courses there are ill-conditioned
    // Each course line runs both ways: the azimuth towards X is the course or its reciprocal.
    ASSERT_LT(std::fabs(std::remainder(az1 - c1, 180.0)), 1e-6) << i;
    ASSERT_LT(std::fabs(std::remainder(az2 - c2, 180.0)), 1e-6) << i;
    // Of the two antipodal crossings, the one whose longitude is nearer p1's.
    ASSERT_LE(std::fabs(DegToRad(x.lon) - DegToRad(p1.lon)), kPi / 2 + 1e-9) << i;
    ++compared;
  }
  EXPECT_GT(compared, 15000);
}

TEST(NavMathGeodesy, RadialIntersectionAheadOnlyWhenAheadOfBoth) {
  // Both points lie on the same parallel, two degrees of longitude apart, so symmetric courses
  // must cross near longitude 9.
  const cLatLon p1{50.0, 8.0}, p2{50.0, 10.0};
  cLatLon x;
  // From p1 on 045 and into p2 on 135: the crossing lies north of the midpoint.
  RadialIntersectionAhead(p2, &x, p1, 45.0, 135.0);
  ASSERT_TRUE(cLatLon::IsSet(&x));
  EXPECT_GT(x.lat, 50.0);
  EXPECT_NEAR(x.lon, 9.0, 0.05);
  // The same lines, flown the other way from p1: the crossing is behind p1.
  RadialIntersectionAhead(p2, &x, p1, 225.0, 135.0);
  // x still held the crossing from the call before, so this shows that a miss overwrites the
  // output with the unset value.
  EXPECT_EQ(x.lat, kUnsetPosition);
  EXPECT_EQ(x.lon, kUnsetPosition);
  // Past p2's course the other way.
  RadialIntersectionAhead(p2, &x, p1, 45.0, 315.0);
  EXPECT_EQ(x.lat, kUnsetPosition);
}

TEST(NavMath, EdgeCasesOfTheFormulas) {
  // Seconds are dropped, not rounded: 3599 s is 59 min 59 s and gives 59. One second more is 1 h
  // 00 min, written 100.
  EXPECT_EQ(SecondsToHHMM(3599), 59);
  EXPECT_EQ(SecondsToHHMM(3600), 100);
  EXPECT_EQ(SecondsToHHMM(86399), 2359);
  // The day wraps: 24 h 30 min reads as 0030, so 30.
  EXPECT_EQ(SecondsToHHMM(24 * 3600 + 30 * 60), 30);
  EXPECT_EQ(Wrap360(-90), 270);
  EXPECT_EQ(Wrap360(360), 0);
  EXPECT_EQ(Wrap360(-360), 0);
  EXPECT_EQ(Wrap360(720), 0);
  EXPECT_EQ(Wrap360(359.5), 359.5);
  EXPECT_EQ(Wrap360(-1e-15), 0.0) << "half-open: a tiny negative angle is 0, not 360";
  EXPECT_LT(GreatCircleCourse({11.0, 5.0}, {10.0, 5.0}, 999), 2.0 * kPi) << "due north is below 2 pi";
  EXPECT_LT(InitialCourseDeg({10.0, 5.0}, {20.0, 5.0 - 1e-7}), 360.0);
  // Near-antipodal points are half the earth apart, not 0.
  EXPECT_NEAR(SphericalDistance({0.0, 0.0}, {0.0, 180.0}), 10800.0, 1e-6);
  EXPECT_NEAR(SphericalDistance({10.0, 20.0}, {-10.0, -160.0}), 10800.0, 1e-3);
  // From an exact pole: courses along meridians, and a destination that lies on the meridian it names.
  for (double lon : {0.0, 45.0, -120.0}) {
    cLatLon out;
    RadialDistancePoint(&out, {90.0, lon}, 180.0, 600.0);
    // 600 NM is 10 degrees of arc. Course 180 from the north pole follows the meridian named by
    // the start longitude, while course 90 from the south pole comes out 90 degrees east of it.
    EXPECT_NEAR(out.lat, 80.0, 1e-9);
    EXPECT_NEAR(std::remainder(out.lon - lon, 360.0), 0.0, 1e-9);
    EXPECT_NEAR(RadToDeg(GreatCircleCourse({80.0, lon}, {90.0, lon}, 999)), 180.0, 1e-9);
    RadialDistancePoint(&out, {-90.0, lon}, 90.0, 600.0);
    EXPECT_NEAR(out.lat, -80.0, 1e-9);
    EXPECT_NEAR(std::remainder(out.lon - (lon + 90.0), 360.0), 0.0, 1e-9);
    EXPECT_NEAR(RadToDeg(GreatCircleCourse(out, {-90.0, lon}, 999)), 90.0, 1e-9);
  }
  // A sum of exactly 360 stays 360 here, whereas Wrap360 turns it into 0; only larger sums are
  // reduced.
  EXPECT_EQ(AddAngle360(350, 10), 360);
  EXPECT_EQ(AddAngle360(350, 20), 10);
  EXPECT_EQ(SubAngle360(10, 20), 350);
  // 'P' adds the offset and 'M' subtracts it.
  EXPECT_EQ(OffsetAngle360('P', 350, 20), 10);
  EXPECT_EQ(OffsetAngle360('M', 10, 20), 350);
  // The result is first minus second with its sign, taken the short way: 10 - 350 = -340 becomes
  // 20.
  EXPECT_EQ(AngleDiff180(10, 350), 20);
  EXPECT_EQ(AngleDiff180(350, 10), -20);
  // The range runs clockwise from the second argument to the third, so 350 to 10 passes through
  // north and contains 0.
  EXPECT_TRUE(AngleBetween(0, 350, 10));
  EXPECT_FALSE(AngleBetween(0, 10, 20));
  // Halves go up, towards positive infinity, so -2.5 gives -2 and not -3.
  EXPECT_EQ(RoundToInt(2.5), 3);
  EXPECT_EQ(RoundToInt(-2.5), -2);
  EXPECT_EQ(RoundToMultiple(20, 2571.87), 2580);
  for (double garbage : {std::nan(""), 1e300, -1e300, HUGE_VAL}) {
    EXPECT_EQ(RoundToInt(garbage), 0) << garbage;
    EXPECT_EQ(RoundToMultiple(20, garbage), 0) << garbage;
    EXPECT_EQ(SecondsToHHMM(garbage), 0) << garbage;
  }
  // 0.003 degree apart is too close to compute a course. The third argument, in degrees, is used
  // instead: 90 gives pi/2, while 999 and 360 are not accepted and give 0.011 rad.
  EXPECT_NEAR(GreatCircleCourse({10.0, 5.003}, {10.0, 5.0}, 999), 0.011, 1e-15);
  EXPECT_NEAR(GreatCircleCourse({10.0, 5.003}, {10.0, 5.0}, 90), kPi / 2, 1e-15);
  EXPECT_NEAR(GreatCircleCourse({10.0, 5.003}, {10.0, 5.0}, 360), 0.011, 1e-15);
  EXPECT_EQ(InitialCourseDeg({10, 5}, {20, 5}), 0.0);
  EXPECT_EQ(InitialCourseDeg({10, 5}, {0, 5}), 180.0);
  EXPECT_NEAR(InitialCourseDeg({80, 5}, {90, 5}), 0.0, 1e-12);
  cLatLon p;
  PointFromCourseDistance(&p, {0.0, 0.0}, 0.0, 60.0);
  EXPECT_NEAR(p.lat, 60.0 * std::cos(DegToRad(0.1)) / 60.0, 1e-9) << "course 0 goes out on 0.1";
  EXPECT_GT(p.lon, 0.0);
  PointFromCourseDistance(&p, {0.0, 0.0}, 90.0, 0.0);
  EXPECT_NEAR(p.lon, 0.1 / 60.0, 1e-12) << "distance 0 moves 0.1 NM";
  // RadialDistancePoint has no such substitutes: course 0 goes exactly north, and 60 NM gives one
  // full degree.
  RadialDistancePoint(&p, {0.0, 0.0}, 0.0, 60.0);
  EXPECT_NEAR(p.lat, 1.0, 1e-12);
  EXPECT_NEAR(p.lon, 0.0, 1e-12);
  // 59 NM from latitude 89 ends near 89.98, past the limit.
  PointFromCourseDistance(&p, {89.0, 30.0}, 0.1, 59.0);
  EXPECT_EQ(p.lon, 0.0) << "above 89.9 degrees the longitude is 0";
  PointFromCourseDistance(&p, {0.0, 179.5}, 90.0, 60.0);
  EXPECT_NEAR(p.lon, -179.5, 1e-9) << "across the antimeridian";
  EXPECT_EQ(TurnDirection(-1, 1, 90, 0), 0);
  // At exactly 180 both ways round are equally long and the first argument decides. At 270 and 90
  // the angle decides, although the first argument is -1 both times.
  EXPECT_EQ(TurnDirection(1, 0, 180, 0), 1);
  EXPECT_EQ(TurnDirection(-1, 0, 180, 0), 0);
  EXPECT_EQ(TurnDirection(-1, 0, 270, 0), 1);
  EXPECT_EQ(TurnDirection(-1, 0, 90, 0), 0);
  cLatLon q{-201.0, -201.0};
  EXPECT_FALSE(cLatLon::IsSet(&q));
  cLatLon::Set(&q, 50.0, 8.0);
  EXPECT_TRUE(cLatLon::IsSet(&q));
  // The tolerance applies to each axis and lies between 0.0009 and 0.0011 degree.
  EXPECT_TRUE(cLatLon::Equals(&q, 50.0009, 7.9991));
  EXPECT_FALSE(cLatLon::Equals(&q, 50.0011, 8.0));
}

TEST(NavMath, TurnRadiusAgainstPhysics) {
  // Zero speed and zero bank give the same radius as 250 kt and 0.1 rad.
  EXPECT_EQ(TurnRadius(0, 0), TurnRadius(250, 0.1));
  for (double kt : {140.0, 250.0, 480.0})
    for (double bankDeg : {15.0, 25.0, 30.0}) {
      const double v = kt * 1852.0 / 3600.0;
      // Level turn radius v^2 / (g tan bank), in metres and then NM: 250 kt is 128.6 m/s, and at
      // 25 degrees of bank that gives about 1.95 NM.
      const double physicsNm = v * v / (9.80665 * std::tan(DegToRad(bankDeg))) / 1852.0;
      EXPECT_NEAR(TurnRadius(kt, DegToRad(bankDeg)), physicsNm, physicsNm * 0.01) << kt << " " << bankDeg;
    }
}

TEST(NavMath, MachToTasAgainstTheStandardAtmosphere) {
  // Speed of sound of the standard atmosphere, kt, by altitude.
  const std::pair<double, double> isa[] = {
      {0, 661.5}, {10000, 638.3}, {20000, 614.3}, {30000, 589.4}, {36089, 573.6}};
  // At Mach 1 the true airspeed is the speed of sound, so the table can be compared directly.
  for (auto [ft, a] : isa) EXPECT_NEAR(MachToTas(1.0, ft), a, a * 0.015) << ft;
  // At a fixed altitude the result must be proportional to the Mach number.
  EXPECT_NEAR(MachToTas(0.78, 35000), 0.78 * MachToTas(1.0, 35000), 1e-9);
}

TEST(NavMath, PredictionsBetweenTwoWaypoints) {
  cFPWaypoint a, b;
  // distToGo falls along the route, so a comes before b and 75 lies half way between them.
  a.distToGo = 100.0;
  a.predSpeed = 250.0;
  a.predFuel = 5000.0;
  b.distToGo = 50.0;
  b.predSpeed = 300.0;
  b.predFuel = 4013.0;
  EXPECT_EQ(InterpSpeedAtDist(a, b, 75.0), 275);
  // 99 is 1 of the 50 NM past a, so the speed has gained 1 of the 50 kt.
  EXPECT_EQ(InterpSpeedAtDist(a, b, 99.0), 251);
  EXPECT_EQ(InterpFuelAtDist(a, b, 75.0), 4500);  // 4506.5, to a multiple of 20
  EXPECT_EQ(InterpFuelAtDist(a, b, 50.0), 4020);  // 4013 rounded
  // With both waypoints at the same distance there is no length to divide by, so a's values are
  // returned as they are.
  b.distToGo = 100.0;
  EXPECT_EQ(InterpSpeedAtDist(a, b, 75.0), 250);
  a.predFuel = 5013.0;
  EXPECT_EQ(InterpFuelAtDist(a, b, 75.0), 5013) << "a's fuel, not rounded";
}

}  // namespace
