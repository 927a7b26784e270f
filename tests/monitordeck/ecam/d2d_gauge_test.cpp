/*
 * Checks the display gauge from its text helpers up to finished pictures. The text and brightness
 * tests are plain tables of inputs and expected results. The drawing tests share a fixture whose
 * SetUp leaves a frame open on an off-screen canvas; a test draws into it, closes it with End()
 * and examines the snapshot by pixel regions, by single pixels or against a golden image. State
 * the gauge reads, such as the warning window's end or a knob's cached value, has to be set before
 * the draw call that uses it. The settings test works on a real file in a temporary documents
 * folder.
 */
#include "monitordeck/ecam/d2d_gauge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "../../platform/draw/golden.h"
#include "../module_fixture.h"
#include "monitordeck/ecam/module_services.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"

namespace monitordeck {
namespace {

using draw::testing::MatchesGolden;

TEST(TextModes, NumberAndLabelTexts) {
  // Mode 4 turns the decimal point into '!' and cuts after one decimal without rounding, so 25.31
  // gives 25!3 and 12345.67 gives 12345!6. Mode 5 leaves the text as it is, and mode 2 puts '!' in
  // front.
  const struct {
    const char* text;
    int mode;
    double value;
    std::string expected;
  } numbers[] = {
      {"5.2", 4, 5.2, "5!2"},
      {"25.31", 4, 25.31, "25!3"},
      {"125.5", 4, 125.5, "125!5"},
      {"7.0", 5, 7, "7.0"},
      {"1234.5", 5, 1234.5, "1234.5"},
      {"-25.3", 4, -25.3, "-25!3"},
      {"-0.37", 4, -0.37, "-0!3"},
      {"12", 2, 12, "!12"},
      {"12345.67", 4, 12345.67, "12345!6"},
  };
  for (const auto& c : numbers) EXPECT_EQ(PrepareNumberText(c.text, c.mode, c.value), c.expected) << c.text;
  EXPECT_EQ(PrepareLabelText("12", 2), "!12");
  // Mode 3 yields five characters, padding with NULs or cutting. The explicit length 5 matters: a
  // string built from the bare literal would end at the first NUL and lose the padding.
  EXPECT_EQ(PrepareLabelText("AB", 3), std::string("AB\0\0\0", 5));
  EXPECT_EQ(PrepareLabelText("ABCDEFG", 3), "ABCDE");
  // On a label, mode 4 replaces both points and cuts nothing, unlike the same mode on a number.
  EXPECT_EQ(PrepareLabelText("1.2.3", 4), "1!2!3");
  EXPECT_EQ(PrepareLabelText("1.2", 1), "1.2");
  EXPECT_EQ(DoubleToString(25.31), "25.31");
  EXPECT_EQ(DoubleToString(1234567.0), "1.23457e+06");
  EXPECT_EQ(FormatFixed(3, 1.5), "1.500");
  // One decimal, cut as the split read-out cuts, signed unless it reads zero, never in exponent form.
  const struct {
    double v;
    const char* text;
  } tenths[] = {{8.0, "8.0"},      {-0.3, "-0.3"}, {2.0, "2.0"},
                {0, "0.0"},        {-0.04, "0.0"}, {92.8, "92.8"},
                {-12.36, "-12.3"}, {1e-5, "0.0"},  {1234567.89, "1234567.8"},
                {-1e-300, "0.0"}};
  for (const auto& c : tenths) EXPECT_EQ(TenthsText(c.v), c.text) << c.v;
  EXPECT_NE(TenthsText(NAN).find("nan"), std::string::npos);
  EXPECT_EQ(WidenString("A;@"), L"A;@");
}

// Every value with one decimal shows its own digits, also where the double lies just below it (92.8, 84.8,
// 15.2); further decimals are cut.
TEST(TextModes, SplitReadoutOfEveryTenth) {
  // The expected digits come from integer division and remainder, so no floating-point error can
  // enter them: i = 928 passes 92.8 and expects "92" and "8".
  for (int i = 0; i < 1100; ++i) {
    const SplitReadout r = SplitTenths(i / 10.0);
    ASSERT_EQ(r.whole, std::to_string(i / 10)) << i;
    ASSERT_EQ(r.tenth, std::to_string(i % 10)) << i;
  }
  // 92.79 must stay at 7, so the allowance that rescues 92.8 may not grow into rounding. A value
  // of -0.5 keeps its sign in the whole part as "-0", while -0.04 reads zero and loses it.
  const struct {
    double v;
    const char *whole, *tenth;
  } cases[] = {{92.86, "92", "8"}, {92.79, "92", "7"},  {0.05, "0", "0"},      {-0.5, "-0", "5"},
               {-0.04, "0", "0"},  {-12.3, "-12", "3"}, {1e300, "1e+300", "0"}};
  for (const auto& c : cases) {
    const SplitReadout r = SplitTenths(c.v);
    EXPECT_EQ(r.whole, c.whole) << c.v;
    EXPECT_EQ(r.tenth, c.tenth) << c.v;
  }
  EXPECT_NE(SplitTenths(NAN).tenth.find("nan"), std::string::npos);
}

// Where a stand-in draws for a display face, every character the displays' texts use that the faces draw
// differently shows as what it means.
TEST(TextModes, StandInFacesShowTheFacesSpecialCharacters) {
  const struct {
    const wchar_t* text;
    // These are UTF-8 bytes. The degree sign's literal is split before "C" because a hex escape
    // swallows the hex digits that follow it, and C is one.
    const char* shown;
  } cases[] = {{L"1!5", "1.5"},
               {L";",
                "\xC2\xB0"
                "C"},
               {L"@", "%"},
               {L",15", "+15"},
               {L"PACK 1,2", "PACK 1+2"},
               {L"=P", "\xCE\x94P"},
               {L"\t.IF BUFFET :", "  .IF BUFFET :"}};
  for (const char* family : {"ECAMa", "TessaroDisp"}) {
    const draw::TextFormat f(family, 12);
    if (f.FamilyFound()) continue;  // the real face draws its own glyphs
    for (const auto& c : cases) EXPECT_EQ(ShownText(f, c.text), c.shown) << family << " " << c.shown;
  }
}

TEST(Brightness, VeilByKnob) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Below 18 the dark veil thins as the knob rises. From 18 on it is blue and thickens from 0.02
  // to 0.16, where it stays. A negative knob or NaN gives the full dark veil.
  const struct {
    double knob, alpha;
    bool blue;
  } cases[] = {{0, 1.0, false},  {10, 0.5, false}, {16, 0.2, false}, {17.9, 0.11, false}, {18, 0.02, true},
               {19, 0.08, true}, {20, 0.16, true}, {25, 0.16, true}, {-1, 1.0, false},    {nan, 1.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.knob);
    EXPECT_NEAR(BrightnessAlpha(c.knob), c.alpha, 1e-12);
    const draw::Color color = BrightnessColor(c.knob);
    EXPECT_NEAR(color.a, c.alpha, 1e-6);
    EXPECT_EQ(color.b > 0.3f, c.blue);
  }
}

// A gauge object drawing on a canvas of its own, inside one frame.
class Primitives : public testing::ModuleSession {
 protected:
  Primitives() : ModuleSession(false) {}
  void SetUp() override {
    ModuleSession::SetUp();
    RegisterNamedVars();
    g.mode = 1;
    g.renderTarget = std::make_unique<draw::Canvas>(340, 340);
    g.CreateBrushes();
    g.FontSizeA = 12, g.FontSizeB = 10, g.FontSizeC = 10, g.FontSizeD = 11.5f, g.FontSizeE = 16;
    g.StrokeWidth = 1.35f;
    g.CreateTextFormats();
    // The frame stays open when SetUp returns, so a test can draw at once. One that needs a second
    // picture must call BeginDraw again after End().
    g.renderTarget->BeginDraw();
    g.renderTarget->Clear({0, 0, 0, 1});
  }
  draw::RgbaImage End() {
    EXPECT_EQ(g.renderTarget->EndDraw(), draw::DrawResult::Ok);
    return g.renderTarget->Snapshot();
  }
  // Tells whether a pixel in the half-open rectangle has channels adding up to more than 150 of
  // 765, which passes over faint edge pixels. Coordinates are not clamped, so the rectangle must
  // lie inside the image.
  static bool Inked(const draw::RgbaImage& img, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
        if (p[0] + p[1] + p[2] > 150) return true;
      }
    return false;
  }
  D2DGauge g;
};

