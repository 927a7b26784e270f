#include "mapdeck/nd/projection.h"

#include <algorithm>
#include <cmath>

#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/wx_terrain.h"
#include "platform/os/checked_int.h"

namespace mapdeck {

std::atomic<int> ndModeActive{0};
std::atomic<int> ndRangeActive{0};
std::atomic<double> ndRangeNm{20}, pxPerNm{11.4}, nmPerPx{1 / 11.4}, pxPerMetre{11.4 / kMetresPerNmScale};
std::atomic<float> ndHeadingTrue{0};

namespace {

std::atomic<int> g_lastScaleMode{-1};

// Beyond this own latitude the inverse goes along the great circle rather than on the flat estimate.
constexpr double kFlatInverseLatitude = 80.0;

// The cone's latitude: off the equator (a flat cone) and off the poles (a point), with its sign.
double ConeLatitude(double lat) {
  if (!(std::fabs(lat) >= kMinConeLatitude)) return lat < 0 ? -kMinConeLatitude : kMinConeLatitude;
  return std::clamp(lat, -kMaxConeLatitude, kMaxConeLatitude);
}

// ln tan(45 - lat / 2) of a latitude kept off the poles, where the tangent is 0 or infinite.
double LogConformal(double lat) {
  return std::log(std::tan((45.0 - std::clamp(lat, -kMaxConeLatitude, kMaxConeLatitude) * 0.5) * kDegToRad));
}

ScreenOffset Project(const ProjectionFrame& f, double refLat, double lat, double lon, double refLon,
                     bool rotate, double secondParallel) {
  const double k = kDegToRad;
  const double phi0 = ConeLatitude(refLat);
  const double n = std::sin(phi0 * k);
  const double F =
      kProjectionRadiusM * projectionScaleFactor(phi0, secondParallel - refLat) * std::cos(phi0 * k) / n;
  double dl = lon - refLon;
  if (dl < -180.0) dl += 360.0;
  if (dl > 180.0) dl -= 360.0;
  const double theta = n * dl * k;
  // rho = F (t / t0)^n in the form that stays exact for a cone constant near 0 (the equator), where F is
  // huge and rho0 - rho cos(theta) would cancel to nothing.
  const double nl = n * (LogConformal(lat) - LogConformal(phi0));
  const double ratio = std::exp(nl);
  const double north = F * (-std::expm1(nl) * std::cos(theta) + 2.0 * std::sin(theta * 0.5) * std::sin(theta * 0.5));
  const double scale = f.pxPerMetre;
  float X = static_cast<float>(F * ratio * std::sin(theta) * scale);
  float Y = -static_cast<float>(north * scale);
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

double projectionScaleFactor(double refLat, double shift) {
  const double phi0 = ConeLatitude(refLat) * kDegToRad, d = shift * kDegToRad;
  // cos(phi0 + d) / cos(phi0), without the quotient of two vanishing cosines near a pole.
  const double factor = std::cos(d) - std::tan(phi0) * std::sin(d);
  return std::clamp(factor, kMinScaleFactor, 1.0 / kMinScaleFactor);
}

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
  if (std::fabs(lat0) > kFlatInverseLatitude) {
    // Near a pole the flat estimate leaves the earth (latitudes past 90, longitudes without bound): go
    // the distance along the great circle instead.
    // At the pole itself, north is taken as the forward projection takes it: from the cone's latitude.
    const double d = r * g * kDegToRad, p1 = ConeLatitude(lat0) * kDegToRad, course = kTwoPi / 4 - beta;
    const double sinLat = std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(course);
    const double lat = std::asin(std::clamp(sinLat, -1.0, 1.0));
    double lon = lon0 + std::atan2(std::sin(course) * std::sin(d) * std::cos(p1),
                                   std::cos(d) - std::sin(p1) * sinLat) * kRadToDeg;
    if (lon > 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    p = {lon, lat * kRadToDeg};
  }
  if (!refine) return p;
  const double add = f.mode == 3 ? 0.01109999999 : 0.00554999999;
  const ScreenOffset s = Project(f, lat0, p.lat, p.lon, lon0, true, lat0 + f.rangeNm * add);
  // Screen offsets wrap as 16-bit values; one that no int holds (a position of NaN or 1e300) counts as 0.
  const auto offset = [](double v) { return static_cast<int16_t>(os::TruncateToInt(std::trunc(v), 0)); };
  const int16_t cx = static_cast<int16_t>(x - offset(s.x - dx + 0.5));
  const int16_t cy = static_cast<int16_t>(y - offset(s.y + dy + 0.5));
  return unprojectFromND(f, cx, cy, false);
}

GeoPoint unprojectFromND(int16_t x, int16_t y, bool refine) {
  return unprojectFromND(currentProjection(), x, y, refine);
}

}  // namespace mapdeck
