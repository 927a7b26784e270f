/*
 * Loads comma-separated text files into global lists of airports, radio stations and
 * intersections, and fills a flight-plan record with its runway's data. Each list reader filters
 * and splits lines in a lambda, stores the sine and cosine of the latitude with the record, and
 * finally reverses its list, so the file's last entry comes first. The readers append, so
 * freeNavLists has to run before a reload, and documentPaths() must already hold the file names. A
 * file that can't be opened gives an error line.
 */
#include "mapdeck/nd/nav_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/settings.h"
#include "platform/os/paths.h"

namespace mapdeck {

std::vector<NavAirport> airportList;
std::vector<NavStation> vorDmeList;
std::vector<NavStation> ndbList;
std::vector<NavIntersection> intersectionList;
// In feet, and applied while the file is read; a later change has no effect on airportList until
// readAirports runs again.
int NearestAirportMinRunwayLengthRequired = 4200;

namespace {

// Reads a text file line by line (CR stripped), the last line included even without a line end, and an
// empty last line after a final line break as well.
template <typename F>
bool ForEachLine(const std::string& path, F&& f) {
  FILE* file = os::OpenFile(path, "rb");
  if (!file) return false;
  // Lives outside the read loop because a line may continue across two 4096-byte blocks.
  std::string line;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        f(line);
        line.clear();
      } else {
        line.push_back(buffer[i]);
      }
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  f(line);
  std::fclose(file);
  return true;
}

// Splits once per line: the fields up to `count`.
void Fields(const std::string& line, std::string* out, int count) {
  size_t start = 0;
  for (int i = 0; i < count; ++i) {
    // A start beyond the line's size means the fields have run out. They are cleared because
    // callers reuse the array from line to line: "A,,B" split into four gives "A", "", "B" and "".
    if (start > line.size()) {
      out[i].clear();
      continue;
    }
    const size_t comma = line.find(',', start);
    const size_t end = comma == std::string::npos ? line.size() : comma;
    out[i].assign(line, start, end - start);
    start = comma == std::string::npos ? line.size() + 1 : comma + 1;
  }
}

int Int(const std::string& s) { return saturatingInt(leadingDouble(s)); }

void OpenFailed(const std::string& path) {
  protoError(protoFormat("Opening file failed! Filename: '%s'", path.c_str()));
}

}  // namespace

std::string navField(const std::string& line, int field) {
  std::string f[16];
  // Rejects numbers outside 0 to 15 before the split, which writes field + 1 entries into the
  // 16-entry array.
  if (field < 0 || field >= 16) return {};
  Fields(line, f, field + 1);
  return f[field];
}

void freeNavLists() {
  airportList.clear();
  // clear() keeps the capacity, so this asks for the memory to be given back too.
  airportList.shrink_to_fit();
  vorDmeList.clear();
  vorDmeList.shrink_to_fit();
  ndbList.clear();
  ndbList.shrink_to_fit();
  intersectionList.clear();
  intersectionList.shrink_to_fit();
}

void readAirports() {
  const std::string& path = documentPaths().airportsFile;
  int all = 0;
  std::string f[9];
  const bool ok = ForEachLine(path, [&](const std::string& line) {
    // A line shorter than two characters just compares unequal, so empty lines are skipped here as
    // well.
    if (line.compare(0, 2, "A,") != 0) return;
    ++all;
    Fields(line, f, 9);
    NavAirport a;
    a.longestRunway = Int(f[8]);
    // Tested before the text conversions, so rejected airports cost little. With the default limit
    // 4199 is dropped and 4200 kept.
    if (a.longestRunway < NearestAirportMinRunwayLengthRequired) return;
    a.ident = stringToWString(f[1]);
    a.name = f[2];
    a.latitude = leadingDouble(f[3]);
    a.longitude = leadingDouble(f[4]);
    a.elevation = Int(f[5]);
    a.sinLat = std::sin(a.latitude * kDegToRad);
    a.cosLat = std::cos(a.latitude * kDegToRad);
    airportList.push_back(std::move(a));
  });
  if (!ok) return OpenFailed(path);
  std::reverse(airportList.begin(), airportList.end());
  protoInfo(
      0, protoFormat(
             "File read successfully! Airports over all = %d, airports with runway length >= %d ft = %d "
             "(filename:'%s')",
             all, NearestAirportMinRunwayLengthRequired, static_cast<int>(airportList.size()), path.c_str()));
}

