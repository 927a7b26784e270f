// The performance data update (weights, VLS and VAPP, managed speeds, publication) and the managed targets.
#include <fstream>

#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/speed_schedule.h"
#include "pred_fixture.h"

namespace pred_test {
namespace {

class PerfData : public PredFixture {
 protected:
  PerfData() {
    MakePlan(4, 200);
    EnterPerf();
  }
};

TEST_F(PerfData, WeightsAndApproachSpeed) {
  UpdatePerfData(ctx_, plan());
  cPerfInitData* r = perf();
  EXPECT_EQ(r->fob.value, 10000);
  EXPECT_EQ(r->gw.value, 70000);
  EXPECT_EQ(r->tow.value, 69800);
  EXPECT_EQ(r->vls.value, Vls(5, 70000));
  EXPECT_EQ(store().GetLVar("MCDU_APP_VLS"), r->vls.value);
  EXPECT_TRUE(plan()->perfReady);
  // VAPP = VLS + head-wind / 3 within 5..15; a tail wind counts like a head wind.
  plan()->destination->runwaySet = 1;
  plan()->destination->runway.course = 250;
  const struct { int dir, speed, add; } rows[] = {{250, 0, 5}, {250, 30, 10}, {250, 60, 15}, {70, 30, 10}};
  for (const auto& row : rows) {
    r->destWindDir = {1, 0, row.dir};
    r->destWindSpd = {1, 0, row.speed};
    r->vapp.computed = 1;
    UpdatePerfData(ctx_, plan());
    EXPECT_EQ(r->vapp.value, r->vls.value + row.add) << row.dir << "/" << row.speed;
  }
  // Without a weight there is no VLS and so no VAPP: the field stays empty and nothing is published.
  r->zfw.Clear();
  r->block.Clear();
  r->lw.Clear();
  r->vapp = {0, 1, 0};
  store().SetLVar("MCDU_APP_VAPP", 0.0);
  UpdatePerfData(ctx_, plan());
  EXPECT_FALSE(r->vls.set);
  EXPECT_FALSE(r->vapp.set);
  EXPECT_EQ(r->vapp.computed, 1);  // still the system's: it comes back with a weight
  EXPECT_EQ(store().GetLVar("MCDU_APP_VAPP"), 0.0);
  r->zfw = {1, 0, 60000};
  r->block = {1, 0, 10000};
  UpdatePerfData(ctx_, plan());
  EXPECT_EQ(r->vapp.value, r->vls.value + 10);  // the last wind of the table
  EXPECT_EQ(store().GetLVar("MCDU_APP_VAPP"), r->vapp.value);
  // With engines running the sampled fuel on board counts.
  ctx_->enginesRunning = 2;
  ctx_->fuelOnBoardKg = 9000;
  UpdatePerfData(ctx_, plan());
  EXPECT_EQ(r->gw.value, 69000);
}

TEST_F(PerfData, ManagedSpeedsAndCrossover) {
  hub_->ap.speedManaged = 1;  // the managed speeds are published only while the speed is managed
  ctx_->ciSystem = 0;
  hub_->ap.speedManaged = 1;  // the schedule's speeds reach "MCDU_SEL_SPD" only while the speed is managed
  UpdatePerfData(ctx_, plan());
  cPerfInitData* r = perf();
  EXPECT_EQ(r->mngClbSpeed.value, CiBandSpeed(true, 30, 70000));
  EXPECT_EQ(r->mngDesSpeed.value, CiBandSpeed(false, 30, 0));
  EXPECT_NEAR(r->mngCrzMach.value, EconMach(30, 70000), 1e-12);
  EXPECT_EQ(r->slot35.value, CrossoverAltitude(ctx_, r->mngClbSpeed.value, r->mngClbMach.value));
  EXPECT_EQ(store().GetLVar("MCDU_SEL_SPD"), r->clbSpeed.value);
  // On the 0..999 scale 30 is band 0..20 (truncate(30 x 11/111) = 2).
  ctx_->ciSystem = 1;
  UpdatePerfData(ctx_, plan());
  EXPECT_EQ(r->mngClbSpeed.value, CiBandSpeed(true, 2, 70000));
}

TEST_F(PerfData, CostIndexConventionFromSettings) {
  EXPECT_EQ(ctx_->ciSystem, 1);  // no FMGS.ini
  std::ofstream(folders_.tessaro() / "FMGS.ini") << "[Common]\nLogging=1\n";
  ctx_->ciSystem = 1;
  ReadCostIndexSystem(ctx_);
  EXPECT_EQ(ctx_->ciSystem, 0);
  std::ofstream(folders_.tessaro() / "FMGS.ini") << "[Common]\nCostIndexSystem=1\n";
  ReadCostIndexSystem(ctx_);
  EXPECT_EQ(ctx_->ciSystem, 1);
  std::filesystem::remove(folders_.tessaro() / "FMGS.ini");
  ctx_->ciSystem = 0;
  ReadCostIndexSystem(ctx_);
  EXPECT_EQ(ctx_->ciSystem, 1);  // the same rule as at construction
}

TEST_F(PerfData, ManagedTargets) {
  UpdatePerfData(ctx_, plan());
  cPerfInitData* r = perf();
  const cManagedTargets& m = hub_->managed;
  // Climb below the 10,000 ft limit of 250 kt with a managed 300 kt.
  ctx_->flightPhase = 2;
  ctx_->state.pressureAlt = 8000;
  r->mngClbSpeed.value = 300;
  r->slot35.value = 29000;
  r->greenDot.value = 210;
  UpdateManagedTargets(ctx_);
  EXPECT_TRUE(m.speedValid);
  EXPECT_EQ(m.speed, 250);
  r->greenDot.value = 260;
  UpdateManagedTargets(ctx_);
  EXPECT_EQ(m.speed, 260);
  EXPECT_EQ(m.altTarget, 35000);

  // Descent: a speed constraint 2 NM ahead is ignored, 1 NM ahead it applies; an altitude of -100 gives 0.
  ctx_->flightPhase = 4;
  ctx_->state.pressureAlt = 15000;
  r->appGreenDot.value = 200;
  plan()->distToDest = 100;
  cCstrEntry spd{2, 1, 220, 0, 4, 2, 98.0};
  plan()->spdCstrs.Add(spd);
  cCstrEntry alt{1, 1, -100, 0, 4, 2, 50.0};
  plan()->altCstrs.Add(alt);
  UpdateManagedTargets(ctx_);
  EXPECT_EQ(m.speed, r->mngDesSpeed.value);
  EXPECT_EQ(m.altTarget, 0);
  EXPECT_TRUE(m.altCstrActive);
  plan()->spdCstrs.At(0)->distance = 99.0;
  UpdateManagedTargets(ctx_);
  EXPECT_EQ(m.speed, 220);

  ctx_->flightPhase = 5;
  UpdateManagedTargets(ctx_);
  EXPECT_EQ(m.speed, r->vapp.value);
  ctx_->flightPhase = 6;
  UpdateManagedTargets(ctx_);
  EXPECT_FALSE(m.speedValid);
}

}  // namespace
}  // namespace pred_test
