// The lower display's symbols, the corrected-speed table and the permanent data line.
#include <cmath>

#include "monitordeck/pages/credits_page.h"
#include "monitordeck/pages/permanent_data.h"
#include "tests/monitordeck/pages/recording_gauge.h"

namespace monitordeck::testing {
namespace {

using namespace pages;

bool Inked(const draw::RgbaImage& img, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
      if (p[0] + p[1] + p[2] > 150) return true;
    }
  return false;
}

class Symbols : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g.FontSizeA = 12, g.FontSizeB = 10, g.FontSizeC = 10.5f, g.FontSizeD = 11.5f, g.FontSizeE = 16;
    g.StrokeWidth = 1.35f;
    g.CreateBrushes();
    g.CreateTextFormats();
    Begin();
  }
  void Begin() {
    g.renderTarget->BeginDraw();
    g.renderTarget->Clear({0, 0, 0, 1});
    g.ResetTransform();
  }
  draw::RgbaImage End() {
    EXPECT_EQ(g.renderTarget->EndDraw(), draw::DrawResult::Ok);
    return g.renderTarget->Snapshot();
  }
};

TEST_F(Symbols, TrianglesPointByOrientationAndLeaveTheTransformAsFound) {
  struct Case {
    int orientation;
    double angle;
    int inkX0, inkY0, inkX1, inkY1;  // where the apex shows (around (100, 100), size 40)
  } cases[] = {
      {-1, 0, 95, 62, 105, 75},     // up
      {1, 90, 95, 62, 105, 75},     // up, filled
      {0, 0, 126, 95, 140, 105},    // right
      {-2, 0, 60, 95, 74, 105},     // left
      {-3, 0, 95, 126, 105, 140},   // down
      {-4, 30, 126, 95, 140, 105},  // unrotated
  };
  const draw::Matrix before = draw::Matrix::Translation(3, 7) * draw::Matrix::Rotation(12, {50, 50});
  for (const Case& c : cases) {
    Begin();
    g.transform = before;
    g.renderTarget->SetTransform(before);
    g.DrawTriangle(g.brushWhite, c.orientation, c.angle, 40, 100, 100);
    const draw::Matrix after = g.renderTarget->GetTransform();
    EXPECT_NEAR(after.m11, before.m11, 1e-5) << c.orientation;
    EXPECT_NEAR(after.m12, before.m12, 1e-5);
    EXPECT_NEAR(after.dx, before.dx, 1e-4);
    EXPECT_NEAR(after.dy, before.dy, 1e-4);
    g.ResetTransform();
    g.DrawTriangle(g.brushWhite, c.orientation, c.angle, 40, 100, 100);
    EXPECT_TRUE(Inked(End(), c.inkX0, c.inkY0, c.inkX1, c.inkY1)) << c.orientation << " " << c.angle;
  }
  // A negative angle draws nothing for the angle-driven orientations.
  Begin();
  g.DrawTriangle(g.brushWhite, 2, -5, 40, 100, 100);
  g.DrawTriangle(g.brushWhite, -4, -5, 40, 100, 100);
  EXPECT_FALSE(Inked(End(), 0, 0, 340, 340));
}

TEST_F(Symbols, SpoilerPumpLetterAndValveVariants) {
  g.DrawSpoilerSymbol(g.brushGreen, 60, 100, 340, 340, true, 3);    // number wins over the arrow
  g.DrawSpoilerSymbol(g.brushGreen, 160, 100, 340, 340, false, 0);  // bar alone
  g.DrawSpoilerSymbol(g.brushGreen, 260, 100, 340, 340, true, 0);   // bar and arrow
  g.DrawPumpBox(g.brushGreen, 5, 60, 200, 10, 340, 340, 1.35);
  g.DrawHydSystemLetter(g.brushGreen, 0, 160, 200);
  g.DrawValveSymbol(g.brushGreen, 90, 260, 200, 10, 340, 340, 1.35);
  ASSERT_EQ(Find("text", "3").size(), 1u);
  EXPECT_TRUE(Find("text", "G").empty());
  EXPECT_EQ(g.FormatEcam10Right->text_alignment(), draw::TextAlignment::Trailing);
  EXPECT_EQ(g.FormatEcam10Right->paragraph_alignment(), draw::ParagraphAlignment::Center);
  const draw::RgbaImage img = End();
  EXPECT_FALSE(Inked(img, 57, 80, 63, 86));    // no arrow over the numbered spoiler
  EXPECT_FALSE(Inked(img, 157, 80, 163, 98));  // nor over the plain one
  EXPECT_TRUE(Inked(img, 257, 80, 263, 98));
  EXPECT_FALSE(Inked(img, 53, 193, 67, 207));  // state 5: an empty box
  EXPECT_TRUE(Inked(img, 49, 195, 52, 205));
  EXPECT_TRUE(Inked(img, 258, 188, 262, 193));  // the valve bar crosses the circle at 90 degrees
}

