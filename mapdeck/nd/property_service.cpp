#include "mapdeck/nd/property_service.h"

namespace mapdeck {

PropertyServiceState& propertyService() {
  static PropertyServiceState state;
  return state;
}

void setPropertyServiceDefaults() {
  PropertyServiceState& s = propertyService();
  s.minRunwayLengthFt = 4200;
  s.airportMaxItems = s.vorMaxItems = s.ndbMaxItems = s.intersectionMaxItems = 100;
}

void markNearestListsOutOfDate() { propertyService().listsOutOfDate = true; }

}  // namespace mapdeck

namespace mapdeck {
void registerPropertyService() {}
void unregisterPropertyService() {}
}  // namespace mapdeck
