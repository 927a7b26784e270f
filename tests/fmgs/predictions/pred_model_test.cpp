// The point-mass step and the climb integration built on it.
#include <gtest/gtest.h>

#include <cmath>

#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/perf_model.h"

namespace {

class PredModel : public ::testing::Test {
 protected:
  PredModel() : ctx(nullptr) { ctx.ResetISA(nullptr); }
  cProfilePoint At(int alt, double cas, double mass = 64000, double gs = 0) {
    cProfilePoint p;
    p.alt = alt;
    p.cas = cas;
    p.mass = mass;
    p.fob = 10000;
    p.gs = static_cast<int32_t>(gs);
    p.dist = 100;
    return p;
  }
  cPerfContext ctx;
};

TEST_F(PredModel, SteadyStepFliesFortyFiveSeconds) {
  const cProfilePoint cur = At(20000, 280, 64000, 400);
  cProfilePoint next;
  PredStep(&ctx, cur, &next, 280, 20000, 1000, kNoConstraintAlt, kNoFpa);
  EXPECT_EQ(next.stepTime, 45);
  EXPECT_EQ(next.alt, 20000);
  EXPECT_EQ(next.cas, 280);
  const double h = 20000 * 0.3048;
  const double drag = std::trunc(Drag(&ctx, 64000, CasToTas(&ctx, 280, h), h, 1));
  EXPECT_NEAR(cur.mass - next.mass, drag * 1.4e-5 * 45, 1e-9);
  EXPECT_NEAR(next.dist, 100 - 400 * 45 / 3600.0, 1e-9);
  EXPECT_EQ(next.fob, cur.fob - next.stepFuel);
}

TEST_F(PredModel, IdleDescentAndDeadBands) {
  cProfilePoint next;
  // Below 3000 m: 10 % of the climb thrust, descending.
  PredStep(&ctx, At(8000, 250), &next, 250, 5000, 1000, kNoConstraintAlt, kNoFpa);
  EXPECT_EQ(next.thrust, std::trunc(std::trunc(ClimbThrust(8000)) * 0.1));
  EXPECT_LT(next.alt, 8000);
  EXPECT_LT(next.fpa, 0.0);
  // Above 3000 m no thrust at all.
  PredStep(&ctx, At(20000, 280), &next, 280, 10000, 1000, kNoConstraintAlt, kNoFpa);
  EXPECT_EQ(next.thrust, 0);
  // Within 3 m and 0.5 kt: a steady step.
  PredStep(&ctx, At(20000, 280), &next, 280.3, 20009, 1000, kNoConstraintAlt, kNoFpa);
  EXPECT_EQ(next.stepTime, 45);
  EXPECT_EQ(next.alt, 20000);
}

TEST_F(PredModel, ConstraintAndDistanceCaps) {
  cProfilePoint next;
  PredStep(&ctx, At(10000, 250, 60000), &next, 250, 30000, 1000, 10300, kNoFpa);
  EXPECT_NEAR(next.alt, 10300, 1);
  // A distance cap shorter than 45 s of flight.
  PredStep(&ctx, At(20000, 280, 64000, 400), &next, 280, 20000, 2.0, kNoConstraintAlt, kNoFpa);
  EXPECT_NEAR(next.dist, 98.0, 1e-9);
}

TEST_F(PredModel, PrescribedAngle) {
  cProfilePoint next;
  PredStep(&ctx, At(5000, 220, 60000, 250), &next, 220, 3000, 1000, kNoConstraintAlt, -3.0);
  EXPECT_EQ(next.fpaMode, 1);
  EXPECT_NEAR(next.fpa, -3.0, 0.01);
}

// The step's results to the last bit for each kind of step, so that a faster step is the same step: an
// accelerating climb, a steady step, idle descents below and above 3000 m, a prescribed angle, and a climb
// to a constraint above the tropopause on a hot day.
TEST_F(PredModel, StepResultsArePinned) {
  const struct {
    double dev;
    int alt;
    double cas, targetCas;
    int targetAlt;
    double cstr, fpa;
    int nextAlt, nextCas, nextTas, stepTime, stepFuel;
    double dist, mass, fpaOut;
  } kRows[] = {
      {0, 12000, 290, 300, 30000, kNoConstraintAlt, kNoFpa, 12151, 300, 356, 10, 15, 0x1.f2ddc5d0e92b3p+8,
       0x1.f3e2ae5c3d373p+15, 0x1.75dd436401a28p+0},
      {0, 20000, 280, 280, 20000, kNoConstraintAlt, kNoFpa, 20000, 280, 0, 45, 29, 0x1.efp+8,
       0x1.f3c568f5c28f6p+15, 0x0p+0},
      {0, 8000, 250, 250, 5000, kNoConstraintAlt, kNoFpa, 7050, 250, 276, 45, 15, 0x1.efp+8,
       0x1.f3e2faefb2aaep+15, -0x1.472ba03f7b962p+1},
      {0, 24000, 300, 280, 10000, kNoConstraintAlt, kNoFpa, 19627, 360, 473, 45, 8, 0x1.efp+8,
       0x1.f3f0f851eb852p+15, -0x1.edc8a21907357p+2},
      {0, 5000, 220, 220, 3000, kNoConstraintAlt, -3.0, 4059, 226, 239, 45, 5, 0x1.efp+8,
       0x1.f3f6507b352a8p+15, -0x1.8p+1},
      {12, 37000, 260, 260, 39000, 37500, kNoFpa, 37236, 260, 449, 45, 30, 0x1.efp+8, 0x1.f3c472d8c2a45p+15,
       0x1.96d03a662b278p-2},
  };
  for (const auto& r : kRows) {
    ctx.isaDeviation = r.dev;
    cProfilePoint cur = At(r.alt, r.cas, 64000, 400);
    cur.dist = 500;
    cProfilePoint next;
    PredStep(&ctx, cur, &next, r.targetCas, r.targetAlt, 1000, r.cstr, r.fpa);
    SCOPED_TRACE(r.alt);
    EXPECT_EQ(next.alt, r.nextAlt);
    EXPECT_EQ(next.cas, r.nextCas);
    EXPECT_EQ(next.tas, r.nextTas);
    EXPECT_EQ(next.stepTime, r.stepTime);
    EXPECT_EQ(next.stepFuel, r.stepFuel);
    EXPECT_EQ(next.dist, r.dist);
    EXPECT_EQ(next.mass, r.mass);
    EXPECT_EQ(next.fpa, r.fpaOut);
  }
}

TEST_F(PredModel, ClimbToAltitudeIsPlausible) {
  double out[3];
  PredClimbToAlt(&ctx, out, 290, 30000, 10000, 64000);
  EXPECT_GT(out[0], 0.0);
  EXPECT_GT(out[1], 0.0);
  EXPECT_GT(out[2], 8 * 60.0);
  EXPECT_LT(out[2], 20 * 60.0);
  // Idle descent at constant CAS.
  PredClimbToAlt(&ctx, out, 290, 10000, 30000, 64000);
  EXPECT_GT(out[1], 30.0);
  EXPECT_LT(out[1], 150.0);
  // Within 50 ft of the target still takes one step.
  PredClimbToAlt(&ctx, out, 290, 10020, 10000, 64000);
  EXPECT_GT(out[0], 0.0);  // the fuel of that step
}

TEST_F(PredModel, ClimbPerformanceIsExcessPower) {
  // Above the tropopause test the share is 1: ROC = (T - D) V / W.
  cClimbPerf c;
  const double alt = 37000, cas = 250, mass = 60000, thrust = 60000;
  PredClimbPerf(&ctx, &c, 0, mass, cas, alt, thrust, 0, 1.0);
  const double h = alt * 0.3048;
  const double tas = CasToTas(&ctx, cas, h);
  const double rocMs = (thrust - Drag(&ctx, mass, tas, h, 1)) * tas * 0.514444444 / (mass * 9.80655);
  EXPECT_NEAR(c.rocFt, rocMs / 0.3048, 1e-3);
  EXPECT_NEAR(c.rocShareFt, c.rocFt, 1e-9);
  EXPECT_NEAR(c.accelShare, 0.0, 1e-9);
}

}  // namespace
