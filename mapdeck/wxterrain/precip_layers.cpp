// METAR texts into cloud-scan explanations and into precipitation layers of observation points.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mapdeck/wxterrain/wx_terrain_system.h"

namespace wxterrain {

namespace {
// Great-circle distance by the spherical law of cosines. One degree along a meridian gives
// 0.0174533 * 3439.6634, about 60.03 NM.
double distanceNm(double lat1, double lon1, double lat2, double lon2) {
  const double r = M_PI / 180;
  const double c = std::sin(lat1 * r) * std::sin(lat2 * r) +
                   std::cos(lat1 * r) * std::cos(lat2 * r) * std::cos((lon2 - lon1) * r);
  // For two equal points rounding can push c just past 1, where acos returns NaN; the clamp keeps
  // the distance at 0.
  return std::acos(std::clamp(c, -1.0, 1.0)) * 3439.6634;
}
}  // namespace

// Explains a scan's layer boundaries from one METAR: edges without cloud first, then cloud bases,
// then a walk through the layers that pairs bases with tops. Once no layer is left at mark 0,
// later reports only refresh the counter, the pending flag and lastMetar.
void WxTerrainSystem::processScanMetar(int scan, const std::string& metar, float h) {
  if (scan < 0 || scan >= kScans || !scans_[scan]) return;
  CloudScan& c = *scans_[scan];
  ++c.observationsReceived;
  c.observationPending = false;
  c.lastMetar.assign(metar.begin(), metar.end());
  if (c.metarExplained) return;
  for (int edge : findNonCloudEdges(metar)) markLayerAtBoundary(c, edge);
  int skipped = 0;
  const auto groups = findCloudGroups(metar, &skipped);
  if (skipped > 0)
    s_.logWarning("processScanMetar: " + std::to_string(skipped) + " cloud group(s) too short, skipped");
  int recent = -1;
  bool anyNew = false;
  for (const CloudGroup& g : groups) {
    if (recent >= 0) c.layers[recent].nextBaseFt = g.baseFt;
    const Match r = matchLayerToCloudBase(c, g.baseFt);
    if (!r.newly) continue;
    anyNew = true;
    recent = r.index;
    CloudLayer& l = c.layers[r.index];
    if (g.type != 'N') {
      const int pb = std::max(g.precipBaseFt, 0);
      // A precipitation base equal to the cloud base takes the matched layer's rounded altitude.
      // Any other lies 50 ft above the decoded value, so 0 under a cloud at 3000 gives 50. A high
      // of 0 is still to be found; -1 in both fields means no precipitation.
      l.precipLowFt = pb == g.baseFt ? static_cast<int32_t>(r.altitude + 0.5) : pb + 50;
      l.precipHighFt = 0;
    } else {
      l.precipLowFt = l.precipHighFt = -1;
    }
  }
  if (anyNew) {
    const int n = static_cast<int>(std::min<uint32_t>(c.layerCount, kMaxLayers));
    // open is the base waiting for its top and top the boundary chosen for it, -1 meaning none. A
    // pair is settled when the next base turns up or the walk ends.
    int open = -1, top = -1;
    auto v = [&](int k) {
      return static_cast<int32_t>(precipTopPoint(c.layers[open].altitudeFt, c.layers[k].altitudeFt) + 0.5);
    };
    auto close = [&]() {
      CloudLayer& o = c.layers[open];
      c.layers[top].mark = 2;
      o.topFt = c.layers[top].altitudeFt;
      if (!(o.precipLowFt == -1 && o.precipHighFt == -1)) o.precipHighFt = v(top);
    };
    for (int i = 0; i < n; ++i) {
      CloudLayer& li = c.layers[i];
      if (li.mark == 0) {
        if (open < 0 || top >= 0) continue;
        const CloudLayer& o = c.layers[open];
        // With nextBaseFt at 8000, a boundary at 8099 can still be this layer's top and one at
        // 8100 cannot.
        if (!(o.nextBaseFt == 0 || li.altitudeFt < o.nextBaseFt + 100)) continue;
        if (c.scanNumber == 0 || o.precipLowFt == -1 || in_.precipState == 2) {
          top = i;
          continue;
        }
        bool laterRains = false;
        for (int k = i + 1; k < n; ++k)
          if (c.layers[k].mark == 1 && c.layers[k].precipLowFt != -1 && c.layers[k].precipLowFt < h)
            laterRains = true;
        if (laterRains) continue;
        if (h < v(i)) {
          top = i;
          continue;
        }
        // Precipitation up to this boundary would not reach above h, so a further unexplained
        // boundary that does is preferred. The search stops at the next base with precipitation or
        // beyond nextBaseFt, and falls back to the boundary it started from.
        int found = -1;
        for (int j = i + 1; j < n; ++j) {
          const CloudLayer& lj = c.layers[j];
          if (lj.mark == 1 && lj.precipLowFt != -1) break;
          if (o.nextBaseFt > 0 && lj.altitudeFt > o.nextBaseFt) break;
          if (lj.mark == 0 && h < v(j)) {
            found = j;
            break;
          }
        }
        top = found >= 0 ? found : i;
      } else if (li.mark == 1 && li.topFt == 0) {
        if (open < 0) {
          open = i;
        } else if (top >= 0) {
          close();
          open = i;
          top = -1;
        } else {
          CloudLayer& o = c.layers[open];
          if (o.nextBaseFt > 0) {
            o.precipHighFt = static_cast<int32_t>(precipTopPoint(o.altitudeFt, o.nextBaseFt) + 0.5);
          } else {
            o.topFt = 0, o.precipLowFt = 0, o.precipHighFt = 0;
          }
        }
      }
    }
    if (open >= 0 && top >= 0) close();
  }
  bool explained = true;
  for (uint32_t i = 0; i < c.layerCount && i < kMaxLayers; ++i)
    if (c.layers[i].mark == 0) explained = false;
  c.metarExplained = explained;
}

// Turns the METAR of one grid point into its layer text in the set being filled. The id carries
// grid and point: 1000000123 is point 123 of grid 0. resolveSkipped passes count as false, because
// a text borrowed from a neighbour is no reply and would upset the comparison of replies with
// sent.
void WxTerrainSystem::putMetarToWXPrecipArray(bool count, uint32_t id, const std::string& metar) {
  int gi = -1;
  int k = 0;
  for (int g = 0; g < 3; ++g) {
    const uint32_t base = grids_[g].idBase;
    if (id >= base && id < base + static_cast<uint32_t>(kGridPoints)) gi = g, k = static_cast<int>(id - base);
  }
  if (gi < 0) return;
  ObservationGrid& grid = grids_[gi];
  if (count) ++grid.replies;
  float lat = 0, lon = 0;
  {
    std::lock_guard<std::mutex> lock(setsLock_);
    lat = grid.sets[grid.filling].points[k].latitude;
    lon = grid.sets[grid.filling].points[k].longitude;
  }
  int cell = scanCellAt(grid_, lat, lon);
  if (cell < 0) cell = 12;
  bool usePrevious = scans_[cell] && scans_[cell]->completions > 0;
  if (!usePrevious) {
    const int c2 = scanCellAt(previousGrid_, lat, lon);
    cell = c2 >= 0 && scans_[c2] && scans_[c2]->olderLayerCount != 0 ? c2 : 12;
  }
  int skipped = 0;
  const auto groups = findCloudGroups(metar, &skipped);
  if (skipped > 0)
    s_.logWarning("putMetarToWXPrecipArray: " + std::to_string(skipped) +
                  " cloud group(s) too short, skipped");
  bool cb = false, heavy = false;
  int found = 0, stored = 0;
  for (const CloudGroup& g : groups) {
    // Tested before the 'N' groups are dropped, so a 'B' group without precipitation still counts
    // for the nearest distance.
    if (g.kind == 'B') cb = true;
    if (g.type == 'N') continue;
    ++found;
    if (stored >= 50) continue;
    PrecipLayerRecord& r = metarPrecipLayers_[stored++];
    int low = 0, high = 0;
    bestCloudBaseMatch(cell, g.baseFt, usePrevious, &low, &high);
    r.precipLowFt = low, r.precipHighFt = high;
    r.intensity = precipIntensityFromLetters(g.rate, g.type);
    r.turbulence = turbulenceFromLetter(g.turbulence);
    r.spare = 0;
    if (r.intensity >= 179) heavy = true;
  }
  for (int j = 0; j < stored; ++j) {
    PrecipLayerRecord& r = metarPrecipLayers_[j];
    if (r.precipLowFt != r.precipHighFt) continue;
    bool solved = false;
    // Equal low and high mean that the point's own scan gave no extent, so other scans are tried
    // from 12 upwards, wrapping after 24. With cell 13 the order is 12, 14, 15 and so on to 24,
    // then 0.
    int idx = 12;
    for (int t = 0; t < 25 && !solved; ++t) {
      if (t > 0) {
        idx = idx + 1;
        if (idx == cell) idx = idx + 1;
        if (idx >= 25) idx = 0;
      }
      int low = 0, high = 0;
      bestCloudBaseMatch(idx, r.precipLowFt, scans_[idx] && scans_[idx]->completions > 0, &low, &high);
      if (low != high) r.precipLowFt = low, r.precipHighFt = high, solved = true;
    }
    if (solved) continue;
    // No scan helped: the layer ends where the next record begins, and the last record gets a
    // depth from its intensity. Intensity 120 above a base of 4000 gives a top of 13000.
    if (j + 1 < stored) {
      r.precipHighFt = metarPrecipLayers_[j + 1].precipLowFt;
    } else {
      const int i = r.intensity;
      const int depth = i <= 51    ? 3000
                        : i <= 102 ? 6000
                        : i <= 153 ? 9000
                        : i <= 204 ? 12000
                        : i <= 254 ? 20000
                                   : 30000;
      r.precipHighFt = r.precipLowFt + depth;
    }
  }
  if (found > 50) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "Amount of found precip layer (%d) is greater than depth of according array(%d)!", found,
                  50);
    s_.logWarning(buf);
  }
  std::string text = formatLayerText(metarPrecipLayers_.data(), stored);
  {
    std::lock_guard<std::mutex> lock(setsLock_);
    grid.sets[grid.filling].points[k].layerText = std::move(text);
  }
  if (gi == 1 && (cb || heavy)) {
    const float d = static_cast<float>(distanceNm(in_.latitude, in_.longitude, lat, lon));
    if (cb) nearestCbDistance = std::min(nearestCbDistance, d);
    if (heavy) nearestHeavyPrecipDistance = std::min(nearestHeavyPrecipDistance, d);
  }
}

