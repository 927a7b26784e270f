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

// The conversions below are inline: an integration step is a chain of them, and a step runs millions of times
// in a long plan's predictions.
namespace atmo {
constexpr double kSeaLevelTemp = 288.15;
constexpr double kLapseRate = 0.0065;
constexpr double kGasConstant = 287.04;
constexpr double kSeaLevelPressure = 101325.0;
constexpr double kDensityExponent = 4.255876;
constexpr double kTropopauseDensity = 0.36392;
// The conversions keep 0.5151 m/s per knot, not 0.514444: their results are what the pages show.
constexpr double kKtToMs = 0.5151;
constexpr double kCasLaw = 578974.032;  // 7 R 288.15
constexpr double kTasLaw = 2009.28;     // 7 R
constexpr double kSoundLaw = 401.856;   // 1.4 R
constexpr double kTwoSevenths = 0.2857142857142857;

// x^3.5 without the general power function.
inline double Pow35(double x) { return x * x * x * std::sqrt(x); }
}  // namespace atmo

// The atmosphere with the context's deviation and sea-level density and a tropopause limit already looked up
// (TropopauseLimit), for callers that need it at several heights.
inline cAtmoPoint AtmosphereAt(double isaDeviation, double rhoSeaLevel, int32_t limit, double h) {
  using namespace atmo;
  cAtmoPoint a;
  a.temp = h < limit ? kSeaLevelTemp - kLapseRate * h + isaDeviation : kTropopauseTemp;
  // With a positive limit, trunc(h) < limit is h < limit; a record with a limit of 0 or below keeps the
  // truncation (an h just below the limit counts as at it).
  if (limit > 0 ? h < limit : std::trunc(h) < limit) {
    a.rho = rhoSeaLevel * std::pow(a.temp / (isaDeviation + kSeaLevelTemp), kDensityExponent);
  } else {
    const double r = (37000.0 - h) / (h + 15000.0);
    a.rho = kTropopauseDensity * r * r;
  }
  a.delta = a.rho * kGasConstant * a.temp / kSeaLevelPressure;
  return a;
}

inline double CasToTasAt(const cAtmoPoint& a, double cas) {
  using namespace atmo;
  const double v = cas * kKtToMs;
  const double q = Pow35(v * v / kCasLaw + 1.0) - 1.0;
  return std::sqrt(a.temp * kTasLaw * (std::pow(q / a.delta + 1.0, kTwoSevenths) - 1.0)) / kKtToMs;
}

inline double TasToCasAt(const cAtmoPoint& a, double tas) {
  using namespace atmo;
  const double v = tas * kKtToMs;
  const double q = Pow35(v * v / 7.0 / a.temp / kGasConstant + 1.0) - 1.0;
  return std::sqrt((std::pow(a.delta * q + 1.0, kTwoSevenths) - 1.0) * kCasLaw) / kKtToMs;
}

inline double EnergyShareAt(const cAtmoPoint& a, double tas) {
  using namespace atmo;
  const double m = tas / (std::sqrt(kSoundLaw * a.temp) / kKtToMs);
  const double b = 1.0 + 0.2 * m * m;
  // b^-2.5 (b^3.5 - 1) = b - b^-2.5
  return 1.0 / (1.0 - 0.133 * m * m + b - 1.0 / (b * b * std::sqrt(b)));
}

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
