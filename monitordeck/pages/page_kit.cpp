/*
 * Turns 340-unit page coordinates into target pixels and passes the drawing on to the gauge or its
 * render target. A Page is built per drawing call from the gauge's current target size, and its
 * text helpers place text through the shape of the box they pass on. The spoiler and APU generator
 * drawings work on top of it, reading live variables as they draw. Text formats are shared, so a
 * changed alignment has to be put back before returning.
 */
#include "monitordeck/pages/page_kit.h"

namespace monitordeck::pages {

// Cuts towards zero, so -3.7 becomes "-3". The limit lies just under the largest long long,
// because converting a larger or non-finite value would be undefined.
std::string TruncText(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return DoubleToString(v);
  return std::to_string(static_cast<long long>(v));
}

// The target must exist, as it is dereferenced here. Members initialise in declaration order, so w
// and h must be declared before sx and sy.
Page::Page(D2DGauge& gauge)
    : g(gauge),
      rt(*gauge.renderTarget),
      w(gauge.renderTarget->GetSize().width),
      h(gauge.renderTarget->GetSize().height),
      sx(w / 340.0),
      sy(h / 340.0) {}

void Page::Text(const draw::TextFormat* f, const draw::Color& c, double x, double y, const std::string& t,
                int mode) {
  g.DrawLabelText(f, c, R(0, 0, 2 * x, 2 * y), t, mode);
}

// The box ends at x, so a trailing format puts the last character there; y is still the vertical
// middle.
void Page::TextRight(const draw::TextFormat* f, const draw::Color& c, double x, double y,
                     const std::string& t, int mode) {
  g.DrawLabelText(f, c, R(0, 0, x, 2 * y), t, mode);
}

void Page::TextIn(const draw::TextFormat* f, const draw::Color& c, double l, double t, double r, double b,
                  const std::string& text, int mode) {
  g.DrawLabelText(f, c, R(l, t, r, b), text, mode);
}

void Page::Number(const draw::TextFormat* f, const draw::Color& c, double x, double y, const std::string& t,
                  int mode, double value) {
  g.DrawNumberText(f, c, R(0, 0, 2 * x, 2 * y), t, mode, value);
}

void Page::Line(const draw::Color& c, float width, double x0, double y0, double x1, double y1) {
  rt.DrawLine(P(x0, y0), P(x1, y1), c, width);
}

void Page::Rect(const draw::Color& c, float width, double l, double t, double r, double b) {
  rt.DrawRectangle(R(l, t, r, b), c, width);
}

void Page::Fill(const draw::Color& c, double l, double t, double r, double b) {
  rt.FillRectangle(R(l, t, r, b), c);
}

void Page::Circle(const draw::Color& c, float width, double x, double y, double radius) {
  rt.DrawEllipse(P(x, y), static_cast<float>(radius * sx), static_cast<float>(radius * sy), c, width);
}

// The centre is passed in pixels but the radius in grid units, unlike DrawRadialLine, which takes
// both in grid units.
void Page::Tick(const draw::Color& c, double angle, double cx, double cy, double radius, double in1,
                double in2) {
  g.DrawRadialTick(c, angle, static_cast<float>(cx * sx), static_cast<float>(cy * sy),
                   static_cast<float>(radius), w, h, static_cast<float>(in1), static_cast<float>(in2));
}

void DrawSpoilerGroups(Page& p) {
  struct Spoiler {
    int number;
    double x, y;
    NamedVarIndex var;
  };
  struct Group {
    NamedVarIndex pressure;
    Spoiler spoilers[4];
    // The blue group fills only two of its four slots, so the loop must stop at count.
    int count;
  };
  static const Group kGroups[3] = {
      {LV_Green_Pressure,
       {{5, 65, 58, LV_TS_SPOILER5_L},
        {1, 149, 46, LV_TS_SPOILER1_L},
        {1, 191, 46, LV_TS_SPOILER1_R},
        {5, 275, 58, LV_TS_SPOILER5_R}},
       4},
      {LV_Yellow_Pressure,
       {{4, 86, 55, LV_TS_SPOILER4_L},
        {2, 128, 49, LV_TS_SPOILER2_L},
        {2, 212, 49, LV_TS_SPOILER2_R},
        {4, 254, 55, LV_TS_SPOILER4_R}},
       4},
      {LV_Blue_Pressure, {{3, 107, 52, LV_TS_SPOILER3_L}, {3, 233, 52, LV_TS_SPOILER3_R}}, 2},
  };
  for (const Group& group : kGroups) {
    const bool low = Lv(group.pressure) < 1500;
    for (int i = 0; i < group.count; ++i) {
      const Spoiler& s = group.spoilers[i];
      // Under 1500 psi the spoiler's number appears in orange and its position is not read.
      // Otherwise number 0 selects the arrow, drawn only above 10.
      if (low)
        p.g.DrawSpoilerSymbol(p.g.brushOrange, s.x, s.y, p.w, p.h, false, s.number);
      else
        p.g.DrawSpoilerSymbol(p.g.brushGreen, s.x, s.y, p.w, p.h, Lv(s.var) > 10, 0);
    }
  }
}

// A straight line through about 400 at 100 percent: 95 gives 379.
std::string ApuFrequencyText(double rpm) {
  if (rpm > 87) return Num(Nearest(rpm * 4.2308 - 23.077));
  return "  0";
}

void DrawApuGenValues(Page& p) {
  D2DGauge& g = p.g;
  if (Lv(LV_TS_OVH_APU_MASTER) == 0) return;
  const double rpm = Lv(LV_APU_PCT_RPM);
  g.FormatEcam12->SetTextAlignment(draw::TextAlignment::Trailing);
  p.TextRight(g.FormatEcam12.get(), g.brushGreen, 81, 69, Num(Nearest(Lv(LV_APU_Load))));
  if (rpm > 87)
    p.TextRight(g.FormatEcam12.get(), g.brushGreen, 81, 82, "115");
  else
    p.TextRight(g.FormatEcam12.get(), g.brushAmber, 81, 82, "  0");
  // Between 87 and 99 percent the frequency is already a real figure but still amber.
  p.TextRight(g.FormatEcam12.get(), rpm < 99 ? g.brushAmber : g.brushGreen, 81, 95, ApuFrequencyText(rpm));
  // DrawPumpBox and DrawSpoilerSymbol rely on this format being centred.
  g.FormatEcam12->SetTextAlignment(draw::TextAlignment::Center);
}

}  // namespace monitordeck::pages
