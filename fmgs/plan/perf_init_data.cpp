/*
 * Sets the start values of a plan's performance record, clears it in two scopes, and computes
 * default weights and takeoff speeds. One reset drops the route-dependent values, the other the
 * weights, fuel and takeoff data. DefaultZfwData() fills the centre of gravity, trim and zero-fuel
 * weight first, then hands a weight and the origin to berechne(), which picks a table row, adds
 * corrections and clamps the result. Both write only slots that report Defaultable(), so entered
 * values stay.
 */
#include "fmgs/plan/perf_init_data.h"

#include <cmath>

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_defaults.h"
#include "fmgs/plan/plan_airport.h"
#include "fmgs/plan/plan_owner.h"

namespace {

constexpr double kPoundsPerKg = 2.20462262;
constexpr double kHpaPerInHg = 33.863;

void SetSlot(cValueSlot* slot, int32_t value, bool computed) {
  slot->set = 1;
  slot->computed = computed ? 1 : 0;
  slot->value = value;
}

// Base takeoff values from a weight row upwards: V1, VR, V2, FLEX.
struct SpeedRow {
  int fromKg;
  int v1, vr, v2, flex;
};

// Rows run from heavy to light and the first one whose fromKg is not above the weight is used, so
// their order matters. The last bound lies far below a real weight and ends the search in
// berechne().
const SpeedRow kA320Rows[] = {
    {74000, 142, 142, 146, 44}, {71000, 139, 140, 143, 50}, {68000, 137, 138, 140, 52},
    {65000, 135, 136, 138, 54}, {62000, 129, 133, 135, 57}, {59000, 123, 130, 132, 62},
    {56000, 117, 126, 128, 67}, {53000, 111, 122, 124, 72}, {-2147483647, 110, 121, 123, 74},
};
const SpeedRow kA321Rows[] = {
    {87000, 149, 150, 152, 33},       {84000, 148, 149, 151, 38}, {81000, 147, 148, 150, 42},
    {78000, 146, 147, 148, 46},       {75000, 145, 145, 146, 50}, {72000, 143, 143, 144, 53},
    {68000, 139, 139, 140, 56},       {65000, 133, 135, 137, 60}, {62000, 126, 131, 133, 64},
    {-2147483647, 118, 126, 129, 68},
};

// Corrections to V1, VR, V2, FLEX; index 0 of each table is unused.
struct Delta {
  int v1, vr, v2, flex;
};
const Delta kA320Elevation[8] = {
    {}, {}, {0, 0, 0, -1}, {1, 1, 1, -2}, {1, 1, 1, -3}, {2, 2, 2, -5}, {2, 2, 2, -7}, {3, 3, 3, -10}};
const Delta kA321Elevation[8] = {
    {}, {}, {-2, -2, -1, -2}, {-1, -1, -1, -3}, {0, 0, 0, -5}, {0, 0, 0, -7}, {1, 1, 1, -9}, {2, 2, 2, -12}};
// The high set applies from 1022 hPa (classes 1 to 3), the low set below 1007 hPa (classes 7 to 9)
// and also when no QNH is set.
const Delta kA320QnhHigh = {4, 3, 4, 2}, kA321QnhHigh = {1, 1, 1, 2};
const Delta kA320QnhLow = {0, 0, 0, -1}, kA321QnhLow = {-2, -2, -1, -2};
const Delta kA320Flaps1 = {7, 7, 6, 0}, kA321Flaps1 = {1, 1, 3, 0};
const Delta kA320Flaps3 = {0, 0, 1, 0}, kA321Flaps3 = {-4, -2, -1, -2};
const Delta kA320Runway[12] = {
    {},           {-8, -3, -2, -11}, {-3, -2, -2, -7}, {-1, -1, 0, -4}, {0, 0, 0, -2}, {0, 0, 0, 0},
    {1, 0, 0, 1}, {2, 2, 2, 2},      {4, 4, 3, 4},     {6, 6, 5, 5},    {8, 8, 7, 6},  {9, 9, 9, 7}};
const Delta kA321Runway[12] = {
    {},           {-25, -8, -6, -29}, {-15, -5, -3, -18}, {-8, -2, -1, -9}, {-4, -1, 0, -5}, {-2, 0, 0, -2},
    {0, 0, 0, 0}, {2, 2, 2, 1},       {4, 5, 4, 3},       {6, 7, 6, 5},     {8, 10, 9, 6},   {9, 12, 11, 7}};

struct Speeds {
  int v1, vr, v2, flex;
  void Add(const Delta& d) {
    v1 += d.v1;
    vr += d.vr;
    v2 += d.v2;
    flex += d.flex;
  }
};

// Classes fall as the pressure rises. A value below 950 is taken as inches of mercury: 29.92 *
// 33.863 = 1013.2, cut to 1013, is first below 1017 at i = 4 and gives class 5. An empty slot
// yields 9, the lowest-pressure class.
int QnhClass(const cFlaggedValue& qnh) {
  if (!qnh.set) return 9;
  double hpa = qnh.value;
  if (hpa < 950.0) hpa *= kHpaPerInHg;
  const int q = static_cast<int>(hpa);
  const int limits[] = {998, 1002, 1007, 1012, 1017, 1022, 1027, 1032};
  for (int i = 0; i < 8; ++i)
    if (q < limits[i]) return 9 - i;
  return 1;
}

int ElevationClass(int elevationFt) {
  for (int c = 1; c <= 6; ++c)
    if (elevationFt < c * 1000) return c;
  return 7;
}

// Steps of 200 m, with class 1 below 2200 m and class 11 from 4000 m: 8200 ft is 2499 m and gives
// class 3.
int RunwayClass(int lengthFt) {
  const int metres = static_cast<int>(lengthFt * 0.3048);
  for (int c = 1; c <= 10; ++c)
    if (metres < 2000 + c * 200) return c;
  return 11;
}

void StoreSpeed(cValueSlot* slot, int value, const char* entryVar, const char* valueVar) {
  // Each speed is tested alone, so an entered V1 can stand beside computed VR and V2. The named
  // variables are written only together with the slot.
  if (!slot->Defaultable()) return;
  slot->SetComputed(value);
  cNamedVar(entryVar).SetDouble(1.0);
  cNamedVar(valueVar).SetDouble(value);
}

}  // namespace

