// Lateral modes and the lateral guidance laws: heading/track, path (NAV) and localizer, the roll control
// that turns the bank request into the fly-by-wire reply's roll command.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"

namespace {

// A NaN passes through both comparisons unchanged, which is why UpdateLateralGuidance tests the
// bank request for finiteness before limiting it.
double Clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

// The localizer law only runs on a usable beam: the filtered deviation within full scale and a course.
// (Unusable, the filter runs towards -999999, which the law would turn into a bank request of millions of
// degrees.)
bool LocalizerUsable(const cIlsDeviations& d) {
  return d.usable && std::isfinite(d.locDeviation) && std::fabs(d.locDeviation) <= 1.0 &&
         std::isfinite(d.locRate) && d.ilsCourse != cIlsDeviations::kNoCourse;
}

// Called before the request is zeroed, so the line shows the old law's last request beside the new
// modes.
void LogBankChange(cFMGC_Data& hub, int which) {
  const cAutopilotState& ap = hub.apState;
  LogLine(g_fmgsLog,
          "FDComBankReq %d: % .2f, MGD:%d. TS_AP_HDGmode_setDisp: %d; TS_AP_HDGmode:% .2f. Phase:%d, "
          "modes:[%d:%d].\n",
          which, ap.bankRequest, ap.managedLat, ap.fdDisplay, cNamedVar("TS_AP_HDGmode").Get(),
          hub.FlightPhase(), hub.latActive, ap.lnav.kind);
}

}  // namespace

// Keeps one active and one armed mode. Engaging the armed mode disarms it but leaves a different
// armed mode waiting, and arming the active mode deactivates it. Dropping 6 while 3 is active and
// 6 is armed removes only the armed mode; dropping 0 clears whatever is active.
void UpdateLatModeState(cFMGC_Data& hub, int mode, int action) {
  // The pages read the lateral modes under the flight-plan lock on the key threads.
  std::lock_guard<os::CriticalSection> lock(hub.fpLock);
  switch (action) {
    case 2:
      if (mode != hub.latActive) hub.latChanged = 1;
      hub.latActive = mode;
      if (hub.latArmedMode == mode) {
        hub.latArmedMode = 0;
        hub.latArmed = 0;
      }
      hub.latModeState = 2;
      break;
    case 1:
      hub.latArmedMode = mode;
      if (hub.latActive == mode) {
        hub.latActive = 0;
        hub.latModeState = 0;
      }
      hub.latArmed = 1;
      break;
    case 0:
      if (mode == hub.latActive || mode == 0) {
        hub.latActive = 0;
        hub.latModeState = 0;
        hub.latChanged = 0;
      }
      if (mode == hub.latArmedMode) {
        hub.latArmedMode = 0;
        hub.latArmed = 0;
      }
      break;
    default:
      break;
  }
}

void SetLNavMode(cFMGC_Data& hub, int mode, int action) {
  const int before = hub.latActive;
  UpdateLatModeState(hub, mode, action);
  if (action == 2) {
    if (mode != before) LogLine(g_fmgsLog, "LNav mode: %d on.\n", mode);
    if (mode != 1 && mode != 3) cNamedVar("MCDU_CrossTrackError").SetDouble(0.0001);
  } else if (action == 0 && before != 0 && hub.latActive == 0) {
    LogLine(g_fmgsLog, "LNav mode: %d off.\n", before);
  }
}

// Sets the bank limit from the speed when a heading or track is selected, and from the setting
// when lateral guidance is managed. The pieces meet at their ends: 50 kt gives 20 degrees, 100
// gives 25, 425 gives 22 and 450 gives 19.
void UpdateMaxBank(cFMGC_Data& hub) {
  cAutopilotState& ap = hub.apState;
  if (ap.managedLat) {
    ap.maxBank = ap.maxBankSetting;
    return;
  }
  const double v = hub.aircraft.bankLimitSpeed;
  if (v < 100.0)
    ap.maxBank = 15.0 + 0.1 * v;
  else if (v < 400.0)
    ap.maxBank = 25.0;
  else if (v < 450.0)
    ap.maxBank = 73.0 - 0.12 * v;
  else
    ap.maxBank = 19.0;
}