TEST_F(Primitives, ArcsDotsTicksAndTexts) {
  g.DrawArc(g.brushGreen, 30, -30, 80, 80, 50, 2, false);   // across 0 degrees
  // The last argument is true here because 210 down to -30 sweeps 240 degrees, more than a half
  // circle; the other two arcs sweep 60.
  g.DrawArc(g.brushWhite, 210, -30, 250, 80, 50, 2, true);  // a dial's large sweep
  g.DrawArc(g.brushAmber, 120, 60, 80, 80, 40, 2, false);   // a small sector over the top
  g.DrawDotOnCircle(g.brushCyan, 90, 250, 80, 50, 340, 340, 0);
  for (double a = 210; a >= -30; a -= 30) g.DrawRadialTick(g.brushWhite, a, 250, 80, 50, 340, 340, 4, 2);
  // Red is used for this tick alone, so the later search for red pixels can prove that it drew
  // nothing.
  g.DrawRadialTick(g.brushRed, 400, 250, 80, 50, 340, 340, 40, 0);  // above 360: nothing
  g.DrawNumberText(g.FormatEcam12.get(), g.brushGreen, {0, 0, 160, 320}, "85.2", 4, 85.2);
  g.DrawLabelText(g.FormatEcam10Right.get(), g.brushCyan, {170, 150, 330, 170}, "FLX 44;", 1);
  g.DrawLabelText(g.FormatDisp12.get(), g.brushAmber, {340, 400, 0, 0}, "N1 @", 1);
  g.DrawScaledLine(g.brushGrey, 2, 10, 180, 330, 180);
  g.ApplyTransform(draw::Matrix::Translation(0, 120));
  g.ApplyTransform(draw::Matrix::Rotation(90, {170, 100}));  // acts before the translation
  // The rotation turns this line upright, from (170, 90) to (170, 110), and the translation then
  // moves it to y 210 to 230. In the opposite order it would land near x 50.
  g.DrawScaledLine(g.brushMagenta, 2, 160, 100, 180, 100);
  g.ResetTransform();
  const draw::RgbaImage img = End();
  // The arc across 0 shows on the right of its circle only; the tick at 400 degrees left nothing.
  EXPECT_TRUE(Inked(img, 128, 76, 134, 84));
  // Centre 80 and radius 50 put the circle's left edge at x 30. Ink there would mean the arc went
  // the long way round.
  EXPECT_FALSE(Inked(img, 26, 76, 34, 84));
  for (size_t i = 0; i < img.pixels.size(); i += 4)
    ASSERT_FALSE(img.pixels[i] > 200 && img.pixels[i + 1] < 60 && img.pixels[i + 2] < 60)
        << "a red tick at " << i / 4;
  EXPECT_TRUE(MatchesGolden(img, "ecam_primitives.png"));
}

