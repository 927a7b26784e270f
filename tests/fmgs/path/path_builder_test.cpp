// cLNav::FPUpdate on hand-made plans: the transitions at the TO waypoint, the leg families, the walk's
// bookkeeping and L:vars, and the path checks over every fixture.
#include <cstring>
#include <fstream>
#include <functional>

#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/core/core_accessors.h"
#include "fmgs/core/named_var.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/path/fpl_export.h"
#include "guidance_fixture.h"

using namespace guidance;

namespace guidance_test {
namespace {

cLatLon At(const cLatLon& from, double course, double nm) { return Move(from, course, nm); }
double GetMagVarForTest(const cLatLon& p) { return GetMagVar(p.lat, p.lon); }
// Where a waypoint's path ends: its turn's exit, else its fix.
cLatLon Exit(const cFPWaypoint* w) { return w->transition.point2.lat > -200.0 ? w->transition.point2 : w->fix; }

// Origin, then TF legs 10 NM apart on the given courses, then the destination 10 NM on.
std::vector<Leg> Route(std::initializer_list<double> courses) {
  std::vector<Leg> legs = {L("ORIG", kOrigin, kLegIF, kRoleOrigin)};
  cLatLon p = kOrigin;
  char name[16];
  int i = 0;
  for (double c : courses) {
    p = At(p, c, 10.0);
    std::snprintf(name, sizeof name, "WP%d", ++i);
    legs.push_back(L(name, p, kLegTF));
  }
  legs.back().role = kRoleDestination;
  return legs;
}

TEST_F(PathFixture, FlyByAtTheToWaypointAt250Kt) {
  MakePlan(Route({0.0, 90.0, 90.0, 180.0, 180.0}));
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  svc_.speed = 250.0;
  ASSERT_TRUE(nav_->FPUpdate(plan(), false));
  const cFPWaypoint* to = W(1);
  EXPECT_EQ(to->transition.code, 1);
  EXPECT_NEAR(to->transition.radius, 1.9641668739328701, 1e-9);
  EXPECT_NEAR(to->transition.values[2], 1.9641668739, 1e-6);
  ASSERT_EQ(to->transition.segs.Count(), 1);
  const cPathSegment& arc = *to->transition.segs.At(0);
  EXPECT_NEAR(Distance(arc.start, to->fix), 1.9641668739, 0.005);
  EXPECT_NEAR(Distance(arc.end, to->fix), 1.9641668739, 0.005);
  // The same turn further on keeps its corner: entry and exit at the fix.
  const cFPWaypoint* far = W(3);
  EXPECT_EQ(far->transition.kind, 0);
  EXPECT_LT(Distance(far->transition.point1, far->fix), 1e-9);
  EXPECT_LT(Distance(far->transition.point2, far->fix), 1e-9);
  EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
  // Distances: the plan total is what is left along the path.
  EXPECT_NEAR(cNamedVar("MCDU_NxtWP_Dist").Get(), 5.0, 0.01);
  EXPECT_EQ(static_cast<int>(cNamedVar("MCDUFlightPlanNextToIndex").Get()), 1);
  EXPECT_EQ(cNamedVar("MCDU_HOLD_Dist").Get(), -2.0);
  // The length of the pieces to fly: 5 - R to the turn, the quarter circle, 10 - R from its exit, then three
  // legs of 10 NM with WP3's corner as the fly-by it becomes at the 130 kt predicted there.
  const double r = 1.9641668739, r3 = TurnRadius(130.0, DegToRad(25.0));
  EXPECT_NEAR(plan()->distToDest, (5.0 - r) + kPi / 2.0 * r + (10.0 - r) + 30.0 + (kPi / 2.0 - 2.0) * r3,
              0.01);
}

TEST_F(PathFixture, TransitionTypeFollowsTheTurnAngle) {
  const struct {
    double change;
    bool overfly;
    int type;
  } cases[] = {{5.0, false, 0}, {40.0, false, 1}, {-90.0, false, 1}, {150.0, false, 2}, {-160.0, false, 2},
               {20.0, true, 3}, {120.0, true, 3}};
  for (const auto& c : cases) {
    MakePlan(Route({0.0, Wrap360(c.change), Wrap360(c.change), Wrap360(c.change)}));
    W(1)->overfly = c.overfly;
    SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    EXPECT_EQ(W(1)->transition.code, c.type) << c.change;
    const double anticipation = W(1)->transition.values[2];
    if (c.type == 3) {
      EXPECT_NEAR(anticipation, 0.01, 1e-9);
    }
    if (c.type == 2) {
      EXPECT_NEAR(anticipation, W(1)->transition.radius, 1e-9);
    }
    if (c.type >= 2) {
      EXPECT_LT(Distance(W(1)->transition.segs.At(0)->start, W(1)->fix), 0.01) << c.change;
    }
    EXPECT_TRUE(CheckPath(*plan()).empty()) << c.change << "\n" << Dump(CheckPath(*plan()));
  }
}

// The waypoint after the TO waypoint gets its turn's parameters only; its anticipation follows the same
// rules as at the TO waypoint (flown over: 0.01 NM; beyond 135 degrees: the radius).
TEST_F(PathFixture, AnticipationAtTheWaypointAfterTheTo) {
  const struct {
    double change;
    bool overfly;
    double anticipation;  // negative: tan(angle / 2) x R
  } cases[] = {{40.0, false, -1.0}, {40.0, true, 0.01}, {150.0, false, 0.0}, {150.0, true, 0.01}};
  for (const auto& c : cases) {
    MakePlan(Route({0.0, 0.0, Wrap360(c.change), Wrap360(c.change)}));
    W(2)->overfly = c.overfly;
    SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    const cLegTransition& t = W(2)->transition;
    EXPECT_EQ(t.kind, 0) << c.change;
    const double want = c.anticipation < 0.0   ? std::tan(c.change / 2.0 * kPi / 180.0) * t.radius
                        : c.anticipation == 0.0 ? t.radius
                                                : c.anticipation;
    EXPECT_NEAR(t.values[2], want, 1e-6) << c.change << (c.overfly ? " overflown" : "");
  }
}

// The leg to the runway turns onto its centreline at the radius of the speed the aircraft flies, never the
// approach speed's alone (1.07 NM at 250 kt before), and rolls out before the threshold: two radii before it
// where the leg is long enough, nearer where it is not.
TEST_F(PathFixture, RunwayJoinTurnsAtTheRadiusOfTheSpeedFlown) {
  const cLatLon thr = At(kOrigin, 0.0, 40.0);
  const double rwyCourse = 90.0;
  for (double kt : {150.0, 250.0, 300.0})
    for (double before : {12.0, 4.0, -4.0}) {
      SCOPED_TRACE(std::to_string(kt) + " kt, " + std::to_string(before) + " NM");
      const cLatLon wp = At(At(thr, 270.0, 6.0), 180.0, std::fabs(before));
      // (A negative distance: a passed waypoint still in the plan before the TO, as a hold's is.)
      std::vector<Leg> legs = {L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", wp, kLegTF),
                               L("DEST", thr, kLegTF, kRoleDestination)};
      if (before < 0.0) legs.insert(legs.begin() + 1, L("PAST", At(kOrigin, 0.0, 2.0), kLegTF));
      MakePlan(legs);
      if (before < 0.0) W(1)->sequenced = 1;
      plan()->destination->runwaySet = 1;
      plan()->destination->runway.latitude = static_cast<float>(thr.lat);
      plan()->destination->runway.longitude = static_cast<float>(thr.lon);
      plan()->destination->runway.course = static_cast<float>(rwyCourse - GetSimMagVar());
      svc_.speed = kt;
      const cLatLon aircraft = At(kOrigin, Bearing(kOrigin, wp), 5.0);
      SetAircraft(aircraft.lat, aircraft.lon);
      ASSERT_TRUE(nav_->FPUpdate(plan(), true));
      const cFPWaypoint* dest = W(before < 0.0 ? 3 : 2);
      ASSERT_EQ(dest->segs.Count(), 3);
      const cPathSegment& arc = *dest->segs.At(1);
      EXPECT_GE(arc.radius, TurnRadius(kt, DegToRad(25.0)) - 1e-6);
      EXPECT_LT(AlongTrack(arc.end, thr, rwyCourse), -0.4 * arc.radius);
      EXPECT_LT(std::fabs(CrossTrack(arc.end, thr, rwyCourse)), 0.01);
      EXPECT_LT(Distance(dest->segs.Last()->end, thr), 0.01);
      // (Continuous; the straight to the turn leaves the fix before on its own course.)
      EXPECT_TRUE(CheckPath(*plan(), 0.01, 180.0).empty()) << Dump(CheckPath(*plan(), 0.01, 180.0));
    }
}

// A fix 4 NM before the threshold reached heading away from the runway at 280 kt: the reversal cannot join
// the centreline before the threshold, so it rolls out heading for it. (It joined the line 3 NM past the
// threshold, and the runway's leg was a straight flown back from there.)
TEST_F(PathFixture, ReversalTooLateForTheCentrelineRollsOutForTheThreshold) {
  const cLatLon fix = At(kOrigin, 0.0, 40.0), thr = At(fix, 249.0, 4.0), p0 = At(fix, 231.0, 10.0);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("P0", p0, kLegTF), L("FIX", fix, kLegTF),
            L("DEST", thr, kLegTF, kRoleDestination)});
  plan()->destination->runwaySet = 1;
  plan()->destination->runway.latitude = static_cast<float>(thr.lat);
  plan()->destination->runway.longitude = static_cast<float>(thr.lon);
  plan()->destination->runway.course = static_cast<float>(249.0 - GetSimMagVar());
  plan()->DeleteWpt(0, true);
  svc_.speed = 280.0;
  const cLatLon aircraft = At(p0, 51.0, 5.0);
  SetAircraft(aircraft.lat, aircraft.lon);
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  const cFPWaypoint* w = W(1);
  ASSERT_STREQ(w->ident, "FIX");
  ASSERT_GT(w->transition.segs.Count(), 0);
  EXPECT_LT(AlongTrack(w->transition.segs.Last()->end, thr, 249.0), -0.5);
  const cFPWaypoint* dest = W(2);
  ASSERT_GT(dest->segs.Count(), 0);
  EXPECT_LT(Distance(dest->segs.Last()->end, thr), 0.01);
  for (const cPathSegment& s : dest->segs)
    EXPECT_LT(AlongTrack(s.start, thr, 249.0), 0.01)
        << "a piece of the runway's leg begins past the threshold";
  EXPECT_TRUE(CheckPath(*plan(), 0.01, 180.0).empty()) << Dump(CheckPath(*plan(), 0.01, 180.0));
}

