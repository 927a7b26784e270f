// DIR TO abeam points: the ABEAM PTS key on a 150-leg plan, the temporary refreshed from the active plan and
// 40 skipped waypoints projected onto the direct course. Without a path builder behind the page (the
// rebuild is measured by the revision pages' benchmark); counters give the p99 over the run.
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
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_dir.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace {

void BM_DirToAbeamPoints(benchmark::State& state) {
  gauge::testing::TestPanel panel(ImportTable);
  const auto folder = std::filesystem::temp_directory_path() / ("dir_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Kestrane" / "Tessaro");
  os::SetDocumentsFolder(folder.string());
  cFMGS_Root root;
  auto* hub = new cFMGC_Data(&root);
  root.fmgcData = hub;
  auto* device = new cMCDU_Device(hub->perfContext, hub, hub->mcduLink);
  root.mcdu = device;
  cFlightPlan* p = hub->activePlan();
  p->ClearWpts();
  p->AddLegWpt("ORIG", cLatLon{50.0, 8.0}, 0, kLegIF, kRoleOrigin, 0, 0.0);
  for (int i = 0; i < 150; ++i) {
    char ident[8];
    std::snprintf(ident, sizeof ident, "W%03d", i);
    // nearly straight, so that every skipped waypoint is abeam the direct course
    p->AddLegWpt(ident, cLatLon{50.0 + (i % 2) * 0.01, 8.1 + i * 0.1}, p->WptCount(), kLegTF, kRoleEnRoute, 0,
                 90.0);
  }
  p->AddLegWpt("DEST", cLatLon{50.0, 24.0}, p->WptCount(), kLegTF, kRoleDestination, 0, 0.0);
  p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
  p->origin->airportSet = p->destination->airportSet = 1;
  p->inUse = 1;
  hub->positions[0].fmgcLat = 50.0;
  hub->positions[0].fmgcLon = 8.05;
  device->KeyDispatch(kKeyDir);
  std::snprintf(device->scratchpad, sizeof device->scratchpad, "W040");
  device->KeyDispatch(kKeyLsk1L);
  auto* page = static_cast<cMCDUPage_Dir*>(device->pages[kPageDir]);
  std::vector<double> ms;
  for (auto _ : state) {
    page->dirMode = 1;
    const auto t0 = std::chrono::steady_clock::now();
    device->KeyDispatch(kKeyLsk1R + 2);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["abeam_points"] = hub->tmpyPlan()->IndexOfIdent("W040", 0) - 1;
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  delete device;
  delete hub;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DirToAbeamPoints)->Unit(benchmark::kMillisecond);

}  // namespace
