/*
 * Turns weight, cost index and wind into speeds through small tables and linear formulas, then
 * applies them to the plan's performance record once per pass. The pass runs in dependency order:
 * fuel feeds gross and takeoff weight, weight feeds VLS and the managed speeds, VLS feeds VAPP,
 * and only then are the active targets copied and published. An input that is not set clears what
 * depends on it, so no value from an earlier pass lingers.
 */
#include "fmgs/predictions/speed_schedule.h"

#include <algorithm>
#include <cmath>

#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/fuel_planning.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/pred_inputs.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

// Straight line over weight: a is knots per kg, b the knots at zero weight.
struct StallLaw {
  double a, b;
};
// Indexed by configuration, 0 to 5. In the first row one more tonne adds 1.3 kt.
constexpr StallLaw kStall[6] = {{0.0013, 69.1},  {0.0011, 56.9},  {0.00102, 54.2},
                                {0.00095, 51.5}, {0.00095, 50.5}, {0.00091, 50.1}};

// Speeds by cost-index band start 0, 20, 40, 60, 80.
constexpr double kClimbCruiseBands[5] = {305, 317, 332, 338, 340};
constexpr double kDescentBands[5] = {267, 277, 298, 332, 340};

// Economy Mach by cost index (rows 0, 20, 40, 60, 100) and weight (columns 55..75 t).
constexpr double kEconCi[5] = {0, 20, 40, 60, 100};
constexpr double kEconWeight[5] = {55, 60, 65, 70, 75};
constexpr double kEconMachTable[5][5] = {{0.73, 0.75, 0.761, 0.77, 0.777},
                                         {0.766, 0.773, 0.778, 0.7805, 0.782},
                                         {0.7815, 0.782, 0.783, 0.784, 0.785},
                                         {0.795, 0.795, 0.7945, 0.793, 0.7915},
                                         {0.8, 0.8, 0.8, 0.8, 0.797}};

double EconRow(int row, double w) {
  const double* r = kEconMachTable[row];
  if (w >= 75.0) return r[4];
  for (int c = 0; c < 4; ++c)
    if (w >= kEconWeight[c] && w <= kEconWeight[c + 1])
      return r[c] + (r[c + 1] - r[c]) * (w - kEconWeight[c]) / (kEconWeight[c + 1] - kEconWeight[c]);
  return r[0];
}

// Marks the value as set but not computed, unlike the green dot fallback in UpdatePerfData, which
// sets both flags.
void SetSpeedSlot(cValueSlot* slot, int32_t value) {
  slot->value = value;
  slot->set = 1;
  slot->computed = 0;
}

void SetMachSlot(cFlaggedValue* slot, double value) {
  slot->value = value;
  slot->set = 1;
  slot->computed = 0;
}

// Without a speed there is nothing to cross over from, so the output is cleared rather than left
// at its last altitude.
void SetCrossover(const cPerfContext* ctx, cValueSlot* out, const cValueSlot& speed,
                  const cFlaggedValue& mach) {
  if (!speed.set) {
    out->Clear();
    return;
  }
  out->value = CrossoverAltitude(ctx, speed.value, mach.value);
  out->set = 1;
  out->computed = 0;
}

}  // namespace

// The 0.5 rounds to the nearest knot before truncation. FULL at 60000 kg: 54.6 + 50.1 + 0.5 =
// 105.2, so 105.
int32_t StallSpeed(int config, int32_t weightKg) {
  if (config < 0 || config > 5) return 0;
  return TruncInt(kStall[config].a * weightKg + kStall[config].b + 0.5);
}

// Works from the already rounded stall speed: 105 * 1.23 + 0.5 = 129.65, so 129. A negative index
// still ends at 0, through StallSpeed.
int32_t Vls(int config, int32_t weightKg) {
  if (config > 5) return 0;
  return TruncInt(StallSpeed(config, weightKg) * 1.23 + 0.5);
}

int32_t ApproachSpeedPred(bool conf3, int32_t weightKg) {
  // VLS + min(15, max(5, head-wind / 3)) with no head-wind.
  return Vls(conf3 ? 4 : 5, weightKg) + 5;
}

int32_t CiBandSpeed(bool climbCruise, double costIndex, double weightKg) {
  const double* table = climbCruise ? kClimbCruiseBands : kDescentBands;
  const double ci = std::clamp(costIndex, 0.0, 80.0);
  // Capped at 3 because band + 1 is read as well: cost index 80 interpolates to the end of the
  // last band instead of running past the table.
  const int band = std::min(3, static_cast<int>(ci / 20.0));
  const double start = band * 20.0;
  double speed = table[band] + (table[band + 1] - table[band]) / 20.0 * (ci - start);
  if (weightKg > 0.0) {
    const double w = std::clamp(weightKg / 1000.0, 55.0, 75.0);
    // Whole knots come off below 73 t and go on above it. Climb at cost index 30 and 65 t: 324.5 -
    // 16 = 308.5, returned as 308; at 75 t the correction adds 4.
    speed -= TruncInt((73.0 - w) / 5.0 * 10.0);
  }
  return TruncInt(speed);
}

