/*
 * Builds the path of one plan in one pass and works out the distance left to each waypoint. Run
 * finds the TO waypoint, updates the DIR TO radial, lets heading sequencing step in and drops a
 * passed abeam point; all of these can change where the path starts, so they come before Walk.
 * Walk then takes the real waypoints in flight order and does the leg, its transition and the
 * distance count for each one it builds. The order matters because a leg starts at the exit point
 * left by the transition before it. The offset is laid on last, and the distances are corrected
 * for it.
 */
#include "fmgs/path/path_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fmgs/core/core_accessors.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/fpl_export.h"

using namespace guidance;

namespace {
constexpr double kBank = 25.0;
constexpr double kMinFlownRadius = 1.9641668739328701;
}  // namespace

// One object serves one build of one plan. What must last until the next build is kept in nav, in
// the plan or in the plan's own state record.
cPathBuild::cPathBuild(cLNav& navIn, cFlightPlan* planIn, bool quietIn)
    : nav(navIn),
      plan(planIn),
      hub(navIn.owner),
      svc(*navIn.Services()),
      set(navIn.Settings()),
      state(navIn.StateOf(planIn)),
      quiet(quietIn) {}

// An ordered right turn (2) is taken at once; an ordered left (1) goes to ShorterTurn as
// preference 0, and anything else as -1, no preference. From 350 to 020 without an order the
// result is 1, a right turn of 30 degrees.
int cPathBuild::ResolveDir(const cFPWaypoint* w, double from, double to) {
  if (w->turnDir == 2) return 1;
  return ShorterTurn(from, to, w->turnDir == 1 ? 0 : -1);
}

double cPathBuild::Radius(double speedKt, double bankDeg) const {
  return TurnRadius(speedKt, DegToRad(bankDeg));
}

bool cPathBuild::Flown() const { return plan->mainPlan || std::fabs(plan->crossTrack) <= 999.0; }

bool cPathBuild::RadialInForce() const {
  return (navarm == 1 && !svc.DirIntcptInPlan()) || navarm == -1;
}

void cPathBuild::Request(const char*) {
  nav.rebuildRequest = 3;
  svc.SetPredictionTimer(19.945);
}

cFPWaypoint* cPathBuild::NextLeg(int fromIndex) const {
  int i = fromIndex;
  return plan->RealWptAt(&i, 0, '+');
}

// Starts from the plan's TO index, at least 1, less the open legs before it, then steps over
// waypoints already sequenced. LegWptAt and RealWptAt move the index along with the waypoint, so
// toIndex and toWpt stay a pair.
bool cPathBuild::FindTo() {
  int idx = plan->toIndex > 0 ? plan->toIndex : 1;
  idx -= plan->CountOpenLegs(idx);
  if (idx < 0) idx = 0;
  cFPWaypoint* w = plan->LegWptAt(&idx, '+');
  while (w && w->sequenced) {
    int n = idx + 1;
    cFPWaypoint* r = plan->RealWptAt(&n, 0, '+');
    if (!r) {
      // Nothing real follows the sequenced waypoint, so the search falls back one record. From
      // index 0 this gives -1, which Run logs instead of publishing.
      --idx;
      w = plan->WptAt(idx);
      break;
    }
    idx = n;
    w = plan->LegWptAt(&idx, '+');
  }
  toIndex = idx;
  toWpt = w;
  return w != nullptr;
}

