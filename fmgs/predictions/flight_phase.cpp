// The flight-phase manager: eight phases (0 preflight, 1 takeoff, 2 climb, 3 cruise, 4 descent, 5 approach,
// 6 go-around, 7 done), evaluated once per prediction pass in a fixed order of steps. Steps that test P0 see
// the phase on entry; the others see the phase left by the steps before them.
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/path/lnav.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/pred_inputs.h"
#include "fmgs/predictions/predictions.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

// UpdateFlightPhase counts a takeoff mode as a takeoff only when the readings behind both tokens
// are above 85.
constexpr int32_t kTokenEngine1 = 626;
constexpr int32_t kTokenEngine2 = 645;

// The PERF page of a new phase, when a PERF page from 11 up to the given last one is shown.
void SwitchPerfPage(cPerfContext* ctx, int phase) {
  // Indexed by the new phase; rows 0 and 1 are fillers, since lower phases return before the
  // lookup. Entering phase 3 with page 11 or 12 shown asks for page 13, while page 13 or higher
  // stays. Entering phase 7 takes pages 11 to 16 back to 11.
  static constexpr struct {
    int last, page;
  } kSwitch[8] = {{0, -1}, {0, -1}, {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16}, {16, 11}};
  const int shown = ctx->shownPageId.load();
  if (phase < 2 || phase > 7) return;
  if (shown >= 11 && shown <= kSwitch[phase].last) ctx->pageRequest = kSwitch[phase].page;
}

// Logs the points up to the first end marker, 30 to a line. With 35 points the first line holds 30
// names and ends in a comma, the second holds 5 and ends in a full stop. With exactly 30, the
// flush in the loop is skipped and the one after it writes them.
void LogPlanPoints(const cFlightPlan* plan) {
  std::string line;
  int onLine = 0;
  for (int i = 0; i < plan->WptCount(); ++i) {
    const cFPWaypoint* w = plan->WptAt(i);
    if (w->role == kRoleEndOfPlan || w->role == kRoleEndOfAltn) break;
    line += w->role == kRoleDiscontinuity && !w->ident[0] ? "(DISCON)" : w->ident;
    const cFPWaypoint* next = plan->WptAt(i + 1);
    const bool last = !next || next->role == kRoleEndOfPlan || next->role == kRoleEndOfAltn;
    line += last ? "." : ",";
    if (++onLine == 30 && !last) {
      LogLine(g_fmgsLog, "Flightplan points: %s\n", line.c_str());
      line.clear();
      onLine = 0;
    }
  }
  if (!line.empty()) LogLine(g_fmgsLog, "Flightplan points: %s\n", line.c_str());
}

}  // namespace

