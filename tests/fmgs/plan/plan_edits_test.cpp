// The edits of a plan's waypoint list: resulting lists and their "FP change:" lines.
#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/hub/fmgc_data.h"
#include "plan_fixture.h"

namespace {

using plan_test::AddLeg;
using plan_test::PlanText;
using Lines = std::vector<std::string>;

// Fixture for edits on the active plan of a real hub. Member order matters here: folders_ opens
// the log before hub_ is built and closes it after hub_ is gone, as members are destroyed in
// reverse, and plan_ is taken out of hub_ and so has to come after it.
class PlanEdits : public ::testing::Test {
 protected:
  PlanEdits() : panel_(ImportTable), hub_(&root_), plan_(hub_.activePlan()) {
    // The hook reads phase_ at the moment of the call, so a test changes the flight phase by
    // assigning phase_ between two edits.
    hub_.hooks.flightPhase = [this](const cFMGC_Data&) { return phase_; };
    // Log() empties the file it reads, so lines written while the hub was built cannot turn up in
    // a test's expected list.
    folders_.Log();
  }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  cFMGS_Root root_;
  cFMGC_Data hub_;
  cFlightPlan* plan_;
  int phase_ = 0;
};

// Airports made here share one position, so ident and key tell them apart. The elevation comes
// back as the waypoint's predAlt once the airport is in a plan.
cNavAirport Airport(const char* ident, int key, int elevation) {
  cNavAirport a{};
  std::strcpy(a.ident, ident);
  a.key = key;
  a.elevation = elevation;
  a.latitude = 48.35f;
  a.longitude = 11.78f;
  return a;
}

// A marker is refused when the waypoint just before the insertion point, or the one standing at
// it, already has the same role. The rows share one plan: a refused row leaves it as it was, so
// the indexes hold for the four default points up to the last row, the only one that inserts.
TEST_F(PlanEdits, MarkersAreNeverDoubled) {
  // On [ORIG] [DISC] [END] [NOALTN].
  const struct {
    int index, role;
    bool added;
  } cases[] = {
      {2, kRoleDiscontinuity, false},                              // after the discontinuity at 1
      {1, kRoleDiscontinuity, false},                              // before it
      {0, kRoleOrigin, false},        {4, kRoleEndOfAltn, false},  // appended after the one at 3
      {-1, kRoleEndOfAltn, false},                                 // negative appends too
      {3, kRoleDiscontinuity, true},                               // between END and NOALTN
  };
  for (const auto& c : cases) {
    const int count = plan_->WptCount();
    const int id = plan_->NewMarkerWpt(c.index, c.role);
    EXPECT_EQ(id != -1, c.added) << c.index << "/" << c.role;
    EXPECT_EQ(plan_->WptCount(), count + (c.added ? 1 : 0));
  }
  EXPECT_EQ(PlanText(*plan_), "[ORIG] [DISC] [END] [DISC] [NOALTN]");
  // The default points hold the ids 0 to 3, and the refused markers used up none, so the first
  // accepted one gets 4.
  EXPECT_EQ(plan_->WptAt(3)->id, 4);
  // With no waypoint there is no neighbour to clash with: index 5 is beyond the end, the marker is
  // appended, and it gets the first id, 0.
  cFlightPlan empty(nullptr, true);
  EXPECT_EQ(empty.NewMarkerWpt(5, kRoleDiscontinuity), 0);
  EXPECT_TRUE(folders_.Log().empty());  // markers are added silently
}

TEST_F(PlanEdits, AirportsAndWaypointsGoInWithTheirLogLines) {
  const cNavAirport eddm = Airport("EDDM", 7, 1487);
  // A null airport is answered with -1 and leaves no log line, as the full log list at the end of
  // the test shows.
  EXPECT_EQ(plan_->AddAirport(nullptr, 0, kLegIF, kRoleOrigin), -1);
  const int id = plan_->AddAirport(&eddm, 2, kLegTF, kRoleDestination);
  EXPECT_EQ(id, 4);
  const cFPWaypoint* d = plan_->WptAt(2);
  EXPECT_EQ(d->procValue2, 3);
  EXPECT_EQ(d->flags, kWptFlagAirport);
  EXPECT_EQ(d->dbKey, 7);
  EXPECT_EQ(d->predAlt, 1487.0);
  EXPECT_NEAR(d->fix.lat, 48.35, 1e-5);

  cLookupCandidate c;
  std::strcpy(c.name, "KERAX");
  c.key = 0;
  c.latitude = 50.2;
  c.longitude = 9.2;
  EXPECT_EQ(plan_->AddWpt(nullptr, "", 1, kLegTF, kRoleEnRoute), -1);
  // Index 2 is where EDDM stands, so KERAX goes in before it and EDDM moves to 3.
  plan_->AddWpt(&c, "UL607", 2, kLegTF, kRoleEnRoute);
  plan_->AddWpt(&c, "", 99, kLegTF, kRoleEnRoute);  // beyond the end: appended, the count logged
  plan_->AddLegWpt("CF", cLatLon{50.1, 8.7}, -5, kLegIF, kRoleStar, 1, 69.0);  // negative: at the front
  // The second KERAX was logged as #6 because six waypoints were in the list when it was appended;
  // the CF leg then went to the front and moved them all up by one.
  EXPECT_EQ(PlanText(*plan_, true), "CF/IF:2 [ORIG] [DISC] KERAX/TF:1 EDDM/TF:4 [END] [NOALTN] KERAX/TF:1");
  EXPECT_EQ(plan_->WptAt(0)->sequenced, 1);
  EXPECT_EQ(plan_->WptAt(0)->course, 69.0);
  // The number in a RESET line is the waypoint count after the insertion: four default points,
  // EDDM and KERAX make 6, the second KERAX makes 7. The airport and the CF leg bring no RESET
  // line.
  EXPECT_EQ(
      folders_.Log(),
      (Lines{"FP change: ARPT added: 4, [EDDM].", "FP change: WPT added to #2: 1, [KERAX] proc [UL607].",
             "RESET: all flags reset: 6.", "FP change: WPT added to #6: 1, [KERAX] proc [].",
             "RESET: all flags reset: 7.", "FP change: WPT5 added: 2, [CF] proc []."}));
}

TEST_F(PlanEdits, AnIfAtTheFrontTakesSpeedAndAltitudeFromTheInertialUnit) {
  const struct {
    double airspeed;
    // The threshold is 30 kt and belongs to the accepted side: 29.9 gives a speed of 0, 30.0 is
    // taken as it is. The altitude is taken in either case.
    double expectedSpeed;
  } cases[] = {{29.9, 0.0}, {30.0, 30.0}, {250.0, 250.0}};
  for (const auto& c : cases) {
    hub_.hooks.adiruSample = [&](const cFMGC_Data&, cAdiruSample* s) {
      s->airspeedKt = c.airspeed;
      s->altitudeFt = 4200.0;
      return true;
    };
    // Each round inserts a new leg at index 0 and pushes the earlier ones back, so WptAt(0) is
    // this round's leg.
    plan_->AddLegWpt("PPOS", cLatLon{50, 8}, 0, kLegIF, kRoleEnRoute, 0, 0);
    EXPECT_EQ(plan_->WptAt(0)->predSpeed, c.expectedSpeed) << c.airspeed;
    EXPECT_EQ(plan_->WptAt(0)->predAlt, 4200.0);
  }
  plan_->AddLegWpt("X", cLatLon{50, 8}, 1, kLegIF, kRoleEnRoute, 0, 0);  // not at the front
  EXPECT_EQ(plan_->WptAt(1)->predAlt, 0.0);
}

// The destination is refused unless the flight phase is 6 or the second argument forces the
// deletion. Each of the two is tried alone: phase 6 without force, then phase 5 with it.
TEST_F(PlanEdits, DeletionProtectsTheDestination) {
  const cNavAirport eddm = Airport("EDDM", 7, 1487);
  plan_->AddAirport(&eddm, 2, kLegTF, kRoleDestination);
  AddLeg(plan_, "A");
  auto* pseudo = new cFPWaypoint();
  // InsertWpt refuses a waypoint whose id is still -1, so the test has to set one; 50 is far from
  // the ids the plan's counter hands out here.
  pseudo->id = 50;
  pseudo->role = kRolePseudo;
  pseudo->pseudoType = 3;
  plan_->InsertWpt(1, pseudo);
  // [ORIG] (T/C) [DISC] EDDM [END] [NOALTN] A
  folders_.Log();
  EXPECT_EQ(plan_->DeleteWpt(3, false), -1);
  // Force does not lift the range check: an index below 0 or equal to the count still gives -1,
  // without a log line.
  EXPECT_EQ(plan_->DeleteWpt(-1, true), -1);
  EXPECT_EQ(plan_->DeleteWpt(plan_->WptCount(), true), -1);
  EXPECT_EQ(plan_->DeleteWpt(6, false), 6);  // A
  // From here each deletion moves the rest down: once the pseudo waypoint at 1 is gone, the
  // discontinuity takes its index, which is why the same call is made twice.
  EXPECT_EQ(plan_->DeleteWpt(1, false), 1);  // the pseudo waypoint: silent
  EXPECT_EQ(plan_->DeleteWpt(1, false), 1);  // a discontinuity
  EXPECT_EQ(plan_->DeleteWpt(0, false), 0);  // the marker at 0: silent
  EXPECT_EQ(PlanText(*plan_), "EDDM/TF [END] [NOALTN]");
  phase_ = 6;  // in the go-around phase the destination may go
  EXPECT_EQ(plan_->DeleteWpt(0, false), 0);
  plan_->AddAirport(&eddm, 0, kLegTF, kRoleDestination);
  phase_ = 5;
  EXPECT_EQ(plan_->DeleteWpt(0, true), 0);
  EXPECT_EQ(folders_.Log("FP change:"),
            (Lines{"FP change: Probably error, attempt to delete airport!",
                   "FP change: WPT ersd: 1, [A], at pos:6.", "FP change: FalseWPT ersd: 5, at pos:1.",
                   "FP change: WPT ersd: 4, [EDDM], at pos:0.", "FP change: ARPT added: 4, [EDDM].",
                   "FP change: WPT ersd: 4, [EDDM], at pos:0."}));
}

// Taking out a role can bring discontinuities together, and DeleteRole then keeps one of each run.
// In the second row, removing role 2 from 3 5 2 5 2 5 4 leaves 3 5 5 5 4, which shrinks to 3 5 4.
TEST_F(PlanEdits, DeleteRoleRemovesTheRoleAndDoubledDiscontinuities) {
  const struct {
    const char* name;
    std::vector<int> roles;
    int deleted;
    const char* expected;
  } cases[] = {
      {"sid between origin and discontinuities", {3, 0, 0, 5, 5, 1}, 0, "[3] [5] [1]"},
      {"three discontinuities left by a STAR", {3, 5, 2, 5, 2, 5, 4}, 2, "[3] [5] [4]"},
      {"nothing of the role", {3, 1, 5, 4}, 9, "[3] [1] [5] [4]"},
  };
  for (const auto& c : cases) {
    cFlightPlan plan(nullptr, false);
    for (int role : c.roles) {
      if (role == kRoleDiscontinuity) {
        auto* w = new cFPWaypoint();
        // A waypoint added straight to the list gets no id by itself, so it is drawn from the
        // plan's counter to keep later ids distinct.
        w->id = ++plan.lastId;
        w->role = role;
        plan.wpts.Add(w);  // NewMarkerWpt would refuse the doubled ones
      } else {
        AddLeg(&plan, "", role);
      }
    }
    plan.DeleteRole(c.deleted);
    std::string text;
    // The legs have empty idents, so PlanText would show each as "/TF"; the role numbers are what
    // tells them apart here.
    for (const cFPWaypoint* w : plan.wpts)
      text += (text.empty() ? "[" : " [") + std::to_string(w->role) + "]";
    EXPECT_EQ(text, c.expected) << c.name;
  }
  EXPECT_TRUE(folders_.Log("FP change: WPT ersd").empty());
}

TEST_F(PlanEdits, ResetWptFlagsKeepsTheRouteFlags) {
  AddLeg(plan_, "A");
  cFPWaypoint* a = plan_->WptAt(4);
  a->flags = 0x3FFFF;
  plan_->WptAt(0)->flags = 0x1234;  // a marker without a leg type keeps its path state
  plan_->ResetWptFlags();
  // The low 16 bits are cleared and bits 16 and 17 stay: 0x3FFFF becomes 0x30000.
  EXPECT_EQ(a->flags, 0x30000u);
  EXPECT_EQ(plan_->WptAt(0)->flags, 0x1234u);
  // The count covers the whole list of five, including the marker at 0 whose flags were kept.
  EXPECT_EQ(folders_.Log().back(), "RESET: all flags reset: 5.");
}

TEST_F(PlanEdits, CheckRouteTurnsInnerIfsIntoTfsAndReportsDiscontinuities) {
  cFlightPlan plan(nullptr, true);
  AddLeg(&plan, "EDDF", kRoleOrigin, kLegIF);
  AddLeg(&plan, "A", kRoleEnRoute, kLegIF);
  AddLeg(&plan, "B");
  AddLeg(&plan, "EDDM", kRoleDestination);
  folders_.Log();
  EXPECT_EQ(plan.CheckRoute(), 1);
  EXPECT_EQ(plan.WptAt(1)->legType, kLegTF);
  EXPECT_EQ(plan.WptAt(1)->flags, kWptFlagIfTurnedTf);
  EXPECT_EQ(plan.WptAt(0)->legType, kLegIF);
  // The first call changed the leg type itself, so a second pass finds nothing left to do.
  EXPECT_EQ(plan.CheckRoute(), 0);

  cFlightPlan gaps(nullptr, true);
  AddLeg(&gaps, "EDDF", kRoleOrigin, kLegIF);
  AddLeg(&gaps, "A");
  gaps.NewMarkerWpt(-1, kRoleDiscontinuity);  // after a TF leg: reported
  AddLeg(&gaps, "B");
  // An FM leg ends when the crew ends it and not at a fix, so the route cannot run on from it and
  // a gap after it is normal.
  AddLeg(&gaps, "MANUAL", kRoleSid, kLegFM);
  gaps.NewMarkerWpt(-1, kRoleDiscontinuity);  // after an FM leg: expected
  AddLeg(&gaps, "EDDM", kRoleDestination);
  ASSERT_EQ(PlanText(gaps), "EDDF/IF A/TF [DISC] B/TF MANUAL/FM [DISC] EDDM/TF");
  folders_.Log();
  // The result is 2 although only one line is logged, so it must not be read as the number of
  // reported discontinuities.
  EXPECT_EQ(gaps.CheckRoute(), 2);
  EXPECT_EQ(folders_.Log(), (Lines{"Checking route: [dsc], after [A]."}));
  folders_.Log();
}

TEST_F(PlanEdits, DirectToHoldAndClimbLegsAreCopiesOrNewLegs) {
  AddLeg(plan_, "KERAX");
  // The list holds pointers, so kerax stays valid through the insertions below while its index
  // moves from 4 to 5 and then to 6.
  cFPWaypoint* kerax = plan_->WptAt(4);
  kerax->segs.Add(cPathSegment());
  kerax->transition.segs.Add(cPathSegment());
  kerax->transition.code = 9;
  kerax->interceptCount = 4;
  std::strcpy(kerax->proc, "UL607");
  folders_.Log();

  EXPECT_EQ(plan_->InsertDirectTo(*kerax), 0);
  const cFPWaypoint* dct = plan_->WptAt(1);
  EXPECT_EQ(dct->id, kerax->id);
  EXPECT_EQ(dct->legType, kLegDF);
  EXPECT_EQ(dct->interceptCount, 0);
  EXPECT_EQ(dct->transition.code, 0);
  EXPECT_EQ(dct->segs.Count(), 1);
  // Equal counts would also fit a shared list; different storage shows that the segments were
  // copied.
  EXPECT_NE(dct->segs.begin(), kerax->segs.begin());

  const int hold = plan_->InsertHoldWpt(kerax, "HOLD R", 6);
  const cFPWaypoint* h = plan_->WptAt(6);
  EXPECT_EQ(hold, 5);  // a fresh id; the direct-to copy kept KERAX's
  EXPECT_EQ(h->id, 5);
  EXPECT_EQ(h->legType, kLegHF);
  EXPECT_STREQ(h->ident, "HOLD R");
  EXPECT_STREQ(h->proc, "UL607");
  EXPECT_EQ(h->transition.segs.Count(), 1);
  EXPECT_EQ(kerax->vertSegment, 4);

  // The climb leg goes to index 1, ahead of the direct-to leg. The altitude serves twice, as the
  // ident "1500" and as the constraint value.
  const int climb = plan_->InsertClimbLeg(1500, cLatLon{50.04, 8.58}, 249.0);
  const cFPWaypoint* c = plan_->WptAt(1);
  EXPECT_EQ(c->id, climb);
  EXPECT_STREQ(c->ident, "1500");
  EXPECT_EQ(c->legType, kLegCA);
  EXPECT_EQ(c->role, kRoleSid);
  EXPECT_EQ(c->altCstrType, 2);
  EXPECT_EQ(c->altCstr1.value, 1500.0);
  EXPECT_EQ(c->vertSegment, 2);
  EXPECT_EQ(PlanText(*plan_), "[ORIG] 1500/CA KERAX/DF [DISC] [END] [NOALTN] KERAX/TF HOLD R/HF");
  // Three insertions leave two lines, and both name KERAX; neither "HOLD R" nor "1500" appears in
  // the log.
  EXPECT_EQ(folders_.Log(), (Lines{"FP change: WPT insrtd: 1, [KERAX]. [1, 7].",
                                   "FP change: WPT4 added: 1, [KERAX] proc [UL607]."}));

  cFPWaypoint orphan;
  // The refusal matters for ownership too: orphan lives on the stack, so the plan must not keep a
  // pointer to it.
  EXPECT_EQ(plan_->InsertWpt(0, &orphan), -1);  // id -1: refused
}

TEST_F(PlanEdits, DeleteIfSameDeletesOnlyTheSameWaypointOfTheOtherPlan) {
  cFlightPlan* other = hub_.tmpyPlan();
  // The copy takes over lastId as well, so the A added to each plan next gets the same id, 4, in
  // both.
  other->CopyFrom(*plan_);
  AddLeg(plan_, "A");
  AddLeg(other, "A");
  EXPECT_EQ(plan_->DeleteIfSame(4, other), -1);  // the other plan has no airports
  other->origin->airportSet = other->destination->airportSet = 1;
  EXPECT_EQ(plan_->DeleteIfSame(9, other), -1);
  EXPECT_EQ(plan_->DeleteIfSame(4, other), 4);
  EXPECT_EQ(other->WptCount(), 4);
  EXPECT_STREQ(other->fromWpt->ident, "A");  // it left as the FROM record
  // Another waypoint that took the same id (ids are counters of each plan): kept.
  AddLeg(other, "B");
  // Index and id now agree, and the ident alone tells B from A.
  other->WptAt(4)->id = plan_->WptAt(4)->id;
  EXPECT_EQ(plan_->DeleteIfSame(4, other), -1);
  // The same ident at another place: another waypoint too.
  other->DeleteWpt(4, false);
  AddLeg(other, "A", kRoleEnRoute, 15, 50.5, 8.0);
  EXPECT_EQ(plan_->DeleteIfSame(4, other), -1);
  EXPECT_EQ(other->WptCount(), 5);
  other->DeleteWpt(4, false);
  AddLeg(other, "C");  // another ident and id
  EXPECT_EQ(plan_->DeleteIfSame(4, other), -1);
  EXPECT_EQ(other->WptCount(), 5);
  // The same destination first in both: its deletion is refused, and the FROM record stays what it was.
  const cNavAirport eddm = Airport("EDDM", 7, 1487);
  // Inserting at 0 in both plans gives the destination one common index, although the lists differ
  // behind it. phase_ is still 0, so the deletion is not allowed.
  plan_->AddAirport(&eddm, 0, kLegTF, kRoleDestination);
  other->AddAirport(&eddm, 0, kLegTF, kRoleDestination);
  EXPECT_EQ(plan_->DeleteIfSame(0, other), -1);
  EXPECT_EQ(other->WptAt(0)->role, kRoleDestination);
  EXPECT_STREQ(other->fromWpt->ident, "A");
}

TEST_F(PlanEdits, SetRunwayTakesTheRunwayAndItsIls) {
  cNavRunway rwy{};
  std::strcpy(rwy.name, "EDDF25C");
  rwy.ilsFlag = 1;
  rwy.ilsFrequency = 111.35f;
  rwy.ilsCourse = 249;
  cPlanAirport* origin = plan_->origin;
  EXPECT_FALSE(plan_->SetRunway(nullptr, origin));
  EXPECT_FALSE(plan_->SetRunway(&rwy, nullptr));
  ASSERT_TRUE(plan_->SetRunway(&rwy, origin));
  EXPECT_EQ(origin->runwaySet, 1);
  EXPECT_STREQ(origin->runwayName, "EDDF25C");
  EXPECT_EQ(origin->ilsSet, 1);
  EXPECT_NEAR(origin->ils.frequency, 111.35, 1e-4);
  EXPECT_EQ(origin->ils.course, 249);
  EXPECT_EQ(origin->ils.key, -1);

  // A runway without ILS leaves no ILS of the runway chosen before.
  cNavRunway rwy18{};
  std::strcpy(rwy18.name, "EDDF18");
  // The ident is set by hand so that the second SetRunway has an old value to remove; otherwise
  // the empty string expected below would prove nothing.
  std::strcpy(origin->ilsIdent, "IFC");
  ASSERT_TRUE(plan_->SetRunway(&rwy18, origin));
  EXPECT_EQ(origin->ilsSet, 0);
  EXPECT_EQ(origin->ils.frequency, 0.0f);
  EXPECT_STREQ(origin->ilsIdent, "");
  // Nothing has drained the log in this test, so the two lines stand for the two accepted calls;
  // the calls with a null argument add none.
  EXPECT_EQ(folders_.Log("RESET").size(), 2u);
}

}  // namespace
