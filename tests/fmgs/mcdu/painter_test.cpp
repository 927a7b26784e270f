// The painter on a fixed page: every colour, both fonts, the symbol glyphs, probed pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "fmgs/mcdu/stroke_font.h"
#include "platform/draw/png_image.h"
#include "tests/fmgs/mcdu/mcdu_fixture.h"

namespace {

using mcdu_test::McduTest;

struct Item {
  int column, row, colour;
  bool small;
  const char* text;
};

// A page that shows a fixed list of items (and nothing else: no scratchpad line).
class FixedPage : public CMCDUPage {
 public:
  FixedPage(cMCDU_Device* device, std::vector<Item> list) : CMCDUPage(device), list_(std::move(list)) {}
  void Update() override {}
  void Activate(int) override { Draw(); }
  void Draw() override {
    int i = 0;
    for (const Item& it : list_) {
      if (it.row == kMcduEndRow) {
        items[i++].row = kMcduEndRow;
        continue;
      }
      SetTextItem(it.column, i++, it.row, it.colour, it.small, it.text);
    }
    items[i].row = kMcduEndRow;
  }
  void AirportKey(int) override {}

 private:
  std::vector<Item> list_;
};

struct Rgb5 {
  int r, g, b;
  bool operator==(const Rgb5& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator<(const Rgb5& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

class Picture {
 public:
  Picture(int width, int height, uint16_t fill = 0x1234) : width_(width), height_(height) {
    pixels_.assign(static_cast<size_t>(width) * height, fill);
    instance_.width = width;
    instance_.height = height;
    instance_.rowPitch = width * 2;
    instance_.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
  }
  GaugeInstance* instance() { return &instance_; }
  uint16_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  Rgb5 Colour(int x, int y) const {
    const uint16_t p = At(x, y);
    return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
  }
  // Pixels of a region that are not black, by colour.
  std::map<Rgb5, int> Lit(int x0, int y0, int x1, int y1) const {
    std::map<Rgb5, int> lit;
    for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width_, x1); ++x)
        if ((At(x, y) & 0x7FFF) != 0) ++lit[Colour(x, y)];
    return lit;
  }
  int LitCount(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (auto& [c, count] : Lit(x0, y0, x1, y1)) n += count;
    return n;
  }
  bool operator==(const Picture& o) const { return pixels_ == o.pixels_; }
  void Fill(uint16_t value) { std::fill(pixels_.begin(), pixels_.end(), value); }
  void CopyPixels(const Picture& o) { std::copy(o.pixels_.begin(), o.pixels_.end(), pixels_.begin()); }
  void WritePng(const std::string& name) const {
    gauge::Surface s{width_,
                     height_,
                     width_ * 2,
                     gauge::PixelFormat::Rgb555,
                     reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(pixels_.data())),
                     nullptr};
    const auto dir = std::filesystem::path(TEST_SOURCE_DIR).parent_path().parent_path().parent_path() /
                     "build-mcdu" / "test-out";
    std::filesystem::create_directories(dir);
    draw::WritePng((dir / name).string(), draw::SurfaceToRgba(s));
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint16_t> pixels_;
  GaugeInstance instance_;
};

// Layout in pixels of the main instance.
struct Grid {
  double w, h;
  double X(int column) const { return column / 24.0 * kMainLayout.xScale * w + kMainLayout.xOffset * w; }
  double Baseline(int row) const {
    return (kMcduRowBaseline[row] + 0.05) * kMainLayout.yScale * h + kMainLayout.yOffset * h;
  }
  double Glyph(bool small) const {
    return (small ? kSmallGlyphSize : kLargeGlyphSize) * kMainLayout.yScale * h;
  }
  double ColumnWidth() const { return kMainLayout.xScale * w / 24.0; }
};

Rgb5 Expected(int r, int g, int b) { return {r >> 3, g >> 3, b >> 3}; }

class PainterTest : public McduTest {
 protected:
  PainterTest() { Set("DC_ESS_Avail", 1.0); }

