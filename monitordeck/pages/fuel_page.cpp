// FUEL: fuel used, the tanks with their quantities and fuel on board, fuel flow, the LP valves, the wing
// and centre pumps, crossfeed, APU feed and the fuel temperatures.
#include "monitordeck/pages/page_kit.h"
#include "monitordeck/pages/page_values.h"

namespace monitordeck {

using namespace pages;

namespace pages {

// The fraction is dropped before the comparison, so 41.3 and 42.9 both count as single-cell types
// while 40.9 does not. The result selects the one-cell layout for each wing in DrawFuelPage.
bool SingleCellTanks(double typeIdent) {
  const double t = std::trunc(typeIdent);
  return t == 41 || t == 42;
}

// Converts at 3.0455 kg per gallon and rounds to the nearest 10 kg by counting in tens: 1000
// gallons gives 304.55, which rounds to 305 and returns 3050.
double CentreTankKg(double gallons) { return std::floor(gallons * 0.30455 + 0.5) * 10; }

// Counts in steps of 20 kg, so both terms are divided by 20 before the single rounding. With 10000
// kg in the wings and 1000 gallons in the centre, 500 + 152.275 rounds to 652 and returns 13040.
// The tank figures on the page are rounded separately, so their sum can differ from this one.
double FuelOnBoard(double wingCellsKg, double centreGallons) {
  return std::floor(wingCellsKg / 20 + centreGallons * 0.30455 * 0.5 + 0.5) * 20;
}

// The total is the sum of the two figures as shown, each rounded to 10 first.
double FuelUsedTotal(double eng1, double eng2) { return RoundTo(eng1, 10) + RoundTo(eng2, 10); }

// Takes two hourly flows and returns their sum per minute as a whole number: 1200 and 1150 give
// 39.17, shown as 39.
double FuelFlowPerMinute(double ff1, double ff2) { return std::floor((ff1 + ff2) / 60 + 0.5); }

}  // namespace pages

// Draws back to front: pipes come before the valves and pumps, whose black fill hides the pipe
// behind them. The early return must precede Page, whose constructor dereferences the render
// target.
void D2DGauge::DrawFuelPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat *disp = FormatDisp10.get(), *e12 = FormatEcam12.get(), *e10 = FormatEcam10.get();
  const bool single = SingleCellTanks(Lv(LV_TS_TypeIdent));
  p.Text(FormatEcam16.get(), brushWhite, 30, 15, "FUEL");
  p.Text(disp, brushWhite, 170, 15, "F.USED");
  p.Text(disp, brushWhite, 170, 26, "1+2");