void InitPerfDefaults(cPerfDefaults* d) {
  *d = cPerfDefaults();
  d->weightLimit1 = 95.0;
  d->weightLimit2 = 75.0;
  d->weightLimit3 = 75.0;
  d->thrRedHeight = d->thrAccHeight = d->engOutAccHeight = 1500;
  d->taxiFuel = 200;
  d->rteRsvPct = 5.0;
  d->fuelEntryMax = 9000;
  d->fuelEntryMin = 0;
  d->finalTimeMin = 30;
  d->fuelCapacity = 18.7;  // 23 860 l of the A320 family's standard tanks at 0.785 kg/l
}

cPerfInitData::cPerfInitData(const cPlanOwner* hub) {
  SetSlot(&tropo, 11000, false);
  // Defaults are the system's values: computed, so that the pages show them apart from the pilot's.
  taxiFuel.set = taxiFuel.computed = 1;
  rteRsvPct.set = rteRsvPct.computed = 1;
  finalTime.set = finalTime.computed = 1;
  if (hub) {
    taxiFuel.value = hub->PerfDefaults().taxiFuel;
    rteRsvPct.value = hub->PerfDefaults().rteRsvPct;
    // The hub holds minutes, the slot seconds: 30 becomes 1800.
    finalTime.value = hub->PerfDefaults().finalTimeMin * 60;
  }
  SetSlot(&cabinRate, 350, true);  // the default: small on PERF CRZ
  SetSlot(&slot69, 0, true);
  SetSlot(&clbSpdLimit, 250, true);
  SetSlot(&clbSpdLimitAlt, 10000, true);
  SetSlot(&desSpdLimitOn, 0, true);
  SetSlot(&desSpdLimit, 250, true);
  SetSlot(&desSpdLimitAlt, 10000, true);
  cNamedVar("MCDU_ApprActivated").SetInt(apprActivated);
}

