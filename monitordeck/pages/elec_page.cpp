// ELEC: batteries with their trend, the DC and AC buses, the source of each AC main bus, the TRs, the
// engine generators with their drives, the APU generator and external power.
#include "monitordeck/pages/page_kit.h"
#include "monitordeck/pages/page_values.h"

namespace monitordeck {

using namespace pages;

namespace pages {

// Draws the electrical page from switch, bus, load and voltage variables. A generator counts as
// available with its button on, N1 at 18 or more and its drive connected; that result colours its
// title and decides between its volt and hertz figures and an amber 0. The lines feeding AC 1 and
// AC 2 follow the bus configuration numbers instead, and each battery compares its voltage with
// the cached previous one. Part of the APU block is drawn under a shifted transform, which must be
// reset before the rest.
bool GeneratorAvailable(double pushButton, double n1, double idgDisconnected) {
  return pushButton != 0 && n1 >= 18 && idgDisconnected == 0;
}

}  // namespace pages

// Later shapes cover earlier ones, so the order is fixed: feeder lines, then bus bars and boxes,
// then the texts on top of them.
void D2DGauge::DrawElecPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat *e10 = FormatEcam10.get(), *e12 = FormatEcam12.get(), *disp = FormatDisp10.get();
  p.Text(FormatEcam16.get(), brushWhite, 28, 15, "ELEC");
  p.Line(brushDarkGrey, 1.2f, 10, 24, 47, 24);
  // These lines run straight through places that are filled later. The one at x 35 goes from y 55
  // to 158, and the black TR 1 box hides its part between 90 and 132.
  for (const auto& l : {std::array<double, 4>{40, 158, 170, 158},
                        {35, 55, 35, 158},
                        {305, 55, 305, 158},
                        {150, 25, 150, 72},
                        {52, 55, 150, 55}})
    p.Line(brushGreen, 1.2f, l[0], l[1], l[2], l[3]);

  // Sources of AC 1 and AC 2: the mirror images of each other.
  const double ac1 = Lv(LV_AC1_Conf), ac2 = Lv(LV_AC2_Conf);
  // Draws how one AC bus is fed. x is the bus's own column and otherX the drop towards the
  // opposite generator. Configuration 0 means no supply and leaves the bus without arrow or line;
  // every other value gets the arrow and a stub from y 183 up to 173.
  auto supply = [&](double conf, double x, double genPb, double otherX) {
    if (conf == 0) return;
    DrawTriangle(brushGreen, -1, 90, 8, x, 173);
    DrawScaledLine(brushGreen, 1.35f, x, 183, x, 173);
    // Configuration 1 is the bus's own generator; the line down to its box also needs the push
    // button at 1.
    if (conf == 1 && genPb == 1) DrawScaledLine(brushGreen, 1.35f, x, 195, x, 183);
    // Configuration 2 takes the opposite generator. For AC 1 the line runs along y 183 from x 35
    // to 290, then down to 195, just above the GEN 2 box that starts at 196.
    if (conf == 2) {
      DrawScaledLine(brushGreen, 1.35f, x, 183, otherX, 183);
      DrawScaledLine(brushGreen, 1.35f, otherX, 195, otherX, 183);
    }
    // Configuration 3 leads to x 125, the column of the APU generator.
    if (conf == 3) {
      DrawTriangle(brushGreen, -1, 90, 8, 125, 208);
      DrawScaledLine(brushGreen, 1.35f, x, 183, 125, 183);
      DrawScaledLine(brushGreen, 1.35f, 125, 183, 125, 200);
    }
    // Configuration 4 leads to x 214, the column of external power.
    if (conf == 4) {
      DrawTriangle(brushGreen, -1, 90, 8, 214, 220);
      DrawScaledLine(brushGreen, 1.35f, x, 183, 214, 183);
      DrawScaledLine(brushGreen, 1.35f, 214, 183, 214, 212);
    }
  };
  supply(ac1, 35, Lv(LV_TS_OVH_ELECGENL), 290);
  supply(ac2, 305, Lv(LV_TS_OVH_ELECGENR), 50);

  p.Fill(brushDarkGrey, 5, 49, 52, 62);
  p.Fill(brushDarkGrey, 135, 19, 205, 33);
  p.Fill(brushDarkGrey, 135, 65, 205, 79);
  p.Fill(brushDarkGrey, 287, 49, 334, 62);
  p.Fill(brushDarkGrey, 4, 150, 82, 165);
  p.Fill(brushDarkGrey, 258, 150, 334, 165);
  p.Fill(brushDarkGrey, 135, 150, 205, 165);
  p.Fill(brushBlack, 9, 90, 59, 132);
  // The TR frame turns orange on the same condition that removes the feeder above, configuration 0
  // of its AC bus.
  p.Rect(ac1 == 0 ? brushOrange : brushDarkGrey, 1, 9, 90, 59, 132);
  p.Fill(brushBlack, 282, 90, 331, 132);
  p.Rect(ac2 == 0 ? brushOrange : brushDarkGrey, 1, 282, 90, 331, 132);
  p.Rect(brushDarkGrey, 1, 9, 196, 59, 250);
  p.Rect(brushDarkGrey, 1, 282, 196, 331, 250);

