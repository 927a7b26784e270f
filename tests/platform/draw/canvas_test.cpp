#include "platform/draw/canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "golden.h"

namespace draw {
namespace {

using draw::testing::MatchesGolden;

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kCyan{0, 0.75f, 0.86f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGrey{0.4f, 0.4f, 0.4f, 1};
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Pixel {
  int r, g, b, a;
};
Pixel At(const RgbaImage& img, int x, int y) {
  const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
bool Lit(const RgbaImage& img, int x, int y) {
  const Pixel p = At(img, x, y);
  return p.r + p.g + p.b > 120;
}
// Any lit pixel within a small square: antialiased strokes land on neighbouring pixels.
bool LitNear(const RgbaImage& img, int x, int y, int d = 2) {
  for (int j = y - d; j <= y + d; ++j)
    for (int i = x - d; i <= x + d; ++i)
      if (Lit(img, i, j)) return true;
  return false;
}

// The box of every pixel brighter than the background.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box InkBox(const RgbaImage& img) {
  Box b;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (Lit(img, x, y)) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

PointF OnCircle(PointF c, float r, float degrees) {
  const double a = degrees * M_PI / 180.0;
  return {static_cast<float>(c.x + r * std::cos(a)), static_cast<float>(c.y - r * std::sin(a))};
}

// The sector mask the ECAM arcs are clipped with: from one angle clockwise (on screen) to the other.
PathGeometry Sector(PointF c, float r, float from, float to, bool large) {
  PathGeometry g;
  g.SetFillMode(FillMode::Winding);
  const PointF s = OnCircle(c, r, from), e = OnCircle(c, r, to);
  g.BeginFigure(s, FigureBegin::Filled);
  if (!large && std::fabs(from - to) < 180) {
    g.AddArc(e, {r, r}, 0, SweepDirection::Clockwise, ArcSize::Small);
    g.AddLine(s);
    g.AddLine(c);
    g.AddLine(e);
  } else {
    g.AddArc(e, {r, r}, 0, SweepDirection::Clockwise, large ? ArcSize::Large : ArcSize::Small);
  }
  g.EndFigure(FigureEnd::Closed);
  return g;
}

PathGeometry OpenArc(PointF c, float r, float from, float to, SweepDirection sweep, ArcSize size) {
  PathGeometry g;
  g.BeginFigure(OnCircle(c, r, from), FigureBegin::Hollow);
  g.AddArc(OnCircle(c, r, to), {r, r}, 0, sweep, size);
  g.EndFigure(FigureEnd::Open);
  return g;
}

TEST(CanvasArcs, SweepAndSizeAsDirect2DDrawsThem) {
  Canvas c(340, 340);
  c.BeginDraw();
  c.Clear(kBlack);
  // A ring clipped to the sector from 30 to -30 degrees (crossing 0) through a layer's mask.
  const PointF c1{90, 90};
  const PathGeometry mask = Sector(c1, 64, 30, -30, false);
  LayerParameters layer;
  layer.geometric_mask = &mask;
  c.PushLayer(layer);
  c.DrawEllipse(c1, 60, 60, kGreen, 3);
  c.PopLayer();
  // A dial's large sweep from 210 to -30 degrees clockwise, over the top.
  const PointF c2{250, 90};
  c.DrawGeometry(OpenArc(c2, 60, 210, -30, SweepDirection::Clockwise, ArcSize::Large), kWhite, 3);
  // Small sweeps between the same two points: clockwise and counter-clockwise take opposite sides.
  const PointF c3{90, 250};
  c.DrawGeometry(OpenArc(c3, 60, 90, 0, SweepDirection::Clockwise, ArcSize::Small), kCyan, 3);
  const PointF c4{250, 250};
  c.DrawGeometry(OpenArc(c4, 60, 90, 0, SweepDirection::CounterClockwise, ArcSize::Large), kWhite, 3);
  ASSERT_EQ(c.EndDraw(), DrawResult::Ok);
  const RgbaImage img = c.Snapshot();

  auto on = [&](PointF centre, float deg) {
    const PointF p = OnCircle(centre, 60, deg);
    return LitNear(img, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), 1);
  };
  EXPECT_TRUE(on(c1, 0));
  EXPECT_TRUE(on(c1, 20));
  EXPECT_TRUE(on(c1, -20));
  EXPECT_FALSE(on(c1, 45));
  EXPECT_FALSE(on(c1, 180));
  EXPECT_FALSE(on(c1, -90));

  EXPECT_TRUE(on(c2, 90));
  EXPECT_TRUE(on(c2, 200));
  EXPECT_TRUE(on(c2, -20));
  EXPECT_FALSE(on(c2, 270));

  EXPECT_TRUE(on(c3, 45));
  EXPECT_FALSE(on(c3, 225));

  // Counter-clockwise and large from 90 to 0: the three quarters through 180 and 270.
  EXPECT_TRUE(on(c4, 180));
  EXPECT_TRUE(on(c4, 270));
  EXPECT_FALSE(on(c4, 45));

  EXPECT_TRUE(MatchesGolden(img, "arcs.png"));
}

TEST(CanvasArcs, RadiiTooSmallAreScaledUpAndZeroRadiusIsALine) {
  PathGeometry g;
  g.BeginFigure({10, 50}, FigureBegin::Hollow);
  g.AddArc({90, 50}, {5, 5}, 0, SweepDirection::Clockwise, ArcSize::Small);  // half circle of radius 40
  g.EndFigure(FigureEnd::Open);
  const RectF b = g.ControlBounds();
  EXPECT_NEAR(b.top, 10, 0.01);  // the half circle of radius 40 peaks at y 10
  EXPECT_NEAR(b.bottom, 50, 0.01);

  Canvas c(100, 100);
  c.BeginDraw();
  c.Clear(kBlack);
  c.DrawGeometry(g, kWhite, 2);
  PathGeometry line;
  line.BeginFigure({10, 90}, FigureBegin::Hollow);
  line.AddArc({90, 90}, {0, 30}, 0, SweepDirection::Clockwise, ArcSize::Small);
  line.EndFigure(FigureEnd::Open);
  c.DrawGeometry(line, kWhite, 2);
  ASSERT_EQ(c.EndDraw(), DrawResult::Ok);
  const RgbaImage img = c.Snapshot();
  EXPECT_TRUE(LitNear(img, 50, 10, 1));  // clockwise from left to right on screen runs over the top
  EXPECT_FALSE(LitNear(img, 50, 60, 2));
  EXPECT_TRUE(LitNear(img, 50, 90, 1));
}

struct AlignCase {
  TextAlignment text;
  ParagraphAlignment paragraph;
};

// The ink of one text in a 160 x 60 box at (40, 30), drawn on its own canvas.
Box DrawAligned(TextAlignment ta, ParagraphAlignment pa, RectF rect, float* line_height = nullptr) {
  Canvas c(240, 120);
  TextFormat f("DejaVu Sans", 16);
  f.SetTextAlignment(ta);
  f.SetParagraphAlignment(pa);
  c.BeginDraw();
  c.Clear(kBlack);
  c.DrawText("HEXA", f, rect, kWhite);
  EXPECT_EQ(c.EndDraw(), DrawResult::Ok);
  if (line_height) *line_height = c.MeasureText("HEXA", f, rect).height;
  return InkBox(c.Snapshot());
}

TEST(CanvasText, AlignmentPlacesTheTextInItsLayoutRectangle) {
  const RectF rect{40, 30, 200, 90};
  float line = 0;
  DrawAligned(TextAlignment::Leading, ParagraphAlignment::Near, rect, &line);
  ASSERT_GT(line, 14);
  ASSERT_LT(line, 24);
  for (TextAlignment ta : {TextAlignment::Leading, TextAlignment::Center, TextAlignment::Trailing}) {
    for (ParagraphAlignment pa :
         {ParagraphAlignment::Near, ParagraphAlignment::Center, ParagraphAlignment::Far}) {
      SCOPED_TRACE(::testing::Message() << "text " << int(ta) << " paragraph " << int(pa));
      const Box b = DrawAligned(ta, pa, rect);
      ASSERT_GE(b.right, 0);
      if (ta == TextAlignment::Leading) {
        EXPECT_NEAR(b.left, rect.left, 3);
      } else if (ta == TextAlignment::Trailing) {
        EXPECT_NEAR(b.right, rect.right, 3);
      } else {
        EXPECT_NEAR((b.left + b.right) / 2.0, (rect.left + rect.right) / 2, 2);
      }
      // Capitals sit between the line's top and its baseline.
      if (pa == ParagraphAlignment::Near) {
        EXPECT_GE(b.top, rect.top);
        EXPECT_LE(b.bottom, rect.top + line);
      }
      if (pa == ParagraphAlignment::Far) {
        EXPECT_LE(b.bottom, rect.bottom);
        EXPECT_GE(b.top, rect.bottom - line);
      }
      if (pa == ParagraphAlignment::Center) {
        EXPECT_GE(b.top, (rect.top + rect.bottom - line) / 2);
        EXPECT_LE(b.bottom, (rect.top + rect.bottom + line) / 2);
      }
    }
  }
}

TEST(CanvasText, ReversedCornersGiveTheSamePlace) {
  // (0, 0)-(2x, 2y) and (2x, 2y)-(0, 0) both centre a centred text on (x, y).
  const Box a = DrawAligned(TextAlignment::Center, ParagraphAlignment::Center, {0, 0, 240, 120});
  const Box b = DrawAligned(TextAlignment::Center, ParagraphAlignment::Center, {240, 120, 0, 0});
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.bottom, b.bottom);
  EXPECT_NEAR((a.left + a.right) / 2.0, 120, 2);
  EXPECT_NEAR((a.top + a.bottom) / 2.0, 60, 4);
}

TEST(CanvasText, WrapsAtSpacesToTheBoxWidthUnlessTold) {
  Canvas c(200, 100);
  TextFormat wrap("DejaVu Sans", 12);
  TextFormat nowrap("DejaVu Sans", 12);
  nowrap.SetWordWrapping(WordWrapping::NoWrap);
  const RectF narrow{0, 0, 40, 100};
  const SizeF one = c.MeasureText("ENG", wrap, narrow);
  const SizeF wrapped = c.MeasureText("ENG 1 FIRE", wrap, narrow);
  const SizeF kept = c.MeasureText("ENG 1 FIRE", nowrap, narrow);
  EXPECT_NEAR(wrapped.height, 2 * one.height, 0.01);  // "ENG 1" fits 40 units, "FIRE" goes below
  EXPECT_LE(wrapped.width, 40);
  EXPECT_NEAR(kept.height, one.height, 0.01);
  EXPECT_GT(kept.width, 40);
  // NUL fill characters take no room; a line break starts a line.
  EXPECT_NEAR(c.MeasureText(std::string("5!2\0\0", 5), nowrap, narrow).width,
              c.MeasureText("5!2", nowrap, narrow).width, 0.01);
  EXPECT_NEAR(c.MeasureText("A\nB", nowrap, narrow).height, 2 * one.height, 0.01);
}

// The references to the scaled font of this face and size, untransformed, that other contexts hold: all but
// the probe's own and the font map's, which keeps its most recently used font.
int ScaledFontHolders(const TextFormat& format) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, format.font().face());
  cairo_set_font_size(cr, format.size());
  const int holders = static_cast<int>(cairo_scaled_font_get_reference_count(cairo_get_scaled_font(cr))) - 2;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return holders;
}

