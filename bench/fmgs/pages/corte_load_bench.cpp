// A company route of 39 items (20 direct waypoints without coordinates, each looked up by ident, and 19
// airways, each entered on AIRWAYS and inserted from F-PLN A) loaded on the full-size generated data set,
// from INIT A's city pair to the rebuilt path. No frame event: the fixed 250 ms sleep and the frame wait of
// a load in the module are not part of the figure.
//
// The data set is the benchmarks' shared full-size set (<build>/navdata_full), made on first use.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/fmgs/full_navdata.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/import_table.h"
#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/pages/corte_loader.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Fields(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> f;
  size_t at = 0;
  while (true) {
    const size_t comma = line.find(',', at);
    f.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return f;
}

// The route file's items: 20 waypoints and 19 airway blocks of two segments or more, alternating, all with
// idents the file format holds.
std::string RouteItems(const fs::path& set, std::string* dep, std::string* arr) {
  std::vector<std::string> waypoints;
  {
    std::ifstream in(set / "waypoints.txt");
    std::set<std::string> seen;
    for (std::string line; std::getline(in, line) && waypoints.size() < 20;) {
      const auto f = Fields(line);
      if (f.size() >= 3 && f[0].size() == 5 && seen.insert(f[0]).second) waypoints.push_back(f[0]);
    }
  }
  struct Block {
    std::string airway, from, to;
  };
  std::vector<Block> blocks;
  {
    std::ifstream in(set / "ats.txt");
    Block current;
    int segments = 0;
    std::set<std::string> used;
    for (std::string line; std::getline(in, line) && blocks.size() < 19;) {
      const auto f = Fields(line);
      if (f.size() >= 3 && f[0] == "A") {
        current = {f[1], "", ""};
        segments = 0;
      } else if (f.size() >= 5 && f[0] == "S" && current.airway.size() <= 6) {
        if (segments++ == 0) current.from = f[1];
        current.to = f[4];
        if (segments == 2 && current.from.size() <= 5 && current.to.size() <= 5 &&
            used.insert(current.airway).second)
          blocks.push_back(current);
      }
    }
  }
  {
    std::ifstream in(set / "airports.txt");
    // Only about 8,000 of the 13,000 airports get a procedure file; the others fail their lookup.
    for (std::string line; std::getline(in, line) && arr->empty();) {
      const auto f = Fields(line);
      if (f.size() < 2 || f[0] != "A" || !fs::exists(set / "Proc" / (f[1] + ".txt"))) continue;
      (dep->empty() ? *dep : *arr) = f[1];
    }
  }
  std::string items;
  int n = 1;
  for (size_t i = 0; i < 20; ++i) {
    if (i < waypoints.size()) items += "DctWpt" + std::to_string(n++) + "=" + waypoints[i] + "\r\n";
    if (i < blocks.size()) {
      const std::string k = "Airway" + std::to_string(n++);
      items += k + "=" + blocks[i].airway + "\r\n" + k + "FROM=" + blocks[i].from + "\r\n" + k +
               "TO=" + blocks[i].to + "\r\n";
    }
  }
  return items;
}

class LoadBench {
 public:
  LoadBench() : panel_(ImportTable) {
    fs::path set;
    if (!EnsureFullNavData(&set, &error)) return;
    docs_ = fs::temp_directory_path() / ("corte_load_bench_" + std::to_string(::getpid()));
    const fs::path tessaro = docs_ / "Kestrane" / "Tessaro";
    fs::create_directories(tessaro / "FlightPlans");
    std::ofstream(tessaro / "NavData.ini")
        << "[NavData]\nuseCartella=1\npathCartella=" << set.filename().string() << "\\\n";
    std::string dep, arr;
    const std::string items = RouteItems(set, &dep, &arr);
    std::ofstream(tessaro / "FlightPlans" / "BENCH39.flp")
        << "[CoRte]\r\nArptDep=" << dep << "\r\nArptArr=" << arr << "\r\n"
        << items;
    os::SetSimulatorFolder(set.parent_path().string());
    os::SetDocumentsFolder(docs_.string());
    hub = new cFMGC_Data(&root_);
    root_.fmgcData = hub;
    root_.lnav = new cLNav(hub);
    InstallPathBuilderHooks(hub, root_.lnav);
    device = new cMCDU_Device(hub->perfContext, hub, hub->mcduLink);
    root_.mcdu = device;
    hub->coRteMain->SetName("BENCH39");
  }
  ~LoadBench() {
    delete device;
    delete hub;
    delete root_.lnav;
    std::error_code ec;
    fs::remove_all(docs_, ec);
  }

  std::string error;
  cFMGC_Data* hub = nullptr;
  cMCDU_Device* device = nullptr;

 private:
  gauge::testing::TestPanel panel_;
  cFMGS_Root root_;
  fs::path docs_;
};

LoadBench* Fixture() {
  static LoadBench* fixture = new LoadBench();
  return fixture;
}

void BM_CompanyRouteLoad39(benchmark::State& state) {
  LoadBench* f = Fixture();
  if (!f->error.empty()) return state.SkipWithError(f->error.c_str());
  for (auto _ : state) {
    f->device->SelectPage(kPageInitA, 0);
    if (!CoRteLoad(f->hub->coRteMain)) return state.SkipWithError("load failed");
  }
  state.counters["waypoints"] = f->hub->activePlan()->WptCount();

  state.counters["airways"] = static_cast<double>(f->hub->coRteMain->airways.size());
}
BENCHMARK(BM_CompanyRouteLoad39)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
