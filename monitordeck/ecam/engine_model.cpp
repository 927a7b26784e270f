/*
 * Computes thrust limits, flight idle, modelled thrust and fuel flow once per pass, and publishes
 * them as named variables and in the shared VarBlock. UpdateEngineModel takes one of two branches
 * by engine type: one works in EPR and also models N2 and EGT, the other works in N1. Both follow
 * the same order, because each step uses the results before it: limits and idle, then thrust
 * between those two ends, then ThrustCorrection, then fuel flow. The only state carried between
 * passes is g_model, which holds the lagged fuel flow and EGT.
 */
#include "monitordeck/ecam/engine_model.h"

#include <algorithm>
#include <cmath>

#include "monitordeck/ecam/perf_tables.h"
#include "monitordeck/ecam/shared_state.h"
#include "platform/os/checked_int.h"

namespace monitordeck {
namespace {

struct ModelState {
  double fuelFlow[2] = {0, 0};
  double egt[2] = {0, 0};
};
ModelState g_model;

// The maximum reverse thrust, N1 percent.
constexpr double kReverseN1 = 64.0;

// Keeps NaN and infinity out of results. This matters most for the lags in g_model: each new value
// is built on the last, so one NaN would stay until a reset.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// The limit in force by the lever detents; a lever between the detents with no rule keeps the last value.
void ActiveLimitAndPublish(VarBlock& vb, double lever) {
  // The tests run in order and a later match overwrites an earlier one. With flx 1, a lever at 20
  // first stores CLB and then FLX; with flx 0, a lever at 50 matches nothing and the old limit
  // stays.
  const double flx = GetNamedVar(LV_FADEC_FLXENB);
  if (lever <= 25) vb.ActiveThrustLimit = vb.LimitCLB.load();
  if (lever == 75 && flx == 0) vb.ActiveThrustLimit = vb.LimitMCT.load();
  if (lever <= 75 && flx == 1) vb.ActiveThrustLimit = vb.LimitFLX.load();
  if (lever == 100) vb.ActiveThrustLimit = vb.LimitTOGA.load();
  SetNamedVar(vb.LimitCLB, LV_FADEC_CLB);
  // LV_FADEC_MCT carries either the MCT or the FLX limit, and is written only with the lever
  // exactly at 75.
  if (lever == 75) {
    if (flx == 0) SetNamedVar(vb.LimitMCT, LV_FADEC_MCT);
    if (flx == 1) SetNamedVar(vb.LimitFLX, LV_FADEC_MCT);
  }
  SetNamedVar(vb.LimitTOGA, LV_FADEC_TOGA);
}

void ThrustCorrection(const AircraftData& ad, const double M[2]) {
  ComputedValues& cv = *GetSharedState().computedValues;
  const int comb[2] = {AD_GENERAL_ENG_COMBUSTION_1, AD_GENERAL_ENG_COMBUSTION_2};
  const int rev[2] = {AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_1, AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_2};
  const int jet[2] = {AD_TURB_ENG_JET_THRUST_1, AD_TURB_ENG_JET_THRUST_2};
  double model = 0, diff = 0;
  for (int i = 0; i < 2; ++i) {
    // An engine counts only while it burns and its reverser is below 0.1. The negated comparison
    // also skips a NaN nozzle value.
    if (ad[comb[i]] == 0 || !(ad[rev[i]] < 0.1)) continue;
    model += M[i];
    diff += M[i] - ad[jet[i]] * 14.593903;
  }
  const double m = ad[AD_TOTAL_WEIGHT] * 0.453592 / 9.806;
  // No weight yet (before the first data frame): no acceleration rather than a division by zero.
  cv.ThrustAcceleration = m > 0 ? Finite(model / m) : 0.0;
  // The published value rests on the difference between modelled and simulator thrust, whereas
  // ThrustAcceleration uses the whole modelled thrust. In the air 0 is written, so no ground value
  // lingers.
  const bool ground = ad[AD_SIM_ON_GROUND] != 0;
  SetNamedVar(ground && m > 0 ? Finite(3.28084 * diff / m) : 0.0, LV_ACCELERATION_BODY_Z);
}

}  // namespace

int TemperatureIndex(double alt, double ambient) {
  // Degrees above the standard atmosphere, cut toward zero. At 10000 ft the standard is 15 -
  // 19.812 = -4.812, so 10 degrees ambient gives 14.812 and index 14. Above 36000 ft a constant
  // -56.5 replaces the falling line.
  const double isa = 288.15 - 0.0019812 * alt - 273.15;
  double q = std::trunc(ambient - isa);
  if (alt > 36000) q = std::trunc(ambient + 56.5);
  // An unreadable temperature counts as the lowest index; a huge one stays within an int.
  if (!std::isfinite(q)) q = 10;
  return static_cast<int>(std::clamp(q, 10.0, 1e6));
}

double FuelFlowPolynomial(double n, double m, double r) {
  // The ratio r is also a divisor, so it must not be 0. With n and m at 0 and r at 1 only the
  // first two terms remain: 400.24 pounds per hour.
  return 14.5945 + 385.645 * r - 4161.87 * m * m + 2332.01 * m * m * m + 1060.13 * m / r +
         0.00378505 * n * n * n + 7.58011e-05 * n * n * n * n / r - 7.61775 * n * r + 24.3756 * n / r +
         35.8033 * m * m * n;
}

void ResetEngineModel() { g_model = ModelState(); }

void UpdateEngineModel() {
  SharedState& s = GetSharedState();
  const AircraftData& ad = *s.aircraftData;
  VarBlock& vb = *s.varBlock;
  const ComputedValues& cv = *s.computedValues;
  const double alt = ad[AD_INDICATED_ALTITUDE], mach = ad[AD_AIRSPEED_MACH];
  const double Q = TemperatureIndex(alt, ad[AD_AMBIENT_TEMPERATURE]);
  // Another gauge's value: NaN or beyond the int range counts as 0 (the CFM model, no airframe digit).
  const double ident = GetNamedVar(LV_TS_TypeIdent);
  const int t = os::TruncateToInt(ident);
  // Rounds a tenth of the identifier to the nearest whole number: 31 gives 3.1 + 0.5 = 3.6, so d
  // is 3. It selects the extra idle thrust on the ground.
  const int d = os::TruncateToInt(ident / 10 + 0.5);
  // Another engine type (the aircraft changed) reads its own tables: an IAE model on CFM tables shows
  // nonsense.
  if (t != 0 && PerfTablesType() != 0 && t != PerfTablesType()) LoadPerfTables();
  const bool ground = ad[AD_SIM_ON_GROUND] != 0;
  const double theta = (ad[AD_TOTAL_AIR_TEMPERATURE] + 273.15) / 288.15;
  const double n1[2] = {GetNamedVar(LV_0TURB_ENG_CORRECTED_N1_1), GetNamedVar(LV_0TURB_ENG_CORRECTED_N1_2)};
  const double comb[2] = {ad[AD_GENERAL_ENG_COMBUSTION_1], ad[AD_GENERAL_ENG_COMBUSTION_2]};
  const double lever = std::max(GetNamedVar(LV_Throttle_ani_fix_L), GetNamedVar(LV_Throttle_ani_fix_R));
  const double flaps = GetNamedVar(LV_FLAPS_LVR);
  auto table = [&](unsigned n, double x, double y, double z) { return LookupPerfTable(n, x, y, z, 1, 1, 1); };
  double M[2] = {0, 0};

  if (t % 10 == 1) {
    vb.LimitCLB = table(0, alt, mach, Q);
    // Scales only the part of an EPR above 1, since 1 means no pressure rise: 1.40 becomes 1 +
    // 0.40 * 1.068 = 1.4272.
    const double sc = t == 21 ? 1.068 : 1;
    vb.LimitMCT = (table(1, alt, mach, Q) - 1) * sc + 1;
    const double togaTable = table(2, alt, mach, Q);
    double flxLimit = (togaTable - 1) * sc + 1;
    if (t == 21 || t == 31 || t == 41) {
      // The FLX temperature lowers the limit only above the reference R. For t 31 and Q 10, R is
      // 35, so 55 degrees takes off 20 / 20 * 0.097 = 0.097 EPR. At or below R, FLX equals TOGA.
      const double F = std::min(GetNamedVar(LV_FADEC_FLXTEMP), 72.0);
      const double R = t == 21   ? std::max(Q + 15, 45.0)
                       : t == 31 ? std::max(Q + 15, 35.0)
                                 : std::max(Q + 10, 20.0);
      if (F - R > 0) flxLimit -= (F - R) / 20 * 0.097;
    }
    vb.LimitFLX = flxLimit;
    vb.LimitTOGA = (togaTable - 1) * sc + 1;
    ActiveLimitAndPublish(vb, lever);
    const double idle = table(6, mach, 0, 0);
    SetNamedVar(flaps != 0 && !ground ? idle + 0.017 : idle, LV_CALC_FLT_IDL);
    const double rt = std::sqrt(theta);
    vb.LimitREV = Finite(table(5, mach, kReverseN1 / rt, 0));
    // The startup offsets go to engine 1 alone, so equal inputs need not give equal read-outs.
    SetNamedVar(table(5, mach, (n1[0] + cv.StartupRandom2) / rt, 0), LV_TURB_ENG1_EPR);
    SetNamedVar(table(5, mach, n1[1] / rt, 0), LV_TURB_ENG2_EPR);
    SetNamedVar(table(7, mach, n1[0] / rt, 0) * rt + cv.StartupRandom3 * comb[0], LV_TURB_ENG_CORRECTED_N2_1);
    SetNamedVar(table(7, mach, n1[1] / rt, 0) * rt, LV_TURB_ENG_CORRECTED_N2_2);
    const NamedVarIndex egtVar[2] = {LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_1,
                                     LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_2};
    const double ambient = ad[AD_AMBIENT_TEMPERATURE];
    for (int i = 0; i < 2; ++i) {
      // EGT closes a fixed share of its gap each pass: 1/18 while burning, 1/280 when cooling to
      // ambient. The speed therefore depends on how often the pass runs.
      double divisor = 280, target = ambient;
      if (comb[i] == 1) {
        divisor = 18;
        target = table(4, mach, n1[i] / std::pow(theta, 0.35), 0) + ambient +
                 (i == 0 ? cv.StartupRandom1.load() : 0.0);
      }
      g_model.egt[i] = Finite(g_model.egt[i] + (target - g_model.egt[i]) / divisor);
      SetNamedVar(g_model.egt[i], egtVar[i]);
    }
    const double f = t == 21 ? 1.068 : t == 31 ? 1.05 : t == 41 ? 1.03 : 1;
    // A is the thrust at the TOGA limit and Bt the thrust at idle; M runs linearly between them by
    // EPR. The ground additions below raise only the idle end: for d 4 by 275 with
    // GroundFdeEnabled, otherwise by 1100 + 450 = 1550.
    const double A = table(8, alt, mach, Q) * f;
    double Bt = table(9, alt, mach, Q);
    if (ground) {
      if (cv.GroundFdeEnabled) {
        if (d == 4) Bt += 275;
      } else {
        Bt += 1100;
        if (d == 3) Bt += 200;
        if (d == 4) Bt += 450;
      }
    }
    // Idle and EPR come from the named variables set earlier in this pass, so those steps must
    // stay above.
    const double fi = GetNamedVar(LV_CALC_FLT_IDL), toga = vb.LimitTOGA;
    const double epr[2] = {GetNamedVar(LV_TURB_ENG1_EPR), GetNamedVar(LV_TURB_ENG2_EPR)};
    // Without tables the take-off limit and the idle meet: no thrust rather than 0/0.
    for (int i = 0; i < 2; ++i) M[i] = toga != fi ? Finite(Bt + (A - Bt) * (epr[i] - fi) / (toga - fi)) : 0.0;
    ThrustCorrection(ad, M);
    const NamedVarIndex n2Var[2] = {LV_TURB_ENG_CORRECTED_N2_1, LV_TURB_ENG_CORRECTED_N2_2};
    const NamedVarIndex ffVar[2] = {LV_TURB_ENG_CORRECTED_FF_1, LV_TURB_ENG_CORRECTED_FF_2};
    const double r = ad[AD_SEA_LEVEL_PRESSURE] / ad[AD_AMBIENT_PRESSURE];
    for (int i = 0; i < 2; ++i) {
      if (comb[i] == 0) {
        g_model.fuelFlow[i] = 0;
        SetNamedVar(0, ffVar[i]);
        continue;
      }
      // At 40 % N2 the start-up curve gives 2516.88 - 955.04 - 1224.3 = 337.54. From 55 % the
      // polynomial takes over, converted from pounds to kilograms.
      const double g = GetNamedVar(n2Var[i]);
      // The start-up curve crosses 0 near 25.7 % N2: below it an engine takes no fuel, never gives it back.
      const double target = std::max(
          0.0, g < 55 ? 62.922 * g - 0.5969 * g * g - 1224.3 : 0.453592 * FuelFlowPolynomial(n1[i], mach, r));
      g_model.fuelFlow[i] = Finite(g_model.fuelFlow[i] + (target - g_model.fuelFlow[i]) / 30);
      const double extra = i == 0 && g >= 55 ? cv.StartupRandom4.load() : 0.0;
      // Rounds to the nearest ten: 1234 shows 1230 and 1235 shows 1240. The offset is added in
      // tens, before rounding.
      SetNamedVar(10 * std::floor(g_model.fuelFlow[i] / 10 + extra + 0.5), ffVar[i]);
    }
    return;
  }

  // CFM engines.
  vb.LimitREV = kReverseN1;
  const double t3 = table(3, alt, mach, Q);
  // Written so that a NaN from the table also gives 19. In the air with flaps out K is 0 and idle
  // becomes 19 + 5.5 = 24.5; otherwise only the LV_MEMO_13 term can raise it.
  const double I = t3 > 19 ? t3 : 19;
  const double K = flaps == 0 || ground ? 1 : 0;
  SetNamedVar(I + 1.7 * K * GetNamedVar(LV_MEMO_13) + 5.5 * (1 - K), LV_CALC_FLT_IDL);
  // A product, so b is 0.7 only when both pack variables are 1 and vanishes when either is 0. It
  // comes off the CLB, MCT, FLX and TOGA limits alike.
  const double b = 0.7 * GetNamedVar(LV_PackcontrolL_off) * GetNamedVar(LV_PackcontrolR_off);
  vb.LimitCLB = table(0, alt, mach, Q) - b;
  vb.LimitMCT = table(1, alt, mach, Q) - b;
  const double t2 = table(2, alt, mach, Q);
  const double R = std::max(Q + 15, 25.0);
  // With Q 10 the reference is 25, so 55 degrees is 30 over and lowers FLX by 0.14 * 30 = 4.2 %
  // N1.
  const double over = GetNamedVar(LV_FADEC_FLXTEMP) - R;
  vb.LimitFLX = (over > 0 ? t2 - 0.25 * 0.56 * over : t2) - b;
  vb.LimitTOGA = t2 - b;
  ActiveLimitAndPublish(vb, lever);
  const double T4 = table(4, alt, mach, Q), T5 = table(5, alt, mach, Q), T6 = table(6, alt, mach, Q);
  double T7 = table(7, alt, mach, Q);
  if (ground) {
    if (cv.GroundFdeEnabled) {
      T7 += 150;
      if (d == 4) T7 += 100;
    } else {
      T7 += 1100;
      if (d == 3) T7 += 100;
      if (d == 4) T7 += 300;
    }
  }
  const double idle = GetNamedVar(LV_CALC_FLT_IDL), toga = vb.LimitTOGA;
  // Without tables the take-off limit lies below the idle and the power law has no value: no thrust then.
  const bool span = toga > idle;
  for (int i = 0; i < 2; ++i) M[i] = span ? Finite(PowerInterpolate(n1[i], idle, toga, T7, T6, 1.35)) : 0.0;
  ThrustCorrection(ad, M);
  const NamedVarIndex ffVar[2] = {LV_TURB_ENG_CORRECTED_FF_1, LV_TURB_ENG_CORRECTED_FF_2};
  const int n2Ad[2] = {AD_TURB_ENG_CORRECTED_N2_1, AD_TURB_ENG_CORRECTED_N2_2};
  for (int i = 0; i < 2; ++i) {
    if (comb[i] == 0) {
      g_model.fuelFlow[i] = 0;
      SetNamedVar(0, ffVar[i]);
      continue;
    }
    // Only the start-up range is lagged. From 55 % N2 the flow is published directly and g_model
    // keeps its last value, from which the lag resumes if N2 drops back.
    if (ad[n2Ad[i]] < 55) {
      // An N1 below 0 (the starter's first turn as another gauge reports it) takes no fuel, as on the IAE.
      const double target = std::max(0.0, 275 * n1[i] / 29);
      g_model.fuelFlow[i] = Finite(g_model.fuelFlow[i] + (target - g_model.fuelFlow[i]) / 30);
      SetNamedVar(10 * std::floor(g_model.fuelFlow[i] / 10 + 0.5), ffVar[i]);
    } else {
      const double P = span ? Finite(PowerInterpolate(n1[i], idle, toga, T5, T4, 1.55)) : T5;
      const double c = i == 0 ? 10 * cv.StartupRandom4.load() : 0.0;
      SetNamedVar(10 * std::floor(P / 10 + c + 0.5), ffVar[i]);
    }
  }
}

}  // namespace monitordeck
