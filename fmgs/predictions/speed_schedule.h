#pragma once
// The aircraft's speed schedules (kt): stall speeds by configuration and weight, VLS and the approach speed,
// the managed climb, cruise and descent speeds and the economy Mach number by cost index and weight, the
// economy descent speed of the reference descent; and the per-pass performance data update that keeps the
// active plan's fuel, weights and managed speeds consistent and decides whether predictions run.
// Weights in kg; cost indexes on the 0-99 scale unless a name says otherwise.
#include <cstdint>

class cPerfContext;
class cFlightPlan;

constexpr double kCiScale = 0.0990990990990991;  // 11/111, 0-999 to 0-99

// Configuration index 0..5 (4 CONF 3, 5 FULL); 0 outside the table.
int32_t StallSpeed(int config, int32_t weightKg);
int32_t Vls(int config, int32_t weightKg);  // 0 for an index above 5
int32_t ApproachSpeedPred(bool conf3, int32_t weightKg);
// Climb and cruise table (climbCruise) or descent table; weight 0: no weight correction.
int32_t CiBandSpeed(bool climbCruise, double costIndex, double weightKg);
double EconMach(double costIndex, double weightKg);
// Cost index as entered (scale per the context's convention), cruise altitude in ft.
int32_t EconDescentCas(const cPerfContext* ctx, double costIndex, double weightKg, double cruiseAltFt);
int32_t GreenDotEstimate(double weightKg);

void UpdatePerfData(cPerfContext* ctx, cFlightPlan* plan);
