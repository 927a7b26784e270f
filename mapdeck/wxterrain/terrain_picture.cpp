// The terrain picture: a state machine of one step per ND frame that reads the database window, projects
// it north-up around the aircraft, classifies each display pixel against the aircraft's altitude, runs the
// look-ahead warnings, smooths and colours the categories and sweeps them into the terrain bitmap.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "platform/os/checked_int.h"

namespace wxterrain {

namespace {
constexpr double kRad = M_PI / 180;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

struct Region {
  int rowMin, rowMax, colMin, colMax, cx, cy;
};
// The bounds are inclusive and end one row above the aircraft, which sits at row 170 in ROSE and
// row 270 otherwise, so only terrain ahead of it is classified and swept. PLAN shares the ARC
// bounds, although sweepTerrainImage leaves its bitmap black.
Region regionFor(int mode) {
  if (mode <= 2) return {37, 169, 15, 324, 170, 170};
  return {56, 269, 0, 339, 170, 270};
}

// From 7/8 up to 19/20 the categories come in pairs of one colour. The odd member is what
// smoothTerrainCategories stamps around an even one, so widening an area does not change its look.
// 4, 5 and 6 are no such pairs but three separate green densities.
uint32_t categoryColour(int c, int row) {
  auto st = [&](uint32_t colour, int density) { return ditherPattern(row, density) ? colour : kOpaqueBlack; };
  constexpr uint32_t kBlue = 0xBB0099FF, kGreen = 0xBB00FF00, kAmber = 0xBBFFFF00, kRed = 0xBBFF0000;
  switch (c) {
    case 1:
    case 2:
      return kOpaqueBlack;
    case 3:
      return st(kBlue, 1);
    case 4:
      return st(kGreen, 0);
    case 5:
      return st(kGreen, 1);
    case 6:
      return st(kGreen, 2);
    case 7:
    case 8:
      return kGreen;
    case 9:
    case 10:
      return st(kAmber, 0);
    case 11:
    case 12:
      return st(kAmber, 1);
    case 13:
    case 14:
      return st(kAmber, 2);
    case 15:
    case 16:
      return kAmber;
    case 17:
    case 18:
      return st(kRed, 2);
    case 19:
    case 20:
      return kRed;
    default:
      return 0xE1E43DE4;
  }
}
}  // namespace

void WxTerrainSystem::clearTerrainBitmap() {
  std::fill(terrainBitmap_.begin(), terrainBitmap_.end(), kOpaqueBlack);
}

void WxTerrainSystem::drawTerrainBitmap() {
  s_.drawPicture(terrainBitmap_.data(), kPicture, kPicture, 1, 0);
  const int b = std::clamp(in_.terrBright, 0, 20);
  // Dimming is a black veil over the picture: brightness 20 gives alpha 0 and no fill, 10 gives
  // 255 - 127 = 128, and 0 gives 255, which hides everything.
  const uint32_t alpha = static_cast<uint32_t>(255 - static_cast<int>(b * 12.75)) & 0xFF;
  if (alpha) s_.fillRectangle(alpha << 24, -1, -1, s_.drawWidth() + 2, s_.drawHeight() + 2);
}

// Runs one state per call. States 3, 4 and 8 repeat over several frames until the file window is
// read, the grid is projected and the sweep passes 90 degrees; the sweep then returns to state 2
// for the next picture. Meanwhile the last bitmap goes on being drawn. State 0 idles until a
// range, mode or layer change moves it to state 1.
void WxTerrainSystem::processTerrOnND() {
  try {
    const NdInputs& in = in_;
    // A change abandons a half-finished read or projection and runs state 1 in this same call.
    // Only a layer reset sends the sweep back to zero; after a range or mode change it goes on
    // from the angle it had reached. terrFullReset_ must take its value before layerReset_ is
    // cleared.
    if (in.rangeChanged || in.modeChanged || layerReset_) {
      terrState_ = 1;
      terrPreviousSweep_ = terrSweep_;
      passDone_ = auralFlag_ = false;
      terrFullReset_ = layerReset_;
      layerReset_ = false;
    }
    const bool shown = in.ndTerr == 1;
    switch (terrState_) {
      case 0:
        terrSweep_ = terrPreviousSweep_ = 0;
        blinkCounter_ = 0;
        passDone_ = auralFlag_ = false;
        break;
      case 1:
        if (terrFullReset_) terrSweep_ = terrPreviousSweep_ = 0;
        blinkCounter_ = 0;
        passDone_ = auralFlag_ = false;
        clearTerrainBitmap();
        std::fill(raw_.begin(), raw_.end(), static_cast<int16_t>(1));
        std::fill(image_.begin(), image_.end(), 1);
        previousWindowOffset_ = -1;
        terrState_ = 2;
        break;
      case 2:
        previousWindowOffset_ = windowOffset_;
        calcTerrainWindow(in.latitude, in.longitude);
        // Row and column both at zero tell readTerrOnNDFromFile to empty the raw grid before its
        // first piece.
        nextWindowRow_ = nextWindowColumn_ = 0;
        // While the window's top left cell stays put, the map grid of the last pass is classified
        // again with the current altitude and heading, which saves the read and the projection. A
        // new database path forces the read even then.
        terrState_ = windowOffset_ == previousWindowOffset_ && !databaseChanged_ ? 5 : 3;
        databaseChanged_ = false;
        break;
      case 3:
        readTerrOnNDFromFile();
        // With a file that cannot be opened no row advances, so this state is tried again each
        // frame and the projection is not reached.
        if (readComplete_) {
          projectionProgress_ = projectionColumn_ = 0;
          terrState_ = 4;
        }
        break;
      case 4:
        if (projectTerrainGrid()) terrState_ = 5;
        break;
      case 5:
        if (layerRedo_) {
          clearTerrainBitmap();
          layerRedo_ = false;
        }
        // Feet per second become feet per minute, the unit of the thresholds in classifyTerrain: a
        // descent of 20 ft/s arrives as -1200.
        classifyTerrain(in.altitudeFt, in.slew ? 0 : in.verticalSpeedFps * 60);
        terrState_ = 6;
        break;
      case 6:
        if (in.terrainEnabled && !in.slew) calcTerrOnNDWarningCaution();
        terrState_ = 7;
        break;
      case 7:
        smoothTerrainCategories();
        terrState_ = 8;
        break;
      case 8: {
        terrPreviousSweep_ = terrSweep_;
        const double now = s_.nowMs();
        // The sweep turns 0.025 degrees per millisecond, so a full 90 degrees takes 3.6 seconds
        // whatever the frame rate. A pause stops it, and the clock below still moves on, so it
        // does not jump afterwards.
        const double step = in.paused ? 0 : (now - terrSweepMs_) * 0.025;
        terrSweepMs_ = now;
        terrSweep_ = static_cast<float>(terrSweep_ + step);
        if (terrSweep_ <= 90) {
          sweepTerrainImage();
        } else {
          // Clamping to exactly 90 copies the last wedge down to the bottom row before the angle
          // starts again at zero.
          terrSweep_ = 90;
          sweepTerrainImage();
          terrSweep_ = 0;
          terrState_ = 2;
        }
        if (shown) drawTerrainBitmap();
        return;
      }
      default:
        terrState_ = 1;
        break;
    }
    if (shown && terrState_ != 0) drawTerrainBitmap();
    // Keeps the clock fresh outside state 8; otherwise the first sweep step would include all the
    // time spent reading and projecting.
    terrSweepMs_ = s_.nowMs();
  } catch (const std::exception& e) {
    s_.logError(std::string("Exception (1) caught in processTerrOnND: '") + e.what() + "'");
    s_.flushLog();
  }
}

// Only the corners of 40 x 40 cell tiles go through projectToND; the samples between them are
// interpolated bilinearly. The tile position is kept in members, so a call resumes where the last
// one ran out of time, and it returns true once the whole grid is done. The result is indexed by
// east first, then south.
bool WxTerrainSystem::projectTerrainGrid() {
  const NdInputs& in = in_;
  if (projectionProgress_ == 0 && projectionColumn_ == 0) {
    std::fill(map_.begin(), map_.end(), static_cast<int16_t>(-32768));
    // North of 80 degrees, cells that no sample reaches count as water instead of no data.
    if (in.latitude > 80) std::fill(map_.begin(), map_.end(), static_cast<int16_t>(-9999));
  }
  const double k = pixelsPerNm(in.displayMode, rangeNmFromSelector(in.rangeSelector)) * 60;
  const double cosLat = std::cos(in.latitude * kRad);
  // Spacing in raw cells. It stays below one so that no raw cell is stepped over: a 40-cell tile
  // side takes 48 samples at 0.85 and 80 at 0.5.
  const double step = in.latitude < -75 ? 0.5 : in.latitude < -45 ? 0.62 : 0.85;
  auto project = [&](double i, double j, double* e, double* n) {
    const double lat = in.latitude + (241 - i) / k;
    const double lon = in.longitude - (241 - j) / (k * cosLat);
    s_.projectToND(in, lat, lon, e, n);
  };
  const double start = s_.nowMs();
  bool outOfTime = false;
  while (projectionProgress_ < kTerrainGrid && !outOfTime) {
    const int i0 = projectionProgress_;
    const int i1 = std::min(i0 + 40, kTerrainGrid);
    for (int j0 = projectionColumn_; j0 < kTerrainGrid; j0 += 40) {
      const int j1 = std::min(j0 + 40, kTerrainGrid);
      double e00, s00, e01, s01, e10, s10, e11, s11;
      project(i0, j0, &e00, &s00);
      project(i0, j1, &e01, &s01);
      project(i1, j0, &e10, &s10);
      project(i1, j1, &e11, &s11);
      const double di = i1 - i0, dj = j1 - j0;
      for (double i = i0; i < i1; i += step) {
        const double fi = (i - i0) / di;
        for (double j = j0; j < j1; j += step) {
          const double fj = (j - j0) / dj;
          const double e = (e00 * (1 - fj) + e01 * fj) * (1 - fi) + (e10 * (1 - fj) + e11 * fj) * fi;
          const double sth = (s00 * (1 - fj) + s01 * fj) * (1 - fi) + (s10 * (1 - fj) + s11 * fj) * fi;
          const int u = static_cast<int>(std::lround(241 + e)), v = static_cast<int>(std::lround(241 + sth));
          const int ri = static_cast<int>(i), rj = static_cast<int>(j);
          if (u >= 0 && u < kTerrainGrid && v >= 0 && v < kTerrainGrid && ri < kTerrainGrid &&
              rj < kTerrainGrid)
            map_[u * kTerrainGrid + v] = raw_[rj * kTerrainGrid + ri];
        }
      }
      // Zero means the row of tiles is finished, which moves the progress on below. The last tile
      // is narrower: it starts at 480 and ends at 483.
      projectionColumn_ = j1 >= kTerrainGrid ? 0 : j1;
      // The time is checked after a tile, not before, so every call gets at least one tile done.
      if (s_.nowMs() - start >= kTerrainSliceMs) {
        outOfTime = true;
        break;
      }
    }
    if (projectionColumn_ == 0) projectionProgress_ += 40;
  }
  projectionComplete_ = projectionProgress_ >= kTerrainGrid;
  if (projectionComplete_) {
    // The copy is made before the lock is taken, so the radar worker waits only for a pointer
    // swap. The heading is stored under the same lock to stay paired with its map.
    auto copy = std::make_shared<std::vector<int16_t>>(map_);
    std::lock_guard<std::mutex> lock(mapLock_);
    publishedMap_ = std::move(copy);
    mapHeading_ = in.headingTrue;
  }
  return projectionComplete_;
}

// Takes feet and feet per minute. The first pass puts elevations into image_ and finds the highest
// and lowest; the second replaces each elevation with a category. In between come the reference
// elevation and the near-airport state, which decide the colour scale.
void WxTerrainSystem::classifyTerrain(double alt, double vs) {
  const NdInputs& in = in_;
  resetDitherCounters();
  std::fill(image_.begin(), image_.end(), -32768);
  const Region r = regionFor(in.displayMode);
  int mx = 0, mn = 32767;
  // The map grid turned heading-up, as terrainAtDisplayPixel reads it, without its per-pixel call.
  const double h = os::TruncateToInt(in.headingTrue * 10 + 0.5) / 10.0 * kRad;
  const double cosH = std::cos(h), sinH = std::sin(h);
  const int centreRow = in.displayMode <= 2 ? 170 : 270;
  for (int y = r.rowMin; y <= r.rowMax; ++y) {
    const double dy = centreRow - y == 0 ? 1e-17 : centreRow - y;
    for (int x = r.colMin; x <= r.colMax; ++x) {
      const int dxi = x - 170, dyi = y - centreRow;
      const int r2 = dxi * dxi + dyi * dyi;
      bool outside = false;
      if (in.displayMode <= 2) {
        // Rounds off the upper corners: in row 37, 133 rows above the aircraft, only columns 154
        // to 186 lie within the radius. Pixels outside do not count towards the highest and lowest
        // elevation.
        outside = y < 50 && r2 >= 134 * 134;
      } else {
        outside = r2 >= 214 * 214 || (x > 284 && y > 238) || (y >= 239 && y <= 270 && x > 523 - y);
      }
      if (outside) {
        image_[y * kPicture + x] = -50;
        continue;
      }
      const double dx = dxi == 0 ? 1e-17 : dxi;
      // Turns a heading-up pixel into a north-up cell: on heading 90, a pixel 100 rows above the
      // aircraft reads u 342, v 242, which is 100 cells east.
      const int u = static_cast<int>(242 + dx * cosH + dy * sinH);
      const int v = static_cast<int>(242 + dx * sinH - dy * cosH);
      const int e = u < 0 || u > 482 || v < 0 || v > 482 ? -32768 : map_[u * kTerrainGrid + v];
      image_[y * kPicture + x] = e;
      if (e != -9999 && e != -32768 && e != 32767) mx = std::max(mx, e);
      if (e != -32768 && e != 32767) mn = std::min(mn, e == -9999 ? 0 : e);
    }
  }
  if (mn == 32767) mn = 0;
  maxElev_ = mx, minElev_ = mn;
  midElev_ = static_cast<int>((mx - mn) * 0.5 + mn);
  // Cut-offs for the relative scale: with a highest point of 5000 ft and a lowest of 1000, the
  // middle is 3000, th is 4700 and tl 3300.
  const double th = mx - 0.15 * (mx - midElev_), tl = mx - 0.85 * (mx - midElev_);
  // Simulator values an int cannot hold (NaN, absurd altitudes) keep the last reference.
  if (in.onGround) {
    refElev_ = os::TruncateToInt(alt - in.radioHeightFt, refElev_);
  } else if (in.nearestCount > 0 && in.nearestDistanceNm != 0 && in.nearestDistanceNm < 100) {
    refElev_ = os::TruncateToInt(in.nearestElevationFt, refElev_);
  } else if (in.nearestCount > 0) {
    // The 400 ft taken off here cancel the 400 added in the near-airport rule below, so the
    // cut-off becomes the ground under the aircraft itself.
    refElev_ = os::TruncateToInt(alt - in.radioHeightFt - 400, refElev_);
  } else {
    refElev_ = os::TruncateToInt(alt - in.radioHeightFt, refElev_);
  }
  terrainReference_ = refElev_;
  // Take-off and go-around timer.
  const double thr = in.thrustMode;
  const bool togaThrust = thr == 6 || thr == 7 || thr == 8 || thr == 9.5;
  const bool goAround = (prevGear_ && !in.gearDown && togaThrust && in.flapsLever > 3) || in.flightPhase == 6;
  // Stopping the timer lets the block below start it afresh, so a go-around gets its own full 60
  // seconds even if a take-off timer is still running.
  if (goAround) togaRunning_ = false;
  if (in.onGround) {
    togaRunning_ = false;
    within60_ = false;
  } else {
    if ((prevOnGround_ && togaThrust) || goAround) {
      if (!togaRunning_) togaRunning_ = true, togaStartMs_ = s_.nowMs();
    }
    within60_ = togaRunning_ && s_.nowMs() - togaStartMs_ <= 60000;
  }
  // These hold the values of the previous picture, not the previous frame, so a lift-off or gear
  // retraction between two pictures is still noticed.
  prevOnGround_ = in.onGround;
  prevGear_ = in.gearDown;
  // Near an airport, where terrain close below is expected.
  const bool ilsEstablished = in.ils == 1 && in.nav1HasLocalizer && in.nav1HasGlideSlope &&
                              in.nav1GsErrorDeg > -0.8 && in.nav1GsErrorDeg < 0.8 && in.nav1Cdi > -127 &&
                              in.nav1Cdi < 127;
  if (!in.onGround && in.gearDown && in.flapsLever > 3) {
    nearAirport_ = true;
  } else if (in.onGround || ilsEstablished || within60_) {
    // On the ground, on the ILS or within the 60 seconds, the state is lost only with the gear up,
    // below 400 ft radio height and descending, all together.
    nearAirport_ = in.gearDown || in.radioHeightFt >= 400 || vs >= 0;
  } else {
    nearAirport_ = false;
  }
  // In a descent steeper than 1000 ft/min the comparison uses the altitude half a minute ahead: at
  // 10,000 ft and -2000 ft/min, A is 9000.
  const double A = vs < -1000 ? alt + vs / 2 : alt;
  const double B = in.gearDown ? alt - 250 : alt - 500;
  // When everything shown lies below A, colours follow the terrain's own height range instead of
  // the aircraft's altitude, so low ground still shows its relief.
  const bool relative = !nearAirport_ && mx < A;
  for (int y = r.rowMin; y <= r.rowMax; ++y)
    for (int x = r.colMin; x <= r.colMax; ++x) {
      int32_t& px = image_[y * kPicture + x];
      if (px == -32768) continue;
      const bool water = px == -9999;
      const double e = water ? 0 : px;
      int c = 2;
      if (relative) {
        if (water)
          c = 3;
        else if (e > th)
          c = e > B ? 10 : 8;
        else if (e > tl)
          c = 6;
        else if (e > midElev_)
          c = 4;
        else
          c = 2;
      } else {
        // With A at 5000 and B at 4500, away from an airport: 7000 ft and up gives 18, 6000 gives
        // 14, 4500 to 5999 gives 10, 4000 gives 6, 3000 gives 4, and anything lower 2.
        if (e >= A + 2000)
          c = 18;
        else if (e >= A + 1000)
          c = 14;
        else if (e >= A)
          c = nearAirport_ ? 12 : 10;
        else if (e >= A - 1000 && e >= B)
          c = nearAirport_ ? 12 : 10;
        else if (e >= A - 1000)
          c = water ? 3 : (nearAirport_ ? 5 : 6);
        else if (e >= A - 2000)
          c = water ? 3 : 4;
        else
          c = water ? 3 : 2;
        // Overrides whatever was chosen above, amber and red included: with a reference of 1000
        // ft, land below 1400 stays black around the airport.
        if (nearAirport_ && e < refElev_ + 400) c = water ? 3 : 2;
      }
      px = c;
    }
  for (auto& v : image_)
    if (v == -32768) v = 1;
}

// Writes one value over a square turned with the heading and clipped to the region, which also
// keeps the index within the picture.
void WxTerrainSystem::stampTerrainSquare(int x0, int y0, int value, double half) {
  const Region r = regionFor(in_.displayMode);
  // The pixel offsets of a square depend only on its size and the heading; the smoothing stamps tens of
  // thousands of squares a picture, so they are worked out once (duplicates dropped, the writes being alike).
  struct Offsets {
    double heading = NAN, half = -1;
    std::vector<std::pair<int, int>> xy;
  };
  thread_local Offsets cache[2];
  Offsets& o = cache[half > 2 ? 1 : 0];
  if (o.heading != in_.headingTrue || o.half != half) {
    o.heading = in_.headingTrue, o.half = half;
    o.xy.clear();
    const double phi = (90 - in_.headingTrue) * kRad;
    const double sp = std::sin(phi), cp = std::cos(phi);
    // Half-pixel steps keep the turned square free of holes once the offsets are truncated to
    // whole pixels.
    for (double a = -half; a <= half; a += 0.5)
      for (double b = -half; b <= half; b += 0.5) {
        const std::pair<int, int> d{static_cast<int>(a * sp + b * cp), -static_cast<int>(a * cp - b * sp)};
        if (std::find(o.xy.begin(), o.xy.end(), d) == o.xy.end()) o.xy.push_back(d);
      }
  }
  for (const auto& d : o.xy) {
    const int x = x0 + d.first, y = y0 + d.second;
    if (x >= r.colMin && x <= r.colMax && y >= r.rowMin && y <= r.rowMax) image_[y * kPicture + x] = value;
  }
}

void WxTerrainSystem::smoothTerrainCategories() {
  const Region r = regionFor(in_.displayMode);
  auto pass = [&](std::initializer_list<int> cats, bool water) {
    for (int y = r.rowMin; y <= r.rowMax; ++y)
      for (int x = r.colMin + 1; x < r.colMax; ++x) {
        const int c = image_[y * kPicture + x];
        const int left = image_[y * kPicture + x - 1], right = image_[y * kPicture + x + 1];
        if (c == left && c == right) {
          // A pixel seeds a square only when both neighbours share its even category. The stamp is
          // the odd number below, which is in no list, so stamped pixels do not seed again and an
          // area grows by one square at most.
          for (int k : cats)
            if (c == k) stampTerrainSquare(x, y, k - 1, 3);
        } else if (water && c == 2 && left == 3 && right == 3) {
          // A black pixel between two water pixels widens to a small spot. It is written as 1, not
          // 2, so it does not spread further.
          stampTerrainSquare(x, y, 1, 1);
        }
      }
  };
  pass({8, 10, 12, 14, 16}, true);
  // Red runs last, so its squares overwrite the green and amber ones they meet.
  pass({18, 20}, false);
  greenShown_ = amberShown_ = redShown_ = false;
  resetDitherCounters();
  for (int y = r.rowMin; y <= r.rowMax; ++y)
    for (int x = r.colMin; x <= r.colMax; ++x) {
      int32_t& px = image_[y * kPicture + x];
      const int c = px;
      if (c >= 4 && c <= 8) greenShown_ = true;
      if (c >= 9 && c <= 14) amberShown_ = true;
      if (c == 17 || c == 18) redShown_ = true;
      // From here image_ holds colours, not categories, so the picture must be classified again
      // before another smoothing.
      px = static_cast<int32_t>(categoryColour(c, y));
    }
  // Outside the region the picture stays transparent black.
  for (int y = 0; y < kPicture; ++y)
    for (int x = 0; x < kPicture; ++x)
      if (y < r.rowMin || y > r.rowMax || x < r.colMin || x > r.colMax)
        image_[y * kPicture + x] = static_cast<int32_t>(kOpaqueBlack);
}

// Copies only the wedge between the previous and the current angle, mirrored left and right of the
// centre, so the old picture stays visible until the sweep passes over it.
void WxTerrainSystem::sweepTerrainImage() {
  const int mode = in_.displayMode;
  if (mode > 3) {
    clearTerrainBitmap();
    return;
  }
  auto slope = [&](float angle) {
    // At angle 0 the line is vertical and its tangent would exceed an int; ten million stands in
    // for it, and even column 169 with the ARC factor gives about 2.1 billion, which still fits.
    double t = angle == 0 ? 10000000.0 : std::tan((90 - angle) * kRad);
    if (mode == 3) t *= 211.0 / 170.0;
    return t;
  };
  const double tPrev = slope(terrPreviousSweep_), tCur = slope(terrSweep_);
  const int C = mode == 3 ? 270 : 170;
  for (int i = 0; i < 170; ++i) {
    // Going from 0 to 45 degrees in ROSE, i = 100 copies from row 0 down to about row 70, in
    // columns 268 and 69.
    const int a = std::max(0, C - static_cast<int>(i * tPrev));
    const int b = std::max(0, C - static_cast<int>(i * tCur));
    const int lo = std::min(a, b), hi = std::max(a, b);
    for (int row = lo; row < hi && row < kPicture; ++row) {
      for (int col : {168 + i, 169 - i})
        if (col >= 0 && col < kPicture)
          terrainBitmap_[row * kPicture + col] = static_cast<uint32_t>(image_[row * kPicture + col]);
    }
    // Once the current line has left the top of the picture, columns further out have nothing left
    // between the two lines.
    if (static_cast<int>(i * tCur) > C) break;
  }
}

}  // namespace wxterrain