// cairo 1.16 aborts when a scaled font's last reference goes in one thread while another thread draws with
// it: a canvas may hold a scaled font only inside its text calls, which take the process's font lock, never
// into a later transform, layer or end, which do not.
TEST(CanvasText, ACanvasHoldsNoScaledFontBetweenItsTextCalls) {
  const TextFormat format("DejaVu Sans", 13.5f);
  PathGeometry mask;
  mask.BeginFigure({0, 0});
  mask.AddLine({100, 0});
  mask.AddLine({100, 50});
  mask.EndFigure(FigureEnd::Closed);
  for (float opacity : {0.0f, 1.0f, 0.5f}) {  // 0: no layer
    SCOPED_TRACE(::testing::Message() << "layer opacity " << opacity);
    Canvas c(120, 60);
    c.BeginDraw();
    if (opacity > 0) c.PushLayer({&mask, Matrix::Identity(), opacity});
    c.DrawText("ENG 1 FIRE", format, {0, 0, 120, 60}, kRed);
    EXPECT_EQ(ScaledFontHolders(format), 0);
    c.MeasureText("SAT -56", format, {0, 0, 120, 60});
    EXPECT_EQ(ScaledFontHolders(format), 0);
    if (opacity > 0) c.PopLayer();
    EXPECT_EQ(c.EndDraw(), DrawResult::Ok);
    EXPECT_TRUE(LitNear(c.Snapshot(), 10, 8, 6));
  }
}

