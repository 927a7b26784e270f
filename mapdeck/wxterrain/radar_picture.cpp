// Radar colours with stippled band edges, and the gain and tilt texts in the ND's lower right corner.
#include <cmath>
#include <cstdio>

#include "mapdeck/wxterrain/wx_terrain_system.h"

namespace wxterrain {

namespace {
constexpr uint32_t kBlack = 0xFF000000, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00, kRed = 0xFFFF0000,
                   kMagenta = 0xFFFF00FF;
constexpr uint32_t kCyan = 0xFF00E3E3, kGrey = 0xFFC8C8C8, kTextGreen = 0xFF02CF16;
}  // namespace

// Shifts a raw intensity by 6 for each unit of gain away from 25, then picks its band. At gain 30
// a value of 60 becomes 90: plain yellow with multiscan, yellow stippled with green without. The
// values 0 and 1024 bypass the gain.
uint32_t WxTerrainSystem::wxIntensityColour(uint32_t v, int row) const {
  const double g = gainInForce_;
  if (v != 0 && v != 1024) {
    if (g <= 25) {
      // A negative double must not be converted to unsigned, so the result is held at 0 first.
      const double nv = v + (g - 25) * 6;
      v = nv <= 0 ? 0 : static_cast<uint32_t>(nv);
    } else {
      // Raised gain stops at 254, so it can turn an echo red but not magenta; only values already
      // above 254 go there.
      v = v > 254 ? 1024 : static_cast<uint32_t>(std::min(254.0, std::floor(v + (g - 25) * 6)));
    }
  }
  if (work_in_.nd.multiscan) {
    if (v <= 25) return kBlack;
    if (v <= 75) return kGreen;
    if (v <= 140) return kYellow;
    if (v <= 254) return kRed;
    return kMagenta;
  }
  auto st = [&](uint32_t hi, uint32_t lo, int density) { return ditherPattern(row, density) ? hi : lo; };
  if (v <= 25) return kBlack;
  if (v <= 35) return st(kGreen, kBlack, 0);
  if (v <= 40) return st(kGreen, kBlack, 1);
  if (v <= 50) return st(kGreen, kBlack, 2);
  if (v <= 75) return kGreen;
  if (v <= 80) return st(kYellow, kGreen, 0);
  if (v <= 90) return st(kYellow, kGreen, 1);
  if (v <= 100) return st(kYellow, kGreen, 2);
  if (v <= 140) return kYellow;
  if (v <= 150) return st(kRed, kYellow, 0);
  if (v <= 160) return st(kRed, kYellow, 1);
  if (v <= 170) return st(kRed, kYellow, 2);
  if (v <= 254) return kRed;
  return kMagenta;
}

void WxTerrainSystem::drawWxTexts() {
  if (!active_) return;
  const NdInputs& in = in_;
  char buf[32];
  if (in.gain != 25.0) s_.drawText("MAN GAIN", 10, kGrey, 340, 242, true);
  // The number is printed without its sign, which is drawn apart in a larger size. With multiscan
  // the two come from different autoTilt_ entries.
  double signSource = 0;
  if (in.multiscan) {
    std::snprintf(buf, sizeof buf, "%.1f", std::fabs(std::round(autoTilt_[3] * 10) / 10));
    s_.drawText(buf, 11, kTextGreen, 330, 254, true);
    signSource = autoTilt_[2];
  } else {
    s_.drawText("MAN", 10, kCyan, 294, 255, true);
    std::snprintf(buf, sizeof buf, "%.1f", std::fabs(in.tiltShown));
    s_.drawText(buf, 11, kCyan, 330, 254, true);
    signSource = in.tiltShown;
  }
  // Two digits before the point need more room: 12.5 puts the sign at 305, 4.0 at 311.
  const float x = (signSource >= 10 || signSource <= -10) ? 305 : 311;
  s_.drawText(signSource >= 0 ? "+" : "-", 18, kCyan, x, 250, true);
  s_.drawText("\xB0", 18, kCyan, 325, 253, false);
}

}  // namespace wxterrain
