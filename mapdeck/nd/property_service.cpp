/*
 * Answers a panel's property reads and writes for the nearest-facility lists, through callbacks
 * registered as VM_TS_NAV. A name becomes an id, which is its index in the property table; a write
 * goes to NumberSet, a read to NumberGet or the text getter. Writing a line number picks a record,
 * and later reads of bearing and distance describe that pick, so the line must be written first.
 * Writes of position and distance limits change the values the map's own searches use, and a write
 * can run a new search on the spot.
 */
#include "mapdeck/nd/property_service.h"

#include <strings.h>

#include <cmath>
#include <exception>
#include <string>

#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/module_frame.h"
#include "mapdeck/nd/nav_lists.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/nearest.h"
#include "mapdeck/nd/settings.h"

namespace mapdeck {

// The order is fixed: each row's index is the id used as a plain number in the switches below, so
// a row inserted in the middle would shift every later one. Unit codes of -1 are filled in at
// registration; -2 marks the texts, which are not looked up.
PropertyEntry kPropertyTable[kPropertyCount] = {
    {"NDGaugeStartedRunning", "Number", -1},
    {"NearestAirportMinRunwayLengthRequired", "Number", -1},
    {"NearestAirportMaximumItems", "Number", -1},
    {"NearestAirportMaximumDistance", "Number", -1},
    {"NearestAirportCurrentLongitude", "Number", -1},
    {"NearestAirportCurrentLatitude", "Number", -1},
    {"NearestAirportCurrentLine", "Number", -1},
    {"NearestAirportCurrentIdent", "String", -2},
    {"NearestAirportCurrentTrueBearing", "Degrees", -1},
    {"NearestAirportCurrentDistance", "Number", -1},
    {"NearestAirportCurrentLongestRunwayLength", "Number", -1},
    {"NearestAirportCurrentAirportKind", "Number", -1},
    {"NearestAirportItemsNumber", "Number", -1},
    {"NearestVORMaximumItems", "Number", -1},
    {"NearestVORMaximumDistance", "Number", -1},
    {"NearestVORCurrentLongitude", "Number", -1},
    {"NearestVORCurrentLatitude", "Number", -1},
    {"NearestVORCurrentLine", "Number", -1},
    {"NearestVORCurrentIdent", "String", -2},
    {"NearestVORCurrentTrueBearing", "Degrees", -1},
    {"NearestVORCurrentDistance", "Number", -1},
    {"NearestVorCurrentType", "Number", -1},
    {"NearestVORItemsNumber", "Number", -1},
    {"NearestNDBMaximumItems", "Number", -1},
    {"NearestNDBMaximumDistance", "Number", -1},
    {"NearestNDBCurrentLongitude", "Number", -1},
    {"NearestNDBCurrentLatitude", "Number", -1},
    {"NearestNDBCurrentLine", "Number", -1},
    {"NearestNDBCurrentIdent", "String", -2},
    {"NearestNDBCurrentTrueBearing", "Degrees", -1},
    {"NearestNDBCurrentDistance", "Number", -1},
    {"NearestNDBItemsNumber", "Number", -1},
    {"NearestIntersectionMaximumItems", "Number", -1},
    {"NearestIntersectionMaximumDistance", "Number", -1},
    {"NearestIntersectionCurrentLongitude", "Number", -1},
    {"NearestIntersectionCurrentLatitude", "Number", -1},
    {"NearestIntersectionCurrentLine", "Number", -1},
    {"NearestIntersectionCurrentIdent", "String", -2},
    {"NearestIntersectionCurrentTrueBearing", "Degrees", -1},
    {"NearestIntersectionCurrentDistance", "Number", -1},
    {"NearestIntersectionItemsNumber", "Number", -1},
};

namespace {

constexpr double kMetresPerNm = 1852.0;
constexpr double kRadToDegProperty = 57.2957795129;

// The kind of a property id: its current-line id and the ids that read its selection.
int KindOfLine(int id) {
  // The result, 0 airport, 1 VOR, 2 NDB or 3 intersection, indexes currentLine and selection and
  // is what Count and RecordAt take; -1 means the id is not a current line.
  switch (id) {
    case 6:
      return 0;
    case 17:
      return 1;
    case 27:
      return 2;
    case 36:
      return 3;
    default:
      return -1;
  }
}

int Count(int kind) {
  const int counts[4] = {NearestAirportItemsNumber, NearestVORItemsNumber, NearestNDBItemsNumber,
                         NearestIntersectionItemsNumber};
  return counts[kind];
}

// Returns the facility's own record rather than its slot in the list, so a selection does not move
// to another facility when the list is sorted again. The type is dropped here and restored from
// the kind by the getters.
const void* RecordAt(int kind, int line) {
  if (line < 0 || line >= Count(kind)) return nullptr;
  switch (kind) {
    case 0:
      return nearestAirports[line].record;
    case 1:
      return nearestVorDmes[line].record;
    case 2:
      return nearestNdbs[line].record;
    default:
      return nearestIntersections[line].record;
  }
}

bool NumberGet(int id, double* value) {
  PropertyServiceState& s = propertyService();
  const auto* airport = static_cast<const NavAirport*>(s.selection[0]);
  const auto* vor = static_cast<const NavStation*>(s.selection[1]);
  const auto* ndb = static_cast<const NavStation*>(s.selection[2]);
  const auto* fix = static_cast<const NavIntersection*>(s.selection[3]);
  // Without a selection its values read 0 and the call still succeeds. Bearings and distances come
  // from the record itself, with distances turned from NM into metres. Limits and positions can
  // only be written, so their ids fail here.
  switch (id) {
    case 6:
    case 17:
    case 27:
    case 36:
      *value = s.currentLine[KindOfLine(id)];
      return true;
    case 12:
      *value = NearestAirportItemsNumber;
      return true;
    case 22:
      *value = NearestVORItemsNumber;
      return true;
    case 31:
      *value = NearestNDBItemsNumber;
      return true;
    case 40:
      *value = NearestIntersectionItemsNumber;
      return true;
    case 8:
      *value = airport ? airport->bearing : 0;
      return true;
    case 9:
      *value = airport ? airport->distance * kMetresPerNm : 0;
      return true;
    case 10:
      *value = airport ? airport->longestRunway : 0;
      return true;
    case 11:
      *value = airport ? airport->kind : 0;
      return true;
    case 19:
      *value = vor ? vor->bearing : 0;
      return true;
    case 20:
      *value = vor ? vor->distance * kMetresPerNm : 0;
      return true;
    case 21:
      *value = vor ? vor->stationType : 0;
      return true;
    case 29:
      *value = ndb ? ndb->bearing : 0;
      return true;
    case 30:
      *value = ndb ? ndb->distance * kMetresPerNm : 0;
      return true;
    case 38:
      *value = fix ? fix->bearing : 0;
      return true;
    case 39:
      *value = fix ? fix->distance * kMetresPerNm : 0;
      return true;
    default:
      return false;
  }
}

bool NumberSet(int id, double value) {
  PropertyServiceState& s = propertyService();
  // Results of a search or a selection cannot be written.
  if ((id >= 7 && id <= 12) || (id >= 18 && id <= 22) || (id >= 28 && id <= 31) || (id >= 37 && id <= 40))
    return false;
  if (id < 0 || id >= kPropertyCount) return false;
  const int whole = saturatingInt(value);
  // Distance limits arrive in metres: 370400 becomes 200 NM.
  const int nm = saturatingInt(value / kMetresPerNm);
  switch (id) {
    case 0:
      if (value != 0) protoInfo(0, "'ND.xml' started running!");
      break;
    case 1:
      NearestAirportMinRunwayLengthRequired = whole;
      break;
    case 2:
      s.airportMaxItems = whole;
      break;
    case 13:
      s.vorMaxItems = whole;
      break;
    case 23:
      s.ndbMaxItems = whole;
      break;
    case 32:
      s.intersectionMaxItems = whole;
      break;
    case 3:
      airportMaximumDistance = nm;
      break;
    case 14:
      vorMaximumDistance = nm;
      break;
    case 24:
      ndbMaximumDistance = nm;
      break;
    case 33:
      intersectionMaximumDistance = nm;
      break;
    case 4:
    case 15:
    case 25:
    case 34:
      // Radians in, degrees kept, in the one own position that all four kinds write. Only the
      // airport longitude tests for movement, against the position of the last refresh and with
      // the latitude as it stands, so a new latitude has to be written first to count in the same
      // round. More than 0.001 degree on either axis marks the lists.
      ownLongitude = value * kRadToDegProperty;
      if (id == 4 && (std::fabs(ownLatitude.load() - s.refreshLat) > 0.001 ||
                      std::fabs(ownLongitude.load() - s.refreshLon) > 0.001)) {
        protoInfo(1, protoFormat("Current aircraft position has changed to: %f lon, %f lat",
                                 ownLongitude.load(), ownLatitude.load()));
        s.listsOutOfDate = true;
      }
      break;
    case 5:
    case 16:
    case 26:
    case 35:
      ownLatitude = value * kRadToDegProperty;
      break;
    default: {
      const int kind = KindOfLine(id);
      if (kind < 0) return false;
      s.currentLine[kind] = whole;
      s.selection[kind] = RecordAt(kind, whole);
      break;
    }
  }
  // Any accepted write can start the search, not just one of position. Until all eight limits are
  // positive the out-of-date flag stays set, so the write that supplies the last missing limit
  // runs it.
  const bool limits = s.airportMaxItems > 0 && s.vorMaxItems > 0 && s.ndbMaxItems > 0 &&
                      s.intersectionMaxItems > 0 && airportMaximumDistance > 0 && vorMaximumDistance > 0 &&
                      ndbMaximumDistance > 0 && intersectionMaximumDistance > 0;
  if (s.listsOutOfDate && limits) {
    s.listsOutOfDate = false;
    s.refreshLon = ownLongitude;
    s.refreshLat = ownLatitude;
    updateNearestLists();
  }
  return true;
}

class NavGaugeCallback final : public gauge::IGaugeCCallback {
 public:
  bool SetPropertyValue(int32_t id, double value) override {
    // An exception must not escape into the host that called through this interface; it is logged
    // and the call reports failure.
    try {
      return NumberSet(id, value);
    } catch (...) {
      protoError("Exception: SetPropertyValue (is caught but unhandled)");
      return false;
    }
  }
  bool GetPropertyValue(int32_t id, double* value) override {
    try {
      return value && NumberGet(id, value);
    } catch (...) {
      protoError("Exception: GetPropertyValue (is caught but unhandled)");
      return false;
    }
  }
  bool GetPropertyValue(int32_t id, const char** text) override {
    try {
      if (!text) return false;
      const PropertyServiceState& s = propertyService();
      const std::wstring* ident = nullptr;
      if (id == 7 && s.selection[0]) ident = &static_cast<const NavAirport*>(s.selection[0])->ident;
      if (id == 18 && s.selection[1]) ident = &static_cast<const NavStation*>(s.selection[1])->ident;
      if (id == 28 && s.selection[2]) ident = &static_cast<const NavStation*>(s.selection[2])->ident;
      // Success does not promise a text: with nothing selected the call returns true and hands out
      // a null pointer.
      if (id == 7 || id == 18 || id == 28) {
        // Kept by the callback until its next call, so that the gauge can read it.
        text_ = ident ? narrowText(*ident) : std::string();
        *text = ident ? text_.c_str() : nullptr;
        return true;
      }
      if (id == 37) {
        *text = "null";
        return true;
      }
      return false;
    } catch (...) {
      protoError("Exception: GetPropertyValue2 (is caught but unhandled)");
      return false;
    }
  }
  // The object was made with new for the caller, who ends its life here; text handed out earlier
  // goes with it.
  void Release() override { delete this; }

