#pragma once
// Navigation math of the module: spherical-earth geometry, angle arithmetic in degrees, rounding, times, turn
// radius and Mach conversion. Every function is a pure computation on doubles: no state, no lock, no failure.
//
// Units: latitudes and longitudes in degrees (north and east positive, -201.0 = not set), distances in NM,
// courses and bearings in degrees true clockwise from north unless a name says radians. The earth is a sphere
// on which one degree of arc is 60 NM (kNmPerRadian NM per radian).
#include <cstdint>

constexpr double kPi = 3.141592653589793;
constexpr double kNmPerRadian = 3437.7467707849396;  // 180 x 60 / pi
constexpr double kUnsetPosition = -201.0;

struct cLatLon {
  double lat;  // degrees, -201.0 when not set
  double lon;  // degrees, -201.0 when not set

  static void Set(cLatLon* position, double latitude, double longitude);
  // Both coordinates within 0.001 degree.
  static bool Equals(const cLatLon* position, double latitude, double longitude);
  static bool IsSet(const cLatLon* position);
};

// Rounding and time.
int RoundToInt(double x);                 // floor(x + 0.5); 0 for what no int holds (NaN, inf, 1e300)
int RoundToMultiple(int step, double x);  // floor(x / step + 0.5) x step; 0 likewise
int SecondsToHHMM(double seconds);        // time of day as HHMM; the day wraps at 24 h
double DegToRad(double degrees);
double RadToDeg(double radians);

// Angles in degrees.
double Wrap360(double a);                              // into [0, 360)
double AddAngle360(double a, double b);                // a + b, one turn off above 360 (360 itself stays)
double SubAngle360(double a, double b);                // a - b, one turn on below 0
double OffsetAngle360(char sign, double a, double b);  // 'P': a + b, else a - b; then into [0, 360]
double AngleDiff180(double a, double b);               // a - b folded once into [-180, 180]
bool AngleBetween(double a, double v, double b);       // v and b lie on different sides of a
// Turn direction 1 (left) or 0 (right) from the course `from` to `to`; legKind 1 never turns; a reversal
// within 2.5 degrees of 180 keeps the preset when there is one (preset >= 0).
int TurnDirection(int preset, int legKind, double to, double from);

// Spherical geometry.
double GreatCircleDistance(const cLatLon& a, const cLatLon& b);   // NM, haversine
double CentralAngle(const cLatLon& a, double latB, double lonB);  // radians, haversine
double SphericalDistance(const cLatLon& a, const cLatLon& b);     // NM, spherical law of cosines
// Initial course from `from` to `to` in radians [0, 2 pi). Points closer than 0.004 degree (|dlat| + |dlon|)
// give defaultDeg in radians when 0 < defaultDeg < 360, else 0.011; callers without a default pass 999.
double GreatCircleCourse(const cLatLon& to, const cLatLon& from, double defaultDeg);
// Initial course in degrees [0, 360); the destination latitude is limited to 89.9.
double InitialCourseDeg(const cLatLon& from, const cLatLon& to);
// Destination point; a course of exactly 0 becomes 0.1 degree and a distance of exactly 0 becomes 0.1 NM.
// Above 89.9 degrees of latitude the longitude is 0.
cLatLon* PointFromCourseDistance(cLatLon* out, const cLatLon& from, double courseDeg, double distanceNm);
// The same formula without the replacements (stations placed by radial and distance).
cLatLon* RadialDistancePoint(cLatLon* out, const cLatLon& from, double courseDeg, double distanceNm);
// The crossing nearest to p1 of the great circles through p1 on courseAtP1 and p2 on courseAtP2; no test
// whether it lies ahead of either point. Courses of exactly 0 or 180 are first raised by 0.1 degree.
cLatLon* RadialIntersection(const cLatLon& p2, cLatLon* out, const cLatLon& p1, double courseAtP1,
                            double courseAtP2);
// The same crossing, given only when it lies ahead of p1 on its course and before p2 on its course (both
// within 90 degrees); otherwise out is (-201, -201).
cLatLon* RadialIntersectionAhead(const cLatLon& p2, cLatLon* out, const cLatLon& p1, double courseAtP1,
                                 double courseAtP2);

// Turn radius in NM for a speed in knots and a bank in radians; a speed of 0 or less is taken as 250 kt and
// a bank of exactly 0 as 0.1 rad.
double TurnRadius(double speedKt, double bankRad);
// True airspeed in knots for a Mach number at a pressure altitude in feet.
double MachToTas(double mach, double altitudeFt);
