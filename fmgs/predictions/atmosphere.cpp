/*
 * Evaluates the atmosphere at a height for a given context and converts speeds with it.
 * Temperature and density depend on the context's deviation and on the limit from TropopauseLimit,
 * and pressure follows from both. The CAS and TAS conversions gather these values in a cAtmoPoint
 * and pass it to the header's inline formulas.
 */
#include "fmgs/predictions/atmosphere.h"

#include <cmath>

#include "fmgs/predictions/perf_context.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

using namespace atmo;

int32_t TropopauseLimit(const cPerfContext* ctx) {
  int32_t tropo = 11000;
  const cFMGC_Data* hub = ctx ? ctx->Hub() : nullptr;
  if (hub && hub->activePlan() && hub->activePlan()->perf) tropo = hub->activePlan()->perf->tropo.value;
  return TruncInt(tropo / 0.3048);
}

double IsaTemperature(const cPerfContext* ctx, double h) {
  if (h < TropopauseLimit(ctx)) return kSeaLevelTemp - kLapseRate * h + ctx->isaDeviation;
  return kTropopauseTemp;
}

double AirDensity(const cPerfContext* ctx, double h) {
  // Both temperatures carry the deviation, so at h = 0 the ratio is 1 and the result is exactly
  // rhoSeaLevel.
  if (std::trunc(h) < TropopauseLimit(ctx))
    return ctx->rhoSeaLevel *
           std::pow(IsaTemperature(ctx, h) / (ctx->isaDeviation + kSeaLevelTemp), kDensityExponent);
  const double r = (37000.0 - h) / (h + 15000.0);
  return kTropopauseDensity * r * r;
}

double PressureRatio(const cPerfContext* ctx, double h) {
  return AirDensity(ctx, h) * kGasConstant * IsaTemperature(ctx, h) / kSeaLevelPressure;
}

cAtmoPoint AtmosphereAt(const cPerfContext* ctx, double h) {
  // IsaTemperature and AirDensity with one look-up of the limit (the plan's record, three pointers away).
  return AtmosphereAt(ctx->isaDeviation, ctx->rhoSeaLevel, TropopauseLimit(ctx), h);
}

double CasToTas(const cPerfContext* ctx, double cas, double h) {
  return CasToTasAt(AtmosphereAt(ctx, h), cas);
}

double TasToCas(const cPerfContext* ctx, double tas, double h) {
  return TasToCasAt(AtmosphereAt(ctx, h), tas);
}

double EnergyShareFactor(const cPerfContext* ctx, double tas, double h) {
  cAtmoPoint a;
  // EnergyShareAt reads only temp, so rho and delta stay unset here.
  a.temp = IsaTemperature(ctx, h);
  return EnergyShareAt(a, tas);
}

double TasToMach(double tas, double altitudeFt) {
  // The root term gives the speed of sound in m/s, and 3.6 / 1.852 turns it into knots: about 661
  // kt at 0 ft.
  return tas / (20.046 * std::sqrt(288.0 - 0.002056 * altitudeFt + 6.418e-9 * altitudeFt * altitudeFt) * 3.6 /
                1.852);
}

int32_t CrossoverAltitude(const cPerfContext* ctx, int32_t cas, double mach) {
  // The CAS is rounded to whole m/s, so 299 and 300 kt both become 154. With Mach 0.78 and no
  // deviation that gives about 29,400 ft.
  const int32_t v = TruncInt(std::floor(cas * 0.514444444 + 0.5));
  const double r = v / 340.29;
  const double a = std::pow(1.0 + 0.2 * r * r, 3.5) - 1.0;
  const double b = std::pow(1.0 + 0.2 * mach * mach, 3.5) - 1.0;
  // A Mach of 0 gives b = 0; the ratio is then no number and there is no crossover.
  if (!(b > 0.0)) return 0;
  return RoundInt(IsaTemperature(ctx, 0.0) * 504.744 * (1.0 - std::pow(a / b, 0.190263102)));
}
