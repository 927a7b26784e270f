#pragma once
// The prediction world of the tools (a hub with its prediction context and inertial unit, straight-leg plans,
// passes on the virtual clock) over a temporary Documents folder with a captured "FMGS.log".
#include <gtest/gtest.h>

#include "../plan/plan_fixture.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/predictions.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "tools/predplot/pred_world.h"

namespace pred_test {

class PredRig {
 public:
  PredRig() : world_(folders_.tessaro().parent_path().parent_path().string()) {}
  virtual ~PredRig() = default;
  gauge::PanelStore& store() { return world_.store(); }
  cFlightPlan* plan() { return world_.plan(); }
  cPerfInitData* perf() { return plan()->perf; }
  cFlightPlan* MakePlan(int n, double totalNm) { return world_.MakePlan(n, totalNm); }
  // ZFW 60 t, block 10 t, cost index 30, FL350, V2 150, acceleration at 1500 ft.
  void EnterPerf() { world_.EnterPerf(35000, 10000); }
  void Pass(double dt = 0.05) { world_.Pass(dt); }
  void SetGroundSpeed(double kt) { world_.adiru().tas = kt; }

  plan_test::Folders folders_;
  pred_samples::PredWorld world_;
  cFMGC_Data* hub_ = world_.hub();
  cPerfContext* ctx_ = world_.ctx();
};

class PredFixture : public ::testing::Test, public PredRig {};

}  // namespace pred_test
