/*
 * Models drag, thrust and fuel flow, and reads values back from finished profiles. PredStep moves
 * a profile point forward by one time step, and PredClimbToAlt repeats it up to a target altitude;
 * CruiseFuel and PredClimbPerf apply the same drag model directly. The lookups rely on profile
 * points being ordered by falling distance to the destination. Altitudes are passed in feet, but
 * the formulas and the parameter h use metres.
 */
#include "fmgs/predictions/perf_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fmgs/core/log.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/plan/flight_plan.h"

namespace {

constexpr double kWingArea = 122.6;            // m2
constexpr double kKtSquaredToMs = 0.26532801;  // 0.5151^2
constexpr double kGravity = 9.80655;
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kMaxStep = 45.0;             // s
// Added to the fuel of idle steps, so that engines with no idle thrust above 3000 m still burn
// fuel: about 7.5 kg in a 45 s step.
constexpr double kIdleFuelAllowance = 0.167;  // kg/s

}  // namespace

namespace {

// Lift is taken as equal to weight, which gives the lift coefficient; drag grows with its square.
// A coefficient of 0.5 with one drag step gives 0.00875 + 0.025 = 0.03375. It takes the density so
// that PredStep can use the atmosphere point it already has.
double DragCoefficientAt(double rho, double massKg, double tasKt, int dragSteps) {
  const double v2 = tasKt * tasKt * kKtSquaredToMs;
  const double cl = massKg * 9.81 / (0.5 * rho * v2 * kWingArea);
  return 0.035 * cl * cl + 0.025 * dragSteps;
}

double DragAt(double rho, double massKg, double tasKt, int dragSteps) {
  const double v2 = tasKt * tasKt * kKtSquaredToMs;
  return DragCoefficientAt(rho, massKg, tasKt, dragSteps) * rho * v2 * kWingArea * 0.5;
}

}  // namespace

double DragCoefficient(const cPerfContext* ctx, double massKg, double tasKt, double h, int dragSteps) {
  return DragCoefficientAt(AirDensity(ctx, h), massKg, tasKt, dragSteps);
}

double Drag(const cPerfContext* ctx, double massKg, double tasKt, double h, int dragSteps) {
  return DragAt(AirDensity(ctx, h), massKg, tasKt, dragSteps);
}

double ClimbThrust(double altitudeFt) {
  // Gives 127500 N at sea level and about 63250 N at 30000 ft.
  return 127500.0 * (1.0 - altitudeFt / 62900.0 - 3e-11 * altitudeFt * altitudeFt);
}

double IdleThrustFactor(double h) { return h <= 3000.0 ? 0.1 : 0.0; }

void CruiseFuel(const cPerfContext* ctx, double out[3], double cas, double altitudeFt, double massKg,
                double windKt, double distNm) {
  const double h = altitudeFt * 0.3048;
  const double tas = CasToTas(ctx, cas, h);
  // A positive wind is a headwind and must stay below the true airspeed, or the time is no longer
  // positive.
  const double time = distNm / (tas - windKt) * 3600.0;
  double fuel = 0.0;
  if (distNm < 25.0) {
    // A short leg is computed in one piece, with the mass held at its starting value.
    fuel = Drag(ctx, massKg, tas, h, 1) * kTsfc * time;
  } else {
    // Whole 5-NM slices at the mass left after each; what lies beyond the last whole slice is not counted.
    const int slices = TruncInt(distNm) / 5;
    double mass = massKg;
    for (int i = 0; i < slices; ++i) {
      const double slice = Drag(ctx, mass, tas, h, 1) * kTsfc * 5.0 / (tas - windKt) * 3600.0;
      fuel += slice;
      mass -= slice;
    }
  }
  out[0] = fuel;
  out[1] = 0.0;
  out[2] = time;
}

const cProfilePoint* ProfilePointAt(const cFlightPlan* plan, bool atOrAfter, double x) {
  const cList<cProfilePoint>& p = plan->profile;
  if (p.Count() < 2) return nullptr;
  // Stops at the first point no farther out than x. With points at 100, 80 and 60 NM, x = 70 gives
  // 60 for atOrAfter and 80 otherwise. Starting at 1 keeps i - 1 valid, and an x below every point
  // gives null.
  for (int i = 1; i < p.Count(); ++i)
    if (!(p.At(i)->dist > x)) return atOrAfter ? p.At(i) : p.At(i - 1);
  return nullptr;
}