bool cPathBuild::Run() {
  if (!plan->HasAirports()) return false;

  // The offset is shifted onto the path of the plan it is flown on, once that path is built; a plan it no
  // longer applies to gets its own pieces back.
  cOffsetSettings off;
  const cFlightPlan* offsetOn = svc.OffsetPage(&off) ? nav.OffsetPlanOf(off) : nullptr;
  if (offsetOn != plan) nav.DropOffsetPath(plan);

  phase = hub->FlightPhase();
  navarm = static_cast<int>(cNamedVar("MCDU_DIR_RDL_NAVARM").Get());
  aircraft = {hub->GetPosLat(), hub->GetPosLon()};
  armedAtStart = nav.armedOverfly;

  FindTo();
  if (toWpt) {
    // DIR TO radial bookkeeping: the cross distance from the aircraft to the radial's abeam point.
    const int radial = svc.DirRadial();
    // The radial matters while the aircraft flies to the INTCPT point or straight to the DIR TO
    // target. For any other TO waypoint the cross distance is cleared, as its sign steers the
    // sequencing.
    const bool isRadialPoint = (toWpt->legType == kLegTF && std::strcmp(toWpt->ident, "INTCPT") == 0) ||
                               (toWpt->legType == kLegDF && svc.DirTargetIndex(plan) == toIndex);
    if (svc.DirPageExists() && !isRadialPoint) nav.radialCrossDist = 0.0;
    if (svc.DirPageExists() && isRadialPoint && radial >= 0) {
      const int target = svc.DirTargetIndex(plan);
      cFPWaypoint* targetWpt = plan->WptAt(target);
      if (navarm == 2) {
        svc.DeleteRadialIn(true);
        nav.radialCrossDist = 0.0;
        Request();
      } else if (targetWpt) {
        const double track = svc.PresentTrackDeg();
        radialFlag = navarm == 1 && svc.DirIntcptInPlan() ? 1 : 0;
        cLatLon x;
        // The line through the aircraft at right angles to the radial cuts it at the abeam point.
        // For radial 180 that line runs along 270.
        RadialIntersection(aircraft, &x, targetWpt->fix, Wrap360(radial + 90.0), radial);
        double cross = IsSet(x) ? Distance(aircraft, x) : 0.0;
        int d = ShorterTurn(track, radial, -1);
        if (set.radialXtkInverted) d = 1 - d;
        // One number carries three facts: the distance, the turn side as an added 999, and by a
        // negative sign that the plan starts at IN-BND. An aircraft 12 NM off with a left turn to
        // the radial and IN-BND first gives -1011. Code that tests the sign or size relies on this
        // packing.
        if (d == 0) cross += 999.0;
        cFPWaypoint* first = plan->WptAt(0);
        if (first && std::strcmp(first->ident, "IN-BND") == 0) {
          cross = -cross;
          if (navarm != -1 && navarm != 0) {
            // While the radial is armed, the start of the inbound leg moves with the aircraft, so
            // the leg is built from the present position.
            first->fix = aircraft;
            first->transition.point2 = aircraft;
          }
        }
        nav.radialCrossDist = cross;
        if (std::strcmp(toWpt->ident, "INTCPT") == 0 && navarm == 1) {
          const cLatLon ip = svc.DirInterceptPoint();
          if (IsSet(ip)) toWpt->fix = ip;
          if (toWpt->interceptCount >= 1) {
            // The first piece has been flown, so the capture is under way and the arming ends. The
            // local navarm keeps its value of 1, so Walk still rebuilds begun legs in this build.
            cNamedVar("MCDU_DIR_RDL_NAVARM").SetInt(0);
            cNamedVar("MCDU_DIR_TO_PRESSED").SetInt(0);
            LogLine(g_fmgsLog, "MCDU_DIR_** - INCPT curve is reached at %s.\n", targetWpt->ident);
          }
        }
      }
    }
    if (svc.SelectedHeadingSequencing(plan, toIndex)) {
      nav.lastDistToTo = 999.0;
      // The passed waypoint makes toIndex and toWpt out of date, so this pass ends without
      // building; the next one starts from the new TO waypoint.
      return true;
    }
    nav.lastDistToTo = Distance(toWpt->fix, aircraft);
    cNamedVar("MCDU_NxtWP_Dist").SetDouble(nav.lastDistToTo);
    cNamedVar("MCDU_RDL_INTCPT").SetInt(radialFlag);
  } else {
    nav.radialCrossDist = 0.0;
  }
  // This may delete a waypoint before the TO waypoint and shift toIndex, so it comes before the
  // index is published and the walk begins.
  DeletePassedAbeamPoint();
  if (toIndex < 0)
    LogLine(g_fmgsLog, "MCDUFlightPlanNextToIndex error: %d,%d.\n", toIndex, plan->WptCount());
  else
    PublishNextToIndex(*plan, toIndex);

  nav.distanceAhead = cNamedVar("TS_AP_DistAhead").Get();
  if (plan->fromWpt && plan->fromWpt->id == -1) {
    cFPWaypoint* f = plan->fromWpt;
    f->predFuel = 4000.0;
    f->predAlt = 5000.0;
    f->predTime = 0.0;
    f->course = 0.0;
  }

  // The distances to go are taken from the last build's total, because the new total is not known
  // until the walk has ended.
  prevTotal = plan->distToDest;
  total = 0.0;
  destIndex = plan->IndexOfDestination();
  if (!Walk()) return false;
  if (offsetOn == plan) {
    // Measured before the shift, since BuildOffsetPath moves the pieces in place and the unshifted
    // length could not be read afterwards.
    const double toBefore = toWpt && toWpt->segs.Count() > 0 ? LeftToFly(toWpt) : 0.0;
    nav.BuildOffsetPath(plan, off, kept);
    CountOffsetPath(toBefore);
  }

  // An arming that was there at the start and was not changed during the build is used up; one set
  // during the build stays for the next.
  if (nav.armedOverfly == armedAtStart) nav.armedOverfly = 0;
  if (nav.leadCountdown > 0) {
    if (nav.leadCountdown == 1) nav.rebuildRequest = 3;
    --nav.leadCountdown;
  }
  // Takes 8 percent of the new total and 92 percent of the last: 100 NM before and 110 now give
  // 100.8. The starting value of -1 lets the first build through unsmoothed.
  if (set.distAlternate && phase >= 2 && state.smoothedTotal >= 0.0)
    total = 0.08 * total + 0.92 * state.smoothedTotal;
  state.smoothedTotal = total;
  plan->distToDest = total;
  cNamedVar("MCDU_HOLD_Dist").SetDouble(holdDist);

  // A build that is not quiet writes the export each time; a quiet one writes while requests
  // remain. The active plan is the one written, whichever plan was built.
  if (!quiet) {
    WriteFplData(*hub, hub->activePlan(), true, &svc);
    svc.WriteCstrLVars(false);
  } else if (nav.rebuildRequest > 0) {
    WriteFplData(*hub, hub->activePlan(), false, &svc);
    --nav.rebuildRequest;
  }
  return true;
}

