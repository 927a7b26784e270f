#include "mapdeck/nd/nav_lists.h"

namespace mapdeck {
void freeNavLists() {}
void readAirports() {}
void readNavaids() {}
void readWaypoints() {}
}  // namespace mapdeck
