// The hub: its plans after construction, its settings, and the full data reset.
#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "hub_fixture.h"

namespace {

using hub_test::HubFixture;
using plan_test::AddLeg;
using plan_test::PlanText;
using Lines = std::vector<std::string>;

// L:vars that a full reset must bring to 0. The test first sets each to 5, because a variable that
// already read 0 would pass even if the reset never wrote it.
const char* const kZeroedByReset[] = {"MCDU_APP_QNH",
                                      "MCDU_APP_VAPP",
                                      "MCDU_Trans_alt",
                                      "MCDU_APP_MDA",
                                      "MCDU_APP_DH",
                                      "MCDU_APP_LDGCONF",
                                      "TS_AP_MCDU_RWYALT",
                                      "TS_AP_MCDU_RWYHDG",
                                      "TS_AP_MCDU_RWYGSANGLE",
                                      "MCDUAppType",
                                      "MCDU_THR_RED",
                                      "MCDU_THR_ACC",
                                      "MCDU_DepTrans_alt",
                                      "MCDU_Cruisealt",
                                      "MCDU_ZFW",
                                      "MCDU_BLOCK",
                                      "MCDU_V1",
                                      "MCDU_VR",
                                      "MCDU_V2",
                                      "MCDU_FLAPS",
                                      "MCDU_THS",
                                      "FADEC_FLXTEMP",
                                      "FDComBankReq",
                                      "MCDU_CrossTrackError",
                                      "MCDU_TOD_DIST",
                                      "MCDU_WPT_DEST_Dist",
                                      "MCDU_APP_VLS",
                                      "MCDU_FLT_PHS"};
// Flags that the reset leaves at 1 while their value L:vars, such as MCDU_APP_QNH for
// MCDU_APP_QNH_ENT, go to 0. Starting them from 5 proves that the 1 is written by the reset.
const char* const kRaisedByReset[] = {"MCDU_APP_QNH_ENT", "MCDU_Trans_alt_ENT", "MCDU_APP_MDA_ENT",
                                      "MCDU_APP_DH_ENT"};

using Hub = HubFixture;

// A new hub points at the active plan and its alternate, with no revision open. Only plans 0 and 4
// hold points at this stage; the others exist but are empty until something fills them, for
// instance a data reset.
TEST_F(Hub, ConstructionGivesTheActiveAndSecondaryPlansTheirDefaultPoints) {
  EXPECT_EQ(hub_->planInUse, hub_->activePlan());
  EXPECT_EQ(hub_->altnPlanInUse, hub_->altnPlan());
  EXPECT_EQ(hub_->revState, 0);
  EXPECT_EQ(hub_->altnRevState, 3);
  EXPECT_EQ(hub_->tmpyOpen, 0);
  for (int i = 0; i < cFMGC_Data::kPlanCount; ++i) {
    const cFlightPlan* plan = hub_->plans[i];
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->owner, hub_);
    EXPECT_EQ(plan->mainPlan, i <= 2 ? 1 : 0) << i;
    EXPECT_EQ(PlanText(*plan), i == 0 || i == 4 ? "[ORIG] [DISC] [END] [NOALTN]" : "") << i;
  }
  EXPECT_EQ(hub_->longStraightsAlternate, 3);  // no "FMGS.ini"
  EXPECT_EQ(std::string(hub_->documentsFolder), TessaroFolder());
  EXPECT_EQ(hub_->gpsSelected, 1);
  EXPECT_EQ(hub_->positions[0].fmgcLat, 0.0);
  EXPECT_EQ(hub_->powerUpPulseOut[0], 1);
  EXPECT_EQ(hub_->fiveSecTimer, 5.0);
}

TEST_F(Hub, ReadsLongStraightsAlternateFromTheSettings) {
  std::ofstream(folders_.tessaro() / "FMGS.ini") << "[Common]\r\nLongStraights_Alternate=7\r\n";
  // The fixture built its own hub before the file existed, and the setting is read during
  // construction, so a second hub is needed to see the 7.
  cFMGC_Data hub(&root_);
  EXPECT_EQ(hub.longStraightsAlternate, 7);
}