// The index i jumps over records RealWptAt skips, while ordinal counts the real waypoints, so
// ordinal 1 is the second real one wherever it lies in the list. False means that a leg had no
// waypoint to start from.
bool cPathBuild::Walk() {
  const bool tmpyBlocks = hub->tmpyOpen && plan != hub->planInUse;
  for (int i = 0;; ++i, ++ordinal) {
    int ci = i;
    cur = plan->RealWptAt(&ci, 0, '+');
    if (!cur) break;
    i = ci;
    curIndex = ci;
    int ni = ci + 1;
    next = plan->RealWptAt(&ni, 0, '+');
    nextIndex = ni;
    // The last real record closes the plan and gets no leg of its own, so one that still carries a
    // leg type is logged.
    if (!next) {
      if (cur->legType != kLegNone) LogLine(g_fmgsLog, "FP update error after [%s]: %X.\n", cur->ident, 0);
      break;
    }
    int pi = ci - 1;
    realPrev = pi >= 0 ? plan->RealWptAt(&pi, 0, '-') : nullptr;
    int p2i = pi - 1;
    prev2 = realPrev && p2i >= 0 ? plan->RealWptAt(&p2i, 0, '-') : nullptr;
    prev = realPrev;

    // The first real waypoint is where the path begins. It is built when it is an IF other than
    // IN-BND, the case in which LegIF has work to do.
    if (ordinal == 0 && !(cur->legType == kLegIF && std::strcmp(cur->ident, "IN-BND") != 0)) continue;
    // The aircraft is already on these pieces, and building them again would move the path under
    // it. An armed radial, or an open temporary while this is not the plan in use, overrules that
    // and the leg is rebuilt.
    if (ordinal > 0 && cur->interceptCount > 0 && navarm == 0 && !tmpyBlocks) {
      // Its pieces stand; the miles still to fly on them count all the same.
      kept.push_back(cur->id);
      Accumulate();
      continue;
    }

    if (!prev) prev = plan->fromWpt;
    // A record without a leg, or a VM leg, has no end point to start from. After a discontinuity
    // the leg is only given a position; otherwise the start is looked for one waypoint further
    // back and then at the FROM waypoint.
    if (prev && (prev->legType == kLegNone || prev->legType == kLegVM)) {
      if (realPrev && realPrev->role == kRoleDiscontinuity && prev2 && cur->legType != kLegNone) {
        AfterDiscontinuity();
        continue;
      }
      if (!prev2) {
        if (prev->legType == kLegNone && realPrev && !plan->fromWpt) {
          LogLine(g_fmgsLog, "Prev WPT error.\n");
          return false;
        }
        prev2 = plan->fromWpt;
      }
      if (prev->legType == kLegNone || prev->legType == kLegVM) prev = prev2 ? prev2 : plan->fromWpt;
    }
    if (!prev2) prev2 = plan->fromWpt;
    if (!prev) {
      LogLine(g_fmgsLog, "Prev WPT error.\n");
      return false;
    }

    ApplySpeeds();
    transitionBuilt = false;
    if (ordinal == 1) {
      // Both change where the TO waypoint's leg starts.
      DeleteRedundantFromPieces();
      OverflyExtraCurve();
    }
    // False means there is no path here, so neither a transition nor any miles are added, and the
    // loop goes on to the next waypoint.
    if (!BuildLeg()) continue;
    if (curIndex == destIndex) destinationReached = true;
    Transition();
    Accumulate();
    if (!next) break;
  }
  return true;
}

// No pieces are drawn across the gap. A leg that ends at no fixed place still needs a position for
// the next leg to start from, so one is set: from the reference fix for FC and FD, or half a mile
// along the course from the waypoint before the gap for the open types.
void cPathBuild::AfterDiscontinuity() {
  cur->segs.Clear();
  cur->transition.segs.Clear();
  cur->transition.kind = 0;
  switch (cur->legType) {
    case kLegFC:
    case kLegFD:
      if (IsSet(cur->refFix)) cur->fix = Move(cur->refFix, cur->refCourse, cur->dmeDist);
      break;
    case kLegCA:
    case kLegCD:
    case kLegCI:
    case kLegCR:
    case kLegFA:
    case kLegVA:
    case kLegVD:
    case kLegVI:
    case kLegVR:
      cur->fix = Move(prev2->fix, cur->course, 0.5);
      break;
    case kLegVM:
      cur->fix = prev2->fix;
      break;
    default:
      break;
  }
  // With entry and exit both on the fix, the next leg starts from the fix itself and not from an
  // old turn's exit.
  cur->transition.point1 = cur->fix;
  cur->transition.point2 = cur->fix;
  cur->legDist = Distance(prev2->fix, cur->fix);
  if (!(ordinal == 2 && nav.ppos)) Accumulate();
}

// The floor of 130 kt keeps a waypoint without predictions from getting a turn radius near zero.
// The destination is capped after the floor, so a prediction of 210 there becomes 170. In phase 6
// the present speed replaces spdA, and the other two stay as predicted, without limits.
void cPathBuild::ApplySpeeds() {
  spdA = cur->predTas;
  spdB = cur->predGs;
  spdC = prev ? prev->predGs : 0.0;
  if (phase == 6) {
    spdA = svc.PresentSpeedKt();
    return;
  }
  if (cur->role == kRoleMissedApproach && spdA == 0.0) spdA = 250.0;
  if (cur->legType != kLegNone && cur->role != kRoleOrigin) {
    spdA = std::max(spdA, 130.0);
    spdB = std::max(spdB, 130.0);
  }
  if (cur->role == kRoleDestination) {
    spdA = std::min(spdA, 170.0);
    spdB = std::min(spdB, 170.0);
  }
}

