#pragma once
// The flight plan on the map: the route lines (the module's path pieces, or a path of fly-by and course-leg
// turns built on the screen from the waypoints), the waypoint and airport symbols with their idents and
// constraints, and the pseudo-waypoint symbols. All draw relative to the map origin the caller has set.
#include <cstdint>
#include <string>
#include <vector>

#include "mapdeck/nd/palette.h"
#include "mapdeck/nd/projection.h"

namespace mapdeck {

class mapdeck_Gauge;
struct NdFplWaypoint;
struct NdFplSegment;

// Chrono and statistics slot of the waypoint drawer.
constexpr int kChronoRouteFromWaypoints = 12;
// Arcs of the path pieces are drawn with at most this radius in pixels.
constexpr double kMaxArcRadiusPx = 5000.0;

// The draw cycle's route step: the drawer(s) "useFPLSegments" chooses, turned heading-up when asked.
void drawRoute(mapdeck_Gauge& g, double refLat, double refLon, bool headingUp);
void drawPlanSegments(mapdeck_Gauge& g, double refLat, double refLon);
void drawPlanFromWaypoints(mapdeck_Gauge& g, double refLat, double refLon, bool rotate);
// A great-circle leg as chords of about 20 NM, drawn as one line; returns the number of chords.
int drawGreatCircleLine(mapdeck_Gauge& g, const Pen& pen, double lat1, double lon1, double lat2, double lon2,
                        double refLat, double refLon);
GeoPoint greatCircleIntermediatePoint(double lat1, double lon1, double lat2, double lon2, double f);

// The pen of a path piece by its tag (null: not drawn), for a straight piece or an arc.
Pen* segmentPen(mapdeck_Gauge& g, const NdFplSegment& s, bool arc, int useFPLSegments);
// Temporary-plan colour codes: of a route piece (others white) and of a waypoint symbol (others green).
uint32_t routeOverlayColour(int code);
uint32_t labelOverlayColour(int code);

void drawWaypointLabels(mapdeck_Gauge& g, double refLat, double refLon, bool rotate);
// The constraint lines under waypoint record k, as drawn while the CSTR button is on.
std::vector<std::string> constraintLines(const NdFplWaypoint& w, int k);
// The constraint circle's pen by the record's state; null: no circle.
const Pen* constraintCirclePen(int constraintState);

void drawPseudoWaypoints(mapdeck_Gauge& g, double refLat, double refLon, bool rotate);
// The line symbols' pen by label and state; null: not drawn (or not a line symbol).
const Pen* pseudoWaypointPen(mapdeck_Gauge& g, const std::wstring& label, int state);

}  // namespace mapdeck
