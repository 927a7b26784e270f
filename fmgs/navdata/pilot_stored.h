#pragma once
// cStoredData: the navigation elements the pilot defines on the MCDU (20 waypoints, 20 navaids, 10 runways)
// and the aircraft identity of the A/C STATUS page. Stored elements take part in identifier searches next to
// the navigation database and are named by negative keys: waypoint slot i is -1 - i, navaid slot i is
// -21 - i, runway slot i is -41 - i. Nothing is saved: the store lives as long as its owner.
//
// The store has no lock of its own; its callers serialise changes (the pages on the MCDU key path, under the
// flight-plan lock where a deletion re-keys plan waypoints).
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/navdata/nav_records.h"

class cNavDatabase;

struct cStoredWaypoint {
  enum Type : int32_t { kFree = -1, kLatLon = 8, kPlaceBrgDist = 9, kPlaceBrgPlaceBrg = 10 };

  char ident[16] = {};
  double latitude = 0.0;
  double longitude = 0.0;
  int32_t type = kFree;  // the F-PLN page stores waypoints with its own types
  char place1[10] = {};
  char place2[10] = {};
  double bearing1 = 0.0;  // degrees magnetic
  double bearing2 = 0.0;
  double distance = 0.0;  // NM
};

struct cStoredNavaid {
  char ident[8] = {};
  double latitude = -1000.0;  // -1000: not set
  double longitude = -1000.0;
  int32_t navaidClass = -1;     // cNavaidClass, -1 not set
  double frequency = -1.0;      // MHz, kHz for NDBs
  int32_t elevation = -1000;    // feet
  int32_t figureOfMerit = -1;   // 0..3
  int32_t declination = -1000;  // station declination, degrees east positive
  int32_t runwayLink = 0;       // key of the stored runway an ILS serves; 0 none
  int32_t category = -1;
  int32_t course = -1000;  // degrees
};

struct cStoredRunway {
  char name[8] = {};          // ICAO code and designator
  double latitude = -1000.0;  // threshold
  double longitude = -1000.0;
  int32_t length = 0;          // feet
  int32_t elevation = -10000;  // feet
  int32_t course = -1;
  int32_t ilsKey = 0;  // key of the runway's ILS: a database line number or a stored-navaid key; 0 none
};

// What the store needs of its owner's eight flight plans. A plan is in use when both its origin and its
// destination are set.
class cStoredDataPlans {
 public:
  // Virtual so that the owner's adapter can clean up after itself.
  virtual ~cStoredDataPlans() = default;
  // True when a plan in use has a waypoint bearing this identifier.
  virtual bool PlanInUseHasWaypoint(const char* ident) const = 0;
  // Every waypoint bearing this identifier in the plans in use gets this key.
  virtual void SetPlanWaypointKeys(const char* ident, int32_t key) = 0;
};

class cStoredData {
 public:
  static constexpr int kWaypointSlots = 20;
  static constexpr int kNavaidSlots = 20;
  static constexpr int kRunwaySlots = 10;

  static constexpr int32_t WaypointKey(int slot) { return -1 - slot; }
  static constexpr int32_t NavaidKey(int slot) { return -21 - slot; }
  static constexpr int32_t RunwayKey(int slot) { return -41 - slot; }

  // plans may be null (no plan uses anything); database serves ILS links to database navaids.
  explicit cStoredData(cStoredDataPlans* plans = nullptr, cNavDatabase* database = nullptr);

  // Reads "Tessaro_EngineType", "Tessaro_AircraftType1" and "Tessaro_AircraftType2".
  void SetAircraftIdentity();

  void SetWaypoint(int slot, const cStoredWaypoint& record);
  void SetNavaid(int slot, const cStoredNavaid& record);
  void SetRunway(int slot, const cStoredRunway& record);
  int FreeWaypointSlot() const;
  int FreeNavaidSlot() const;
  int FreeRunwaySlot() const;
  bool WaypointUnused(int slot) const;
  bool NavaidUnused(int slot) const;
  bool RunwayUnused(int slot) const;
  // Deletes an element no plan uses (a used one stays); false when it stayed or the slot is empty.
  bool DeleteWaypoint(int slot);
  bool DeleteNavaid(int slot);
  bool DeleteRunway(int slot);

  // Appends the stored elements that match (mask 1 waypoints, 2 navaids, 4 runways by name, 8 runways of
  // an airport); true when the list is not empty afterwards.
  bool CollectCandidates(cList<cLookupCandidate>* candidates, cNavDatabase* page, const char* ident,
                         int kindMask);
  bool CollectWaypoints(const char* ident, cList<cLookupCandidate>* candidates);
  bool CollectWaypointsAt(cList<cLookupCandidate>* candidates, const cLookupCandidate& reference, int type);

  // A database key is a line number of the open source, so a swap of the source changes what it names.
  // TakeDatabaseKeys notes what each held key names (before the swap); RebindDatabaseKeys finds each again
  // in the new source by identifier, frequency and position, and clears the ones it cannot find.
  struct DatabaseKeys {
    cNavNavaid ils[kRunwaySlots] = {};
    bool held[kRunwaySlots] = {};
  };
  DatabaseKeys TakeDatabaseKeys() const;
  void RebindDatabaseKeys(const DatabaseKeys& taken);

  cStoredWaypoint waypoints[kWaypointSlots];
  int32_t waypointCount = 0;
  cStoredNavaid navaids[kNavaidSlots];
  int32_t navaidCount = 0;
  cStoredRunway runways[kRunwaySlots];
  int32_t runwayCount = 0;
  char engineType[16] = {};
  char aircraftType[16] = {};
  uint8_t identityValid = 0;

  cStoredDataPlans* plans;
  cNavDatabase* database;
};

// A stored navaid in the common navaid view; the key is 0 (callers put the stored key in).
void ConvertNavaidRecord(cNavNavaid* out, const cStoredNavaid& stored);
// A stored runway in the database runway view; its ILS comes from the linked navaid (database may be null).
void StoredRunwayToView(cNavRunway* out, const cStoredRunway& stored, cNavDatabase* database,
                        const cStoredData* store);
// The navaid a key names: a database line number (> 0) or a stored-navaid key (-21 to -40).
bool FetchNavaidByKey(int32_t key, cNavDatabase* database, const cStoredData* store, cNavNavaid* out);
