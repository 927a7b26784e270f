// Lateral path tracking and waypoint sequencing: which piece of the active plan the aircraft is on, the
// guidance values for it, and passing the TO waypoint.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/path_build.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/predictions/predictions.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/navdata/nav_records.h"

using namespace guidance;

namespace {

constexpr double kAbeamRad = 0.05;

bool IsSet(const cLatLon& p) { return cLatLon::IsSet(&p); }
constexpr int32_t kTokenMagVar = 82;

cLatLon Aircraft(const cLNav& nav) { return {nav.owner->GetPosLat(), nav.owner->GetPosLon()}; }

const cADIRU_Device* Unit(const cLNav& nav) { return SelectValidADIRU(nav.owner->root); }

double PresentTrack(const cLNav& nav) {
  const cADIRU_Device* u = Unit(nav);
  return u ? u->TrackFromHeading() : 0.0;
}

// Ground-referenced speed for the turn feed-forward: the true airspeed when the air data give one.
double PresentSpeed(const cLNav& nav) {
  const cADIRU_Device* u = Unit(nav);
  if (!u) return 0.0;
  return u->tas > 1.0 ? u->tas : u->cas;
}

// The aircraft is abeam the fix on the arc: the bearing from the centre to the aircraft minus the bearing
// to the fix, taken in 0..2 pi, is below 0.05 rad.
bool AbeamOnArc(const cPathSegment& s, const cLatLon& aircraft, const cLatLon& fix) {
  double d = DegToRad(Bearing(s.centre, aircraft) - Bearing(s.centre, fix));
  d = std::fmod(d, 2.0 * M_PI);
  if (d < 0.0) d += 2.0 * M_PI;
  return d < kAbeamRad;
}

// The aircraft is abeam the fix on the arc or has flown past it on the arc: a turn that begins at its fix
// is sequenced there even when the first pass over the arc finds the aircraft already a little way round.
bool AbeamOrPastOnArc(const cPathSegment& s, const cLatLon& aircraft, const cLatLon& fix) {
  if (AbeamOnArc(s, aircraft, fix)) return true;
  const double fixBearing = Bearing(s.centre, fix);
  const double flown = TurnAngle(fixBearing, Bearing(s.centre, aircraft), s.direction);
  return flown <= TurnAngle(fixBearing, s.endBearing, s.direction) && flown < 180.0;
}

bool TrackPiece(const cPathSegment& s, cLNav& nav, double* xtk) {
  return s.kind == cPathSegment::kArc ? TrackArcSegment(s, nav, xtk) : TrackStraightSegment(s, nav, xtk);
}

// A climb to an altitude (CA, VA, FA) ends at its altitude, not where the predicted climb placed its end: the
// look-ahead reached that end a mile early (the missed approach's 2500 ft left at 2075 ft), and a landing
// left it at the threshold. Until then its last piece is flown on, along its course.
constexpr double kClimbEndToleranceFt = 50.0;
bool ClimbGoesOn(const cFPWaypoint& to, int piece, const cLNav& nav) {
  if (!IsAltitudeLeg(to.legType) || piece + 1 < to.segs.Count() || !(to.altCstr1.value > 0.0) ||
      !nav.Services())
    return false;
  return nav.Services()->PresentAltitudeFt() < to.altCstr1.value - kClimbEndToleranceFt;
}

void LogDone(const char* tag, const cPathSegment& s, const cLatLon& p, int index, const char* ident) {
  if (s.kind == cPathSegment::kArc) {
    if (ident)
      LogLine(g_fmgsLog, "[fly_lnav] Segment curve done %s: % .2f,% .2f,% .2f,%d. #%d of %s.\n", tag, p.lat,
              p.lon, s.radius, s.direction, index, ident);
    else
      LogLine(g_fmgsLog, "[fly_lnav] Segment curve done %s: % .2f,% .2f,% .2f,%d. #%d.\n", tag, p.lat, p.lon,
              s.radius, s.direction, index);
  } else {
    if (ident)
      LogLine(g_fmgsLog, "[fly_lnav] Segment straight done %s: % .2f,% .2f,%d,%d. #%d of %s.\n", tag, p.lat,
              p.lon, static_cast<int>(s.course), static_cast<int>(s.length), index, ident);
    else
      LogLine(g_fmgsLog, "[fly_lnav] Segment straight done %s: % .2f,% .2f,%d,%d. #%d.\n", tag, p.lat, p.lon,
              static_cast<int>(s.course), static_cast<int>(s.length), index);
  }
}

// The state the aircraft passed the waypoint in, kept in it before it becomes the FROM waypoint.
void RecordActuals(const cLNav& nav, cFlightPlan* plan, cFPWaypoint* w) {
  if (nav.owner->perfContext) RecordActualsAtWpt(w, nav.owner->perfContext, plan);
}

// Passing the TO waypoint: bookkeeping, then it becomes the FROM waypoint.
void Sequence(cLNav& nav, cFlightPlan* plan, cFPWaypoint* to, int toIndex) {
  nav.WaypointPassed(to, plan);
  RecordActuals(nav, plan, to);
  to->sequenced = 1;
  nav.ErasePassedWaypoint(plan, toIndex, false);
}

}  // namespace

