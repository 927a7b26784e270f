#include "mapdeck/nd/nearest.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/property_service.h"

namespace mapdeck {

std::vector<NearestAirport> nearestAirports;
std::vector<NearestStation> nearestVorDmes;
std::vector<NearestStation> nearestNdbs;
std::vector<NearestIntersection> nearestIntersections;
int NearestAirportItemsNumber = 0, NearestVORItemsNumber = 0, NearestNDBItemsNumber = 0,
    NearestIntersectionItemsNumber = 0;
int airportMaximumDistance = 0, vorMaximumDistance = 0, ndbMaximumDistance = 0,
    intersectionMaximumDistance = 0;

namespace {

struct Measure {
  double distance, bearing;
};

// The full-circle course: the quadrant rule after an arcsine is degrees off for facilities nearly due
// east or west.
Measure From(const LonLat* centre, double lat, double lon) {
  const LonLat c = centre ? *centre : LonLat{ownLongitude.load(), ownLatitude.load()};
  return {distanceNmLatLon(c.lat, c.lon, lat, lon), trueBearing(c.lat, c.lon, lat, lon)};
}

// Stable: an entry moves down only past entries strictly farther away.
template <typename T>
void InsertionSort(std::vector<T>& a) {
  for (size_t i = 1; i < a.size(); ++i) {
    const T v = a[i];
    size_t j = i;
    while (j > 0 && a[j - 1].distance > v.distance) {
      a[j] = a[j - 1];
      --j;
    }
    a[j] = v;
  }
}

template <typename Entry, typename Record>
int SearchStations(std::vector<Record>& list, std::vector<Entry>& out, int maximum, const LonLat* centre) {
  out.clear();
  const LonLat c = centre ? *centre : LonLat{ownLongitude.load(), ownLatitude.load()};
  const double s0 = std::sin(c.lat * kDegToRad), c0 = std::cos(c.lat * kDegToRad);
  // Facilities whose cosine of the central angle is clearly below that of the maximum distance are farther
  // away: the exact distance (and its arccosine) is computed only for the others.
  const double angle = maximum / kEarthRadiusNm;
  const double reject = angle >= 3.14159 ? -2.0 : std::cos(angle) - 1e-9;
  for (Record& r : list) {
    const double cosCentral = s0 * r.sinLat + c0 * r.cosLat * std::cos((r.longitude - c.lon) * kDegToRad);
    if (cosCentral < reject) continue;
    const Measure m = From(centre, r.latitude, r.longitude);
    if (!(m.distance <= maximum)) continue;
    r.distance = m.distance;
    r.bearing = m.bearing;
    if (static_cast<int>(out.size()) < kMaxNearestFacilities)
      out.push_back({static_cast<decltype(Entry::distance)>(m.distance), &r});
  }
  if (out.size() > 1) InsertionSort(out);
  return static_cast<int>(out.size());
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void RunAll(const LonLat* centre) {
  const double t0 = NowMs();
  searchNearestAirports(centre);
  const double t1 = NowMs();
  searchNearestVorDmes(centre);
  const double t2 = NowMs();
  searchNearestNdbs(centre);
  const double t3 = NowMs();
  searchNearestIntersections(centre);
  const double t4 = NowMs();
  protoInfo(1, protoFormat("A: %d, V: %d, N: %d, I: %d, T: %d", static_cast<int>(t1 - t0),
                           static_cast<int>(t2 - t1), static_cast<int>(t3 - t2), static_cast<int>(t4 - t3),
                           static_cast<int>(t4 - t0)));
}

}  // namespace

void searchNearestAirports(const LonLat* centre) {
  NearestAirportItemsNumber = SearchStations(airportList, nearestAirports, airportMaximumDistance, centre);
  clearPropertySelection(0);
  protoInfo(1, protoFormat("Found %d suitable airports within %d nm range", NearestAirportItemsNumber,
                           airportMaximumDistance));
}

void searchNearestVorDmes(const LonLat* centre) {
  NearestVORItemsNumber = SearchStations(vorDmeList, nearestVorDmes, vorMaximumDistance, centre);
  clearPropertySelection(1);
  protoInfo(1, protoFormat("Found %d suitable VORDMEs within %d nm range", NearestVORItemsNumber,
                           vorMaximumDistance));
}

void searchNearestNdbs(const LonLat* centre) {
  NearestNDBItemsNumber = SearchStations(ndbList, nearestNdbs, ndbMaximumDistance, centre);
  clearPropertySelection(2);
  protoInfo(
      1, protoFormat("Found %d suitable NDBs within %d nm range", NearestNDBItemsNumber, ndbMaximumDistance));
}

void searchNearestIntersections(const LonLat* centre) {
  nearestIntersections.clear();
  const LonLat c = centre ? *centre : LonLat{ownLongitude.load(), ownLatitude.load()};
  SearchBox box;
  searchBox(c, intersectionMaximumDistance, &box);
  int inBox = 0;
  for (NavIntersection& r : intersectionList) {
    if (!inSearchBox(box, r.latitude, r.longitude)) continue;
    ++inBox;
    const Measure m = From(centre, r.latitude, r.longitude);
    if (!(m.distance <= intersectionMaximumDistance)) continue;
    r.distance = m.distance;
    r.bearing = m.bearing;
    if (static_cast<int>(nearestIntersections.size()) < kMaxNearestIntersections)
      nearestIntersections.push_back({m.distance, &r});
  }
  NearestIntersectionItemsNumber = static_cast<int>(nearestIntersections.size());
  quicksortByDistance(nearestIntersections.data(), 0, NearestIntersectionItemsNumber - 1);
  clearPropertySelection(3);
  protoInfo(2, protoFormat("estimated %d suitable intersections within %d nm range", inBox,
                           intersectionMaximumDistance));
  protoInfo(1, protoFormat("Found %d suitable intersections within %d nm range",
                           NearestIntersectionItemsNumber, intersectionMaximumDistance));
}

void quicksortByDistance(NearestIntersection* a, int left, int right) {
  while (left < right) {
    std::swap(a[left], a[(left + right) / 2]);
    int last = left;
    for (int i = left + 1; i <= right; ++i)
      if (a[i].distance < a[left].distance) std::swap(a[++last], a[i]);
    std::swap(a[left], a[last]);
    quicksortByDistance(a, left, last - 1);
    left = last + 1;
  }
}

void updateNearestLists() { RunAll(nullptr); }

void updateDisplayNearestLists(double centreLon, double centreLat) {
  const LonLat c{centreLon, centreLat};
  RunAll(&c);
}

}  // namespace mapdeck
