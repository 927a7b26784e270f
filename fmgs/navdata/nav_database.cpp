/*
 * Opens one of two navigation data sources and answers lookups by airport, runway, waypoint and
 * navaid. Open creates one reader per kind over the chosen folder; a query formats its text, cuts
 * the identifier out of it, passes it to the reader of its kind and notes the outcome in a found
 * flag. Results stay inside the readers, and the Next and At methods hand out pointers to them
 * while the flag is set. The methods that touch the readers take the shared lock, and since it is
 * re-entrant CollectCandidates can call the other queries while holding it.
 */
#include "fmgs/navdata/nav_database.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"
#include "platform/os/runtime.h"

namespace {

constexpr int kQueryTextSize = 1024;
constexpr int kMaxNearestEntries = 999;

// The data folders lie in the simulator's folder.
std::string SourceFolder(const char* folder) { return os::SimulatorFolder() + "\\" + folder; }

}  // namespace

// Skips the four characters id=' and drops the closing quote: "id='EDDF'" has 9 characters, 9 - 5
// = 4 are copied from offset 4. "id=''" gives an empty identifier and still returns true, so
// callers that can't use an empty one test for it. The ident buffer needs maxLength + 1 bytes.
bool cNavDatabase::QueryIdent(const char* text, int maxLength, char* ident) {
  ident[0] = '\0';
  if (std::strncmp(text, "id=", 3) != 0) return false;
  int length = static_cast<int>(std::strlen(text)) - 5;
  if (length > maxLength) length = maxLength;
  if (length > 0) {
    std::memcpy(ident, text + 4, static_cast<size_t>(length));
    ident[length] = '\0';
  }
  return true;
}

// A null or empty folder returns before Close, so a database already open stays as it is.
void cNavDatabase::Open(const char* documentsFolder, bool toggle) {
  if (!documentsFolder || documentsFolder[0] == '\0') return;
  Close();
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  const std::string ini = std::string(documentsFolder) + "NavData.ini";
  // With toggle set the source is the one activeSource already names; the flag is not flipped
  // here, so it has to name the wanted source before the call.
  bool cartella;
  if (toggle)
    cartella = activeSource == 0;
  else
    cartella = os::GetPrivateProfileInt("NavData", "useCartella", 1, ini) != 0;
  // The flag names the source that is open, so that the swap page offers the other one.
  activeSource = cartella ? 0 : 1;

  // Both buffers are as large as dataFolder, which is why the strcpy below fits.
  char cartella_folder[40];
  char navigraph_folder[40];
  os::GetPrivateProfileString("NavData", "pathCartella", "Kestrane\\Orbelline\\Cartella\\", cartella_folder,
                              sizeof cartella_folder, ini);
  os::GetPrivateProfileString("NavData", "pathNavigraph", "Navigraph\\NavData\\", navigraph_folder,
                              sizeof navigraph_folder, ini);
  const char* other_folder = cartella ? navigraph_folder : cartella_folder;
  std::strcpy(dataFolder, cartella ? cartella_folder : navigraph_folder);

  const std::string folder = SourceFolder(dataFolder);
  // Kinds are created in ascending order, so the airway reader has built the shared airway index
  // before the segment reader, which builds none, is created.
  for (int kind = 1; kind <= kReaderCount; ++kind)
    readers[kind - 1] = new cNavDataReader(kind, folder, dataFolder, &shared_);
  if (shared_.useLineIndex) {
    // No reader keeps "airports.txt" open. This local file serves only to build the index; rwyILS
    // opens the file again and compares its size and change time with the index.
    cNavTextFile airports;
    if (airports.Open(folder + "airports.txt")) shared_.airportsTxt.Build(&airports);
  }

  // Cleared first, so that a source without a cycle file shows an empty validity and cycle 0
  // instead of the values of the source open before.
  std::memset(validity, 0, sizeof validity);
  cycle[0] = cycle[1] = 0;
  ReadCycleInfo(0, dataFolder);
  ReadCycleInfo(1, other_folder);
}

void cNavDatabase::ReadCycleInfo(int slot, const char* folder) {
  char path[56];
  // A folder text has at most 39 characters and the file name 14, which with the terminator makes
  // 54 of the 56 bytes.
  std::snprintf(path, sizeof path, "%scycle_info.txt", folder);
  cNavTextFile file;
  if (!file.Open(SourceFolder(path))) return;
  char line[cNavTextFile::kLineSize];
  // Reading stops at the validity line. Lines before it are still passed to the parser with the
  // cycle slot, so it can take the cycle from them.
  while (file.ReadLine(line))
    if (ParseCycleInfoLine(validity[slot], &cycle[slot], line)) break;
  LogLine(g_fmgsLog, "Navdata info: %s; date: %s.\n", path, validity[slot]);
}

