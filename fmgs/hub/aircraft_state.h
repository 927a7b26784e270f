#pragma once
// cAircraftState: the filtered aircraft state the guidance flies on, written once per FMGC cycle by the
// autopilot interface from the inertial/air-data unit in use. All zero at construction.
struct cAircraftState {
  double cas = 0.0;  // kt, filtered; never exactly 0 once filtered (0 is stored as 1)
  double casRate = 0.0;
  double bankLimitSpeed = 0.0;
  double mach = 0.0;
  double tas = 0.0;  // kt
  double computedSpeed = 0.0;
  double fbwAltitude = 0.0;  // ft
  double altRate = 0.0;
  double altRateRate = 0.0;
  double pressureAlt = 0.0;  // ft
  double verticalSpeed = 0.0;
  double v48 = 0.0;
  double bank = 0.0;      // degrees
  double rollRate = 0.0;  // degrees per second
  double v32 = 0.0;
  double v32Rate = 0.0;
  double heading = 0.0;  // degrees
  double headingRate = 0.0;
  double track = 0.0;  // degrees
  double trackRate = 0.0;
  double fpa = 0.0;  // degrees
  // Filter memories of the filtered values, then the previous heading and track.
  double memories[16] = {};
  double prevHeading = 0.0;
  double prevTrack = 0.0;
};
