// The plan's lookups in the navigation database. Each holds the database lock across its query and the use
// of the result, so that another thread's query cannot overwrite the reader's record in between.
#include <cstring>

#include "fmgs/navdata/nav_database.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/plan_owner.h"

// Returns `out` itself on success, filled by a copy made while the lock is held. On any failure
// the result is null and *out keeps its old contents.
const cNavWaypoint* cFlightPlan::LookupWaypoint(const char* ident, cNavWaypoint* out) const {
  if (!owner || !ident) return nullptr;
  cNavDatabase& db = owner->NavDb();
  auto lock = db.Lock();
  const bool found = db.QueryWaypoint("id='%s'", ident);
  db.waypointFound = 0;
  cNavDataReader* reader = db.Reader(kReaderWaypoint);
  if (!found || !reader) return nullptr;
  *out = reader->waypoint;
  return out;
}

// Runs no query of its own: it copies whichever airport the reader currently holds, so the caller
// must have loaded the wanted one first.
bool cFlightPlan::AssignAirport(cPlanAirport* record) const {
  if (!owner || !record) return false;
  cNavDatabase& db = owner->NavDb();
  auto lock = db.Lock();
  cNavDataReader* reader = db.Reader(kReaderAirport);
  record->Reset();
  if (!reader) return false;
  record->airport = reader->airport;
  CopyText(record->ident, sizeof record->ident, reader->airport.ident);
  record->airportSet = 1;
  db.airportFound = 0;
  return true;
}

void NearestNavaidPos(cNavDatabase* db, const char* ident, cLatLon* out, int filter, double latitude,
                      double longitude) {
  *out = {-1000.0, -1000.0};
  if (!db || !ident || !ident[0]) return;
  // The procedure inserts reach this with the database lock already held, which works because the
  // mutex is recursive.
  auto lock = db->Lock();
  if (!db->QueryNavaid("id='%s'", ident)) return;
  const cLatLon from = {latitude, longitude};
  double best = 0.0;
  bool any = false;
  for (int i = 0;; ++i) {
    const cNavNavaidEntry* e = db->NavaidResultAt(i);
    if (!e) break;
    if (filter != -1 && e->vorFlag != 1) continue;
    const cLatLon at = {e->latitude, e->longitude};
    const double d = GreatCircleDistance(from, at);
    // The strict comparison keeps the earlier entry when two are equally far.
    if (!any || d < best) {
      best = d;
      *out = at;
      any = true;
    }
  }
}

void cFlightPlan::NavaidPosNear(int index, cLatLon* out, const char* ident) const {
  *out = {-1000.0, -1000.0};
  if (!owner) return;
  cLatLon from = {owner->GetPosLat(), owner->GetPosLon()};
  // Idents repeat around the world, so distance is measured from the closest preceding waypoint
  // with a position: index 5 tries 4 down to 0. If none qualifies, the aircraft position stays the
  // reference.
  for (int i = index - 1; i >= 0; --i) {
    const cFPWaypoint* w = WptAt(i);
    if (w && w->legType != 0 && w->fix.lat >= -200.0) {
      from = w->fix;
      break;
    }
  }
  NearestNavaidPos(&owner->NavDb(), ident, out, -1, from.lat, from.lon);
}
