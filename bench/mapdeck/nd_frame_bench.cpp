// The ND's per-frame work on the gauge thread: the L:var inputs with the own-aircraft copies, and the TCAS
// sort of one second's traffic.
#include <benchmark/benchmark.h>

#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/module_frame.h"
#include "mapdeck/nd/traffic.h"
#include "platform/gauge/testing/test_panel.h"

namespace {

// Times two pieces of ND work on module-wide state. The input benchmark registers the ND's L:vars
// against a test panel, sets two power variables in the panel's store and times the repeated read
// into one gauge. The traffic benchmark rebuilds the target list outside the timing and times only
// the sort.
void BM_ReadNDInputs(benchmark::State& state) {
  gauge::testing::TestPanel panel(ImportTable);
  mapdeck::registerNDLVars();
  panel.store().SetLVar("DC_ESS_Avail", 1);
  panel.store().SetLVar("TS_MPL_ND_Power", 1);
  auto gauge = std::make_unique<mapdeck::TS_ND_Gauge>();
  for (auto _ : state) {
    mapdeck::readNDInputs(*gauge);
    benchmark::DoNotOptimize(mapdeck::ndInputs().ndPowered);
  }
}
BENCHMARK(BM_ReadNDInputs);

void BM_SortTraffic(benchmark::State& state) {
  mapdeck::ownLatitude = 50.0;
  mapdeck::ownLongitude = 8.5;
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The list is rebuilt for each iteration because the previous sort left it ordered. The seed
    // restarts too, so the same scattered targets, within about 0.67 degrees of latitude and 1
    // degree of longitude, are sorted again.
    state.PauseTiming();
    mapdeck::freeTrafficList();
    uint32_t x = 12345;
    for (int i = 0; i < n; ++i) {
      x = x * 1103515245u + 12345u;
      const double dlat = ((x >> 8) % 10000) / 7500.0 - 0.66, dlon = ((x >> 4) % 10000) / 5000.0 - 1.0;
      mapdeck::addTrafficNode(50.0 + dlat, 8.5 + dlon, 3000, 10000, 0, "TGT" + std::to_string(i));
    }
    state.ResumeTiming();
    mapdeck::sortTrafficByDistance();
    benchmark::DoNotOptimize(mapdeck::trafficTargetCount);
  }
}
BENCHMARK(BM_SortTraffic)->Arg(300)->Arg(1500)->Unit(benchmark::kMicrosecond);

}  // namespace