  p.Text(e12, brushGreen, 29, 54.5, "DC 1");
  p.Text(e12, brushGreen, 170, 71, "DC ESS");
  p.Text(e12, brushGreen, 311, 54.5, "DC 2");
  p.Text(e12, brushGreen, 43, 156.5, "AC 1");
  p.Text(e12, brushGreen, 296, 156.5, "AC 2");
  p.Text(e12, brushGreen, 170, 156.5, "AC ESS");
  const double bat1 = Lv(LV_TS_OVH_ELECBAT1), bat2 = Lv(LV_TS_OVH_ELECBAT2);
  // One battery switched on is enough to show the bus as powered.
  if (bat1 == 1 || bat2 == 1)
    p.Text(e12, brushGreen, 170, 25, "DC BAT");
  else
    p.Text(e12, brushAmber, 170, 25, "XX");

  // Batteries: the trend is the voltage against the cache's previous value.
  struct Battery {
    NamedVarIndex pb, volts;
    double left, x, unitX;
    const char* title;
    // charging: arrow line, triangle orientation and x, current text and its x; then discharging
    double chargeLine[2], chargeTri;
    int chargeOrient;
    // The current figures are constants of the table; the sign of the trend merely selects between
    // them.
    const char* chargeText;
    double chargeTextX;
    double dischargeLine[2], dischargeTri;
    int dischargeOrient;
    const char* dischargeText;
    double dischargeTextX, zeroTextX;
  };
  static const Battery kBatteries[2] = {
      {LV_TS_OVH_ELECBAT1,
       LV_Battery1_custom_voltage,
       59,
       85,
       98,
       "BAT 1",
       {119, 135},
       119,
       -2,
       "4",
       89,
       {111, 127},
       127,
       -4,
       "32",
       84.5,
       89},
      {LV_TS_OVH_ELECBAT2,
       LV_Battery2_custom_voltage,
       229,
       255,
       268,
       "BAT 2",
       {205, 221},
       221,
       -4,
       "3",
       259,
       {213, 229},
       213,
       -2,
       "31",
       254.5,
       259},
  };
  for (const Battery& b : kBatteries) {
    if (Lv(b.pb) == 1) {
      NamedVar& v = Var(b.volts);
      const double volts = GetNamedVar(v);
      // There is no dead band: 28.1 after 28.0 counts as charging, 27.9 as discharging, and only
      // an equal value gives the plain 0 without an arrow. The relaxed load fetches this one
      // number and orders nothing else between threads.
      const double trend = volts - v.previous.load(std::memory_order_relaxed);
      if (trend > 0) {
        p.Line(brushGreen, 1.2f, b.chargeLine[0], 25, b.chargeLine[1], 25);
        DrawTriangle(brushGreen, b.chargeOrient, 0, 8, b.chargeTri, 25);
        // Clears the inside of the battery box, so the current, volts, units and title have to be
        // drawn after it.
        p.Fill(brushBlack, b.left, 2, b.left + 52, 46);
        p.Text(e12, brushGreen, b.chargeTextX, 35, b.chargeText);
      } else if (trend < 0) {
        p.Line(brushGreen, 1.2f, b.dischargeLine[0], 25, b.dischargeLine[1], 25);
        DrawTriangle(brushGreen, b.dischargeOrient, 0, 8, b.dischargeTri, 25);
        p.Fill(brushBlack, b.left, 2, b.left + 52, 46);
        p.Text(e12, brushGreen, b.dischargeTextX, 35, b.dischargeText);
      } else {
        p.Text(e12, brushGreen, b.zeroTextX, 35, "0");
      }
      p.Text(e10, brushCyan, b.unitX, 23, "V");
      p.Text(e10, brushCyan, b.unitX, 36, "A");
      p.Text(e12, brushGreen, b.x, 22, TruncText(volts));
    } else {
      p.Text(e12, brushWhite, b.x, 27, "OFF");
    }
    p.Text(e12, brushWhite, b.x, 10, b.title);
    p.Rect(brushDarkGrey, 1, b.left, 2, b.left + 52, 46);
  }

