/*
 * Draws the text messages over the finished picture, then tints the whole window for brightness.
 * drawMessages polls shared flags: the six of the lower box are consumed by drawing, so their
 * owners have to raise them again for the next frame, while the mode, range and terrain flags are
 * only read. applyBrightness turns the knob step into two opacities and lays two fills over what
 * is already drawn, so it has to run last.
 */
#include "mapdeck/nd/nd_messages.h"

#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/wx_terrain.h"

namespace mapdeck {

bool msgTcasChangeModeTa = false, msgTcasChangeModeRa = false, msgTcasReduceRangeTa = false,
     msgTcasReduceRangeRa = false, msgTaOnly = false;

// Both values are alphas from 0 to 255. Step 0 gives {255, 0}, a fully opaque dark fill; step 16
// gives {51, 6}; step 20 gives {0, 41}, no dark fill but the strongest blue-grey one.
BrightnessAlphas brightnessAlphas(int step) {
  static constexpr BrightnessAlphas kTable[21] = {{255, 0}, {255, 0}, {243, 0}, {225, 0}, {210, 0}, {192, 0},
                                                  {179, 0}, {166, 0}, {153, 0}, {141, 0}, {128, 0}, {115, 0},
                                                  {102, 0}, {90, 0},  {77, 0},  {64, 0},  {51, 6},  {39, 6},
                                                  {26, 16}, {13, 28}, {0, 41}};
  return step >= 0 && step <= 20 ? kTable[step] : BrightnessAlphas{};
}

void drawMessages(mapdeck_Gauge& g) {
  NdGraphics& gr = *g.graphics;
  const ModulePalette& p = modulePalette();
  if (msgModeChange)
    gr.DrawString("MODE CHANGE", g.fontDisp16, 170, 130, &p.formatCentre, g.brushGreen);
  else if (msgRangeChange)
    gr.DrawString("RANGE CHANGE", g.fontDisp16, 170, 130, &p.formatCentre, g.brushGreen);

  // One box for all: a later message covers an earlier one.
  struct BoxMessage {
    bool* flag;
    const char* text;
    const SolidBrush* brush;
    bool centred;
  };
  const BoxMessage box[6] = {{&msgMapPartlyDisplayed, "MAP PARTLY DISPLAYED", &g.brushYellow, false},
                             {&msgTcasChangeModeTa, "TCAS : CHANGE MODE", &g.brushAmber, true},
                             {&msgTcasChangeModeRa, "TCAS : CHANGE MODE", &g.brushRed, true},
                             {&msgTcasReduceRangeTa, "TCAS : REDUCE RANGE", &g.brushAmber, true},
                             {&msgTcasReduceRangeRa, "TCAS : REDUCE RANGE", &g.brushRed, true},
                             {&msgTaOnly, "TA ONLY", &g.brushWhite, true}};
  for (const BoxMessage& m : box) {
    if (!*m.flag) continue;
    gr.FillRectangle(g.brushBlack, 83, 297, 175, 13);
    gr.DrawRectangle(p.penBoxWhite1, 83, 297, 175, 13);
    if (m.centred)
      gr.DrawString(m.text, g.fontGlass16, 170, 293, &p.formatCentre, *m.brush);
    else
      gr.DrawString(m.text, g.fontGlass16, 88, 293, nullptr, *m.brush);
    *m.flag = false;
  }

  const WxShared& wx = wxShared();
  // Warning outranks caution. With neither active the brush stays null, and terrainBox then blanks
  // its rectangle without writing text.
  const SolidBrush* terrBrush = wx.terrainWarningActive   ? &g.brushRed
                                : wx.terrainCautionActive ? &g.brushAmber
                                                          : nullptr;
  auto terrainBox = [&](float x, float w, const char* text) {
    gr.FillRectangle(g.brushBlack, x, 129, w, 14);
    if (terrBrush) gr.DrawString(text, g.fontDisp16, 170, 130, &p.formatCentre, *terrBrush);
  };
  if (wx.msgTerrReduceRange) terrainBox(69, 201, "TERR: REDUCE RANGE");
  if (wx.msgTerrChangeMode) terrainBox(73, 195, "TERR: CHANGE MODE");
}

void applyBrightness(mapdeck_Gauge& g) {
  const BrightnessAlphas a = brightnessAlphas(ndInputs().ndBright);
  NdGraphics& gr = *g.graphics;
  const float w = static_cast<float>(g.drawWidth) + 2, h = static_cast<float>(g.drawHeight) + 2;
  // The alpha goes into the top byte of an ARGB colour: 51 gives 0x33060606. The cast comes before
  // the shift because 255 << 24 does not fit a signed int.
  g.brushDimDark.SetColor(static_cast<uint32_t>(a.dark) << 24 | 0x060606u);
  gr.FillRectangle(g.brushDimDark, -1, -1, w, h);
  g.brushDimBlueGrey.SetColor(static_cast<uint32_t>(a.blueGrey) << 24 | 0x7C8AD2u);
  gr.FillRectangle(g.brushDimBlueGrey, -1, -1, w, h);
}

}  // namespace mapdeck
