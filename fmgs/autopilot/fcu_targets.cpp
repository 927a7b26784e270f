/*
 * Compares the mirrored knob values with the targets stored in hub.ap and moves the targets when
 * they differ. A difference also opens the matching window, which a latch holds until a timer or a
 * mode change closes it. UpdateSpeedTargets runs the knob steps first, then the change-overs,
 * because those convert the targets just selected. The mode flags are derived last, so the knob
 * steps work with navOrLoc from the previous pass.
 */
#include "fmgs/autopilot/fcu_targets.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/autopilot/fcu_selection.h"
#include "fmgs/hub/fmgc_data.h"

namespace {

bool OneOf(int32_t v, std::initializer_list<int32_t> set) {
  return std::find(set.begin(), set.end(), v) != set.end();
}

// The truncated value of an FCU L:var; false when it is not a number an int holds (the step then waits).
bool Knob(double value, int32_t* out) { return TruncateToInt(value, out); }

void SetLNavModeByHook(cFMGC_Data& hub, int mode, int action) {
  if (hub.hooks.setLNavMode) hub.hooks.setLNavMode(hub, mode, action);
}

void SelectSpeed(cFMGC_Data& hub, const cFCU_Selection& fcu, double dt) {
  cApTargets& t = hub.ap;
  int32_t v = 0;
  if (!Knob(fcu.speed.Previous(), &v)) v = t.selSpeed;
  // In Mach mode the whole-knot knob value meets a Mach number: it differs on every pass, which keeps the
  // window open while the Mach is selected.
  const bool changed = t.machSelected ? v != t.selMach : v != t.selSpeed;
  // On the ground with no engine running and a complete plan, the window stays shut and the speed
  // knob is ignored.
  if (!hub.noEngineRunning && hub.onGround5s && hub.planComplete) {
    t.speedWindow = 0;
    return;
  }
  const bool managedValid = hub.managed.speedValid != 0;
  // The order sets the priority. A push needs a valid managed speed, a pull always selects, and in
  // flight losing the managed speed also selects, except in modes 9, 10 and 18. A plan completed
  // on this pass overrides them all.
  if (fcu.speed.ModeIsOne() && managedValid) hub.SetSpeedManaged(true);
  if (fcu.speed.ModeIsMinusOne())
    hub.SetSpeedManaged(false);
  else if (hub.airborne5s && !managedValid && !OneOf(hub.vertActive, {9, 10, 18}))
    hub.SetSpeedManaged(false);
  if (hub.planJustCompleted) hub.SetSpeedManaged(true);

  // The closing timer runs only while the speed is managed and the knob agrees with the target, so
  // each further turn of the knob keeps the window open.
  const bool timeout = t.spdWindowTimer.Confirm(t.speedManaged && !changed, dt);
  const bool managedEdge = t.spdManagedEdge.Step(t.speedManaged != 0);
  t.speedWindow =
      t.spdWindowLatch.Step(!t.speedManaged || changed, timeout || hub.planJustCompleted || managedEdge) ? 1
                                                                                                         : 0;
  if (!changed || !t.speedWindow) return;
  if (t.machSelected) {
    const double mach = cNamedVar("TS_AP_Mach_Select").Get();
    // A non-finite Mach leaves the target as it was; a finite one is limited, so 0.86 selects
    // 0.84.
    if (std::isfinite(mach)) t.selMach = std::clamp(mach, 0.1, 0.84);
  } else {
    t.selSpeed = std::clamp(v, 100, 399);
  }
}

void SelectHeading(cFMGC_Data& hub, const cFCU_Selection& fcu, double dt) {
  cApTargets& t = hub.ap;
  const double x = hub.apFlags.trackFpa ? hub.aircraft.track : hub.aircraft.heading;
  int32_t knob = 0;
  if (!Knob(std::floor(fcu.heading.Previous() + 0.5), &knob)) knob = static_cast<int32_t>(t.selHeading);
  const bool changed = t.selHeading != knob;

  // The first turn of the knob fixes the turn direction: from 90 to 100 sets 2, a right turn, and
  // from 90 to 80 sets 1, a left turn. It is not re-evaluated while set, so winding the knob past
  // 180 degrees does not reverse the turn.
  if (t.hdgPreset == 0) {
    const double e = AngleDiff180(knob, t.selHeading);
    if (e > 0) t.hdgPreset = 2;
    if (e < 0) t.hdgPreset = 1;
  }
  const double past = AngleDiff180(x, t.selHeading);
  // The direction is released once the aircraft is less than 5 degrees beyond the target, for
  // instance at 92 for 90 in a right turn. HeadingLaw then corrects by the shortest way.
  if (t.hdgPreset == 2 && past > 0 && past < 5) t.hdgPreset = 0;
  if (t.hdgPreset == 1 && past > -5 && past < 0) t.hdgPreset = 0;

  // A heading selected on the ground holds the window open, since it blocks both the timeout and
  // the closing on plan completion. Pushing the knob or leaving lateral modes 0 to 2 ends it.
  if (changed && hub.onGround5s) t.groundHdgPreset = 1;
  if (t.groundHdgPreset && (fcu.heading.ModeIsOne() || !OneOf(hub.latActive, {0, 1, 2}))) t.groundHdgPreset = 0;

  const bool headingMode = OneOf(hub.latActive, {1, 2});
  bool synced = false;
  // When the window has been shut, this pass selects the present heading or track instead of the
  // knob value: 123.7 becomes 123.
  if ((changed || headingMode) && t.hdgWindow == 0) {
    knob = TruncateToInt(x);
    t.hdgWindow = 1;
    synced = true;
  }
  const bool timeout = t.hdgWindowTimer.Confirm(!t.groundHdgPreset && !changed && !headingMode, dt);
  const bool edge = t.hdgEdge.Step(!headingMode && t.navOrLoc);
  t.hdgWindow = t.hdgWindowLatch.Step(changed || headingMode || !t.navOrLoc,
                                      timeout || (hub.planJustCompleted && !t.groundHdgPreset) || edge)
                    ? 1
                    : 0;
  if (changed || synced) t.selHeading = knob;
}

void SelectAltitude(cFMGC_Data& hub, const cFCU_Selection& fcu) {
  cApTargets& t = hub.ap;
  int32_t a = 0;
  if (!Knob(fcu.altitude.Previous(), &a)) return;
  const int32_t step = TruncateToInt(cNamedVar("TS_AP_ALTSTEP").Get()) != 0 ? 1000 : 100;
  // One step per pass towards the FCU value, stopping at it when it is not a multiple of the step.
  const double selected = t.selAltitude;
  double next = selected;
  // From 5100 towards 5250 in steps of 100 the passes give 5200, then 5250. From 5250 upwards in
  // steps of 1000 the first stop is 6000, the next multiple, not 6250.
  if (a > selected) next = std::min((std::floor(selected / step) + 1) * step, static_cast<double>(a));
  if (a < selected) next = std::max((std::ceil(selected / step) - 1) * step, static_cast<double>(a));
  t.selAltitude = static_cast<int32_t>(std::clamp(next, 100.0, 49000.0));
}

void SelectVerticalSpeed(cFMGC_Data& hub, const cFCU_Selection& fcu, double dt) {
  cApTargets& t = hub.ap;
  const bool level = fcu.verticalSpeed.ModeIsOne();
  int32_t hundreds = 0;
  // The limit keeps the multiplication by 100 below within 32 bits. A knob value of 15 is a
  // vertical speed of 1500 ft/min.
  Knob(std::clamp(fcu.verticalSpeed.Previous(), -1e6, 1e6), &hundreds);
  const int32_t n = hundreds * 100;
  const bool fpa = hub.apFlags.trackFpa != 0;
  const bool changed = fpa ? n != t.fpaTarget : n != t.vsTarget;
  // The FPA target is in tenths of a degree, so 2.46 degrees gives 25. The vertical speed is
  // converted from feet per second: 25.4 gives 1524 ft/min, rounded to 1500.
  const int32_t current =
      fpa ? TruncateToInt(std::floor(hub.aircraft.fpa * 100.0 * 0.1 + 0.5))
          : TruncateToInt(std::trunc(hub.aircraft.verticalSpeed * 60.0 * 0.01 + 0.5)) * 100;
  const bool vsMode = OneOf(hub.vertActive, {2, 3});

  int32_t c = n;
  bool synced = false;
  if ((changed || vsMode) && t.vsWindow == 0) {
    c = current;
    synced = true;
  }
  if (level) c = 0;

  const bool timeout = t.vsWindowTimer.Confirm(hub.planComplete && !changed && !vsMode, dt);
  const bool edge = t.vsEdge.Step(!vsMode);
  t.vsWindow = t.vsWindowLatch.Step(changed || vsMode, timeout || edge) ? 1 : 0;

  // When guidance comes on or the window opens, the target starts from what the aircraft is doing
  // now. This also overrides the zero of a pushed knob on that pass.
  const bool resync = t.apJustEngaged || (t.fd1JustOn && !hub.apEngaged.load()) || synced;
  if (resync) c = current;
  if (resync || changed || level) {
    // Both fields take c within their own limits, so the one not in use holds no meaningful target
    // until ToggleHeadingTrack computes it from the other.
    t.vsTarget = std::clamp(c, -6000, 6000);
    t.fpaTarget = std::clamp(c, -99, 99);
  }
}

void ToggleHeadingTrack(cFMGC_Data& hub) {
  cApFlags& f = hub.apFlags;
  cApTargets& t = hub.ap;
  if (!f.hdgTrkChanged) return;
  f.hdgTrkChanged = 0;
  f.trackFpa = f.trackFpa ? 0 : 1;
  const cAircraftState& s = hub.aircraft;
  if (f.trackFpa) {
    if (hub.latActive == 1) {
      // Within 5 degrees of the selected heading the present track becomes the target, so the
      // change-over causes no turn: selected 91, heading 90 and track 96 select 96. Further away,
      // the selected number is kept and flown as a track.
      if (std::fabs(AngleDiff180(t.selHeading, s.heading)) < 5) t.selHeading = s.track;
      SetLNavModeByHook(hub, 2, 2);
    }
    const cADIRU_Device* unit = hub.adiruInUse;
    const double speed = unit && unit->cas >= 30.0 ? unit->cas : 0.0;
    t.fpaTarget = FpaForVerticalSpeed(t.vsTarget, speed, t.fpaTarget);
    if (hub.vertActive == 2) hub.EngageVertMode(3);
  } else {
    if (hub.latActive == 2) {
      if (std::fabs(AngleDiff180(t.selHeading, s.track)) < 5) t.selHeading = s.heading;
      SetLNavModeByHook(hub, 1, 2);
    }
    t.vsTarget = VerticalSpeedForFpa(t.fpaTarget, s.tas, t.vsTarget);
    if (hub.vertActive == 3) hub.EngageVertMode(2);
  }
}

// The SPD/MACH button acts on a change of its L:var, as the other buttons do: compared with the Mach-selected
// flag as a level, it would undo the crossover's change-over on the next pass.
void SpeedMachChangeOver(cFMGC_Data& hub) {
  cApTargets& t = hub.ap;
  const bool mach = TruncateToInt(cNamedVar("TS_AP_SPDMACH").Get()) != 0;
  if (mach == (t.spdMachLVar != 0)) return;
  t.spdMachLVar = mach ? 1 : 0;
  // After an automatic crossover the target may already be in the requested unit; then only the
  // remembered button level changes.
  if (mach == (t.machSelected != 0)) return;
  const double cas = hub.aircraft.cas == 1.0 ? 0.0 : hub.aircraft.cas;
  if (!mach)
    t.selSpeed = SpeedForMach(t.selMach, cas, hub.aircraft.mach, t.selSpeed);
  else
    t.selMach = MachForSpeed(t.selSpeed, cas, hub.aircraft.mach, t.selMach);
  t.machSelected = mach ? 1 : 0;
}

// Changes a selected speed between knots and Mach as the aircraft passes the crossover altitude.
// The two linear formulas are near inverses: Mach 0.80 gives 327 kt, and 327 kt gives Mach 0.80. A
// managed speed is left alone.
void Crossover(cFMGC_Data& hub) {
  cApTargets& t = hub.ap;
  if (t.speedManaged) return;
  double v, m;
  if (t.machSelected) {
    m = std::clamp(t.selMach, 0.76, 0.82);
    v = std::clamp(t.selMach * 1166.66 - 606.66, 280.0, 350.0);
  } else {
    v = std::clamp(static_cast<double>(t.selSpeed), 280.0, 350.0);
    m = std::clamp(t.selSpeed * 0.00085714 + 0.52, 0.76, 0.82);
  }
  const int32_t speed = static_cast<int32_t>(std::floor(v + 0.5));
  double x;
  {
    // The tropopause it uses is the active plan's, which the pages edit on the key threads.
    std::lock_guard<os::CriticalSection> lock(hub.fpLock);
    x = CrossoverAltitude(hub.perfContext, speed, m);
  }
  const double altitude = hub.aircraft.fbwAltitude;
  // Both edges are stepped before the distance test. An edge that comes with the crossover
  // altitude 1000 ft or more away is therefore used up without a change-over.
  const bool up = t.crossoverUpEdge.Step(x < altitude);
  const bool down = t.crossoverDownEdge.Step(x > altitude);
  const bool near = std::fabs(x - altitude) < 1000.0;
  if (t.machSelected) {
    if (down && near) {
      t.selSpeed = speed;
      t.machSelected = 0;
    }
  } else if (up && near) {
    t.selMach = std::floor(m * 100.0 + 0.5) / 100.0;
    t.machSelected = 1;
  }
}

}  // namespace

