/*
 * Checks the sphere geometry, the number helpers and the chrono statistics against GeographicLib
 * and against cases worked by hand. The latitude-longitude functions take latitude first, while
 * the points given to searchBox hold longitude first. The chrono statistics outlive a single call,
 * so that test resets them before it adds samples.
 */
#include "mapdeck/nd/geodesy.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <random>

#include "mapdeck/nd/chronos.h"

namespace mapdeck {
namespace {

// The module's sphere in metres for GeographicLib.
const GeographicLib::Geodesic kSphere(kEarthRadiusNm * 1852.0, 0.0);

TEST(Geodesy, DistanceAndBearingAgainstGeographicLibOnTheSphere) {
  std::mt19937 rng(7);
  // The fixed seed repeats the same pairs on each run. Latitudes stop at 85 degrees, since close
  // to a pole a bearing swings widely for a tiny change of position.
  std::uniform_real_distribution<double> lat(-85, 85), lon(-180, 180);
  for (int i = 0; i < 2000; ++i) {
    const double la1 = lat(rng), lo1 = lon(rng), la2 = lat(rng), lo2 = lon(rng);
    double s12, a1, a2;
    kSphere.Inverse(la1, lo1, la2, lo2, s12, a1, a2);
    const double nm = s12 / 1852.0;
    // The factor 0.01745329252 is rounded at 1e-12: the distance agrees to that relative size.
    EXPECT_NEAR(distanceNmLatLon(la1, lo1, la2, lo2), nm, 1e-4 + nm * 1e-9);
    // Inverse gives azimuths from -180 to 180, so -90 becomes 270 before the comparison.
    double b = a1 < 0 ? a1 + 360 : a1;
    double ours = trueBearing(la1, lo1, la2, lo2);
    double diff = std::fabs(ours - b);
    // Measured the short way round: 359.9999999 against 0 is off by 1e-7, not by almost 360.
    EXPECT_LT(std::min(diff, 360 - diff), 1e-6) << la1 << " " << lo1 << " " << la2 << " " << lo2;
  }
}

TEST(Geodesy, NamedCases) {
  EXPECT_NEAR(distanceNm({0, 0}, {1, 0}), 3439.6634 * 0.01745329252, 1e-9);
  EXPECT_NEAR(trueBearing(0, 0, 0, -1), 270.0, 1e-7);
  EXPECT_NEAR(trueBearing(0, 0, 1, 0), 0.0, 1e-9);
  EXPECT_EQ(trueBearingAsin(10, 20, 10.000001, 20), 0.0);
  EXPECT_EQ(trueBearingAsin(10, 20, 11, 20), 0.0);
  EXPECT_EQ(trueBearingAsin(11, 20, 10, 20), 180.0);
  // One degree south and one east. An arcsine alone yields only -90 to 90, so the result must be
  // moved into the south-east quadrant.
  const double se = trueBearingAsin(10, 20, 9, 21);
  EXPECT_GT(se, 90.0);
  EXPECT_LT(se, 180.0);
}

TEST(Geodesy, CoincidentPointsAndEquatorLegsStayFinite) {
  // The law of cosines rounds past 1 for coincident points; an east-west leg on the equator puts the arcsine
  // ratio at 1.
  for (double lat : {0.0, 47.123456, -33.9, 89.99}) {
    for (double lon : {0.0, 8.5703, 179.9999}) {
      EXPECT_EQ(distanceNmLatLon(lat, lon, lat, lon), 0.0) << lat << " " << lon;
      EXPECT_EQ(trueBearingAsin(lat, lon, lat, lon), 0.0);
    }
  }
  EXPECT_NEAR(trueBearingAsin(0, 10, 0, 11), 90.0, 1e-6);
  EXPECT_NEAR(trueBearingAsin(0, 11, 0, 10), 270.0, 1e-6);
  EXPECT_FALSE(std::isnan(trueBearingAsin(0, 10, 0, 10.00001)));
  EXPECT_TRUE(std::isfinite(normalizeDegrees(trueBearingAsin(0, 10, 0, 10.0000001))));
}

TEST(Geodesy, SearchBoxWrapsAndClamps) {
  SearchBox b;
  searchBox({179.5, 0}, 60, &b);  // 60 NM is 0.99944 degrees of the sphere
  // The east edge, 180.49944, wraps to -179.50056. lonMin is then greater than lonMax, which marks
  // a box across the date line: 179.9 and -179.6 are inside, 170 is not.
  EXPECT_NEAR(b.lonMax, -179.5, 1e-3);
  EXPECT_NEAR(b.lonMin, 178.5, 1e-3);
  EXPECT_TRUE(inSearchBox(b, 0, 179.9));
  EXPECT_TRUE(inSearchBox(b, 0, -179.6));
  EXPECT_FALSE(inSearchBox(b, 0, 170));
  searchBox({0, 89.5}, 60, &b);
  EXPECT_EQ(b.latMax, 90.0);
  EXPECT_NEAR(b.latMin, 88.5, 1e-3);
  EXPECT_EQ(b.lonMin, -180.0);  // the circle holds the pole
  EXPECT_EQ(b.lonMax, 180.0);
  searchBox({-179.5, -10}, 60, &b);
  EXPECT_GT(b.lonMin, b.lonMax);
}

TEST(Numeric, NormalizeRoundInterpolate) {
  // Both ends of 0 to 360 stay as they are, so 360 is not folded to 0, yet -720 comes out as 0.
  const double norm[][2] = {{-30, 330}, {725, 5}, {360, 360}, {-720, 0}, {0, 0}, {359.5, 359.5}};
  for (const auto& c : norm) {
    EXPECT_EQ(normalizeDegrees(c[0]), c[1]) << c[0];
    EXPECT_EQ(normalizeDegreesF(static_cast<float>(c[0])), static_cast<float>(c[1])) << c[0];
  }
  EXPECT_TRUE(std::isnan(normalizeDegrees(std::nan(""))));  // returns instead of looping
  EXPECT_TRUE(std::isinf(normalizeDegrees(INFINITY)));
  // Value, decimals, result. Halves go away from zero, and negative decimals round left of the
  // point: 1234 at -2 gives 1200.
  const double round[][3] = {{2.25, 1, 2.3}, {-2.25, 1, -2.3}, {-2.5, 0, -3}, {1234, -2, 1200}, {0.5, 0, 1}};
  for (const auto& c : round) EXPECT_DOUBLE_EQ(roundDecimals(c[0], static_cast<int>(c[1])), c[2]) << c[0];
  // The arguments are x, x0, y0, x1, y1 and a clamp flag. The line through (0, 10) and (10, 20)
  // gives 25 at 15, or 20 when clamped. The points may come in falling order, and two equal x
  // values give 0.
  EXPECT_EQ(interpolateClamped(15, 0, 10, 10, 20, 0), 25);
  EXPECT_EQ(interpolateClamped(15, 0, 10, 10, 20, 1), 20);
  EXPECT_EQ(interpolateClamped(15, 10, 20, 0, 10, 1), 20);
  EXPECT_EQ(interpolateClamped(-5, 10, 20, 0, 10, 1), 10);
  EXPECT_EQ(interpolateClamped(3, 5, 1, 5, 2, 0), 0);
  EXPECT_EQ(stringToWString("A\xb0\x80"), std::wstring(L"A\u00b0\u20ac"));
  EXPECT_EQ(stringToWString(std::string("ab\0cd", 5)), L"ab");
}

TEST(Chronos, OutlierFilterFromTheSeventhSample) {
  resetAllChronoStats();
  for (int i = 0; i < 6; ++i) addChronoSample(1, 10.0, 40);
  // Against an average of 10, 19.5 is rejected and 18.9 kept. The average then is (60 + 18.9) / 7,
  // about 11.27, and 1.0 is rejected too.
  addChronoSample(1, 19.5, 40);
  addChronoSample(1, 18.9, 40);
  addChronoSample(1, 1.0, 40);
  const ChronoStats s = getChronoStats(40);
  EXPECT_EQ(s.count, 7);
  EXPECT_EQ(s.rejected, 2);
  EXPECT_EQ(s.rejectedMin, 1.0);
  EXPECT_EQ(s.rejectedMax, 19.5);
  EXPECT_EQ(s.max, 18.9);
  EXPECT_NEAR(getChronoAverage(40), 78.9 / 7, 1e-12);
  addChronoSample(0, 1000, 41);
  EXPECT_EQ(getChronoStats(41).count, 1);
  EXPECT_EQ(getChronoStats(41).max, 0.0);  // unfiltered samples only sum
  EXPECT_EQ(getChronoAverage(42), 0.0);
  addChronoSample(1, 5, 100);  // refused
  startChrono(-1);
  resetChronoStats(40);
  EXPECT_EQ(getChronoStats(40).count, 0);
}

}  // namespace
}  // namespace mapdeck
