#pragma once
// The pilot's own waypoints on the MCDU: WAYPOINT (page 18) looks up a database or stored waypoint, NEW
// WAYPOINT (19) defines one by LAT/LON, PLACE/BRG/DIST or PLACE-BRG/PLACE-BRG and stores it, STORED WAYPOINT
// (20) browses and deletes them. NEW WAYPOINT hands what it stored to F-PLN A or LAT REV when one of them
// lies below it and asked for it, so that their pending insertion or new destination goes on with it.
//
// The store is changed under the flight-plan lock: plans name stored waypoints by key, and a deletion
// renumbers the keys.
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/navdata/pilot_stored.h"
#include "fmgs/pages/page_stored_list.h"

class cMCDUPage_WaypointLookup : public CMCDUPage {
 public:
  explicit cMCDUPage_WaypointLookup(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  // The page draws when it changes (Activate, keys): nothing to redraw here.
  void Draw() override {}
  void AirportKey(int) override {}

  cList<cLookupCandidate> found;  // the candidates of the last lookup
  cLookupCandidate shown;
  bool showing = false;

 private:
  void DrawPage();
};

class cMCDUPage_NewWaypoint : public CMCDUPage {
 public:
  explicit cMCDUPage_NewWaypoint(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  cStoredWaypoint record;  // the waypoint being defined; type kFree while nothing is defined

  // A PLACE/BRG/DIST or PLACE-BRG/PLACE-BRG entry waiting for DUPLICATE NAMES to name its places.
  struct Pending {
    int32_t type = cStoredWaypoint::kFree;
    char place[2][8] = {};
    int32_t bearing[2] = {};
    double distance = 0.0;
    int32_t choice[2] = {-1, -1};
  } pending;

 private:
  // Defines the position from the pending entry once its places are named; false while DUPLICATE NAMES
  // was opened or a place is missing (with its message).
  bool ResolvePending();
  // The definition a page below asked for (argument 1 LAT/LON, 2 PLACE/BRG/DIST, 3 PLACE-BRG/PLACE-BRG).
  void TakeFromBelow(int argument);
  // Stores the record, hands it to the page below that asked for it and returns.
  void Store();
  void DefaultIdent(const char* prefix);
};

class cMCDUPage_StoredWaypoints : public cMCDUPage_StoredList {
 public:
  explicit cMCDUPage_StoredWaypoints(cMCDU_Device* device);

 protected:
  int DrawEntry(const cStoredData& store, int index, int item) override;
};

// A stored waypoint as an identifier candidate, with its slot's key and the entry kind it was defined by.
cLookupCandidate StoredWaypointCandidate(const cStoredWaypoint& w, int slot);
