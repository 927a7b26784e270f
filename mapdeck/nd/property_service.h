#pragma once
// The nearest-facility property service "VM_TS_NAV" that the aircraft's XML gauges query: 41 properties by
// id (names looked up without regard to case), distances in metres, positions in radians, bearings in
// degrees. A gauge sets the position and limits, sets a kind's current line, then reads the ident, bearing
// and distance of that line. Gauge thread only.
#include <cstdint>

#include "platform/gauge/c_callback.h"

namespace mapdeck {

struct PropertyServiceState {
  int airportMaxItems = 0, vorMaxItems = 0, ndbMaxItems = 0, intersectionMaxItems = 0;
  int currentLine[4] = {};        // airport, VOR, NDB, intersection
  const void* selection[4] = {};  // the selected record of each kind, null for none
  bool listsOutOfDate = true;
  double refreshLon = 0, refreshLat = 0;  // position of the last recomputation around the aircraft
};
PropertyServiceState& propertyService();

constexpr int kPropertyCount = 41;
struct PropertyEntry {
  const char* name;
  const char* units;
  int32_t unitsCode;  // -1: resolved through get_units_enum; -2: a text property
};
extern PropertyEntry kPropertyTable[kPropertyCount];

// 4200 ft and 100 items of each kind (the SimConnect set-up).
void setPropertyServiceDefaults();
void markNearestListsOutOfDate();
// A search of the kind (0 airports, 1 VOR/DME, 2 NDB, 3 intersections) empties its selection.
void clearPropertySelection(int kind);
// Registers the service under "VM_TS_NAV" through the panel services, and takes it away again.
void registerPropertyService();
void unregisterPropertyService();

// The service's panel callback, for tests and the host.
gauge::IPanelCCallback* navPanelCallback();

}  // namespace mapdeck
