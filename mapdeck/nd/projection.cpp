#include "mapdeck/nd/projection.h"

#include <cmath>

#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/wx_terrain.h"

namespace mapdeck {

std::atomic<int> ndModeActive{0};
std::atomic<int> ndRangeActive{0};
std::atomic<double> ndRangeNm{20}, pxPerNm{11.4}, nmPerPx{1 / 11.4}, pxPerMetre{11.4 / kMetresPerNmScale};
std::atomic<float> ndHeadingTrue{0};

namespace {

std::atomic<int> g_lastScaleMode{-1};

// A reference latitude of exactly 0 makes the cone flat; a tiny one keeps the formulas finite.
double ConeLatitude(double lat) { return lat == 0.0 ? 1e-9 : lat; }

ScreenOffset Project(const ProjectionFrame& f, double refLat, double lat, double lon, double refLon,
                     bool rotate, double secondParallel) {
  const double k = kDegToRad;
  const double phi0 = ConeLatitude(refLat);
  const double n = std::sin(phi0 * k);
  const double F = kProjectionRadiusM * std::cos(secondParallel * k) / n;
  const double t0 = std::tan((45.0 - phi0 * 0.5) * k);
  const double rho0 = F;
  const double rho = F * std::pow(std::tan((45.0 - lat * 0.5) * k) / t0, n);
  double dl = lon - refLon;
  if (dl < -180.0) dl += 360.0;
  if (dl > 180.0) dl -= 360.0;
  const double theta = n * dl * k;
  const double scale = f.pxPerMetre;
  float X = static_cast<float>(rho * std::sin(theta) * scale);
  float Y = -static_cast<float>((rho0 - rho * std::cos(theta)) * scale);
  if (X == 0.0f) X = 1e-10f;
  if (Y == 0.0f) Y = 1e-10f;
  double a = std::atan(static_cast<double>(Y) / X) * kRadToDeg;
  const double r = Y / std::sin(a * k);
  if (rotate) a -= f.headingTrue;
  const float x = static_cast<float>(r * std::cos(a * k));
  const float y = static_cast<float>(x * std::tan(a * k));
  return {x, y};
}

}  // namespace

ProjectionFrame projectionFor(int mode, int rangeSelector) {
  static constexpr double kRanges[6] = {10, 20, 40, 80, 160, 320};
  ProjectionFrame f;
  f.mode = mode;
  f.rangeNm = rangeSelector >= 0 && rangeSelector <= 5 ? kRanges[rangeSelector] : 20.0;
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
  if (g_lastScaleMode.exchange(mode) != mode) wxShared().wxRedoPending = true;
}

ScreenOffset projectToND(const ProjectionFrame& f, double refLat, double lat, double lon, double refLon,
                         bool rotate) {
  const double factor = f.mode == 3 ? 60.0 : 120.0;
  return Project(f, refLat, lat, lon, refLon, rotate, refLat + f.rangeNm / factor * 0.666);
}

ScreenOffset projectToND(double refLat, double lat, double lon, double refLon, bool rotate) {
  return projectToND(currentProjection(), refLat, lat, lon, refLon, rotate);
}

ScreenOffset projectLatLon(double refLat, double lat, double lon, double refLon, bool rotate) {
  const ProjectionFrame f = currentProjection();
  const double add = f.mode == 3 ? 0.01109999999 : 0.00554999999;
  return Project(f, refLat, lat, lon, refLon, rotate, refLat + f.rangeNm * add);
}

GeoPoint unprojectFromND(const ProjectionFrame& f, int16_t x, int16_t y, bool refine) {
  double dx = x - 170.0;
  double dy = (f.mode == 3 ? 270.0 : 170.0) - y;
  if (dx == 0) dx = 1e-11;
  if (dy == 0) dy = 1e-11;
  double alpha = std::atan(dy / dx) * kRadToDeg;
  if (dx < 0) alpha += 180.0;
  const double r = std::sqrt(dx * dx + dy * dy);
  const double g = f.nmPerPx * 0.0166666666666666;
  const double beta = (alpha - f.headingTrue) * kDegToRad;
  const double lat0 = f.ownLatitude, lon0 = f.ownLongitude;
  GeoPoint p{lon0 + r * g * std::cos(beta) / std::cos(lat0 * kDegToRad), lat0 + r * g * std::sin(beta)};
  if (!refine) return p;
  const double add = f.mode == 3 ? 0.01109999999 : 0.00554999999;
  const ScreenOffset s = Project(f, lat0, p.lat, p.lon, lon0, true, lat0 + f.rangeNm * add);
  const int16_t cx = static_cast<int16_t>(x - static_cast<int16_t>(std::trunc(s.x - dx + 0.5)));
  const int16_t cy = static_cast<int16_t>(y - static_cast<int16_t>(std::trunc(s.y + dy + 0.5)));
  return unprojectFromND(f, cx, cy, false);
}

GeoPoint unprojectFromND(int16_t x, int16_t y, bool refine) {
  return unprojectFromND(currentProjection(), x, y, refine);
}

}  // namespace mapdeck