TEST_F(Primitives, WarningWindowShowsLineOneAndTheLastSix) {
  state().varBlock->WarningWindowEnd = 13;
  for (int line = 1; line <= 13; ++line)
    g.DrawWarningLine(line == 1 ? g.brushRed : g.brushCyan, line == 1 ? 1 : 0, line,
                      line == 1 ? "ENG 1 FIRE" : "LINE " + std::to_string(line), line == 1 ? 60 : 0, -40,
                      false);
  for (int line = 1; line <= 9; ++line) g.DrawMemoLine(g.brushGreen, line, "MEMO " + std::to_string(line));
  const draw::RgbaImage img = End();
  // Rows are (10 + 3.25) units apart from 224; row 1 holds line 1, rows 2 to 7 lines 8 to 13.
  auto row_y = [](int row) { return static_cast<int>(13.25 * row + 224); };
  for (int row = 1; row <= 7; ++row) EXPECT_TRUE(Inked(img, 10, row_y(row) - 4, 100, row_y(row) + 4)) << row;
  EXPECT_FALSE(Inked(img, 10, row_y(8) - 2, 100, 340));
  // Memo lines 1 to 8 at x 225, rows 13 units apart; line 9 is not drawn.
  EXPECT_TRUE(Inked(img, 225, 13 * 8 + 224 - 4, 300, 13 * 8 + 224 + 4));
  // Memo row 9 would be centred at y 341, just off the canvas, so only the strip from y 338 down
  // could show its upper edge.
  EXPECT_FALSE(Inked(img, 225, 13 * 9 + 224 - 3, 300, 340));
  EXPECT_TRUE(MatchesGolden(img, "ecam_warning_lines.png"));

  // With the window at 7 a line 8 is not drawn at all.
  state().varBlock->WarningWindowEnd = 7;
  g.renderTarget->BeginDraw();
  g.renderTarget->Clear({0, 0, 0, 1});
  g.DrawWarningLine(g.brushCyan, 0, 8, "HIDDEN", 0, 0, false);
  EXPECT_FALSE(Inked(End(), 0, 0, 340, 340));
}

