// Overfly and overshoot at the TO waypoint: the arm/set sequence across builds and its stability, the
// final-approach-fix-ahead form, the joining curve added to the plan's own block while a turn is flown from
// it, and the redundant pieces of the FROM waypoint's turn.
#include <string>
#include <vector>

#include "fmgs/core/named_var.h"
#include "fmgs/path/fpl_export.h"
#include "guidance_fixture.h"

using namespace guidance;

namespace guidance_test {
namespace {

int StoredTenths(const cFPWaypoint* w) { return static_cast<int>(w->flags >> 26); }

// Continuity (0.01 NM) and tangency (0.5 degrees) along a chain of pieces; empty when it holds.
std::vector<std::string> CheckChain(const std::vector<cPathSegment>& chain) {
  std::vector<std::string> bad;
  for (size_t k = 0; k + 1 < chain.size(); ++k) {
    const double gap = Distance(chain[k].end, chain[k + 1].start);
    if (gap > 0.01) bad.push_back("gap " + std::to_string(gap) + " after piece " + std::to_string(k));
    if (chain[k].length > 0.05 && chain[k + 1].length > 0.05) {
      const double kink = std::fabs(AngleDiff180(EndCourse(chain[k]), StartCourse(chain[k + 1])));
      if (kink > 0.5) bad.push_back("kink " + std::to_string(kink) + " after piece " + std::to_string(k));
    }
  }
  return bad;
}

class OverflyFixture : public PathFixture {
 protected:
  OverflyFixture() { svc_.speed = 250.0; }
  bool Build() { return nav_->FPUpdate(plan(), true); }
};

// A 120 degree fly-by at WP1 whose exit lies beyond WP2, 3 NM down the next leg: the next fix is behind the
// turn. Armed on one build, set on the next, flown as one curve from the fix after that.
TEST_F(OverflyFixture, ArmedThenSetThenKeptUntilTheRadiusMoves) {
  const cLatLon wp1 = Move(kOrigin, 0.0, 10.0), wp2 = Move(wp1, 120.0, 3.0);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", wp1, kLegTF), L("WP2", wp2, kLegTF),
            L("WP3", Move(wp2, 120.0, 10.0), kLegTF),
            L("DEST", Move(wp2, 120.0, 20.0), kLegTF, kRoleDestination)});
  plan()->predictedValid = 1;
  SetAircraft(Move(kOrigin, 0.0, 4.0).lat, kOrigin.lon);
  folders_.Log();

  ASSERT_TRUE(Build());
  EXPECT_EQ(W(1)->transition.code, 1);
  EXPECT_EQ(folders_.Log("Overfly/Overshoot flag armed: [WP1].").size(), 1u);
  EXPECT_EQ(nav_->armedOverfly, W(1)->id);
  EXPECT_EQ(W(1)->flags & kFlagOverfly, 0u);

  W(2)->flags |= kFlagBit5;
  const int revision = FplDataRevision();
  ASSERT_TRUE(Build());
  const std::vector<std::string> set = folders_.Log("Overfly/Overshoot SET: ");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0], "Overfly/Overshoot SET: [crs=0.00 to 120.00. WP1; R=20].");
  EXPECT_NE(W(1)->flags & kFlagOverfly, 0u);
  EXPECT_EQ(StoredTenths(W(1)), 20);
  EXPECT_EQ(W(2)->flags & kFlagBit5, 0u);
  EXPECT_EQ(nav_->armedOverfly, 0);
  // The export is rewritten on this and the next two quiet builds, then no more.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Build());
  EXPECT_EQ(FplDataRevision(), revision + 3);

  // From the fix a turn at the radius of the speed flown that leaves heading for WP2; WP2 lies inside its
  // circle, so the straight before it goes on until it does not.
  const cFPWaypoint* w1 = W(1);
  ASSERT_EQ(w1->transition.segs.Count(), 2);
  EXPECT_EQ(w1->transition.segs.At(0)->kind, cPathSegment::kStraight);
  EXPECT_LT(Distance(w1->transition.segs.At(0)->start, w1->fix), 0.01);
  const cPathSegment& arc = *w1->transition.segs.At(1);
  EXPECT_EQ(arc.kind, cPathSegment::kArc);
  EXPECT_NEAR(arc.radius, w1->transition.radius, 1e-6);
  EXPECT_LT(std::fabs(AngleDiff180(EndCourse(arc), Bearing(arc.end, W(2)->fix))), 0.5);
  EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
  EXPECT_TRUE(folders_.Log("Overfly/Overshoot flag armed").empty());

  // 255 kt moves the turn radius by less than a tenth of a NM: the form stays. 290 kt moves it by 0.7 NM.
  svc_.speed = 255.0;
  ASSERT_TRUE(Build());
  EXPECT_NE(W(1)->flags & kFlagOverfly, 0u);
  EXPECT_TRUE(folders_.Log("Overfly/Overshoot cleared").empty());
  svc_.speed = 290.0;
  ASSERT_TRUE(Build());
  EXPECT_EQ(W(1)->flags & kFlagOverfly, 0u);
  EXPECT_EQ(folders_.Log("Overfly/Overshoot cleared: ").size(), 1u);
  EXPECT_EQ(nav_->overshootWpt, W(1)->id);
  EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));
}