cFPWaypoint* ToWaypoint(const cFlightPlan* plan, int* index) {
  if (!plan) return nullptr;
  for (int i = 1; i < plan->WptCount(); ++i) {
    cFPWaypoint* w = plan->WptAt(i);
    if (w->IsPseudo() || w->sequenced) continue;
    if (index) *index = i;
    return w;
  }
  return nullptr;
}

// The aircraft abeam or past the end of a straight piece: on the far side of the line through the end
// square to the piece's course there.
bool AbeamOrPastEnd(const cPathSegment& s, const cLatLon& p) {
  if (Distance(s.end, p) < 1e-6) return true;
  return std::fabs(AngleDiff180(Bearing(s.end, p), EndCourse(s))) < 90.0;
}

bool TrackStraightSegment(const cPathSegment& s, cLNav& nav, double* crossTrack) {
  cAutopilotState& ap = nav.owner->apState;
  if (s.length < 0.01) return true;
  const double track = PresentTrack(nav);
  const cLatLon look = Move(Aircraft(nav), track, std::max(nav.distanceAhead, 0.0));
  const double central = Distance(s.start, look) / kNmPerRadian;
  const double courseToLook = Bearing(s.start, look);
  const double xtkRad = std::asin(ClampUnit(std::sin(central) * std::sin(DegToRad(courseToLook - s.course))));
  double along = std::acos(ClampUnit(std::cos(central) / std::cos(xtkRad))) * kNmPerRadian;
  // Behind the start: the look-ahead point lies on the far side of the start from the piece's course. (Its
  // distance from the end says nothing once the point is past the end by more than the piece is long.)
  if (s.length > 0.25 && std::fabs(AngleDiff180(courseToLook, s.course)) > 90.0) along = -along;
  const double xtk = xtkRad * kNmPerRadian;
  *crossTrack = xtk;
  ap.lnav.kind = 3;
  ap.lnav.crossTrack = xtk;
  ap.lnav.trackAngleError = AngleDiff180(track, s.course);
  ap.lnav.nominalBank = 0.0;
  cNamedVar("FMGS_TmpVar1").SetDouble(s.length - along);
  // Finished once the look-ahead point or the aircraft itself is abeam or past the end, however far ahead
  // the look-ahead point lies.
  const bool finished = along >= s.length || AbeamOrPastEnd(s, Aircraft(nav));
  if (finished) {
    nav.growthCounter = 0;
    return true;
  }
  if (++nav.growthCounter >= 751) {
    nav.growthCounter = 0;
    nav.Services()->SetPredictionTimer(19.945);
  }
  if (nav.growthCounter % 18 == 0 && s.length > 100.0) {
    const int form = nav.owner->longStraightsAlternate;
    if (form == 3) {
      ap.lnav.longStraightCorrection = 0.0;
      nav.longStraightLength = s.length;
    } else if (form == 1 || form == 2) {
      if (std::fabs(ap.lnav.trackAngleError) <= 2.0) {
        ap.lnav.longStraightCorrection = 0.0;
      } else if (form == 1) {
        const double endCourse = EndCourse(s);
        ap.lnav.longStraightCorrection =
            -5.5 * (AngleDiff180(endCourse, Bearing(look, s.end)) + AngleDiff180(s.course, courseToLook));
      } else {
        ap.lnav.longStraightCorrection =
            -5.5 * (AngleDiff180(s.course, Bearing(look, s.end)) + ap.lnav.trackAngleError);
      }
    }
  }
  return false;
}