TEST_F(Primitives, BrightnessOverlayFollowsItsKnob) {
  // The order matters: the first read puts the variable on the poll list, and only the poll brings
  // 18 into the cache. Until then the cache holds 0, which means a black veil.
  store().SetLVar("TS_MPL_ECAMU_Power", 18);
  GetNamedVar(LV_TS_MPL_ECAMU_Power);
  PollNamedVars();
  g.renderTarget->FillRectangle({0, 0, 340, 340}, {1, 1, 1, 1});
  g.DrawUpperBrightness();
  draw::RgbaImage img = End();
  // 2 % of blue-grey over white.
  EXPECT_NEAR(img.pixels[0], 255 * 0.98 + 0.2838 * 255 * 0.02, 1.5);
  EXPECT_NEAR(img.pixels[2], 255 * 0.98 + 0.4005 * 255 * 0.02, 1.5);
  EXPECT_EQ(g.upperKnobCache, 18);
  store().SetLVar("TS_MPL_ECAMU_Power", 0);
  PollNamedVars();
  g.renderTarget->BeginDraw();
  g.renderTarget->FillRectangle({0, 0, 340, 340}, {1, 1, 1, 1});
  g.DrawUpperBrightness();
  img = End();
  EXPECT_EQ(img.pixels[0], 1);  // blacked out with the near-black veil
}

TEST(DisplaySettings, SubstringsOfAnyLine) {
  const std::string saved = os::DocumentsFolder();
  const std::string docs = ::testing::TempDir() + "/ecam_settings_docs";
  std::filesystem::create_directories(docs + "/Kestrane/Tessaro");
  os::SetDocumentsFolder(docs);
  const std::string ini = docs + "/Kestrane/Tessaro/ECAM_D2DLog.ini";
  // The temporary folder can outlive a run, so a leftover file is removed to make the missing-file
  // case real; both settings then read false.
  std::remove(ini.c_str());
  EXPECT_FALSE(ReadDisplaySetting(0));
  EXPECT_FALSE(ReadDisplaySetting(1));
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read. Opening it again below truncates the file. The stray characters around SOFTWARE_RENDER=1
  // and the second 0 after GROUND_FDE=0 must not matter.
  std::ofstream(ini) << "[Display]\r\nxxSOFTWARE_RENDER=1yy\r\nGROUND_FDE=00";
  EXPECT_TRUE(ReadDisplaySetting(0));
  EXPECT_TRUE(ReadDisplaySetting(1));
  std::ofstream(ini) << "SOFTWARE_RENDER=0\nGROUND_FDE=1\n";
  EXPECT_FALSE(ReadDisplaySetting(0));
  EXPECT_FALSE(ReadDisplaySetting(1));
  // The checks above are EXPECTs, which do not leave the test on failure, so the folder is
  // restored for later tests even then.
  os::SetDocumentsFolder(saved);
}

}  // namespace
}  // namespace monitordeck
