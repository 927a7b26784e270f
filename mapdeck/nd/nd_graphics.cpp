/*
 * Turns pen, brush and box style drawing calls into canvas calls. The class holds its own copy of
 * the transform beside the canvas's, so that polylines, arcs, diamonds and texts can be tested
 * against the surface and dropped before any geometry or glyph work. Strokes pass through BeginPen
 * and EndPen, which put a dash pattern on the canvas and take it off again. Boxes given as corner
 * and size become edges, or a centre and radii, as the canvas wants them.
 */
#include "mapdeck/nd/nd_graphics.h"

#include <algorithm>
#include <cmath>

#include "mapdeck/nd/geodesy.h"

namespace mapdeck {

namespace {
draw::Color C(uint32_t argb) { return draw::Color::FromArgb(argb); }

// How far a stroke may reach past its points, in pen widths: a mitred corner, at the miter limit of 10.
constexpr float kJoinReach = 10.0f;

}  // namespace

// Pure ASCII is the same in both encodings and returns unchanged; the unsigned cast matters there,
// since a signed char above 0x7F would be negative and pass as plain. Other texts go through wide
// characters and become one to three bytes each: 0xE9 gives C3 A9, and 0x20AC gives E2 82 AC.
std::string utf8FromCp1252(const std::string& text) {
  bool plain = true;
  for (char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) return text;
  std::string out;
  for (wchar_t w : stringToWString(text)) {
    const uint32_t c = static_cast<uint32_t>(w);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Transforms all four corners, because under a rotation any of them may become the outermost, and
// compares their upright bounding box with the surface. The margin is in current coordinates, so
// it is scaled by the root of the determinant: a doubling transform has determinant 4 and doubles
// it. Two pixels of slack are added, so the test errs towards drawing.
bool NdGraphics::Reaches(float left, float top, float right, float bottom, float margin) const {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const draw::PointF corner : {draw::PointF{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
    const draw::PointF p = transform_.TransformPoint(corner);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // A non-finite box is the canvas's to refuse.
  if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return true;
  const float m = margin * std::sqrt(std::fabs(transform_.Determinant())) + 2.0f;
  return x1 + m >= 0 && y1 + m >= 0 && x0 - m <= width_ && y0 - m <= height_;
}

bool NdGraphics::Reaches(const std::vector<draw::PointF>& points, float margin) const {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const draw::PointF& p : points) {
    // Each point is checked by itself, since std::min and std::max as called here would silently
    // pass over a NaN.
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return true;
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return points.empty() || Reaches(x0, y0, x1, y1, margin);
}

void NdGraphics::Clear(uint32_t argb) { canvas_.Clear(C(argb)); }

// Both copies of the transform must change together. One set directly through canvas() would leave
// transform_ behind, and Reaches would then judge by the wrong position.
void NdGraphics::SetTransform(const draw::Matrix& m) {
  transform_ = m;
  canvas_.SetTransform(m);
}

void NdGraphics::ResetTransform() { SetTransform(draw::Matrix::Identity()); }

// The new matrix stands on the left and so acts on points first. After a translation by (100, 100)
// and then a rotation by 90, the point (10, 0) turns to (0, 10) and lands at (100, 110).
void NdGraphics::TranslateTransform(float dx, float dy) {
  SetTransform(draw::Matrix::Translation(dx, dy) * transform_);
}

void NdGraphics::RotateTransform(float degrees) {
  SetTransform(draw::Matrix::Rotation(degrees) * transform_);
}

// The canvas takes dash lengths in plain units, so the pattern {3, 2} of a pen 2 wide becomes {6,
// 4}.
void NdGraphics::BeginPen(const Pen& pen) {
  if (pen.style != DashStyle::Custom || pen.pattern.empty()) return;
  std::vector<float> lengths;
  for (float v : pen.pattern) lengths.push_back(v * pen.width);
  canvas_.SetDash(lengths);
}

// The dash stays set on the canvas, so it is cleared under the same condition as it was set;
// otherwise the next solid stroke would come out dashed.
void NdGraphics::EndPen(const Pen& pen) {
  if (pen.style == DashStyle::Custom && !pen.pattern.empty()) canvas_.SetDash({});
}

void NdGraphics::Stroke(const Pen& pen, const draw::PathGeometry& g) {
  BeginPen(pen);
  canvas_.DrawGeometry(g, C(pen.colour), pen.width);
  EndPen(pen);
}

void NdGraphics::DrawLine(const Pen& pen, float x0, float y0, float x1, float y1) {
  BeginPen(pen);
  canvas_.DrawLine({x0, y0}, {x1, y1}, C(pen.colour), pen.width);
  EndPen(pen);
}

void NdGraphics::DrawLines(const Pen& pen, const std::vector<draw::PointF>& points) {
  if (points.size() < 2 || !Reaches(points, kJoinReach * pen.width)) return;
  draw::PathGeometry g;
  g.BeginFigure(points[0], draw::FigureBegin::Hollow);
  for (size_t i = 1; i < points.size(); ++i) g.AddLine(points[i]);
  g.EndFigure(draw::FigureEnd::Open);
  Stroke(pen, g);
}

void NdGraphics::DrawPolygon(const Pen& pen, const std::vector<draw::PointF>& points) {
  if (points.size() < 2 || !Reaches(points, kJoinReach * pen.width)) return;
  draw::PathGeometry g;
  g.BeginFigure(points[0], draw::FigureBegin::Hollow);
  for (size_t i = 1; i < points.size(); ++i) g.AddLine(points[i]);
  g.EndFigure(draw::FigureEnd::Closed);
  Stroke(pen, g);
}

void NdGraphics::DrawDiamonds(const Pen& pen, const std::vector<draw::PointF>& centres, float half) {
  // A pen of width w moves each side w / 2 out and in: the square corners, mitred, w / sqrt(2) along the
  // axes.
  const float out = half + pen.width * static_cast<float>(M_SQRT1_2),
              in = half - pen.width * static_cast<float>(M_SQRT1_2);
  draw::PathGeometry g;
  // With winding fill the outer square counts 1 and the reversed hole takes it back to 0, while
  // overlapping rings add up and stay filled. Counting even and odd would cut gaps where two
  // diamonds cross.
  g.SetFillMode(draw::FillMode::Winding);
  for (const draw::PointF& c : centres) {
    if (!Reaches(c.x - out, c.y - out, c.x + out, c.y + out, 0)) continue;
    g.BeginFigure({c.x, c.y - out}, draw::FigureBegin::Filled);
    g.AddLine({c.x + out, c.y});
    g.AddLine({c.x, c.y + out});
    g.AddLine({c.x - out, c.y});
    g.EndFigure(draw::FigureEnd::Closed);
    // A pen wide enough to close the hole leaves a solid diamond: half 2 with width 3 gives an
    // inner corner of about -0.12.
    if (in <= 0) continue;
    // The hole, the other way round.
    g.BeginFigure({c.x, c.y - in}, draw::FigureBegin::Filled);
    g.AddLine({c.x - in, c.y});
    g.AddLine({c.x, c.y + in});
    g.AddLine({c.x + in, c.y});
    g.EndFigure(draw::FigureEnd::Closed);
  }
  if (!g.IsEmpty()) canvas_.FillGeometry(g, C(pen.colour));
}

void NdGraphics::FillPolygon(const SolidBrush& brush, const std::vector<draw::PointF>& points) {
  if (points.size() < 3) return;
  draw::PathGeometry g;
  g.BeginFigure(points[0], draw::FigureBegin::Filled);
  for (size_t i = 1; i < points.size(); ++i) g.AddLine(points[i]);
  g.EndFigure(draw::FigureEnd::Closed);
  canvas_.FillGeometry(g, C(brush.colour));
}

void NdGraphics::DrawRectangle(const Pen& pen, float x, float y, float w, float h) {
  BeginPen(pen);
  canvas_.DrawRectangle({x, y, x + w, y + h}, C(pen.colour), pen.width);
  EndPen(pen);
}

void NdGraphics::FillRectangle(const SolidBrush& brush, float x, float y, float w, float h) {
  canvas_.FillRectangle({x, y, x + w, y + h}, C(brush.colour));
}

void NdGraphics::DrawEllipse(const Pen& pen, float x, float y, float w, float h) {
  BeginPen(pen);
  canvas_.DrawEllipse({x + w / 2, y + h / 2}, w / 2, h / 2, C(pen.colour), pen.width);
  EndPen(pen);
}

void NdGraphics::FillEllipse(const SolidBrush& brush, float x, float y, float w, float h) {
  canvas_.FillEllipse({x + w / 2, y + h / 2}, w / 2, h / 2, C(brush.colour));
}

void NdGraphics::DrawArc(const Pen& pen, float x, float y, float w, float h, float start, float sweep) {
  if (!(std::isfinite(start) && std::isfinite(sweep)) || sweep == 0) return;
  if (!Reaches(x, y, x + w, y + h, pen.width)) return;
  // A full turn would start and end at the same point, which does not define an arc, so it is
  // drawn as an ellipse.
  if (std::fabs(sweep) >= 360.0f) return DrawEllipse(pen, x, y, w, h);
  const double cx = x + w / 2.0, cy = y + h / 2.0, rx = w / 2.0, ry = h / 2.0;
  // The arc is passed on as two end points on the ellipse. With y running down, growing angles go
  // clockwise: a box of 100 by 100 at the origin, start 0 and sweep 90, runs from (100, 50) to
  // (50, 100). Direction and size then pick one of the several arcs that fit the same ends and
  // radii.
  const double a0 = start * M_PI / 180.0, a1 = (start + sweep) * M_PI / 180.0;
  draw::PathGeometry g;
  g.BeginFigure({static_cast<float>(cx + rx * std::cos(a0)), static_cast<float>(cy + ry * std::sin(a0))},
                draw::FigureBegin::Hollow);
  g.AddArc({static_cast<float>(cx + rx * std::cos(a1)), static_cast<float>(cy + ry * std::sin(a1))},
           {static_cast<float>(rx), static_cast<float>(ry)}, 0,
           sweep > 0 ? draw::SweepDirection::Clockwise : draw::SweepDirection::CounterClockwise,
           std::fabs(sweep) > 180.0f ? draw::ArcSize::Large : draw::ArcSize::Small);
  g.EndFigure(draw::FigureEnd::Open);
  Stroke(pen, g);
}

void NdGraphics::DrawString(const std::string& text, const Font& font, float x, float y,
                            const StringFormat* format, const SolidBrush& brush) {
  const StringAlignment a = format ? format->alignment : StringAlignment::Near;
  // Recorded before the surface test, so texts that are off the picture appear in the log too, in
  // their original bytes.
  if (textLog) textLog->push_back({text, x, y, a, brush.colour, font.size()});
  // Glyphs reach at most two sizes a character from the point, and a size above and before it.
  const float size = font.size(), reach = 2.0f * size * static_cast<float>(text.size() + 1);
  float lines = 1;
  for (char c : text) lines += c == '\n';
  const float left = a == StringAlignment::Near ? x : a == StringAlignment::Far ? x - reach : x - reach / 2;
  if (std::isfinite(size) && !Reaches(left, y, left + reach, y + 3.0f * size * lines, 2.0f * size)) return;
  constexpr float kWide = 4000.0f, kTall = 1000.0f;
  // The layout box is placed so that the edge or middle the text aligns to falls on x: for a far
  // format at x 100 it runs from -3900 to 100.
  draw::RectF r{x, y, x + kWide, y + kTall};
  if (a == StringAlignment::Far) r = {x - kWide, y, x, y + kTall};
  if (a == StringAlignment::Center) r = {x - kWide / 2, y, x + kWide / 2, y + kTall};
  canvas_.DrawText(utf8FromCp1252(text), font.Format(a), r, C(brush.colour));
}

void NdGraphics::DrawImage(const draw::RgbaImage& image, float x, float y, float w, float h) {
  canvas_.DrawImage(image, {x, y, x + w, y + h});
}

void NdGraphics::DrawArgbPixels(const uint32_t* argb, int width, int height, float x, float y) {
  canvas_.DrawArgbPixels(argb, width, height, x, y);
}

void NdGraphics::DrawCachedBitmap(const draw::RgbaImage& image, int x, int y) {
  canvas_.DrawImage(image, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + image.width),
                            static_cast<float>(y + image.height)});
}

}  // namespace mapdeck
