#pragma once
// The facility symbol layers of ROSE NAV, ARC and PLAN: the nearest airports, NDBs, VOR/DMEs and
// intersections, closest first up to the settings' maximum of each kind, as magenta symbols with their
// idents, drawn relative to the map origin (the caller has translated to the display centre).
namespace mapdeck {
class mapdeck_Gauge;
void drawNearestAirports(mapdeck_Gauge& gauge, double refLat, double refLon, bool rotate);
void drawNearestNdbs(mapdeck_Gauge& gauge, double refLat, double refLon, bool rotate);
void drawNearestVorDmes(mapdeck_Gauge& gauge, double refLat, double refLon, bool rotate);
void drawNearestIntersections(mapdeck_Gauge& gauge, double refLat, double refLon, bool rotate);
// The layers whose EFIS option reads 1, in the order airports, NDBs, VOR/DMEs, intersections, timed together.
void drawNavaidLayers(mapdeck_Gauge& gauge, double refLat, double refLon, bool rotate);
// The ARC window of visible facilities around the map origin.
bool insideArcWindow(float x, float y);
}  // namespace mapdeck
