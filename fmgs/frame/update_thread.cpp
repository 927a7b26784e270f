#include "fmgs/frame/update_thread.h"

#include <cerrno>
#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/fmgs_clock.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/gps_receiver.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/frame/keyboard_hook.h"
#include "fmgs/frame/save_load_triggers.h"
#include "fmgs/autopilot/fcu_selection.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "platform/os/clock.h"

std::atomic<uint8_t> g_updateThreadStop{0};
std::atomic<uint8_t> g_pipeThreadStop{0};
std::atomic<uint32_t> g_passCounter{0};

namespace {

constexpr uint32_t kPassMs = 50;
// The block runs only when simulated time moved at least this much between the last two samples.
constexpr double kMinStep = 0.01;

// The simulator's bad-code-pointer test: 0 when the address is readable.
int BadPointerTest(const void* p) { return p ? 0 : 1; }

// The GPS receiver and the inertial unit are read by the pages on the key threads, which hold the flight-plan
// lock for all their work; they are updated under it too.
template <typename F>
void UnderFlightPlanLock(cFMGS_Root* root, F&& update) {
  std::unique_lock<os::CriticalSection> lock;
  if (root->fmgcData) lock = std::unique_lock<os::CriticalSection>(root->fmgcData->fpLock);
  update();
}

}  // namespace

PassReport RunUpdatePass(cFMGS_Root* root) {
  if (root->mcdu) root->mcdu->PollKeyLVars();  // 2: the MCDU keys, paused or not
  KbInputEngagement(root);                     // 3: the keyboard hook
  const uint32_t counter = (g_passCounter.load(std::memory_order_relaxed) + 1) % 10;
  g_passCounter.store(counter, std::memory_order_relaxed);
  const bool tenthPass = counter == 0;

  PassResult result = PassResult::Paused;
  if (!cNamedVar("Pause_code").IsTrue()) {
    if (g_updateThreadStop.load() != 0) return {PassResult::StopRequested, false};
    cFrameTimer* timer = root->frameTimer;
    if (!timer) return {PassResult::NoFrameTimer, false};
    if (timer->previous == -1.0 || timer->now - timer->previous < kMinStep) {
      timer->Update();
      return {PassResult::Sampled, false};
    }
    // The simulation block; its last step is the timer sample.
    if (root->mcdu) root->mcdu->Update();                      // 1: the MCDU device
    if (tenthPass && root->radioSet) root->radioSet->UpdateReception();  // 2: radio reception
    if (root->gps) UnderFlightPlanLock(root, [&] { root->gps->Update(); });  // 3: the GPS receiver
    cPerfContext* perf = root->fmgcData ? root->fmgcData->perfContext : nullptr;
    if (perf && root->mcdu) perf->shownPageId = root->mcdu->CurrentPageIdLocked();
    if (root->fmgcData) root->fmgcData->Update();              // 4: the FMGC cycle
    // A page the predictions asked for, now that the flight-plan lock is released.
    if (perf && root->mcdu) {
      const int page = perf->pageRequest.exchange(-1);
      if (page >= 0) root->mcdu->SelectPage(page, 0);
    }
    if (root->adiru) UnderFlightPlanLock(root, [&] { root->adiru->Update(); });  // 5: the inertial unit
    if (tenthPass && root->fcuSelection) root->fcuSelection->Refresh();  // 6: the FCU's selections
    if (root->clock) root->clock->Update();                    // 7: the clock
    timer->Update();
    result = PassResult::RanBlock;
  }

  bool triggers = false;
  if (tenthPass && root->frameTimer && root->frameTimer->now > 0.0) triggers = true;
  if (triggers) SaveLoadTriggers(root->fmgcData);
  return {result, triggers};
}

void UpdateTh(cFMGS_Root* root) {
  if (!root) {
    LogLine(g_fmgsLog, "UpdateTh: Error.\n");
    return;
  }
  LogLine(g_fmgsLog, "UpdateTh started: %d.\n", BadPointerTest(root));
  while (g_updateThreadStop.load() == 0) {
    if (!root->mcdu) {
      LogLine(g_fmgsLog, "UpdateTh: Error occurred while TODO: 0x%08lx\n", static_cast<unsigned long>(errno));
      return;
    }
    const PassReport pass = RunUpdatePass(root);
    if (pass.result == PassResult::StopRequested) break;
    if (pass.result == PassResult::NoFrameTimer) return;
    os::Sleep(kPassMs);
  }
  LogLine(g_fmgsLog, "UpdateTh finished: %d, %d.\n", BadPointerTest(root),
          static_cast<int>(g_updateThreadStop.load()));
}
