// The prediction driver: once per FMGC cycle it samples engines and fuel, updates the performance data and
// the constraint lists, runs the flight-phase manager, rebuilds the reference profiles when the plan changed,
// predicts from the present position about every 20 s and places the pseudo waypoints, and publishes.
#include "fmgs/predictions/predictions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/predictions/fuel_planning.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/predictions/pred_inputs.h"
#include "fmgs/predictions/profile_builders.h"
#include "fmgs/path/pseudo_position.h"
#include "fmgs/predictions/speed_schedule.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

constexpr int32_t kTokenEngine1Running = 406;
constexpr int32_t kTokenEngine2Running = 445;
constexpr int32_t kTokenFuelLb = 791;
constexpr int32_t kTokenZuluSeconds = 5;
constexpr int32_t kTokenZuluHours = 6;
constexpr int32_t kTokenZuluMinutes = 7;
constexpr int kPageInitB = 9;
constexpr int kPageFuelPred = 37;
constexpr double kPredictionPeriod = 20.0;  // s
constexpr double kPredictSoon = 19.945;     // s: a prediction follows within about one pass

int32_t UtcSeconds() {
  return TruncInt(ReadModuleVar(kTokenZuluHours) * 3600.0 + ReadModuleVar(kTokenZuluMinutes) * 60.0);
}

// A number read from outside (an L:var) or computed from it, as a finite value.
double Finite(double x, double fallback = 0.0) { return std::isfinite(x) ? x : fallback; }

// The clock the predictions count from, to the second: from the minute alone every time came out up to a
// minute early.
int32_t UtcSecondsNow() { return TruncInt(UtcSeconds() + Finite(ReadModuleVar(kTokenZuluSeconds))); }

// Whether a predicted time moved by half a minute or more (or a waypoint came or went) since the prediction
// last sent to the export; then remembers these. A hold or a new speed moves them with no waypoint sequenced
// for minutes, and the export kept the times of before; on every prediction a long plan would be written
// three times a minute.
bool TimesMovedSinceExport(const cFlightPlan* plan, std::vector<std::pair<int32_t, int32_t>>* exported) {
  std::vector<std::pair<int32_t, int32_t>> now;
  now.reserve(exported->size());
  for (const cFPWaypoint* w : plan->wpts)
    if (w->predState && !w->pseudoType) now.emplace_back(w->id, TruncInt(w->predTime));
  // The size test comes first so that the loop never indexes past the end of either list; ids are
  // compared by position, so a change of order also counts as moved.
  bool moved = now.size() != exported->size();
  for (size_t i = 0; !moved && i < now.size(); ++i)
    moved = now[i].first != (*exported)[i].first || std::abs(now[i].second - (*exported)[i].second) >= 30;
  // Replaced only when something moved, so slow drift adds up against the values last sent: a time
  // slipping 10 s per prediction triggers on the third.
  if (moved) *exported = std::move(now);
  return moved;
}

// The plan's counterpart for the waypoint-count memory: the secondary plan of the active one.
int CounterpartCount(const cFMGC_Data* hub) {
  const cFlightPlan* other = hub->secPlan();
  return other && other->HasAirports() ? other->WptCount() : 0;
}

