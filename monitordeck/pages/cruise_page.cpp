// CRUISE: fuel used, oil quantity and vibration of both engines, the cabin pressure figures and the zone
// temperatures on an outline of the cabin. No limits and no warning colours: every value is green.
#include "monitordeck/pages/page_kit.h"
#include "monitordeck/pages/page_values.h"

namespace monitordeck {

using namespace pages;

namespace pages {

// Vibration figure from N2 with the engine's factor, to one decimal.
double VibrationFigure(double n2, double factor) { return std::floor(n2 / 10 * factor + 0.5) / 10; }

}  // namespace pages

// Draws block by block: fuel, oil, vibration, air. Nothing is drawn without a target or without
// FormatEcam16, which stands for the whole set: the other formats are used with no test of their
// own, so they must exist whenever it does.
void D2DGauge::DrawCruisePage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat *disp = FormatDisp10.get(), *e12 = FormatEcam12.get(),
                         *f6 = FormatEcam11_5Right.get();
  p.Text(FormatEcam16.get(), brushWhite, 170, 12, "CRUISE");
  p.Line(brushDarkGrey, 1.2f, 145, 22, 195, 22);
  p.Text(e12, brushWhite, 25, 30, "ENG");
  p.Line(brushDarkGrey, 1.2f, 15, 38, 35, 38);
  p.Text(disp, brushWhite, 170, 40, "F.USED");
  p.Text(disp, brushWhite, 170, 51, "1+2");