// An arc of more than 270 degrees: the look-ahead bearing's angle from the start in the turn direction,
// followed from pass to pass so that it grows past 180 and 360 without wrapping; finished at the sweep. A new
// arc starts from the side of the gap nearer its start.
bool WideArcFinished(const cPathSegment& s, cLNav& nav, double look, double sweep) {
  const bool right = s.direction != 0;
  double swept = Wrap360(right ? look - s.startBearing : s.startBearing - look);
  const bool same = Distance(nav.wideArcCentre, s.centre) < 0.01 && std::fabs(nav.wideArcStart - s.startBearing) < 0.01 &&
                    std::fabs(nav.wideArcEnd - s.endBearing) < 0.01;
  if (!same) {
    if (swept > sweep + (360.0 - sweep) * 0.5) swept -= 360.0;
  } else {
    while (swept - nav.wideArcSwept > 180.0) swept -= 360.0;
    while (nav.wideArcSwept - swept > 180.0) swept += 360.0;
  }
  nav.wideArcCentre = s.centre;
  nav.wideArcStart = s.startBearing;
  nav.wideArcEnd = s.endBearing;
  nav.wideArcSwept = swept;
  return swept >= sweep;
}

bool TrackArcSegment(const cPathSegment& s, cLNav& nav, double* crossTrack) {
  cAutopilotState& ap = nav.owner->apState;
  if (s.length < 0.2 || s.radius <= 0.0) return true;
  const bool right = s.direction != 0;
  const cLatLon aircraft = Aircraft(nav);
  const double lead = RadToDeg(std::max(nav.distanceAhead, 0.0) / s.radius);
  const double bearing = Bearing(s.centre, aircraft);
  const double look = right ? bearing + lead : bearing - lead;
  const double toGo = AngleDiff180(Wrap360(look), s.endBearing);
  const double desired = right ? Wrap360(bearing + lead * 0.5 + 90.0) : Wrap360(bearing - lead * 0.5 - 90.0);
  double xtk = Distance(s.centre, aircraft) - s.radius;
  if (right) xtk = -xtk;
  *crossTrack = xtk;
  const double v = PresentSpeed(nav);
  double bank = RadToDeg(std::atan(v * v / (s.radius * 6076.0 * 11.23)));
  if (right) bank = -bank;
  ap.lnav.kind = 3;
  ap.lnav.crossTrack = xtk;
  ap.lnav.trackAngleError = 0.9 * ap.lnav.trackAngleError + 0.1 * AngleDiff180(PresentTrack(nav), desired);
  ap.lnav.nominalBank = bank;
  cNamedVar("FMGS_TmpVar1").SetDouble(toGo);
  const double sweep = RadToDeg(s.length / s.radius);
  if (sweep > 270.0) return WideArcFinished(s, nav, look, sweep);
  return right ? (toGo > 0.0 && toGo <= 90.0) : (toGo < 0.0 && toGo >= -90.0);
}

