#include "fmgs/predictions/fuel_planning.h"

#include <algorithm>
#include <cmath>

#include "fmgs/core/nav_math.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/predictions/speed_schedule.h"

namespace {

constexpr double kHoldHeightFt = 1500.0;
constexpr double kAltnCas = 250.0;  // kt: climb, cruise and descent of the alternate leg
constexpr double kAltnLowestLevel = 10000.0;
constexpr double kAltnHighestLevel = 31000.0;

void SetComputed(cValueSlot* s, int32_t value) { *s = cValueSlot{1, 1, value}; }
bool Pilots(const cValueSlot& s) { return s.set && !s.computed; }

// The length of the alternate route: great circles from fix to fix, from its origin to its destination.
double RouteLength(const cFlightPlan* plan) {
  double total = 0.0;
  const cFPWaypoint* prev = nullptr;
  for (const cFPWaypoint* w : plan->wpts) {
    if (w->IsPseudo() || w->role == kRoleDiscontinuity || w->role == kRoleEndOfPlan ||
        w->role == kRoleEndOfAltn || !(w->fix.lat > -200.0))
      continue;
    if (prev) total += GreatCircleDistance(prev->fix, w->fix);
    prev = w;
    if (w->role == kRoleDestination) break;
  }
  return total;
}

}  // namespace

double ProfileStartFuel(const cPerfInitData& r) {
  const double fob = r.fob.set ? r.fob.value : 0.0;
  if (r.flightPhase != 0 || !r.taxiFuel.set) return fob;
  const double burnt = r.block.set ? std::max(0.0, r.block.value - fob) : 0.0;
  return std::max(0.0, fob - std::max(0.0, r.taxiFuel.value - burnt));
}

double HoldingFuelFlow(const cPerfContext* ctx, double massKg, double elevationFt) {
  const double h = (elevationFt + kHoldHeightFt) * 0.3048;
  const double tas = CasToTas(ctx, GreenDotEstimate(massKg), h);
  return Drag(ctx, massKg, tas, h, 1) * kTsfc;
}

void PredAlternate(const cPerfContext* ctx, double out[2], double distNm, double fromFt, double toFt,
                   double massKg) {
  out[0] = out[1] = 0.0;
  if (!(distNm > 0.0) || !(massKg > 0.0)) return;
  const double floorFt = std::max(fromFt, toFt) + 1000.0;
  double level = std::clamp(std::floor(distNm * 100.0 / 1000.0) * 1000.0, kAltnLowestLevel, kAltnHighestLevel);
  double climb[3] = {}, descent[3] = {};
  for (;; level -= 1000.0) {
    level = std::max(level, floorFt);
    PredClimbToAlt(ctx, climb, kAltnCas, level, fromFt, massKg);
    PredClimbToAlt(ctx, descent, kAltnCas, toFt, level, massKg - climb[0]);
    if (climb[1] + descent[1] <= distNm || level <= floorFt) break;
  }
  const double sloped = climb[1] + descent[1];
  if (sloped > distNm) {
    // Too short even for the lowest level: the climb and descent cut to the leg's length.
    const double k = distNm / sloped;
    out[0] = (climb[0] + descent[0]) * k;
    out[1] = (climb[2] + descent[2]) * k;
    return;
  }
  double cruise[3] = {};
  CruiseFuel(ctx, cruise, kAltnCas, level, massKg - climb[0], 0.0, distNm - sloped);
  out[0] = climb[0] + cruise[0] + descent[0];
  out[1] = climb[2] + cruise[2] + descent[2];
}

