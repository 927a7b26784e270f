/*
 * Computes the count afresh from a stored start time at each update, so updates that come late or
 * are missed lose no seconds.
 */
#include "mapdeck/nd/chronometer.h"

#include <cmath>

#include "mapdeck/nd/lvars.h"

namespace mapdeck {

int chronoSeconds = 0;

namespace {
bool g_running = false;
double g_start = 0;
int g_base = 0;
}  // namespace

void resetChronometer() {
  g_running = false;
  g_start = 0;
  g_base = 0;
  chronoSeconds = 0;
}

void updateChrono() {
  const NdInputs& in = ndInputs();
  const double now = in.absoluteTime;
  const int preset = in.chronoOffset;
  if (in.chronoSwitch == 1) {
    // Only the step into running takes the time and the preset: a preset of 90 taken at 1000.0
    // reads 102 at 1012.7.
    if (!g_running) {
      g_start = now;
      g_running = true;
      g_base = 0;
      if (preset >= 1) {
        g_base = preset;
        writeLVar(LV_TS_MPL_CHRONO_OFFSET, 0);
      }
    }
    const double run = std::trunc(now - g_start);
    // A clock that stepped back, or a preset near the top, must not wrap the count.
    chronoSeconds = static_cast<int>(std::fmin(std::fmax(run, 0.0) + g_base, 2147483647.0));
  } else if (in.chronoSwitch == 2) {
    g_running = false;
    if (preset >= 1) {
      g_base = preset;
      chronoSeconds = preset;
      writeLVar(LV_TS_MPL_CHRONO_OFFSET, 0);
    } else {
      // The shown count is left alone here, so it stays frozen.
      g_base = 0;
    }
  } else {
    g_running = false;
    chronoSeconds = 0;
    g_start = 0;
  }
  writeLVar(LV_TS_MPL_CHRONO_VALUE, chronoSeconds);
}

}  // namespace mapdeck
