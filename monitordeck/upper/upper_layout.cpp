// The fixed frame of the upper display: dividers, the status reminder, parameter labels, dial ticks and the
// frames of the digital values.
#include "monitordeck/upper/upper_kit.h"

namespace monitordeck {

using namespace upper;

namespace upper {

// Page 13 ends the test before the other flags are read. A pack flag counts only while its own
// engine's combustion value is nonzero, so with both engines off the packs raise no reminder,
// while either battery call still does.
bool StatusReminderShown() {
  if (GetNamedVar(LV_LowECAM_Page) == 13) return false;
  const AircraftData& ad = *GetSharedState().aircraftData;
  return (GetNamedVar(LV_PackcontrolL_off) == 1 && ad[AD_GENERAL_ENG_COMBUSTION_1] != 0) ||
         (GetNamedVar(LV_PackcontrolR_off) == 1 && ad[AD_GENERAL_ENG_COMBUSTION_2] != 0) ||
         GetNamedVar(LV_ECAM_CALL_75) != 0 || GetNamedVar(LV_ECAM_CALL_76) != 0;
}

}  // namespace upper

// The reset comes first so that a transform left by earlier drawing can't move the lines. The
// vertical divider stops at 318, one unit above the reminder's box, whose centre (213, 325) is the
// point the text is centred on.
void D2DGauge::DrawUpperDividers() {
  ResetTransform();
  DrawScaledLine(brushGrey, 1.35f, 0, 226.0, 200, 226.0);
  DrawScaledLine(brushGrey, 1.35f, 213, 232.36, 213, 318);
  DrawScaledLine(brushGrey, 1.35f, 226, 226.0, 340, 226.0);
  if (!StatusReminderShown() || !renderTarget) return;
  const Scale s = ScaleOf(*this);
  renderTarget->DrawRectangle(s.Rect(202, 319, 224, 331), brushGrey, 1.35f);
  CenteredText(*this, FormatDisp10.get(), brushWhite, 213, 325, "STS", 0);
}

// The row positions and unitGap go to CenteredTextAt unscaled because they are already in target
// units; x values given in design units are multiplied by s.sx.
void D2DGauge::DrawParameterLabelsCFM() {
  const Scale s = ScaleOf(*this);
  const float unitGap = RowGap + FontSizeB;  // a unit sits one row gap and one font size below its name
  CenteredTextAt(*this, FormatDisp12.get(), brushWhite, 0.075f * s.w, 0.6075f * s.h, "FOB:");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 170 * s.sx, RowY5, "FF");
  CenteredTextAt(*this, FormatDisp10.get(), brushCyan, 170 * s.sx, RowY5 + unitGap, "KG/H");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 170 * s.sx, RowY4, "N2");
  CenteredTextAt(*this, FormatEcam10.get(), brushCyan, 170 * s.sx, RowY4 + unitGap, "@");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 170 * s.sx, RowY3, "EGT");
  // The shift of 2 is in target units, so it doesn't grow with the display.
  CenteredTextAt(*this, FormatEcam10.get(), brushCyan, 170 * s.sx - 2, RowY3 + unitGap, ";");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 170 * s.sx, RowY1, "N1");
  CenteredTextAt(*this, FormatEcam10.get(), brushCyan, 170 * s.sx, RowY1 + unitGap, "@");
}

