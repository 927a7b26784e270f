#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>

#include "../module_fixture.h"
#include "monitordeck/ecam/geodesy.h"
#include "monitordeck/ecam/sun_position.h"
#include "monitordeck/ecam/worker.h"

namespace monitordeck {
namespace {

constexpr double kDeg = M_PI / 180.0;

double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 2 * M_PI);
  if (d > M_PI) d -= 2 * M_PI;
  if (d < -M_PI) d += 2 * M_PI;
  return std::fabs(d);
}

TEST(GeodesicInverse, AgreesWithGeographicLib) {
  const struct {
    double lat1, lon1, lat2, lon2;  // degrees
  } pairs[] = {
      {48.3538, 11.7861, 48.3538045, 11.7861},     // half a metre north (a taxi step)
      {48.3538, 11.7861, 48.3538, 11.78617},       // five metres east
      {-33.9461, 151.1772, -33.94605, 151.17735},  // fifteen metres
      {51.4700, -0.4543, 51.4702, -0.4547},        // fifty metres
      {0, 0, 0, 1},                                // the equator
      {0, 179.5, 0, -179.5},                       // across the date line
      {10, 20, 60, 20},                            // a meridian
      {-45, -70, -80, -70},
      {40.6413, -73.7781, 33.9416, -118.4085},  // a continent
      {51.4700, -0.4543, 48.3538, 11.7861},     // about 900 km
      {35.5494, 139.7798, 1.3644, 103.9915},
      {-37.0082, 174.7850, -33.9461, 151.1772},
      {64.1, -21.9, 60.2, 11.1},
      {89.0, 0, 89.0, 180},  // over the pole
      {-1.0, 10, 1.0, -10},
      {30, 30, 30.5, 31},
      {70, -150, 71, 170},
      {12.34, 56.78, 12.3401, 56.7799},
  };
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  for (const auto& p : pairs) {
    SCOPED_TRACE(::testing::Message() << p.lat1 << "," << p.lon1 << " -> " << p.lat2 << "," << p.lon2);
    double s12, azi1, azi2;
    wgs84.Inverse(p.lat1, p.lon1, p.lat2, p.lon2, s12, azi1, azi2);
    double r[3];
    GeodesicInverse({p.lat1 * kDeg, p.lon1 * kDeg}, {p.lat2 * kDeg, p.lon2 * kDeg}, r);
    EXPECT_NEAR(r[2], s12, 1e-4);  // 0.1 mm
    EXPECT_GE(r[0], 0);
    EXPECT_LT(r[0], 2 * M_PI);
    EXPECT_LT(AngleDiff(r[0], azi1 * kDeg), 1e-8);
    EXPECT_GT(r[1], 0);
    EXPECT_LE(r[1], 2 * M_PI);
    EXPECT_LT(AngleDiff(r[1], azi2 * kDeg + M_PI), 1e-8);
  }
}

TEST(GeodesicInverse, EdgeCases) {
  double r[3];
  GeodesicInverse({0.3, 0.2}, {0.3, 0.2}, r);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[2], 0);
  // On the equator cos 2 sigma_m is not a number and counts as 0.
  GeodesicInverse({0, 0}, {0, 0.001}, r);
  EXPECT_NEAR(r[2], 6378.137, 1e-6);
  EXPECT_NEAR(r[0], M_PI / 2, 1e-12);
  // Present position due north of the last one: the movement's direction comes out as 2 pi.
  GeodesicInverse({0.5001, 0.1}, {0.5, 0.1}, r);
  EXPECT_EQ(r[1], 2 * M_PI);
  // Nearly antipodal: no convergence within 40 rounds, still a finite answer.
  GeodesicInverse({0, 0}, {0.5 * kDeg, 179.7 * kDeg}, r);
  EXPECT_TRUE(std::isfinite(r[2]));
}

TEST(SunPosition, DatesRollWithTheSolarTimeZone) {
  // 23.5 h universal time at 30 degrees east is 1.5 h of the next day.
  EXPECT_EQ(SunPosition(20, 30, 3, 14, 23.5f, 0), SunPosition(20, 0, 3, 15, 1.5f, 0));
  EXPECT_EQ(SunPosition(20, 30, 1, 31, 23.5f, 0), SunPosition(20, 0, 2, 1, 1.5f, 0));
  EXPECT_EQ(SunPosition(20, 30, 12, 31, 23.5f, 0), SunPosition(20, 0, 1, 1, 1.5f, 0));
  // 1 January, an hour before midnight after the shift: 31 December.
  EXPECT_EQ(SunPosition(-40, -30, 1, 1, 1.0f, 0), SunPosition(-40, 0, 12, 31, 23.0f, 0));
  EXPECT_EQ(SunPosition(-40, -30, 3, 1, 1.0f, 0), SunPosition(-40, 0, 2, 28, 23.0f, 0));
  // The minute counts as a fraction of the hour; a month outside 1..12 reads no table entry beside it.
  EXPECT_EQ(SunPosition(10, 0, 6, 1, 9.0f, 30), SunPosition(10, 0, 6, 1, 9.5f, 0));
  EXPECT_EQ(SunPosition(10, 0, 13, 1, 9.0f, 0), SunPosition(10, 0, 12, 1, 9.0f, 0));
  EXPECT_EQ(SunPosition(10, 0, 0, 5, 9.0f, 0), SunPosition(10, 0, 1, 5, 9.0f, 0));
}

