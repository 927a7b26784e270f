/*
 * Writes the text fields around the map: speeds and wind, the next waypoint or the tuned receiver,
 * the approach name, two pointer fields and the chronometer. drawDataFields reads the inputs and
 * the mode once and passes them to one helper per field group, which draws through Ink. The public
 * text functions turn values into strings without touching the gauge and decide when dashes
 * replace a number. Text is placed in absolute pixels, so a helper that turns the transform must
 * reset it before the next field is drawn.
 */
#include "mapdeck/nd/data_fields.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "mapdeck/nd/chronometer.h"
#include "mapdeck/nd/fpl_reader.h"
#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"

namespace mapdeck {

namespace {

template <typename... A>
std::string F(const char* format, A... a) {
  char buf[64];
  // snprintf cuts a longer result to 63 characters, so an extreme value cannot overrun the buffer.
  std::snprintf(buf, sizeof buf, format, a...);
  return buf;
}

struct Ink {
  mapdeck_Gauge& g;
  void text(const std::string& t, const Font& f, float x, float y, const SolidBrush& b,
            const StringFormat* format = nullptr) {
    g.graphics->DrawString(t, f, x, y, format, b);
  }
  void far(const std::string& t, const Font& f, float x, float y, const SolidBrush& b) {
    text(t, f, x, y, b, &modulePalette().formatFar);
  }
  // The manual-tuning mark: "M" over "-".
  void manual(float x, float yM, float yDash) {
    text("M", g.fontDisp12, x, yM, g.brushWhite);
    text("-", g.fontDisp12, x, yDash, g.brushWhite);
  }
};

void SpeedsAndWind(Ink& k, const NdInputs& in) {
  mapdeck_Gauge& g = k.g;
  k.text("GS", g.fontDisp12, 3, 1, g.brushWhite);
  k.text(speedText(in.groundSpeed), g.fontDisp14, 23, 0, g.brushGreenText);
  k.text("TAS", g.fontDisp12, 50, 1, g.brushWhite);
  k.text(trueAirspeedText(in.trueAirspeed, in.groundSpeed), g.fontDisp14, 78, 0, g.brushGreenText);
  const WindTexts w = windTexts(in.windDirection, in.windSpeed, in.trueAirspeed);
  k.text(w.direction, g.fontDisp14, 2, 16, g.brushGreenText);
  k.text("/", g.fontDisp12, 28, 17, g.brushWhite);
  k.text(w.speed, g.fontDisp14, 37, 16, g.brushGreenText);
  if (!w.arrow) return;
  NdGraphics& gr = *g.graphics;
  const double H = in.trueNorthRef ? in.headingTrue : in.headingGyro;
  gr.ResetTransform();
  gr.TranslateTransform(15, 40);
  // Unrotated, the arrow points down the screen, which is a wind from straight ahead. Wind from
  // 270 on heading 180 turns it by 90 degrees, so it points left, as a wind from the right blows.
  gr.RotateTransform(static_cast<float>(in.windDirection - H));
  const Pen& p = g.penGreen1;
  gr.DrawLine(p, 0, 7, 0, -7);
  gr.DrawLine(p, 1, 7, 1, -7);
  gr.DrawLine(p, 1, 7, 4, 3);
  gr.DrawLine(p, 1, 8, 5, 3);
  gr.DrawLine(p, 0, 7, -3, 3);
  gr.DrawLine(p, 0, 8, -4, 3);
  gr.ResetTransform();
}

void ToWaypoint(Ink& k, const NdInputs& in) {
  mapdeck_Gauge& g = k.g;
  const int i = in.nextToIndex;
  // The index has to lie below both the number of loaded waypoints and the size of the array;
  // otherwise the whole field is left out.
  if (MCDUFPLWaypointCounter <= 0 || i < 0 || i >= MCDUFPLWaypointCounter || i >= sizeFlightPlanWaypointArray)
    return;
  const NdFplWaypoint& w = g.waypoints[i];
  const std::wstring& name = w.tag == L"APT" && !w.label.empty() ? w.label : w.ident;
  // Loaded once, so that bearing and distance are worked out from the same position.
  const double lat = ownLatitude.load(), lon = ownLongitude.load();
  double brg = trueBearing(lat, lon, w.latitude, w.longitude);
  // Taking off the variation can leave the range, as 2 - 5 = -3 does, so the result is normalized
  // afterwards to 357.
  if (!in.trueNorthRef) brg -= in.magVar;
  brg = normalizeDegrees(brg);
  const double d = distanceNmLatLon(lat, lon, w.latitude, w.longitude);
  k.far(narrowText(name), g.fontDisp14, 302, 0, g.brushWhite);
  k.text(F("%03.0f", brg), g.fontDisp14, 303, 0, g.brushGreenText);
  k.text("\xB0", g.fontDisp12, 330, 0, g.brushCyan);
  k.far(toDistanceText(d), g.fontDisp14, 257 + 60, 14, g.brushGreenText);
  k.text("NM", g.fontDisp10, 317, 16, g.brushCyan);
  k.far(narrowText(w.eta), g.fontDisp14, 338, 28, g.brushGreenText);
}

// The ILS header reads its identifier from nav1, but the VOR1 header takes its course, station
// flag and identifier from the nav2 fields, so the numbers in the names do not match.
void ReceiverHeader(Ink& k, const NdInputs& in, bool ls) {
  mapdeck_Gauge& g = k.g;
  const SolidBrush& value = ls ? g.brushMagentaSoft : g.brushWhite;
  const SolidBrush& course = ls ? g.brushMagentaSoft : g.brushCyan;
  const double freq = ls ? in.mcduIls1 : in.mcduVor1;
  k.far(ls ? "ILS" : "VOR1", g.fontDisp14, 280, 0, g.brushWhite);
  if (freq > 0) k.far(F("%6.2f", freq), g.fontDisp14, 338, 0, value);
  k.far("CRS", g.fontDisp14, 245 + 60, 14, g.brushWhite);
  // The course set in the MCDU decides whether a course is shown at all; for VOR1 the value then
  // shown is nav2Obs.
  if ((ls ? in.mcduIls1Crs : in.mcduVor1Crs) > 0)
    k.text(courseText(ls ? in.mcduIls1Crs : in.nav2Obs), g.fontDisp14, 304, 14, course);
  else
    k.text("---", g.fontDisp14, 306, 14, course);
  const bool station = ls ? in.lsStation : in.nav2HasNav;
  if (station && (ls ? in.ilsManual : in.vor1Manual) == 1) k.manual(ls ? 280 : 284, 28, 34);
  if (station) k.far(ls ? in.nav1Ident : in.nav2Ident, g.fontDisp14, 338, 28, value);
}

// Draws one lower corner: selector 0 gives a VOR, 2 an ADF, and other values leave the corner
// empty. Without a frequency only the title appears. With a station its identifier and pointer
// symbol are drawn; without one the frequency takes the identifier's place.
void PointerField(Ink& k, const NdInputs& in, int pointer) {
  mapdeck_Gauge& g = k.g;
  NdGraphics& gr = *g.graphics;
  const bool left = pointer == 1;
  const int selector = left ? in.selector1 : in.selector2;
  const float x = left ? 16 : 279, markX = left ? 57 : 260;
  if (selector == 0) {
    const double freq = left ? in.mcduVor1 : in.mcduVor2;
    const bool station = left ? in.nav2HasNav : !in.vor2Invalid;
    k.text(left ? "VOR1" : "VOR2", g.fontDisp14, x, 287, g.brushWhite);
    if (freq > 0 && station) {
      k.text(left ? in.nav2Ident : in.vor2Ident, g.fontDisp14, x, 301, g.brushWhite);
      if ((left ? in.vor1Manual : in.vor2Manual) == 1) k.manual(markX, 302, 308);
      if (left) {
        const Pen& p = g.penWhite1;
        gr.DrawLine(p, 12, 309, 12, 300);
        gr.DrawLine(p, 7, 300, 17, 300);
        gr.DrawLine(p, 7, 300, 12, 293);
        gr.DrawLine(p, 17, 300, 12, 293);
        gr.DrawLine(p, 12, 293, 12, 290);
      } else {
        // One connected path cannot branch, so it runs up to the tip at y 292 and back to 295
        // before it draws the other side.
        gr.DrawLines(g.penWhite1, {{325, 311},
                                   {325, 302},
                                   {323, 302},
                                   {328, 295},
                                   {328, 292},
                                   {328, 295},
                                   {333, 302},
                                   {331, 302},
                                   {331, 311}});
      }
    }
    if (freq > 0 && !station)
      k.text(F("%3.2f", left ? static_cast<double>(in.nav2Frequency) : in.mcduVor2), g.fontDisp14, x, 301,
             g.brushWhite);
    if (freq > 0) {
      // Depends on the frequency alone, so the distance field also shows, possibly as dashes,
      // while no station is received.
      k.far(dmeText(left ? in.nav2Dme : in.vor2Dist), g.fontDisp14, left ? 47 : 320, 315, g.brushGreenText);
      k.text("NM", g.fontDisp10, left ? 45 : 317, 318, g.brushCyan);
    }
  } else if (selector == 2) {
    const double freq = left ? in.mcduAdf1 : in.mcduAdf2;
    const double signal = left ? in.adf1Signal : in.adf2Signal;
    k.text(left ? "ADF1" : "ADF2", g.fontDisp14, x, 287, g.brushGreenText);
    if (freq > 0 && signal > 0) {
      k.text(left ? in.adf1Ident : in.adf2Ident, g.fontDisp14, x, 301, g.brushGreenText);
      if ((left ? in.adf1Manual : in.adf2Manual) == 1) k.manual(markX, 301, 306);
      if (left) {
        const Pen& p = g.penGreen1;
        gr.DrawLine(p, 12, 309, 12, 300);
        gr.DrawLine(p, 8, 300, 16, 300);
        gr.DrawLine(p, 8, 300, 12, 296);
        gr.DrawLine(p, 16, 300, 12, 296);
        gr.DrawLine(p, 12, 296, 12, 290);
      } else {
        gr.DrawLines(g.penGreen1,
                     {{324, 309}, {324, 300}, {328, 296}, {328, 290}, {328, 296}, {332, 300}, {332, 309}});
      }
    }
    if (freq > 0 && signal <= 0) k.text(F("%3.1f", freq), g.fontDisp14, x, 301, g.brushGreenText);
  }
}

}  // namespace

std::string speedText(double knots) { return F("%03d", saturatingInt(knots)); }

// The limit is on ground speed, not on the airspeed itself: below 60 knots the field shows dashes
// whatever tas is.
std::string trueAirspeedText(double tas, double gs) { return gs < 60 ? "---" : speedText(tas); }

WindTexts windTexts(double direction, double speed, double tas) {
  WindTexts w;
  const int rounded = saturatingInt(speed + 0.5);
  // Tests the unrounded speed, so a light wind of 0.3 still shows its direction, with a speed of
  // 0.
  if (speed <= 0 || tas < 100) {
    w.direction = w.speed = "---";
    return w;
  }
  w.direction = F("%03d", saturatingInt(direction));
  w.speed = F("%d", rounded);
  // Decided on the rounded speed: 2.5 counts as 3 and gets an arrow, 2 does not.
  w.arrow = rounded > 2;
  return w;
}

// One decimal below 20, whole miles cut off from there: 12.34 gives "12.3" and 57.9 gives " 57".
// As the choice comes before rounding, 19.96 reads "20.0".
std::string toDistanceText(double nm) { return nm < 20 ? F("%3.1f", nm) : F("%3.0f", std::trunc(nm)); }

std::string dmeText(double nm) {
  // Written as a negated comparison so that NaN gives dashes too, along with zero and negative
  // distances.
  if (!(nm >= 0.01)) return "---";
  return nm < 20 ? F("%3.1f", nm) : F("%3.0f", std::trunc(std::fmin(nm, 1e9)));
}

std::string courseText(double course) { return F("%03d", saturatingInt(course)) + "\xB0"; }

std::string approachText(int appType, const std::string& appName) {
  static const char* kNames[5] = {"ILS APP", "VOR APP", "GPS APP", "NDB APP", "LOC APP"};
  // The type decides first: outside 1 to 5 even a given name is dropped, and the caller draws
  // nothing for the empty text.
  if (appType < 1 || appType > 5) return "";
  return appName.empty() ? kNames[appType - 1] : appName;
}

// Returns the text with the width of the box behind it. Under an hour it shows minutes and
// seconds, 605 as 10'05''; after that hours and minutes, 3900 as 1H05'.
ChronoText chronoText(int t) {
  if (t < 0) t = 0;
  if (t < 3600) {
    const int m = t / 60, s = t - 60 * m;
    return {s < 10 ? F("%d'0%d''", m, s) : F("%d'%d''", m, s), m < 10 ? 50 : 58};
  }
  const int h = t / 3600, m = (t - 3600 * h) / 60;
  const int width = h < 10 ? 48 : 52;
  // From 360000 seconds on the display stays at its highest reading.
  if (h >= 100) return {"99H59'", width};
  return {m < 10 ? F("%dH0%d'", h, m) : F("%dH%d'", h, m), width};
}

void drawDataFields(mapdeck_Gauge& g) {
  const NdInputs& in = ndInputs();
  const int mode = ndModeActive.load();
  Ink k{g};
  g.graphics->ResetTransform();
  SpeedsAndWind(k, in);
  // The waypoint, ILS and VOR1 fields share the upper right corner; the mode tests exclude each
  // other, so at most one of them is drawn.
  if (mode >= 2 && mode <= 4) ToWaypoint(k, in);
  if (mode == 0) ReceiverHeader(k, in, true);
  const std::string app = approachText(in.appType, narrowText(ndAppName));
  if (!app.empty()) k.text(app, g.fontDisp14, 130 + 40, 2, g.brushGreenText, &modulePalette().formatCentre);
  if (mode == 1) ReceiverHeader(k, in, false);
  PointerField(k, in, 1);
  PointerField(k, in, 2);
  if (in.chronoSwitch > 0) {
    const ChronoText c = chronoText(chronoSeconds);
    // The box must be filled before the text, or it would cover it.
    g.graphics->FillRectangle(g.brushDarkGrey, 5, 270, static_cast<float>(c.width), 14);
    k.text(c.text, g.fontDisp14, 5, 272, g.brushGreenText, &modulePalette().formatNear);
  }
  g.graphics->ResetTransform();
}

}  // namespace mapdeck