TEST_F(Hub, ResetAllDataClearsEveryPlanAndWritesItsLVars) {
  for (const char* name : kZeroedByReset) store().SetLVar(name, 5.0);
  for (const char* name : kRaisedByReset) store().SetLVar(name, 5.0);
  std::vector<std::string> order;
  // One lambda body serves five hooks. Each copy keeps the address of the hook it was assigned to
  // and compares it with the members to find its own name, so the vector records the real calling
  // order.
  for (auto* hook : {&hub_->hooks.resetLNav, &hub_->hooks.resetPredictions, &hub_->hooks.clearCoRteLists,
                     &hub_->hooks.resetPageStates, &hub_->hooks.redrawCurrentPage})
    *hook = [&order, hook, this](cFMGC_Data&) {
      order.push_back(hook == &hub_->hooks.resetLNav          ? "lnav"
                      : hook == &hub_->hooks.resetPredictions ? "predictions"
                      : hook == &hub_->hooks.clearCoRteLists  ? "coroutes"
                      : hook == &hub_->hooks.resetPageStates  ? "pages"
                                                              : "redraw");
    };
  cFlightPlan* written = nullptr;
  hub_->hooks.writeFplData = [&](cFMGC_Data&, cFlightPlan* plan) { written = plan; };
  // Every plan gets a leg and a set zero-fuel weight, so that both the points and the performance
  // record have something to lose.
  for (cFlightPlan* plan : hub_->plans) {
    AddLeg(plan, "X");
    plan->perf->zfw = cValueSlot{1, 0, 60000};
  }
  // Reading the log also consumes it: each call returns only the lines added since the previous
  // one. This call drops what construction and setup wrote, so the later comparison sees the
  // reset's line alone.
  folders_.Log();

  ASSERT_TRUE(hub_->ResetAllData(false));
  // The plans that were empty after construction now carry the four default points too, so a reset
  // does not simply restore the constructed state.
  for (int i = 0; i < cFMGC_Data::kPlanCount; ++i)
    EXPECT_EQ(PlanText(*hub_->plans[i]), "[ORIG] [DISC] [END] [NOALTN]") << i;
  EXPECT_FALSE(hub_->activePlan()->perf->zfw.set);  // the plan in use's record: ResetAll
  EXPECT_TRUE(hub_->secPlan()->perf->zfw.set);      // the others only Reset
  for (const char* name : kZeroedByReset) EXPECT_EQ(store().GetLVar(name), 0.0) << name;
  for (const char* name : kRaisedByReset) EXPECT_EQ(store().GetLVar(name), 1.0) << name;
  EXPECT_EQ(order, (std::vector<std::string>{"lnav", "predictions", "coroutes", "pages", "redraw"}));
  EXPECT_EQ(written, hub_->activePlan());
  EXPECT_EQ(calls_["resetGuidanceState"], 1);
  EXPECT_EQ(calls_["resetFlightState"], 1);
  // This latch is what makes the next unforced call return false; setting it back to 0 further
  // down arms the reset again.
  EXPECT_EQ(hub_->autoResetDone, 1);
  EXPECT_EQ(folders_.Log(), Lines{"Resetting all data (flightmode 10 has been reached)."});

  // Once until re-armed; a forced reset always runs.
  store().SetLVar("MCDU_V1", 140.0);
  EXPECT_FALSE(hub_->ResetAllData(false));
  // A refused reset must leave the L:vars alone, so the 140 written just before survives. The
  // forced call then clears it.
  EXPECT_EQ(store().GetLVar("MCDU_V1"), 140.0);
  EXPECT_TRUE(folders_.Log().empty());
  EXPECT_TRUE(hub_->ResetAllData(true));
  EXPECT_EQ(store().GetLVar("MCDU_V1"), 0.0);
  EXPECT_EQ(folders_.Log(), Lines{"Resetting all data."});
  hub_->autoResetDone = 0;
  EXPECT_TRUE(hub_->ResetAllData(false));
}

// The probe runs inside writeFplData, a hook called in the middle of the reset, and tries the lock
// from a second thread. A try from the resetting thread would prove nothing if the lock lets its
// owner enter again.
TEST_F(Hub, ResetAllDataHoldsTheFlightPlanLock) {
  // Starts as true so that the test also fails if the hook is never called.
  std::atomic<bool> otherGotLock{true};
  hub_->hooks.writeFplData = [&](cFMGC_Data& hub, cFlightPlan*) {
    std::thread other([&] {
      otherGotLock = hub.fpLock.TryEnter();
      if (otherGotLock) hub.fpLock.Leave();
    });
    // Joining here cannot hang, because TryEnter returns at once. A blocking Enter would wait for
    // the reset, which is itself waiting for this thread.
    other.join();
  };
  hub_->ResetAllData(true);
  EXPECT_FALSE(otherGotLock);
}

