#pragma once
// The ND's graphics object on its element's 32-bit surface: the drawing calls the ND makes, with the rules
// it relies on. Transforms are prepended (a translation or rotation applies before the existing transform;
// rotations in degrees, clockwise on screen) and accumulate until reset. A pen's custom dash pattern is in
// multiples of its width. Text is placed at a point: with no format or a near format the point is the text's
// top-left corner, with a centre format its top centre, with a far format its top right end. A call with a
// non-finite value draws nothing; the rest of the frame is drawn as usual.
#include <string>
#include <vector>

#include "mapdeck/nd/palette.h"
#include "platform/draw/canvas.h"

namespace mapdeck {

// The ND's texts are Windows-1252 bytes; the canvas and the printer take UTF-8.
std::string utf8FromCp1252(const std::string& text);

// A text as drawn: what the tests read back instead of pixels.
struct DrawnText {
  std::string text;
  float x = 0, y = 0;
  StringAlignment alignment = StringAlignment::Near;
  uint32_t colour = 0;
  float size = 0;
};

class NdGraphics {
 public:
  explicit NdGraphics(const gauge::Surface& surface)
      : canvas_(surface),
        width_(static_cast<float>(surface.width)),
        height_(static_cast<float>(surface.height)) {}
  bool IsValid() const { return canvas_.IsValid(); }

  void BeginFrame() {
    canvas_.BeginDraw();
    transform_ = draw::Matrix::Identity();
  }
  void EndFrame() { canvas_.EndDraw(); }

  void Clear(uint32_t argb);
  void ResetTransform();
  void TranslateTransform(float dx, float dy);
  void RotateTransform(float degrees);
  const draw::Matrix& Transform() const { return transform_; }
  void SetTransform(const draw::Matrix& m);

  void DrawLine(const Pen& pen, float x0, float y0, float x1, float y1);
  void DrawLines(const Pen& pen, const std::vector<draw::PointF>& points);  // open polyline
  void DrawPolygon(const Pen& pen, const std::vector<draw::PointF>& points);
  // Diamonds (squares on a corner) about each centre, corners `half` from it, outlined with the pen as
  // DrawPolygon outlines one: hundreds of them are one fill, the outline's ring, where cairo would stroke
  // each.
  void DrawDiamonds(const Pen& pen, const std::vector<draw::PointF>& centres, float half);
  void FillPolygon(const SolidBrush& brush, const std::vector<draw::PointF>& points);
  void DrawRectangle(const Pen& pen, float x, float y, float w, float h);
  void FillRectangle(const SolidBrush& brush, float x, float y, float w, float h);
  void DrawEllipse(const Pen& pen, float x, float y, float w, float h);
  void FillEllipse(const SolidBrush& brush, float x, float y, float w, float h);
  // Degrees clockwise from +x; a negative sweep runs counter-clockwise; a zero sweep draws nothing.
  void DrawArc(const Pen& pen, float x, float y, float w, float h, float startDegrees, float sweepDegrees);
  void DrawString(const std::string& text, const Font& font, float x, float y, const StringFormat* format,
                  const SolidBrush& brush);
  // Stretched into the rectangle; an empty image draws nothing.
  void DrawImage(const draw::RgbaImage& image, float x, float y, float w, float h);
  // Straight 0xAARRGGBB pixels, unscaled, top-left corner at (x, y).
  void DrawArgbPixels(const uint32_t* argb, int width, int height, float x, float y);
  // Unscaled at whole pixels.
  void DrawCachedBitmap(const draw::RgbaImage& image, int x, int y);

  draw::Canvas& canvas() { return canvas_; }
  // When set, every DrawString is also recorded there (device position, untransformed point).
  std::vector<DrawnText>* textLog = nullptr;

 private:
  void Stroke(const Pen& pen, const draw::PathGeometry& g);
  void BeginPen(const Pen& pen);
  void EndPen(const Pen& pen);
  // Whether the box (current coordinates) widened by margin reaches the surface. A shape wholly off it
  // paints nothing, but cairo still strokes its outline or shapes its glyphs first: most of a 300-waypoint
  // plan's labels lie beyond the picture.
  bool Reaches(float left, float top, float right, float bottom, float margin) const;
  bool Reaches(const std::vector<draw::PointF>& points, float margin) const;

  draw::Canvas canvas_;
  draw::Matrix transform_;
  float width_, height_;
};

}  // namespace mapdeck