TEST(CanvasText, GoldenSheetOfAlignments) {
  Canvas c(340, 340);
  c.BeginDraw();
  c.Clear(kBlack);
  const TextAlignment tas[] = {TextAlignment::Leading, TextAlignment::Center, TextAlignment::Trailing};
  const ParagraphAlignment pas[] = {ParagraphAlignment::Near, ParagraphAlignment::Center,
                                    ParagraphAlignment::Far};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const RectF r{10.0f + 110 * i, 10.0f + 80 * j, 110.0f + 110 * i, 80.0f + 80 * j};
      c.DrawRectangle(r, kGrey, 1);
      TextFormat f(j == 1 ? "ECAMa" : "TessaroDisp", 14);
      f.SetTextAlignment(tas[i]);
      f.SetParagraphAlignment(pas[j]);
      c.DrawText("N1 85.2", f, r, kGreen);
    }
  }
  TextFormat big("DejaVu Sans", 24);
  big.SetTextAlignment(TextAlignment::Center);
  big.SetParagraphAlignment(ParagraphAlignment::Center);
  c.DrawText("FLX 44\xC2\xB0", big, {340, 600, 0, 0}, kCyan);  // reversed corners: centred on (170, 300)
  ASSERT_EQ(c.EndDraw(), DrawResult::Ok);
  EXPECT_TRUE(MatchesGolden(c.Snapshot(), "text.png"));
}

