// CAB PRESS: landing elevation, the differential pressure, cabin V/S and cabin altitude dials, the
// ventilation schematic and the outflow valve.
#include <algorithm>

#include "monitordeck/pages/page_kit.h"
#include "monitordeck/pages/page_values.h"

namespace monitordeck {

using namespace pages;

namespace pages {

// The landing elevation the controller uses: the runway elevation to the hundred, plus 100.
double LandingElevation(double runwayFeet) { return RoundTo(runwayFeet, 100) + 100; }

// Zero points left at 180 degrees, a climb turns the needle to smaller angles and a descent to
// larger ones: +1000 gives 135 and -2000 gives 270. Anything beyond 2000 either way stays at the
// end of the scale.
double CabinVsNeedle(double feetPerMinute) {
  return 180 + std::clamp(-90 * feetPerMinute / 2000, -90.0, 90.0);
}

}  // namespace pages

void D2DGauge::DrawCabPressPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat *disp = FormatDisp10.get(), *e12 = FormatEcam12.get();
  p.Text(FormatEcam16.get(), brushWhite, 50, 15, "CAB PRESS");
  p.Line(brushDarkGrey, 1.2f, 10, 24, 71, 24);
  p.Text(e12, brushWhite, 155, 15, "LDG ELEV");
  p.Text(disp, brushGreen, 205, 15, "AUTO");
  p.Text(disp, brushGreen, 259, 15, Num(LandingElevation(Lv(LV_TS_AP_MCDU_RWYALT))));
  p.Text(disp, brushCyan, 285, 15, "FT");

  const double dp = Lv(LV_Cab_pressdiff), vs = Lv(LV_Cab_climrate), alt = Lv(LV_Cab_altitude);
  // The pressure and altitude dials share this scale: white from 240 down to 70 degrees, with ten
  // degrees of red beyond each end.
  auto limitArcs = [&](double cx) {
    DrawArc(brushRed, 70, 60, cx, 92, 30, 1.5f, false);
    DrawArc(brushWhite, 240, 70, cx, 92, 30, 1.5f, false);
    DrawArc(brushRed, 250, 240, cx, 92, 30, 1.5f, false);
  };
  limitArcs(69);
  // A difference of 0 stands at 240 degrees, 4 at 155 and 8 at 70. The needle is not clamped, so
  // 8.5 gives about 59 and passes the upper red arc.
  p.Tick(brushGreen, 240 - 170 * dp / 8, 69, 92, 35, 1.35, 35);
  for (double a : {240.0, 155.0, 70.0}) p.Tick(brushWhite, a, 69, 92, 30, 1.35, 2);
  p.Text(e12, brushWhite, 54, 107, "0");
  p.Text(e12, brushWhite, 76, 76, "8");

  DrawArc(brushWhite, 280, 80, 162, 92, 30, 1.5f, true);
  for (double a : {90.0, 180.0, 270.0}) p.Tick(brushWhite, a, 162, 92, 30, 1.35, 2);
  p.Tick(brushGreen, CabinVsNeedle(vs), 162, 92, 35, 1.35, 35);
  p.Text(e12, brushWhite, 141, 92, "0");
  p.Text(e12, brushWhite, 161, 72, "2");
  p.Text(e12, brushWhite, 161, 112, "2");

  limitArcs(263);
  for (double a : {70.0, 155.0, 240.0}) p.Tick(brushWhite, a, 263, 92, 30, 1.35, 2);
  // Same sweep as the pressure dial with 10000 feet as full scale, so 5000 stands at 155 degrees.
  // This one is not clamped either.
  p.Tick(brushGreen, 240 - 170 * alt / 10000, 263, 92, 35, 1.35, 35);
  p.Text(e12, brushWhite, 248, 107, "0");
  p.Text(e12, brushWhite, 270, 76, "10");

  p.Text(disp, brushGreen, 125, 160, "SYS 1");