int ProfilePointOfKind(const cFlightPlan* plan, int kind) {
  for (int i = 0; i < plan->profile.Count(); ++i)
    if (plan->profile.At(i)->kind == kind) return i;
  return -1;
}

double ProfileDistOfKind(int kind, const cFlightPlan* plan) {
  const int i = ProfilePointOfKind(plan, kind);
  return i < 0 ? -1.0 : plan->profile.At(i)->dist;
}

int RefProfileIndexBelow(const cFlightPlan* plan, double x) {
  const cList<cProfilePoint>& r = plan->refProfile;
  for (int i = 0; i < r.Count(); ++i)
    if (r.At(i)->dist < x) return i;
  return -1;
}

int32_t RefProfileAltAt(const cFlightPlan* plan, double x) {
  const int i = RefProfileIndexBelow(plan, x);
  if (i < 0) return -1;
  const cProfilePoint* p = plan->refProfile.At(i);
  if (i == 0 || plan->refProfile.Count() < 2) return p->alt;
  const cProfilePoint* prev = plan->refProfile.At(i - 1);
  // Linear between the two points around x: from 30000 ft at 100 NM to 24000 ft at 80 NM, x = 90
  // gives 27000. The divisor can't be zero, since prev lies at or beyond x and p below it. An x
  // beyond the first point has already returned that point's altitude.
  return TruncInt(prev->alt - (prev->dist - x) / (prev->dist - p->dist) * (prev->alt - p->alt));
}

int GetWptIndex_AtDist(const cFlightPlan* plan, double x) {
  for (int i = 1; i < plan->WptCount(); ++i) {
    const cFPWaypoint* w = plan->WptAt(i);
    if (!w->IsPseudo() && w->distToGo < x) return i;
  }
  return -1;
}

int32_t InterpProfileCas(const cProfilePoint& a, const cProfilePoint& b, double x) {
  if (b.dist == a.dist) return TruncInt(b.cas);
  return RoundInt(a.cas + (x - a.dist) / (b.dist - a.dist) * (b.cas - a.cas));
}

int32_t InterpProfileAlt(const cProfilePoint& a, const cProfilePoint& b, double x) {
  if (b.dist == a.dist) return a.alt;
  const double v = a.alt + (x - a.dist) / (b.dist - a.dist) * (b.alt - a.alt);
  // Rounded to 10 ft, so 12347 becomes 12350; the shortcut above returns the stored altitude
  // unrounded.
  return RoundInt(v / 10.0) * 10;
}

double InterpProfileTime(const cProfilePoint& a, const cProfilePoint& b, double x) {
  if (b.dist == a.dist) return a.time;
  return a.time + (x - a.dist) / (b.dist - a.dist) * (b.time - a.time);
}

int32_t FuelPred(const cProfilePoint& a, const cProfilePoint& b, double x) {
  const double d = a.dist - b.dist;
  if (d == 0.0) return b.fob;
  // Runs from b back to a: 5000 kg at 100 NM and 4600 kg at 80 NM give 4800 kg at 90. The result
  // is rounded to 20 kg, and a negative one is logged but still returned.
  const double v = b.fob + (x - b.dist) / d * (a.fob - b.fob);
  const int32_t result = RoundInt(v / 20.0) * 20;
  if (result < 0)
    LogLine(g_fmgsLog, "FuelPred error: % .1f, %d, %d,% .1f,% .1f,% .1f.\n", static_cast<double>(result),
            a.fob, b.fob, x - b.dist, d, static_cast<double>(a.fob - b.fob));
  return result;
}

