// A failing flight drawn: the pieces flown (legs green, arcs magenta), the aircraft's track (yellow), the
// fixes with their names, and each failure where it was seen (red, numbered as the caption lists them).
#include <algorithm>
#include <cmath>

#include "fmgs/path/path_geometry.h"
#include "platform/draw/canvas.h"
#include "platform/draw/png_image.h"
#include "platform/draw/text_format.h"
#include "tools/flight_matrix/flight_matrix.h"
#include "tools/pathplot/sample_plans.h"

namespace flight_matrix {

bool PlotResult(const Result& r, const std::string& pngPath, int size) {
  if (r.track.empty()) return false;
  const double lat0 = r.track.front().lat, lon0 = r.track.front().lon;
  const double k = std::cos(lat0 * M_PI / 180.0);
  auto X = [&](const cLatLon& p) { return (p.lon - lon0) * 60.0 * k; };
  auto Y = [&](const cLatLon& p) { return (p.lat - lat0) * 60.0; };
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  auto grow = [&](const cLatLon& p) {
    if (!cLatLon::IsSet(&p) || !std::isfinite(p.lat) || !std::isfinite(p.lon)) return;
    minX = std::min(minX, X(p)), maxX = std::max(maxX, X(p));
    minY = std::min(minY, Y(p)), maxY = std::max(maxY, Y(p));
  };
  for (const cLatLon& p : r.track) grow(p);
  for (const auto& f : r.fixes)
    if (guidance::Distance(f.second, r.track.front()) < 400.0) grow(f.second);
  const float top = 60.0f,
              bottom = 24.0f + 16.0f * static_cast<float>(std::min<size_t>(r.failures.size(), 12));
  const double span = std::max({maxX - minX, maxY - minY, 2.0});
  draw::Canvas canvas(size, size);
  if (!canvas.IsValid()) return false;
  canvas.BeginDraw();
  canvas.Clear(draw::Color::FromArgb(0xFF101820));
  const draw::Color legColour = draw::Color::FromArgb(0xFF30E030);
  const draw::Color arcColour = draw::Color::FromArgb(0xFFFF40FF);
  const draw::Color trackColour = draw::Color::FromArgb(0xFFFFE040);
  const draw::Color white = draw::Color::FromArgb(0xFFFFFFFF);
  const draw::Color red = draw::Color::FromArgb(0xFFFF3030);
  draw::TextFormat label("DejaVu Sans", 11.0f);
  // One view of the scene: the square box [x0, y0, side] of the picture shows the square of `nm` NM whose
  // lower left corner is (cx, cy) in the plane; what falls outside the box is left out.
  auto view = [&](float x0, float y0, float side, double cx, double cy, double nm) {
    const double scale = side / nm;
    auto P = [&](const cLatLon& p) {
      return draw::PointF{static_cast<float>(x0 + (X(p) - cx) * scale),
                          static_cast<float>(y0 + side - (Y(p) - cy) * scale)};
    };
    auto inside = [&](draw::PointF q) {
      return q.x >= x0 && q.x <= x0 + side && q.y >= y0 && q.y <= y0 + side;
    };
    auto line = [&](const cLatLon& a, const cLatLon& b, draw::Color c, float w) {
      const draw::PointF pa = P(a), pb = P(b);
      if (inside(pa) && inside(pb)) canvas.DrawLine(pa, pb, c, w);
    };
    for (const cPathSegment& s : r.pieces) {
      // A long straight is a great circle: drawn through points along it, not as a chord of the projection.
      std::vector<cLatLon> points = path_samples::PiecePoints(s);
      if (s.kind == cPathSegment::kStraight && s.length > 4.0) {
        points.clear();
        const int steps = static_cast<int>(s.length / 2.0);
        const double course = guidance::Bearing(s.start, s.end);
        for (int i = 0; i <= steps; ++i)
          points.push_back(guidance::Move(s.start, course, s.length * i / steps));
      }
      for (size_t i = 1; i < points.size(); ++i)
        line(points[i - 1], points[i], s.kind == cPathSegment::kArc ? arcColour : legColour, 2.0f);
    }
    for (size_t i = 1; i < r.track.size(); ++i) line(r.track[i - 1], r.track[i], trackColour, 1.0f);
    std::vector<std::string> drawn;
    for (const auto& [ident, fix] : r.fixes) {
      const draw::PointF c = P(fix);
      if (std::find(drawn.begin(), drawn.end(), ident) != drawn.end() || !inside(c)) continue;
      drawn.push_back(ident);
      canvas.DrawEllipse(c, 3.0f, 3.0f, white, 1.2f);
      canvas.DrawText(ident, label, {c.x + 5.0f, c.y - 15.0f, c.x + 120.0f, c.y + 2.0f}, white);
    }
    for (size_t i = 0; i < r.failures.size(); ++i) {
      const draw::PointF c = P(r.failures[i].at);
      if (!inside(c)) continue;
      canvas.DrawEllipse(c, 7.0f, 7.0f, red, 2.0f);
      canvas.DrawText(std::to_string(i + 1), label, {c.x + 8.0f, c.y + 2.0f, c.x + 40.0f, c.y + 18.0f}, red);
    }
  };
  const float side = static_cast<float>(size) - 80.0f - top - bottom;
  view(40.0f, top + 40.0f, side, minX - (span - (maxX - minX)) / 2.0, minY - (span - (maxY - minY)) / 2.0,
       span);
  // A failure close up, 20 NM across, in the top right corner: the first one seen off the path or at a
  // sequencing, else the first.
  size_t shown = 0;
  for (size_t i = r.failures.size(); i-- > 0;)
    if (r.failures[i].invariant == "XTK" || r.failures[i].invariant == "ABEAM") shown = i;
  if (!r.failures.empty()) {
    const float inset = static_cast<float>(size) * 0.32f, x0 = static_cast<float>(size) - inset - 10.0f;
    canvas.FillRectangle({x0, top, x0 + inset, top + inset}, draw::Color::FromArgb(0xFF101820));
    const cLatLon& at = r.failures[shown].at;
    view(x0, top, inset, X(at) - 10.0, Y(at) - 10.0, 20.0);
    canvas.DrawRectangle({x0, top, x0 + inset, top + inset}, white, 1.0f);
    canvas.DrawText("failure " + std::to_string(shown + 1) + ", 20 NM across", label,
                    {x0 + 4.0f, top + inset - 16.0f, x0 + inset, top + inset}, white);
  }
  draw::TextFormat heading("DejaVu Sans", 13.0f, 700);
  canvas.DrawText(r.flight.Describe(), label, {10.0f, 6.0f, static_cast<float>(size - 10), top - 4.0f},
                  white);
  char scale_text[96];
  std::snprintf(scale_text, sizeof scale_text,
                "track yellow, legs green, turns magenta; %.0f NM across; %.0f s", span, r.seconds);
  canvas.DrawText(scale_text, label, {10.0f, top - 18.0f, static_cast<float>(size - 10), top}, white);
  for (size_t i = 0; i < r.failures.size() && i < 12; ++i) {
    const std::string line =
        std::to_string(i + 1) + " " + r.failures[i].invariant + ": " + r.failures[i].text;
    const float y = static_cast<float>(size) - bottom + 4.0f + 16.0f * static_cast<float>(i);
    canvas.DrawText(line, label, {10.0f, y, static_cast<float>(size - 10), y + 16.0f}, red);
  }
  canvas.EndDraw();
  return draw::WritePng(pngPath, canvas.Snapshot());
}

}  // namespace flight_matrix
