// The present-position profile: takeoff, climb to the gauge's top of climb, cruise to the gauge's top of
// descent, descent along the reference profile. Each builder starts from the last point of `profile`.
#include <algorithm>
#include <cmath>

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/predictions/profile_builders.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

constexpr double kGravity = 9.80655;
constexpr double kTakeoffRollNm = 0.5;  // the roll still to go from where the takeoff is predicted

// The burn is rounded to the nearest kg before the floor applies, and the result is cut to whole
// kg. 100000 N for 15 s gives 21 kg; 20000 N gives 4 kg, so the floor of 7.5 wins and 7 comes
// back.
int32_t StepFuel(double thrust, double t) {
  // At least 0.5 kg for every second of the step.
  return TruncInt(std::max(std::floor(thrust * kTsfc * t + 0.5), 0.5 * t));
}

}  // namespace

void AddTakeoffPoint(cPerfContext* ctx, cFlightPlan* plan) {
  const cPerfInitData* r = plan->perf;
  if (r->flightPhase > 1 || plan->profile.Count() == 0) return;
  const cProfilePoint l = *plan->profile.Last();
  // On the runway: the rest of the roll to the liftoff at V2. The climb from there is predicted as the climb
  // from any point once airborne, so that the prediction carries on across the liftoff.
  if (l.alt != plan->origin->airport.elevation) return;
  const double v = r->v2.set ? r->v2.value : 100;
  const int32_t u = TruncInt(CasToTas(ctx, v, l.alt * 0.3048));
  cProfilePoint p;
  p.dist = std::max(0.0, l.dist - kTakeoffRollNm);
  p.alt = l.alt;
  p.cas = v;
  p.tas = p.gs = u;
  p.stepTime = u > 0 ? TruncInt(kTakeoffRollNm / ((u + l.tas) * 0.5) * 3600.0) : 0;
  p.time = l.time + p.stepTime;
  p.stepFuel = StepFuel(ClimbThrust(l.alt), p.stepTime);
  p.fob = l.fob - p.stepFuel;
  p.mass = l.mass - p.stepFuel;
  p.kind = 1;
  p.segment = 1;
  plan->profile.Add(p);
}

