// APU: speed and EGT dials, the generator, the bleed, the intake flap and AVAIL.
#include <algorithm>

#include "monitordeck/pages/page_kit.h"
#include "monitordeck/pages/page_values.h"

namespace monitordeck {

using namespace pages;

namespace pages {

// The dial falls from 230 degrees at 0 % to 50 at 100 %; 50 % gives 140, and an overspeed of 110 %
// gives 32, inside the red arc. There is no clamp.
double ApuSpeedNeedle(double rpm) { return 230 - 180 * rpm / 100; }
// The scale starts at 300, and lower temperatures rest at 230 degrees. 650 gives 140 and 1000
// gives 50.
double ApuEgtNeedle(double egt) { return 230 - 180 * std::max(egt - 300, 0.0) / 700; }

}  // namespace pages

void D2DGauge::DrawApuPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat *disp = FormatDisp10.get(), *e12 = FormatEcam12.get(), *e10 = FormatEcam10.get();
  const double rpm = Lv(LV_APU_PCT_RPM), egt = Lv(LV_APU_EGT);
  const bool master = Lv(LV_TS_OVH_APU_MASTER) != 0;
  // The master switch alone makes the readings live, so a start shows its figures from zero. With
  // the switch off they stay live until the speed has run down to 1 %.
  const bool live = rpm > 1 || master;
  const double cx = 0.29 * 340;
  const float lw = StrokeWidth;
  p.Text(FormatEcam16.get(), brushWhite, 170, 12, "APU");
  p.Line(brushDarkGrey, 1.2f, 155, 20, 185, 20);
  p.Text(disp, brushWhite, 82, 183, "0");
  p.Text(disp, brushWhite, 110, 155, "10");
  p.Text(disp, brushWhite, 82, 253, "0");
  p.Text(disp, brushWhite, 84, 225, "7");
  p.Text(disp, brushWhite, 110, 225, "10");
  DrawScaledLine(brushDarkGrey, 1.35f, 45, 120, 295, 120);
  DrawScaledLine(brushDarkGrey, 1.35f, 45, 120, 45, 140);
  DrawScaledLine(brushDarkGrey, 1.35f, 295, 120, 295, 140);

  // An arc as DrawArc draws one, with the gauge's line width as the sector's margin.
  auto arc = [&](const draw::Color& c, float from, float to, double cy) {
    DrawArc(c, from, to, static_cast<float>(cx), static_cast<float>(cy), 30, lw, false);
  };
  arc(brushWhite, 230, 50, 170);
  arc(brushRed, 50, 20, 170);
  // The three ticks stand at 0, 50 and 100 % of ApuSpeedNeedle.
  for (double a : {230.0, 140.0, 50.0}) p.Tick(brushWhite, a, cx, 170, 30, lw, 1.5);
  if (rpm > 1) p.Tick(brushRed, 50, cx, 170, 30, lw, -8);
  if (live) p.Tick(brushGreen, ApuSpeedNeedle(rpm), cx, 170, 35, lw, 35);
  if (live)
    p.TextIn(e12, brushGreen, 94, 175, 124, 187, Num(Nearest(rpm)));
  else
    p.TextIn(e12, brushAmber, 94, 175, 124, 187, "XX");

  arc(brushWhite, 230, 50, 240);
  arc(brushWhite, 50, 30, 240);
  // On the scale of ApuEgtNeedle, 127 degrees is about 700, which matches the label "7".
  for (double a : {230.0, 127.0, 50.0}) p.Tick(brushWhite, a, cx, 240, 30, lw, 1.5);
  // The red mark at 55 degrees corresponds to an EGT of about 981.
  if (rpm > 1) p.Tick(brushRed, 55, cx, 240, 30, lw, -8);
  if (live) p.Tick(brushGreen, ApuEgtNeedle(egt), cx, 240, 35, lw, 35);
  // The figure moves in steps of 5 while the needle follows the unrounded value.
  if (live)
    p.TextIn(e12, brushGreen, 94, 245, 124, 257, Num(RoundTo(egt, 5)));
  else
    p.TextIn(e12, brushAmber, 94, 245, 124, 257, "XX");

  // Amber marks a generator that is wanted but not yet available: master on and speed not above 99
  // %. With the master off the title is white.
  p.Text(disp, master && !(rpm > 99) ? brushAmber : brushWhite, 80, 55, "APU GEN");
  DrawApuGenValues(p);
  if (master) {
    p.Text(e10, brushCyan, 90, 69, "@");
    p.Text(e10, brushCyan, 90, 82, "V");
    p.Text(e10, brushCyan, 93, 95, "HZ");
  }
  if (Lv(LV_APU_DOOR_ANIM) > 99) p.Text(e12, brushGreen, 240, 210, "FLAP OPEN");
  if (rpm > 99) p.Text(FormatEcam16.get(), brushGreen, 170, 48, "AVAIL");
  if (master) p.Rect(brushDarkGrey, 1, 55, 50, 105, 105);

  const bool bleedOn = Lv(LV_TS_OVH_PNEUBLEEDAPU) == 1;
  DrawScaledLine(brushGreen, 1.35f, 255, 70, 255, 55);
  // The symbol lies along the vertical pipe at 90 degrees when the bleed is on, and across it at
  // 180 when off.
  DrawValveSymbol(brushGreen, bleedOn ? 90 : 180, 255, 50, 10, p.w, p.h, 1.35);
  p.Text(disp, brushWhite, 255, 78, "BLEED");
  // A stopped APU shows "XX" whatever the bleed switch says. Otherwise the pressure is derived
  // from the speed: 100 % / 2.86 gives 35, and a closed bleed gives 0.
  if (rpm < 0.1)
    p.Text(e12, brushOrange, 243, 93, "XX");
  else
    p.Text(e12, brushGreen, 243, 93, bleedOn ? Num(Nearest(rpm / 2.86)) : "0");
  p.Text(disp, brushCyan, 267, 94, "PSI");
  p.Text(disp, brushWhite, 145, 144, "N");
  p.Text(e10, brushCyan, 145, 161, "@");
  p.Text(disp, brushWhite, 145, 215, "EGT");
  p.Text(e10, brushCyan, 143, 235, ";");
  p.Rect(brushDarkGrey, 1, 230, 70, 280, 105);
}

}  // namespace monitordeck
