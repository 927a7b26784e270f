#include "mapdeck/wxterrain/local_frame.h"

#include <cmath>

namespace wxterrain {

namespace {
constexpr double kRadPerDegree = 3.14159265358979323846 / 180;
}  // namespace

LocalOffset localOffsetNm(double centreLat, double centreLon, double lat, double lon) {
  // East and north components of the unit vector towards the point in the centre's tangent plane: their
  // length is the sine of the arc, which itself is the distance.
  const double p0 = centreLat * kRadPerDegree, p = lat * kRadPerDegree,
               dl = (lon - centreLon) * kRadPerDegree;
  const double cosP = std::cos(p), sinP0 = std::sin(p0), cosP0 = std::cos(p0);
  const double east = cosP * std::sin(dl);
  const double north = cosP0 * std::sin(p) - sinP0 * cosP * std::cos(dl);
  const double along = sinP0 * std::sin(p) + cosP0 * cosP * std::cos(dl);
  const double sine = std::hypot(east, north);
  if (sine > 0) {
    const double k = std::atan2(sine, along) * kNmPerRadian / sine;
    return {east * k, north * k};
  }
  // The centre itself, or its antipode (every direction: taken as due south).
  return {0, along < 0 ? -M_PI * kNmPerRadian : 0};
}

void pointAtOffset(double centreLat, double centreLon, double eastNm, double northNm, double* lat,
                   double* lon) {
  const double d = std::hypot(eastNm, northNm) / kNmPerRadian;
  const double course = std::atan2(eastNm, northNm);
  // Along the great circle in vectors, which hold at the poles too.
  const double p0 = centreLat * kRadPerDegree, l0 = centreLon * kRadPerDegree;
  const double sp = std::sin(p0), cp = std::cos(p0), sl = std::sin(l0), cl = std::cos(l0);
  const double n = std::cos(course) * std::sin(d), e = std::sin(course) * std::sin(d), c = std::cos(d);
  const double x = c * cp * cl - n * sp * cl - e * sl;
  const double y = c * cp * sl - n * sp * sl + e * cl;
  const double z = c * sp + n * cp;
  *lat = std::atan2(z, std::hypot(x, y)) / kRadPerDegree;
  *lon = std::atan2(y, x) / kRadPerDegree;
}

}  // namespace wxterrain
