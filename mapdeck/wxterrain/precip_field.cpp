// The precipitation grid read as radar returns: cell lookup, band averages, the multiscan tilt band, the
// return of one display pixel with its ground echo, and the zoomed rebuild for the short ranges.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mapdeck/wxterrain/local_frame.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "platform/os/checked_int.h"

namespace wxterrain {

namespace {
constexpr double kRad = M_PI / 180;
// Extends the line beyond a and b without clamping, so callers choose the piece that holds h, and
// b must differ from a.
double interp(double h, double a, double p, double b, double q) { return p + (q - p) / (b - a) * (h - a); }
}  // namespace

double rangeNmFromSelector(int selector) {
  static const double kRanges[6] = {10, 20, 40, 80, 160, 320};
  return selector >= 0 && selector < 6 ? kRanges[selector] : 320;
}

double pixelsPerNm(int displayMode, double rangeNm) { return (displayMode == 3 ? 211.0 : 228.0) / rangeNm; }

// NaN is caught first because std::clamp would hand it back unchanged.
double boundedGain(double gain) {
  return std::isnan(gain) ? kCalibratedGain : std::clamp(gain, kMinGain, kMaxGain);
}

// A row or column of the picture: held within it before the conversion, NaN the first.
static int pictureIndex(double v) {
  return v >= 0 ? static_cast<int>(std::min(v, static_cast<double>(kPicture - 1))) : 0;
}

namespace {
// The grid's cells per NM: its points are 4.08 display pixels apart at the scale it was made for.
double cellsPerNm(const PrecipGrid& g) { return g.pxPerNm * (100.0 / 340.0) * 50 / 60; }

// A cell along one axis: the nearest point, counted from the centre cell 50 and held within the grid, so
// that an offset beyond any int (a position of 1e300) is the edge; NaN is the centre.
int cellAlong(double offset) {
  if (!(offset == offset)) return 50;
  return static_cast<int>(std::clamp(std::floor(offset + 0.5) + 50.0, 0.0, 99.0));
}
}  // namespace

// Rows count from the north and columns from the west: an offset of 3 cells north and 2 east is
// row 47, column 52, so cell 4752.
int gridCellFromOffset(double eastCells, double northCells) {
  return cellAlong(-northCells) * 100 + cellAlong(eastCells);
}

int WxTerrainSystem::gridCellIndexAt(const PrecipGrid& g, double lat, double lon) const {
  const LocalOffset o = localOffsetNm(g.centreLat, g.centreLon, lat, lon);
  return gridCellFromOffset(o.eastNm * cellsPerNm(g), o.northNm * cellsPerNm(g));
}

// Without a grid only the scale, the centre row and the heading are set, so cellAt needs a frame
// that was built with one.
RadarFrame::RadarFrame(const NdInputs& in, const PrecipGrid* grid) {
  const double range = rangeNmFromSelector(in.rangeSelector);
  nmPerPx = 1 / pixelsPerNm(in.displayMode, range);
  centreRow = in.displayMode == 3 ? 270 : 170;
  cosHeading = std::cos(in.headingTrue * kRad), sinHeading = std::sin(in.headingTrue * kRad);
  if (!grid) return;
  cellsPerNm = wxterrain::cellsPerNm(*grid);
  // The aircraft in the grid's frame, and the direction of its north there: from a point 10 NM north.
  const LocalOffset own = localOffsetNm(grid->centreLat, grid->centreLon, in.latitude, in.longitude);
  double lat = 0, lon = 0;
  pointAtOffset(in.latitude, in.longitude, 0, 10, &lat, &lon);
  const LocalOffset ahead = localOffsetNm(grid->centreLat, grid->centreLon, lat, lon);
  const double turn = std::atan2(ahead.eastNm - own.eastNm, ahead.northNm - own.northNm);
  gridEast = own.eastNm, gridNorth = own.northNm;
  if (std::isfinite(turn)) cosTurn = std::cos(turn), sinTurn = std::sin(turn);
}

// Takes NM to the right of and ahead of the aircraft. With a heading of 90 degrees, 10 NM ahead
// becomes 10 east and 0 north.
int RadarFrame::cellAt(double right, double up) const {
  // Heading-up to the aircraft's north-up, then into the grid's frame.
  const double east = right * cosHeading + up * sinHeading, north = up * cosHeading - right * sinHeading;
  const double gridE = gridEast + east * cosTurn + north * sinTurn;
  const double gridN = gridNorth + north * cosTurn - east * sinTurn;
  return gridCellFromOffset(gridE * cellsPerNm, gridN * cellsPerNm);
}

// An average weighted by thickness, in which gaps count as zero: a layer of value 100 from 2000 to
// 6000 ft gives 40 over a band from 0 to 10000. The layers must ascend. cursor marks how far the
// band has been counted, so where two layers overlap, the shared part goes to the earlier one
// alone.
int WxTerrainSystem::bandAverage(const PrecipGrid& g, int cell, double lo, double hi, bool turbulence) const {
  const auto& layers = g.cells[std::clamp(cell, 0, kGridPoints - 1)].layers;
  double sum = 0, cursor = lo;
  int last = 0;
  for (int i = 0; i < kCellLayers; ++i) {
    const PrecipLayerRecord& r = layers[i];
    if (r.precipLowFt == -1 && r.precipHighFt == -1) break;
    if (r.precipLowFt > lo && r.precipLowFt > hi) break;
    const int value = turbulence ? r.turbulence : r.intensity;
    last = value;
    if (r.precipLowFt <= cursor && r.precipHighFt > cursor) {
      sum += (std::min<double>(r.precipHighFt, hi) - cursor) * value;
      if (r.precipHighFt <= hi)
        cursor = r.precipHighFt;
      else
        break;
    } else if (r.precipLowFt > cursor && r.precipHighFt > cursor) {
      sum += (std::min<double>(r.precipHighFt, hi) - r.precipLowFt) * value;
      if (r.precipHighFt > hi) break;
      cursor = r.precipHighFt;
    }
  }
  // A band of no thickness would divide by zero, so it yields the value of the last layer looked
  // at.
  if (hi == lo) return last;
  return static_cast<int>(sum / (hi - lo));
}

// One nonzero override puts both in force. Otherwise centre and width follow from the flight phase
// and the height above terrainReference. In phase 4 at a height of 5000 ft, a width of 6 and a
// centre of 2.87 degrees give a band from -0.13 to 5.87, shown as 2.8.
void WxTerrainSystem::calcAutoTiltBand(const NdInputs& in, double terrainReference) {
  double lower = 0, upper = 0;
  if (in.tiltMultiLowerOverride != 0 || in.tiltMultiUpperOverride != 0) {
    lower = in.tiltMultiLowerOverride, upper = in.tiltMultiUpperOverride;
  } else {
    const double h = in.altitudeFt - terrainReference;
    const int p = in.flightStatusOverride != 0 ? in.flightStatusOverride : in.flightPhase;
    const bool groundZero = p == 0 && in.onGround;
    char group = 'X';
    if (p == 1 || p == 2 || p == 6 || groundZero) group = 'N';
    if (p == 4 || p == 5 || (p == 0 && !in.onGround)) group = 'W';
    if (p == 3) {
      // The pieces meet at their ends: the centre is -2 degrees at 33000 ft and -2.5 at 39000 ft,
      // so the band does not jump.
      if (h <= 33000) {
        lower = -3, upper = -1;
      } else if (h <= 39000) {
        const double c = interp(h, 33000, -2.0, 39000, -2.5);
        lower = c - 1, upper = c + 1;
      } else {
        lower = -3.5, upper = -1.5;
      }
    } else {
      double w = 2.0;
      if (group == 'W') {
        if (h <= 10000)
          w = interp(h, 0, 8.0, 10000, 4.0);
        else if (h <= 40000)
          w = interp(h, 10000, 4.0, 40000, 2.0);
      } else if (h <= 10000) {
        w = groundZero ? interp(std::clamp(h, 0.0, 10000.0), 0, 4.0, 10000, 2.0)
                       : interp(h, 0, 4.0, 10000, 2.0);
      }
      double c = -2.0;
      const bool n = group == 'N';
      if (h <= 15000)
        c = n ? interp(h, 0, 5.0, 15000, -0.3) : interp(h, 0, 4.5, 15000, -0.4);
      else if (h <= 25000)
        c = n ? interp(h, 15000, -0.3, 25000, -1.7) : interp(h, 15000, -0.4, 25000, -1.5);
      else if (h <= 33000)
        c = n ? interp(h, 25000, -1.7, 33000, -2.0) : interp(h, 25000, -1.5, 33000, -2.0);
      lower = c - w / 2, upper = c + w / 2;
    }
  }
  const double centre = lower + (upper - lower) / 2;
  const double m = std::fabs(centre);
  const double n = std::floor(m), f = m - n;
  // The fraction is cut to quarters and written with one decimal. Working on the magnitude treats
  // both signs alike: -2.25 is shown as -2.3 and -2.2 as -2.
  double shown = f < 0.25 ? n : f < 0.5 ? n + 0.3 : f < 0.75 ? n + 0.5 : n + 0.8;
  if (centre < 0) shown = -shown;
  autoTilt_[0] = lower, autoTilt_[1] = upper, autoTilt_[2] = centre, autoTilt_[3] = shown;
}

// Gives the stronger of precipitation and ground echo, from 0 to 254, or 25500 for turbulence.
// Pass 1 takes the greater of two averaged bands, while other passes read a single one. avg_,
// work_in_ and gainInForce_ must hold the current picture's values before the call.
int WxTerrainSystem::getPrecipIntens(int x, int y, int pass, int mode, int range, double tilt,
                                     double altitude) {
  const NdInputs& in = work_in_.nd;
  const double P = pixelsPerNm(mode, range > 0 ? range : 320);
  // The map is azimuthal equidistant about the aircraft: the pixel's distance is its distance in NM (the
  // picture is drawn one pixel right of the display's origin).
  const double d = std::hypot(x + 1 - 170.0, (mode == 3 ? 270.0 : 170.0) - y) / P;
  const bool turb = in.wxMode == 1 || in.wxMode == 2;
  // The fall of the earth's surface below the tangent, distance squared over twice the radius,
  // turned into feet: about 1413 at 40 NM. The horizon uses the same radius, and from 35000 ft it
  // lies about 199 NM away.
  const double dropFt = (d * 1852) * (d * 1852) / 12745595.121712 * 3.2808399;
  const double horizon = std::sqrt(std::max(0.0, 2 * altitude * 0.3048 * 6372797.560856));
  const bool beyond = horizon < d * 1852;
  const double edge = (mode == 3 && pass == 1) ? tilt - 5 - 1.75 : tilt - 1.75;
  // A beam edge no int holds (an altitude, tilt or position of NaN or 1e300) shows no echo.
  int32_t e0 = 0;
  if (!os::TruncateToInt(altitude + std::tan(edge * kRad) * d * 6076.1154855643 + dropFt, &e0)) return 0;
  int n = 9;
  auto pick = [&](const int(&t)[6], int other) {
    switch (range) {
      case 10:
        return t[0];
      case 20:
        return t[1];
      case 40:
        return t[2];
      case 80:
        return t[3];
      case 160:
        return t[4];
      case 320:
        return t[5];
      default:
        return other;
    }
  };
  if (pass == 1) n = mode == 3 ? pick({9, 9, 8, 7, 6, 5}, 9) : pick({9, 9, 8, 8, 7, 6}, 9);
  if (pass == 2) n = mode == 3 ? pick({7, 7, 6, 6, 5, 5}, 6) : pick({7, 6, 5, 5, 4, 4}, 7);
  // The footprint's side grows with distance: 2.5 NM plus a quarter of the distance, at most 20
  // NM, so 12.5 NM at 40 NM. The widening for gain comes after that cap and may exceed it.
  double side = std::min(2.5 * P + 0.25 * d * P, 20 * P);
  if (gainInForce_ > 25) side *= 1 + (boundedGain(gainInForce_) - 25) * 0.025;
  const double L = std::sqrt(2 * (side / 2) * (side / 2));
  // L is half the square's diagonal, and theta turns the square with the middle of the wedge. C
  // and S lead from the pixel to a corner; u and v are the steps between samples along the sides.
  const double theta = (135 - (work_in_.wedgeEnd + work_in_.wedgeStart) / 2) * kRad;
  const double C = std::cos(theta) * L, S = std::sin(theta) * L;
  const double u = (S - C) / n, v = (S + C) / n;
  long sum[6] = {0, 0, 0, 0, 0, 0};
  // The samples at the middles of the n x n squares of the footprint, rounded to the nearest pixel, so that
  // the footprint is centred on the pixel (from its corner it lay half a square left of and above it, and
  // truncated half a pixel more: a storm came out 3 to 5 degrees right of where it is).
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int col = pictureIndex(x + C + (j + 0.5) * u - (i + 0.5) * v + 0.5);
      const int row = pictureIndex(y - S + (j + 0.5) * v + (i + 0.5) * u + 0.5);
      const uint8_t* a = &avg_[(row * kPicture + col) * 6];
      for (int b = 0; b < 6; ++b) sum[b] += a[b];
    }
  // The factor grows with distance and is 3 at 60 NM. The average is cut to a whole number before
  // it is applied, so 10.9 counts as 10 and yields 30.
  const double k = std::max(1.0, 1 + d / 30);
  const long nn = static_cast<long>(n) * n;
  int intensity = 0, turbulence = 0;
  if (pass == 1) {
    intensity = std::max(static_cast<int>(k * (sum[1] / nn)), static_cast<int>(k * (sum[2] / nn)));
    turbulence = std::max(static_cast<int>((sum[4] / nn) * (1 + d * d / 1200)),
                          static_cast<int>((sum[5] / nn) * (1 + d * d / 1200)));
  } else {
    intensity = static_cast<int>(k * (sum[0] / nn));
    turbulence = static_cast<int>((sum[3] / nn) * (1 + d * d / 1000));
  }
  if (intensity > 254) intensity = 254;
  if (in.wxMode == 3) intensity = static_cast<int>(intensity * 0.4);
  // Ground echo.
  const int elev = terrainAtDisplayPixel(y & ~1, x & ~1);
  const bool noElev = elev == -9999 || elev == -32768;
  const double E = e0 + dropFt;
  int ground = 0;
  if (noElev && E <= 0) {
    ground = beyond ? 0 : (in.groundClutter && pass == 1) ? 0 : 25;
    if (in.wxMode == 3) ground -= 60;
  } else if (!noElev && E > elev) {
    ground = 0;
  } else if (!noElev) {
    if (in.groundClutter && pass == 1 && in.wxMode != 3) {
      ground = 0;
    } else {
      const int kk = std::max(5, static_cast<int>(1.5 * P));
      if (y <= kk) {
        ground = 77;
      } else {
        int N = 5;
        double fall = 0.1, rise = 0.1;
        if (range == 10)
          N = 7, fall = 0.125, rise = 0.25;
        else if (range == 20)
          N = 4, fall = 0.06666, rise = 0.125;
        else if (range == 40 || range == 80 || range == 160 || range == 320)
          N = 3, fall = 0.05, rise = 0.1;
        const double phi = (90 - (work_in_.wedgeEnd + work_in_.wedgeStart) / 2) * kRad;
        const double C2 = std::cos(phi) * kk, S2 = std::sin(phi) * kk;
        double slope[2] = {0, 0};
        // Two parallel lines of samples measure the slope, the second at half weight, and at the
        // listed ranges rises count about double. At range 40, heights of 1000, 1400 and 1200 on
        // the first line give 40 - 10 = 30, halved to 15 over two steps. With the second line flat
        // the echo is 92, against 77 for level ground.
        for (int line = 0; line < 2; ++line) {
          const double sg = line == 0 ? -1 : 1;
          int prev = 0;
          for (int i = 0; i < N; ++i) {
            const int row =
                std::clamp(static_cast<int>(y + 0.5 * S2 - i * S2 / (N - 1) + sg * 0.2 * C2), 0, 339);
            const int col =
                std::clamp(static_cast<int>(x - 0.5 * C2 + i * C2 / (N - 1) + sg * 0.2 * S2), 0, 339);
            int e = terrainAtDisplayPixel(row, col);
            if (e == -9999 || e == -32768) e = 0;
            if (i > 0) slope[line] += (e - prev) * (e >= prev ? rise : fall);
            prev = e;
          }
        }
        ground = std::min(254, static_cast<int>(slope[0] / (N - 1) + 0.5 * slope[1] / (N - 1)) + 77);
      }
      if (beyond) {
        // Terrain past the horizon shows only if it stands above the curve. At 20 km beyond, the
        // curve hides about 31 m, so an elevation under about 103 ft gives no echo.
        const double over = d * 1852 - horizon;
        if (over * over / 12745595.121712 > elev * 0.3048) ground = 0;
      }
    }
  }
  const int result = std::max(intensity, ground);
  if (in.wxMode == 0 || in.wxMode >= 3) return result;
  bool near = d <= 40;
  if (mode == 3) {
    const double r = std::hypot(x - 169.0, y - 269.0);
    // These limits are pixels from the centre and come to about 40 NM at ranges 40 to 320. At
    // shorter ranges 340 takes in the whole picture.
    const double lim = range == 40 ? 214 : range == 80 ? 106 : range == 160 ? 53 : range == 320 ? 27 : 340;
    near = r <= lim;
  }
  // 25500 lies above the echo values, so it cannot be taken for one. From 51 to 200 ditherPattern
  // decides by row and level, and a pixel it refuses falls through to the result below.
  if (turb && near && turbulence >= 51) {
    if (turbulence >= 201) return 25500;
    const int level = turbulence <= 100 ? 0 : turbulence <= 150 ? 1 : 2;
    if (ditherPattern(y, level)) return 25500;
  }
  return in.wxMode == 2 ? std::max(ground, 0) : result;
}