bool cPathBuild::BuildLeg() {
  const bool afterTp = prev && std::strcmp(prev->ident, "T-P") == 0;
  switch (cur->legType) {
    case kLegNone:
      if (cur->role == kRoleDiscontinuity && cur == toWpt && plan->predictedValid &&
          plan->WptCount() - curIndex > 5 && phase >= 2 && !nav.ppos) {
        LogLine(g_fmgsLog, "DISCON encountered.\n");
        nav.SetPPOS(true);
      }
      return false;
    case kLegIF:
      LegIF();
      break;
    case kLegTF:
      LegTFDF();
      break;
    case kLegDF:
      if (afterTp)
        LegDFAfterTP();
      else
        LegTFDF();
      break;
    case kLegCF:
      LegCF();
      break;
    case kLegCA:
    case kLegVA:
    case kLegFA:
      LegAltitude();
      break;
    case kLegFD:
      LegFD();
      break;
    case kLegFC:
      LegFC();
      break;
    case kLegFM:
      LegFM();
      break;
    case kLegVM:
      LegVM();
      break;
    case kLegCD:
    case kLegVD:
      LegCDVD();
      break;
    case kLegCI:
    case kLegVI:
      LegCIVI();
      break;
    case kLegCR:
    case kLegVR:
      LegCRVR();
      break;
    case kLegAF:
      LegAF();
      break;
    case kLegRF:
      LegRF();
      break;
    case kLegHF:
    case kLegHM:
      LegHF();
      break;
    // An HA leg has no pieces and counts no miles, but the result is still true, so its transition
    // is built.
    case kLegHA:
      cur->segs.Clear();
      cur->legDist = 0.0;
      break;
    case kLegPI:
      LegPI();
      break;
    default:
      // An unknown leg type is refused, never built as the leg before it.
      LogLine(g_fmgsLog, "Unknown leg type %d at [%s], no path built.\n", cur->legType, cur->ident);
      cur->segs.Clear();
      cur->transition.segs.Clear();
      cur->transition.kind = 0;
      ++nav.refusedLegs;
      return false;
  }
  return true;
}

void cPathBuild::LegIF() {
  const bool procRole = In(cur->role, {kRoleSid, kRoleSidTrans, kRoleStar, kRoleStarTrans, kRoleApproachVia,
                                       kRoleApproach});
  const bool afterCi = prev && (prev->legType == kLegCI || prev->legType == kLegVI);
  const bool beforeTfCf = next && (next->legType == kLegTF || next->legType == kLegCF);
  cur->segs.Clear();
  if (((procRole && afterCi && beforeTfCf) || phase < 1) && cur->role != kRoleOrigin && ordinal != 0 && realPrev) {
    cur->segs.Add(MakeStraight(Exit(prev), Entry(cur)));
  } else if (phase >= 1 && ((realPrev && realPrev->legType != kLegNone && realPrev->legType != kLegVM) ||
                            (!realPrev && curIndex == 0 && cur->role == kRoleStarTrans))) {
    // From here on the leg is a TF and the flag records the change. No pieces are added in this
    // build; the next one builds it through LegTFDF.
    cur->legType = kLegTF;
    cur->flags |= kWptFlagIfTurnedTf;
  }
  if (realPrev && realPrev->legType != kLegNone) {
    cur->legDist = Distance(realPrev->fix, cur->fix);
    const double c = Bearing(realPrev->fix, cur->fix);
    // Over less than a thousandth of a mile the bearing means nothing, so the course already held
    // is kept.
    if (cur->legDist > 1e-3) cur->course = c;
    cur->pathState = static_cast<uint8_t>(ResolveDir(cur, realPrev->course, cur->course));
  } else if (prev2 && IsSet(prev2->fix)) {
    cur->legDist = Distance(prev2->fix, cur->fix);
  } else {
    cur->legDist = 0.0;
  }
  if (plan->revMark == 1 && curIndex == 0) cur->fix = aircraft;
}