// A 150 degree turn back at WP1 with WP2 3 NM behind its exit: set as the "CP" form, a curve from the fix
// to WP2 at the radius of the speed flown in every phase.
TEST_F(OverflyFixture, TurnBackIsSetAsTheCurveToTheNextPoint) {
  for (int phase : {2, 4}) {
    phase_ = phase;
    const cLatLon wp1 = Move(kOrigin, 0.0, 10.0), wp2 = Move(wp1, 150.0, 3.0);
    MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", wp1, kLegTF), L("WP2", wp2, kLegTF),
              L("WP3", Move(wp2, 150.0, 10.0), kLegTF),
              L("DEST", Move(wp2, 150.0, 20.0), kLegTF, kRoleDestination)});
    plan()->predictedValid = 1;
    nav_->armedOverfly = 0;
    SetAircraft(Move(kOrigin, 0.0, 4.0).lat, kOrigin.lon);
    folders_.Log();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Build());
    const std::vector<std::string> set = folders_.Log("Overfly/Overshoot CP SET: ");
    ASSERT_EQ(set.size(), 1u) << phase;
    EXPECT_NE(W(1)->flags & kFlagOverflyCp, 0u);
    ASSERT_GE(W(1)->transition.segs.Count(), 1);
    EXPECT_LT(Distance(W(1)->transition.segs.At(0)->start, wp1), 0.01);
    const cPathSegment& arc = *W(1)->transition.segs.Last();
    EXPECT_EQ(arc.kind, cPathSegment::kArc);
    EXPECT_NEAR(arc.radius, W(1)->transition.radius, 1e-6) << phase;
    EXPECT_TRUE(CheckPath(*plan()).empty()) << phase << "\n" << Dump(CheckPath(*plan()));
  }
}

