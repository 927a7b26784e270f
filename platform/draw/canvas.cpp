/*
 * Puts a two-dimensional drawing interface on a cairo context that paints into a caller's pixels
 * or into an image of its own. A draw call checks the target and transform, then its arguments,
 * and only then builds a path or source for cairo. The first error of a frame stays in error_ from
 * BeginDraw until EndDraw returns it. Layers are a stack kept in step with cairo's saved states,
 * and transform_ is set on the context again whenever a layer changes it. Text is laid out and
 * shaped under a process-wide lock, and DrawText keeps the results for later frames.
 */
#include "platform/draw/canvas.h"
#include "platform/os/sync.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace draw {
namespace {

// cairo takes its matrix as xx, yx, xy, yy, so a point maps to x' = m11*x + m21*y + dx and y' =
// m12*x + m22*y + dy. Swapping m12 and m21 would turn rotations the other way.
cairo_matrix_t ToCairo(const Matrix& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
  return c;
}

bool Finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// Zero passes; NaN, infinity and negative widths do not.
bool FiniteWidth(float w) { return std::isfinite(w) && w >= 0; }

// Text that cairo can take: valid UTF-8 without NULs. A byte that starts no valid sequence becomes '?', so
// that one bad character cannot put the whole context into an error state.
std::string CleanText(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c == 0) {
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    int n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // The length test has to come before the loop below, which reads up to in[i + n - 1]. C0, C1
    // and anything above F4 cannot begin a valid sequence.
    bool ok = n > 0 && i + n <= in.size() && !(c == 0xC0 || c == 0xC1 || c > 0xF4);
    for (int k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
    if (ok) {
      out.append(in.substr(i, n));
      i += n;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// cairo 1.16 drops a scaled font's last reference before it takes its font map's lock, and aborts when
// another thread has meanwhile taken the font up again and frozen its glyph cache to draw. Every module's
// text goes through here, so the text of the whole process is kept under one lock, and a context's font
// state lives only inside it: what the text set is given back before the lock is let go, so that no later
// transform, layer or context end, which cairo does outside the lock, can drop a scaled font.
class FontScope {
 public:
  explicit FontScope(cairo_t* cr) : lock_(os::ProcessFontLock()), cr_(cr) { cairo_save(cr_); }
  // The body runs before lock_ is destroyed, so the restore still happens under the lock. The
  // mutex is not recursive: code running inside a scope, such as Shaped and LayOut, must not take
  // the font lock again.
  ~FontScope() { cairo_restore(cr_); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
  cairo_t* cr_;
};

}  // namespace

// Binds to the caller's memory without copying, so the pixels must outlive the canvas. A refused
// surface leaves cr_ null, which the drawing methods test before they touch cairo. The pitch must
// hold a full row and be a multiple of 4, as cairo requires of a 32-bit stride.
Canvas::Canvas(const gauge::Surface& surface) {
  if (surface.format != gauge::PixelFormat::Argb32 || !surface.pixels || surface.width <= 0 ||
      surface.height <= 0 || surface.row_pitch < surface.width * 4 || surface.row_pitch % 4 != 0)
    return;
  surface_ = cairo_image_surface_create_for_data(surface.pixels, CAIRO_FORMAT_ARGB32, surface.width,
                                                 surface.height, surface.row_pitch);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return;
  }
  width_ = surface.width;
  height_ = surface.height;
  cr_ = cairo_create(surface_);
}

Canvas::Canvas(int width, int height) {
  if (width <= 0 || height <= 0) return;
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return;
  }
  width_ = width;
  height_ = height;
  cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
  // An entry can have a null surface when its conversion failed, hence the test.
  for (auto& [key, kept] : images_)
    if (kept.surface) cairo_surface_destroy(kept.surface);
  if (cr_) {
    // The context may hold a scaled font's last reference: its end touches the shared font caches.
    std::lock_guard lock(os::ProcessFontLock());
    cairo_destroy(cr_);
  }
  if (surface_) cairo_surface_destroy(surface_);
  if (pixels_) cairo_surface_destroy(pixels_);
}

// Reads as "stop here": it returns true when the arguments are bad, and records the error unless
// the frame already has one. Callers put it after the target check and return at once.
bool Canvas::Refuse(bool ok) {
  if (!ok && error_ == DrawResult::Ok) error_ = DrawResult::InvalidArgument;
  return !ok;
}

bool Canvas::Drawable() const { return cr_ != nullptr && transform_usable_; }

// Clamping brings 1.5 down to 1 but does not cure a NaN, so callers refuse colours that are not
// finite before they come here.
void Canvas::SetSource(Color c) {
  auto clamp = [](float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); };
  cairo_set_source_rgba(cr_, clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a));
}

