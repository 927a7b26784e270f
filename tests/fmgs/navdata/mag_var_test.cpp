// The magnetic-variation grid: its layout, the hemisphere rules of the lookup, the interpolation, and the
// reference values it was fitted to.
#include "fmgs/navdata/mag_var.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float Grid(int column, int latitude) { return MagVarGrid()[column * kMagVarRows + 90 + latitude]; }

TEST(MagVar, ReferenceValuesWithinTolerance) {
  struct Sample {
    double lat, lon, variation;
  };
  const Sample samples[] = {
      {0, 0, -8.8},     {50, 10, -0.7},   {50, -10, -8.9},  {40, -75, -11.7}, {35, 139, -6.5},
      {-34, 151, 12.5}, {60, -150, 24.0}, {33, -118, 13.7}, {0, 180, 10.8},   {90, 0, -32.5},
      {-90, 0, -27.5},  {-5, 0, -11.2},   {-4, 0, -10.7},   {-3, 0, -10.2},   {-2, 0, -9.7},
      {-1, 0, -9.2},    {1, 0, -8.4},     {2, 0, -8.0},     {3, 0, -7.6},     {4, 0, -7.2},
      {5, 0, -6.9},
  };
  double sum = 0.0;
  for (const Sample& s : samples) {
    const double v = GetMagVar(s.lat, s.lon);
    EXPECT_NEAR(v, s.variation, 2.5) << s.lat << "," << s.lon;
    sum += (v - s.variation) * (v - s.variation);
  }
  EXPECT_LT(std::sqrt(sum / (sizeof samples / sizeof samples[0])), 1.0);
}

TEST(MagVar, GridLayout) {
  // One decimal, within -180.0 .. 179.9, every cell.
  for (int i = 0; i < kMagVarColumns * kMagVarRows; ++i) {
    const float v = MagVarGrid()[i];
    ASSERT_GE(v, -180.0f) << i;
    ASSERT_LE(v, 179.9f) << i;
    ASSERT_NEAR(v * 10.0f, std::round(v * 10.0f), 1e-3) << i;
  }
  // Columns count east from the prime meridian; a west longitude w lies in column 360 - w.
  EXPECT_EQ(MagVarGridValue('E', 50, 10, 'N'), Grid(10, 50));
  EXPECT_EQ(MagVarGridValue('W', 50, 10, 'N'), Grid(350, 50));
  EXPECT_EQ(MagVarGridValue('W', 0, 0, 'S'), Grid(0, 0));
  EXPECT_EQ(MagVarGridValue('E', 34, 151, 'S'), Grid(151, -34));
  EXPECT_EQ(MagVarGridValue('E', 90, 0, 'N'), Grid(0, 90));
  EXPECT_EQ(MagVarGridValue('W', 90, 180, 'S'), Grid(180, -90));
  EXPECT_EQ(MagVarGridValue('X', 0, 0, 'N'), kMagVarInvalid);
  EXPECT_EQ(MagVarGridValue('E', 0, 0, 'Q'), kMagVarInvalid);
  EXPECT_EQ(MagVarGridValue('E', 91, 0, 'N'), kMagVarInvalid);
  EXPECT_EQ(MagVarGridValue('E', 0, 360, 'N'), kMagVarInvalid);
}

TEST(MagVar, Interpolation) {
  // Whole degrees give the grid value exactly.
  EXPECT_DOUBLE_EQ(GetMagVar(50.0, 10.0), Grid(10, 50));
  EXPECT_DOUBLE_EQ(GetMagVar(-34.0, 151.0), Grid(151, -34));
  EXPECT_DOUBLE_EQ(GetMagVar(40.0, -75.0), Grid(285, 40));
  // Longitude 0 is west (column 0), latitude 0 is south (element 90).
  EXPECT_DOUBLE_EQ(GetMagVar(0.0, 0.0), Grid(0, 0));
  // West 0.5 lies between columns 0 and 359; east 0.5 between 0 and 1.
  EXPECT_NEAR(GetMagVar(10.0, -0.5), (Grid(0, 10) + Grid(359, 10)) / 2.0, 1e-5);
  EXPECT_NEAR(GetMagVar(10.0, 0.5), (Grid(0, 10) + Grid(1, 10)) / 2.0, 1e-5);
  // The centre of a cell is the mean of its corners.
  const double mean = (Grid(285, 40) + Grid(285, 41) + Grid(284, 40) + Grid(284, 41)) / 4.0;
  EXPECT_NEAR(GetMagVar(40.5, -75.5), mean, 1e-5);
  // South of the equator the latitude runs the other way.
  EXPECT_NEAR(GetMagVar(-0.25, 20.0), 0.75 * Grid(20, 0) + 0.25 * Grid(20, -1), 1e-5);
  EXPECT_NEAR(
      MagVarInterpolate('E', 'N', 12.25, 30.75),
      0.75 * (0.25 * Grid(30, 12) + 0.75 * Grid(31, 12)) + 0.25 * (0.25 * Grid(30, 13) + 0.75 * Grid(31, 13)),
      1e-4);
  // Longitudes wrap: 359.5 east is 0.5 west, -359.5 is 0.5 east.
  EXPECT_NEAR(GetMagVar(10.0, 359.5), GetMagVar(10.0, -0.5), 1e-9);
  EXPECT_NEAR(GetMagVar(10.0, -359.5), GetMagVar(10.0, 0.5), 1e-9);
  EXPECT_EQ(GetMagVar(95.0, 0.0), kMagVarInvalid);
  EXPECT_EQ(GetMagVar(NAN, 0.0), kMagVarInvalid);
}

TEST(MagVar, NeighboursAcrossTheJumpAreAveragedAsAngles) {
  // Near the magnetic poles two neighbouring cells can lie on both sides of +-180 (176 and -178, say): the
  // variation between them lies on the short arc through 180, not near 0.
  int found = 0;
  double worst = 0.0;
  for (int column = 0; column < kMagVarColumns - 1; ++column)
    for (int lat = -89; lat <= 89; ++lat) {
      const double a = Grid(column, lat), b = Grid(column + 1, lat);
      if (lat == 0 || std::fabs(a - b) <= 180.0) continue;
      ++found;
      const double lon = column + 0.5 < 180.0 ? column + 0.5 : column + 0.5 - 360.0;
      const double v = GetMagVar(lat, lon);
      double expected = (a + b + 360.0) / 2.0;  // the mean on the short arc, in (-180, 180]
      if (expected > 180.0) expected -= 360.0;
      worst = std::max(worst, std::fabs(std::remainder(v - expected, 360.0)));
    }
  ASSERT_GT(found, 0) << "the grid has no cells across the jump";
  EXPECT_LT(worst, 1e-4);
}

}  // namespace