double EconMach(double costIndex, double weightKg) {
  const double ci = std::clamp(costIndex, 0.0, 100.0);
  const double w = std::clamp(weightKg / 1000.0, 55.0, 75.0);
  // The last row interval is 40 wide, not 20, so the division below takes its width from kEconCi.
  // Cost index 80 at 75 t lies halfway: 0.7915 + 0.0055 / 2 = 0.79425.
  const int row = ci < 20.0 ? 0 : ci < 40.0 ? 1 : ci < 60.0 ? 2 : 3;
  const double lo = EconRow(row, w);
  const double hi = EconRow(row + 1, w);
  return lo + (hi - lo) * (ci - kEconCi[row]) / (kEconCi[row + 1] - kEconCi[row]);
}

int32_t EconDescentCas(const cPerfContext* ctx, double costIndex, double weightKg, double cruiseAltFt) {
  // The formula works on the 0-999 scale, so a 0-99 entry is scaled up, the reverse of the
  // conversion in UpdatePerfData.
  const double ci = ctx->ciSystem ? costIndex : TruncInt(costIndex / kCiScale);
  const int32_t fl = TruncInt(std::floor(cruiseAltFt / 100.0));
  // The weight factor is 1 at 50 t and 1.17 at 75 t. Index 30, 62.5 t and FL350 give 239.8 * 1.085
  // * 1.04 = 270.6, so 270.
  double v = (ci / 100.0 * 0.3 * 220.0 + 220.0) * ((weightKg - 50000.0) / 25000.0 * 0.17 + 1.0);
  if (fl > 310) v *= (fl - 310) / 100.0 * 0.1 + 1.0;
  return TruncInt(std::clamp(v, 220.0, 340.0));
}

int32_t GreenDotEstimate(double weightKg) { return TruncInt(weightKg / 1000.0 * 2.0 + 90.0 + 0.5); }

