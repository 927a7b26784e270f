// The autopilot interface: ILS deviation filtering, the filtered aircraft state, the AP/FD buttons and
// engagement, the managed-speed switch, the resets and the vertical-mode rules.
#include <algorithm>
#include <cmath>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

// A filter's new value, kept only when it is finite: one bad frame of the simulator's (NaN, inf) leaves the
// filter as it was, where it left it NaN for good, and the next finite input goes on from there.
double Keep(double* memory, double value) {
  // The reference memory is left alone when value is NaN or infinite, so the result is then the
  // last good one. Later differences and rates built on it stay finite too.
  if (std::isfinite(value)) *memory = value;
  return *memory;
}

// A first-order low-pass whose weights apply per call, not per second, so its response follows the
// cycle rate. An input stepping from 0 to 100 gives 15, then 27.75, then 38.6.
double Filter(double* memory, double input) { return Keep(memory, 0.15 * input + 0.85 * *memory); }

// A smoothed derivative: 5 percent of the new slope and 95 percent of the old one. With dt at zero
// the rate keeps its value instead of dividing by zero.
double Rate(double* rate, double delta, double dt) {
  if (dt > 0.0) Keep(rate, 0.05 * delta / dt + 0.95 * *rate);
  return *rate;
}

// Whole-number truncation of an L:var that never overflows (NaN and out-of-range give 0 / the limit).
bool LevelOf(const char* name) {
  // Anything strictly between -1 and 1 truncates to 0 and counts as released: 0.9 is off, -1.0 is
  // on.
  const double v = cNamedVar(name).Get();
  return std::isfinite(v) && std::trunc(v) != 0.0;
}

}  // namespace

cFcuKnobs ReadFcuKnobs() {
  // Each L:var is read once into a local, so one knob can never appear both pushed and pulled. A
  // value other than exactly 1.0 or -1.0 sets neither flag.
  cFcuKnobs k;
  const double spd = cNamedVar("TS_AP_SPDmode_set").Get();
  const double hdg = cNamedVar("TS_AP_HDGmode_set").Get();
  const double alt = cNamedVar("TS_AP_ALTmode").Get();
  const double vs = cNamedVar("TS_AP_VSlevel").Get();
  k.spdPushed = spd == 1.0;
  k.spdPulled = spd == -1.0;
  k.hdgPushed = hdg == 1.0;
  k.hdgPulled = hdg == -1.0;
  k.altPushed = alt == 1.0;
  k.altPulled = alt == -1.0;
  k.vsPushed = vs == 1.0;
  k.vsPulled = vs == -1.0;
  return k;
}

void UpdateIlsDeviations(cFMGC_Data& hub) {
  cIlsDeviations& d = hub.apState.ils;
  cRadioSet* radios = hub.root ? hub.root->radioSet : nullptr;
  // The receiver's values as one sample: a key thread retunes it (INIT A's new city pair) under the radio
  // lock.
  bool received = false;
  double locDeviation = 0.0, receiverCourse = -1.0;
  if (radios) {
    auto lock = radios->Lock();
    received = radios->ils.signal > 10.0 && !radios->ils.untuned;
    locDeviation = radios->ils.locDeviation;
    receiverCourse = radios->ils.course;
  }
  const bool dcEss = cNamedVar("DC_ESS_Avail").Get() == 1.0;
  d.usable = received && dcEss ? 1 : 0;
  // Scales the receiver's deviation, so that 59.5 becomes 0.5. The localizer law accepts a
  // filtered magnitude of at most 1.0.
  d.rawLocDeviation = d.usable ? locDeviation / 119.0 : cIlsDeviations::kUnusable;
  d.receiverCourse = radios ? static_cast<int32_t>(std::isfinite(receiverCourse) ? receiverCourse : -1.0) : 0;
  d.ilsLost = d.usable ? 0 : 1;
  // Starting from the memory means that a non-finite input, which Keep refuses, leaves the
  // previous filtered deviation in place.
  d.locDeviation = d.locMemory;
  Keep(&d.locDeviation, 0.9 * d.locMemory + 0.1 * (d.usable ? d.rawLocDeviation : d.deviationNotUsable));
  // A receiver tuned without a course reads -1: the localizer law would fly towards north with it.
  const bool course = d.receiverCourse >= 0 && d.receiverCourse <= 360;
  d.ilsCourse = d.usable && course ? d.receiverCourse : d.courseNotUsable;
  // The slope is taken between this pass's filtered deviation and the last one, so locMemory and
  // locRateMemory may only be overwritten after this step.
  if (hub.frameDt > 0.0)
    Keep(&d.locRate, (d.locDeviation - d.locMemory) / hub.frameDt * 0.07 + d.locRateMemory * 0.93);
  d.locMemory = d.locDeviation;
  d.locRateMemory = d.locRate;
}