// Flying an inbound DIR TO radial, the turn at the TO waypoint may not reach past the next fix.
TEST_F(PathFixture, InboundRadialLimitsTheTurnToTheNextFix) {
  const cLatLon wp1 = At(kOrigin, 0.0, 10.0), wp2 = At(wp1, 90.0, 1.5);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", wp1, kLegTF), L("WP2", wp2, kLegTF),
            L("DEST", At(wp2, 90.0, 20.0), kLegTF, kRoleDestination)});
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  svc_.speed = 250.0;
  // Without the radial the 250 kt turn ends beyond WP2; with it the turn ends at WP2.
  for (double cross : {0.0, -3.0}) {
    nav_->radialCrossDist = cross;
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    EXPECT_NEAR(W(1)->transition.radius, cross < 0.0 ? 1.5 : 1.9641668739328701, 1e-6) << cross;
    EXPECT_NEAR(Distance(W(1)->transition.point2, wp1), cross < 0.0 ? 1.5 : 1.9641668739, 0.005) << cross;
  }
  EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
  nav_->radialCrossDist = 0.0;
}

// A climb leg followed by a discontinuity (the end of a missed approach flown after a go-around) has no
// turn towards the marker, which has no position: the aircraft holds the climb course until NAV drops.
TEST_F(PathFixture, AltitudeLegBeforeADiscontinuityHasNoTurn) {
  for (int type : {kLegCA, kLegVA}) {
    MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin),
              L("3000", At(kOrigin, 90.0, 3.0), type, kRoleEnRoute, 90.0),
              L("WP2", At(kOrigin, 180.0, 10.0), kLegIF),
              L("DEST", At(kOrigin, 180.0, 20.0), kLegTF, kRoleDestination)});
    plan()->NewMarkerWpt(2, kRoleDiscontinuity);
    W(1)->altCstr1.value = 3000;
    W(1)->altCstr1.set = 1;
    const cLatLon aircraft = At(kOrigin, 90.0, 1.0);
    SetAircraft(aircraft.lat, aircraft.lon);
    svc_.altitude = 2000.0;
    svc_.track = 90.0;
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    EXPECT_EQ(W(2)->role, kRoleDiscontinuity);
    EXPECT_EQ(W(1)->transition.kind, 0) << type;
    EXPECT_EQ(W(1)->transition.segs.Count(), 0) << type;
    EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
  }
}

TEST_F(PathFixture, CfLegIsCapturedAnywhereInTheWalk) {
  std::vector<Leg> legs = Route({0.0, 0.0, 0.0, 0.0});
  const cLatLon cf = At({legs[3].lat, legs[3].lon}, 60.0, 8.0);
  legs.insert(legs.begin() + 4, L("CFX", cf, kLegCF, kRoleEnRoute, 60.0));
  MakePlan(legs);
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  EXPECT_EQ(W(3)->transition.code, 50);
  EXPECT_GT(W(3)->transition.segs.Count(), 0);
  EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
}

// A DF 1 NM off the runway, then a 100 degree turn onto a CF: the turn cannot reach the CF course line. Off
// the runway it is one arc that rolls out heading for the CF fix; en route the same corner is an intercept.
TEST_F(PathFixture, CfCaptureOffTheRunwayIsOneTurnAimedAtTheFix) {
  for (int role : {kRoleSid, kRoleEnRoute}) {
    const cLatLon d1 = At(kOrigin, 0.0, 1.0), cf = At(d1, 100.0, 8.0);
    MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("D1", d1, kLegDF, role),
              L("CFX", cf, kLegCF, role, 100.0), L("DEST", At(cf, 100.0, 20.0), kLegTF, kRoleDestination)});
    SetAircraft(kOrigin.lat, kOrigin.lon);
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    const cFPWaypoint* w = W(1);
    EXPECT_EQ(w->transition.code, 50) << role;
    ASSERT_GT(w->transition.segs.Count(), 0) << role;
    EXPECT_TRUE(CheckPath(*plan()).empty()) << role << "\n" << Dump(CheckPath(*plan()));
    const cPathSegment& first = *w->transition.segs.At(0);
    if (role == kRoleSid) {
      ASSERT_EQ(w->transition.segs.Count(), 1);
      EXPECT_EQ(first.kind, cPathSegment::kArc);
      EXPECT_LT(std::fabs(AngleDiff180(EndCourse(first), Bearing(first.end, cf))), 0.5);
      EXPECT_NEAR(w->transition.values[1], Bearing(first.end, cf), 1e-6);
      // The CF leg is the straight from the roll-out to its fix.
      ASSERT_EQ(W(2)->segs.Count(), 1);
      EXPECT_LT(Distance(W(2)->segs.At(0)->start, first.end), 0.01);
    } else {
      EXPECT_GT(w->transition.segs.Count(), 1);
      EXPECT_LT(std::fabs(CrossTrack(w->transition.segs.Last()->end, cf, Bearing(d1, cf))), 0.01);
    }
  }
}

// A reversal at a track's fix onto a CF leg whose course line lies beside the fix (as at DN410 before the ILS 28
// at Nuremberg, 2.8 NM north of the final): the turn starts at the fix, towards the line, and joins the CF
// leg's own course before its fix with no corner, and the CF leg flies that course. (Captured as the line from
// the fix to the CF fix, the turn began a radius early, swung wide of the final and left a 60-degree corner.)
// Ahead of the aircraft the leg counts the turn as built, not its 4.5 NM fix-to-fix length.
TEST_F(PathFixture, ReversalOntoACfBesideTheFixJoinsItsCourse) {
  const cLatLon p0 = At(kOrigin, 0.0, 5.0), fix = At(p0, 97.0, 20.0), cf = At(fix, 242.0, 4.5);
  const cLatLon dest = At(cf, 283.0, 5.0);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("P0", p0, kLegTF), L("FIX", fix, kLegTF),
            L("CFX", cf, kLegCF, kRoleApproach, 283.0), L("DEST", dest, kLegTF, kRoleDestination)});
  for (cFPWaypoint* w : plan()->wpts) w->predTas = w->predGs = 250.0;
  plan()->DeleteWpt(0, true);
  const cLatLon aircraft = At(p0, 97.0, 10.0);
  SetAircraft(aircraft.lat, aircraft.lon);
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  const cFPWaypoint* w = W(1);
  ASSERT_STREQ(w->ident, "FIX");
  EXPECT_EQ(w->transition.code, 50);
  ASSERT_GE(w->transition.segs.Count(), 1);
  const cPathSegment& turn = *w->transition.segs.At(0);
  EXPECT_EQ(turn.kind, cPathSegment::kArc);
  EXPECT_EQ(turn.direction, 1);
  EXPECT_LT(Distance(turn.start, fix), 0.01);
  const cLatLon end = w->transition.segs.Last()->end;
  EXPECT_LT(std::fabs(CrossTrack(end, cf, 283.0)), 0.02);
  EXPECT_LT(AlongTrack(end, cf, 283.0), -0.1);
  EXPECT_TRUE(CheckPath(*plan(), 0.01, 1.0).empty()) << Dump(CheckPath(*plan(), 0.01, 1.0));
  ASSERT_EQ(W(2)->segs.Count(), 1);
  EXPECT_LT(Distance(W(2)->segs.At(0)->start, end), 0.01);
  EXPECT_LT(std::fabs(AngleDiff180(W(2)->segs.At(0)->course, 283.0)), 1.0);
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));  // distances to go come from the previous build's total
  double turnLength = 0.0;
  for (const cPathSegment& s : w->transition.segs) turnLength += s.length;
  EXPECT_GT(turnLength, Distance(fix, cf));
  EXPECT_NEAR(W(1)->distToGo, turnLength + Distance(end, cf) + Distance(cf, dest), 0.05);
}

