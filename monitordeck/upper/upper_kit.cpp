/*
 * Converts 340 x 340 design coordinates to the render target's size and supplies the engine
 * readings and dial angles that are drawn with them. Text and radial lines fetch the scale from
 * ScaleOf on each call, so no cached value has to follow a resized target. The angle functions are
 * plain arithmetic, and their result falls as the reading rises.
 */
#include "monitordeck/upper/upper_kit.h"

#include <algorithm>

namespace monitordeck::upper {

Scale ScaleOf(const D2DGauge& g) {
  Scale s;
  if (!g.renderTarget) return s;
  const draw::SizeF size = g.renderTarget->GetSize();
  s.w = size.width;
  s.h = size.height;
  s.sx = size.width / 340.0f;
  s.sy = size.height / 340.0f;
  return s;
}

void CenteredTextAt(D2DGauge& g, const draw::TextFormat* format, const draw::Color& brush, float tx, float ty,
                    const std::string& text, int mode) {
  g.DrawLabelText(format, brush, {0, 0, 2 * tx, 2 * ty}, text, mode);
}

void CenteredText(D2DGauge& g, const draw::TextFormat* format, const draw::Color& brush, float x, float y,
                  const std::string& text, int mode) {
  const Scale s = ScaleOf(g);
  CenteredTextAt(g, format, brush, x * s.sx, y * s.sy, text, mode);
}

double EngineN1(int engine) {
  return GetNamedVar(engine == 0 ? LV_0TURB_ENG_CORRECTED_N1_1 : LV_0TURB_ENG_CORRECTED_N1_2);
}

bool EngineLive(int engine, double threshold) {
  return EngineN1(engine) > threshold || GetNamedVar(LV_TS_PDS_ignition) == 2;
}

double CfmN1Angle(double n1) {
  return 220 - (70.0 / 30) * std::clamp(n1 - 20, 0.0, 30.0) - 2 * std::clamp(n1 - 50, 0.0, 100.0);
}

// k shifts just the part above 50, and a limit below 20 may run up to 5 percent before the dial's
// start. A limit of 90 gives 70 degrees with k = 0 and 66 with k = 2.
double CfmLimitAngle(double limit, double k) {
  return 220 - (70.0 / 30) * std::clamp(limit - 20, -5.0, 30.0) - 2 * std::clamp(limit - 50 + k, 0.0, 100.0);
}

double EgtAngle(double egt) { return 180 - 180 * egt / 1000; }

// An EPR step of 0.2 spans 70 degrees, so 1.4 gives 220 - 140 = 80. The clamp keeps the angle
// between 230 and -25.
double IaeEprAngle(double epr) { return 220 - std::clamp(70 * (epr - 1) / 0.2, -10.0, 245.0); }

double IaeN1Angle(double n1) {
  return 210 - (55.0 / 20) * std::clamp(n1 - 20, 0.0, 20.0) - (45.0 / 20) * std::clamp(n1 - 40, 0.0, 100.0);
}

void RadialLine(D2DGauge& g, const draw::Color& brush, double angle, float x, float y, float r, float e) {
  const Scale s = ScaleOf(g);
  g.DrawRadialTick(brush, angle, x * s.sx, y * s.sy, r, s.w, s.h, 1.35f, e);
}

}  // namespace monitordeck::upper