// Spreads the middle of a stored grid over a full one. At z = 2 the inner 50 by 50 points fill 100
// by 100, so target 0 reads source 2525 and 5050 reads itself. A range outside the table returns
// before anything is published.
void WxTerrainSystem::fillWXArrayInterpolViaDownscale(int range, double pxPerNm) {
  int z = 0, gi = 0;
  switch (range) {
    case 10:
      z = 4, gi = 1;
      break;
    case 20:
      z = 2, gi = 1;
      break;
    case 40:
      z = 1, gi = 1;
      break;
    case 80:
      z = 4, gi = 2;
      break;
    case 160:
      z = 2, gi = 2;
      break;
    case 320:
      z = 1, gi = 2;
      break;
    default:
      return;
  }
  auto g = std::make_shared<PrecipGrid>();
  {
    std::lock_guard<std::mutex> lock(setsLock_);
    const ObservationGrid& grid = grids_[gi];
    // Takes the set that is not being filled, and holds setsLock_ until the last layer text has
    // been parsed.
    const ObservationSet& s = grid.sets[grid.filling ^ 1];
    g->pxPerNm = pxPerNm;
    g->centreLon = s.originLon, g->centreLat = s.originLat;
    const double off = 50 - (100.0 / z) / 2;
    for (int i = 0; i < kGridPoints; ++i) {
      const int row = static_cast<int>(static_cast<double>(i) / (100 * z) + off);
      const int column = static_cast<int>(static_cast<int>((i % 100) / z) + off);
      const int src = std::clamp(row * 100 + column, 0, kGridPoints - 1);
      auto& cell = g->cells[i].layers;
      // One slot is held back so that a default record can follow the last parsed layer even when
      // the text fills the rest.
      const int n = parseLayerText(s.points[src].layerText, cell.data(), kCellLayers - 1);
      cell[n] = PrecipLayerRecord{};
    }
  }
  publishPrecipGrid(std::move(g));
}

}  // namespace wxterrain
