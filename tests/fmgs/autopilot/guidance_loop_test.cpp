// The lateral guidance in a closed loop with a small kinematic aircraft: NAV over fly-by and overfly
// waypoints, a hold, the exit of a DME arc, a direct-to, heading capture and the localizer; then the laws,
// the AP/FD engagement, the mode logic and the mended faults case by case.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/plan/perf_init_data.h"
#include "loop_fixture.h"

using namespace guidance;

namespace guidance_test {
namespace {

std::vector<Leg> Route(const cLatLon& start, std::initializer_list<double> courses, double legNm = 10.0) {
  std::vector<Leg> legs = {L("ORIG", start, kLegIF, kRoleOrigin)};
  cLatLon p = start;
  char name[16];
  int i = 0;
  for (double c : courses) {
    p = Move(p, c, legNm);
    std::snprintf(name, sizeof name, "WP%d", ++i);
    legs.push_back(L(name, p, kLegTF));
  }
  legs.back().role = kRoleDestination;
  return legs;
}

TEST_F(LoopFixture, NavFliesFlyByAndOverflyWaypointsOnThePath) {
  MakePlan(Route(kOrigin, {0.0, 90.0, 90.0, 180.0, 180.0}, 12.0));
  W(3)->overfly = 1;  // WP3 overflown, WP1 and WP4 fly-by
  a_.p = guidance::Move(kOrigin, 90.0, 0.6);
  a_.heading = 10.0;
  SetLNavMode(*hub_, 3, 2);
  double worstStraight = 0.0;
  double straightTime = 0.0;
  double lastTurn = 0.0;
  ASSERT_TRUE(FlyUntil(1500.0,
                       [&] {
                         // Off-path on a straight piece once it has been captured: 20 s after the roll-out of
                         // a turn.
                         if (hub_->apState.lnav.nominalBank != 0.0 || std::fabs(a_.bank) > 1.0) lastTurn = t_;
                         if (t_ > 120.0 && t_ > lastTurn + 20.0) {
                           worstStraight = std::max(worstStraight, std::fabs(Xtk()));
                           straightTime += 0.1;
                         }
                         return std::strcmp(ToWaypoint(plan())->ident, "WP5") == 0 &&
                                Distance(a_.p, W(1)->fix) < 3.0;
                       }))
      << "TO sequence ended at " << toSeen_.back();
  EXPECT_EQ(toSeen_, (std::vector<std::string>{"WP1", "WP2", "WP3", "WP4", "WP5"}));
  EXPECT_GT(straightTime, 100.0);
  EXPECT_LT(worstStraight, 0.1);
  EXPECT_LE(maxAbsBank_, hub_->apState.maxBank + 1e-9);
  EXPECT_EQ(hub_->latActive, 3);
}

// A waypoint flown over (its form set here as the builder sets it once a fly-by would end past the next fix)
// onto a leg of 1.5 NM with a turn of 100 degrees at 250 kt: the turn from it is at least the radius of the
// speed flown (it was capped at half the distance to the next fix, 0.75 NM, down to 0.05) and rolls out
// heading for the next fix, where the next leg begins; the aircraft flies it and the legs after it.
TEST_F(LoopFixture, OverflyTurnAtTheRadiusOfTheSpeedFlown) {
  const cLatLon wp2 = guidance::Move(kOrigin, 90.0, 20.0);
  const cLatLon wp3 = guidance::Move(wp2, 190.0, 1.5);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP2", wp2, kLegTF), L("WP3", wp3, kLegTF),
            L("WP4", guidance::Move(wp3, 240.0, 12.0), kLegTF),
            L("WP5", guidance::Move(wp3, 240.0, 30.0), kLegTF, kRoleDestination)});
  const double tightest = TurnRadius(250.0, DegToRad(25.0));
  a_.p = guidance::Move(wp2, 270.0, 6.0);
  a_.heading = 90.0;
  Engage(250.0, 0.0, 0.0);
  const int to = 1;
  W(to)->flags |= kFlagOverfly | (static_cast<uint32_t>(std::lround(tightest * 10.0)) << 26);
  Sense();
  nav_->FPUpdate(plan(), true);
  const cList<cPathSegment>& turn = W(to)->transition.segs;
  ASSERT_GT(turn.Count(), 0);
  for (const cPathSegment& s : turn)
    if (s.kind == cPathSegment::kArc) EXPECT_GT(s.radius, tightest * 0.99) << "NM, the turn from WP2";
  const cPathSegment& last = *turn.Last();
  EXPECT_LT(std::fabs(AngleDiff180(EndCourse(last), Bearing(last.end, wp3))), 2.0) << "rolls out for WP3";
  ASSERT_GT(W(to + 1)->segs.Count(), 0);
  EXPECT_LT(Distance(W(to + 1)->segs.At(0)->start, last.end), 0.01) << "NM between the turn and WP3's leg";
  EXPECT_TRUE(FlyUntil(900.0, [&] { return std::strcmp(ToWaypoint(plan())->ident, "WP5") == 0; }));
  EXPECT_EQ(toSeen_, (std::vector<std::string>{"WP2", "WP3", "WP4", "WP5"}));
}

