#include "mapdeck/nd/nd_graphics.h"

#include <cmath>

#include "mapdeck/nd/geodesy.h"

namespace mapdeck {

namespace {
draw::Color C(uint32_t argb) { return draw::Color::FromArgb(argb); }

}  // namespace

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

void NdGraphics::Clear(uint32_t argb) { canvas_.Clear(C(argb)); }

void NdGraphics::SetTransform(const draw::Matrix& m) {
  transform_ = m;
  canvas_.SetTransform(m);
}

void NdGraphics::ResetTransform() { SetTransform(draw::Matrix::Identity()); }

void NdGraphics::TranslateTransform(float dx, float dy) {
  SetTransform(draw::Matrix::Translation(dx, dy) * transform_);
}

void NdGraphics::RotateTransform(float degrees) {
  SetTransform(draw::Matrix::Rotation(degrees) * transform_);
}

void NdGraphics::BeginPen(const Pen& pen) {
  if (pen.style != DashStyle::Custom || pen.pattern.empty()) return;
  std::vector<float> lengths;
  for (float v : pen.pattern) lengths.push_back(v * pen.width);
  canvas_.SetDash(lengths);
}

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
  if (points.size() < 2) return;
  draw::PathGeometry g;
  g.BeginFigure(points[0], draw::FigureBegin::Hollow);
  for (size_t i = 1; i < points.size(); ++i) g.AddLine(points[i]);
  g.EndFigure(draw::FigureEnd::Open);
  Stroke(pen, g);
}

void NdGraphics::DrawPolygon(const Pen& pen, const std::vector<draw::PointF>& points) {
  if (points.size() < 2) return;
  draw::PathGeometry g;
  g.BeginFigure(points[0], draw::FigureBegin::Hollow);
  for (size_t i = 1; i < points.size(); ++i) g.AddLine(points[i]);
  g.EndFigure(draw::FigureEnd::Closed);
  Stroke(pen, g);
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
  if (std::fabs(sweep) >= 360.0f) return DrawEllipse(pen, x, y, w, h);
  const double cx = x + w / 2.0, cy = y + h / 2.0, rx = w / 2.0, ry = h / 2.0;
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
  if (textLog) textLog->push_back({text, x, y, a, brush.colour, font.size()});
  constexpr float kWide = 4000.0f, kTall = 1000.0f;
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
