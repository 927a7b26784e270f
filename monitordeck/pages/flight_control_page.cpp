// F/CTL: spoilers and speed brakes, the flight-control computers, ailerons and elevators on their scales,
// pitch trim, the rudder and the hydraulic letters of each surface.
#include "monitordeck/pages/page_kit.h"
#include "monitordeck/pages/page_values.h"

namespace monitordeck {

using namespace pages;

namespace pages {

// Pointer y of a surface: the gain above neutral differs from the one below.
double ElevatorPointerY(double v) {
  // Maps 0 to 100 onto -1 to 1 with 50 as neutral. The pointer then stands at y 181 for 100, 221
  // for 50 and 241 for 0, inside the scale that runs from 179 to 243.
  const double d = (v - 50) / 50;
  return v > 50 ? 221 - 40 * d : 221 - 20 * d;
}
double LeftAileronPointerY(double v) {
  // 100 gives y 82 and 0 gives 143, so the travel is 31 upwards and 30 downwards. At 50 both
  // branches meet at 113 and the pointer does not jump.
  const double d = (v - 50) / 50;
  return v > 50 ? 113 - 31 * d : 113 - 30 * d;
}
double RightAileronPointerY(double v) {
  // Runs the opposite way to the left side: 100 gives y 143 and 0 gives 82. The larger gain still
  // belongs to the upward half.
  const double d = (v - 50) / 50;
  return v > 50 ? 113 + 30 * d : 113 + 31 * d;
}

}  // namespace pages

// Reads the three hydraulic pressures once at the start and lets them colour pointers, letters and
// rudder, so these agree within a frame. The alignment of the shared FormatEcam11_5Right is
// changed twice on the way and must be put back each time, since later draws here and on other
// pages count on it.
void D2DGauge::DrawFlightControlPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat *disp = FormatDisp10.get(), *f6 = FormatEcam11_5Right.get();
  const double green = Lv(LV_Green_Pressure), blue = Lv(LV_Blue_Pressure), yellow = Lv(LV_Yellow_Pressure);
  p.Text(FormatEcam16.get(), brushWhite, 33, 15, "F/CTL");
  p.Line(brushDarkGrey, 1.2f, 8, 23, 58, 23);
  DrawSpoilerGroups(p);