// Refreshes the smoothed aircraft state that the target selection and the guidance laws read.
// Without a valid air data unit it returns at once, and all values and rates stay frozen at the
// last good pass.
void FilterAircraftState(cFMGC_Data& hub) {
  const cADIRU_Device* u = SelectValidADIRU(hub.root);
  if (!u) return;
  cAircraftState& a = hub.aircraft;
  double* m = a.memories;
  const double dt = hub.frameDt;
  // Saved before the filters overwrite them: the rates below are differences between successive
  // filtered values, not raw ones.
  const double oldBank = a.bank, oldV32 = a.v32, oldAlt = a.fbwAltitude, oldCas = a.cas,
               oldAltRate = a.altRate;
  // Below 30 kt the input counts as 0. Once the filtered speed is exactly 0 the published value is
  // 1.0, while the filter memory keeps the 0; SpeedMachChangeOver turns that 1.0 back into 0.
  const double cas = Filter(&m[0], u->cas < 30.0 ? 0.0 : u->cas);
  a.cas = cas == 0.0 ? 1.0 : cas;
  a.mach = Filter(&m[1], u->mach);
  a.fbwAltitude = Filter(&m[2], u->fbwAltitude);
  a.pressureAlt = Filter(&m[3], u->pressureAltitude);
  a.bank = Filter(&m[4], u->bank);
  a.fpa = Filter(&m[5], u->flightPathAngle);
  a.v48 = Filter(&m[6], u->v48);
  a.v32 = Filter(&m[7], u->v32);
  a.bankLimitSpeed = Filter(&m[8], u->v160);
  a.verticalSpeed = Filter(&m[9], u->verticalSpeed);
  a.computedSpeed = Filter(&m[10], u->computedSpeed);
  a.tas = Filter(&m[11], u->int1 + u->tas);
  // Heading and track bypass the low-pass because weighting angles fails across north: 0.15 * 1 +
  // 0.85 * 359 would give about 305 degrees.
  Keep(&a.heading, u->fbwHeading);
  Keep(&a.track, Wrap360(u->windDrift + u->fbwHeading + u->int1));
  Rate(&a.rollRate, a.bank - oldBank, dt);
  Rate(&a.v32Rate, a.v32 - oldV32, dt);
  Rate(&a.altRate, a.fbwAltitude - oldAlt, dt);
  Rate(&a.casRate, a.cas - oldCas, dt);
  // The wrapped difference counts a turn from 359 to 1 degree as 2 degrees, not 358. The previous
  // angles are replaced only after both rates are taken.
  Rate(&a.headingRate, AngleDiff180(a.heading, a.prevHeading), dt);
  Rate(&a.trackRate, AngleDiff180(a.track, a.prevTrack), dt);
  a.prevHeading = a.heading;
  a.prevTrack = a.track;
  if (dt > 0.0) Keep(&a.altRateRate, 0.01 * (a.altRate - oldAltRate) / dt + 0.99 * a.altRateRate);
}

