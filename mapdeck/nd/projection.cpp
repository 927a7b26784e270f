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

ScreenOffset Project(double refLat, double lat, double lon, double refLon, bool rotate,
                     double secondParallel) {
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
  const double scale = pxPerMetre.load();
  float X = static_cast<float>(rho * std::sin(theta) * scale);
  float Y = -static_cast<float>((rho0 - rho * std::cos(theta)) * scale);
  if (X == 0.0f) X = 1e-10f;
  if (Y == 0.0f) Y = 1e-10f;
  double a = std::atan(static_cast<double>(Y) / X) * kRadToDeg;
  const double r = Y / std::sin(a * k);
  if (rotate) a -= ndHeadingTrue.load();
  const float x = static_cast<float>(r * std::cos(a * k));
  const float y = static_cast<float>(x * std::tan(a * k));
  return {x, y};
}

}  // namespace

void calcNDScale() {
  static constexpr double kRanges[6] = {10, 20, 40, 80, 160, 320};
  const int r = ndRangeActive.load();
  ndRangeNm = r >= 0 && r <= 5 ? kRanges[r] : 20.0;
  const int mode = ndModeActive.load();
  if (mode == 0 || mode == 1 || mode == 2 || mode == 4) pxPerNm = 114.0 / (ndRangeNm * 0.5);
  if (mode == 3) pxPerNm = 211.0 / ndRangeNm;
  if (mode >= 0 && mode <= 4) {
    nmPerPx = 1.0 / pxPerNm;
    pxPerMetre = pxPerNm / kMetresPerNmScale;
  }
  if (g_lastScaleMode.exchange(mode) != mode) wxShared().wxRedoPending = true;
}

ScreenOffset projectToND(double refLat, double lat, double lon, double refLon, bool rotate) {
  const double factor = ndModeActive.load() == 3 ? 60.0 : 120.0;
  return Project(refLat, lat, lon, refLon, rotate, refLat + ndRangeNm.load() / factor * 0.666);
}

ScreenOffset projectLatLon(double refLat, double lat, double lon, double refLon, bool rotate) {
  const double add = ndModeActive.load() == 3 ? 0.01109999999 : 0.00554999999;
  return Project(refLat, lat, lon, refLon, rotate, refLat + ndRangeNm.load() * add);
}

GeoPoint unprojectFromND(int16_t x, int16_t y, bool refine) {
  double dx = x - 170.0;
  double dy = (ndModeActive.load() == 3 ? 270.0 : 170.0) - y;
  if (dx == 0) dx = 1e-11;
  if (dy == 0) dy = 1e-11;
  double alpha = std::atan(dy / dx) * kRadToDeg;
  if (dx < 0) alpha += 180.0;
  const double r = std::sqrt(dx * dx + dy * dy);
  const double g = nmPerPx.load() * 0.0166666666666666;
  const double beta = (alpha - ndHeadingTrue.load()) * kDegToRad;
  const double lat0 = ownLatitude.load(), lon0 = ownLongitude.load();
  GeoPoint p{lon0 + r * g * std::cos(beta) / std::cos(lat0 * kDegToRad), lat0 + r * g * std::sin(beta)};
  if (!refine) return p;
  const ScreenOffset s = projectLatLon(lat0, p.lat, p.lon, lon0, true);
  const int16_t cx = static_cast<int16_t>(x - static_cast<int16_t>(std::trunc(s.x - dx + 0.5)));
  const int16_t cy = static_cast<int16_t>(y - static_cast<int16_t>(std::trunc(s.y + dy + 0.5)));
  return unprojectFromND(cx, cy, false);
}

}  // namespace mapdeck
