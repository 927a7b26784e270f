#pragma once
// The nearest facilities of each kind within a maximum distance of a centre (the aircraft, or the PLAN
// centre waypoint), closest first. One set of arrays serves the map's facility layers and the property
// service alike: whichever search ran last is what both see. Gauge thread only.
#include <array>
#include <vector>

#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/nav_lists.h"

namespace mapdeck {

struct NearestAirport {
  float distance;  // NM, single precision as the sort compares it
  NavAirport* record;
};
struct NearestStation {
  double distance;
  NavStation* record;
};
struct NearestIntersection {
  double distance;
  NavIntersection* record;
};

constexpr int kMaxNearestFacilities = 2000;
constexpr int kMaxNearestIntersections = 15000;

extern std::vector<NearestAirport> nearestAirports;  // capacity 2000
extern std::vector<NearestStation> nearestVorDmes;
extern std::vector<NearestStation> nearestNdbs;
extern std::vector<NearestIntersection> nearestIntersections;  // capacity 15000
extern int NearestAirportItemsNumber, NearestVORItemsNumber, NearestNDBItemsNumber,
    NearestIntersectionItemsNumber;
// Whole NM.
extern int airportMaximumDistance, vorMaximumDistance, ndbMaximumDistance, intersectionMaximumDistance;

// Around the own position, and around a centre {longitude, latitude}.
void updateNearestLists();
void updateDisplayNearestLists(double centreLon, double centreLat);

void searchNearestAirports(const LonLat* centre);
void searchNearestVorDmes(const LonLat* centre);
void searchNearestNdbs(const LonLat* centre);
void searchNearestIntersections(const LonLat* centre);
void quicksortByDistance(NearestIntersection* a, int left, int right);

}  // namespace mapdeck
