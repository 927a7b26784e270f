/*
 * Draws the compass card for each display mode and, in a separate pass, the marks that move
 * against it. Shapes are given relative to the compass centre with "up" as the aircraft's heading:
 * the transform first moves to the centre and then turns by an angle minus the heading. The rose
 * is centred at (170, 170) with radius 114 and the arc at (170, 268) with radius 211, and these
 * numbers recur in the coordinates of the ticks and marks. The north-up circle uses fixed
 * positions and no heading.
 */
#include "mapdeck/nd/compass.h"

#include <cmath>
#include <string>

#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/projection.h"
#include "platform/os/checked_int.h"

namespace mapdeck {

namespace {

// Rotations accumulate: "rotate further so that the total is X" turns by X minus what was applied.
struct Turner {
  NdGraphics& g;
  // Has to match the rotation really in force, so a Turner must start on a transform without
  // rotation, and all further turns must go through it.
  float applied = 0;
  void By(float degrees) {
    g.RotateTransform(degrees);
    applied += degrees;
  }
  void To(float total) { By(total - applied); }
};

std::string Number(const char* format, int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

int SelectedValue() {
  const NdInputs& in = ndInputs();
  return in.hdgTrk == 1 ? in.trkSet : in.hdgSelect;
}

}  // namespace

float displayedHeading() {
  const NdInputs& in = ndInputs();
  return in.trueNorthRef ? in.headingTrue : in.headingGyro;
}

bool selectedWithinArc(double s, double h) {
  // The second and third ranges are the first one shifted by a full turn. For s = 355 and h = 10
  // the second holds (320 to 420); for s = 10 and h = 355 the third does (-55 to 45).
  return (s >= h - 50 && s <= h + 50) || (s >= h + 310 && s <= h + 410) || (s >= h - 410 && s <= h - 310);
}

bool selectedOnRight(double s, double h) {
  // For headings from 180 up, the left half is one unbroken range and is tested instead. With h =
  // 270, 100 lies in 90 to 270 and goes left, while 30 goes right.
  if (h >= 180 && h <= 360) return !(s >= h - 180 && s < h);
  return s >= h && s <= h + 180;
}

void drawCompassRose(mapdeck_Gauge& gauge) {
  NdGraphics& g = *gauge.graphics;
  const ModulePalette& p = modulePalette();
  const NdInputs& in = ndInputs();
  const float h = displayedHeading();
  g.ResetTransform();
  g.DrawEllipse(p.penSymbolWhite1, 56, 56, 228, 228);
  g.TranslateTransform(170, 170);
  g.RotateTransform(-h);
  // Each pass turns twice by 5 degrees, so tick i stands at 10 * i degrees. Every third one is
  // labelled in tens of degrees, "9" for 90.
  for (int i = 0; i < 36; ++i) {
    g.DrawLine(p.penSymbolWhite1, 0, -119, 0, -114);
    if (i % 3 == 0)
      g.DrawString(Number("%d", i), gauge.fontDisp14, 0, -134, &p.formatCentre, gauge.brushWhite);
    g.RotateTransform(5);
    g.DrawLine(p.penSymbolWhite1, 0, -116, 0, -114);
    g.RotateTransform(5);
  }
  g.ResetTransform();
  g.TranslateTransform(170, 170);
  Turner t{g};
  // Seven marks, at 45 to 315 degrees; the top is left out because the yellow line stands there.
  for (int k = 0; k < 7; ++k) {
    t.By(45);
    g.FillPolygon(gauge.brushWhite, {{0, -114}, {-3, -121}, {3, -121}, {0, -114}});
  }
  if (in.nav1Obs != 0 && in.lsButton == 1 && ndModeActive == 2) {
    // 315 degrees are already applied. For a course of 90 on heading 30 the total must be 60, so
    // this turns back by 255.
    t.To(in.nav1Obs - h);
    g.DrawLine(gauge.penMagenta2, 0, -133, 0, -114);
    g.DrawLine(gauge.penMagenta2, -3, -119, 3, -119);
  }
  g.ResetTransform();
  g.DrawLine(gauge.penYellow2, 170, 49, 170, 67);
}

void drawCompassArc(mapdeck_Gauge& gauge) {
  NdGraphics& g = *gauge.graphics;
  const ModulePalette& p = modulePalette();
  const NdInputs& in = ndInputs();
  const float h = displayedHeading();
  g.ResetTransform();
  // The sweep from 210 to 330 degrees is centred on 270, straight up, and so covers 60 degrees to
  // each side, the same span as the visibility test below.
  g.DrawArc(p.penSymbolWhite1, -41, 57, 422, 422, 210, 120);
  g.TranslateTransform(170, 268);
  g.RotateTransform(-h);
  const int hi = os::TruncateToInt(h, 0);  // a heading the simulator gives as inf or NaN draws as north
  // Rotation owed for skipped ticks, applied in one turn before the next visible one. On heading
  // 90 the ticks at 0, 10 and 20 are skipped, and 30 degrees are made up before the tick at 30.
  float pending = 0;
  for (int i = 0; i < 36; ++i) {
    const int a = 10 * i;
    const bool visible = (a >= hi - 60 && a <= hi + 60) || (a + 360 >= hi - 60 && a + 360 <= hi + 60) ||
                         (a - 360 >= hi - 60 && a - 360 <= hi + 60);
    if (!visible) {
      pending += 10;
      continue;
    }
    if (pending > 0) {
      g.RotateTransform(pending);
      pending = 0;
    }
    g.DrawLine(p.penSymbolWhite1, 0, -220, 0, -211);
    if (i % 3 == 0)
      g.DrawString(Number("%d", i), gauge.fontDisp20, 0, -240, &p.formatCentre, gauge.brushWhite);
    else
      g.DrawString(Number("%d", i), gauge.fontDisp14, 0, -236, &p.formatCentre, gauge.brushWhite);
    g.RotateTransform(5);
    g.DrawLine(p.penSymbolWhite1, 0, -215, 0, -211);
    g.RotateTransform(5);
  }
  g.ResetTransform();
  g.TranslateTransform(170, 268);
  if (in.nav1Obs != 0 && in.lsButton == 1) {
    g.RotateTransform(in.nav1Obs - h);
    g.DrawLine(gauge.penMagenta2, 0, -211, 0, -233);
    g.DrawLine(gauge.penMagenta2, -4, -216, 4, -216);
  }
  g.ResetTransform();
  g.DrawLine(gauge.penYellow2, 170, 49, 170, 67);
}

void drawPlanCompass(mapdeck_Gauge& gauge) {
  NdGraphics& g = *gauge.graphics;
  const ModulePalette& p = modulePalette();
  g.ResetTransform();
  g.DrawEllipse(p.penSymbolWhite1, 56, 56, 228, 228);
  g.DrawString("N", gauge.fontDisp14, 163, 66, nullptr, gauge.brushWhite);
  g.DrawString("S", gauge.fontDisp14, 163, 265, nullptr, gauge.brushWhite);
  g.DrawString("E", gauge.fontDisp14, 261, 165, nullptr, gauge.brushWhite);
  g.DrawString("W", gauge.fontDisp14, 66, 165, nullptr, gauge.brushWhite);
  g.FillPolygon(gauge.brushWhite, {{170, 57}, {167, 63}, {173, 63}, {170, 57}});
  g.FillPolygon(gauge.brushWhite, {{170, 284}, {167, 278}, {173, 278}, {170, 284}});
  g.FillPolygon(gauge.brushWhite, {{283, 170}, {277, 167}, {277, 173}, {283, 170}});
  g.FillPolygon(gauge.brushWhite, {{57, 170}, {63, 167}, {63, 173}, {57, 170}});
}

void drawHeadingMarks(mapdeck_Gauge& gauge) {
  NdGraphics& g = *gauge.graphics;
  const ModulePalette& p = modulePalette();
  const NdInputs& in = ndInputs();
  const float h = displayedHeading();
  // Below 60 knots the heading stands in for the track, which makes d exactly 0 and holds the
  // diamond at the top.
  const float track = in.groundSpeed < 60.0f ? (in.trueNorthRef ? h : h + in.magVar) : trueTrack;
  // The track is a true direction, so the variation comes off when the card is magnetic: track 95,
  // heading 90 and variation 3 give 2 degrees to the right.
  const float d = track - h - (in.trueNorthRef ? 0.0f : in.magVar);
  const int s = SelectedValue();
  const int mode = ndModeActive;
  g.ResetTransform();
  Turner t{g};
  if (mode >= 0 && mode <= 2) {
    g.TranslateTransform(170, 170);
    t.By(s - h);
    if (in.hdgSelValueShown) g.DrawPolygon(gauge.penCyan2, {{0, -114}, {-9, -130}, {9, -130}});
    t.To(d);
    g.DrawPolygon(gauge.penGreen2, {{0, -113}, {-4, -107}, {0, -101}, {4, -107}});
    if (in.hdgSelValueShown && mode == 2) g.DrawLine(gauge.penGreen2, 0, 0, 0, -104);
  } else if (mode == 3) {
    g.TranslateTransform(170, 268);
    if (in.hdgSelValueShown) {
      if (selectedWithinArc(s, h)) {
        t.By(s - h);
        g.DrawPolygon(gauge.penCyan2, {{0, -213}, {-7, -225}, {7, -225}});
      } else {
        // The number stands at a fixed 38 degrees to the nearer side. Going through the Turner
        // lets the later To(d) undo this turn as well.
        t.By(selectedOnRight(s, h) ? 38.0f : -38.0f);
        g.DrawString(Number("%03d", s), gauge.fontDisp14, 0, -257, &p.formatCentre, gauge.brushCyan);
      }
    }
    t.To(d);
    g.DrawPolygon(gauge.penGreen2, {{0, -209}, {-4, -203}, {0, -197}, {4, -203}});
    if (in.hdgSelValueShown) g.DrawLine(gauge.penGreen2, 0, 0, 0, -197);
  }
  g.ResetTransform();
  if (mode != 4 && in.trueNorthRef)
    g.DrawString("TRU", gauge.fontDisp16, 170, 14, &p.formatCentre, gauge.brushWhite);
}

}  // namespace mapdeck