TEST(SunPosition, ElevationsWhereTheSunIs) {
  // Noon at the equator near the March equinox: nearly overhead; the June solstice at 51.5 N: about 62.
  EXPECT_NEAR(SunPosition(0, 0, 3, 21, 12, 0), 89.4, 1.0);
  EXPECT_NEAR(SunPosition(51.5, 0, 6, 21, 12, 0), 90 - 51.5 + 23.45, 1.0);
  EXPECT_NEAR(SunPosition(51.5, 0, 12, 21, 12, 0), 90 - 51.5 - 23.45, 1.0);
  EXPECT_NEAR(SunPosition(51.5, 0, 12, 21, 0, 0), -90 + 51.5 - 23.45, 1.0);  // midnight
  // Six hours after noon at the equinox the sun is on the horizon, 180 degrees east or west alike.
  EXPECT_NEAR(SunPosition(45, 90, 3, 21, 0, 0), 0.0, 1.0);
  const float e = SunPosition(33.3f, 44.4f, 7, 7, 7.7f, 0);
  EXPECT_EQ(e, std::floor(e * 1000 + 0.5f) / 1000);  // rounded to 0.001
}

TEST(SunPhase, Thresholds) {
  const struct {
    float elevation;
    double local;
    int phase;
  } cases[] = {
      {8.6f, 8, 0},   {8.4f, 8, 1},   {0.5f, 8, 1},   {0.3f, 8, 2},  {-2.5f, 8, 3},
      {-5.5f, 8, 4},  {-6.5f, 8, 5},  {3.6f, 15, 0},  {3.4f, 15, 1}, {0.9f, 15, 2},
      {-5.5f, 15, 3}, {-6.5f, 15, 4}, {-9.5f, 15, 5}, {60, 12, 0},   {-60, 0, 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SunPhase(c.elevation, c.local), c.phase) << c.elevation << " at " << c.local;
}

class WorkerCycleTest : public testing::ModuleSession {
 protected:
  WorkerCycleTest() : ModuleSession(false) {}
  void SetUp() override {
    ModuleSession::SetUp();
    RegisterNamedVars();
  }
  void SetData(int i, double v) { state().aircraftData->Set(i, v); }
};

TEST_F(WorkerCycleTest, SunPhaseFollowsADayAndNight) {
  // A day at 45 N on the Greenwich meridian in June, local time equal to universal time.
  SetData(AD_PLANE_LATITUDE, 45);
  SetData(AD_PLANE_LONGITUDE, 0);
  SetData(AD_LOCAL_MONTH_OF_YEAR, 6);
  SetData(AD_LOCAL_DAY_OF_MONTH, 21);
  int previous = -1;
  std::vector<int> phases;
  for (double hour = 0; hour < 24; hour += 0.25) {
    SetData(AD_ZULU_TIME_HOURS, hour);
    SetData(AD_LOCAL_TIME, hour);
    WorkerCycle();
    const int phase = static_cast<int>(store().GetLVar("TS_Sun_Phase"));
    EXPECT_EQ(phase, Var(LV_TS_Sun_Phase).value);
    if (hour > 0 && hour < 12) {
      EXPECT_LE(phase, previous) << "morning brightens at " << hour;
    } else if (hour > 12.25) {
      EXPECT_GE(phase, previous) << "evening darkens at " << hour;
    }
    previous = phase;
    phases.push_back(phase);
  }
  EXPECT_EQ(phases.front(), 5);  // midnight
  EXPECT_EQ(phases[12 * 4], 0);  // noon
  EXPECT_EQ(phases.back(), 5);
  for (int p = 0; p <= 5; ++p) EXPECT_NE(std::find(phases.begin(), phases.end(), p), phases.end()) << p;
}

TEST_F(WorkerCycleTest, DoorAndStatusTimersAndFuelUsedCopy) {
  SetData(AD_ABSOLUTE_TIME, 100);
  store().SetLVar("LowECAM_Page", 13);
  WorkerCycle();  // first reads: the cache still holds 0
  PollNamedVars();
  WorkerCycle();
  const VarBlock& vb = *state().varBlock;
  EXPECT_EQ(vb.DoorOpenTime, 0);
  EXPECT_EQ(vb.StatusOffTime, 100);  // from the first cycle, before the page was polled
  SetData(AD_ABSOLUTE_TIME, 200);
  SetData(AD_EXIT_OPEN_2, 40);
  state().computedValues->FuelUsedEng1 = 123;
  WorkerCycle();
  EXPECT_EQ(vb.DoorOpenTime, 200);
  EXPECT_EQ(vb.StatusOffTime, 100);
  EXPECT_EQ(Var(LV_Fuel_used_Eng1_calc).value, 123);
  EXPECT_EQ(store().GetLVar("Fuel_used_Eng1_calc"), 0);  // the cache only
  SetData(AD_EXIT_OPEN_2, 0);
  store().SetLVar("TS_Cabindoor4", 1);
  PollNamedVars();
  SetData(AD_ABSOLUTE_TIME, 300);
  WorkerCycle();
  EXPECT_EQ(vb.DoorOpenTime, 300);
}

}  // namespace
}  // namespace monitordeck
