// Terminal procedures from the sample navigation data into a plan: the resulting legs and log lines.
#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/navdata/mag_var.h"
#include "plan_fixture.h"

namespace {

using plan_test::PlanText;
using Lines = std::vector<std::string>;

// A test field: a SID whose runway part and common route both open with an IF, and a STAR with an en-route
// transition. Leg lines: IF fix,lat,lon,navaid,theta,rho + tail; TF fix,lat,lon,turn,navaid,theta,rho,course,
// distance + tail (7 integers and the flag).
const char kTestField[] =
    "A,ZZZZ,TEST FIELD,50.000000,10.000000,500,5000,0,10000\n"
    "R,27,270,10000,148,0,0.00,0,50.000000,10.100000,500,3.0,0,0,0\n"
    "R,02,20,10000,148,0,0.00,0,49.950000,10.000000,500,3.0,0,0,0\n"
    "SID,X1,27,1\n"
    "IF,RW27,50.000000,10.100000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P1,50.000000,9.900000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "SID,X1,ALL,2\n"
    "IF,P1,50.000000,9.900000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P2,50.000000,9.700000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "STAR,S1,P5,1\n"
    "IF,P5,50.500000,10.500000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P6,50.400000,10.400000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P7,50.300000,10.300000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    "STAR,S1,ALL,2\n"
    "IF,P7,50.300000,10.300000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "TF,P8,50.100000,10.200000,0,ABC,0.0,0.0,0,0.0,0,0,0,0,0,0,0,0\n"
    // An approach to a runway numbered below 10 whose final fix lies 0.03 degree from the threshold.
    "FINAL,R02,02,R,R\n"
    "IF,A1,49.800000,9.950000,ABC,0.0,0.0,0,0,0,0,0,0,0,0\n"
    "CF,A2,49.880000,9.970000,0,ABC,0.0,0.0,20,0.0,0,0,0,0,0,0,0,0\n"
    "CF,FAF,49.920000,9.990000,0,ABC,0.0,0.0,20,0.0,0,0,0,0,0,0,0,0\n"
    "CF,RW02,49.950000,10.000000,0,ABC,0.0,0.0,20,0.0,0,0,0,0,0,0,0,0\n"
    "CA,0,20,2,1500,0,0,0,0,0,1\n"
    "DF,P8,50.100000,10.200000,0,ABC,0.0,0.0,2,5000,0,0,0,0,0,0\n";

class Procedures : public ::testing::Test {
 protected:
  Procedures() : folders_(true), panel_(ImportTable) {
    folders_.WriteProcFile("ZZZZ", kTestField);
    hub_ = std::make_unique<cFMGC_Data>(&root_);
    plan_ = hub_->activePlan();
  }

  // The pages' part: origin and destination airports with their runways, the runways' thresholds as the
  // airport waypoints' positions, and en-route waypoints between.
  void Route(const char* from, const char* fromRunway, const char* to, const char* toRunway,
             std::vector<std::pair<const char*, cLatLon>> enRoute = {}) {
    plan_->Clear();
    plan_->DeleteWpt(0, true);
    SetAirport(from, fromRunway, plan_->origin, 0, kLegIF, kRoleOrigin);
    SetAirport(to, toRunway, plan_->destination, 2, kLegTF, kRoleDestination);
    int index = 1;
    for (const auto& [ident, at] : enRoute)
      plan_->AddLegWpt(ident, at, index++, kLegTF, kRoleEnRoute, 0, 0.0);
    plan_->inUse = 1;
    folders_.Log();
  }
  void SetAirport(const char* icao, const char* runway, cPlanAirport* record, int index, int legType,
                  int role) {
    cNavDatabase& db = hub_->navDb;
    ASSERT_TRUE(db.QueryAirport("id='%s'", icao)) << icao;
    ASSERT_TRUE(plan_->AssignAirport(record));
    plan_->AddAirport(&record->airport, index, legType, role);
    cNavDataReader* reader = db.Reader(kReaderRunway);
    for (int i = 0; i < reader->NumRWYs(icao); ++i) {
      const cNavRunway* r = reader->rwy_v2(icao, i);
      if (r && std::strcmp(r->name + 4, runway) == 0) {
        plan_->SetRunway(r, record);
        cFPWaypoint* w = plan_->WptAt(plan_->IndexOfRole(role, false));
        w->fix = {record->runway.latitude, record->runway.longitude};
        return;
      }
    }
    FAIL() << "no runway " << runway;
  }
  // The procedure header index of a header line's name and runway field in an airport's file.
  int ProcIndex(const char* icao, const char* name, const char* runway) {
    cNavDataReader* reader = hub_->navDb.Reader(kReaderProcedure);
    for (int i = 0; i < reader->proc_num(icao); ++i) {
      const cNavProcedure* p = reader->proc_v2(icao, i, nullptr);
      if (p && std::strcmp(p->name, name) == 0 && std::strcmp(p->runway, runway) == 0) return i;
    }
    ADD_FAILURE() << "no procedure " << name << " " << runway;
    return -1;
  }

