#pragma once
// Lateral path tracking and sequencing of the active plan on the path the builder made (cLNav's own
// sequencing bookkeeping lives with it in fmgs/path).
#include "fmgs/path/lnav.h"

// Lateral path tracking of the active plan: tracks the piece the aircraft is on, writes the guidance outputs
// into the hub (cAutopilotState::lnav) and "MCDU_CrossTrackError", sequences the TO waypoint. True when a
// path piece was tracked. The caller holds the flight-plan lock.
bool fly_lnav(cLNav& nav, cFlightPlan* plan);
// One straight or arc piece; true when the aircraft has finished it. *crossTrack: NM, positive right.
bool TrackStraightSegment(const cPathSegment& s, cLNav& nav, double* crossTrack);
bool TrackArcSegment(const cPathSegment& s, cLNav& nav, double* crossTrack);
// Sequencing while a heading is selected (from the builds); true when the TO waypoint was passed.
bool SelectedHeadingSequencing(cLNav& nav, cFlightPlan* plan, int toIndex);
// The TO waypoint: the first real waypoint from index 1 not yet passed; null when none.
cFPWaypoint* ToWaypoint(const cFlightPlan* plan, int* index = nullptr);