void UpdateSpeedTargets(cFMGC_Data& hub, const cFCU_Selection& fcu) {
  const double dt = hub.frameDt;
  SelectSpeed(hub, fcu, dt);
  SelectHeading(hub, fcu, dt);
  SelectAltitude(hub, fcu);
  SelectVerticalSpeed(hub, fcu, dt);
  ToggleHeadingTrack(hub);
  SpeedMachChangeOver(hub);
  Crossover(hub);

  const int32_t la = hub.latActive, lr = hub.latArmedMode, va = hub.vertActive;
  hub.apFlags.locFlag = OneOf(la, {5, 6}) || lr == 6;
  hub.apFlags.vertApproach = OneOf(hub.vertArmed2, {15, 17}) || OneOf(va, {11, 15, 16, 17});
  hub.apFlags.expedite = OneOf(va, {9, 10});
  hub.ap.navOrLoc = OneOf(la, {3, 5}) || OneOf(lr, {3, 5});
}

// The hook keeps the fcu pointer without owning it, so the selection object must outlive the hook.
// A null argument leaves the hook unset.
void InstallFcuTargetHooks(cFMGC_Data* hub, const cFCU_Selection* fcu) {
  if (!hub || !fcu) return;
  hub->hooks.updateSpeedTargets = [fcu](cFMGC_Data& h) { UpdateSpeedTargets(h, *fcu); };
}