// A 160 degree turn at WP2, 5 NM after the FROM point, with the final approach fix 3 NM after it: the
// overshoot holds and takes the FaF-ahead form at once, announced once.
TEST_F(OverflyFixture, OvershootBeforeTheFinalApproachFixTakesTheFafAheadForm) {
  phase_ = 4;
  const cLatLon wp2 = Move(kOrigin, 0.0, 5.0), faf = Move(wp2, 160.0, 3.0);
  MakePlan({L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP2", wp2, kLegTF),
            L("FAF", faf, kLegTF, kRoleApproach),
            L("DEST", Move(faf, 190.0, 6.0), kLegTF, kRoleDestination)});
  W(2)->procFlag = 2;
  W(1)->flags |= kFlagOverfly | kFlagOverflyCp;
  SetAircraft(Move(kOrigin, 0.0, 1.0).lat, kOrigin.lon);
  folders_.Log();

  ASSERT_TRUE(Build());
  const std::vector<std::string> lines = folders_.Log("Overfly/Overshoot ");
  ASSERT_EQ(lines.size(), 1u) << Dump(lines);
  EXPECT_EQ(lines[0], "Overfly/Overshoot SET (FaF ahead): [WP2,FAF; R=20] OT=2.");
  EXPECT_EQ(W(1)->flags & (kFlagOverfly | kFlagOverflyFaf | kFlagOverflyCp), kFlagOverflyFaf);
  EXPECT_EQ(StoredTenths(W(1)), 20);
  EXPECT_EQ(nav_->overflyWpt, W(1)->id);
  EXPECT_EQ(nav_->rebuildRequest, 2);  // requested, then one export at the end of this build
  ASSERT_EQ(W(1)->transition.segs.Count(), 1);
  EXPECT_LT(Distance(W(1)->transition.segs.At(0)->start, W(1)->fix), 0.01);
  EXPECT_TRUE(CheckPath(*plan()).empty()) << Dump(CheckPath(*plan()));

  ASSERT_TRUE(Build());
  EXPECT_TRUE(folders_.Log("Overfly/Overshoot ").empty());
  EXPECT_EQ(W(1)->flags & (kFlagOverfly | kFlagOverflyFaf | kFlagOverflyCp), kFlagOverflyFaf);

  // Without the final approach fix ahead the overshoot is announced for the TO waypoint and keeps its flags.
  nav_->overflyWpt = -1;
  W(2)->procFlag = 0;
  W(1)->flags = 0;
  ASSERT_TRUE(Build());
  const std::vector<std::string> to = folders_.Log("Overfly/Overshoot ");
  ASSERT_EQ(to.size(), 1u) << Dump(to);
  EXPECT_EQ(to[0], "Overfly/Overshoot [TO] SET: [WP2; R=20] OT=2.");
  EXPECT_EQ(W(1)->flags & (kFlagOverfly | kFlagOverflyFaf | kFlagOverflyCp), 0u);
}

// The overshoot is decided for the flown plan only: a copy built in between neither resets it nor
// announces it again.
TEST_F(OverflyFixture, OtherPlansLeaveTheOvershootAlone) {
  phase_ = 4;
  const cLatLon wp2 = Move(kOrigin, 0.0, 5.0);
  const std::vector<Leg> legs = {L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP2", wp2, kLegTF),
                                 L("WP3", Move(wp2, 160.0, 10.0), kLegTF),
                                 L("DEST", Move(wp2, 160.0, 20.0), kLegTF, kRoleDestination)};
  MakePlan(legs);
  cFlightPlan* other = hub_->plans[cFMGC_Data::kSecPlan];
  MakePlan(
      {L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP2", wp2, kLegTF),
       L("WP3", Move(wp2, 90.0, 10.0), kLegTF), L("DEST", Move(wp2, 90.0, 20.0), kLegTF, kRoleDestination)},
      other);
  SetAircraft(Move(kOrigin, 0.0, 1.0).lat, kOrigin.lon);
  folders_.Log();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(nav_->FPUpdate(plan(), true));
    ASSERT_TRUE(nav_->FPUpdate(other, true));
  }
  EXPECT_EQ(folders_.Log("Overfly/Overshoot [TO] SET").size(), 1u);
  EXPECT_EQ(nav_->overflyWpt, W(1)->id);
}