TEST_F(PageTest, CorrectedTableBandsEdgesAndInterpolation) {
  GetSharedState().aircraftData->Set(AD_TOTAL_AIR_TEMPERATURE, 15);  // theta 1: c is x
  EXPECT_EQ(g.LookupCorrectedTable(50, 1.2), 0);
  EXPECT_EQ(g.LookupCorrectedTable(50, -0.1), 0);
  EXPECT_NEAR(g.LookupCorrectedTable(22.5, 0), 1.00557, 1e-9);  // the entry at 22.5
  EXPECT_NEAR(g.LookupCorrectedTable(22.5, 0.8), 0.815, 1e-9);  // top band: the last table alone
  EXPECT_NEAR(g.LookupCorrectedTable(60, 0), 1.10076, 1e-9);
  EXPECT_NEAR(g.LookupCorrectedTable(200, 0), 1.00153, 1e-9);     // out of range: c 20
  EXPECT_NEAR(g.LookupCorrectedTable(110, 0.75), 1.66394, 1e-9);  // above the axis: the last entry
  EXPECT_NEAR(g.LookupCorrectedTable(21.25, 0.125), ((1.00153 + 1.00557) / 2 + (0.951976 + 0.967324) / 2) / 2,
              1e-9);
  // TAT -56.5: c = x / sqrt(216.65 / 288.15).
  GetSharedState().aircraftData->Set(AD_TOTAL_AIR_TEMPERATURE, -56.5);
  const double c = 30 / std::sqrt(216.65 / 288.15);
  EXPECT_NEAR(g.LookupCorrectedTable(30, 0.8), 0.81 + 0.005 * (c - 20) / 2.5, 1e-6);
  EXPECT_EQ(g.Interpolate(3, 1, 1, 7, 9), 7);
  EXPECT_EQ(g.Interpolate(2, 1, 3, 10, 20), 15);
  GetSharedState().aircraftData->Set(AD_TOTAL_AIR_TEMPERATURE, 0);
}

TEST(PermanentData, Formats) {
  EXPECT_EQ(TemperatureText(-0.4), "0");  // the plus sign follows the raw value
  EXPECT_EQ(TemperatureText(0.4), ",0");
  EXPECT_EQ(TemperatureText(-0.6), "-1");
  EXPECT_EQ(TemperatureText(22.5), ",23");
  // The standard atmosphere: 15 C at sea level, 6.5 K per km, -56.5 C above the tropopause.
  for (double ft : {0.0, 10000.0, 20000.0, 30000.0, 36000.0})
    EXPECT_EQ(IsaDeviationText(15 - 0.0019812 * ft, ft), ",0") << ft;
  EXPECT_EQ(IsaDeviationText(-56.5, 39000), ",0");
  EXPECT_EQ(IsaDeviationText(-56.5, 36000), ",0");  // -56.32 C is ISA at 36000 ft: -0.18 truncates to 0
  EXPECT_EQ(IsaDeviationText(-57.5, 36001), "-1");
  EXPECT_EQ(IsaDeviationText(15 - 0.9, 0), ",0");  // -0.9 truncates to 0
  EXPECT_EQ(IsaDeviationText(20, 0), ",5");
  EXPECT_EQ(GrossWeightText(140000, 0, 0), "--");
  EXPECT_EQ(GrossWeightText(1000, 1, 0), "500");
  EXPECT_EQ(GrossWeightText(140000, 0, 1), "63500");
  EXPECT_EQ(TwoDigits(9), "09");
  EXPECT_EQ(TwoDigits(59), "59");
}

TEST_F(PageTest, PermanentDataLine) {
  SetSim(AD_ZULU_TIME_HOURS, 9.999);
  Draw(12);  // no page: the dividers and the permanent data line only
  EXPECT_EQ(TextAt(155, 314.5).text, "09");
  EXPECT_EQ(TextAt(185, 314.5).text, "59");
  EXPECT_EQ(RightAt(75, 301).text, "-25");
  EXPECT_EQ(RightAt(75, 326).text, ",2");  // -52 C at 35000 ft: ISA -54.3, deviation 2.3 -> 2
  EXPECT_EQ(RightAt(300, 301).text, "63500");
  for (const Rec& r : g.recs) EXPECT_NE(r.text, "STATUS");

  Set(LV_IRS_TEMP_AVAIL, 0);
  SetSim(AD_GENERAL_ENG_COMBUSTION_1, 0);
  SetSim(AD_GENERAL_ENG_COMBUSTION_2, 0);
  Draw(0);
  EXPECT_TRUE(HasText("ISA"));
  EXPECT_EQ(Find("text", ";").size(), 3u);
  EXPECT_EQ(RightAt(75, 301).text, "XX");
  EXPECT_EQ(RightAt(75, 301).colour, "orange");
  EXPECT_EQ(RightAt(75, 313).text, "XX");
  EXPECT_TRUE(RightAt(75, 326).text.empty());
  EXPECT_EQ(RightAt(290, 301).text, "--");
  EXPECT_EQ(g.FormatEcam10_5, nullptr);  // released with the frame

  Set(LV_TS_MPL_Baro_STD, 0);
  Draw(0);
  EXPECT_FALSE(HasText("ISA"));
}

TEST_F(PageTest, CreditsListNineteenEntriesDownTo276) {
  Draw(99);
  const std::vector<std::string> lines = CreditLines();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(TextAt(170, 35).text, "Special thanks to all");
  EXPECT_EQ(TextAt(170, 276.5).text, lines[21]);
  EXPECT_EQ(TextAt(170, 15).text, "THANKS");
  EXPECT_TRUE(HasText("Anti-Grain Geometry"));
  EXPECT_TRUE(HasText("World Magnetic Model"));
}

}  // namespace
}  // namespace monitordeck::testing
