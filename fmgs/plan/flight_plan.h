#pragma once
// cFlightPlan: an ordered list of legs (cFPWaypoint) with the origin and destination, the performance and
// initialisation record, the FROM leg, the plan-level transition and the constraint and profile lists.
//
// The hub owns eight plans and the flight-plan lock (cFMGC_Data::fpLock). Every operation here is called with
// that lock held by its caller and takes no lock itself. Edits write "FP change:" lines to "FMGS.log".
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/plan/fp_waypoint.h"
#include "fmgs/plan/path_segment.h"
#include "fmgs/plan/plan_airport.h"
#include "fmgs/plan/plan_records.h"

class cPlanOwner;
class cPerfInitData;
struct cLookupCandidate;
struct cNavProcLeg;
struct cNavWaypoint;
class cNavDatabase;

// The same waypoint in two plans: the same ident at the same place (ids are counters of each plan).
bool IsSameWaypoint(const cFPWaypoint& a, const cFPWaypoint& b);

class cFlightPlan {
 public:
  // An empty plan without waypoints; the hub adds the four default points where it needs them.
  cFlightPlan(cPlanOwner* owner, bool mainPlan);
  ~cFlightPlan();
  cFlightPlan(const cFlightPlan&) = delete;
  cFlightPlan& operator=(const cFlightPlan&) = delete;

  // ---- Model ----
  // Empties the plan (airports, predictions, legs, constraints, profiles; resets the performance record)
  // and adds the four default points.
  void Clear();
  // Origin placeholder, discontinuity, end of plan, end of alternate at indexes 0 to 3.
  void AddDefaultPoints();
  // Deep copy of src (nothing when src is this plan). Main flag, revision mark, cross-track, FROM leg and the
  // profiles stay; the constraint lists are appended to (callers clear the plan first).
  void CopyFrom(const cFlightPlan& src);
  // Deletes every leg; ids restart at 0. A main plan in use logs "FP change: All WPTs cleared.".
  void ClearWpts();

  bool IsComplete() const { return origin->airportSet && destination->airportSet && inUse; }
  bool HasAirports() const { return origin->airportSet && destination->airportSet; }
  int WptCount() const { return wpts.Count(); }
  cFPWaypoint* WptAt(int index) const {
    return index >= 0 && index < wpts.Count() ? wpts.At(index) : nullptr;
  }
  int IndexOfRole(int role, bool last) const;
  // First non-pseudo leg with a leg type and that ident (and leg type, when one is given); -1 for "".
  int IndexOfIdent(const char* ident, int legType) const;
  int IndexOfId(int id) const;
  cFPWaypoint* WptOfId(int id) const;
  int IndexOfDestination() const { return IndexOfRole(kRoleDestination, false); }
  cFPWaypoint* DestinationWpt() const { return WptAt(IndexOfDestination()); }
  cFPWaypoint* FirstApproachWpt() const { return WptAt(IndexOfRole(kRoleApproach, false)); }
  cFPWaypoint* TodWpt() const;
  // The index itself for a real waypoint or an index out of range; from a pseudo waypoint the next ('+') or
  // previous ('-') real one; -1 when none or for another direction.
  int SkipPseudo(int index, char direction) const;
  // The waypoint at *index when it is real; otherwise the (skip+1)-th real one in the direction, its index
  // stored in *index. Null when none.
  cFPWaypoint* RealWptAt(int* index, int skip, char direction) const;
  // The waypoint at *index when it has a leg type; otherwise the next or previous one that has.
  cFPWaypoint* LegWptAt(int* index, char direction) const;
  // Waypoints at 0..index whose leg type is none, FM or VM (the export leaves them out).
  int CountOpenLegs(int index) const;

  // ---- Edits ----
  int NewMarkerWpt(int index, int role);
  // A pseudo waypoint (role 20, no leg type) of pseudo type 2..8 with the texts of its kind; null for another
  // type (the id is used up all the same). With insert it goes before the index (appended when the index is
  // negative or past the end) and the plan owns it; otherwise the caller does.
  cFPWaypoint* NewPseudoWpt(int index, int pseudoType, bool insert);
  int AddAirport(const cNavAirport* airport, int index, int legType, int role);
  int AddWpt(const cLookupCandidate* candidate, const char* procedure, int index, int legType, int role);
  int AddLegWpt(const char* ident, const cLatLon& position, int index, int legType, int role,
                uint8_t sequenced, double course);
  // Inserts an existing record (the plan takes ownership); -1, not taken, when its id is -1.
  int InsertWpt(int index, cFPWaypoint* wpt);
  int InsertDirectTo(const cFPWaypoint& wpt);
  int InsertHoldWpt(cFPWaypoint* wpt, const char* holdName, int index);
  int InsertClimbLeg(int altitudeFt, const cLatLon& position, double course);
  int DeleteWpt(int index, bool force);
  int DeleteRole(int role);
  // The other plan's waypoint at index, when it is this plan's there too, leaves it as its FROM record.
  int DeleteIfSame(int index, cFlightPlan* other);
  void ResetWptFlags();
  bool SetRunway(const cNavRunway* runway, cPlanAirport* airport);
  int CheckRoute();

