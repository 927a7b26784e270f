#pragma once
// The company-route loader: rebuilds the route of a ".flp" file into the flight plan by driving the pages a
// pilot would use (INIT A's city pair, DEPARTURE, ARRIVAL, AIRWAYS, F-PLN A's TMPY INSERT) and the plan's
// waypoint insertion. It runs on a thread of its own while the root's busy flag keeps the key dispatch and
// the painter off the device, and shows "PLEASE WAIT" meanwhile.
//
// Threads: one load at a time. Each page operation runs as page work (the device's page lock) and every plan
// edit of its own under the flight-plan lock, so the update thread's builds and the keys interleave between
// them. The module stops and joins the loader (CoRteStopLoad) before it deletes what the loader uses.
class cCoRte_Store;
class cFlightPlan;
class cMCDUPage_Arrival;
struct cLatLon;

// Starts the loader thread on the store; false when a load is running or the thread cannot start.
bool CoRteStartLoad(cCoRte_Store* store);
// Asks a running load to stop after its current item, wakes its frame wait and joins the thread; with
// stop false, waits for the load to end by itself.
void CoRteStopLoad(bool stop = true);
bool CoRteLoadRunning();

// The whole load, on the calling thread (the thread body; tests and benchmarks call it directly).
bool CoRteLoad(cCoRte_Store* store);

// The item loaders; true on success, each logs one line with "OK" or "failed".
bool CoRteLoadFromTo(cCoRte_Store* store, const char* arrival, const char* departure);
bool CoRteLoadDepRwy(cCoRte_Store* store, const char* icao, const char* runway);
bool CoRteLoadSid(cCoRte_Store* store, const char* sid);
bool CoRteLoadArrRwy(cCoRte_Store* store, const char* runway, const char* approach);
bool CoRteLoadStar(cCoRte_Store* store, const char* icao, const char* arrivalRunway, const char* star);
bool CoRteLoadSidTrans(cCoRte_Store* store, const char* icao, const char* sid, const char* transition);
bool CoRteLoadApprTrans(cCoRte_Store* store, const char* via);
bool CoRteLoadAirway(cCoRte_Store* store, const char* fromIdent, const char* airway, const char* toIdent);
// coordinates: "lat,lon" or null; lastIdent (40 characters) is filled when empty.
bool CoRteLoadDirectWptCoord(cCoRte_Store* store, const char* ident, const char* coordinates,
                             char* lastIdent);
bool CoRteLoadDirectWpt(cCoRte_Store* store, const char* ident, const char* nextIdent);

// Inserts an en-route waypoint after the plan waypoint at `index` (-1: the last SID, en-route, origin or SID
// transition point): at the position when one is given (an unset one inserts nothing and gives the index),
// else the nearest waypoint or navaid of the ident. The index of the new waypoint, or -1.
int CoRteAddWpt(const char* procedure, cCoRte_Store* store, cFlightPlan* plan, const char* ident, int index,
                const cLatLon* position);
// Pushes F-PLN A and hands it the TMPY INSERT key.
void CoRteShowFplnPage(cCoRte_Store* store);
// The row (0-2) of the ARRIVAL page's lines that shows the name, paging up; -1 when none.
int FindRowOnPage(cMCDUPage_Arrival* page, const char* name);
