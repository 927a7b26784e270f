// The autopilot mode logic: which lateral and vertical modes are active and armed, once per FMGC cycle,
// after the FCU target selection and before the lateral guidance.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "fmgs/autopilot/autopilot.h"
#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

constexpr int32_t kTokenEngine1Running = 406;
constexpr int32_t kTokenEngine2Running = 445;

// An L:var lever position, 0..100; anything not finite counts as idle.
double Lever(const char* name) {
  // The limits of ±1000 do not hold the value to the lever's range; they keep the later cast to
  // int within what an int can hold. NaN has to be caught first, as clamping would let it through.
  const double v = cNamedVar(name).Get();
  return std::isfinite(v) ? std::clamp(v, -1000.0, 1000.0) : 0.0;
}

// The fly-by-wire record's value at offset 24 (> 0 enables takeoff, runway and go-around); 0 without one.
bool FbwModesEnabled(const cFMGC_Data& hub) {
  const cADIRU_Device* u = SelectValidADIRU(hub.root);
  cFbwRecord r;
  if (!u || !u->CopyFbwRecord(&r)) return false;
  const double v = r.Double(24);
  // Truncation comes before the test, so 0.9 reads as disabled and 1.0 is the smallest value that
  // enables the modes.
  return std::isfinite(v) && std::trunc(v) > 0.0;
}

// Clears the active and armed modes on both axes by naming whatever each slot holds at that
// moment. A third argument of 0 to SetLNavMode removes the mode, 1 arms it and 2 engages it.
void DropAll(cFMGC_Data& hub) {
  hub.DropVertMode(hub.vertActive);
  hub.DropVertMode(hub.vertArmed);
  hub.DropVertMode(hub.vertArmed2);
  SetLNavMode(hub, hub.latActive, 0);
  SetLNavMode(hub, hub.latArmedMode, 0);
}

}  // namespace

