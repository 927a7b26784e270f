#include "fmgs/core/nav_math.h"

#include <algorithm>
#include <cmath>

#include "platform/os/checked_int.h"

void cLatLon::Set(cLatLon* position, double latitude, double longitude) {
  position->lat = latitude;
  position->lon = longitude;
}

bool cLatLon::Equals(const cLatLon* position, double latitude, double longitude) {
  return std::fabs(position->lat - latitude) < 0.001 && std::fabs(position->lon - longitude) < 0.001;
}

bool cLatLon::IsSet(const cLatLon* position) { return position->lat > -200.0; }

// A value no int holds (an outside NaN or 1e300) rounds to 0 rather than invoke undefined behaviour.
int RoundToInt(double x) { return os::TruncateToInt(std::floor(x + 0.5)); }

int RoundToMultiple(int step, double x) { return os::TruncateToInt(std::floor(x / step + 0.5) * step); }

int SecondsToHHMM(double seconds) {
  const int s = os::TruncateToInt(seconds);
  const int hours = (s / 3600) % 24;
  const int minutes = (s / 60) % 60;
  return hours * 100 + minutes;
}

double DegToRad(double degrees) { return degrees * kPi / 180.0; }

double RadToDeg(double radians) { return radians * 180.0 / kPi; }

double Wrap360(double a) {
  if (a >= 0.0 && a < 360.0) return a;
  double r = a - std::trunc(a / 360.0) * 360.0;
  if (r < 0.0) r += 360.0;
  // A tiny negative value lands on 360 itself: the range stays half-open.
  return r >= 360.0 ? 0.0 : r;
}

double AddAngle360(double a, double b) {
  double r = a + b;
  if (r > 360.0) r -= 360.0;
  return r;
}

double SubAngle360(double a, double b) {
  double r = a - b;
  if (r < 0.0) r += 360.0;
  return r;
}

double OffsetAngle360(char sign, double a, double b) {
  double r = sign == 'P' ? a + b : a - b;
  if (r > 360.0) r -= 360.0;
  if (r < 0.0) r += 360.0;
  return r;
}

double AngleDiff180(double a, double b) {
  double r = a - b;
  if (r > 180.0) r -= 360.0;
  if (r < -180.0) r += 360.0;
  return r;
}

bool AngleBetween(double a, double v, double b) {
  const double x = AngleDiff180(a, v);
  const double y = AngleDiff180(a, b);
  return (x < 0.0) != (y < 0.0);
}

int TurnDirection(int preset, int legKind, double to, double from) {
  if (legKind == 1) return 0;
  const double reversal = std::fabs(to - from);
  if (preset >= 0 && reversal > 177.5 && reversal < 182.5) return preset;
  return AngleDiff180(to, from) < 0.0 ? 1 : 0;
}

namespace {

// Haversine central angle in radians between two positions given in degrees.
double Haversine(double latA, double lonA, double latB, double lonB) {
  const double la = DegToRad(latA), lb = DegToRad(latB);
  const double sdlat = std::sin((lb - la) / 2.0);
  const double sdlon = std::sin((DegToRad(lonB) - DegToRad(lonA)) / 2.0);
  const double h = sdlat * sdlat + std::cos(la) * std::cos(lb) * sdlon * sdlon;
  // Rounding can push h a hair above 1 for antipodal points.
  return 2.0 * std::asin(std::sqrt(std::min(1.0, h)));
}

// The destination-point formula shared by the two point builders.
void DestinationPoint(cLatLon* out, const cLatLon& from, double courseDeg, double distanceNm) {
  out->lat = kUnsetPosition;
  out->lon = kUnsetPosition;
  const double d = DegToRad(distanceNm / 60.0);
  const double crs = DegToRad(courseDeg);
  const double latF = DegToRad(from.lat);
  // At a pole cos(lat) is rounding noise; it is 0, and a course there is measured from the meridian of the
  // point's longitude (from the north pole, course 180 follows that meridian south).
  const bool atPole = std::fabs(from.lat) >= 90.0;
  const double cosF = atPole ? 0.0 : std::cos(latF);
  const double sinF = atPole ? (from.lat > 0.0 ? 1.0 : -1.0) : std::sin(latF);
  const double lat =
      std::asin(std::clamp(sinF * std::cos(d) + cosF * std::sin(d) * std::cos(crs), -1.0, 1.0));
  double lonDeg = 0.0;
  if (std::fabs(RadToDeg(lat)) <= 89.9) {
    double lon = atPole ? DegToRad(from.lon) + (from.lat > 0.0 ? kPi - crs : crs)
                        : DegToRad(from.lon) + std::atan2(std::sin(crs) * std::sin(d) * cosF,
                                                          std::cos(d) - sinF * std::sin(lat));
    const double t = lon + kPi;
    lon = (t - std::floor(t / (2.0 * kPi)) * 2.0 * kPi) - kPi;
    lonDeg = RadToDeg(lon);
  }
  out->lat = RadToDeg(lat);
  out->lon = lonDeg;
}

// The great circle through a point on a course as tan(lat) = A cos(lon) + B sin(lon).
void CircleCoefficients(const cLatLon& p, double courseDeg, double* a, double* b) {
  if (courseDeg == 0.0 || courseDeg == 180.0) courseDeg += 0.1;
  const double lat0 = DegToRad(p.lat), lon0 = DegToRad(p.lon);
  const double cot = 1.0 / std::tan(DegToRad(courseDeg));
  *a = (std::cos(lon0) * std::sin(lat0) - cot * std::sin(lon0)) / std::cos(lat0);
  *b = (std::cos(lon0) * cot + std::sin(lat0) * std::sin(lon0)) / std::cos(lat0);
}

}  // namespace

