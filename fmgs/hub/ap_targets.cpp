/*
 * Converts selected values between speed and Mach and between vertical speed and flight-path
 * angle, and changes the hub's speed and vertical mode state. The conversions are pure functions
 * that hand back the caller's current value when the air data gives no ratio. The hub methods
 * share the active and armed vertical modes and the selected targets, which the guidance and
 * flight resets return to defaults through ResetTargets.
 */
#include "fmgs/hub/ap_targets.h"

#include <algorithm>
#include <cmath>

#include "fmgs/core/bounded.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

// The conversion factors of the flight-path angle, as the single-precision constants they were.
constexpr double kFpmPerKtRad = static_cast<double>(101.34f);
constexpr double kDegPerRad = static_cast<double>(57.3f);

constexpr double kWindowSeconds = 45.0;

}  // namespace

cApTargets::cApTargets() {
  for (cLogicTimer* t : {&hdgWindowTimer, &spdWindowTimer, &vsWindowTimer}) t->duration = kWindowSeconds;
  // The outputs start at 1 to agree with the window flags, which also start at 1.
  for (cLogicLatch* l : {&spdWindowLatch, &hdgWindowLatch, &vsWindowLatch}) {
    l->resetDominant = 0;
    l->output = 1;
  }
}

int32_t SpeedForMach(double mach, double cas, double currentMach, int32_t current) {
  // The filtered airspeed is 1 when there is none: no ratio then, as with no Mach.
  if (!(cas > 1.0) || !(currentMach > 0.0) || !std::isfinite(cas) || !std::isfinite(currentMach) ||
      !std::isfinite(mach))
    return current;
  // Clamping before the cast keeps the conversion in int range. Mach 0.78 selected at 280 kt and
  // Mach 0.70 gives 312 kt.
  return static_cast<int32_t>(std::clamp(std::floor(mach / currentMach * cas + 0.5), 100.0, 399.0));
}

double MachForSpeed(int32_t speed, double cas, double currentMach, double current) {
  if (!(cas > 1.0) || !(currentMach > 0.0) || !std::isfinite(cas) || !std::isfinite(currentMach))
    return current;
  return std::clamp(std::floor(speed / cas * currentMach * 100.0 + 0.5) / 100.0, 0.1, 0.84);
}

int32_t FpaForVerticalSpeed(int32_t vsFpm, double speedKt, int32_t current) {
  if (!(speedKt >= 30.0) || !std::isfinite(speedKt)) return current;
  // The clamp keeps asin inside its domain. For -700 ft/min at 140 kt the ratio is about -0.049,
  // giving -28 tenths.
  const double ratio = std::clamp(vsFpm / (speedKt * kFpmPerKtRad), -1.0, 1.0);
  return static_cast<int32_t>(
      std::clamp(std::floor(std::asin(ratio) * kDegPerRad * 10.0 + 0.5), -99.0, 99.0));
}

int32_t VerticalSpeedForFpa(int32_t fpaTenths, double tasKt, int32_t current) {
  if (!std::isfinite(tasKt)) return current;
  // Rounds in hundreds of feet per minute: -30 tenths at 140 kt gives about -7.42, so -700 ft/min.
  const double hundreds =
      std::floor(std::sin(fpaTenths / 10.0 / kDegPerRad) * tasKt * kFpmPerKtRad / 100.0 + 0.5);
  return static_cast<int32_t>(std::clamp(hundreds, -60.0, 60.0)) * 100;
}

void cFMGC_Data::SetSpeedManaged(bool managed) {
  if (managed != (ap.speedManaged != 0)) {
    cPerfInitData* perf = activePlan() ? activePlan()->perf : nullptr;
    const int32_t selected = managed ? 0 : 1;
    if (perf) {
      // The change carries into the later phases, while phases already flown keep their mode.
      switch (FlightPhase()) {
        case 2:
          perf->clbSpeedMode = perf->crzSpeedMode = perf->desSpeedMode = selected;
          break;
        case 3:
          perf->crzSpeedMode = perf->desSpeedMode = selected;
          break;
        case 4:
          perf->desSpeedMode = selected;
          break;
        default:
          break;
      }
    }
    LogLine(g_fmgsLog, "Speed %s.\n", managed ? "MANAGED" : "SELECTED");
  }
  ap.speedManaged = managed ? 1 : 0;
}

void cFMGC_Data::EngageVertMode(int32_t mode) {
  if (vertActive != mode) vertChanged = 1;
  vertActive = mode;
  if (vertArmed == mode) vertArmed = 0;
  if (vertArmed2 == mode) vertArmed2 = 0;
  apState.vertExtra = 0;
}

void cFMGC_Data::ArmVertMode(int32_t mode) {
  vertArmed = mode;
  // Arming the mode that is active disengages it, without setting vertChanged.
  if (vertActive == vertArmed || vertActive == vertArmed2) vertActive = 0;
}

void cFMGC_Data::DropVertMode(int32_t mode) {
  if (vertActive == mode) {
    vertActive = 0;
    // Withdraws a change flagged by the engagement being dropped.
    vertChanged = 0;
  }
  if (vertArmed == mode) vertArmed = 0;
  if (vertArmed2 == mode) vertArmed2 = 0;
}

void cFMGC_Data::ResetTargets(bool flight) {
  cApTargets& t = ap;
  t.selHeading = 0.0;
  t.fpaTarget = t.vsTarget = 0;
  if (!flight) {
    t.selMach = 0.0;
    t.groundHdgPreset = 0;
    t.selAltitude = 100;
    t.selSpeed = 0;
    return;
  }
  // ResetAllData runs this branch after the other one, so these values win.
  t.hdgPreset = 0;
  int32_t altitude = 0;
  TruncateToInt(cNamedVar("TS_AP_ALT_Selected").Get(), &altitude);
  t.selAltitude = altitude;
  t.selSpeed = 100;
  t.speedManaged = 0;
  t.navOrLoc = 0;
  t.vsWindow = t.hdgWindow = t.speedWindow = 1;
}