void readNavaids() {
  const std::string& path = documentPaths().navaidsFile;
  int all = 0;
  std::string f[11];
  const bool ok = ForEachLine(path, [&](const std::string& line) {
    ++all;
    Fields(line, f, 11);
    NavStation s;
    s.ident = stringToWString(f[0]);
    s.name = f[1];
    s.frequency = leadingDouble(f[2]);
    s.hasVor = Int(f[3]) != 0;
    s.hasDme = Int(f[4]) != 0;
    s.latitude = leadingDouble(f[6]);
    s.longitude = leadingDouble(f[7]);
    s.sinLat = std::sin(s.latitude * kDegToRad);
    s.cosLat = std::cos(s.latitude * kDegToRad);
    // Gives 2 for VOR with DME, 1 for VOR alone, 3 for DME alone and 0 for neither.
    s.stationType = s.hasVor ? (s.hasDme ? 2 : 1) : (s.hasDme ? 3 : 0);
    // A DME without VOR needs an ident of three characters or fewer. A longer one falls through to
    // the frequency test and is dropped unless it lies within 190 to 1750, both ends included.
    if (s.hasVor || (s.hasDme && s.ident.size() <= 3))
      vorDmeList.push_back(std::move(s));
    // Field 8 is the station's elevation (most NDBs have one): the class comes from the flags and the
    // frequency alone.
    else if (s.frequency >= 190.0 && s.frequency <= 1750.0)
      ndbList.push_back(std::move(s));
  });
  if (!ok) return OpenFailed(path);
  std::reverse(vorDmeList.begin(), vorDmeList.end());
  std::reverse(ndbList.begin(), ndbList.end());
  protoInfo(0, protoFormat("File read successfully! Navaids over all = %d, NDBs = %d, VORs and/or DMEs = %d "
                           "(filename:'%s')",
                           all, static_cast<int>(ndbList.size()), static_cast<int>(vorDmeList.size()),
                           path.c_str()));
}

void readWaypoints() {
  const std::string& path = documentPaths().waypointsFile;
  int all = 0;
  std::string f[3];
  const bool ok = ForEachLine(path, [&](const std::string& line) {
    ++all;
    Fields(line, f, 3);
    // Keeps five-character names without digits: "ABCDE" passes, "AB1CD" doesn't.
    if (f[0].size() != 5 ||
        std::any_of(f[0].begin(), f[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
      return;
    NavIntersection w;
    const std::wstring ident = stringToWString(f[0]);
    // Checked again because the conversion may change the length, and the copy below writes as
    // many characters as ident holds.
    if (ident.size() != 5) return;
    std::copy(ident.begin(), ident.end(), w.ident);
    w.latitude = leadingDouble(f[1]);
    w.longitude = leadingDouble(f[2]);
    w.sinLat = std::sin(w.latitude * kDegToRad);
    w.cosLat = std::cos(w.latitude * kDegToRad);
    intersectionList.push_back(w);
  });
  if (!ok) return OpenFailed(path);
  std::reverse(intersectionList.begin(), intersectionList.end());
  protoInfo(
      0,
      protoFormat("File read successfully! Waypoints over all = %d, found intersections = %d (filename:'%s')",
                  all, static_cast<int>(intersectionList.size()), path.c_str()));
}

// The caller must pass an index inside the records, as n isn't checked here.
void readRunwayInfo(NdFplWaypoint* records, int n) {
  NdFplWaypoint& w = records[n];
  const std::string& path = documentPaths().airportsFile;
  const std::string ident = narrowText(w.ident);
  const std::string label = narrowText(w.label);
  // A label shorter than the airport code has no designator: an empty one, never an exception.
  const std::string designator = label.size() > 4 ? label.substr(4) : std::string();
  // The closing commas force whole-field matches, so designator 25 doesn't match a line for 25L.
  const std::string key1 = "A," + ident + ",", key2 = "R," + designator + ",";
  bool inAirport = false, done = false, found = false;
  std::string f[10];
  const bool ok = ForEachLine(path, [&](const std::string& line) {
    // The file is still read to its end, but further lines are ignored once the search is over.
    if (done) return;
    if (!inAirport) {
      inAirport = line.compare(0, key1.size(), key1) == 0;
      return;
    }
    // The next airport line ends the search, so a runway of the same name at another airport can't
    // match.
    if (line.compare(0, 2, "A,") == 0) {
      done = true;
      return;
    }
    if (line.compare(0, key2.size(), key2) != 0) return;
    Fields(line, f, 10);
    w.runwayIdent = stringToWString(designator);
    w.runwayCourse = Int(f[2]);
    w.runwayLength = Int(f[3]);
    w.runwayWidth = Int(f[4]);
    w.runwayLatitude = leadingDouble(f[8]);
    w.runwayLongitude = leadingDouble(f[9]);
    // A coordinate of exactly 0 counts as missing. The fields above are filled even when the
    // result is false, so users have to look at this flag.
    w.runwayValid = !w.runwayIdent.empty() && w.runwayLength > 0 && w.runwayWidth > 0 &&
                    w.runwayLatitude != 0 && w.runwayLongitude != 0;
    found = done = true;
  });
  if (!ok) {
    protoError(protoFormat("Runway info failed to read! Airport = %s, runway = %s (filename:'%s')",
                           ident.c_str(), designator.c_str(), path.c_str()));
    return;
  }
  // Without a matching runway the record keeps what it held, and no line is logged.
  if (!found) return;
  protoInfo(1, protoFormat(w.runwayValid
                               ? "Runway info read successfully! Airport = %s, runway = %s (filename:'%s')"
                               : "Runway info failed to read, not sufficiant data! Airport = %s, runway = "
                                 "%s (filename:'%s')",
                           ident.c_str(), designator.c_str(), path.c_str()));
}

}  // namespace mapdeck
