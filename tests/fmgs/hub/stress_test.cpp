// Plans edited, copied and cycled from three threads at once, for simulated seconds: every plan change and
// copy holds the flight-plan lock, so the run is clean under ThreadSanitizer and AddressSanitizer.
#include <atomic>
#include <set>
#include <thread>

#include "fmgs/autopilot/autopilot.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "hub_fixture.h"
#include "platform/os/clock.h"
#include "platform/os/sync.h"

namespace {

using plan_test::AddLeg;

// Walks a plan the way the path builder and the predictions read it.
double ReadPlan(const cFlightPlan* plan) {
  double sum = 0.0;
  for (const cFPWaypoint* w : plan->wpts) {
    sum += w->fix.lat + w->id;
    for (const cPathSegment& s : w->segs) sum += s.length;
  }
  return sum + plan->origin->runway.course + plan->perf->v1.value;
}

bool IdsUnique(const cFlightPlan* plan) {
  std::set<int> ids;
  for (const cFPWaypoint* w : plan->wpts)
    if (!ids.insert(w->id).second) return false;
  return true;
}

TEST(PlanStress, EditsCopiesAndTheCycleShareThePlansThroughTheLock) {
  os::VirtualClockScope clock;
  gauge::testing::TestPanel panel(ImportTable);
  plan_test::Folders folders;
  cFMGS_Root root;
  root.frameTimer = new cFrameTimer();
  root.fmgcData = new cFMGC_Data(&root);
  cFMGC_Data* hub = root.fmgcData;
  panel.store().SetTokenSource(604, [] { return os::ClockSeconds(); });
  panel.store().SetLVar("DC_ESS_Avail", 1.0);
  panel.store().SetToken(614, 1000.0);

  std::atomic<int> blocks{0}, predictions{0}, builds{0}, edits{0}, copies{0};
  double sink = 0.0;  // read under the lock only
  hub->hooks.updatePredictions = [&](cFMGC_Data& h) {
    sink += ReadPlan(h.activePlan());
    ++predictions;
  };
  hub->hooks.fpUpdate = [&](cFMGC_Data&, cFlightPlan* plan) {
    // A quiet build writes the legs' segments.
    for (cFPWaypoint* w : plan->wpts) {
      w->segs.Clear();
      cPathSegment s;
      s.length = 1.0;
      w->segs.Add(s);
    }
    ++builds;
  };
  hub->hooks.flyLnav = [&](cFMGC_Data&, cFlightPlan* plan) { sink += ReadPlan(plan); };

  std::atomic<bool> stop{false};
  g_updateThreadStop = 0;
  os::Thread update, editor, copier;
  update.Start([&] {
    while (!stop) {
      const PassReport r = RunUpdatePass(&root);
      if (r.result == PassResult::RanBlock) ++blocks;
      os::Sleep(50);
    }
  });
  editor.Start([&] {
    for (int round = 0; !stop; ++round) {
      {
        std::lock_guard<os::CriticalSection> lock(hub->fpLock);
        // A revision: copy into the temporary plan, edit it, and make it the active plan.
        cFlightPlan* tmpy = hub->tmpyPlan();
        tmpy->Clear();
        tmpy->CopyFrom(*hub->activePlan());
        for (int i = 0; i < 5; ++i) AddLeg(tmpy, "WPT", kRoleEnRoute, 15, 50.0 + i * 0.1, 8.0);
        if (tmpy->WptCount() > 60) tmpy->DeleteRole(kRoleEnRoute);
        tmpy->DeleteWpt(1, false);
        tmpy->NewMarkerWpt(1, kRoleDiscontinuity);
        tmpy->perf->v1 = cValueSlot{1, 0, 100 + round % 50};
        hub->activePlan()->Clear();
        hub->activePlan()->CopyFrom(*tmpy);
        hub->activePlan()->inUse = 1;
        tmpy->Clear();
        // A reset asked from a key, served by the update pass. (A reset restarts the 12-s power-up pulses,
        // so it waits until the sides are up and the predictions run.)
        if (round % 97 == 96 && predictions.load() > 0) hub->RequestReset();
        ++edits;
      }
      os::Sleep(5);
    }
  });
  copier.Start([&] {
    cFlightPlan copy(nullptr, false);
    while (!stop) {
      {
        std::lock_guard<os::CriticalSection> lock(hub->fpLock);
        copy.Clear();
        copy.CopyFrom(*hub->activePlan());
        ++copies;
      }
      EXPECT_TRUE(IdsUnique(&copy));
      os::Sleep(7);
    }
  });

  os::Sleep(30000);  // simulated; the sides come up 12 s after the first pass
  stop = true;
  update.Join();
  editor.Join();
  copier.Join();

  EXPECT_GT(blocks.load(), 300);
  EXPECT_GT(predictions.load(), 100);
  EXPECT_GE(builds.load(), 8 * 8);
  EXPECT_GT(edits.load(), 1000);
  EXPECT_GT(copies.load(), 1000);
  EXPECT_TRUE(hub->side1Operative);
  EXPECT_TRUE(IdsUnique(hub->activePlan()));
  EXPECT_NE(sink, -1.0);

  delete root.fmgcData;
  root.fmgcData = nullptr;
  delete root.frameTimer;
  root.frameTimer = nullptr;
}

// The cycle changes the lateral modes while ACTIVATE SEC and PROG read them on a key thread, under the
// flight-plan lock: the change holds it too (a race for the thread checker otherwise).
TEST(PlanStress, LateralModesChangeUnderTheFlightPlanLock) {
  gauge::testing::TestPanel panel(ImportTable);
  plan_test::Folders folders;
  cFMGS_Root root;
  cFMGC_Data hub(&root);
  std::atomic<bool> done{false};
  std::thread cycle([&] {
    for (int i = 0; i < 2000; ++i) SetLNavMode(hub, i % 2 ? 3 : 1, i % 3 ? 2 : 0);
    done = true;
  });
  int navSeen = 0;
  while (!done) {
    std::lock_guard<os::CriticalSection> lock(hub.fpLock);
    navSeen += hub.latActive == 3;
  }
  cycle.join();
  EXPECT_GE(navSeen, 0);
}

}  // namespace
