// The flaps and slats indication: lever text, the moving slat and flap symbols on their tracks, detent marks
// and, while the surfaces travel, the cyan marks of the positions the lever asks for.
#include "monitordeck/upper/flaps_slats.h"

#include <algorithm>
#include <cmath>

#include "monitordeck/upper/upper_kit.h"

namespace monitordeck {

using namespace upper;

namespace upper {

// Three linear pieces worth 33.3 each cover the slat ranges 0 to 66.666, 66.666 to 81.481 and
// 81.481 to 100, so the result has no jump at the joins. At 74.0735 it is 33.3 + 16.65 = 49.95.
// Fully extended slats give 99.9 rather than 100, which the 0.2 tolerances below absorb.
double SlatProgress(double s) {
  return 33.3 * std::min(s, 66.666) / 66.666 + 33.3 * std::clamp(s - 66.666, 0.0, 14.815) / 14.815 +
         33.3 * std::max(s - 81.481, 0.0) / 18.519;
}

double SlatTravel(double s) {
  return 16 * std::min(s, 66.666) / 66.666 + 14 * std::clamp(s - 66.666, 0.0, 14.815) / 14.815 +
         14 * std::max(s - 81.481, 0.0) / 18.519;
}

// The first 25 percent of flap is worth 16 units and each later 25 percent 14, so the full travel
// is 58. At 60 percent the sum is 16 + 14 + 5.6 = 35.6.
double FlapTravel(double f) {
  return 16 * std::min(f, 25.0) / 25 + 14 * std::clamp(f - 25, 0.0, 25.0) / 25 +
         14 * std::clamp(f - 50, 0.0, 25.0) / 25 + 14 * std::max(f - 75, 0.0) / 25;
}

// At lever 0 the text goes blank once slats and flaps are both under 0.1; until then it stays "0"
// while the surfaces run in. The comparisons are exact, so a value between two positions falls
// through to "0".
std::string FlapsLeverText(double lever, double slats, double flaps) {
  if (lever == 0) return slats < 0.1 && flaps < 0.1 ? " " : "0";
  if (lever == 1) return "1";
  if (lever == 2) return "1+F";
  if (lever == 3) return "2";
  if (lever == 4) return "3";
  if (lever == 5) return "  FULL";
  return "0";
}

// Levers 0 to 2 are judged by the slats alone, levers 3 to 5 by the flaps alone.
bool FlapsLeverReached(double lever, double progress, double flaps) {
  if (lever == 0) return progress < 0.1;
  if (lever == 1 || lever == 2) return std::abs(progress - 33.3) < 0.2;
  if (lever == 3) return std::abs(flaps - 50) < 0.2;
  if (lever == 4) return std::abs(flaps - 75) < 0.2;
  if (lever == 5) return std::abs(flaps - 100) < 0.2;
  return false;
}

}  // namespace upper

namespace {

struct Quad {
  float p[4][2];
};
constexpr Quad kSlatMarks[3] = {{{{211.5f, 195}, {214.5f, 194}, {214.5f, 196}, {211.5f, 197}}},
                                {{{198.5f, 199.5f}, {201.5f, 198.5f}, {201.5f, 200.5f}, {198.5f, 201.5f}}},
                                {{{185, 204}, {188.5f, 203}, {188.5f, 205}, {185.5f, 206}}}};
// The index ties a mark to its entry in targets: flap mark i belongs to targets[3 + i], slat mark
// i to targets[i]. Both tables therefore run outward from the first detent.
constexpr Quad kFlapMarks[4] = {{{{258.5f, 195}, {255.5f, 194}, {255.5f, 196}, {258.5f, 197}}},
                                {{{270.5f, 199.5f}, {267.5f, 198.5f}, {267.5f, 200.5f}, {270.5f, 201.5f}}},
                                {{{284, 204.5f}, {281, 203.5f}, {281, 205.5f}, {284, 206.5f}}},
                                {{{297, 209.5f}, {294, 208.5f}, {294, 210.5f}, {297, 211.5f}}}};

void Outline(D2DGauge& g, const draw::Color& brush, const float (&pts)[4][2]) {
  const Scale s = ScaleOf(g);
  draw::PathGeometry path;
  path.BeginFigure({pts[0][0] * s.sx, pts[0][1] * s.sy}, draw::FigureBegin::Hollow);
  for (int i = 1; i < 4; ++i) path.AddLine({pts[i][0] * s.sx, pts[i][1] * s.sy});
  path.EndFigure(draw::FigureEnd::Closed);
  if (path.IsValid()) g.renderTarget->DrawGeometry(path, brush, 1.35f);
}

// The first corner is the moving point itself and the offsets place the other three.
void Symbol(D2DGauge& g, float px, float py, const float (&offsets)[3][2]) {
  float pts[4][2] = {{px, py}};
  for (int i = 0; i < 3; ++i) pts[i + 1][0] = px + offsets[i][0], pts[i + 1][1] = py + offsets[i][1];
  Outline(g, g.brushGreen, pts);
}

}  // namespace

void D2DGauge::DrawFlapsSlats() {
  if (!renderTarget) return;
  const double lever = GetNamedVar(LV_FLAPS_LVR);
  const double flaps = GetNamedVar(LV_FLAP_PeCT);
  const double slats = (*GetSharedState().aircraftData)[AD_LEADING_EDGE_FLAPS_LEFT_PERCENT];
  const double progress = SlatProgress(slats);
  CenteredText(*this, FormatDisp10.get(), FlapsLeverReached(lever, progress, flaps) ? brushGreen : brushCyan,
               235, 205, FlapsLeverText(lever, slats, flaps));
  if (lever != 0) {
    CenteredText(*this, FormatDisp10.get(), brushWhite, 200, 188, "S", 1);
    CenteredText(*this, FormatDisp10.get(), brushWhite, 270, 188, "F", 1);
  }
  Outline(*this, brushDarkGrey, {{232, 186}, {237, 186}, {239, 191}, {231, 191}});
  // The angle is 20 degrees, and y grows downward, so both symbols sink as they move outward from
  // the top corners of the grey shape. Slats at 66.666 have a travel of 16, giving px = 232 -
  // 15.04 = 216.96 and py = 186 + 5.47 = 191.47.
  const double c20 = std::cos(0.3490658503988659), s20 = std::sin(0.3490658503988659);
  const double ds = SlatTravel(slats), df = FlapTravel(flaps);
  const float px = static_cast<float>(232 - c20 * ds), py = static_cast<float>(186 + s20 * ds);
  Symbol(*this, px, py, {{-1, 5}, {-8, 8}, {-7, 3}});
  DrawScaledLine(brushGreen, 1.35f, 232, 186, px, py);
  const float qx = static_cast<float>(237 + c20 * df), qy = static_cast<float>(186 + s20 * df);
  Symbol(*this, qx, qy, {{2, 5}, {9, 8}, {7, 3}});
  DrawScaledLine(brushGreen, 1.35f, 237, 186, qx, qy);
  if (lever != 0) {
    for (const Quad& q : kSlatMarks) Outline(*this, brushWhite, q.p);
    for (const Quad& q : kFlapMarks) Outline(*this, brushWhite, q.p);
  }
  const Scale s = ScaleOf(*this);
  // The cyan marks reuse the coordinates of the white ones, so this shift of 7 design units sets
  // them below. It has to be undone at the end, or later drawing could be displaced too.
  ApplyTransform(draw::Matrix::Translation(0, 7 * s.h / 340));
  auto pending = [](double v, double want) { return std::abs(v - want) > 0.2; };
  // Entries 0 to 2 are slat targets, 3 to 6 flap targets. Lever 4 with progress 66.6 and flaps at
  // 60 sets just targets[5]. Lever 5 can settle because the slats' final 99.9 is within 0.2 of
  // 100.
  const bool targets[7] = {(lever == 1 || lever == 2) && pending(progress, 33.3),
                           (lever == 3 || lever == 4) && pending(progress, 66.6),
                           lever == 5 && pending(progress, 100),
                           lever == 2 && pending(flaps, 25),
                           lever == 3 && pending(flaps, 50),
                           lever == 4 && pending(flaps, 75),
                           lever == 5 && pending(flaps, 100)};
  for (int i = 0; i < 3; ++i)
    if (targets[i]) Outline(*this, brushCyan, kSlatMarks[i].p);
  for (int i = 0; i < 4; ++i)
    if (targets[3 + i]) Outline(*this, brushCyan, kFlapMarks[i].p);
  ResetTransform();
}

}  // namespace monitordeck
