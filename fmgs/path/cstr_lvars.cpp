// The constraint L:vars: the next altitude and speed constraints of the active plan, the constraint slots
// the panel's flight director logic reads, the FAF-to-destination distance and the missed approach's highest
// altitude. Distances in NM from the aircraft along the path, altitudes in ft, speeds in kt.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fmgs/core/named_var.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/navdata/nav_records.h"

namespace {

struct CstrSlot {
  int value = 0;  // ft, 0 empty
  double dist = 0.0;
  bool approachSide = false;
  bool missed = false;
  bool departure = false;
  bool descentSide = false;
};

bool HasAltCstr(const cFPWaypoint& w) {
  if (w.altCstrType < 1 || w.altCstrType > 4 || !w.altCstr1.set) return false;
  // A SID CA leg flown over does not hold the next altitude constraint.
  return !(w.role == kRoleSid && w.legType == kLegCA && w.overfly);
}

double WptDistance(const cFMGC_Data& hub, const cFlightPlan& plan, int index, const cFPWaypoint& w) {
  if (index == 1 && w.segs.Count() > 0 &&
      (w.transition.segs.Count() > 0 || (w.legType == kLegAF && (w.flags & kFlagFaf)))) {
    // The TO waypoint ends on its turn: the distance to the point of the turn abeam the fix.
    const cLatLon aircraft = {hub.GetPosLat(), hub.GetPosLon()};
    cLatLon point = w.fix;
    if (w.transition.segs.Count() > 0) {
      const cPathSegment& arc = *w.transition.segs.At(0);
      if (arc.kind == cPathSegment::kArc)
        point = guidance::Move(arc.centre, guidance::Bearing(arc.centre, w.fix), arc.radius);
    }
    return guidance::Distance(aircraft, point);
  }
  return std::max(plan.distToDest - w.distToGo, 0.01);
}

void WriteCstrCondLVars(int phase, int number, const CstrSlot& slot) {
  double cond = 0.0, condDist = 0.0, des = 0.0, desDist = 0.0;
  bool shown;
  if (slot.missed)
    shown = phase == 6;
  else
    shown = phase < 6 && (slot.approachSide ? phase > 3 : phase <= 2);
  if (shown) {
    cond = slot.value;
    condDist = slot.dist;
  }
  if (slot.descentSide && !slot.departure) {
    des = slot.value;
    desDist = slot.dist;
  }
  char name[48];
  std::snprintf(name, sizeof name, "MCDU_WPT_ALTCSTR_COND%d", number);
  cNamedVar(name).SetDouble(cond);
  std::snprintf(name, sizeof name, "MCDU_WPT_ALTCSTR_COND%d_Dist", number);
  cNamedVar(name).SetDouble(condDist);
  std::snprintf(name, sizeof name, "MCDU_WPT_ALTCSTR_COND%d_DES", number);
  cNamedVar(name).SetDouble(des);
  std::snprintf(name, sizeof name, "MCDU_WPT_ALTCSTR_COND%d_Dist_DES", number);
  cNamedVar(name).SetDouble(desDist);
}

}  // namespace

