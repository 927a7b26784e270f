// The flight-plan model: default points, queries, deep copies and clears.
#include <cstring>

#include "fmgs/plan/perf_init_data.h"
#include "plan_fixture.h"

namespace {

using plan_test::AddLeg;
using plan_test::PlanText;

// Fixture for plans that stand alone: the tests build them with a null first argument, so no hub
// and no flight phase hook are involved. folders_ is needed because plan edits write to the log.
class PlanModel : public ::testing::Test {
 protected:
  PlanModel() : panel_(ImportTable) {}
  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
};

// Length and course are derived from the two end points, so both ends must be set before the
// Compute calls.
cPathSegment Straight(double lat1, double lon1, double lat2, double lon2) {
  cPathSegment s;
  s.start = {lat1, lon1};
  s.end = {lat2, lon2};
  s.ComputeLength();
  s.ComputeCourse();
  return s;
}

TEST_F(PlanModel, ClearGivesTheFourDefaultPointsWithIdsFromZeroEveryTime) {
  cFlightPlan plan(nullptr, true);
  EXPECT_EQ(plan.WptCount(), 0);
  // The second round starts from a plan that already has default points and a used id counter,
  // which shows that Clear starts the ids again at 0 and does not carry on from 4.
  for (int round = 0; round < 2; ++round) {
    AddLeg(&plan, "A");
    plan.perf->crzAlt = cValueSlot{1, 0, 35000};
    plan.perf->zfw = cValueSlot{1, 0, 60000};
    // inUse is set so that the log check at the end means something: a main plan in use logs when
    // its waypoints are cleared.
    plan.inUse = 1;
    plan.revMark = 5;
    plan.Clear();
    EXPECT_EQ(PlanText(plan), "[ORIG] [DISC] [END] [NOALTN]");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plan.WptAt(i)->id, i);
    EXPECT_EQ(plan.lastId, 3);
    EXPECT_EQ(plan.revMark, -1);
    EXPECT_EQ(plan.inUse, 0);
    EXPECT_FALSE(plan.perf->crzAlt.set);     // route data goes with the plan
    EXPECT_EQ(plan.perf->zfw.value, 60000);  // weights survive a clear
  }
  // The clear itself does not log the main plan's "All WPTs cleared": the plan is no longer in use then.
  EXPECT_TRUE(folders_.Log("FP change: All").empty());
}

// Both plans are in use and only the main one logs, so the single expected line shows that both
// conditions count. lastId goes back to -1, which makes 0 the next id.
TEST_F(PlanModel, ClearWptsOfAMainPlanInUseLogs) {
  cFlightPlan main(nullptr, true), other(nullptr, false);
  for (cFlightPlan* p : {&main, &other}) {
    p->AddDefaultPoints();
    p->inUse = 1;
    p->ClearWpts();
    EXPECT_EQ(p->WptCount(), 0);
    EXPECT_EQ(p->lastId, -1);
  }
  EXPECT_EQ(folders_.Log("FP change:"), std::vector<std::string>{"FP change: All WPTs cleared."});
}

