#pragma once
// The plain values of 2-D drawing: colours, points, sizes, rectangles and 3 x 2 transforms.
#include <cmath>
#include <cstdint>
#include <utility>

namespace draw {

// Straight (not premultiplied) colour, channels 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  // From a 0xAARRGGBB value.
  static Color FromArgb(uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            ((argb >> 24) & 0xFF) / 255.0f};
  }
  bool IsFinite() const {
    return std::isfinite(r) && std::isfinite(g) && std::isfinite(b) && std::isfinite(a);
  }
};

struct PointF {
  float x = 0, y = 0;
};

struct SizeF {
  float width = 0, height = 0;
};

// Edges, not origin and size. A rectangle may come with its corners reversed; Normalized swaps them.
struct RectF {
  float left = 0, top = 0, right = 0, bottom = 0;

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  RectF Normalized() const {
    RectF r = *this;
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
  }
  bool IsFinite() const {
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
  }
};

// A 3 x 2 affine transform in the row-vector convention: a point (x, y) becomes
// (x m11 + y m21 + dx, x m12 + y m22 + dy). A * B applies A first, then B.
struct Matrix {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  static Matrix Identity() { return {}; }
  static Matrix Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Matrix Scale(float sx, float sy, PointF center = {}) {
    return {sx, 0, 0, sy, center.x - sx * center.x, center.y - sy * center.y};
  }
  // Degrees, clockwise on a y-down target, about the centre.
  static Matrix Rotation(float degrees, PointF center = {}) {
    const double a = degrees * M_PI / 180.0;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    return {c, s, -s, c, center.x - c * center.x + s * center.y, center.y - s * center.x - c * center.y};
  }

  Matrix operator*(const Matrix& o) const {
    return {m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22,      m21 * o.m11 + m22 * o.m21,
            m21 * o.m12 + m22 * o.m22, dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
  }
  PointF TransformPoint(PointF p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
  float Determinant() const { return m11 * m22 - m12 * m21; }
  bool IsInvertible() const { return Determinant() != 0.0f && std::isfinite(Determinant()); }
  bool IsFinite() const {
    return std::isfinite(m11) && std::isfinite(m12) && std::isfinite(m21) && std::isfinite(m22) &&
           std::isfinite(dx) && std::isfinite(dy);
  }
  bool operator==(const Matrix& o) const {
    return m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 && dx == o.dx && dy == o.dy;
  }
};

}  // namespace draw