void Canvas::BeginDraw() {
  if (!cr_) return;
  // A context that went into an error state (out of memory, say) is replaced rather than kept poisoned.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    std::lock_guard lock(os::ProcessFontLock());
    cairo_destroy(cr_);
    cr_ = cairo_create(surface_);
  }
  while (!layers_.empty()) PopLayer();
  error_ = DrawResult::Ok;
  cairo_set_dash(cr_, nullptr, 0, 0);
  SetTransform(Matrix::Identity());
}

// A negative or non-finite length is recorded as an error and leaves the earlier pattern in force.
// An empty list has total 0 and so gives solid strokes. cairo repeats a single length for on and
// off, so {4} draws 4 and skips 4.
void Canvas::SetDash(const std::vector<float>& lengths) {
  if (!cr_) return;
  std::vector<double> d;
  double total = 0;
  for (float v : lengths) {
    if (!std::isfinite(v) || v < 0) return void(Refuse(false));
    d.push_back(v);
    total += v;
  }
  // cairo refuses an all-zero pattern; it would draw nothing visible anyway, so it stays solid.
  cairo_set_dash(cr_, total > 0 ? d.data() : nullptr, total > 0 ? static_cast<int>(d.size()) : 0, 0);
}

// Returns a premultiplied copy of the image, owned by images_, or null when cairo cannot create
// one. The caller must not destroy it, and a later call may, when the image changes or the map is
// emptied. The image's size and pixel count must have been checked first, as DrawImage does.
cairo_surface_t* Canvas::ImageSurface(const RgbaImage& image) {
  KeptImage& kept = images_[&image];
  // The key is only an address, which another image may come to occupy or whose pixels may be
  // edited in place. Comparing the whole content catches both, at the cost of a pass over the
  // pixels on each draw.
  if (kept.surface && kept.width == image.width && kept.height == image.height && kept.pixels == image.pixels)
    return kept.surface;
  if (images_.size() > 256) {  // images that come and go: start again rather than grow
    for (auto& [key, k] : images_)
      if (k.surface) cairo_surface_destroy(k.surface);
    images_.clear();
    // kept refers to an entry that clear has just destroyed, so the work starts over with a fresh
    // lookup. The map then holds one entry, and the call cannot come back to this branch.
    return ImageSurface(image);
  }
  if (kept.surface) cairo_surface_destroy(kept.surface);
  // Emptied before the conversion, so that a failure below leaves a null surface and not a
  // destroyed one, and the next draw tries again.
  kept = {};
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(src);
    return nullptr;
  }
  cairo_surface_flush(src);
  uint8_t* out = cairo_image_surface_get_data(src);
  const int stride = cairo_image_surface_get_stride(src);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* in = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
    uint32_t* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x, in += 4) {
      const uint32_t a = in[3];
      // Multiplies by alpha with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100. A
      // colour of 255 gives exactly alpha, so no channel exceeds it, as premultiplied pixels
      // require.
      auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pm(in[0]) << 16) | (pm(in[1]) << 8) | pm(in[2]);
    }
  }
  // cairo must be told that the pixels were written behind its back; the flush before the writing
  // is the other half of that rule.
  cairo_surface_mark_dirty(src);
  kept = {src, image.width, image.height, image.pixels};
  return src;
}