TEST_F(PlanModel, QueriesOnIndexesIdentsAndPseudoWaypoints) {
  cFlightPlan plan(nullptr, true);
  plan.AddDefaultPoints();  // 0 ORIG, 1 DISC, 2 END, 3 NOALTN
  AddLeg(&plan, "A");       // 4
  auto* pseudo1 = new cFPWaypoint();
  // Ids set by hand do not move the plan's counter: A gets 4, and B, MANUAL and C get 5, 6 and 7.
  // That is why id 7 is found at index 9 further down.
  pseudo1->id = 100;
  pseudo1->pseudoType = 4;
  pseudo1->role = kRolePseudo;
  std::strcpy(pseudo1->ident, "(T/D)");
  plan.InsertWpt(5, pseudo1);  // 5
  auto* pseudo2 = new cFPWaypoint();
  pseudo2->id = 101;
  pseudo2->pseudoType = 6;
  pseudo2->role = kRolePseudo;
  plan.InsertWpt(6, pseudo2);             // 6
  AddLeg(&plan, "B");                     // 7
  AddLeg(&plan, "MANUAL", kRoleSid, 11);  // 8 FM
  AddLeg(&plan, "C");                     // 9

  EXPECT_EQ(plan.WptAt(-1), nullptr);
  EXPECT_EQ(plan.WptAt(plan.WptCount()), nullptr);
  EXPECT_EQ(plan.IndexOfIdent("", 0), -1);  // even though the markers have empty idents
  EXPECT_EQ(plan.IndexOfIdent("B", 0), 7);
  // The second argument filters by leg type, and 0 accepts any type; B is a TF leg, so asking for
  // 12 finds nothing.
  EXPECT_EQ(plan.IndexOfIdent("B", 12), -1);     // not an IF
  EXPECT_EQ(plan.IndexOfIdent("(T/D)", 0), -1);  // pseudo waypoints are not found by ident
  // The flag picks the end from which the search runs: false gives the first match, A at 4, and
  // true the last, C at 9.
  EXPECT_EQ(plan.IndexOfRole(kRoleEnRoute, false), 4);
  EXPECT_EQ(plan.IndexOfRole(kRoleEnRoute, true), 9);
  EXPECT_EQ(plan.IndexOfRole(kRoleDestination, false), -1);
  EXPECT_EQ(plan.IndexOfId(101), 6);
  EXPECT_EQ(plan.WptOfId(42), nullptr);
  EXPECT_EQ(plan.WptOfId(7), plan.WptAt(9));
  EXPECT_EQ(plan.TodWpt(), pseudo1);

  const struct {
    int index;
    char direction;
    int expected;
  } skip[] = {{4, '+', 4}, {5, '+', 7}, {6, '-', 4}, {5, '?', -1}, {-3, '+', -3}, {99, '-', 99}};
  for (const auto& c : skip) EXPECT_EQ(plan.SkipPseudo(c.index, c.direction), c.expected) << c.index;

  int index = 4;
  EXPECT_EQ(plan.RealWptAt(&index, 3, '+'), plan.WptAt(4));  // a real waypoint: itself, index kept
  EXPECT_EQ(index, 4);
  index = 5;
  // The count starts at 0 for the first real waypoint: from 5 upwards that is B at 7, so 1 means
  // MANUAL at 8. The index is moved along with the result.
  EXPECT_EQ(plan.RealWptAt(&index, 1, '+'), plan.WptAt(8));  // the second real one after the pseudo
  EXPECT_EQ(index, 8);
  index = 6;
  EXPECT_EQ(plan.RealWptAt(&index, 0, '-'), plan.WptAt(4));
  index = 5;
  // Only 7, 8 and 9 are real after index 5, so asking for number 5 runs off the end and gives
  // null.
  EXPECT_EQ(plan.RealWptAt(&index, 5, '+'), nullptr);

  index = 2;
  // Unlike SkipPseudo, this also passes markers: END at 2 and NOALTN at 3 are skipped to reach A.
  EXPECT_EQ(plan.LegWptAt(&index, '+'), plan.WptAt(4));
  EXPECT_EQ(index, 4);
  index = 6;
  EXPECT_EQ(plan.LegWptAt(&index, '-'), plan.WptAt(4));

  EXPECT_EQ(plan.CountOpenLegs(0), 0);
  EXPECT_EQ(plan.CountOpenLegs(-1), 0);
  EXPECT_EQ(plan.CountOpenLegs(99), 0);
  // The count covers the waypoints before the index, not the one at it; an index outside the list
  // counts as 0.
  EXPECT_EQ(plan.CountOpenLegs(4), 4);  // the four markers
  EXPECT_EQ(plan.CountOpenLegs(9), 7);  // and two pseudo waypoints and the FM leg
}

