#include "mapdeck/nd/projection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

// Where a point is, by brute force: its great-circle distance (NM: minutes of arc of the projection's
// sphere) and true bearing from the reference, from GeographicLib's geodesic on that sphere.
struct Truth {
  double distanceNm, bearing;
};
Truth TrueFromReference(double refLat, double refLon, double lat, double lon) {
  static const GeographicLib::Geodesic sphere(kProjectionRadiusM, 0);
  double s12, azi1, azi2;
  sphere.Inverse(refLat, refLon, lat, lon, s12, azi1, azi2);
  return {s12 / kMetresPerNmScale, azi1};
}

// A point at a distance (NM) and bearing from the reference, on the same sphere.
std::pair<double, double> PointAt(double refLat, double refLon, double distanceNm, double bearing) {
  static const GeographicLib::Geodesic sphere(kProjectionRadiusM, 0);
  double lat, lon;
  sphere.Direct(refLat, refLon, bearing, distanceNm * kMetresPerNmScale, lat, lon);
  return {lat, lon};
}

double AngleDiff(double a, double b) { return std::remainder(a - b, 360.0); }

// Drawn distance from the centre equals the range marks (pxPerNm x true distance) within 1 %, and the
// drawn bearing the true one within 0.1 degree, heading-up and north-up, in every mode and range, at
// reference latitudes from pole to pole beside the 180-degree line, for points on rings of a quarter,
// half and whole range all around (across the pole and the line where the range reaches them).
TEST(NdProjection, TrueDistanceAndBearingFromPoleToPole) {
  std::vector<double> lats = {-90.0, -89.99, -89.9, -85.0, 85.0, 89.9, 89.99, 90.0, 1e-11, 0.0};
  for (int l = -80; l <= 80; l += 10) lats.push_back(l + 0.3);
  int compared = 0;
  for (double refLat : lats)
    for (double refLon : {179.95, -179.95, 8.5})
      for (int mode : {2, 3, 4})
        for (int range = 0; range <= 5; ++range)
          for (float heading : {0.0f, 47.5f, 271.0f}) {
            Scale(mode, range, heading);
            for (double frac : {0.25, 0.5, 1.0})
              for (int b = 0; b < 360; b += 15) {
                const auto [lat, lon] = PointAt(refLat, refLon, ndRangeNm.load() * frac, b);
                const Truth t = TrueFromReference(refLat, refLon, lat, lon);
                for (bool rotate : {false, true}) {
                  const ScreenOffset s = projectToND(refLat, lat, lon, refLon, rotate);
                  const double drawn = std::hypot(s.x, s.y) / pxPerNm.load();
                  const double bearing = std::atan2(s.x, -s.y) / kDegToRadFull + (rotate ? heading : 0);
                  ASSERT_NEAR(drawn / t.distanceNm, 1.0, 0.01)
                      << refLat << " " << refLon << " " << mode << " " << range << " " << b << " " << frac;
                  ASSERT_NEAR(AngleDiff(bearing, t.bearing), 0.0, 0.1)
                      << refLat << " " << refLon << " " << mode << " " << range << " " << b << " " << frac;
                  ++compared;
                }
              }
          }
  EXPECT_GT(compared, 100000);
}

// PROJ's azimuthal equidistant projection (the Debian proj-bin program, a tool of the tests only) on the
// same sphere, centred at the reference: the ND's offsets, north-up, are PROJ's metres at the ND's scale.
TEST(NdProjection, AsProjAzimuthalEquidistantFromPoleToPole) {
  if (std::system("command -v proj > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "proj (Debian proj-bin) is not installed";
  const std::string input =
      (std::filesystem::temp_directory_path() / ("nd_proj_" + std::to_string(::getpid()))).string();
  int compared = 0;
  for (double refLat : {-90.0, -89.99, -60.0, -0.5, 0.0, 30.0, 71.2, 89.99, 90.0})
    for (double refLon : {179.9, -30.0}) {
      std::vector<std::pair<double, double>> points;  // lat, lon
      for (double d : {5.0, 57.0, 160.0, 320.0})
        for (int b = 0; b < 360; b += 30) points.push_back(PointAt(refLat, refLon, d, b));
      {
        std::ofstream out(input);
        out.precision(17);
        for (const auto& [lat, lon] : points) out << lon << " " << lat << "\n";
      }
      char args[160];
      std::snprintf(args, sizeof args, "+proj=aeqd +lat_0=%.12f +lon_0=%.12f +R=%.9f", refLat, refLon,
                    kProjectionRadiusM);
      const std::string cmd = std::string("proj ") + args + " +units=m -f %.9f " + input;
      std::vector<std::pair<double, double>> answer;
      FILE* pipe = popen(cmd.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      double x, y;
      while (std::fscanf(pipe, "%lf %lf", &x, &y) == 2) answer.push_back({x, y});
      pclose(pipe);
      ASSERT_EQ(answer.size(), points.size()) << cmd;
      for (int mode : {2, 3})
        for (int range : {0, 3, 5}) {
          Scale(mode, range, 30);
          for (size_t i = 0; i < points.size(); ++i) {
            const ScreenOffset s = projectToND(refLat, points[i].first, points[i].second, refLon, false);
            EXPECT_NEAR(s.x, answer[i].first * pxPerMetre, 0.02) << refLat << " " << refLon << " " << i;
            EXPECT_NEAR(s.y, -answer[i].second * pxPerMetre, 0.02) << refLat << " " << refLon << " " << i;
            ++compared;
          }
        }
    }
  std::filesystem::remove(input);
  EXPECT_GT(compared, 4000);
}

// Back from the display: the exact inverse, near and at the poles and across the 180-degree line.
TEST(NdProjection, UnprojectIsTheInverseEverywhere) {
  for (double lat : {-90.0, -89.99, -85.0, -30.0, 0.0, 50.0, 85.0, 89.99, 90.0})
    for (double lon : {179.9, -179.9, 8.5})
      for (int mode : {2, 3})
        for (int range : {0, 5}) {
          ProjectionFrame f = projectionFor(mode, range);
          f.ownLatitude = lat, f.ownLongitude = lon, f.headingTrue = 30;
          for (int x : {0, 100, 170, 339})
            for (int y : {0, 120, 339}) {
              const GeoPoint p = unprojectFromND(f, x, y, true);
              ASSERT_TRUE(std::isfinite(p.lat) && std::isfinite(p.lon)) << lat << " " << mode << " " << range;
              EXPECT_LE(std::fabs(p.lat), 90.0);
              EXPECT_LE(std::fabs(p.lon), 180.0);
              const ScreenOffset back = projectToND(f, lat, p.lat, p.lon, lon, true);
              EXPECT_NEAR(back.x, x - 170, 0.01)
                  << lat << " " << lon << " " << mode << " " << range << " " << x;
              EXPECT_NEAR(back.y, y - (mode == 3 ? 270 : 170), 0.01)
                  << lat << " " << lon << " " << mode << " " << range << " " << x << " " << y;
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
  EXPECT_NEAR(back.x, 80, 0.01);
  EXPECT_NEAR(back.y, -70, 0.01);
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
      // Unprojected, a pixel comes back to itself.
      const ScreenOffset back = projectToND(snap, 61.2, v.lat, v.lon, 179.8, true);
      EXPECT_NEAR(back.x, 40 - 170, 0.01) << mode << " " << range;
      EXPECT_NEAR(back.y, 300 - (mode == 3 ? 270 : 170), 0.01) << mode << " " << range;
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
