#pragma once
// The simulated world's weather: storm cells (position, radius, base, tops, intensity) over a sky of fair
// weather, as the weather service answers it. A cloud-state request gets the mean density of the box and
// altitude band (64 x 64 bytes); an observation gets a METAR text with one extension group per cloud layer
// ("BKN030&CB0400HHR030": base in hundreds of feet, then at fixed positions turbulence, rate and type
// letters and the precipitation base).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct StormCell {
  std::string name;
  double latitude = 0, longitude = 0;  // degrees
  double radiusNm = 10;
  double baseFt = 2000, topsFt = 35000;
  // 0..3: light rain, moderate rain, heavy rain, heavy rain with hail and severe turbulence.
  int intensity = 2;
};

class Weather {
 public:
  void SetCell(const StormCell& cell);  // a repeated name replaces the cell
  bool RemoveCell(const std::string& name);
  void Clear();
  std::vector<StormCell> Cells() const;

  std::string MetarAt(double latitude, double longitude) const;
  // Mean density 0..255 over the box (degrees) and band (metres); a band of zero thickness is a slice.
  uint8_t DensityIn(double minLat, double minLon, double minAltM, double maxLat, double maxLon,
                    double maxAltM) const;

 private:
  mutable std::mutex mutex_;
  std::vector<StormCell> cells_;
};

// The weather of the world the client functions reach.
Weather& WorldWeather();

}  // namespace sim
