#pragma once
// The managed targets the predictions give the autopilot interface each pass (the prediction driver is their
// only writer; the speed-target selection and the mode logic read them on the same thread).
#include <cstdint>

struct cManagedTargets {
  uint8_t speedValid = 0;
  double speed = 0.0;  // kt
  double mach = 0.0;
  uint8_t machMode = 0;
  uint8_t altCstrActive = 0;  // only ever set
  int32_t altTarget = 0;      // ft
  int32_t profileAlt = 0;     // ft, the reference profile at the aircraft in descent and approach
};
