#pragma once
// The binary dump of one flight plan (".dmp" snapshots and ".fms" saves): airports, plan fields, every
// waypoint with its built path and transition, the constraint lists, the performance record, the radios'
// tuning and the DIR TO radial. Fields are written one after the other, little-endian, with no padding;
// texts are fixed-size fields, zero-terminated and zero-filled; unused bytes are zero.
//
// Reading is in two steps so that a bad file changes nothing: DecodeDump parses and checks the whole file
// into a cDumpContent (the scratch plan), and only then does the caller reset its state and ApplyDump.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fmgs/core/value_slot.h"
#include "fmgs/plan/fp_waypoint.h"
#include "fmgs/plan/plan_airport.h"
#include "fmgs/plan/plan_records.h"

class cFlightPlan;

constexpr int32_t kDumpVersion = 150310;
constexpr int32_t kDumpWptMarker = 999;
constexpr size_t kDumpAirportBlockSize = 305;
constexpr size_t kDumpWptFixedSize = 502;
constexpr size_t kDumpSegmentSize = 104;
constexpr size_t kDumpCstrSize = 32;
constexpr size_t kDumpPerfBlockSize = 214;
constexpr size_t kDumpRadioBlockSize = 52;
// The performance block's int and double slots.
constexpr int kDumpPerfInts = 35;
constexpr int kDumpPerfDoubles = 6;
// The pilot's entry marks that follow the DIR TO radial in the dumps of this module (older dumps end at the
// radial): the tag "PLT1", one computed byte per int slot and per double slot of the performance block, then
// the final time (int32 s, set, computed) and the route reserve in percent (double, set, computed).
constexpr int32_t kDumpEntryMarksTag = 0x31544C50;
constexpr size_t kDumpEntryMarksSize = 4 + kDumpPerfInts + kDumpPerfDoubles + 6 + 10;
// The alternate plan after the entry marks: the tag "ALT1", then the alternate laid out as the plan is from
// its airport blocks to its constraint lists. Only with the entry marks; older dumps end before it.
constexpr int32_t kDumpAltnTag = 0x31544C41;
// Bounds a reader puts on the counts: far beyond any plan the pages can build.
constexpr int32_t kDumpMaxWpts = 5000;
constexpr int32_t kDumpMaxSegments = 1000;
constexpr int32_t kDumpMaxCstrs = 5000;

// The radios' tuning: VOR and ILS active frequencies in MHz x 100 (11060.0), ADF active frequencies in kHz,
// courses in degrees.
struct cDumpRadios {
  double vor1 = 0.0;
  double vor2 = 0.0;
  double ils = 0.0;
  double adf1 = 0.0;
  double adf2 = 0.0;
  int32_t vor1Course = 0;
  int32_t vor2Course = 0;
  int32_t ilsCourse = 0;
};

// What a dump holds besides the plan: written when present, found when the file holds them.
struct cDumpExtras {
  bool hasRadios = false;
  cDumpRadios radios;
  bool hasDirRadial = false;
  int32_t dirRadial = -1;  // degrees; negative: none
  // The pilot's entry marks (written after the radial, so only with the radios and the radial).
  bool hasEntryMarks = false;
  // The plan's alternate, written after the entry marks when it has both airports.
  const cFlightPlan* altn = nullptr;
};

// Which performance values the pilot entered, and the two values that the performance block leaves out.
struct cDumpEntryMarks {
  uint8_t intsComputed[kDumpPerfInts] = {};
  uint8_t doublesComputed[kDumpPerfDoubles] = {};
  cValueSlot finalTime;
  cFlaggedValue rteRsvPct;
};

// The performance block as stored: values without their set and computed bytes.
struct cDumpPerf {
  char flightNumber[9] = {};
  int32_t flightPhase = 0;
  uint8_t ldgConf = 0;
  int32_t clbSpeedMode = 0;
  int32_t crzSpeedMode = 0;
  int32_t desSpeedMode = 0;
  int32_t ints[kDumpPerfInts] = {};
  double doubles[kDumpPerfDoubles] = {};  // THS (index 1) is 999.0 for a set THS of 0
};

// A plan as the file holds it, from the airport blocks to the constraint lists.
struct cDumpPlanBody {
  cPlanAirport origin;
  cPlanAirport destination;
  int32_t approachType = 0;
  uint8_t inUse = 0;
  double distToDest = 0.0;
  int32_t fileWptCount = 0;  // the count the file gives; the entries present may be fewer
  std::vector<std::unique_ptr<cFPWaypoint>> wpts;
  std::vector<int> itemsAfterWpt;  // the running item count after each waypoint, for the log
  int32_t maxId = -1;
  std::vector<cCstrEntry> cstrs[3];  // altitude, speed, time
};

// A parsed and checked dump: the scratch plan.
struct cDumpContent : cDumpPlanBody {
  int32_t version = 0;
  cDumpPerf perf;
  cDumpExtras extras;
  cDumpEntryMarks marks;  // when extras.hasEntryMarks
  std::unique_ptr<cDumpPlanBody> altn;  // the alternate, when the file holds it
  int items = 0;  // fields read
};

// The dump of a plan; logs the waypoint and constraint counts and one line per waypoint ("[DMPw] ..."), and
// gives the number of fields written in *items.
std::vector<uint8_t> EncodeDump(const cFlightPlan& plan, const cDumpExtras& extras, int* items);

// Parses and checks a whole dump: version, counts against the bytes present and the bounds above, enums,
// terminated texts, nothing left over. False with the reason in *error (nothing in *out is to be used then).
bool DecodeDump(const uint8_t* data, size_t size, cDumpContent* out, std::string* error);

// Fills a plan from a checked dump: airports, plan fields, the plan's transition cleared, the waypoints
// (taken from the content), the constraint lists appended, the last id, and the performance slots (a value
// of 0 unset, any other set, computed unless the entry marks say the pilot entered it; THS 999.0 a set 0),
// and the alternate's airports, waypoints and constraints into `altn` when the file holds them. Logs
// "[DMPr] ..." lines as it goes.
void ApplyDump(cDumpContent* content, cFlightPlan* plan, cFlightPlan* altn = nullptr);