// Inserts a pseudo waypoint of the profile point's kind before index i, placed on the path.
cFPWaypoint* PlacePseudo(cPerfContext* ctx, cFlightPlan* plan, const cProfilePoint& point, int i) {
  int nextIndex = i;
  cFPWaypoint* next = plan->RealWptAt(&nextIndex, 0, '+');
  int prevIndex = -1;
  cFPWaypoint* prev = PseudoPrevWpt(plan, i, &prevIndex);
  if (!next || !prev) return nullptr;
  cFPWaypoint* w = plan->NewPseudoWpt(i, point.kind, false);
  if (!w) return nullptr;
  // There is no path to place a point on after a discontinuity, so it takes the next waypoint's
  // position, and prev steps back one real waypoint so that the interpolations below do not use
  // the discontinuity's own values.
  if (prev->role == kRoleDiscontinuity) {
    w->fix = next->fix;
    int k = prevIndex - 1;
    if (cFPWaypoint* before = k >= 0 ? plan->RealWptAt(&k, 0, '-') : nullptr) prev = before;
  } else {
    bool moved = false;
    GetPseudoLatLon(next, &w->fix, &moved, prev, point.dist);
    if (moved) ctx->changed = 1;
  }
  w->pathPoint = w->fix;
  w->distToGo = point.dist;
  w->course = next->course;
  w->timeValid = 1;
  w->copied = 0;
  w->legDist = prev->distToGo - point.dist;
  // With a previous distance of 120 NM and the point at 100 the leg is 20 NM. Only kind 6 falls
  // back on the straight-line distance when the subtraction gives nothing positive; the others get
  // 0.
  if (!(w->legDist > 0.0)) w->legDist = point.kind == 6 ? GreatCircleDistance(prev->fix, w->fix) : 0.0;
  w->pseudoValue = point.fpaMode;
  const cPerfInitData* r = plan->perf;
  switch (point.kind) {
    case 2:
      w->predAlt = r->clbSpdLimitAlt.value;
      w->predSpeed = r->clbSpdLimit.value;
      w->spdCstr.value = r->clbSpdLimit.value;
      w->spdCstr.set = 1;
      w->spdCstrMet = 1;
      break;
    case 3:
    case 4:
      w->predAlt = r->crzAlt.value;
      w->predSpeed = r->crzSpeed.value;
      break;
    default: {
      // a lies at or after the point and b before it; the interpolations take them in flying
      // order, b first. Without such a pair the point's own values are used.
      const cProfilePoint* a = ProfilePointAt(plan, true, point.dist);
      const cProfilePoint* b = ProfilePointAt(plan, false, point.dist);
      if (a && b) {
        w->predAlt = InterpProfileAlt(*b, *a, point.dist);
        w->predSpeed = InterpProfileCas(*b, *a, point.dist);
      } else {
        w->predAlt = point.alt;
        w->predSpeed = Finite(point.cas);
      }
    }
  }
  // When constraint predictions are imported, the real waypoints carry altitudes and speeds from
  // that list, so fuel and time here are interpolated between the neighbouring waypoints;
  // otherwise they are read from the profile. This needs the waypoints to be predicted first.
  if (ctx->cstrPredictions->Count() > 0) {
    w->predFuel = InterpFuelAtDist(*prev, *next, point.dist);
    w->predTime = InterpTimeAtDist(*prev, *next, point.dist);
    if (point.kind == 3) w->predSpeed = InterpSpeedAtDist(*prev, *next, point.dist);
    if (point.kind == 6) {
      w->predAlt = InterpAltAtDist(*prev, *next, point.dist);
      w->predSpeed = prev->predSpeed;
    }
  } else {
    const cProfilePoint* a = ProfilePointAt(plan, true, point.dist);
    const cProfilePoint* b = ProfilePointAt(plan, false, point.dist);
    if (a && b) {
      w->predFuel = FuelPred(*b, *a, point.dist);
      w->predTime = InterpProfileTime(*b, *a, point.dist);
    } else {
      w->predFuel = point.fob;
      w->predTime = point.time;
    }
  }
  // Inserted last, so the index and neighbours found above stay valid while they are in use.
  plan->wpts.InsertAt(w, i);
  return w;
}

// Runs backwards so that a deletion does not shift the indexes still to be visited; index 0 is
// left alone.
void RemovePseudoWpts(cFlightPlan* plan) {
  for (int i = plan->WptCount() - 1; i >= 1; --i)
    if (plan->WptAt(i)->IsPseudo()) plan->DeleteWpt(i, false);
}

// Moves the (T/D) pseudo waypoint to a new distance to go.
void MoveTod(cFlightPlan* plan, double dist) {
  cFPWaypoint* tod = nullptr;
  for (cFPWaypoint* w : plan->wpts)
    if (w->pseudoType == 4) tod = w;
  const int i = GetWptIndex_AtDist(plan, dist);
  if (i < 1) {
    LogLine(g_fmgsLog, "Prev WPT error 1.\n");
    return;
  }
  int nextIndex = i;
  cFPWaypoint* next = plan->RealWptAt(&nextIndex, 0, '+');
  int prevIndex = -1;
  cFPWaypoint* prev = PseudoPrevWpt(plan, i, &prevIndex);
  if (!tod || !next || !prev) return;
  if (prev->role == kRoleDiscontinuity)
    tod->fix = next->fix;
  else
    GetPseudoLatLon(next, &tod->fix, nullptr, prev, dist);
  // Its place in the list, altitude, fuel and time stay as they were until the next prediction
  // replaces all pseudo waypoints.
  tod->pathPoint = tod->fix;
  tod->distToGo = dist;
}

