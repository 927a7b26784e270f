// DOOR/OXY: the fuselage seen from above with its doors, cargo doors and emergency exits, "SLIDE" once the
// doors have been closed long enough, and the cockpit oxygen pressure.
#include "monitordeck/pages/page_kit.h"

namespace monitordeck {

using namespace pages;

// Draws the door page in layers: outline, exits, slide texts, then the state of six doors from a
// table. The exits are fixed green frames whose number depends on the aircraft type, while each
// table door is read from its variable and shown as a green frame when closed or a labelled,
// filled orange box when not. The slide texts follow the time since the shared DoorOpenTime, not
// the door values read here.
void D2DGauge::DrawDoorOxyPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  const draw::TextFormat* disp = FormatDisp10.get();
  p.Text(FormatEcam16.get(), brushWhite, 170, 12, "DOOR/OXY");
  p.Line(brushDarkGrey, 1.2f, 135, 21, 205, 21);

  {
    draw::PathGeometry outline;
    // The first control point is the start itself, so only (c2x, c2y) bends the curve. The two
    // nose curves both end at (170, 31), which closes the nose.
    auto curve = [&](double x0, double y0, double c2x, double c2y, double x1, double y1) {
      outline.BeginFigure(p.P(x0, y0), draw::FigureBegin::Hollow);
      outline.AddBezier(p.P(x0, y0), p.P(c2x, c2y), p.P(x1, y1));
      outline.EndFigure(draw::FigureEnd::Open);
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
      outline.BeginFigure(p.P(x0, y0), draw::FigureBegin::Hollow);
      outline.AddLine(p.P(x1, y1));
      outline.EndFigure(draw::FigureEnd::Open);
    };
    curve(148, 81, 146, 47, 170, 31);
    line(148, 81, 148, 265);
    curve(148, 265, 148, 267, 150, 272);
    curve(191, 81, 193, 47, 170, 31);
    line(191, 81, 191, 265);
    curve(191, 265, 191, 267, 189, 272);
    line(148, 161, 88, 179);
    line(191, 161, 251, 179);
    if (outline.IsValid())
      renderTarget->DrawGeometry(outline, brushWhite, 1.35f);
    else
      g_lastResult.store(-1);
  }

  const double type = Lv(LV_TS_TypeIdent);
  p.Rect(brushGreen, 1.5f, 166, 46, 174, 52);
  p.Rect(brushGreen, 1.5f, 175, 63, 181, 72);
  p.Rect(brushGreen, 1.5f, 158, 63, 164, 72);
  p.Rect(brushGreen, 1.5f, 171, 108, 179, 114);
  p.Rect(brushGreen, 1.5f, 150, 187, 156, 198);
  // Types between 30 and 40 get one extra pair of exits, types above 40 get a pair further
  // forward; exactly 40 gets neither.
  if (type > 30 && type < 40) {
    p.Rect(brushGreen, 1.5f, 150, 170, 156, 181);
    p.Rect(brushGreen, 1.5f, 183, 170, 189, 181);
  }
  if (type > 40) {
    p.Rect(brushGreen, 1.5f, 150, 147, 156, 158);
    p.Rect(brushGreen, 1.5f, 183, 147, 189, 158);
  }
  p.Rect(brushGreen, 1.5f, 183, 187, 189, 198);

  // Slides count as armed once every door has stayed closed for a while.
  const double t = Ad(AD_ABSOLUTE_TIME) - GetSharedState().varBlock->DoorOpenTime.load();
  auto slides = [&](double y) {
    p.Text(disp, brushWhite, 126, y, "SLIDE");
    p.Text(disp, brushWhite, 214, y, "SLIDE");
  };
  // The rows appear one after another: at t = 58 just the one at y 183, at 62 also the one at 92,
  // past 65 the rest.
  if (t > 55) slides(183);
  if (t > 60) slides(92);
  if (t > 65) {
    slides(252);
    if (type > 40) slides(152);
  }

  struct Door {
    // Chooses how index is read: through Ad when true, through Lv when false. A wrong flag would
    // fetch an unrelated variable.
    bool simVar;
    int index;  // AircraftData entry or L:var
    double rect[4];
    const char* label;
    double labelX, labelY, dashX;
    int dashes;
  };
  static const Door kDoors[6] = {
      {true, AD_EXIT_OPEN_0, {150, 86, 156, 98}, "CABIN", 68, 92, 87, 11},
      {true, AD_EXIT_OPEN_1, {150, 246, 156, 258}, "CABIN", 68, 252, 87, 11},
      {false, LV_TS_Cabindoor3, {183, 86, 189, 98}, "CABIN", 272, 92, 196, 11},
      {false, LV_TS_Cabindoor4, {183, 246, 189, 258}, "CABIN", 272, 252, 196, 11},
      {true, AD_EXIT_OPEN_2, {182, 120, 190, 131}, "CARGO", 252, 125.5, 196, 7},
      {true, AD_EXIT_OPEN_3, {182, 211, 190, 222}, "CARGO", 252, 216.5, 196, 7},
  };
  for (const Door& d : kDoors) {
    const double v = d.simVar ? Ad(d.index) : Lv(static_cast<NamedVarIndex>(d.index));
    // Closed means exactly 0, so a door that has only begun to move, say 0.01, already shows as
    // open.
    if (v == 0) {
      p.Rect(brushGreen, 1.5f, d.rect[0], d.rect[1], d.rect[2], d.rect[3]);
      continue;
    }
    p.Text(disp, brushOrange, d.labelX, d.labelY, d.label);
    // Dashes are 3.5 long with 1.6 between them. Eleven from x 87 end at 141.5, short of the door
    // at 150.
    for (int i = 0; i < d.dashes; ++i)
      p.Line(brushOrange, 1.5f, d.dashX + 5.1 * i, d.labelY, d.dashX + 3.5 + 5.1 * i, d.labelY);
    p.Fill(brushOrange, d.rect[0], d.rect[1], d.rect[2], d.rect[3]);
  }

  p.Text(disp, brushWhite, 287, 10, "CKPT  OXY");
  p.Text(disp, brushCyan, 303, 23, "PSI");
  p.Text(FormatEcam12.get(), brushGreen, 275, 22, "1400");
}

}  // namespace monitordeck