// Prepares the plan for a second arrival: the flown approach, destination and missed-approach
// points become en-route points, then the destination and its approach are added again behind
// them. The roles must be changed first, or the old destination would still carry the role given
// to the new one.
void GoAroundRoute(cFlightPlan* plan, cFMGC_Data* hub) {
  for (int i = 0; i < plan->WptCount(); ++i) {
    int index = i;
    cFPWaypoint* w = plan->RealWptAt(&index, 0, '+');
    if (!w) break;
    // RealWptAt can move index forward over entries it passes by; taking it back into i keeps the
    // loop from visiting the same waypoint again.
    i = index;
    if (w->role == kRoleMissedApproach || w->role == kRoleDestination || w->role == kRoleApproach) {
      w->role = kRoleEnRoute;
    } else if (w->role == kRoleEndOfPlan) {
      plan->NewMarkerWpt(i, kRoleDiscontinuity);
      break;
    }
  }
  const int n = plan->WptCount();
  const cFPWaypoint* beforeEnd = plan->WptAt(n - 2);
  // The insertion index depends on whether the next-to-last entry is a discontinuity. With 12
  // entries it is 11 if entry 10 is a discontinuity, and 10 otherwise.
  const int at = beforeEnd && beforeEnd->role == kRoleDiscontinuity ? n - 1 : n - 2;
  cPlanAirport* dest = plan->destination;
  const int added = plan->AddAirport(&dest->airport, at, kLegTF, kRoleDestination);
  // With a runway set, the new destination point sits at the runway's position and elevation
  // instead of the airport's.
  if (cFPWaypoint* d = plan->DestinationWpt(); d && added >= 0 && dest->runwaySet) {
    d->fix = {dest->runway.latitude, dest->runway.longitude};
    d->predAlt = dest->runway.elevation;
  }

  // k counts from 1, while InsertArrivalProc gets k - 1. A value of 2 or more is used as it
  // stands; 1 or less starts the search by name below. If that finds nothing, 1 still inserts
  // procedure 0, and 0 or less inserts none.
  int k = TruncInt(cNamedVar("MCDU_SELECTEDFINALIDX").Get());
  if (k <= 1 && dest->runwaySet && hub) {
    static constexpr const char* kPrefix[6] = {nullptr, "I", "D", "G", "N", "L"};
    const char* prefix =
        plan->approachType >= 1 && plan->approachType <= 5 ? kPrefix[plan->approachType] : nullptr;
    cNavDataReader* reader = hub->navDb.Reader(kReaderProcedure);
    if (prefix && reader) {
      auto lock = hub->navDb.Lock();
      // The name sought is the approach type's letter followed by the runway designator: type 1
      // with designator 27L gives I27L.
      const std::string wanted = std::string(prefix) + dest->RunwayDesignator();
      const int count = reader->proc_num(dest->ident);
      for (int i = 0; i < count; ++i) {
        int line = 0;
        const cNavProcedure* h = reader->proc_v2(dest->ident, i, &line);
        if (h && h->type == kProcFinal && wanted == h->name) {
          k = i + 1;
          break;
        }
      }
    }
  }
  // The same approach comes back under the name it had (the display shows it).
  const std::string name = dest->approach;
  // name is a copy, so the insertion may rewrite dest->approach without changing the text it was
  // given.
  if (k >= 1) plan->InsertArrivalProc(plan, k - 1, kRoleApproach, name.c_str());
}

// Keeps the position of the first waypoint with pseudoType 4 in the plan; without one, plan->tod
// stays as it was.
void SaveTodPosition(cFlightPlan* plan) {
  for (const cFPWaypoint* w : plan->wpts) {
    if (w->pseudoType != 4) continue;
    plan->tod = w->fix;
    LogLine(g_fmgsLog, "TOD position saved: [%.2f, %.2f].\n", w->fix.lat, w->fix.lon);
    return;
  }
}