// The landing weight is estimated first because both reference builders take it. The old
// prediction flags are cleared, and the timer is set so that the present-position prediction
// follows at once instead of up to 20 s later.
void RebuildReference(cPerfContext* ctx, cFlightPlan* plan) {
  EstimateLandingWeight(ctx, plan);
  plan->predicted = plan->predictedValid = 0;
  plan->refProfile.Clear();
  PredPrAppr(ctx, plan, plan->perf->estLw.value);
  PredDescentRef(ctx, plan, plan->perf->estLw.value);
  plan->profileBuilt = 1;
  ctx->predTimer = kPredictSoon;
  ctx->changed = 1;
  // Keeps `changed` raised over the following passes, one count each, so the plan data goes out
  // repeatedly.
  ctx->exportCountdown = 80;
}

// Copies the waypoint's distance to go and segment, so an entry is valid only until the plan's
// distances change; kind is 1 for altitude, 2 for speed and 3 for time.
void AddCstr(cList<cCstrEntry>* list, int kind, int type, int32_t value, int32_t second, const cFPWaypoint& w,
             int index) {
  cCstrEntry e;
  e.kind = kind;
  e.type = type;
  e.value = value;
  e.secondAlt = second;
  e.climbDescent = w.vertSegment;
  e.wptIndex = index;
  e.distance = w.distToGo;
  list->Add(e);
}

}  // namespace

// Walks from the destination back to the origin, so each list runs from the smallest distance to
// go to the largest; PredToc relies on that when it reads from the end. Without a destination the
// walk starts at the last waypoint.
void BuildCstrLists(cFlightPlan* plan) {
  plan->altCstrs.Clear();
  plan->spdCstrs.Clear();
  plan->timeCstrs.Clear();
  int index = plan->IndexOfDestination();
  if (index < 0) index = plan->WptCount() - 1;
  for (cFPWaypoint* w = plan->LegWptAt(&index, '-'); w && index >= 0;
       --index, w = index >= 0 ? plan->LegWptAt(&index, '-') : nullptr) {
    // The destination anchors the distances at 0, and constraints on it are not listed.
    if (w->role == kRoleDestination) {
      w->distToGo = 0.0;
      continue;
    }
    if (index == 0) {
      // A time of 0 on the origin is what PrPredict takes as no takeoff time yet.
      if (!w->timeValid) {
        w->timeValid = 1;
        w->predTime = 0.0;
      }
      continue;
    }
    if (w->altCstrType != 0)
      AddCstr(&plan->altCstrs, 1, w->altCstrType, TruncInt(w->altCstr1.value),
              w->altCstrType == 4 ? TruncInt(w->altCstr2.value) : 0, *w, index);
    if (w->spdCstr.set) AddCstr(&plan->spdCstrs, 2, 1, w->spdCstr.value, 0, *w, index);
    if (w->timeCstr.set) AddCstr(&plan->timeCstrs, 3, 1, TruncInt(w->timeCstr.value), 0, *w, index);
  }
}

// Overwrites the predictions of a passed waypoint with the measured speeds and altitude, or with 0
// where there is no sample or unit. The weight still comes from the waypoint's last predicted
// fuel. The origin and index 0 are refused with false.
bool RecordActualsAtWpt(cFPWaypoint* wpt, cPerfContext* ctx, cFlightPlan* plan) {
  if (!wpt || wpt->role == kRoleOrigin || wpt == plan->WptAt(0)) return false;
  cFMGC_Data* hub = ctx->Hub();
  cAdiruSample s;
  const bool have = hub && hub->AdiruSample(&s);
  wpt->predSpeed = have ? s.airspeedKt : 0.0;
  wpt->predAlt = have ? s.altitudeFt : 0.0;
  wpt->predGw = plan->perf->zfw.value + wpt->predFuel;
  const cADIRU_Device* unit = hub ? HubAdiru(*hub) : nullptr;
  wpt->predTas = unit ? unit->tas : 0.0;
  wpt->predGs = hub ? HubGroundSpeed(*hub) : 0.0;
  wpt->spdCstr.Clear();
  wpt->timeCstr.Clear();
  wpt->vertSegment = ctx->flightPhase;
  wpt->predTime = UtcSeconds();
  wpt->timeValid = 1;
  wpt->copied = 0;
  return true;
}