void cPerfInitData::Reset() {
  flightPhase = 0;
  flightNumber[0] = '\0';
  crzAlt.Clear();
  crzTemp.Clear();
  SetSlot(&tropo, 11000, false);
  clbSpeedMode = 0;
  clbSpeed.Clear();
  clbPredToAlt.Clear();
  crzSpeedMode = 0;
  crzSpeed.Clear();
  crzMach.Clear();
  desSpeedMode = 0;
  desSpeed.Clear();
  desMach.Clear();
  selDesSpeed.Clear();
  SetSlot(&cabinRate, 350, true);  // the default: small on PERF CRZ
  apprActivated = 0;
  cNamedVar("MCDU_ApprActivated").SetInt(0);
  qnh.Clear();
  destTemp.Clear();
  destWindSpd.Clear();
  destWindDir.Clear();
  arrTransAlt.Clear();
  vapp.Clear();
  // Set after Clear(), so that the empty slot counts as computed.
  vapp.computed = 1;
  mda.Clear();
  dh.Clear();
  ldgConf = 0;
  appFlapRetr.Clear();
  appSlatRetr.Clear();
  vls.Clear();
  value68 = 0.0;
  destEfob = 0.0;
  value76 = 0.0;
  estLw.Clear();
  value91.Clear();
  preselCrzMach.Clear();
  crzLevelChanged = 0;
}

void cPerfInitData::ResetAll() {
  costIndex.Clear();
  // The reset figures here are fixed. They equal those of InitPerfDefaults() (200 kg, 5 %, 30 min)
  // but do not follow a hub that holds others.
  SetSlot(&taxiFuel, 200, true);
  zfw.Clear();
  zfwCg.Clear();
  block.Clear();
  tow.Clear();
  v1.Clear();
  v2.Clear();
  vr.Clear();
  for (cValueSlot* s : {&depTransAlt, &accHeight, &engOutAccHeight, &thrRedHeight, &flexTemp, &greenDot,
                        &flapRetr, &slatRetr, &toShift})
    s->Clear();
  flaps.Clear();
  ths.Clear();
  // Reset() puts 350 here, so the order of the two calls decides whether the default is present
  // afterwards.
  cabinRate.Clear();
  for (cValueSlot* s : {&gaEngOutAccHeight, &gaThrRedHeight, &gaAccHeight, &tripWind, &tripTime, &tripFuel,
                        &altnTime, &altnFuel, &rteRsvFuel})
    s->Clear();
  rteRsvPct = cFlaggedValue{1, 1, 5.0};
  SetSlot(&finalTime, 1800, true);
  for (cValueSlot* s : {&finalFuel, &extraFuel, &extraTime, &minDestFob}) s->Clear();
}

void cPerfInitData::DefaultZfwData(const cPlanOwner* hub) {
  if (!hub) return;
  if (zfwCg.Defaultable()) {
    zfwCg = cFlaggedValue{1, 1, 25.0};
    LogLine(g_fmgsLog, "Defaulting ZFWCG: %d pct.\n", 25);
  }
  if (ths.Defaultable()) {
    ths = cFlaggedValue{1, 1, 0.8};
    cNamedVar("MCDU_THS_ENT").SetDouble(1.0);
    cNamedVar("MCDU_THS").SetDouble(0.8);
    LogLine(g_fmgsLog, "Defaulting THS: % .1f UP.\n", 0.8);
  }
  int w = 0;
  if (zfw.Defaultable()) {
    w = gw.set ? gw.value : static_cast<int>(cNamedVar("Tessaro_GrossWeight").Get() / kPoundsPerKg);
    const double z = cNamedVar("TS_ZFW_Calc").Get();
    // Written as !(z > 0.0) so that a NaN is refused along with zero and negative values; the slot
    // then stays as it is.
    if (z > 150.0 || !(z > 0.0)) {
      LogLine(g_fmgsLog, "dZFW error: % .1f tons.\n", z);
    } else {
      SetSlot(&zfw, static_cast<int32_t>(z * 1000.0), true);
      LogLine(g_fmgsLog, "Defaulting ZFW: % .1f kg.\n", z * 1000.0);
    }
  }
  // A set takeoff weight is used directly. Otherwise taxi fuel comes off first: a gross weight of
  // 66200 kg less 200 kg gives 66000 kg.
  const int weight = tow.set ? tow.value : (taxiFuel.set ? w - taxiFuel.value : w);
  if (const cFlightPlan* plan = hub->PlanInUse()) berechne(this, weight, plan->origin);
}