// Sequencing keeps the state the aircraft passed the waypoint in (for the pages' actual values); the
// waypoints ahead keep their predictions.
TEST_F(LoopFixture, SequencingRecordsTheActualStateInThePassedWaypoint) {
  cPerfContext ctx(&root_);
  ctx.flightPhase = 3;
  root_.fmgcData = hub_;
  hub_->perfContext = &ctx;
  hub_->hooks.adiruSample = [](const cFMGC_Data&, cAdiruSample* s) {
    s->airspeedKt = 251.0;
    s->altitudeFt = 12000.0;
    return true;
  };
  MakePlan(Route(kOrigin, {0.0, 0.0, 0.0}, 8.0));
  plan()->perf->zfw.value = 60.0;
  for (int i : {1, 2}) {
    W(i)->spdCstr.value = 250;
    W(i)->spdCstr.set = 1;
    W(i)->predFuel = 7.5;
    W(i)->timeValid = 0;
  }
  a_.p = guidance::Move(kOrigin, 0.0, 0.5);
  SetLNavMode(*hub_, 3, 2);
  ASSERT_TRUE(FlyUntil(400.0, [&] { return std::strcmp(ToWaypoint(plan())->ident, "WP2") == 0; }));
  const cFPWaypoint* passed = W(0);
  ASSERT_STREQ(passed->ident, "WP1");
  EXPECT_EQ(passed->predSpeed, 251.0);
  EXPECT_EQ(passed->predAlt, 12000.0);
  EXPECT_EQ(passed->predTas, 250.0);
  EXPECT_EQ(passed->predGw, 67.5);
  EXPECT_EQ(passed->vertSegment, 3);
  EXPECT_EQ(passed->timeValid, 1);
  EXPECT_FALSE(passed->spdCstr.set);
  const cFPWaypoint* ahead = W(1);
  ASSERT_STREQ(ahead->ident, "WP2");
  EXPECT_TRUE(ahead->spdCstr.set);
  EXPECT_EQ(ahead->timeValid, 0);
  hub_->perfContext = nullptr;
  root_.fmgcData = nullptr;
}

// The go-around turns the missed approach into the route in the middle of a prediction pass, whose export
// comes before any build of the new route: the builds that follow write the file again, so that the display
// does not keep legs without a position.
TEST_F(LoopFixture, GoAroundRouteReachesTheExportThroughTheNextBuild) {
  cPerfContext ctx(&root_);
  root_.fmgcData = hub_;
  hub_->perfContext = &ctx;
  std::vector<Leg> legs = Route(kOrigin, {90.0, 90.0}, 8.0);
  const cLatLon threshold = {legs.back().lat, legs.back().lon};
  legs.push_back(L("3000", guidance::Move(threshold, 90.0, 3.0), kLegCA, kRoleMissedApproach, 90.0));
  MakePlan(legs);
  cPlanAirport* dest = plan()->destination;
  std::snprintf(dest->airport.ident, sizeof dest->airport.ident, "%s", "WP2");
  dest->airport.latitude = static_cast<float>(threshold.lat);
  dest->airport.longitude = static_cast<float>(threshold.lon);
  dest->runway.latitude = dest->airport.latitude;
  dest->runway.longitude = dest->airport.longitude;
  dest->runway.elevation = 1000;
  dest->runwaySet = 1;
  W(3)->altCstr1.value = 3000;
  W(3)->altCstr1.set = 1;
  a_.p = guidance::Move(kOrigin, 90.0, 5.0);
  a_.heading = 90.0;
  Sense();
  phase_ = 5;
  for (int i = 0; i < 8 && (i == 0 || nav_->rebuildRequest > 0); ++i) nav_->FPUpdate(plan(), true);
  const std::filesystem::path file = folders_.tessaro() / "MCDUFPLData.txt";
  std::filesystem::remove(file);

  ctx.flightPhase = 5;
  hub_->vertActive = 18;
  ASSERT_TRUE(ctx.UpdateFlightPhase());
  ASSERT_EQ(ctx.flightPhase, 6);
  phase_ = 6;
  nav_->FPUpdate(plan(), true);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  // The former missed approach is a route leg with its built position, the destination follows it.
  const std::string s = text.str();
  const size_t ca = s.find("\nWPT,CA,3000,");
  ASSERT_NE(ca, std::string::npos) << s;
  EXPECT_EQ(s.find("WPTMAP,"), std::string::npos) << s;
  EXPECT_NE(s.find("\nAPT,TF,WP2,", ca), std::string::npos) << s;
  EXPECT_EQ(s.find("-201.000000"), std::string::npos) << s;
  hub_->perfContext = nullptr;
  root_.fmgcData = nullptr;
}

// The missed approach's climb to 3000 ft after the runway ends at 3000 ft, whatever the climb gradient: it
// was left a mile early at the look-ahead, or at the threshold with a leg of no length; after a landing (no
// climb) it is still the leg flown, along its course.
TEST_F(LoopFixture, ClimbToAnAltitudeEndsAtItsAltitude) {
  for (double feetPerNm : {150.0, 400.0, 900.0, 0.0}) {
    SCOPED_TRACE(feetPerNm);
    const cLatLon threshold = GoAroundMissedApproach(
        3000.0, 150.0, {L("MAFIX", guidance::Move(kOrigin, 90.0, 41.0), kLegTF, kRoleMissedApproach)});
    double sequencedFt = -1.0, worst = 0.0;
    auto altitude = [&] {
      const double past = AlongTrack(a_.p, threshold, 90.0);
      return 1000.0 + feetPerNm * std::max(0.0, past);
    };
    FlyUntil(feetPerNm > 0.0 ? 600.0 : 300.0, [&] {
      svc_.altitude = altitude();
      const cFPWaypoint* to = ToWaypoint(plan());
      if (std::strcmp(to->ident, "3000") == 0) worst = std::max(worst, std::fabs(Xtk()));
      if (sequencedFt < 0.0 && std::strcmp(to->ident, "MAFIX") == 0) sequencedFt = altitude();
      return sequencedFt >= 0.0;
    });
    if (feetPerNm > 0.0) {
      EXPECT_GE(sequencedFt, 2950.0);
      EXPECT_LE(sequencedFt, 3100.0);
    } else {
      EXPECT_LT(sequencedFt, 0.0) << "sequenced on the runway";
      EXPECT_STREQ(ToWaypoint(plan())->ident, "3000");
    }
    EXPECT_LT(worst, 0.3) << "NM off the climb's course";
  }
}