// A departure DF turning back 150 degrees onto another DF: from the first build on, the turn from the fix
// rolls out heading for the next fix (a direct leg), and stays so.
TEST_F(PathFixture, DepartureTurnBackBetweenDirectLegsIsReaimedAtTheNextFix) {
  const cLatLon d1 = At(kOrigin, 0.0, 6.0), d2 = At(d1, 150.0, 12.0);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("D1", d1, kLegDF, kRoleSid), L("D2", d2, kLegDF, kRoleSid),
            L("DEST", At(d2, 150.0, 20.0), kLegTF, kRoleDestination)});
  SetAircraft(At(kOrigin, 0.0, 1.0).lat, kOrigin.lon);
  for (int build = 0; build < 3; ++build) {
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    const cFPWaypoint* w = W(1);
    EXPECT_EQ(w->transition.code, 2);
    ASSERT_EQ(w->transition.segs.Count(), 1) << build;
    const cPathSegment& arc = *w->transition.segs.At(0);
    EXPECT_LT(Distance(arc.start, d1), 0.01);
    EXPECT_LT(std::fabs(AngleDiff180(EndCourse(arc), Bearing(arc.end, d2))), 0.5);
    EXPECT_LT(std::fabs(AngleDiff180(w->transition.values[1], EndCourse(arc))), 0.5);
    EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
  }
}

// An intercept followed by a DME arc is captured onto the arc's circle: the intercept ends on the circle,
// where the arc begins, and (with a turn of its own) tangent to it; the same in every build. A course that
// misses the circle still joins the arc without a gap.
TEST_F(PathFixture, InterceptOntoADmeArcEndsOnItsCircle) {
  struct Case {
    const char* what;
    int legType;
    double ciCourse, radial1, radial2;  // the arc flown clockwise between the radials, 10 NM about the navaid
    const char* ini;
    int pieces;  // of the intercept leg; 2: straight onto the circle, no turn
    bool onCircle;
  } cases[] = {
      {"CI leaving the circle from inside", kLegCI, 100.0, 0.0, 90.0, "AvoidCurves=0\n", 3, true},
      {"VI leaving the circle from inside", kLegVI, 100.0, 0.0, 90.0, "AvoidCurves=0\n", 3, true},
      {"CI entering the circle from outside", kLegCI, 100.0, 270.0, 359.0, "AvoidCurves=0\n", 3, true},
      {"CI without curves", kLegCI, 100.0, 0.0, 90.0, "AvoidCurves=1\n", 2, true},
      {"CI missing the circle", kLegCI, 70.0, 0.0, 90.0, "AvoidCurves=0\n", 3, false},
  };
  const cLatLon navaid = At(kOrigin, 90.0, 30.0);
  const double v = GetMagVarForTest(navaid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ini(c.ini);
    const cLatLon arcEnd = At(navaid, c.radial2 + v, 10.0);
    const cLatLon after = At(arcEnd, c.radial2 + v + 60.0, 20.0);
    MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", At(navaid, 300.0, 14.0), kLegTF),
              L("INTCPT", {kUnsetPosition, kUnsetPosition}, c.legType, kRoleEnRoute, c.ciCourse),
              L("ARCEND", arcEnd, kLegAF), L("NEXT", after, kLegTF),
              L("DEST", At(after, c.radial2 + v + 60.0, 20.0), kLegTF, kRoleDestination)});
    cFPWaypoint* af = W(3);
    af->centre = navaid;
    af->radius = 10.0;
    af->arcSense = 1;
    af->angle1 = c.radial1;
    af->angle2 = c.radial2;
    SetAircraft(At(kOrigin, 90.0, 2.0).lat, At(kOrigin, 90.0, 2.0).lon);
    cLatLon firstEnd{};
    for (int build = 0; build < 3; ++build) {
      ASSERT_TRUE(nav_->FPUpdate(plan(), true));
      const cFPWaypoint* ci = W(2);
      ASSERT_EQ(ci->segs.Count(), c.pieces) << build;
      const cPathSegment& last = *ci->segs.Last();
      ASSERT_GT(af->segs.Count(), 0) << build;
      EXPECT_LT(Distance(ci->transition.point2, last.end), 0.01) << build;
      const cPathSegment& arc = *af->segs.At(0);
      if (c.onCircle) {
        EXPECT_EQ(arc.kind, cPathSegment::kArc) << build;
        EXPECT_NEAR(Distance(navaid, last.end), 10.0, 0.01) << build;
        // The arc begins within its radials.
        const double landing = Bearing(navaid, arc.start);
        EXPECT_LE(TurnAngle(c.radial1 + v, landing, 1), TurnAngle(c.radial1 + v, c.radial2 + v, 1)) << build;
      }
      if (c.onCircle && c.pieces == 3) {
        EXPECT_LT(std::fabs(AngleDiff180(EndCourse(last), StartCourse(arc))), 0.5) << build;
      }
      const auto bad = CheckPath(*plan());
      EXPECT_TRUE(bad.empty()) << build << "\n" << Dump(bad);
      if (build == 0) firstEnd = last.end;
      EXPECT_LT(Distance(firstEnd, last.end), 1e-3) << build;
    }
    // Fly on: the intercept becomes the TO leg, then the leg just flown with the arc active.
    for (int step = 0; step < 2; ++step) {
      SetAircraft(W(1)->fix.lat, W(1)->fix.lon);
      plan()->DeleteWpt(0, true);
      for (int build = 0; build < 2; ++build) {
        ASSERT_TRUE(nav_->FPUpdate(plan(), false));
        const cFPWaypoint* ci = W(1 - step);
        EXPECT_LT(Distance(ci->segs.Last()->end, firstEnd), 1e-3) << step << " " << build;
        const auto bad = CheckPath(*plan());
        EXPECT_TRUE(bad.empty()) << step << " " << build << "\n" << Dump(bad);
      }
    }
  }
}

// An intercept before an IF that starts a TF drops the IF and intercepts the TF's course line, once, and
// keeps doing so in the later builds.
TEST_F(PathFixture, InterceptDropsTheIfBeforeATrack) {
  const cLatLon wp1 = At(kOrigin, 90.0, 10.0);
  const cLatLon ifx = At(wp1, 0.0, 10.0), tfx = At(ifx, 90.0, 30.0);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", wp1, kLegTF),
            L("INTCPT", {kUnsetPosition, kUnsetPosition}, kLegCI, kRoleSid, 45.0),
            L("IFX", ifx, kLegIF, kRoleSid), L("TFX", tfx, kLegTF, kRoleSid),
            L("DEST", At(tfx, 90.0, 20.0), kLegTF, kRoleDestination)});
  SetAircraft(At(kOrigin, 90.0, 2.0).lat, At(kOrigin, 90.0, 2.0).lon);
  folders_.Log();
  const double line = Bearing(ifx, tfx);
  cLatLon firstEnd{};
  for (int build = 0; build < 4; ++build) {
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    const auto bad = CheckPath(*plan());
    EXPECT_TRUE(bad.empty()) << build << "\n" << Dump(bad);
    // The first build computes the turn; the second finds the combination.
    const std::vector<std::string> logged = folders_.Log("Special leg combination happened: ");
    if (build != 1) {
      EXPECT_TRUE(logged.empty()) << build;
    } else {
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0].rfind("Special leg combination happened: [INTCPT => IFX => TFX]; Crs=", 0), 0u);
    }
    if (build == 0) continue;
    ASSERT_EQ(plan()->WptCount(), 6) << build;  // the end marker included
    EXPECT_STREQ(W(3)->ident, "TFX") << build;
    const cPathSegment& end = *W(2)->segs.Last();
    EXPECT_LT(std::fabs(CrossTrack(end.end, ifx, line)), 0.01) << build;
    EXPECT_LT(std::fabs(AngleDiff180(EndCourse(end), Bearing(end.end, tfx))), 0.5) << build;
    if (build == 1) firstEnd = end.end;
    EXPECT_LT(Distance(firstEnd, end.end), 1e-3) << build;
  }
}