// Requests a bank proportional to the heading or track error, with the turn rate as damping. The
// gain grows from 6 at 125 kt to 10 at 300 kt. At heading 100 for 90 and 125 kt the raw request is
// 60, and the limit of 1.4 times the error cuts it to 14 degrees left. That limit shrinks with the
// error and so rolls the aircraft out.
double HeadingLaw(cFMGC_Data& hub, bool useTrack, bool noPreset, bool presetIs2, double target) {
  const cAircraftState& a = hub.aircraft;
  const double x = useTrack ? a.track : a.heading;
  const double rate = useTrack ? a.trackRate : a.headingRate;
  const double d = AngleDiff180(x, target);
  const double s = Clamp((a.cas - 125.0) / 175.0, 0.0, 1.0);
  double b = d * (4.0 * s + 6.0) + rate * 6.0;
  // A preset direction keeps only the size of the request and imposes its sign, so the turn goes
  // the chosen way even when the other way is shorter.
  if (!noPreset) {
    b = std::fabs(b);
    if (presetIs2) b = -b;
  }
  const double limit = 1.4 * std::fabs(d);
  return Clamp(b, -limit, limit);
}

// Steers onto the beam from the filtered deviation and its rate, and decides whether a capture may
// start. An armed mode also runs it, just for that decision. On an unusable beam it asks for wings
// level, forbids the capture and restarts the confirmation timer.
double LocalizerLaw(cFMGC_Data& hub) {
  cAutopilotState& ap = hub.apState;
  const cIlsDeviations& d = ap.ils;
  if (!LocalizerUsable(d)) {
    ap.locCapturePossible = 0;
    ap.locConfirmTimer.Restart();
    return 0.0;
  }
  const cAircraftState& a = hub.aircraft;
  const double s = Clamp((a.tas - 125.0) / 175.0, 0.0, 1.0);
  // The gain falls with height from 1.0 near 2400 ft to 0.25 near 200 ft, since the same deviation
  // means a smaller distance closer to the transmitter.
  const double g = Clamp(0.0003409 * hub.heightAgl + 0.1818, 0.25, 1.0);
  const double c = AngleDiff180(static_cast<double>(d.ilsCourse), a.track);
  // Once the deviation has stayed small long enough, the confirmation holds and the course
  // difference no longer enters the request. Deviation and rate alone then steer, so a wind
  // correction or a course error adds no bias.
  if (ap.locConfirmTimer.Confirm(std::fabs(d.locDeviation) < 0.07, hub.frameDt)) ap.locConfirmed = 1;
  double r = g * (-40.0 * d.locDeviation + (150.0 * s - 240.0) * d.locRate);
  if (!ap.locConfirmed) r -= c;
  const double dev = d.locDeviation;
  // Capture is possible when the law already asks to turn back towards the course, or when the
  // aircraft is nearly aligned or close to the beam. With deviation 0.6, track 40 degrees right of
  // the course, full gain and no rate, r is -24 + 40 = 16, which allows it.
  ap.locCapturePossible =
      std::fabs(dev) < 0.8 && std::fabs(c) < 115.0 &&
      ((dev > 0.0 && r > 5.0) || (dev < 0.0 && r < -5.0) || std::fabs(c) < 15.0 || std::fabs(dev) < 0.5);
  return r;
}

