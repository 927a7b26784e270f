#pragma once
// The aircraft model of the predictions: a parabolic drag polar on a fixed wing area, a climb-thrust law in
// altitude, a constant thrust-specific fuel consumption (1.4e-05 kg/(N s)); the point-mass integration step
// built on them; and the lookups and interpolations on the profile lists every consumer of the predictions
// uses. Masses in kg, speeds in kt, heights in m unless a name says ft, distances in NM, forces in N.
//
// Profile lists run in order of decreasing `dist` (distance still to fly to the destination).
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/plan/plan_records.h"

class cPerfContext;
class cFlightPlan;

constexpr double kTsfc = 1.4e-05;  // kg/(N s)

double DragCoefficient(const cPerfContext* ctx, double massKg, double tasKt, double h, int dragSteps);
double Drag(const cPerfContext* ctx, double massKg, double tasKt, double h, int dragSteps);
double ClimbThrust(double altitudeFt);
double IdleThrustFactor(double h);  // 0.1 at or below 3000 m, else 0

// Fuel (kg) and time (s) to cruise distNm at a CAS and altitude: out = {fuel, 0, time}.
void CruiseFuel(const cPerfContext* ctx, double out[3], double cas, double altitudeFt, double massKg,
                double windKt, double distNm);

// On the plan's `profile`: from index 1 the first point whose dist is not above x; that point when atOrAfter,
// else the one before it. Null with fewer than 2 points or none.
const cProfilePoint* ProfilePointAt(const cFlightPlan* plan, bool atOrAfter, double x);
int ProfilePointOfKind(const cFlightPlan* plan, int kind);    // -1 when none
double ProfileDistOfKind(int kind, const cFlightPlan* plan);  // -1.0 when none
// On the plan's `refProfile`: the first point whose dist is below x (-1 when none), and the altitude there.
int RefProfileIndexBelow(const cFlightPlan* plan, double x);
int32_t RefProfileAltAt(const cFlightPlan* plan, double x);
// The first real waypoint (from index 1) whose distance to go is below x; -1 when none.
int GetWptIndex_AtDist(const cFlightPlan* plan, double x);

int32_t InterpProfileCas(const cProfilePoint& a, const cProfilePoint& b, double x);  // whole kt
int32_t InterpProfileAlt(const cProfilePoint& a, const cProfilePoint& b, double x);  // to 10 ft
double InterpProfileTime(const cProfilePoint& a, const cProfilePoint& b, double x);  // s
// Fuel on board at x, anchored at b, to 20 kg; a negative result is logged and returned.
int32_t FuelPred(const cProfilePoint& a, const cProfilePoint& b, double x);

// ---- Point-mass integration ----

struct cClimbPerf {
  double rocFt = 0.0;          // ft/s
  double rocHighDragFt = 0.0;  // ft/s with 1.3 times the drag
  double accel = 0.0;          // kt/s
  double accelClimbing = 0.0;  // kt/s while climbing at the given rate
  double unused1 = 0.0;
  double unused2 = 0.0;
  double rocShareFt = 0.0;          // ft/s with the given energy share
  double rocShareHighDragFt = 0.0;  // ft/s
  double accelShare = 0.0;          // kt/s
};

constexpr double kNoConstraintAlt = -1.0;
constexpr double kNoFpa = -100.0;

// One step from cur into next (which the caller zeroed). cstrAltFt -1: none; fpaDeg -100: none.
void PredStep(const cPerfContext* ctx, const cProfilePoint& cur, cProfilePoint* next, double targetCas,
              double targetAltFt, double maxDistNm, double cstrAltFt, double fpaDeg);
// Constant-CAS climb (or idle descent) between two altitudes: out = {fuel kg, distance NM, time s}.
void PredClimbToAlt(const cPerfContext* ctx, double out[3], double cas, double targetAltFt, double startAltFt,
                    double massKg);
void PredClimbPerf(const cPerfContext* ctx, cClimbPerf* out, int dragSteps, double massKg, double cas,
                   double altFt, double thrustN, double climbRateFtS, double share);
// Altitude (ft) at d1 on a path of fpa degrees through (d0, alt0).
double AltAlongPath(double d0, double alt0, double d1, double fpaDeg);
