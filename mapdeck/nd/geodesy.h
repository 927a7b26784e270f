#pragma once
// Great-circle navigation on a sphere of radius 3439.6634 NM, the facility search box, angle and decimal
// helpers. Angles are degrees, north and east positive, distances nautical miles. A position pair is
// {longitude, latitude} (longitude first); functions with separate arguments take latitude first.
//
// The law-of-cosines forms clamp their arccos/arcsin argument to [-1, 1], so coincident points give 0 and
// a leg along the equator gives its bearing, never NaN.
#include <atomic>
#include <string>

namespace mapdeck {

constexpr double kDegToRad = 0.01745329252;
constexpr double kDegToRadFull = 0.017453292519943295;
constexpr double kRadToDeg = 57.2957795129;
constexpr double kEarthRadiusNm = 3439.6634;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kBearingKeyScale = 360000.0;  // 1/100 arc-second

struct LonLat {
  double lon = 0, lat = 0;
};

// Own position in degrees, written by the SimConnect client (and the property service); any thread reads.
extern std::atomic<double> ownLongitude;
extern std::atomic<double> ownLatitude;

double distanceNm(const LonLat& a, const LonLat& b);
double distanceNmLatLon(double lat1, double lon1, double lat2, double lon2);
double distanceFromOwnPos(const LonLat& p);
double distanceFromOwnPosLatLon(double lat, double lon);
// Initial true bearing in [0, 360).
double trueBearing(double lat1, double lon1, double lat2, double lon2);
// The arc-sine form with positions keyed to 1/360000 degree; the quadrant follows the keys. Differs from
// trueBearing on long legs between points of nearly equal latitude.
double trueBearingAsin(double lat1, double lon1, double lat2, double lon2);

// {lon min, lon max, lat min, lat max}; across the 180th meridian lon min > lon max.
struct SearchBox {
  double lonMin = 0, lonMax = 0, latMin = 0, latMax = 0;
};
void searchBox(const LonLat& centre, double distanceNm, SearchBox* box);
// Whether a point lies in the box (wrapping across the 180th meridian).
// Inline: the intersection search asks it for every record of the world.
inline bool inSearchBox(const SearchBox& b, double lat, double lon) {
  if (lat < b.latMin || lat > b.latMax) return false;
  if (b.lonMin <= b.lonMax) return lon >= b.lonMin && lon <= b.lonMax;
  return lon >= b.lonMin || lon <= b.lonMax;
}

// [0, 360], 360 kept; NaN and infinities come back unchanged.
double normalizeDegrees(double angle);
float normalizeDegreesF(float angle);

// Windows-1252 bytes to wide text, up to the first NUL.
std::wstring stringToWString(const std::string& text);
// Half away from zero at n decimals (n < 0 rounds to tens, hundreds...).
double roundDecimals(double value, int decimals);
// Linear through (x0, y0), (x1, y1); 0 when x1 == x0; clamp == 1 holds y inside [y0, y1] at the ends.
double interpolateClamped(double x, double x0, double y0, double x1, double y1, unsigned char clamp);

}  // namespace mapdeck
