/*
 * Computes distances and bearings on a sphere from positions in degrees, with box, angle, text and
 * rounding helpers beside them. The distance functions all end in one central angle in radians,
 * scaled by the Earth radius; the arc-sine bearing divides by the sine of that same angle. The
 * own-position variants load the shared atomics on each call and then follow the same path.
 */
#include "mapdeck/nd/geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mapdeck {

std::atomic<double> ownLongitude{0.0};
std::atomic<double> ownLatitude{0.0};

namespace {

// Spherical law of cosines. From 0N 0E to 0N 90E the cosine is 0, the angle a quarter turn, and
// the distance about 5403 NM.
double CentralAngle(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kDegToRad, p2 = lat2 * kDegToRad, dl = (lon2 - lon1) * kDegToRad;
  const double c = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl);
  return std::acos(std::clamp(c, -1.0, 1.0));
}

// The integer part, toward zero, of value x 360000 + 0.5 (saturated for absurd input).
int64_t Key(double value) {
  const double k = value * kBearingKeyScale + 0.5;
  // Written as a negated comparison so that NaN is caught too; casting a value outside the int64
  // range would be undefined.
  if (!(std::fabs(k) < 9e18)) return std::isnan(k) ? 0 : (k > 0 ? INT64_MAX : INT64_MIN);
  return static_cast<int64_t>(k);
}

// The CP1252 characters 0x80..0x9F that differ from Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

double distanceNmLatLon(double lat1, double lon1, double lat2, double lon2) {
  return CentralAngle(lat1, lon1, lat2, lon2) * kEarthRadiusNm;
}
double distanceNm(const LonLat& a, const LonLat& b) { return distanceNmLatLon(a.lat, a.lon, b.lat, b.lon); }
double distanceFromOwnPos(const LonLat& p) {
  return distanceNmLatLon(ownLatitude, ownLongitude, p.lat, p.lon);
}
double distanceFromOwnPosLatLon(double lat, double lon) {
  return distanceNmLatLon(ownLatitude, ownLongitude, lat, lon);
}

double trueBearing(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kDegToRad, p2 = lat2 * kDegToRad, dl = (lon2 - lon1) * kDegToRad;
  double t = std::atan2(std::sin(dl) * std::cos(p2),
                        std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
  // atan2 yields -180 to 180 degrees; subtracting the floored number of turns lifts the negative
  // half, so -90 (floor -1) becomes 270.
  t -= kTwoPi * std::floor(t / kTwoPi);
  return t * kRadToDeg;
}

double trueBearingAsin(double lat1, double lon1, double lat2, double lon2) {
  const int64_t kLat1 = Key(lat1), kLon1 = Key(lon1), kLat2 = Key(lat2), kLon2 = Key(lon2);
  if (kLat1 == kLat2 && kLon1 == kLon2) return 0.0;
  if (kLon1 == kLon2) return kLat2 > kLat1 ? 0.0 : 180.0;
  const double d = CentralAngle(lat1, lon1, lat2, lon2);
  const double dl = (lon2 - lon1) * kDegToRad;
  const double sd = std::sin(d);
  // Points so close that sin d underflows: the east-west sense is all that is left.
  const double ratio = sd == 0.0 ? (dl >= 0 ? 1.0 : -1.0) : std::sin(dl) * std::cos(lat2 * kDegToRad) / sd;
  const double beta = std::asin(std::clamp(ratio, -1.0, 1.0)) * kRadToDeg;
  if (kLat2 > kLat1) return kLon2 > kLon1 ? beta : beta + 360.0;
  // The arc sine spans only -90 to 90, so a southbound leg mirrors it: 30 becomes 150 and -30
  // becomes 210.
  if (kLat2 < kLat1) return 180.0 - beta;
  return beta < 0 ? beta + 360.0 : beta;
}

// The box holds the whole circle of the search: its angular radius on the sphere of the distances, the
// exact longitude reach of a circle at that latitude, and every longitude when the circle holds a pole.
void searchBox(const LonLat& c, double d, SearchBox* box) {
  const double r = std::max(d, 0.0) / kEarthRadiusNm;  // radians
  // The tiny margin keeps points on the circle's rim inside despite rounding.
  const double half = r * kRadToDeg + 1e-9;
  box->latMax = std::min(c.lat + half, 90.0);
  box->latMin = std::max(c.lat - half, -90.0);
  // Meridians converge, so the reach grows with latitude: 1 degree of radius at 60N spans about 2
  // degrees of longitude. The quarter-turn cap stops the sine falling again for larger radii.
  const double reach = std::sin(std::min(r, kTwoPi / 4)) / std::cos(c.lat * kDegToRad);
  if (!(c.lat + half < 90.0 && c.lat - half > -90.0 && reach < 1.0)) {
    box->lonMin = -180.0, box->lonMax = 180.0;
    return;
  }
  const double lonHalf = std::asin(reach) * kRadToDeg + 1e-9;
  box->lonMin = c.lon - lonHalf;
  box->lonMax = c.lon + lonHalf;
  // Wrapping leaves lonMin above lonMax, which inSearchBox takes as crossing the meridian: centre
  // 179 with half-width 2 gives 177 to -179.
  if (box->lonMax > 180.0) box->lonMax -= 360.0;
  if (box->lonMin < -180.0) box->lonMin += 360.0;
}


// One exact remainder in place of a loop of 360-degree steps: an angle from a file may be any size.
double normalizeDegrees(double a) {
  if (!std::isfinite(a) || (a >= 0.0 && a <= 360.0)) return a;
  // fmod keeps the sign of its input: 725 gives 5, while -30 stays -30 until a turn is added,
  // giving 330.
  a = std::fmod(a, 360.0);
  return a < 0.0 ? a + 360.0 : a;
}

float normalizeDegreesF(float a) {
  if (!std::isfinite(a) || (a >= 0.0f && a <= 360.0f)) return a;
  a = std::fmod(a, 360.0f);
  return a < 0.0f ? static_cast<float>(a + 360.0f) : a;
}

std::wstring stringToWString(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (char ch : text) {
    // Plain char may be signed; byte 0x80 must become 128 for the range test and table index to
    // work.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) break;
    out.push_back(c >= 0x80 && c <= 0x9F ? static_cast<wchar_t>(kCp1252High[c - 0x80])
                                         : static_cast<wchar_t>(c));
  }
  return out;
}

double roundDecimals(double value, int n) {
  double p = 1.0, base = 10.0;
  // Power of ten by repeated squaring; widening before the negation keeps the smallest int from
  // overflowing.
  for (unsigned e = static_cast<unsigned>(n < 0 ? -static_cast<int64_t>(n) : n); e; e >>= 1) {
    if (e & 1) p *= base;
    base *= base;
  }
  // With n = -2 the factor is 0.01: 1260 becomes 12.6, rounds to 13 and returns as 1300.
  const double factor = n < 0 ? 1.0 / p : p;
  const double x = value * factor;
  const double r = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
  return r / factor;
}

double interpolateClamped(double x, double x0, double y0, double x1, double y1, unsigned char clamp) {
  if (clamp == 1) {
    if (x1 > x0) {
      if (x < x0) return y0;
      if (x > x1) return y1;
    } else {
      // Here x runs downward from x0 to x1, so the end tests swap.
      if (x > x0) return y0;
      if (x < x1) return y1;
    }
  }
  // Guards the division; with clamping on, equal ends get here only when x matches them.
  if (x1 == x0) return 0.0;
  return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}

}  // namespace mapdeck
