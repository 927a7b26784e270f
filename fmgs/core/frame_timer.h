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
    now = other.now.load();
    previous = other.previous.load();
    return *this;
  }

  void Update();
  // The interval between the last two samples; 0 while there is at most one.
  double Elapsed() const;

  // Written by the update thread; the gauge thread reads the interval for the screen image's cadence.
  std::atomic<double> now{0.0};
  std::atomic<double> previous{-1.0};  // -1: no sample taken yet
};