// Finds the vertical speed and acceleration at cur, picks a time step that ends at the first
// target or limit reached, then writes the state after it to next. Rates stay constant over the
// step, which is why its length is capped.
void PredStep(const cPerfContext* ctx, const cProfilePoint& cur, cProfilePoint* next, double targetCas,
              double targetAltFt, double maxDistNm, double cstrAltFt, double fpaDeg) {
  const double h = cur.alt * 0.3048;
  // The limit is looked up once for both heights of the step (the plan's record, three pointers away).
  const int32_t limit = TropopauseLimit(ctx);
  const cAtmoPoint atmo = AtmosphereAt(ctx->isaDeviation, ctx->rhoSeaLevel, limit, h);
  const double tas = CasToTasAt(atmo, cur.cas);
  const double v = tas * 0.514444;
  const double drag = TruncInt(DragAt(atmo.rho, cur.mass, tas, 1));
  const double tmax = TruncInt(ClimbThrust(h / 0.3048));
  const double temp = atmo.temp;

  // Holding the speed (the usual cruise and descent step) needs no second conversion.
  double dv = (targetCas == cur.cas ? tas : CasToTasAt(atmo, targetCas)) - tas;
  // Differences under 0.5 kt here and 3 m below count as reached. Speeds and altitudes are stored
  // as whole numbers, and without these margins the steps would chase the rounding remainders.
  if (std::fabs(dv) < 0.5) dv = 0.0;
  const double dvMs = dv * 0.514444444;
  double dh = targetAltFt * 0.3048 - h;
  if (std::fabs(dh) < 3.0) dh = 0.0;

  // The constant-CAS share: only a step at its speed target or on a prescribed angle uses it.
  const bool prescribed = fpaDeg > -100.0 && fpaDeg < 0.0;
  const double share = (dv != 0.0 && !prescribed) || temp < kTropopauseTemp ? 1.0 : EnergyShareAt(atmo, tas);
  // While speeding up, 0.3 of the excess power goes into the climb and the other 0.7 is left for
  // the acceleration computed below.
  double k;
  if (dv > 0.0)
    k = 0.3;
  else if (dv < 0.0)
    k = 1.7;
  else
    k = share;

  const double weight = cur.mass * kGravity;
  bool idle = false;
  double vz, thrust, a;
  if (prescribed) {
    vz = v * std::tan(fpaDeg / kDegPerRad);
    const double t0 = TruncInt(share * weight * vz / v);
    a = (v * t0 - weight * vz) / (v * cur.mass);
    thrust = t0 + drag;
  } else {
    idle = !(targetAltFt - cur.alt > 0.9144) && !(targetCas - cur.cas > 0.5);
    thrust = idle ? TruncInt(tmax * (h <= 3000.0 ? 0.1 : 0.0)) : tmax;
    const double power = v * (thrust - drag);
    vz = dh != 0.0 ? k * power / weight : 0.0;
    a = (power - vz * weight) / (cur.mass * v);
  }

  // A time that comes out negative (the step accelerates away from its speed target, or sinks while it
  // should climb) does not limit the step: the step flies on for its longest time instead of backward.
  auto ahead = [](double x) { return x > 0.0 ? x : std::numeric_limits<double>::infinity(); };
  const double tv = ahead(dvMs / a);
  const double th = ahead(dh / vz);
  const bool steady = dh == 0.0 && dv == 0.0;
  double t;
  if (dh != 0.0) {
    // With both a height and a speed to reach, the step ends at whichever comes first, so the next
    // one starts with the right power split.
    t = dv != 0.0 ? std::min(th, tv) : th;
    t = std::min(t, kMaxStep);
  } else if (steady) {
    t = kMaxStep;
  } else {
    t = std::min(tv, kMaxStep);
  }
  if (cstrAltFt != kNoConstraintAlt) {
    // The time to the constraint height at the step's vertical speed, whichever way it flies.
    const double tc = std::fabs(h - cstrAltFt * 0.3048) / std::fabs(vz);
    if (!(t < tc)) t = tc;
  }
  // Keeps the step within the distance allowed: 3 NM at 450 kt gives at most 24 s.
  const double td = maxDistNm / cur.gs * 3600.0;
  t = std::min(t, td);

  double fuel;
  // Steady must be tested first, because level flight at the target speed can also meet the idle
  // condition, yet it needs thrust equal to drag.
  if (steady)
    fuel = drag * kTsfc * t;
  else if (idle)
    fuel = t * (thrust * kTsfc + kIdleFuelAllowance);
  else
    fuel = thrust * kTsfc * t;

  if (steady) {
    // Copied instead of recomputed, so a long cruise of many steps doesn't drift through rounding.
    next->alt = cur.alt;
    next->cas = cur.cas;
    next->tas = cur.tas;
  } else {
    next->alt = TruncInt((h + vz * t) / 0.3048 + 0.5);
    next->tas = TruncInt((v + a * t) / 0.514444 + 0.5);
    const cAtmoPoint end = AtmosphereAt(ctx->isaDeviation, ctx->rhoSeaLevel, limit, h + vz * t);
    next->cas = TruncInt(TasToCasAt(end, next->tas) + 0.5);
  }
  // No wind is applied here. The next step measures distance with this ground speed, so a caller
  // that wants wind must change it in between.
  next->gs = next->tas;
  next->fpa = std::atan(vz / v) * kDegPerRad;
  next->dist = cur.dist - cur.gs * t / 3600.0;
  next->mass = cur.mass - fuel;
  next->fpaMode = prescribed ? 1 : 0;
  // Time and fuel on board add up rounded steps, while mass keeps the exact fuel, so the two fuel
  // counts can differ by a few kilograms over a long profile.
  next->stepTime = TruncInt(t + 0.5);
  next->stepFuel = RoundInt(fuel);
  next->thrust = TruncInt(thrust);
  next->drag = TruncInt(drag);
  next->time = cur.time + next->stepTime;
  next->fob = cur.fob - next->stepFuel;
}