void UpdatePerfData(cPerfContext* ctx, cFlightPlan* plan) {
  cPerfInitData* r = plan->perf;
  cFMGC_Data* hub = ctx->Hub();

  // 1-3: fuel on board, gross weight, takeoff weight.
  if (ctx->enginesRunning >= 1 && plan->mainPlan) {
    // Actual fuel replaces the planned block fuel once an engine runs, but only for the main plan.
    r->fob.value = ctx->fuelOnBoardKg;
    r->fob.set = r->fob.computed = 1;
  } else if (r->block.set) {
    r->fob.value = r->block.value;
    r->fob.set = r->fob.computed = 1;
  } else {
    r->fob.Clear();
  }
  if (r->zfw.set && r->fob.set) {
    r->gw.value = r->zfw.value + r->fob.value;
    r->gw.set = r->gw.computed = 1;
  } else {
    r->gw.Clear();
  }
  if (r->zfw.set && r->taxiFuel.set && r->fob.set) {
    // Before the takeoff roll the fuel at the takeoff, with the taxi fuel already burnt not deducted twice.
    const double x = r->flightPhase == 0 ? r->zfw.value + ProfileStartFuel(*r)
                                         : r->fob.value + r->zfw.value - r->taxiFuel.value;
    // Rounded to the nearest 20 kg, halves upward: 64509 becomes 64500, 64510 becomes 64520.
    r->tow.value = TruncInt(std::floor(x / 20.0 + 0.5) * 20.0);
    r->tow.set = r->tow.computed = 1;
  } else {
    r->tow.Clear();
  }

  // 4: VLS of the landing configuration.
  const int config = r->ldgConf ? 4 : 5;
  bool haveVls = true;
  // The landing weight is preferred until phase 5, where the current gross weight takes over.
  if (r->lw.set && r->flightPhase != 5)
    r->vls.value = Vls(config, r->lw.value);
  else if (r->gw.set)
    r->vls.value = Vls(config, r->gw.value);
  else
    haveVls = false;
  if (haveVls) {
    r->vls.set = 1;
    r->vls.computed = 0;
    cNamedVar("MCDU_APP_VLS").SetDouble(r->vls.value);
  } else {
    r->vls.Clear();
  }

  // 5: VAPP while computed; a tail wind counts like a head wind. Without a VLS there is no speed to
  // compute from: the field stays empty and nothing is published.
  if (r->vapp.computed && !r->vls.set) {
    r->vapp = cValueSlot{0, 1, 0};
  } else if (r->vapp.computed) {
    // Stays 0 while the wind or the runway is unknown, which leaves the minimum addition of 5 kt.
    double hw = 0.0;
    if (r->destWindSpd.set && r->destWindDir.set && plan->destination->runwaySet)
      hw = std::fabs(std::cos(AngleDiff180(r->destWindDir.value, plan->destination->runway.course) *
                              0.017453292519943295)) *
           r->destWindSpd.value;
    // A third of the wind component, held between 5 and 15 kt: 36 kt along the runway adds 12, 60
    // kt adds 15.
    r->vapp.value = r->vls.value + TruncInt(std::floor(std::min(15.0, std::max(5.0, hw / 3.0)) + 0.5));
    r->vapp.set = r->vapp.computed = 1;
    cNamedVar("MCDU_APP_VAPP").SetDouble(r->vapp.value);
    cNamedVar("MCDU_APP_HW").SetDouble(hw);
  }

  // 6: managed speeds.
  if (r->gw.set) {
    if (r->costIndex.set && r->crzAlt.value != 0) {
      // The tables need the 0-99 scale: an entry of 500 becomes 49.
      const double ci100 = ctx->ciSystem ? TruncInt(r->costIndex.value * kCiScale) : r->costIndex.value;
      const double mach = EconMach(ci100, r->gw.value);
      SetMachSlot(&r->mngClbMach, mach);
      SetMachSlot(&r->mngCrzMach, mach);
      SetMachSlot(&r->mngDesMach, mach);
      SetSpeedSlot(&r->mngClbSpeed, CiBandSpeed(true, ci100, r->gw.value));
      SetSpeedSlot(&r->mngCrzSpeed, CiBandSpeed(true, ci100, r->gw.value));
      // Weight 0 switches the weight correction off, so this speed follows the cost index alone.
      SetSpeedSlot(&r->mngDesSpeed, CiBandSpeed(false, ci100, 0.0));
      cNamedVar("MCDU_ECON_SPD_DES").SetDouble(r->mngDesSpeed.value);
    } else {
      // Without a cost index or cruise altitude all three phases fall back to one weight-based
      // speed, 190 kt at 50 t, and have no Mach number.
      const int32_t gd = GreenDotEstimate(r->gw.value);
      for (cValueSlot* s : {&r->mngClbSpeed, &r->mngCrzSpeed, &r->mngDesSpeed}) {
        s->value = gd;
        s->set = s->computed = 1;
      }
      r->mngClbMach.Clear();
      r->mngCrzMach.Clear();
      r->mngDesMach.Clear();
    }
  } else {
    r->mngClbSpeed.Clear();
    r->mngCrzSpeed.Clear();
    r->mngDesSpeed.Clear();
    r->mngClbMach.Clear();
    r->mngCrzMach.Clear();
    r->mngDesMach.Clear();
  }

  // 7: active targets (the selected record in selected mode).
  r->clbSpeed = r->clbSpeedMode ? r->preselClbSpeed : r->mngClbSpeed;
  r->crzSpeed = r->crzSpeedMode ? r->preselCrzSpeed : r->mngCrzSpeed;
  r->desSpeed = r->desSpeedMode ? r->selDesSpeed : r->mngDesSpeed;
  // Mach targets follow the managed values in either mode.
  r->clbMach = r->mngClbMach;
  r->crzMach = r->mngCrzMach;
  r->desMach = r->mngDesMach;

  // 8: publication of the phase's speed target.
  double speed = -1.0, mach = -1.0;
  // This phase comes from the context, while the weight and VLS steps read the record's own.
  // Phases without a case keep speed at -1, which blocks publication below.
  switch (ctx->flightPhase) {
    case 0:
    case 1:
    case 2:
      speed = r->clbSpeed.value;
      mach = r->clbMach.value;
      break;
    case 3:
      speed = r->crzSpeed.value;
      mach = r->crzMach.value;
      break;
    case 4:
      speed = r->desSpeed.value;
      mach = r->desMach.value;
      break;
    case 5:
      speed = r->vapp.value;
      // On approach -1 is published as the Mach number along with VAPP.
      mach = -1.0;
      break;
    default:
      break;
  }
  if (ctx->flightPhase <= 5 && speed >= 0.0 && hub && HubSpeedManaged(*hub)) {
    cNamedVar("MCDU_SEL_SPD").SetDouble(speed);
    cNamedVar("MCDU_SEL_Mach").SetDouble(mach);
  }

  // 9: crossover altitudes (members 35 and 49 of the record).
  SetCrossover(ctx, &r->slot35, r->mngClbSpeed, r->mngClbMach);
  // Taken from the managed pair, so a selected speed does not move the crossover altitude.
  SetCrossover(ctx, &r->slot49, r->mngDesSpeed, r->mngDesMach);

  // 10.
  plan->perfReady = r->tow.set && r->crzAlt.value != 0 && r->costIndex.set && plan->IsComplete();
}