TEST(CanvasLayers, MaskAndOpacity) {
  Canvas c(200, 100);
  PathGeometry circle;
  circle.SetFillMode(FillMode::Winding);
  circle.BeginFigure({90, 50}, FigureBegin::Filled);
  circle.AddArc({10, 50}, {40, 40}, 0, SweepDirection::Clockwise, ArcSize::Large);
  circle.AddArc({90, 50}, {40, 40}, 0, SweepDirection::Clockwise, ArcSize::Large);
  circle.EndFigure(FigureEnd::Closed);
  c.BeginDraw();
  c.Clear(kBlack);
  c.FillRectangle({0, 0, 200, 100}, kRed);
  // Left: a half-transparent layer masked by the circle; right: the same mask, opaque, moved by the mask
  // transform.
  LayerParameters half;
  half.geometric_mask = &circle;
  half.opacity = 0.5f;
  c.PushLayer(half);
  c.FillRectangle({0, 0, 100, 100}, kBlue);
  c.PopLayer();
  LayerParameters opaque;
  opaque.geometric_mask = &circle;
  opaque.mask_transform = Matrix::Translation(100, 0);
  c.PushLayer(opaque);
  c.FillRectangle({100, 0, 200, 100}, kBlue);
  c.PopLayer();
  ASSERT_EQ(c.EndDraw(), DrawResult::Ok);
  const RgbaImage img = c.Snapshot();
  const Pixel mixed = At(img, 50, 50);
  EXPECT_NEAR(mixed.r, 128, 2);
  EXPECT_NEAR(mixed.b, 128, 2);
  const Pixel outside = At(img, 3, 3);
  EXPECT_EQ(outside.r, 255);
  EXPECT_EQ(outside.b, 0);
  const Pixel clipped = At(img, 150, 50);
  EXPECT_EQ(clipped.b, 255);
  EXPECT_EQ(clipped.r, 0);
  EXPECT_EQ(At(img, 103, 3).r, 255);
  EXPECT_TRUE(MatchesGolden(img, "layers.png"));
}

