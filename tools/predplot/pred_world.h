#pragma once
// A hub with its prediction context and inertial unit on an in-memory panel, for the predplot drawing aid,
// the prediction benchmarks and the long headless flight: straight-leg plans whose distances to go are set
// as the path builder sets them, the pilot's performance entries, and passes on a virtual clock.
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/gauge/testing/test_panel.h"

namespace pred_samples {

// An altitude constraint of the descent: distance to go (NM), type (1 at, 2 at or above, 3 at or below),
// altitude (ft).
struct DescentCstr {
  double distToGo;
  int type;
  int altitude;
};

class PredWorld {
 public:
  // documents: the host folder that stands for the user's Documents folder.
  explicit PredWorld(const std::string& documents);
  ~PredWorld();
  PredWorld(const PredWorld&) = delete;
  PredWorld& operator=(const PredWorld&) = delete;

  // n en-route legs evenly spread over totalNm eastward from (lat, lon); with the descent constraints
  // placed on the nearest waypoints.
  cFlightPlan* MakePlan(int n, double totalNm, double lat = 45.0, double lon = 0.0,
                        const std::vector<DescentCstr>& cstrs = {});
  // Weights (ZFW 60 t, block fuel), cost index 30 and the cruise level.
  void EnterPerf(int crzAlt, int blockKg);
  void SetPosition(const cLatLon& at);
  // One FMGC prediction pass after dt seconds of simulated time.
  void Pass(double dt);

  gauge::PanelStore& store() { return panel_.store(); }
  cFMGC_Data* hub() { return hub_; }
  cPerfContext* ctx() { return ctx_; }
  cFlightPlan* plan() { return hub_->activePlan(); }
  cADIRU_Device& adiru() { return adiru_; }

 private:
  gauge::testing::TestPanel panel_;
  cFrameTimer timer_;
  cADIRU_Device adiru_{1};
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cPerfContext* ctx_ = nullptr;
};

// A kinematic aircraft flown along a PredWorld plan from the gate to the gate, playing the aircraft's gauges
// the predictions read: the T/C and T/D distances, the early-descent and lateral-mode L:vars, engines and
// fuel, on-ground and speeds. Passed waypoints are sequenced out of the plan (the plan then changes, as the
// lateral guidance's sequencing changes it).
class FlightSim {
 public:
  // tocNm: the top of climb from the origin; todNm: the top of descent before the destination.
  FlightSim(PredWorld* world, double tocNm, double todNm);
  // One pass of dt seconds; false once the flight is over (parked with engines off for 30 s).
  bool Step(double dt);
  // A go-around at this distance to go on the approach (0: none).
  double goAroundAtNm = 0.0;
  double flownNm = 0.0;
  double altitudeFt = 0.0;
  double elapsed = 0.0;  // s
  int referenceRebuilds = 0;
  std::vector<int> phases;  // every phase seen, in order

 private:
  PredWorld* w_;
  double total_, toc_, tod_;
  double gs_ = 0.0, cas_ = 0.0, fuelKg_ = 0.0;
  double parkedFor_ = 0.0;
  bool airborne_ = false, landed_ = false, wentAround_ = false;
};

// The plan's reference descent profile drawn as altitude against distance to go (PNG at a host path).
bool DrawRefProfilePng(const cFlightPlan& plan, const std::string& title, const std::string& hostPath);

}  // namespace pred_samples
