// The fuel figures the predictions make for INIT B and FUEL PRED: the trip from this pass's destination
// fuel, the landing weight, the reserves from their percentage or time, the alternate leg and its arrival,
// the extra fuel and the minimum fuel at the destination; and what a pilot's entry keeps.
#include <cmath>

#include "fmgs/core/nav_math.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/fuel_planning.h"
#include "pred_fixture.h"

namespace pred_test {
namespace {

class FuelPlanning : public PredFixture {
 protected:
  // 300 NM eastward at 45 N, ZFW 60 t, block 10 t (TOW 69.8 t), FL350, with an alternate 90 NM on.
  FuelPlanning() {
    MakePlan(10, 300);
    EnterPerf();
    store().SetLVar("TS_AP_DIST2TOC", 100);
    store().SetLVar("MCDU_TOD2DEST_DIST", 100);
    cFlightPlan* a = hub_->altnPlan();
    const cFPWaypoint* dest = plan()->DestinationWpt();
    a->ClearWpts();
    a->AddLegWpt("DEST", dest->fix, 1, kLegIF, kRoleOrigin, 0, 90.0);
    a->AddLegWpt("ALTN", cLatLon{dest->fix.lat, dest->fix.lon + 90.0 / 60.0 / std::cos(45.0 * M_PI / 180.0)}, 2,
                 kLegTF, kRoleDestination, 0, 90.0);
    a->origin->airportSet = a->destination->airportSet = 1;
  }
  // The reference rebuild and the first prediction after it.
  void FirstPrediction() {
    Pass();
    Pass(0.1);
    ASSERT_TRUE(plan()->predicted);
  }
};

TEST_F(FuelPlanning, HoldingFuelFlowWorkedByHand) {
  // 64 t at green dot (2 x 64 + 90 = 218 kt) 1500 ft above sea level, ISA: density 1.1722 kg/m3, TAS 222.9 kt
  // (114.8 m/s), dynamic pressure 7723 Pa; CL = 64000 x 9.81 / (7723 x 122.6) = 0.6631, CD = 0.035 CL^2 +
  // 0.025 = 0.04039, drag 38 240 N, at 1.4e-5 kg/(N s): 0.535 kg/s, 964 kg in 30 minutes.
  EXPECT_NEAR(HoldingFuelFlow(ctx_, 64000, 0.0), 0.535, 0.005);
  EXPECT_NEAR(HoldingFuelFlow(ctx_, 64000, 0.0) * 1800.0, 964.0, 10.0);
  // Heavier holds burn more.
  EXPECT_GT(HoldingFuelFlow(ctx_, 70000, 0.0), HoldingFuelFlow(ctx_, 64000, 0.0));
}

TEST_F(FuelPlanning, AlternateLegClimbsCruisesAndDescends) {
  double leg[2];
  // 90 NM: FL100 (the lowest level), about 20 minutes at 250 kt.
  PredAlternate(ctx_, leg, 90.0, 0.0, 0.0, 64000);
  EXPECT_GT(leg[0], 500.0);
  EXPECT_LT(leg[0], 1500.0);
  EXPECT_NEAR(leg[1], 90.0 / 280.0 * 3600.0, 300.0);  // 250 kt CAS is some 280 kt true on average
  // A longer leg costs more; a leg too short for any level still costs its climb and descent share.
  double longer[2];
  PredAlternate(ctx_, longer, 200.0, 0.0, 0.0, 64000);
  EXPECT_GT(longer[0], leg[0]);
  EXPECT_GT(longer[1], leg[1]);
  double shortLeg[2];
  PredAlternate(ctx_, shortLeg, 5.0, 0.0, 0.0, 64000);
  EXPECT_GT(shortLeg[0], 0.0);
  EXPECT_LT(shortLeg[0], leg[0]);
}

TEST_F(FuelPlanning, FiguresFromThePredictionsAtTheirDefaults) {
  FirstPrediction();
  const cPerfInitData* r = perf();
  const cFPWaypoint* dest = plan()->DestinationWpt();
  // The trip and its time come from this pass's destination prediction, on the first pass already.
  ASSERT_TRUE(r->tripFuel.set);
  EXPECT_EQ(r->tripFuel.value, TruncInt(10000 - dest->predFuel - 200));
  EXPECT_DOUBLE_EQ(r->destEfob, dest->predFuel);
  EXPECT_EQ(r->tripTime.value, TruncInt(dest->predTime));
  const int trip = r->tripFuel.value;
  EXPECT_GT(trip, 1500);
  EXPECT_LT(trip, 4000);
  // LW = TOW - trip; route reserve 5 % of the trip; FINAL 30 minutes of holding at the landing weight.
  EXPECT_EQ(r->tow.value, 69800);
  EXPECT_EQ(r->lw.value, 69800 - trip);
  EXPECT_EQ(r->rteRsvFuel.value, RoundToMultiple(20, 0.05 * trip));
  EXPECT_EQ(r->rteRsvFuel.computed, 1);
  const double flow = HoldingFuelFlow(ctx_, r->lw.value, 0.0);
  EXPECT_EQ(r->finalFuel.value, RoundToMultiple(20, flow * 1800));
  EXPECT_EQ(r->finalTime.value, 1800);
  // ALTN from the leg to the alternate at the landing weight; its arrival follows the destination's.
  double leg[2];
  PredAlternate(ctx_, leg, 90.0, 0.0, 0.0, r->lw.value);
  EXPECT_NEAR(r->altnFuel.value, leg[0], 30.0);
  EXPECT_NEAR(r->altnTime.value, leg[1], 60.0);
  const cFlightPlan* a = hub_->altnPlan();
  EXPECT_TRUE(a->predictedValid);
  EXPECT_DOUBLE_EQ(a->perf->destEfob, r->destEfob - r->altnFuel.value);
  EXPECT_DOUBLE_EQ(a->DestinationWpt()->predTime, dest->predTime + r->altnTime.value);
  // MIN DEST FOB = ALTN + FINAL; EXTRA is what the destination fuel leaves above the reserves, its time
  // at the holding fuel flow.
  EXPECT_EQ(r->minDestFob.value, r->altnFuel.value + r->finalFuel.value);
  const int extra = TruncInt(r->destEfob) - r->rteRsvFuel.value - r->altnFuel.value - r->finalFuel.value;
  EXPECT_EQ(r->extraFuel.value, extra);
  EXPECT_GT(extra, 0);
  EXPECT_NEAR(r->extraTime.value, extra / flow, 1.0);
  for (const cValueSlot* s : {&r->lw, &r->altnFuel, &r->altnTime, &r->finalFuel, &r->extraFuel, &r->extraTime,
                              &r->minDestFob})
    EXPECT_EQ(s->computed, 1);
}

TEST_F(FuelPlanning, PreflightTimesDoNotGrowFromPassToPass) {
  FirstPrediction();
  const int32_t trip = perf()->tripTime.value;
  const double arrival = plan()->DestinationWpt()->predTime;
  for (int i = 0; i < 3; ++i) Pass(21.0);  // three more predictions on the ground
  EXPECT_EQ(perf()->tripTime.value, trip);
  EXPECT_DOUBLE_EQ(plan()->DestinationWpt()->predTime, arrival);
}

// The taxi fuel is burnt before the takeoff: more of it leaves the trip as it was and takes its own weight
// off the takeoff, the landing and the fuel left at the destination; fuel burnt taxiing is not counted twice.
TEST_F(FuelPlanning, TaxiFuelIsNotPartOfTheTrip) {
  cPerfInitData* r = perf();
  struct Figures {
    int trip, tow, lw, extra;
    double efob;
  };
  auto figures = [&] {
    return Figures{r->tripFuel.value, r->tow.value, r->lw.value, r->extraFuel.value, r->destEfob};
  };
  FirstPrediction();
  const Figures taxi200 = figures();
  EXPECT_EQ(taxi200.trip, TruncInt(10000 - 200 - taxi200.efob));
  r->taxiFuel = cValueSlot{1, 0, 1000};
  plan()->profileBuilt = 0;
  FirstPrediction();
  const Figures taxi1000 = figures();
  // 0.8 t lighter from the takeoff (1 %): the trip burns some 2 % less, the drag growing with the square of
  // the weight.
  EXPECT_LE(taxi1000.trip, taxi200.trip);
  EXPECT_GT(taxi1000.trip, taxi200.trip * 0.97);
  const int saved = taxi200.trip - taxi1000.trip;
  EXPECT_EQ(taxi1000.tow, taxi200.tow - 800);
  EXPECT_NEAR(taxi1000.efob, taxi200.efob - 800 + saved, 1.0);
  EXPECT_NEAR(taxi1000.lw, taxi200.lw - 800 + saved, 20);
  // The lighter landing needs a little less final reserve, the smaller trip a little less route reserve (each
  // rounded to 20 kg).
  EXPECT_NEAR(taxi1000.extra, taxi200.extra - 800 + saved, 60);

  // The engines run on the ground and 300 kg of the 1000 taxi fuel are burnt: the same figures.
  store().SetToken(406, 1);
  store().SetToken(445, 1);
  store().SetToken(791, 9700 * 2.20462262 + 0.5);
  Pass(21.0);
  ASSERT_EQ(r->fob.value, 9700);
  EXPECT_EQ(r->tow.value, taxi1000.tow);
  EXPECT_NEAR(r->tripFuel.value, taxi1000.trip, 1);
  EXPECT_NEAR(r->destEfob, taxi1000.efob, 1.0);
  // 1.2 t burnt, more than the taxi fuel: the takeoff begins with what the tanks hold.
  store().SetToken(791, 8800 * 2.20462262 + 0.5);
  Pass(21.0);
  EXPECT_EQ(r->tow.value, 68800);
  EXPECT_NEAR(r->tripFuel.value, taxi1000.trip, 40);
}

TEST_F(FuelPlanning, PilotEntriesStandAndTheirPartnersFollow) {
  cPerfInitData* r = perf();
  r->rteRsvFuel = {1, 0, 1000};  // the pilot's route reserve weight
  r->finalTime = {1, 0, 2700};   // and final time (/45)
  FirstPrediction();
  const int trip = r->tripFuel.value;
  const double flow = HoldingFuelFlow(ctx_, r->lw.value, 0.0);
  EXPECT_EQ(r->rteRsvFuel.value, 1000);
  EXPECT_NEAR(r->rteRsvPct.value, 1000.0 * 100.0 / trip, 1e-9);
  EXPECT_EQ(r->rteRsvPct.computed, 1);
  EXPECT_EQ(r->finalTime.value, 2700);
  EXPECT_EQ(r->finalFuel.value, RoundToMultiple(20, flow * 2700));
  // A final weight of the pilot's gives the time, unless the pilot's time stands beside it.
  r->finalFuel = {1, 0, 1200};
  r->finalTime = {1, 1, 0};
  plan()->profileBuilt = 0;
  FirstPrediction();
  EXPECT_EQ(r->finalFuel.value, 1200);
  EXPECT_EQ(r->finalTime.value, TruncInt(1200 / HoldingFuelFlow(ctx_, r->lw.value, 0.0)));
  r->finalTime = {1, 0, 2700};
  plan()->profileBuilt = 0;
  FirstPrediction();
  EXPECT_EQ(r->finalFuel.value, 1200);
  EXPECT_EQ(r->finalTime.value, 2700);
}

TEST_F(FuelPlanning, NoAlternateLeavesItsFiguresEmpty) {
  hub_->altnPlan()->origin->airportSet = 0;
  FirstPrediction();
  const cPerfInitData* r = perf();
  EXPECT_FALSE(r->altnFuel.set);
  EXPECT_FALSE(r->altnTime.set);
  EXPECT_FALSE(hub_->altnPlan()->predictedValid);
  EXPECT_EQ(r->minDestFob.value, r->finalFuel.value);
}

}  // namespace
}  // namespace pred_test
