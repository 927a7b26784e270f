/*
 * Turns the sorted traffic list into symbols, labels, arrows, crew messages and voice triggers.
 * drawTraffic classes each of the nearest targets with tcasThreatClass; that class picks the
 * symbol and colour, and also decides whether a message or a voice L:var is raised. The voice part
 * runs even when the mode or range suppresses the picture. Five file-level latches carry alert
 * state from one call to the next, so the function has to keep being called for an alert to end.
 */
#include "mapdeck/nd/tcas_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/nd_messages.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/symbol_images.h"
#include "mapdeck/nd/traffic.h"

namespace mapdeck {

namespace {

// One latch per voice alert. A set latch means the L:var was already written for the present
// condition.
bool g_taLatch = false, g_climbLatch = false, g_climbNowLatch = false, g_descendLatch = false,
     g_descendNowLatch = false;

// Draws 4-pixel radial ticks every 30 degrees, 2.5 NM from the aircraft. Mode 3 has its centre
// lower, at y 270, and gets just the forward ticks from 30 to 150 degrees; the other modes get the
// full circle around y 170.
void RingMarks(NdGraphics& gr, const Pen& pen, int mode) {
  const float r = static_cast<float>(2.5 * pxPerNm.load());
  const float cy = mode == 3 ? 270.0f : 170.0f;
  auto mark = [&](double a) {
    const float c = static_cast<float>(std::cos(a * kDegToRad)),
                s = static_cast<float>(std::sin(a * kDegToRad));
    gr.DrawLine(pen, 170 + (r - 2) * c, cy - (r - 2) * s, 170 + (r + 2) * c, cy - (r + 2) * s);
  };
  if (mode == 3) {
    for (int a = 30; a <= 150; a += 30) mark(a);
  } else {
    for (int a = 0; a <= 360; a += 30) mark(a);
  }
}

// X and Y are the target's point; the arrow stands 9 pixels to its right. Screen y grows
// downwards, so the up arrow has its tip at the smaller y.
void Arrow(NdGraphics& gr, const Pen& pen, float X, float Y, bool up) {
  const float x = X + 9, y = Y - 2;
  if (up) {
    gr.DrawLine(pen, x, y + 9, x, y + 3);
    gr.DrawLine(pen, x - 2, y + 3, x + 2, y + 3);
    gr.DrawLine(pen, x - 2, y + 3, x, y);
    gr.DrawLine(pen, x + 2, y + 3, x, y);
  } else {
    gr.DrawLine(pen, x, y, x, y + 6);
    gr.DrawLine(pen, x - 2, y + 6, x + 2, y + 6);
    gr.DrawLine(pen, x - 2, y + 6, x, y + 9);
    gr.DrawLine(pen, x, y + 9, x + 2, y + 6);
  }
}

}  // namespace

void resetTcasLatches() {
  g_taLatch = g_climbLatch = g_climbNowLatch = g_descendLatch = g_descendNowLatch = false;
}

// The tests run from the most to the least severe, and both limits must hold for a class. With
// xpdr 5 at height, 800 ft and 1 NM give 3, but 800 ft and 2 NM fail the 1.5 NM limit and give 2.
int tcasThreatClass(int xpdr, bool ownOnGround, double ownRh, double targetRh, double d, double D) {
  if (ownOnGround) return 0;
  // A target close to the ground is left unclassed while the own aircraft is also low, whatever
  // its distance.
  if (targetRh < 380 && ownRh < 1700) return 0;
  if (xpdr == 5 && ownRh >= 1000) {
    if (d < 900 && D < 1.5) return 3;
    if (d < 1200 && D < 3) return 2;
    if (d < 1500 && D < 5) return 1;
    return 0;
  }
  // Without resolution advisories the advisory distance is wider: 1000 ft at 3.5 NM is class 2
  // here but class 1 above.
  if (d < 1200 && D < 4) return 2;
  if (d < 1500 && D < 6) return 1;
  return 0;
}

int tcasRelativeAltitude(double targetAltitude, double ownAltitude) {
  const float q = static_cast<float>((targetAltitude - ownAltitude) / 100);
  return saturatingInt(static_cast<double>(q) + 0.5);
}

// The sign counts towards the width in the negative format, so -5 becomes "-05" and 5 becomes
// "+05". Targets below get the label under the symbol (dy 5); level and higher ones get it above
// (dy -16).
TcasLabel tcasLabel(int rel) {
  char buf[16];
  if (rel < 0) {
    std::snprintf(buf, sizeof buf, "%03d", rel);
    return {buf, 0, 5};
  }
  if (rel == 0) return {"00", 2, -16};
  std::snprintf(buf, sizeof buf, "+%02d", rel);
  return {buf, 0, -16};
}

void drawTraffic(mapdeck_Gauge& g, double ownLon, double ownLat) {
  const int xpdr = saturatingInt(readLVar(LV_Mod_Xponder_mode));
  // Below mode 4 the latches are dropped silently: an advisory that was running ends without the
  // clear-of-conflict call.
  if (xpdr < 4) {
    resetTcasLatches();
    return;
  }
  NdGraphics& gr = *g.graphics;
  const NdInputs& in = ndInputs();
  const int mode = ndModeActive.load();
  const double rangeNm = ndRangeNm.load();
  const double ownRh = in.radioHeight, ownAlt = ownAltitude.load();
  if ((in.rangeSelector == 0 || in.rangeSelector == 1) && mode < 4) RingMarks(gr, g.penWhite1, mode);
  if (mode < 4 && (xpdr == 4 || (xpdr == 5 && ownRh < 1000))) msgTaOnly = true;

  const bool climbing = in.verticalSpeed > 0;
  // The list is sorted nearest first, so cutting it at 16 keeps the closest targets.
  const int n = std::min(trafficTargetCount, kTcasDrawnTargets);
  bool taNow = false, raNow = false;
  const Pen* pens[4] = {&g.penWhite1, &g.penWhite1, &g.penYellow1, &g.penRed1};
  const SolidBrush* brushes[4] = {&g.brushWhite, &g.brushWhite, &g.brushYellow, &g.brushRed};
  const ModulePalette& p = modulePalette();
  // Writes the L:var on the first call only; later calls find the latch set until the code after
  // the loop clears it.
  auto announce = [](bool& latch, NdLVar lvar) {
    if (!latch) writeLVar(lvar, 1.0);
    latch = true;
  };
  for (int k = 0; k < n; ++k) {
    const TrafficTarget& t = trafficTargets[k];
    const int cls =
        tcasThreatClass(xpdr, in.onGround, ownRh, t.radioHeight, std::fabs(t.altitude - ownAlt), t.distance);
    const int rel = tcasRelativeAltitude(t.altitude, ownAlt);
    bool draw = true;
    // Mode 4 and ranges over 80 NM show no traffic; a class 2 or 3 target asks the crew to change
    // mode or range instead.
    if (mode == 4) {
      if (cls == 2) msgTcasChangeModeTa = true;
      if (cls == 3) msgTcasChangeModeRa = true;
      draw = false;
    } else if (rangeNm > 80) {
      if (cls == 2) msgTcasReduceRangeTa = true;
      if (cls == 3) msgTcasReduceRangeRa = true;
      draw = false;
    }
    if (draw) {
      const ScreenOffset s = projectToND(ownLat, t.latitude, t.longitude, ownLon, true);
      const float X = std::trunc(170.0f + s.x), Y = std::trunc((mode == 3 ? 270.0f : 170.0f) + s.y);
      static const SymbolId kSymbols[4] = {kTcasNoThreat, kTcasProx, kTcasTA, kTcasRA};
      const draw::RgbaImage& image = symbolImage(kSymbols[cls]);
      // The finite test must come before the casts, since converting NaN or infinity to int is
      // undefined.
      if (image.width > 0 && std::isfinite(X) && std::isfinite(Y))
        gr.DrawCachedBitmap(image, static_cast<int>(X) - 4, static_cast<int>(Y) - 4);
      int j = -1;
      // The trend snapshot usually lines up by index, so the same slot is tried first. If the
      // order has changed, the atcId is searched for; a target without a match gets no arrow.
      if (k < kTrafficTrendEntries && trafficTrend[k].atcId == t.atcId) {
        j = k;
      } else {
        for (int i = 0; i < std::min(n, kTrafficTrendEntries) && j < 0; ++i)
          if (trafficTrend[i].atcId == t.atcId) j = i;
      }
      if (j >= 0) {
        // The difference to the snapshot counts as one second's change, and 60 makes it feet per
        // minute: 10 ft gives 600 and an arrow, 8 ft gives 480 and none.
        const double change = (t.altitude - trafficTrend[j].altitude) * 60;
        const bool up = change > 500, down = change < -500;
        if (gaugeSettings().doProtoTCASTestData == 1 &&
            ((up && t.verticalSpeed < 0) || (down && t.verticalSpeed > 0)))
          protoInfo(0, protoFormat("TCAS SimConnect received mismatching data! Former PressAlt= %f, actual "
                                   "PressAlt = %f, received actual VSI = %f, %s",
                                   trafficTrend[j].altitude, t.altitude, t.verticalSpeed,
                                   up ? "myArrowUp = true" : "myArrowDown = true"));
        if (up || down) Arrow(gr, *pens[cls], X, Y, up);
      }
      const TcasLabel label = tcasLabel(rel);
      gr.DrawString(label.text, g.fontGlass12, X + label.dx, Y + label.dy, &p.formatCentre, *brushes[cls]);
    }
    if (cls == 3) {
      // Near the ground a class 3 target raises only the traffic call. The limit is 200 ft higher
      // in a climb than otherwise, so the switch does not flicker around one height. The branches
      // below depend on this one having been ruled out.
      if ((climbing && ownRh < 1100) || (!climbing && ownRh < 900)) {
        taNow = true;
        announce(g_taLatch, LV_VMC_TCAS_TRAFFICTRAFFIC);
      } else if (rel < -2) {
        raNow = true;
        announce(g_climbLatch, LV_VMC_TCAS_ClimbClimb);
      } else if (rel < 0) {
        raNow = true;
        announce(g_climbNowLatch, LV_VMC_TCAS_ClimbClimbNow);
      } else if ((climbing && ownRh < 1200) || (!climbing && ownRh < 1000)) {
        // Too low for a descent order.
      } else if (rel <= 2) {
        raNow = true;
        announce(g_descendNowLatch, LV_VMC_TCAS_DecentDescentNow);
      } else {
        raNow = true;
        announce(g_descendLatch, LV_VMC_TCAS_DecentDescent);
      }
    } else if (cls == 2 && ((climbing && ownRh >= 1100) || (!climbing && ownRh >= 900))) {
      taNow = true;
      announce(g_taLatch, LV_VMC_TCAS_TRAFFICTRAFFIC);
    }
  }
  if (!taNow) g_taLatch = false;
  // Runs once after all targets, so one target leaving does not end an advisory that another still
  // holds. While any remains, latches of earlier orders stay set and a repeated order is not
  // written again.
  if (!raNow && (g_climbLatch || g_climbNowLatch || g_descendLatch || g_descendNowLatch)) {
    writeLVar(LV_VMC_TCAS_ClearOfConflict, 1.0);
    g_climbLatch = g_climbNowLatch = g_descendLatch = g_descendNowLatch = false;
  }
}

}  // namespace mapdeck