void D2DGauge::DrawParameterLabelsIAE() {
  const Scale s = ScaleOf(*this);
  const float unitGap = RowGap + FontSizeB;
  CenteredTextAt(*this, FormatDisp12.get(), brushWhite, 0.075f * s.w, 0.6075f * s.h, "FOB:");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 170 * s.sx, RowY2, "EPR");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 170 * s.sx, RowY3, "EGT");
  CenteredTextAt(*this, FormatEcam10.get(), brushCyan, 170 * s.sx - 2, RowY3 + unitGap, ";");
  const bool live[2] = {EngineLive(0, kIaeDarkN1), EngineLive(1, kIaeDarkN1)};
  // The positions are those of engine 1's dial. Adding 124, the distance between the dial centres
  // (232 - 108), moves them to engine 2's, so the first figure stands at x = 93 and x = 217.
  static const struct {
    const char* text;
    float x, y;
  } kEprFigures[] = {{"1", 93, 26}, {"1!2", 96, 17}, {"1!4", 112, 11}, {"1!6", 122, 18}};
  for (int e = 0; e < 2; ++e) {
    if (!live[e]) continue;
    for (const auto& f : kEprFigures)
      CenteredText(*this, FormatEcam10_5.get(), brushWhite, f.x + 124 * e, f.y, f.text);
  }
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 170 * s.sx, RowY1, "N1");
  CenteredTextAt(*this, FormatEcam10.get(), brushCyan, 170 * s.sx, RowY1 + unitGap, "@");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 25 * s.sx, RowY5, "FF");
  CenteredTextAt(*this, FormatDisp10.get(), brushCyan, 48 * s.sx, RowY5, "KG/H");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 30 * s.sx, RowY4, "N2");
  CenteredTextAt(*this, FormatEcam10.get(), brushCyan, 45 * s.sx, RowY4, "@");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 290 * s.sx, RowY5, "FF");
  CenteredTextAt(*this, FormatDisp10.get(), brushCyan, 313 * s.sx, RowY5, "KG/H");
  CenteredTextAt(*this, FormatDisp10.get(), brushWhite, 295 * s.sx, RowY4, "N2");
  CenteredTextAt(*this, FormatEcam10.get(), brushCyan, 310 * s.sx, RowY4, "@");
  // The steps below change the format object itself, so a missing one ends the method here.
  if (!FormatEcam10_5) return;
  // The alignment is stored in the shared format and outlasts this call. The figures 4 and 10 must
  // therefore be drawn between this change and the return to Far, and the EPR figures, which use
  // the same format, before it.
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Center);
  if (live[0]) {
    CenteredText(*this, FormatEcam10_5.get(), brushWhite, 123.5f, 150, "10", 1);
    CenteredText(*this, FormatEcam10_5.get(), brushWhite, 90, 150, "4", 1);
  }
  if (live[1]) {
    CenteredText(*this, FormatEcam10_5.get(), brushWhite, 214, 150, "4", 1);
    CenteredText(*this, FormatEcam10_5.get(), brushWhite, 247.5f, 150, "10", 1);
  }
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Far);
}

namespace {

// The frames of the digital N1/EPR and EGT values.
void ValueFrames(D2DGauge& g) {
  // Needs a render target; both callers return early without one.
  const Scale s = ScaleOf(g);
  for (const draw::RectF& r : {s.Rect(105, 47, 140, 60), s.Rect(230, 47, 265, 60), s.Rect(94, 102, 124, 114),
                               s.Rect(218, 102, 248, 114)})
    g.renderTarget->DrawRectangle(r, g.brushDarkGrey, 1.0f);
}

void Ticks(D2DGauge& g, int engine, float y, float r, std::initializer_list<double> white,
           std::initializer_list<double> red, float length) {
  for (double a : white) RadialLine(g, g.brushWhite, a, kEngineX[engine], y, r, length);
  for (double a : red) RadialLine(g, g.brushRed, a, kEngineX[engine], y, r, length);
}

}  // namespace

void D2DGauge::DrawDialScalesCFM() {
  if (!renderTarget) return;
  for (int e = 0; e < 2; ++e) {
    if (!EngineLive(e, kCfmDarkN1)) continue;
    // The white angles are CfmN1Angle at 20, 50, 60, 70, 80, 90 and 100 percent, the red one at
    // 115: 220 - 70 - 2 * 65 = 20. If that mapping changes, these lists must change with it, or
    // the ticks no longer fit the readings.
    Ticks(*this, e, 37, 28, {220, 150, 130, 110, 90, 70, 50}, {20}, 2.5f);
    // By EgtAngle these ticks stand at 0 and 500 in white and 1000 in red.
    Ticks(*this, e, 104, 27, {180, 90}, {0}, 2.5f);
  }
  DrawScaledLine(brushDarkGrey, 1.35f, 202, 137, 188, 132);
  DrawScaledLine(brushDarkGrey, 1.35f, 138, 137, 152, 132);
  DrawScaledLine(brushDarkGrey, 1.35f, 202, 163, 188, 158);
  DrawScaledLine(brushDarkGrey, 1.35f, 138, 163, 152, 158);
  ValueFrames(*this);
}

void D2DGauge::DrawDialScalesIAE() {
  if (!renderTarget) return;
  const bool live[2] = {EngineLive(0, kIaeDarkN1), EngineLive(1, kIaeDarkN1)};
  // The angles are IaeEprAngle from 1.0 to 1.6 in steps of 0.1, which are 35 degrees apart.
  for (int e = 0; e < 2; ++e)
    if (live[e]) Ticks(*this, e, 38, 28, {220, 185, 150, 115, 80, 45, 10}, {}, 2.0f);
  for (int e = 0; e < 2; ++e)
    if (live[e]) Ticks(*this, e, 109, 27, {180, 90}, {0}, 2.0f);
  // By IaeN1Angle these are 100, 80, 60 and 40 percent; the figures 10 and 4 in the labels mark
  // the first and last of them in tens.
  for (int e = 0; e < 2; ++e)
    if (live[e]) Ticks(*this, e, 158, 28, {20, 65, 110, 155}, {}, 2.0f);
  // The frames are drawn for dark engines too, unlike the ticks.
  ValueFrames(*this);
}

}  // namespace monitordeck
