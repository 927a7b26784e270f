// BLEED: the packs with their flow and bypass needles, the duct to the cabin, the engine bleeds with their
// HP valves, the crossbleed, the APU bleed, wing anti-ice and ground air.
#include "monitordeck/pages/page_kit.h"

namespace monitordeck {

using namespace pages;

namespace {

// Maps 0..100 to 152..35 degrees, from the left end of the arc to the right, so 50 gives 93.5.
// Values outside the range are not clamped.
double PackNeedle(double v) { return 152 - 117 * v / 100; }

}  // namespace

void D2DGauge::DrawBleedPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat *disp = FormatDisp10.get(), *e10 = FormatEcam10.get(), *e12 = FormatEcam12.get();
  const bool eng1 = Ad(AD_GENERAL_ENG_COMBUSTION_1) != 0, eng2 = Ad(AD_GENERAL_ENG_COMBUSTION_2) != 0;
  const float lw = StrokeWidth;
  p.Text(FormatEcam16.get(), brushWhite, 35, 15, "BLEED");
  p.Line(brushDarkGrey, 1.2f, 10, 24, 60, 24);

  // Pack 1 here, pack 2 the same 187 units to the right.
  auto pack = [&](NamedVarIndex flow, NamedVarIndex off, NamedVarIndex bypass) {
    DrawScaledLine(brushWhite, 1.35f, 50, 112, 50, 41);
    DrawScaledLine(brushWhite, 1.35f, 50, 41, 76, 37);
    DrawScaledLine(brushWhite, 1.35f, 76, 37, 103, 41);
    DrawScaledLine(brushWhite, 1.35f, 103, 41, 103, 112);
    DrawScaledLine(brushWhite, 1.35f, 50, 72, 59, 72);
    DrawScaledLine(brushWhite, 1.35f, 50, 112, 59, 112);
    DrawScaledLine(brushWhite, 1.35f, 93, 72, 103, 72);
    DrawScaledLine(brushWhite, 1.35f, 93, 112, 103, 112);
    DrawArc(brushWhite, 150, 30, 76, 122, 20, 1.5f, false);
    DrawArc(brushWhite, 150, 30, 76, 82, 20, 1.5f, false);
    p.Tick(brushWhite, 90, 76, 122, 21.5, lw, 1.5);
    // Only the flow needle changes colour with the pack's off variable; the bypass needle below
    // stays green.
    p.Tick(Lv(off) == 0 ? brushGreen : brushOrange, PackNeedle(Lv(flow)), 76, 122, 25, lw, 23);
    p.Tick(brushGreen, PackNeedle(Lv(bypass)), 76, 82, 25, lw, 23);
  };
  pack(LV_PackflowL, LV_PackcontrolL_off, LV_PackouttempvalveL);
  // The shift is scaled by p.sx because the transform acts on coordinates that are already in
  // pixels. It must be reset before the readings are drawn, since those use absolute positions
  // such as 263 = 76 + 187.
  ApplyTransform(draw::Matrix::Translation(static_cast<float>(187 * p.sx), 0));
  pack(LV_PackflowR, LV_PackcontrolR_off, LV_PackouttempvalveR);
  ResetTransform();

  p.Text(e12, brushGreen, 76, 50, Num(Nearest(Lv(LV_PackfinalL_Temp))));
  p.Text(e12, brushGreen, 263, 50, Num(Nearest(Lv(LV_PackfinalR_Temp))));
  const double turbL = Lv(LV_PackturboutL_Temp), turbR = Lv(LV_PackturboutR_Temp);
  // The limit is inclusive: a turbine outlet temperature of exactly 230 is already orange.
  p.Text(e12, turbL >= 230 ? brushOrange : brushGreen, 76, 90, Num(Nearest(turbL)));
  p.Text(e12, turbR >= 230 ? brushOrange : brushGreen, 263, 90, Num(Nearest(turbR)));

  DrawScaledLine(brushGreen, 1.35f, 76, 132, 76, 240);
  DrawScaledLine(brushGreen, 1.35f, 263, 132, 263, 240);
  // The duct is split at the bleed valve at y = 240: the part above stays green, while the part
  // below shows whether the engine that feeds it is running.
  DrawScaledLine(eng1 ? brushGreen : brushOrange, 1.35f, 76, 240, 76, 270);
  DrawScaledLine(eng2 ? brushGreen : brushOrange, 1.35f, 263, 240, 263, 270);