 private:
  std::string text_;
};

class NavAircraftCallback final : public gauge::IAircraftCCallback {
 public:
  gauge::IGaugeCCallback* CreateGaugeCCallback() override { return new NavGaugeCallback(); }
  void Release() override { delete this; }
};

class NavPanelCallback final : public gauge::IPanelCCallback {
 public:
  gauge::IAircraftCCallback* CreateAircraftCCallback(uint32_t) override { return new NavAircraftCallback(); }
  bool ConvertStringToProperty(const char* name, int32_t* id) override {
    if (!name || !id) return false;
    for (int i = 0; i < kPropertyCount; ++i)
      if (strcasecmp(kPropertyTable[i].name, name) == 0) return (*id = i, true);
    return false;
  }
  bool ConvertPropertyToString(int32_t id, const char** name) override {
    if (!name || id < 0 || id >= kPropertyCount) return false;
    *name = kPropertyTable[id].name;
    return true;
  }
  bool GetPropertyUnits(int32_t id, int32_t* units) override {
    if (!units || id < 0 || id >= kPropertyCount) return false;
    *units = kPropertyTable[id].unitsCode;
    return true;
  }
};

NavPanelCallback g_panelCallback;

}  // namespace

PropertyServiceState& propertyService() {
  static PropertyServiceState state;
  return state;
}

void setPropertyServiceDefaults() {
  PropertyServiceState& s = propertyService();
  NearestAirportMinRunwayLengthRequired = 4200;
  // Opens only the item half of the gate in NumberSet; the four distance limits must be positive
  // as well before a search runs.
  s.airportMaxItems = s.vorMaxItems = s.ndbMaxItems = s.intersectionMaxItems = 100;
}

// Only raises the flag; the search waits for the next write that NumberSet accepts.
void markNearestListsOutOfDate() { propertyService().listsOutOfDate = true; }

void clearPropertySelection(int kind) {
  // A selection is a bare pointer, so it has to be cleared before its record goes away. Other
  // kinds are ignored.
  if (kind >= 0 && kind < 4) propertyService().selection[kind] = nullptr;
}

gauge::IPanelCCallback* navPanelCallback() { return &g_panelCallback; }

void registerPropertyService() {
  gauge::PanelServices* p = panel();
  if (!p) return;
  // Only codes still at -1 are looked up, so a repeated registration leaves resolved ones alone.
  if (p->get_units_enum)
    for (PropertyEntry& e : kPropertyTable)
      if (e.unitsCode == -1) e.unitsCode = p->get_units_enum(e.units);
  if (p->panel_register_c_callback)
    p->panel_register_c_callback("VM_TS_NAV", static_cast<gauge::IPanelCCallback*>(&g_panelCallback));
}

void unregisterPropertyService() {
  gauge::PanelServices* p = panel();
  // The name must match the registered one; otherwise the panel would keep a pointer into the
  // library after it is unloaded.
  if (p && p->panel_unregister_c_callback) p->panel_unregister_c_callback("VM_TS_NAV");
}

}  // namespace mapdeck