void cPathBuild::LegTFDF() {
  const double d = Distance(prev->fix, cur->fix);
  cur->course = d > 1e-4 ? Bearing(prev->fix, cur->fix) : prev->course;
  cur->pathState = static_cast<uint8_t>(ResolveDir(cur, prev->course, cur->course));
  cur->legDist = d;
  cur->segs.Clear();
  // The leg gets no straight of its own where a transition before it already covers the way: type
  // 4 at the previous waypoint, type 4 with three or more pieces one further back, or a fly-by
  // turn at the final approach fix. The DME arc exception below keeps its straight.
  bool empty = false;
  if (prev2 && prev2->transition.code == 4 && prev2->transition.segs.Count() >= 3) empty = true;
  if (prev->legType != kLegAF && (prev->flags & kFlagFafFlyby) && prev->transition.segs.Count() > 0) empty = true;
  if (prev->transition.code == 4 &&
      !(prev->legType == kLegAF && (prev->flags & 0xFFFF) == 0 && prev2 &&
        In(prev2->legType, {kLegAF, kLegCI, kLegVI})))
    empty = true;
  if (empty) {
    // The type is still set but no transition is present, so nothing covers this leg. Clearing the
    // type lets a later build give it a straight; in this build it stays empty.
    if (prev->legType != kLegAF && prev->transition.code == 4 && !prev->transition.kind && ordinal >= 3) {
      LogLine(g_fmgsLog, "[DMPt] Test0 reset.\n");
      prev->transition.code = 0;
      nav.rebuildRequest = 3;
    }
    return;
  }
  cLatLon start = Exit(prev);
  const cLatLon end = Entry(cur);
  // The straight begins about a quarter mile back along the course, so the exit point lies on the
  // piece and not at its very end.
  if (ordinal == 1 && RadialInForce()) start = Move(start, Wrap360(cur->course + 180.0), 0.2525);
  if (cur->role == kRoleDestination) {
    state.lastDestinationId = cur->id;
    if (Distance(start, end) > 1e-3 && plan->destination->airportSet && plan->destination->runwaySet) {
      DestinationJoin(start, end);
      return;
    }
  }
  cur->segs.Add(MakeStraight(start, end));
}

// Joins the extended centreline by a straight, one arc and a final straight. A leg within 10
// degrees of the runway course, such as 085 onto 092, runs straight in. The runway course has the
// magnetic variation added first, because the leg courses are true bearings.
void cPathBuild::DestinationJoin(const cLatLon& start, const cLatLon& end) {
  const cNavRunway& rwy = plan->destination->runway;
  const double rwyCourse = AddAngle360(rwy.course, GetSimMagVar());
  const int dir = ShorterTurn(cur->course, rwyCourse, -1);
  if (std::fabs(AngleDiff180(rwyCourse, cur->course)) <= 10.0) {
    cur->segs.Add(MakeStraight(start, end));
    return;
  }
  // The join ahead of the aircraft is reached at about the present speed: a turn built for the approach
  // speed alone was tighter than the aircraft turns at its bank limit, and it overshot the centreline.
  if (cur->interceptCount == 0) {
    double speed = std::max(spdB, 185.0);
    const bool ahead = ordinal <= 2 || (toWpt && (cur == toWpt || realPrev == toWpt));
    if (ahead && Flown()) speed = std::max(speed, svc.PresentSpeedKt());
    cur->radius = Radius(speed);
  }
  const double r = cur->radius;
  const cLatLon threshold = {rwy.latitude, rwy.longitude};
  // Rolled out two radii before the threshold, or nearer where the leg is too short for that.
  cLatLon q, centre;
  double tangent = 0.0;
  bool joined = false;
  // With a radius of 2 NM and a leg of 3.5 NM, the 4 NM straight is skipped as too long and 3 NM
  // is tried next.
  for (double straight : {2.0 * r, 1.5 * r, r, 0.5 * r}) {
    if (!(straight < cur->legDist)) continue;
    q = Move(threshold, Wrap360(rwyCourse + 180.0), straight);
    centre = Move(q, Wrap360(dir == 1 ? rwyCourse + 90.0 : rwyCourse - 90.0), r);
    // There is no tangent from a start inside the turn circle; a shorter final straight moves the
    // circle nearer the threshold and may free it.
    if (TangentBearingFromPoint(start, centre, r, dir, &tangent)) {
      joined = true;
      break;
    }
  }
  if (!joined) {
    cur->segs.Add(MakeStraight(start, end));
    return;
  }
  const cPathSegment arc = MakeArc(centre, r, tangent, Bearing(centre, q), dir);
  cur->segs.Add(MakeStraight(start, arc.start));
  cur->segs.Add(arc);
  cur->segs.Add(MakeStraight(arc.end, end));
  // The leg's course becomes that of the first straight, the direction really flown out of the
  // previous waypoint, not the line between the fixes.
  cur->course = cur->segs.At(0)->course;
}

double cPathBuild::ActiveHoldToGo() const {
  return cur->interceptCount < cur->segs.Count() ? PiecesToGo(cur->segs, cur->interceptCount, aircraft)
                                                 : Distance(aircraft, cur->fix);
}