// An intercept whose own turn carries the aircraft past the intercept point (the previous fix lies nearer to
// it than the turn's end) is marked once and ends 0.5 NM after its turn, rolling out heading for the next
// fix; off a DME arc onto the final approach it is one short turn from the arc's end. An intercept ahead of
// its turn, or one without predictions, keeps its capture onto the next course.
TEST_F(PathFixture, InterceptBehindItsTurnEndsAfterTheTurn) {
  struct Case {
    const char* what;
    bool afterArc;  // else after a CF
    int turnDir;    // 2: right whatever the angle, a 270 degree turn here
    bool predicted, behind;
  } cases[] = {
      {"CF, turn past the intercept", false, 2, true, true},
      {"CF, intercept ahead", false, 0, true, false},
      {"CF, turn past the intercept, no predictions", false, 2, false, false},
      {"DME arc onto the final approach", true, 2, true, true},
  };
  const cLatLon p0 = At(kOrigin, 0.0, 10.0);
  auto xy = [](const cLatLon& o, double x, double y) { return At(At(o, 90.0, x), 0.0, y); };
  const cLatLon navaid = At(p0, 90.0, 10.0);
  const double v = GetMagVarForTest(navaid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // S: where the previous leg ends, flying `in`; the next course line crosses 5 NM on.
    const cLatLon s = c.afterArc ? At(navaid, v, 10.0) : p0;
    const double in = c.afterArc ? Wrap360(90.0 + v) : 0.0;
    const double ciCourse = Wrap360(in + (c.turnDir == 2 ? 270.0 : -90.0));
    std::vector<Leg> legs = {L("ORIG", kOrigin, kLegIF, kRoleOrigin)};
    cLatLon nxt, after;
    if (c.afterArc) {
      legs.push_back(L("WP1", At(navaid, 270.0 + v, 10.0), kLegTF));
      legs.push_back(L("ARCEND", s, kLegAF));
      nxt = At(At(s, in - 90.0, 5.0), in + 180.0, 8.0);  // the final approach fix, the final course 5 NM aside
      after = At(nxt, in + 180.0, 7.0);
      legs.push_back(L("INTCPT", {kUnsetPosition, kUnsetPosition}, kLegCI, kRoleApproach, ciCourse));
      legs.push_back(L("FAF", nxt, kLegCF, kRoleApproach, Wrap360(in + 180.0)));
      legs.push_back(L("RW", after, kLegCF, kRoleApproach, Wrap360(in + 180.0)));
    } else {
      legs.push_back(L("WP1", At(kOrigin, 0.0, 5.0), kLegTF));
      legs.push_back(L("CFX", p0, kLegCF, kRoleEnRoute, 0.0));
      nxt = xy(p0, -10.0, -15.0);
      after = xy(p0, -10.0, -35.0);
      legs.push_back(L("INTCPT", {kUnsetPosition, kUnsetPosition}, kLegCI, kRoleEnRoute, ciCourse));
      legs.push_back(L("NXT", nxt, kLegCF, kRoleEnRoute, 180.0));
      legs.push_back(L("AFT", after, kLegTF));
    }
    legs.push_back(L("DEST", At(after, 180.0, 20.0), kLegTF, kRoleDestination));
    MakePlan(legs);
    if (c.afterArc) {
      cFPWaypoint* af = W(2);
      af->centre = navaid;
      af->radius = 10.0;
      af->arcSense = 1;
      af->angle1 = 270.0;
      af->angle2 = 360.0;
      W(4)->flags |= kFlagFaf;
    }
    cFPWaypoint* ci = W(3);
    ci->turnDir = c.turnDir;
    plan()->predictedValid = c.predicted ? 1 : 0;
    for (cFPWaypoint* w : plan()->wpts) w->predGs = w->predTas = 300.0;
    SetAircraft(At(kOrigin, 0.0, 2.0).lat, At(kOrigin, 0.0, 2.0).lon);
    folders_.Log();
    std::vector<std::string> logged;
    cLatLon firstEnd{};
    for (int build = 0; build < 4; ++build) {
      ASSERT_TRUE(nav_->FPUpdate(plan(), build % 2 == 0));
      for (const std::string& l : folders_.Log("CI_BEHIND SET: ")) logged.push_back(l);
      const auto bad = CheckPath(*plan());
      EXPECT_TRUE(bad.empty()) << build << "\n" << Dump(bad);
      ASSERT_EQ(W(3), ci);
      EXPECT_EQ((ci->flags & kFlagCiBehind) != 0, c.behind) << build;
      // Joined and tangent from the arc of the leg's own turn into the next leg.
      std::vector<cPathSegment> run(ci->segs.begin(), ci->segs.end());
      ASSERT_GT(W(4)->segs.Count(), 0) << build;
      run.push_back(*W(4)->segs.At(0));
      EXPECT_LT(Distance(run[0].start, Exit(W(2))), 0.01) << build;
      for (size_t k = 0; k + 1 < run.size(); ++k) {
        EXPECT_LT(Distance(run[k].end, run[k + 1].start), 0.01) << build << " piece " << k;
        if (run[k].length > 0.05 && run[k + 1].length > 0.05) {
          EXPECT_LT(std::fabs(AngleDiff180(EndCourse(run[k]), StartCourse(run[k + 1]))), 0.5)
              << build << " piece " << k;
        }
      }
      const cPathSegment& last = *ci->segs.Last();
      if (build == 0) firstEnd = last.end;
      EXPECT_LT(Distance(firstEnd, last.end), 1e-3) << build;
      if (!c.behind) {
        // The capture onto the next course, well past the turn.
        ASSERT_EQ(ci->segs.Count(), 3) << build;
        EXPECT_EQ(last.kind, cPathSegment::kArc) << build;
        EXPECT_GT(Distance(ci->refFix, ci->fix), 5.0) << build;
        EXPECT_LT(std::fabs(AngleDiff180(EndCourse(last), 180.0)), 0.5) << build;
      } else if (!c.afterArc) {
        EXPECT_NEAR(Distance(ci->refFix, ci->fix), 0.5, 1e-3) << build;
        EXPECT_NEAR(Bearing(ci->refFix, ci->fix), ciCourse, 0.5) << build;
        ASSERT_EQ(ci->segs.Count(), 3) << build;
        EXPECT_LT(std::fabs(AngleDiff180(EndCourse(last), Bearing(last.end, nxt))), 0.5) << build;
      } else {
        const cLatLon f = At(s, in, 0.5);  // back along the final course from the arc's end
        EXPECT_LT(Distance(ci->fix, f), 1e-3) << build;
        EXPECT_LT(Distance(ci->refFix, f), 1e-3) << build;
        EXPECT_NEAR(ci->radius, Distance(Exit(W(2)), f), 1e-3) << build;
        ASSERT_EQ(ci->segs.Count(), 1) << build;
        EXPECT_NEAR(Distance(last.centre, Exit(W(2))), ci->radius, 1e-3) << build;
        EXPECT_LT(std::fabs(AngleDiff180(EndCourse(last), Bearing(last.end, nxt))), 0.5) << build;
      }
    }
    // Fly on: the leg before the intercept becomes the TO leg, then the intercept itself.
    for (int step = 0; step < 2; ++step) {
      SetAircraft(W(1)->fix.lat, W(1)->fix.lon);
      plan()->DeleteWpt(0, true);
      for (int build = 0; build < 2; ++build) {
        ASSERT_TRUE(nav_->FPUpdate(plan(), false));
        for (const std::string& l : folders_.Log("CI_BEHIND SET: ")) logged.push_back(l);
        ASSERT_EQ(W(2 - step), ci);
        EXPECT_LT(Distance(ci->segs.Last()->end, firstEnd), 1e-3) << step << " " << build;
        const auto bad = CheckPath(*plan());
        EXPECT_TRUE(bad.empty()) << step << " " << build << "\n" << Dump(bad);
      }
    }
    ASSERT_EQ(logged.size(), c.behind ? 1u : 0u);
    if (c.behind) {
      EXPECT_EQ(logged[0], std::string("CI_BEHIND SET: [INTCPT to ") + (c.afterArc ? "FAF" : "NXT") + "].");
    }
  }
}

