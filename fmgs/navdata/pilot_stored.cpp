/*
 * Holds the pilot's stored waypoints, navaids and runways in fixed arrays that stay packed from
 * slot 0 up to their count, and turns them into lookup candidates and database-style views. An
 * element's key follows from its slot, so a deletion that closes the gap must also renew the keys
 * held by plans and by the links between runways and navaids. Runways may also link to database
 * navaids by positive key; those links survive a change of source only when TakeDatabaseKeys runs
 * on the old source and RebindDatabaseKeys on the new one. FetchNavaidByKey resolves both sorts of
 * key for the views and for the rebinding.
 */
#include "fmgs/navdata/pilot_stored.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fmgs/core/bounded.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/navdata/nav_database.h"

namespace {

cLookupCandidate Candidate(int kind, int key, const char* name, double lat, double lon, double value) {
  cLookupCandidate c;
  c.kind = kind;
  c.key = key;
  CopyText(c.name, sizeof c.name, name);
  c.latitude = lat;
  c.longitude = lon;
  c.value = value;
  return c;
}

// A key that named a slot after a deleted one names the slot below it now; the deleted one's key is gone.
int32_t FollowKey(int32_t key, int32_t deleted_key, int32_t last_key) {
  // Keys fall as slots rise, so the slots after the deleted one have smaller keys, down to
  // last_key. With navaid slots 0 to 3 (keys -21 to -24) and slot 1 deleted, -22 becomes 0, -23
  // becomes -22 and -24 becomes -23. Key -21, the value 0 and positive database keys come back
  // unchanged.
  if (key == deleted_key) return 0;
  if (key < deleted_key && key >= last_key) return key + 1;
  return key;
}

}  // namespace

cStoredData::cStoredData(cStoredDataPlans* plans, cNavDatabase* database) : plans(plans), database(database) {
  CopyText(engineType, sizeof engineType, "CFM56-5B3");
  CopyText(aircraftType, sizeof aircraftType, "A320-232");
  identityValid = 0;
  SetAircraftIdentity();
}

// The identity starts as valid and each unusable value clears the flag, while the texts are filled
// in either way. Values 320, 214 and engine 3 give "A320-214" and "CFM56-5B4"; a first type value
// of 0 gives "A0-214" with identityValid 0.
void cStoredData::SetAircraftIdentity() {
  identityValid = 1;
  const cNamedVar engine("Tessaro_EngineType");
  const cNamedVar type1("Tessaro_AircraftType1");
  const cNamedVar type2("Tessaro_AircraftType2");
  const double t1 = type1.Get();
  const double t2 = type2.Get();
  std::snprintf(aircraftType, sizeof aircraftType, "A%d-%d", TruncateToInt(t1), TruncateToInt(t2));
  if (TruncateToInt(t1) < 1 || TruncateToInt(t2) < 1) identityValid = 0;
  static const char* const kEngines[] = {"CFM",          "IAE",       "CFM56-5B4",
                                         "IAE V2527-A5", "CFM56-5B3", "IAE V2533-A5"};
  const int code = TruncateToInt(engine.Get());
  // The engine code counts from 1 and the table from 0; a code outside 1 to 6 must not reach the
  // table.
  if (code >= 1 && code <= 6) {
    CopyText(engineType, sizeof engineType, kEngines[code - 1]);
  } else {
    CopyText(engineType, sizeof engineType, "UNKNOWN");
    identityValid = 0;
  }
}

// Accepts a slot that is filled, or the one just after the last, and silently ignores the rest, so
// the array never gets a hole. With three waypoints stored, slots 0 to 2 are overwritten, slot 3
// appends and slot 4 is ignored.
void cStoredData::SetWaypoint(int slot, const cStoredWaypoint& record) {
  if (slot < 0 || slot >= kWaypointSlots || slot > waypointCount) return;
  waypoints[slot] = record;
  if (slot == waypointCount) ++waypointCount;
}

void cStoredData::SetNavaid(int slot, const cStoredNavaid& record) {
  if (slot < 0 || slot >= kNavaidSlots || slot > navaidCount) return;
  navaids[slot] = record;
  if (slot == navaidCount) ++navaidCount;
}

void cStoredData::SetRunway(int slot, const cStoredRunway& record) {
  if (slot < 0 || slot >= kRunwaySlots || slot > runwayCount) return;
  runways[slot] = record;
  if (slot == runwayCount) ++runwayCount;
}

