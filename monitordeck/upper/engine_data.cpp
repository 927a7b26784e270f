// The digital engine values: N1 or EPR, REV, EGT, N2, fuel flow, the thrust-limit mode with its value and FLX
// temperature, IDLE and the fuel on board.
#include "monitordeck/upper/engine_data.h"

#include <cmath>

#include "monitordeck/upper/upper_kit.h"

namespace monitordeck {

using namespace upper;

namespace upper {

// Draws the digital figures of both engines in one of two layouts, CFM or IAE. Each frame starts
// with Read, which takes one snapshot of the inputs and decides for each engine whether it is
// dark; a dark engine gets orange "XX" in place of its figures, apart from N2 in the IAE layout,
// which has its own test. Both layouts then share ThrustLimitMode, Idle and FuelOnBoardLine.
// ThrustLimitMode draws the mode text and also tells the caller whether a limit value may follow.
double FuelOnBoard(double centreGallons, double wingKg) {
  // The sum is formed in steps of 20 kg: 0.30455 x 0.5 is 3.0455 kg per gallon divided by 20. With
  // 1000 gallons and 5000 kg, 152.275 + 250 + 0.5 floors to 402, which gives 8040.
  return 20 * std::floor(centreGallons * 0.30455 * 0.5 + wingKg / 20 + 0.5);
}

}  // namespace upper

namespace {

// One frame's inputs, with index 0 for engine 1 and 1 for engine 2. The values are kept raw;
// offsets and scaling are applied where they are drawn.
struct Inputs {
  double n1[2], egt[2], ff[2], rev[2], comb[2];
  bool dark[2];
};

Inputs Read(double darkN1) {
  const AircraftData& ad = *GetSharedState().aircraftData;
  Inputs in;
  for (int e = 0; e < 2; ++e) {
    in.n1[e] = EngineN1(e);
    in.egt[e] = GetNamedVar(e == 0 ? LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_1
                                   : LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_2);
    in.ff[e] = GetNamedVar(e == 0 ? LV_TURB_ENG_CORRECTED_FF_1 : LV_TURB_ENG_CORRECTED_FF_2);
    in.rev[e] = ad[e == 0 ? AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_1 : AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_2];
    in.comb[e] = ad[e == 0 ? AD_GENERAL_ENG_COMBUSTION_1 : AD_GENERAL_ENG_COMBUSTION_2];
    // An ignition setting of 2 keeps the figures on even at zero N1. The threshold differs between
    // the layouts, so the caller passes it in.
    in.dark[e] = in.n1[e] <= darkN1 && GetNamedVar(LV_TS_PDS_ignition) != 2;
  }
  return in;
}

void Text(D2DGauge& g, const std::unique_ptr<draw::TextFormat>& f, const draw::Color& c, const draw::RectF& r,
          const std::string& text, int mode = 0) {
  g.DrawLabelText(f.get(), c, r, text, mode);
}

void FuelOnBoardLine(D2DGauge& g) {
  const double centre = (*GetSharedState().aircraftData)[AD_FUEL_TANK_CENTER_QUANTITY];
  // The four wing cells are added as kilograms, while the centre tank stays in gallons until
  // FuelOnBoard converts it.
  const double wings = GetNamedVar(LV_Fuel_leftinner_qty) + GetNamedVar(LV_Fuel_rightinner_qty) +
                       GetNamedVar(LV_Fuel_leftouter_qty) + GetNamedVar(LV_Fuel_rightouter_qty);
  CenteredText(g, g.FormatEcam12.get(), g.brushGreen, 70, 206, DoubleToString(FuelOnBoard(centre, wings)));
  CenteredText(g, g.FormatDisp10.get(), g.brushCyan, 110, 207, "KG");
}

// Where the two layouts place the thrust-limit texts (design units; right edges in target units).
struct LimitLayout {
  // darkTop places "MREV" and "XX", modeTop the other modes. wideLeft is the left edge of the
  // four-letter texts "MREV" and "TOGA". The two bottoms belong to boxes that start at 0 and place
  // the FLX temperature and its degree sign.
  float darkTop, modeTop, wideLeft, flxTempBottom, degreeBottom;
  bool scaledRight;  // the right edge is twice the display width, else an unscaled edge beyond it
};
constexpr LimitLayout kCfmLimits{15, 16, 280, 39.4f, 70, true};
constexpr LimitLayout kIaeLimits{25, 25, 283, 43.4f, 77, false};

// The mode texts of the thrust-limit area; false when no limit value follows (engines dark).
bool ThrustLimitMode(D2DGauge& g, const Inputs& in, double darkN1, const LimitLayout& l) {
  const Scale s = ScaleOf(g);
  const float right = l.scaledRight ? 680 * s.sx : 9999;
  auto mode = [&](float left, float top, const char* text, const draw::Color& c) {
    Text(g, g.FormatEcam12Left, c, {left * s.sx, top * s.sy, right, 0}, text);
  };
  // The higher lever decides, so a single lever at 100 is enough for "TOGA".
  const double lever = std::max(GetNamedVar(LV_Throttle_ani_fix_L), GetNamedVar(LV_Throttle_ani_fix_R));
  const double flx = GetNamedVar(LV_FADEC_FLXENB);
  // Reverse is tested before the dark case, so one engine in reverse shows "MREV" and a limit even
  // when both are dark.
  if (in.rev[0] >= 0.1 || in.rev[1] >= 0.1) {
    mode(l.wideLeft, l.darkTop, "MREV", g.brushCyan);
    return true;
  }
  // Both engines have to be dark here; with one of them live, the mode and the limit are still
  // shown.
  if (in.n1[0] <= darkN1 && in.n1[1] <= darkN1 && GetNamedVar(LV_TS_PDS_ignition) != 2) {
    if (lever <= 25) mode(283, l.darkTop, "XX", g.brushOrange);
    return false;
  }
  // The tests are separate, not a chain. With flx 0 and a lever between 25 and 75, no mode text
  // matches, yet the function still returns true and the limit value is drawn.
  if (lever <= 25 && flx == 0) mode(283, l.modeTop, "CLB", g.brushCyan);
  if (lever == 75 && flx == 0) mode(283, l.modeTop, "MCT", g.brushCyan);
  if (lever <= 75 && flx == 1) {
    mode(283, l.modeTop, "FLX", g.brushCyan);
    // The temperature ends at 300. The box of the degree sign runs from 0 to 610, so its middle,
    // 305, lies just right of the last digit.
    Text(g, g.FormatEcam11_5Right, g.brushCyan, s.Rect(0, 0, 300, l.flxTempBottom),
         DoubleToString(GetNamedVar(LV_FADEC_FLXTEMP)), 1);
    Text(g, g.FormatEcam10, g.brushCyan, s.Rect(0, 0, 610, l.degreeBottom), ";");
  }
  if (lever == 100) mode(l.wideLeft, l.modeTop, "TOGA", g.brushCyan);
  return true;
}

// In reverse the limit shows the reverse limit: N1 64 % on the CFM engines, its EPR on the IAE engines.
double ShownLimit(const Inputs& in) {
  // This is the same test that selects "MREV" in ThrustLimitMode. The two must agree, or the text
  // and the value would belong to different limits.
  if (in.rev[0] >= 0.1 || in.rev[1] >= 0.1) return GetSharedState().varBlock->LimitREV.load();
  return GetSharedState().varBlock->ActiveThrustLimit.load();
}

void Idle(D2DGauge& g) {
  if (GetNamedVar(LV_ECAM_U_IDLE_ON) == 1)
    CenteredText(g, g.FormatEcam12.get(), g.brushGreen, 170, 19, "IDLE");
}

}  // namespace

void D2DGauge::DrawEngineDataCFM() {
  if (!renderTarget) return;
  const Scale s = ScaleOf(*this);
  const Inputs in = Read(kCfmDarkN1);
  const ComputedValues& cv = *GetSharedState().computedValues;
  const AircraftData& ad = *GetSharedState().aircraftData;
  for (int e = 0; e < 2; ++e) {
    const float dx = 124.0f * e;
    // The startup offsets go to engine 1 alone, here and for EGT and N2. Read has already settled
    // the dark flag from the raw N1, so an offset cannot switch a figure to "XX".
    const double n1 = in.n1[e] + (e == 0 ? 0.35 * cv.StartupRandom2 : 0.0);
    if (!in.dark[e]) {
      const SplitReadout r = SplitTenths(n1);
      // The whole part and the tenth are two texts because they use different formats. The first
      // is aligned to its right edge, so the tenth keeps its place whether there are one, two or
      // three digits before it.
      Text(*this, FormatEcam11_5Right, brushGreen, s.Rect(102 + dx, 45, 126 + dx, 58), r.whole, 1);
      Text(*this, FormatEcam10_5, brushGreen, s.Rect(122 + dx, 45, 142 + dx, 58), r.tenth, 2);
    } else {
      // The box starts at 0, so its middle is what counts: 123 for engine 1 and 247 for engine 2,
      // the same 124 apart as dx. That is why its width grows by 248.
      Text(*this, FormatDisp10, brushOrange, s.Rect(0, 0, 246 + 248 * e, 108), "XX", 1);
    }
    if (in.rev[e] >= 0.1)
      Text(*this, FormatEcam11_5Right, in.rev[e] < 20 ? brushOrange : brushGreen,
           s.Rect(105 + dx, 32, 131 + dx, 45), "REV", 1);
    const draw::RectF egtBox = s.Rect(94 + dx, 102, 124 + dx, 114);
    if (!in.dark[e])
      Text(*this, FormatEcam10, brushGreen, egtBox,
           DoubleToString(std::floor(in.egt[e] + (e == 0 ? cv.StartupRandom1.load() : 0.0) + 0.5)));
    else
      Text(*this, FormatEcam10, brushOrange, egtBox, "XX");
    const double n2raw = ad[e == 0 ? AD_TURB_ENG_CORRECTED_N2_1 : AD_TURB_ENG_CORRECTED_N2_2];
    const double starter = GetNamedVar(e == 0 ? LV_TS_STARTER_IGN1 : LV_TS_STARTER_IGN2);
    // The grey box marks a start in progress and has to be filled before the figure, which it
    // would otherwise cover. The limit of 55 applies to the raw value, which reads 57.75 after the
    // factor 1.05 below.
    if ((in.comb[e] == 1 && n2raw < 55) || starter == 1)
      renderTarget->FillRectangle(s.Rect(94 + dx, 132, 124 + dx, 143), brushDarkGrey);
    const double n2 = (n2raw + (e == 0 ? cv.StartupRandom3.load() : 0.0)) * 1.05;
    if (!in.dark[e]) {
      const SplitReadout r = SplitTenths(n2);
      Text(*this, FormatEcam11_5Right, brushGreen,
           e == 0 ? s.Rect(85, 135, 108.5f, 142) : s.Rect(214, 135, 237.5f, 142), r.whole, 1);
      Text(*this, FormatEcam10_5, brushGreen,
           e == 0 ? s.Rect(105, 135, 124, 142) : s.Rect(234, 135, 253, 142), r.tenth, 2);
    } else {
      Text(*this, FormatEcam10_5, brushOrange, s.Rect(94 + dx, 135, 124 + dx, 142), "XX");
    }
    const draw::RectF ffBox = s.Rect(94 + dx, 150, 124 + dx, 168);
    if (!in.dark[e])
      Text(*this, FormatEcam10_5, brushGreen, ffBox, DoubleToString(std::floor(in.ff[e] + 0.5)));
    else
      Text(*this, FormatEcam10_5, brushOrange, ffBox, e == 0 ? "XX " : "XX");
  }
  // The call draws the mode text as well as answering, so it has to run even if the value below
  // were dropped.
  if (ThrustLimitMode(*this, in, kCfmDarkN1, kCfmLimits)) {
    const SplitReadout limit = SplitTenths(ShownLimit(in));
    Text(*this, FormatEcam11_5Right, brushGreen, s.Rect(175, 18, 294, 26), limit.whole, 1);
    Text(*this, FormatEcam10_5, brushGreen, s.Rect(290, 18, 310, 26), limit.tenth, 2);
    Text(*this, FormatEcam10_5, brushCyan, s.Rect(310, 18, 314, 26), "@", 1);
  }
  Idle(*this);
  FuelOnBoardLine(*this);
}

void D2DGauge::DrawEngineDataIAE() {
  if (!renderTarget) return;
  const Scale s = ScaleOf(*this);
  const Inputs in = Read(kIaeDarkN1);
  for (int e = 0; e < 2; ++e) {
    const float dx = 124.0f * e;
    if (!in.dark[e]) {
      const double epr = GetNamedVar(e == 0 ? LV_TURB_ENG1_EPR : LV_TURB_ENG2_EPR);
      Text(*this, FormatEcam11_5Right, brushGreen, s.Rect(105 + dx, 45, 140 + dx, 58), FormatFixed(3, epr),
           3);
    } else {
      Text(*this, FormatEcam11_5Right, brushOrange, s.Rect(105 + dx, 45, 130 + dx, 58), "XX", 3);
    }
    if (in.rev[e] >= 0.1) {
      const draw::RectF box = s.Rect(105 + dx, 32, 131 + dx, 45);
      // The black fill wipes what was drawn there before, so the dials must come first. In the CFM
      // layout this box is painted along with the dial pointers instead.
      renderTarget->FillRectangle(box, brushBlack);
      renderTarget->DrawRectangle(box, brushDarkGrey, 1.0f);
      Text(*this, FormatEcam11_5Right, in.rev[e] < 20 ? brushOrange : brushGreen, box, "REV", 1);
    }
    // The secondary N1 sits in the open lower part of the N1 dial, where the CFM layout has its N1 read-out
    // (the layout boxes would put engine 2's beyond the display).
    const draw::RectF n1Box = s.Rect(0, 0, 140 + dx, 181);
    if (!in.dark[e])
      DrawNumberText(FormatEcam11_5Right.get(), brushGreen, n1Box, TenthsText(in.n1[e]), 4, in.n1[e]);
    else
      Text(*this, FormatEcam11_5Right, brushOrange, n1Box, "XX");
    const draw::RectF egtBox = s.Rect(94 + dx, 102, 124 + dx, 114);
    if (!in.dark[e])
      Text(*this, FormatEcam10, brushGreen, egtBox, DoubleToString(std::floor(in.egt[e] + 0.5)));
    else
      Text(*this, FormatEcam10, brushOrange, egtBox, "XX");
    // N2 is shown here as read, without the factor and offset of the CFM layout, so the limit of
    // 42 is also the figure on the display.
    const double n2 = GetNamedVar(e == 0 ? LV_TURB_ENG_CORRECTED_N2_1 : LV_TURB_ENG_CORRECTED_N2_2);
    const double starter = GetNamedVar(e == 0 ? LV_TS_STARTER_IGN1 : LV_TS_STARTER_IGN2);
    if ((in.comb[e] == 1 && n2 < 42) || starter == 1)
      renderTarget->FillRectangle(e == 0 ? s.Rect(18, 152, 56, 164) : s.Rect(283, 152, 321, 164),
                                  brushDarkGrey);
    const draw::RectF n2Box = e == 0 ? s.Rect(10, 147, 55, 162) : s.Rect(275, 147, 320, 162);
    // N2 goes by its own value instead of in.dark. During a start its figure therefore appears
    // above 6, even while N1 still keeps the other read-outs at "XX".
    if (n2 <= 6 && GetNamedVar(LV_TS_PDS_ignition) != 2)
      Text(*this, FormatEcam11_5Right, brushOrange, n2Box, "XX");
    else
      DrawNumberText(FormatEcam11_5Right.get(), brushGreen, n2Box, TenthsText(n2), 4, n2);
    const draw::RectF ffBox = e == 0 ? s.Rect(10, 110, 52, 125) : s.Rect(275, 110, 317, 125);
    if (!in.dark[e])
      Text(*this, FormatEcam11_5Right, brushGreen, ffBox, DoubleToString(std::floor(in.ff[e] + 0.5)));
    else
      Text(*this, FormatEcam11_5Right, brushOrange, ffBox, "XX");
  }
  // The IAE limit is an EPR, so it is one text with three decimals instead of a whole part and a
  // tenth.
  if (ThrustLimitMode(*this, in, kIaeDarkN1, kIaeLimits))
    Text(*this, FormatEcam11_5Right, brushGreen, s.Rect(0, 0, 315, 30), FormatFixed(3, ShownLimit(in)), 3);
  Idle(*this);
  FuelOnBoardLine(*this);
}

}  // namespace monitordeck