// When the capture's lead is longer than the straight left after the intercept's own turn, the capture still
// leaves the turn tangentially, turns with its radius and direction, and ends on the next course line.
TEST_F(PathFixture, InterceptCaptureLongerThanItsStraightStillJoinsTheNextCourse) {
  struct Case {
    const char* what;
    int type;
    double aside;   // NM west of the previous leg's end where the next course line crosses the leg course
    double course;  // of the next leg
    double nextNm;  // from that crossing to the next fix
    bool fits;
    bool onLine;  // else too short a next leg for the return: the turn rolls out heading for its fix
  } cases[] = {
      {"lead just fits", kLegCI, 5.8, 180.0, 15.0, true, true},
      {"misses by a little", kLegCI, 5.5, 180.0, 15.0, false, true},
      {"misses by a lot", kLegCI, 3.5, 180.0, 15.0, false, true},
      {"heading to intercept", kLegVI, 4.5, 180.0, 15.0, false, true},
      {"right turn of 60 degrees", kLegCI, 3.3, 330.0, 15.0, false, true},
      {"next leg too short for the return", kLegCI, 3.5, 180.0, 7.0, false, false},
  };
  const cLatLon p0 = At(kOrigin, 0.0, 10.0);
  auto xy = [](const cLatLon& o, double x, double y) { return At(At(o, 90.0, x), 0.0, y); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The leg's own turn ends about 2.8 NM west and north of the previous leg's end.
    const cLatLon nxt = At(xy(p0, -c.aside, 2.8), c.course, c.nextNm), after = At(nxt, c.course, 20.0);
    MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", At(kOrigin, 0.0, 5.0), kLegTF),
              L("CFX", p0, kLegCF, kRoleEnRoute, 0.0),
              L("INTCPT", {kUnsetPosition, kUnsetPosition}, c.type, kRoleEnRoute, 270.0),
              L("NXT", nxt, kLegCF, kRoleEnRoute, c.course), L("AFT", after, kLegTF),
              L("DEST", At(after, c.course, 20.0), kLegTF, kRoleDestination)});
    cFPWaypoint* ci = W(3);
    plan()->predictedValid = 1;
    for (cFPWaypoint* w : plan()->wpts) w->predGs = w->predTas = 300.0;
    SetAircraft(At(kOrigin, 0.0, 2.0).lat, At(kOrigin, 0.0, 2.0).lon);
    cLatLon firstEnd{};
    auto check = [&](const std::string& at, int ciIndex, bool first) {
      ASSERT_EQ(W(ciIndex), ci) << at;
      const auto bad = CheckPath(*plan());
      EXPECT_TRUE(bad.empty()) << at << "\n" << Dump(bad);
      // The capture starts after a straight when it fits, else right at the turn's end.
      ASSERT_GE(ci->segs.Count(), c.fits ? 3 : 2) << at;
      const int capture = c.fits ? 2 : 1;
      if (c.fits) {
        EXPECT_EQ(ci->segs.Count(), 3) << at;
      }
      EXPECT_EQ(ci->segs.At(1)->kind, c.fits ? cPathSegment::kStraight : cPathSegment::kArc) << at;
      // Joined and tangent from the leg's own turn into the next leg's first piece.
      std::vector<cPathSegment> run(ci->segs.begin(), ci->segs.end());
      const cFPWaypoint* nw = W(ciIndex + 1);
      ASSERT_GT(nw->segs.Count(), 0) << at;
      run.push_back(*nw->segs.At(0));
      for (size_t k = 0; k + 1 < run.size(); ++k) {
        EXPECT_LT(Distance(run[k].end, run[k + 1].start), 0.01) << at << " piece " << k;
        if (run[k].length > 0.05 && run[k + 1].length > 0.05) {
          EXPECT_LT(std::fabs(AngleDiff180(EndCourse(run[k]), StartCourse(run[k + 1]))), 0.5)
              << at << " piece " << k;
        }
      }
      // A turn of the capture radius towards the next course first, every turn after it of that radius, the
      // end on the line from the intercept point to the next fix, heading for the fix.
      const cPathSegment& turn = *ci->segs.At(capture);
      EXPECT_EQ(turn.kind, cPathSegment::kArc) << at;
      EXPECT_EQ(turn.direction, c.course > 270.0 ? 1 : 0) << at;
      for (int k = capture + 1; k < ci->segs.Count(); ++k) {
        if (ci->segs.At(k)->kind == cPathSegment::kArc) {
          EXPECT_NEAR(ci->segs.At(k)->radius, turn.radius, 1e-6) << at;
        }
      }
      const cPathSegment& last = *ci->segs.Last();
      if (c.onLine) {
        EXPECT_LT(std::fabs(CrossTrack(last.end, ci->fix, Bearing(ci->fix, nxt))), 0.01) << at;
      }
      EXPECT_LT(std::fabs(AngleDiff180(EndCourse(last), Bearing(last.end, nxt))), 0.5) << at;
      if (first) firstEnd = last.end;
      EXPECT_LT(Distance(firstEnd, last.end), 1e-3) << at;
    };
    for (int build = 0; build < 4; ++build) {
      ASSERT_TRUE(nav_->FPUpdate(plan(), build % 2 == 0));
      check("build " + std::to_string(build), 3, build == 0);
    }
    // Fly on: the leg before the intercept becomes the TO leg, then the intercept itself.
    for (int step = 0; step < 2; ++step) {
      SetAircraft(W(1)->fix.lat, W(1)->fix.lon);
      plan()->DeleteWpt(0, true);
      for (int build = 0; build < 2; ++build) {
        ASSERT_TRUE(nav_->FPUpdate(plan(), false));
        check("step " + std::to_string(step) + " build " + std::to_string(build), 2 - step, false);
      }
    }
  }
}

// A course or heading to a radial ahead of the approach capture of the next waypoint becomes a TF named after
// its course, from the cruise phase on.
TEST_F(PathFixture, RadialLegBeforeTheApproachCaptureBecomesATrack) {
  struct Case {
    int legType, phase;
    double course;
    const char* proc;  // empty: not transformed
  } cases[] = {
      {kLegVR, 3, 45.7, "H045'"},
      {kLegCR, 4, 60.2, "H060'"},
      {kLegVR, 2, 45.7, ""},
  };
  const cLatLon navaid = At(kOrigin, 90.0, 20.0);
  Ini("ActCurve_Alternate=1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.legType) + " in phase " + std::to_string(c.phase));
    const cLatLon x = At(navaid, 40.0, 25.0), faf = At(x, 150.0, 8.0);
    MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", At(kOrigin, 90.0, 5.0), kLegTF),
              L("RAD", {kUnsetPosition, kUnsetPosition}, c.legType, kRoleEnRoute, c.course),
              L("X", x, kLegTF, kRoleApproach), L("FAF", faf, kLegCF, kRoleApproach, 150.0),
              L("DEST", At(faf, 150.0, 6.0), kLegTF, kRoleDestination)});
    W(2)->navaidPos = navaid;
    W(2)->radial = 10.0;
    W(4)->procFlag = 2;
    phase_ = c.phase;
    SetAircraft(At(kOrigin, 90.0, 1.0).lat, At(kOrigin, 90.0, 1.0).lon);
    folders_.Log();
    std::vector<std::string> logged;
    for (int build = 0; build < 3; ++build) {
      ASSERT_TRUE(nav_->FPUpdate(plan(), true));
      for (const std::string& l : folders_.Log("Transformation ")) logged.push_back(l);
      const auto bad = CheckPath(*plan());
      EXPECT_TRUE(bad.empty()) << build << "\n" << Dump(bad);
    }
    EXPECT_EQ(W(3)->transition.code, 56);
    EXPECT_STREQ(W(2)->proc, c.proc);
    if (c.proc[0] == 0) {
      EXPECT_EQ(W(2)->legType, c.legType);
      EXPECT_TRUE(logged.empty());
      continue;
    }
    EXPECT_EQ(W(2)->legType, kLegTF);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Transformation (" + std::to_string(c.legType) + "): [RAD, X].");
  }
}

