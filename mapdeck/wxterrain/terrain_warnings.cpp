// The one-minute look-ahead along the predicted path, the GPWS outputs and the TERR AHEAD texts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mapdeck/wxterrain/wx_terrain_system.h"

namespace wxterrain {

namespace {
// Colours are ARGB; amber alone has alpha 0xE1, the others are opaque.
constexpr uint32_t kCyan = 0xFF00E3E3, kRed = 0xFFE40000, kAmber = 0xE1F5CE3E, kGreen = 0xFF02CF16;
}

// Walks the predicted arc one pixel per step for a minute of flight and tests a strip of image_
// around it. At 240 kt and 2 px per NM, L is 8: hits at steps 1 to 3 are warnings, those at 4 to 8
// cautions.
void WxTerrainSystem::calcTerrOnNDWarningCaution() {
  try {
    const NdInputs& in = in_;
    warningFound_ = cautionFound_ = false;
    const bool rose = in.displayMode <= 2;
    // The rows end one above the aircraft's own row (170 or 270), and the limits keep the index
    // into image_ within the 340 x 340 picture.
    const int rowMin = rose ? 37 : 56, rowMax = rose ? 169 : 269, colMin = rose ? 15 : 0,
              colMax = rose ? 324 : 339;
    const double x0 = 170, y0 = rose ? 170 : 270;
    const double P = pixelsPerNm(in.displayMode, rangeNmFromSelector(in.rangeSelector));
    const int w = 1 + static_cast<int>(0.1 * P);
    const double L = in.groundSpeedKt / 60 * P;
    // Radians per second become degrees per minute; the clamp holds the path to half a circle.
    double omega = std::clamp(in.turnRateRadPerSec * 57.2957795129 * 60, -180.0, 180.0);
    // R divides by omega, so zero becomes a tiny turn: the arc is then straight, yet R times the
    // angle still advances i pixels.
    if (omega == 0) omega = 1e-17;
    const double R = (L / omega) * 360 / (2 * M_PI);
    // The angle of one pixel of arc. Below one pixel of travel the loop runs once, and this avoids
    // dividing by a zero L.
    const double dtheta = L >= 1 ? omega / L : L;
    const bool left = omega < 0;
    for (int i = 1;; ++i) {
      const double theta = i * dtheta * M_PI / 180;
      auto point = [&](double d, double* x, double* y) {
        *x = x0 + (R - d) * (1 - std::cos(theta)) + d;
        *y = y0 - (R - d) * std::sin(theta);
      };
      const int samples = 4 * w + 1;
      for (int s = 0; s < samples; ++s) {
        const double f = static_cast<double>(s) / (samples - 1);
        // Offsets run half a pixel apart from the outer side of the turn inwards; w = 1 gives
        // five, from -1 to 1.
        const double d = left ? w - 2.0 * w * f : -w + 2.0 * w * f;
        double x = 0, y = 0;
        point(d, &x, &y);
        const int row = static_cast<int>(y + 0.5), col = static_cast<int>(x + 0.5);
        if (row < rowMin || row > rowMax || col < colMin || col > colMax) continue;
        const int c = image_[row * kPicture + col];
        // On the ground or near an airport no pixel counts, so the pass ends as clear and lowers
        // an earlier alert.
        const bool hit =
            (c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 14 || c == 17 || c == 18) &&
            !in.onGround && !nearAirport_;
        if (!hit) continue;
        if (i < L / 2) {
          warningFound_ = true;
          stampTerrainSquare(col, row, 20, 10);
        } else {
          cautionFound_ = true;
          stampTerrainSquare(col, row, 16, 10);
        }
        // The latch raises the call once per alert here; drawTerrainAhead repeats it.
        if (!auralFlag_) {
          s_.setLVar("VMC_GPWS_TERRAINAHEADPULLUP", 1.0);
          auralFlag_ = true;
        }
        s_.setLVar("TS_MPL_ND_TERR", 1.0);
        s_.setLVar("TS_GPWS_MAIN_BUTTON_PULLUP_LIGHT", 1.0);
        s_.setLVar("TS_GPWS_MAIN_BUTTON_GPWS_LIGHT", 1.0);
      }
      if (i >= L) break;
    }
    if (cautionFound_ || warningFound_) {
      if (in.displayMode == 4) {
        msgChangeMode_ = true;
      } else {
        msgChangeMode_ = false;
        msgReduceRange_ = rangeNmFromSelector(in.rangeSelector) > 80;
      }
    } else {
      msgChangeMode_ = msgReduceRange_ = false;
      if (auralFlag_) {
        s_.setLVar("TS_GPWS_MAIN_BUTTON_PULLUP_LIGHT", 0.0);
        s_.setLVar("TS_GPWS_MAIN_BUTTON_GPWS_LIGHT", 0.0);
      }
      auralFlag_ = false;
    }
    // An exception skips this, and drawTerrainAhead withholds the elevation box until one pass has
    // completed.
    passDone_ = true;
  } catch (const std::exception& e) {
    s_.logError(std::string("Exception (1) caught in calcTerrOnNDWarningCaution: '") + e.what() +
                "', ErrorStep: '0'");
    s_.flushLog();
  }
}

void WxTerrainSystem::drawTerrainAhead() {
  const NdInputs& in = in_;
  if (!in.terrainEnabled) {
    // Dropping the latch lets the first hit after terrain is enabled again raise the call.
    auralFlag_ = false;
    return;
  }
  if (!cautionFound_ && !warningFound_) {
    s_.drawText("TERR", 12, kCyan, 296, 249, false);
    blinkCounter_ = 0;
    blinkRunning_ = false;
  } else {
    s_.setLVar("TS_GPWS_MAIN_BUTTON_PULLUP_LIGHT", 1.0);
    s_.setLVar("TS_GPWS_MAIN_BUTTON_GPWS_LIGHT", 1.0);
    const double now = s_.nowMs();
    if (blinkCounter_ == 0) {
      blinkCounter_ = 1;
      blinkRunning_ = true;
      blinkStartMs_ = now;
    }
    // At most one step per call. Starting from 1, the counter reaches 10 after about 4.5 s and
    // repeats the call every ten steps; from 19, after about 9 s, the text stays lit.
    if (blinkRunning_ && now - blinkStartMs_ >= 500) {
      blinkStartMs_ = now;
      ++blinkCounter_;
      blinkVisible_ = blinkCounter_ > 18 ? true : !blinkVisible_;
      if (blinkCounter_ % 10 == 0) {
        if (!in.paused && !in.slew) s_.setLVar("VMC_GPWS_TERRAINAHEADPULLUP", 1.0);
        auralFlag_ = true;
      }
    }
    if (blinkVisible_) {
      const uint32_t colour = warningFound_ ? kRed : kAmber;
      s_.drawText("TERR", 12, colour, 296, 239, false);
      s_.drawText("AHEAD", 12, colour, 290, 249, false);
    }
  }
  if (!in.rangeChanged && !in.modeChanged && passDone_) {
    s_.drawRectangle(kAmber, 303, 260, 33, 25);
    s_.drawRectangle(kAmber, 304, 261, 31, 23);
    s_.drawLine(kAmber, 303, 272, 334, 272);
    s_.drawLine(kAmber, 303, 273, 334, 273);
    char buf[16];
    // In hundreds, taken upwards so that the figure is not below the maximum: 4,350 shows as 044.
    const int upper = maxElev_ / 100 + (maxElev_ > 0 ? 1 : 0);
    std::snprintf(buf, sizeof buf, "%03.0f", static_cast<double>(upper));
    // The upper figure takes the colour of the highest band shown, the lower figure that of the
    // lowest.
    s_.drawText(buf, 12, redShown_ ? kRed : amberShown_ ? kAmber : kGreen, 307, 262, false);
    std::snprintf(buf, sizeof buf, "%03.0f", static_cast<double>(midElev_ / 100));
    s_.drawText(buf, 12,
                greenShown_   ? kGreen
                : amberShown_ ? kAmber
                : redShown_   ? kRed
                              : kGreen,
                307, 274, false);
  }
}

}  // namespace wxterrain
