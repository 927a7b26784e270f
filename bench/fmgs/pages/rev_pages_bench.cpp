// The revision pages on a 180-leg plan with the real path builder and export behind them: each page
// operation holds the flight-plan lock from its first plan read to the end of its rebuild and export, so its
// time is the lock's hold time. Counters give the p99 over the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/import_table.h"
#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/fp_revision.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace {

class RevBench {
 public:
  explicit RevBench(int legs) : panel_(ImportTable) {
    folder_ = std::filesystem::temp_directory_path() / ("rev_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "Kestrane" / "Tessaro");
    os::SetDocumentsFolder(folder_.string());
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    root_.lnav = new cLNav(hub_);
    InstallPathBuilderHooks(hub_, root_.lnav);
    device_ = new cMCDU_Device(hub_->perfContext, hub_, hub_->mcduLink);
    root_.mcdu = device_;
    cFlightPlan* p = hub_->activePlan();
    p->ClearWpts();
    p->AddLegWpt("ORIG", cLatLon{50.0, 8.5}, 0, kLegIF, kRoleOrigin, 0, 0.0);
    for (int i = 0; i < legs; ++i) {
      char ident[8];
      std::snprintf(ident, sizeof ident, "W%03d", i);
      p->AddLegWpt(ident, cLatLon{50.0 - i * 0.05, 8.5 + i * 0.05}, p->WptCount(), kLegTF, kRoleEnRoute, 0,
                   135.0);
      p->WptAt(p->WptCount() - 1)->predGs = 420.0;
    }
    p->AddLegWpt("DEST", cLatLon{40.0, 18.5}, p->WptCount(), kLegTF, kRoleDestination, 0, 0.0);
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
    p->origin->airportSet = p->destination->airportSet = 1;
    p->inUse = 1;
  }
  ~RevBench() {
    delete device_;
    delete root_.lnav;
    delete hub_;
    std::filesystem::remove_all(folder_);
  }
  void Type(const char* text) {
    device_->scratchpad[0] = '\0';
    std::snprintf(device_->scratchpad, sizeof device_->scratchpad, "%s", text);
  }

  gauge::testing::TestPanel panel_;
  std::filesystem::path folder_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cMCDU_Device* device_ = nullptr;
};

template <typename Op>
void Timed(benchmark::State& state, Op op) {
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    op();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// COMPUTED hold at the 90th leg: temporary opened, HF inserted, path rebuilt, export written; then ERASE.
void BM_HoldComputed(benchmark::State& state) {
  RevBench b(180);
  Timed(state, [&] {
    b.device_->PushPage(kPageHold, 90);
    b.device_->KeyDispatch(kKeyLsk1R);
    cFPRevision(b.hub_).Erase();
  });
}
BENCHMARK(BM_HoldComputed)->Unit(benchmark::kMillisecond);

// An offset entered on OFFSET: offset plan copied, offset path built, export written; then ERASE.
void BM_OffsetPrepared(benchmark::State& state) {
  RevBench b(180);
  b.device_->PushPage(kPageOffset, 10);
  Timed(state, [&] {
    b.Type("L12");
    b.device_->KeyDispatch(kKeyLsk1L);
    b.device_->KeyDispatch(kKeyLsk1L + 5);
  });
}
BENCHMARK(BM_OffsetPrepared)->Unit(benchmark::kMillisecond);

// An altitude constraint on VERT REV: rebuild and export of the plan in use.
void BM_VertRevConstraint(benchmark::State& state) {
  RevBench b(180);
  b.device_->PushPage(kPageVertRev, 90);
  Timed(state, [&] {
    b.Type("+12000");
    b.device_->KeyDispatch(kKeyLsk1R + 2);
  });
}
BENCHMARK(BM_VertRevConstraint)->Unit(benchmark::kMillisecond);

}  // namespace