// Use is decided by ident, not by key, so a plan waypoint that merely bears the same ident keeps
// the element in place. Without a plan interface each valid slot counts as unused; a slot out of
// range does not, so it cannot be taken for a reusable one.
bool cStoredData::WaypointUnused(int slot) const {
  if (slot < 0 || slot >= kWaypointSlots) return false;
  return !plans || !plans->PlanInUseHasWaypoint(waypoints[slot].ident);
}

bool cStoredData::NavaidUnused(int slot) const {
  if (slot < 0 || slot >= kNavaidSlots) return false;
  return !plans || !plans->PlanInUseHasWaypoint(navaids[slot].ident);
}

bool cStoredData::RunwayUnused(int slot) const {
  if (slot < 0 || slot >= kRunwaySlots) return false;
  return !plans || !plans->PlanInUseHasWaypoint(runways[slot].name);
}

// Gives the append slot while there is room, then the first slot whose ident no plan in use bears,
// which the caller would overwrite. The result kWaypointSlots means that there is none, and
// SetWaypoint ignores that value.
int cStoredData::FreeWaypointSlot() const {
  if (waypointCount < kWaypointSlots) return waypointCount;
  for (int i = 0; i < kWaypointSlots; ++i)
    if (WaypointUnused(i)) return i;
  return kWaypointSlots;
}

int cStoredData::FreeNavaidSlot() const {
  if (navaidCount < kNavaidSlots) return navaidCount;
  for (int i = 0; i < kNavaidSlots; ++i)
    if (NavaidUnused(i)) return i;
  return kNavaidSlots;
}

int cStoredData::FreeRunwaySlot() const {
  if (runwayCount < kRunwaySlots) return runwayCount;
  for (int i = 0; i < kRunwaySlots; ++i)
    if (RunwayUnused(i)) return i;
  return kRunwaySlots;
}

// Closes the gap by moving the later waypoints down one slot, which changes their keys. Deleting
// slot 2 of five moves slots 3 and 4 to 2 and 3, so their keys go from -4 and -5 to -3 and -4, and
// plan waypoints with those idents are re-keyed to match.
bool cStoredData::DeleteWaypoint(int slot) {
  if (slot < 0 || slot >= waypointCount || !WaypointUnused(slot)) return false;
  for (int i = slot; i + 1 < waypointCount; ++i) {
    waypoints[i] = waypoints[i + 1];
    if (plans) plans->SetPlanWaypointKeys(waypoints[i].ident, WaypointKey(i));
  }
  // The count drops first, so the index is the old last slot, whose record has been moved down or
  // was the deleted one; it returns to its defaults.
  waypoints[--waypointCount] = cStoredWaypoint();
  return true;
}

bool cStoredData::DeleteNavaid(int slot) {
  // Runway links are corrected before the count changes, because the lowest key in use is worked
  // out from the old count.
  if (slot < 0 || slot >= navaidCount || !NavaidUnused(slot)) return false;
  // Links follow the navaids that move down; links to the deleted one are cleared.
  for (int r = 0; r < runwayCount; ++r)
    runways[r].ilsKey = FollowKey(runways[r].ilsKey, NavaidKey(slot), NavaidKey(navaidCount - 1));
  for (int i = slot; i + 1 < navaidCount; ++i) {
    navaids[i] = navaids[i + 1];
    if (plans) plans->SetPlanWaypointKeys(navaids[i].ident, NavaidKey(i));
  }
  navaids[--navaidCount] = cStoredNavaid();
  return true;
}

bool cStoredData::DeleteRunway(int slot) {
  if (slot < 0 || slot >= runwayCount || !RunwayUnused(slot)) return false;
  // The same correction in the other direction: navaids name the runway they serve by its key.
  for (int n = 0; n < navaidCount; ++n)
    navaids[n].runwayLink = FollowKey(navaids[n].runwayLink, RunwayKey(slot), RunwayKey(runwayCount - 1));
  for (int i = slot; i + 1 < runwayCount; ++i) {
    runways[i] = runways[i + 1];
    if (plans) plans->SetPlanWaypointKeys(runways[i].name, RunwayKey(i));
  }
  runways[--runwayCount] = cStoredRunway();
  return true;
}