void UpdateFuelPlanning(const cPerfContext* ctx, cFlightPlan* plan, cFlightPlan* altn) {
  cPerfInitData* r = plan->perf;
  const cFPWaypoint* dest = plan->DestinationWpt();
  // Trip: before takeoff, the fuel the flight burns from the takeoff to the destination; the taxi fuel is
  // not part of it.
  if (r->flightPhase <= 1) {
    SetComputed(&r->tripFuel, TruncInt(std::max(0.0, ProfileStartFuel(*r) - r->destEfob)));
    SetComputed(&r->tripTime, dest ? TruncInt(dest->predTime) : 0);
  }
  // Landing weight: the takeoff weight less the trip before takeoff, the fuel predicted at the destination
  // on the zero-fuel weight after (from the takeoff roll on the TOW still counts the taxi fuel).
  if (r->flightPhase == 0 && r->tow.set && r->tripFuel.set)
    SetComputed(&r->lw, r->tow.value - r->tripFuel.value);
  else if (r->zfw.set)
    SetComputed(&r->lw, TruncInt(r->zfw.value + r->destEfob));
  else
    r->lw.Clear();

  // Route reserve: the pilot's weight gives the percentage, else the percentage the weight.
  const int32_t trip = r->tripFuel.set ? r->tripFuel.value : 0;
  if (Pilots(r->rteRsvFuel)) {
    if (trip > 0)
      r->rteRsvPct = cFlaggedValue{1, 1, r->rteRsvFuel.value * 100.0 / trip};
  } else if (r->rteRsvPct.set) {
    SetComputed(&r->rteRsvFuel, RoundToMultiple(20, r->rteRsvPct.value * trip * 0.01));
  }

  // Final reserve: held at green dot at the landing weight.
  const double elevation = plan->destination->airportSet ? plan->destination->airport.elevation : 0.0;
  double flow = r->lw.set ? HoldingFuelFlow(ctx, r->lw.value, elevation) : 0.0;
  if (!std::isfinite(flow)) flow = 0.0;
  if (flow > 0.0) {
    if (Pilots(r->finalFuel)) {
      if (!Pilots(r->finalTime)) SetComputed(&r->finalTime, TruncInt(r->finalFuel.value / flow));
    } else if (r->finalTime.set) {
      SetComputed(&r->finalFuel, RoundToMultiple(20, flow * r->finalTime.value));
    }
  }

  // The alternate leg, flown from the destination at the landing weight; its arrival follows the
  // destination's.
  const bool haveAltn = altn && altn->origin->airportSet && altn->destination->airportSet && r->lw.set;
  cFPWaypoint* altnDest = haveAltn ? altn->DestinationWpt() : nullptr;
  double leg[2] = {};
  if (haveAltn)
    PredAlternate(ctx, leg, RouteLength(altn), elevation, altn->destination->airport.elevation, r->lw.value);
  if (haveAltn && std::isfinite(leg[0]) && std::isfinite(leg[1])) {
    SetComputed(&r->altnFuel, RoundToMultiple(20, leg[0]));
    SetComputed(&r->altnTime, TruncInt(leg[1]));
    altn->perf->destEfob = r->destEfob - r->altnFuel.value;
    if (altnDest && dest) {
      altnDest->predTime = dest->predTime + r->altnTime.value;
      altnDest->predFuel = altn->perf->destEfob;
      altnDest->timeValid = 1;
    }
    altn->predicted = altn->predictedValid = altnDest && dest ? 1 : 0;
  } else {
    r->altnFuel.Clear();
    r->altnTime.Clear();
    if (altn) altn->predicted = altn->predictedValid = 0;
  }

  // What must be left at the destination, and what is left above all reserves.
  const int32_t altnFuel = r->altnFuel.set ? r->altnFuel.value : 0;
  const int32_t finalFuel = r->finalFuel.set ? r->finalFuel.value : 0;
  SetComputed(&r->minDestFob, altnFuel + finalFuel);
  const int32_t rsv = r->rteRsvFuel.set ? r->rteRsvFuel.value : 0;
  const int32_t extra = TruncInt(r->destEfob) - rsv - altnFuel - finalFuel;
  SetComputed(&r->extraFuel, extra);
  SetComputed(&r->extraTime, extra > 0 && flow > 0.0 ? TruncInt(extra / flow) : 0);
}