// A missed approach whose climb ends past the direct leg's fix a mile beyond the runway (NUB after the ILS 28
// at Nuremberg): the climb ends at its altitude, then the path turns back to the fix, which is sequenced
// abeam it, and on to the next leg; the turn back is flown at the present speed's radius and the direct leg
// is held. Before, the climb was cut short at the fix, and once it was not, the direct leg ran straight back
// 0.24 NM with no turn.
TEST_F(LoopFixture, DirectLegAfterAClimbTurnsBackToItsFix) {
  for (double kt : {150.0, 220.0})
    for (double feetPerNm : {300.0, 900.0, 1200.0}) {
      SCOPED_TRACE(testing::Message() << kt << " kt, " << feetPerNm << " ft/NM");
      const cLatLon back = guidance::Move(guidance::Move(kOrigin, 90.0, 17.0), 0.0, 0.05);
      const cLatLon threshold =
          GoAroundMissedApproach(2500.0, kt,
                                 {L("BACK", back, kLegDF, kRoleMissedApproach),
                                  L("MAFIX", guidance::Move(back, 0.0, 20.0), kLegTF, kRoleMissedApproach)});
      auto altitude = [&] {
        return std::min(2600.0, 1000.0 + feetPerNm * std::max(0.0, AlongTrack(a_.p, threshold, 90.0)));
      };
      double climbEndFt = -1.0, abeam = 1e9, worst = 0.0, lastTurn = 0.0, maxBank = 0.0;
      std::string prev;
      FlyUntil(900.0, [&] {
        svc_.altitude = altitude();
        const std::string to = ToWaypoint(plan())->ident;
        if (prev == "2500" && to == "BACK") climbEndFt = altitude();
        if (prev == "BACK" && to == "MAFIX") abeam = AlongTrack(a_.p, back, a_.track);
        if (hub_->apState.lnav.nominalBank != 0.0 || std::fabs(a_.bank) > 1.0) lastTurn = t_;
        if (to == "BACK" && t_ > lastTurn + 20.0) worst = std::max(worst, std::fabs(Xtk()));
        if (to != "2500") maxBank = std::max(maxBank, std::fabs(hub_->apState.lnav.nominalBank));
        prev = to;
        return to == "MAFIX" && Distance(a_.p, back) > 3.0;
      });
      EXPECT_GE(climbEndFt, 2450.0);
      EXPECT_NEAR(abeam, 0.0, 0.3) << "NM from abeam BACK when it was sequenced";
      EXPECT_LT(worst, 0.3) << "NM off the direct leg";
      EXPECT_LT(maxBank, 25.5) << "degrees of bank in the turn back";
    }
}

TEST_F(LoopFixture, HoldLapsAtMostOncePerPassAndExitsAtTheFix) {
  std::vector<Leg> legs = Route(kOrigin, {0.0, 0.0, 0.0});
  legs.insert(legs.begin() + 2, L("HOLD", {legs[1].lat, legs[1].lon}, kLegHF, kRoleEnRoute, 0.0));
  MakePlan(legs);
  W(2)->dmeDist = 4.0;
  W(2)->turnDir = 2;
  a_.p = guidance::Move(kOrigin, 0.0, 1.0);
  SetLNavMode(*hub_, 3, 2);
  // Fly to the hold and one lap of it: the piece index wraps back to the racetrack.
  int wraps = 0, lastIndex = 0;
  ASSERT_TRUE(FlyUntil(1200.0, [&] {
    const cFPWaypoint* to = ToWaypoint(plan());
    if (std::strcmp(to->ident, "HOLD") != 0) return false;
    if (to->interceptCount < lastIndex) ++wraps;
    lastIndex = to->interceptCount;
    return wraps == 1;
  }));
  // Exit requested: the hold is left at the fix.
  cFPWaypoint* hold = ToWaypoint(plan());
  ASSERT_STREQ(hold->ident, "HOLD");
  // As the HOLD page asks for the exit: from here, on the present track.
  hold->ToggleHoldExit(a_.p, a_.track);
  nav_->FPUpdate(plan(), true);
  const cLatLon fix = hold->fix;
  double nearest = 1e9;
  ASSERT_TRUE(FlyUntil(900.0, [&] {
    nearest = std::min(nearest, Distance(a_.p, fix));
    return std::strcmp(ToWaypoint(plan())->ident, "WP2") == 0;
  }));
  EXPECT_LT(nearest, 0.3);

  // A degenerate hold (every piece finishes at once) is left after one lap of the loop, not spun on.
  MakePlan(legs);
  W(2)->segs.Clear();
  for (int i = 0; i < 4; ++i) W(2)->segs.Add(MakeStraight(W(2)->fix, W(2)->fix));
  W(1)->sequenced = 1;
  SetAircraft(W(2)->fix.lat, W(2)->fix.lon);
  EXPECT_TRUE(fly_lnav(*nav_, plan()));  // returns: one lap at most, then the next pass goes on
  EXPECT_LE(W(2)->interceptCount, 4);
  EXPECT_TRUE(fly_lnav(*nav_, plan()));
}

