// The reference approach and descent profile, built backward in space from the destination: each new point
// goes in front of `refProfile`. The work is done on a vector whose back is the list's front, so that a
// rebuild does not move every point at each step.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/predictions/pred_inputs.h"
#include "fmgs/predictions/profile_builders.h"
#include "fmgs/predictions/speed_schedule.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kFtToNm = 0.000164578834;

// refProfile with its front at the back of a vector.
class cReversed {
 public:
  // Copies the list back to front, so points already in it stay behind those pushed later. The 512
  // extra slots only save reallocations; the vector can still grow past them.
  explicit cReversed(cList<cProfilePoint>* list) : list_(list) {
    v_.reserve(static_cast<size_t>(list->Count()) + 512);
    for (int i = list->Count() - 1; i >= 0; --i) v_.push_back(*list->At(i));
  }
  // The list receives the new points only here, so `refProfile` keeps its old content while a
  // builder is running. An early return from a builder's loop also comes through here and keeps
  // the points built so far.
  ~cReversed() {
    list_->Clear();
    for (auto it = v_.rbegin(); it != v_.rend(); ++it) list_->Add(*it);
  }
  // The pointer is valid only until the next PushFront, which may reallocate the vector. The
  // builders finish their writes through it before they push.
  cProfilePoint* Front() { return v_.empty() ? nullptr : &v_.back(); }
  void PushFront(const cProfilePoint& p) { v_.push_back(p); }

 private:
  cList<cProfilePoint>* list_;
  std::vector<cProfilePoint> v_;
};

struct cApproachSpeeds {
  int32_t vapp, f, s, gd, vc;
};

// Clean speed limited by the descent speed limit and the speed constraints just beyond the approach start.
double CleanSpeed(const cFlightPlan* plan, const cProfilePoint& p, double vt, double x, double floorSpeed) {
  const cPerfInitData* r = plan->perf;
  if (r->desSpdLimitOn.set && p.alt < r->desSpdLimitAlt.value)
    vt = std::min<double>(vt, r->desSpdLimit.value);
  for (const cCstrEntry& e : plan->spdCstrs) {
    // The early exit relies on the constraints being sorted by increasing distance. With x at 15,
    // only entries beyond 15 and short of 25 NM can lower the speed.
    if (e.distance >= x + 10.0) break;
    if (e.distance > x) vt = std::min<double>(vt, e.value);
  }
  // The floor is applied last and so wins over the limit and the constraints: a constraint of 180
  // with a floor of 210 gives 210.
  return std::max(vt, floorSpeed);
}

// Speed target, drag configuration and thrust of an approach step.
void ApproachTarget(const cApproachSpeeds& sp, const cProfilePoint& p, double vt, int32_t elevation,
                    double* target, int* config, double* thrust) {
  // Below 1000 ft above the field the speed is held at vapp, with no thrust computed.
  if (p.alt < elevation + 1000) {
    *target = sp.vapp;
    *config = 0;
    *thrust = 0.0;
    return;
  }
  // Going backward the aircraft speeds up, so the target is the first of F, S, green dot and clean
  // speed that is still more than 0.5 kt above the present speed. With F at 140, a point at 139
  // still aims at F, while one at 139.6 already aims at S.
  if (sp.f - p.cas > 0.5) {
    *target = sp.f;
    *config = 5;
  } else if (sp.s - p.cas > 0.5) {
    *target = sp.s;
    *config = 4;
  } else if (sp.gd - p.cas > 0.5) {
    *target = sp.gd;
    *config = 1;
  } else {
    *target = vt;
    *config = 0;
  }
  *thrust = TruncInt(ClimbThrust(p.alt) * IdleThrustFactor(p.alt * 0.3048));
}

}  // namespace