void UpdateModes(cFMGC_Data& hub) {
  cAutopilotState& ap = hub.apState;
  cApFlags& fl = hub.apFlags;
  const cFcuKnobs knobs = ReadFcuKnobs();
  // What the modes need of the active plan, taken under its lock: the pages edit it on the key threads.
  std::optional<cPerfInitData> perfNow;
  bool predicted = false;
  {
    std::lock_guard<os::CriticalSection> lock(hub.fpLock);
    const cFlightPlan* active = hub.activePlan();
    if (active->perf) perfNow.emplace(*active->perf);
    predicted = active->predicted;
  }
  // Points into the local copy, so it stays valid after the lock is released; null when the active
  // plan has no performance data.
  const cPerfInitData* perf = perfNow ? &*perfNow : nullptr;
  const double dt = hub.frameDt;
  const int phase = hub.FlightPhase();

  // 1. Levers. A stopped engine's lever does not count: taken as 100 it would make a flame-out in
  // approach a go-around (and a shut-down engine on the ground a takeoff lever edge).
  const bool run1 = ReadModuleVar(kTokenEngine1Running) != 0.0;
  const bool run2 = ReadModuleVar(kTokenEngine2Running) != 0.0;
  hub.leverPos1 = run1 ? Lever("Throttle_ani_fix_L") : 0.0;
  hub.leverPos2 = run2 ? Lever("Throttle_ani_fix_R") : 0.0;
  // The higher lever decides, and the fraction is cut off: 74.9 becomes 74 and misses the 75
  // threshold used for takeoff and runway mode.
  const int lever = static_cast<int>(std::trunc(std::max(hub.leverPos1, hub.leverPos2)));

  // 2. Altitude: the fly-by-wire program's filtered altitude, the pressure altitude without it.
  const cADIRU_Device* unit = SelectValidADIRU(hub.root);
  const double altFt = unit && unit->fbwAirData ? hub.aircraft.fbwAltitude : hub.aircraft.pressureAlt;
  const int alt = TruncateToInt(std::clamp(altFt, -100000.0, 100000.0));  // NaN: 0
  // Rounded toward zero to whole hundreds, so 12,370 gives 12,300 and -150 gives -100. With 12,000
  // selected, anything from 12,000 to 12,099 counts as at the target, neither below nor above it.
  const int alt100 = alt / 100 * 100;
  // Stepped ahead of the early return below, so the detector keeps following the altitude while no
  // autopilot or flight director is on.
  const bool accelEdge = ap.accelAltEdge.Step(perf && perf->accHeight.set && alt > perf->accHeight.value);

  // 3. No autopilot and no flight director: no modes.
  if (!ap.ap1Engaged && !ap.ap2Engaged && !ap.fd1On && !ap.fd2On) {
    DropAll(hub);
    return;
  }
  // Modes as they stood when the pass began. Tests on these ignore what earlier steps have just
  // engaged or dropped, while tests on the hub fields see it; swapping one for the other changes
  // which transitions can chain within a single pass.
  const int VA0 = hub.vertActive, VR0 = hub.vertArmed, VR20 = hub.vertArmed2;
  const int LA0 = hub.latActive, LR0 = hub.latArmedMode;
  const bool complete = hub.planComplete;
  const int TGT = hub.ap.selAltitude;

  // 4. Heading or track.
  if ((knobs.hdgPulled && (hub.airborne5s || (hub.onGround5s && hub.noEngineRunning))) ||
      (LA0 == 3 && !complete && VA0 != 17 && VR20 != 17) || (hub.airborne5s && LA0 == 0) ||
      (LR0 == 5 && LA0 == 3 && VA0 == 17))
    SetLNavMode(hub, fl.trackFpa ? 2 : 1, 2);

  // 5. NAV arming.
  const bool loc2 = fl.loc2Changed && !hub.apprTypeIlsOrNone;
  // Read again because step 4 may just have changed the lateral mode.
  const int LA = hub.latActive;
  if (complete && hub.latArmedMode != 3 && LA != 3 &&
      ((knobs.hdgPushed && LA != 5 && LA != 6) ||
       (hub.onGround5s && !hub.ap.groundHdgPreset && (LA == 0 || LA == 4)) || loc2)) {
    // Arming and disarming are alternatives within a pass, so loc2 works as a toggle: it arms NAV
    // when unarmed, and disarms it when already armed.
    hub.latArmedMode = 3;
    hub.latArmed = 1;
  } else if (hub.latArmedMode == 3 && (hub.ap.groundHdgPreset || knobs.hdgPulled || fl.locFlag || loc2)) {
    SetLNavMode(hub, 3, 0);
  }

  // 6. NAV needs a complete plan (or an approach).
  if (hub.latActive == 3 && !complete && !fl.vertApproach) SetLNavMode(hub, 3, 0);

  // 7. Localizer arming.
  if (fl.locChanged && !ap.ils.ilsLost &&
      (hub.heightAgl > 400.0 || (hub.onGround5s && hub.noEngineRunning)) && LA0 != 5 && LA0 != 6 &&
      LR0 != 5) {
    SetLNavMode(hub, 6, 1);
  }
  if (LA0 == 5) SetLNavMode(hub, 6, 0);
  // The arming test above excludes LA0 5 and 6, so one change of the flag cannot both arm and
  // cancel in the same pass.
  if (fl.locChanged && (LA0 == 5 || LA0 == 6)) SetLNavMode(hub, LA0, 0);

  // 8. Altitude capture arming.
  const int f = VR0;
  // False in vertical modes 11, 15 and 17; besides capture arming it also gates managed climb,
  // managed descent and expedite below.
  bool c;
  if (VA0 == 11 || VA0 == 15 || VA0 == 17) {
    c = false;
    if (f == 8) hub.DropVertMode(8);
  } else {
    c = true;
    if (!(VA0 == 7 || VA0 == 8 || f == 4)) {
      bool arm;
      if (VA0 == 1 || VA0 == 18)
        arm = alt100 < TGT;
      else if (VA0 == 2)
        arm = alt100 < 0 ? hub.ap.vsTarget > 0 : hub.ap.vsTarget < 0;
      else if (VA0 == 3)
        arm = alt100 < 0 ? hub.ap.fpaTarget > 0 : hub.ap.fpaTarget < 0;
      else
        arm = true;
      if (arm) {
        if (f != 8) hub.ArmVertMode(8);
      } else if (f == 8) {
        hub.DropVertMode(8);
      }
      if (f == 8 && ((VA0 == 2 && hub.ap.vsTarget == 0) || (VA0 == 3 && hub.ap.fpaTarget == 0)))
        hub.DropVertMode(8);
    }
  }

  // 9. Managed climb.
  const bool phaseOk = phase != 4 && phase != 5;
  const bool ar = TGT > alt100;
  if (VA0 != 15 && VA0 != 11) {
    if (hub.airborne5s && VA0 != 1 && hub.latActive == 3 && alt100 < TGT && predicted && phaseOk && f != 4 &&
        VA0 != 4 && knobs.altPushed)
      hub.ArmVertMode(4);
    // Looks at the armed mode from the start of the pass, so a 4 armed just above is first checked
    // on the next pass.
    if (f == 4) {
      // VA0 8 is already ruled out, so the last term demands NAV and predictions just when VA0 is
      // 7.
      const bool keep = c && VA0 != 2 && VA0 != 3 && VA0 != 4 && VA0 != 5 && VA0 != 6 && VA0 != 8 &&
                        VA0 != 9 && VA0 != 10 && VA0 != 12 && TGT >= alt100 &&
                        ((hub.latActive == 3 && predicted) || (VA0 != 7 && VA0 != 8));
      if (!keep) hub.DropVertMode(4);
    }
    // A window of 250 above the acceleration height in which managed climb engages without a knob
    // push: for 1,500, altitudes 1,501 to 1,749.
    const bool accel = perf && perf->accHeight.set && alt > perf->accHeight.value &&
                       alt < perf->accHeight.value + 250 && hub.latActive == 3;
    // Outside that window, a push in mode 7 or 8 can only arm 4 above; it does not engage it here.
    if (ar && c && hub.airborne5s && phaseOk && hub.latActive == 3 && predicted && VA0 != 4 &&
        (accel || (knobs.altPushed && VA0 != 7 && VA0 != 8)))
      hub.EngageVertMode(4);
  }

  // 10. Managed descent.
  const int VA = hub.vertActive;
  if (TGT < alt100 && c && (hub.latActive == 3 || hub.latActive == 5) && hub.airborne5s && phase != 1 &&
      phase != 2 && phase != 6 && predicted && VA != 1 && VA != 11 && VA != 12 && VA != 14 && VA != 15 &&
      VA0 != 12 && knobs.altPushed)
    hub.EngageVertMode(12);

  // 11. Open climb and descent.
  if (hub.airborne5s && VA0 != 11) {
    if (alt100 < TGT && VA0 != 5) {
      // Besides a knob pull, this is the fallback from managed climb when its phase, predictions
      // or NAV no longer hold, and from a 4 held in the second armed slot when the acceleration
      // height is crossed without NAV and predictions.
      bool engage = knobs.altPulled ||
                    (VA0 == 4 && (phase == 4 || phase == 5 || !predicted || hub.latActive != 3)) ||
                    (accelEdge && VR20 == 4 && !(predicted && hub.latActive == 3));
      if (!hub.ap.speedManaged && (VA0 == 1 || VA0 == 9 || VA0 == 18)) {
        engage = true;
        hub.fiveSecTimer = 0.0;
      }
      if (engage) {
        hub.EngageVertMode(5);
        ap.altAtOpenClimb = altFt;
      }
    }
    if (TGT < alt100 && VA0 != 6) {
      if (knobs.altPulled) {
        hub.EngageVertMode(6);
      } else if (!hub.ap.speedManaged && VA0 == 10) {
        fl.expedite = 0;
        hub.EngageVertMode(6);
        hub.fiveSecTimer = 0.0;
      }
    }
  }

  // 12. Expedite.
  if (fl.expChanged && hub.airborne5s && VA0 != 11 && c && std::abs(TGT - alt) > 50) {
    // The request is consumed only once the tests above pass; until then this function leaves it
    // pending.
    fl.expChanged = 0;
    fl.expedite = 1;
    if (VA0 != 9 && alt100 < TGT)
      hub.EngageVertMode(9);
    else if (VA0 != 10 && TGT < alt100)
      hub.EngageVertMode(10);
    // Without managed speed, step 11 would replace expedite with open climb or descent on the next
    // pass.
    hub.SetSpeedManaged(true);
  }

  // 13. Default vertical mode.
  if (VA0 != 2 && VA0 != 3 && hub.airborne5s && (knobs.vsPulled || knobs.vsPushed || VA0 == 0))
    hub.EngageVertMode(fl.trackFpa ? 3 : 2);

  // 14. Takeoff.
  const bool fbwModes = FbwModesEnabled(hub);
  // Stepped on its own line, so a false term in the condition below cannot short-circuit it and
  // leave the detector behind the lever.
  const bool leverEdge = ap.leverEdge.Step(lever >= 75);
  ap.takeoffCondition = hub.vertActive != 18 && hub.vertActive != 1 && hub.onGroundTimer > 30.0 && perf &&
                        perf->v2.set && fbwModes && leverEdge;
  if (ap.takeoffCondition) {
    hub.EngageVertMode(1);
    // The condition already includes perf and a set V2, so no further test is needed here.
    ap.speedRef = perf->v2.value;
  }
  // Must follow the engagement above: the second argument resets the latch whenever mode 1 is not
  // active.
  ap.takeoffLatched = ap.takeoffLatch.Step(ap.takeoffCondition, hub.vertActive != 1);
  if (!ap.takeoffLatched && hub.vertActive == 1) hub.DropVertMode(1);

  // 15. Runway mode. The heading term: the heading within 20 degrees of the ILS course.
  ap.leversAbove74 = lever >= 75;
  const bool leverPulse = ap.leverPulse.Pulse(ap.leversAbove74, dt);
  // The wrapped difference handles north: course 355 and heading 5 are 10 degrees apart.
  const bool headingOk =
      ap.ils.ilsCourse != cIlsDeviations::kNoCourse &&
      std::fabs(AngleDiff180(static_cast<double>(ap.ils.ilsCourse), hub.aircraft.heading)) < 20.0;
  ap.runwayCondition = fbwModes && leverPulse && headingOk && std::fabs(ap.ils.locDeviation) < 0.25 &&
                       hub.onGround5s && !ap.runwayLatch.output;
  // Mode 4 is engaged only after this step, so on the first pass latActive is not yet 4. The
  // exemption for runwayCondition keeps the latch from being reset in the very pass that sets it.
  ap.runwayLatched =
      ap.runwayLatch.Step(ap.runwayCondition, (hub.latActive != 4 && !ap.runwayCondition) || ap.ils.ilsLost);
  if (ap.runwayLatched) {
    if (LA0 != 4) SetLNavMode(hub, 4, 2);
  } else if (LA0 == 4) {
    SetLNavMode(hub, 4, 0);
  }

  // 16. Go-around.
  const bool gaPulse = ap.goAroundPulse.Pulse(lever == 100, dt);
  ap.goAroundCondition = !ap.goAroundLatch.output && !ap.takeoffLatch.output && !hub.onGround5s && fbwModes &&
                         gaPulse && phase > 4;
  if (ap.goAroundCondition) {
    hub.SetSpeedManaged(true);
    hub.EngageVertMode(18);
    // The go-around speed reference is the airspeed at the moment of engagement, unlike takeoff,
    // which uses V2.
    ap.speedRef = hub.aircraft.cas;
  }
  ap.goAroundLatched =
      ap.goAroundLatch.Step(ap.goAroundCondition, ap.goAroundLatch.output && hub.vertActive != 18);
  if (!ap.goAroundLatched && hub.vertActive == 18) hub.DropVertMode(18);

  // 17. Mode clearing on the ground two minutes after power-up without an autopilot.
  const bool pulse = ap.powerUpPulse.Pulse(hub.side1Operative.load() || hub.side2Operative.load(), dt);
  // Acts on the edge, so modes chosen afterwards are not wiped each pass. Disconnecting an
  // autopilot later on the ground makes the condition true again and clears the modes once more.
  if (ap.modeClearEdge.Step(!pulse && hub.onGroundTimer > 60.0 && !ap.ap1Engaged && !ap.ap2Engaged))
    DropAll(hub);
}