// A layer picture of straight ARGB pixels lands as the same pixels drawn as an RGBA image would, again and
// again (the kept image is refilled), and of another size too.
TEST(CanvasImages, ArgbPixelsAsTheSameRgbaImage) {
  const uint32_t argb[6] = {0xFF00FF00, 0x00FFFFFF, 0x80FF0000, 0xFFFFFF00, 0x40FFFFFF, 0xFF0000FF};
  RgbaImage rgba{3, 2, {}};
  for (uint32_t p : argb)
    for (int shift : {16, 8, 0, 24}) rgba.pixels.push_back(static_cast<uint8_t>(p >> shift));
  Canvas a(8, 8), b(8, 8);
  for (Canvas* c : {&a, &b}) {
    c->BeginDraw();
    c->Clear({0, 0, 0.5f, 1});
  }
  a.DrawImage(rgba, {2, 3, 5, 5});
  a.DrawImage(rgba, {4, 5, 7, 7});
  b.DrawArgbPixels(argb, 3, 2, 2, 3);
  b.DrawArgbPixels(argb, 3, 2, 4, 5);
  const uint32_t wide[8] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                            0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  RgbaImage white{8, 1, std::vector<uint8_t>(32, 255)};
  a.DrawImage(white, {0, 0, 8, 1});
  b.DrawArgbPixels(wide, 8, 1, 0, 0);
  EXPECT_EQ(a.EndDraw(), DrawResult::Ok);
  EXPECT_EQ(b.EndDraw(), DrawResult::Ok);
  EXPECT_EQ(a.Snapshot().pixels, b.Snapshot().pixels);
}

// A canvas keeps the images it converted and the texts it shaped from frame to frame: a changed image, or the
// same text in another size, width or turn, draws as a canvas that never saw the first draws it.
TEST(CanvasKept, ImagesAndTextsFollowEveryChange) {
  struct Frame {
    float size, turn, width;
    uint8_t red;
  };
  const Frame kFrames[] = {{16, 0, 200, 255}, {16, 0, 200, 40}, {22, 0, 200, 40},
                           {16, 30, 200, 40}, {16, 0, 60, 255}, {16, 0, 200, 255}};
  RgbaImage image{4, 4, std::vector<uint8_t>(64, 255)};
  Canvas kept(240, 160);
  for (const Frame& f : kFrames) {
    SCOPED_TRACE(::testing::Message() << f.size << " " << f.turn << " " << f.width << " " << int(f.red));
    for (size_t i = 1; i < image.pixels.size(); i += 4)
      image.pixels[i] = f.red;  // the same image, other pixels
    auto draw = [&](Canvas* c, const RgbaImage& img) {
      TextFormat format("DejaVu Sans", f.size);
      format.SetWordWrapping(WordWrapping::Wrap);
      c->BeginDraw();
      c->Clear(kBlack);
      c->DrawImage(img, {4, 4, 20, 20});
      c->SetTransform(Matrix::Rotation(f.turn, {120, 80}));
      c->DrawText("HEXA 123 WRAPPED", format, {30, 40, 30 + f.width, 150}, kWhite);
      EXPECT_EQ(c->EndDraw(), DrawResult::Ok);
      return c->Snapshot().pixels;
    };
    Canvas fresh(240, 160);
    const RgbaImage copy = image;
    EXPECT_EQ(draw(&kept, image), draw(&fresh, copy));
  }
}

