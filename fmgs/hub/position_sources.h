#pragma once
// Position sources and navigation accuracy: the required accuracy the PROG page shows for the active leg.
// (cFMGC_Data::CheckPositionAccuracy computes the positions of both sides.)
#include <cstdint>

class cFPWaypoint;
class cFlightPlan;

// What the PROG page keeps of the required accuracy.
struct cRequiredAccuracy {
  float value = 0.0f;  // NM
  uint8_t set = 0;
  uint8_t automatic = 0;  // cleared by a pilot entry
};

// The required accuracy of a TO waypoint: its procedure angle when above 0, else by role and approach type.
double RequiredAccuracyFor(const cFPWaypoint& waypoint, const cFlightPlan& plan);
void SetRequiredAccuracy(const cFPWaypoint* waypoint, cRequiredAccuracy* page, const cFlightPlan* plan);
