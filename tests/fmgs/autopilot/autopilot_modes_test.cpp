// AP/FD engagement traces, the mode logic's transitions, the safe FCU conversions, the constraint L:vars,
// the position along the path and the pseudo waypoints.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/path/pseudo_position.h"
#include "fmgs/plan/perf_init_data.h"
#include "../path/guidance_fixture.h"

using namespace guidance;

namespace guidance_test {
namespace {


class ModesFixture : public PathFixture {
 protected:
  ModesFixture() {
    root_.adiru = &adiru_;
    hub_->adiruInUse = &adiru_;
    hub_->side1Operative = 1;
    hub_->side2Operative = 1;
    hub_->airborne5s = 1;
    hub_->frameDt = 0.05;
    store().SetLVar("DC_ESS_Avail", 1.0);
    store().SetToken(406, 1.0);
    store().SetToken(445, 1.0);
  }
  ~ModesFixture() override { root_.adiru = nullptr; }

  // The buttons as the cycle reads them, then the per-pass clearing of the cycle.
  void Buttons() {
    ReadAPButtons(*hub_);
    cApFlags& f = hub_->apFlags;
    f.fdChanged = f.locChanged = f.loc2Changed = 0;
    f.ap1Request = f.ap2Request = 0;
    f.toggleRequest = 0;
  }
  std::string ApTrace(int passes) {
    std::string s;
    for (int i = 0; i < passes; ++i) {
      Buttons();
      s += std::to_string(hub_->apState.ap1Engaged) + std::to_string(hub_->apState.ap2Engaged) + " ";
    }
    return s;
  }
  void Modes(int passes = 1) {
    for (int i = 0; i < passes; ++i) {
      UpdateModes(*hub_);
      hub_->apFlags.locChanged = hub_->apFlags.loc2Changed = 0;
    }
  }
  void FbwModes(double offset24) {
    cFbwRecord r;
    std::memcpy(r.bytes + 24, &offset24, 8);
    const double alt = 1000.0;
    std::memcpy(r.bytes + 80, &alt, 8);
    adiru_.AttachFbwRecord();
    adiru_.TakeFbwRecord(r);
  }

  cADIRU_Device adiru_{1};
};

// One frame of NaN or inf from the simulator: the filtered state keeps its last values and follows the next
// finite ones (it stayed NaN until the gauge was reinstalled), and the mode logic converts no NaN altitude.
TEST_F(ModesFixture, AFrameThatIsNotFiniteLeavesNoFilterNaN) {
  cAircraftState& a = hub_->aircraft;
  auto frame = [&](double v, double heading) {
    adiru_.pressureAltitude = adiru_.fbwAltitude = v;
    adiru_.cas = adiru_.tas = adiru_.mach = adiru_.bank = adiru_.verticalSpeed = v;
    adiru_.fbwHeading = heading;
    FilterAircraftState(*hub_);
  };
  for (int i = 0; i < 100; ++i) frame(5000.0, 90.0);
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {std::nan(""), inf, -inf}) {
    frame(bad, bad);
    for (double v : {a.pressureAlt, a.fbwAltitude, a.cas, a.mach, a.tas, a.bank, a.verticalSpeed, a.heading,
                     a.track, a.altRate, a.rollRate, a.casRate, a.headingRate, a.altRateRate})
      EXPECT_TRUE(std::isfinite(v)) << bad;
    EXPECT_NEAR(a.pressureAlt, 5000.0, 1.0);
  }
  for (int i = 0; i < 100; ++i) frame(6000.0, 100.0);
  EXPECT_NEAR(a.pressureAlt, 6000.0, 1.0);
  EXPECT_NEAR(a.cas, 6000.0, 1.0);
  EXPECT_EQ(a.heading, 100.0);

