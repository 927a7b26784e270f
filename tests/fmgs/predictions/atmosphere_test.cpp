// The predictions' atmosphere and speed conversions against the standard atmosphere and the pitot relations
// computed here independently, and the worked numbers of the schedules and the drag model.
#include "fmgs/predictions/atmosphere.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/predictions/speed_schedule.h"

namespace {

// US Standard Atmosphere 1976 below 11 km, with its own constants.
constexpr double kR = 287.05287, kG0 = 9.80665, kT0 = 288.15, kP0 = 101325.0, kL = 0.0065;
double StdTemp(double h) { return kT0 - kL * std::min(h, 11000.0); }
double StdPressure(double h) { return kP0 * std::pow(StdTemp(h) / kT0, kG0 / (kR * kL)); }
double StdDensity(double h) { return StdPressure(h) / (kR * StdTemp(h)); }
// Subsonic pitot relations: CAS to TAS at a height (kt).
double StdCasToTas(double cas, double h) {
  const double a0 = std::sqrt(1.4 * kR * kT0);
  const double v = cas * 0.514444;
  const double qc = kP0 * (std::pow(1.0 + 0.2 * (v / a0) * (v / a0), 3.5) - 1.0);
  const double m = std::sqrt(5.0 * (std::pow(qc / StdPressure(h) + 1.0, 2.0 / 7.0) - 1.0));
  return m * std::sqrt(1.4 * kR * StdTemp(h)) / 0.514444;
}

class Atmosphere : public ::testing::Test {
 protected:
  Atmosphere() : ctx(nullptr) { ctx.ResetISA(nullptr); }
  cPerfContext ctx;
};

TEST_F(Atmosphere, FreshContextState) {
  cPerfContext fresh(nullptr);
  EXPECT_EQ(fresh.todDist, 999999.0);
  EXPECT_EQ(fresh.isaDeviation, -1.0);
  EXPECT_EQ(fresh.rhoSeaLevel, -1.0);
  EXPECT_EQ(fresh.flightPhase, 0);
  EXPECT_EQ(fresh.profilePoints->Count(), 0);
  EXPECT_EQ(fresh.ciSystem, 1);
}

TEST_F(Atmosphere, TroposphereMatchesStandardAtmosphere) {
  for (double h = 0.0; h <= 11000.0; h += 500.0) {
    SCOPED_TRACE(h);
    EXPECT_NEAR(IsaTemperature(&ctx, h), StdTemp(h), StdTemp(h) * 5e-4);
    EXPECT_NEAR(AirDensity(&ctx, h), StdDensity(h), StdDensity(h) * 1e-3);
    EXPECT_NEAR(PressureRatio(&ctx, h), StdPressure(h) / kP0, StdPressure(h) / kP0 * 1e-3);
  }
  // Published table values.
  EXPECT_NEAR(AirDensity(&ctx, 5000.0), 0.73643, 0.001);
  EXPECT_NEAR(PressureRatio(&ctx, 11000.0) * kP0, 22632.1, 25.0);
}

TEST_F(Atmosphere, TropopauseRuleIsPinned) {
  // The linear law goes on above 11 km because the limit is compared in feet against metres.
  EXPECT_EQ(TropopauseLimit(&ctx), 36089);
  const struct {
    double h, temp;
  } rows[] = {{0, 288.15}, {11000, 216.65}, {12000, 210.15}, {13000, 203.65}, {15000, 190.65}};
  for (const auto& r : rows) EXPECT_NEAR(IsaTemperature(&ctx, r.h), r.temp, 1e-9) << r.h;
  EXPECT_LT(IsaTemperature(&ctx, 11000.0), kTropopauseTemp);  // 216.64999999999998
  EXPECT_EQ(IsaTemperature(&ctx, 36089.0), kTropopauseTemp);
  EXPECT_NEAR(AirDensity(&ctx, 0.0), 1.22505, 1e-5);
  EXPECT_DOUBLE_EQ(PressureRatio(&ctx, 0.0), 1.0);
  // Above the limit the stratosphere density law takes over.
  EXPECT_NEAR(AirDensity(&ctx, 36089.0), 0.36392 * std::pow((37000.0 - 36089.0) / (36089.0 + 15000.0), 2),
              1e-12);
}

TEST_F(Atmosphere, SpeedConversionsMatchPitotRelations) {
  for (double cas = 150.0; cas <= 350.0; cas += 25.0)
    for (double h = 0.0; h <= 10000.0; h += 1000.0) {
      const double tas = CasToTas(&ctx, cas, h);
      EXPECT_NEAR(tas, StdCasToTas(cas, h), tas * 1e-3) << cas << " " << h;
      EXPECT_NEAR(TasToCas(&ctx, tas, h), cas, 1e-9);
    }
  EXPECT_NEAR(CasToTas(&ctx, 250.0, 0.0), 250.0, 1e-9);
  EXPECT_NEAR(CasToTas(&ctx, 250.0, 3048.0), 288.697, 0.01);
}

TEST_F(Atmosphere, EnergyShareAndMachFit) {
  // BADA's constant-CAS energy share below the tropopause.
  for (double m = 0.3; m <= 0.85; m += 0.05) {
    const double h = 6000.0;
    const double a = std::sqrt(401.856 * IsaTemperature(&ctx, h)) / 0.5151;
    const double b = 1.0 + 0.2 * m * m;
    const double ref = 1.0 / (1.0 + 1.4 * 287.05287 * -0.0065 / (2 * 9.80665) * m * m +
                              std::pow(b, -2.5) * (std::pow(b, 3.5) - 1.0));
    EXPECT_NEAR(EnergyShareFactor(&ctx, m * a, h), ref, ref * 1e-3) << m;
  }
  // The Mach fit against the standard speed of sound: within 1.5 % (0.7718 against 0.7807 at FL350).
  EXPECT_NEAR(TasToMach(450.0, 35000.0), 0.7718, 0.0005);
  EXPECT_NEAR(TasToMach(450.0, 35000.0), 0.7807, 0.7807 * 0.015);
}

TEST_F(Atmosphere, IsaFromTemperatureAndCrossover) {
  ctx.SetISAFromTemp(-56.5, 36089.0);
  EXPECT_NEAR(ctx.isaDeviation, -0.0005, 0.0002);
  ctx.ResetISA(nullptr);
  EXPECT_EQ(CrossoverAltitude(&ctx, 300, 0.78), 29414);
  EXPECT_EQ(CrossoverAltitude(&ctx, 320, 0.78), 26157);
  // An independent solve on the 1976 atmosphere gives 29 314 ft.
  EXPECT_NEAR(CrossoverAltitude(&ctx, 300, 0.78), 29314, 150);
  EXPECT_EQ(CrossoverAltitude(&ctx, 300, 0.0), 0);  // no Mach: no crossover rather than a wild integer
}

TEST(Schedules, WorkedNumbers) {
  EXPECT_EQ(StallSpeed(5, 64000), 108);
  EXPECT_EQ(Vls(5, 64000), 133);
  EXPECT_EQ(ApproachSpeedPred(false, 64000), 138);
  EXPECT_EQ(Vls(6, 64000), 0);
  EXPECT_EQ(CiBandSpeed(true, 50, 60000), 309);
  EXPECT_EQ(CiBandSpeed(true, 95, 0), 340);
  EXPECT_NEAR(EconMach(30, 62500), 0.779, 1e-9);
  EXPECT_NEAR(EconMach(80, 70000), 0.7965, 1e-9);
  EXPECT_DOUBLE_EQ(EconMach(0, 80000), EconMach(0, 75000));
  EXPECT_DOUBLE_EQ(EconMach(0, 50000), 0.73);
  EXPECT_EQ(GreenDotEstimate(64000), 218);
  cPerfContext ctx(nullptr);
  ctx.ciSystem = 0;
  EXPECT_EQ(EconDescentCas(&ctx, 20, 60000, 35000), 340);  // 391.7 clamped
  ctx.ciSystem = 1;
  EXPECT_EQ(EconDescentCas(&ctx, 0, 50000, 30000), 220);
}

TEST(DragModel, WorkedNumbers) {
  cPerfContext ctx(nullptr);
  ctx.ResetISA(nullptr);
  EXPECT_NEAR(DragCoefficient(&ctx, 64000, 250, 0, 1), 0.035 * 0.5042 * 0.5042 + 0.025, 2e-4);
  EXPECT_NEAR(Drag(&ctx, 64000, 250, 0, 1), 42200, 200);
  EXPECT_EQ(ClimbThrust(0), 127500);
  EXPECT_NEAR(ClimbThrust(35000), 51870, 5);
  EXPECT_EQ(IdleThrustFactor(3000), 0.1);
  EXPECT_EQ(IdleThrustFactor(3000.1), 0.0);
  double a[3], b[3];
  CruiseFuel(&ctx, a, 280, 35000, 64000, 0, 24.9);
  EXPECT_NEAR(a[0], Drag(&ctx, 64000, CasToTas(&ctx, 280, 35000 * 0.3048), 35000 * 0.3048, 1) * 1.4e-5 * a[2],
              1e-6);
  CruiseFuel(&ctx, a, 280, 35000, 64000, 0, 29.9);
  CruiseFuel(&ctx, b, 280, 35000, 64000, 0, 25.0);
  EXPECT_DOUBLE_EQ(a[0], b[0]);  // the last 4.9 NM are not counted
}

TEST(ProfileLookups, InterpolationAndRounding) {
  cProfilePoint a, b;
  a.dist = 10;
  a.fob = 1000;
  b.dist = 0;
  b.fob = 500;
  EXPECT_EQ(FuelPred(a, b, 5), 760);
  EXPECT_EQ(FuelPred(a, a, 5), 1000);
  a.alt = 10000;
  b.alt = 0;
  a.cas = 300;
  b.cas = 200;
  EXPECT_EQ(InterpProfileAlt(a, b, 2.5), 2500);
  EXPECT_EQ(InterpProfileAlt(a, b, 2.504), 2500);
  EXPECT_EQ(InterpProfileCas(a, b, 5), 250);
  EXPECT_EQ(InterpProfileCas(a, a, 5), 300);
  // Further from the destination on a -3 degree path flown backward: higher.
  EXPECT_NEAR(AltAlongPath(0, 50, 10, 3.0), 50 + std::tan(3.0 * M_PI / 180) * 10 * 6076.11549, 1e-9);
}

TEST(Integers, SaturateAndNeverNaN) {
  EXPECT_EQ(TruncInt(NAN), 0);
  EXPECT_EQ(TruncInt(1e300), INT32_MAX);
  EXPECT_EQ(TruncInt(-1e300), INT32_MIN);
  EXPECT_EQ(TruncInt(-2.7), -2);
  EXPECT_EQ(RoundInt(2.5), 3);
  EXPECT_EQ(RoundInt(-2.5), -2);
}

}  // namespace
