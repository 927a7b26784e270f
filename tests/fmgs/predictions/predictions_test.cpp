// Whole-plan predictions: the reference profile, the present-position profile, the per-waypoint predictions
// and the pseudo waypoints of a plan flown from the origin.
#include <cmath>

#include "fmgs/path/path_geometry.h"
#include "fmgs/predictions/perf_model.h"
#include "pred_fixture.h"

namespace pred_test {
namespace {

class Predictions : public PredFixture {
 protected:
  // A plan ready for predictions with the gauges' T/C and T/D distances.
  void Ready(int legs, double nm, double tocFromAircraft, double todToDest) {
    MakePlan(legs, nm);
    EnterPerf();
    store().SetLVar("TS_AP_DIST2TOC", tocFromAircraft);
    store().SetLVar("MCDU_TOD2DEST_DIST", todToDest);
  }
  // Two passes: the reference rebuild and the prediction that follows; then once more with the T/D known,
  // as a plan edit would rebuild it.
  void Predict() {
    Pass();
    Pass(0.1);
    plan()->profileBuilt = 0;
    Pass();
    Pass(0.1);
  }
  int IndexOfPseudo(int type) {
    for (int i = 0; i < plan()->WptCount(); ++i)
      if (plan()->WptAt(i)->pseudoType == type) return i;
    return -1;
  }
};

TEST_F(Predictions, WholePlanIsSane) {
  Ready(20, 600, 130, 110);
  Predict();
  ASSERT_TRUE(plan()->perfReady);
  ASSERT_TRUE(plan()->predicted);
  const cList<cProfilePoint>& prof = plan()->profile;
  ASSERT_GT(prof.Count(), 10);
  const double toc = ProfileDistOfKind(3, plan());
  const double tod = ProfileDistOfKind(4, plan());
  EXPECT_NEAR(toc, plan()->distToDest - 130, 1e-9);
  EXPECT_NEAR(tod, 110, 1e-9);
  EXPECT_GT(toc, tod);
  for (int i = 1; i < prof.Count(); ++i) {
    const cProfilePoint& a = *prof.At(i - 1);
    const cProfilePoint& b = *prof.At(i);
    SCOPED_TRACE(i);
    EXPECT_LE(b.dist, a.dist);
    EXPECT_LE(b.fob, a.fob);
    EXPECT_GE(b.time, a.time);
    EXPECT_TRUE(std::isfinite(b.cas) && std::isfinite(b.mass) && std::isfinite(b.fpa));
  }
  EXPECT_NEAR(prof.Last()->dist, 0.0, 1e-6);
  EXPECT_LE(prof.Last()->alt, 50);
  // The reference profile ends at the destination, 50 ft above it, with its DECEL point.
  ASSERT_GT(plan()->refProfile.Count(), 3);
  EXPECT_EQ(plan()->refProfile.Last()->alt, 50);
  bool decel = false;
  for (const cProfilePoint& p : plan()->refProfile) decel |= p.kind == 6;
  EXPECT_TRUE(decel);

  // Pseudo waypoints in flight order, and predictions at every waypoint.
  const int ic = IndexOfPseudo(3), id = IndexOfPseudo(4), ie = IndexOfPseudo(6);
  ASSERT_GT(ic, 0);
  ASSERT_GT(id, ic);
  ASSERT_GT(ie, id);
  double lastFuel = 1e9, lastTime = -1;
  for (int i = 1; i < plan()->WptCount(); ++i) {
    const cFPWaypoint* w = plan()->WptAt(i);
    if (w->legType == 0 && !w->IsPseudo()) continue;
    SCOPED_TRACE(w->ident);
    EXPECT_TRUE(std::isfinite(w->predAlt) && std::isfinite(w->predSpeed) && std::isfinite(w->predMach));
    if (w->IsPseudo()) continue;
    EXPECT_LE(w->predFuel, lastFuel);
    EXPECT_GE(w->predTime, lastTime);
    lastFuel = w->predFuel;
    lastTime = w->predTime;
  }
  EXPECT_GT(plan()->WptAt(1)->predAlt, 0.0);
  // The T/C waypoint lies within one leg of the gauge's top of climb.
  const cFPWaypoint* tcw = plan()->WptAt(ic);
  EXPECT_NEAR(tcw->distToGo, toc, 1e-9);
  EXPECT_EQ(tcw->predAlt, 35000);
  EXPECT_STREQ(tcw->ident, "(T/C)");
}

// The first rebuild comes before any T/D is known: the reference descent stops after one idle step, its front
// point still the DECEL point, which must stay the DECEL point (marked T/D, the approach phase never began).
TEST_F(Predictions, DecelPointIsNeverMarkedAsTopOfDescent) {
  Ready(5, 300, 100, 110);
  ASSERT_EQ(ctx_->todDist, 999999.0);
  Pass();
  ASSERT_GT(plan()->refProfile.Count(), 1);
  int decels = 0, tods = 0;
  for (const cProfilePoint& p : plan()->refProfile) {
    decels += p.kind == 6;
    tods += p.kind == 4;
  }
  EXPECT_EQ(decels, 1);
  EXPECT_EQ(tods, 0);
  EXPECT_EQ(plan()->refProfile.At(0)->kind, 6);
}

TEST_F(Predictions, DisabledWithoutCostIndex) {
  MakePlan(5, 200);
  EnterPerf();
  perf()->costIndex.Clear();
  Pass();
  Pass();
  EXPECT_FALSE(plan()->perfReady);
  EXPECT_EQ(plan()->profile.Count(), 0);
  EXPECT_EQ(plan()->refProfile.Count(), 0);
  // The managed speeds are the green-dot estimate: 70 t gives 230 kt.
  EXPECT_EQ(perf()->mngClbSpeed.value, 230);
}

TEST_F(Predictions, TimerGatesAndPredictionCadence) {
  Ready(5, 300, 100, 90);
  Pass();  // reference rebuild: the timer is set to predict within a pass
  EXPECT_TRUE(plan()->profileBuilt);
  EXPECT_NEAR(ctx_->predTimer, 19.945, 1e-9);
  Pass(0.1);  // beyond 20 s
  EXPECT_TRUE(plan()->predicted);
  EXPECT_NEAR(ctx_->predTimer, 0.0, 1e-9);
  // The next prediction waits for 20 s of simulated time.
  const int before = plan()->profile.Count();
  plan()->profile.Clear();
  for (int i = 0; i < 399; ++i) Pass(0.05);
  EXPECT_EQ(plan()->profile.Count(), 0);
  Pass(0.1);
  EXPECT_EQ(plan()->profile.Count(), before);
}

TEST_F(Predictions, NoNaNWithBrokenInputs) {
  Ready(5, 300, 100, 90);
  store().SetLVar("MCDU_TOD2DEST_DIST", NAN);
  store().SetLVar("MCDU_Decel2Dest_Dist", NAN);
  hub_->aircraft.cas = NAN;
  for (int i = 0; i < 5; ++i) Pass(5.0);
  EXPECT_TRUE(std::isfinite(ctx_->decelDist));
  EXPECT_TRUE(std::isfinite(hub_->managed.speed));
  for (const cFPWaypoint* w : plan()->wpts) {
    EXPECT_TRUE(std::isfinite(w->predSpeed)) << w->ident;
    EXPECT_TRUE(std::isfinite(w->predFuel)) << w->ident;
  }
}

// In a hold the aircraft reaches its fix by what is left of the racetrack: from the far turn, half a circle
// and the inbound leg, where the straight line to the fix is half as long; counted from the present second.
TEST_F(Predictions, InAHoldTheFixIsAsFarAsTheRacetrackLeftToFly) {
  Ready(4, 300, 100, 60);
  Pass();
  Pass(0.1);
  perf()->flightPhase = ctx_->flightPhase = 3;
  ctx_->state.cas = 250.0;
  ctx_->state.pressureAlt = 15000.0;
  cFPWaypoint* hold = plan()->WptAt(1)->pseudoType ? plan()->WptAt(2) : plan()->WptAt(1);
  ASSERT_STREQ(hold->ident, "W1");
  hold->legType = kLegHF;
  hold->segs.Clear();
  guidance::HoldRacetrack(&hold->segs, hold->fix, 90.0, 4.6, 4.0, 1);
  hold->interceptCount = 2;
  const cLatLon here = hold->segs.At(2)->start;
  world_.SetPosition(here);
  const double left = hold->segs.At(2)->length + hold->segs.At(3)->length;
  ASSERT_GT(left, 1.5 * GreatCircleDistance(here, hold->fix));

  // The clock at 10:29:40.7: the times count from its second, not from its minute.
  store().SetToken(6, 10.0);
  store().SetToken(7, 29.0);
  store().SetToken(5, 40.7);
  // The first prediction in cruise takes out the climb's pseudo waypoints before the hold.
  for (int i = 0; i < 2; ++i) {
    plan()->profile.Clear();
    PrPredict(ctx_, plan());
  }
  ASSERT_GT(plan()->profile.Count(), 2);
  const cProfilePoint& pp = *plan()->profile.At(0);
  EXPECT_EQ(pp.time, 10 * 3600 + 29 * 60 + 40);
  EXPECT_NEAR(pp.dist - hold->distToGo, left, 0.05);
  // Not sooner than the racetrack flown at 500 kt, faster than any speed of this cruise.
  EXPECT_GT(hold->predTime - pp.time, left / 500.0 * 3600.0);
}

// A prediction that moves the times by half a minute goes into the export though no waypoint came or went;
// one that moves nothing leaves it be.
TEST_F(Predictions, PredictionsThatMoveTheTimesAreExported) {
  Ready(4, 300, 100, 60);
  int writes = 0;
  hub_->hooks.writeFplData = [&writes](cFMGC_Data&, cFlightPlan*) { ++writes; };
  Pass();
  Pass(0.1);
  ASSERT_TRUE(plan()->predicted);
  // In cruise, where the T/C is behind and the T/D where the gauge puts it: only the times move.
  perf()->flightPhase = ctx_->flightPhase = 3;
  for (int i = 0; i < 500; ++i) Pass(0.05);
  ASSERT_EQ(ctx_->flightPhase, 3);
  int before = writes;
  Pass(20.1);
  EXPECT_EQ(writes, before);
  // 5 NM further: the fixes a minute closer.
  world_.SetPosition(guidance::Move(plan()->WptAt(0)->fix, 90.0, 5.0));
  Pass(20.1);
  EXPECT_GT(writes, before);
}

// On the takeoff roll the takeoff to the acceleration altitude is predicted, just after the liftoff the climb
// from where the aircraft is: the fuel left at the destination carries on across the liftoff.
TEST_F(Predictions, DestinationFuelCarriesOnAcrossTheLiftoff) {
  Ready(10, 300, 100, 90);
  store().SetToken(406, 1);
  store().SetToken(445, 1);
  store().SetToken(791, 9800 * 2.20462262 + 0.5);
  Pass();
  Pass(0.1);
  ASSERT_EQ(perf()->fob.value, 9800);
  auto predict = [&](int phase, double cas, double altFt, double rolledNm) {
    perf()->flightPhase = ctx_->flightPhase = phase;
    ctx_->state.cas = cas;
    ctx_->state.pressureAlt = altFt;
    world_.SetPosition(guidance::Move(plan()->WptAt(0)->fix, 90.0, rolledNm));
    plan()->profile.Clear();
    PrPredict(ctx_, plan());
    return perf()->destEfob;
  };
  const double rolling = predict(1, 140.0, 0.0, 0.5);
  const double airborne = predict(2, 155.0, 30.0, 0.8);
  EXPECT_NEAR(airborne, rolling, 50.0);  // the rest of the roll is burnt in between
}

// The origin's line: before the takeoff the fuel and weight the takeoff begins with and the time the times
// count from; from the takeoff on, the takeoff's time of day.
TEST_F(Predictions, OriginLineHoldsTheTakeoff) {
  Ready(10, 300, 100, 90);
  Pass();
  Pass(0.1);
  const cFPWaypoint* origin = plan()->WptAt(0);
  ASSERT_EQ(origin->role, kRoleOrigin);
  EXPECT_EQ(origin->predFuel, 10000 - 200);
  EXPECT_EQ(origin->predGw, perf()->tow.value);
  EXPECT_EQ(origin->predSpeed, 150);
  EXPECT_TRUE(origin->timeValid);
  EXPECT_EQ(origin->predTime, 0.0);
  store().SetToken(6, 10.0);
  store().SetToken(7, 29.0);
  store().SetToken(5, 40.7);
  perf()->flightPhase = ctx_->flightPhase = 1;
  plan()->profile.Clear();
  PrPredict(ctx_, plan());
  EXPECT_EQ(origin->predTime, 10 * 3600 + 29 * 60 + 40);
  EXPECT_EQ(origin->predFuel, 10000 - 200);
}

TEST_F(Predictions, ConstraintListsAndImportedPredictions) {
  MakePlan(4, 200);
  cFPWaypoint* w2 = plan()->WptAt(2);
  w2->altCstrType = 3;
  w2->altCstr1.value = 12000;
  w2->altCstr1.set = 1;
  w2->vertSegment = 2;
  w2->spdCstr.value = 250;
  w2->spdCstr.set = 1;
  BuildCstrLists(plan());
  ASSERT_EQ(plan()->altCstrs.Count(), 1);
  EXPECT_EQ(plan()->altCstrs.At(0)->value, 12000);
  EXPECT_EQ(plan()->altCstrs.At(0)->wptIndex, 2);
  EXPECT_EQ(plan()->spdCstrs.Count(), 1);

  ctx_->cstrPredictions->Add({w2->id, 280, 99999});
  EXPECT_TRUE(PredJC(ctx_, w2));
  EXPECT_EQ(w2->altCstrType, 0);
  EXPECT_EQ(w2->predAlt, 0);
  EXPECT_EQ(w2->predSpeed, 280);
  folders_.Log();
  EXPECT_FALSE(PredJC(ctx_, plan()->WptAt(3)));
  EXPECT_EQ(folders_.Log("PredJC failed").size(), 1u);
}

}  // namespace
}  // namespace pred_test