// Adds this leg to the running total and sets the waypoint's distance to go. The TO waypoint
// (ordinal 1) is counted from the aircraft, later ones by the path between the fixes.
void cPathBuild::Accumulate() {
  if (ordinal == 1 && nav.radialCrossDist < 0.0 && std::strcmp(cur->ident, "INTCPT") == 0) return;
  if (ordinal == 1) {
    if (cur->legType == kLegNone) {
      int i = curIndex;
      cFPWaypoint* n = plan->LegWptAt(&i, '+');
      if (n) total += Distance(aircraft, n->fix);
    } else if (IsRacetrackHold(cur->legType)) {
      total += ActiveHoldToGo();
    } else if ((cur->legType == kLegCI || cur->legType == kLegVI) && IsSet(cur->refFix)) {
      total += Distance(cur->fix, cur->refFix) + Distance(aircraft, cur->refFix);
      if (cur->segs.Count() != cur->transition.segs.Count()) nav.rebuildRequest = 3;
    } else if (cur->segs.Count() > 0 && !IsHold(cur->legType)) {
      // The rest of the turn at the fix just sequenced is flown before this leg begins.
      const double own = cur->interceptCount == 0 ? OwnBlockToGo() : -1.0;
      total += own >= 0.0 ? own + Length(cur->segs) : LeftToFly(cur);
    } else {
      total += Distance(aircraft, cur->fix);
    }
  } else if (ordinal >= 2 && cur->legType != kLegNone && (destIndex < 0 || curIndex <= destIndex)) {
    // A corner that becomes a reversal once its fix is the TO waypoint counts as the reversal's path: as a
    // corner it put the fixes after it minutes early in the predictions.
    const double reversal = CornerReversalLength(prev, cur);
    const bool prevTurn = prev && prev->transition.segs.Count() > 0 && prev->transition.kind;
    if (!IsHold(cur->legType) && !(prev && IsHold(prev->legType)) && (cur->segs.Count() > 0 || prevTurn) &&
        (prevTurn || reversal < 0.0)) {
      // The pieces that will be flown: the turn at the previous fix and this leg's path up to its own turn (a
      // DME arc's lead-in, a runway join's turn onto the centreline), not the fix-to-fix length.
      // A leg that starts where the previous turn begins (a DF from the turning point) flies in its place.
      if (prevTurn && (cur->segs.Count() == 0 || Distance(cur->segs.At(0)->start, Exit(prev)) < 0.01))
        total += Length(prev->transition.segs);
      total += Length(cur->segs);
      if (!prevTurn) total += CornerFlyByChange(prev, cur);
    } else if (prevTurn) {
      // A reversal turned from its fix lies wholly past that fix: the leg counts the turn as built, miles
      // longer than the fix-to-fix length that put the fixes after it a minute early.
      total += Distance(Exit(prev), cur->fix);
      if (ReversalFromFix(prev))
        for (const cPathSegment& s : prev->transition.segs) total += s.length;
    } else if (reversal >= 0.0)
      total += reversal;
    else
      total += std::max(0.0, cur->legDist);
  }
  // With 300 NM in the last build and 40 counted up to this waypoint, 260 remain.
  cur->distToGo = prevTotal - total;
  if (ordinal == 0) cur->distToGo += Distance(aircraft, cur->fix);
  if (std::abs(cur->transition.code) >= 61) cur->transition.code = 0;
  // The leg types listed may rightly have no pieces. For the others the waypoint is logged once
  // and remembered; when it has pieces again it is forgotten, so a later loss is logged anew.
  const bool noPieces =
      cur->legType != kLegNone &&
      !In(cur->legType, {kLegIF, kLegCI, kLegVI, kLegCD, kLegVD, kLegCR, kLegVR, kLegVM, kLegCA, kLegVA}) &&
      cur->segs.Count() == 0 && cur->transition.segs.Count() == 0 && !cur->sequenced &&
      !(prev && (prev->role == kRoleOrigin || prev->role == kRoleDestination || prev->legType == kLegAF)) &&
      !(cur->legType == kLegCF && prev && (prev->flags & kFlagShortLeg));
  std::vector<int32_t>& told = nav.StateOf(plan).noPiecesLogged;
  const auto seen = std::find(told.begin(), told.end(), cur->id);
  if (noPieces && seen == told.end()) {
    told.push_back(cur->id);
    LogLine(g_fmgsLog, "Probably an error, no packets in %s.\n", cur->ident);
  } else if (!noPieces && seen != told.end()) {
    told.erase(seen);
  }
}

double cPathBuild::Length(const cList<cPathSegment>& pieces) {
  double len = 0.0;
  for (const cPathSegment& s : pieces) len += s.length;
  return len;
}

// On a 10 NM straight an aircraft 4 NM along has 6 left; one short of the start has the way to it
// added. On an arc the angle left is measured in the turn direction, and more than the whole sweep
// plus one degree means the start is not reached yet.
double cPathBuild::LeftOnPiece(const cPathSegment& s) const {
  if (s.kind == cPathSegment::kStraight) {
    const double along = AlongTrack(aircraft, s.start, s.course);
    return along < 0.0 ? Distance(aircraft, s.start) + s.length : std::max(0.0, s.length - along);
  }
  const double sweep = TurnAngle(s.startBearing, s.endBearing, s.direction);
  const double left = TurnAngle(Bearing(s.centre, aircraft), s.endBearing, s.direction);
  if (left > sweep + 1.0) return Distance(aircraft, s.start) + s.length;
  return left * kPi / 180.0 * s.radius;
}

double cPathBuild::LeftToFly(const cFPWaypoint* w) const {
  // From the piece being flown to the turn at the fix, which the next leg counts whole: a turn already
  // begun counts back what is behind the aircraft.
  const int li = std::max(0, w->interceptCount);
  if (li < w->segs.Count()) {
    double len = LeftOnPiece(*w->segs.At(li));
    for (int i = li + 1; i < w->segs.Count(); ++i) len += w->segs.At(i)->length;
    return len;
  }
  const cLegTransition& t = w->transition;
  const int ti = std::max(0, t.tail);
  if (!t.kind || ti >= t.segs.Count()) return Distance(aircraft, w->fix);
  double len = LeftOnPiece(*t.segs.At(ti));
  for (int i = ti + 1; i < t.segs.Count(); ++i) len += t.segs.At(i)->length;
  // Negative by design: of a 3 NM turn with 1 NM left this returns -2, and the next leg adds the
  // whole 3, which leaves 1.
  return len - Length(t.segs);
}