  hub_->apState.fd1On = 1;
  a.pressureAlt = std::nan("");
  Modes();  // the float-to-int conversion of the altitude: undefined behaviour for NaN, caught by UBSan
}

TEST_F(ModesFixture, AutopilotEngagementTraces) {
  hub_->vertActive = 2;
  // AP 1 pressed: engaged; AP 2 pressed with the panel holding both lamps: AP 2 engages, AP 1 drops on the
  // next pass, and nothing alternates afterwards.
  store().SetLVar("TS_AP_AP1", 1.0);
  EXPECT_EQ(ApTrace(2), "10 10 ");
  store().SetLVar("TS_AP_AP2", 1.0);
  EXPECT_EQ(ApTrace(6), "11 01 01 01 01 01 ");
  // AP 1 pressed again (the panel toggles its lamp off): AP 1 back, AP 2 drops.
  store().SetLVar("TS_AP_AP1", 0.0);
  EXPECT_EQ(ApTrace(4), "10 10 10 10 ");  // AP 2 drops at once: both engaged outside an approach
  // In go-around (an approach mode) both stay engaged.
  hub_->vertActive = 18;
  store().SetLVar("TS_AP_AP2", 0.0);
  EXPECT_EQ(ApTrace(4), "11 11 11 11 ");
  // Pressing an engaged autopilot's button disengages it.
  store().SetLVar("TS_AP_AP2", 1.0);
  EXPECT_EQ(ApTrace(2), "10 10 ");
  EXPECT_EQ(hub_->apEngaged.load(), 1);
  // On the ground with an engine running nothing engages; with none running for 5 s it does.
  store().SetLVar("TS_AP_AP1", 1.0);
  EXPECT_EQ(ApTrace(1), "00 ");
  hub_->airborne5s = 0;
  hub_->onGround5s = 1;
  hub_->noEngineRunning = 0;
  store().SetLVar("TS_AP_AP1", 0.0);
  EXPECT_EQ(ApTrace(2), "00 00 ");
  hub_->noEngineRunning = 1;
  store().SetLVar("TS_AP_AP1", 1.0);
  EXPECT_EQ(ApTrace(1), "10 ");
  // The fly-by-wire program's inhibit drops it.
  hub_->fbwAttached = 1;
  EXPECT_EQ(ApTrace(1), "00 ");
}

TEST_F(ModesFixture, FlightDirectorFollowsItsButton) {
  store().SetLVar("TS_MPL_FD", 1.0);
  Buttons();
  EXPECT_EQ(hub_->apState.fd1On, 1);
  EXPECT_EQ(hub_->apState.fd1JustOn, 1);
  Buttons();
  EXPECT_EQ(hub_->apState.fd1On, 1);
  store().SetLVar("TS_MPL_FD", 0.0);
  Buttons();
  EXPECT_EQ(hub_->apState.fd1On, 0);
}

TEST_F(ModesFixture, ModeLogicTransitions) {
  // No AP and no FD: every mode is dropped on every pass.
  hub_->latActive = 3;
  hub_->vertActive = 4;
  hub_->vertArmed = 8;
  Modes();
  EXPECT_EQ(hub_->latActive, 0);
  EXPECT_EQ(hub_->vertActive, 0);
  EXPECT_EQ(hub_->vertArmed, 0);

  // FD on in flight: heading mode and the default vertical speed mode, altitude capture armed.
  hub_->apState.fd1On = 1;
  hub_->ap.selAltitude = 10000;
  hub_->aircraft.pressureAlt = 5000.0;
  hub_->ap.vsTarget = -500;
  Modes();
  EXPECT_EQ(hub_->latActive, 1);
  EXPECT_EQ(hub_->vertActive, 2);
  Modes();
  EXPECT_EQ(hub_->vertArmed, 8);

  // Heading knob pushed with a complete plan: NAV armed; engaged by the guidance within 10 NM above 30 ft.
  hub_->planComplete = 1;
  store().SetLVar("TS_AP_HDGmode_set", 1.0);
  Modes();
  EXPECT_EQ(hub_->latArmedMode, 3);
  store().SetLVar("TS_AP_HDGmode_set", 0.0);
  hub_->heightAgl = 100.0;
  hub_->apState.lnav.crossTrack = 2.0;
  UpdateLateralGuidance(*hub_, nullptr);
  EXPECT_EQ(hub_->latActive, 3);
  // Pulled: back to heading.
  store().SetLVar("TS_AP_HDGmode_set", -1.0);
  Modes();
  EXPECT_EQ(hub_->latActive, 1);
  store().SetLVar("TS_AP_HDGmode_set", 0.0);

  // LOC pressed above 400 ft with the ILS received: armed 6.
  hub_->apState.ils.ilsLost = 0;
  hub_->heightAgl = 2000.0;
  hub_->apFlags.locChanged = 1;
  Modes();
  EXPECT_EQ(hub_->latArmedMode, 6);

  // Altitude knob pulled below the selection: open climb, and the altitude is remembered.
  store().SetLVar("TS_AP_ALTmode", -1.0);
  Modes();
  EXPECT_EQ(hub_->vertActive, 5);
  EXPECT_DOUBLE_EQ(hub_->apState.altAtOpenClimb, 5000.0);
  store().SetLVar("TS_AP_ALTmode", 0.0);

  // EXP within 50 ft of the selection waits; beyond it, expedite climb with managed speed.
  hub_->ap.selAltitude = 5030;
  hub_->apFlags.expChanged = 1;
  Modes();
  EXPECT_EQ(hub_->apFlags.expChanged, 1);
  EXPECT_NE(hub_->vertActive, 9);
  hub_->ap.selAltitude = 9000;
  Modes();
  EXPECT_EQ(hub_->vertActive, 9);
  EXPECT_EQ(hub_->apFlags.expChanged, 0);
  EXPECT_EQ(hub_->ap.speedManaged, 1);
}

TEST_F(ModesFixture, TakeoffAndGoAroundByTheLevers) {
  hub_->apState.fd1On = 1;
  hub_->airborne5s = 0;
  hub_->onGround5s = 1;
  hub_->onGroundTimer = 40.0;
  plan()->perf->v2 = cValueSlot{1, 0, 140};
  FbwModes(1.0);
  store().SetLVar("Throttle_ani_fix_L", 50.0);
  store().SetLVar("Throttle_ani_fix_R", 50.0);
  Modes();
  EXPECT_NE(hub_->vertActive, 1);
  store().SetLVar("Throttle_ani_fix_L", 80.0);
  store().SetLVar("Throttle_ani_fix_R", 80.0);
  Modes();
  EXPECT_EQ(hub_->vertActive, 1);
  EXPECT_DOUBLE_EQ(hub_->apState.speedRef, 140.0);
  Modes(3);
  EXPECT_EQ(hub_->vertActive, 1);  // latched

  // Airborne in approach: TOGA engages go-around and managed speed.
  hub_->vertActive = 2;
  hub_->onGround5s = 0;
  hub_->airborne5s = 1;
  hub_->onGroundTimer = 0.0;
  phase_ = 5;
  hub_->aircraft.cas = 150.0;
  store().SetLVar("Throttle_ani_fix_L", 100.0);
  store().SetLVar("Throttle_ani_fix_R", 100.0);
  Modes();
  EXPECT_EQ(hub_->vertActive, 18);
  EXPECT_DOUBLE_EQ(hub_->apState.speedRef, 150.0);
  EXPECT_EQ(hub_->ap.speedManaged, 1);
  // Without the fly-by-wire program no go-around can engage.
}

TEST_F(ModesFixture, AFlameOutIsNoGoAround) {
  hub_->apState.fd1On = 1;
  hub_->vertActive = 2;
  phase_ = 5;
  FbwModes(1.0);
  store().SetLVar("Throttle_ani_fix_L", 30.0);
  store().SetLVar("Throttle_ani_fix_R", 30.0);
  Modes(2);
  store().SetToken(406, 0.0);  // engine 1 stops; its lever counted as 100 would be a TOGA pulse
  Modes(5);
  EXPECT_EQ(hub_->vertActive, 2);
  EXPECT_EQ(hub_->leverPos1, 0.0);
  // The running engine's lever at TOGA still is a go-around.
  store().SetLVar("Throttle_ani_fix_R", 100.0);
  Modes();
  EXPECT_EQ(hub_->vertActive, 18);
}

// ---- Constraint L:vars ----

TEST_F(ModesFixture, ConstraintLVars) {
  cFlightPlan* p = MakePlan({{"ORIG", kOrigin.lat, kOrigin.lon, kLegIF, kRoleOrigin},
                             {"SID1", 50.2, 8.6, kLegTF, kRoleSid},
                             {"WPT", 50.5, 8.7, kLegTF, kRoleEnRoute},
                             {"DEST", 50.8, 8.8, kLegTF, kRoleDestination}});
  // Nothing is written before the plan has a length.
  store().SetLVar("MCDU_WPT_ALTCSTR", -5.0);
  p->distToDest = 0.0;
  nav_->WriteCstrLVars(false);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR").Get(), -5.0);

  nav_->FPUpdate(p, true);
  nav_->FPUpdate(p, true);
  ASSERT_GT(p->distToDest, 0.0);
  cFPWaypoint* sid = W(1);
  sid->altCstrType = 4;
  sid->altCstr1 = cFlaggedValue{1, 0, 5000.0};
  sid->altCstr2 = cFlaggedValue{1, 0, 7000.0};
  sid->spdCstr = cValueSlot{1, 0, 250};
  phase_ = 1;
  nav_->WriteCstrLVars(false);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR_COND").Get(), 4.0);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR").Get(), 5000.0);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR2").Get(), 7000.0);
  EXPECT_EQ(cNamedVar("MCDU_WPT_SPDCSTR").Get(), 250.0);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR_COND4").Get(), 5000.0);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR_COND42").Get(), 7000.0);
  EXPECT_GT(cNamedVar("MCDU_WPT_ALTCSTR_COND4_Dist").Get(), 0.0);
  EXPECT_EQ(cNamedVar("MCDU_FAF2Dest_Dist").Get(), 10.0);  // no final approach fix
  // In cruise the departure slots are not shown.
  phase_ = 3;
  nav_->WriteCstrLVars(false);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR_COND4").Get(), 0.0);
  // A STAR constraint shows only from the descent phase on.
  sid->altCstrType = 0;
  cFPWaypoint* star = W(2);
  star->role = kRoleStar;
  star->altCstrType = 1;
  star->altCstr1 = cFlaggedValue{1, 0, 4000.0};
  nav_->WriteCstrLVars(false);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR_COND1").Get(), 0.0);
  phase_ = 4;
  nav_->WriteCstrLVars(false);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR_COND1").Get(), 4000.0);
  // A SID CA leg flown over does not count as the next constraint.
  sid->altCstrType = 2;
  sid->legType = kLegCA;
  sid->overfly = 1;
  nav_->WriteCstrLVars(true);
  EXPECT_EQ(cNamedVar("MCDU_WPT_ALTCSTR").Get(), 4000.0);
}

