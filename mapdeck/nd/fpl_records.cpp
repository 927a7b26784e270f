/*
 * Holds the single definitions of the module-wide plan counters, starting at zero.
 */
#include "mapdeck/nd/fpl_records.h"

namespace mapdeck {
int MCDUFPLWaypointCounter = 0;
int ndFplPrimaryCount = 0;
int ndFplSegmentCount = 0;
int ndFplPseudoCount = 0;
}  // namespace mapdeck