// A CD turn too wide for the capture onto the CF leg after it: its radius is cut by a quarter, build after
// build, until the capture fits or the floor is reached, and then stays.
TEST_F(PathFixture, CdRadiusIsReducedUntilTheCaptureFits) {
  const double full = TurnRadius(300.0, DegToRad(25.0));
  struct Case {
    const char* what;
    double cfX, cfY;  // NM east and north of the CD's start
    bool predicted;
    int reductions;
  } cases[] = {
      {"reduced to the floor", 4.0, 6.0, true, 5},
      {"reduced until the capture fits", 8.0, 6.0, true, 4},
      {"a capture that fits", 10.0, 2.0, true, 0},
      {"no predictions: no check", 4.0, 6.0, false, 0},
  };
  const cLatLon p0 = At(kOrigin, 0.0, 10.0);
  auto xy = [&](double x, double y) { return At(At(p0, 90.0, x), 0.0, y); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("P", p0, kLegTF),
              L("CDX", {kUnsetPosition, kUnsetPosition}, kLegCD, kRoleEnRoute, 90.0),
              L("F", xy(c.cfX, c.cfY), kLegCF), L("A", xy(5.0, 20.0), kLegTF),
              L("DEST", xy(5.0, 40.0), kLegTF, kRoleDestination)});
    cFPWaypoint* cd = W(2);
    cd->navaidPos = p0;
    cd->dmeDist = 10.0;
    plan()->predictedValid = c.predicted ? 1 : 0;
    for (cFPWaypoint* w : plan()->wpts) w->predGs = w->predTas = 300.0;
    SetAircraft(At(kOrigin, 0.0, 2.0).lat, At(kOrigin, 0.0, 2.0).lon);
    folders_.Log();
    std::vector<std::string> logged;
    double last = 1e9;
    for (int build = 0; build < 14; ++build) {
      ASSERT_TRUE(nav_->FPUpdate(plan(), build % 2 == 0));
      for (const std::string& l : folders_.Log("CD RADIUS TOO BIG: ")) logged.push_back(l);
      EXPECT_LE(cd->radius, last + 1e-9) << build;  // never back up
      last = cd->radius;
    }
    const double expected = std::max(full * std::pow(0.75, c.reductions), 0.7071000746158332);
    EXPECT_NEAR(cd->radius, expected, 1e-6);
    ASSERT_EQ(logged.size(), static_cast<size_t>(c.reductions));
    if (c.reductions == 0) continue;
    EXPECT_EQ(logged[0], "CD RADIUS TOO BIG: [CDX to F]; [2.83,2.83].");
    EXPECT_EQ(cd->flags >> 26, static_cast<uint32_t>(std::lround(expected * 10.0)));
  }
}

TEST_F(PathFixture, RefusalsAndSettings) {
  MakePlan(Route({0.0, 90.0}));
  plan()->destination->airportSet = 0;
  const int revision = FplDataRevision();
  EXPECT_FALSE(nav_->FPUpdate(plan(), false));
  EXPECT_EQ(FplDataRevision(), revision);
  plan()->destination->airportSet = 1;
  // AvoidCurves: corners everywhere.
  Ini("AvoidCurves=1\n");
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  EXPECT_EQ(W(1)->transition.kind, 0);
  // The file is read again once it changes.
  Ini("AvoidCurves=0\nDistAlternate=1\n");
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  EXPECT_EQ(W(1)->transition.code, 1);
  // DistAlternate: 0.08 of the new total, 0.92 of the previous smoothed one.
  nav_->StateOf(plan()).smoothedTotal = 100.0;
  const double raw = [&] {
    Ini("AvoidCurves=0\nDistAlternate=0\n");
    nav_->FPUpdate(plan(), true);
    return plan()->distToDest;
  }();
  Ini("AvoidCurves=0\nDistAlternate=1\n ");
  nav_->StateOf(plan()).smoothedTotal = 100.0;
  nav_->FPUpdate(plan(), true);
  EXPECT_NEAR(plan()->distToDest, 0.08 * raw + 0.92 * 100.0, 1e-6);
}

TEST_F(PathFixture, UnknownLegTypeIsRefusedNotCopied) {
  MakePlan(Route({0.0, 90.0, 90.0}));
  W(2)->legType = 42;
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  folders_.Log();
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  EXPECT_EQ(W(2)->legType, 42);
  EXPECT_EQ(W(2)->segs.Count(), 0);
  EXPECT_EQ(folders_.Log("Unknown leg type 42").size(), 1u);
}

TEST_F(PathFixture, ALegWithoutPiecesIsLoggedOnce) {
  // A hold beyond the TO waypoint has no piece yet: said on the first build, not on every one after, and
  // again once it had pieces in between.
  MakePlan(Route({0.0, 90.0, 90.0}));
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  W(2)->legType = kLegHA;
  folders_.Log();
  for (int i = 0; i < 4; ++i) nav_->FPUpdate(plan(), true);
  EXPECT_EQ(folders_.Log("Probably an error, no packets in WP2.").size(), 1u);
  W(2)->legType = kLegTF;
  nav_->FPUpdate(plan(), true);
  W(2)->legType = kLegHA;
  for (int i = 0; i < 3; ++i) nav_->FPUpdate(plan(), true);
  EXPECT_EQ(folders_.Log("Probably an error, no packets in WP2.").size(), 1u);
}

TEST_F(PathFixture, QuietBuildsWriteTheExportWhileARebuildIsRequested) {
  MakePlan(Route({0.0, 90.0}));
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  nav_->FPUpdate(plan(), false);
  const int afterEdit = FplDataRevision();
  EXPECT_EQ(static_cast<int>(cNamedVar("MCDUFlightPlanRev").Get()), afterEdit);
  nav_->rebuildRequest = 3;
  for (int i = 0; i < 5; ++i) nav_->FPUpdate(plan(), true);
  EXPECT_EQ(FplDataRevision(), afterEdit + 3);
  EXPECT_EQ(nav_->rebuildRequest, 0);
  std::ifstream in(folders_.tessaro() / "MCDUFPLData.txt", std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "MCDUFlightPlanRev:" + std::to_string(afterEdit + 3) + "\r");
  EXPECT_FALSE(std::filesystem::exists(folders_.tessaro() / "MCDUFPLData.txt.tmp"));
}

TEST_F(PathFixture, HoldDistanceAndRacetrack) {
  std::vector<Leg> legs = Route({0.0, 0.0, 0.0, 0.0});
  legs.insert(legs.begin() + 3, L("HOLD", {legs[2].lat, legs[2].lon}, kLegHF, kRoleEnRoute, 0.0));
  MakePlan(legs);
  W(3)->dmeDist = 4.0;
  W(3)->turnDir = 1;
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  nav_->FPUpdate(plan(), true);
  nav_->FPUpdate(plan(), true);
  EXPECT_EQ(W(3)->segs.Count(), 4);
  EXPECT_EQ(W(3)->segs.At(0)->direction, 0);  // left-hand hold
  EXPECT_NEAR(cNamedVar("MCDU_HOLD_Dist").Get(), 15.0, 0.1);
  EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
  // The hold as the active leg.
  plan()->DeleteWpt(0, true);
  plan()->DeleteWpt(0, true);
  plan()->toIndex = 1;
  SetAircraft(At({legs[2].lat, legs[2].lon}, 180.0, 1.0).lat, legs[2].lon);
  nav_->FPUpdate(plan(), true);
  EXPECT_EQ(cNamedVar("MCDU_HOLD_Dist").Get(), -1.0);
}

TEST_F(PathFixture, DirectToFromTheTurningPoint) {
  // A fix 1 NM ahead lies inside the turn circle: lead-in straight, arc, straight.
  const cLatLon tp = At(kOrigin, 0.0, 20.0);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("T-P", tp, kLegIF), L("FIXA", At(tp, 90.0, 1.0), kLegDF),
            L("DEST", At(tp, 90.0, 20.0), kLegTF, kRoleDestination)});
  W(1)->course = 0.0;
  plan()->toIndex = 2;
  SetAircraft(tp.lat, tp.lon);
  svc_.speed = 250.0;
  nav_->FPUpdate(plan(), true);
  const cFPWaypoint* df = W(2);
  ASSERT_EQ(df->segs.Count(), 3);
  EXPECT_EQ(df->segs.At(0)->kind, cPathSegment::kStraight);
  EXPECT_EQ(df->segs.At(1)->kind, cPathSegment::kArc);
  EXPECT_NEAR(df->segs.At(1)->radius, 1.9641668739328701, 1e-9);
  EXPECT_LT(Distance(df->segs.At(2)->end, df->fix), 1e-6);
  EXPECT_TRUE(CheckPath(*plan(), 0.01, 1.0).empty()) << Dump(CheckPath(*plan()));
}

TEST_F(PathFixture, OffsetPathLiesAtTheOffset) {
  MakePlan(Route({0.0, 0.0, 30.0, 30.0, 30.0, 30.0, 30.0, 30.0}));
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  nav_->FPUpdate(plan(), true);
  cFlightPlan* off = hub_->offsetPlan();
  off->CopyFrom(*plan());
  svc_.offsetOn = true;
  svc_.offset = {2, 30, false, W(2)->id, W(8)->id};
  // Prepared: the offset is built on the temporary in use, and on no other plan.
  hub_->tmpyOpen = 1;
  hub_->planInUse = off;
  ASSERT_TRUE(nav_->FPUpdate(off, true));
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  ASSERT_GE(off->WptCount(), 8);
  // The join: arc, intercept straight, arc, straight on the offset track, abeam the start fix.
  const cFPWaypoint* start = off->WptAt(2);
  EXPECT_EQ(start->legType, kLegDF);
  ASSERT_EQ(start->segs.Count(), 4);
  EXPECT_NEAR(CrossTrack(start->segs.Last()->end, W(1)->fix, Bearing(W(1)->fix, W(2)->fix)), 2.0, 0.01);
  // Every shifted straight lies 2 NM right of its source, however often the plan is built.
  for (int build = 0; build < 3; ++build) {
    for (int i = 3; i < 7; ++i) {
      const cPathSegment* src = W(i)->segs.At(0);
      const cPathSegment* moved = off->WptAt(i)->segs.At(0);
      const cLatLon mid = Move(moved->start, moved->course, moved->length / 2.0);
      EXPECT_NEAR(CrossTrack(mid, src->start, src->course), 2.0, 0.01) << i;
    }
    ASSERT_TRUE(nav_->FPUpdate(off, true));
  }
  EXPECT_NE(off->WptAt(8)->flags & kFlagOffsetEnd, 0u);
  EXPECT_EQ(W(8)->flags & kFlagOffsetEnd, 0u);
  // Dropped: the temporary gets its own path back.
  svc_.offsetOn = false;
  ASSERT_TRUE(nav_->FPUpdate(off, true));
  for (int i = 3; i < 7; ++i)
    EXPECT_LT(Distance(off->WptAt(i)->segs.At(0)->start, W(i)->segs.At(0)->start), 1e-6) << i;
  EXPECT_EQ(off->WptAt(8)->flags & kFlagOffsetEnd, 0u);
}