// ---- Position along the path and pseudo waypoints ----

TEST_F(ModesFixture, PositionAlongAStraightLeg) {
  cFPWaypoint from, to;
  from.fix = kOrigin;
  to.fix = Move(kOrigin, 30.0, 10.0);
  from.distToGo = 50.0;
  to.distToGo = 40.0;
  to.course = 30.0;
  to.legDist = 10.0;
  to.legType = from.legType = kLegTF;
  cLatLon out;
  // No pieces: the great circle back from the to-waypoint.
  GetPseudoLatLon(&to, &out, nullptr, &from, 43.0);
  EXPECT_NEAR(Distance(out, Move(to.fix, 210.0, 3.0)), 0.0, 0.01);
  to.segs.Add(MakeStraight(from.fix, to.fix));
  GetPseudoLatLon(&to, &out, nullptr, &from, 43.0);  // 3 NM before the to-waypoint
  EXPECT_NEAR(Distance(out, to.fix), 3.0, 1e-6);
  EXPECT_NEAR(CrossTrack(out, from.fix, 30.0), 0.0, 1e-6);
  GetPseudoLatLon(&to, &out, nullptr, &from, 48.0);  // from the leg's start, 2 NM after it
  EXPECT_NEAR(Distance(out, from.fix), 2.0, 1e-6);
  GetPseudoLatLon(&to, &out, nullptr, &from, 40.2);  // snapped
  EXPECT_EQ(out.lat, to.fix.lat);
  GetPseudoLatLon(&to, &out, nullptr, &from, 49.7);
  EXPECT_EQ(out.lat, from.fix.lat);
  // After a fly-by turn the leg's piece starts 1.5 NM past the previous fix: a point in the first half of the
  // leg is still its distance before the to-waypoint, on the piece (the leg's 10 NM put it 1.5 NM short).
  to.segs.Clear();
  to.segs.Add(MakeStraight(Move(kOrigin, 30.0, 1.5), to.fix));
  GetPseudoLatLon(&to, &out, nullptr, &from, 46.0);
  EXPECT_NEAR(Distance(out, to.fix), 6.0, 1e-3);
  EXPECT_NEAR(CrossTrack(out, from.fix, 30.0), 0.0, 0.01);
  bool changed = false;
  to.legType = kLegCI;
  GetPseudoLatLon(&to, &out, &changed, &from, 45.0);
  EXPECT_TRUE(changed);
  // After a discontinuity (no place of its own) the great circle has nothing to aim at: the to-waypoint's
  // place, not a point near the south pole.
  cFPWaypoint discontinuity;
  discontinuity.role = kRoleDiscontinuity;
  discontinuity.fix = {kUnsetPosition, kUnsetPosition};
  discontinuity.distToGo = 60.0;
  to.segs.Clear();
  to.legType = kLegTF;
  GetPseudoLatLon(&to, &out, nullptr, &discontinuity, 48.0);
  EXPECT_EQ(out.lat, to.fix.lat);
  EXPECT_EQ(out.lon, to.fix.lon);
}