bool fly_lnav(cLNav& nav, cFlightPlan* plan) {
  if (!plan || !nav.owner) return false;
  cFMGC_Data& hub = *nav.owner;
  cAutopilotState& ap = hub.apState;
  const cLatLon aircraft = Aircraft(nav);
  double xtk = plan->crossTrack;
  bool tracked = false;

  cLegTransition& own = plan->transition;
  if (own.segs.Count() > 0 && own.tail >= 0 && own.tail < own.segs.Count()) {
    const cPathSegment s = *own.segs.At(own.tail);
    tracked = true;
    if (TrackPiece(s, nav, &xtk)) {
      LogDone("01", s, aircraft, own.tail, nullptr);
      if (++own.tail >= own.segs.Count()) {
        own.segs.Clear();
        own.tail = 0;
        own.kind = 0;
        nav.WaypointPassed(nullptr, plan);
      }
    }
  } else {
    int toIndex = 1;
    cFPWaypoint* to = ToWaypoint(plan, &toIndex);
    if (!to) {
      LogLine(g_fmgsLog, "Get WPT error 1.\n");
      return false;
    }
    const char* ident = to->ident;
    if (to->legType == kLegNone) {
      if (hub.latActive == 3) {
        SetLNavMode(hub, 3, 0);
        hub.latArmedMode = 0;
        hub.latArmed = 0;
      }
      // NAV armed in another mode cannot engage on a discontinuity either.
      if (hub.latArmedMode == 3) {
        hub.latArmedMode = 0;
        hub.latArmed = 0;
      }
      return false;
    }
    if (to->legType == kLegVI || to->legType == kLegVM) {
      ap.lnav.kind = 1;
      ap.lnav.desiredTrack = Wrap360(to->course - ReadModuleVar(kTokenMagVar));
      ap.lnav.turnDir = to->turnDir;
      plan->crossTrack = 10000.0;
      xtk = 10000.0;
    } else if (IsRacetrackHold(to->legType)) {
      // At most one lap of the hold per pass: a degenerate hold whose pieces all count as finished would
      // otherwise spin here under the flight-plan lock.
      const int count = to->segs.Count();
      for (int guard = 0; guard <= count; ++guard) {
        int& li = to->interceptCount;
        if (li >= to->segs.Count()) {
          LogLine(g_fmgsLog, "HOLD: all segments passed @ %s, %d, %d.\n", ident, to->holdExit, li);
          if (to->holdExit == kExitRequested) {
            Sequence(nav, plan, to, toIndex);
            break;
          }
          if (to->holdExit == kResumeRequested) {
            // Built again as a racetrack: the pieces passed were the way back to the fix.
            to->holdExit = kHolding;
            li = 0;
            nav.FPUpdate(plan, false);
          }
          // Round again from the racetrack's first turn: the entry pieces before it are flown once.
          li = std::max(to->segs.Count() - 4, 0);
          if (to->segs.Count() == 0) break;
        }
        const cPathSegment s = *to->segs.At(li);
        tracked = true;
        if (!TrackPiece(s, nav, &xtk)) break;
        if (s.kind == cPathSegment::kArc)
          LogLine(g_fmgsLog, "[fly_lnav] Segment curve done HOLD: % .2f,% .2f,% .2f,%d. #%d of %s.\n",
                  aircraft.lat, aircraft.lon, s.radius, s.direction, li, ident);
        else
          LogLine(g_fmgsLog, "[fly_lnav] Segment straight done HOLD: % .2f,% .2f,%d,%d. #%d of %s.\n",
                  aircraft.lat, aircraft.lon, static_cast<int>(s.course), static_cast<int>(s.length), li,
                  ident);
        ++li;
      }
    } else {
      int& li = to->interceptCount;
      int& ti = to->transition.tail;
      const int legCount = to->segs.Count();
      const int transCount = to->transition.segs.Count();
      const bool hasTrans = to->transition.kind != 0 && transCount > 0;
      if (legCount == 0 && !hasTrans) {
        LogLine(g_fmgsLog, "[fly_lnav] Empty WPT %s skipped.\n", ident);
        Sequence(nav, plan, to, toIndex);
      } else if (li < legCount) {
        const cPathSegment s = *to->segs.At(li);
        tracked = true;
        if (to->legType == kLegAF && li > 0 && (to->transition.code & kArcExitCurve) &&
            s.kind == cPathSegment::kArc && AbeamOnArc(s, aircraft, to->fix)) {
          const bool done = TrackArcSegment(s, nav, &xtk);
          LogLine(g_fmgsLog, "[fly_lnav] exiting DME arc: % .2f,% .2f,% .2f,%d. WPT: %s; Res=%d.\n",
                  aircraft.lat, aircraft.lon, s.radius, s.direction, ident, done ? 1 : 0);
          // The rest of the arc and the exit curve after it are flown from the plan's own block once the
          // fix is sequenced, as the rest of a fly-by turn is.
          if (!done || li + 1 < legCount) {
            own.segs.Clear();
            for (int k = done ? li + 1 : li; k < legCount; ++k) own.segs.Add(*to->segs.At(k));
            own.kind = 1;
            own.tail = 0;
          }
          Sequence(nav, plan, to, toIndex);
        } else if (TrackPiece(s, nav, &xtk) && !ClimbGoesOn(*to, li, nav)) {
          nav.WaypointPassed(to, plan);
          LogDone("02", s, aircraft, li, ident);
          ++li;
          if (li >= legCount && !hasTrans) Sequence(nav, plan, to, toIndex);
        }
      } else if (hasTrans && ti < transCount) {
        const cPathSegment s = *to->transition.segs.At(ti);
        tracked = true;
        const bool overflown = to->overfly || (to->flags & kFlagOverfly);
        // A capture onto a CF leg, like any turn, is sequenced once abeam its fix: at the start of its turn
        // the fix still lay a mile and more ahead.
        if (ti == 0 &&
            (overflown || s.kind == cPathSegment::kStraight || AbeamOrPastOnArc(s, aircraft, to->fix))) {
          if (to->transition.code >= 50 && transCount == 1)
            LogLine(g_fmgsLog, "[fly_lnav] Segment trans selected in bAlternate mode.\n");
          if (TrackPiece(s, nav, &xtk)) {
            ++ti;
            LogDone("03", s, aircraft, ti, ident);
          }
          if (ti < transCount) {
            // The rest of the turn is flown from the plan's own block once the fix is sequenced.
            own.CopyFrom(to->transition);
            own.tail = ti;
            LogLine(g_fmgsLog, "[fly_lnav] Segment trans selected: % .2f,% .2f,% .2f,%d. #%d of %s.\n",
                    aircraft.lat, aircraft.lon, s.radius, s.direction, ti, ident);
          }
          Sequence(nav, plan, to, toIndex);
        } else if (TrackPiece(s, nav, &xtk)) {
          LogDone("04", s, aircraft, ti, ident);
          if (++ti >= transCount) {
            to->transition.code = 0;
            Sequence(nav, plan, to, toIndex);
          }
        }
      } else {
        Sequence(nav, plan, to, toIndex);
      }
      // A waypoint whose transition index ran far past its pieces is left behind for good.
      if (plan->fromWpt && plan->fromWpt->transition.tail > plan->fromWpt->transition.segs.Count() + 400) {
        LogLine(g_fmgsLog, "[fly_lnav] Frozen in %s, forcing to next WPT.\n", plan->fromWpt->ident);
        plan->fromWpt->transition.tail = 0;
        nav.ErasePassedWaypoint(plan, 1, true);
        nav.WaypointPassed(nullptr, plan);
      }
    }
  }

  if (tracked) plan->crossTrack = xtk;
  double shown;
  if (nav.radialCrossDist == 0.0) {
    shown = std::fabs(plan->crossTrack) < 9999.0 ? plan->crossTrack : 0.0001;
  } else {
    shown = std::fabs(nav.radialCrossDist);
    if (shown >= 999.0) shown = -(shown - 999.0);
  }
  cNamedVar("MCDU_CrossTrackError").SetDouble(shown);
  hub.trackAngleError = ap.lnav.trackAngleError;
  return tracked;
}

