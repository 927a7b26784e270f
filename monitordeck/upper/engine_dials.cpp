// The moving parts of the engine dials: coloured arcs, pointers, thrust-lever and thrust-limit marks, the
// reverser boxes and, on the CFM N1 dials, the autothrust target and demand.
#include <algorithm>

#include "monitordeck/upper/upper_kit.h"

namespace monitordeck {

using namespace upper;

namespace {

// Draws the coloured scales of the engine dials and, in separate calls, the pointers and marks
// that move over them. A dark engine keeps its scales in orange and gets no pointers, lever mark
// or limit mark. Arcs and pointers use the same centre heights, and most values become angles
// through shared scale functions, so a change to a centre or a scale has to reach both. Later
// strokes cover earlier ones, which makes the order inside the pointer methods part of the result.
constexpr float kCfmN1Y = 37, kCfmEgtY = 104;
constexpr float kIaeEprY = 38, kIaeEgtY = 109, kIaeN1Y = 158;

double Reverser(int engine) {
  return (*GetSharedState().aircraftData)[engine == 0 ? AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_1
                                                      : AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_2];
}

double Egt(int engine) {
  return GetNamedVar(engine == 0 ? LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_1
                                 : LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_2);
}

void CfmDials(D2DGauge& g, int e) {
  const float x = kEngineX[e];
  const float extra = g.StrokeWidth;
  if (!EngineLive(e, kCfmDarkN1)) {
    // A dark dial needs one arc for the whole scale, 230 to 20, which the live case splits at 40
    // into white and red. The EGT arc is split at 10 in the same way.
    g.DrawArc(g.brushOrange, 230, 20, x, kCfmN1Y, 28, extra, true);
    g.DrawArc(g.brushOrange, 180, 0, x, kCfmEgtY, 27, extra, false);
    return;
  }
  g.DrawArc(g.brushWhite, 230, 40, x, kCfmN1Y, 28, extra, true);
  g.DrawArc(g.brushRed, 40, 20, x, kCfmN1Y, 28, extra, false);
  g.DrawArc(g.brushWhite, 180, 10, x, kCfmEgtY, 27, extra, false);
  g.DrawArc(g.brushRed, 10, 0, x, kCfmEgtY, 27, extra, false);
  CenteredText(g, g.FormatEcam10_5.get(), g.brushWhite, 92 + 124 * e, 17, "5");
  CenteredText(g, g.FormatEcam10_5.get(), g.brushWhite, 118 + 124 * e, 14, "10");
}

void IaeDials(D2DGauge& g, int e) {
  const float x = kEngineX[e];
  const float extra = g.StrokeWidth;
  const bool live = EngineLive(e, kIaeDarkN1);
  // Unlike the CFM dials, the same arcs are drawn live or dark and just the colours change. The
  // references point at members of g, so nothing is copied.
  const draw::Color& white = live ? g.brushWhite : g.brushOrange;
  const draw::Color& red = live ? g.brushRed : g.brushOrange;
  g.DrawArc(white, 230, -15, x, kIaeEprY, 28, extra, true);
  g.DrawArc(white, 180, 10, x, kIaeEgtY, 27, extra, false);
  g.DrawArc(red, 10, 0, x, kIaeEgtY, 27, extra, false);
  g.DrawArc(white, 210, 20, x, kIaeN1Y, 28, extra, true);
  g.DrawArc(red, 20, 0, x, kIaeN1Y, 28, extra, false);
}

void Mark(D2DGauge& g, int e, float y, double angle) {
  const Scale s = ScaleOf(g);
  // The centre is passed in target units, already scaled, while the radius of 28 stays in design
  // units and matches the N1 and EPR arcs, which puts the dot on the scale.
  g.DrawDotOnCircle(g.brushCyan, static_cast<float>(angle), kEngineX[e] * s.sx, y * s.sy, 28, s.w, s.h,
                    g.StrokeWidth);
}

void Pointer(D2DGauge& g, int e, float y, double angle) {
  RadialLine(g, g.brushGreen, angle, kEngineX[e], y, 33, 33);
}

}  // namespace

void D2DGauge::DrawEngine1DialsCFM() { CfmDials(*this, 0); }
void D2DGauge::DrawEngine2DialsCFM() { CfmDials(*this, 1); }
void D2DGauge::DrawEngine1DialsIAE() { IaeDials(*this, 0); }
void D2DGauge::DrawEngine2DialsIAE() { IaeDials(*this, 1); }

void D2DGauge::DrawDialPointersCFM() {
  if (!renderTarget) return;
  const bool live[2] = {EngineLive(0, kCfmDarkN1), EngineLive(1, kCfmDarkN1)};
  for (int e = 0; e < 2; ++e)
    if (live[e]) RadialLine(*this, brushGreen, EgtAngle(Egt(e)), kEngineX[e], kCfmEgtY, 32, 10);
  for (int e = 0; e < 2; ++e)
    if (live[e]) Pointer(*this, e, kCfmN1Y, CfmN1Angle(EngineN1(e)));
  // The autothrust marks come before the reverser boxes, whose black fill is meant to lie on top.
  // The lever and limit marks follow after the boxes and stay visible.
  DrawAthrTarget();
  const Scale s = ScaleOf(*this);
  for (int e = 0; e < 2; ++e) {
    // Written as a negated comparison, this also skips a value that is not a number. A dark engine
    // still gets its box.
    if (!(Reverser(e) >= 0.1)) continue;
    const draw::RectF box = s.Rect(105 + 125 * e, 34, 140 + 125 * e, 47);
    renderTarget->FillRectangle(box, brushBlack);
    renderTarget->DrawRectangle(box, brushDarkGrey, 1.0f);
  }
  const double idle = GetNamedVar(LV_CALC_FLT_IDL);
  const double limit = GetSharedState().varBlock->ActiveThrustLimit;
  for (int e = 0; e < 2; ++e) {
    if (!live[e]) continue;
    const double lever = std::min(GetNamedVar(e == 0 ? LV_FADEC_L : LV_FADEC_R), 60.0);
    // Lever travel 0 to 60 maps linearly onto idle to limit: with idle 20, limit 90 and lever 30,
    // the mark stands at 55. The cap at 60 keeps it from passing the limit.
    const double leverN1 = idle + (limit - idle) * lever / 60;
    // Reverser travel from 2 to 97 becomes 0 to 64. The first 50 of these turn the mark back 1.4
    // degrees each and the rest 2 degrees each, so at 97 it has moved 70 + 28 = 98 degrees.
    const double r = (Reverser(e) - 2) / 95 * 64;
    Mark(*this, e, kCfmN1Y, CfmN1Angle(leverN1) - 70 * std::min(r, 50.0) / 50 - 2 * std::max(r - 50, 0.0));
  }
  for (int e = 0; e < 2; ++e) {
    if (!live[e]) continue;
    const bool reversing = Reverser(e) >= 0.1;
    static const double kReverseFan[7] = {119, 118, 117, 116, 118.5, 117.5, 116.5};
    static const double kFanOffsets[7] = {0, 0.5, 1.0, 1.5, 0.25, 0.75, 1.25};
    // Seven lines close together make up one thick mark, and the first has its own length. In
    // reverse the angles are fixed between 116 and 119, whatever the limit is.
    for (int i = 0; i < 7; ++i) {
      const double a = reversing ? kReverseFan[i] : CfmLimitAngle(limit, kFanOffsets[i]);
      RadialLine(*this, brushAmber, a, kEngineX[e], kCfmN1Y, i == 0 ? 28 : 31, i == 0 ? -7 : -4);
    }
  }
}

void D2DGauge::DrawAthrTarget() {
  if (GetNamedVar(LV_TS_AP_ATHR) != 1) return;
  // One lever at or below 25 is enough to keep the target shown.
  if (GetNamedVar(LV_Throttle_ani_fix_L) > 25 && GetNamedVar(LV_Throttle_ani_fix_R) > 25) return;
  const double target[2] = {GetNamedVar(LV_AP_FADECLSpdDif), GetNamedVar(LV_AP_FADECRSpdDif)};
  const double n1[2] = {EngineN1(0), EngineN1(1)};
  // Both engines have to be at least 3 away from their targets. One that is closer hides the marks
  // of both.
  if (std::abs(target[0] - n1[0]) < 3 || std::abs(target[1] - n1[1]) < 3) return;
  for (int e = 0; e < 2; ++e)
    RadialLine(*this, brushGreen, CfmN1Angle(target[e]), kEngineX[e], kCfmN1Y, 16.8f, 16.8f);
  // The arcs are clipped to a sector of twice the dial radius.
  constexpr float kSector = 56;
  for (int e = 0; e < 2; ++e)
    DrawArc(brushGreen, static_cast<float>(CfmN1Angle(n1[e])), static_cast<float>(CfmN1Angle(target[e])),
            kEngineX[e], kCfmN1Y, 16.8f, kSector - 16.8f, false);
  const double idle = GetNamedVar(LV_CALC_FLT_IDL);
  const double limit = GetSharedState().varBlock->ActiveThrustLimit;
  const double demandOut[2] = {GetNamedVar(LV_AP_LpidOut2), GetNamedVar(LV_AP_RpidOut2)};
  double demand[2];
  for (int e = 0; e < 2; ++e) {
    // The output is a percentage of the span from idle to limit: 50 with idle 20 and limit 80
    // gives 50.
    demand[e] = idle + demandOut[e] / 100 * (limit - idle);
    RadialLine(*this, brushGreen, CfmN1Angle(demand[e]), kEngineX[e], kCfmN1Y, 22.4f, 22.4f);
  }
  for (int e = 0; e < 2; ++e)
    for (float r : {22.4f, 16.8f, 11.2f, 5.6f})
      DrawArc(brushGreen, static_cast<float>(CfmN1Angle(n1[e])), static_cast<float>(CfmN1Angle(demand[e])),
              kEngineX[e], kCfmN1Y, r, kSector - r, false);
}

void D2DGauge::DrawDialPointersIAE() {
  if (!renderTarget) return;
  const bool live[2] = {EngineLive(0, kIaeDarkN1), EngineLive(1, kIaeDarkN1)};
  for (int e = 0; e < 2; ++e)
    if (live[e]) RadialLine(*this, brushGreen, EgtAngle(Egt(e)), kEngineX[e], kIaeEgtY, 32, 10);
  for (int e = 0; e < 2; ++e)
    if (live[e])
      Pointer(*this, e, kIaeEprY, IaeEprAngle(GetNamedVar(e == 0 ? LV_TURB_ENG1_EPR : LV_TURB_ENG2_EPR)));
  for (int e = 0; e < 2; ++e)
    if (live[e]) Pointer(*this, e, kIaeN1Y, IaeN1Angle(EngineN1(e)));
  const VarBlock& vb = *GetSharedState().varBlock;
  const double idle = GetNamedVar(LV_CALC_FLT_IDL);
  const double flx = GetNamedVar(LV_FADEC_FLXENB);
  for (int e = 0; e < 2; ++e) {
    // The lever mark disappears as soon as the reverser opens; a value that is not a number hides
    // it too.
    if (!live[e] || !(Reverser(e) < 0.1)) continue;
    const double detent = GetNamedVar(e == 0 ? LV_Throttle_ani_fix_L : LV_Throttle_ani_fix_R);
    double angle;
    if (detent <= 25) {
      // Up to 25 the mark follows the lever between idle and the climb limit: idle 1.0, LimitCLB
      // 1.3 and lever 30 give 1.15. Above 25 it stands on a fixed limit and ignores the lever
      // travel.
      const double lever = std::min(GetNamedVar(e == 0 ? LV_FADEC_L : LV_FADEC_R) / 60, 1.0);
      angle = IaeEprAngle(idle + (vb.LimitCLB - idle) * lever);
    } else if (detent == 75 && flx == 0) {
      // The scale drops 70 degrees for each 0.2 EPR from 220 at 1.0, so a limit of 1.1 stands at
      // 185 and 1.2 at 150.
      angle = 220 - 70 * (vb.LimitMCT - 1) / 0.2;
    } else if (detent == 75 && flx == 1) {
      angle = 220 - 70 * (vb.LimitFLX - 1) / 0.2;
    } else {
      // This branch also takes positions between 25 and 75, not just those above 75.
      angle = 220 - 70 * (vb.LimitTOGA - 1) / 0.2;
    }
    Mark(*this, e, kIaeEprY, angle);
  }
}

}  // namespace monitordeck
