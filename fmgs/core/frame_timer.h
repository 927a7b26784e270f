#pragma once
// The module's clock of simulated time, sampled once per update pass and read by every piece that integrates.
#include <atomic>
#include <cstdint>

// The last two samples of gauge token 604 (elapsed simulated seconds).
class cFrameTimer {
 public:
  static constexpr int32_t kElapsedSimTimeToken = 604;

  cFrameTimer() = default;
  cFrameTimer(const cFrameTimer& other) { *this = other; }
  cFrameTimer& operator=(const cFrameTimer& other) {
    now = other.now;
    previous = other.previous;
    lastInterval = other.lastInterval.load();
    return *this;
  }

  void Update();
  // The interval between the last two samples; 0 while there is at most one.
  double Elapsed() const;

  // The interval of the last two samples for other threads (the gauge thread's screen-image cadence), which
  // must not read the samples while the update thread takes them.
  double SharedElapsed() const { return lastInterval.load(); }

  double now = 0.0;
  double previous = -1.0;  // -1: no sample taken yet
  std::atomic<double> lastInterval{0.0};
};