void cLNav::WriteCstrLVars(bool quiet) {
  if (!owner) return;
  const cFMGC_Data& hub = *owner;
  const cFlightPlan* plan = hub.activePlan();
  if (!plan || plan->WptCount() < 2 || plan->distToDest <= 0.0) return;
  const int phase = hub.FlightPhase();

  // First pass: the next constraints ahead.
  int altKind = 0, alt1 = 0, alt2 = 0;
  int spd = -1, spd2 = 0;
  double spdDist = 0.0, spd2Dist = 0.0;
  bool altFound = false, spdFound = false, spd2Found = false;
  int start = 0;
  plan->RealWptAt(&start, 0, '+');
  for (int i = start + 1; i < plan->WptCount(); ++i) {
    const cFPWaypoint& w = *plan->WptAt(i);
    if (w.IsPseudo() || w.legType == 0) continue;
    if (!altFound && HasAltCstr(w)) {
      altFound = true;
      altKind = w.altCstrType;
      alt1 = static_cast<int>(w.altCstr1.value);
      if (altKind == 4) alt2 = static_cast<int>(w.altCstr2.value);
    }
    if (w.spdCstr.set) {
      const bool valid = true;  // the record keeps no speed-constraint kind: every one is an "at or below"
      if (!spdFound) {
        spdFound = true;
        spd = valid ? w.spdCstr.value : -1;
        spdDist = WptDistance(hub, *plan, i, w);
      }
      if (!spd2Found && valid && (w.role != kRoleMissedApproach || phase == 6)) {
        spd2Found = true;
        spd2 = w.spdCstr.value;
        spd2Dist = WptDistance(hub, *plan, i, w);
      }
    }
  }
  cNamedVar("MCDU_WPT_ALTCSTR_COND").SetDouble(altKind);
  cNamedVar("MCDU_WPT_ALTCSTR").SetDouble(alt1);
  cNamedVar("MCDU_WPT_ALTCSTR2").SetDouble(alt2);
  cNamedVar("MCDU_WPT_SPDCSTR").SetDouble(spd > 0 ? spd : 0);
  cNamedVar("MCDU_WPT_SPDCSTR_2").SetDouble(spd2);
  cNamedVar("MCDU_WPT_SPDCSTR_DIST").SetDouble(spdDist);
  cNamedVar("MCDU_WPT_SPDCSTR_2_DIST").SetDouble(spd2Dist);

  // Top of climb: its pseudo waypoint, else the profile point (before cruise), else 999 from cruise on.
  double toc = -1.0;
  for (const cFPWaypoint* w : plan->wpts)
    if (w->pseudoType == 3) {
      toc = w->distToGo;
      break;
    }
  if (toc < 0.0) {
    if (phase < 3) {
      for (const cProfilePoint& p : plan->profile)
        if (p.kind == 3) {
          toc = p.dist;
          break;
        }
    } else {
      toc = 999.0;
    }
  }

  // Second pass: the slots.
  CstrSlot slots[5];  // kinds 1-4, then the upper value of a window
  double fafDist = 10.0;
  bool fafFound = false, kind1Found = false;
  int finValue = 0;
  double finDist = 0.0;
  int prevKind2Value = -1;
  for (int i = 0; i < plan->WptCount(); ++i) {
    const cFPWaypoint& w = *plan->WptAt(i);
    if (w.IsPseudo() || w.legType == 0) continue;
    if (phase < 5 && !fafFound) {
      if (w.procFlag == 2) {
        fafDist = w.distToGo;
        fafFound = true;
      } else if (w.procFlag == 1 && !kind1Found) {
        fafDist = w.distToGo;
        kind1Found = true;
      }
    }
    if (!HasAltCstr(w)) continue;
    const int kind = w.altCstrType;
    const int value = static_cast<int>(w.altCstr1.value);
    const double dist = WptDistance(hub, *plan, i, w);
    if (kind == 2) {
      finValue = value;
      finDist = dist;
    }
    auto fill = [&](CstrSlot& s, int v) {
      s.value = v;
      s.dist = dist;
      s.departure = w.role == kRoleSid;
      s.approachSide = w.role == kRoleStar || w.role == kRoleApproachVia || w.role == kRoleApproach;
      s.missed = w.role == kRoleMissedApproach;
      s.descentSide = toc >= 0.0 ? toc > w.distToGo : (phase > 2 || w.cstrState > 3);
    };
    CstrSlot& slot = slots[kind - 1];
    if (slot.value == 0 || (kind == 2 && value == prevKind2Value)) fill(slot, value);
    if (kind == 4 && slots[4].value == 0) fill(slots[4], static_cast<int>(w.altCstr2.value));
    prevKind2Value = kind == 2 ? value : -1;
  }
  cNamedVar("MCDU_FAF2Dest_Dist").SetDouble(fafDist);
  for (int k = 0; k < 4; ++k) WriteCstrCondLVars(phase, k + 1, slots[k]);
  WriteCstrCondLVars(phase, 42, slots[4]);
  cNamedVar("MCDU_WPT_ALTCSTR_COND2_FIN").SetDouble(finValue);
  cNamedVar("MCDU_WPT_ALTCSTR_COND2_FIN_Dist").SetDouble(finDist);

  if (!quiet) {
    int highest = 0;
    bool inMissed = false;
    for (const cFPWaypoint* w : plan->wpts) {
      if (w->IsPseudo() || w->legType == 0) continue;
      if (w->role == kRoleMissedApproach) {
        inMissed = true;
        if (HasAltCstr(*w)) highest = std::max(highest, static_cast<int>(w->altCstr1.value));
      } else if (inMissed) {
        break;
      }
    }
    cNamedVar("MCDU_1STMAP_ALTCSTR").SetDouble(highest);
  }
}
