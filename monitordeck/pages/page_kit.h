#pragma once
// What every lower-display page does the same way: read the target size once, place texts by their anchor
// (centred on a point, right edge with a centre line, or in a given rectangle), draw design-space lines and
// format the rounded read-outs. Texts all go through DrawLabelText, so that one override sees every text of
// a page.
#include <cmath>
#include <string>

#include "monitordeck/ecam/d2d_gauge.h"
#include "monitordeck/ecam/shared_state.h"

namespace monitordeck::pages {

// floor(v + 0.5): the displays round halves upward.
inline double Nearest(double v) { return std::floor(v + 0.5); }
// floor(v / step + 0.5) x step.
inline double RoundTo(double v, double step) { return std::floor(v / step + 0.5) * step; }
// Truncation toward zero as an integer text; not a number prints as DoubleToString does.
std::string TruncText(double v);
inline std::string Num(double v) { return DoubleToString(v); }

inline double Ad(int index) { return (*GetSharedState().aircraftData)[index]; }
inline double Lv(NamedVarIndex index) { return GetNamedVar(index); }

// The frame of one page call: the target size and the scales of the design space.
struct Page {
  explicit Page(D2DGauge& gauge);

  // Text centred on (x, y): the rectangle (0, 0)-(2x, 2y) with the format as it stands.
  void Text(const draw::TextFormat* f, const draw::Color& c, double x, double y, const std::string& t,
            int mode = 1);
  // Text in the rectangle (0, 0)-(x, 2y): with a trailing format it ends at x, centred on y.
  void TextRight(const draw::TextFormat* f, const draw::Color& c, double x, double y, const std::string& t,
                 int mode = 1);
  // Text in a rectangle given in design units.
  void TextIn(const draw::TextFormat* f, const draw::Color& c, double l, double t, double r, double b,
              const std::string& text, int mode = 1);
  void Number(const draw::TextFormat* f, const draw::Color& c, double x, double y, const std::string& t,
              int mode, double value);
  // A line in design units, on the render target directly.
  void Line(const draw::Color& c, float width, double x0, double y0, double x1, double y1);
  void Rect(const draw::Color& c, float width, double l, double t, double r, double b);
  void Fill(const draw::Color& c, double l, double t, double r, double b);
  void Circle(const draw::Color& c, float width, double x, double y, double radius);
  // A radial tick or needle about a design-space centre.
  void Tick(const draw::Color& c, double angle, double cx, double cy, double radius, double in1, double in2);
  draw::PointF P(double x, double y) const {
    return {static_cast<float>(x * sx), static_cast<float>(y * sy)};
  }
  draw::RectF R(double l, double t, double r, double b) const {
    return {static_cast<float>(l * sx), static_cast<float>(t * sy), static_cast<float>(r * sx),
            static_cast<float>(b * sy)};
  }

  D2DGauge& g;
  draw::Canvas& rt;
  float w, h;
  double sx, sy;
};

// The spoiler groups of WHEEL and F/CTL: a group below 1500 psi shows its spoilers orange and numbered,
// else green, extended above 10.
void DrawSpoilerGroups(Page& p);
// The APU generator block of ELEC (under a translation) and APU (untranslated).
void DrawApuGenValues(Page& p);
// The frequency read-out of the APU generator.
std::string ApuFrequencyText(double rpm);

}  // namespace monitordeck::pages
