/*
 * Keeps the display scale in atomics and converts between geographic points and screen offsets.
 * calcNDScale derives the scale from the active mode and range selector, so it has to run after
 * either changes. The projections then work from a frame, taken from those atomics or passed in by
 * the caller.
 */
#include "mapdeck/nd/projection.h"

#include <algorithm>
#include <cmath>

#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/wx_terrain.h"
#include "mapdeck/wxterrain/local_frame.h"

namespace mapdeck {

std::atomic<int> ndModeActive{0};
std::atomic<int> ndRangeActive{0};
// These starting values match ROSE at 20 NM: 114 / 10 = 11.4 pixels per NM.
std::atomic<double> ndRangeNm{20}, pxPerNm{11.4}, nmPerPx{1 / 11.4}, pxPerMetre{11.4 / kMetresPerNmScale};
std::atomic<float> ndHeadingTrue{0};

namespace {

std::atomic<int> g_lastScaleMode{-1};

constexpr double kRad = kDegToRadFull;

}  // namespace

ProjectionFrame projectionFor(int mode, int rangeSelector) {
  static constexpr double kRanges[6] = {10, 20, 40, 80, 160, 320};
  ProjectionFrame f;
  f.mode = mode;
  f.rangeNm = rangeSelector >= 0 && rangeSelector <= 5 ? kRanges[rangeSelector] : 20.0;
  // ARC spreads the full range over 211 pixels, the other modes half the range over 114: at 40 NM
  // that is 5.275 against 5.7 pixels per NM.
  f.pxPerNm = mode == 3 ? 211.0 / f.rangeNm : 114.0 / (f.rangeNm * 0.5);
  f.nmPerPx = 1.0 / f.pxPerNm;
  f.pxPerMetre = f.pxPerNm / kMetresPerNmScale;
  return f;
}

ProjectionFrame currentProjection() {
  ProjectionFrame f;
  f.mode = ndModeActive.load();
  f.rangeNm = ndRangeNm.load(), f.pxPerNm = pxPerNm.load(), f.nmPerPx = nmPerPx.load();
  f.pxPerMetre = pxPerMetre.load();
  f.headingTrue = ndHeadingTrue.load();
  f.ownLatitude = ownLatitude.load(), f.ownLongitude = ownLongitude.load();
  return f;
}

void calcNDScale() {
  const int mode = ndModeActive.load();
  const ProjectionFrame f = projectionFor(mode, ndRangeActive.load());
  ndRangeNm = f.rangeNm;
  // A mode outside 0..4 keeps the last scale.
  if (mode >= 0 && mode <= 4) {
    pxPerNm = f.pxPerNm;
    nmPerPx = f.nmPerPx;
    pxPerMetre = f.pxPerMetre;
  }
  // A change of range alone does not set the redo flag here. The first call counts as a mode
  // change, because the stored mode starts at -1.
  if (g_lastScaleMode.exchange(mode) != mode) wxShared().wxRedoPending = true;
}

ScreenOffset projectToND(const ProjectionFrame& f, double refLat, double lat, double lon, double refLon,
                         bool rotate) {
  const wxterrain::LocalOffset o = wxterrain::localOffsetNm(refLat, refLon, lat, lon);
  double x = o.eastNm * f.pxPerNm, y = -o.northNm * f.pxPerNm;
  if (rotate && f.headingTrue != 0) {
    // At heading 90 a point 10 pixels right, due east, turns to 10 pixels up, straight ahead.
    const double h = f.headingTrue * kRad, c = std::cos(h), s = std::sin(h);
    const double rx = x * c + y * s, ry = y * c - x * s;
    x = rx, y = ry;
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

ScreenOffset projectToND(double refLat, double lat, double lon, double refLon, bool rotate) {
  return projectToND(currentProjection(), refLat, lat, lon, refLon, rotate);
}

GeoPoint unprojectOffset(const ProjectionFrame& f, double right, double up) {
  // Turned back from heading-up to north-up, then in NM.
  const double h = f.headingTrue * kRad, c = std::cos(h), s = std::sin(h);
  const double east = (right * c + up * s) * f.nmPerPx, north = (up * c - right * s) * f.nmPerPx;
  GeoPoint p;
  wxterrain::pointAtOffset(f.ownLatitude, f.ownLongitude, east, north, &p.lat, &p.lon);
  return p;
}

GeoPoint unprojectFromND(const ProjectionFrame& f, int16_t x, int16_t y, bool) {
  // Measured from pixel 170,170, or 170,270 in ARC, with y flipped so that up is positive.
  return unprojectOffset(f, x - 170.0, (f.mode == 3 ? 270.0 : 170.0) - y);
}

GeoPoint unprojectFromND(int16_t x, int16_t y, bool refine) {
  return unprojectFromND(currentProjection(), x, y, refine);
}

}  // namespace mapdeck