TEST(CanvasTransforms, ComposeFirstThenSecond) {
  const Matrix m = Matrix::Translation(10, 0) * Matrix::Rotation(90);
  const PointF p = m.TransformPoint({1, 0});
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 11, 1e-5);  // translated first, then turned clockwise on screen
  const PointF q = (Matrix::Rotation(90) * Matrix::Translation(10, 0)).TransformPoint({1, 0});
  EXPECT_NEAR(q.x, 10, 1e-5);
  EXPECT_NEAR(q.y, 1, 1e-5);
  const PointF s = Matrix::Scale(2, 3, {10, 10}).TransformPoint({11, 11});
  EXPECT_NEAR(s.x, 12, 1e-5);
  EXPECT_NEAR(s.y, 13, 1e-5);
}

TEST(CanvasTransforms, ShapesAndStrokesFollowTheTransform) {
  Canvas c(340, 340);
  c.BeginDraw();
  c.Clear(kBlack);
  c.SetTransform(Matrix::Rotation(45, {85, 85}));
  c.DrawRectangle({45, 45, 125, 125}, kWhite, 2);
  c.SetTransform(Matrix::Scale(2, 1) * Matrix::Translation(170, 0));
  c.DrawEllipse({40, 85}, 30, 30, kGreen, 2);  // a 60 x 30 ellipse at (250, 85), pen 4 wide across
  c.SetTransform(Matrix::Identity());
  c.DrawLine({20, 250}, {320, 250}, kCyan, 1);
  c.SetTransform(Matrix::Translation(0, 40));
  TextFormat f("DejaVu Sans", 20);
  c.DrawText("ROT", f, {20, 200, 320, 300}, kWhite);
  ASSERT_EQ(c.EndDraw(), DrawResult::Ok);
  const RgbaImage img = c.Snapshot();
  // The turned square has its corners on the axes through its centre.
  EXPECT_TRUE(LitNear(img, 85, static_cast<int>(85 - 40 * std::sqrt(2.0)), 2));
  EXPECT_FALSE(LitNear(img, 45, 45, 2));
  EXPECT_TRUE(LitNear(img, 250 + 60, 85, 2));
  EXPECT_TRUE(LitNear(img, 250, 85 - 30, 2));
  EXPECT_FALSE(LitNear(img, 250, 85 - 40, 2));
  EXPECT_TRUE(MatchesGolden(img, "transforms.png"));
}

TEST(CanvasFaults, NonFiniteInputIsRefusedAndTheFrameGoesOn) {
  Canvas c(100, 100);
  c.BeginDraw();
  c.Clear(kBlack);
  c.DrawLine({kNaN, 0}, {50, 50}, kWhite, 2);
  c.DrawEllipse({50, 50}, std::numeric_limits<float>::infinity(), 10, kWhite, 1);
  c.SetTransform({kNaN, 0, 0, 1, 0, 0});
  c.FillRectangle({0, 0, 100, 100}, kWhite);  // nothing while the transform is unusable
  PathGeometry bad;
  bad.BeginFigure({0, 0});
  bad.AddLine({kNaN, 3});
  bad.EndFigure(FigureEnd::Closed);
  EXPECT_FALSE(bad.IsValid());
  c.SetTransform(Matrix::Identity());
  c.FillGeometry(bad, kWhite);
  TextFormat f("DejaVu Sans", kNaN);
  c.DrawText("X", f, {0, 0, 100, 100}, kWhite);
  c.DrawText("bad \xFF\xFE utf-8", TextFormat("DejaVu Sans", 10), {0, 0, 100, 20}, kWhite);
  c.DrawText("zero", TextFormat("DejaVu Sans", 0), {0, 0, 100, 20}, kWhite);  // no error, nothing shown
  EXPECT_EQ(c.MeasureText("zero", TextFormat("DejaVu Sans", 0), {0, 0, 100, 20}).width, 0);
  c.FillRectangle({10, 60, 30, 80}, kGreen);  // still drawn
  EXPECT_EQ(c.EndDraw(), DrawResult::InvalidArgument);
  const RgbaImage img = c.Snapshot();
  EXPECT_EQ(At(img, 20, 70).g, 255);
  EXPECT_EQ(At(img, 80, 90).g, 0);
  EXPECT_EQ(At(img, 80, 90).r, 0);

  // The next frame starts clean.
  c.BeginDraw();
  c.FillRectangle({0, 0, 10, 10}, kRed);
  EXPECT_EQ(c.EndDraw(), DrawResult::Ok);
  EXPECT_EQ(At(c.Snapshot(), 5, 5).r, 255);
}