  plan_test::Folders folders_;
  gauge::testing::TestPanel panel_;
  cFMGS_Root root_;
  std::unique_ptr<cFMGC_Data> hub_;
  cFlightPlan* plan_ = nullptr;
};

TEST_F(Procedures, ARunwayTransitionIsJoinedToItsCommonRoute) {
  Route("EDDF", "25C", "EDDN", "28");
  ASSERT_TRUE(plan_->InsertSid(plan_, ProcIndex("EDDF", "ANEK1L", "25C"), -1));
  EXPECT_EQ(
      PlanText(*plan_, true),
      "EDDF/IF:3 1200/CA:0 INTCPT/CI:0 DF612/CF:0 KOMIB/TF:0 ANEKI/TF:0 [DISC] EDDN/TF:4 [END] [NOALTN]");
  EXPECT_STREQ(plan_->origin->sid, "ANEK1L");
  const cFPWaypoint* anek = plan_->WptAt(5);
  EXPECT_EQ(anek->altCstrType, 3);
  EXPECT_EQ(anek->altCstr1.value, 7000.0);
  EXPECT_EQ(anek->spdCstr.value, 250);
  EXPECT_EQ(anek->vertSegment, 2);
  EXPECT_DOUBLE_EQ(anek->procAngle, 1.5);
  EXPECT_NEAR(anek->fix.lat, 49.961111, 1e-5);
  EXPECT_STREQ(anek->proc, "ANEK1L");
  EXPECT_EQ(plan_->WptAt(2)->course, 220.0);  // the intercept's course is taken as it stands
  EXPECT_EQ(folders_.Log("FP change:"), (Lines{"FP change: WPT1 added: 0, [1200] proc [ANEK1L].",
                                               "FP change: WPT1 added: 0, [INTCPT] proc [ANEK1L].",
                                               "FP change: WPT1 added: 0, [DF612] proc [ANEK1L].",
                                               "FP change: WPT1 added: 0, [KOMIB] proc [ANEK1L].",
                                               "FP change: WPT1 added: 0, [ANEKI] proc [ANEK1L].",
                                               "FP change: SID added: [ANEK1L] @ [25C]."}));

  // The same SID again changes nothing and logs nothing.
  EXPECT_FALSE(plan_->InsertSid(plan_, ProcIndex("EDDF", "ANEK1L", "25C"), -1));
  EXPECT_TRUE(folders_.Log().empty());
}

TEST_F(Procedures, TheSidEndsWhereTheRouteAlreadyGoes) {
  Route("EDDF", "25C", "EDDN", "28", {{"ANEKI", {49.961111, 8.066667}}, {"MANUK", {49.29, 10.45}}});
  ASSERT_TRUE(plan_->InsertSid(plan_, ProcIndex("EDDF", "ANEK1L", "25C"), -1));
  EXPECT_EQ(PlanText(*plan_),
            "EDDF/IF 1200/CA INTCPT/CI DF612/CF KOMIB/TF ANEKI/TF MANUK/TF [DISC] EDDN/TF [END] [NOALTN]");
}

// The route goes through the SID's last fix only later (an airway through it): the SID keeps its fix, and
// its transition starts from there.
TEST_F(Procedures, TheSidKeepsItsLastFixWhenTheRouteMeetsItOnlyLater) {
  Route("EDDF", "18", "EDDN", "28",
        {{"ANEKI", {49.961111, 8.066667}}, {"KOMIB", {49.855, 8.15}}, {"OBOKA", {49.6, 8.7}}});
  ASSERT_TRUE(plan_->InsertSid(plan_, ProcIndex("EDDF", "OBOK1S", "18"), -1));
  ASSERT_TRUE(plan_->InsertSid(plan_, -1, ProcIndex("EDDF", "OBOK1S", "KERAX")));
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDF/IF:3 FFM/08/CD:0 RID020/VR:0 RID/FC:0 RID/FD:0 INTCPT/CI:0 OBOKA/TF:0 RIDSU/TF:8 KERAX/TF:8 "
            "ANEKI/TF:1 KOMIB/TF:1 OBOKA/TF:1 [DISC] EDDN/TF:4 [END] [NOALTN]");
}