// Turns button changes into requests, works out whether engagement is allowed, steps the AP and FD
// latches, and derives the engagement edges last. It sets request flags but does not clear them;
// ToggleHeadingTrack, for one, clears its own.
void ReadAPButtons(cFMGC_Data& hub) {
  cAutopilotState& ap = hub.apState;
  cApFlags& f = hub.apFlags;
  // Every change of a button L:var is one press, the AP buttons included. (Compared as levels with the
  // engaged state, a panel that holds "TS_AP_AP1" at 1 while the logic drops AP 1 for AP 2 makes AP 1 ask
  // again on the next pass, and the two autopilots alternate for ever.)
  const bool ap1 = LevelOf("TS_AP_AP1");
  const bool ap2 = LevelOf("TS_AP_AP2");
  if (ap1 != static_cast<bool>(ap.apLevel[0])) {
    f.ap1Request = 1;
    ap.apLevel[0] = ap1;
  }
  if (ap2 != static_cast<bool>(ap.apLevel[1])) {
    f.ap2Request = 1;
    ap.apLevel[1] = ap2;
  }
  const char* const names[5] = {"TS_MPL_FD", "TS_AP_LOC", "TS_AP_EXP", "TS_AP_LOC2", "TS_AP_HDGTRK_but"};
  uint8_t* flags[5] = {&f.fdChanged, &f.locChanged, &f.expChanged, &f.loc2Changed, &f.hdgTrkChanged};
  for (int i = 0; i < 5; ++i) {
    const bool b = LevelOf(names[i]);
    if (b != static_cast<bool>(ap.prevButton[i])) {
      *flags[i] = 1;
      ap.prevButton[i] = b;
    }
  }

  const cFlightPlan* active = hub.activePlan();
  // The active plan matters only while vertical mode 17 is active or armed. In any other mode the
  // test short-circuits and the plan is not read.
  ap.planOk = (hub.vertActive != 17 && hub.vertArmed != 17) ||
              (active->origin->airportSet && active->destination->airportSet && active->inUse &&
               active->profileBuilt);
  const cADIRU_Device* u = SelectValidADIRU(hub.root);
  // Mode 0 accepts any non-zero state, mode 1 only state 3, and both need an aligned unit. Mode 1
  // with state 2 is therefore invalid.
  ap.airDataValid = u && (u->mode == 0 || (u->mode == 1 && u->state == 3)) && u->state != 0 && u->aligned;
  ap.noInhibit = !(hub.oneShotHold || hub.fbwAttached.load());

  const bool g = hub.onGround5s && hub.noEngineRunning;
  const bool a = hub.airborne5s;
  // In these modes both autopilots may stay engaged together. Outside them, engaging one drops the
  // other.
  const bool approach =
      hub.vertActive == 11 || hub.vertActive == 15 || hub.vertActive == 18 || hub.vertArmed2 == 15;
  // Stepped once here and shared by both sides, so entering go-around switches on both flight
  // directors in the same pass.
  const bool e18 = ap.mode18Edge.Step(hub.vertActive == 18);
  bool m = false;
  // The edge is stepped only on the ground, so an engine that starts in flight cannot raise m and
  // disengage the autopilots.
  if (hub.onGround5s) m = ap.engineStartEdge.Step(!hub.noEngineRunning);
  // An inhibit is part of the autopilot reset o but not of the flight director reset q: it drops
  // the autopilots and leaves the flight directors on.
  const bool o = !(ap.planOk && ap.airDataValid && ap.noInhibit);
  const bool q = !(ap.airDataValid && ap.planOk);
  const bool canEngage = (g || a) && ap.planOk && ap.airDataValid && ap.noInhibit && !hub.oneShotHold;

  if (hub.side1Operative.load()) {
    // A press while engaged feeds both the set and the reset input, so switching off depends on
    // reset winning in the latch. ap2JustEngaged still holds the previous pass's value: when AP 2
    // joins AP 1 outside an approach, AP 1 drops one pass later.
    ap.ap1Engaged = ap.ap1Latch.Step(canEngage && f.ap1Request, (f.ap1Request && ap.ap1Engaged) ||
                                                                    (ap.ap2JustEngaged && !approach) ||
                                                                    hub.oneShotHold || m || o);
    ap.fd1On = ap.fd1Latch.Step((f.fdChanged || hub.side1CameUp || e18) && ap.airDataValid && ap.planOk,
                                q || (f.fdChanged && ap.fd1On));
  } else {
    ap.ap1Engaged = ap.fd1On = 0;
    // The latch outputs are cleared with the flags, so a side that becomes operative again does
    // not resume its old engagement.
    ap.ap1Latch.output = ap.fd1Latch.output = 0;
  }
  if (hub.side2Operative.load()) {
    // AP 1 has already been stepped, so ap1Engaged is this pass's value while ap2Engaged is still
    // the last one. Pressing AP 1 with AP 2 on drops AP 2 in the same pass, and leaving the
    // approach with both engaged keeps AP 1. Swapping the two blocks would change both outcomes.
    ap.ap2Engaged =
        ap.ap2Latch.Step(canEngage && f.ap2Request,
                         (f.ap2Request && ap.ap2Engaged) || (ap.ap1JustEngaged && !approach) ||
                             (ap.ap1Engaged && ap.ap2Engaged && !approach) || hub.oneShotHold || m || o);
    ap.fd2On = ap.fd2Latch.Step((f.toggleRequest || hub.side2CameUp || e18) && ap.airDataValid && ap.planOk,
                                q || (f.toggleRequest && ap.fd2On));
  } else {
    ap.ap2Engaged = ap.fd2On = 0;
    ap.ap2Latch.output = ap.fd2Latch.output = 0;
  }
  // This edge rises only when going from no autopilot to at least one. A handover between AP 1 and
  // AP 2 does not raise it, so the roll integrator is not zeroed in mid-flight by a change of
  // side.
  ap.apJustEngaged = ap.anyApEdge.Step(ap.ap1Engaged || ap.ap2Engaged);
  ap.fd1JustOn = ap.fd1Edge.Step(ap.fd1On);
  ap.ap1JustEngaged = ap.ap1Edge.Step(ap.ap1Engaged);
  ap.ap2JustEngaged = ap.ap2Edge.Step(ap.ap2Engaged);
  // SelectVerticalSpeed reads these copies to take over the present vertical speed when guidance
  // comes on.
  hub.ap.apJustEngaged = ap.apJustEngaged;
  hub.ap.fd1JustOn = ap.fd1JustOn;
  if (ap.apJustEngaged) ap.roll.integrator = 0.0;
  hub.apEngaged = ap.ap1Engaged || ap.ap2Engaged ? 1 : 0;
}

