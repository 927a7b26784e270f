/*
 * Answers cloud density and METAR queries from a list of named storm cells. The list is guarded by
 * a mutex, so cells can be changed on one thread while another asks. The two request functions at
 * the end need a bound world and a non-null handle; they compute the answer from WorldWeather at
 * once and give it to the world, which queues it as a message for a later dispatch.
 */
#include "platform/sim/weather.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sim/sim_connect.h"
#include "platform/sim/world.h"

namespace sim {

namespace {
constexpr double kRad = M_PI / 180;
// Spherical law of cosines with the earth's radius in nautical miles; one degree of latitude comes
// to about 60.04.
double distanceNm(double lat1, double lon1, double lat2, double lon2) {
  const double c = std::sin(lat1 * kRad) * std::sin(lat2 * kRad) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::cos((lon2 - lon1) * kRad);
  // Rounding can push c just past 1 for coincident points, where acos would return NaN.
  return std::acos(std::clamp(c, -1.0, 1.0)) * 3440.065;
}
}  // namespace

void Weather::SetCell(const StormCell& cell) {
  std::lock_guard lock(mutex_);
  for (auto& c : cells_)
    if (c.name == cell.name) {
      c = cell;
      return;
    }
  cells_.push_back(cell);
}

bool Weather::RemoveCell(const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto it =
      std::remove_if(cells_.begin(), cells_.end(), [&](const StormCell& c) { return c.name == name; });
  // Must be read before the erase, which invalidates the iterator.
  const bool found = it != cells_.end();
  cells_.erase(it, cells_.end());
  return found;
}

void Weather::Clear() {
  std::lock_guard lock(mutex_);
  cells_.clear();
}

std::vector<StormCell> Weather::Cells() const {
  std::lock_guard lock(mutex_);
  return cells_;
}

std::string Weather::MetarAt(double lat, double lon) const {
  std::lock_guard lock(mutex_);
  std::string text = "METAR XXXX 000000Z 00000KT 9999";
  bool cloud = false;
  for (const auto& c : cells_) {
    const double d = distanceNm(lat, lon, c.latitude, c.longitude);
    // This also skips a cell of radius zero, so the division below never has a zero divisor.
    if (d >= c.radiusNm) continue;
    // Stronger towards the core: the outer third light, the middle moderate, the core as given.
    const double f = d / c.radiusNm;
    // With intensity 2 and radius 10, a point 8 nm out gets level 0, 5 nm out level 1, and 2 nm
    // out the full 2.
    const int level = f > 0.66 ? std::min(c.intensity, 0) : f > 0.33 ? std::min(c.intensity, 1) : c.intensity;
    static const char* const kLetters[4] = {"LLR", "MMR", "HHR", "SHH"};
    // Truncated to hundreds of feet and held to three digits, since readers find the later fields
    // by position: 2950 ft gives 029.
    const int base = std::clamp(static_cast<int>(c.baseFt / 100), 0, 999);
    char group[64];
    std::snprintf(group, sizeof group, " BKN%03d&%s0400%s%03d", base, level >= 1 ? "CB" : "CU",
                  kLetters[level], base);
    text += group;
    cloud = true;
  }
  if (!cloud) text += " FEW250&CI0000NNN000";
  return text + " ";
}

uint8_t Weather::DensityIn(double minLat, double minLon, double minAltM, double maxLat, double maxLon,
                           double maxAltM) const {
  std::lock_guard lock(mutex_);
  const double cLat = (minLat + maxLat) / 2, cLon = (minLon + maxLon) / 2;
  // Half the longer side of the box in nautical miles: 60 per degree, halved, with longitude
  // shrunk by the cosine of the latitude.
  const double halfNm =
      std::max(std::fabs(maxLat - minLat), std::fabs(maxLon - minLon) * std::cos(cLat * kRad)) * 30;
  double sum = 0;
  const double lo = minAltM / 0.3048, hi = maxAltM / 0.3048;
  for (const auto& c : cells_) {
    if (distanceNm(cLat, cLon, c.latitude, c.longitude) > c.radiusNm + halfNm) continue;
    const double density = 60 + 50 * c.intensity;
    // A slice has no thickness to divide by, so the cell counts in full or not at all.
    if (hi - lo < 1e-6) {
      if (lo >= c.baseFt && lo < c.topsFt) sum += density;
    } else {
      // A band of 0 to 20000 ft and a cell from 10000 to 35000 ft overlap by half, so intensity 2
      // (density 160) adds 80.
      const double overlap = std::max(0.0, std::min(hi, c.topsFt) - std::max(lo, c.baseFt));
      sum += density * overlap / (hi - lo);
    }
  }
  // Overlapping cells add up and may pass 255; the clamp must precede the cast, which is undefined
  // out of range.
  return static_cast<uint8_t>(std::clamp(std::round(sum), 0.0, 255.0));
}

Weather& WorldWeather() {
  static Weather weather;
  return weather;
}

HResult WeatherRequestCloudState(Handle handle, RequestId request_id, float min_lat, float min_lon,
                                 float min_alt, float max_lat, float max_lon, float max_alt, uint32_t flags) {
  World* world = World::Current();
  if (!world || !handle) return kFail;
  const uint8_t d = WorldWeather().DensityIn(min_lat, min_lon, min_alt, max_lat, max_lon, max_alt);
  world->SendCloudState(request_id, std::vector<uint8_t>(4096, d), 4096);
  return kOk;
}

HResult WeatherRequestInterpolatedObservation(Handle handle, RequestId request_id, float lat, float lon,
                                              float alt) {
  World* world = World::Current();
  if (!world || !handle) return kFail;
  world->SendWeatherObservation(request_id, WorldWeather().MetarAt(lat, lon));
  return kOk;
}

}  // namespace sim
