// HYD: the BLUE, GREEN and YELLOW systems with their pressures, pumps, reservoirs and fire valves, the PTU,
// the RAT and the yellow electric pump.
#include "monitordeck/pages/page_kit.h"

namespace monitordeck {

using namespace pages;

// Each pressure is read once, so the columns, triangles, PTU and pumps of one frame agree with
// each other. The pump boxes come after the column lines because their black fill has to cover the
// pipe.
void D2DGauge::DrawHydPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat* e12 = FormatEcam12.get();
  p.Text(FormatEcam16.get(), brushWhite, 170, 12, "HYD");
  p.Line(brushDarkGrey, 1.2f, 155, 22, 185, 22);
  const double green = Lv(LV_Green_Pressure), blue = Lv(LV_Blue_Pressure), yellow = Lv(LV_Yellow_Pressure);

  // One column of the page in 340-unit coordinates, with y growing downwards. The reservoir scale
  // runs from 230 at the top to 280 at the bottom: green down to normalLow, amber from lowTop, and
  // level is the height of the pointer, a constant in the table.
  struct System {
    const char* name;
    double x, pumpY, level, normalLow, lowTop;
    bool fireValve;
    const char* psiAfter;  // "PSI" drawn after this system, or null
    double psiX;
  };
  static const System kSystems[3] = {{"BLUE", 170, 185, 240, 245, 260, false, "PSI", 120},
                                     {"GREEN", 70, 155, 245, 240, 265, true, "PSI", 220},
                                     {"YELLOW", 270, 155, 235, 240, 265, true, nullptr, 0}};
  // Must stay in the order of kSystems, because the loop pairs the two arrays by index.
  const double pressures[3] = {blue, green, yellow};
  for (int i = 0; i < 3; ++i) {
    const System& s = kSystems[i];
    const double x = s.x;
    // Exactly 1500 still counts as normal, here and in the triangles and pumps below.
    const bool ok = pressures[i] >= 1500;
    p.Text(FormatDisp12.get(), ok ? brushWhite : brushOrange, x, 47, s.name);
    p.Text(e12, ok ? brushGreen : brushOrange, x, 62, Num(RoundTo(pressures[i], 10)), 0);
    if (s.fireValve) DrawValveSymbol(brushGreen, 90, x, 205, 10, p.w, p.h, 1.35);
    p.Line(brushAmber, 1.2f, x, s.lowTop, x, 280);
    p.Line(brushGreen, 1.2f, x, s.pumpY, x, 230);
    // Only the stretch above the pump takes its colour from the pressure; the supply line below it
    // stays green.
    p.Line(ok ? brushGreen : brushAmber, 1.2f, x, 75, x, s.pumpY);
    // These four lines draw the level pointer to the left of the scale, joining its foot at 280 to
    // a slanted tip at the level.
    p.Line(brushGreen, 1.2f, x - 5, 280, x, 280);
    p.Line(brushGreen, 1.2f, x - 5, 280, x - 5, s.level);
    p.Line(brushGreen, 1.2f, x - 5, s.level, x, s.level);
    p.Line(brushGreen, 1.2f, x, s.level, x - 5, s.level - 4);
    p.Line(brushGreen, 1.2f, x + 3, s.normalLow, x, s.normalLow);
    p.Line(brushGreen, 1.2f, x + 3, s.normalLow, x + 3, 230);
    p.Line(brushGreen, 1.2f, x + 3, 230, x, 230);
    p.Line(brushAmber, 1.2f, x, s.lowTop, x + 3, s.lowTop);
    p.Line(brushAmber, 1.2f, x, 280, x + 3, 280);
    p.Line(brushAmber, 1.2f, x + 3, s.lowTop, x + 3, 280);
    p.Line(brushWhite, 1.2f, x, 230, x, s.lowTop);
    if (s.psiAfter) p.Text(FormatDisp10.get(), brushCyan, s.psiX, 62, s.psiAfter);
  }
  // Orientation -1 turns the triangle to point up, out of the top of the column.
  DrawTriangle(green >= 1500 ? brushGreen : brushOrange, -1, 0, 10, 70, 36);
  DrawTriangle(blue >= 1500 ? brushGreen : brushOrange, -1, 0, 10, 170, 36);
  DrawTriangle(yellow >= 1500 ? brushGreen : brushOrange, -1, 0, 10, 270, 36);