// A DME arc with an exit curve onto the next leg: its fix is sequenced once the aircraft is abeam it on the
// arc ("exiting DME arc"), and the exit curve is still flown from there onto the next leg.
TEST_F(LoopFixture, DmeArcWithAnExitCurveSequencedAbeamItsFix) {
  const cLatLon navaid = guidance::Move(kOrigin, 90.0, 30.0);
  const double v = GetMagVar(navaid.lat, navaid.lon);
  const cLatLon start = guidance::Move(navaid, 270.0 + v, 10.0);
  const cLatLon arcEnd = guidance::Move(navaid, v, 10.0);
  const cLatLon next = guidance::Move(arcEnd, 170.0, 15.0);
  MakePlan({L("ORIG", guidance::Move(start, 180.0, 15.0), kLegIF, kRoleOrigin), L("WP1", start, kLegTF),
            L("ARCEND", arcEnd, kLegAF), L("NEXT", next, kLegTF),
            L("DEST", guidance::Move(next, 170.0, 20.0), kLegTF, kRoleDestination)});
  cFPWaypoint* af = W(2);
  af->centre = navaid;
  af->radius = 10.0;
  af->arcSense = 1;  // clockwise from the radial 270 to the radial 360
  af->angle1 = 270.0;
  af->angle2 = 360.0;
  for (cFPWaypoint* w : plan()->wpts) w->predGs = w->predTas = a_.kt;
  a_.p = guidance::Move(W(0)->fix, 0.0, 1.0);
  nav_->FPUpdate(plan(), true);
  ASSERT_TRUE(af->transition.code & kArcExitCurve);
  ASSERT_GT(af->segs.Count(), 1);
  // The path the aircraft flies once the fix is sequenced: the exit curve and the next leg.
  std::vector<cPathSegment> exitPath(af->segs.begin() + 1, af->segs.end());
  exitPath.push_back(*W(3)->segs.At(0));
  folders_.Log();
  SetLNavMode(*hub_, 3, 2);
  double sequencedAt = -1.0, worst = 0.0, lastTurn = 0.0, offExit = 0.0;
  ASSERT_TRUE(FlyUntil(1500.0, [&] {
    const cFPWaypoint* to = ToWaypoint(plan());
    if (sequencedAt < 0.0 && std::strcmp(to->ident, "NEXT") == 0) sequencedAt = Distance(a_.p, arcEnd);
    if (hub_->apState.lnav.nominalBank != 0.0 || std::fabs(a_.bank) > 1.0) lastTurn = t_;
    if (sequencedAt >= 0.0 && t_ > lastTurn + 20.0) worst = std::max(worst, std::fabs(Xtk()));
    if (sequencedAt >= 0.0 && std::strcmp(to->ident, "NEXT") == 0)
      offExit = std::max(offExit, DistanceToPath(exitPath, a_.p));
    return std::strcmp(to->ident, "DEST") == 0;
  })) << "TO sequence ended at " << toSeen_.back();
  EXPECT_EQ(toSeen_, (std::vector<std::string>{"WP1", "ARCEND", "NEXT", "DEST"}));
  EXPECT_GE(sequencedAt, 0.0);
  EXPECT_LT(sequencedAt, 0.6) << "NM from the arc's fix when it was sequenced";
  EXPECT_EQ(folders_.Log("[fly_lnav] exiting DME arc:").size(), 1u);
  EXPECT_LT(offExit, 0.2) << "NM off the exit curve";
  EXPECT_LT(worst, 0.3);
}

// A hold entered from every side, in both turn directions and a wind from four directions: the entry the
// arrival course calls for (direct, teardrop or parallel) and a lap flown on the hold's path, then left on
// the way in.
struct HoldEntryCase {
  double arrival;  // the course flown to the fix, against the inbound course (degrees, positive right)
  int turnDir;     // the hold's: 1 left, 2 right
  double windFrom;
};
class HoldEntryLoop : public LoopFixture, public ::testing::WithParamInterface<HoldEntryCase> {};

TEST_P(HoldEntryLoop, EntryAndLapOnTheHoldPath) {
  const HoldEntryCase& c = GetParam();
  const double arrival = Wrap360(20.0 + c.arrival);
  HoldPlan(20.0, arrival, c.turnDir);
  a_.kt = 200.0;
  a_.windFrom = c.windFrom;
  a_.windKt = 25.0;
  for (cFPWaypoint* w : plan()->wpts) w->predGs = w->predTas = a_.kt + 10.0;
  SetLNavMode(*hub_, 3, 2);
  HoldWatch watch;
  int entryPieces = -1;
  ASSERT_TRUE(FlyUntil(3000.0, [&] {
    cFPWaypoint* to = ToWaypoint(plan());
    if (std::strcmp(to->ident, "HOLD") == 0 && !to->holdExit) {
      if (entryPieces < 0) entryPieces = to->segs.Count() - 4;
      watch.Observe(*to, a_.p, t_);
      if (to->interceptCount == to->segs.Count() - 1) {
        // IMM EXIT on the way in.
        to->ToggleHoldExit(a_.p, a_.track);
        nav_->FPUpdate(plan(), true);
      }
    }
    return std::strcmp(to->ident, "NEXT") == 0;
  })) << "TO sequence ended at " << toSeen_.back();
  EXPECT_EQ(toSeen_, (std::vector<std::string>{"WP1", "FIX", "HOLD", "NEXT"}));
  if (std::fabs(c.arrival) > kHoldEntryFreeDeg)
    EXPECT_GT(entryPieces, 0);
  else
    EXPECT_EQ(entryPieces, 0);
  EXPECT_LT(watch.rolledOut, 0.3);
  EXPECT_LT(watch.anyTime, 0.5);
}

