#pragma once
// A hub with its prediction context, an inertial unit and a hand-made plan of straight legs whose distances
// to go are set as the path builder would set them; helpers to run prediction passes on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../plan/plan_fixture.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/guidance/perf_context.h"
#include "fmgs/guidance/predictions.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace pred_test {

class PredFixture : public ::testing::Test {
 protected:
  PredFixture() : panel_(ImportTable) {
    root_.frameTimer = &timer_;
    root_.adiru = &adiru_;
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    hub_->adiruInUse = &adiru_;
    ctx_ = new cPerfContext(&root_);
    hub_->perfContext = ctx_;
    for (cFlightPlan* p : hub_->plans) ctx_->ResetISA(p);
    InstallPredictionHooks(hub_, ctx_);
    // The aircraft state is what the test sets in hub_->aircraft.
    hub_->hooks.filterAircraftState = [](cFMGC_Data&) {};
  }
  ~PredFixture() override {
    hub_->perfContext = nullptr;
    delete ctx_;
    delete hub_;
    root_.fmgcData = nullptr;
    root_.frameTimer = nullptr;
    root_.adiru = nullptr;
  }
  gauge::PanelStore& store() { return panel_.store(); }
  cFlightPlan* plan() { return hub_->activePlan(); }
  cPerfInitData* perf() { return plan()->perf; }

  // n en-route legs evenly spread over totalNm eastward along 45 N, between an origin and a destination.
  cFlightPlan* MakePlan(int n, double totalNm) {
    cFlightPlan* p = plan();
    p->ClearWpts();
    const double lat = 45.0;
    const double step = totalNm / (n + 1);
    const double dlon = step / 60.0 / std::cos(lat * M_PI / 180.0);
    for (int i = 0; i <= n + 1; ++i) {
      const int role = i == 0 ? kRoleOrigin : i == n + 1 ? kRoleDestination : kRoleEnRoute;
      const std::string ident = i == 0 ? "ORIG" : i == n + 1 ? "DEST" : "W" + std::to_string(i);
      p->AddLegWpt(ident.c_str(), cLatLon{lat, i * dlon}, p->WptCount() + 1, i == 0 ? kLegIF : kLegTF, role,
                   0, 90.0);
    }
    p->NewMarkerWpt(p->WptCount() + 1, kRoleEndOfPlan);
    double toGo = 0.0;
    for (int i = n + 1; i >= 0; --i) {
      p->WptAt(i)->distToGo = toGo;
      if (i > 0) toGo += GreatCircleDistance(p->WptAt(i - 1)->fix, p->WptAt(i)->fix);
    }
    p->distToDest = p->WptAt(0)->distToGo;
    p->origin->airportSet = p->destination->airportSet = 1;
    p->inUse = 1;
    p->toIndex = 1;
    SetPosition(p->WptAt(0)->fix);
    return p;
  }
  void SetPosition(const cLatLon& at) {
    for (cFMGC_Position& pos : hub_->positions) {
      pos.fmgcLat = at.lat;
      pos.fmgcLon = at.lon;
    }
  }
  // Weights, cost index and cruise level that enable the predictions.
  void EnterPerf(int crzAlt = 35000) {
    cPerfInitData* r = perf();
    auto enter = [](cValueSlot* s, int v) {
      s->value = v;
      s->set = 1;
      s->computed = 0;
    };
    enter(&r->zfw, 60000);
    enter(&r->block, 10000);
    enter(&r->costIndex, 30);
    enter(&r->crzAlt, crzAlt);
    enter(&r->v2, 150);
    enter(&r->accHeight, 1500);
  }
  // One prediction pass after dt seconds of simulated time.
  void Pass(double dt = 0.05) {
    timer_.previous = timer_.now;
    timer_.now += dt;
    ctx_->UpdatePredictions();
  }
  void SetGroundSpeed(double kt) { adiru_.tas = kt; }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  cFrameTimer timer_;
  cADIRU_Device adiru_{1};
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cPerfContext* ctx_ = nullptr;
};

}  // namespace pred_test
