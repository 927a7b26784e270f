// WHEEL: ground spoilers, gear doors and gear, brake temperatures with the hottest brake, autobrake and the
// steering and brake warnings.
#include <algorithm>

#include "monitordeck/pages/page_kit.h"
#include "monitordeck/pages/page_values.h"

namespace monitordeck {

using namespace pages;

namespace pages {

// Door angle and whether it is closed (green) for a gear position.
double GearDoorAngle(double p, double closed, double transit) {
  // The door swings open and shuts again while the gear travels. Position 1 gives closed, 10 gives
  // transit, 50 gives 270 (fully open), 80 gives transit again and 99 gives closed.
  if (p <= 2 || p >= 98) return closed;
  if (p <= 20 || p >= 70) return transit;
  return 270;
}

}  // namespace pages

void D2DGauge::DrawWheelPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat* e12 = FormatEcam12.get();
  p.Text(FormatEcam16.get(), brushWhite, 41, 62, "WHEEL");
  p.Line(brushDarkGrey, 1.2f, 15, 70, 66, 70);

  // The spoiler drawing is shared with another page and sits 15 design units higher here. The
  // matrix works in target units, hence the factor sy. Without the reset afterwards, everything
  // drawn later would be shifted too.
  ApplyTransform(draw::Matrix::Translation(0, static_cast<float>(-15 * p.sy)));
  DrawSpoilerGroups(p);
  ResetTransform();

  for (const auto& l : {std::array<double, 4>{21, 124, 29, 124},
                        {91, 124, 101, 124},
                        {245, 124, 255, 124},
                        {316, 124, 325, 124},
                        {128, 65, 138, 65},
                        {209, 65, 219, 65}})
    p.Line(brushDarkGrey, 1.35f, l[0], l[1], l[2], l[3]);
  for (const auto& c : {std::pair{88.0, 124.0}, {258.0, 124.0}, {207.0, 65.0}, {140.0, 65.0}})
    p.Circle(brushWhite, 1.0f, c.first, c.second, 3);

  const double left = Ad(AD_GEAR_LEFT_POSITION), right = Ad(AD_GEAR_RIGHT_POSITION),
               nose = Ad(AD_GEAR_CENTER_POSITION);
  auto door = [&](double pos, double hx, double hy, double closed, double transit, double radius,
                  double inset) {
    // These limits repeat the closed range of GearDoorAngle. Change both together, or the colour
    // and the angle of a door will disagree.
    const bool shut = pos <= 2 || pos >= 98;
    DrawRadialLine(shut ? brushGreen : brushOrange, GearDoorAngle(pos, closed, transit), hx, hy, radius, p.w,
                   p.h, 1.35, inset);
  };
  // Doors come as mirrored pairs: 180 with 225, and 0 with 315, each 45 degrees towards 270. Both
  // nose doors follow the one nose gear position.
  door(left, 88, 124, 180, 225, 48, 44);
  door(right, 258, 124, 0, 315, 48, 44);
  door(nose, 140, 65, 0, 315, 24, 19);
  door(nose, 207, 65, 180, 225, 24, 19);
  auto gear = [&](double pos, double x, double y) {
    // Up to 10 no triangles are drawn. The green pair needs 99, so between 98 and 99 the door is
    // already green while the gear is still red.
    if (pos > 10 && pos < 99)
      DrawTrianglePairSymbol(brushRed, static_cast<float>(x), static_cast<float>(y), p.w, p.h);
    else if (pos >= 99)
      DrawTrianglePairSymbol(brushGreen, static_cast<float>(x), static_cast<float>(y), p.w, p.h);
  };
  gear(nose, 173.5, 65);
  gear(left, 60, 124);
  gear(right, 285.5, 124);

  struct Wheel {
    NamedVarIndex temp;
    double x;
    const char* number;
  };
  static const Wheel kWheels[4] = {{LV_Left1_wheel_temp, 32, "1"},
                                   {LV_Left2_wheel_temp, 88, "2"},
                                   {LV_Right3_wheel_temp, 258, "3"},
                                   {LV_Right4_wheel_temp, 313, "4"}};
  double temps[4], hottest = -1e300;
  // The inner assignment fills temps in the same pass that finds the maximum, and the loop below
  // needs both.
  for (int i = 0; i < 4; ++i) hottest = std::max(hottest, temps[i] = Lv(kWheels[i].temp));
  const bool marked = hottest >= 100;
  for (int i = 0; i < 4; ++i) {
    const float x = static_cast<float>(kWheels[i].x);
    DrawArcUpOrDown(brushWhite, x, 210, 27, p.w, p.h, 1.0f, 0);
    // Comparing for equality is exact because hottest is a copy of one of the four values. Brakes
    // that tie are each marked.
    DrawArcUpOrDown(marked && temps[i] == hottest ? brushGreen : brushWhite, x, 210, 27, p.w, p.h, 1.0f, 1);
    p.Text(e12, brushWhite, x, 210, kWheels[i].number);
    // 123 shows as 125, since 123 / 5 + 0.5 floors to 25. The mark above goes by the unrounded
    // value, so two brakes can both read 125 with one of them marked.
    p.Text(e12, brushGreen, x, 194, Num(RoundTo(temps[i], 5)));
  }
  p.Text(FormatEcam10.get(), brushCyan, 58, 194, ";");
  p.Text(FormatEcam10.get(), brushCyan, 285, 194, ";");
  p.Text(e12, brushWhite, 60, 210, "REL");
  p.Text(e12, brushWhite, 287, 210, "REL");
  DrawArcUpOrDown(brushWhite, 140, 80, 27, p.w, p.h, 1.0f, 0);
  DrawArcUpOrDown(brushWhite, 207, 80, 27, p.w, p.h, 1.0f, 0);

  const double autobrake = Lv(LV_Autobrake_position);
  // Position 1 hides the block unless the flash state is 1, and then the title appears without a
  // level, because 1 has no level text.
  if (autobrake != 1 || Lv(LV_Auto_BRK_flashstate) == 1) {
    p.Text(e12, brushGreen, 170, 250, "AUTO BRK");
    const char* level = autobrake == 0 ? "MAX" : autobrake == 3 ? "MED" : autobrake == 2 ? "LOW" : nullptr;
    if (level) p.Text(e12, brushGreen, 170, 265, level);
  }
  const double yellow = Lv(LV_Yellow_Pressure);
  if (Ad(AD_ANTISKID_BRAKES_ACTIVE) == 0 || yellow < 1500) {
    // The letter turns orange for low pressure alone; with the pressure up and the anti-skid off
    // it stays green beside the orange text.
    DrawHydSystemLetter(yellow < 1500 ? brushOrange : brushGreen, 3, 124, 117);
    p.Text(e12, brushOrange, 176, 117, "N/W STEERING");
  }
  if (Lv(LV_Green_Pressure) < 1500) {
    DrawHydSystemLetter(brushOrange, 1, 129, 180);
    p.Text(e12, brushOrange, 167, 180, "NORM BRK");
  }
  if (Ad(AD_ANTISKID_BRAKES_ACTIVE) == 0 || yellow < 1500) {
    DrawHydSystemLetter(brushOrange, 3, 129, 200);
    p.Text(e12, brushOrange, 167, 200, "ALTN BRK");
  }
}

}  // namespace monitordeck