TEST_F(ModesFixture, PositionOnAnArcMatchesItsGeometry) {
  cFPWaypoint from, to;
  from.fix = kOrigin;
  const cPathSegment arc = ArcFrom(kOrigin, 0.0, 2.0, 90.0, 0);  // a quarter left turn
  to.fix = arc.end;
  to.segs.Add(arc);
  to.legType = kLegRF;
  from.distToGo = 40.0 + arc.length;
  to.distToGo = 40.0;
  cLatLon out;
  GetPseudoLatLon(&to, &out, nullptr, &from, 40.0 + arc.length / 2.0);
  EXPECT_NEAR(Distance(out, arc.centre), 2.0, 1e-6);
  EXPECT_NEAR(Distance(out, kOrigin), Distance(out, arc.end), 1e-3);
}

TEST_F(ModesFixture, PseudoWaypoints) {
  cFlightPlan* p = plan();
  const int id = p->lastId;
  EXPECT_EQ(p->NewPseudoWpt(0, 1, false), nullptr);
  EXPECT_EQ(p->NewPseudoWpt(0, 9, false), nullptr);
  EXPECT_EQ(p->lastId, id + 2);
  struct Kind {
    int type;
    const char* ident;
    const char* proc;
  } kinds[] = {{2, "(LIM)", "(SPD)"}, {3, "(T/C)", ""}, {4, "(T/D)", ""},
               {6, "(DECEL)", ""},    {7, "[LVL]", ""}, {8, "[CLB]", ""}};
  for (const Kind& k : kinds) {
    cFPWaypoint* w = p->NewPseudoWpt(-1, k.type, false);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->ident, k.ident);
    EXPECT_STREQ(w->proc, k.proc);
    EXPECT_EQ(w->role, kRolePseudo);
    EXPECT_EQ(w->legType, 0);
    delete w;
  }
  const int count = p->WptCount();
  cFPWaypoint* inserted = p->NewPseudoWpt(-1, 3, true);
  EXPECT_EQ(p->WptAt(count), inserted);
  p->DeleteWpt(count, true);

  // Made at a profile point: refused at the ends; after a discontinuity, at the next fix.
  MakePlan({{"ORIG", kOrigin.lat, kOrigin.lon, kLegIF, kRoleOrigin},
            {"WPA", 50.2, 8.6, kLegTF, kRoleEnRoute},
            {"WPB", 50.5, 8.7, kLegTF, kRoleEnRoute},
            {"DEST", 50.8, 8.8, kLegTF, kRoleDestination}});
  SetAircraft(kOrigin.lat, kOrigin.lon);
  nav_->FPUpdate(plan(), true);
  nav_->FPUpdate(plan(), true);  // distances to go count from the previous build's total
  cProfilePoint pt;
  pt.kind = 3;
  pt.alt = 12000;
  pt.dist = 0.0;
  EXPECT_EQ(MakePseudoWptAt(plan(), pt, 3), nullptr);
  pt.dist = plan()->distToDest;
  EXPECT_EQ(MakePseudoWptAt(plan(), pt, 3), nullptr);
  pt.dist = W(2)->distToGo + 2.0;
  pt.kind = 0;
  EXPECT_EQ(MakePseudoWptAt(plan(), pt, 3), nullptr);
  pt.kind = 3;
  cFPWaypoint* toc = MakePseudoWptAt(plan(), pt, 3);
  ASSERT_NE(toc, nullptr);
  EXPECT_NEAR(Distance(toc->fix, W(2)->fix), 2.0, 0.01);
  EXPECT_EQ(toc->predAlt, 12000.0);
  EXPECT_EQ(toc->timeValid, 1);
  delete toc;
  plan()->NewMarkerWpt(2, kRoleDiscontinuity);
  nav_->FPUpdate(plan(), true);
  nav_->FPUpdate(plan(), true);
  pt.dist = W(3)->distToGo + 2.0;
  ASSERT_LT(pt.dist, plan()->distToDest);
  cFPWaypoint* after = MakePseudoWptAt(plan(), pt, 3);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->fix.lat, W(3)->fix.lat);
  delete after;
}

}  // namespace
}  // namespace guidance_test