// IMM EXIT at any piece of a hold's entry and racetrack, flown at 220 kt in 45 kt of wind with no predicted
// speed: the hold turns back to its fix from where the aircraft is (from the entry's later pieces it flew on
// for up to 13 minutes), no turn of the hold, its entry or the way back tighter than the aircraft turns at
// 25 degrees of bank (the entry was built for 130 kt and flown 1.1 NM off), the path flown, and DEST DIST
// counts what is left of the hold (it froze without it).
// The turn out of a hold onto the next leg is one of the hold's turns: from the first build of the hold
// ahead, with no predicted speed for it yet, never tighter than the aircraft turns at the present speed plus
// wind (it was built for 130 kt, 0.53 NM at 270 kt). The next leg a fly-by, a reversal and the captures of a
// course (CF) across and back.
TEST_F(LoopFixture, TurnOutOfAHoldAtThePresentSpeedFromTheFirstBuild) {
  const double inbound = 350.0;
  const double tightest = TurnRadius(230.0 + 40.0, DegToRad(25.0)) * 0.99;
  servicesWithWind_ = true;
  struct Next {
    const char* what;
    double bearing, course;  // from the fix to the next fix; the course of a CF (-1: a TF)
  };
  for (const Next& n : {Next{"TF 90 right", 80.0, -1.0}, Next{"TF reversal", 175.0, -1.0},
                        Next{"CF across", 80.0, 80.0}, Next{"CF back beside", 160.0, 170.0}}) {
    SCOPED_TRACE(n.what);
    const cLatLon nextFix = guidance::Move(guidance::Move(kOrigin, 0.0, 20.0), n.bearing, 12.0);
    const Leg next =
        n.course < 0.0 ? L("NEXT", nextFix, kLegTF) : L("NEXT", nextFix, kLegCF, kRoleEnRoute, n.course);
    a_ = Aircraft();
    HoldPlan(inbound, inbound, 2, &next);
    Engage(230.0, 200.0, 40.0);
    double tightestBuilt = 1e9;
    FlyUntil(600.0, [&] {
      const cFPWaypoint* hold = W(3);
      for (const cList<cPathSegment>* pieces : {&hold->segs, &hold->transition.segs})
        for (const cPathSegment& s : *pieces)
          if (s.kind == cPathSegment::kArc && s.length > 0.05)
            tightestBuilt = std::min(tightestBuilt, s.radius);
      return std::strcmp(ToWaypoint(plan())->ident, "HOLD") == 0;
    });
    EXPECT_GT(tightestBuilt, tightest) << "NM, the tightest turn of the hold and its way out";
  }
}

TEST_F(LoopFixture, HoldLeftFromAnyPieceTurnsBackToItsFix) {
  const double inbound = 350.0;
  const double tightest = TurnRadius(220.0 + 45.0, DegToRad(25.0));
  servicesWithWind_ = true;
  // Direct, teardrop and parallel entries, a right-hand hold.
  for (double rel : {60.0, 140.0, -140.0}) {
    for (int piece = 0;; ++piece) {
      SCOPED_TRACE("entry " + std::to_string(static_cast<int>(rel)) + ", exit on piece " +
                   std::to_string(piece));
      a_ = Aircraft();
      const cLatLon fix = HoldPlan(inbound, Wrap360(inbound + rel), 2);
      Engage(220.0, 300.0, 45.0);
      int pieces = 0, holdBuilds = 0;
      bool exited = false;
      double flownAfter = 0.0, turnedAfter = 0.0, toFix = 0.0, tightestFlown = 1e9, worstDestDist = 0.0;
      HoldWatch watch;
      const bool left = FlyUntil(
          2400.0,
          [&] {
            cFPWaypoint* to = ToWaypoint(plan());
            if (std::strcmp(to->ident, "HOLD") != 0) return std::strcmp(to->ident, "NEXT") == 0;
            const int i = to->interceptCount;
            if (i < to->segs.Count() && to->segs.At(i)->kind == cPathSegment::kArc)
              tightestFlown = std::min(tightestFlown, to->segs.At(i)->radius);
            // DEST DIST right after each build of the hold as the TO waypoint (a hold ahead counts no
            // length): the rest of its pieces and the 35 NM after its fix.
            if (buildTimer_ == 0.0 && ++holdBuilds > 1)
              worstDestDist = std::max(worstDestDist,
                                       std::fabs(plan()->distToDest - PiecesToGo(to->segs, i, a_.p) - 35.0));
            if (!exited) {
              pieces = to->segs.Count();
              if (i == piece) {
                to->ToggleHoldExit(a_.p, a_.track);
                nav_->FPUpdate(plan(), true);
                exited = true;
                toFix = Distance(a_.p, fix);
              }
            } else {
              watch.Observe(*to, a_.p, t_);
              flownAfter += gs_ * 0.2 / 3600.0;
              turnedAfter += std::fabs(a_.turnRate) * 0.2;
            }
            return false;
          },
          0.2);
      if (piece >= pieces) break;
      ASSERT_TRUE(left) << "still holding";
      EXPECT_TRUE(exited);
      // Back to the fix: at most a turn round and the way there.
      EXPECT_LT(flownAfter, toFix + 2.0 * kPi * tightest + 2.0);
      EXPECT_LT(turnedAfter, 400.0);
      EXPECT_GT(tightestFlown, tightest * 0.99);
      EXPECT_LT(watch.rolledOut, 0.3);
      EXPECT_LT(worstDestDist, 0.5) << "NM off in DEST DIST";
    }
  }
}