// Turns the cross-track error into an intercept angle of at most 20 degrees, adds the track error
// and then the path's nominal bank. At 300 kt TAS s is 0.5, so an error of 0.2 gives 4.2 degrees
// of intercept and 10.5 degrees of left bank.
double PathLaw(cFMGC_Data& hub) {
  cAutopilotState& ap = hub.apState;
  const int alternate = hub.longStraightsAlternate;
  double s = std::min((hub.aircraft.tas - 150.0) / 300.0, 1.0);
  double correction = 0.0;
  if (alternate == 3) {
    const cLNav* lnav = hub.root ? hub.root->lnav : nullptr;
    if (lnav && lnav->longStraightLength > 100.0) {
      // On a long straight the cross-track error lowers s, which raises the cross-track gain: an
      // error of 0.075 takes 0.5 off s.
      correction = std::fabs(ap.lnav.crossTrack) / 0.1 / 1.5;
      s -= correction;
    }
    cNamedVar("FMGS_TmpVar3").SetDouble(correction);
  }
  s = std::max(s, 0.0);
  const double x = Clamp(ap.lnav.crossTrack * (38.0 - 34.0 * s), -20.0, 20.0);
  const double step = 20.0 * hub.frameDt;
  // The nominal bank is followed at a limited rate, 1 degree per pass at a frameDt of 0.05, so the
  // start of an arc does not step the request.
  ap.pathBankState += Clamp(ap.lnav.nominalBank - ap.pathBankState, -step, step);
  const double r = (x + ap.lnav.trackAngleError) * (s + 2.0) + ap.pathBankState;
  if (alternate == 0) return r;
  cNamedVar("FMGS_TmpVar2").SetDouble(ap.lnav.trackAngleError);
  cNamedVar("FMGS_TmpVar4").SetDouble(r);
  if (alternate == 1 || alternate == 2) {
    const double out = ap.lnav.longStraightCorrection + r;
    cNamedVar("FMGS_TmpVar5").SetDouble(out);
    return out;
  }
  cNamedVar("FMGS_TmpVar5").SetDouble(s);
  return r;
}

void RollControlUpdate(cRollControl& c, const cAircraftState& a, double maxBank, double bankRequest,
                       double dt) {
  const double s = Clamp((a.cas - 125.0) / 175.0, 0.0, 1.0);
  // The first value of each pair applies from 300 kt upwards, the second from 125 kt downwards,
  // with a linear blend between.
  auto gain = [s](const double(&pair)[2]) { return pair[1] + (pair[0] - pair[1]) * s; };
  const double limit = gain(c.bankLimit);
  const double target = Clamp(bankRequest, -limit, limit);
  const double rate = gain(c.bankRateLimit) * dt;
  // A step in the request becomes a ramp. The maximum bank is applied afterwards to a separate
  // value, so it does not alter the ramp's own state.
  c.rateLimitedTarget = Clamp(target, c.rateLimitedTarget - rate, c.rateLimitedTarget + rate);
  c.bankTarget = Clamp(c.rateLimitedTarget, -maxBank, maxBank);
  const double e = c.bankTarget - a.bank;
  const double integrand = e * gain(c.integralGain) - a.rollRate * gain(c.rollRateGain);
  // Trapezoidal integration of the bank error, damped by the roll rate. Limiting the stored sum to
  // 20 keeps a lasting error from winding it up.
  c.integrator = Clamp(c.integrator + (integrand + c.prevIntegrand) * 0.5 * dt, -20.0, 20.0);
  c.prevIntegrand = integrand;
  c.rollCommand = Clamp(c.integrator + e * gain(c.errorGain), -20.0, 20.0);
}

