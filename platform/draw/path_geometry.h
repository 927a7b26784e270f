#pragma once
// A path geometry: figures of lines, cubic curves and elliptical arcs, built once and then filled, stroked or
// used as a layer's mask. Arcs are given by their end point, as Direct2D and SVG give them; on a y-down
// target a clockwise sweep turns clockwise on screen.
#include <vector>

#include "platform/draw/types.h"

namespace draw {

enum class FillMode { Alternate, Winding };
enum class FigureBegin { Filled, Hollow };
enum class FigureEnd { Open, Closed };
enum class SweepDirection { CounterClockwise, Clockwise };
enum class ArcSize { Small, Large };

class PathGeometry {
 public:
  void SetFillMode(FillMode mode) { fill_mode_ = mode; }
  FillMode fill_mode() const { return fill_mode_; }

  void BeginFigure(PointF start, FigureBegin begin = FigureBegin::Filled);
  void AddLine(PointF to);
  void AddBezier(PointF control1, PointF control2, PointF to);
  // The elliptical arc from the current point to `to`. Radii too small to reach are scaled up; a zero radius
  // gives a straight line; an end point equal to the start adds nothing.
  void AddArc(PointF to, SizeF radii, float rotation_degrees, SweepDirection sweep, ArcSize size);
  void EndFigure(FigureEnd end);

  // False once any coordinate given was not finite, or a segment came outside a figure; such a geometry draws
  // nothing.
  bool IsValid() const { return valid_; }
  bool IsEmpty() const { return figures_.empty(); }
  // Bounds of every point and control point (a box that holds the path), untransformed.
  RectF ControlBounds() const;

  // The flattened description the canvas walks: each figure is a start point and cubic segments (lines are
  // curves with their controls on the line).
  struct Figure {
    bool filled = true;
    bool closed = false;
    PointF start;
    std::vector<PointF> points;  // three per segment: control 1, control 2, end
    std::vector<bool> straight;  // one per segment: drawn as a line
  };
  const std::vector<Figure>& figures() const { return figures_; }

 private:
  bool Check(PointF p);
  PointF Current() const;

  FillMode fill_mode_ = FillMode::Alternate;
  std::vector<Figure> figures_;
  bool open_ = false;
  bool valid_ = true;
};

// Appends cubic segments that follow the ellipse of centre c, radii rx, ry and rotation (radians) from
// parameter angle t0 over dt (radians, signed), for the canvas and the geometry alike.
void AppendEllipticalArc(std::vector<PointF>* points, std::vector<bool>* straight, PointF c, double rx,
                         double ry, double rotation, double t0, double dt);

}  // namespace draw