TEST_F(PlanModel, CopiesShareNothingWithTheirSource) {
  cFlightPlan src(nullptr, true), dst(nullptr, false);
  src.AddDefaultPoints();
  AddLeg(&src, "A");
  cFPWaypoint* a = src.WptAt(4);
  a->segs.Add(Straight(50, 8, 50.1, 8.1));
  a->segs.Add(Straight(50.1, 8.1, 50.2, 8.1));
  a->transition.kind = 2;
  a->transition.segs.Add(Straight(50.2, 8.1, 50.3, 8.2));
  a->predTime = 3600.0;
  // The leg is made a DF with two segments because in other cases a copy resets the intercept
  // counter to 0.
  a->legType = kLegDF;
  a->interceptCount = 3;
  std::strcpy(src.origin->ident, "EDDF");
  src.origin->airportSet = 1;
  std::strcpy(src.origin->sid, "ANEK1L");
  src.perf->v1 = cValueSlot{1, 0, 131};
  src.transition.segs.Add(Straight(1, 1, 2, 2));
  src.altCstrs.Add(cCstrEntry{1, 2, 5000, 0, 2, 4, 12.5});
  src.profile.Add(cProfilePoint{});
  src.inUse = 1;
  src.distToDest = 123.0;
  src.toIndex = 4;
  src.revMark = 5;

  dst.CopyFrom(src);
  EXPECT_EQ(PlanText(dst), PlanText(src));
  EXPECT_EQ(dst.lastId, src.lastId);
  // dst keeps its own main-plan mark, so a copy of the main plan does not become a second main
  // plan.
  EXPECT_EQ(dst.mainPlan, 0);         // not copied
  EXPECT_EQ(dst.revMark, -1);         // not copied
  EXPECT_EQ(dst.profile.Count(), 0);  // not copied
  EXPECT_EQ(dst.inUse, 1);
  EXPECT_EQ(dst.distToDest, 123.0);
  EXPECT_EQ(dst.toIndex, 4);
  EXPECT_STREQ(dst.origin->sid, "ANEK1L");
  EXPECT_EQ(dst.perf->v1.value, 131);
  EXPECT_EQ(dst.altCstrs.Count(), 1);
  const cFPWaypoint* ca = dst.WptAt(4);
  // An ASSERT, because the checks below change the copy and would mean nothing if both plans held
  // the same object.
  ASSERT_NE(ca, a);
  EXPECT_EQ(ca->id, a->id);
  EXPECT_EQ(ca->segs.Count(), 2);
  EXPECT_EQ(ca->transition.segs.Count(), 1);
  EXPECT_EQ(ca->interceptCount, 3);  // a DF with more than one segment keeps its counter
  EXPECT_EQ(ca->copied, 1);
  // The copy derives this mark from the predicted time: 3600 makes it 1, while a waypoint without
  // a time gets 0.
  EXPECT_EQ(ca->timeValid, 1);

  // Change everything in the copy: the source stays as it was.
  dst.WptAt(4)->segs.At(0)->length = -1.0;
  dst.WptAt(4)->segs.Add(cPathSegment());
  dst.WptAt(4)->transition.segs.Clear();
  std::strcpy(dst.WptAt(4)->ident, "Z");
  std::strcpy(dst.origin->sid, "X");
  dst.perf->v1.value = 1;
  dst.transition.segs.Clear();
  dst.DeleteWpt(0, true);
  EXPECT_GT(a->segs.At(0)->length, 0.0);
  EXPECT_EQ(a->segs.Count(), 2);
  EXPECT_EQ(a->transition.segs.Count(), 1);
  EXPECT_STREQ(a->ident, "A");
  EXPECT_STREQ(src.origin->sid, "ANEK1L");
  EXPECT_EQ(src.perf->v1.value, 131);
  EXPECT_EQ(src.transition.segs.Count(), 1);
  EXPECT_EQ(src.WptCount(), 5);

  // A copy onto itself changes nothing; the constraint lists are appended to by a second copy.
  const std::string before = PlanText(src);
  // A copy that emptied its target before reading the source would lose the whole plan here.
  src.CopyFrom(src);
  EXPECT_EQ(PlanText(src), before);
  EXPECT_EQ(src.WptAt(4)->segs.Count(), 2);
  dst.CopyFrom(src);
  EXPECT_EQ(dst.altCstrs.Count(), 2);
}

