// F-PLN A on a long plan: Draw of the five lines (every key on the page and every 1.5 s), its Update (every
// 50-ms pass, shown or not) and the slew through the whole list, with predictions shown.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_fpln_a.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace {

// Times the F-PLN A page on a generated plan, held by a fixture that owns the panel, root, hub,
// device and a temporary documents folder. The constructor fills the active plan with legs and
// made-up predictions, then opens the page with its key. Each benchmark function builds its own
// fixture before its loop, so the set-up stays out of the figures. Draw and Update are called
// directly on the page inside a page work, while the slew goes through the device's key dispatch.
class FplnBench {
 public:
  explicit FplnBench(int legs) : panel_(ImportTable) {
    folder_ = std::filesystem::temp_directory_path() / ("fpln_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "Kestrane" / "Tessaro");
    // Set before the hub and device are created, so that a documents path they look up from then
    // on lies in this process's own folder.
    os::SetDocumentsFolder(folder_.string());
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    device_ = new cMCDU_Device(hub_->perfContext, hub_, hub_->mcduLink);
    root_.mcdu = device_;
    cFlightPlan* p = hub_->activePlan();
    p->ClearWpts();
    p->AddLegWpt("ORIG", cLatLon{50.0, 8.5}, 0, kLegIF, kRoleOrigin, 0, 0.0);
    for (int i = 0; i < legs; ++i) {
      char ident[8];
      // The remainder keeps the ident at four characters plus the terminator; idents would repeat
      // from 1000 legs on.
      std::snprintf(ident, sizeof ident, "W%03d", i % 1000);
      p->AddLegWpt(ident, cLatLon{50.0 - i * 0.05, 8.5 + i * 0.05}, p->WptCount(), kLegTF, kRoleEnRoute, 0,
                   135.0);
    }
    p->AddLegWpt("DEST", cLatLon{40.0, 18.5}, p->WptCount(), kLegTF, kRoleDestination, 0, 0.0);
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfAltn);
    p->origin->airportSet = p->destination->airportSet = 1;
    p->inUse = p->profileBuilt = p->predicted = 1;
    // Runs once the list is complete, so the markers get times too. Times are 60 apart: index 10
    // gets 36600. Indexes 0, 7, 14 and so on carry a speed constraint.
    for (int i = 0; i < p->WptCount(); ++i) {
      cFPWaypoint* w = p->WptAt(i);
      w->timeValid = 1;
      w->predTime = 36000 + 60 * i;
      w->predSpeed = 280;
      w->predAlt = 35000;
      w->legDist = 3.1;
      if (i % 7 == 0) w->spdCstr = {1, 0, 250};
    }
    device_->KeyDispatch(kKeyFpln);
    page_ = static_cast<cMCDUPage_FPlanA*>(device_->Page(kPageFPlanA));
  }
  ~FplnBench() {
    // The device holds pointers into the hub, so it goes first.
    delete device_;
    delete hub_;
    std::filesystem::remove_all(folder_);
  }
  cMCDUPage_FPlanA& page() { return *page_; }
  cMCDU_Device& device() { return *device_; }

 private:
  gauge::testing::TestPanel panel_;
  std::filesystem::path folder_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cMCDU_Device* device_ = nullptr;
  cMCDUPage_FPlanA* page_ = nullptr;
};

// The list scrolled into its middle, so that lines wrap no further than the plan's end.
void BM_FplnADraw(benchmark::State& state) {
  FplnBench bench(static_cast<int>(state.range(0)));
  // Further down the list is negative: 176 legs give -88, 246 give -123.
  bench.page().scrollPos = -static_cast<int>(state.range(0)) / 2;
  for (auto _ : state) {
    cMcduPageWork work(&bench.device());
    bench.page().Draw();
    benchmark::DoNotOptimize(bench.page().items);
  }
}
BENCHMARK(BM_FplnADraw)->Arg(176)->Arg(246)->Unit(benchmark::kMicrosecond);

void BM_FplnAUpdate(benchmark::State& state) {
  FplnBench bench(246);
  for (auto _ : state) {
    cMcduPageWork work(&bench.device());
    bench.page().Update();
  }
}
BENCHMARK(BM_FplnAUpdate)->Unit(benchmark::kMicrosecond);

// One slew key: Draw and the ND's index.
void BM_FplnASlew(benchmark::State& state) {
  FplnBench bench(246);
  int direction = kKeyArrowUp;
  for (auto _ : state) {
    const int before = bench.page().scrollPos;
    bench.device().KeyDispatch(direction);
    // An unchanged position means the end of the list was reached, so the next key goes the other
    // way and the run can last for any number of iterations. The key press that meets the end is
    // timed as well.
    if (bench.page().scrollPos == before) direction = direction == kKeyArrowUp ? kKeyArrowDown : kKeyArrowUp;
  }
}
BENCHMARK(BM_FplnASlew)->Unit(benchmark::kMicrosecond);

}  // namespace