void WxTerrainSystem::storeSkippedText(uint32_t id, const std::string& metar) {
  for (int g = 0; g < 2; ++g) {
    ObservationGrid& grid = grids_[g];
    if (id < grid.idBase || id >= grid.idBase + static_cast<uint32_t>(kGridPoints)) continue;
    const int k = static_cast<int>(id - grid.idBase);
    // With batchFirst at 120, point 125 belongs to slot 5. resolveSkipped later compares these
    // texts on both sides of a skipped point.
    const int slot = k - grid.batchFirst;
    // Only a reply of the batch in flight belongs to a slot; a late one of an earlier batch does not.
    if (slot >= 0 && slot < static_cast<int>(grid.slots.size())) grid.slots[slot].text = metar;
  }
}

void WxTerrainSystem::loadPrecipGrid(int set) {
  auto g = std::make_shared<PrecipGrid>();
  {
    std::lock_guard<std::mutex> lock(setsLock_);
    const ObservationSet& s = grids_[0].sets[set & 1];
    g->pxPerNm = s.scale;
    g->centreLon = s.originLon, g->centreLat = s.originLat;
    for (int i = 0; i < kGridPoints; ++i) {
      auto& cell = g->cells[i].layers;
      // One record is held back so that the zeroed one written next always fits and ends the list.
      const int n = parseLayerText(s.points[i].layerText, cell.data(), kCellLayers - 1);
      cell[n] = PrecipLayerRecord{};
    }
  }
  publishPrecipGrid(std::move(g));
}

// The caller shares ownership, so a grid in use by a worker cycle outlives the publishing of its
// successor.
std::shared_ptr<const PrecipGrid> WxTerrainSystem::precipGrid() const {
  std::lock_guard<std::mutex> lock(gridLock_);
  return precip_;
}

void WxTerrainSystem::publishPrecipGrid(std::shared_ptr<PrecipGrid> grid) {
  std::lock_guard<std::mutex> lock(gridLock_);
  precip_ = std::move(grid);
}

}  // namespace wxterrain
