/*
 * Every line, curve and arc is reduced here to cubic segments, three points and one straight flag
 * each, in the figure opened last. A figure has to be begun before segments are added and ended
 * before the next one begins. A call out of order or a coordinate that is not finite clears
 * valid_, which no method sets again, and later segments are then dropped. Arcs take a longer
 * path: AddArc finds the ellipse's centre and angles from the two end points, then
 * AppendEllipticalArc cuts the turn into curves.
 */
#include "platform/draw/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace draw {

// Pushes no start point, so the last point already in the path must lie at angle t0.
void AppendEllipticalArc(std::vector<PointF>* points, std::vector<bool>* straight, PointF c, double rx,
                         double ry, double rotation, double t0, double dt) {
  const double cos_r = std::cos(rotation), sin_r = std::sin(rotation);
  auto at = [&](double t) {
    const double ct = std::cos(t), st = std::sin(t);
    return std::pair<double, double>{c.x + rx * ct * cos_r - ry * st * sin_r,
                                     c.y + rx * ct * sin_r + ry * st * cos_r};
  };
  auto slope = [&](double t) {
    const double ct = std::cos(t), st = std::sin(t);
    return std::pair<double, double>{-rx * st * cos_r - ry * ct * sin_r, -rx * st * sin_r + ry * ct * cos_r};
  };
  // Quarter turns at most, so that the cubic stays within a hair of the ellipse.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / (M_PI / 2) - 1e-9)));
  // A turn of 3π/2 gives three segments of π/2, and the 1e-9 above keeps a rounding excess from
  // adding a fourth. A dt of 0 still gives one segment.
  const double step = dt / n;
  // Scales the tangents into control handles, about 0.5523 for a quarter turn. It carries the sign
  // of step, so the handles also point the right way when dt is negative.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    const double a = t0 + step * i, b = a + step;
    const auto p0 = at(a), p1 = at(b), d0 = slope(a), d1 = slope(b);
    points->push_back(
        {static_cast<float>(p0.first + k * d0.first), static_cast<float>(p0.second + k * d0.second)});
    points->push_back(
        {static_cast<float>(p1.first - k * d1.first), static_cast<float>(p1.second - k * d1.second)});
    points->push_back({static_cast<float>(p1.first), static_cast<float>(p1.second)});
    straight->push_back(false);
  }
}

// Returns the state of the whole geometry, not just of p: after one bad call a finite point gets
// false too.
bool PathGeometry::Check(PointF p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) valid_ = false;
  return valid_;
}

// Needs at least one figure; callers test open_ first.
PointF PathGeometry::Current() const {
  const Figure& f = figures_.back();
  return f.points.empty() ? f.start : f.points.back();
}

void PathGeometry::BeginFigure(PointF start, FigureBegin begin) {
  if (open_) valid_ = false;  // a figure inside a figure is a caller error
  Check(start);
  Figure f;
  f.filled = begin == FigureBegin::Filled;
  f.start = start;
  figures_.push_back(std::move(f));
  open_ = true;
}

void PathGeometry::AddLine(PointF to) {
  if (!open_) {
    valid_ = false;
    return;
  }
  if (!Check(to)) return;
  Figure& f = figures_.back();
  // Read before the pushes, because Current() looks at the last point. A line from (0,0) to (10,0)
  // is stored as (0,0), (10,0), (10,0).
  const PointF from = Current();
  f.points.push_back(from);
  f.points.push_back(to);
  f.points.push_back(to);
  f.straight.push_back(true);
}

void PathGeometry::AddBezier(PointF control1, PointF control2, PointF to) {
  if (!open_) {
    valid_ = false;
    return;
  }
  // All three are tested before the first push, so points keeps exactly three entries for each one
  // in straight.
  if (!Check(control1) || !Check(control2) || !Check(to)) return;
  Figure& f = figures_.back();
  f.points.push_back(control1);
  f.points.push_back(control2);
  f.points.push_back(to);
  f.straight.push_back(false);
}

void PathGeometry::AddArc(PointF to, SizeF radii, float rotation_degrees, SweepDirection sweep,
                          ArcSize size) {
  if (!open_) {
    valid_ = false;
    return;
  }
  if (!Check(to) || !std::isfinite(radii.width) || !std::isfinite(radii.height) ||
      !std::isfinite(rotation_degrees)) {
    valid_ = false;
    return;
  }
  const PointF from = Current();
  if (from.x == to.x && from.y == to.y) return;
  double rx = std::fabs(radii.width), ry = std::fabs(radii.height);
  if (rx == 0 || ry == 0) {
    AddLine(to);
    return;
  }
  // End-point to centre form (the SVG implementation notes, F.6.5).
  const double phi = rotation_degrees * M_PI / 180.0;
  const double cp = std::cos(phi), sp = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes below, so that the centre can be solved for
  // as if there were no rotation.
  const double hx = (from.x - to.x) / 2.0, hy = (from.y - to.y) / 2.0;
  const double x1 = cp * hx + sp * hy, y1 = -sp * hx + cp * hy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // Above 1 the ellipse cannot span the chord. For a chord of 10 and radii of 2, lambda is 25/4 =
  // 6.25, so both radii grow by 2.5 to 5 and the chord becomes a diameter.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  const bool large = size == ArcSize::Large, clockwise = sweep == SweepDirection::Clockwise;
  // After the radii are scaled up num should be 0 but may round below it; the clamp keeps the
  // square root from giving NaN.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
  // Two centres fit, one on each side of the chord, and the sign picks one. From (1,0) to (0,1)
  // with radii 1, a small clockwise arc has coef 1 and centre (0,0); a small counterclockwise one
  // has coef -1 and centre (1,1).
  if (large == clockwise) coef = -coef;
  const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
  const PointF c{static_cast<float>(cp * cx1 - sp * cy1 + (from.x + to.x) / 2.0),
                 static_cast<float>(sp * cx1 + cp * cy1 + (from.y + to.y) / 2.0)};
  const double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
  const double t1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
  double dt = t1 - t0;
  // The difference of two atan2 results may run the wrong way round, so a full turn is added or
  // taken off. In the counterclockwise case above, t0 is -π/2 and t1 is π, so 3π/2 becomes -π/2.
  if (clockwise && dt < 0) dt += 2 * M_PI;
  if (!clockwise && dt > 0) dt -= 2 * M_PI;
  Figure& f = figures_.back();
  AppendEllipticalArc(&f.points, &f.straight, c, rx, ry, phi, t0, dt);
  f.points.back() = to;  // land exactly on the end point the caller gave
}

void PathGeometry::EndFigure(FigureEnd end) {
  if (!open_) {
    valid_ = false;
    return;
  }
  // Only the flag is stored; no segment back to the start is added to points.
  figures_.back().closed = end == FigureEnd::Closed;
  open_ = false;
}

RectF PathGeometry::ControlBounds() const {
  float inf = std::numeric_limits<float>::infinity();
  RectF r{inf, inf, -inf, -inf};
  auto add = [&](PointF p) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  };
  for (const Figure& f : figures_) {
    add(f.start);
    for (PointF p : f.points) add(p);
  }
  // Without this an empty geometry would return the inverted infinite box.
  if (figures_.empty()) return {};
  return r;
}

}  // namespace draw