std::vector<HoldEntryCase> HoldEntries() {
  std::vector<HoldEntryCase> out;
  // Straight in, the direct sector either side, the teardrop and the parallel sectors.
  for (double arrival : {0.0, 60.0, 100.0, -60.0, 140.0, 175.0, -140.0, -100.0})
    for (int dir : {1, 2})
      for (double wind : {0.0, 90.0, 180.0, 270.0}) out.push_back({arrival, dir, wind});
  return out;
}
INSTANTIATE_TEST_SUITE_P(Sides, HoldEntryLoop, ::testing::ValuesIn(HoldEntries()),
                         [](const ::testing::TestParamInfo<HoldEntryCase>& info) {
                           const HoldEntryCase& c = info.param;
                           const int a = static_cast<int>(c.arrival);
                           return std::string(a < 0 ? "minus" : "plus") + std::to_string(std::abs(a)) +
                                  (c.turnDir == 1 ? "_left" : "_right") + "_wind" +
                                  std::to_string(static_cast<int>(c.windFrom));
                         });

TEST_F(LoopFixture, DirectToFromTheTurningPointReachesTheFix) {
  const cLatLon tp = guidance::Move(kOrigin, 0.0, 20.0);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("T-P", tp, kLegIF),
            L("FIXA", guidance::Move(tp, 120.0, 8.0), kLegDF),
            L("DEST", guidance::Move(tp, 90.0, 25.0), kLegTF, kRoleDestination)});
  W(1)->course = 0.0;
  W(1)->sequenced = 1;
  plan()->toIndex = 2;
  a_.p = tp;
  a_.heading = 0.0;
  SetLNavMode(*hub_, 3, 2);
  double nearest = 1e9;
  const cLatLon fixA = W(2)->fix;
  ASSERT_TRUE(FlyUntil(900.0, [&] {
    nearest = std::min(nearest, Distance(a_.p, fixA));
    return std::strcmp(ToWaypoint(plan())->ident, "DEST") == 0;
  }));
  EXPECT_LT(nearest, 2.5);  // fly-by: the turn onto DEST starts before FIXA
  EXPECT_EQ(toSeen_.front(), "FIXA");
}

// The distance to go is what the aircraft will fly: with what it has flown it adds up to the same figure
// all the way, over fly-by corners, reversals turned from their fix (the rest of such a turn is flown after
// the fix is sequenced) and corners that become reversals once their fix is the TO waypoint.
TEST_F(LoopFixture, DistanceToGoAndDistanceFlownAddUp) {
  struct Case {
    std::initializer_list<double> courses;
    double windFrom, windKt;
  };
  const Case cases[] = {
      {{0.0, 90.0, 90.0, 180.0, 180.0}, 0.0, 0.0},
      {{0.0, 0.0, 160.0, 160.0, 160.0}, 0.0, 0.0},
      {{0.0, 0.0, 200.0, 200.0, 200.0}, 270.0, 40.0},
      {{0.0, 0.0, 40.0, 150.0, 150.0, 150.0}, 180.0, 48.0},
  };
  for (const Case& c : cases) {
    MakePlan(Route(kOrigin, c.courses, 12.0));
    for (cFPWaypoint* w : plan()->wpts) w->predTas = w->predGs = 250.0;  // as the predictions give them
    t_ = 0.0;
    buildTimer_ = 2.0;
    toSeen_.clear();
    a_ = Aircraft{};
    a_.p = guidance::Move(kOrigin, 0.0, 0.5);
    a_.windFrom = c.windFrom;
    a_.windKt = c.windKt;
    servicesWithWind_ = true;
    SetLNavMode(*hub_, 3, 2);
    double flown = 0.0, low = 1e9, high = -1e9;
    cLatLon last = a_.p;
    std::string trace;
    const std::string dest = "WP" + std::to_string(c.courses.size());
    auto landed = [&] {
      flown += Distance(last, a_.p);
      last = a_.p;
      if (t_ > 4.0 && std::fmod(t_, 2.0) < 0.1) {
        const double sum = flown + plan()->distToDest;
        low = std::min(low, sum);
        high = std::max(high, sum);
        char line[96];
        std::snprintf(line, sizeof line, "%6.1f s TO %s %.2f\n", t_, ToWaypoint(plan())->ident, sum);
        trace += line;
      }
      return ToWaypoint(plan())->ident == dest && Distance(a_.p, W(1)->fix) < 1.0;
    };
    ASSERT_TRUE(FlyUntil(1500.0, landed)) << "TO sequence ended at " << toSeen_.back();
    EXPECT_LT(high - low, 0.01 * high) << "wind " << c.windKt << "\n" << trace;
  }
}

// An intercept whose capture cannot fit after its own turn: NAV flies the turn past the next course and back
// onto it (or, before a short next leg, the turn that rolls out heading for its fix) without leaving the
// path, and sequences the intercept and the next fix.
class LateCaptureLoop : public LoopFixture {
 protected:
  void Fly(double nextNm) {
    const cLatLon cfx = guidance::Move(kOrigin, 0.0, 10.0);
    const cLatLon nxt = guidance::Move(guidance::Move(cfx, 270.0, 3.5), 180.0, nextNm);
    MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", guidance::Move(kOrigin, 0.0, 5.0), kLegTF),
              L("CFX", cfx, kLegCF, kRoleEnRoute, 0.0),
              L("INTCPT", {kUnsetPosition, kUnsetPosition}, kLegCI, kRoleEnRoute, 270.0),
              L("NXT", nxt, kLegCF, kRoleEnRoute, 180.0),
              L("DEST", guidance::Move(nxt, 180.0, 20.0), kLegTF, kRoleDestination)});
    plan()->predictedValid = 1;
    for (cFPWaypoint* w : plan()->wpts) w->predGs = w->predTas = 300.0;
    a_.p = guidance::Move(kOrigin, 0.0, 1.0);
    a_.kt = 300.0;
    SetLNavMode(*hub_, 3, 2);
    double worst = 0.0;
    ASSERT_TRUE(FlyUntil(900.0,
                         [&] {
                           if (t_ > 20.0) worst = std::max(worst, std::fabs(Xtk()));
                           return std::strcmp(ToWaypoint(plan())->ident, "DEST") == 0;
                         }))
        << "TO sequence ended at " << toSeen_.back();
    EXPECT_EQ(toSeen_, (std::vector<std::string>{"WP1", "CFX", "INTCPT", "NXT", "DEST"}));
    EXPECT_LT(worst, 0.2);
  }
};

