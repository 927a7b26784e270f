// The FMGC cycle: the power state of the two sides, and what runs on the hub once per update-thread pass
// while a side is operative. Predictions, path builds with fly_lnav and the autotuning run under the
// flight-plan lock, each in its own span: the lock is never held across a pass, so that a page on a key
// thread never waits for a whole cycle and nothing waits for page work while holding it.
#include <cmath>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/fp_waypoint.h"

namespace {

// Simulator tokens the cycle reads.
constexpr int32_t kTokenOnGround = 60;
constexpr int32_t kTokenHeightAgl = 614;  // ft
constexpr int32_t kTokenEngine1Running = 406;
constexpr int32_t kTokenEngine2Running = 445;
constexpr int32_t kTokenEngine1Value = 626;
constexpr int32_t kTokenEngine2Value = 645;

constexpr double kPathBuildPeriod = 2.0;  // s
constexpr double kAutotunePeriod = 24.0;  // s
constexpr double kLineUpDistanceNm = 0.035;

double FrameStep(const cFMGS_Root* root) {
  const cFrameTimer* timer = root ? root->frameTimer : nullptr;
  if (!timer || timer->previous == -1.0) return 0.0;
  return timer->now - timer->previous;
}

}  // namespace

void cFMGC_Data::Update() {
  // A reset asked from a key resets the cycle's own state: served here, between two cycles.
  ServeResetRequests();
  const double dt = FrameStep(root);
  frameDt = dt;
  const bool power1 = cNamedVar("DC_ESS_Avail").Get() == 1.0;
  const bool power2 = cNamedVar("DC_ESS_Avail").Get() == 1.0;

  const bool lost1 = powerLossConfirm[0].Confirm(!power1, dt);
  const bool lost2 = powerLossConfirm[1].Confirm(!power2, dt);
  if (lost1 && lost2) ResetGuidanceState();

  powerUpPulseOut[0] = powerUpPulse[0].Pulse(power1, dt) ? 1 : 0;
  powerUpPulseOut[1] = powerUpPulse[1].Pulse(power2, dt) ? 1 : 0;

  const bool side1 = sideLatch[0].Step(power1 && !powerUpPulseOut[0], lost1);
  const bool side2 = sideLatch[1].Step(power2 && !powerUpPulseOut[1], lost2);
  side1Operative = side1 ? 1 : 0;
  side2Operative = side2 ? 1 : 0;

  cLatLon position = {kUnsetPosition, kUnsetPosition};
  if (!side1 && !side2) {
    cAdiruSample sample;
    if (AdiruSample(&sample)) {
      position = {sample.lat, sample.lon};
      // The sides compute no position in their power-up test: until they do, the pages (DIR TO's T-P, F-PLN
      // A's distances) take the inertial one, not the zeroed record's 0 N 0 E.
      std::lock_guard<os::CriticalSection> lock(fpLock);
      for (cFMGC_Position& p : positions)
        if (!p.valid) {
          p.fmgcLat = sample.lat;
          p.fmgcLon = sample.lon;
        }
    }
  } else {
    FmgsCycle();
    position = {positions[0].fmgcLat, positions[0].fmgcLon};
  }

  side1CameUp = powerUpEdge[0].Step(side1) ? 1 : 0;
  side2CameUp = powerUpEdge[1].Step(side2) ? 1 : 0;
  eitherCameUp = powerUpEdge[2].Step(side1 || side2) ? 1 : 0;

  // Distance to the line-up point 0.035 NM along the departure runway from its threshold.
  const int phase = FlightPhase();
  if ((phase == 0 || phase == 1) && onGround5s) {
    cLatLon threshold;
    double course;
    {
      std::lock_guard<os::CriticalSection> lock(fpLock);  // the pages edit the origin on their threads
      const cPlanAirport* origin = activePlan()->origin;
      if (!origin->airportSet || !origin->runwaySet) return;
      threshold = {origin->runway.latitude, origin->runway.longitude};
      course = origin->runway.course;
    }
    cLatLon lineUp;
    PointFromCourseDistance(&lineUp, threshold, course, kLineUpDistanceNm);
    const double d = GreatCircleDistance(position, lineUp);
    if (std::fabs(d - lineUpDistWritten) > 0.001) {
      cNamedVar("MCDU_LineUP_Dist").SetDouble(d);
      lineUpDistWritten = d;
    }
  }
}