// Leaves a landing weight in `estLw` in either case: the entered one if set, otherwise the gross
// weight less the predicted fuel over the remaining distance.
void EstimateLandingWeight(cPerfContext* ctx, cFlightPlan* plan) {
  cPerfInitData* r = plan->perf;
  double estimate;
  if (r->lw.set) {
    estimate = r->lw.value;
    LogLine(g_fmgsLog, "LW estimated2: %d.\n", r->lw.value);
  } else {
    double out[3];
    CruiseFuel(ctx, out, r->mngCrzSpeed.value, r->crzAlt.value, r->gw.value, 0.0, plan->distToDest);
    int32_t lw = TruncInt(r->gw.value - out[0]);
    // A fuel figure larger than the gross weight gives a negative result, and the zero fuel weight
    // is used instead.
    if (lw < 0) {
      LogLine(g_fmgsLog, "LW error: %d => %d.\n", r->gw.value, lw);
      lw = r->zfw.value;
    } else {
      LogLine(g_fmgsLog, "LW estimated: %d.\n", lw);
    }
    estimate = lw;
  }
  r->estLw.value = estimate;
  r->estLw.set = r->estLw.computed = 1;
}

// Builds from 50 ft above the field back to the point where the clean speed is reached, which gets
// kind 6. The first loop follows the glide path up to altitude `a`; the second adds level and
// descending segments if the clean speed has not been reached by then. The new points go in front
// of whatever `refProfile` already holds.
void PredPrAppr(cPerfContext* ctx, cFlightPlan* plan, double weightKg) {
  cPerfInitData* r = plan->perf;
  const int32_t w = TruncInt(weightKg);
  const int32_t elev = plan->destination->airport.elevation;
  cApproachSpeeds sp;
  sp.vapp = ApproachSpeedPred(r->ldgConf != 0, w);
  sp.f = TruncInt(StallSpeed(2, w) * 1.18 + 0.5);
  sp.s = TruncInt(StallSpeed(0, w) * 1.18 + 0.5);
  // Two knots per tonne plus 90, rounded: 60000 kg gives 210.
  sp.gd = TruncInt(w / 1000.0 * 2.0 + 90.0 + 0.5);
  sp.vc = r->desSpeed.set ? r->desSpeed.value : TruncInt(MachToTas(r->desMach.value, elev + 50));

  // The approach starts at least 1500 ft above the field; a higher altitude constraint at the
  // first approach waypoint raises this. Without such a waypoint the approach is taken to start 15
  // NM out.
  int32_t a0 = elev + 1500;
  double x = 15.0;
  if (const cFPWaypoint* app = plan->FirstApproachWpt()) {
    x = app->distToGo;
    if (app->altCstr1.set && app->altCstr1.value > a0) a0 = TruncInt(app->altCstr1.value);
  }
  int32_t a = a0;

  cReversed list(&plan->refProfile);
  cProfilePoint first;
  first.alt = elev + 50;
  first.cas = sp.vapp;
  list.PushFront(first);

  double g = -3.0;
  // Once either loop has picked an altitude constraint this stays set, and it decides how the
  // second loop sizes its level segment.
  bool cstrFlag = false;
  for (cCstrEntry& e : plan->altCstrs) {
    if (e.distance > x) break;
    if (e.distance < x) e.climbDescent = 5;
    // The first type 1 constraint high enough above the field replaces the 3 degree path. The
    // minimum distance keeps the division below away from zero. For a field at sea level and 2000
    // ft at 6 NM, the path rises 1950 ft in 6 NM, so g is about -3.06 degrees.
    if (e.distance >= 0.25 && e.type == 1 && e.value >= elev + 1000) {
      a = e.value;
      e.climbDescent = 4;
      g = std::atan((elev + 50 - e.value) * kFtToNm / e.distance) * kDegPerRad;
      cstrFlag = true;
      break;
    }
  }

  // The glide path.
  double vt = sp.vc;
  for (int step = 0; step < 1001; ++step) {
    cProfilePoint* p = list.Front();
    if (!p) {
      LogLine(g_fmgsLog, "From perf error 5.\n");
      break;
    }
    vt = CleanSpeed(plan, *p, vt, x, sp.gd);
    double target, thrust;
    int config;
    ApproachTarget(sp, *p, vt, elev, &target, &config, &thrust);
    // The deceleration is complete on the glide path itself, so the second loop is not needed.
    if (std::fabs(vt - p->cas) < 0.5) {
      p->kind = 6;
      return;
    }
    // The last 1000 ft are a single straight leg. The distance is counted from the destination,
    // not from p: 950 ft at 3 degrees gives about 2.98 NM.
    if (p->alt < elev + 1000) {
      cProfilePoint q;
      q.alt = elev + 1000;
      q.dist = 950.0 / std::tan(-g / kDegPerRad) * kFtToNm;
      q.cas = sp.vapp;
      q.fpa = g;
      q.fpaMode = 1;
      list.PushFront(q);
      continue;
    }
    // The top of the glide path is reached; the second loop goes on from this point.
    if (a - p->alt <= 5) break;
    const double h = p->alt * 0.3048;
    const double u = CasToTas(ctx, p->cas, h);
    // Height gained per second going backward, in feet: 140 kt on a 3 degree path gives about
    // 12.4, or 62 ft in a full step.
    const double rate = std::tan(-g / kDegPerRad) * u * 1.68780986;
    cClimbPerf c;
    PredClimbPerf(ctx, &c, config, w, p->cas, p->alt, thrust, rate, 1.0);
    // Steps last 5 seconds at most and are cut short to end on the intercept altitude or on the
    // target speed, whichever comes first.
    double t = 5.0;
    if (std::fabs(a - p->alt) > 5) t = std::min(t, (a - p->alt) / rate);
    // The sign is reversed because time runs backward: a deceleration in flight is a gain of speed
    // here. If the aircraft would accelerate instead, t turns negative and the check below ends
    // the loop.
    if (std::fabs(target - p->cas) > 0.5) t = std::min(t, -(CasToTas(ctx, target, h) - u) / c.accelClimbing);
    cProfilePoint q;
    q.alt = TruncInt(rate * t + p->alt);
    q.cas = TasToCas(ctx, u - c.accelClimbing * t, q.alt * 0.3048);
    q.dist = p->dist + (CasToTas(ctx, q.cas, q.alt * 0.3048) + u) * 0.5 * t / 3600.0;
    q.fpa = g;
    q.thrust = TruncInt(thrust);
    // The negated comparisons also catch NaN, which would pass a plain `t <= 0.0` test.
    if (!(t > 0.0) || !(q.cas > 0.0) || q.alt <= 0 || !(q.dist > p->dist)) break;
    list.PushFront(q);
  }

  // Level and descending segments above the glide path.
  for (int step = 0; step < 1001; ++step) {
    cProfilePoint* p = list.Front();
    if (!p) {
      LogLine(g_fmgsLog, "From perf error 6.\n");
      return;
    }
    if (std::fabs(vt - p->cas) < 0.5) {
      p->kind = 6;
      return;
    }
    double hTarget = std::max(a0, p->alt);
    double cDist = 100.0;
    for (cCstrEntry& e : plan->altCstrs) {
      if (e.distance > x) break;
      // Only a type 1 constraint beyond this point, within the approach and not below the present
      // altitude can set the next target.
      if (e.distance > p->dist && e.type == 1 && e.value >= p->alt) {
        hTarget = e.value;
        cDist = e.distance;
        e.climbDescent = 4;
        cstrFlag = true;
        break;
      }
    }
    vt = CleanSpeed(plan, *p, vt, x, r->appGreenDot.value);
    double target, thrust;
    int config;
    ApproachTarget(sp, *p, vt, elev, &target, &config, &thrust);
    cClimbPerf c;
    PredClimbPerf(ctx, &c, config, w, p->cas, p->alt, thrust, 0.0, 1.0);
    const double h = p->alt * 0.3048;
    const double u = CasToTas(ctx, p->cas, h);
    double level = 25.0;
    if (hTarget > p->alt)
      level = cstrFlag ? (cDist - p->dist) - (hTarget - p->alt) / c.rocFt * u / 3600.0 : 0.0;
    double t = 5.0;
    if (hTarget > p->alt) t = std::min(t, (hTarget - p->alt) / -c.rocFt);
    if (target > p->cas) t = std::min(t, -(CasToTas(ctx, target, h) - u) / c.accel);
    cProfilePoint q;
    // A step changes either altitude or speed, not both: here the true airspeed is held while
    // altitude is gained, and in the other branch the altitude is held while speed is gained.
    if (level < 0.1) {
      q.alt = TruncInt(p->alt - c.rocFt * t);
      q.cas = TasToCas(ctx, u, q.alt * 0.3048);
    } else {
      q.alt = p->alt;
      q.cas = TasToCas(ctx, u - c.accel * t, q.alt * 0.3048);
    }
    q.dist = p->dist + (CasToTas(ctx, q.cas, q.alt * 0.3048) + u) * 0.5 * t / 3600.0;
    q.thrust = TruncInt(thrust);
    // The angle belongs to the leg between p and q but is stored on p, the end nearer the
    // destination. Two coincident points give 0/0, hence the NaN test.
    p->fpa = std::atan((p->alt - q.alt) * kFtToNm / std::fabs(p->dist - q.dist)) * kDegPerRad;
    if (std::isnan(p->fpa)) p->fpa = 0.0;
    // `vt` was recalculated after the test at the top of the loop, so the end condition is tested
    // again with the new value.
    if (hTarget == p->alt && std::fabs(vt - p->cas) < 0.5 && target == vt) {
      p->kind = 6;
      return;
    }
    if (!(t > 0.0) || !(q.cas > 0.0) || q.alt <= 0 || q.dist < 0.0) return;
    if (q.cas > 550.0) {
      LogLine(g_fmgsLog, "PredPrAppr error, too high speed: %d, %d, % .1f.\n", step, TruncInt(q.cas), q.dist);
      return;
    }
    list.PushFront(q);
  }
}