// Takes altitude and speed from the imported prediction with the waypoint's id. With none it logs,
// returns false and leaves the waypoint unchanged; PrPredict ignores the result, so the values of
// the last pass then stay.
bool PredJC(cPerfContext* ctx, cFPWaypoint* wpt) {
  const cList<cCstrPrediction>& list = *ctx->cstrPredictions;
  for (const cCstrPrediction& p : list) {
    if (p.wptId != wpt->id) continue;
    int32_t alt = p.altitude;
    // 99999 means no altitude: the altitude constraint is removed from the waypoint as well and
    // the predicted altitude becomes 0.
    if (alt == 99999) {
      wpt->altCstrType = 0;
      wpt->altCstr1.Clear();
      wpt->altCstr2.Clear();
      wpt->cstrState = 0;
      alt = 0;
    }
    if (wpt->role != kRoleOrigin && wpt->role != kRoleDestination) wpt->predAlt = alt;
    wpt->predSpeed = p.speed;
    return true;
  }
  LogLine(g_fmgsLog, "PredJC failed: #%d of %d.\n", wpt->id, list.Count());
  return false;
}

// Builds the whole prediction: the present-position point, the profile from it, values at the leg
// waypoints, fuel planning, and last the pseudo waypoints. The caller must have cleared `profile`,
// since the point added here has to be its first and the builders go on from its last. With fewer
// than two leg waypoints ahead nothing is predicted.
void PrPredict(cPerfContext* ctx, cFlightPlan* plan) {
  cFMGC_Data* hub = ctx->Hub();
  cPerfInitData* r = plan->perf;
  int i1 = 1;
  cFPWaypoint* first = plan->LegWptAt(&i1, '+');
  int i2 = i1 + 1;
  cFPWaypoint* second = first ? plan->LegWptAt(&i2, '+') : nullptr;
  if (!first || !second) {
    LogLine(g_fmgsLog, "PrPredict error: %X.\n", first ? static_cast<unsigned>(first->id) : 0u);
    return;
  }

  // The present-position point.
  cProfilePoint pp;
  pp.alt = TruncInt(ctx->state.pressureAlt);
  const double cas = ctx->state.cas;
  // Below 100 kt both speeds are held at 100, so a standstill or the takeoff roll still gives the
  // steps a usable speed: 60 kt is predicted as 100.
  pp.cas = cas > 100.0 ? cas : 100.0;
  pp.tas = cas > 100.0 ? TruncInt(CasToTas(ctx, pp.cas, pp.alt * 0.3048)) : 100;
  const cLatLon here = {hub ? hub->GetPosLat() : kUnsetPosition, hub ? hub->GetPosLon() : kUnsetPosition};
  // No valid latitude is below -200, so the test catches an unset position; the distance to the
  // first waypoint then counts as 0.
  double toFirst =
      here.lat > -200.0 && first->fix.lat > -200.0 ? GreatCircleDistance(here, first->fix) : 0.0;
  // In a hold the way to its fix is what is left of the racetrack (or of the way out of it), not the
  // straight line: from the far end that put the fix and everything after it two minutes early.
  if (IsRacetrackHold(first->legType) && here.lat > -200.0 && first->interceptCount < first->segs.Count())
    toFirst = guidance::PiecesToGo(first->segs, first->interceptCount, here);
  pp.dist = toFirst + first->distToGo;
  pp.fob = TruncInt(ProfileStartFuel(*r));
  // The mass is lowered by the fuel between the present load and the start of the prediction:
  // 70000 kg with 12000 on board and 11800 at the start gives 69800.
  pp.mass = r->gw.value - (r->fob.value - pp.fob);
  pp.gs = hub ? TruncInt(HubGroundSpeed(*hub)) : 0;
  // Before takeoff the times count from the takeoff: the origin's time, not that of a waypoint after it, which
  // the last pass predicted (the times would grow by it on every pass).
  pp.time = ctx->flightPhase > 0             ? UtcSecondsNow()
            : first->role == kRoleOrigin     ? TruncInt(first->predTime)
            : plan->WptAt(0) && plan->WptAt(0)->role == kRoleOrigin ? TruncInt(plan->WptAt(0)->predTime)
                                             : 0;
  pp.fpa = Finite(ctx->state.fpa);
  plan->profile.Add(pp);

  r->tripFuel.Clear();
  r->tripTime.Clear();
  // Order matters: each builder extends the last point left by the one before. Each also returns
  // early by flight phase, so in phase 3 only the cruise and descent are added.
  AddTakeoffPoint(ctx, plan);
  PredToc(ctx, plan);
  PredTod(ctx, plan);
  PredDes(ctx, plan);

  // The origin's line, at index 0 ahead of the first leg: before the takeoff what the takeoff begins with;
  // its time is the one the times before the takeoff count from (0: the takeoff itself) until the takeoff,
  // then the takeoff's.
  cFPWaypoint* origin = first->role == kRoleOrigin                              ? first
                        : plan->WptAt(0) && plan->WptAt(0)->role == kRoleOrigin ? plan->WptAt(0)
                                                                                : nullptr;
  if (origin && r->flightPhase == 0) {
    origin->predAlt = plan->origin->airport.elevation;
    origin->predFuel = pp.fob;
    origin->predSpeed = r->v2.set ? r->v2.value : 100;
    origin->predGw = r->tow.value;
    origin->vertSegment = 1;
    origin->distToGo = plan->distToDest;
    origin->altCstrType = 0;
    origin->altCstr1.Clear();
    origin->altCstr2.Clear();
    origin->spdCstr.Clear();
  } else if (origin && origin->predTime == 0.0) {
    origin->predTime = UtcSecondsNow();
    origin->timeValid = 1;
  }
  if (origin != first && first->legType == kLegIF && first->role == kRoleEnRoute &&
      (!std::strcmp(first->ident, "T-P") || !std::strcmp(first->ident, "IN-BND") ||
       !std::strcmp(first->ident, "OUT-BND"))) {
    cAdiruSample s;
    if (hub && hub->AdiruSample(&s)) {
      first->predAlt = s.altitudeFt;
      first->predSpeed = s.airspeedKt;
    }
  }

  // Predictions at every leg waypoint up to the destination.
  int visited = 0, met = 0;
  const bool imported = ctx->cstrPredictions->Count() > 0;
  const cFPWaypoint* prevLeg = nullptr;
  for (int i = 1; i < plan->WptCount(); ++i) {
    int index = i;
    cFPWaypoint* w = plan->LegWptAt(&index, '+');
    if (!w) break;
    i = index;
    const double d = w->distToGo;
    const cProfilePoint* a = ProfilePointAt(plan, true, d);
    const cProfilePoint* b = ProfilePointAt(plan, false, d);
    if (a && b) {
      if (imported) {
        PredJC(ctx, w);
        // A racetrack hold is flown at the speed predicted for the leg before it, whatever the
        // imported list gives.
        if (IsRacetrackHold(w->legType) && prevLeg) w->predSpeed = prevLeg->predSpeed;
      } else {
        if (w->role != kRoleDestination) w->predAlt = InterpProfileAlt(*b, *a, d);
        w->predSpeed = InterpProfileCas(*b, *a, d);
      }
      w->predTas = Finite(CasToTas(ctx, w->predSpeed, w->predAlt * 0.3048));
      w->predMach = Finite(TasToMach(w->predTas, w->predAlt));
      w->predFuel = FuelPred(*b, *a, d);
      w->predTime = InterpProfileTime(*b, *a, d);
      // This pass's fuel at the destination, not the last pass's: the trip and reserves are made from it.
      if (w->role == kRoleDestination) r->destEfob = w->predFuel;
    } else {
      // Read before the fuel is set to 0 below, for a destination that the profile does not
      // bracket.
      if (w->role == kRoleDestination) r->destEfob = w->predFuel;
      if (w->role != kRoleDestination) w->predAlt = 0.0;
      w->predSpeed = w->predMach = w->predTas = w->predFuel = w->predTime = 0.0;
    }
    w->timeValid = 1;
    w->copied = 0;
    w->predGs = w->predTas - r->tripWind.value;
    if (w->spdCstr.set) {
      // Up to 10 kt above the constraint still counts as met: 258 kt against 250 is met, 261 is
      // not.
      w->spdCstrMet = w->predSpeed - w->spdCstr.value <= 10.0;
      met += w->spdCstrMet;
    }
    w->predState = 1;
    ++visited;
    prevLeg = w;
    if (w->role == kRoleDestination) break;
  }
  // The trip and the reserves once the destination is predicted.
  UpdateFuelPlanning(ctx, plan, hub && plan == hub->activePlan() ? hub->altnPlan() : nullptr);

  cPerfContext::cMemory& m = ctx->memory;
  if (visited != m.predictedCount || met != m.metSpeedCount) {
    m.predictedCount = visited;
    m.metSpeedCount = met;
    ctx->changed = 1;
  }

  // Pseudo waypoints afresh.
  RemovePseudoWpts(plan);
  bool tocPlaced = false;
  double tocDist = -1.0;
  int tocIndex = -1;
  // Runs after the waypoint loop because PlacePseudo can interpolate between the waypoints' new
  // predictions.
  for (int k = 0; k < plan->profile.Count(); ++k) {
    const cProfilePoint point = *plan->profile.At(k);
    if (point.kind != 2 && point.kind != 3 && point.kind != 4 && point.kind != 6) continue;
    if (point.kind == 3) tocDist = point.dist;
    if (!(point.dist > 0.0) || !(point.dist < plan->distToDest)) continue;
    // Looked up afresh for each point, as every insertion shifts the indexes behind it.
    const int i = GetWptIndex_AtDist(plan, point.dist);
    if (point.kind == 3) tocIndex = i;
    if (i < 1) continue;
    cFPWaypoint* w = PlacePseudo(ctx, plan, point, i);
    if (!w) {
      if (point.kind == 2) LogLine(g_fmgsLog, "Next WPT error 1.\n");
      if (point.kind == 3) LogLine(g_fmgsLog, "Next WPT error 3.\n");
      if (point.kind == 4) LogLine(g_fmgsLog, "Next WPT error 5.\n");
      if (point.kind == 6) LogLine(g_fmgsLog, "Decel error: %s.\n", first->ident);
    } else if (point.kind == 3) {
      tocPlaced = true;
    }
  }
  if (!tocPlaced && r->flightPhase < 3) {
    if (tocDist >= 0.0 && tocIndex < 1)
      LogLine(g_fmgsLog, "Cannot get TOC: % .2f, % .2f; tmp_index: %d.\n", tocDist, plan->distToDest,
              tocIndex);
    else
      LogLine(g_fmgsLog, "Cannot get TOC: % .2f, % .2f.\n", tocDist, plan->distToDest);
  }

  // The DECEL distance, from the reference profile or the aircraft's gauges.
  const double refDecel = [&] {
    for (const cProfilePoint& p : plan->refProfile)
      if (p.kind == 6) return p.dist;
    return -1.0;
  }();
  // Order of preference: the present profile, the reference profile, then, before phase 6, the
  // gauge variable if the distance lies outside the plan. In the first two -1 stands for none.
  const double decelProfile = ProfileDistOfKind(6, plan);
  ctx->decelDist = decelProfile >= 0.0 ? decelProfile : refDecel;
  if ((!(ctx->decelDist > 0.0) || !(ctx->decelDist < plan->distToDest)) && r->flightPhase < 6) {
    const double v = Finite(cNamedVar("MCDU_Decel2Dest_Dist").Get());
    ctx->decelDist = v;
    if (std::fabs(v - m.lastDecelVar) > 0.03) {
      m.lastDecelVar = v;
      LogLine(g_fmgsLog,
              "DECEL dist: % .2f. TotalDist: % .2f, Phase=%d.\t ALT=%d, ApprAltThr=%d. Managed=%d.\n", v,
              plan->distToDest, r->flightPhase, TruncInt(ctx->state.pressureAlt),
              plan->destination->runway.elevation + 7200, hub && HubSpeedManaged(*hub) ? 1 : 0);
    }
  }
  bool decelPlaced = false;
  for (const cFPWaypoint* w : plan->wpts) decelPlaced |= w->pseudoType == 6;
  if (!decelPlaced && ctx->decelDist > 0.0 && plan->distToDest - ctx->decelDist > -2.0) {
    // A deceleration point less than 2 NM behind the aircraft is still shown, pulled forward to
    // the present position: with 10 NM to go and a distance of 11.5 it is placed at 10.
    const double x = plan->distToDest - ctx->decelDist < 0.0 ? plan->distToDest : ctx->decelDist;
    cProfilePoint point;
    point.kind = 6;
    point.dist = x;
    const int i = GetWptIndex_AtDist(plan, x);
    if (i >= 1 && !PlacePseudo(ctx, plan, point, i)) LogLine(g_fmgsLog, "Decel error: %s.\n", first->ident);
  }
}

