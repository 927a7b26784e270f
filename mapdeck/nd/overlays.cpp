/*
 * Draws the small overlays from the current mode, range, scale and inputs. The ROSE and PLAN rings
 * are centred near pixel 170,170, the ARC ones near 170,269. The level-off marks are drawn around
 * the origin instead, so the caller has to have moved it to the aircraft. The energy circle leaves
 * its dash pattern on a pen shared through the module palette.
 */
#include "mapdeck/nd/overlays.h"

#include <cmath>
#include <cstdio>

#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"

namespace mapdeck {

namespace {

std::string Format(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

std::string rangeRingLabel(double value, double rangeNm) {
  // At 10 NM the quarter and three-quarter values are 2.5 and 7.5 and need a decimal; from 20 NM
  // up they are whole, such as 5.
  return Format(rangeNm == 10.0 ? "%.1f" : "%.0f", value);
}

void drawRangeRings(mapdeck_Gauge& g) {
  NdGraphics& gr = *g.graphics;
  const Pen& ring = modulePalette().penRangeRingDash1;
  const int mode = ndModeActive.load();
  const double range = ndRangeNm.load();
  const bool tcasOn = saturatingInt(readLVar(LV_Mod_Xponder_mode)) >= 4;
  auto label = [&](const std::string& text, float x, float y) {
    gr.DrawString(text, g.fontDisp12, x, y, nullptr, g.brushCyan);
  };
  // The scale puts half the range 114 pixels out, so this ring of radius 56 marks a quarter. PLAN
  // keeps it whatever the transponder mode, and the labels are drawn even without it.
  if (mode == 0 || mode == 1 || mode == 2 || mode == 4) {
    // The TCAS ring marks stand where the quarter ring would be.
    if (!(mode <= 2 && tcasOn && range <= 10)) gr.DrawEllipse(ring, 114, 114, 112, 112);
    label(rangeRingLabel(range * 0.5, range), 88, 239);
    label(rangeRingLabel(range * 0.25, range), 132, 200);
  } else if (mode == 3) {
    // With the full range at 211 pixels, the diameters 316, 211 and 105 give radii close to three
    // quarters, a half and a quarter of it.
    gr.DrawArc(ring, 12, 110, 316, 316, 190, 160);
    gr.DrawArc(ring, 64, 162, 211, 211, 190, 160);
    if (!(tcasOn && range <= 10)) gr.DrawArc(ring, 117, 216, 105, 105, 180, 180);
    const std::string outer = rangeRingLabel(range * 0.75, range);
    label(outer, 30, 197);
    label(outer, outer.size() > 2 ? 284 : 291, 195);
    const std::string half = Format("%.0f", range * 0.5);
    label(half, 78, 218);
    label(half, half.size() > 2 ? 236 : half.size() < 2 ? 250 : 243, 217);
  }
}

void drawEnergyCircle(mapdeck_Gauge& g) {
  const NdInputs& in = ndInputs();
  if (!in.energyVisible) return;
  Pen& pen = modulePalette().penEnergyGreen1;
  pen.SetDashStyle(DashStyle::Custom);
  pen.SetDashPattern({5.4f, 5.4f});
  const float r = static_cast<float>(pxPerNm.load() * in.energy);
  // The diameter is rounded from the unrounded radius: r = 20.3 gives R = 20 but D = 41.
  const float R = std::trunc(r + 0.5f), D = std::trunc(2 * r + 0.5f);
  const int mode = ndModeActive.load();
  if (mode <= 2 && r <= 113)
    g.graphics->DrawArc(pen, 170 - R, 170 - R, D, D, 250, 40);
  else if (mode == 3 && r <= 213)
    g.graphics->DrawArc(pen, 170 - R, 269 - R, D, D, 250, 40);
}

void drawLevelOffMarks(mapdeck_Gauge& g) {
  const int mode = ndModeActive.load();
  if (mode == 4) return;
  NdGraphics& gr = *g.graphics;
  const NdInputs& in = ndInputs();
  const double H = in.trueNorthRef ? in.headingTrue : in.headingGyro + in.magVar;
  // Below 50 the heading stands in for the track and nothing turns; otherwise a track of 95
  // against a heading of 90 turns the marks by 5 degrees.
  const double T = in.groundSpeed >= 50 ? trueTrack : H;
  gr.RotateTransform(static_cast<float>(T - H));
  const float P = static_cast<float>(pxPerNm.load());
  const float b = -(P * static_cast<float>(in.levelOffDist)) - 1, a = -1;
  // The tens digit picks the slanted stroke, 1 rising to the mark and 2 falling to it, and the
  // unit picks the pen: 14 is a rising cyan mark. Other codes draw no level-off mark.
  const int code = in.levelOffData, tens = code / 10, unit = code % 10;
  if ((tens == 1 || tens == 2) && unit >= 0 && unit <= 4) {
    const Pen* pens[5] = {&g.penMagenta2, &g.penMagenta2, &g.penAmber2, &g.penWhite2, &g.penCyan2};
    const Pen& pen = *pens[unit];
    if (tens == 1)
      gr.DrawLine(pen, a - 25, b + 10, a - 15, b);
    else
      gr.DrawLine(pen, a - 25, b - 10, a - 15, b);
    gr.DrawLine(pen, a - 15, b, a, b);
    gr.DrawLine(pen, a, b, a - 3, b - 3);
    gr.DrawLine(pen, a, b, a - 3, b + 3);
  }
  if (in.speedChgData == 1)
    gr.FillEllipse(g.brushMagentaBright, -5, -(P * static_cast<float>(in.speedChgDist)) - 5, 10, 10);
  gr.ResetTransform();
}

void drawAircraftSymbol(mapdeck_Gauge& g, float x, float y, float rotation) {
  NdGraphics& gr = *g.graphics;
  // Undone below by the opposite turn, not a reset, so the caller's own transform survives.
  if (rotation != 0) gr.RotateTransform(rotation);
  gr.DrawLine(g.penYellow2, x - 16, y, x + 16, y);
  gr.DrawLine(g.penYellow2, x - 6, y + 15, x + 6, y + 15);
  gr.DrawLine(g.penYellow2, x, y + 20, x, y - 11);
  if (rotation != 0) gr.RotateTransform(-rotation);
}

void drawOffsetText(mapdeck_Gauge& g, float x, float y) {
  const double o = ndInputs().pathOffset;
  const StringFormat& near = modulePalette().formatNear;
  g.graphics->DrawString("OFST", g.fontDisp12, x, y, &near, g.brushGreen);
  const double v = o > 0 ? o : -o;
  const bool fraction = v != std::trunc(v);
  char buf[64];
  if (fraction)
    std::snprintf(buf, sizeof buf, "%s %0.1f", o > 0 ? "R" : "L", v);
  else
    std::snprintf(buf, sizeof buf, "%s %d", o > 0 ? "R" : "L", saturatingInt(v));
  g.graphics->DrawString(buf, g.fontDisp12, x, y + 12, &near, g.brushGreen);
}

void drawCrossTrackText(mapdeck_Gauge& g, float x, float y) {
  const double e = ndInputs().crossTrackError;
  const ModulePalette& p = modulePalette();
  // Errors smaller than 0.1 either way draw nothing; -0.3 reads 0.3L.
  if (e >= 0.1)
    g.graphics->DrawString(Format("%0.1fR", e), g.fontDisp12, x + 21, y, &p.formatNear, g.brushGreen);
  else if (e <= -0.1)
    g.graphics->DrawString(Format("%0.1fL", -e), g.fontDisp12, x - 19, y, &p.formatFar, g.brushGreen);
}

}  // namespace mapdeck
