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
  const double scale = (size - 80 - top - bottom) / span;
  auto P = [&](const cLatLon& p) {
    return draw::PointF{static_cast<float>(40 + (X(p) - minX) * scale + ((span - (maxX - minX)) * scale) / 2),
                        static_cast<float>(size - bottom - 40 - (Y(p) - minY) * scale -
                                           ((span - (maxY - minY)) * scale) / 2)};
  };
  draw::Canvas canvas(size, size);
  if (!canvas.IsValid()) return false;
  canvas.BeginDraw();
  canvas.Clear(draw::Color::FromArgb(0xFF101820));
  const draw::Color legColour = draw::Color::FromArgb(0xFF30E030);
  const draw::Color arcColour = draw::Color::FromArgb(0xFFFF40FF);
  const draw::Color trackColour = draw::Color::FromArgb(0xFFFFE040);
  const draw::Color white = draw::Color::FromArgb(0xFFFFFFFF);
  const draw::Color red = draw::Color::FromArgb(0xFFFF3030);
  for (const cPathSegment& s : r.pieces) {
    const std::vector<cLatLon> points = path_samples::PiecePoints(s);
    for (size_t i = 1; i < points.size(); ++i)
      canvas.DrawLine(P(points[i - 1]), P(points[i]), s.kind == cPathSegment::kArc ? arcColour : legColour,
                      2.0f);
  }
  for (size_t i = 1; i < r.track.size(); ++i)
    canvas.DrawLine(P(r.track[i - 1]), P(r.track[i]), trackColour, 1.0f);
  draw::TextFormat label("DejaVu Sans", 11.0f);
  std::vector<std::string> drawn;
  for (const auto& [ident, fix] : r.fixes) {
    if (std::find(drawn.begin(), drawn.end(), ident) != drawn.end() ||
        guidance::Distance(fix, r.track.front()) > 400.0)
      continue;
    drawn.push_back(ident);
    const draw::PointF c = P(fix);
    canvas.DrawEllipse(c, 3.0f, 3.0f, white, 1.2f);
    canvas.DrawText(ident, label, {c.x + 5.0f, c.y - 15.0f, c.x + 120.0f, c.y + 2.0f}, white);
  }
  for (size_t i = 0; i < r.failures.size(); ++i) {
    const draw::PointF c = P(r.failures[i].at);
    canvas.DrawEllipse(c, 7.0f, 7.0f, red, 2.0f);
    canvas.DrawText(std::to_string(i + 1), label, {c.x + 8.0f, c.y + 2.0f, c.x + 40.0f, c.y + 18.0f}, red);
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
