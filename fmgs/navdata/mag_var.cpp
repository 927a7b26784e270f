#include "fmgs/navdata/mag_var.h"

#include <cmath>

namespace {

// Generated from the World Magnetic Model (tools/magvar/gen_magvar_grid.js); element column x 181 + 90 + lat.
const float kGrid[kMagVarColumns * kMagVarRows] = {
#include "data/magvar/mag_var_grid.inc"
};

}  // namespace

const float* MagVarGrid() { return kGrid; }

float MagVarGridValue(char eastWest, int latitudeIndex, int longitudeIndex, char northSouth) {
  int column;
  if (eastWest == 'E')
    column = longitudeIndex;
  else if (eastWest == 'W')
    column = (360 - longitudeIndex) % 360;
  else
    return kMagVarInvalid;
  int element;
  if (northSouth == 'N')
    element = 90 + latitudeIndex;
  else if (northSouth == 'S')
    element = 90 - latitudeIndex;
  else
    return kMagVarInvalid;
  // Positions outside the earth (a latitude above 90, a longitude beyond 360) have no cell.
  if (column < 0 || column >= kMagVarColumns || element < 0 || element >= kMagVarRows) return kMagVarInvalid;
  return kGrid[column * kMagVarRows + element];
}

double MagVarInterpolate(char eastWest, char northSouth, double a, double o) {
  if (!std::isfinite(a) || !std::isfinite(o) || a > 90.0 || o > 360.0) return kMagVarInvalid;
  const double lat0 = std::floor(a);
  const double lon0 = std::floor(o);
  const double lat1 = std::floor(a + 0.99999999);
  const double lon1 = std::floor(o + 0.99999999);
  auto grid = [&](double lat, double lon) {
    return static_cast<double>(
        MagVarGridValue(eastWest, static_cast<int>(lat), static_cast<int>(lon), northSouth));
  };
  const double gA = grid(lat0, lon0);
  if (gA == kMagVarInvalid) return kMagVarInvalid;
  // The variation is an angle: near the magnetic poles neighbouring cells lie across the +-180 jump, so each
  // is taken on the side of the first cell before averaging, and the result folded back into (-180, 180].
  auto near = [gA](double g) {
    if (g == kMagVarInvalid) return g;
    if (g - gA > 180.0) return g - 360.0;
    if (gA - g > 180.0) return g + 360.0;
    return g;
  };
  auto fold = [](double v) { return v > 180.0 ? v - 360.0 : v <= -180.0 ? v + 360.0 : v; };
  double gB = near(grid(lat0, lon1));
  if (gB == kMagVarInvalid) return kMagVarInvalid;
  double w = gA;
  if (lat1 - lat0 >= 1e-6) {
    const double gC = near(grid(lat1, lon0));
    const double gD = near(grid(lat1, lon1));
    if (gC == kMagVarInvalid || gD == kMagVarInvalid) return kMagVarInvalid;
    gB = gB + (a - lat0) * (gD - gB) / (lat1 - lat0);
    w = w + (gC - w) * (a - lat0) / (lat1 - lat0);
  }
  if (gB == kMagVarInvalid) return kMagVarInvalid;
  if (lon1 - lon0 < 1e-6) return fold(w);
  return fold(w + (o - lon0) * (gB - w) / (lon1 - lon0));
}

double GetMagVar(double latitude, double longitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0)
    return kMagVarInvalid;
  // Longitudes are taken into [-180, 180): 359.5 east is 0.5 west.
  longitude = longitude - std::floor((longitude + 180.0) / 360.0) * 360.0;
  const char east_west = longitude > 0.0 ? 'E' : 'W';
  const char north_south = latitude > 0.0 ? 'N' : 'S';
  return MagVarInterpolate(east_west, north_south, std::fabs(latitude), std::fabs(longitude));
}
