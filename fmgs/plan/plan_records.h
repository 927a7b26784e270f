#pragma once
// The constraint entries and profile points a flight plan keeps for the predictions. Plain records, copied by
// value.
#include <cstdint>

// One entry of a plan's altitude, speed or time constraint list (32 bytes in the dump files).
struct cCstrEntry {
  int32_t kind = 0;          // 1 altitude, 2 speed, 3 time
  int32_t type = 0;          // the waypoint's altitude-constraint type; 1 for speed and time
  int32_t value = 0;         // ft, kt or s
  int32_t secondAlt = 0;     // window constraints only
  int32_t climbDescent = 0;  // 2 climb, 4 descent
  int32_t wptIndex = 0;
  double distance = 0.0;  // NM along track
};

// One point of a predicted vertical profile; all zero when new.
struct cProfilePoint {
  double dist = 0.0;  // NM still to fly to the destination
  int32_t alt = 0;    // ft
  int32_t spare1 = 0;
  double mass = 0.0;  // kg
  int32_t fob = 0;    // kg
  int32_t stepFuel = 0;
  double cas = 0.0;  // kt
  int32_t tas = 0;
  int32_t gs = 0;
  double mach = 0.0;
  int32_t stepTime = 0;  // s
  int32_t time = 0;      // s
  double fpa = 0.0;      // degrees, negative descending
  int32_t thrust = 0;
  int32_t drag = 0;
  int32_t fpaMode = 0;
  int32_t kind =
      0;  // 1 thrust acceleration, 2 speed limit, 3 T/C, 4 T/D, 6 DECEL, 7 level-off, 8 start of climb
  int32_t segment = 0;
  int32_t spare2 = 0;
};