  // Centred for this one title, whose box spans the full page width.
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Center);
  p.TextIn(f6, brushWhite, 0, 0, 340, 65, "SPD BRK");
  // The computer boxes below need trailing alignment: label and number then end at the same right
  // edge, which is what puts the green digit exactly on the white one.
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Trailing);

  static const double kWing[][4] = {{55, 35, 55, 39},   {138, 23, 55, 35},  {138, 23, 138, 27},
                                    {285, 35, 285, 39}, {202, 23, 285, 35}, {202, 23, 202, 27},
                                    {78, 64, 78, 67},   {138, 60, 78, 67},  {138, 57, 138, 60},
                                    {264, 64, 264, 67}, {200, 60, 264, 67}, {200, 57, 200, 60}};
  for (const auto& l : kWing) DrawScaledLine(brushDarkGrey, 1.35f, l[0], l[1], l[2], l[3]);

  // ELAC and SEC boxes: the green number is drawn over the label's last character.
  struct Computer {
    double lines[3][4];
    // Null where only the number is drawn; the label appears once for each group of boxes.
    const char* label;
    const char* number;
    double rect[4];
  };
  static const Computer kComputers[5] = {
      {{{97, 105, 139, 105}, {139, 90, 139, 105}, {130, 90, 139, 90}}, "ELAC 1", "1", {95, 88, 137, 102}},
      {{{112, 115, 154, 115}, {154, 100, 154, 115}, {148, 100, 154, 100}}, nullptr, "2", {110, 98, 152, 112}},
      {{{207, 90, 213, 90}, {213, 90, 213, 105}, {172, 105, 213, 105}}, "SEC 1", "1", {174, 88, 211, 102}},
      {{{222, 100, 228, 100}, {228, 100, 228, 115}, {187, 115, 228, 115}}, nullptr, "2", {174, 98, 226, 112}},
      {{{237, 110, 243, 110}, {243, 110, 243, 125}, {202, 125, 243, 125}},
       nullptr,
       "3",
       {174, 108, 241, 122}},
  };
  for (const Computer& c : kComputers) {
    for (const auto& l : c.lines) DrawScaledLine(brushDarkGrey, 1.35f, l[0], l[1], l[2], l[3]);
    if (c.label) p.TextIn(f6, brushWhite, c.rect[0], c.rect[1], c.rect[2], c.rect[3], c.label);
    p.TextIn(f6, brushGreen, c.rect[0], c.rect[1], c.rect[2], c.rect[3], c.number);
  }

  p.Text(disp, brushWhite, 22, 82, "L");
  p.Text(disp, brushWhite, 22, 93, "AIL");
  p.Text(disp, brushWhite, 319, 82, "R");
  p.Text(disp, brushWhite, 319, 93, "AIL");
  p.Text(disp, brushWhite, 68, 182, "L");
  p.Text(disp, brushWhite, 68, 195, "ELEV");
  p.Text(disp, brushWhite, 271, 182, "R");
  p.Text(disp, brushWhite, 271, 195, "ELEV");
  // Left and right scales as line segments, ailerons first, then elevators. The marks at y 112 and
  // 114 and at 220 and 222 enclose the neutral positions 113 and 221 of the pointer functions, so
  // scale and function must be moved together.
  static const double kScales[][4] = {
      {41, 80, 41, 145},    {38, 80, 41, 80},     {38, 80, 38, 91},     {38, 91, 41, 91},
      {38, 112, 41, 112},   {38, 114, 41, 114},   {38, 118, 41, 118},   {38, 118, 38, 120},
      {38, 120, 41, 120},   {38, 140, 41, 140},   {38, 145, 41, 145},   {38, 140, 38, 145},
      {301, 80, 301, 145},  {304, 80, 301, 80},   {304, 80, 304, 91},   {304, 91, 301, 91},
      {304, 111, 301, 111}, {304, 114, 301, 114}, {304, 118, 301, 118}, {304, 118, 304, 120},
      {304, 120, 301, 120}, {304, 140, 301, 140}, {304, 145, 301, 145}, {304, 140, 304, 145},
      {96, 179, 96, 243},   {93, 179, 96, 179},   {93, 179, 93, 184},   {93, 184, 96, 184},
      {93, 220, 96, 220},   {93, 220, 93, 222},   {93, 222, 96, 222},   {93, 238, 96, 238},
      {93, 243, 96, 243},   {93, 238, 93, 243},   {244, 179, 244, 243}, {247, 179, 244, 179},
      {247, 179, 247, 184}, {247, 184, 244, 184}, {247, 220, 244, 220}, {247, 220, 247, 222},
      {247, 222, 244, 222}, {247, 238, 244, 238}, {247, 243, 244, 243}, {247, 238, 247, 243}};
  for (const auto& l : kScales) DrawScaledLine(brushWhite, 1.35f, l[0], l[1], l[2], l[3]);

  // Pitch trim.
  const double trimPct = Ad(AD_ELEVATOR_TRIM_PCT);
  p.Text(disp, brushWhite, 160, 157, "PITCH TRIM");
  static const double kTail[][4] = {{140, 180, 120, 190}, {120, 190, 120, 202}, {120, 202, 152, 198},
                                    {200, 180, 220, 190}, {220, 190, 220, 202}, {220, 202, 188, 198}};
  for (const auto& l : kTail) DrawScaledLine(brushDarkGrey, 1.35f, l[0], l[1], l[2], l[3]);
  p.Circle(brushCyan, 1.0f, 174, 170, 1.5);
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Center);
  FormatEcam11_5Right->SetParagraphAlignment(draw::ParagraphAlignment::Center);
  // Zero gets a literal text; any other trim is shown without its sign, which the UP or DN beside
  // it carries.
  if (trimPct == 0) {
    p.Text(f6, brushGreen, 157, 174, "0.0", 0);
  } else {
    // A trim of -37 gives 37 / 7.4 = 5.0, shown with DN.
    const double t = std::fabs(trimPct / 7.4);
    p.Number(f6, brushGreen, 157, 174, TenthsText(t), 4, t);
  }
  // Ends the centring that was needed for the trim figure only.
  FormatEcam11_5Right->SetTextAlignment(draw::TextAlignment::Trailing);
  FormatEcam11_5Right->SetParagraphAlignment(draw::ParagraphAlignment::Far);
  // Zero counts as UP.
  p.Text(disp, brushGreen, 187, 175, trimPct >= 0 ? "UP" : "DN");
  p.Text(disp, brushWhite, 170, 198, "RUD");

  // Surface pointers: orange only when both of the surface's systems are low.
  auto pointer = [&](double apexX, double baseX, double y, bool orange) {
    // The apex touches the scale and the base stands 8.66 away with a height of 10, which makes
    // the triangle equilateral. The sign of that distance decides to which side it points: 97 to
    // 105.66 on the left, 244 to 235.34 on the right.
    draw::PathGeometry tri;
    tri.BeginFigure(p.P(apexX, y), draw::FigureBegin::Hollow);
    tri.AddLine(p.P(baseX, y + 5));
    tri.AddLine(p.P(baseX, y - 5));
    tri.EndFigure(draw::FigureEnd::Closed);
    renderTarget->DrawGeometry(tri, orange ? brushOrange : brushGreen, 1.35f);
  };
  // The pointers use 1500 while the letters further down use 1450, so with blue and green both at
  // 1470 the pointers are orange and the letters still green.
  const bool blueGreenLow = blue < 1500 && green < 1500;
  pointer(97, 105.66, ElevatorPointerY(Lv(LV_FBWELEV_L)), blueGreenLow);
  // The right elevator pairs blue with yellow; the other three surfaces pair blue with green.
  pointer(244, 235.34, ElevatorPointerY(Lv(LV_FBWELEV_R)), blue < 1500 && yellow < 1500);
  pointer(42, 50.66, LeftAileronPointerY(Lv(LV_FBWAlieron_L)), blueGreenLow);
  pointer(300, 291.34, RightAileronPointerY(Lv(LV_FBWAlieron_R)), blueGreenLow);

  // Letters go orange below 1450 psi; the boxes at y 215 move one unit left when green.
  const bool gOk = green >= 1450, bOk = blue >= 1450, yOk = yellow >= 1450;
  // The first pair is written out because it fixes the element type for the braced ones after it.
  for (const auto& [x, y] : {std::pair{156.0, 7.0},
                             {78.0, 131.0},
                             {262.0, 131.0},
                             {206.0, 157.0},
                             {gOk ? 155.0 : 156.0, 215.0},
                             {76.0, 227.0}})
    DrawHydSystemLetter(gOk ? brushGreen : brushOrange, 1, x, y);
  for (const auto& [x, y] : {std::pair{170.0, 7.0},
                             {64.0, 131.0},
                             {276.0, 131.0},
                             {bOk ? 169.0 : 170.0, 215.0},
                             {62.0, 227.0},
                             {271.0, 227.0}})
    DrawHydSystemLetter(bOk ? brushGreen : brushOrange, 2, x, y);
  for (const auto& [x, y] :
       {std::pair{184.0, 7.0}, {220.0, 157.0}, {yOk ? 183.0 : 184.0, 215.0}, {257.0, 227.0}})
    DrawHydSystemLetter(yOk ? brushGreen : brushOrange, 3, x, y);

  // The arcs lie symmetrically about 270 degrees, straight down, where the tip of the rudder
  // points in neutral.
  DrawArc(brushWhite, 310, 230, 170, 240, 30, 1.5f, false);
  DrawArc(brushWhite, 310, 300, 170, 240, 33, 1.5f, false);
  DrawArc(brushWhite, 240, 230, 170, 240, 33, 1.5f, false);
  DrawArc(brushWhite, 272.5f, 267.5f, 170, 240, 33, 1.5f, false);
  for (double a : {310.0, 300.0, 230.0, 240.0}) p.Tick(brushWhite, a, 170, 240, 33, 0.1, 3);

  // The rudder symbol: rotated by a direct transform about the scale's centre, then identity again.
  const bool allLow = yellow < 1450 && blue < 1450 && green < 1450;
  const draw::Color& rudder = allLow ? brushAmber : brushGreen;
  // 50 is neutral; 0 gives a rotation of 40 and 100 one of -40, which matches the outer ticks at
  // 230 and 310. The centre goes through p.P because the matrix works in target coordinates.
  transform = draw::Matrix::Rotation(static_cast<float>(-0.8 * (Lv(LV_FBWRUD_EXTANIM) - 50)), p.P(170, 240));
  renderTarget->SetTransform(transform);
  DrawArc(rudder, 180, 0, 170, 240, 4, 1.5f, false);
  // The symbol is drawn in its neutral position, tip at y 270; the matrix alone turns it.
  DrawScaledLine(rudder, 1.35f, 166, 240, 170, 270);
  DrawScaledLine(rudder, 1.35f, 174, 240, 170, 270);
  // Left in place, the rotation would also turn whatever is drawn next on this target.
  transform = draw::Matrix::Identity();
  renderTarget->SetTransform(transform);
}

}  // namespace monitordeck
