#pragma once
// Identifier resolution: what the pilot typed as a reference to a navigation element (an identifier, a
// latitude/longitude, a place/bearing/distance, a place-bearing/place-bearing intersection or an
// identifier with an along-track distance), and the elements of the navigation database and the
// pilot-stored data that an identifier names. The candidates go into the device's two candidate lists; when
// a list holds several, the asking page opens DUPLICATE NAMES (page 17) with argument 0 (first list) or 1
// (second) and is activated again with the pilot's choice: 1..count for the n-th candidate of the list as
// DUPLICATE NAMES sorted it, 0 for RETURN.
#include "fmgs/core/list.h"
#include "fmgs/navdata/nav_records.h"

class CMCDUPage;
class cFlightPlan;

// Result codes of ResolveWaypointEntry.
enum McduEntryResult : int {
  kEntryNotInPlan = -1,  // identifier with along-track distance whose identifier is not in the plan in use
  kEntryNothing = 0,
  kEntryLatLon = 9,
  kEntryPlaceBrgDist = 10,
  kEntryPlaceBrgPlaceBrg = 11,
  kEntryAlongTrack = 12,
  kEntryIdentFound = 13,  // mask 15, or a pilot-stored waypoint found by the whole text
};

// Kind masks: 1 waypoints, 2 navaids, 4 runways, 8 airports.
constexpr int kMaskAllKinds = 15;

// Recognises the form of the scratchpad (never changing it), parses its numbers into the page's entry
// fields and collects the candidates. With a mask other than 15 a found identifier answers the mask. Trial
// parses leave no message behind: the asking page shows its own from the result.
int ResolveWaypointEntry(CMCDUPage* page, int kindMask);
// Database candidates, then the pilot-stored ones, into the list (emptied first); true when any.
bool FindIdentCandidates(const char* ident, cList<cLookupCandidate>* list, int kindMask, CMCDUPage* page);
// The navaid a key names: a database line number (> 0) or a pilot-stored navaid key (-21 to -40).
bool GetNavaidByKey(int key, CMCDUPage* page, cNavNavaid* out);
// The runway of the database's last runway query; clears its found flag.
bool TakeRunwayResult(CMCDUPage* page, cNavRunway* out);
// The first waypoint of the database's last waypoint-list query; false when it found none.
bool TakeWaypointResult(CMCDUPage* page, cNavWaypoint* out);
// True when the waypoint at the index bears the identifier and the nearest real waypoint before it does not.
bool CheckIdentSequence(int index, const char* ident, const cFlightPlan* plan);
// Whether an activation of the page at the device's current history entry is the answer of DUPLICATE NAMES
// (a choice 1..count; the caller checks it against the list).
bool IsDuplicateNamesAnswer(const CMCDUPage* page, int argument);