void berechne(cPerfInitData* r, int weightKg, const cPlanAirport* origin) {
  if (!origin) {
    LogLine(g_fmgsLog, "berechne error.\n");
    return;
  }
  if (!origin->airportSet || !origin->runwaySet || !r->flaps.set) return;

  const int qnhClass = QnhClass(r->qnh);
  const int elevationClass = ElevationClass(origin->airport.elevation);
  const int runwayClass = RunwayClass(origin->runway.length);
  const int flapsClass = r->flaps.value;

  // Any type other than 320 uses the A321 tables and limits.
  const bool a320 = static_cast<int>(cNamedVar("Tessaro_AircraftType1").Get()) == 320;
  const int minVr = a320 ? 122 : 120;
  const int maxFlex = a320 ? 67 : 57;

  // Example: an A320 of 66000 kg at 500 ft, 1013 hPa, flaps 1 and 2499 m of runway takes the 65000
  // row (135, 136, 138, 54); flaps add 7, 7, 6, 0 and the runway -1, -1, 0, -4, giving 141, 142,
  // 144 and 50.
  Speeds s{};
  const SpeedRow* rows = a320 ? kA320Rows : kA321Rows;
  for (int i = 0;; ++i) {
    if (weightKg >= rows[i].fromKg) {
      s = {rows[i].v1, rows[i].vr, rows[i].v2, rows[i].flex};
      break;
    }
  }

  if (elevationClass >= 2) s.Add(a320 ? kA320Elevation[elevationClass] : kA321Elevation[elevationClass]);
  if (qnhClass >= 1 && qnhClass <= 3) s.Add(a320 ? kA320QnhHigh : kA321QnhHigh);
  if (qnhClass >= 7 && qnhClass <= 9) s.Add(a320 ? kA320QnhLow : kA321QnhLow);
  if (flapsClass == 1) s.Add(a320 ? kA320Flaps1 : kA321Flaps1);
  if (flapsClass == 3) s.Add(a320 ? kA320Flaps3 : kA321Flaps3);
  s.Add(a320 ? kA320Runway[runwayClass] : kA321Runway[runwayClass]);

  if (s.flex > maxFlex) s.flex = maxFlex;
  // V1 may not exceed VR, and V2 must be above it. VR is raised to 122 or 120 only afterwards, and
  // the floor of 124 keeps V2 above that.
  if (s.v1 > s.vr) s.v1 = s.vr;
  if (s.v2 < s.vr + 1) s.v2 = s.vr + 1;
  if (s.vr < minVr) s.vr = minVr;
  if (s.v2 < 124) s.v2 = 124;

  // A flexible temperature of 42 or less is not stored.
  if (r->flexTemp.Defaultable() && s.flex > 42) {
    r->flexTemp.SetComputed(s.flex);
    cNamedVar("FADEC_FLXTEMP").SetDouble(s.flex);
  }
  StoreSpeed(&r->v1, s.v1, "MCDU_V1_ENT", "MCDU_V1");
  StoreSpeed(&r->vr, s.vr, "MCDU_VR_ENT", "MCDU_VR");
  StoreSpeed(&r->v2, s.v2, "MCDU_V2_ENT", "MCDU_V2");
  LogLine(g_fmgsLog, "Defaulting speeds for %s (V1, VR, V2): %d, %d, %d; FLXTEMP: %d.\n",
          a320 ? "A320" : "A321", s.v1, s.vr, s.v2, s.flex);
}
