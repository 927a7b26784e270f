#pragma once
// The small logic elements of the FMGC cycle and the autopilot interface. Each works on a boolean input
// sampled once per pass; the timers take the pass's time step in seconds.
#include <cstdint>

// Edge detector: output is 1 on the pass where the input leaves the reference (reference 0: rising edge,
// reference 1: falling edge).
struct cLogicEdge {
  uint8_t output = 0;
  uint8_t wasAtReference = 1;
  uint8_t reference = 0;

  bool Step(bool input);
};

// Set/reset latch; when both are present the dominant one wins.
struct cLogicLatch {
  uint8_t output = 0;
  uint8_t resetDominant = 1;

  bool Step(bool set, bool reset);
};

// A timer that is either a monostable (Pulse) or a confirmation delay (Confirm), by the way it is called.
struct cLogicTimer {
  uint8_t output = 0;
  uint8_t reference = 0;
  double elapsed = 0.0;   // s
  double duration = 0.0;  // s

  // True for `duration` seconds after the input leaves the reference, whether or not it returns meanwhile;
  // it cannot be retriggered before the input is back at the reference after the duration.
  bool Pulse(bool input, double dt);
  // True once the input has been away from the reference for `duration` seconds; drops at once when it
  // returns.
  bool Confirm(bool input, double dt);
  void Restart() {
    output = 0;
    elapsed = 0.0;
  }
};