void Canvas::DrawImage(const RgbaImage& image, RectF r) {
  if (!Drawable() || Refuse(r.IsFinite())) return;
  // A zero width or height would make the scale below singular, which puts the cairo context into
  // an error state. The size test multiplies as size_t to keep large images from overflowing int.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4 || r.Width() == 0 ||
      r.Height() == 0)
    return;
  cairo_surface_t* src = ImageSurface(image);
  if (!src) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_clip(cr_);
  cairo_translate(cr_, r.left, r.top);
  // Maps image pixels to the rectangle: an image 50 wide in a rectangle 100 wide is scaled by 2.
  // The clip is set before this, while the coordinates are still those of the caller.
  cairo_scale(cr_, r.Width() / image.width, r.Height() / image.height);
  cairo_set_source_surface(cr_, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::DrawArgbPixels(const uint32_t* argb, int width, int height, float x, float y) {
  if (!Drawable() || Refuse(std::isfinite(x) && std::isfinite(y))) return;
  if (!argb || width <= 0 || height <= 0) return;
  // The surface is reused while the size matches, and its pixels are overwritten on each call. It
  // is replaced when either dimension changes.
  if (!pixels_ || cairo_image_surface_get_width(pixels_) != width ||
      cairo_image_surface_get_height(pixels_) != height) {
    if (pixels_) cairo_surface_destroy(pixels_);
    pixels_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(pixels_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(pixels_);
      // Cleared so that neither the next call nor the destructor uses the destroyed surface.
      pixels_ = nullptr;
      return;
    }
  }
  cairo_surface_flush(pixels_);
  uint8_t* out = cairo_image_surface_get_data(pixels_);
  const int stride = cairo_image_surface_get_stride(pixels_);
  for (int row = 0; row < height; ++row) {
    const uint32_t* in = argb + static_cast<size_t>(row) * width;
    uint32_t* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(row) * stride);
    for (int col = 0; col < width; ++col) {
      const uint32_t p = in[col], a = p >> 24;
      // Opaque and transparent pixels, nearly all of a layer picture, need no arithmetic.
      if (a == 255) {
        dst[col] = p;
      } else if (a == 0) {
        dst[col] = 0;
      } else {
        auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
        dst[col] = (a << 24) | (pm((p >> 16) & 0xFF) << 16) | (pm((p >> 8) & 0xFF) << 8) | pm(p & 0xFF);
      }
    }
  }
  cairo_surface_mark_dirty(pixels_);
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_set_source_surface(cr_, pixels_, x, y);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  // Filling a rectangle of the picture's size confines the drawing to the picture; the source
  // offset above must be the same x and y for the two to line up.
  cairo_rectangle(cr_, x, y, width, height);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

// Layers left open are still composited, so their content shows, but the frame reports
// UnbalancedLayers unless an earlier error is already held. The flush completes pending drawing
// before the caller reads the pixels.
DrawResult Canvas::EndDraw() {
  if (!cr_) return DrawResult::NoTarget;
  if (!layers_.empty()) {
    while (!layers_.empty()) PopLayer();
    if (error_ == DrawResult::Ok) error_ = DrawResult::UnbalancedLayers;
  }
  cairo_surface_flush(surface_);
  return error_;
}

// Tests cr_ and not Drawable, so it works under a singular transform too. The SOURCE operator
// replaces the old pixels, alpha included, where the default would blend. The clip is left alone,
// so inside a layer only the layer's area is cleared.
void Canvas::Clear(Color color) {
  if (!cr_ || Refuse(color.IsFinite())) return;
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  SetSource(color);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::SetTransform(const Matrix& m) {
  if (!cr_) return;
  // Stored even when it turns out unusable, so GetTransform returns what was set. cairo's matrix
  // then stays at the last usable one, and Drawable holds back drawing until a usable transform
  // arrives.
  transform_ = m;
  if (Refuse(m.IsFinite())) {
    transform_usable_ = false;
    return;
  }
  // A singular transform is legal and draws nothing; cairo would refuse it outright.
  transform_usable_ = m.IsInvertible();
  if (!transform_usable_) return;
  const cairo_matrix_t c = ToCairo(m);
  cairo_set_matrix(cr_, &c);
}

void Canvas::DrawLine(PointF p0, PointF p1, Color color, float width) {
  if (!Drawable() || Refuse(Finite(p0) && Finite(p1) && color.IsFinite() && FiniteWidth(width))) return;
  // cairo keeps a path until it is consumed or dropped, so each shape starts with an empty one.
  cairo_new_path(cr_);
  cairo_move_to(cr_, p0.x, p0.y);
  cairo_line_to(cr_, p1.x, p1.y);
  cairo_set_line_width(cr_, width);
  SetSource(color);
  cairo_stroke(cr_);
}

void Canvas::DrawRectangle(RectF r, Color color, float width) {
  if (!Drawable() || Refuse(r.IsFinite() && color.IsFinite() && FiniteWidth(width))) return;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  cairo_set_line_width(cr_, width);
  SetSource(color);
  cairo_stroke(cr_);
}

void Canvas::FillRectangle(RectF r, Color color) {
  if (!Drawable() || Refuse(r.IsFinite() && color.IsFinite())) return;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
  SetSource(color);
  cairo_fill(cr_);
}

// Leaves a closed path in the context for the caller to stroke or fill. Negative radii count by
// their size.
void Canvas::EllipsePath(PointF c, float rx, float ry) {
  // Built from curves rather than by scaling a circle, so that the pen keeps its width all round.
  std::vector<PointF> pts;
  std::vector<bool> straight;
  AppendEllipticalArc(&pts, &straight, c, std::fabs(rx), std::fabs(ry), 0.0, 0.0, 2 * M_PI);
  cairo_new_path(cr_);
  // The arc's points do not include its start, so the path is moved to the rightmost point, at
  // angle 0, where the arc begins.
  cairo_move_to(cr_, c.x + std::fabs(rx), c.y);
  // Each curve takes two control points and an end point. Writing the test as i + 2 < size avoids
  // the unsigned wrap that size - 2 would give for an empty list.
  for (size_t i = 0; i + 2 < pts.size(); i += 3)
    cairo_curve_to(cr_, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
  cairo_close_path(cr_);
}

void Canvas::DrawEllipse(PointF center, float rx, float ry, Color color, float width) {
  if (!Drawable() || Refuse(Finite(center) && std::isfinite(rx) && std::isfinite(ry) && color.IsFinite() &&
                            FiniteWidth(width)))
    return;
  EllipsePath(center, rx, ry);
  cairo_set_line_width(cr_, width);
  SetSource(color);
  cairo_stroke(cr_);
}

void Canvas::FillEllipse(PointF center, float rx, float ry, Color color) {
  if (!Drawable() || Refuse(Finite(center) && std::isfinite(rx) && std::isfinite(ry) && color.IsFinite()))
    return;
  EllipsePath(center, rx, ry);
  SetSource(color);
  cairo_fill(cr_);
}

// Replaces the current path with the geometry's figures under whatever matrix the context has, so
// callers set that first. Strokes take every figure; fills and masks pass only_filled to leave out
// the unfilled ones.
void Canvas::ApplyGeometryPath(const PathGeometry& g, bool only_filled) {
  cairo_new_path(cr_);
  for (const PathGeometry::Figure& f : g.figures()) {
    if (only_filled && !f.filled) continue;
    cairo_move_to(cr_, f.start.x, f.start.y);
    // points has three entries for each segment and straight has one, so i moves by 3 while s
    // moves by 1: the second segment has s = 1 and points 3 to 5. A straight segment uses only the
    // last of its three.
    for (size_t i = 0, s = 0; i + 2 < f.points.size(); i += 3, ++s) {
      if (f.straight[s])
        cairo_line_to(cr_, f.points[i + 2].x, f.points[i + 2].y);
      else
        cairo_curve_to(cr_, f.points[i].x, f.points[i].y, f.points[i + 1].x, f.points[i + 1].y,
                       f.points[i + 2].x, f.points[i + 2].y);
    }
    // A filled figure is filled as if closed; only a closed one gets the closing stroke.
    if (f.closed) cairo_close_path(cr_);
  }
  // The rule governs cairo_clip as well as cairo_fill, so a layer mask follows the fill mode of
  // its geometry.
  cairo_set_fill_rule(
      cr_, g.fill_mode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

void Canvas::DrawGeometry(const PathGeometry& g, Color color, float width) {
  if (!Drawable() || Refuse(g.IsValid() && color.IsFinite() && FiniteWidth(width))) return;
  ApplyGeometryPath(g, false);
  cairo_set_line_width(cr_, width);
  SetSource(color);
  cairo_stroke(cr_);
}

void Canvas::FillGeometry(const PathGeometry& g, Color color) {
  if (!Drawable() || Refuse(g.IsValid() && color.IsFinite())) return;
  ApplyGeometryPath(g, true);
  SetSource(color);
  cairo_fill(cr_);
}

// Saves cairo's state and adds one LayerState in every case, bad parameters included, so that a
// later PopLayer has its match. With opacity below 1 the mask pointer is kept until the pop, so
// the geometry must live and stay unchanged until then.
void Canvas::PushLayer(const LayerParameters& p) {
  if (!cr_) return;
  // The mask's matrix is fixed here, with the mask's own transform applied first. A SetTransform
  // inside the layer therefore does not move the mask.
  LayerState layer{false, p.geometric_mask, p.mask_transform * transform_, p.opacity};
  bool ok = std::isfinite(p.opacity) && p.mask_transform.IsFinite();
  if (p.geometric_mask) ok = ok && p.geometric_mask->IsValid();
  Refuse(ok);
  const bool mask_usable = ok && transform_usable_ && layer.mask_matrix.IsInvertible();
  // An opacity of 1.5 becomes 1 and takes the clip branch; -0.2 becomes 0 and is drawn into a
  // group that is painted with no effect.
  layer.opacity = ok ? std::clamp(p.opacity, 0.0f, 1.0f) : 0.0f;
  cairo_save(cr_);
  if (!ok || (p.geometric_mask && !mask_usable)) {
    // Nothing of the layer can show: an empty clip keeps the push and pop balanced.
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, 0, 0, 0);
    cairo_clip(cr_);
    layer.mask = nullptr;
  } else if (layer.opacity >= 1.0f) {
    // A fully opaque layer is a clip: no offscreen picture needed.
    if (p.geometric_mask) {
      const cairo_matrix_t m = ToCairo(layer.mask_matrix);
      cairo_set_matrix(cr_, &m);
      ApplyGeometryPath(*p.geometric_mask, true);
      cairo_clip(cr_);
    }
    // The clip already does the masking and lasts until the restore in PopLayer, so the geometry
    // is not needed again.
    layer.mask = nullptr;
  } else {
    if (p.geometric_mask) {
      // Keep the offscreen picture to the mask's box; the mask itself is applied once, at the pop.
      const RectF b = p.geometric_mask->ControlBounds();
      // All four corners are mapped because a rotation or a negative scale can make any of them
      // the outermost.
      const PointF c[4] = {layer.mask_matrix.TransformPoint({b.left, b.top}),
                           layer.mask_matrix.TransformPoint({b.right, b.top}),
                           layer.mask_matrix.TransformPoint({b.left, b.bottom}),
                           layer.mask_matrix.TransformPoint({b.right, b.bottom})};
      float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
      for (const PointF& q : c) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
      }
      cairo_identity_matrix(cr_);
      cairo_new_path(cr_);
      // Works in device pixels, with one spare pixel on each side for antialiased edges. For x
      // from 10.2 to 20.5 it starts at 9 and is 21 - 10 + 2 = 13 wide, so it ends at 22.
      cairo_rectangle(cr_, std::floor(x0) - 1, std::floor(y0) - 1, std::ceil(x1) - std::floor(x0) + 2,
                      std::ceil(y1) - std::floor(y0) + 2);
      cairo_clip(cr_);
    }
    // Drawing from here on goes to an offscreen picture limited by the clip, and reaches the
    // target when PopLayer paints it.
    cairo_push_group(cr_);
    layer.grouped = true;
  }
  layers_.push_back(layer);
  // The transform is not part of a layer: it stays as it was.
  if (transform_usable_) {
    const cairo_matrix_t m = ToCairo(transform_);
    cairo_set_matrix(cr_, &m);
  }
}

// A pop without a push is reported but changes nothing. Otherwise the steps mirror PushLayer: end
// the group, mask it, paint it, then restore the state saved at the push.
void Canvas::PopLayer() {
  if (!cr_) return;
  if (layers_.empty()) {
    if (error_ == DrawResult::Ok) error_ = DrawResult::UnbalancedLayers;
    return;
  }
  const LayerState layer = layers_.back();
  layers_.pop_back();
  if (layer.grouped) {
    // cairo ties a source to the matrix in force when it is set, so the mask's matrix set below
    // moves the mask path and not the picture.
    cairo_pop_group_to_source(cr_);
    if (layer.mask) {
      const cairo_matrix_t m = ToCairo(layer.mask_matrix);
      cairo_set_matrix(cr_, &m);
      ApplyGeometryPath(*layer.mask, true);
      cairo_clip(cr_);
    }
    cairo_paint_with_alpha(cr_, layer.opacity);
  }
  cairo_restore(cr_);
  if (transform_usable_) {
    // The restore brought back the matrix from before the push. The canvas transform may have
    // changed inside the layer, so it is set again.
    const cairo_matrix_t m = ToCairo(transform_);
    cairo_set_matrix(cr_, &m);
  }
}

// Splits text into lines and measures them with the context's font and matrix. It must run inside
// a FontScope, and it leaves face and size set, which Shaped relies on to get the scaled font.
// Empty text gives one empty line, and "a\n\nb" gives three, so blank lines take up height.
Canvas::TextLayout Canvas::LayOut(std::string_view utf8, const TextFormat& format, double max_width) {
  TextLayout layout;
  cairo_set_font_face(cr_, format.font().face());
  cairo_set_font_size(cr_, format.size());
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  layout.ascent = fe.ascent;
  layout.line_height = fe.height;

  // Trailing spaces do not count, so they neither force a break nor shift aligned text. A line of
  // spaces alone measures 0.
  auto width_of = [&](const std::string& s) {
    size_t end = s.find_last_not_of(' ');
    if (end == std::string::npos) return 0.0;
    cairo_text_extents_t te;
    cairo_text_extents(cr_, s.substr(0, end + 1).c_str(), &te);
    return te.x_advance;
  };
  const std::string text = CleanText(utf8);
  const bool wrap = format.word_wrapping() == WordWrapping::Wrap;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    const std::string paragraph =
        text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!wrap) {
      layout.lines.push_back({paragraph, width_of(paragraph)});
    } else {
      // Greedy breaking after spaces, as DirectWrite wraps: a word that does not fit moves to the next line;
      // a single word wider than the box stays on its own line.
      std::string line;
      size_t i = 0;
      while (i < paragraph.size()) {
        size_t j = i;
        while (j < paragraph.size() && paragraph[j] != ' ') ++j;
        while (j < paragraph.size() && paragraph[j] == ' ') ++j;
        const std::string word = paragraph.substr(i, j - i);
        // With a limit of 50, if "aa bb" measures 45 and "aa bb cc" 70, then "aa bb " is stored
        // with width 45 and "cc" starts the next line. The empty test lets an overlong first word
        // through.
        if (!line.empty() && width_of(line + word) > max_width) {
          layout.lines.push_back({line, width_of(line)});
          line.clear();
        }
        line += word;
        i = j;
      }
      layout.lines.push_back({line, width_of(line)});
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return layout;
}

// Returns a reference into shaped_ that holds until a later call empties the map. The caller must
// hold a FontScope.
const Canvas::ShapedText& Canvas::Shaped(std::string_view utf8, const TextFormat& format, double max_width) {
  const bool wrap = format.word_wrapping() == WordWrapping::Wrap;
  const cairo_font_face_t* face = format.font().face();
  const double size = format.size();
  // The translation is left out of the key, so a label that only moves finds its kept shaping; a
  // change of scale or rotation shapes it anew.
  const float linear[4] = {transform_.m11, transform_.m12, transform_.m21, transform_.m22};
  shaped_key_.assign(reinterpret_cast<const char*>(&face), sizeof face);
  shaped_key_.append(reinterpret_cast<const char*>(&size), sizeof size);
  shaped_key_.append(reinterpret_cast<const char*>(linear), sizeof linear);
  // The width matters only when wrapping. Without wrapping, one entry serves a label in rectangles
  // of any width.
  if (wrap) shaped_key_.append(reinterpret_cast<const char*>(&max_width), sizeof max_width);
  shaped_key_.push_back(wrap ? 'w' : 'n');
  shaped_key_.append(utf8);
  if (auto found = shaped_.find(shaped_key_); found != shaped_.end()) return found->second;
  if (shaped_.size() >= 2048) shaped_.clear();  // labels come and go: start again rather than grow
  ShapedText shaped;
  shaped.layout = LayOut(utf8, format, max_width);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
  for (const Line& line : shaped.layout.lines) {
    // Added for each line even if it is empty or shaping fails, so that glyphs[i] stays matched to
    // lines[i] in DrawText.
    std::vector<Glyph>& out = shaped.glyphs.emplace_back();
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (!line.text.empty() && cairo_scaled_font_text_to_glyphs(
                                  font, 0, 0, line.text.data(), static_cast<int>(line.text.size()), &glyphs,
                                  &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
      for (int i = 0; i < count; ++i) {
        cairo_glyph_t one = {glyphs[i].index, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(font, &one, 1, &e);
        out.push_back({glyphs[i].index, e.x_advance, e.y_advance});
      }
    }
    // cairo allocated the array because glyphs was passed in as null; freeing null, for an empty
    // line, does nothing.
    cairo_glyph_free(glyphs);
  }
  return shaped_.emplace(shaped_key_, std::move(shaped)).first->second;
}

void Canvas::DrawText(std::string_view utf8, const TextFormat& format, RectF layout_rect, Color color) {
  if (!Drawable() || Refuse(layout_rect.IsFinite() && color.IsFinite() && std::isfinite(format.size()) &&
                            format.size() >= 0))
    return;
  if (format.size() == 0) return;  // nothing to see; cairo would take a zero size as an error
  const RectF r = layout_rect.Normalized();
  const FontScope fonts(cr_);  // the shaping of a text not kept yet included
  const ShapedText& shaped = Shaped(utf8, format, r.Width());
  const TextLayout& layout = shaped.layout;
  // Needed when the text was found in shaped_, since LayOut did not run and the context has
  // another font.
  cairo_set_font_face(cr_, format.font().face());
  cairo_set_font_size(cr_, format.size());
  // For three lines of height 20 in a rectangle 100 high, the block is 60: Far starts 60 above the
  // bottom and Center 20 below the top. Text taller than the rectangle runs over its edges, as
  // nothing clips it.
  const double block = layout.line_height * layout.lines.size();
  double top = r.top;
  if (format.paragraph_alignment() == ParagraphAlignment::Far)
    top = r.bottom - block;
  else if (format.paragraph_alignment() == ParagraphAlignment::Center)
    top = r.top + (r.Height() - block) / 2;
  SetSource(color);
  static thread_local std::vector<cairo_glyph_t> placed;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const Line& line = layout.lines[i];
    if (line.text.empty()) continue;
    double x = r.left;
    if (format.text_alignment() == TextAlignment::Trailing)
      x = r.right - line.width;
    else if (format.text_alignment() == TextAlignment::Center)
      x = r.left + (r.Width() - line.width) / 2;
    const double y = top + layout.line_height * i + layout.ascent;
    // Placed as cairo_show_text places them: from the current point (kept in device fixed point), one
    // advance after the other.
    cairo_move_to(cr_, x, y);
    double gx = x, gy = y;
    cairo_get_current_point(cr_, &gx, &gy);
    placed.clear();
    for (const Glyph& g : shaped.glyphs[i]) {
      placed.push_back({g.index, gx, gy});
      gx += g.advance_x;
      gy += g.advance_y;
    }
    cairo_show_glyphs(cr_, placed.data(), static_cast<int>(placed.size()));
  }
  // The path is not part of cairo's saved state, so the restore in FontScope would leave the last
  // current point behind.
  cairo_new_path(cr_);
}

SizeF Canvas::MeasureText(std::string_view utf8, const TextFormat& format, RectF layout_rect) {
  // A query, so bad input gives an empty size without recording an error. The negated comparison
  // also catches a NaN size.
  if (!cr_ || !layout_rect.IsFinite() || !(format.size() > 0) || !std::isfinite(format.size())) return {};
  const RectF r = layout_rect.Normalized();
  const FontScope fonts(cr_);
  const TextLayout layout = LayOut(utf8, format, r.Width());
  double w = 0;
  for (const Line& l : layout.lines) w = std::max(w, l.width);
  return {static_cast<float>(w), static_cast<float>(layout.line_height * layout.lines.size())};
}

// Content of an open layer drawn as a group is not in the picture until that layer is popped.
RgbaImage Canvas::Snapshot() {
  RgbaImage img;
  if (!surface_) return img;
  cairo_surface_flush(surface_);
  img.width = width_;
  img.height = height_;
  img.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
  const uint8_t* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = data + static_cast<size_t>(y) * stride;
    uint8_t* out = img.pixels.data() + static_cast<size_t>(y) * width_ * 4;
    for (int x = 0; x < width_; ++x, out += 4) {
      uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      const unsigned a = p >> 24;
      auto un = [a](unsigned v) {
        // Undoes the premultiplication with rounding, and the test for zero avoids dividing by it.
        // Low alpha loses precision: 200 at alpha 128 was stored as 100 and comes back as (25500 +
        // 64) / 128 = 199.
        return static_cast<uint8_t>(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a));
      };
      out[0] = un((p >> 16) & 0xFF);
      out[1] = un((p >> 8) & 0xFF);
      out[2] = un(p & 0xFF);
      out[3] = static_cast<uint8_t>(a);
    }
  }
  return img;
}

bool Canvas::CopyToSurface(const gauge::Surface& surface) {
  if (!surface_ || surface.format != gauge::PixelFormat::Argb32 || !surface.pixels ||
      surface.width != width_ || surface.height != height_ || surface.row_pitch < width_ * 4)
    return false;
  cairo_surface_flush(surface_);
  const uint8_t* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  // Goes row by row because the two pitches may differ; bytes past the picture's width in the
  // destination are left as they were. The pixels stay premultiplied.
  for (int y = 0; y < height_; ++y)
    std::memcpy(surface.pixels + static_cast<size_t>(y) * surface.row_pitch,
                data + static_cast<size_t>(y) * stride, static_cast<size_t>(width_) * 4);
  return true;
}

}  // namespace draw