  // PTU: idle (by its switch), yellow driving green, or green driving yellow.
  const draw::Color* c = &brushGreen;
  if (Lv(LV_MEMO_14) == 0) {
    // In the idle state the colour comes from the switch alone, and no line reaches the green or
    // yellow column. The two driving states below keep the initial green.
    c = Lv(LV_TS_OVH_HYDPTU) != 0 ? &brushGreen : &brushOrange;
    DrawScaledLine(*c, 1.35f, 160, 99, 123, 99);
    DrawScaledLine(*c, 1.35f, 180, 99, 197, 99);
    DrawTriangle(*c, -2, 0, 10, 122, 99);
    DrawTriangle(*c, -2, 0, 10, 206, 99);
    DrawArc(*c, 0, 180, 170, 99, 10, 1.5f, false);
    p.Text(e12, brushWhite, 222, 99, "PTU");
    DrawTriangle(*c, 0, 0, 10, 238, 99);
  } else if (yellow > green) {
    for (const auto& l :
         {std::array<double, 4>{113, 99, 70, 99}, {160, 99, 122, 99}, {180, 99, 197, 99}, {248, 99, 270, 99}})
      DrawScaledLine(*c, 1.35f, l[0], l[1], l[2], l[3]);
    // Filled triangles turned by 180 degrees point left, from the yellow column at x 270 towards
    // the green one at x 70.
    for (double x : {122.0, 206.0, 248.0}) DrawTriangle(*c, 1, 180, 10, x, 99);
    DrawArc(*c, 0, 180, 170, 99, 10, 1.5f, false);
    p.Text(e12, brushWhite, 222, 99, "PTU");
  } else {
    for (const auto& l :
         {std::array<double, 4>{113, 99, 70, 99}, {160, 99, 121, 99}, {180, 99, 197, 99}, {238, 99, 270, 99}})
      DrawScaledLine(*c, 1.35f, l[0], l[1], l[2], l[3]);
    // Here the triangles point right, from green to yellow. Equal pressures also end up in this
    // branch, since the test above is strict.
    for (double x : {112.0, 196.0, 238.0}) DrawTriangle(*c, 1, 0, 10, x, 99);
    DrawArc(*c, 0, 180, 170, 99, 10, 1.5f, false);
    p.Text(e12, brushWhite, 222, 99, "PTU");
  }

  // Pumps: the engine pumps show "LO" under 1500 psi, the blue electric pump never does.
  auto pump = [&](double x, double y, NamedVarIndex sw, double pressure, bool showsLow) {
    // The switch takes precedence over pressure. With showsLow false, low pressure gives the same
    // amber dash as a pump that is switched off.
    if (Lv(sw) == 0)
      DrawPumpBox(brushAmber, 0, x, y, 10, p.w, p.h, 1.35);
    else if (pressure < 1500)
      DrawPumpBox(brushAmber, showsLow ? 2 : 0, x, y, 10, p.w, p.h, 1.35);
    else
      DrawPumpBox(brushGreen, 1, x, y, 10, p.w, p.h, 1.35);
  };
  pump(70, 155, LV_TS_OVH_HYDL, green, true);
  pump(170, 185, LV_TS_OVH_HYDELEC1, blue, false);
  pump(270, 155, LV_TS_OVH_HYDR, yellow, true);

  p.Text(e12, brushWhite, 85, 172, "1");
  p.Text(e12, brushWhite, 202, 168, "ELEC");
  p.Text(e12, brushWhite, 250, 172, "2");
  p.Text(e12, brushWhite, 140, 130, "RAT");
  DrawTriangle(brushWhite, 0, 0, 10, 153, 130);
  p.Text(e12, brushWhite, 303, 130, "ELEC");
  // When on, the triangle is filled and a line ties it to the yellow column at x 270; when off, it
  // is a hollow white one pointing the same way, without the line.
  if (Lv(LV_TS_OVH_HYDELEC2) != 0) {
    DrawTriangle(brushGreen, 1, 180, 10, 285, 130);
    DrawScaledLine(brushGreen, 1.35f, 285, 130, 270, 130);
  } else {
    DrawTriangle(brushWhite, -2, 0, 10, 285, 130);
  }
}

}  // namespace monitordeck
