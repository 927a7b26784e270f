#include "mapdeck/nd/nearest.h"

#include <algorithm>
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

// The centre of a search with the sine and cosine of its latitude, taken once.
struct Centre {
  double lat, lon, sinLat, cosLat;
};
Centre CentreOf(const LonLat* centre) {
  const LonLat c = centre ? *centre : LonLat{ownLongitude.load(), ownLatitude.load()};
  return {c.lat, c.lon, std::sin(c.lat * kDegToRad), std::cos(c.lat * kDegToRad)};
}

// Law-of-cosines distance from the centre, on the record's stored sine and cosine of its latitude.
template <typename Record>
double DistanceFrom(const Centre& c, const Record& r) {
  const double cosCentral =
      c.sinLat * r.sinLat + c.cosLat * r.cosLat * std::cos((r.longitude - c.lon) * kDegToRad);
  return std::acos(std::clamp(cosCentral, -1.0, 1.0)) * kEarthRadiusNm;
}

// The full-circle course from the centre (the quadrant rule after an arcsine was degrees off for
// facilities nearly due east or west). Only for the records a list keeps: nothing reads the others'.
template <typename Record>
double BearingFrom(const Centre& c, const Record& r) {
  const double dl = (r.longitude - c.lon) * kDegToRad;
  double t = std::atan2(std::sin(dl) * r.cosLat, c.cosLat * r.sinLat - c.sinLat * r.cosLat * std::cos(dl));
  t -= kTwoPi * std::floor(t / kTwoPi);
  return t * kRadToDeg;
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
  const Centre c = CentreOf(centre);
  // Facilities whose cosine of the central angle is clearly below that of the maximum distance are farther
  // away: the exact distance (and its arccosine) is computed only for the others.
  const double angle = maximum / kEarthRadiusNm;
  const double reject = angle >= 3.14159 ? -2.0 : std::cos(angle) - 1e-9;
  for (Record& r : list) {
    const double cosCentral =
        c.sinLat * r.sinLat + c.cosLat * r.cosLat * std::cos((r.longitude - c.lon) * kDegToRad);
    if (cosCentral < reject) continue;
    const double d = std::acos(std::clamp(cosCentral, -1.0, 1.0)) * kEarthRadiusNm;
    if (!(d <= maximum)) continue;
    r.distance = d;
    if (static_cast<int>(out.size()) < kMaxNearestFacilities) {
      r.bearing = BearingFrom(c, r);
      out.push_back({static_cast<decltype(Entry::distance)>(d), &r});
    }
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
  const Centre c = CentreOf(centre);
  SearchBox box;
  searchBox({c.lon, c.lat}, intersectionMaximumDistance, &box);
  int inBox = 0;
  for (NavIntersection& r : intersectionList) {
    if (!inSearchBox(box, r.latitude, r.longitude)) continue;
    ++inBox;
    const double d = DistanceFrom(c, r);
    if (!(d <= intersectionMaximumDistance)) continue;
    r.distance = d;
    if (static_cast<int>(nearestIntersections.size()) < kMaxNearestIntersections) {
      r.bearing = BearingFrom(c, r);
      nearestIntersections.push_back({d, &r});
    }
  }
  NearestIntersectionItemsNumber = static_cast<int>(nearestIntersections.size());
  quicksortByDistance(nearestIntersections.data(), 0, NearestIntersectionItemsNumber - 1);
  clearPropertySelection(3);
  protoInfo(2, protoFormat("estimated %d suitable intersections within %d nm range", inBox,
                           intersectionMaximumDistance));
  protoInfo(1, protoFormat("Found %d suitable intersections within %d nm range",
                           NearestIntersectionItemsNumber, intersectionMaximumDistance));
}

// Not stable, as the search's order of equal distances never was.
void quicksortByDistance(NearestIntersection* a, int left, int right) {
  if (left >= right) return;
  std::sort(a + left, a + right + 1,
            [](const NearestIntersection& x, const NearestIntersection& y) { return x.distance < y.distance; });
}

void updateNearestLists() { RunAll(nullptr); }

void updateDisplayNearestLists(double centreLon, double centreLat) {
  const LonLat c{centreLon, centreLat};
  RunAll(&c);
}

}  // namespace mapdeck
