#pragma once
// The 2-D canvas the display modules draw on (cairo underneath): a render target bound to a gauge's 32-bit
// surface or to an image of its own, with solid colours, lines, rectangles, ellipses, path geometries, a
// current transform, layers with a geometric mask and opacity, and text in text formats.
//
// Coordinates are in target units (pixels) under the current transform; stroke widths are transformed with
// the shapes. A call with a coordinate, size, colour or width that is not finite draws nothing and makes
// EndDraw report InvalidArgument; everything else in the frame is drawn as usual.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/draw/path_geometry.h"
#include "platform/draw/png_image.h"
#include "platform/draw/text_format.h"
#include "platform/draw/types.h"
#include "platform/gauge/gauge.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace draw {

enum class DrawResult { Ok, InvalidArgument, UnbalancedLayers, NoTarget };

struct LayerParameters {
  const PathGeometry* geometric_mask = nullptr;  // null: no mask
  Matrix mask_transform;                         // applied to the mask before the current transform
  float opacity = 1.0f;
};

class Canvas {
 public:
  // Draws straight into the surface's pixels (32-bit, premultiplied B, G, R, A in memory); a surface of
  // another format or without pixels gives a canvas that draws nothing.
  explicit Canvas(const gauge::Surface& surface);
  // An image of its own, cleared to transparent black.
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool IsValid() const { return cr_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  SizeF GetSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

  // A frame: BeginDraw resets the transform and the error state; EndDraw closes layers left open, pushes the
  // pixels out and reports the first error of the frame.
  void BeginDraw();
  DrawResult EndDraw();

  // Fills the whole target with the colour, regardless of the transform.
  void Clear(Color color);

  void SetTransform(const Matrix& m);
  const Matrix& GetTransform() const { return transform_; }

  void DrawLine(PointF p0, PointF p1, Color color, float width);
  void DrawRectangle(RectF rect, Color color, float width);
  void FillRectangle(RectF rect, Color color);
  void DrawEllipse(PointF center, float rx, float ry, Color color, float width);
  void FillEllipse(PointF center, float rx, float ry, Color color);
  void DrawGeometry(const PathGeometry& geometry, Color color, float width);
  void FillGeometry(const PathGeometry& geometry, Color color);

  // The dash pattern of the strokes that follow, on and off lengths in target units; empty: solid. BeginDraw
  // makes strokes solid again.
  void SetDash(const std::vector<float>& lengths);
  // A straight-RGBA image scaled into the rectangle under the transform, alpha-blended; an empty image draws
  // nothing.
  void DrawImage(const RgbaImage& image, RectF destination);
  // Straight (not premultiplied) 0xAARRGGBB pixels, rows of width, drawn unscaled with their top-left corner
  // at (x, y) under the transform, alpha-blended: a layer picture drawn every frame, without a conversion to
  // RGBA and back and without a new image each time.
  void DrawArgbPixels(const uint32_t* argb, int width, int height, float x, float y);

  // Everything drawn between PushLayer and PopLayer shows only inside the mask (under the transform in force
  // at PushLayer) and with the layer's opacity.
  void PushLayer(const LayerParameters& parameters);
  void PopLayer();

  // Text in the layout rectangle (corners in any order) with the format's alignment. NUL characters are
  // dropped; '\n' starts a new line.
  void DrawText(std::string_view utf8, const TextFormat& format, RectF layout, Color color);
  // Width and height of the laid-out text (the width of its widest line).
  SizeF MeasureText(std::string_view utf8, const TextFormat& format, RectF layout);

  // The picture as straight RGBA.
  RgbaImage Snapshot();
  // Copies the picture into a 32-bit surface of the same size (as a DC render target hands its picture to the
  // device context); false when the surface does not fit.
  bool CopyToSurface(const gauge::Surface& surface);

 private:
  struct Line {
    std::string text;
    double width;  // without trailing spaces
  };
  struct TextLayout {
    std::vector<Line> lines;
    double ascent, line_height;
  };
  struct Glyph {
    unsigned long index;
    double advance_x, advance_y;
  };
  // A text laid out and shaped once for its font, size, wrapping width and the transform's linear part (the
  // advances depend on them all): a display draws the same labels every frame. Shaped is called under the
  // process font lock, as all that touches cairo's fonts.
  struct ShapedText {
    TextLayout layout;
    std::vector<std::vector<Glyph>> glyphs;  // each line's
  };
  bool Refuse(bool ok);
  bool Drawable() const;
  void SetSource(Color color);
  void ApplyGeometryPath(const PathGeometry& geometry, bool only_filled);
  void EllipsePath(PointF center, float rx, float ry);
  TextLayout LayOut(std::string_view utf8, const TextFormat& format, double max_width);
  const ShapedText& Shaped(std::string_view utf8, const TextFormat& format, double max_width);

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_surface_t* pixels_ = nullptr;  // DrawArgbPixels' image, kept while its size holds
  int width_ = 0;
  int height_ = 0;
  Matrix transform_;
  bool transform_usable_ = true;  // finite and invertible
  DrawResult error_ = DrawResult::Ok;
  struct LayerState {
    bool grouped;  // opacity below 1: drawn into a group, masked when popped
    const PathGeometry* mask;
    Matrix mask_matrix;
    float opacity;
  };
  std::vector<LayerState> layers_;
  std::unordered_map<std::string, ShapedText> shaped_;
  // Each image drawn, converted to a cairo surface, kept while its pixels stay as they were copied.
  struct KeptImage {
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
  };
  cairo_surface_t* ImageSurface(const RgbaImage& image);
  std::unordered_map<const RgbaImage*, KeptImage> images_;
  std::string shaped_key_;
};

}  // namespace draw
