// The window of the terrain database around the aircraft, read into the 483 x 483 raw grid a few
// milliseconds at a time, and the lookups of the map grid.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "mapdeck/wxterrain/terrain_database.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "platform/os/checked_int.h"

namespace wxterrain {

int terrainProductVariant(int typeIdent, const std::string& modulePath) {
  if (typeIdent > 0) return typeIdent;
  const std::string path = modulePath.substr(0, 261);
  static const struct {
    const char* name;
    int code;
  } kNames[] = {{"Kestrane Tessaro A318_A319 Base", 11},
                {"Kestrane Tessaro A320_A321 Base", 31},
                {"Kestrane Orbelline Base", 99},
                {"Kestrane Tessaro A330 Base", 51}};
  for (const auto& n : kNames) {
    const size_t pos = path.find(n.name);
    if (pos != std::string::npos && pos > 0) return n.code;
  }
  return 0;
}

std::string terrainDatabaseModulePath(int variant) {
  return variant == 99 ? "Kestrane\\Orbelline\\TerrOnND\\VMDBTerrOnND.dat"
                       : "Kestrane\\Tessaro_Fallback\\TerrOnND\\VMDBTerrOnND.dat";
}

void WxTerrainSystem::setTerrainPath(const std::string& hostPath) {
  if (hostPath == terrainPath_) return;
  terrainPath_ = hostPath;
  reportDone_ = false;
  layerReset_ = true;
  databaseChanged_ = true;  // read again even where the window stays
}

void WxTerrainSystem::windowSize(double* h, double* w) const {
  const double range = rangeNmFromSelector(in_.rangeSelector);
  if (in_.displayMode <= 2)
    *h = range * 1.414213562 / 114 * 170;
  else
    *h = 483 / pixelsPerNm(in_.displayMode, range);
  // Near a pole the window is as wide as the world and no wider (h / cos(latitude) has no bound there).
  const double c = std::cos(in_.latitude * M_PI / 180);
  *w = c > *h / kDbColumns ? *h / c : kDbColumns;
}

uint64_t WxTerrainSystem::calcTerrainWindow(double lat, double lon) {
  double h = 0, w = 0;
  windowSize(&h, &w);
  const int nH = os::TruncateToInt(h + 0.5), nW = os::TruncateToInt(w + 0.5);
  // A position the simulator cannot have is taken as the nearest one it can.
  lat = std::isfinite(lat) ? std::clamp(lat, -90.0, 90.0) : 0.0;
  lon = std::isfinite(lon) ? std::clamp(lon, -180.0, 180.0) : 0.0;
  const int centreRow = os::TruncateToInt((90 - lat) * 60);
  const int centreColumn = os::TruncateToInt((lon + 180) * 60 + 0.5);
  windowLeft_ = centreColumn - nW / 2;
  windowRight_ = centreColumn + nW / 2;
  windowTop_ = centreRow - nH / 2;
  windowBottom_ = centreRow + nH / 2;
  windowOffset_ = (static_cast<int64_t>(windowTop_) * kDbColumns + windowLeft_) * 2;
  return static_cast<uint64_t>(windowOffset_);
}

bool WxTerrainSystem::readTerrOnNDFromFile() {
  try {
    FILE* f = terrainPath_.empty() ? nullptr : std::fopen(terrainPath_.c_str(), "rb");
    double h = 0, w = 0;
    windowSize(&h, &w);
    const int rn = static_cast<int>(h) + 1, cn = static_cast<int>(w) + 1;
    const double sx = 483.0 / cn, sy = 483.0 / rn;
    if (f) {
      if (nextWindowRow_ == 0 && nextWindowColumn_ == 0)
        std::fill(raw_.begin(), raw_.end(), static_cast<int16_t>(-32768));
      const double start = s_.nowMs();
      readCells_ = 0;
      std::vector<uint8_t> buffer(static_cast<size_t>(cn) * 2);
      auto cell = [&](int x, int y) -> int16_t& {
        return raw_[std::clamp(x, 0, 482) * kTerrainGrid + std::clamp(y, 0, 482)];
      };
      bool outOfTime = false;
      while (nextWindowRow_ < rn && !outOfTime) {
        const int r = nextWindowRow_;
        // A row is read in pieces, the time checked after each: a polar window's row is the world's width.
        const int c0 = nextWindowColumn_, c1 = std::min(cn, c0 + kReadColumnsPerCheck);
        size_t got = 0;
        if (windowOffset_ > 0) {
          const int64_t offset = windowOffset_ + static_cast<int64_t>(r) * kDbRowBytes + int64_t{2} * c0;
          if (fseeko(f, offset, SEEK_SET) == 0) got = std::fread(buffer.data() + 2 * c0, 2, c1 - c0, f);
        }
        got += c0;
        readCells_ += c1 - c0;
        for (int c = c0; c < c1; ++c) {
          int v = kWater;
          if (windowOffset_ > 0) {
            // Past the end of the file there is no land data.
            if (static_cast<size_t>(c) >= got) {
              v = -32768;
            } else {
              const int16_t m = static_cast<int16_t>(buffer[2 * c] | (buffer[2 * c + 1] << 8));
              v = m == kWater ? kWater : static_cast<int>(m / 0.3048);
            }
          }
          const int16_t value = static_cast<int16_t>(std::clamp(v, -32768, 32767));
          if (cn < 483) {
            for (int gx = static_cast<int>(c * sx); gx <= static_cast<int>((c + 1) * sx) - 1; ++gx)
              for (int gy = static_cast<int>(r * sy); gy <= static_cast<int>((r + 1) * sy) - 1; ++gy)
                cell(gx, gy) = value;
          } else if (rn < 483) {
            for (int gy = static_cast<int>(r * sy); gy <= static_cast<int>((r + 1) * sy) - 1; ++gy)
              cell(static_cast<int>(c * sx), gy) = value;
          } else {
            int16_t& target = cell(static_cast<int>(c * sx), static_cast<int>(r * sy));
            if (target == -32768 || value > target) target = value;
          }
        }
        nextWindowColumn_ = c1 < cn ? c1 : 0;
        if (nextWindowColumn_ == 0) ++nextWindowRow_;
        outOfTime = s_.nowMs() - start >= kTerrainSliceMs;
      }
      std::fclose(f);
    }
    readComplete_ = nextWindowRow_ >= rn;
    if (!reportDone_) {
      reportDone_ = true;
      if (f) {
        s_.logInfo(0, "File read successfully! Filename: '" + terrainPath_ + "'");
      } else {
        s_.logError("Opening file failed! Filename: '" + terrainPath_ + "'");
        s_.logError("DB file for Terrain On ND could not be opened: '" + terrainPath_ + "'");
      }
    }
    return f != nullptr;
  } catch (const std::exception& e) {
    s_.logError(std::string("Exception (1) caught in readTerrOnNDFromFile: '") + e.what() + "'");
    s_.flushLog();
    return false;
  }
}

int WxTerrainSystem::terrainAtDisplayPixel(int a, int b) const {
  // The worker reads the published copy of the map grid and its own inputs; the gauge thread its own grid
  // and the frame's inputs, which it alone writes (setInputs).
  const std::vector<int16_t>* grid = &map_;
  double heading = 0;
  int mode = 0;
  if (t_radarWorker) {
    if (!cycleTerrain_) return -32768;
    grid = cycleTerrain_.get(), heading = cycleHeading_, mode = work_in_.nd.displayMode;
  } else {
    heading = in_.headingTrue, mode = in_.displayMode;
  }
  if (a > 482 || b > 482 || a < 0 || b < 0) return 0;
  double dx = b - 170;
  double dy = mode <= 2 ? 170 - a : (mode <= 4 ? 270 - a : 0);
  if (mode > 4) dx = 0;
  if (dx == 0) dx = 1e-17;
  if (dy == 0) dy = 1e-17;
  // The heading is the same for a whole picture: its sine and cosine are kept per thread.
  thread_local double cachedHeading = NAN, cosH = 1, sinH = 0;
  const double h = os::TruncateToInt(heading * 10 + 0.5) / 10.0 * M_PI / 180;
  if (h != cachedHeading) cachedHeading = h, cosH = std::cos(h), sinH = std::sin(h);
  const int u = static_cast<int>(242 + dx * cosH + dy * sinH);
  const int v = static_cast<int>(242 + dx * sinH - dy * cosH);
  if (u < 0 || u > 482 || v < 0 || v > 482) return -32768;
  return (*grid)[u * kTerrainGrid + v];
}

}  // namespace wxterrain