// Integrates the climb in steps of at most 15 s, each cut short where a target height, speed or
// constraint is reached. From phase 3 on it adds nothing and PredTod continues from the present
// position.
void PredToc(cPerfContext* ctx, cFlightPlan* plan) {
  cPerfInitData* r = plan->perf;
  if (r->flightPhase >= 3) return;
  // The climb aims 400 ft below the cruise altitude (35000 gives 34600), and altitude constraints
  // at or above this height are ignored.
  const int32_t f = TruncInt(r->crzAlt.value - 400);
  const double toc = plan->distToDest - cNamedVar("TS_AP_DIST2TOC").Get();
  if (!(toc > 0.0) || !(toc < plan->distToDest)) {
    LogLine(g_fmgsLog, "TOC from XML failed: % .2f, % .2f.\n", toc, plan->distToDest);
    return;
  }
  const double w = r->tripWind.value;
  int32_t tocMark = -1, spdLimMark = -1;
  for (int step = 0; step < 2500; ++step) {
    if (plan->profile.Count() == 0) {
      LogLine(g_fmgsLog, "From perf error.\n");
      return;
    }
    const cProfilePoint l = *plan->profile.Last();
    const double hm = l.alt * 0.3048;
    double hTarget = f, cDist = 0.0;
    // Estimated distance to go where f is reached, at 3.3 NM per 1000 ft. From 4600 ft at 400 NM
    // to 34600 ft takes 99 NM, so s is 301, and constraints nearer the destination than that do
    // not bind yet unless already marked as climb ones.
    const double s = l.dist - (f - l.alt) * 0.003 * 1.1;
    // BuildCstrLists fills the lists from the destination backwards, so reading from the end meets
    // the next constraint ahead first. One up to 250 ft below the present altitude still counts,
    // which keeps the level-off held until its waypoint is passed.
    for (int i = plan->altCstrs.Count() - 1; i >= 0; --i) {
      cCstrEntry* e = plan->altCstrs.At(i);
      if (e->distance < l.dist && (e->type == 1 || e->type == 3) && e->value - l.alt > -250 &&
          (s < e->distance || e->climbDescent == 2) && e->value < f) {
        hTarget = e->value;
        cDist = e->distance;
        // The mark keeps this constraint chosen in later steps, even if a climb steeper than the
        // estimate moves s past its waypoint.
        e->climbDescent = 2;
        break;
      }
    }
    double v = r->clbSpeed.set ? r->clbSpeed.value : TruncInt(MachToTas(r->clbMach.value, l.alt));
    bool limitStep = false;
    if (r->clbSpdLimit.set && l.alt < r->clbSpdLimitAlt.value) {
      v = std::min<double>(v, r->clbSpdLimit.value);
      limitStep = true;
    }
    // There is no break here: each lower speed replaces v, so the lowest one wins, while the step
    // must end at the nearest waypoint involved, the one with the largest distance to go.
    for (int i = plan->spdCstrs.Count() - 1; i >= 0; --i) {
      const cCstrEntry* e = plan->spdCstrs.At(i);
      if (e->distance < l.dist && (s < e->distance || e->climbDescent == 2) && e->value <= v) {
        v = e->value;
        cDist = std::max(cDist, e->distance);
      }
    }
    const double u = std::floor(CasToTas(ctx, l.cas, hm) + 0.5);
    const double ut = std::floor(CasToTas(ctx, v, hm) + 0.5);
    const double drag = TruncInt(Drag(ctx, l.mass, u, hm, 1));
    const bool climbing = hTarget - std::floor(l.alt + 0.5) > 5;
    const bool accelerating = v - std::floor(l.cas + 0.5) > 0.5;
    const double thrust = climbing || accelerating ? TruncInt(ClimbThrust(l.alt)) : drag;
    double k;
    // k is the share of the excess power that goes into height; the rest goes into speed. With
    // 70000 N of excess thrust on 70000 kg at 100 m/s, k = 0.3 gives a climb of about 3.1 m/s and
    // an acceleration of 0.7 m/s2.
    if (climbing && accelerating)
      k = 0.3;
    else if (IsaTemperature(ctx, hm) < kTropopauseTemp)
      k = 1.0;
    else
      k = EnergyShareFactor(ctx, u, hm);
    const double vms = u * 0.514444444;
    const double vz = climbing ? k * (thrust - drag) * vms / (l.mass * kGravity) : 0.0;
    const double g = vz * 3.2808399;
    const double accel = ((thrust - drag) * vms - l.mass * kGravity * vz) / (l.mass * vms);
    const double ha = accel * 1.94384449;
    double t = 15.0;
    if (climbing) t = std::min(t, (hTarget - l.alt) / g);
    if (accelerating) t = std::min(t, (ut - u) / ha);
    // Time to the nearest constraint, or to the destination when cDist is 0. The wind is
    // subtracted from the airspeed, so a positive value is a headwind.
    const double j = (l.dist - cDist) / ((u - w) / 3600.0);
    if (j > 0.0)
      t = std::min(t, j);
    else
      LogLine(g_fmgsLog, "ClipValue error: %d,% .2f,% .2f,% .2f.\n", TruncInt(u), l.dist, cDist, j);
    // Ending the step on the limit altitude is what lets the equality test on p.alt below find the
    // point to mark as kind 2.
    if (limitStep && g > 0.0) t = std::min(t, (r->clbSpdLimitAlt.value - l.alt) / g);

    cProfilePoint p;
    p.stepTime = RoundInt(t);
    p.time = l.time + p.stepTime;
    const int32_t fuel = StepFuel(thrust, t);
    p.stepFuel = fuel;
    p.fob = l.fob - fuel;
    p.mass = l.mass - fuel;
    p.alt = l.alt + RoundInt(t * g);
    p.tas = TruncInt(u + t * ha);
    p.cas = TasToCas(ctx, p.tas, p.alt * 0.3048);
    p.gs = TruncInt(p.tas - w);
    p.dist = l.dist - ((p.tas + l.tas) * 0.5 - w) * t / 3600.0;
    p.thrust = TruncInt(thrust);
    p.drag = TruncInt(drag);
    p.segment = 2;
    // A step that makes no progress or ends above f is dropped and stops the climb with no
    // top-of-climb point, as when the aircraft starts above f.
    if (!(t > 0.0) || p.dist > l.dist || !(p.cas > 0.0) || p.alt > f) break;
    if (limitStep && p.alt == r->clbSpdLimitAlt.value) {
      p.kind = 2;
      spdLimMark = TruncInt(p.dist);
    }
    if (!(toc < p.dist)) {
      p.dist = toc;
      p.kind = 3;
      p.alt = f;
      tocMark = TruncInt(p.dist);
      plan->profile.Add(p);
      break;
    }
    plan->profile.Add(p);
  }
  cPerfContext::cMemory& m = ctx->memory;
  if (std::abs(tocMark - m.tocDist) >= 2 || std::abs(spdLimMark - m.spdLimDist) >= 2) {
    m.tocDist = tocMark;
    m.spdLimDist = spdLimMark;
    ctx->changed = 1;
  }
}