  // Here the total rounds the sum (the FUEL page sums the rounded figures).
  const double used1 = Lv(LV_Fuel_used_Eng1_calc), used2 = Lv(LV_Fuel_used_Eng2_calc);
  const double dp = Lv(LV_Cab_pressdiff);
  // f6 points to this same format object, so the centring applies to the draws that follow and
  // lasts until it is undone below.
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Center);
  FormatEcam11_5Right->SetParagraphAlignment(draw::ParagraphAlignment::Center);
  p.Text(f6, brushGreen, 170, 62, Num(RoundTo(used1 + used2, 10)), 0);
  p.Text(f6, brushGreen, 100, 45, Num(RoundTo(used1, 10)), 0);
  p.Text(f6, brushGreen, 240, 45, Num(RoundTo(used2, 10)), 0);
  p.Number(f6, brushGreen, 149, 207, TenthsText(dp), 4, dp);
  // Trailing and far are put back because the format is a member that other pages also draw with;
  // left centred, it would move their figures and the ones further down here.
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Trailing);
  FormatEcam11_5Right->SetParagraphAlignment(draw::ParagraphAlignment::Far);

  p.Line(brushDarkGrey, 1.35f, 212, 45, 198, 43);
  p.Line(brushDarkGrey, 1.35f, 128, 45, 142, 43);
  p.Text(disp, brushCyan, 170, 75, "KG");

  // Each quantity is cut into a whole part and a tenth so that the two can use different formats.
  // Their boxes overlap slightly, from x 97 to 99 on the left and 239 to 242 on the right.
  const SplitReadout oil1 = SplitTenths(Lv(LV_EngL_Oil_qty)), oil2 = SplitTenths(Lv(LV_EngR_Oil_qty));
  p.TextIn(f6, brushGreen, 80, 90, 99, 106, oil1.whole);
  p.TextIn(FormatEcam10_5.get(), brushGreen, 97, 90, 114, 106, oil1.tenth, 2);
  p.TextIn(f6, brushGreen, 222, 90, 242, 106, oil2.whole);
  p.TextIn(FormatEcam10_5.get(), brushGreen, 239, 90, 257, 106, oil2.tenth, 2);
  p.Text(disp, brushWhite, 170, 93, "OIL");
  p.Text(FormatEcam10.get(), brushCyan, 170, 103, "QT");
  p.Line(brushDarkGrey, 1.35f, 212, 98, 198, 96);
  p.Line(brushDarkGrey, 1.35f, 128, 98, 142, 96);

  // The vibration block, shifted up by a direct transform.
  transform = draw::Matrix::Translation(0, static_cast<float>(-60 * p.sy));
  // While this is in force everything lands 60 page units higher than its coordinates say: the
  // label at y 187 shows at 127. The shift is multiplied by p.sy because the matrix works in
  // target units, not page units.
  renderTarget->SetTransform(transform);
  // Both vibration figures of an engine are derived from its N2; no vibration variable is read.
  const double n2a = Ad(AD_TURB_ENG_CORRECTED_N2_1), n2b = Ad(AD_TURB_ENG_CORRECTED_N2_2);
  p.Text(disp, brushWhite, 170, 187, "VIB  N1");
  p.Text(disp, brushWhite, 170, 202, "          N2");
  p.Line(brushDarkGrey, 1.35f, 212, 191, 198, 189);
  p.Line(brushDarkGrey, 1.35f, 128, 190, 142, 188);
  // With N2 at 60 the left engine shows 0.5 for N1 (6 * 0.9 = 5.4, rounded to 5, then divided by
  // 10) and 0.4 for N2 (3.6 rounds to 4).
  p.TextRight(f6, brushGreen, 116, 98, TenthsText(VibrationFigure(n2a, 0.9)), 0);
  p.TextRight(f6, brushGreen, 243, 98, TenthsText(VibrationFigure(n2b, 0.7)), 0);
  p.Line(brushDarkGrey, 1.35f, 212, 205, 198, 203);
  p.Line(brushDarkGrey, 1.35f, 128, 204, 142, 202);
  p.TextRight(f6, brushGreen, 116, 105, TenthsText(VibrationFigure(n2a, 0.6)), 0);
  p.TextRight(f6, brushGreen, 243, 105, TenthsText(VibrationFigure(n2b, 0.5)), 0);
  // Without the return to identity the air section below would be shifted too.
  transform = draw::Matrix::Identity();
  renderTarget->SetTransform(transform);

  p.Text(e12, brushWhite, 25, 185, "AIR");
  p.Line(brushDarkGrey, 1.2f, 15, 193, 35, 193);
  {
    // Every segment is an open, hollow figure of its own, so the pieces need not touch, and one
    // DrawGeometry call strokes them all.
    draw::PathGeometry cabin;
    auto line = [&](double x0, double y0, double x1, double y1) {
      cabin.BeginFigure(p.P(x0, y0), draw::FigureBegin::Hollow);
      cabin.AddLine(p.P(x1, y1));
      cabin.EndFigure(draw::FigureEnd::Open);
    };
    // The start point doubles as the first control point, so a single free point, (c2x, c2y),
    // shapes the curve.
    auto curve = [&](double x0, double y0, double c2x, double c2y, double x1, double y1) {
      cabin.BeginFigure(p.P(x0, y0), draw::FigureBegin::Hollow);
      cabin.AddBezier(p.P(x0, y0), p.P(c2x, c2y), p.P(x1, y1));
      cabin.EndFigure(draw::FigureEnd::Open);
    };
    line(37, 231, 139, 231);
    curve(139, 231, 152, 232, 156, 236);
    line(54, 231, 54, 263);
    line(22, 263, 150, 263);
    line(105, 263, 105, 253);
    line(150, 263, 150, 233);
    curve(10, 249, 0, 255, 11, 261);
    line(11, 261, 22, 263);
    // An invalid path only records -1 in g_lastResult; the labels and figures after it are still
    // drawn.
    if (cabin.IsValid())
      renderTarget->DrawGeometry(cabin, brushWhite, 1.35f);
    else
      g_lastResult.store(-1);
  }

  p.Text(e12, brushWhite, 175, 185, "LDG ELEV");
  p.Text(disp, brushGreen, 225, 185, "AUTO");
  p.Text(disp, brushGreen, 279, 185, Num(LandingElevation(Lv(LV_TS_AP_MCDU_RWYALT))), 0);
  p.Text(disp, brushCyan, 305, 185, "FT");
  p.Text(disp, brushWhite, 119, 208, "=P");
  p.Text(disp, brushCyan, 177, 208, "PSI");
  p.Text(disp, brushWhite, 27, 240, "CKPT");
  p.Text(disp, brushWhite, 81, 240, "FWD");
  p.Text(disp, brushWhite, 130, 240, "AFT");
  p.Text(disp, brushWhite, 291, 219, "CAB V/S");
  p.Text(disp, brushWhite, 291, 257, "CAB ALT");
  p.Text(disp, brushCyan, 312, 233, "FT/MIN");
  p.Text(disp, brushCyan, 299, 271, "FT");
  p.Text(e12, brushGreen, 30, 253, Num(Nearest(Lv(LV_Zoneducttemp1))), 0);
  p.Text(e12, brushGreen, 79, 253, Num(Nearest(Lv(LV_Zoneducttemp2))), 0);
  p.Text(e12, brushGreen, 127, 253, Num(Nearest(Lv(LV_Zoneducttemp3))), 0);
  p.Text(FormatEcam10.get(), brushCyan, 165, 259, ";");
  p.TextRight(FormatEcam10Right.get(), brushGreen, 285, 232, Num(RoundTo(Lv(LV_Cab_climrate), 100)), 0);
  p.TextRight(FormatEcam10Right.get(), brushGreen, 285, 270, Num(RoundTo(Lv(LV_Cab_altitude), 100)), 0);
}

}  // namespace monitordeck