// Returns the length of the turn back and the way to the next fix, or -1 when the corner is no
// reversal. Inbound 090 and outbound 250 is a turn of 160 degrees and counts; outbound 200 is 110
// and does not.
double cPathBuild::CornerReversalLength(const cFPWaypoint* p, const cFPWaypoint* c) {
  if (!p || !In(c->legType, {kLegTF, kLegDF}) || !In(p->legType, {kLegTF, kLegDF, kLegIF, kLegCF}) || p->overfly ||
      (p->transition.kind && p->transition.segs.Count() > 0) || !IsSet(p->fix) || !IsSet(c->fix))
    return -1.0;
  const double d = Distance(p->fix, c->fix);
  if (d < 0.01) return -1.0;
  const double inbound = InboundAhead(p), outbound = Bearing(p->fix, c->fix);
  int dir = ShorterTurn(inbound, outbound, c->turnDir == 1 ? 0 : c->turnDir == 2 ? 1 : -1);
  if (TurnAngle(inbound, outbound, dir) > 180.0) dir = 1 - dir;
  if (TurnAngle(inbound, outbound, dir) <= 135.0) return -1.0;
  // As the TO waypoint's build turns it: at the fix onto the line to the next fix, or, when that join runs
  // past the next fix, one turn from the fix that rolls out heading for it.
  const double r = RadiusAhead(p, TurnAngle(inbound, outbound, dir));
  cList<cPathSegment> join;
  JoinCourseLine(&join, p->fix, inbound, r, dir, p->fix, outbound);
  if (join.Count() > 0 && AlongTrack(join.Last()->end, p->fix, outbound) <= d) {
    double len = Distance(join.Last()->end, c->fix);
    for (const cPathSegment& s : join) len += s.length;
    return len;
  }
  // Before phase 3 the radius is held to half the distance between the fixes, so with fixes 3 NM
  // apart a 2 NM radius becomes 1.5. From phase 3 on the full radius stands.
  const double rr = phase >= 3 ? r : std::min(d / 2.0, r);
  const cPathSegment probe = ArcFrom(p->fix, inbound, rr, 0.0, dir);
  double tb = probe.startBearing;
  if (!TangentBearingToPoint(probe.centre, rr, dir, c->fix, &tb)) return -1.0;
  const cPathSegment arc = MakeArc(probe.centre, rr, probe.startBearing, tb, dir);
  return arc.length + Distance(arc.end, c->fix);
}

double cPathBuild::InboundAhead(const cFPWaypoint* p) const {
  // Its leg's last straight once the turn before it is built (that turn may end off the fix-to-fix line).
  if (p->segs.Count() > 0 && p->segs.Last()->kind == cPathSegment::kStraight && p->segs.Last()->length > 0.01)
    return EndCourse(*p->segs.Last());
  return p->course;
}

// The services give true airspeed plus wind, so taking off the airspeed leaves the wind: 490 less
// 450 is 40. Without a usable airspeed the wind counts as zero.
double cPathBuild::PresentWindKt() const {
  const double tas = hub->aircraft.tas;
  return tas > 1.0 ? std::max(0.0, svc.PresentSpeedKt() - tas) : 0.0;
}

// The bank is half the turn angle, kept between 5 and 25 degrees: a 30 degree turn uses 15, an 8
// degree turn 5 and a 120 degree turn 25. Beyond 180 degrees the angle is measured the other way
// round.
double cPathBuild::RadiusAhead(const cFPWaypoint* p, double angle) const {
  const double bank = std::max(5.0, std::min(angle > 180.0 ? (360.0 - angle) / 2.0 : angle / 2.0, 25.0));
  return Radius(std::max(p->predTas, 130.0) + PresentWindKt(), bank);
}

// Gives the change in length when a corner still drawn to its fix will later be flown as a fly-by
// turn. Zero means the corner counts as drawn, as for overflown fixes and the final approach fix.
double cPathBuild::CornerFlyByChange(const cFPWaypoint* p, const cFPWaypoint* c) {
  if (!p || !In(c->legType, {kLegTF, kLegDF}) || !In(p->legType, {kLegTF, kLegDF, kLegCF}) || p->overfly ||
      (p->flags &
       (kFlagFaf | kFlagFafFlyby | kFlagOverfly | kFlagOverflyFaf | kFlagOverflyCp | kFlagOverflyCi)) ||
      c->procFlag == 2 || (p->transition.kind && p->transition.segs.Count() > 0) || !IsSet(p->fix) ||
      !IsSet(c->fix) || p->segs.Count() == 0 || c->segs.Count() != 1 ||
      Distance(c->segs.At(0)->start, p->fix) > 0.01)
    return 0.0;
  const double d = Distance(p->fix, c->fix);
  const double inbound = InboundAhead(p), outbound = Bearing(p->fix, c->fix);
  const int dir = ShorterTurn(inbound, outbound, c->turnDir == 1 ? 0 : c->turnDir == 2 ? 1 : -1);
  const double angle = TurnAngle(inbound, outbound, dir);
  // A turn of 12 degrees counts before a 6 NM leg but not before a 20 NM one, where more than 16
  // is needed. Above 135 degrees CornerReversalLength takes over.
  if (angle > 135.0 || d <= 1.0 || !((angle > 8.0 && d < 10.0) || angle > 16.0)) return 0.0;
  const double r = RadiusAhead(p, angle);
  const double ant = TurnAnticipationDistance(inbound, outbound, r);
  // A turn that does not fit between the fixes is built in another form: the corner stands.
  const cPathSegment& into = *p->segs.Last();
  if (into.kind != cPathSegment::kStraight || ant > into.length || ant > d) return 0.0;
  // The arc replaces one anticipation distance on either side of the fix. For 90 degrees at 2 NM
  // radius that is 3.14 less 4, so the path is 0.86 NM shorter.
  return DegToRad(angle) * r - 2.0 * ant;
}