// Each step may overwrite the phase set by an earlier one, so the last step that applies wins, and
// reordering them changes the outcome. Without a hub nothing is evaluated.
bool cPerfContext::UpdateFlightPhase() {
  cFMGC_Data* hub = Hub();
  if (!hub) return true;
  cFlightPlan* plan = hub->activePlan();
  cPerfInitData* r = plan->perf;
  // Testing this copy stops a chain of changes in one pass: a flight that goes from 1 to 2 in step
  // 2 can't go on to 3 in step 3, which wants a 2 on entry.
  const int p0 = flightPhase;
  const double gs = HubGroundSpeed(*hub);
  const double cas = state.cas;
  const double alt = state.pressureAlt;
  const bool onGround = HubOnGround();
  const bool bothEngines = ReadModuleVar(kTokenEngine1) > 85.0 && ReadModuleVar(kTokenEngine2) > 85.0;

  // 1. Takeoff.
  if ((p0 == 0 || p0 == 7) && (gs > 90.0 || (HubTakeoffMode(*hub) && bothEngines))) {
    // More than 90 kt over the ground is enough by itself; below that, the takeoff mode and both
    // engines are needed. Phase 7 is accepted as well, so a new takeoff need not pass through
    // preflight.
    flightPhase = 1;
    if (plan->HasAirports() && plan->inUse) LogPlanPoints(plan);
    if (root && root->lnav && root->lnav->Services()) root->lnav->Services()->WriteDump(plan);
  }

  // 2. Climb.
  const int mode = hub->vertActive;
  const bool climbMode =
      mode == 2 || mode == 3 || mode == 4 || mode == 5 || mode == 6 || mode == 7 || mode == 8 || mode == 12;
  // Once airborne, any one of three conditions ends the takeoff: a listed vertical mode, pressure
  // altitude above accHeight with two engines, or airspeed above green dot with fewer than two.
  const bool fromTakeoff = p0 == 1 && !onGround &&
                           (climbMode || (enginesRunning >= 2 && alt > r->accHeight.value) ||
                            (enginesRunning < 2 && cas > r->greenDot.value));
  // Raising the cruise level above the aircraft during cruise, descent or approach brings back the
  // climb. This relies on crzLevelChanged still being set, which step 12 clears at the end of the
  // pass.
  const bool higherCruise = r->crzLevelChanged && r->crzAlt.value > alt && (p0 == 3 || p0 == 4 || p0 == 5);
  const bool resume = p0 == 6 && goAroundResume && plan->distToDest > 50.0;
  if (fromTakeoff || higherCruise || resume) {
    flightPhase = 2;
    if (!resume) plan->CheckRoute();
    hub->autoResetDone = 0;
    SwitchPerfPage(this, 2);
  }

  // 3. Cruise.
  if (p0 == 2 && std::fabs(alt - r->crzAlt.value) < 400.0) {
    // The margin is strict: with a cruise altitude of 35000 ft, climb ends at 34601 ft but not yet
    // at 34600.
    flightPhase = 3;
    plan->CheckRoute();
    SwitchPerfPage(this, 3);
  }

  // 4. Descent, when the aircraft's gauges start it.
  if (p0 == 2 || p0 == 3) {
    const double early = cNamedVar("MCDU_Early_DES").Get();
    // The fraction is dropped, so 0.9 still counts as off. Coming after steps 2 and 3, this
    // descent replaces a cruise set in the same pass.
    if (std::trunc(early) != 0.0) {
      flightPhase = 4;
      SwitchPerfPage(this, 4);
      LogLine(g_fmgsLog, "MCDU_Early_DES activated: %.2f/%.2f.\n", todDist, plan->distToDest);
      SaveTodPosition(plan);
      if (plan->destination->runwaySet)
        LogLine(g_fmgsLog, "ARR RWY: %s (elev: %d ft).\n", plan->destination->runway.name,
                plan->destination->runway.elevation);
    }
  }

  // 5.
  if (decelDist < 0.0) decelDist = 13.0;

  // 6. Approach.
  const bool autoAppr =
      p0 == 4 && decelDist > plan->distToDest && alt < plan->destination->runway.elevation + 7200.0;
  // The pilot's activation works from climb, cruise, descent and go-around, without the distance
  // and height tests of the automatic one. With decelDist 13 and a runway at 300 ft, the automatic
  // one needs less than 13 NM to go and less than 7500 ft.
  const bool manualAppr = (p0 == 2 || p0 == 3 || p0 == 4 || p0 == 6) && r->apprActivated == 2;
  if (autoAppr || manualAppr) {
    const double lat = cNamedVar("FMA_Latmode_act").Get();
    // A lateral mode from 3.0 to 3.5 holds back the automatic activation, which is tested again
    // next pass; a manual one goes ahead regardless.
    if (lat < 3.0 || lat > 3.5 || manualAppr) {
      LogLine(g_fmgsLog, "Approach ON: % .1f, % .1f (%s). MCDUAppType: %d, LatMode: % .1f.\n", decelDist,
              plan->distToDest, manualAppr ? "MAN" : "AUTO", plan->approachType, lat);
      flightPhase = 5;
      // The request is used up here; left at 2, it would start the approach again right after a
      // go-around.
      r->apprActivated = 0;
      SwitchPerfPage(this, 5);
      if (!manualAppr) cNamedVar("MCDU_ApprActivated").SetDouble(2.0);
    }
  }

  // 7. Go-around.
  if ((p0 == 2 || p0 == 3 || p0 == 4 || p0 == 5) && HubGoAroundMode(*hub)) {
    // Coming after step 6, a go-around wins over an approach activated in the same pass, and it
    // withdraws the activation too.
    flightPhase = 6;
    SwitchPerfPage(this, 6);
    r->apprActivated = 0;
    cNamedVar("MCDU_ApprActivated").SetDouble(0.0);
    cNamedVar("MCDU_THR_ACC").SetDouble(r->gaAccHeight.value);
    cNamedVar("MCDU_THR_RED").SetDouble(r->gaThrRedHeight.value);
    GoAroundRoute(plan, hub);
    // The export this pass writes comes before the path builder has placed the re-inserted legs: the next
    // builds write it again with their positions.
    if (root && root->lnav) root->lnav->rebuildRequest = 3;
  }

  // 8. Done.
  if (p0 == 5 && onGround && gs < 85.0) {
    // The limit of 85 kt lies below the 90 kt of step 1, so a landing roll that has just reached
    // phase 7 isn't taken for a takeoff by its ground speed.
    flightPhase = 7;
    SwitchPerfPage(this, 7);
    todFromGauge = 0;
    if (root && root->radioSet) {
      cRadioSet* radios = root->radioSet;
      for (CAbstractRadio* radio :
           {static_cast<CAbstractRadio*>(&radios->vor1), static_cast<CAbstractRadio*>(&radios->vor2),
            static_cast<CAbstractRadio*>(&radios->ils), static_cast<CAbstractRadio*>(&radios->adf1),
            static_cast<CAbstractRadio*>(&radios->adf2)}) {
        // Radios already on automatic tuning are passed over, so Refresh runs just for those whose
        // mode changes.
        if (radio->tuneMode == CAbstractRadio::kTuneAuto) continue;
        radio->tuneMode = CAbstractRadio::kTuneAuto;
        radio->Refresh();
      }
    }
  }

  // 9. Engine-off delay, in elapsed time (the prediction timer restarts at every prediction and would count
  // the same seconds many times over).
  if (enginesRunning > 0) {
    engineOffTime = 0.0;
  } else if (engineOffTime < engineOffDelay) {
    // The sum stops at the delay. With 15 s and passes of 0.5 s it is reached after 30 passes, and
    // one pass with an engine running starts it again from zero.
    engineOffTime = std::min(engineOffTime + memory.frameDt, engineOffDelay);
  }
  engineOffElapsed = engineOffTime >= engineOffDelay;

  // 10. Preflight.
  if (onGround && gs < 5.0 &&
      (((p0 == 2 || p0 == 3 || p0 == 4) && flightPhase != 7) || (p0 != 0 && p0 != 5 && engineOffElapsed))) {
    // Stopped on the ground, phases 2 to 4 fall back at once, while 1, 6 and 7 wait for the
    // engine-off delay. Phase 5 is left out because step 8 takes it to 7 first.
    flightPhase = 0;
    if (cFPWaypoint* from = plan->fromWpt) {
      from->legType = 0;
      from->segs.Clear();
    }
  }

  // 11.
  r->flightPhase = flightPhase;
  // Compared with the phase on entry, so intermediate values set and replaced within the pass are
  // not announced.
  if (flightPhase != p0) {
    cNamedVar("MCDU_FLT_PHS").SetDouble(flightPhase);
    LogLine(g_fmgsLog, "Flight phase changed: %d.\n", flightPhase);
    if (p0 == 2) goAroundResume = 0;
    changed = 1;
    predTimer = 19.945;
  }

  // 12.
  if (r->crzLevelChanged) {
    cNamedVar("MCDU_Cruisealt").SetDouble(r->crzAlt.value);
    LogLine(g_fmgsLog, "Cruisealt: %d.\n", r->crzAlt.value);
    changed = 1;
    // Cleared this late because step 2 needs the flag earlier in the same pass.
    r->crzLevelChanged = 0;
  }
  return true;
}