// Page work comes before the flight-plan lock: the page resets and the redraw run once the lock is released,
// so a page thread that holds the page lock and waits for the flight-plan lock never deadlocks with a reset.
TEST_F(Hub, ResetAllDataResetsAndRedrawsPagesWithoutTheLock) {
  // A plain int is enough: each probe thread is joined before the hook returns, so no two threads
  // touch the counter at once.
  int heldDuringPageWork = 0;
  auto probe = [&](cFMGC_Data& hub) {
    std::thread page([&] {
      if (hub.fpLock.TryEnter())
        hub.fpLock.Leave();
      else
        ++heldDuringPageWork;
    });
    page.join();
  };
  hub_->hooks.resetPageStates = probe;
  hub_->hooks.redrawCurrentPage = probe;
  ASSERT_TRUE(hub_->ResetAllData(true));
  EXPECT_EQ(heldDuringPageWork, 0);
}

// A reset asked for on another thread (a key) is served by the next update pass, on the update thread.
TEST_F(Hub, RequestedResetIsServedByTheUpdatePass) {
  AddLeg(hub_->activePlan(), "ACTIVE");
  // A default-constructed id stands for no thread, so comparing with it tells whether the reset
  // has run yet.
  std::thread::id resetOn;
  hub_->hooks.resetLNav = [&](cFMGC_Data&) { resetOn = std::this_thread::get_id(); };
  std::thread key([&] { hub_->RequestReset(); });
  key.join();
  EXPECT_EQ(resetOn, std::thread::id());
  EXPECT_EQ(hub_->resetsServed.load(), 0u);
  // The test's own thread plays the update thread here, which is why the hook is expected to
  // report this thread's id and not that of the key thread.
  hub_->Update();
  EXPECT_EQ(resetOn, std::this_thread::get_id());
  EXPECT_EQ(hub_->resetsServed.load(), 1u);
  EXPECT_EQ(PlanText(*hub_->activePlan()), "[ORIG] [DISC] [END] [NOALTN]");
  hub_->Update();
  EXPECT_EQ(hub_->resetsServed.load(), 1u);  // once per request
}

TEST_F(Hub, ResetDuringARevisionAlsoClearsTheActivePlan) {
  AddLeg(hub_->activePlan(), "ACTIVE");
  hub_->activePlan()->perf->zfw = cValueSlot{1, 0, 60000};
  // The temporary plan is a copy, so both plans hold the leg and the weight before the reset, and
  // the active one is no longer the plan in use.
  hub_->tmpyPlan()->CopyFrom(*hub_->activePlan());
  hub_->planInUse = hub_->tmpyPlan();
  hub_->revState = 1;
  hub_->tmpyOpen = 1;
  ASSERT_TRUE(hub_->ResetAllData(true));
  EXPECT_EQ(PlanText(*hub_->activePlan()), "[ORIG] [DISC] [END] [NOALTN]");
  // The secondary plan keeps its weight through a reset, as tested above. The active plan must
  // lose it even while a revision makes the temporary plan the one in use.
  EXPECT_FALSE(hub_->activePlan()->perf->zfw.set);
  EXPECT_EQ(hub_->planInUse, hub_->tmpyPlan());  // the pages own the plan-in-use pointers
}

TEST_F(Hub, StoredDataSeesTheWaypointsOfPlansInUse) {
  AddLeg(hub_->secPlan(), "WPT01");
  EXPECT_FALSE(hub_->PlanInUseHasWaypoint("WPT01"));  // no airports: not in use
  // Here use is judged by the airports, not by the inUse flag, which this test never touches.
  hub_->secPlan()->origin->airportSet = hub_->secPlan()->destination->airportSet = 1;
  EXPECT_TRUE(hub_->PlanInUseHasWaypoint("WPT01"));
  hub_->SetPlanWaypointKeys("WPT01", -3);
  // The four default points take indexes 0 to 3, so the added leg is at index 4. The key is
  // written to the waypoint found by its name.
  EXPECT_EQ(hub_->secPlan()->WptAt(4)->dbKey, -3);
}

}  // namespace