// The difference adds up along the plan: if two legs grow by 0.4 and 0.1 NM, the second waypoint's
// distance to go drops by 0.5 and the total rises by 0.5. For the TO waypoint the part still to
// fly is compared with toBefore, not the whole leg.
void cPathBuild::CountOffsetPath(double toBefore) {
  auto length = [](const std::vector<cPathSegment>& pieces) {
    double len = 0.0;
    for (const cPathSegment& s : pieces) len += s.length;
    return len;
  };
  const std::vector<cLNav::PerPlan::OffsetPieces>& record = nav.StateOf(plan).offsetPieces;
  double added = 0.0;
  for (int i = std::max(toIndex, 0); i < plan->WptCount(); ++i) {
    cFPWaypoint* w = plan->WptAt(i);
    // A leg the build kept was counted on the pieces it keeps, shifted already.
    const bool keptLeg = std::find(kept.begin(), kept.end(), w->id) != kept.end();
    for (const cLNav::PerPlan::OffsetPieces& r : record) {
      if (r.id != w->id || keptLeg) continue;
      if (w == toWpt)
        added += w->segs.Count() > 0 ? LeftToFly(w) - toBefore : 0.0;
      else
        added += length(r.shiftedSegs) + length(r.shiftedTransSegs) - length(r.segs) - length(r.transSegs);
    }
    w->distToGo -= added;
  }
  total += added;
}

// The plan's own transition holds the turn at the fix just sequenced. The result is -1 when there
// is none or it has been flown, which the caller tells apart from a true zero.
double cPathBuild::OwnBlockToGo() const {
  const cLegTransition& own = plan->transition;
  if (own.segs.Count() == 0 || own.tail < 0 || own.tail >= own.segs.Count()) return -1.0;
  return PiecesToGo(own.segs, own.tail, aircraft);
}

// Removes at most one abeam point per build, the first real waypoint after the last T-P before the
// TO waypoint, and only once it is sequenced and lies behind the aircraft.
void cPathBuild::DeletePassedAbeamPoint() {
  // Only the plan flown passes abeam points (the secondary's own T-P is nowhere near the aircraft).
  if (!toWpt || toWpt->legType != kLegDF || hub->tmpyOpen || plan != hub->activePlan()) return;
  int tpIndex = -1;
  for (int i = 0; i < toIndex; ++i)
    if (std::strcmp(plan->WptAt(i)->ident, "T-P") == 0) tpIndex = i;
  if (tpIndex < 0) return;
  int ai = tpIndex + 1;
  cFPWaypoint* abeam = plan->RealWptAt(&ai, 0, '+');
  // A destination a DIR TO could not delete stays, passed or not.
  if (!abeam || abeam == toWpt || !abeam->sequenced || abeam->legType == kLegNone ||
      abeam->role == kRoleDestination)
    return;
  const cFPWaypoint* tp = plan->WptAt(tpIndex);
  const double xtk = std::fabs(plan->crossTrack) < 999.0 ? plan->crossTrack / kNmPerRadian : 0.0;
  // The aircraft's along-track distance from the turning point (the distance to the abeam point itself
  // would call a point far ahead passed).
  const double central = DegToRad(Distance(aircraft, tp->fix) / 60.0);
  // In a right-angled spherical triangle the cosine of the long side is the product of the other
  // two cosines. An aircraft 50 NM from the turning point and 30 NM off track is about 40 NM
  // along. ClampUnit keeps rounding from pushing the quotient outside what acos accepts.
  const double along = std::acos(ClampUnit(std::cos(central) / std::cos(xtk))) * kNmPerRadian;
  if (along < Distance(tp->fix, abeam->fix)) return;
  LogLine(g_fmgsLog, "[fly_lnav] Abeam passed: %s (DIR TO: %s).\n", abeam->ident, toWpt->ident);
  plan->DeleteWpt(ai, true);
  // The deletion moved the later records down by one, so both indexes follow and toWpt is fetched
  // again.
  toIndex = std::max(1, toIndex - 1);
  plan->toIndex = std::max(1, plan->toIndex - 1);
  toWpt = plan->WptAt(toIndex);
  PublishNextToIndex(*plan, toIndex);
  nav.rebuildRequest = 3;
}
