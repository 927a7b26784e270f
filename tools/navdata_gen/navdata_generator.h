#pragma once
// A full-size navigation data set in the module's text formats, made from a seed: airports with runways and
// ILS lines, navaids, waypoints, airways and one procedure file per airport with procedures, sorted as the
// readers require. The same seed and scale give the same bytes.
#include <cstdint>
#include <string>

struct NavDataGenOptions {
  uint64_t seed = 1;
  // 1.0 gives about 13,000 airports (35,000 runways), 12,000 navaids, 250,000 waypoints, 100,000 airway
  // lines and 8,000 procedure files; smaller values give proportionally smaller sets.
  double scale = 1.0;
};

struct NavDataGenSummary {
  int airports = 0;
  int runways = 0;
  int navaids = 0;
  int waypoints = 0;
  int airwayLines = 0;  // segment lines
  int procedureFiles = 0;
  int64_t bytes = 0;
};

// Writes the set into folder (a host path; created when missing). False with error set on failure.
bool GenerateNavData(const std::string& folder, const NavDataGenOptions& options, NavDataGenSummary* summary,
                     std::string* error);