// Inserted, the offset is flown on the active plan and built from it: an edit of the active plan is flown
// (nothing comes back from a copy), a leg being flown is shifted once, and once the start is passed the
// legs from the TO waypoint on stay shifted.
// The distance to go counts the offset path that will be flown: its join, its shifted legs and the way back
// to the route at its end, not the route beside it.
TEST_F(PathFixture, DistanceToGoCountsTheOffsetPath) {
  MakePlan(Route({0.0, 0.0, 30.0, 30.0, 30.0, 30.0, 30.0, 30.0}));
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  auto pieces = [&] {
    std::vector<double> len;
    for (const cFPWaypoint* w : plan()->wpts) {
      double l = 0.0;
      for (const cPathSegment& s : w->segs) l += s.length;
      for (const cPathSegment& s : w->transition.segs) l += s.length;
      len.push_back(l);
    }
    return len;
  };
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  const std::vector<double> route = pieces();
  const double onRoute = plan()->distToDest;
  svc_.offsetOn = true;
  svc_.offset = {5, 30, true, W(2)->id, W(7)->id};
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  const std::vector<double> offset = pieces();
  ASSERT_EQ(offset.size(), route.size());
  double added = 0.0;
  for (size_t i = 2; i < offset.size(); ++i) added += offset[i] - route[i];
  EXPECT_GT(added, 1.0);  // the join and the way back are longer than the legs beside them
  EXPECT_NEAR(plan()->distToDest - onRoute, added, 0.02);
  // Each waypoint's distance to go counts the offset pieces after it.
  double between = 0.0;
  for (size_t i = 2; i <= 7; ++i) between += offset[i];
  EXPECT_NEAR(W(1)->distToGo - W(7)->distToGo, between, 0.02);
}

TEST_F(PathFixture, InsertedOffsetIsBuiltFromTheActivePlan) {
  MakePlan(Route({0.0, 0.0, 30.0, 30.0, 30.0, 30.0, 30.0, 30.0}));
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  nav_->FPUpdate(plan(), true);
  const int32_t startId = W(2)->id;
  svc_.offsetOn = true;
  svc_.offset = {-3, 30, true, startId, W(8)->id};
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  ASSERT_EQ(W(2)->segs.Count(), 4);
  // An edit of the active plan: the waypoint after the start deleted. It stays deleted.
  const std::string gone = W(3)->ident;
  plan()->DeleteWpt(3, true);
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  for (int i = 0; i < plan()->WptCount(); ++i) EXPECT_NE(gone, W(i)->ident);
  // The leg after the start, flown (kept by the build): shifted once however often the plan is built.
  W(3)->interceptCount = 1;
  const cPathSegment before = *W(3)->segs.At(0);
  for (int build = 0; build < 3; ++build) ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  EXPECT_LT(Distance(W(3)->segs.At(0)->end, before.end), 1e-6);
  // The start passed: it leaves the plan, and the legs after it are still 3 NM left of the route.
  W(3)->interceptCount = 0;
  plan()->DeleteWpt(2, true);
  ASSERT_EQ(plan()->IndexOfId(startId), -1);
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  for (int i = 2; i < 6; ++i) {
    const cPathSegment* moved = W(i)->segs.At(0);
    const cLatLon mid = Move(moved->start, moved->course, moved->length / 2.0);
    EXPECT_NEAR(CrossTrack(mid, W(i - 1)->fix, Bearing(W(i - 1)->fix, W(i)->fix)), -3.0, 0.05) << i;
  }
}

}  // namespace
}  // namespace guidance_test

namespace guidance_test {
namespace {

// A departure with every leg that begins with a turn, a DME arc, a CF capture and a radius-to-fix leg.
std::vector<Leg> Departure(cFlightPlan* p) {
  const cLatLon navaid = {50.0536, 8.6375};
  const cLatLon thr = {50.0405, 8.5865};
  p->origin->runwaySet = 1;
  p->origin->runway.latitude = static_cast<float>(thr.lat);
  p->origin->runway.longitude = static_cast<float>(thr.lon);
  p->origin->runway.course = 249;
  p->origin->runway.length = 13123;
  p->origin->runway.elevation = 364;
  const cLatLon cf = Move(navaid, 200.0, 14.0);
  const cLatLon afEnd = Move(navaid, 180.0 + GetMagVarForTest(navaid), 10.0);
  return {L("EDDF", kOrigin, kLegIF, kRoleOrigin),
          L("1500", {kUnsetPosition, kUnsetPosition}, kLegCA, kRoleSid, 249.0),
          L("FFM/08", {kUnsetPosition, kUnsetPosition}, kLegCD, kRoleSid, 200.0),
          L("FFM150", {kUnsetPosition, kUnsetPosition}, kLegCR, kRoleSid, 140.0),
          L("INTCPT", {kUnsetPosition, kUnsetPosition}, kLegCI, kRoleSid, 100.0),
          L("CFX", cf, kLegCF, kRoleSid, 40.0),
          L("ARCST", Move(navaid, 90.0 + GetMagVarForTest(navaid), 10.0), kLegTF, kRoleSid),
          L("ARCEND", afEnd, kLegAF, kRoleSid),
          L("SOUTH", Move(afEnd, 200.0, 12.0), kLegTF, kRoleEnRoute),
          L("DEST", Move(afEnd, 200.0, 40.0), kLegTF, kRoleDestination)};
}

TEST_F(PathFixture, DepartureWithTurnFirstLegsStaysContinuous) {
  MakePlan(Departure(plan()));
  const cLatLon navaid = {50.0536, 8.6375};
  for (int i : {2, 3}) {
    W(i)->navaidPos = navaid;
    W(i)->dmeDist = 8.0;
  }
  W(3)->radial = 150.0;
  W(1)->altCstr1 = cFlaggedValue{1, 0, 1500.0};
  cFPWaypoint* af = W(7);
  af->centre = navaid;
  af->radius = 10.0;
  af->arcSense = 1;
  af->angle1 = 90.0;
  af->angle2 = 180.0;
  phase_ = 2;
  svc_.speed = 220.0;
  SetAircraft(kOrigin.lat, kOrigin.lon);
  // Fly the departure: each build, the aircraft sits at the FROM fix and the passed leg is erased.
  for (int step = 0; step < 7; ++step) {
    ASSERT_TRUE(nav_->FPUpdate(plan(), false)) << step;
    ASSERT_TRUE(nav_->FPUpdate(plan(), false)) << step;
    const auto bad = CheckPath(*plan(), 0.01, 1.0);
    EXPECT_TRUE(bad.empty()) << "step " << step << "\n" << Dump(bad);
    for (const cFPWaypoint* w : plan()->wpts)
      EXPECT_TRUE(std::isfinite(w->fix.lat) && std::isfinite(w->legDist) && std::isfinite(w->distToGo)) << w->ident;
    SetAircraft(W(1)->fix.lat, W(1)->fix.lon);
    plan()->DeleteWpt(0, true);
  }
  EXPECT_TRUE(folders_.Log("Probably an error").empty());
}

}  // namespace
}  // namespace guidance_test

