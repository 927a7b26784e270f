#pragma once
// The ND's own facility lists, read once at start-up from the navigation-data folder that "NavData.ini"
// names: airports with a long enough runway, VOR/DME stations, NDBs and five-letter intersections. Each list
// runs head-first (the reverse of the file order), which the nearest search's stable sort keeps for equal
// distances. Fields are the texts between commas (empty fields count); numbers are leading decimal numbers.
#include <string>
#include <vector>

namespace mapdeck {

struct NdFplWaypoint;

struct NavAirport {
  std::wstring ident;
  std::string name;
  double latitude = 0, longitude = 0;
  int longestRunway = 0;  // feet
  int kind = 0;
  int elevation = 0;                 // feet (field 5), for the terrain display's nearest-airport entry
  double bearing = 0, distance = 0;  // from the centre of the last search that took it
  double sinLat = 0, cosLat = 1;     // of the latitude, for the search's quick rejection
};

struct NavStation {
  std::wstring ident;
  std::string name;
  double frequency = 0;
  bool hasVor = false, hasDme = false;
  double latitude = 0, longitude = 0;
  int stationType = 0;  // 1 VOR, 2 VOR/DME, 3 DME, 0 neither
  double bearing = 0, distance = 0;
  double sinLat = 0, cosLat = 1;
};

struct NavIntersection {
  wchar_t ident[6] = {};  // five characters
  double latitude = 0, longitude = 0;
  double bearing = 0, distance = 0;
  double sinLat = 0, cosLat = 1;
};

// Head first: element 0 is the last record of the file.
extern std::vector<NavAirport> airportList;
extern std::vector<NavStation> vorDmeList;
extern std::vector<NavStation> ndbList;
extern std::vector<NavIntersection> intersectionList;

// Feet; airports below it are not kept by readAirports.
extern int NearestAirportMinRunwayLengthRequired;

void freeNavLists();
void readAirports();
void readNavaids();
void readWaypoints();
// Fills record n's runway fields from the airport's block of "airports.txt".
void readRunwayInfo(NdFplWaypoint* records, int n);

// The field-th text between commas of a line (empty when the line has fewer fields).
std::string navField(const std::string& line, int field);

}  // namespace mapdeck