  void Show(std::vector<Item> list, double brightness = 100.0) {
    device_ = MakeDevice({});
    device_->InstallPage(kPageAircraftData, new FixedPage(device_.get(), std::move(list)));
    cMcduPageWork work(device_.get());
    device_->brightness = brightness;
    device_->Page(kPageAircraftData)->Activate(0);
  }
  void Paint(Picture& picture, const McduLayout& layout = kMainLayout) {
    PaintMcduScreen(picture.instance(), &painter_, device_.get(), layout.xOffset, layout.yOffset,
                    layout.xScale, layout.yScale);
  }
  // The pixels of one item's cell: from its pen to the next column's pen, from the glyph top to the baseline.
  std::map<Rgb5, int> CellLit(const Picture& p, int column, int row, int columns = 1, bool small = false) {
    Grid g{double(p.width()), double(p.height())};
    const double base = g.Baseline(row);
    return p.Lit(int(g.X(column)), int(base - g.Glyph(small)) - 1,
                 int(g.X(column) + columns * g.ColumnWidth()) + 1, int(base) + 2);
  }

  cMCDUPainter painter_;
  std::unique_ptr<cMCDU_Device> device_;
};

TEST_F(PainterTest, EveryColourIsPaintedInItsPaletteValue) {
  const int palette[9][3] = {{255, 191, 0}, {0, 0, 0},     {0, 247, 235},   {169, 169, 169}, {22, 207, 2},
                             {139, 0, 139}, {253, 14, 53}, {255, 255, 255}, {255, 216, 0}};
  std::vector<Item> list;
  for (int k = 0; k < 9; ++k) list.push_back({2 * k, 2, k, false, "H"});
  Show(list);
  Picture picture(800, 748);
  Paint(picture);
  picture.WritePng("colours.png");
  for (int k = 0; k < 9; ++k) {
    const auto lit = CellLit(picture, 2 * k, 2);
    if (k == 1) {
      EXPECT_TRUE(lit.empty()) << "black text on black";
      continue;
    }
    ASSERT_FALSE(lit.empty()) << "colour " << k;
    // The fully covered pixels carry the palette colour itself; the most frequent colour of the cell is it.
    auto most =
        std::max_element(lit.begin(), lit.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(most->first, Expected(palette[k][0], palette[k][1], palette[k][2])) << "colour " << k;
  }
}

TEST_F(PainterTest, BrightnessScalesEveryChannelAndTruncates) {
  Show({{0, 2, kMcduAmber, false, "H"}}, 75.0);
  Picture picture(800, 748);
  Paint(picture);
  const auto lit = CellLit(picture, 0, 2);
  ASSERT_FALSE(lit.empty());
  auto most = std::max_element(lit.begin(), lit.end(), [](auto& a, auto& b) { return a.second < b.second; });
  EXPECT_EQ(most->first, Expected(191, 143, 0));  // 0.75 of (255, 191, 0), truncated

  Show({{0, 2, kMcduWhite, false, "H"}}, 0.0);
  Picture dark(800, 748);
  Paint(dark);
  EXPECT_TRUE(CellLit(dark, 0, 2).empty());
}

TEST_F(PainterTest, UnpoweredScreenIsBlackAndTheAreaOutsideIsUntouched) {
  Show({{0, 0, kMcduWhite, false, "MCDU MENU"}, {0, 13, kMcduAmber, false, "BAD FORMAT"}});
  for (double power : {0.99, 0.0, 2.0}) {
    Set("DC_ESS_Avail", power);
    Picture picture(200, 187);
    Paint(picture);
    Grid g{200, 187};
    EXPECT_EQ(picture.LitCount(int(g.X(0)) + 1, 5, int(g.X(24)) - 1, 186), 0) << power;
    EXPECT_EQ(picture.At(100, 100), 0x8000) << "black, with the RGB555 marker bit";
    EXPECT_EQ(picture.At(5, 100), 0x1234) << "left of the screen area";
  }
}

TEST_F(PainterTest, ItemListEndsAtTheFirstRowOutsideTheScreen) {
  Show({{0, 2, kMcduWhite, false, "A"}, {0, kMcduEndRow, 0, false, ""}, {0, 4, kMcduRed, false, "B"}});
  Picture picture(200, 187);
  Paint(picture);
  EXPECT_FALSE(CellLit(picture, 0, 2).empty());
  EXPECT_TRUE(CellLit(picture, 0, 4).empty()) << "the item behind the end marker is drawn";
}

TEST_F(PainterTest, CharactersWithoutAGlyphAdvanceThePen) {
  Show({{0, 2, kMcduWhite, false,
         "A\xB0"
         "B"}});
  Picture latin1(200, 187);
  Paint(latin1);
  Show({{0, 2, kMcduWhite, false, "A B"}});
  Picture spaced(200, 187);
  Paint(spaced);
  EXPECT_TRUE(latin1 == spaced);
  EXPECT_TRUE(CellLit(spaced, 1, 2).empty());
  EXPECT_FALSE(CellLit(spaced, 2, 2).empty());
}

TEST_F(PainterTest, SmallFontIsSmallerOnTheSameBaseline) {
  Show({{0, 2, kMcduWhite, false, "H"}, {4, 2, kMcduWhite, true, "H"}});
  Picture picture(800, 748);
  Paint(picture);
  auto height = [&](int column) {
    Grid g{800, 748};
    int top = 748, bottom = -1;
    for (int y = int(kMainLayout.yOffset * 748) + 1; y < 740; ++y)
      for (int x = int(g.X(column)); x < int(g.X(column + 1)); ++x)
        if ((picture.At(x, y) & 0x7FFF) != 0) top = std::min(top, y), bottom = std::max(bottom, y);
    return std::pair<int, int>(top, bottom);
  };
  const auto [largeTop, largeBottom] = height(0);
  const auto [smallTop, smallBottom] = height(4);
  EXPECT_NEAR(largeBottom, smallBottom, 1) << largeTop << " " << smallTop;
  const double ratio = double(smallBottom - smallTop) / (largeBottom - largeTop);
  EXPECT_NEAR(ratio, kSmallGlyphSize / kLargeGlyphSize, 0.08);
}

TEST_F(PainterTest, CharactersKeepToTheColumnGrid) {
  // Twelve characters of one item end where an item in column 12 begins, a little to its right.
  Show({{0, 2, kMcduWhite, false, "IIIIIIIIIIII"}, {12, 4, kMcduWhite, false, "I"}});
  Picture picture(800, 748);
  Paint(picture);
  Grid g{800, 748};
  // The left edges of the stems along the middle of a row.
  auto stems = [&](int row) {
    const int y = int(g.Baseline(row) - g.Glyph(false) / 2);
    std::vector<int> starts;
    bool inside = false;
    for (int x = 0; x < 800; ++x) {
      const bool lit = (picture.At(x, y) & 0x7FFF) != 0 && picture.Colour(x, y).r > 20;
      if (lit && !inside) starts.push_back(x);
      inside = lit;
    }
    return starts;
  };
  const std::vector<int> row2 = stems(2);
  const std::vector<int> row4 = stems(4);
  ASSERT_EQ(row2.size(), 12u);
  ASSERT_EQ(row4.size(), 1u);
  // Each character advances by one column: the twelfth stem lies 11 columns after the first, and the item
  // of column 12 starts where a thirteenth would.
  const double column = g.ColumnWidth();
  EXPECT_NEAR(row2[11] - row2[0], 11 * column, 1.5);
  EXPECT_NEAR(row4[0] - row2[0], 12 * column, 1.5);
}

// A full line of 24 characters stays on the screen on both layouts (the 2-D screen is narrower than its
// glyphs are wide), and every character starts at its own column, so that one item never runs into the next.
TEST_F(PainterTest, TwentyFourColumnsFitTheScreenOnBothLayouts) {
  for (const McduLayout* layout : {&kMainLayout, &k2DLayout}) {
    SCOPED_TRACE(layout == &kMainLayout ? "main" : "2-D");
    Show({{0, 2, kMcduWhite, false, "WWWWWWWWWWWWWWWWWWWWWWWW"},
          {0, 4, kMcduWhite, false, "IIIIIIIIIIIIIIIIIIIIIIII"},
          {0, 6, kMcduWhite, false, "\\\\\\\\\\\\\\\\\\\\\\\\"},
          {0, 8, kMcduWhite, false, "<INDEX"},
          {21, 8, kMcduWhite, false, "2/2"},
          {14, 10, kMcduWhite, false, "WAYPOINTS>"}});
    const int w = 800, h = 748;
    Picture picture(w, h);
    Paint(picture, *layout);
    const double left = layout->xOffset * w;
    const double column = layout->xScale * w / 24.0;
    const double right = left + 24 * column;
    // Outside the screen the surface keeps its fill.
    int outside = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < int(left); ++x) outside += picture.At(x, y) != 0x1234;
      for (int x = int(right) + 1; x < w; ++x) outside += picture.At(x, y) != 0x1234;
    }
    EXPECT_EQ(outside, 0);
    // The stems of the I line: the 24th lies 23 columns after the first.
    const double baseline = (kMcduRowBaseline[4] + 0.05) * layout->yScale * h + layout->yOffset * h;
    const int y = int(baseline - kLargeGlyphSize * layout->yScale * h / 2);
    std::vector<int> stems;
    bool inside = false;
    for (int x = 0; x < w; ++x) {
      const bool lit = picture.Colour(x, y).r > 20 && (picture.At(x, y) & 0x7FFF) != 0x1234;
      if (lit && !inside) stems.push_back(x);
      inside = lit;
    }
    ASSERT_EQ(stems.size(), 24u);
    EXPECT_NEAR(stems[23] - stems[0], 23 * column, 1.5);
    // "2/2" in column 21 leaves a dark gap after "<INDEX" (which ends before column 6).
    const double base8 = (kMcduRowBaseline[8] + 0.05) * layout->yScale * h + layout->yOffset * h;
    const int top8 = int(base8 - kLargeGlyphSize * layout->yScale * h);
    EXPECT_EQ(picture.LitCount(int(left + 6 * column) + 1, top8, int(left + 21 * column) - 1, int(base8) + 1), 0);
  }
}

TEST_F(PainterTest, SymbolGlyphs) {
  // Large characters on a large surface, so that the outlines' holes are several pixels wide.
  Show({{0, 2, kMcduWhite, false, "!"},
        {2, 2, kMcduWhite, false, "#"},
        {4, 2, kMcduWhite, false, "$"},
        {6, 2, kMcduWhite, false, "&"},
        {8, 2, kMcduWhite, false, "'"},
        {10, 2, kMcduWhite, false, "\\"},
        {12, 2, kMcduWhite, false, "\x1f"},
        {14, 2, kMcduWhite, false, "."},
        {16, 2, kMcduWhite, false, "O"}});
  Picture picture(1600, 1496);
  Paint(picture);
  picture.WritePng("symbols.png");
  Grid g{1600, 1496};
  const double G = g.Glyph(false);
  auto lit = [&](int column, double fx, double fy) {  // fx, fy in percent of the glyph box
    return (picture.At(int(g.X(column) + fx * G / 100), int(g.Baseline(2) - fy * G / 100)) & 0x7FFF) != 0;
  };
  // Left arrow: head at the left, right arrow: head at the right.
  EXPECT_TRUE(lit(0, 15, 50));
  EXPECT_TRUE(lit(2, 60, 50));
  // Up and down arrows: shaft and head.
  EXPECT_TRUE(lit(4, 40, 85));
  EXPECT_TRUE(lit(6, 40, 15));
  // The degree ring and the entry box are hollow.
  EXPECT_TRUE(lit(8, 40, 93));
  EXPECT_FALSE(lit(8, 40, 80));
  EXPECT_TRUE(lit(10, 3, 50));
  EXPECT_TRUE(lit(10, 77, 50));
  EXPECT_FALSE(lit(10, 40, 50));
  // The overfly triangle, the full stop (a filled disc) and the O (a ring).
  EXPECT_TRUE(lit(12, 50, 75));
  EXPECT_TRUE(lit(14, 43, 9));
  EXPECT_TRUE(lit(16, 12, 50));
  EXPECT_FALSE(lit(16, 40, 50));
}

TEST_F(PainterTest, EveryGlyphDrawsAndEveryCodeWithoutOneDrawsNothing) {
  std::string with;
  for (int code = 0; code < 127; ++code) {
    char text[2] = {static_cast<char>(code), 0};
    if (code == 0) continue;
    Show({{0, 2, kMcduWhite, false, text}});
    Picture picture(400, 374);
    Paint(picture);
    const bool drawn = !CellLit(picture, 0, 2).empty();
    EXPECT_EQ(drawn, GlyphProgram(code)[0] != 0) << "code " << code;
    const bool hasGlyph = code == 31 || (code >= 33 && code <= 43) || (code >= 45 && code <= 58) ||
                          (code >= 60 && code <= 62) || (code >= 65 && code <= 93) ||
                          (code >= 97 && code <= 122);
    EXPECT_EQ(GlyphProgram(code)[0] != 0, hasGlyph) << "code " << code;
  }
  EXPECT_EQ(GlyphProgram(200), GlyphProgram(0));
  EXPECT_EQ(GlyphProgram(-3), GlyphProgram(0));
  EXPECT_EQ(GlyphProgram('q'), GlyphProgram('Q'));
}

TEST_F(PainterTest, TwoDLayoutIsClippedAtTheSurfaceBottom) {
  Show({{0, 13, kMcduWhite, false, "BOTTOM"}});
  Picture picture(200, 187);
  Paint(picture, k2DLayout);
  // The screen runs past the lower edge: the last row is black from the screen's left edge on.
  EXPECT_EQ(picture.At(int(0.1 * 200) + 2, 186), 0x8000);
  EXPECT_EQ(picture.At(5, 186), 0x1234);
}

TEST_F(PainterTest, AFramePaintedAgainIsWhatAFreshPainterPaints) {
  // The painter keeps each instance's last frame. Frame after frame, with one input changed at a time, the
  // surface must hold what a painter without kept frames paints over the same pixels.
  Show({{0, 2, kMcduWhite, false, "MCDU MENU"}});
  Picture kept(200, 187);
  const struct {
    const char* step;
    std::function<void()> change;
    const McduLayout& layout;
  } kSteps[] = {
      {"first frame", [] {}, kMainLayout},
      {"painted over itself", [] {}, kMainLayout},
      {"erased", [&] { kept.Fill(0); }, kMainLayout},
      {"erased, the same screen", [&] { kept.Fill(0); }, kMainLayout},
      {"a text changed", [&] { Show({{0, 2, kMcduWhite, false, "MCDU MENV"}}); }, kMainLayout},
      {"the brightness", [&] { Show({{0, 2, kMcduWhite, false, "MCDU MENV"}}, 60.0); }, kMainLayout},
      {"unpowered", [&] { Set("DC_ESS_Avail", 0.0); }, kMainLayout},
      {"unpowered, erased", [&] { kept.Fill(0); }, kMainLayout},
      {"powered, erased",
       [&] {
         Set("DC_ESS_Avail", 1.0);
         kept.Fill(0);
       },
       kMainLayout},
      {"other pixels under the frame", [&] { kept.Fill(0x0421); }, kMainLayout},
      {"the 2-D layout", [&] { kept.Fill(0); }, k2DLayout},
      {"the main layout again", [&] { kept.Fill(0); }, kMainLayout},
  };
  for (const auto& s : kSteps) {
    s.change();
    Picture fresh(200, 187);
    fresh.CopyPixels(kept);
    cMCDUPainter freshPainter;
    PaintMcduScreen(fresh.instance(), &freshPainter, device_.get(), s.layout.xOffset, s.layout.yOffset,
                    s.layout.xScale, s.layout.yScale);
    Paint(kept, s.layout);
    EXPECT_TRUE(kept == fresh) << s.step;
  }
}

TEST_F(PainterTest, DemoPage) {
  // Not a probe: the picture a reader can look at (build-mcdu/test-out/page.png).
  Show({{7, 0, kMcduWhite, false, "MCDU MENU"},
        {0, 1, kMcduWhite, true, " SMALL LABEL"},
        {0, 2, kMcduCyan, false, "<FMGC"},
        {kColumnRight, 2, kMcduGreen, false, "NAV>"},
        {0, 4, kMcduAmber, false, "\\\\\\\\\\\\\\\\\\\\"},
        {0, 6, kMcduMagenta, false, "0123456789"},
        {0, 8, kMcduYellow, false, "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {0, 10, kMcduRed, false, "YZ[]<=>()*+-./:%\"'!#$&\x1f"},
        {0, 12, kMcduGrey, true, "SMALL 0123456789 ABCXYZ"},
        {0, 13, kMcduWhite, false, "4930.5N/00830.0E"}});
  Picture picture(200, 187);
  Paint(picture);
  picture.WritePng("page.png");
  Picture big(800, 748);
  Paint(big);
  big.WritePng("page_big.png");
  EXPECT_GT(picture.LitCount(0, 0, 200, 187), 500);
}

}  // namespace
