// The lower display's symbols: triangles, valves, pump boxes, system letters, spoilers, radial lines, the
// arcs of the brakes and the hatched gear triangles; the dividers of the lowest strip; the corrected-speed
// table lookup.
#include <array>
#include <cmath>

#include "monitordeck/pages/page_kit.h"

namespace monitordeck {
namespace {

constexpr double kDeg = M_PI / 180.0;

// Maps the 340 by 340 drawing grid to target pixels, each axis on its own: on a target 680 wide, x
// 170 becomes 340. On a target that is not square, circles therefore have to be drawn as ellipses.
struct Scale {
  double kx, ky;
  draw::PointF P(double x, double y) const {
    return {static_cast<float>(x * kx), static_cast<float>(y * ky)};
  }
};

Scale ScaleOf(double w, double h) { return {w / 340.0, h / 340.0}; }

// The corrected-speed axis and the four tables by fraction band (0, 0.25, 0.5, 0.75). Only some entries are
// known; the others follow the shape of the first table between the known ends.
struct CorrectedTables {
  // The axis has 35 points from 20 to 105 in steps of 2.5, and entry i of each table belongs to
  // axis point i.
  std::array<double, 35> axis, t[4];
  CorrectedTables() {
    for (int i = 0; i < 35; ++i) axis[i] = 20.0 + 2.5 * i;
    // The first table: piecewise linear between its known entries.
    const std::pair<int, double> t0[] = {{0, 1.00153},  {1, 1.00557},  {2, 1.0096},  {16, 1.10076},
                                         {24, 1.30913}, {30, 1.57264}, {34, 1.65353}};
    // Neighbouring segments share an end entry, which is written twice with the same value. Entry
    // 9 lies halfway between entries 2 and 16, so it becomes 1.0096 + 0.09116 * 7 / 14 = 1.05518.
    for (size_t k = 0; k + 1 < std::size(t0); ++k)
      for (int i = t0[k].first; i <= t0[k + 1].first; ++i)
        t[0][i] = t0[k].second +
                  (t0[k + 1].second - t0[k].second) * (i - t0[k].first) / (t0[k + 1].first - t0[k].first);
    // Fills the entries after lastKnown by giving them the same share of the total rise as the
    // first table has at that index. For t[1] at entry 16 the share is 0.09116 / 0.64393 = 0.1416,
    // which gives about 1.0787. The first table and this table's entries up to lastKnown must be
    // set beforehand.
    auto shaped = [this](std::array<double, 35>& table, int lastKnown, double end) {
      const double base = t[0][lastKnown], span = t[0][34] - base;
      for (int i = lastKnown + 1; i < 34; ++i)
        table[i] = table[lastKnown] + (end - table[lastKnown]) * (t[0][i] - base) / span;
      table[34] = end;
    };
    t[1][0] = 0.951976, t[1][1] = 0.967324, t[1][2] = 0.97918;
    shaped(t[1], 2, 1.68224);
    t[2][0] = 0.885, t[2][1] = 0.889641, t[2][2] = 0.890096;
    shaped(t[2], 2, 1.68047);
    for (int i = 0; i <= 12; ++i) t[3][i] = 0.81 + 0.005 * i;
    t[3][13] = 0.873445, t[3][14] = 0.877526, t[3][15] = 0.888703;
    shaped(t[3], 15, 1.66394);
  }
};

// Built on the first call and constant from then on, so later lookups only read it.
const CorrectedTables& Tables() {
  static const CorrectedTables tables;
  return tables;
}

}  // namespace

// Draws inwards from the radius by the sum of both insets. Angles run anticlockwise from the right
// because the sine is subtracted from y: at 90 degrees with radius 50 and insets 5 and 3, the line
// goes from 50 to 42 above the centre.
void D2DGauge::DrawRadialLine(const draw::Color& brush, double angle, double cx, double cy, double radius,
                              double w, double h, double inset1, double inset2) {
  if (!renderTarget) return;
  const Scale k = ScaleOf(w, h);
  const double c = std::cos(angle * kDeg), s = std::sin(angle * kDeg), inner = radius - inset1 - inset2;
  renderTarget->DrawLine(k.P(cx + radius * c, cy - radius * s), k.P(cx + inner * c, cy - inner * s), brush,
                         1.35f);
}

// Draws one hatched triangle and its mirror image about x. The two inner verticals end on the
// slanted side, which runs from (3, 20) to (18, 5): at offset 8 it is at 15, and at offset 13 it
// is at 10.
void D2DGauge::DrawTrianglePairSymbol(const draw::Color& brush, float x, float y, float w, float h) {
  if (!renderTarget) return;
  const Scale k = ScaleOf(w, h);
  for (int side : {-1, 1}) {
    auto X = [&](double d) { return x + side * d; };
    const double lines[5][4] = {{X(3), y + 5, X(3), y + 20},
                                {X(3), y + 5, X(18), y + 5},
                                {X(3), y + 20, X(18), y + 5},
                                {X(8), y + 5, X(8), y + 15},
                                {X(13), y + 5, X(13), y + 10}};
    for (const auto& l : lines) renderTarget->DrawLine(k.P(l[0], l[1]), k.P(l[2], l[3]), brush, 1.35f);
  }
}

void D2DGauge::DrawFlowArrow(const draw::Color& brush, float x, float y, float w, float h, bool flag, int) {
  if (!renderTarget || !flag) return;
  const Scale k = ScaleOf(w, h);
  renderTarget->DrawLine(k.P(x, y), k.P(x, y - 12), brush, 1.2f);
  draw::PathGeometry head;
  head.BeginFigure(k.P(x - 5, y - 12), draw::FigureBegin::Hollow);
  head.AddLine(k.P(x + 5, y - 12));
  head.AddLine(k.P(x, y - 20));
  head.EndFigure(draw::FigureEnd::Closed);
  renderTarget->DrawGeometry(head, brush, 1.2f);
}

// A number other than 0 is drawn above the bar and replaces the arrow, so extended matters only
// when number is 0.
void D2DGauge::DrawSpoilerSymbol(const draw::Color& brush, float x, float y, float w, float h, bool extended,
                                 int number) {
  if (!renderTarget) return;
  const Scale k = ScaleOf(w, h);
  renderTarget->DrawLine(k.P(x - 5, y), k.P(x + 5, y), brush, 1.2f);
  if (number != 0) {
    // The box runs from the origin to twice the wanted point, so centred text lands on that point.
    // This relies on FormatEcam12 being left centred by whoever used it last.
    DrawLabelText(FormatEcam12.get(), brush,
                  {0, 0, static_cast<float>(2 * x * k.kx), static_cast<float>(2 * (y - 8) * k.ky)},
                  DoubleToString(number), 1);
    return;
  }
  DrawFlowArrow(brush, x, y, w, h, extended, 0);
}

// Cuts an arc out of a full ellipse by using a sector as the layer mask: 60 to 120 degrees when up
// is nonzero, 240 to 300 otherwise. The sector is kept in members shared with other drawing code.
void D2DGauge::DrawArcUpOrDown(const draw::Color& brush, float cx, float cy, float radius, float w, float h,
                               float width, int up) {
  if (!renderTarget) return;
  const Scale k = ScaleOf(w, h);
  const draw::PointF c = k.P(cx, cy);
  if (up)
    BuildSectorGeometry(2, 120, 60, c.x, c.y, radius, w, h, 10 * width, false);
  else
    BuildSectorGeometry(2, 240, 300, c.x, c.y, radius, w, h, 10 * width, false);
  if (sectorGeometryValid) {
    draw::LayerParameters layer;
    layer.geometric_mask = &sectorGeometry;
    renderTarget->PushLayer(layer);
    renderTarget->DrawEllipse(c, static_cast<float>(radius * k.kx), static_cast<float>(radius * k.ky), brush,
                              width);
    // Each pushed layer must be popped before drawing goes on, or later shapes would be clipped to
    // the sector too.
    renderTarget->PopLayer();
  } else {
    g_lastResult.store(-1);
  }
  // Cleared on both paths so that no later drawing picks up this sector by mistake.
  sectorGeometry = draw::PathGeometry();
  sectorGeometryValid = false;
}

// The black disc hides what was drawn there before, so pipes must come first. The bar is
// horizontal at 0 or 180 degrees and vertical at 90; with radius 10 and width 1.35 it reaches
// 10.35 units each way.
void D2DGauge::DrawValveSymbol(const draw::Color& brush, double angle, double cx, double cy, double radius,
                               double w, double h, double width) {
  if (!renderTarget) return;
  const Scale k = ScaleOf(w, h);
  const draw::PointF c = k.P(cx, cy);
  const float rx = static_cast<float>(radius * k.kx), ry = static_cast<float>(radius * k.ky);
  renderTarget->FillEllipse(c, rx, ry, brushBlack);
  renderTarget->DrawEllipse(c, rx, ry, brush, static_cast<float>(width));
  const double d = radius + width - 1, ca = std::cos(angle * kDeg), sa = std::sin(angle * kDeg);
  renderTarget->DrawLine(k.P(cx + d * ca, cy - d * sa), k.P(cx - d * ca, cy + d * sa), brush, 1.2f);
}

// State 0 is a short dash, 1 a full-height line and 2 the text "LO"; other values leave an empty
// box. The black fill covers any pipe drawn earlier.
void D2DGauge::DrawPumpBox(const draw::Color& brush, int state, double x, double y, double half, double w,
                           double h, double) {
  if (!renderTarget) return;
  const Scale k = ScaleOf(w, h);
  const draw::RectF box{static_cast<float>((x - half) * k.kx), static_cast<float>((y - half) * k.ky),
                        static_cast<float>((x + half) * k.kx), static_cast<float>((y + half) * k.ky)};
  renderTarget->FillRectangle(box, brushBlack);
  renderTarget->DrawRectangle(box, brush, 1.0f);
  if (state == 0)
    renderTarget->DrawLine(k.P(x - 0.7 * half, y), k.P(x + 0.7 * half, y), brush, 1.2f);
  else if (state == 1)
    renderTarget->DrawLine(k.P(x, y + half), k.P(x, y - half), brush, 1.2f);
  else if (state == 2)
    DrawLabelText(FormatEcam12.get(), brush,
                  {0, 0, static_cast<float>(2 * x * k.kx), static_cast<float>(2 * y * k.ky)}, "LO", 1);
}

// A zero-width interval returns y0 instead of dividing by zero. The result is not clamped, so an x
// outside the interval extrapolates.
double D2DGauge::Interpolate(double x, double x0, double x1, double y0, double y1) {
  if (x1 == x0) return y0;
  return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}

// Divides x by the square root of the temperature ratio to 288.15 K, then interpolates along the
// axis in two tables and between them by fraction. At -30 degrees the root is 0.9186, so 80
// becomes about 87.1, which falls between axis points 85 and 87.5.
double D2DGauge::LookupCorrectedTable(double x, double fraction) {
  const double tat = (*GetSharedState().aircraftData)[AD_TOTAL_AIR_TEMPERATURE];
  double c = x / std::sqrt((tat + 273.15) / 288.15);
  // Unusable results become 20, the first axis point. The isfinite test is needed for NaN, which
  // passes both comparisons unnoticed.
  if (c > 150 || c < 0 || !std::isfinite(c)) c = 20;
  if (fraction < 0 || fraction > 1) return 0;
  const CorrectedTables& t = Tables();
  int lo, hi;
  double f0, f1;
  // Picks the two tables around the fraction: 0.4 uses tables 1 and 2 with a weight of 0.6 on the
  // second. From 0.75 upwards both are the last table and f0 equals f1, so Interpolate returns its
  // value unchanged.
  if (fraction < 0.25)
    lo = 0, hi = 1, f0 = 0, f1 = 0.25;
  else if (fraction < 0.5)
    lo = 1, hi = 2, f0 = 0.25, f1 = 0.5;
  else if (fraction < 0.75)
    lo = 2, hi = 3, f0 = 0.5, f1 = 0.75;
  else
    lo = hi = 3, f0 = f1 = 0.75;
  // Values beyond either end of the axis take the end entry, so 105 to 150 all give the last one.
  // Stopping at 33 keeps i + 1 within the array.
  auto along = [&](const std::array<double, 35>& table) {
    if (c >= t.axis[34]) return table[34];
    if (c < t.axis[0]) return table[0];
    int i = 0;
    while (i < 33 && !(t.axis[i] <= c && c < t.axis[i + 1])) ++i;
    return Interpolate(c, t.axis[i], t.axis[i + 1], table[i], table[i + 1]);
  };
  const double v0 = along(t.t[lo]), v1 = along(t.t[hi]);
  return Interpolate(fraction, f0, f1, v0, v1);
}

void D2DGauge::DrawHydSystemLetter(const draw::Color& brush, int system, double x, double y) {
  if (!renderTarget || !FormatEcam10Right) return;
  const draw::SizeF size = renderTarget->GetSize();
  const Scale k = ScaleOf(size.width, size.height);
  const draw::RectF box{static_cast<float>((x - 6) * k.kx), static_cast<float>((y - 6) * k.ky),
                        static_cast<float>((x + 6) * k.kx), static_cast<float>((y + 6) * k.ky)};
  renderTarget->FillRectangle(box, brushDarkGrey);
  // The shared format is centred for one letter and set to trailing and centre again below. A
  // system other than 1 to 3 gets the grey box without a letter.
  FormatEcam10Right->SetTextAlignment(draw::TextAlignment::Center);
  FormatEcam10Right->SetParagraphAlignment(draw::ParagraphAlignment::Near);
  const char* letter = system == 1 ? "G" : system == 2 ? "B" : system == 3 ? "Y" : nullptr;
  if (letter) DrawLabelText(FormatEcam10Right.get(), brush, box, letter, 1);
  FormatEcam10Right->SetTextAlignment(draw::TextAlignment::Trailing);
  FormatEcam10Right->SetParagraphAlignment(draw::ParagraphAlignment::Center);
}

// Unrotated, the triangle points right with the middle of its base at (x, y). Orientations 0 to -3
// are quarter turns anticlockwise and ignore angle; the others use angle and draw nothing if it is
// negative. Only orientation 1 is filled.
void D2DGauge::DrawTriangle(const draw::Color& brush, int orientation, double angle, double size, double x,
                            double y) {
  if (!renderTarget) return;
  double rotation;
  switch (orientation) {
    case 0:
      rotation = 0;
      break;
    case -1:
      rotation = 90;
      break;
    case -2:
      rotation = 180;
      break;
    case -3:
      rotation = 270;
      break;
    default:
      if (angle < 0) return;
      rotation = angle;
  }
  const bool rotate = orientation != -4;
  const draw::SizeF target = renderTarget->GetSize();
  const Scale k = ScaleOf(target.width, target.height);
  const draw::PointF c = k.P(x, y);
  // The sign is reversed because positive rotation is clockwise when y grows downwards. The
  // opposite rotation after drawing cancels this one, so no return may be placed between them.
  if (rotate) ApplyTransform(draw::Matrix::Rotation(static_cast<float>(-rotation), c));
  draw::PathGeometry tri;
  tri.SetFillMode(draw::FillMode::Winding);
  tri.BeginFigure(k.P(x, y + size / 2), draw::FigureBegin::Filled);
  // The sine of 60 degrees makes the sides equal on the grid: size 10 gives a depth of 8.66.
  tri.AddLine(k.P(x + size * std::sin(60 * kDeg), y));
  tri.AddLine(k.P(x, y - size / 2));
  tri.EndFigure(draw::FigureEnd::Closed);
  renderTarget->DrawGeometry(tri, brush, 1.35f);
  if (orientation == 1) renderTarget->FillGeometry(tri, brush);
  if (rotate) ApplyTransform(draw::Matrix::Rotation(static_cast<float>(rotation), c));
}

void D2DGauge::DrawLowerDividers() {
  if (!renderTarget) return;
  const draw::SizeF size = renderTarget->GetSize();
  const Scale k = ScaleOf(size.width, size.height);
  renderTarget->DrawLine(k.P(0, 292), k.P(340, 292), brushGrey, 1.35f);
  renderTarget->DrawLine(k.P(116, 292), k.P(116, 340), brushGrey, 1.35f);
  renderTarget->DrawLine(k.P(226, 292), k.P(226, 340), brushGrey, 1.35f);
}

}  // namespace monitordeck
