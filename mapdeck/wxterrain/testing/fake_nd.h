#pragma once
// A stand-in for the ND core: inputs set by the test, a flat projection, an ARGB frame that the pictures are
// blended into, recorded texts and L:vars, a clock the test moves, and the weather requests kept in lists.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mapdeck/wxterrain/services.h"

namespace wxterrain::testing {

class FakeNd : public NdServices {
 public:
  struct Text {
    std::string text;
    uint32_t argb;
    float x, y;
  };
  struct Request {
    uint32_t id;
    float a, b, c, d, e, f;
  };
  std::vector<uint32_t> frame = std::vector<uint32_t>(340 * 340, 0xFF000000);
  std::vector<Text> texts;
  std::map<std::string, double> lvars;
  std::vector<std::string> log;
  std::vector<Request> cloudRequests, observations;
  double clockMs = 0;
  bool connected = true;
  mutable std::mutex mutex;

  void logInfo(int, const std::string& t) override { add("INFO: " + t); }
  void logWarning(const std::string& t) override { add("WARNING: " + t); }
  void logError(const std::string& t) override { add("ERROR: " + t); }
  void flushLog() override {}
  bool requestCloudState(uint32_t id, float a, float b, float c, float d, float e, float f) override {
    std::lock_guard<std::mutex> l(mutex);
    if (!connected) return false;
    cloudRequests.push_back({id, a, b, c, d, e, f});
    return true;
  }
  bool requestObservation(uint32_t id, float alt, float lat, float lon) override {
    std::lock_guard<std::mutex> l(mutex);
    if (!connected) return false;
    observations.push_back({id, alt, lat, lon, 0, 0, 0});
    return true;
  }
  void setLVar(const char* name, double v) override {
    std::lock_guard<std::mutex> l(mutex);
    lvars[name] = v;
  }
  double lvar(const char* name) {
    std::lock_guard<std::mutex> l(mutex);
    auto it = lvars.find(name);
    return it == lvars.end() ? 0 : it->second;
  }
  // Flat earth about the aircraft: 60 NM per degree of latitude.
  void projectToND(const NdInputs& in, double lat, double lon, double* east, double* south) override {
    const double p = pixelsPerNm(in.displayMode, rangeNmFromSelector(in.rangeSelector));
    *east = (lon - in.longitude) * 60 * std::cos(in.latitude * M_PI / 180) * p;
    *south = -(lat - in.latitude) * 60 * p;
  }
  // The test's clock; with realClock the steady clock runs beneath it (benchmarks: the 5 ms slices need
  // real time, the sweeps the frames' 40 ms).
  bool realClock = false;
  // Milliseconds each reading of the clock takes (a time budget then counts readings).
  double tickMs = 0;
  double nowMs() override {
    std::lock_guard<std::mutex> l(mutex);
    clockMs += tickMs;
    if (!realClock) return clockMs;
    return clockMs +
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
               .count();
  }
  void advance(double ms) {
    std::lock_guard<std::mutex> l(mutex);
    clockMs += ms;
  }
  // Pictures are only counted (blending 115,600 pixels a frame would dominate the tests' time); the
  // pictures themselves are read from the system.
  int picturesDrawn = 0;
  void drawPicture(const uint32_t*, int, int, float, float) override { ++picturesDrawn; }
  void fillRectangle(uint32_t argb, float x, float y, float w, float h) override {
    for (int fy = std::max(0, static_cast<int>(y)); fy < std::min(340, static_cast<int>(y + h)); ++fy)
      for (int fx = std::max(0, static_cast<int>(x)); fx < std::min(340, static_cast<int>(x + w)); ++fx)
        blend(fx, fy, argb);
  }
  void drawRectangle(uint32_t argb, float x, float y, float w, float h) override {
    drawLine(argb, x, y, x + w, y);
    drawLine(argb, x, y + h, x + w, y + h);
    drawLine(argb, x, y, x, y + h);
    drawLine(argb, x + w, y, x + w, y + h);
  }
  void drawLine(uint32_t argb, float x0, float y0, float x1, float y1) override {
    const int n = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= n; ++i) {
      const int x = static_cast<int>(x0 + (x1 - x0) * i / n), y = static_cast<int>(y0 + (y1 - y0) * i / n);
      if (x >= 0 && x < 340 && y >= 0 && y < 340) blend(x, y, argb);
    }
  }
  void drawText(const std::string& t, float, uint32_t argb, float x, float y, bool) override {
    texts.push_back({t, argb, x, y});
  }
  float drawWidth() override { return 340; }
  float drawHeight() override { return 340; }
  bool hasText(const std::string& t) const {
    return std::any_of(texts.begin(), texts.end(), [&](const Text& x) { return x.text == t; });
  }
  bool logged(const std::string& part) {
    std::lock_guard<std::mutex> l(mutex);
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& s) { return s.find(part) != std::string::npos; });
  }

 private:
  void add(const std::string& s) {
    std::lock_guard<std::mutex> l(mutex);
    log.push_back(s);
  }
  void blend(int x, int y, uint32_t src) {
    uint32_t& d = frame[y * 340 + x];
    const uint32_t a = src >> 24;
    auto ch = [&](int shift) {
      const uint32_t s = (src >> shift) & 0xFF, t = (d >> shift) & 0xFF;
      return ((s * a + t * (255 - a)) / 255) << shift;
    };
    d = 0xFF000000 | ch(16) | ch(8) | ch(0);
  }
};

}  // namespace wxterrain::testing