  // The common duct turns orange only when both packs are off, as one pack is enough to supply it.
  const draw::Color& duct =
      Lv(LV_PackcontrolL_off) != 0 && Lv(LV_PackcontrolR_off) != 0 ? brushOrange : brushGreen;
  for (double x : {105.0, 170.0, 234.0}) DrawTriangle(duct, -1, 0, 10, x, 23);
  DrawScaledLine(duct, 1.35f, 76, 27, 76, 37);
  DrawScaledLine(duct, 1.35f, 76, 27, 263, 27);
  DrawScaledLine(duct, 1.35f, 263, 27, 263, 37);

  DrawScaledLine(brushGreen, 1.35f, 170, 53, 170, 70);
  DrawValveSymbol(brushGreen, 180, 170, 53, 10, p.w, p.h, 1.35);

  p.Text(disp, brushWhite, 170, 79, "RAM");
  p.Text(disp, brushWhite, 170, 92, "AIR");
  // The scale letters are drawn outside the pack lambda, so the 187-unit offset is added here by
  // hand.
  for (double dx : {0.0, 187.0}) {
    p.Text(disp, brushWhite, 41 + dx, 70, "C");
    p.Text(disp, brushWhite, 112 + dx, 70, "H");
    p.Text(disp, brushWhite, 38 + dx, 110, "LO");
    p.Text(disp, brushWhite, 115 + dx, 110, "HI");
    p.Text(e10, brushCyan, 93 + dx, 52, ";");
    p.Text(e10, brushCyan, 93 + dx, 91, ";");
  }

  // The black boxes cover the ducts at x = 76 and 263, so they have to come after those lines and
  // before the pressures and temperatures written into them.
  for (double l : {61.0, 248.0}) {
    p.Rect(brushWhite, 1, l, 176, l + 30, 208);
    p.Fill(brushBlack, l, 176, l + 30, 208);
  }
  p.Text(disp, brushCyan, 107, 185, "PSI");
  p.Text(disp, brushCyan, 234, 185, "PSI");
  p.Text(e10, brushCyan, 106, 201, ";");
  p.Text(e10, brushCyan, 233, 201, ";");
  p.Text(disp, brushWhite, 76, 280, "IP");
  p.Text(disp, brushWhite, 263, 280, "IP");
  p.Text(disp, brushWhite, 130, 280, "HP");
  p.Text(disp, brushWhite, 210, 280, "HP");
  p.Text(FormatEcam16.get(), brushWhite, 44, 236, "1");
  p.Text(FormatEcam16.get(), brushWhite, 300, 236, "2");

  const double pressL = Lv(LV_Bleedl_Pressure), pressR = Lv(LV_Bleedr_Pressure);
  // A bleed pressure below 4 is shown in orange; 4 itself is green.
  p.Text(e12, pressL < 4 ? brushOrange : brushGreen, 76, 184, Num(Nearest(pressL)));
  p.Text(e12, pressR < 4 ? brushOrange : brushGreen, 263, 184, Num(Nearest(pressR)));
  const double airL = Lv(LV_BleedairL_Temp), airR = Lv(LV_BleedairR_Temp);
  // The combustion flag is used as a factor, so the printed temperature is 0 while the engine is
  // off.
  p.Text(e12, airL < 150 ? brushOrange : brushGreen, 76, 198,
         Num(Nearest(airL * Ad(AD_GENERAL_ENG_COMBUSTION_1))));
  p.Text(e12, airR < 150 ? brushOrange : brushGreen, 263, 198,
         Num(Nearest(airR * Ad(AD_GENERAL_ENG_COMBUSTION_2))));

