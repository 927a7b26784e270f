// One L:var read through the panel services, as every use site pays it: check_named_variable, then
// get_named_variable_typed_value. An update pass does about a hundred of them.
#include <benchmark/benchmark.h>

#include <string>

#include "fmgs/core/named_var.h"
#include "fmgs/frame/module_frame.h"
#include "platform/gauge/testing/test_panel.h"

namespace {

void BM_LVarCheckAndGet(benchmark::State& state) {
  gauge::testing::TestPanel panel(ImportTable);
  // A panel's worth of variables, so that the lookup is not in a tiny table.
  for (int i = 0; i < 2000; ++i) panel.store().SetLVar("TS_PANEL_VAR_" + std::to_string(i), i);
  panel.store().SetLVar("MCDUFlightPlanRev", 7);
  double sum = 0;
  for (auto _ : state) {
    sum += cNamedVar("MCDUFlightPlanRev").Get();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LVarCheckAndGet);

}  // namespace
