#include "mapdeck/nd/projection.h"

#include <gtest/gtest.h>

#include <GeographicLib/LambertConformalConic.hpp>
#include <cmath>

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
      for (double refLat : {-45.5, -12.0, 8.3, 50.0333, 71.2}) {
        const double refLon = 179.5;
        const double second = refLat + ndRangeNm.load() / (mode == 3 ? 60.0 : 120.0) * 0.666;
        const double k1 = std::cos(second * kDegToRad) / std::cos(refLat * kDegToRad);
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
      // (4 px at 320 NM this far north).
      const ScreenOffset back = projectToND(snap, 61.2, v.lat, v.lon, 179.8, true);
      const double tolerance = range <= 3 ? 1.5 : 4;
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
