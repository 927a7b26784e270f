// The permanent data line under every page: TAT, SAT, ISA deviation, UTC time and gross weight.
#include "monitordeck/pages/permanent_data.h"

#include "monitordeck/pages/page_kit.h"

namespace monitordeck {
namespace pages {

// Formats the figures of the permanent data line and draws them at fixed places. The functions in
// the pages namespace turn plain numbers into texts without touching the display, and
// DrawPermanentData reads the variables, passes them through and places the results. Labels are
// drawn first, then the values. FormatEcam10_5 is a shared member whose alignment is changed on
// the way, so the order of the calls around it matters.
std::string TemperatureText(double celsius) {
  const double t = Nearest(celsius);
  // The plus sign goes by the value before rounding: -0.4 shows "0", 0.4 shows ",0".
  return (celsius >= 0 ? "," : "") + TruncText(t);
}

double IsaDeviation(double sat, double altitudeFeet) {
  // Up to 36000 ft the standard temperature falls with height, and above that it is a constant
  // -56.5. At 10000 ft it is 288.15 - 19.812 - 273.15 = -4.812, so a SAT of 5 gives 9.812, cut to
  // 9.
  const double d = altitudeFeet > 36000 ? sat + 56.5 : sat - (288.15 - 0.0019812 * altitudeFeet - 273.15);
  return std::trunc(d);
}

std::string IsaDeviationText(double sat, double altitudeFeet) {
  const double d = IsaDeviation(sat, altitudeFeet);
  // The sign is taken after truncation here, so -0.4 counts as zero and gets the plus, unlike in
  // TemperatureText.
  return (d >= 0 ? "," : "") + TruncText(d);
}

std::string GrossWeightText(double pounds, double combustion1, double combustion2) {
  if (combustion1 == 0 && combustion2 == 0) return "--";
  // 140000 lb is 63502.88 kg; 635.03 + 0.5 floors to 635, which shows 63500.
  return Num(std::floor(pounds * 0.453592 / 100 + 0.5) * 100);
}

std::string TwoDigits(double v) {
  const std::string t = TruncText(v);
  return v < 10 ? "0" + t : t;
}

}  // namespace pages

using namespace pages;

void D2DGauge::DrawPermanentData() {
  if (!renderTarget || !FormatDisp10) return;
  Page p(*this);
  const bool baroStd = Lv(LV_TS_MPL_Baro_STD) != 0;
  p.Text(FormatDisp10.get(), brushWhite, 25, 302.5, "TAT");
  p.Text(FormatEcam10.get(), brushCyan, 90, 302, ";");
  p.Text(FormatDisp10.get(), brushWhite, 25, 314.5, "SAT");
  p.Text(FormatEcam10.get(), brushCyan, 90, 314, ";");
  if (baroStd) {
    p.Text(FormatDisp10.get(), brushWhite, 25, 327.5, "ISA");
    p.Text(FormatEcam10.get(), brushCyan, 90, 327, ";");
  }
  p.Text(FormatDisp10.get(), brushWhite, 246, 302.5, "GW");
  p.Text(FormatDisp10.get(), brushCyan, 320, 302.5, "KG");
  p.Text(FormatDisp10.get(), brushCyan, 170, 314.5, "H");

  // TextRight ends a text at x and centres it on y only with this alignment. It is set back to
  // centred and far below, once the last right-aligned value is drawn.
  FormatEcam10_5->SetTextAlignment(draw::TextAlignment::Trailing);
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Center);
  const draw::TextFormat* f = FormatEcam10_5.get();
  if (Lv(LV_IRS_TEMP_AVAIL) == 1) {
    const double sat = Ad(AD_AMBIENT_TEMPERATURE);
    p.TextRight(f, brushGreen, 75, 301, TemperatureText(Ad(AD_TOTAL_AIR_TEMPERATURE)));
    p.TextRight(f, brushGreen, 75, 313, TemperatureText(sat));
    if (baroStd) p.TextRight(f, brushGreen, 75, 326, IsaDeviationText(sat, Ad(AD_INDICATED_ALTITUDE)));
  } else {
    p.TextRight(f, brushOrange, 75, 301, "XX");
    p.TextRight(f, brushOrange, 75, 313, "XX");
  }
  const std::string gw =
      GrossWeightText(Ad(AD_TOTAL_WEIGHT), Ad(AD_GENERAL_ENG_COMBUSTION_1), Ad(AD_GENERAL_ENG_COMBUSTION_2));
  // The dashes end 10 units further left than a figure does.
  p.TextRight(f, brushGreen, gw == "--" ? 290 : 300, 301, gw);
  FormatEcam10_5->SetTextAlignment(draw::TextAlignment::Center);
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Far);

  const double hours = Ad(AD_ZULU_TIME_HOURS);
  // The time is in fractional hours: 13.75 gives 13, and 0.75 x 60 gives 45 minutes.
  const double hh = std::floor(hours), mm = std::floor((hours - hh) * 60);
  p.Text(FormatDisp10.get(), brushGreen, 155, 314.5, TwoDigits(hh));
  p.Text(FormatDisp10.get(), brushGreen, 185, 314.5, TwoDigits(mm));
}

}  // namespace monitordeck
