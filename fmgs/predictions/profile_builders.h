#pragma once
// The vertical profiles of the active plan: the reference approach and descent (`refProfile`, built backward
// from the destination when the plan changes) with the landing-weight estimate, and the present-position
// profile (`profile`, rebuilt forward from the aircraft by every prediction): takeoff, climb, cruise,
// descent. Both lists run in order of decreasing `dist`. All run on the update thread under the flight-plan
// lock.
class cPerfContext;
class cFlightPlan;

void EstimateLandingWeight(cPerfContext* ctx, cFlightPlan* plan);
void PredPrAppr(cPerfContext* ctx, cFlightPlan* plan, double weightKg);
void PredDescentRef(cPerfContext* ctx, cFlightPlan* plan, double weightKg);

void AddTakeoffPoint(cPerfContext* ctx, cFlightPlan* plan);
void PredToc(cPerfContext* ctx, cFlightPlan* plan);
void PredTod(cPerfContext* ctx, cFlightPlan* plan);
void PredDes(cPerfContext* ctx, cFlightPlan* plan);
