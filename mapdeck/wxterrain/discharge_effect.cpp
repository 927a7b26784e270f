// Electrical discharge patterns on the windshield panes at night near convective weather.
#include <algorithm>

#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "platform/os/runtime.h"

namespace wxterrain {

namespace {
// The ends may come in falling order: a distance of 12.5 between 20 (value 0) and 5 (value 100)
// gives 50. Equal ends give 0.
double clampedInterp(double x, double x0, double y0, double x1, double y1) {
  if (x1 == x0) return 0;
  const double lo = std::min(x0, x1), hi = std::max(x0, x1);
  x = std::clamp(x, lo, hi);
  return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}
}  // namespace

// A partial reset blanks the panes but leaves the episode's clock running. previousPattern and
// lastEpisodeEnabled_ outlast even a full one.
void WxTerrainSystem::pirroReset(bool full) {
  if (full) episodeActive_ = episodeEnabled_ = false, episodeElapsed_ = 0;
  for (auto& p : pane_) p.showing = p.waiting = false, p.pattern = 0, p.showTime = 0;
}

void WxTerrainSystem::updatePirroEffect(const double position[2]) {
  const double lat = position[1];
  const NdInputs& in = in_;
  const double t = in.frameMs;
  const float dCb = std::min(nearestCbDistance, previousNearestCbDistance);
  const float dH = std::min(nearestHeavyPrecipDistance, previousNearestHeavyPrecipDistance);
  const double d = std::min(dCb, dH);
  const double P = clampedInterp(d, 20, 0, 5, 100) * clampedInterp(in.trueAirspeedKt, 0, 0, 1200, 3);
  if ((dH >= 20 && dCb >= 20) || in.onGround || in.paused || in.timeOfDay != 3) {
    pirroReset(true);
    return;
  }
  // T is a chance in percent: 15 with both kinds of weather near, and 18 if it is also winter
  // beyond 45 degrees.
  int T = dH < 20 && dCb < 20 ? 15 : dH < 20 ? 5 : 8;
  const int m = in.month;
  if (((m == 12 || m == 1 || m == 2) && lat > 45) || ((m == 6 || m == 7 || m == 8) && lat < -45)) T += 3;
  if (lat > -23.3 && lat < 23.3) T += 3;
  if (!episodeActive_) {
    episodeActive_ = true;
    episodeLength_ = static_cast<float>((os::CrtRand() % 270 + 30) * 1000 + 20000);
    const int r = os::CrtRand() % 100 + 1;
    // The draw is made once per episode, which is set to last 50 to 319 seconds. An enabled
    // episode is followed by a quiet one whatever the draw, and the quiet one runs its length too.
    if (r > T || lastEpisodeEnabled_) {
      episodeEnabled_ = lastEpisodeEnabled_ = false;
      pirroReset(false);
      return;
    }
    episodeEnabled_ = lastEpisodeEnabled_ = true;
  } else {
    episodeElapsed_ += static_cast<float>(t);
    if (episodeElapsed_ >= episodeLength_) {
      pirroReset(true);
      return;
    }
    if (!episodeEnabled_) {
      pirroReset(false);
      return;
    }
  }
  for (int side = 0; side < 2; ++side) {
    Pane& p = pane_[side];
    if (p.showing) {
      p.showTime += t;
      // A pattern stays up until the first frame by which 50 ms have passed.
      if (p.showTime >= 50) p.pattern = 0, p.showTime = 0, p.showing = p.waiting = false;
    } else if (!p.waiting) {
      if (P > 0 && T > 0) {
        double w = P;
        if (episodeElapsed_ < 10000) w = P * 0.5;
        if (episodeElapsed_ > episodeLength_ - 10000) w *= 0.5;
        // At w = 50 the wait is 1000 to 5998 ms. Waits above 15000 ms are drawn again from a range
        // for each pane, and the two ranges do not overlap.
        double target = (os::CrtRand() % 2500 + 500) / w * 100;
        if (target > 15000) target = os::CrtRand() % 2500 + (side == 0 ? 12000 : 15500);
        p.waitTarget = static_cast<float>(target);
        p.waitTime = 0;
        p.waiting = true;
      }
    } else {
      p.waitTime += static_cast<float>(t);
      if (p.waitTime >= p.waitTarget) {
        p.waiting = false;
        if (p.previousPattern == p.pattern) do
            p.pattern = os::CrtRand() % 8 + 1;
          while (p.pattern == p.previousPattern);
        p.previousPattern = p.pattern;
        p.showing = true;
      }
    }
  }
}

}  // namespace wxterrain
