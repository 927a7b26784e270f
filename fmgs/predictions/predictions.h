#pragma once
// The prediction driver and what it calls on the active plan: the present-position prediction with the
// pseudo waypoints, the constraint lists, the actual values at a sequenced waypoint, the imported
// predictions of the constraint file, and the managed targets. Update thread, flight-plan lock held.
class cPerfContext;
class cFlightPlan;
class cFPWaypoint;
class cFMGC_Data;
struct cProfilePoint;

void PrPredict(cPerfContext* ctx, cFlightPlan* plan);
void BuildCstrLists(cFlightPlan* plan);
bool RecordActualsAtWpt(cFPWaypoint* wpt, cPerfContext* ctx, cFlightPlan* plan);
bool PredJC(cPerfContext* ctx, cFPWaypoint* wpt);
void UpdateManagedTargets(cPerfContext* ctx);

// The constraint file "MCDUFPLNCSTRData.txt": true when new constraint data arrived.
bool PredictFJC(cPerfContext* ctx, cFlightPlan* plan, bool logPsd);
bool ReadPseudoWaypoint(const char* name, cFlightPlan* plan, cPerfContext* ctx, int kind, bool logPsd);

// The T/D pseudo waypoint's position into the plan's saved T/D position (logged); nothing without one.
void SaveTodPosition(cFlightPlan* plan);

// The go-around: the missed approach becomes the active route, ending at the destination with the selected
// final approach inserted again.
void GoAroundRoute(cFlightPlan* plan, cFMGC_Data* hub);

// Sets the hub's prediction hooks (the cycle's update, the data reset, the flight phase).
void InstallPredictionHooks(cFMGC_Data* hub, cPerfContext* ctx);
