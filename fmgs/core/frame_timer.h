#pragma once
// The module's clock of simulated time, sampled once per update pass and read by every piece that integrates.
#include <cstdint>

// The last two samples of gauge token 604 (elapsed simulated seconds).
class cFrameTimer {
 public:
  static constexpr int32_t kElapsedSimTimeToken = 604;

  void Update();
  // The interval between the last two samples; 0 while there is at most one.
  double Elapsed() const;

  double now = 0.0;
  double previous = -1.0;  // -1: no sample taken yet
};