  // Each row is one segment as x, y, x, y. The breaks between 81 and 102 and between 154 and 175
  // leave room for the inlet and outlet flaps drawn next.
  const double lines[][4] = {{42, 147, 298, 147},  {42, 147, 42, 241},   {42, 241, 81, 241},
                             {81, 247, 81, 241},   {102, 241, 102, 245}, {102, 241, 154, 241},
                             {154, 241, 154, 245}, {175, 241, 175, 247}, {175, 241, 222, 241}};
  for (const auto& l : lines) p.Line(brushDarkGrey, 1.2f, l[0], l[1], l[2], l[3]);
  p.Line(brushGreen, 1.2f, 81, 247, 99, 247);
  p.Circle(brushWhite, 1, 102, 247, 2.5);
  p.Circle(brushWhite, 1, 154, 247, 2.5);
  p.Line(brushGreen, 1.2f, 156, 247, 175, 247);

  const double phase = Lv(LV_Flightmode);
  // The limits are exclusive, so for whole numbers the modes 4 to 8 count as flight.
  const bool inFlight = phase > 3 && phase < 9;
  if (inFlight) DrawArc(brushWhite, 170, 95, 262.5, 241, 40, 1.5f, false);
  // The outflow valve has two positions here, 170 degrees in flight and 95 otherwise; it does not
  // follow the cabin pressure. The white arc spans those same two angles and is left out on the
  // ground.
  p.Tick(brushGreen, inFlight ? 170 : 95, 262.5, 241, 40, 1.35, 35);
  DrawArc(brushRed, 95, 90, 262.5, 241, 40, 1.5f, false);
  for (double a : {157.5, 135.0, 112.5}) p.Tick(brushWhite, a, 262.5, 241, 43, 1.35, 2);
  p.Circle(brushWhite, 1, 262.5, 241, 2.5);

  p.Line(brushDarkGrey, 1.2f, 263, 241, 298, 241);
  p.Line(brushDarkGrey, 1.2f, 298, 199, 298, 241);
  p.Line(brushDarkGrey, 1.2f, 298, 199, 303, 199);
  p.Line(brushGreen, 1.2f, 303, 199, 303, 181);
  p.Circle(brushWhite, 1, 303, 178, 2.5);
  p.Line(brushDarkGrey, 1.2f, 298, 147, 298, 157);

  struct Label {
    const char* text;
    bool cyan;
    double x, y;
  };
  // The table is static, so it is built once and not on each frame; the flag picks cyan for units
  // and white for names.
  static const Label kLabels[] = {
      {"SAFETY", false, 295, 169}, {"=P", false, 69, 41},      {"PSI", true, 69, 52},
      {"V/S", false, 165, 41},     {"FT/MIN", true, 170, 52},  {"CAB ALT", false, 259, 41},
      {"FT", true, 264, 52},       {"PACK 1", false, 53, 275}, {"PACK 2", false, 286, 275},
      {"VENT", false, 125, 211},   {"INLET", false, 92, 232},  {"OUTLET", false, 166, 232}};
  for (const Label& l : kLabels) p.Text(disp, l.cyan ? brushCyan : brushWhite, l.x, l.y, l.text);
  DrawTriangle(brushGreen, -1, 0, 10, 54, 264);
  DrawTriangle(brushGreen, -1, 0, 10, 287, 264);

  // This text format is a member that outlives the call, so its alignment is changed just for the
  // three readings and put back below. A return added between the two places would leave it
  // centred for later users.
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Center);
  FormatEcam11_5Right->SetParagraphAlignment(draw::ParagraphAlignment::Center);
  const draw::TextFormat* f = FormatEcam11_5Right.get();
  p.Number(f, brushGreen, 89, 107, TenthsText(dp), 4, dp);
  // The figures move in steps of 100 while the needles use the exact values, so a needle can move
  // without its number changing.
  p.Text(f, brushGreen, 195, 91, Num(RoundTo(vs, 100)), 0);
  p.Text(f, brushGreen, 290, 103, Num(RoundTo(alt, 100)), 0);
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Trailing);
  FormatEcam11_5Right->SetParagraphAlignment(draw::ParagraphAlignment::Far);
}

}  // namespace monitordeck