// The turn at WP1 is flown from the plan's own block, but its copy there ends heading 30 degrees away from
// WP2 (copied before the leg changed). WP2 is overflown: a joining curve goes into the block, the leg to WP2
// starts where it ends, and the chain block - leg - overfly curve - next leg is continuous and tangent.
TEST_F(OverflyFixture, ExtraCurveJoinsTheTurnFlownFromThePlanBlock) {
  const cLatLon wp1 = Move(kOrigin, 0.0, 10.0), wp2 = Move(wp1, 90.0, 10.0);
  MakePlan({L("WP1", wp1, kLegIF, kRoleOrigin), L("WP2", wp2, kLegTF),
            L("WP3", Move(wp2, 180.0, 10.0), kLegTF),
            L("DEST", Move(wp2, 180.0, 20.0), kLegTF, kRoleDestination)});
  const double r = 1.9641668739328701;
  const cLatLon centre = FlyByTurnCentre(1, wp1, r, r, 0.0);
  const cPathSegment stale = MakeArc(centre, r, 270.0, 330.0, 1);  // stops 30 degrees short of the leg
  cFPWaypoint* from = W(0);
  from->transition.segs.Add(stale);
  from->transition.kind = 1;
  from->transition.code = 1;
  from->transition.point2 = stale.end;
  plan()->transition.segs.Add(stale);
  plan()->transition.kind = 1;
  plan()->transition.tail = 0;
  W(1)->flags |= kFlagOverfly | (20u << 26);
  SetAircraft(stale.start.lat, stale.start.lon);
  folders_.Log();

  ASSERT_TRUE(Build());
  const std::vector<std::string> lines = folders_.Log("Overfly/Overshoot, extra curve added: ");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(plan()->transition.segs.Count(), 2);
  const cPathSegment extra = *plan()->transition.segs.At(1);
  EXPECT_EQ(lines[0], "Overfly/Overshoot, extra curve added: " +
                          std::to_string(static_cast<int>(std::lround(EndCourse(extra))) % 360) + ".");
  EXPECT_LT(std::fabs(AngleDiff180(EndCourse(extra), Bearing(extra.end, wp2))), 0.5);

  std::vector<cPathSegment> chain;
  for (const cPathSegment& s : plan()->transition.segs) chain.push_back(s);
  for (int i = 1; i <= 2; ++i) {
    for (const cPathSegment& s : W(i)->segs) chain.push_back(s);
    for (const cPathSegment& s : W(i)->transition.segs) chain.push_back(s);
  }
  EXPECT_TRUE(CheckChain(chain).empty()) << Dump(CheckChain(chain));
  EXPECT_LT(Distance(W(1)->transition.segs.At(0)->start, wp2), 0.01);  // the overfly curve starts at WP2

  // The block now leads to WP2: nothing more is added.
  ASSERT_TRUE(Build());
  EXPECT_EQ(plan()->transition.segs.Count(), 2);
  EXPECT_TRUE(folders_.Log("Overfly/Overshoot, extra curve").empty());
}

// The FROM point's turn has brought the aircraft round in its first arc; the pieces that follow are dropped
// and the TO leg starts at the end of that arc.
TEST_F(OverflyFixture, RedundantPiecesOfTheFromTurnAreDeleted) {
  const cLatLon wp0 = Move(kOrigin, 0.0, 10.0);
  MakePlan({L("WP0", wp0, kLegIF, kRoleOrigin), L("WP1", Move(wp0, 180.0, 40.0), kLegTF),
            L("DEST", Move(wp0, 180.0, 60.0), kLegTF, kRoleDestination)});
  plan()->predictedValid = 1;
  cLegTransition& t = W(0)->transition;
  const double r = 1.9641668739328701;
  const cPathSegment first = ArcFrom(wp0, 0.0, r, 180.0, 1);
  t.segs.Add(first);
  const cPathSegment straight = MakeStraight(first.end, Move(first.end, 180.0, 2.0));
  t.segs.Add(straight);
  const cPathSegment a2 = ArcFrom(straight.end, 180.0, r, 45.0, 1);
  t.segs.Add(a2);
  t.segs.Add(ArcFrom(a2.end, EndCourse(a2), r, 45.0, 0));
  t.kind = 1;
  t.code = 3;
  t.point2 = t.segs.Last()->end;
  SetAircraft(first.end.lat, first.end.lon);
  folders_.Log();

  ASSERT_TRUE(Build());
  EXPECT_EQ(folders_.Log("Overfly/Overshoot, deleting redundant segments: 3.").size(), 1u);
  ASSERT_EQ(t.segs.Count(), 1);
  EXPECT_LT(Distance(t.point2, first.end), 1e-9);
  ASSERT_GT(W(1)->segs.Count(), 0);
  EXPECT_LT(Distance(W(1)->segs.At(0)->start, first.end), 0.01);

  // A turn that has not reversed in its first arc keeps its pieces.
  t.segs.Clear();
  const cPathSegment part = ArcFrom(wp0, 0.0, r, 150.0, 1);
  t.segs.Add(part);
  for (int i = 0; i < 3; ++i)
    t.segs.Add(MakeStraight(t.segs.Last()->end, Move(t.segs.Last()->end, 150.0, 1.0)));
  t.point2 = t.segs.Last()->end;
  ASSERT_TRUE(Build());
  EXPECT_EQ(t.segs.Count(), 4);
  EXPECT_TRUE(folders_.Log("Overfly/Overshoot, deleting").empty());
}

}  // namespace
}  // namespace guidance_test