// Steps of up to 60 s from the last point to the gauge's top of descent, in phases up to 3. The
// reference profile must already be built, since its first point can shorten a step.
void PredTod(cPerfContext* ctx, cFlightPlan* plan) {
  cPerfInitData* r = plan->perf;
  if (r->flightPhase > 3) return;
  if (plan->refProfile.Count() == 0) {
    LogLine(g_fmgsLog, "Pred: no profile error.\n");
    return;
  }
  const cProfilePoint ref = *plan->refProfile.At(0);
  const double tod = cNamedVar("MCDU_TOD2DEST_DIST").Get();
  ctx->todDist = plan->distToDest - tod;
  if (ctx->todDist < 0.0 || !(tod > 0.0)) {
    LogLine(g_fmgsLog, "TOD from XML failed: % .1f, % .1f, % .1f.\n", plan->distToDest - tod, tod,
            plan->distToDest);
    return;
  }
  const double w = r->tripWind.value;
  int32_t todMark = -1;
  const int budget = TruncInt(plan->distToDest) * 4 + 1;
  for (int step = 0; step < budget; ++step) {
    if (plan->profile.Count() == 0) {
      LogLine(g_fmgsLog, "From perf error 2.\n");
      return;
    }
    const cProfilePoint l = *plan->profile.Last();
    const double u = CasToTas(ctx, l.cas, l.alt * 0.3048);
    double t = 60.0;
    const double toRef = (l.dist - ref.dist) / ((u - w) / 3600.0);
    if (toRef > 0.0 && toRef <= 60.0) t = toRef;
    cProfilePoint p;
    p.cas = r->crzSpeed.set ? r->crzSpeed.value : MachToTas(r->crzMach.value, r->crzAlt.value);
    // The climb ended 400 ft lower; the first cruise point takes up the difference, its fuel
    // computed for level flight only.
    p.alt = r->crzAlt.value;
    p.tas = RoundInt(u);
    p.gs = TruncInt(p.tas - w);
    p.stepTime = RoundInt(t);
    p.time = l.time + p.stepTime;
    p.thrust = p.drag = TruncInt(Drag(ctx, l.mass, u, l.alt * 0.3048, 1));
    const int32_t fuel = StepFuel(p.drag, t);
    p.stepFuel = fuel;
    p.fob = l.fob - fuel;
    p.mass = l.mass - fuel;
    p.segment = 3;
    p.dist = l.dist - ((p.tas + l.tas) * 0.5 - w) * t / 3600.0;
    if (!(p.dist > tod)) {
      p.dist = tod;
      p.kind = 4;
      plan->profile.Add(p);
      ctx->todFromGauge = 1;
      todMark = TruncInt(tod);
      break;
    }
    plan->profile.Add(p);
  }
  if (todMark != ctx->memory.todDistMark) {
    ctx->memory.todDistMark = todMark;
    ctx->changed = 1;
  }
}