TEST_F(LateCaptureLoop, BackOntoTheNextCourse) { Fly(12.0); }
TEST_F(LateCaptureLoop, HeadingForTheFixOfAShortNextLeg) { Fly(7.0); }

TEST_F(LoopFixture, HeadingModeCapturesTheSelectedHeading) {
  MakePlan(Route(kOrigin, {0.0, 0.0}));
  a_.p = kOrigin;
  a_.heading = 10.0;
  hub_->ap.selHeading = 100.0;
  hub_->ap.hdgPreset = 0;
  SetLNavMode(*hub_, 1, 2);
  FlyUntil(90.0, [] { return false; });
  EXPECT_NEAR(a_.heading, 100.0, 1.0);
  EXPECT_LE(maxAbsBank_, 25.0 + 1e-9);
  // A preset turn the long way round: with preset 2 the request is never positive (right turn only).
  hub_->ap.selHeading = 60.0;
  hub_->ap.hdgPreset = 2;
  bool positive = false;
  for (int i = 0; i < 50; ++i) {
    Pass(0.1);
    positive |= hub_->apState.bankRequest > 0.0;
  }
  EXPECT_FALSE(positive);
}

TEST_F(LoopFixture, LocalizerArmCaptureAndConfirmWithACrosswind) {
  const cLatLon threshold = guidance::Move(kOrigin, 0.0, 30.0);
  MakePlan(Route(kOrigin, {0.0}));
  UseIls(threshold, 70);
  // 12 NM out, 3 NM left of the centreline, heading 40 degrees to intercept, wind 25 kt from the right.
  a_.p = guidance::Move(guidance::Move(threshold, 250.0, 12.0), 340.0, 3.0);
  a_.heading = 40.0;
  a_.kt = 160.0;
  a_.windFrom = 160.0;
  a_.windKt = 25.0;
  hub_->ap.selHeading = 40.0;
  SetLNavMode(*hub_, 1, 2);
  SetLNavMode(*hub_, 6, 1);
  double armedUntil = -1.0, capturedAt = -1.0, confirmedAt = -1.0;
  FlyUntil(400.0, [&] {
    if (hub_->latArmedMode == 6) armedUntil = t_;
    if (capturedAt < 0.0 && hub_->latActive == 6) capturedAt = t_;
    if (confirmedAt < 0.0 && hub_->latActive == 5) confirmedAt = t_;
    return confirmedAt > 0.0 && t_ > confirmedAt + 60.0;
  });
  ASSERT_GT(capturedAt, 0.0);
  ASSERT_GT(confirmedAt, capturedAt + 10.0);
  EXPECT_GE(capturedAt, armedUntil);
  EXPECT_LT(std::fabs(hub_->apState.ils.locDeviation), 0.05);
  EXPECT_LE(maxAbsBank_, hub_->apState.maxBank + 1e-9);

  // The beam is lost on the localizer: wings level, never the sentinel's millions of degrees.
  ilsLost_ = true;
  double worst = 0.0;
  for (int i = 0; i < 100; ++i) {
    Pass(0.1);
    worst = std::max(worst, std::fabs(hub_->apState.bankRequest));
    worst = std::max(worst, std::fabs(cNamedVar("FDComBankReq").Get()));
  }
  EXPECT_LT(hub_->apState.ils.locDeviation, -1000.0);  // the filter runs to the sentinel as before
  EXPECT_EQ(worst, 0.0);
  EXPECT_TRUE(std::isfinite(hub_->rollCommand.load()));
}

// A receiver tuned without a course (-1) gives the law no course: LOC stays armed, never steering north.
TEST_F(LoopFixture, LocalizerWithoutACourseDoesNotCapture) {
  const cLatLon threshold = guidance::Move(kOrigin, 0.0, 30.0);
  MakePlan(Route(kOrigin, {0.0}));
  UseIls(threshold, 250);
  ilsNoCourse_ = true;
  a_.p = guidance::Move(guidance::Move(threshold, 70.0, 12.0), 160.0, 1.0);
  a_.heading = 280.0;
  a_.kt = 160.0;
  hub_->ap.selHeading = 280.0;
  SetLNavMode(*hub_, 1, 2);
  SetLNavMode(*hub_, 6, 1);
  FlyUntil(150.0, [&] { return hub_->latActive == 6; });
  EXPECT_EQ(hub_->latActive, 1);
  EXPECT_EQ(hub_->apState.ils.ilsCourse, cIlsDeviations::kNoCourse);
  EXPECT_EQ(LocalizerLaw(*hub_), 0.0);
}

// ---- Laws ----