bool SelectedHeadingSequencing(cLNav& nav, cFlightPlan* plan, int toIndex) {
  if (!plan || !nav.owner) return false;
  cFMGC_Data& hub = *nav.owner;
  cFPWaypoint* to = plan->WptAt(toIndex);
  const cADIRU_Device* unit = Unit(nav);
  const bool selected = cNamedVar("TS_AP_HDGmode_set").Get() == -1.0;
  if (to && unit && selected && hub.FlightPhase() >= 2 && !hub.apState.seqSuppressed && IsSet(to->fix)) {
    const cLatLon aircraft = Aircraft(nav);
    const double dist = Distance(aircraft, to->fix);
    if (dist > nav.lastDistToTo && dist < 50.0) {
      const double track = unit->TrackFromFbwHeading();
      auto off = [&](const cLatLon& p) { return std::fabs(AngleDiff180(Bearing(aircraft, p), track)); };
      int ni = toIndex + 1;
      cFPWaypoint* next = plan->LegWptAt(&ni, '+');
      bool pass = false;
      if (off(to->fix) > 90.0 && next && IsSet(next->fix)) {
        pass = off(next->fix) <= 90.0;
        const cFPWaypoint* dest = plan->DestinationWpt();
        if (!pass && dest && plan->destination->airportSet && IsSet(dest->fix)) pass = off(dest->fix) <= 90.0;
      }
      if (pass) {
        LogLine(g_fmgsLog, "[fly_lnav] WPT %s passed, mode: SELECTED.\n", to->ident);
        nav.WaypointPassed(to, plan);
        if (to->legType == kLegTF && std::strcmp(to->ident, "INTCPT") == 0 && next->legType == kLegDF &&
            off(next->fix) > 135.0) {
          ++to->interceptCount;
        } else {
          RecordActuals(nav, plan, to);
          to->sequenced = 1;
          nav.ErasePassedWaypoint(plan, toIndex, false);
        }
        nav.lastDistToTo = 999.0;
        return true;
      }
    }
  }
  plan->transition.kind = 0;
  return false;
}