// Follows refProfile from the last point of `profile`, correcting the height when more than 250 ft
// off it, and ends at the destination or when no reference point is left.
void PredDes(cPerfContext* ctx, cFlightPlan* plan) {
  const cPerfInitData* r = plan->perf;
  if (r->flightPhase > 5) return;
  const int32_t elev = plan->destination->airport.elevation;
  const double w = r->tripWind.value;
  for (int step = 0; step < 2501; ++step) {
    if (plan->profile.Count() == 0) {
      LogLine(g_fmgsLog, "From perf error 3.\n");
      return;
    }
    const cProfilePoint l = *plan->profile.Last();
    const int i = RefProfileIndexBelow(plan, l.dist);
    if (i < 0) return;
    const cProfilePoint q = *plan->refProfile.At(i);
    const int32_t ref = RefProfileAltAt(plan, l.dist);
    const double h = l.alt;
    const double hm = h * 0.3048;
    const double u = TruncInt(CasToTas(ctx, l.cas, hm));
    const double drag = TruncInt(Drag(ctx, l.mass, u, hm, 1));
    const double k = IsaTemperature(ctx, hm) < kTropopauseTemp ? 1.0 : EnergyShareFactor(ctx, u, hm);
    double thrust, dx, c, g, t, rateFtS;
    // Too high: idle thrust and 1.3 times the drag steepen the descent, 10 kt above the reference
    // speed. The time limit keeps a step from passing the next reference point.
    if (h - ref > 250) {
      thrust = TruncInt(ClimbThrust(h) * IdleThrustFactor(hm));
      dx = TruncInt(drag * 1.3);
      c = TruncInt(q.cas + 10);
      const double vz = k * (thrust - dx) * u * 0.5144 / (l.mass * kGravity);
      rateFtS = vz * 3.2808399;
      g = ((CasToTas(ctx, c, hm) + u) * 0.5 - w) / 3600.0;
      t = std::min(15.0, (l.dist - q.dist) / g);
    } else if (ref - h > 250) {
      double floorAlt = elev + 5000;
      if (r->desSpdLimitAlt.set && r->desSpdLimitAlt.value > floorAlt) floorAlt = r->desSpdLimitAlt.value;
      c = TruncInt(q.cas - 10);
      // Too low: the descent is flattened to 500 ft/min below floorAlt and 1000 ft/min from there
      // up, until the reference comes down to meet it.
      const double vz = h < floorAlt ? -2.54 : -5.08;
      thrust = drag + TruncInt(l.mass * kGravity * vz * k / (u * 0.51444));
      dx = drag;
      rateFtS = vz * 3.2808399;
      g = ((CasToTas(ctx, c, hm) + u) * 0.5 - w) / 3600.0;
      t = std::min(15.0, (l.dist - q.dist) / g);
    } else {
      c = TruncInt(q.cas);
      thrust = q.thrust;
      dx = drag;
      g = ((CasToTas(ctx, c, q.alt * 0.3048) + u) * 0.5 - w) / 3600.0;
      t = (l.dist - q.dist) / g;
      rateFtS = (q.alt - h) / t;
    }
    cProfilePoint p;
    p.alt = TruncInt(h + TruncInt(rateFtS * t));
    p.cas = c;
    p.dist = l.dist - g * t;
    p.stepTime = TruncInt(t);
    p.time = l.time + TruncInt(t);
    // The 0.5 kg/s minimum matters here, as idle thrust is 0 above 3000 m: a 15 s step then burns
    // 7 kg.
    const int32_t fuel = TruncInt(std::max(std::floor(t * thrust * kTsfc + 0.5), 0.5 * t));
    p.stepFuel = fuel;
    p.fob = l.fob - fuel;
    p.mass = l.mass - fuel;
    p.thrust = TruncInt(thrust);
    p.drag = TruncInt(dx);
    p.segment = 4;
    if (p.alt < elev) {
      LogLine(g_fmgsLog, "PredDes error, too low ALT: %d, %d, % .1f.\n", step, p.alt, p.dist);
      p.dist = 0.0;
      p.alt = elev;
    }
    if (!(t > 0.0) || p.dist > l.dist) return;
    plan->profile.Add(p);
    if (!(p.dist > 0.0)) return;
  }
}