// The counter survives only if both conditions hold; the second and third rows each break one of
// them and expect 0.
TEST_F(PlanModel, WaypointCopyKeepsTheInterceptCounterOnlyForAMultiSegmentDf) {
  const struct {
    int legType;
    int segments;
    int expected;
  } cases[] = {{kLegDF, 2, 7}, {kLegDF, 1, 0}, {kLegTF, 2, 0}};
  for (const auto& c : cases) {
    cFPWaypoint src, dst;
    src.legType = c.legType;
    src.interceptCount = 7;
    for (int i = 0; i < c.segments; ++i) src.segs.Add(cPathSegment());
    dst.CopyFrom(src);
    EXPECT_EQ(dst.interceptCount, c.expected) << c.legType << "/" << c.segments;
    EXPECT_EQ(dst.timeValid, 0);  // no predicted time
  }
}

TEST_F(PlanModel, InterpolationOnDistancesToGo) {
  cFPWaypoint a, b;
  a.distToGo = 100.0;
  b.distToGo = 80.0;
  a.predAlt = 1234.0;
  b.predAlt = 1246.0;
  a.predTime = 1000.0;
  b.predTime = 1200.0;
  // Halfway between 100 and 80 NM to go the altitude is 1234 + 12 / 2 = 1240. The time at 95 is a
  // quarter of the way: 1000 + 200 / 4 = 1050.
  EXPECT_DOUBLE_EQ(InterpAltAtDist(a, b, 90.0), 1240.0);
  EXPECT_DOUBLE_EQ(InterpTimeAtDist(a, b, 95.0), 1050.0);
  // With equal distances there is no span to divide by, and the first waypoint's values are the
  // answer. The altitude shows that results come in steps of ten, 1234 giving 1230, while times
  // are not stepped that way.
  b.distToGo = 100.0;
  EXPECT_DOUBLE_EQ(InterpTimeAtDist(a, b, 95.0), 1000.0);
  EXPECT_DOUBLE_EQ(InterpAltAtDist(a, b, 95.0), 1230.0);
}

TEST_F(PlanModel, PathSegmentGeometry) {
  cPathSegment arc;
  arc.kind = cPathSegment::kArc;
  arc.centre = {50.0, 8.0};
  arc.radius = 5.0;
  arc.startBearing = 350.0;
  arc.endBearing = 10.0;
  arc.direction = 1;  // clockwise: 350 -> 10 sweeps 20 degrees
  arc.ComputeLength();
  // The sweep has to be taken across north: 10 - 350 + 360 = 20 degrees, about 1.75 NM at a radius
  // of 5.
  EXPECT_NEAR(arc.length, 20.0 * 5.0 * kPi / 180.0, 1e-9);
  arc.direction = 0;  // counter-clockwise: the long way, 340 degrees
  arc.ComputeLength();
  EXPECT_NEAR(arc.length, 340.0 * 5.0 * kPi / 180.0, 1e-9);
  // The ends are worked out from centre, radius and the two bearings, so each must lie one radius
  // from the centre.
  arc.ComputeArcEnds();
  EXPECT_NEAR(GreatCircleDistance(arc.centre, arc.start), 5.0, 1e-6);
  EXPECT_NEAR(GreatCircleDistance(arc.centre, arc.end), 5.0, 1e-6);

  const cPathSegment east = Straight(0.0, 0.0, 0.0, 1.0);
  // One degree along the equator is 60 NM, and the course there is due east.
  EXPECT_NEAR(east.length, 60.0, 1e-6);
  EXPECT_NEAR(east.course, 90.0, 1e-9);
}

class CourseAtRefDist : public PlanModel {
 protected:
  // A main plan built by the path builder: A (40 NM to go) -> B (20) -> C (0), each leg a straight of 20 NM;
  // B's leg has two pieces, 090 then 180.
  CourseAtRefDist() : plan_(nullptr, true) {
    for (const char* ident : {"A", "B", "C"}) AddLeg(&plan_, ident);
    cFPWaypoint* b = plan_.WptAt(1);
    b->distToGo = 20.0;
    b->course = 135.0;
    // Pieces are stored in flying order: the 090 piece covers 40 to 30 NM to go, the 180 piece 30
    // to 20. The leg's own course of 135 matches neither, so an answer that ignored the pieces
    // would show.
    b->segs.Add(MakeStraight(10.0, 90.0));
    b->segs.Add(MakeStraight(10.0, 180.0));
    plan_.WptAt(0)->distToGo = 40.0;
    cFPWaypoint* c = plan_.WptAt(2);
    c->course = 200.0;
    // The lookup needs both the total distance, as its upper limit, and the mark that the profile
    // is built.
    plan_.distToDest = 40.0;
    plan_.profileBuilt = 1;
    folders_.Log();
  }
  static cPathSegment MakeStraight(double length, double course) {
    cPathSegment s;
    s.length = length;
    s.course = course;
    return s;
  }
  cFlightPlan plan_;
};