namespace guidance_test {
namespace {

// The worked numbers of the path builder, each from a small plan built as the walk builds it.
TEST_F(PathFixture, WorkedNumbers) {
  const cLatLon navaid = {50.0536, 8.6375};
  struct Row {
    const char* what;
    double expected, tolerance;
    std::function<double()> actual;
  };
  const Row rows[] = {
      {"turn radius at 250 kt, 25 degrees of bank", 1.9641668739, 1e-9,
       [] { return TurnRadius(250.0, DegToRad(25.0)); }},
      {"fly-by anticipation of a 90 degree turn at 250 kt", 1.9641668739, 1e-9,
       [] { return TurnAnticipationDistance(0.0, 90.0, TurnRadius(250.0, DegToRad(25.0))); }},
      {"CA to 3000 ft from a 500 ft runway on the ground: leg length", 6.25, 1e-9,
       [&] {
         MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("3000", kOrigin, kLegCA, kRoleSid, 250.0),
                   L("DEST", At(kOrigin, 250.0, 30.0), kLegTF, kRoleDestination)});
         plan()->origin->runwaySet = 1;
         plan()->origin->runway.elevation = 500;
         plan()->origin->runway.length = 10000;
         plan()->origin->runway.latitude = static_cast<float>(kOrigin.lat);
         plan()->origin->runway.longitude = static_cast<float>(kOrigin.lon);
         W(1)->altCstr1 = cFlaggedValue{1, 0, 3000.0};
         phase_ = 1;
         hub_->onGround5s = 1;
         SetAircraft(kOrigin.lat, kOrigin.lon);
         nav_->FPUpdate(plan(), true);
         return W(1)->legDist;
       }},
      {"CA fix beyond the threshold: runway length plus the leg", 10000 * 0.000164578834 + 6.25, 1e-6,
       [&] {
         const cLatLon thr = {plan()->origin->runway.latitude, plan()->origin->runway.longitude};
         return Distance(thr, W(1)->fix);
       }},
      {"CR on the active leg at 200 kt in 30 degrees of bank: radius", 1.0153, 1e-4,
       [&] {
         MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin),
                   L("FFM150", {kUnsetPosition, kUnsetPosition}, kLegCR, kRoleSid, 140.0),
                   L("DEST", At(kOrigin, 140.0, 40.0), kLegTF, kRoleDestination)});
         W(1)->navaidPos = navaid;
         W(1)->radial = 150.0;
         svc_.speed = 200.0;
         svc_.bank = 30.0;
         SetAircraft(kOrigin.lat, kOrigin.lon);
         nav_->FPUpdate(plan(), true);
         return W(1)->radius;
       }},
      {"the same at 40 degrees of bank takes 31.25 degrees", 0.9660, 1e-4,
       [&] {
         W(1)->radius = 0.0;
         W(1)->fix = {kUnsetPosition, kUnsetPosition};
         svc_.bank = 40.0;
         nav_->FPUpdate(plan(), true);
         return W(1)->radius;
       }},
      {"AF from radial 090 to 180 at 10 NM: leg length", 15.708, 1e-3,
       [&] {
         MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("ARCST", At(navaid, 90.0, 10.0), kLegTF),
                   L("ARCEND", At(navaid, 180.0, 10.0), kLegAF), L("DEST", At(navaid, 200.0, 30.0), kLegTF,
                                                                    kRoleDestination)});
         cFPWaypoint* af = W(2);
         af->centre = navaid;
         af->radius = 10.0;
         af->arcSense = 1;
         af->angle1 = 90.0;
         af->angle2 = 180.0;
         SetAircraft(kOrigin.lat, kOrigin.lon);
         nav_->FPUpdate(plan(), true);
         return af->legDist;
       }},
      {"AF arc pieces lie at the DME distance", 10.0, 1e-3,
       [&] {
         double worst = 0.0;  // the DME arc among the entry and exit curves
         for (const cPathSegment& p : W(2)->segs)
           if (p.kind == cPathSegment::kArc && std::fabs(p.radius - 10.0) < 1e-9)
             worst = std::max({worst, std::fabs(Distance(navaid, p.start) - 10.0),
                               std::fabs(Distance(navaid, p.end) - 10.0)});
         return 10.0 + worst;
       }},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.actual(), r.expected, r.tolerance) << r.what;
  EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
}

}  // namespace
}  // namespace guidance_test

namespace guidance_test {
namespace {

TEST_F(PathFixture, AbeamPointIsDeletedOncePassed) {
  const cLatLon tp = At(kOrigin, 0.0, 20.0);
  MakePlan({L("T-P", tp, kLegIF), L("ABEAM", At(tp, 100.0, 6.0), kLegTF), L("FIXA", At(tp, 90.0, 20.0), kLegDF),
            L("DEST", At(tp, 90.0, 40.0), kLegTF, kRoleDestination)});
  W(1)->sequenced = 1;
  plan()->toIndex = 2;
  plan()->crossTrack = 0.0;
  folders_.Log();
  SetAircraft(At(tp, 90.0, 3.0).lat, At(tp, 90.0, 3.0).lon);  // not yet abeam
  nav_->FPUpdate(plan(), true);
  EXPECT_STREQ(W(1)->ident, "ABEAM");
  SetAircraft(At(tp, 90.0, 7.0).lat, At(tp, 90.0, 7.0).lon);
  nav_->FPUpdate(plan(), true);
  EXPECT_STREQ(W(1)->ident, "FIXA");
  EXPECT_EQ(folders_.Log("[fly_lnav] Abeam passed: ABEAM (DIR TO: FIXA).").size(), 1u);
  EXPECT_EQ(static_cast<int>(cNamedVar("MCDUFlightPlanNextToIndex").Get()), 1);
  EXPECT_EQ(nav_->rebuildRequest, 2);  // set to 3, one quiet export since

  // Only the plan flown loses an abeam point, and never its destination, passed or not.
  cFlightPlan* sec = hub_->secPlan();
  MakePlan({L("T-P", tp, kLegIF), L("ABEAM", At(tp, 100.0, 6.0), kLegTF),
            L("FIXA", At(tp, 90.0, 20.0), kLegDF), L("DEST", At(tp, 90.0, 40.0), kLegTF, kRoleDestination)});
  W(1)->sequenced = 1;
  plan()->toIndex = 2;
  sec->CopyFrom(*plan());
  nav_->FPUpdate(sec, true);
  EXPECT_STREQ(sec->WptAt(1)->ident, "ABEAM");
  W(1)->role = kRoleDestination;  // a destination left behind a DIR TO, passed already
  nav_->FPUpdate(plan(), true);
  EXPECT_STREQ(W(1)->ident, "ABEAM");
  EXPECT_TRUE(folders_.Log("[fly_lnav] Abeam passed").empty());
}

}  // namespace
}  // namespace guidance_test

namespace guidance_test {
namespace {

// The hooks the module sets: the FMGC cycle builds the plans every 2 s and exports while asked to.
// A TO waypoint flown on a later piece of its leg (the straight after a DIR TO's turn) keeps its pieces from
// build to build, and its miles still count: the distance to go went on without them, frozen at what lay
// beyond the TO waypoint.
TEST_F(PathFixture, ToWaypointOnItsSecondPieceCountsItsMilesToGo) {
  std::vector<Leg> legs = Route({0.0, 90.0, 90.0});
  legs[1].type = kLegDF;
  MakePlan(legs);
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  ASSERT_TRUE(nav_->FPUpdate(plan(), true));
  W(1)->interceptCount = 1;  // its first piece flown
  std::vector<double> total;
  for (double togo : {3.0, 2.0}) {
    SetAircraft(At(kOrigin, 0.0, 10.0 - togo).lat, kOrigin.lon);
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    total.push_back(plan()->distToDest);
    EXPECT_GT(plan()->distToDest, togo + 10.0);
  }
  EXPECT_NEAR(total[0] - total[1], 1.0, 0.02);
}

TEST_F(PathFixture, CycleBuildsThroughTheModuleHooks) {
  InstallPathBuilderHooks(hub_, nav_);
  MakePlan(Route({0.0, 90.0, 90.0}));
  SetAircraft(At(kOrigin, 0.0, 5.0).lat, kOrigin.lon);
  auto pass = [&](double dt) {
    store().SetLVar("DC_ESS_Avail", 1.0);
    if (timer_.previous == -1.0) {
      timer_.previous = timer_.now;
    } else {
      timer_.previous = timer_.now;
      timer_.now += dt;
    }
    hub_->Update();
  };
  pass(0.0);
  nav_->rebuildRequest = 3;
  const int revision = FplDataRevision();
  for (int i = 0; i < 41; ++i) pass(0.05);  // one build of the eight plans
  EXPECT_EQ(W(1)->transition.code, 1);
  double turn = 0.0;
  for (const cPathSegment& s : W(1)->transition.segs) turn += s.length;
  EXPECT_NEAR(plan()->distToDest, 5.0 + turn + 10.0 - 2.0 * W(1)->transition.values[2] + 10.0, 0.05);
  // Only the active plan has its airports: the one build that gets through writes and counts down.
  EXPECT_EQ(FplDataRevision(), revision + 1);
  EXPECT_EQ(nav_->rebuildRequest, 2);
  // The data reset writes the export through its hook.
  hub_->ResetAllData(true);
  EXPECT_EQ(FplDataRevision(), revision + 2);
}

}  // namespace
}  // namespace guidance_test