double GreatCircleDistance(const cLatLon& a, const cLatLon& b) {
  return RadToDeg(Haversine(a.lat, a.lon, b.lat, b.lon)) * 60.0;
}

double CentralAngle(const cLatLon& a, double latB, double lonB) {
  return Haversine(a.lat, a.lon, latB, lonB);
}

double SphericalDistance(const cLatLon& a, const cLatLon& b) {
  const double la = DegToRad(a.lat), lb = DegToRad(b.lat);
  const double x =
      std::sin(la) * std::sin(lb) + std::cos(la) * std::cos(lb) * std::cos(DegToRad(a.lon - b.lon));
  // Rounding takes x a hair past +-1 for (near-)antipodal and equal points: clamped, not a distance of 0.
  return RadToDeg(std::acos(std::clamp(x, -1.0, 1.0))) * 60.0;
}

double GreatCircleCourse(const cLatLon& to, const cLatLon& from, double defaultDeg) {
  if (std::fabs(to.lat - from.lat) + std::fabs(to.lon - from.lon) < 0.004) {
    return defaultDeg > 0.0 && defaultDeg < 360.0 ? DegToRad(defaultDeg) : 0.011;
  }
  // From a pole every way is along a meridian: the course is measured from the meridian of the pole point's
  // longitude, as the destination point takes it.
  if (std::fabs(from.lat) >= 90.0) {
    const double c = from.lat > 0.0 ? 180.0 + from.lon - to.lon : to.lon - from.lon;
    return DegToRad(Wrap360(c));
  }
  const double d = Haversine(from.lat, from.lon, to.lat, to.lon);
  const double latF = DegToRad(from.lat), latT = DegToRad(to.lat);
  double c = (std::sin(latT) - std::sin(latF) * std::cos(d)) / (std::cos(latF) * std::sin(d));
  c = std::clamp(c, -1.0, 1.0);
  if (std::sin(DegToRad(to.lon - from.lon)) > 0.0) return std::acos(c);
  const double course = 2.0 * kPi - std::acos(c);
  return course >= 2.0 * kPi ? 0.0 : course;  // due north is 0, not 2 pi
}

double InitialCourseDeg(const cLatLon& from, const cLatLon& to) {
  const double latT = DegToRad(std::min(to.lat, 89.9));
  const double latF = DegToRad(from.lat);
  const double dlon = DegToRad(to.lon - from.lon);
  if (std::fabs(dlon) < 1e-6) return from.lat > std::min(to.lat, 89.9) ? 180.0 : 0.0;
  const double crs =
      std::atan2(std::sin(dlon), std::cos(latF) * std::tan(latT) - std::sin(latF) * std::cos(dlon));
  return Wrap360(RadToDeg(crs));
}

cLatLon* PointFromCourseDistance(cLatLon* out, const cLatLon& from, double courseDeg, double distanceNm) {
  // A zero course or distance would make the callers' later course computations degenerate.
  if (courseDeg == 0.0) courseDeg = 0.1;
  if (distanceNm == 0.0) distanceNm = 0.1;
  DestinationPoint(out, from, courseDeg, distanceNm);
  return out;
}

cLatLon* RadialDistancePoint(cLatLon* out, const cLatLon& from, double courseDeg, double distanceNm) {
  DestinationPoint(out, from, courseDeg, distanceNm);
  return out;
}

cLatLon* RadialIntersection(const cLatLon& p2, cLatLon* out, const cLatLon& p1, double courseAtP1,
                            double courseAtP2) {
  out->lat = kUnsetPosition;
  out->lon = kUnsetPosition;
  double a1, b1, a2, b2;
  CircleCoefficients(p1, courseAtP1, &a1, &b1);
  CircleCoefficients(p2, courseAtP2, &a2, &b2);
  const double w = std::atan((a2 - a1) / (b1 - b2));
  const double lon1 = DegToRad(p1.lon);
  double lon = w;
  if (std::fabs(w - kPi - lon1) < std::fabs(lon - lon1)) lon = w - kPi;
  if (std::fabs(w + kPi - lon1) < std::fabs(lon - lon1)) lon = w + kPi;
  const double lat = std::atan(a1 * std::cos(lon) + b1 * std::sin(lon));
  out->lat = RadToDeg(lat);
  out->lon = RadToDeg(lon);
  return out;
}

cLatLon* RadialIntersectionAhead(const cLatLon& p2, cLatLon* out, const cLatLon& p1, double courseAtP1,
                                 double courseAtP2) {
  cLatLon x;
  RadialIntersection(p2, &x, p1, courseAtP1, courseAtP2);
  const double fromP1 = RadToDeg(GreatCircleCourse(x, p1, 999.0));
  const double toP2 = RadToDeg(GreatCircleCourse(p2, x, 999.0));
  const bool ahead = std::fabs(AngleDiff180(fromP1, courseAtP1)) <= 90.0 &&
                     std::fabs(AngleDiff180(toP2, courseAtP2)) <= 90.0;
  *out = ahead ? x : cLatLon{kUnsetPosition, kUnsetPosition};
  return out;
}

double TurnRadius(double speedKt, double bankRad) {
  if (speedKt <= 0.0) speedKt = 250.0;
  if (bankRad == 0.0) bankRad = 0.1;
  // 11.23 turns kt^2 into feet of radius per unit of tan(bank); 0.00016457 NM per foot.
  return speedKt * speedKt / (std::tan(bankRad) * 11.23) * 0.00016457;
}

double MachToTas(double mach, double altitudeFt) {
  const double h = altitudeFt;
  return mach * 20.046 * std::sqrt(288.0 - 0.002056 * h + 6.418e-9 * h * h) * 3.6 / 1.852;
}