TEST_F(Procedures, OpeningIfsAreLeftOutOfBothParts) {
  Route("ZZZZ", "27", "EDDN", "28");
  ASSERT_TRUE(plan_->InsertSid(plan_, 0, -1));
  EXPECT_EQ(PlanText(*plan_, true), "ZZZZ/IF:3 P1/TF:0 P2/TF:0 [DISC] EDDN/TF:4 [END] [NOALTN]");
}

TEST_F(Procedures, SidTransitionFollowsTheSidAndItsLastLegBecomesATf) {
  Route("EDDF", "18", "EDDN", "28");
  ASSERT_TRUE(plan_->InsertSid(plan_, ProcIndex("EDDF", "OBOK1S", "18"), -1));
  ASSERT_TRUE(plan_->InsertSid(plan_, -1, ProcIndex("EDDF", "OBOK1S", "KERAX")));
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDF/IF:3 FFM/08/CD:0 RID020/VR:0 RID/FC:0 RID/FD:0 INTCPT/CI:0 OBOKA/TF:0 RIDSU/TF:8 "
            "KERAX/TF:8 [DISC] "
            "EDDN/TF:4 [END] [NOALTN]");
  EXPECT_STREQ(plan_->origin->sid, "OBOK1S");
  EXPECT_STREQ(plan_->origin->sidTrans, "KERAX");
  const cFPWaypoint* cd = plan_->WptAt(1);
  EXPECT_EQ(cd->course, 180.0);  // a SID's CD course stays as published
  EXPECT_STREQ(cd->navaidIdent, "FFM");
  EXPECT_NEAR(cd->navaidPos.lat, 50.053611, 1e-5);
  EXPECT_DOUBLE_EQ(cd->dmeDist, 8.0);
  const cFPWaypoint* vr = plan_->WptAt(2);
  EXPECT_DOUBLE_EQ(vr->refCourse, 20.0);
  EXPECT_NEAR(vr->course, 170.0 + GetMagVar(vr->navaidPos.lat, vr->navaidPos.lon), 1e-9);

  // A new SID takes its transition with it; the same transition again is refused.
  EXPECT_FALSE(plan_->InsertSid(plan_, -1, ProcIndex("EDDF", "OBOK1S", "KERAX")));
  ASSERT_TRUE(plan_->SelectNoSid(plan_));
  EXPECT_EQ(PlanText(*plan_), "EDDF/IF [DISC] EDDN/TF [END] [NOALTN]");
  EXPECT_STREQ(plan_->origin->sid, "NONE");
  EXPECT_STREQ(plan_->origin->sidTrans, "");
}

TEST_F(Procedures, AManualLegIsFollowedByADiscontinuity) {
  Route("EDDF", "25R", "EDDN", "28", {{"MANUK", {49.29, 10.45}}});
  ASSERT_TRUE(plan_->InsertSid(plan_, ProcIndex("EDDF", "TOBA1T", "25R"), -1));
  EXPECT_EQ(PlanText(*plan_),
            "EDDF/IF 1500/VA TAU/06/VD MANUAL/FM [DISC] MANUK/TF [DISC] EDDN/TF [END] [NOALTN]");
  // Of the three TAU navaids the one near the route.
  EXPECT_NEAR(plan_->WptAt(2)->navaidPos.lat, 50.2175, 1e-5);
  EXPECT_NEAR(plan_->WptAt(2)->navaidPos.lon, 8.446667, 1e-5);
}