// Deleting the readers closes their files and ends the life of their records and lists, so
// pointers handed out by earlier queries must not be used after this. The indexes are emptied too,
// because their offsets belong to the files of the source being closed.
void cNavDatabase::Close() {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  for (cNavDataReader*& reader : readers) {
    delete reader;
    reader = nullptr;
  }
  shared_.navaids = cNavaidFileIndex();
  shared_.waypoints = cWaypointFileIndex();
  shared_.airways = cAirwayFileIndex();
  shared_.airportsTxt = cAirportsFileIndex();
  shared_.procFiles.Clear();
}

size_t cNavDatabase::IndexMemoryBytes() {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  return shared_.navaids.MemoryBytes() + shared_.waypoints.MemoryBytes() + shared_.airways.MemoryBytes() +
         shared_.airportsTxt.MemoryBytes() + shared_.procFiles.MemoryBytes();
}

// The caller owns args and does va_start and va_end around this call. Text beyond 1023 characters
// is cut.
bool cNavDatabase::FormatQueryIdent(const char* format, va_list args, int maxLength, char* ident) {
  char text[kQueryTextSize];
  std::vsnprintf(text, sizeof text, format, args);
  return QueryIdent(text, maxLength, ident);
}

bool cNavDatabase::QueryAirport(const char* format, ...) {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  char ident[kQueryTextSize];
  va_list args;
  va_start(args, format);
  const bool parsed = FormatQueryIdent(format, args, 5, ident);
  va_end(args);
  if (!parsed) {
    os::MessageBox("FMGS: General error #1001.", "Info", os::kMbIconInformation);
    airportFound = 0;
    return false;
  }
  cNavDataReader* reader = Reader(kReaderAirport);
  // Without an open database Reader gives null and the query just reports not found.
  airportFound = reader && reader->slct(ident);
  LogLine(g_fmgsLog, "Navdata path: %s; date: %s, cycle:%d. Airport %s lookup: %s.\n", dataFolder,
          validity[0], cycle[0], ident, airportFound ? "OK" : "FAIL");
  return airportFound;
}

// Clears the found flag without testing it, so the caller has to check the result of QueryAirport
// first. The pointer leads to the reader's current record, which the next airport lookup
// overwrites.
cNavAirport* cNavDatabase::TakeAirport() {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  airportFound = 0;
  cNavDataReader* reader = Reader(kReaderAirport);
  return reader ? &reader->airport : nullptr;
}

bool cNavDatabase::QueryRunway(const char* format, ...) {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  char ident[kQueryTextSize];
  va_list args;
  va_start(args, format);
  // Ten characters leave room for the airport code and the designator: "EDDF25L" takes seven.
  const bool parsed = FormatQueryIdent(format, args, 10, ident);
  va_end(args);
  if (!parsed) {
    os::MessageBox("FMGS: General error #1003.", "Info", os::kMbIconInformation);
    runwayFound = 0;
    return false;
  }
  cNavDataReader* reader = Reader(kReaderRunway);
  runwayFound = reader && reader->slct(ident);
  return runwayFound;
}

// Fills the reader's single waypoint record; the list that NextWaypointResult walks is the work of
// QueryWaypointList.
bool cNavDatabase::QueryWaypoint(const char* format, ...) {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  char ident[kQueryTextSize];
  va_list args;
  va_start(args, format);
  const bool parsed = FormatQueryIdent(format, args, 5, ident);
  va_end(args);
  if (!parsed) {
    os::MessageBox("FMGS: General error #1004.", "Info", os::kMbIconInformation);
    waypointFound = 0;
    return false;
  }
  cNavDataReader* reader = Reader(kReaderWaypoint);
  waypointFound = reader && reader->slct(ident);
  return waypointFound;
}

bool cNavDatabase::QueryWaypointList(const char* ident) {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  cNavDataReader* reader = Reader(kReaderWaypoint);
  waypointFound = reader && reader->load_wpt_(ident) > 0;
  return waypointFound;
}

cNavWaypoint* cNavDatabase::NextWaypointResult() {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  cNavDataReader* reader = Reader(kReaderWaypoint);
  if (!waypointFound || !reader || reader->waypointCursor >= reader->waypointList.Count()) return nullptr;
  // Each call moves the cursor on by one; at the end of the list the test above gives null, and
  // does so again on further calls.
  return reader->waypointList.At(reader->waypointCursor++);
}