TEST_F(LoopFixture, LawTable) {
  cAircraftState& s = hub_->aircraft;
  s.heading = 90.0;
  s.headingRate = 0.0;
  s.cas = 125.0;
  EXPECT_DOUBLE_EQ(HeadingLaw(*hub_, false, true, false, 100.0), -14.0);  // -60 limited to 1.4 x 10
  EXPECT_DOUBLE_EQ(HeadingLaw(*hub_, false, false, false, 100.0), 14.0);  // preset 1: positive
  EXPECT_DOUBLE_EQ(HeadingLaw(*hub_, false, false, true, 80.0), -14.0);   // preset 2: negative
  struct Bank {
    double speed, managed, expect;
  } banks[] = {{50.0, 0, 20.0}, {100.0, 0, 25.0}, {425.0, 0, 22.0}, {450.0, 0, 19.0}, {425.0, 1, 30.0}};
  for (const Bank& b : banks) {
    s.bankLimitSpeed = b.speed;
    hub_->apState.managedLat = static_cast<uint8_t>(b.managed);
    UpdateMaxBank(*hub_);
    EXPECT_NEAR(hub_->apState.maxBank, b.expect, 1e-9) << b.speed;
  }
  // Localizer confirmation: 9.9 s within 0.07 does not confirm, 10 s does.
  hub_->apState.managedLat = 0;
  cIlsDeviations& d = hub_->apState.ils;
  d.usable = 1;
  d.locDeviation = 0.06;
  d.locRate = 0.0;
  d.ilsCourse = 90;
  s.track = 90.0;
  s.tas = 150.0;
  hub_->frameDt = 0.1;
  for (int i = 0; i < 99; ++i) LocalizerLaw(*hub_);
  EXPECT_EQ(hub_->apState.locConfirmed, 0);
  LocalizerLaw(*hub_);
  LocalizerLaw(*hub_);
  EXPECT_EQ(hub_->apState.locConfirmed, 1);
  // The roll control stays within its limits.
  cRollControl roll;
  s.bank = 0.0;
  s.rollRate = 0.0;
  for (int i = 0; i < 200; ++i) RollControlUpdate(roll, s, 25.0, 1e9, 0.05);
  EXPECT_LE(std::fabs(roll.rollCommand), 20.0);
  EXPECT_LE(std::fabs(roll.bankTarget), 25.0);
  EXPECT_NEAR(roll.rateLimitedTarget, 30.0, 1e-9);
}

TEST_F(LoopFixture, LateralModeChangesResetTheRequestAndLog) {
  hub_->apState.bankRequest = 12.0;
  hub_->apState.pathBankState = 4.0;
  SetLNavMode(*hub_, 4, 2);
  EXPECT_EQ(cNamedVar("MCDU_CrossTrackError").Get(), 0.0001);
  UpdateLateralGuidance(*hub_, nav_);
  EXPECT_EQ(hub_->apState.bankRequest, 0.0);
  EXPECT_EQ(hub_->apState.pathBankState, 0.0);
  // "FDComBankReq" is not written in phases 5 and 6 unless the FD display flag is set.
  cNamedVar("FDComBankReq").SetDouble(7.0);
  phase_ = 5;
  UpdateLateralGuidance(*hub_, nav_);
  EXPECT_EQ(cNamedVar("FDComBankReq").Get(), 7.0);
  store().SetLVar("TS_AP_HDGmode_setDisp", 1.0);
  UpdateLateralGuidance(*hub_, nav_);
  EXPECT_EQ(cNamedVar("FDComBankReq").Get(), 0.0);
  // Arm, engage and drop as the state table says.
  struct Step {
    int mode, action, active, armed;
  } steps[] = {{3, 1, 4, 3}, {3, 2, 3, 0}, {6, 1, 3, 6}, {6, 2, 6, 0}, {6, 0, 0, 0}};
  for (const Step& st : steps) {
    SetLNavMode(*hub_, st.mode, st.action);
    EXPECT_EQ(hub_->latActive, st.active) << st.mode << "/" << st.action;
    EXPECT_EQ(hub_->latArmedMode, st.armed) << st.mode << "/" << st.action;
  }
}

TEST_F(LoopFixture, DiscontinuityAsToWaypointDropsNav) {
  std::vector<Leg> legs = Route(kOrigin, {0.0, 0.0, 0.0});
  MakePlan(legs);
  plan()->NewMarkerWpt(2, kRoleDiscontinuity);
  W(1)->sequenced = 1;
  SetAircraft(kOrigin.lat, kOrigin.lon);
  SetLNavMode(*hub_, 3, 2);
  EXPECT_FALSE(fly_lnav(*nav_, plan()));
  EXPECT_EQ(hub_->latActive, 0);
  // NAV armed under HDG is dropped too; HDG stays.
  SetLNavMode(*hub_, 1, 2);
  SetLNavMode(*hub_, 3, 1);
  ASSERT_EQ(hub_->latArmedMode, 3);
  EXPECT_FALSE(fly_lnav(*nav_, plan()));
  EXPECT_EQ(hub_->latArmedMode, 0);
  EXPECT_EQ(hub_->latActive, 1);
}

TEST_F(LoopFixture, NearestPointAndToWaypoint) {
  MakePlan(Route(kOrigin, {0.0, 0.0}));
  EXPECT_EQ(NearestPoint(plan(), kOrigin), W(0));
  EXPECT_EQ(NearestPoint(plan(), W(1)->fix), W(1));
  int index = -1;
  EXPECT_EQ(ToWaypoint(plan(), &index), W(1));
  EXPECT_EQ(index, 1);
  plan()->ClearWpts();
  EXPECT_EQ(NearestPoint(plan(), kOrigin), plan()->fromWpt);
}

}  // namespace
}  // namespace guidance_test
