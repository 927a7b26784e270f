#pragma once
// The nearest-facility property service "VM_TS_NAV" that the aircraft's XML gauges query.
namespace mapdeck {

// Limits and selection of the service (the XML gauges set them; SimConnect's Open sets the defaults).
struct PropertyServiceState {
  double minRunwayLengthFt = 0;  // NearestAirportMinRunwayLengthRequired
  int airportMaxItems = 0, vorMaxItems = 0, ndbMaxItems = 0, intersectionMaxItems = 0;
  bool listsOutOfDate = true;
};
PropertyServiceState& propertyService();

// 4200 ft and 100 items of each kind.
void setPropertyServiceDefaults();
// The next query recomputes the nearest lists.
void markNearestListsOutOfDate();

}  // namespace mapdeck

namespace mapdeck {
// Registers the service under "VM_TS_NAV" through the panel services, and takes it away again.
void registerPropertyService();
void unregisterPropertyService();
}  // namespace mapdeck
