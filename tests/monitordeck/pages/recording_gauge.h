#pragma once
// A lower-display gauge that notes, besides drawing, every text and every symbol primitive its pages call,
// in design units and by brush name; and a fixture that sets the aircraft to the contact sheet's base state
// and draws lower frames on a 340 x 340 canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "monitordeck/ecam/d2d_gauge.h"
#include "monitordeck/ecam/shared_state.h"
#include "tests/monitordeck/module_fixture.h"
#include "tools/ecam_sheet/page_states.h"

namespace monitordeck::testing {

struct Rec {
  std::string
      kind;  // "text", "tick", "valve", "triangle", "pump", "spoiler", "letter", "radial", "gear", "arc"
  std::string text;     // texts: as drawn (NUL characters dropped)
  std::string colour;   // brush name
  double x = 0, y = 0;  // texts: the layout rectangle's centre; symbols: their point
  double r = 0, b = 0;  // texts: right and lower edge
  double angle = 0;     // ticks, valves, triangles, radial lines
  int state = 0;        // pumps: state; triangles: orientation; spoilers: number; letters: system; arcs: up
  bool flag = false;    // spoilers: extended
  draw::Matrix transform;  // the transform in force at the call
};

class RecordingGauge : public D2DGauge {
 public:
  std::vector<Rec> recs;

  std::string Name(const draw::Color& c) const {
    const std::pair<const draw::Color*, const char*> names[] = {
        {&brushGrey, "grey"},         {&brushWhite, "white"},   {&brushRed, "red"},
        {&brushDarkGrey, "darkgrey"}, {&brushCyan, "cyan"},     {&brushGreen, "green"},
        {&brushMagenta, "magenta"},   {&brushOrange, "orange"}, {&brushAmber, "amber"},
        {&brushBlack, "black"}};
    for (const auto& [brush, name] : names)
      if (brush->r == c.r && brush->g == c.g && brush->b == c.b && brush->a == c.a) return name;
    return "?";
  }
  Rec Base(const char* kind, const draw::Color& c) {
    Rec r;
    r.kind = kind;
    r.colour = Name(c);
    r.transform = renderTarget->GetTransform();
    return r;
  }
  void Text(const draw::Color& c, draw::RectF rect, std::string t) {
    t.erase(std::remove(t.begin(), t.end(), '\0'), t.end());
    Rec r = Base("text", c);
    r.text = t;
    const double sx = renderTarget->Width() / 340.0, sy = renderTarget->Height() / 340.0;
    r.x = (rect.left + rect.right) / 2 / sx, r.y = (rect.top + rect.bottom) / 2 / sy;
    r.r = std::max(rect.left, rect.right) / sx, r.b = std::max(rect.top, rect.bottom) / sy;
    recs.push_back(r);
  }
  void DrawLabelText(const draw::TextFormat* f, const draw::Color& c, draw::RectF rect, std::string t,
                     int mode) override {
    Text(c, rect, PrepareLabelText(t, mode));
    D2DGauge::DrawLabelText(f, c, rect, t, mode);
  }
  void DrawNumberText(const draw::TextFormat* f, const draw::Color& c, draw::RectF rect, std::string t,
                      int mode, double value) override {
    Text(c, rect, PrepareNumberText(t, mode, value));
    D2DGauge::DrawNumberText(f, c, rect, t, mode, value);
  }
  void DrawRadialTick(const draw::Color& c, double angle, float cx, float cy, float radius, float w, float h,
                      float in1, float in2) override {
    Rec r = Base("tick", c);
    r.angle = angle, r.x = cx / (w / 340.0), r.y = cy / (h / 340.0), r.r = radius, r.b = in2;
    recs.push_back(r);
    D2DGauge::DrawRadialTick(c, angle, cx, cy, radius, w, h, in1, in2);
  }
  void DrawArc(const draw::Color& c, float from, float to, float cx, float cy, float radius, float extra,
               bool large) override {
    Rec r = Base("arc", c);
    r.angle = from, r.b = to, r.x = cx, r.y = cy, r.r = radius;
    recs.push_back(r);
    D2DGauge::DrawArc(c, from, to, cx, cy, radius, extra, large);
  }
  void DrawValveSymbol(const draw::Color& c, double angle, double cx, double cy, double radius, double w,
                       double h, double width) override {
    Rec r = Base("valve", c);
    r.angle = angle, r.x = cx, r.y = cy;
    recs.push_back(r);
    D2DGauge::DrawValveSymbol(c, angle, cx, cy, radius, w, h, width);
  }
  void DrawTriangle(const draw::Color& c, int orientation, double angle, double size, double x,
                    double y) override {
    Rec r = Base("triangle", c);
    r.state = orientation, r.angle = angle, r.x = x, r.y = y;
    recs.push_back(r);
    D2DGauge::DrawTriangle(c, orientation, angle, size, x, y);
  }
  void DrawPumpBox(const draw::Color& c, int state, double x, double y, double half, double w, double h,
                   double z) override {
    Rec r = Base("pump", c);
    r.state = state, r.x = x, r.y = y;
    recs.push_back(r);
    D2DGauge::DrawPumpBox(c, state, x, y, half, w, h, z);
  }
  void DrawSpoilerSymbol(const draw::Color& c, float x, float y, float w, float h, bool extended,
                         int number) override {
    Rec r = Base("spoiler", c);
    r.x = x, r.y = y, r.flag = extended, r.state = number;
    recs.push_back(r);
    D2DGauge::DrawSpoilerSymbol(c, x, y, w, h, extended, number);
  }
  void DrawHydSystemLetter(const draw::Color& c, int system, double x, double y) override {
    Rec r = Base("letter", c);
    r.state = system, r.x = x, r.y = y;
    recs.push_back(r);
    D2DGauge::DrawHydSystemLetter(c, system, x, y);
  }
  void DrawRadialLine(const draw::Color& c, double angle, double cx, double cy, double radius, double w,
                      double h, double in1, double in2) override {
    Rec r = Base("radial", c);
    r.angle = angle, r.x = cx, r.y = cy;
    recs.push_back(r);
    D2DGauge::DrawRadialLine(c, angle, cx, cy, radius, w, h, in1, in2);
  }
  void DrawTrianglePairSymbol(const draw::Color& c, float x, float y, float w, float h) override {
    Rec r = Base("gear", c);
    r.x = x, r.y = y;
    recs.push_back(r);
    D2DGauge::DrawTrianglePairSymbol(c, x, y, w, h);
  }
  void DrawArcUpOrDown(const draw::Color& c, float cx, float cy, float radius, float w, float h, float width,
                       int up) override {
    Rec r = Base("brake", c);
    r.x = cx, r.y = cy, r.state = up;
    recs.push_back(r);
    D2DGauge::DrawArcUpOrDown(c, cx, cy, radius, w, h, width, up);
  }
};

class PageTest : public ModuleSession {
 protected:
  PageTest() : ModuleSession(false) {}
  void SetUp() override {
    ModuleSession::SetUp();
    RegisterNamedVars();
    pagestates::Apply({"", 0, false, {}, {}});
    g.renderTarget = std::make_unique<draw::Canvas>(340, 340);
  }
  // One lower frame of the page; returns what it drew.
  const std::vector<Rec>& Draw(int page) {
    Var(LV_LowECAM_Page).value = page;
    g.recs.clear();
    pagestates::DrawLower(g, 340);
    return g.recs;
  }
  void Set(NamedVarIndex v, double x) { Var(v).value = x, Var(v).previous = x; }
  void SetSim(int i, double x) { state().aircraftData->Set(i, x); }