// The result tells whether the list holds anything at all, including entries that were there
// before the call. Matching is case-sensitive. The page argument is the database that resolves
// runway ILS links, with the store's own as the fallback.
bool cStoredData::CollectCandidates(cList<cLookupCandidate>* candidates, cNavDatabase* page,
                                    const char* ident, int kindMask) {
  if (!candidates) return false;
  if (!ident) ident = "";
  if (!page) page = database;
  if (kindMask & cNavDatabase::kMaskWaypoints) {
    for (int i = 0; i < waypointCount; ++i)
      if (std::strcmp(waypoints[i].ident, ident) == 0)
        candidates->Add(Candidate(cLookupCandidate::kWaypoint, WaypointKey(i), waypoints[i].ident,
                                  waypoints[i].latitude, waypoints[i].longitude, 0.0));
  }
  if (kindMask & cNavDatabase::kMaskNavaids) {
    for (int i = 0; i < navaidCount; ++i) {
      if (std::strcmp(navaids[i].ident, ident) != 0) continue;
      cNavNavaid view;
      ConvertNavaidRecord(&view, navaids[i]);
      candidates->Add(Candidate(cLookupCandidate::kNavaid, NavaidKey(i), view.ident, navaids[i].latitude,
                                navaids[i].longitude, navaids[i].frequency));
    }
  }
  if (kindMask & (cNavDatabase::kMaskRunways | cNavDatabase::kMaskAirports)) {
    for (int i = 0; i < runwayCount; ++i) {
      const bool by_name =
          (kindMask & cNavDatabase::kMaskRunways) && std::strcmp(runways[i].name, ident) == 0;
      // An airport search compares just the first four characters: "LFPG" finds a stored "LFPG27R"
      // and "LFPG08L". A runway that meets both tests is still added once.
      const bool by_airport = (kindMask & cNavDatabase::kMaskAirports) && std::strlen(ident) >= 4 &&
                              std::strncmp(runways[i].name, ident, 4) == 0;
      if (!by_name && !by_airport) continue;
      cNavRunway view;
      StoredRunwayToView(&view, runways[i], page, this);
      candidates->Add(
          Candidate(cLookupCandidate::kAirport, RunwayKey(i), view.name, view.latitude, view.longitude, 0.0));
    }
  }
  return candidates->Count() > 0;
}

// Unlike CollectCandidates, the result covers only what this call appended. The sign test is
// needed beside the bit mask, since kFree is -1 with all bits set and would pass it. The entries
// carry kind kEmpty and key -1 whatever their slot, so the key does not lead back to the record.
bool cStoredData::CollectWaypoints(const char* ident, cList<cLookupCandidate>* candidates) {
  if (!candidates || !ident) return false;
  bool appended = false;
  for (int i = 0; i < waypointCount; ++i) {
    const cStoredWaypoint& w = waypoints[i];
    // Waypoints of the LAT/LON, PLACE/BRG/DIST and PLACE-BRG/PLACE-BRG kinds (type bits 0, 1 and 3).
    if (w.type < 0 || (w.type & 0xB) == 0 || std::strcmp(w.ident, ident) != 0) continue;
    candidates->Add(Candidate(cLookupCandidate::kEmpty, -1, w.ident, w.latitude, w.longitude, 0.0));
    appended = true;
  }
  return appended;
}

bool cStoredData::CollectWaypointsAt(cList<cLookupCandidate>* candidates, const cLookupCandidate& reference,
                                     int type) {
  if (!candidates) return false;
  bool appended = false;
  for (int i = 0; i < waypointCount; ++i) {
    const cStoredWaypoint& w = waypoints[i];
    if (w.type != type || std::fabs(w.latitude - reference.latitude) > 0.001 ||
        std::fabs(w.longitude - reference.longitude) > 0.001)
      continue;
    candidates->Add(Candidate(cLookupCandidate::kEmpty, -1, w.ident, w.latitude, w.longitude, 0.0));
    appended = true;
  }
  return appended;
}

cStoredData::DatabaseKeys cStoredData::TakeDatabaseKeys() const {
  DatabaseKeys taken;
  for (int r = 0; r < runwayCount && r < kRunwaySlots; ++r) {
    // Zero means no link, and negative keys name the store's own navaids, which a change of
    // database does not touch.
    if (runways[r].ilsKey <= 0) continue;
    taken.held[r] = true;
    // A key the old source no longer answers keeps an empty ident and is cleared on the rebind.
    if (!FetchNavaidByKey(runways[r].ilsKey, database, this, &taken.ils[r])) taken.ils[r] = cNavNavaid{};
  }
  return taken;
}

