#pragma once
// The fuel figures of the INIT B and FUEL PRED pages, made from the predictions after each prediction of the
// active plan: trip fuel and time, landing weight, route reserve, final reserve, the alternate leg (its fuel,
// time and the alternate's arrival), extra fuel and the minimum fuel on board at the destination. A figure the
// pilot entered stands; its partner (a reserve's percentage or time) follows from it.
class cPerfContext;
class cFlightPlan;
class cPerfInitData;

// The fuel on board (kg) the present-position profile starts from. Before the takeoff roll: the FOB less the
// taxi fuel still to burn (all of it while the FOB is the block; once the engines run, the taxi fuel less
// what the tanks have lost below the block, so that fuel burnt taxiing is not counted twice). From the
// takeoff roll on: the FOB.
double ProfileStartFuel(const cPerfInitData& r);

// The fuel flow (kg/s) of a hold at green dot, 1500 ft above an airport of elevation elevationFt, at massKg.
double HoldingFuelFlow(const cPerfContext* ctx, double massKg, double elevationFt);
// The alternate leg of distNm from an airport of elevation fromFt to one of toFt, begun at massKg: a climb at
// 250 kt to a level of 100 ft per NM of the leg (FL100 to FL310, lower when climb and descent would not fit),
// the cruise there and the idle descent. out = {fuel kg, time s}.
void PredAlternate(const cPerfContext* ctx, double out[2], double distNm, double fromFt, double toFt,
                   double massKg);
// The record's fuel figures after a prediction of plan (the active plan), and the arrival at the alternate
// of altn (its alternate plan; null or without airports: no alternate).
void UpdateFuelPlanning(const cPerfContext* ctx, cFlightPlan* plan, cFlightPlan* altn);
