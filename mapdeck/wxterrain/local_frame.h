#pragma once
// Positions about a centre as offsets east and north in NM: the great-circle distance and bearing from the
// centre laid flat (an azimuthal equidistant projection on the sphere whose minute of arc is the NM). It
// holds across the poles and the 180-degree line, where flat latitude and longitude steps do not. At a pole
// the centre's longitude names the meridian that runs south from it (north continues along the opposite
// one). Latitudes and longitudes in degrees; results of positions in [-90, 90] and [-180, 180].
namespace wxterrain {

constexpr double kNmPerRadian = 10800.0 / 3.14159265358979323846;

struct LocalOffset {
  double eastNm = 0, northNm = 0;
};

LocalOffset localOffsetNm(double centreLat, double centreLon, double lat, double lon);
// The position at an offset from the centre: the inverse of localOffsetNm.
void pointAtOffset(double centreLat, double centreLon, double eastNm, double northNm, double* lat,
                   double* lon);

}  // namespace wxterrain
