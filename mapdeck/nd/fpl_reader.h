#pragma once
// The ND's side of the plan exchange: the flight-management module renames a whole "MCDUFPLData.txt" into
// place and then raises "MCDUFlightPlanRev"; the ND copies the file to "MCDUFPLData.cpy", reads the copy into
// the gauge's waypoint, segment and pseudo-waypoint records, and reads again on every draw cycle until the
// revision inside the file equals the L:var. Token handling is total: a short, long or malformed line never
// throws or overruns; it is logged and read as far as it goes (missing numbers 0, texts empty).
#include <string>
#include <string_view>

namespace mapdeck {

class mapdeck_Gauge;

extern std::wstring ndAppName;
extern bool ndRunwayCacheReset;
extern int ndFplSequence;

// Longest line taken; a longer one is logged and skipped.
constexpr size_t kFplMaxLineLength = 4096;
// Largest export file taken (far above any plan); a larger one is not copied.
constexpr size_t kFplMaxFileBytes = 16u << 20;

// ARINC 424 path terminator text to its code 0..23 ("NO" 0); any other text gives 0.
int legCodeFromString(std::string_view text);

// Reads the copy of the export file into the gauge's records; returns the revision found in the file, 0
// when it has none or cannot be opened.
int readFlightPlanFile(mapdeck_Gauge& gauge);

// The draw cycle's step: while a read is pending and the ND has power, read; the read stays pending while the
// file's revision differs from the L:var's current value.
void serveFlightPlanRead(mapdeck_Gauge& gauge);

}  // namespace mapdeck