TEST_F(Procedures, TheMissedApproachIsSplitAtTheThreshold) {
  Route("EDDN", "28", "EDDF", "25C");
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDF", "I25C", "25C"), kRoleApproach, "ILS25C"));
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDN/IF:3 [DISC] CF25C/IF:19 FF25C/CF:19 EDDF/TF:4 1500/CA:10 TAU/DF:10 TAU/HM:10 [END] "
            "[NOALTN]");
  EXPECT_STREQ(plan_->destination->approach, "ILS25C");
  EXPECT_EQ(folders_.Log(),
            (Lines{"FP change: WPT1 added: 19, [CF25C] proc [ILS25C].",
                   "FP change: WPT1 added: 19, [FF25C] proc [ILS25C].",
                   "FP change: WPT1 added: 10, [1500] proc [ILS25C].",
                   "FP change: WPT1 added: 10, [TAU] proc [ILS25C].",
                   "FP change: WPT1 added: 10, [TAU] proc [ILS25C].",
                   "FP change: STAR added: [I25C] @ [ILS25C/25C]; 19. 11.", "RESET: all flags reset: 10."}));
  // The missed approach's hold at its fix: the inbound course (true), its turn and its leg.
  const cFPWaypoint* hold = plan_->WptAt(7);
  EXPECT_EQ(hold->fix.lat, static_cast<double>(50.2175f));
  EXPECT_EQ(hold->fix.lon, static_cast<double>(8.446667f));
  EXPECT_NEAR(hold->course, 160.0 + GetMagVar(hold->fix.lat, hold->fix.lon), 1e-9);
  EXPECT_EQ(hold->turnDir, 1);
  EXPECT_DOUBLE_EQ(hold->dmeDist, 1.0);
}

TEST_F(Procedures, TheMissedApproachBeginsAtTheThresholdOfTheApproachRunway) {
  // The final fix of runway 02 lies 0.03 degree from the threshold and is the approach's third leg; the
  // destination waypoint stands at the threshold, at the airport's reference point, or the runway is another.
  struct Case {
    const char* runway;
    bool atReferencePoint;
  } cases[] = {{"02", false}, {"02", true}, {"27", true}};
  for (const Case& c : cases) {
    Route("EDDN", "28", "ZZZZ", c.runway);
    if (c.atReferencePoint) plan_->DestinationWpt()->fix = {50.0, 10.0};
    ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("ZZZZ", "R02", "02"), kRoleApproach, "RNV02"));
    EXPECT_EQ(PlanText(*plan_, true),
              "EDDN/IF:3 [DISC] A1/IF:19 A2/CF:19 FAF/CF:19 ZZZZ/TF:4 1500/CA:10 P8/DF:10 [END] [NOALTN]")
        << c.runway << (c.atReferencePoint ? " at the reference point" : "");
  }
}

TEST_F(Procedures, TheSampleProceduresShowWhatTheyAreMeantTo) {
  // The 07C runway part of ANEK1L is completed by its common route.
  Route("EDDF", "07C", "EDDN", "28");
  ASSERT_TRUE(plan_->InsertSid(plan_, ProcIndex("EDDF", "ANEK1L", "07C"), -1));
  EXPECT_EQ(PlanText(*plan_),
            "EDDF/IF RW07C/FA FFM235/CR DF612/DF KOMIB/TF ANEKI/TF [DISC] EDDN/TF [END] [NOALTN]");
  // The ILS 25L flies to the 25L threshold, where its missed approach begins.
  Route("EDDN", "28", "EDDF", "25L");
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDF", "I25L", "25L"), kRoleApproach, "ILS25L"));
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDN/IF:3 [DISC] CF25L/IF:19 EDDF/TF:4 1500/CA:10 MANUAL/VM:10 [DISC] [END] [NOALTN]");
}

TEST_F(Procedures, LegsThatDoNotEndAtTheirFixKeepItAsTheirReference) {
  struct Case {
    const char* runway;
    const char* sid;
    const char* ident;
    int legType;
    bool endsAtFix;
    bool keepsReference;
  } cases[] = {
      {"18", "OBOK1S", "FFM/08", kLegCD, false, false}, {"18", "OBOK1S", "RID", kLegFC, false, true},
      {"18", "OBOK1S", "RID", kLegFD, false, true},     {"25R", "TOBA1T", "TAU/06", kLegVD, false, false},
      {"25R", "TOBA1T", "MANUAL", kLegFM, false, true}, {"07C", "ANEK1L", "RW07C", kLegFA, false, true},
      {"25C", "ANEK1L", "DF612", kLegCF, true, false},  {"25C", "ANEK1L", "KOMIB", kLegTF, true, false},
  };
  for (const Case& c : cases) {
    Route("EDDF", c.runway, "EDDN", "28");
    ASSERT_TRUE(plan_->InsertSid(plan_, ProcIndex("EDDF", c.sid, c.runway), -1)) << c.sid;
    const cFPWaypoint* w = nullptr;
    for (const cFPWaypoint* x : plan_->wpts)
      if (x->legType == c.legType && std::strcmp(x->ident, c.ident) == 0) w = x;
    ASSERT_NE(w, nullptr) << c.sid << " " << c.ident;
    EXPECT_EQ(cLatLon::IsSet(&w->fix), c.endsAtFix) << c.ident << " " << LegTypeText(c.legType);
    EXPECT_EQ(cLatLon::IsSet(&w->refFix), c.keepsReference) << c.ident << " " << LegTypeText(c.legType);
  }
}