bool cNavDatabase::QueryNavaid(const char* format, ...) {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  char text[kQueryTextSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  cNavDataReader* reader = Reader(kReaderNavaid);
  // The key form is looked for first and anywhere in the text: in "key_id=42" the number starts 7
  // characters after the match.
  if (const char* key = std::strstr(text, "key_id=")) {
    navaidFound = reader && reader->load_nav_ByKey(std::atoi(key + 7)) > 0;
    return navaidFound;
  }
  char ident[kQueryTextSize];
  if (!QueryIdent(text, 5, ident)) {
    LogLine(g_fmgsLog, "General error #1002.\n");
    navaidFound = 0;
    return false;
  }
  // An empty identifier would list every navaid of the file: it names none.
  navaidFound = reader && ident[0] != '\0' && reader->load_nav_ById(ident, -1, 0.0, 0.0, -1.0) > 0;
  return navaidFound;
}

// Leaves the cursor alone, so it can be mixed with NextNavaidResult.
cNavNavaidEntry* cNavDatabase::NavaidResultAt(int index) {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  cNavDataReader* reader = Reader(kReaderNavaid);
  if (!navaidFound || !reader || index < 0 || index >= reader->navaidList.Count()) return nullptr;
  return reader->navaidList.At(index);
}

cNavNavaidEntry* cNavDatabase::NextNavaidResult() {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  cNavDataReader* reader = Reader(kReaderNavaid);
  if (!navaidFound || !reader || reader->navaidCursor >= reader->navaidList.Count()) return nullptr;
  return reader->navaidList.At(reader->navaidCursor++);
}

int cNavDatabase::NearestNavaid(int vorFilter, double frequency, double latitude, double longitude) {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  cNavDataReader* reader = Reader(kReaderNavaid);
  if (!reader) return -1;
  // The empty identifier is intended here: together with the position filter switched off it
  // leaves only the VOR filter and the frequency to choose the entries.
  const int count = reader->load_nav_ById("", vorFilter, 0.0, 0.0, frequency);
  // The result is an index into the list, which NavaidResultAt hands out while the found flag is set.
  navaidFound = count > 0;
  const cLatLon here{latitude, longitude};
  double best_distance = 1e10;
  int best = -1;
  // The walk uses the list's own cursor and stops after 999 entries. NextNavaidResult would go on
  // from where it ends, so the result is fetched by index.
  for (int walked = 0; walked < kMaxNearestEntries && reader->navaidCursor < count; ++walked) {
    const int index = reader->navaidCursor++;
    const cNavNavaidEntry* e = reader->navaidList.At(index);
    const double d = GreatCircleDistance(cLatLon{e->latitude, e->longitude}, here);
    // The strict comparison keeps the earlier entry when two are equally far away.
    if (d < best_distance) {
      best_distance = d;
      best = index;
    }
  }
  return best;
}

// Gathers matches in a fixed order: waypoints, navaids, runways, airports. Runways and airports
// add at most one candidate each. The queries cut the identifier to their own limits, so for
// "EDDF25L" the navaid query looks for "EDDF2" while the runway query sees the whole name.
bool cNavDatabase::CollectCandidates(cList<cLookupCandidate>* candidates, const char* ident, int kindMask) {
  std::lock_guard<std::recursive_mutex> lock(shared_.mutex);
  if (!candidates) return false;
  candidates->Clear();
  if (!ident) ident = "";
  // Only navaids pass a key and a value, the frequency; the other kinds give 0 for both.
  auto add = [&](int kind, int key, const char* name, double lat, double lon, double value) {
    cLookupCandidate c;
    c.kind = kind;
    c.key = key;
    std::snprintf(c.name, sizeof c.name, "%s", name);
    c.latitude = lat;
    c.longitude = lon;
    c.value = value;
    candidates->Add(c);
  };
  if (kindMask & kMaskWaypoints) {
    if (cNavDataReader* reader = Reader(kReaderWaypoint)) {
      reader->load_wpt_(ident);
      while (reader->waypointCursor < reader->waypointList.Count()) {
        const cNavWaypoint* w = reader->waypointList.At(reader->waypointCursor++);
        if (w->ident[0] != '\0')
          add(cLookupCandidate::kWaypoint, 0, w->ident, w->latitude, w->longitude, 0.0);
      }
    }
  }
  if (kindMask & kMaskNavaids) {
    cNavDataReader* reader = Reader(kReaderNavaid);
    if (QueryNavaid("id='%s'", ident) && reader) {
      while (reader->navaidCursor < reader->navaidList.Count()) {
        const cNavNavaidEntry* e = reader->navaidList.At(reader->navaidCursor++);
        add(cLookupCandidate::kNavaid, e->key, e->ident, e->latitude, e->longitude, e->frequency);
      }
    }
  }
  if ((kindMask & kMaskRunways) && QueryRunway("id='%s'", ident)) {
    // The result is used up here, so the flag is cleared and no later caller takes it for its own.
    // The reader can't be null, since QueryRunway returned true.
    runwayFound = 0;
    const cNavRunway& r = Reader(kReaderRunway)->runway;
    add(cLookupCandidate::kRunway, 0, r.name, r.latitude, r.longitude, 0.0);
  }
  if ((kindMask & kMaskAirports) && QueryAirport("id='%s'", ident)) {
    airportFound = 0;
    const cNavAirport& a = Reader(kReaderAirport)->airport;
    add(cLookupCandidate::kAirport, 0, a.ident, a.latitude, a.longitude, 0.0);
  }
  return candidates->Count() > 0;
}
