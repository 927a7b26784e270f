// ENGINE: fuel used, oil quantity, pressure and temperature, vibration and, at IGN/START, the ignition
// section with bleed pressure, start valves and igniters.
#include "monitordeck/pages/page_kit.h"

namespace monitordeck {

using namespace pages;

// Draws both engines side by side from tables with one row per engine, so that the same loop body
// serves left and right and a change of layout is made in the row. The first loop draws the dials
// and figures that are always visible. The second, for bleed pressure, start valve and igniter, is
// reached only when the ignition selector reads 2.
void D2DGauge::DrawEnginePage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat *f2 = FormatDisp10.get(), *f3 = FormatEcam10.get(), *f5 = FormatEcam10_5.get(),
                         *f6 = FormatEcam11_5Right.get(), *f9 = FormatEcam12.get();
  p.Text(FormatEcam16.get(), brushWhite, 41, 15, "ENGINE");
  p.Line(brushDarkGrey, 1.2f, 10, 23, 71, 23);
  p.Text(f2, brushWhite, 170, 48, "F.USED");
  // The measured height is in target units and is divided by p.sy to get page units. A height of
  // 24 at a scale of 2 gives 12, which puts KG at y 62.
  const double kgHeight = renderTarget->MeasureText("KG", *f2, p.R(0, 0, 340, 340)).height / p.sy;
  p.Text(f2, brushCyan, 170, 50 + kgHeight, "KG");
  p.Text(f2, brushWhite, 170, 85, "OIL");
  p.Text(f3, brushCyan, 170, 105, "QT");
  p.Text(f2, brushCyan, 170, 140, "PSI");
  p.Text(f3, brushCyan, 170, 160, "; ");
  p.Text(f2, brushWhite, 170, 187, "VIB  N1");
  p.Text(f2, brushWhite, 170, 202, "          N2");
  // Each pair holds the outer y of the left and right leader line; the inner ends lie 2 higher.
  // The x values mirror each other about the centre at 170.
  for (const auto& [yl, yr] : {std::pair{50, 50}, {163, 163}, {190, 191}, {204, 205}}) {
    p.Line(brushDarkGrey, 1.35f, 128, yl, 142, yl - 2);
    p.Line(brushDarkGrey, 1.35f, 212, yr, 198, yr - 2);
  }

  struct Engine {
    double x;
    NamedVarIndex fuelUsed, oilQty;
    int oilPressure, oilTemp, n2, combustion;
    // These are a tenth of the factors on the CRUISE page, because there N2 is divided by 10
    // first. Change both together, or the two pages will disagree.
    double vibN1, vibN2;
    // Boxes are left, top, right, bottom. The first quantity box takes the whole part, the second
    // the tenth.
    double quantityBoxes[2][4], pressureBox[4], fuelBox[4], tempBox[4], n1Box[4], n2Box[4];
  };
  static const Engine kEngines[2] = {
      {108,
       LV_Fuel_used_Eng1_calc,
       LV_EngL_Oil_qty,
       AD_GENERAL_ENG_OIL_PRESSURE_1,
       AD_GENERAL_ENG_OIL_TEMPERATURE_1,
       AD_TURB_ENG_CORRECTED_N2_1,
       AD_GENERAL_ENG_COMBUSTION_1,
       0.09,
       0.06,
       {{90, 90, 109, 103}, {107, 90, 124, 103}},
       {86, 100, 116, 140},
       {89, 20, 119, 55},
       {86, 130, 116, 168},
       {86, 158, 116, 196},
       {86, 188, 116, 210}},
      {232,
       LV_Fuel_used_Eng2_calc,
       LV_EngR_Oil_qty,
       AD_GENERAL_ENG_OIL_PRESSURE_2,
       AD_GENERAL_ENG_OIL_TEMPERATURE_2,
       AD_TURB_ENG_CORRECTED_N2_2,
       AD_GENERAL_ENG_COMBUSTION_2,
       0.07,
       0.05,
       {{212, 90, 232, 103}, {229, 90, 247, 103}},
       {211, 100, 241, 140},
       {218, 20, 248, 55},
       {213, 130, 243, 168},
       {213, 158, 243, 196},
       {213, 188, 243, 210}},
  };
  auto box = [&](const double(&b)[4], const draw::TextFormat* f, const std::string& t, int mode) {
    p.TextIn(f, brushGreen, b[0], b[1], b[2], b[3], t, mode);
  };
  for (const Engine& e : kEngines) {
    // Oil quantity: needle from 0 QT (left) to 30 QT (right), integer part then the tenth.
    const double qty = Lv(e.oilQty);
    DrawArc(brushWhite, 180, 0, e.x, 105, 27, 1.5f, false);
    for (double a : {180.0, 90.0, 0.0}) p.Tick(brushWhite, a, e.x, 105, 27, 0, 2.5);
    // 15 QT gives 180 - 90 = 90, straight up. The angle is not limited, so a quantity outside 0 to
    // 30 points beyond the arc.
    p.Tick(brushGreen, 180 - 180 * qty / 30, e.x, 105, 32, 0, 10);
    const SplitReadout quantity = SplitTenths(qty);
    box(e.quantityBoxes[0], f6, quantity.whole, 1);
    box(e.quantityBoxes[1], f5, quantity.tenth, 2);
    // Oil pressure, the low sector red.
    const double psi = Ad(e.oilPressure);
    DrawArc(brushWhite, 160, 0, e.x, 140, 27, 1.5f, false);
    // The red part covers 20 of 180 degrees, which is a displayed pressure below about 11.
    DrawArc(brushRed, 180, 160, e.x, 140, 27, 1.5f, false);
    for (double a : {0.0, 90.0}) p.Tick(brushWhite, a, e.x, 140, 27, 0, 2.5);
    // The variable is divided by 7 for needle and number alike, so the two must change together. A
    // raw 420 reads 60 and puts the needle at 180 - 108 = 72 degrees.
    p.Tick(brushGreen, 180 - 180 * (psi / 7) / 100, e.x, 140, 27, 0, 27);
    box(e.pressureBox, f6, Num(Nearest(psi / 7)), 0);
    // Rounded in steps of ten: 1234 becomes 123.4, then 123, and shows as 1230.
    box(e.fuelBox, f6, Num(10 * Nearest(Lv(e.fuelUsed) / 10)), 0);
    box(e.tempBox, f6, Num(Nearest(Ad(e.oilTemp))), 0);
    const double n2 = Ad(e.n2);
    box(e.n1Box, f6, TenthsText(Nearest(n2 * e.vibN1) / 10), 0);
    box(e.n2Box, f6, TenthsText(Nearest(n2 * e.vibN2) / 10), 0);
  }