// Also flies descents, with a target below the start. It relies on a new cProfilePoint starting
// with zero fuel, distance and time, so that the negated end values are the fuel burnt and the
// miles flown.
void PredClimbToAlt(const cPerfContext* ctx, double out[3], double cas, double targetAltFt, double startAltFt,
                    double massKg) {
  out[0] = out[1] = out[2] = 0.0;
  cProfilePoint cur;
  cur.alt = TruncInt(startAltFt);
  cur.mass = massKg;
  cur.cas = cas;
  // Allows 1999 steps; when the target can't be reached, the outputs stay at zero.
  for (int budget = 1998;; --budget) {
    if (budget < 0) {
      LogLine(g_fmgsLog, "General error #1041.\n");
      return;
    }
    cProfilePoint next;
    PredStep(ctx, cur, &next, cas, targetAltFt, 1000.0, kNoConstraintAlt, kNoFpa);
    cur = next;
    // Tested after a step, so at least one is flown even when start and target are equal.
    if (std::fabs(next.alt - targetAltFt) < 50.0) {
      out[0] = -next.fob;
      out[1] = -next.dist;
      out[2] = next.time;
      return;
    }
  }
}

// Gives climb rates in ft/s and accelerations in kt/s at one instant, without stepping. Each drag
// step adds 10 percent to the drag, and the high-drag figures add another 30 percent on top.
void PredClimbPerf(const cPerfContext* ctx, cClimbPerf* out, int dragSteps, double massKg, double cas,
                   double altFt, double thrustN, double climbRateFtS, double share) {
  const double h = altFt * 0.3048;
  const double tas = CasToTas(ctx, cas, h);
  const double drag = Drag(ctx, massKg, tas, h, 1) * (1.0 + 0.1 * dragSteps);
  const double v = tas * 0.514444444;
  const double drag13 = drag * 1.3;
  const double k = IsaTemperature(ctx, h) < kTropopauseTemp ? 1.0 : EnergyShareFactor(ctx, tas, h);
  const double power = (thrustN - drag) * v;
  const double weight = massKg * kGravity;
  const double power13 = v * (thrustN - drag13);
  out->rocFt = k * power / weight * 3.2808399;
  out->rocHighDragFt = k * power13 / weight * 3.2808399;
  out->accel = power / (massKg * v) * 1.94384449;
  // The power that remains for speeding up once the given climb rate has been paid for.
  out->accelClimbing = (power - weight * climbRateFtS * 0.3048) / (massKg * v) * 1.94384449;
  out->rocShareFt = power / weight * share * 3.2808399;
  out->rocShareHighDragFt = power13 / weight * share * 3.2808399;
  out->accelShare = (power - weight * out->rocShareFt / 3.2808399) / (massKg * v) * 1.94384449;
}

double AltAlongPath(double d0, double alt0, double d1, double fpaDeg) {
  // A path of -3 degrees over d1 - d0 = 10 NM ends about 3184 ft lower; swapping the two distances
  // turns the sign round.
  return alt0 + std::tan(fpaDeg / kDegPerRad) * (d1 - d0) * 6076.11549;
}