  // ---- Navigation-database lookups (the owner's database; none without an owner) ----
  // The first waypoint of the ident (query "id='%s'"); null when none. Clears the found flag.
  const cNavWaypoint* LookupWaypoint(const char* ident, cNavWaypoint* out) const;
  // Resets the record and fills it with the database's current airport; clears the found flag.
  bool AssignAirport(cPlanAirport* record) const;
  // Position of the navaid of that ident nearest to the last positioned leg before the index (or to the
  // aircraft); (-1000, -1000) when none.
  void NavaidPosNear(int index, cLatLon* out, const char* ident) const;

  // ---- Procedures (navigation data of the origin's and destination's "Proc\" files) ----
  bool InsertSid(cFlightPlan* source, int sidIndex, int transIndex);
  bool SelectNoSid(cFlightPlan* source);
  bool InsertArrivalProc(cFlightPlan* source, int procIndex, int role, const char* text);
  bool InsertApproachVia(bool reinsert, cFlightPlan* source, int viaIndex);
  bool ClearArrival(cFlightPlan* source);
  int AddProcLeg(const cNavProcLeg& leg, const char* code, int role, int mode, const char* text);
  int IndexForProcLeg(int role, int mode) const;
  // Where a procedure joins the plan: the last waypoint from `last` back to index 1 that has a leg type and
  // the ident; -1 when none. A search that had to start past the plan's end logs pastEndLog (when given)
  // on failing.
  int FindJoin(const char* ident, int last, const char* pastEndLog) const;

  // ---- Members ----
  cPlanOwner* owner;
  uint8_t inUse = 0;  // holds a route being shown or edited (the pages' "has-content flag")
  cPerfInitData* perf;
  uint8_t mainPlan;
  // Prediction flags: `predicted` (the pages' "predictions-complete"), `profileBuilt` (reference profiles
  // built; "predictions-available"), `predictedValid` (the pages' `predictionsValid`), `perfReady`.
  uint8_t predicted = 0;
  uint8_t profileBuilt = 0;
  uint8_t predictedValid = 0;
  uint8_t perfReady = 0;
  cPlanAirport* origin;
  cPlanAirport* destination;
  int32_t approachType = 0;     // 0 none or runway only, 1 ILS, 2 VOR, 3 RNV, 4 NDB, 5 LOC
  double crossTrack = 10000.0;  // NM; 10000: none
  int32_t revMark = -1;  // revision mode: -1 none, 1 direct-to, 2 direct-to arming NAV, 5 secondary shown
  cLegTransition transition;
  cFPWaypoint* fromWpt;
  cList<cCstrEntry> altCstrs;
  cList<cCstrEntry> spdCstrs;
  cList<cCstrEntry> timeCstrs;
  cList<cProfilePoint> profile;
  cList<cProfilePoint> refProfile;
  double distToDest = 0.0;  // NM along the built path (the pages' "total distance")
  cList<cFPWaypoint*> wpts;
  int32_t lastId = -1;
  int32_t toIndex = 0;  // the active (TO) leg
  cLatLon tod = {kUnsetPosition, kUnsetPosition};

 private:
  cFPWaypoint* NewWpt();
  // Inserts before index; appends when the index is beyond the end (and, with negativeAppends, below 0).
  // Returns the index used.
  int Place(cFPWaypoint* wpt, int index, bool negativeAppends);
  // After every FM or VM leg that is not followed by a discontinuity, a discontinuity.
  void InsertDiscontinuitiesAfterManualLegs();
  int FlightPhaseOf() const;
};

// Of all navaids of the ident (only those with the VOR flag at 1 when filter is not -1), the position nearest
// to the point; (-1000, -1000) when none. The first of equally near ones wins.
void NearestNavaidPos(cNavDatabase* database, const char* ident, cLatLon* out, int filter, double latitude,
                      double longitude);

// Predicted time (s) and altitude (ft, to 10 ft) between two waypoints at a distance to go, linear in their
// distances to go; a's value when both are equal.
double InterpTimeAtDist(const cFPWaypoint& a, const cFPWaypoint& b, double distance);
double InterpAltAtDist(const cFPWaypoint& a, const cFPWaypoint& b, double distance);

// Course (whole degrees) of the built path at a distance measured back from the end of the plan; -1 when
// none.
int GetCourse_AtRefDist(const cFlightPlan* plan, double refDistNm);
