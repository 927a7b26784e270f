// Company-route loads on the loader's thread while the update thread rebuilds every plan and runs the
// device, and keys arrive from another thread: meant for the thread checker. A fixed number of loads and
// keys from a fixed seed; afterwards nothing is busy and the last load's route is in the plan.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/pages/corte_fixture.h"

namespace {

using corte_test::CoRteTest;

class CoRteSoak : public CoRteTest {
 protected:
  CoRteSoak() { g_fmgsRoot.store(&root_); }
  ~CoRteSoak() override { g_fmgsRoot.store(nullptr); }
};

TEST_F(CoRteSoak, LoadsDuringPlanBuildsAndKeys) {
  WriteRoute("SOAK0001",
             "ArptDep=EDDF\r\nArptArr=EDDN\r\nDctWpt1=ANEKI\r\nDctWpt1Coordinates=49.961111,8.066667\r\n"
             "Airway2=T161\r\nAirway2FROM=ANEKI\r\nAirway2TO=OBOKA\r\nDctWpt3=ETARU\r\n");
  std::atomic<bool> stop{false};
  std::thread update([this, &stop] {
    while (!stop.load()) {
      {
        std::lock_guard lock(hub_->fpLock);
        for (cFlightPlan* p : hub_->plans) root_.lnav->FPUpdate(p, true);
      }
      device_->Update();
    }
  });
  // Keys that move between pages and type; they are dropped while a load is busy.
  std::thread keys([this, &stop] {
    const int kKeys[] = {kKeyFpln, kKeyInit, kKeyArrowUp, kKeyArrowDown, kKeyLsk1L + 5, kKeyA, kKeyClr};
    std::mt19937 rng(7);
    for (int i = 0; i < 400 && !stop.load(); ++i) device_->KeyDispatch(kKeys[rng() % std::size(kKeys)]);
  });
  for (int load = 0; load < 3; ++load) {
    device_->SelectPage(kPageInitA, 0);
    LoadMain("SOAK0001");
  }
  keys.join();
  // The last load again, with the keys done: its route is in the plan.
  device_->SelectPage(kPageInitA, 0);
  LoadMain("SOAK0001");
  stop = true;
  update.join();
  EXPECT_EQ(root_.busy.load(), 0);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,KOMIB,OBOKA,ETARU,(5),EDDN,(6),(7)");
}

}  // namespace