// Clears the engagement flags together with their latch outputs, which would otherwise restore
// them on the next step. The remembered button levels stay, so a button held at 1 is not taken for
// a new press.
void ResetGuidanceStateAp(cFMGC_Data& hub) {
  cAutopilotState& ap = hub.apState;
  hub.ap.selMach = 0.0;
  hub.ap.groundHdgPreset = 0;
  hub.ap.selHeading = 0.0;
  ap.goAroundCondition = ap.goAroundLatched = ap.takeoffCondition = ap.takeoffLatched = ap.leversAbove74 = 0;
  ap.apJustEngaged = ap.fd1JustOn = 0;
  ap.planOk = ap.airDataValid = ap.noInhibit = ap.fd1On = ap.fd2On = ap.ap1Engaged = ap.ap2Engaged = 0;
  ap.ap1Latch.output = ap.ap2Latch.output = ap.fd1Latch.output = ap.fd2Latch.output = 0;
  hub.ap.selAltitude = 100;
  hub.ap.fpaTarget = hub.ap.vsTarget = 0;
  hub.ap.selSpeed = 0;
  hub.apEngaged = 0;
}

void ResetFlightStateAp(cFMGC_Data& hub) {
  cAutopilotState& ap = hub.apState;
  hub.ap.selHeading = 0.0;
  hub.ap.hdgPreset = 0;
  hub.ap.fpaTarget = hub.ap.vsTarget = 0;
  ap.pathBankState = 0.0;
  const double fcuAlt = cNamedVar("TS_AP_ALT_Selected").Get();
  // The range test comes before the cast because converting an out-of-range or non-finite double
  // to an integer is undefined. Such a value selects 100 ft.
  hub.ap.selAltitude = std::isfinite(fcuAlt) && std::fabs(fcuAlt) < 1e6 ? static_cast<int32_t>(fcuAlt) : 100;
  hub.ap.selSpeed = 100;
  hub.ap.speedManaged = 0;
  hub.ap.navOrLoc = 0;
  hub.ap.vsWindow = hub.ap.hdgWindow = hub.ap.speedWindow = 1;
  hub.apFlags.expedite = hub.apFlags.vertApproach = hub.apFlags.locFlag = 0;
  ap.roll.rollCommand = 0.0;
  ap.roll.integrator = 0.0;
  hub.rollCommand = 0.0;
}