  // Everything below belongs to the start section; whatever must show in the other selector
  // positions has to be drawn above this return.
  if (Lv(LV_TS_PDS_ignition) != 2) return;
  p.Text(f2, brushCyan, 170, 235, "IGN");
  p.Text(f2, brushCyan, 170, 276, "PSI");
  p.Line(brushDarkGrey, 1.35f, 128, 276, 142, 274);
  p.Line(brushDarkGrey, 1.35f, 212, 276, 198, 274);
  struct Start {
    double x, igniterX;
    NamedVarIndex bleed, starter;
    int n2, combustion;
  };
  static const Start kStarts[2] = {
      {106, 91, LV_Bleedl_Pressure, LV_TS_STARTER_IGN1, AD_TURB_ENG_CORRECTED_N2_1,
       AD_GENERAL_ENG_COMBUSTION_1},
      {234, 229, LV_Bleedr_Pressure, LV_TS_STARTER_IGN2, AD_TURB_ENG_CORRECTED_N2_2,
       AD_GENERAL_ENG_COMBUSTION_2},
  };
  for (const Start& s : kStarts) {
    const double bleed = Lv(s.bleed);
    // The colour is chosen before rounding, so 3.8 shows as an orange 4.
    p.Text(f9, bleed < 4 ? brushOrange : brushGreen, s.x, 276, Num(Nearest(bleed)));
    const double n2 = Ad(s.n2);
    // Both limits are exclusive, and combustion must be on as well.
    const bool starting = n2 > 20 && n2 < 50 && Ad(s.combustion) == 1;
    // The valve is drawn open during the start phase or whenever the starter variable is 1. Open,
    // the line passes through the symbol from y 240 to 269; closed, it begins only at 256.
    if (starting || Lv(s.starter) == 1) {
      p.Line(brushGreen, 1.35f, s.x, 240, s.x, 269);
      DrawValveSymbol(brushGreen, 90, s.x, 254, 10, p.w, p.h, 1.35);
    } else {
      p.Line(brushGreen, 1.35f, s.x, 256, s.x, 269);
      DrawValveSymbol(brushGreen, 180, s.x, 254, 10, p.w, p.h, 1.35);
    }
    // The igniter letter follows the start phase alone; the starter variable opens the valve but
    // does not light it.
    if (starting) p.Text(f9, brushGreen, s.igniterX, 238, "A");
  }
}

}  // namespace monitordeck
