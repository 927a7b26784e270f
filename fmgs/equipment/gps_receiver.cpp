/*
 * Runs a small state machine on a simulated satellite count. Advance fills the outputs from the
 * state of the previous pass, then changes the count, and only then picks the new state, so a
 * change shows in the position one pass later.
 */
#include "fmgs/equipment/gps_receiver.h"

#include <algorithm>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "platform/os/runtime.h"

cGPSReceiv::cGPSReceiv(cFMGS_Root* root_) : root(root_ ? root_ : g_fmgsRoot.load()) {}

void cGPSReceiv::Update() {
  const double dt = (root && root->frameTimer) ? root->frameTimer->Elapsed() : 0.0;
  Advance(dt, IsDcEssAvail());
}

void cGPSReceiv::Advance(double dt, bool isPowered) {
  InitUnitEnums();
  satelliteTimer += dt;
  // Zeroed on each pass, so an output the state does not supply reads 0.
  latitude = longitude = track = altitude = groundSpeed = 0.0;
  if (!isPowered) {
    state = kOff;
  } else {
    if (state == kNavigating || state == kNavigatingReduced) {
      latitude = latVar.Get(g_unitsDegrees);
      longitude = lonVar.Get(g_unitsDegrees);
      track = trackVar.Get(g_unitsDegrees);
      groundSpeed = groundSpeedVar.Get(g_unitsKnots);
      if (state == kNavigating) altitude = altitudeVar.Get(g_unitsFeet);
    }
    if (state >= kAcquiring && (os::CrtRand() < 100 || satelliteTimer > 10.0)) {
      satellites = std::min(satellites + 1, 8);
      satelliteTimer = 0.0;
    }
    if (os::CrtRand() < 10) satellites = std::max(satellites - 1, 0);
    // Integer division: 4 satellites give 300 / 16 = 18, and 8 give 4.
    merit = satellites > 0 ? static_cast<double>(300 / (satellites * satellites)) : 0.0;
  }
  switch (state) {
    case kOff:
      satellites = 0;
      if (isPowered) state = kInitialising;
      break;
    case kInitialising:
      initTimer += dt;
      if (initTimer > 10.0) {
        state = kAcquiring;
        initTimer = 0.0;
      }
      break;
    default:
      // It takes four satellites to start navigating; with three, a navigating unit only drops to
      // kNavigatingReduced, which supplies no altitude.
      if (satellites > 3)
        state = kNavigating;
      else if (satellites == 3)
        state = state == kAcquiring ? kAcquiring : kNavigatingReduced;
      else
        state = kAcquiring;
      break;
  }
}
