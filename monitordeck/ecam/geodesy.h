#pragma once
// Distance and azimuths between two positions on the WGS-84 ellipsoid (Vincenty's inverse formula, T.
// Vincenty, Survey Review XXIII no. 176, 1975).

namespace monitordeck {

// Latitude and longitude in radians, north and east positive.
struct GeoPosition {
  double latitude;
  double longitude;
};

// result[0]: initial azimuth at the first position, radians in [0, 2 pi);
// result[1]: the azimuth at the second position turned by pi, that is the direction from the second position
//            back toward the first, radians in (0, 2 pi] (due north comes out as 2 pi, not 0);
// result[2]: distance in metres.
// Coincident positions give three zeros. Nearly antipodal ones may not converge; after 40 rounds the last
// estimate is used.
void GeodesicInverse(const GeoPosition& first, const GeoPosition& second, double result[3]);

}  // namespace monitordeck
