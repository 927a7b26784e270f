#include "mapdeck/nd/projection.h"

#include <gtest/gtest.h>

#include <GeographicLib/LambertConformalConic.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "mapdeck/nd/compass.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/wx_terrain.h"

namespace mapdeck {
namespace {

void Scale(int mode, int range, float heading = 0) {
  ndModeActive = mode;
  ndRangeActive = range;
  ndHeadingTrue = heading;
  calcNDScale();
}

TEST(NdScale, RangesModesAndTheRedoFlag) {
  Scale(2, 2);
  EXPECT_DOUBLE_EQ(ndRangeNm.load(), 40);
  EXPECT_DOUBLE_EQ(pxPerNm.load(), 5.7);
  Scale(3, 2);
  EXPECT_DOUBLE_EQ(pxPerNm.load(), 5.275);
  EXPECT_DOUBLE_EQ(pxPerMetre.load(), 5.275 / 1852.216);
  Scale(3, 7);
  EXPECT_DOUBLE_EQ(ndRangeNm.load(), 20);
  wxShared().wxRedoPending = false;
  Scale(3, 3);
  EXPECT_FALSE(wxShared().wxRedoPending);
  Scale(2, 3);
  EXPECT_TRUE(wxShared().wxRedoPending);
}

// The projection is a tangent Lambert conformal conic on the sphere with the scale factor cos(second
// parallel) / cos(reference latitude): GeographicLib's conic with those parameters is the reference.
TEST(NdProjection, AgreesWithGeographicLibWithinAPixel) {
  for (int mode : {2, 3}) {
    for (int range = 0; range <= 5; ++range) {
      Scale(mode, range);
      for (double refLat : {-88.0, -60.0, -45.5, -12.0, 8.3, 50.0333, 71.2, 80.0, 85.0, 89.0}) {
        const double refLon = 179.5;
        const double second = refLat + ndRangeNm.load() / (mode == 3 ? 60.0 : 120.0) * 0.666;
        const double k1 = std::cos(second * kDegToRad) / std::cos(refLat * kDegToRad);
        // Where its scale factor stays within 10 % of true; beyond, the bounded factor (below).
        if (k1 < kMinScaleFactor || k1 > 1 / kMinScaleFactor) continue;
        const GeographicLib::LambertConformalConic lcc(kProjectionRadiusM, 0, refLat, k1);
        const double span = ndRangeNm.load() / 60.0;
        for (double dlat : {-0.9, -0.3, 0.0, 0.5, 1.0})
          for (double dlon : {-1.0, -0.4, 0.2, 0.9}) {
            const double lat = refLat + dlat * span,
                         lon = refLon + dlon * span / std::cos(refLat * kDegToRad);
            double x, y;
            lcc.Forward(refLon, lat, lon, x, y);
            const ScreenOffset s = projectToND(refLat, lat, lon > 180 ? lon - 360 : lon, refLon, false);
            EXPECT_NEAR(s.x, x * pxPerMetre, 0.5)
                << mode << " " << range << " " << refLat << " " << dlat << " " << dlon;
            EXPECT_NEAR(s.y, -y * pxPerMetre, 0.5)
                << mode << " " << range << " " << refLat << " " << dlat << " " << dlon;
          }
      }
    }
  }
}

// PROJ's conic (the Debian proj-bin program, a tool of the tests only) with the ND's cone latitude and
// bounded scale factor, for every mode and range at reference latitudes from pole to pole; at the equator,
// where a conic's cone constant vanishes, its limit, PROJ's Mercator. The scale factor only scales PROJ's
// answer, so one run of proj per latitude serves every range.
TEST(NdProjection, UprightFiniteAndAsProjFromPoleToPole) {
  if (std::system("command -v proj > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "proj (Debian proj-bin) is not installed";
  std::vector<double> lats = {-90.0, -89.99, -89.9, 89.9, 89.99, 90.0, 1e-11, -1e-11, 4.9e-324, 0.0};
  for (int l = -88; l <= 88; l += 4) lats.push_back(l + 0.5);
  const std::string input =
      (std::filesystem::temp_directory_path() / ("nd_proj_" + std::to_string(::getpid()))).string();
  const double refLon = -30.0;
  int compared = 0;
  for (double refLat : lats) {
    const double cone = std::clamp(std::fabs(refLat) < kMinConeLatitude ? kMinConeLatitude : refLat,
                                   -kMaxConeLatitude, kMaxConeLatitude);
    // Points on rings of half and whole range of each range: north, east, south, west and between,
    // across the pole where the range holds it.
    std::vector<std::pair<double, double>> points;  // lat, lon
    for (double rangeNm : {10, 20, 40, 80, 160, 320})
      for (double frac : {0.5, 1.0})
        for (int b = 0; b < 8; ++b) {
          const double d = rangeNm / 60 * frac * kDegToRad, c = b * 45 * kDegToRad, p1 = cone * kDegToRad;
          const double lat =
              std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(c));
          const double lon = refLon + std::atan2(std::sin(c) * std::sin(d) * std::cos(p1),
                                                 std::cos(d) - std::sin(p1) * std::sin(lat)) / kDegToRad;
          points.push_back({lat / kDegToRad, lon});
        }
    char args[160];
    if (std::fabs(cone) < 1e-6)
      std::snprintf(args, sizeof args, "+proj=merc +lon_0=%.12f", refLon);
    else
      std::snprintf(args, sizeof args, "+proj=lcc +lat_1=%.12f +lat_0=%.12f +lon_0=%.12f", cone, cone, refLon);
    {
      std::ofstream out(input);
      out.precision(17);
      for (const auto& [lat, lon] : points) out << lon << " " << lat << "\n";
    }
    const std::string cmd = std::string("proj ") + args + " +k_0=1 +R=" + std::to_string(kProjectionRadiusM) +
                            " +units=m -f %.9f " + input;
    std::vector<std::pair<double, double>> answer;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    double x, y;
    while (std::fscanf(pipe, "%lf %lf", &x, &y) == 2) answer.push_back({x, y});
    pclose(pipe);
    ASSERT_EQ(answer.size(), points.size()) << cmd;
    for (int mode = 0; mode <= 4; ++mode)
      for (int range = 0; range <= 5; ++range) {
        Scale(mode, range);
        const double shift = ndRangeNm.load() / (mode == 3 ? 60.0 : 120.0) * 0.666;
        const double factor = projectionScaleFactor(refLat, shift);
        ASSERT_TRUE(factor >= kMinScaleFactor && factor <= 1 / kMinScaleFactor);
        for (size_t i = range * 16; i < range * 16 + 16; ++i) {
          const ScreenOffset s = projectToND(refLat, points[i].first, points[i].second, refLon, false);
          ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << mode << " " << range << " " << refLat;
          EXPECT_NEAR(s.x, factor * answer[i].first * pxPerMetre, 0.5)
              << mode << " " << range << " " << refLat << " " << i;
          EXPECT_NEAR(s.y, -factor * answer[i].second * pxPerMetre, 0.5)
              << mode << " " << range << " " << refLat << " " << i;
          ++compared;
        }
        // Upright: north of the reference is up and east is right (no mirror, no half turn).
        const double half = ndRangeNm.load() * 0.5 * pxPerNm;
        const ScreenOffset n = projectToND(refLat, points[range * 16].first, points[range * 16].second, refLon, false);
        const ScreenOffset e =
            projectToND(refLat, points[range * 16 + 2].first, points[range * 16 + 2].second, refLon, false);
        EXPECT_LT(n.y, -0.8 * half) << mode << " " << range << " " << refLat;
        EXPECT_GT(e.x, 0.8 * half) << mode << " " << range << " " << refLat;
      }
  }
  std::filesystem::remove(input);
  EXPECT_GT(compared, 25000);
}

// Back from the display near and at the poles: on the earth, and a pixel comes back near itself.
TEST(NdProjection, UnprojectOnTheEarthAtThePoles) {
  for (double lat : {-90.0, -89.99, -85.0, 85.0, 89.99, 90.0})
    for (int mode : {2, 3})
      for (int range : {0, 5}) {
        ProjectionFrame f = projectionFor(mode, range);
        f.ownLatitude = lat, f.ownLongitude = 179.9, f.headingTrue = 30;
        for (int x : {0, 100, 170, 339})
          for (int y : {0, 120, 339}) {
            const GeoPoint p = unprojectFromND(f, x, y, true);
            ASSERT_TRUE(std::isfinite(p.lat) && std::isfinite(p.lon)) << lat << " " << mode << " " << range;
            EXPECT_LE(std::fabs(p.lat), 90.0);
            EXPECT_LE(std::fabs(p.lon), 180.0);
            const ScreenOffset back = projectToND(f, lat, p.lat, p.lon, 179.9, true);
            EXPECT_NEAR(back.x, x - 170, 6) << lat << " " << mode << " " << range << " " << x << " " << y;
            EXPECT_NEAR(back.y, y - (mode == 3 ? 270 : 170), 6)
                << lat << " " << mode << " " << range << " " << x << " " << y;
          }
      }
}

TEST(NdProjection, NamedCases) {
  Scale(2, 1, 0);  // ROSE NAV 20 NM: 11.4 px/NM
  const ScreenOffset self = projectToND(47.5, 47.5, 8.5, 8.5, true);
  EXPECT_NEAR(self.x, 0, 1e-3);
  EXPECT_NEAR(self.y, 0, 1e-3);
  const double east = 10.0 / 60.0 / std::cos(47.5 * kDegToRad);
  const ScreenOffset e = projectToND(47.5, 47.5, 8.5 + east, 8.5, true);
  EXPECT_NEAR(e.x, 114, 1.0);
  EXPECT_NEAR(e.y, 0, 1.5);
  Scale(2, 1, 90);
  const ScreenOffset northTurned = projectToND(47.5, 47.6, 8.5, 8.5, true);
  EXPECT_LT(northTurned.x, -50);
  EXPECT_NEAR(northTurned.y, 0, 0.5);
  const ScreenOffset north = projectToND(47.5, 47.6, 8.5, 8.5, false);
  EXPECT_LT(north.y, -50);
  EXPECT_NEAR(north.x, 0, 0.5);
  // Across the antimeridian the two points are 0.2 degrees apart.
  Scale(3, 2, 0);
  const ScreenOffset wrap = projectToND(10, 10, -179.9, 179.9, false);
  EXPECT_GT(wrap.x, 0);
  EXPECT_LT(wrap.x, 0.2 * 60 * pxPerNm + 1);
  // A reference latitude of 0 stays finite.
  const ScreenOffset eq = projectToND(0, 0.1, 0.1, 0, true);
  EXPECT_TRUE(std::isfinite(eq.x) && std::isfinite(eq.y));
}

TEST(NdProjection, UnprojectHalfRangeNorth) {
  ownLatitude = 47.5;
  ownLongitude = 8.5;
  Scale(2, 2, 0);
  const GeoPoint p = unprojectFromND(170, 56, false);
  EXPECT_NEAR((p.lat - 47.5) * 60, 20, 0.01);
  EXPECT_NEAR(p.lon, 8.5, 1e-6);
  const GeoPoint r = unprojectFromND(250, 100, true);
  const ScreenOffset back = projectToND(47.5, r.lat, r.lon, 8.5, true);
  EXPECT_NEAR(back.x, 80, 1.5);
  EXPECT_NEAR(back.y, -70, 1.5);
}

// The radar worker projects with a snapshot of the frame's values: it must answer as the ND does for the
// same mode, range, position and heading, whatever the ND's current values are meanwhile.
TEST(NdProjection, SnapshotFrameAnswersAsTheNd) {
  for (int mode : {2, 3})
    for (int range : {0, 3, 5}) {
      ownLatitude = 61.2, ownLongitude = 179.8;
      Scale(mode, range, 47.5f);
      const ProjectionFrame now = currentProjection();
      ProjectionFrame snap = projectionFor(mode, range);
      snap.headingTrue = 47.5, snap.ownLatitude = 61.2, snap.ownLongitude = 179.8;
      const ScreenOffset a = projectToND(61.2, 62.0, -179.1, 179.8, true);
      const GeoPoint u = unprojectFromND(40, 300, true);
      Scale(mode == 2 ? 3 : 2, 5 - range, 3.0f);  // the gauge thread moves on
      ownLatitude = 10.0;
      const ScreenOffset b = projectToND(snap, 61.2, 62.0, -179.1, 179.8, true);
      const GeoPoint v = unprojectFromND(snap, 40, 300, true);
      EXPECT_EQ(now.pxPerNm, snap.pxPerNm) << mode << " " << range;
      EXPECT_FLOAT_EQ(a.x, b.x) << mode << " " << range;
      EXPECT_FLOAT_EQ(a.y, b.y) << mode << " " << range;
      EXPECT_DOUBLE_EQ(u.lat, v.lat) << mode << " " << range;
      EXPECT_DOUBLE_EQ(u.lon, v.lon) << mode << " " << range;
      // Unprojected with the one refine step, a pixel comes back within a pixel and a half up to 80 NM
      // (4.5 px at 320 NM this far north).
      const ScreenOffset back = projectToND(snap, 61.2, v.lat, v.lon, 179.8, true);
      const double tolerance = range <= 3 ? 1.5 : 4.5;
      EXPECT_NEAR(back.x, 40 - 170, tolerance) << mode << " " << range;
      EXPECT_NEAR(back.y, 300 - (mode == 3 ? 270 : 170), tolerance) << mode << " " << range;
    }
}

TEST(HeadingMarks, ArcIndexOrOutsideValue) {
  EXPECT_TRUE(selectedWithinArc(30, 350));
  EXPECT_FALSE(selectedWithinArc(160, 100));
  EXPECT_TRUE(selectedOnRight(160, 100));
  EXPECT_FALSE(selectedOnRight(40, 100));
  EXPECT_FALSE(selectedOnRight(20, 200));
  EXPECT_TRUE(selectedOnRight(200, 20));
}

}  // namespace
}  // namespace mapdeck
