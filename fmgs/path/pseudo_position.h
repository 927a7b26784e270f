#pragma once
// Points known only by their distance to the destination (the predictions' T/C, T/D, DECEL, speed-limit and
// constraint-file points) placed on the built path of the leg that holds them. Distances in NM measured
// along the path, positions in degrees.
#include "fmgs/core/nav_math.h"

class cFlightPlan;
class cFPWaypoint;
struct cProfilePoint;

// Position at distance-to-go x on the leg from `from` to `to`: a waypoint's own position within 0.35 NM of
// it, the leg's pieces where they cover x, else the great circle from `to` back toward `from`. *changed
// (when given) is raised when either waypoint is a CI or VI leg, whose path moves with the aircraft.
void GetPseudoLatLon(const cFPWaypoint* to, cLatLon* out, bool* changed, const cFPWaypoint* from, double x);
// The point d NM before the end of the to-waypoint's leg, measured along the pieces; false when the pieces
// do not reach that far.
bool PosOnLegSegments(cLatLon* out, const cFPWaypoint* from, const cFPWaypoint* to, double d);
// The real waypoint before index i that a pseudo waypoint there is measured from: one further back when
// the nearer one's only piece has no length, the plan's FROM waypoint when there is none (*index -1).
cFPWaypoint* PseudoPrevWpt(cFlightPlan* plan, int i, int* index);
// A pseudo waypoint of the type at a profile point's distance, placed on the plan's path and filled from the
// point; not inserted (the caller owns and deletes it). Null for a point of kind 0, at or beyond the ends of
// the plan, or with no waypoint after it.
cFPWaypoint* MakePseudoWptAt(cFlightPlan* plan, const cProfilePoint& point, int pseudoType,
                             bool* changed = nullptr);