TEST_F(CourseAtRefDist, AnswersTheCourseOfThePieceAtTheDistance) {
  EXPECT_EQ(GetCourse_AtRefDist(&plan_, 5.0), 200);   // on C's leg: a single segment gives its course
  // B stands at 20 NM to go, so 25 is 5 NM before it and falls in the last piece, while 35 is 15
  // NM before it and reaches past that piece into the first.
  EXPECT_EQ(GetCourse_AtRefDist(&plan_, 25.0), 180);  // 5 NM before B: the last piece of B's leg
  EXPECT_EQ(GetCourse_AtRefDist(&plan_, 35.0), 90);   // 15 NM before B
  EXPECT_EQ(folders_.Log("GetCourse_AtRefDist:"),
            (std::vector<std::string>{"GetCourse_AtRefDist:  5.0. WPT found: C (0.0 nm, crs 200).",
                                      "GetCourse_AtRefDist:  25.0. WPT found: B (20.0 nm, crs 180).",
                                      "GetCourse_AtRefDist:  35.0. WPT found: B (20.0 nm, crs 90)."}));
}

TEST_F(CourseAtRefDist, RefusesOutsideThePlanAndWithoutProfiles) {
  // Both limits are excluded: 0 and the full 40 NM are refused, and the line names the request and
  // the limit.
  EXPECT_EQ(GetCourse_AtRefDist(&plan_, 40.0), -1);
  EXPECT_EQ(GetCourse_AtRefDist(&plan_, 0.0), -1);
  plan_.profileBuilt = 0;
  EXPECT_EQ(GetCourse_AtRefDist(&plan_, 10.0), -1);
  plan_.mainPlan = 0;
  EXPECT_EQ(GetCourse_AtRefDist(&plan_, 10.0), -1);
  // Four refusals leave three lines, so a result of -1 does not always come with a log entry.
  EXPECT_EQ(folders_.Log(), (std::vector<std::string>{"GetCourse_AtRefDist error:  40.0,  40.0.",
                                                      "GetCourse_AtRefDist error:  0.0,  40.0.",
                                                      "GetCourse_AtRefDist error 1."}));
}

}  // namespace

#include "fmgs/plan/fix_elements.h"

namespace {

// A record is identified by both numbers together: (5, 1) and (2, 4) each match the stored (2, 1)
// in one number and are not found.
TEST(FixElements, OneRecordPerElementAndReferenceFix) {
  cList<cFixElement> list;
  cPathSegment first, second;
  first.length = 1.0;
  second.length = 2.0;
  SetFixElement(&list, 2, 1, first);
  SetFixElement(&list, 0, 0, first);
  SetFixElement(&list, 2, 1, second);  // replaces, moves to the end
  ASSERT_EQ(list.Count(), 2);
  // Replacing puts the new record at the end, so (2, 1) moves from index 0 to 1. An index from
  // FindFixElement is therefore out of date after the next SetFixElement.
  EXPECT_EQ(FindFixElement(list, 2, 1), 1);
  EXPECT_EQ(list.At(1)->segment.length, 2.0);
  EXPECT_EQ(FindFixElement(list, 5, 1), -1);
  EXPECT_EQ(FindFixElement(list, 2, 4), -1);
  EXPECT_EQ(FindFixElement(list, 3, 3), -1);
  EXPECT_TRUE(RemoveFixElement(&list, 0, 0));
  // The second removal finds nothing and says so, and the other record is left alone.
  EXPECT_FALSE(RemoveFixElement(&list, 0, 0));
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
