// The flight-phase manager's transitions, one row per case, and the side effects that matter: the mirror
// L:var, the engine-off delay in elapsed time, the go-around route.
#include <cstring>
#include <functional>

#include "pred_fixture.h"

namespace pred_test {
namespace {

// Rig for one call of the phase manager, kept apart from gtest's Test so that the table can build
// a fresh one for each row. It starts airborne with both engines running at 20000 ft, 280 kt CAS
// and 400 kt over the ground, cruise level 35000 ft, so a row sets only what differs.
class PhaseRig : public PredRig {
 public:
  PhaseRig() {
    MakePlan(6, 300);
    EnterPerf();
    store().SetToken(60, 0.0);  // airborne
    ctx_->enginesRunning = 2;
    ctx_->state.pressureAlt = 20000;
    ctx_->state.cas = 280;
    SetGroundSpeed(400);
    perf()->greenDot.value = 210;
  }
  // Forces the starting phase and runs exactly one update, so no case has to fly through the
  // phases before it. Only the context's copy is set here; the plan's copy is left to the update.
  int Phase(int from) {
    ctx_->flightPhase = from;
    ctx_->UpdateFlightPhase();
    return ctx_->flightPhase;
  }
};

class FlightPhase : public ::testing::Test, public PhaseRig {};

TEST(FlightPhaseTable, Transitions) {
  struct Row {
    const char* name;
    int from;
    std::function<void(PhaseRig*)> setup;
    int to;
  };
  // Sets the ground speed as well, because the rig's 400 kt would otherwise satisfy the takeoff
  // speed rule at once.
  auto onGround = [](PhaseRig* f, double gs) {
    f->store().SetToken(60, 1.0);
    f->SetGroundSpeed(gs);
  };
  const Row rows[] = {
      {"takeoff at 90 kt waits", 0, [&](PhaseRig* f) { onGround(f, 90.0); }, 0},
      {"takeoff above 90 kt", 0, [&](PhaseRig* f) { onGround(f, 90.1); }, 1},
      {"takeoff mode with both engines", 0,
       [&](PhaseRig* f) {
         // 20 kt is far below the 90 kt rule, so only the mode and the two engine values can start
         // the takeoff.
         onGround(f, 20.0);
         f->hub_->vertActive = 1;
         f->store().SetToken(626, 90);
         f->store().SetToken(645, 90);
       },
       1},
      {"takeoff mode with one engine short", 0,
       [&](PhaseRig* f) {
         onGround(f, 20.0);
         f->hub_->vertActive = 1;
         f->store().SetToken(626, 90);
         f->store().SetToken(645, 80);
       },
       0},
      {"again after landing", 7, [&](PhaseRig* f) { onGround(f, 120.0); }, 1},
      {"climb mode airborne", 1, [](PhaseRig* f) { f->hub_->vertActive = 4; }, 2},
      {"climb mode on ground", 1,
       [&](PhaseRig* f) {
         f->hub_->vertActive = 4;
         onGround(f, 150.0);
       },
       1},
      {"acceleration altitude", 1, [](PhaseRig* f) { f->ctx_->state.pressureAlt = 1600; }, 2},
      {"green dot on one engine", 1,
       [](PhaseRig* f) {
         f->ctx_->enginesRunning = 1;
         // 1000 ft is below the 1500 ft acceleration altitude, which leaves 211 kt against a green
         // dot of 210 as the reason to climb.
         f->ctx_->state.pressureAlt = 1000;
         f->ctx_->state.cas = 211;
       },
       2},
      {"cruise within 400 ft", 2, [](PhaseRig* f) { f->ctx_->state.pressureAlt = 34601; }, 3},
      {"not at 400 ft", 2, [](PhaseRig* f) { f->ctx_->state.pressureAlt = 34600; }, 2},
      {"takeoff to climb stays in climb", 1, [](PhaseRig* f) { f->ctx_->state.pressureAlt = 34601; }, 2},
      {"early descent", 3, [](PhaseRig* f) { f->store().SetLVar("MCDU_Early_DES", 1.0); }, 4},
      {"higher cruise level in descent", 4,
       [](PhaseRig* f) {
         f->perf()->crzLevelChanged = 1;
         f->perf()->crzAlt.value = 37000;
       },
       2},
      {"lower cruise level in descent", 4,
       [](PhaseRig* f) {
         f->perf()->crzLevelChanged = 1;
         f->perf()->crzAlt.value = 15000;
       },
       4},
      {"approach at DECEL below 7200 ft", 4,
       [](PhaseRig* f) {
         // 310 NM exceeds the plan's 300 NM, so the DECEL point already counts as reached.
         f->ctx_->decelDist = 310;
         f->ctx_->state.pressureAlt = 7000;
         f->store().SetLVar("FMA_Latmode_act", 1.0);
       },
       5},
      {"approach waits in lateral mode 3.2", 4,
       [](PhaseRig* f) {
         f->ctx_->decelDist = 310;
         f->ctx_->state.pressureAlt = 7000;
         f->store().SetLVar("FMA_Latmode_act", 3.2);
       },
       4},
      {"manual approach in lateral mode 3.2", 3,
       [](PhaseRig* f) {
         // The aircraft is still at 20000 ft in cruise: a manual activation waits neither for 7200
         // ft nor for the lateral mode.
         f->perf()->apprActivated = 2;
         f->store().SetLVar("FMA_Latmode_act", 3.2);
       },
       5},
      {"go-around", 5, [](PhaseRig* f) { f->hub_->vertActive = 18; }, 6},
      {"landed below 85 kt", 5, [&](PhaseRig* f) { onGround(f, 84.0); }, 7},
      {"stopped in climb", 2, [&](PhaseRig* f) { onGround(f, 4.0); }, 0},
      {"done waits for the engines", 7, [&](PhaseRig* f) { onGround(f, 0.0); }, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PhaseRig f;
    row.setup(&f);
    EXPECT_EQ(f.Phase(row.from), row.to);
    EXPECT_EQ(f.perf()->flightPhase, row.to);
    // The L:var is checked only after a transition; the plan's copy must match in every row.
    if (row.to != row.from) {
      EXPECT_EQ(f.store().GetLVar("MCDU_FLT_PHS"), row.to);
    }
  }
}

TEST_F(FlightPhase, EngineOffDelayCountsElapsedTime) {
  store().SetToken(60, 1.0);
  SetGroundSpeed(0.0);
  ctx_->enginesRunning = 0;
  // Each update counts as one second: after 14 of them the phase is still 7, and the 15th brings
  // 0.
  ctx_->memory.frameDt = 1.0;
  // The prediction timer (which restarts at every prediction) does not speed the delay up.
  ctx_->predTimer = 19.0;
  for (int s = 1; s < 15; ++s) EXPECT_EQ(Phase(7), 7) << s;
  EXPECT_EQ(Phase(7), 0);
  EXPECT_EQ(ctx_->engineOffTime, 15.0);
  // A running engine clears the count, so a later shutdown has to last the full 15 s again.
  ctx_->enginesRunning = 1;
  Phase(0);
  EXPECT_EQ(ctx_->engineOffTime, 0.0);
}

TEST_F(FlightPhase, DecelDistanceAndLogs) {
  // A negative distance is replaced by 13 NM, while zero is a valid distance and stays.
  ctx_->decelDist = -1.0;
  Phase(3);
  EXPECT_EQ(ctx_->decelDist, 13.0);
  ctx_->decelDist = 0.0;
  Phase(3);
  EXPECT_EQ(ctx_->decelDist, 0.0);
  folders_.Log();
  // 300 ft below the cruise level, inside the 400 ft band, so this update changes climb to cruise.
  ctx_->state.pressureAlt = 34700;
  Phase(2);
  EXPECT_EQ(folders_.Log("Flight phase changed: 3.").size(), 1u);
  // The phase change moves the timer to just short of its 20 s limit, so the next prediction
  // follows almost at once.
  EXPECT_NEAR(ctx_->predTimer, 19.945, 1e-9);
}

TEST_F(FlightPhase, GoAroundMakesTheMissedApproachTheRoute) {
  cFlightPlan* p = plan();
  // W1..W6, DEST, then two missed-approach legs before the end marker.
  const int dest = p->IndexOfDestination();
  p->AddLegWpt("MA1", cLatLon{45.0, 5.0}, dest + 1, kLegTF, kRoleMissedApproach, 0, 90.0);
  p->AddLegWpt("MA2", cLatLon{45.0, 5.1}, dest + 2, kLegTF, kRoleMissedApproach, 0, 90.0);
  hub_->vertActive = 18;
  EXPECT_EQ(Phase(5), 6);
  int destinations = 0, missed = 0;
  for (const cFPWaypoint* w : p->wpts) {
    destinations += w->role == kRoleDestination;
    missed += w->role == kRoleMissedApproach;
  }
  // Exactly one destination means the old DEST has lost its role, not merely that a new one was
  // added.
  EXPECT_EQ(destinations, 1);
  EXPECT_EQ(missed, 0);
  // The route runs through the former missed approach to the destination added again behind it.
  const int ma2 = p->IndexOfIdent("MA2", 0);
  ASSERT_GE(ma2, 0);
  EXPECT_GT(p->IndexOfDestination(), ma2);
  EXPECT_EQ(p->WptAt(ma2)->role, kRoleEnRoute);
}

}  // namespace
}  // namespace pred_test