TEST_F(Procedures, StarWithItsRunwayTransitionThenApproachAndVia) {
  Route("EDDN", "28", "EDDF", "25C", {{"MANUK", {49.29, 10.45}}, {"KERAX", {50.2, 9.2}}});
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDF", "I25C", "25C"), kRoleApproach, "ILS25C"));
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDF", "SPES2A", "ALL"), kRoleStar, ""));
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDN/IF:3 MANUK/TF:1 KERAX/TF:1 [DISC] SPESA/IF:2 KERAX/TF:2 DF621/AF:2 CF25C/IF:19 "
            "FF25C/CF:19 EDDF/TF:4 1500/CA:10 TAU/DF:10 TAU/HM:10 [END] [NOALTN]");
  EXPECT_STREQ(plan_->destination->star, "SPES2A");
  const cFPWaypoint* arc = plan_->WptAt(6);
  EXPECT_DOUBLE_EQ(arc->radius, 5.0);
  EXPECT_EQ(arc->arcSense, 0);  // a left turn
  EXPECT_DOUBLE_EQ(arc->angle1, 340.0);

  // The via from KERAX joins the STAR there; the legs behind it go, and the approach's first fix ends it.
  ASSERT_TRUE(plan_->InsertApproachVia(false, plan_, ProcIndex("EDDF", "I25C", "KERAX")));
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDN/IF:3 MANUK/TF:1 KERAX/TF:1 [DISC] SPESA/IF:2 KERAX/TF:2 CF25C/IF:19 FF25C/CF:19 EDDF/TF:4 "
            "1500/CA:10 TAU/DF:10 TAU/HM:10 [END] [NOALTN]");
  EXPECT_STREQ(plan_->destination->appVia, "KERAX");
  EXPECT_EQ(folders_.Log("FP change: APPR"), Lines{"FP change: APPR added: [KERAX] #9 at [KERAX]."});

  ASSERT_TRUE(plan_->InsertApproachVia(true, plan_, -1));
  EXPECT_STREQ(plan_->destination->appVia, "NO VIA");
  EXPECT_FALSE(plan_->InsertApproachVia(false, plan_, -1));

  ASSERT_TRUE(plan_->ClearArrival(plan_));
  EXPECT_EQ(PlanText(*plan_), "EDDN/IF MANUK/TF KERAX/TF [DISC] EDDF/TF [END] [NOALTN]");
  EXPECT_STREQ(plan_->destination->star, "");
  EXPECT_STREQ(plan_->destination->approach, "");
  EXPECT_STREQ(plan_->destination->appVia, "");
}

// The STAR's runway transition ends where the approach starts: the fix is in the plan once, whichever of
// the two is selected first.
TEST_F(Procedures, StarAndApproachMeetAtOneFix) {
  for (bool approachFirst : {true, false}) {
    SCOPED_TRACE(approachFirst ? "approach first" : "STAR first");
    Route("EDDN", "28", "EDDF", "25C", {{"MANUK", {49.29, 10.45}}});
    for (int k = 0; k < 2; ++k) {
      if ((k == 0) == approachFirst)
        ASSERT_TRUE(
            plan_->InsertArrivalProc(plan_, ProcIndex("EDDF", "I25C", "25C"), kRoleApproach, "ILS25C"));
      else
        ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDF", "SPES2A", "ALL"), kRoleStar, ""));
    }
    EXPECT_EQ(PlanText(*plan_, true),
              "EDDN/IF:3 MANUK/TF:1 [DISC] SPESA/IF:2 KERAX/TF:2 DF621/AF:2 CF25C/IF:19 FF25C/CF:19 EDDF/TF:4 "
              "1500/CA:10 TAU/DF:10 TAU/HM:10 [END] [NOALTN]");
  }
}

