// Sequencing bookkeeping of cLNav: the passed waypoint's housekeeping, making it the FROM waypoint, and the
// nearest-point search both use.
#include <cstdio>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/path_geometry.h"

using namespace guidance;

namespace {

bool IsSet(const cLatLon& p) { return cLatLon::IsSet(&p); }

}  // namespace

// RealWptAt moves the index it is given onto the waypoint it finds, so the second search starts
// just past the first result. If either fix is unset the distances are not compared and the first
// waypoint is returned; a tie goes to it too.
cFPWaypoint* NearestPoint(cFlightPlan* plan, const cLatLon& position) {
  if (!plan) return nullptr;
  int i = 0;
  cFPWaypoint* a = plan->RealWptAt(&i, 0, '+');
  if (!a) {
    LogLine(g_fmgsLog, "NearestPoint error.\n");
    return plan->fromWpt;
  }
  int j = i + 1;
  cFPWaypoint* b = plan->RealWptAt(&j, 0, '+');
  if (b && b->legType != 0 && IsSet(b->fix) && IsSet(a->fix) &&
      Distance(position, b->fix) < Distance(position, a->fix))
    return b;
  return a;
}

// A null w skips the waypoint's own housekeeping, but the nearest point, the constraint L:vars and
// the long-straight values are still refreshed below.
void cLNav::WaypointPassed(cFPWaypoint* w, cFlightPlan* plan) {
  if (!plan || !owner) return;
  cFMGC_Data& hub = *owner;
  if (w) {
    LogLine(g_fmgsLog, "WPT passed: %s,%d,%d,%d.\n", w->ident, w->legType, w->role, w->procFlag);
    const int kind = w->altCstrType;
    if (kind >= 1 && kind <= 4 && w->altCstr1.set && hub.FlightPhase() > 2) {
      const cFPWaypoint* tod = plan->TodWpt();
      const double todDist = tod ? plan->distToDest - tod->distToGo : 999.0;
      // Both sides are distances along the path from its start. With 200 NM to the destination, a
      // T/D 90 NM before it gives 110 and a waypoint with 195 to go gives 5, so the waypoint was
      // passed before the descent. Kind 3 then clears the COND3 and COND4 variables.
      if (todDist > plan->distToDest - w->distToGo) {
        char name[32];
        for (int k = kind; k <= 4; ++k) {
          std::snprintf(name, sizeof name, "COND%d_DES_Changed", k);
          cNamedVar(name).SetDouble(0.0);
        }
      }
    }
    const int index = plan->IndexOfId(w->id);
    if (index >= 0) {
      cFPWaypoint* after = plan->WptAt(index + 2);
      if (after && w->role == kRoleEnRoute && w->proc[0] == 0 && after->interceptCount > 0) {
        LogLine(g_fmgsLog, "Possible problem with %s fixed, packet # reset from %d.\n", after->ident,
                after->interceptCount);
        // A piece index above zero makes the builder's Walk keep a leg's pieces as already begun.
        // The aircraft has not reached this leg yet, so a leftover index would stop it from being
        // rebuilt.
        after->interceptCount = 0;
        after->transition.tail = 0;
      }
      cFPWaypoint* next = plan->WptAt(index + 1);
      if (next && radialCrossDist < 0.0 && next->legType == kLegDF && w->legType == kLegTF &&
          std::strcmp(w->ident, "INTCPT") == 0 &&
          (w->interceptCount >= w->segs.Count() || w->transition.segs.Count() == 0) &&
          cNamedVar("MCDU_DIR_RDL_NAVARM").IsTrue()) {
        cNamedVar("MCDU_DIR_RDL_NAVARM").SetInt(0);
        cNamedVar("MCDU_DIR_TO_PRESSED").SetInt(0);
        LogLine(g_fmgsLog, "MCDU_DIR_* - INCPT curve is reached at %s. %d,%d.\n", w->ident, w->segs.Count(),
                w->transition.segs.Count());
        w->sequenced = 1;
        w->interceptCount = 1;
      }
      if (w->sequenced && next && next->role == kRoleDiscontinuity) SetPPOS(true);
    }
    // The F-PLN page rewrites its waypoint index on its own pass, after the flight-plan lock is released.
    if (hub.hooks.publishFplnIndex) hub.hooks.publishFplnIndex(hub);
  } else {
    LogLine(g_fmgsLog, "WPT passed (undef).\n");
  }
  nearestPoint = NearestPoint(plan, {hub.GetPosLat(), hub.GetPosLon()});
  // Quiet builds rewrite the export file while this is above zero and count it down by one, so the
  // new sequence is written over several builds.
  rebuildRequest = 3;
  WriteCstrLVars(false);
  type4Count = 0;
  hub.apState.lnav.longStraightCorrection = 0.0;
  longStraightLength = 0.0;
}

bool cLNav::ErasePassedWaypoint(cFlightPlan* plan, int toIndex, bool force) {
  if (!plan || !owner) return false;
  cFMGC_Data& hub = *owner;
  if (plan == hub.activePlan()) {
    cFlightPlan* sec = hub.secPlan();
    // The secondary follows only where it starts with the waypoint passed: its FROM record takes that
    // waypoint as it leaves, and nothing else.
    if (sec && sec != plan) plan->DeleteIfSame(0, sec);
  }

  cFPWaypoint* first = plan->WptAt(0);
  if (!first) return false;
  if (first->IsPseudo()) {
    int i = 0;
    cFPWaypoint* real = plan->RealWptAt(&i, 0, '+');
    if (real && i <= toIndex && force) {
      plan->fromWpt->CopyFrom(*real);
      plan->DeleteWpt(i, true);
      LogLine(g_fmgsLog, "WPT passed and erased: %s.\n", plan->fromWpt->ident);
    }
  } else {
    int erase = 0;
    if (radialCrossDist < 0.0 && first->legType == kLegIF && std::strcmp(first->ident, "IN-BND") == 0) {
      cFPWaypoint* to = plan->WptAt(toIndex);
      // Read once before the reset below, so the erase decision still sees the armed state this
      // call began with.
      const int navarm = static_cast<int>(cNamedVar("MCDU_DIR_RDL_NAVARM").Get());
      if (to) {
        LogLine(g_fmgsLog, "DirTo Rdl prev WPT: %s, %d, %d, %d, %d.\n", to->ident, to->interceptCount,
                to->segs.Count(), to->transition.segs.Count(), navarm);
        if (std::strcmp(to->ident, "INTCPT") != 0 || to->transition.segs.Count() == 0) {
          Services()->DeleteRadialIn(false);
          radialCrossDist = 0.0;
          cNamedVar("MCDU_DIR_RDL_NAVARM").SetInt(0);
        }
        if (to->interceptCount >= to->segs.Count() || navarm == 0) {
          erase = toIndex;
          // Here the TO waypoint is erased and IN-BND stays at the head of the plan. It takes over
          // the transition so that the turn onto the next leg does not go with the erased
          // waypoint.
          first->transition.CopyFrom(to->transition);
        }
      }
    }
    cFPWaypoint* gone = plan->WptAt(erase);
    // The record is copied before the deletion, which takes it out of the plan.
    plan->fromWpt->CopyFrom(*gone);
    plan->DeleteWpt(erase, true);
  }
  lastDistToTo = 999.0;
  rebuildRequest = 3;
  return true;
}
