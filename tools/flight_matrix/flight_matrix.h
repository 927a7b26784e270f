#pragma once
// The flight matrix: whole flights derived from the navigation data (every SID, transition and runway of an
// airport, every STAR, transition, approach and via of another, chained into one plan), each flown at a
// drawn speed, wind and simulation rate by the path builder, the sequencing and the lateral guidance in
// process, against a point-mass aircraft, with pilot actions (OFFSET, HOLD and IMM EXIT, DIR TO with and
// without a radial, a go-around and a second approach, a new cruise level) drawn at random points and made
// through the MCDU pages. Every flight is checked against the same invariants; a failing one can be drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "fmgs/core/nav_math.h"
#include "fmgs/plan/path_segment.h"

namespace flight_matrix {

// One combination of procedures as the data offers it. Empty names: none.
struct Route {
  std::string origin, originRunway, sid, sidTrans;
  std::string dest, destRunway, star, starTrans, approach, via;
  std::string Id() const;
};

// Every combination of the data in the simulator folder's navigation data: for each ordered pair of
// airports with runways, every SID x transition x runway of the first chained with every STAR x
// transition x approach x via of the second (with and without the optional parts).
std::vector<Route> EnumerateRoutes(const std::string& simFolder);

struct Action {
  enum Kind { kOffset, kHold, kDirTo, kCruiseLevel };
  Kind kind;
  double atNm;     // along the flight, NM flown before the action
  int pick;        // which waypoint (drawn, reduced modulo what is there)
  int value;       // offset NM (negative left), hold inbound course, DIR TO radial (-1 none), level (ft)
  bool flag;       // hold: right turns; DIR TO: radial outbound; offset: from the FROM waypoint
  int exitPiece;   // hold: IMM EXIT on this piece of the hold (0-based) ...
  int laps;        // ... after this many laps
  double clearNm;  // offset: cleared after this many NM; DIR TO: a fix behind when > 0
};

struct Flight {
  int index = 0;
  uint64_t seed = 0;
  Route route;
  double kt = 250.0;      // true airspeed flown
  double windFrom = 0.0;  // degrees true
  double windKt = 0.0;
  double rate = 1.0;      // simulation rate: the pass covers 0.05 s x rate of simulated time, at most 0.25
  bool goAround = false;  // a go-around at the threshold and a second approach
  std::vector<Action> actions;
  std::string Id() const;
  std::string Describe() const;
};

// The flight of this index of a seeded run: its route taken in turn from the list, the rest drawn.
Flight DrawFlight(const std::vector<Route>& routes, int index, uint64_t seed);

// The invariants' names, as the report and the known-failures table write them.
extern const char* const kInvariants[];
extern const int kInvariantCount;

struct Failure {
  std::string invariant;
  std::string text;
  cLatLon at;
  double t;
};

struct Result {
  Flight flight;
  std::vector<Failure> failures;
  std::vector<cLatLon> track;                          // every few seconds
  std::vector<cPathSegment> pieces;                    // every piece flown
  std::vector<std::pair<std::string, cLatLon>> fixes;  // waypoints of the plans flown
  std::vector<std::string> events;                     // actions and sequencing, in order
  double seconds = 0.0;
  double flownNm = 0.0;
  long passes = 0;
  bool HasFailed(const std::string& invariant) const;
};

// Flies the flight in a world of its own over the simulator folder (which holds navdata/ and the
// NavData.ini to use); logPath, when given, receives the module's log.
Result Fly(const Flight& flight, const std::string& simFolder, const std::string& logPath = "");

// The flight's track, the pieces flown, the fixes and the failures' places as a PNG at a host path.
bool PlotResult(const Result& result, const std::string& pngPath, int size = 1000);

// Writes legal random procedures of every leg type the readers accept, in random geometry, into the Proc
// file of each airport of the simulator folder's navigation data (added to what is there), so that the
// enumeration meets combinations no sample airport has. Returns the number of procedures written.
int WriteRandomProcedures(const std::string& simFolder, uint64_t seed);

}  // namespace flight_matrix
