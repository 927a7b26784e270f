#pragma once
// What the upper display's operations share: the design-space scale of the frame, centred texts, the dial
// geometry, the live-dial rule and the value-to-angle mappings of the engine dials.
#include <string>

#include "monitordeck/ecam/d2d_gauge.h"

namespace monitordeck::upper {

constexpr float kEngineX[2] = {108, 232};  // dial centres of engine 1 and engine 2
constexpr double kCfmDarkN1 = 0.5, kIaeDarkN1 = 4.5;

// Design units (340 x 340) to target units.
struct Scale {
  float sx = 1, sy = 1, w = 340, h = 340;
  draw::RectF Rect(float l, float t, float r, float b) const { return {l * sx, t * sy, r * sx, b * sy}; }
};
Scale ScaleOf(const D2DGauge& g);

// A text centred on a design point through the box from the origin to twice the point.
void CenteredText(D2DGauge& g, const draw::TextFormat* format, const draw::Color& brush, float x, float y,
                  const std::string& text, int mode = 0);
// The same around a point given in target units.
void CenteredTextAt(D2DGauge& g, const draw::TextFormat* format, const draw::Color& brush, float tx, float ty,
                    const std::string& text, int mode = 0);

// N1 of an engine (0 or 1) in percent, as the aircraft's other gauges set it.
double EngineN1(int engine);
// An engine's dials are live above the layout's dark threshold or with the mode selector at IGN/START.
bool EngineLive(int engine, double threshold);

// The status reminder "STS" at the foot of the divider: not while the lower display shows STATUS, else with a
// pack off on a running engine or a battery caution (also one cleared to -1).
bool StatusReminderShown();

// A gate or memo flag counts only when it is exactly 1.
inline bool IsSet(double v) { return v == 1.0; }

// Value-to-angle mappings of the dials (degrees counter-clockwise from three o'clock).
double CfmN1Angle(double n1);
double CfmLimitAngle(double limit, double k);
double EgtAngle(double egt);
double IaeEprAngle(double epr);
double IaeN1Angle(double n1);

// A radial line from radius r inward by 1.35 + e (outward for a negative e) on a dial centred on (x, y).
void RadialLine(D2DGauge& g, const draw::Color& brush, double angle, float x, float y, float r, float e);

}  // namespace monitordeck::upper

namespace monitordeck::upper {

// One frame of the pushback detection (motion state in the var block); returns the pushback angle.
double UpdatePushbackAngle(VarBlock& vb, const AircraftData& ad);

}  // namespace monitordeck::upper