  const bool gen1 =
      GeneratorAvailable(Lv(LV_TS_OVH_ELECGENL), Lv(LV_0TURB_ENG_CORRECTED_N1_1), Lv(LV_TS_OVH_IDG1));
  const bool gen2 =
      GeneratorAvailable(Lv(LV_TS_OVH_ELECGENR), Lv(LV_0TURB_ENG_CORRECTED_N1_2), Lv(LV_TS_OVH_IDG2));
  p.Text(e12, brushWhite, 34, 98, "TR 1");
  p.Text(e10, brushCyan, 47, 110, "V");
  p.Text(e10, brushCyan, 47, 123, "A");
  p.Text(e12, brushWhite, 306.5, 98, "TR 2");
  p.Text(e10, brushCyan, 319.5, 110, "V");
  p.Text(e10, brushCyan, 319.5, 123, "A");
  p.Text(e12, gen1 ? brushWhite : brushAmber, 34, 204, "GEN 1");
  p.Text(e10, brushCyan, 47, 217, "@");
  p.Text(e10, brushCyan, 47, 230, "V");
  p.Text(e10, brushCyan, 50, 243, "HZ");
  p.Text(e12, gen2 ? brushWhite : brushAmber, 306.5, 204, "GEN 2");
  p.Text(e10, brushCyan, 319.5, 217, "@");
  p.Text(e10, brushCyan, 319.5, 230, "V");
  p.Text(e10, brushCyan, 322.5, 243, "HZ");
  const bool apuMaster = Lv(LV_TS_OVH_APU_MASTER) != 0;
  // Amber needs the master switch on and a speed not above 99. Written as a negated comparison,
  // the test also gives amber when the speed is not a number.
  p.Text(disp, apuMaster && !(Lv(LV_APU_PCT_RPM) > 99) ? brushAmber : brushWhite, 125, 217, "APU GEN");

  // The shift of 45 by 162 page units, scaled to the target, is meant for DrawApuGenValues alone.
  // ResetTransform must follow, or the units and the frame below would move as well.
  ApplyTransform(draw::Matrix::Translation(static_cast<float>(45 * p.sx), static_cast<float>(162 * p.sy)));
  DrawApuGenValues(p);
  ResetTransform();
  if (apuMaster) {
    p.Text(e10, brushCyan, 135, 231, "@");
    p.Text(e10, brushCyan, 135, 244, "V");
    p.Text(e10, brushCyan, 138, 257, "HZ");
    p.Rect(brushDarkGrey, 1, 100, 210, 150, 265);
  }

  if (Lv(LV_EXT_Avail) == 1) {
    p.Text(e10, brushCyan, 227, 245, "V");
    p.Text(e10, brushCyan, 230, 258, "HZ");
    p.Rect(brushDarkGrey, 1.5f, 188, 223, 241, 265);
    p.Text(e12, brushWhite, 214, 230, "EXT PWR");
    p.Text(e12, brushGreen, 207, 244, "113");
    p.Text(e12, brushGreen, 207, 257, "400");
  }

  // e12 points to this shared format, so all figures down to the switch back to Center are
  // right-aligned; the labels after that rely on it being centred again.
  FormatEcam12->SetTextAlignment(draw::TextAlignment::Trailing);
  // When ok is false the text passed in is dropped and an amber 0 takes its place.
  auto value = [&](bool ok, double x, double y, const std::string& text) {
    if (ok)
      p.TextRight(e12, brushGreen, x, y, text);
    else
      p.TextRight(e12, brushAmber, x, y, "0");
  };
  // The TR figures depend on the AC bus that feeds the TR: configuration 0 turns both volts and
  // amps to 0.
  value(ac1 != 0, 36.5, 110, "29");
  value(ac1 != 0, 36.5, 123, Num(Nearest(Lv(LV_AC1_Load))));
  value(ac2 != 0, 309, 110, "29");
  value(ac2 != 0, 309, 123, Num(Nearest(Lv(LV_AC2_Load))));
  // Generator load and drive temperature are drawn straight from their variables, whether or not
  // the generator is available.
  p.TextRight(e12, brushGreen, 39, 217, Num(Nearest(Lv(LV_Gen1_Load))));
  value(gen1, 39, 230, "115");
  value(gen1, 39, 243, "399");
  p.TextRight(e12, brushGreen, 309, 217, Num(Nearest(Lv(LV_Gen2_Load))));
  value(gen2, 309, 230, "114");
  value(gen2, 309, 243, "400");
  p.TextRight(e12, brushGreen, 79, 267, Num(Nearest(Lv(LV_IDG1_Temp_current))));
  p.TextRight(e12, brushGreen, 276, 267, Num(Nearest(Lv(LV_IDG2_Temp_current))));
  FormatEcam12->SetTextAlignment(draw::TextAlignment::Center);

  p.Text(e10, brushCyan, 85, 268, ";");
  p.Text(e10, brushCyan, 282, 268, ";");
  p.Text(e12, brushWhite, 34, 267, "IDG 1");
  p.Text(e12, brushWhite, 306.5, 267, "IDG 2");
  DrawTriangle(brushWhite, -1, 0, 6, 150, 90);
  p.Text(e12, brushWhite, 150, 100, "ESS TR");
  DrawTriangle(brushWhite, -2, 0, 6, 190, 115);
  p.Text(e12, brushWhite, 220, 115, "EMER GEN");
}

}  // namespace monitordeck