// The STAR's fixes both merge elsewhere (its first with the route, its last with the approach), so its
// transition ends the arrival part: a via from that transition's last fix starts there, not after a
// discontinuity with the fix a second time.
TEST_F(Procedures, AViaJoinsTheStarTransitionWhenTheStarKeepsNoLegOfItsOwn) {
  Route("EDDF", "18", "EDDN", "28", {{"SPESA", {49.8625, 9.548611}}, {"ETARU", {49.64, 9.95}}});
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDN", "I28", "28"), kRoleApproach, "ILS28"));
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDN", "ETAR1N", "ALL"), kRoleStar, ""));
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDN", "ETAR1N", "SPESA"), kRoleStarTrans, "SPESA"));
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDF/IF:3 SPESA/TF:1 ETARU/TF:9 DN410/IF:19 CF28/CF:19 EDDN/TF:4 2500/CA:10 NUB/DF:10 NUB/HM:10 "
            "[END] [NOALTN]");
  ASSERT_TRUE(plan_->InsertApproachVia(false, plan_, ProcIndex("EDDN", "I28", "ETARU")));
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDF/IF:3 SPESA/TF:1 ETARU/TF:9 DN410/IF:19 CF28/CF:19 EDDN/TF:4 2500/CA:10 NUB/DF:10 NUB/HM:10 "
            "[END] [NOALTN]");
  EXPECT_EQ(folders_.Log("FP change: APPR"), Lines{"FP change: APPR added: [ETARU] #5 at [ETARU]."});
}

TEST_F(Procedures, AStarStartingOnTheRouteReplacesWhatLiesBetween) {
  Route("EDDN", "28", "EDDF", "25C", {{"SPESA", {49.8625, 9.548611}}, {"XYZ", {50.0, 9.0}}});
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, ProcIndex("EDDF", "SPES2A", "ALL"), kRoleStar, ""));
  EXPECT_EQ(PlanText(*plan_), "EDDN/IF SPESA/TF KERAX/TF DF621/AF CF25C/TF EDDF/TF [END] [NOALTN]");
  EXPECT_EQ(folders_.Log("FP change: WPT ersd"), Lines{"FP change: WPT ersd: 1, [XYZ], at pos:2."});
}

TEST_F(Procedures, StarTransitionJoinsTheRouteAndTheStar) {
  Route("EDDN", "28", "ZZZZ", "27", {{"P5", {50.5, 10.5}}, {"Q", {50.4, 10.6}}});
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, 3, kRoleStar, ""));  // S1 ALL
  EXPECT_EQ(PlanText(*plan_, true),
            "EDDN/IF:3 P5/TF:1 Q/TF:1 [DISC] P7/IF:2 P8/TF:2 ZZZZ/TF:4 [END] [NOALTN]");
  ASSERT_TRUE(plan_->InsertArrivalProc(plan_, 2, kRoleStarTrans, "P5"));  // S1 P5
  EXPECT_EQ(PlanText(*plan_, true), "EDDN/IF:3 P5/TF:1 P6/TF:9 P7/IF:2 P8/TF:2 ZZZZ/TF:4 [END] [NOALTN]");
  EXPECT_STREQ(plan_->destination->starTrans, "P5");
}

TEST_F(Procedures, AStarTransitionWithoutAnArrivalToJoinIsRefused) {
  Route("EDDN", "28", "ZZZZ", "27", {{"P5", {50.5, 10.5}}, {"Q", {50.4, 10.6}}});
  const std::string before = PlanText(*plan_, true);
  EXPECT_FALSE(plan_->InsertArrivalProc(plan_, 2, kRoleStarTrans, "P5"));
  EXPECT_EQ(PlanText(*plan_, true), before);
  EXPECT_STREQ(plan_->destination->starTrans, "");
}

TEST_F(Procedures, NavigationDataFailuresAreLoggedAndRefused) {
  Route("EDDN", "28", "EDDF", "25C");
  const std::string before = PlanText(*plan_);
  EXPECT_FALSE(plan_->InsertSid(plan_, 99, -1));
  EXPECT_FALSE(plan_->InsertArrivalProc(plan_, 99, kRoleStar, ""));
  EXPECT_FALSE(plan_->InsertApproachVia(false, plan_, 99));
  EXPECT_EQ(PlanText(*plan_), before);
  EXPECT_EQ(folders_.Log("next_proc"), (Lines{"next_proc error 2.", "next_proc error 5."}));
  cFlightPlan orphan(nullptr, true);
  orphan.AddDefaultPoints();
  EXPECT_FALSE(orphan.InsertSid(&orphan, 0, -1));  // no database without a hub
}

}  // namespace