TEST(CanvasFaults, SingularTransformDrawsNothingWithoutError) {
  Canvas c(50, 50);
  c.BeginDraw();
  c.Clear(kBlack);
  c.SetTransform(Matrix::Scale(0, 1));
  c.FillRectangle({0, 0, 50, 50}, kWhite);
  c.SetTransform(Matrix::Identity());
  c.PushLayer({});
  c.PushLayer({});
  c.PopLayer();
  EXPECT_EQ(c.EndDraw(), DrawResult::UnbalancedLayers);
  EXPECT_EQ(At(c.Snapshot(), 25, 25).r, 0);
}

TEST(CanvasSurface, DrawsIntoA32BitSurfaceAndRefusesOthers) {
  std::vector<uint8_t> pixels(64 * 40 * 4 + 64 * 4);
  gauge::Surface s;
  s.width = 60;
  s.height = 40;
  s.row_pitch = 64 * 4;
  s.format = gauge::PixelFormat::Argb32;
  s.pixels = pixels.data();
  Canvas c(s);
  ASSERT_TRUE(c.IsValid());
  c.BeginDraw();
  c.Clear({0, 0, 0, 1});
  c.FillRectangle({10, 10, 20, 20}, {1, 0.5f, 0, 1});
  c.EndDraw();
  const RgbaImage img = SurfaceToRgba(s);
  EXPECT_EQ(At(img, 15, 15).r, 255);
  EXPECT_NEAR(At(img, 15, 15).g, 128, 1);
  EXPECT_EQ(At(img, 5, 5).r, 0);

  Canvas own(60, 40);
  own.BeginDraw();
  own.Clear({0, 0, 1, 1});
  own.EndDraw();
  EXPECT_TRUE(own.CopyToSurface(s));
  EXPECT_EQ(At(SurfaceToRgba(s), 15, 15).b, 255);

  gauge::Surface rgb555 = s;
  rgb555.format = gauge::PixelFormat::Rgb555;
  Canvas refused(rgb555);
  EXPECT_FALSE(refused.IsValid());
  refused.BeginDraw();
  refused.FillRectangle({0, 0, 10, 10}, kWhite);
  EXPECT_EQ(refused.EndDraw(), DrawResult::NoTarget);
  EXPECT_FALSE(own.CopyToSurface(rgb555));
}

TEST(FontLookup, FamiliesByNameFallBackToDejaVu) {
  const auto ecam = FontFace::Find("ECAMa");
  EXPECT_FALSE(ecam->is_requested_family());
  EXPECT_EQ(ecam->family(), kFallbackFamily);
  const auto dejavu = FontFace::Find("dejavu sans");
  EXPECT_TRUE(dejavu->is_requested_family());
  EXPECT_EQ(FontFace::Find("ECAMa").get(), ecam.get());  // one face per family
  TextFormat f("TessaroDisp", 12);
  EXPECT_FALSE(f.FamilyFound());
  EXPECT_EQ(f.family(), "TessaroDisp");
}

}  // namespace
}  // namespace draw