void cStoredData::RebindDatabaseKeys(const DatabaseKeys& taken) {
  // The same station moved by a data provider stays within this distance.
  constexpr double kSameStationNm = 5.0;
  for (int r = 0; r < runwayCount && r < kRunwaySlots; ++r) {
    if (!taken.held[r]) continue;
    const cNavNavaid& old = taken.ils[r];
    int32_t found = 0;
    if (database && old.ident[0] != '\0') {
      // The lock spans the query and the walk through its results, so no other query can replace
      // them in between.
      auto lock = database->Lock();
      double best = kSameStationNm;
      if (database->QueryNavaid("id='%s'", old.ident)) {
        for (int i = 0; const cNavNavaidEntry* e = database->NavaidResultAt(i); ++i) {
          // The frequency tolerance absorbs float rounding yet keeps neighbouring channels apart:
          // 110.30 and 110.35 differ by ten times the limit.
          if (std::strcmp(e->ident, old.ident) != 0 || std::fabs(e->frequency - old.frequency) > 0.005f)
            continue;
          const double d = GreatCircleDistance(cLatLon{e->latitude, e->longitude},
                                               cLatLon{old.latitude, old.longitude});
          // The limit shrinks to each accepted distance, so the nearest match wins. Matches at 3.2
          // and 0.1 NM end with the second one's key; one at 6 NM is never accepted.
          if (d <= best) {
            best = d;
            found = e->key;
          }
        }
      }
    }
    if (found > 0) {
      if (found != runways[r].ilsKey)
        LogLine(g_fmgsLog, "Stored runway %s: ILS %s is line %d of the new database (was %d).\n",
                runways[r].name, old.ident, found, runways[r].ilsKey);
    } else {
      LogLine(g_fmgsLog, "Stored runway %s: ILS %s is not in the new database, link cleared.\n",
              runways[r].name, old.ident[0] ? old.ident : "(unknown)");
    }
    runways[r].ilsKey = found;
  }
}

void ConvertNavaidRecord(cNavNavaid* out, const cStoredNavaid& stored) {
  *out = cNavNavaid{};
  CopyText(out->ident, sizeof out->ident, stored.ident);
  out->latitude = static_cast<float>(stored.latitude);
  out->longitude = static_cast<float>(stored.longitude);
  out->elevation = stored.elevation;
  out->frequency = static_cast<float>(stored.frequency);
  out->course = stored.course;
  out->furtherInt = stored.category;
  out->declination = stored.declination;
  const int c = stored.navaidClass;
  out->vorFlag = c == kNavaidVor || c == kNavaidVorDme || c == kNavaidVorTac;
  out->dmeFlag = c == kNavaidDme || c == kNavaidVorDme || c == kNavaidVorTac || c == kNavaidIlsDme;
  static const int32_t kRanges[4] = {40, 70, 130, 250};
  // The figure of merit indexes the range table: 2 gives 130, and the unset value -1 gives 0.
  out->range = (stored.figureOfMerit >= 0 && stored.figureOfMerit <= 3) ? kRanges[stored.figureOfMerit] : 0;
  out->runwayLink = stored.runwayLink;
  out->key = 0;
}

bool FetchNavaidByKey(int32_t key, cNavDatabase* database, const cStoredData* store, cNavNavaid* out) {
  if (!out) return false;
  if (key > 0) {
    if (!database) return false;
    auto lock = database->Lock();
    if (!database->QueryNavaid("key_id=%d", key)) return false;
    database->navaidFound = 0;
    *out = database->Reader(kReaderNavaid)->navaid;
    return true;
  }
  // Reverses NavaidKey: key -24 gives slot 3. Key 0 gives -21 and runway key -41 gives 20, both
  // outside the filled slots, so other sorts of key are refused here.
  const int slot = -21 - key;
  if (!store || slot < 0 || slot >= store->navaidCount) return false;
  ConvertNavaidRecord(out, store->navaids[slot]);
  out->key = key;
  return true;
}

void StoredRunwayToView(cNavRunway* out, const cStoredRunway& stored, cNavDatabase* database,
                        const cStoredData* store) {
  *out = cNavRunway{};
  CopyText(out->name, sizeof out->name, stored.name);
  out->latitude = static_cast<float>(stored.latitude);
  out->longitude = static_cast<float>(stored.longitude);
  out->length = stored.length;
  out->elevation = stored.elevation;
  out->course = stored.course;
  out->glideSlope = 0.0f;
  out->keptInt5 = 200;
  // The flag follows the link alone. When the navaid cannot be fetched, for instance a positive
  // key without a database, the flag stays set while frequency and course keep the view's
  // defaults.
  out->ilsFlag = stored.ilsKey != 0;
  cNavNavaid ils;
  if (stored.ilsKey != 0 && FetchNavaidByKey(stored.ilsKey, database, store, &ils)) {
    out->ilsFrequency = ils.frequency;
    out->ilsCourse = ils.course;
  }
}