  std::vector<Rec> Find(const std::string& kind, const std::string& text = "") const {
    std::vector<Rec> out;
    for (const Rec& r : g.recs)
      if (r.kind == kind && (text.empty() || r.text == text)) out.push_back(r);
    return out;
  }
  // The one text drawn with this content near the point, or an empty record.
  Rec TextAt(double x, double y) const {
    for (const Rec& r : g.recs)
      if (r.kind == "text" && std::fabs(r.x - x) < 0.01 && std::fabs(r.y - y) < 0.01) return r;
    return {};
  }
  Rec At(const std::string& kind, double x, double y) const {
    for (const Rec& r : g.recs)
      if (r.kind == kind && std::fabs(r.x - x) < 0.01 && std::fabs(r.y - y) < 0.01) return r;
    return {};
  }
  // A text whose rectangle ends at x (right-aligned), centred on y.
  Rec RightAt(double x, double y) const {
    for (const Rec& r : g.recs)
      if (r.kind == "text" && std::fabs(r.r - x) < 0.01 && std::fabs(r.y - y) < 0.01) return r;
    return {};
  }
  // The angle of the green needle about a centre (NaN when there is none).
  double Needle(double cx, double cy) const {
    for (const Rec& r : g.recs)
      if (r.kind == "tick" && r.colour == "green" && std::fabs(r.x - cx) < 0.01 && std::fabs(r.y - cy) < 0.01)
        return r.angle;
    return NAN;
  }
  bool HasText(const std::string& t) const { return !Find("text", t).empty(); }

  RecordingGauge g;
};

}  // namespace monitordeck::testing
