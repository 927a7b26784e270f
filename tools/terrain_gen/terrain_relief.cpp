/*
 * Computes a height from a formula for any position and stores a grid of such heights as 16-bit
 * samples, low byte first, one per arc minute, with rows running south from the pole and columns
 * east from 180 W. WriteDatabase turns the box into row and column ranges, fills one row buffer at
 * a time from ReliefMetres and seeks to that row's place in the file. The heights depend on
 * nothing but the position, so equal boxes give equal files.
 */
#include "tools/terrain_gen/terrain_relief.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace terrain_gen {

namespace {
constexpr double kRad = M_PI / 180;
constexpr int kColumns = 21600, kRows = 10800;
}  // namespace

int16_t ReliefMetres(double lat, double lon) {
  // NM east and north of the airport.
  const double x = (lon - kAirportLon) * 60 * std::cos(kAirportLat * kRad);
  const double y = (lat - kAirportLat) * 60;
  // Lake.
  const double lx = x - 8 * std::sin(135 * kRad), ly = y - 8 * std::cos(135 * kRad);
  // Inside 3 NM of the lake's centre. Returning here keeps the water mark away from the clamp at
  // the end, which would turn it into 0.
  if (lx * lx + ly * ly < 9) return -9999;
  double h = 110 + 40 * std::sin(x / 7) * std::cos(y / 9);
  // Valleys.
  h -= 60 * std::exp(-std::pow(std::fmod(std::fabs(x + 0.5 * y), 18.0) - 9, 2) / 4);
  // The ridge: across the 250-degree track, distance along the track.
  const double along = x * std::sin(250 * kRad) + y * std::cos(250 * kRad);
  const double across = x * std::cos(250 * kRad) - y * std::sin(250 * kRad);
  // Beyond 40 NM to the side the last factor would go negative and dig a trench; at 40 it is just
  // zero, so the ridge ends without a step.
  if (std::fabs(across) < 40)
    h += kRidgeMetres * std::exp(-std::pow(along - kRidgeDistanceNm, 2) / 8) * (1 - std::pow(across / 40, 2));
  // The mountain.
  const double mx = x, my = y - 15;
  // A cone: 2000 m at the centre, 1000 m at 3 NM, nothing from 6 NM outwards.
  h += 2000 * std::max(0.0, 1 - std::sqrt(mx * mx + my * my) / 6);
  return static_cast<int16_t>(std::clamp(h, 0.0, 8800.0));
}

bool ValidBox(double latMin, double latMax, double lonMin, double lonMax) {
  return latMin >= -90 && latMin < latMax && latMax <= 90 && lonMin >= -180 && lonMin < lonMax &&
         lonMax <= 180;
}

bool WriteDatabase(const std::string& path, double latMin, double latMax, double lonMin, double lonMax,
                   std::string* error) {
  // Checked before the file is opened, so that a bad box leaves the database there as it was.
  if (!ValidBox(latMin, latMax, lonMin, lonMax)) {
    if (error) *error = kBadBox;
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  // Rows count from the north, so latMax gives the first: 51 becomes row 2340 and 49 row 2460. The
  // clamp brings the south pole's 10800 back to the last row.
  const int rowTop = std::clamp(static_cast<int>((90 - latMax) * 60), 0, kRows - 1);
  const int rowBottom = std::clamp(static_cast<int>((90 - latMin) * 60), 0, kRows - 1);
  const int colLeft = std::clamp(static_cast<int>((lonMin + 180) * 60), 0, kColumns - 1);
  const int colRight = std::clamp(static_cast<int>((lonMax + 180) * 60), 0, kColumns - 1);
  std::vector<uint8_t> row(static_cast<size_t>(colRight - colLeft + 1) * 2);
  bool ok = true;
  for (int r = rowTop; r <= rowBottom && ok; ++r) {
    const double lat = 90 - r / 60.0;
    for (int c = colLeft; c <= colRight; ++c) {
      const int16_t v = ReliefMetres(lat, c / 60.0 - 180);
      row[2 * (c - colLeft)] = static_cast<uint8_t>(v & 0xFF);
      row[2 * (c - colLeft) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    ok = fseeko(f, (static_cast<int64_t>(r) * kColumns + colLeft) * 2, SEEK_SET) == 0 &&
         std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  // The last byte gives the file its full length; the rest stays a hole.
  const uint8_t zero = 0;
  ok = ok && fseeko(f, static_cast<int64_t>(kRows) * kColumns * 2 - 1, SEEK_SET) == 0 &&
       std::fwrite(&zero, 1, 1, f) == 1;
  // Closing comes first in the expression so that it also happens after a failed write, and
  // buffered data that cannot be stored still counts as an error.
  ok = std::fclose(f) == 0 && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace terrain_gen
