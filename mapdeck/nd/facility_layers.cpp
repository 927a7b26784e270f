/*
 * Draws the nearest airports, NDBs, VOR/DMEs and intersections onto the map as magenta symbols
 * with idents. drawNavaidLayers picks the layers by the EFIS options and times them together; each
 * layer walks its nearest list and uses Place for the position and Ident for the text. The
 * positions are offsets from the map origin, so the caller must have moved the graphics origin
 * there first.
 */
#include "mapdeck/nd/facility_layers.h"

#include <algorithm>
#include <cmath>

#include "mapdeck/nd/chronos.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/nearest.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/symbol_images.h"

namespace mapdeck {

namespace {

constexpr int kLayerChrono = 5;

// The exact position serves the text and the whole-pixel one the symbol. The coordinates are
// meaningful only when visible is true.
struct Placed {
  bool visible;
  float x, y;
  int xi, yi;
};

// Note the interleaved order: reference latitude, the point's latitude and longitude, reference
// longitude, as projectToND takes them. Rounding by floor treats both sides alike: -3.7 becomes -4
// and 3.7 becomes 4.
Placed Place(double refLat, double lat, double lon, double refLon, bool rotate) {
  const ScreenOffset s = projectToND(refLat, lat, lon, refLon, rotate);
  // Tested before the conversion to int, which is undefined for NaN or infinity.
  if (!std::isfinite(s.x) || !std::isfinite(s.y)) return {false, 0, 0, 0, 0};
  if (ndModeActive == 3 && !insideArcWindow(s.x, s.y)) return {false, 0, 0, 0, 0};
  // The nearest whole pixel on both sides of the centre (a truncation would pull a symbol left of or
  // above it a pixel towards the centre).
  return {true, s.x, s.y, static_cast<int>(std::floor(s.x + 0.5f)), static_cast<int>(std::floor(s.y + 0.5f))};
}

void Ident(mapdeck_Gauge& g, const std::wstring& ident, const Placed& p) {
  g.graphics->DrawString(narrowText(ident), g.fontGlass12, p.x + 5, p.y - 2, nullptr, g.brushMagenta);
}

}  // namespace

// With the ARC origin at (170, 270) this window covers x from -30 to 340 and y from 55 to 323 in
// the picture. The 30 pixels beyond the left edge keep idents whose symbol is just outside, since
// the text stands to the right.
bool insideArcWindow(float x, float y) { return x >= -200 && x <= 170 && y >= -215 && y <= 53; }

void drawNearestAirports(mapdeck_Gauge& g, double refLat, double refLon, bool rotate) {
  // The list runs closest first, so the limit drops the farthest. An item skipped as not visible
  // still uses up its place: no farther one is drawn instead.
  const int n = std::min(gaugeSettings().maxAmountDisplayedAirports, NearestAirportItemsNumber);
  for (int i = 0; i < n; ++i) {
    const NavAirport& a = *nearestAirports[i].record;
    const Placed p = Place(refLat, a.latitude, a.longitude, refLon, rotate);
    if (!p.visible) continue;
    Ident(g, a.ident, p);
    NdGraphics& gr = *g.graphics;
    const float x = static_cast<float>(p.xi), y = static_cast<float>(p.yi);
    gr.DrawLine(g.penMagentaSoft1, x, y + 6, x, y - 6);
    gr.DrawLine(g.penMagentaSoft1, x - 6, y, x + 6, y);
    gr.DrawLine(g.penMagentaSoft1, x - 5, y - 5, x + 5, y + 5);
    gr.DrawLine(g.penMagentaSoft1, x - 5, y + 5, x + 5, y - 5);
  }
}

void drawNearestNdbs(mapdeck_Gauge& g, double refLat, double refLon, bool rotate) {
  const int n = std::min(gaugeSettings().maxAmountDisplayedNDBs, NearestNDBItemsNumber);
  for (int i = 0; i < n; ++i) {
    const NavStation& s = *nearestNdbs[i].record;
    const Placed p = Place(refLat, s.latitude, s.longitude, refLon, rotate);
    if (!p.visible) continue;
    Ident(g, s.ident, p);
    g.graphics->DrawCachedBitmap(symbolImage(kNdbMagenta), p.xi - 6, p.yi - 6);
  }
}

void drawNearestVorDmes(mapdeck_Gauge& g, double refLat, double refLon, bool rotate) {
  const int n = std::min(gaugeSettings().maxAmountDisplayedVORDMEs, NearestVORItemsNumber);
  for (int i = 0; i < n; ++i) {
    const NavStation& s = *nearestVorDmes[i].record;
    const Placed p = Place(refLat, s.latitude, s.longitude, refLon, rotate);
    if (!p.visible) continue;
    Ident(g, s.ident, p);
    // Without a VOR part the station is shown as a DME, whatever hasDme says.
    const SymbolId id = s.hasVor ? (s.hasDme ? kVorDmeMagenta : kVorMagenta) : kDmeMagenta;
    g.graphics->DrawCachedBitmap(symbolImage(id), p.xi - 6, p.yi - 6);
  }
}

void drawNearestIntersections(mapdeck_Gauge& g, double refLat, double refLon, bool rotate) {
  const int n = std::min(gaugeSettings().maxAmountDisplayedWaypoints, NearestIntersectionItemsNumber);
  for (int i = 0; i < n; ++i) {
    const NavIntersection& w = *nearestIntersections[i].record;
    const Placed p = Place(refLat, w.latitude, w.longitude, refLon, rotate);
    if (!p.visible) continue;
    Ident(g, std::wstring(w.ident, 5), p);
    g.graphics->DrawCachedBitmap(symbolImage(kWptMagenta), p.xi - 6, p.yi - 6);
  }
}

void drawNavaidLayers(mapdeck_Gauge& g, double refLat, double refLon, bool rotate) {
  const NdInputs& in = ndInputs();
  // One chrono covers the whole set, so a sample is also taken when no option is on. After 1000
  // samples the statistics start afresh.
  startChrono(kLayerChrono);
  if (in.efisArpt == 1) drawNearestAirports(g, refLat, refLon, rotate);
  if (in.efisNdb == 1) drawNearestNdbs(g, refLat, refLon, rotate);
  if (in.efisVor == 1) drawNearestVorDmes(g, refLat, refLon, rotate);
  if (in.efisWpt == 1) drawNearestIntersections(g, refLat, refLon, rotate);
  addChronoSample(1, getChronoMs(kLayerChrono), kLayerChrono);
  if (getChronoStats(kLayerChrono).count >= 1000) resetChronoStats(kLayerChrono);
}

}  // namespace mapdeck