  // HP valves: open only with the valve L:var at 1 and the engine running.
  if (Lv(LV_Eng1_HP_Valve) == 1 && eng1) {
    // With the valve open the line runs unbroken from the engine duct at x = 76 to the HP port at
    // 130, and the symbol at 180 degrees lies along it.
    DrawScaledLine(brushGreen, 1.35f, 76, 263, 130, 263);
    DrawScaledLine(brushGreen, 1.35f, 130, 263, 130, 270);
    DrawValveSymbol(brushGreen, 180, 104, 263, 10, p.w, p.h, 1.35);
  } else {
    // With the valve closed the line starts only at the valve, x = 104, leaving a gap towards the
    // duct. Its colour tells the two causes apart: green for a closed valve on a running engine,
    // orange for a stopped engine.
    DrawScaledLine(eng1 ? brushGreen : brushOrange, 1.35f, 104, 263, 130, 263);
    DrawScaledLine(eng1 ? brushGreen : brushOrange, 1.35f, 130, 263, 130, 270);
    DrawValveSymbol(brushGreen, 90, 104, 263, 10, p.w, p.h, 1.35);
  }
  if (Lv(LV_Eng2_HP_Valve) == 1 && eng2) {
    DrawScaledLine(brushGreen, 1.35f, 210, 263, 210, 270);
    DrawScaledLine(brushGreen, 1.35f, 210, 263, 263, 263);
    DrawValveSymbol(brushGreen, 180, 236, 263, 10, p.w, p.h, 1.35);
  } else {
    // The mirror image of engine 1: the closed line stops at the valve, x = 236, short of the duct
    // at 263.
    DrawScaledLine(eng2 ? brushGreen : brushOrange, 1.35f, 210, 263, 210, 270);
    DrawScaledLine(eng2 ? brushGreen : brushOrange, 1.35f, 210, 263, 236, 263);
    DrawValveSymbol(brushGreen, 90, 236, 263, 10, p.w, p.h, 1.35);
  }

  const double pbL = Lv(LV_TS_OVH_PNEUBLEEDL), pbR = Lv(LV_TS_OVH_PNEUBLEEDR);
  // Colour and position say different things: the colour follows the pushbutton alone, while the
  // symbol turns in line with the duct (90 degrees) only when the engine runs too. Pushbutton on
  // with the engine off therefore gives a green valve lying across the duct.
  DrawValveSymbol(pbL == 1 ? brushGreen : brushOrange, pbL == 1 && eng1 ? 90 : 180, 76, 240, 10, p.w, p.h,
                  1.35);
  DrawValveSymbol(pbR == 1 ? brushGreen : brushOrange, pbR == 1 && eng2 ? 90 : 180, 263, 240, 10, p.w, p.h,
                  1.35);
  DrawValveSymbol(brushGreen, 90, 76, 122, 10, p.w, p.h, 1.35);
  DrawValveSymbol(brushGreen, 90, 263, 122, 10, p.w, p.h, 1.35);

  // The APU supply appears only above 99 % speed. The horizontal manifold is then drawn at full
  // width, even with the crossbleed valve closed, so the valve symbol below is what shows whether
  // the two sides are joined.
  if (Lv(LV_APU_PCT_RPM) > 99) {
    DrawScaledLine(brushGreen, 1.35f, 170, 215, 170, 154);
    DrawScaledLine(brushGreen, 1.35f, 76, 154, 263, 154);
    p.Text(disp, brushWhite, 170, 223, "APU");
    DrawValveSymbol(brushGreen, Lv(LV_TS_OVH_PNEUBLEEDAPU) == 1 ? 90 : 180, 170, 200, 10, p.w, p.h, 1.35);
  }
  const bool xbleed = Lv(LV_XBleed_Valve) == 1;
  if (xbleed) DrawScaledLine(brushGreen, 1.35f, 76, 154, 263, 154);
  // This pipe is horizontal, so the angles are the reverse of those of the engine bleed valves:
  // 180 is open and 90 closed. Drawing it after the manifold keeps the symbol on top of the line.
  DrawValveSymbol(brushGreen, xbleed ? 180 : 90, 202, 154, 10, p.w, p.h, 1.35);

  if (Lv(LV_TS_OVH_ANTIICE_WING) == 1) {
    p.Text(disp, brushWhite, 48, 146, "ANTI");
    p.Text(disp, brushWhite, 291, 146, "ANTI");
    p.Text(disp, brushWhite, 44, 159, "ICE");
    p.Text(disp, brushWhite, 294, 159, "ICE");
    const bool active = Lv(LV_WingAI_AI_10sec) == 1;
    // Each side turns green on its own, when the anti-ice is active and that side's pressure is
    // above 30; exactly 30 is still orange.
    DrawTriangle(active && pressL > 30 ? brushGreen : brushOrange, -2, 0, 10, 70, 154);
    DrawTriangle(active && pressR > 30 ? brushGreen : brushOrange, -4, 0, 10, 270, 154);
  }
  // The ground air connection is shown only while the aircraft is on the ground.
  if (Ad(AD_SIM_ON_GROUND) != 0) {
    DrawTriangle(brushWhite, -1, 0, 10, 139, 168);
    p.Text(disp, brushWhite, 139, 175, "GND");
  }
}

}  // namespace monitordeck