// Steps that alter what is shown raise `changed`; the export at the end acts on it and clears it,
// so it must stay after all of them. UpdateManagedTargets and the export run even when the plan's
// performance data is not ready.
void cPerfContext::UpdatePredictions() {
  cFMGC_Data* hub = Hub();
  if (!hub) return;
  cFlightPlan* plan = hub->activePlan();
  if (!plan) return;

  // Without an earlier frame to compare with (previous is -1) the step is 0, so the timer does not
  // jump.
  const double dt = root && root->frameTimer && root->frameTimer->previous != -1.0
                        ? root->frameTimer->now - root->frameTimer->previous
                        : 0.0;
  memory.frameDt = Finite(dt);
  predTimer += memory.frameDt;

  const double e1 = ReadModuleVar(kTokenEngine1Running);
  const double e2 = ReadModuleVar(kTokenEngine2Running);
  // Summed wide: two flags at the int's limit are no overflow.
  const int n = TruncInt(static_cast<double>(TruncInt(e1)) + TruncInt(e2));
  if (n != enginesRunning) {
    if (shownPageId.load() == kPageInitB && enginesRunning == 0) pageRequest = kPageFuelPred;
    LogLine(g_fmgsLog, "EnginesRunning: %d,%d.\n", TruncInt(e1), TruncInt(e2));
  }
  enginesRunning = n;
  fuelOnBoardKg = TruncInt(Finite(ReadModuleVar(kTokenFuelLb)) / 2.20462262);

  state = hub->aircraft;
  if (!hub->hooks.filterAircraftState) {
    // Without the autopilot interface's filter the unit's own values stand for the filtered state.
    if (const cADIRU_Device* unit = HubAdiru(*hub)) {
      state.cas = unit->cas;
      state.tas = unit->tas;
      state.pressureAlt = unit->pressureAltitude;
      state.fpa = unit->flightPathAngle;
    }
  }

  cPerfInitData* r = plan->perf;
  // Here the phase can only be raised to the plan's; ResetData brings it back to 0.
  if (r->flightPhase > flightPhase) flightPhase = r->flightPhase;

  UpdatePerfData(this, plan);
  // Rebuilt on each pass because the entries hold distances to go, which shrink in flight; this
  // also discards the climb marks PredToc set on the old entries.
  BuildCstrLists(plan);

  cLNavServices* lnav = root && root->lnav ? root->lnav->Services() : nullptr;
  if (plan->perfReady) {
    UpdateFlightPhase();
    if (r->flightPhase < 7 && plan->distToDest > 0.0) {
      if (!plan->profileBuilt) RebuildReference(this, plan);
      // h is the timer in eighteenths of a second. gateB is true when h is 0, 18, 36 and so on,
      // one second apart; gateA at 70, 142 and so on, four seconds apart.
      const int64_t h = static_cast<int64_t>(std::trunc(predTimer * 18.0 + 0.5));
      const bool gateA = (h + 2) % 72 == 0;
      const bool gateB = h % 18 == 0;
      if (plan->profileBuilt && predTimer > kPredictionPeriod) {
        plan->profile.Clear();
        PrPredict(this, plan);
        predTimer = 0.0;
        plan->predicted = plan->predictedValid = 1;
        if (TimesMovedSinceExport(plan, &memory.exportedTimes)) changed = 1;
        const int sum = plan->WptCount() + CounterpartCount(hub);
        if (sum != memory.wptCountSum) {
          changed = 1;
          memory.wptCountSum = sum;
        }
      } else if (exportCountdown >= 1) {
        --exportCountdown;
        changed = 1;
      }
      if (gateA || predTimer >= 19.89) {
        for (auto [name, a, b] : {std::tuple{"MCDU_TO_F", &r->flapRetr, &r->appFlapRetr},
                                  std::tuple{"MCDU_TO_S", &r->slatRetr, &r->appSlatRetr},
                                  std::tuple{"MCDU_TO_0", &r->greenDot, &r->appGreenDot}}) {
          const double v = cNamedVar(name).Get();
          // The range also refuses a NaN. A value is written to the takeoff and the approach slot
          // alike and marked as not computed.
          if (v >= 1.0 && v <= 998.0) {
            for (cValueSlot* s : {a, b}) {
              s->value = TruncInt(v);
              s->set = 1;
              s->computed = 0;
            }
          }
        }
        // In cruise the top of descent follows the gauge between predictions; moves of 0.05 NM or
        // less are ignored and cause no export.
        if (flightPhase == 3) {
          const int k = ProfilePointOfKind(plan, 4);
          if (k >= 0) {
            cProfilePoint* tod = plan->profile.At(k);
            const double v = Finite(cNamedVar("MCDU_TOD2DEST_DIST").Get());
            if (std::fabs(v - tod->dist) > 0.05) {
              tod->dist = v;
              MoveTod(plan, v);
              changed = 1;
            }
          }
        }
        // A ZFW that is not marked computed is left alone. The gauge value is scaled by 1000, so
        // 62.5 becomes 62500 kg, and differences under 1 kg are ignored.
        if (flightPhase < 1 && r->zfw.set && r->zfw.computed) {
          const double z = cNamedVar("TS_ZFW_Calc").Get();
          if (z > 0.0 && z <= 150.0 && std::fabs(z * 1000.0 - r->zfw.value) >= 1.0) {
            r->zfw.value = TruncInt(z * 1000.0);
            r->zfw.set = r->zfw.computed = 1;
          }
        }
      } else if (flightPhase >= 2 && gateB) {
        if (lnav) lnav->WriteCstrLVars(true);
        if (plan->crossTrack > 0.35 && plan->crossTrack != 10000.0) changed = 1;
      }
      if (PredictFJC(this, plan, gateA)) predTimer = kPredictSoon;
      // The sum of all distances in hundredths of a NM serves as a cheap fingerprint of the
      // points, so the list itself need not be kept for comparison.
      int64_t sum = 0;
      for (const cProfilePoint& p : *profilePoints) sum += static_cast<int64_t>(std::trunc(p.dist * 100.0));
      if (sum != memory.psdDistSum) {
        memory.psdDistSum = sum;
        changed = 1;
      }
      if (todFromGauge && flightPhase <= 3) {
        todDist = plan->distToDest - Finite(cNamedVar("MCDU_TOD2DEST_DIST").Get());
        if (!(todDist > 0.0)) todDist = -1.0;
        cNamedVar("MCDU_TOD_DIST").SetDouble(todDist);
      }
    }
  } else {
    plan->predicted = plan->predictedValid = plan->profileBuilt = 0;
    hub->altnPlan()->predicted = hub->altnPlan()->predictedValid = 0;
    plan->refProfile.Clear();
    plan->profile.Clear();
    profilePoints->Clear();
  }

  UpdateManagedTargets(this);

  if (changed) {
    if (hub->hooks.writeFplData) hub->hooks.writeFplData(*hub, plan);
    changed = 0;
    // The plan data goes out on every change; the constraint variables are left out during the
    // middle of the countdown, which would otherwise rewrite them on pass after pass.
    if ((exportCountdown < 1 || exportCountdown >= 79) && lnav) lnav->WriteCstrLVars(false);
  }
  cNamedVar("MCDU_WPT_DEST_Dist").SetDouble(Finite(plan->distToDest));
}

// Clears the state of the flight but not `memory`, so change detection still compares with the
// last values. The timer restarts at 0, which puts the next prediction 20 s away unless a rebuild
// brings it forward.
void cPerfContext::ResetData() {
  flightPhase = 0;
  goAroundResume = 0;
  todDist = 999999.0;
  todFromGauge = 0;
  decelDist = 0.0;
  predTimer = 0.0;
  exportCountdown = 0;
  cstrPredictions->Clear();
  profilePoints->Clear();
  changed = 1;
}

// The hooks hold ctx as a plain pointer, so ctx has to outlive them; a second call replaces the
// three hooks.
void InstallPredictionHooks(cFMGC_Data* hub, cPerfContext* ctx) {
  if (!hub || !ctx) return;
  hub->hooks.updatePredictions = [ctx](cFMGC_Data&) { ctx->UpdatePredictions(); };
  hub->hooks.resetPredictions = [ctx](cFMGC_Data&) { ctx->ResetData(); };
  hub->hooks.flightPhase = [ctx](const cFMGC_Data&) { return ctx->flightPhase; };
}
