// The managed speed or Mach, altitude limit and reference-profile altitude the autopilot interface flies in
// managed mode, from the phase, the performance record and the constraint lists.
#include <algorithm>
#include <cmath>

#include "fmgs/core/nav_math.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/predictions/pred_inputs.h"
#include "fmgs/predictions/predictions.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

// A speed above max(floor, limit) becomes that value.
double LimitSpeed(double speed, double floorSpeed, double limit) {
  // The floor wins over a lower limit. A speed of 300 with floor 210 becomes 250 under a limit of
  // 250, but 210 under a limit of 180; a speed of 200 stays 200, as the floor doesn't raise it.
  const double cap = std::max(floorSpeed, limit);
  return speed >= cap ? cap : speed;
}

}  // namespace

// Writes the targets in place in the hub's record. When a phase's source value is unset, speed and
// Mach keep their last values, and the validity flag tells that they don't count.
void UpdateManagedTargets(cPerfContext* ctx) {
  cFMGC_Data* hub = ctx->Hub();
  if (!hub) return;
  cFlightPlan* plan = hub->activePlan();
  const cPerfInitData* r = plan->perf;
  cManagedTargets& m = hub->managed;
  const double alt = ctx->state.pressureAlt;
  const int phase = ctx->flightPhase;
  const double ahead = plan->distToDest;
  // Distances are measured to the destination: with 100 NM to go, a constraint at 80 is ahead and
  // one at 120 is behind.
  auto isAhead = [&](const cCstrEntry& e) { return ahead > e.distance; };

  bool valid = false;
  switch (phase) {
    case 0:
    case 1:
    case 7:
      valid = r->v2.set;
      if (valid) m.speed = r->v2.value;
      break;
    case 2:
      valid = r->mngClbSpeed.set;
      if (valid) {
        // slot35 holds the changeover altitude: above it the Mach target is written, at or below
        // it the speed.
        m.machMode = alt > r->slot35.value;
        if (m.machMode) {
          m.mach = r->mngCrzMach.value;
        } else {
          // Each climb constraint ahead can lower the result further: 300 with constraints of 280
          // and 250 ends at 250, if green dot is lower.
          double v = r->mngClbSpeed.value;
          for (const cCstrEntry& e : plan->spdCstrs)
            if (isAhead(e) && e.climbDescent == 2) v = LimitSpeed(v, r->greenDot.value, e.value);
          if (r->clbSpdLimit.set && r->clbSpdLimitAlt.value > alt)
            v = LimitSpeed(v, r->greenDot.value, r->clbSpdLimit.value);
          m.speed = v;
        }
      }
      break;
    case 3:
      valid = r->mngCrzSpeed.set;
      if (valid) {
        m.machMode = alt > r->slot35.value;
        if (m.machMode)
          m.mach = r->mngCrzMach.value;
        else
          m.speed = r->mngCrzSpeed.value;
      }
      break;
    case 4:
      valid = r->mngDesSpeed.set;
      if (valid) {
        m.machMode = alt > r->slot35.value;
        if (m.machMode) {
          m.mach = r->mngDesMach.value;
        } else {
          m.machMode = 0;
          double v = r->mngDesSpeed.value;
          for (int i = plan->spdCstrs.Count() - 1; i >= 0; --i) {
            const cCstrEntry& e = *plan->spdCstrs.At(i);
            if (!isAhead(e) || e.climbDescent != 4) continue;
            // The constraint takes effect in the last 1.5 NM before its point: one at 40 NM counts
            // from just under 41.5 NM to go.
            if (ahead - e.distance < 1.5) v = LimitSpeed(v, r->appGreenDot.value, e.value);
            break;
          }
          // The limit starts 1000 ft above its altitude, so with 10000 ft the lower speed is
          // already the target below 11000 ft.
          if (r->desSpdLimitOn.set && r->desSpdLimitAlt.value + 1000 > alt)
            v = LimitSpeed(v, r->appGreenDot.value, r->desSpdLimit.value);
          m.speed = v;
        }
      }
      break;
    case 5:
      valid = plan->IsComplete();
      if (valid) m.speed = r->vapp.value;
      break;
    default:
      break;
  }
  // Phase 6 matches no case, so it is reported as invalid.
  SetHubManagedSpeedValid(*hub, valid);

  if (phase == 0 || phase == 1 || phase == 2 || phase == 7) {
    // The lowest constraint ahead wins, with the cruise altitude as upper bound: 35000 with
    // constraints of 12000 and 8000 gives 8000.
    int32_t target = r->crzAlt.value;
    for (const cCstrEntry& e : plan->altCstrs) {
      if (!isAhead(e) || e.climbDescent != 2 || !(e.type == 1 || e.type == 3 || e.type == 4)) continue;
      if (e.value < target) target = e.value;
      m.altCstrActive = 1;
    }
    m.altTarget = target;
  } else if (phase >= 3 && phase <= 5) {
    // There is no break, so of the matching entries the one nearest the start of the list sets the
    // target last.
    for (int i = plan->altCstrs.Count() - 1; i >= 0; --i) {
      const cCstrEntry& e = *plan->altCstrs.At(i);
      if (!isAhead(e) || e.climbDescent != 4 || !(e.type == 1 || e.type == 2 || e.type == 4)) continue;
      m.altTarget = std::max(0, e.value);
      m.altCstrActive = 1;
    }
  }

  m.profileAlt = 0;
  if (phase == 4 || phase == 5) {
    int index = 1;
    const cFPWaypoint* first = plan->LegWptAt(&index, '+');
    double d = 0.0;
    if (first) {
      const cLatLon here = {hub->GetPosLat(), hub->GetPosLon()};
      // Direct distance to the first leg waypoint plus what remains from there: 6 NM to a point
      // with 40 NM to go gives 46. A latitude of -200 or less marks a missing position, and the
      // direct part is then left out.
      d = (here.lat > -200.0 && first->fix.lat > -200.0 ? GreatCircleDistance(here, first->fix) : 0.0) +
          first->distToGo;
    }
    m.profileAlt = RefProfileAltAt(plan, d);
  }
  // Keeps NaN and infinity from reaching the hub; the validity flag set above is not changed by
  // this.
  if (!std::isfinite(m.speed)) m.speed = 0.0;
  if (!std::isfinite(m.mach)) m.mach = 0.0;
}
