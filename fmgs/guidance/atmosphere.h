#pragma once
// The predictions' standard atmosphere with a temperature deviation, and the CAS/TAS/Mach conversions built
// on it. Heights h in metres unless a name says ft; speeds in knots. The deviation and sea-level density come
// from the context, the tropopause (m) from the active plan's performance record (11000 m without one).
//
// The tropopause limit is the tropopause in metres / 0.3048, truncated, compared with h in metres: at flight
// altitudes the linear temperature law always applies and the temperature goes on falling above 11 km.
// Callers that must know whether they are above the tropopause test IsaTemperature(h) < 216.65.
#include <cmath>
#include <cstdint>

class cPerfContext;

constexpr double kTropopauseTemp = 216.65;  // K

// The tropopause limit (see above); 36089 for 11000 m.
int32_t TropopauseLimit(const cPerfContext* ctx);
double IsaTemperature(const cPerfContext* ctx, double h);  // K
double AirDensity(const cPerfContext* ctx, double h);      // kg/m3
double PressureRatio(const cPerfContext* ctx, double h);   // p / 101325
double CasToTas(const cPerfContext* ctx, double cas, double h);
double TasToCas(const cPerfContext* ctx, double tas, double h);
// Share of excess power that goes into climbing at constant CAS below the tropopause.
double EnergyShareFactor(const cPerfContext* ctx, double tas, double h);
// Mach from TAS at an altitude in ft, on its own temperature fit (the inverse of MachToTas).
double TasToMach(double tas, double altitudeFt);
// Crossover altitude (ft) of a CAS (whole kt) and a Mach number; 0 when the two never meet.
int32_t CrossoverAltitude(const cPerfContext* ctx, int32_t cas, double mach);

// The atmosphere at one height, for callers that convert several speeds there (the integration steps).
struct cAtmoPoint {
  double temp;   // K
  double rho;    // kg/m3
  double delta;  // pressure ratio
};
cAtmoPoint AtmosphereAt(const cPerfContext* ctx, double h);
double CasToTasAt(const cAtmoPoint& a, double cas);
double TasToCasAt(const cAtmoPoint& a, double tas);
double EnergyShareAt(const cAtmoPoint& a, double tas);

// Integer results of the predictions: truncation or floor(x + 0.5) of a double, saturated to the int32 range,
// and 0 for NaN, so that no prediction is ever an out-of-range integer. Inline: an integration step calls
// them a dozen times.
inline int32_t TruncInt(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}
inline int32_t RoundInt(double x) { return TruncInt(std::floor(x + 0.5)); }