int cFMGC_Data::FmgsCycle() {
  const double dt = FrameStep(root);
  adiruInUse = root ? root->adiru : nullptr;  // the unit in use is always unit 0

  const double height = ReadModuleVar(kTokenHeightAgl);
  above30ft = height > 30.0;

  if (ReadModuleVar(kTokenOnGround) != 0.0) {
    onGroundTimer += dt;
    airborneTimer = 0.0;
  } else {
    airborneTimer += dt;
    onGroundTimer = 0.0;
  }
  {
    std::lock_guard<os::CriticalSection> lock(fpLock);  // the path builder reads them on the key threads
    onGround5s = onGroundTimer > 5.0;
    airborne5s = airborneTimer > 5.0;
  }

  if (eitherCameUp) ResetFlightState();
  if (hooks.updateIlsDeviations) hooks.updateIlsDeviations(*this);
  if (hooks.filterAircraftState) {
    std::lock_guard<os::CriticalSection> lock(fpLock);  // the pages read the aircraft state under it
    hooks.filterAircraftState(*this);
  }

  const double engine1 = ReadModuleVar(kTokenEngine1Running);
  const double engine2 = ReadModuleVar(kTokenEngine2Running);
  {
    // The pages edit the active plan and test the engine flags on their key threads.
    std::lock_guard<os::CriticalSection> lock(fpLock);
    engineOff = engine1 == 0.0 || engine2 == 0.0;
    noEngineRunning = engine1 == 0.0 && engine2 == 0.0;
    heightAgl = height;
    engineJustStopped = engineStopEdge.Step(engineOff) ? 1 : 0;
    const cFlightPlan* active = activePlan();
    apprTypeIlsOrNone = active->approachType == 0 || active->approachType == 1;
    planComplete = active->origin->airportSet && active->destination->airportSet && active->inUse;
  }
  oneShotHold = oneShotPulse.Pulse(oneShotRequest, dt) ? 1 : 0;
  planJustCompleted = planCompleteEdge.Step(planComplete) ? 1 : 0;

  if (engineJustStopped) speedAtEngineStop = static_cast<int32_t>(std::floor(aircraft.cas + 0.5));

  if (engineOff) {
    engineAvg = 0.0;
    engineAvgRate = 0.0;
  } else {
    const double previous = engineAvg;
    engineAvg = (ReadModuleVar(kTokenEngine1Value) + ReadModuleVar(kTokenEngine2Value)) * 0.5;
    if (!engineAvgRefSet) {
      engineAvgRef = previous;
      engineAvgRefSet = 1;
    }
    // A pass without a time step keeps the last rate rather than publishing an infinite one.
    if (dt > 0.0) engineAvgRate = (engineAvg - engineAvgRef) / dt;
    if (std::trunc(engineAvg * 64.0) != std::trunc(engineAvgRef * 64.0)) engineAvgRef = engineAvg;
  }

  ServeLateralRequest();
  if (hooks.readAPButtons) hooks.readAPButtons(*this);
  if (hooks.updateSpeedTargets) hooks.updateSpeedTargets(*this);
  if (hooks.updateModes) hooks.updateModes(*this);
  if (hooks.updateLateralGuidance) hooks.updateLateralGuidance(*this);

  if (fiveSecTimer < 5.0) fiveSecTimer += dt;

  apFlags.fdChanged = apFlags.locChanged = apFlags.loc2Changed = 0;
  oneShotRequest = 0;
  if (apFlags.toggleRequest) {
    apFlags.toggleRequest = 0;
    apFlags.toggled = !apFlags.toggled;
  }
  if (apFlags.ap1Request) apFlags.ap1Request = 0;
  if (apFlags.ap2Request) apFlags.ap2Request = 0;

  if (!TruncatedIsTrue(cNamedVar("Pause_code").Get())) {
    if (hooks.updatePredictions) {
      std::lock_guard<os::CriticalSection> lock(fpLock);
      hooks.updatePredictions(*this);
    }
    pathBuildTimer += dt;
    if (pathBuildTimer > kPathBuildPeriod) {
      std::lock_guard<os::CriticalSection> lock(fpLock);
      if (hooks.fpUpdate)
        for (int i : {kActivePlan, kAltnPlan, kTmpyPlan, kOffsetPlan, kSecPlan, kSecAltnPlan, kAltnTmpyPlan,
                      kAltnSparePlan})
          hooks.fpUpdate(*this, plans[i]);
      if (latActive != 3 && above30ft && hooks.flyLnav) hooks.flyLnav(*this, activePlan());
      pathBuildTimer = 0.0;
    }
  }

  FollowActiveLegAccuracy();
  if (hooks.checkPositionAccuracy) {
    // The position records are read by PROG and the monitors on the key threads, under this lock.
    std::lock_guard<os::CriticalSection> lock(fpLock);
    hooks.checkPositionAccuracy(*this);
  }

  autotuneTimer += dt;
  if (autotuneTimer > kAutotunePeriod) {
    if (hooks.radNavAutotune) {
      std::lock_guard<os::CriticalSection> lock(fpLock);
      hooks.radNavAutotune(*this);
    }
    autotuneTimer = 0.0;
  }
  return 0;
}

void cFMGC_Data::FollowActiveLegAccuracy() {
  if (!hooks.toWaypoint) return;
  const int phase = FlightPhase();
  std::lock_guard<os::CriticalSection> lock(fpLock);
  const cFPWaypoint* to = hooks.toWaypoint(*this);
  if (!to) return;
  // The address alone could be a new waypoint in a freed one's place: the ident tells them apart.
  if (to == accuracyTo_ && phase == accuracyPhase_ &&
      std::strncmp(to->ident, accuracyIdent_, sizeof accuracyIdent_ - 1) == 0)
    return;
  accuracyTo_ = to;
  accuracyPhase_ = phase;
  CopyText(accuracyIdent_, sizeof accuracyIdent_, to->ident);
  SetRequiredAccuracy(to, &legAccuracy, activePlan());
  legAccuracySerial.fetch_add(1, std::memory_order_release);
}
