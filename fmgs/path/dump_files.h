#pragma once
// The dump files of the hub's plans in the module's Documents folder: the automatic snapshots
// "FMGS<n>.dmp" (at most four per module load) and the named saves of an outside program (".fms"). The
// byte layout is plan_dump.h's.
#include <cstdint>

class cFMGC_Data;
class cFlightPlan;
class cLNavServices;

// Dumps a plan; name null for an automatic snapshot. The radios' tuning and the DIR TO radial (asked from
// the services) go along when they exist. Called with the flight-plan lock held.
void WriteDump(cFMGC_Data& hub, cFlightPlan* plan, const char* name, cLNavServices* services);

// Replaces the flight-management state by a dump: the file is read and checked first, and only a sound file
// resets the hub's data and fills the plan, retunes the radios, restores the DIR TO radial, writes the
// restored L:vars and the export file. A file that cannot be read or is refused leaves everything as it was,
// with a log line; false then. Takes the flight-plan lock; the page resets run after it is released. A null
// plan is the plan in use.
bool ReadDump(cFMGC_Data& hub, cFlightPlan* plan, const char* name, cLNavServices* services);

// The automatic snapshots written since the module was loaded (the next number).
int32_t DumpCounter();
