// The 5 x 5 pool of weather scans: a bisection over altitude with cloud-state requests finds where the cloud
// density changes in each cell, then weather observations at probe points explain those boundaries.
#include <cmath>
#include <cstdio>

#include "mapdeck/wxterrain/local_frame.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"

namespace wxterrain {

namespace {
// Ceiling of the altitude search in feet. The search ends when the rest of the band up to here is
// uniform, or when the band's base is exactly this value.
constexpr double kTop = 99999;
// Counted in calls of processScan that find a reply outstanding, not in time; the 501st such call
// in a row gives up.
constexpr uint32_t kScanReplyTimeoutFrames = 500;
std::string fmt(const char* f, double a = 0, double b = 0, double c = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}
}  // namespace

void WxTerrainSystem::createCloudScans() {
  for (int i = 0; i < kScans; ++i) scans_[i] = std::make_unique<CloudScan>();
}

void WxTerrainSystem::deleteCloudScans() {
  for (auto& c : scans_) {
    if (c) c->active = false;
    c.reset();
  }
}

bool WxTerrainSystem::requestCloudState(CloudScan& c, uint32_t id, double upperFt, double lowerFt) {
  const bool ok = s_.requestCloudState(id, c.boxSouth, c.boxWest, static_cast<float>(lowerFt * 0.3048),
                                       c.boxNorth, c.boxEast, static_cast<float>(upperFt * 0.3048));
  cloudOut = cloudOut == 4294967295u ? 0 : cloudOut + 1;
  lastCloudRequestId = id;
  return ok;
}

bool WxTerrainSystem::requestInterpolatedWxObservation(uint32_t id, float altitude, float lat, float lon) {
  const bool ok = s_.requestObservation(id, altitude, lat, lon);
  ++metOut;
  return ok;
}

// Probe k lies on an n by n raster, where n is the whole root of maxObservations; that must be at
// least 1, because n divides. With 25 observations and a half side of 19 NM, k = 7 gives row 1 and
// column 2, which is 3.8 NM west and 11.4 NM south of the centre.
void WxTerrainSystem::calcMetarPos(const CloudScan& c, uint32_t k, double* lon, double* lat) const {
  const uint32_t n = static_cast<uint32_t>(std::sqrt(static_cast<double>(c.maxObservations)));
  const uint32_t row = k / n, column = k % n;
  // From the box's south-west corner in steps of a fifth of its side, along great circles from its centre.
  const double step = 2 * kScanHalfNm / n;
  pointAtOffset(c.centreLat, c.centreLon, -kScanHalfNm + column * step, -kScanHalfNm + row * step, lat, lon);
}

// A degree of longitude shrinks with the cosine of latitude, so the box widens in degrees towards
// the poles. With a half side of 19 NM it reaches 0.317 degrees north and south, and at latitude
// 60 it reaches 0.633 degrees east and west.
ScanBox scanBoxAbout(double lat, double lon) {
  const double half = kScanHalfNm / 60;
  ScanBox b;
  b.north = std::min(90.0, lat + half), b.south = std::max(-90.0, lat - half);
  const double cosLat = std::cos(lat * M_PI / 180);
  // A box that holds a pole holds every longitude; elsewhere the east edge may pass 180 (a box across the
  // 180-degree line stays one box, its longitudes in order).
  if (b.north >= 90 || b.south <= -90 || half >= 180 * cosLat) {
    b.west = -180, b.east = 180;
  } else {
    b.west = lon - half / cosLat, b.east = lon + half / cosLat;
  }
  return b;
}

// Cells are numbered row by row from the north-west, the order in which processCloudScan lays them
// out. With sides of 38 NM, a point 50 NM due east of the centre gives row 2 and column floor(145
// / 38) = 3, so cell 13. Without a built grid, or outside it, the answer is -1.
int scanCellAt(const ScanGrid& sg, double lat, double lon) {
  if (!sg.built) return -1;
  const LocalOffset o = localOffsetNm(sg.centreLat, sg.centreLon, lat, lon);
  const double side = 2 * kScanHalfNm, half = 2.5 * side;
  const double row = std::floor((half - o.northNm) / side), column = std::floor((o.eastNm + half) / side);
  // NaN fails both tests.
  if (!(row >= 0 && row < 5 && column >= 0 && column < 5)) return -1;
  return static_cast<int>(row) * 5 + static_cast<int>(column);
}

// Prepares a cell for a new pass. The previous layers must move to the older ones before they are
// cleared. completions goes back to 0, so the cell counts as unfinished again, and active stays
// false until the caller sets it.
void WxTerrainSystem::startCloudScan(CloudScan& c, int number, double centreLat, double centreLon, float n,
                                     float s, float w, float e) {
  c.probeLon = c.probeLat = 0;
  c.observationRequestId = 0;
  c.observationPending = c.active = c.cloudSearchDone = c.scanComplete = c.metarExplained = false;
  c.baseSliceReplied = c.columnReplied = c.probeSliceReplied = c.bisecting = false;
  c.cloudRequestsSent = c.cloudRepliesReceived = c.repliesAtCompletion = 0;
  c.observationsRequested = c.observationsReceived = c.completions = 0;
  c.baseSliceDensity = c.columnDensity = c.probeSliceDensity = c.probeAltitude = c.step = 0;
  c.searchLow = c.bandBase = 0;
  c.searchHigh = c.bandTop = kTop;
  c.scanNumber = number;
  c.requestIdBase = 10000000u + 3u * number;
  c.baseSliceRequestId = c.requestIdBase;
  c.columnRequestId = c.requestIdBase + 1;
  c.probeSliceRequestId = c.requestIdBase + 2;
  if (c.previousLayerCount > 0) {
    c.olderLayers = c.previousLayers;
    c.olderLayerCount = c.previousLayerCount;
    for (int i = 0; i < 4; ++i) c.olderBox[i] = c.previousBox[i];
  } else {
    c.olderLayers.fill(CloudLayer{});
    c.olderLayerCount = 0;
  }
  c.previousLayers.fill(CloudLayer{});
  c.previousLayerCount = 0;
  c.layers.fill(CloudLayer{});
  c.layerCount = c.layersFound = 0;
  c.centreLat = centreLat;
  c.centreLon = centreLon;
  c.boxNorth = n, c.boxSouth = s, c.boxWest = w, c.boxEast = e;
  c.lastMetar.clear();
  c.waitFrames = 0;
}

// Runs the same cell again from the start. Its box, request ids, layer history and completions
// stay, so a cell that has finished once still counts as done for the pass. With cloudRequestsSent
// at 0, processScan sends its opening slices again.
void WxTerrainSystem::restartCloudScan(CloudScan& c) {
  c.probeLon = c.probeLat = 0;
  c.observationRequestId = 0;
  c.observationPending = false;
  c.searchLow = c.bandBase = 0;
  c.searchHigh = c.bandTop = kTop;
  c.baseSliceDensity = c.columnDensity = c.probeSliceDensity = c.probeAltitude = c.step = 0;
  c.cloudSearchDone = c.scanComplete = c.metarExplained = false;
  c.baseSliceReplied = c.columnReplied = c.probeSliceReplied = c.bisecting = false;
  c.cloudRequestsSent = c.cloudRepliesReceived = c.observationsRequested = c.observationsReceived = 0;
  c.layerCount = c.layersFound = 0;
  for (auto& l : c.layers) {
    const int32_t next = l.nextBaseFt;
    l = CloudLayer{};
    l.nextBaseFt = next;
  }
  c.waitFrames = 0;
}

// Asks for three densities: slices of no thickness at base and probe, and the column from
// columnLow to columnHigh. Each flag is cleared before its request goes out, so a reply that came
// during the call would not be wiped.
void WxTerrainSystem::sendSlices(CloudScan& c, double base, double probe, double columnLow,
                                 double columnHigh) {
  c.baseSliceReplied = false;
  requestCloudState(c, c.baseSliceRequestId, base, base);
  ++c.cloudRequestsSent;
  c.probeSliceReplied = false;
  requestCloudState(c, c.probeSliceRequestId, probe, probe);
  ++c.cloudRequestsSent;
  c.columnReplied = false;
  requestCloudState(c, c.columnRequestId, columnHigh, columnLow);
  ++c.cloudRequestsSent;
}

// Takes one step per call and never blocks: it returns after sending and picks up from the reply
// flags on a later call. Boundaries are searched first, from altitude 0 upwards; then observations
// go out one at a time until they are explained or used up.
void WxTerrainSystem::processScan(CloudScan& c) {
  if (!c.cloudSearchDone) {
    if (c.cloudRequestsSent == 0) {
      sendSlices(c, 0, kTop, 0, kTop);
      return;
    }
    if (!(c.baseSliceReplied && c.columnReplied && c.probeSliceReplied)) {
      // A lost reply would hold the cell (and with it every new pass) for the rest of the session.
      if (++c.waitFrames > kScanReplyTimeoutFrames) {
        s_.logWarning("processScan: cloud-state reply lost, scan " + std::to_string(c.scanNumber) +
                      " restarted");
        restartCloudScan(c);
      }
      return;
    }
    c.waitFrames = 0;
    if (!c.bisecting) {
      // The densities are compared exactly. Three equal values mean no further boundary in the
      // band, so a uniform sky ends here without a layer.
      if (c.probeSliceDensity == c.baseSliceDensity && c.probeSliceDensity == c.columnDensity) {
        c.cloudSearchDone = true;
        return;
      }
      c.probeAltitude = c.searchLow + (kTop - c.searchLow) / 2;
      sendSlices(c, c.bandBase, c.probeAltitude, c.bandBase, c.probeAltitude);
      c.bisecting = true;
      return;
    }
    // A uniform band up to the probe puts the boundary higher, otherwise it is sought below. After
    // the first probe at 49999.5 ft the next is at 74999.25 or 24999.75 ft. The step halves each
    // round, so a first boundary takes 26 to 29 rounds of three requests before the limits below
    // stop it.
    if (c.baseSliceDensity == c.probeSliceDensity && c.columnDensity == c.probeSliceDensity) {
      c.step = (c.searchHigh - c.probeAltitude) / 2;
      c.searchLow = c.probeAltitude;
    } else {
      c.step = (c.searchLow - c.probeAltitude) / 2;
      c.searchHigh = c.probeAltitude;
    }
    if (c.step <= -0.001 || c.step >= 0.0001) {
      c.probeAltitude += c.step;
      sendSlices(c, c.bandBase, c.probeAltitude, c.bandBase, c.probeAltitude);
      return;
    }
    c.searchLow = c.probeAltitude;
    c.searchHigh = kTop;
    if (c.layerCount < kMaxLayers) {
      CloudLayer& l = c.layers[c.layerCount];
      ++c.layerCount;
      ++c.layersFound;
      l.altitudeFt = static_cast<float>(c.probeAltitude);
      l.density = static_cast<float>(c.probeSliceDensity);
    } else {
      ++c.layersFound;
    }
    c.bandBase = c.probeAltitude > kTop ? kTop : c.probeAltitude;
    c.bandTop = kTop;
    if (c.bandBase == kTop) {
      c.cloudSearchDone = true;
    } else {
      // The band above the new boundary is tested as a whole first, and another bisection starts
      // only if it is not uniform. Working upwards like this leaves the layers in ascending
      // altitude, which markLayerAtBoundary relies on.
      c.bisecting = false;
      sendSlices(c, c.bandBase, c.bandTop, c.bandBase, c.bandTop);
    }
    return;
  }
  if (!c.observationPending && !c.metarExplained && c.observationsRequested < c.maxObservations) {
    ++c.observationsRequested;
    calcMetarPos(c, c.observationsRequested, &c.probeLon, &c.probeLat);
    c.observationRequestId = 4000000000u + c.scanNumber;
    requestInterpolatedWxObservation(c.observationRequestId, 0, static_cast<float>(c.probeLat),
                                     static_cast<float>(c.probeLon));
    c.observationPending = true;
    c.waitFrames = 0;
  }
  if (c.observationPending) {
    if (++c.waitFrames > kScanReplyTimeoutFrames) {
      s_.logWarning("processScan: observation reply lost, scan " + std::to_string(c.scanNumber) + " goes on");
      c.observationPending = false;
      c.waitFrames = 0;
    }
    return;
  }
  if (c.metarExplained || c.observationsRequested >= c.maxObservations) {
    c.scanComplete = true;
    c.repliesAtCompletion = c.cloudRepliesReceived;
    c.previousLayers = c.layers;
    c.previousLayerCount = c.layerCount;
    c.previousBox[0] = c.boxNorth, c.previousBox[1] = c.boxSouth, c.previousBox[2] = c.boxWest,
    c.previousBox[3] = c.boxEast;
    ++c.completions;
  }
}

void WxTerrainSystem::processCloudScan() {
  try {
    if (in_.latitude == 0 && in_.longitude == 0) return;
    bool allDone = true, anyActive = false;
    for (auto& c : scans_)
      if (c && c->completions < 1) allDone = false;
    if (allDone)
      for (auto& c : scans_)
        if (c) c->active = false;
    for (auto& c : scans_)
      if (c && c->active) anyActive = true;
    static const int kInner[9] = {6, 7, 8, 11, 12, 13, 16, 17, 18};
    if (!anyActive) {
      if (in_.wxBackgroundScanProto)
        for (int i = 0; i < kScans; ++i)
          if (scans_[i])
            s_.logInfo(0, fmt("cLS: %.0f, c. a. s.: %.0f, f. a. s.: %.0f", i, scans_[i]->cloudRepliesReceived,
                              scans_[i]->repliesAtCompletion));
      // Saved before the overwrite, so that positions can still be mapped to the cells of the pass
      // just ended.
      previousGrid_ = grid_;
      grid_.centreLat = in_.latitude, grid_.centreLon = in_.longitude;
      grid_.built = true;
      // Five by five boxes of 38 NM about the aircraft, their centres laid along great circles.
      const int n = 5;
      for (int i = 0; i < kScans; ++i) {
        if (!scans_[i]) continue;
        const int row = i / n, column = i % n;
        double lat = 0, lon = 0;
        pointAtOffset(in_.latitude, in_.longitude, (column - 2) * 2 * kScanHalfNm,
                      (2 - row) * 2 * kScanHalfNm, &lat, &lon);
        const ScanBox b = scanBoxAbout(lat, lon);
        startCloudScan(*scans_[i], i, lat, lon, static_cast<float>(b.north), static_cast<float>(b.south),
                       static_cast<float>(b.west), static_cast<float>(b.east));
      }
      if (in_.radarOn) {
        for (auto& c : scans_)
          if (c) c->active = true;
      } else {
        for (int i : kInner)
          if (scans_[i]) scans_[i]->active = true;
      }
    } else if (!in_.radarOn) {
      // With the radar off, an inner cell that has finished is run again for as long as the pass
      // lasts.
      for (int i : kInner)
        if (scans_[i] && !scans_[i]->active) {
          restartCloudScan(*scans_[i]);
          scans_[i]->active = true;
        }
    }
    const uint32_t start = cloudOut;
    const uint32_t budget = in_.radarOn ? 25 : 10;
    // The budget is tested before each turn, and a turn sends at most three cloud requests, so a
    // budget of 10 admits up to 12 requests and 25 up to 27. Scans waiting for replies send
    // nothing, which leaves the budget to later ones. The active flag is not consulted, so the
    // outer cells advance with the radar off too.
    for (auto& c : scans_) {
      if (!c) continue;
      if (c->scanComplete) {
        c->active = false;
      } else if (cloudOut - start <= budget) {
        processScan(*c);
      }
    }
  } catch (const std::exception& e) {
    s_.logError(std::string("Exception (2) caught in processCloudScan: ") + e.what());
    s_.flushLog();
  }
}

void WxTerrainSystem::markCloudStateReply(int scan, uint32_t id, double density) {
  lastCloudDensity = density;
  ++cloudIn;
  if (scan < 0 || scan >= kScans || !scans_[scan]) return;
  CloudScan& c = *scans_[scan];
  if (id == c.baseSliceRequestId) {
    c.baseSliceDensity = density, c.baseSliceReplied = true;
  } else if (id == c.columnRequestId) {
    c.columnDensity = density, c.columnReplied = true;
  } else if (id == c.probeSliceRequestId) {
    c.probeSliceDensity = density, c.probeSliceReplied = true;
  } else {
    return;
  }
  ++c.cloudRepliesReceived;
}

// Stops at the first layer above the window. The limits of 4 ft are exclusive: for 5000 ft, a
// layer at 4997 is marked and one at 4996 is not. Mark 3 takes the layer out of
// matchLayerToCloudBase.
void WxTerrainSystem::markLayerAtBoundary(CloudScan& c, double a) {
  for (uint32_t i = 0; i < c.layerCount && i < kMaxLayers; ++i) {
    CloudLayer& l = c.layers[i];
    if (l.altitudeFt > a - 4 && l.altitudeFt < a + 4) {
      l.mark = 3;
      return;
    }
    if (l.altitudeFt > a + 4) return;
  }
}

// Finds a layer with mark 0 or 1 from 0.1 ft below b to 100.1 ft above it, and prefers the next
// one up if that fits too: with b = 3000 and layers at 3000 and 3080, the answer is 3080. Without
// a fit, b itself comes back with index 0 and a false flag.
WxTerrainSystem::Match WxTerrainSystem::matchLayerToCloudBase(CloudScan& c, double b) {
  auto qualifies = [&](uint32_t i) {
    const CloudLayer& l = c.layers[i];
    return l.altitudeFt >= b - 0.1 && l.altitudeFt < b + 100.1 && (l.mark == 0 || l.mark == 1);
  };
  const uint32_t n = std::min<uint32_t>(c.layerCount, kMaxLayers);
  for (uint32_t i = 0; i < n; ++i) {
    if (!qualifies(i)) continue;
    if (i + 1 < n && qualifies(i + 1)) ++i;
    CloudLayer& l = c.layers[i];
    const bool newly = l.mark == 0;
    if (newly) l.mark = 1;
    return {l.altitudeFt, static_cast<int>(i), newly};
  }
  return {static_cast<float>(b), 0, false};
}

// Both outputs start as b cut to a whole number, so each early return leaves them set. Only layers
// with mark 1, which matchLayerToCloudBase sets, are considered.
void WxTerrainSystem::bestCloudBaseMatch(int i, double b, bool previous, int* low, int* high) {
  *low = *high = static_cast<int>(b);
  if (i < 0 || i >= kScans) {
    s_.logInfo(0, fmt("getBestCloudBaseMatchFromCloudScans: incorrect index (3): %.0f", i));
    return;
  }
  if (!scans_[i]) return;
  const CloudScan& c = *scans_[i];
  const auto& list = previous ? c.previousLayers : c.olderLayers;
  const uint32_t n = std::min<uint32_t>(previous ? c.previousLayerCount : c.olderLayerCount, kMaxLayers);
  for (uint32_t k = 0; k < n; ++k) {
    const CloudLayer& l = list[k];
    if (l.altitudeFt >= b - 0.1 && l.altitudeFt < b + 100.1 && l.mark == 1) {
      *low = l.precipLowFt, *high = l.precipHighFt;
      return;
    }
  }
}

}  // namespace wxterrain