  const double used1 = Lv(LV_Fuel_used_Eng1_calc), used2 = Lv(LV_Fuel_used_Eng2_calc);
  // This format is shared, so its alignment is borrowed for three figures and set to trailing
  // again below. While it is centred, the middle of each box sets the column: 0 to 160 centres on
  // x 80, 0 to 520 on x 260.
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Center);
  const draw::TextFormat* f = FormatEcam11_5Right.get();
  p.TextIn(f, brushGreen, 0, 0, 340, 44, Num(FuelUsedTotal(used1, used2)));
  p.TextIn(f, brushGreen, 0, 0, 160, 40, Num(RoundTo(used1, 10)));
  p.TextIn(f, brushGreen, 0, 0, 520, 40, Num(RoundTo(used2, 10)));
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Trailing);

  p.Line(brushDarkGrey, 1.35f, 226, 18, 198, 14);
  p.Line(brushDarkGrey, 1.35f, 114, 18, 142, 14);
  p.Line(brushDarkGrey, 1.2f, 10, 23, 50, 23);
  p.Text(FormatEcam16.get(), brushWhite, 80, 18, "1");
  p.Text(FormatEcam16.get(), brushWhite, 260, 18, "2");

  // The four wing quantities are added as kilograms, but the centre quantity stays in gallons
  // until FuelOnBoard or CentreTankKg converts it.
  const double lo = Lv(LV_Fuel_leftouter_qty), li = Lv(LV_Fuel_leftinner_qty),
               ri = Lv(LV_Fuel_rightinner_qty), ro = Lv(LV_Fuel_rightouter_qty),
               centreGal = Ad(AD_FUEL_TANK_CENTER_QUANTITY);
  p.Text(FormatDisp12.get(), brushWhite, 23, 278, "FOB");
  p.Text(e12, brushGreen, 96, 277, Num(FuelOnBoard(lo + li + ri + ro, centreGal)));

  // Trailing alignment makes the flow figure end at x 114 however many digits it has. Centre and
  // far alignment are set again straight afterwards for later users of the shared format.
  FormatEcam10_5->SetTextAlignment(draw::TextAlignment::Trailing);
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Center);
  p.TextRight(FormatEcam10_5.get(), brushGreen, 114, 259.5,
              Num(FuelFlowPerMinute(Lv(LV_TURB_ENG_CORRECTED_FF_1), Lv(LV_TURB_ENG_CORRECTED_FF_2))));
  FormatEcam10_5->SetTextAlignment(draw::TextAlignment::Center);
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Far);

  p.Text(disp, brushCyan, 144, 260, "KG/MIN");
  p.Text(disp, brushCyan, 131, 278, "KG");
  p.Text(disp, brushWhite, 30, 250, "F.FLOW");
  p.Text(disp, brushWhite, 30, 260, "1+2");
  p.Text(FormatDisp12.get(), brushWhite, 55, 259, ":");
  p.Text(FormatDisp12.get(), brushWhite, 55, 277, ":");
  p.Rect(brushWhite, 1.5f, 5, 269, 150, 288);

  // Tank outlines: three closed figures in one geometry.
  {
    draw::PathGeometry tanks;
    tanks.SetFillMode(draw::FillMode::Winding);
    const double figures[3][4][2] = {{{130, 119}, {210, 119}, {216, 184}, {124, 184}},
                                     {{8, 184}, {8, 144}, {45, 136}, {45, 184}},
                                     {{332, 184}, {332, 144}, {295, 136}, {295, 184}}};
    for (const auto& fig : figures) {
      tanks.BeginFigure(p.P(fig[0][0], fig[0][1]), draw::FigureBegin::Filled);
      // The first corner is already given by BeginFigure and the closing edge by EndFigure, so
      // only corners 1 to 3 are added.
      for (int i = 1; i < 4; ++i) tanks.AddLine(p.P(fig[i][0], fig[i][1]));
      tanks.EndFigure(draw::FigureEnd::Closed);
    }
    if (tanks.IsValid())
      renderTarget->DrawGeometry(tanks, brushWhite, 1.35f);
    else
      g_lastResult.store(-1);
  }
  // A black line, wider than the outline, wipes out the wall between inner and outer cell, and new
  // edges join the wing into one tank. This has to follow the outlines and precede the three
  // shared lines below, which repair what the black ends touch.
  if (single) {
    p.Line(brushBlack, 3, 45, 136, 45, 184);
    p.Line(brushBlack, 3, 295, 136, 295, 184);
    p.Line(brushWhite, 1.35f, 332, 184, 8, 184);
    p.Line(brushWhite, 1.35f, 130, 119, 8, 144);
    p.Line(brushWhite, 1.35f, 210, 119, 332, 144);
  }
  p.Line(brushWhite, 1.35f, 45, 136, 130, 119);
  p.Line(brushWhite, 1.35f, 210, 119, 295, 136);
  p.Line(brushWhite, 1.35f, 45, 184, 295, 184);
  for (const auto& l : {std::array<double, 4>{80, 45, 80, 140},
                        {80, 100, 104, 100},
                        {104, 100, 104, 120},
                        {260, 45, 260, 140},
                        {260, 100, 236, 100},
                        {236, 100, 236, 120}})
    p.Line(brushGreen, 1.2f, l[0], l[1], l[2], l[3]);

  // The pipe here is vertical, so a bar at 90 degrees lies along it and one at 180 lies across it.
  auto lpValve = [&](double x, NamedVarIndex master) {
    if (Lv(master) != 0)
      DrawValveSymbol(brushGreen, 90, x, 60, 10, p.w, p.h, 1.35);
    else
      DrawValveSymbol(brushAmber, 180, x, 60, 10, p.w, p.h, 1.35);
  };
  // The switch is tested first, so a pump that is off shows the amber dash whatever the level. A
  // pump that is on needs a level of at least 1.5 for the green line, otherwise it shows "LO".
  auto wingPump = [&](double x, NamedVarIndex pb, double level) {
    if (Lv(pb) == 0)
      DrawPumpBox(brushAmber, 0, x, 130, 10, p.w, p.h, 1.35);
    else if (level >= 1.5)
      DrawPumpBox(brushGreen, 1, x, 130, 10, p.w, p.h, 1.35);
    else
      DrawPumpBox(brushAmber, 2, x, 130, 10, p.w, p.h, 1.35);
  };
  lpValve(80, LV_TS_PDS_Eng1Master);
  const double leftLevel = Ad(AD_FUEL_TANK_LEFT_MAIN_LEVEL), rightLevel = Ad(AD_FUEL_TANK_RIGHT_MAIN_LEVEL);
  wingPump(80, LV_TS_OVH_FUELPL1, leftLevel);
  wingPump(104, LV_TS_OVH_FUELPL2, leftLevel);
  if (single) {
    p.Text(e12, brushGreen, 70, 160, Num(RoundTo(li + lo, 10)));
  } else {
    p.Text(e12, brushGreen, 25, 160, Num(RoundTo(lo, 10)));
    p.Text(e12, brushGreen, 85, 160, Num(RoundTo(li, 10)));
  }
  lpValve(260, LV_TS_PDS_Eng2Master);
  // Pump numbers run from left to right across the page, not outwards from the centre: on this
  // side number 2 is the outer pump at x 260 and number 1 the inner one at x 236.
  wingPump(260, LV_TS_OVH_FUELPR2, rightLevel);
  wingPump(236, LV_TS_OVH_FUELPR1, rightLevel);
  if (single) {
    p.Text(e12, brushGreen, 270, 160, Num(RoundTo(ri + ro, 10)));
  } else {
    p.Text(e12, brushGreen, 255, 160, Num(RoundTo(ri, 10)));
    p.Text(e12, brushGreen, 315, 160, Num(RoundTo(ro, 10)));
  }

  // Both calls point the triangle left at the same place; orientation 1 also fills it, while -2
  // leaves it hollow.
  if (Lv(LV_APU_PCT_RPM) > 99)
    DrawTriangle(brushGreen, 1, 180, 10, 72, 85);
  else
    DrawTriangle(brushGreen, -2, 180, 10, 72, 85);
  p.Text(disp, brushWhite, 48, 85, "APU");
  p.Line(brushGreen, 1.2f, 80, 85, 260, 85);
  p.Line(brushGreen, 1.2f, 154, 85, 154, 125);
  p.Line(brushGreen, 1.2f, 186, 85, 186, 125);
  // The crossfeed pipe is horizontal, so the angles are the reverse of those in lpValve: 180 is in
  // line and 90 is across.
  DrawValveSymbol(brushGreen, Lv(LV_TS_OVH_FUELXF) != 0 ? 180 : 90, 170, 85, 10, p.w, p.h, 1.35);
  const double centreLevel = Ad(AD_FUEL_TANK_CENTER_LEVEL);
  auto centrePump = [&](double x, NamedVarIndex pb, NamedVarIndex running) {
    // A centre pump that is switched off or not running gets a green dash, not the amber one of
    // the wing pumps. A running pump with a level under 1.5 shows "LO" only while the mode
    // variable is 0.
    if (Lv(pb) == 0 || Lv(running) == 0)
      DrawPumpBox(brushGreen, 0, x, 125, 10, p.w, p.h, 1.35);
    else if (centreLevel >= 1.5)
      DrawPumpBox(brushGreen, 1, x, 125, 10, p.w, p.h, 1.35);
    else if (Lv(LV_TS_OVH_FUELMODE) == 0)
      DrawPumpBox(brushAmber, 2, x, 125, 10, p.w, p.h, 1.35);
    else
      DrawPumpBox(brushGreen, 0, x, 125, 10, p.w, p.h, 1.35);
  };
  centrePump(154, LV_TS_OVH_FUELPCL, LV_Fuel_CenterL);
  centrePump(186, LV_TS_OVH_FUELPCR, LV_Fuel_CenterR);
  p.Text(e12, brushGreen, 170, 160, Num(CentreTankKg(centreGal)));

  // Every temperature shown derives from this one value by a fixed offset: 12 gives 12, 13, 11 and
  // 10 from left to right, or just 12 and 13 in the single-cell layout.
  const double t = Lv(LV_Fuel_temperature);
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Center);
  const draw::TextFormat* f5 = FormatEcam10_5.get();
  if (single) {
    p.Text(f5, brushGreen, 60, 195, Num(Nearest(t)));
    p.Text(f5, brushGreen, 275, 195, Num(Nearest(t + 1)));
  } else {
    p.Text(f5, brushGreen, 25, 195, Num(Nearest(t)));
    p.Text(f5, brushGreen, 85, 195, Num(Nearest(t + 1)));
    p.Text(f5, brushGreen, 255, 195, Num(Nearest(t - 1)));
    p.Text(f5, brushGreen, 315, 195, Num(Nearest(t - 2)));
  }
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Far);
  if (single) {
    p.Text(e10, brushCyan, 75, 195, ";");
    p.Text(e10, brushCyan, 290, 195, ";");
  } else {
    p.Text(e10, brushCyan, 55, 195, ";");
    p.Text(e10, brushCyan, 285, 195, ";");
  }
}

}  // namespace monitordeck
