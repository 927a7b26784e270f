#pragma once
// The flight-plan export file "MCDUFPLData.txt" that the navigation display reads: the plan's waypoints,
// their built path pieces and data lines, with CR LF line ends. It is written under a temporary name and
// renamed into place; "MCDUFlightPlanRev" is raised only once the file is complete.
#include <cstdio>
#include <string>

class cFMGC_Data;
class cFlightPlan;
class cFPWaypoint;
class cLNavServices;

// Writes the export of plan P (the hub's plan in use normally). redraw also publishes the F-PLN waypoint
// index (nothing to publish without the page). Called with the flight-plan lock held.
void WriteFplData(cFMGC_Data& hub, cFlightPlan* plan, bool redraw, cLNavServices* services);

// "MCDUFlightPlanNextToIndex" for the plan's waypoint at toIndex: the display counts only the waypoint lines
// of the file (pseudo waypoints and the profile points have none), so the index is that waypoint's line among
// them in the file last written, and again after every write. A waypoint without a line leaves the L:var.
void PublishNextToIndex(const cFlightPlan& plan, int toIndex);

// The revision last written (0 before the first file).
int FplDataRevision();

// One waypoint's lines (waypoint or hold symbol, segments, data line, a hold's deceleration point) into a text buffer, for the writer and
// for tests. overlay: 0 none, 1 temporary plan shown with the active one, 3 the offset plan.
void FormatFplWpt(std::string* out, cFlightPlan& plan, const cFPWaypoint& w, bool secondary, int overlay,
                  bool alternate, const cFlightPlan* ownerPlan, int index, int flightPhase);