// Extends the profile that PredPrAppr started, so that must run first. Each pass looks for the
// altitude constraint that the idle path would miss: if there is one, a straight leg is flown to
// it, otherwise a short idle step is added. The build ends at the known T/D, or when a step no
// longer advances.
void PredDescentRef(cPerfContext* ctx, cFlightPlan* plan, double weightKg) {
  if (plan->refProfile.Count() == 0) {
    LogLine(g_fmgsLog, "Pred: no profile error.\n");
    return;
  }
  cPerfInitData* r = plan->perf;
  cFMGC_Data* hub = ctx->Hub();
  double vd;
  if (r->desSpeedMode == 0) {
    vd = EconDescentCas(ctx, r->costIndex.value, weightKg, r->crzAlt.value);
  } else {
    vd = r->selDesSpeed.set ? r->selDesSpeed.value : HubSelectedSpeed(hub);
    // A selected speed of 100 kt or less is taken as not usable, and the managed one replaces it.
    if (vd <= 100.0) vd = r->mngDesSpeed.value;
  }
  const bool limitOn = r->desSpdLimitOn.set != 0;
  const double limitAlt = r->desSpdLimitAlt.value;
  const double wind = r->tripWind.value;

  cReversed list(&plan->refProfile);
  for (int step = 0; step < 2001; ++step) {
    cProfilePoint* tp = list.Front();
    if (!tp) {
      LogLine(g_fmgsLog, "From perf error 7.\n");
      return;
    }
    const cProfilePoint T = *tp;
    const double h = T.alt;
    const double hm = h * 0.3048;
    const double idle = ClimbThrust(h) * IdleThrustFactor(hm);
    const double u = CasToTas(ctx, T.cas, hm);
    const double k = IsaTemperature(ctx, hm) < kTropopauseTemp ? 1.0 : EnergyShareFactor(ctx, u, hm);

    double climb[3];
    PredClimbToAlt(ctx, climb, vd, T.alt, r->crzAlt.value, weightKg);
    // Distance where an unconstrained path would reach cruise altitude, plus 5 NM. Speed
    // constraints beyond it are ignored.
    const double far = T.dist + climb[1] + 5.0;
    cClimbPerf c;
    PredClimbPerf(ctx, &c, 0, weightKg, T.cas, h, idle, 0.0, k);
    // Path angles are negative in descent, so a larger value is a shallower path. Losing 25 ft/s
    // at 300 kt gives about -2.83 degrees. `ai` is the idle path and `ad` the high-drag one.
    const double ai = std::atan(c.rocShareFt * kFtToNm / (u * 0.000277777778)) * kDegPerRad;
    const double ad = std::atan(c.rocHighDragFt * kFtToNm / (u * 0.000277777778)) * kDegPerRad;

    // The altitude window ahead (further from the destination).
    double hTarget = r->crzAlt.value, dTarget = far, angle = 0.0, lo = -100.0, hi = 0.0;
    bool haveTarget = false;
    for (cCstrEntry& e : plan->altCstrs) {
      if (!(e.distance > T.dist)) continue;
      // Only constraints marked 4 count, and the first one with another mark ends the search.
      if (e.climbDescent != 4) break;
      const double span = std::fabs(T.dist - e.distance);
      const double ae = std::atan((h - e.value) * kFtToNm / span) * kDegPerRad;
      bool target = false;
      double ta = ae;
      if (e.type == 1) {
        target = true;
      } else if (e.type == 2) {
        if (ae > hi) continue;
        if (ae < lo) break;
        // For type 2 the path must not pass below the altitude. An idle path shallower than `ae`
        // would, so the constraint becomes the target; otherwise it only caps how shallow the path
        // may be.
        if (ai > ae)
          target = true;
        else
          hi = ae;
      } else if (e.type == 3) {
        if (ae > hi || ae < lo) break;
        // Type 3 is the opposite: an idle path steeper than `ae` would pass above the altitude.
        if (ai < ae)
          target = true;
        else
          lo = ae;
      } else if (e.type == 4) {
        const double a1 = ae;
        const double a2 = std::atan((h - e.secondAlt) * kFtToNm / span) * kDegPerRad;
        if (a1 < lo || a1 > hi || a2 < lo || a2 > hi) break;
        if (ai > a2 || ai > a1) {
          ta = ai > a2 ? a2 : a1;
          haveTarget = true;
          angle = ta;
          dTarget = e.distance;
          hTarget = AltAlongPath(T.dist, h, e.distance, -ta);
          break;
        }
        lo = a1;
        hi = a2;
        continue;
      }
      if (target) {
        haveTarget = true;
        hTarget = e.value;
        dTarget = e.distance;
        angle = ta;
        break;
      }
    }

    // The speed target.
    double targetSpeed = vd;
    double speedDist = -1.0;
    for (cCstrEntry& e : plan->spdCstrs) {
      // The first match is the nearest one. Values at or below green dot, or not below the descent
      // speed, have no effect.
      if (e.distance > T.dist && e.distance < far && e.value > r->appGreenDot.value && e.value < vd) {
        e.climbDescent = 4;
        targetSpeed = e.value;
        speedDist = e.distance;
        break;
      }
    }
    if (limitOn && h < limitAlt) targetSpeed = std::min<double>(targetSpeed, r->desSpdLimit.value);

    cProfilePoint q;
    q.segment = 4;
    if (haveTarget) {
      // The leg is never steeper than the high-drag path: with -5 wanted and -4 possible, -4 is
      // used and the constraint altitude is not reached.
      const double pa = std::max(angle, ad);
      cClimbPerf c2;
      PredClimbPerf(ctx, &c2, 0, weightKg, T.cas, h, idle * 1.05, std::tan(pa / kDegPerRad) * u * 1.68780986,
                    k);
      double d = dTarget;
      // Ends the leg at the speed limit altitude, because the speed target changes there. From
      // 5000 ft with a limit at 10000 and a 3 degree path, that is 15.7 NM further out.
      if (limitOn && h < limitAlt && limitAlt < hTarget)
        d = T.dist + (limitAlt - h) / std::tan(-pa / kDegPerRad) * kFtToNm;
      bool tasSet = false;
      if (targetSpeed - T.cas > 1.0) {
        const double tacc = (u - CasToTas(ctx, targetSpeed, hm)) / c2.accelClimbing;
        const double dacc = T.dist + std::fabs(tacc * T.gs / 3600.0);
        // If the target speed is reached before the end of the leg, the leg stops there and the
        // next pass continues at that speed. Otherwise it runs to d with only the speed gained on
        // the way.
        if (d > dacc) {
          q.dist = dacc;
          q.cas = targetSpeed;
        } else {
          q.dist = d;
          q.tas = TruncInt(std::floor(T.tas - c2.accelClimbing * (d - T.dist) / T.gs * 3600.0 + 0.5));
          tasSet = true;
        }
      } else if (speedDist >= 0.0 && speedDist < d) {
        q.dist = speedDist;
        q.cas = targetSpeed;
      } else {
        q.dist = d;
        q.cas = targetSpeed;
      }
      // Rounded to the nearest 20 ft: 10 NM at 3 degrees from 3000 ft gives 6184, stored as 6180.
      // The speed conversions below need this altitude, so it comes first.
      q.alt = TruncInt(
          std::floor((std::tan(-pa / kDegPerRad) * (q.dist - T.dist) * 6076.11549 + h) / 20.0 + 0.5) * 20.0);
      if (tasSet)
        q.cas = TasToCas(ctx, q.tas, q.alt * 0.3048);
      else
        q.tas = TruncInt(std::floor(CasToTas(ctx, q.cas, q.alt * 0.3048) + 0.5));
      q.gs = TruncInt(q.tas - wind);
      q.fpa = pa;
      // A step that does not move away from the destination would repeat for ever.
      if (!(q.dist > T.dist) || std::isnan(q.cas)) return;
      list.PushFront(q);
      continue;
    }

    // Idle step.
    double t = 5.0;
    cClimbPerf cs = c;
    double share = k;
    if (std::fabs(targetSpeed - T.cas) > 0.5) {
      // Going backward, a speed below the target must rise, so less of the energy goes to height
      // (0.3); above the target, more does (1.7).
      share = T.cas < targetSpeed ? 0.3 : 1.7;
      PredClimbPerf(ctx, &cs, 0, weightKg, T.cas, h, idle, 0.0, share);
      const double ta = -(targetSpeed - T.cas) / cs.accelShare;
      if (ta <= 5.0) t = ta;
    }
    if (hTarget - h > 5.0 && limitOn && h < limitAlt) t = std::min(t, -(limitAlt - h) / cs.rocShareFt);
    // No constraint is the target here, so `hTarget` is the cruise altitude. Once there, t is zero
    // and the check before the push ends the build.
    t = std::min(t, -(hTarget - h) / cs.rocShareFt);
    q.alt = TruncInt(h - cs.rocShareFt * t);
    q.cas = TasToCas(ctx, u - cs.accelShare * t, q.alt * 0.3048);
    const double newTas = CasToTas(ctx, q.cas, q.alt * 0.3048);
    q.tas = TruncInt(std::floor(newTas + 0.5));
    q.gs = TruncInt(q.tas - wind);
    q.dist = T.dist + (newTas + u) * t * 0.5 / 3600.0;
    // These values describe the leg that ends at `tp` in flight, so they go on the existing point
    // and not on q.
    tp->thrust = TruncInt(idle);
    tp->fpaMode = 0;
    tp->fpa = std::atan(cs.rocShareFt * kFtToNm / (q.tas * 0.000277777778)) * kDegPerRad;
    tp->stepTime = TruncInt(std::floor(t + 0.5));
    if (ctx->todDist < 0.0) return;
    // `todDist` counts from the aircraft, the profile from the destination. With 200 NM to go and
    // the T/D 120 NM ahead, the build stops at the first point 80 NM or more from the destination.
    if (!(plan->distToDest - ctx->todDist > T.dist)) {
      // Before any T/D is known the front point is often the DECEL point: relabelled, the approach phase
      // would never start.
      if (tp->kind != 6) tp->kind = 4;
      ctx->todFromGauge = 1;
      return;
    }
    if (!(t > 0.0) || !(q.cas > 0.0) || q.alt <= 0 || q.dist < 0.0) return;
    list.PushFront(q);
  }
}
