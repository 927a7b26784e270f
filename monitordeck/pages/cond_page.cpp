// COND: the fuselage with its three zones, duct and zone temperatures, the trim-air needles and the hot-air
// manifold with its valve.
#include "monitordeck/pages/page_kit.h"

namespace monitordeck {

using namespace pages;

void D2DGauge::DrawCondPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat* disp = FormatDisp10.get();
  p.Text(FormatEcam16.get(), brushWhite, 30, 15, "COND");
  p.Line(brushDarkGrey, 1.2f, 10, 24, 50, 24);

  // Fourteen open figures of one segment each; a curve's first control point is its start.
  struct Figure {
    double x0, y0;
    bool curve;
    double c2x, c2y, x1, y1;
  };
  // For a straight segment the two control values are unused and stay 0. The lower edge at y = 82
  // is left open at 74..95, 150..173 and 226..247, which are the places below the three zones
  // where the ducts come in.
  static const Figure kOutline[14] = {
      {35, 58, true, 41, 53, 49, 51},    {49, 51, true, 53, 43, 64, 41},  {64, 41, false, 0, 0, 261, 41},
      {261, 41, true, 266, 39, 269, 44}, {119, 41, false, 0, 0, 119, 82}, {118, 82, false, 0, 0, 150, 82},
      {173, 82, false, 0, 0, 205, 82},   {205, 82, false, 0, 0, 226, 82}, {247, 82, false, 0, 0, 261, 82},
      {261, 82, true, 265, 83, 270, 78}, {119, 82, false, 0, 0, 95, 82},  {74, 82, false, 0, 0, 62, 82},
      {62, 82, true, 45, 81, 37, 73},    {200, 60, false, 0, 0, 200, 82},
  };
  // The path is built in the gauge's sectorGeometry member, so it starts from a new object to drop
  // whatever the member held.
  sectorGeometry = draw::PathGeometry();
  sectorGeometry.SetFillMode(draw::FillMode::Winding);
  for (const Figure& f : kOutline) {
    // Hollow figures with open ends give bare strokes, without a fill or a closing line back to
    // the start.
    sectorGeometry.BeginFigure(p.P(f.x0, f.y0), draw::FigureBegin::Hollow);
    if (f.curve)
      sectorGeometry.AddBezier(p.P(f.x0, f.y0), p.P(f.c2x, f.c2y), p.P(f.x1, f.y1));
    else
      sectorGeometry.AddLine(p.P(f.x1, f.y1));
    sectorGeometry.EndFigure(draw::FigureEnd::Open);
  }
  if (sectorGeometry.IsValid())
    renderTarget->DrawGeometry(sectorGeometry, brushWhite, 1.35f);
  else
    g_lastResult.store(-1);
  // The member is emptied and its valid flag cleared, so that the fuselage outline is not taken
  // for a sector by later drawing.
  sectorGeometry = draw::PathGeometry();
  sectorGeometryValid = false;

  p.Text(disp, brushWhite, 300, 9, "TEMP :");
  p.Text(FormatEcam10.get(), brushCyan, 326, 8.5, ";");
  p.Text(disp, brushWhite, 85, 53, "CKPT");
  p.Text(disp, brushWhite, 161, 53, "FWD");
  p.Text(disp, brushWhite, 236, 53, "AFT");
  p.Text(disp, brushWhite, 321, 131, "HOT");
  p.Text(disp, brushWhite, 321, 145, "AIR");

  DrawScaledLine(brushGreen, 1.35f, 85, 138, 306, 138);
  // The duct lines, arcs, readings and needles all take their x from this table, so moving a zone
  // here moves them together.
  static const double kZones[3] = {85, 161, 236};
  for (double x : kZones) DrawScaledLine(brushGreen, 1.35f, x, 116, x, 138);
  // Any value other than 0 counts as open here, and 180 degrees lies along the horizontal
  // manifold.
  DrawValveSymbol(brushGreen, Lv(LV_TS_OVH_HOTAIR) != 0 ? 180 : 90, 285, 138, 10, p.w, p.h, 1.35);
  for (double x : kZones) DrawScaledLine(brushWhite, 1.35f, x, 102, x, 98);
  for (double x : kZones) DrawArc(brushWhite, 140, 40, static_cast<float>(x), 116, 14, 1.5f, false);

  // Both arrays must keep the order of kZones, because the loops below pair them by index.
  const NamedVarIndex ducts[3] = {LV_Zoneducttemp1, LV_Zoneducttemp2, LV_Zoneducttemp3};
  const NamedVarIndex zones[3] = {LV_TS_OVH_ZONETEMP1_disp, LV_TS_OVH_ZONETEMP2_disp,
                                  LV_TS_OVH_ZONETEMP3_disp};
  for (int i = 0; i < 3; ++i)
    p.Text(FormatEcam12.get(), brushGreen, kZones[i], 68, Num(Nearest(Lv(ducts[i]))), 0);
  // Centred vertically for the zone temperatures only; the format is shared, so it goes back to
  // Far after the loop.
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Center);
  for (int i = 0; i < 3; ++i)
    p.Text(FormatEcam10_5.get(), brushGreen, kZones[i], 87, Num(Nearest(Lv(zones[i]))), 0);
  FormatEcam10_5->SetParagraphAlignment(draw::ParagraphAlignment::Far);

  // Trim-air needles: one angle for all three, positive trim turns them towards "C".
  const double a = -0.8 * Ad(AD_ELEVATOR_TRIM_PCT);
  for (double x : kZones) {
    // A trim reading of 50 gives -40 degrees, a turn to the left and so towards "C". Each needle
    // turns about the base of its own zone, in scaled coordinates because the transform works on
    // pixels. It is reset before the letters, which would otherwise turn with the needle.
    ApplyTransform(draw::Matrix::Rotation(static_cast<float>(a), p.P(x, 116)));
    DrawTriangle(brushGreen, -1, 90, 5, x, 108);
    DrawScaledLine(brushGreen, 1.35f, x, 116, x, 108);
    ResetTransform();
    p.Text(disp, brushWhite, x - 17, 108, "C");
    p.Text(disp, brushWhite, x + 17, 108, "H");
  }
}

}  // namespace monitordeck
