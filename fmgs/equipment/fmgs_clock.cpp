/*
 * Update supplies the time step and power state, and Advance does the work: it loads or counts the
 * time, then carries seconds into minutes and hours.
 */
#include "fmgs/equipment/fmgs_clock.h"

#include <cmath>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/electric_device.h"

cFMGS_Clock::cFMGS_Clock(cFMGS_Root* root) : root(root ? root : g_fmgsRoot.load()) {}

void cFMGS_Clock::Update() {
  const double dt = (root && root->frameTimer) ? root->frameTimer->Elapsed() : 0.0;
  Advance(dt, IsDcEssAvail());
}

void cFMGS_Clock::Advance(double dt, bool isPowered) {
  powered = isPowered ? 1 : 0;
  if (powered) {
    seconds = ReadModuleVar(kTokenSeconds);
    minutes = TruncateToInt(ReadModuleVar(kTokenMinute));
    hours = TruncateToInt(ReadModuleVar(kTokenHour));
  } else if (dt > 0.0 && dt < 1e9) {
    seconds += dt;
  }
  if (!(seconds < 1e12)) seconds = 0.0;  // NaN or absurd token values
  // Carry whole minutes and hours (a long unpowered step carries many at once).
  if (seconds >= 60.0) {
    // From 00:00, 3725 s hold 62 whole minutes: 5 s remain, and the next step turns the 62 minutes
    // into 1 h 2 min. The fmod drops whole days, which the clock does not keep, and holds the cast
    // in range.
    const double whole = std::floor(seconds / 60.0);
    minutes += static_cast<int32_t>(std::fmod(whole, 1440.0));
    seconds -= whole * 60.0;
  }
  if (minutes >= 60) {
    hours += minutes / 60;
    minutes %= 60;
  }
  if (hours >= 24) hours %= 24;
}