void UpdateLateralGuidance(cFMGC_Data& hub, cLNav* lnav) {
  cAutopilotState& ap = hub.apState;
  UpdateMaxBank(hub);
  ap.fdDisplay = cNamedVar("TS_AP_HDGmode_setDisp").Get() > 0.0;
  // A new mode starts from a zero request and a zero path bank, so nothing carries over from the
  // previous law. UpdateMaxBank above still uses managedLat from the last pass, as the switch sets
  // it later.
  if (hub.latActive != ap.lastActiveMode) {
    LogBankChange(hub, 1);
    ap.bankRequest = 0.0;
    ap.pathBankState = 0.0;
    ap.lastActiveMode = hub.latActive;
  }
  // Tested before fly_lnav runs, so a guidance kind changed by this pass's fly_lnav triggers the
  // reset on the next pass.
  if (ap.lnav.kind != ap.lastGuidanceKind) {
    LogBankChange(hub, 2);
    ap.bankRequest = 0.0;
    ap.pathBankState = 0.0;
    ap.lastGuidanceKind = ap.lnav.kind;
  }

  switch (hub.latActive) {
    case 1:
    case 2:
      ap.managedLat = 0;
      ap.bankRequest =
          HeadingLaw(hub, hub.latActive == 2, hub.ap.hdgPreset == 0, hub.ap.hdgPreset == 2, hub.ap.selHeading);
      break;
    case 3: {
      ap.managedLat = 1;
      if (lnav) {
        std::lock_guard<os::CriticalSection> lock(hub.fpLock);
        fly_lnav(*lnav, hub.activePlan());
      }
      if (hub.latActive != 3) break;  // a discontinuity ahead dropped NAV
      const cLNavOutputs& o = ap.lnav;
      if (o.kind == 1 || o.kind == 2)
        ap.bankRequest = HeadingLaw(hub, o.kind == 2, o.turnDir == 0, o.turnDir == 2, o.desiredTrack);
      else if (o.kind == 3)
        ap.bankRequest = PathLaw(hub);
      break;
    }
    case 4:
      // No law runs here: the request stays at the zero set when the mode became active.
      ap.managedLat = 1;
      break;
    case 5:
    case 6:
      ap.managedLat = 1;
      ap.bankRequest = LocalizerLaw(hub);
      if (hub.latActive == 6 && ap.locConfirmed) SetLNavMode(hub, 5, 2);
      break;
    case 9:
    case 10:
      ap.managedLat = 1;
      ap.bankRequest = LocalizerLaw(hub);
      break;
    default:
      break;
  }
  // The request never asks for more than the bank limit, whatever the law said.
  if (!std::isfinite(ap.bankRequest)) ap.bankRequest = 0.0;
  ap.bankRequest = Clamp(ap.bankRequest, -ap.maxBank, ap.maxBank);

  // Armed modes are tested after the law has run, so a mode engaged here produces its first
  // request on the next pass.
  if (hub.latArmedMode == 3) {
    if (hub.heightAgl > 30.0 && ap.lnav.crossTrack < 10.0) {
      std::lock_guard<os::CriticalSection> lock(hub.fpLock);
      if (hub.latActive != 3) hub.latChanged = 1;
      hub.latActive = 3;
      hub.latArmedMode = 0;
      hub.latArmed = 0;
      hub.latModeState = 2;
      LogLine(g_fmgsLog, "LNav mode: %d on.\n", 3);
    }
  } else if (hub.latArmedMode == 6 || hub.latArmedMode == 9) {
    // The returned bank is dropped; the call only refreshes locCapturePossible and the
    // confirmation timer.
    LocalizerLaw(hub);
    if (ap.locCapturePossible) SetLNavMode(hub, hub.latArmedMode, 2);
  }

  RollControlUpdate(ap.roll, hub.aircraft, ap.maxBank, ap.bankRequest, hub.frameDt);
  hub.rollCommand = ap.roll.rollCommand;
  hub.bankRequest = ap.bankRequest;
  const int phase = hub.FlightPhase();
  // With the display flag off, phases 5 and 6 leave the L:var at its last value.
  if (ap.fdDisplay || (phase != 5 && phase != 6)) cNamedVar("FDComBankReq").SetDouble(ap.bankRequest);

  const bool loc = hub.latActive == 5 || hub.latActive == 6 || hub.latActive == 9 || hub.latArmedMode == 6 ||
                   hub.latArmedMode == 9;
  // Forgetting the confirmation makes the next localizer intercept steer with the course
  // difference again.
  if (!loc) {
    ap.locConfirmed = 0;
    ap.locCapturePossible = 0;
  }
}
