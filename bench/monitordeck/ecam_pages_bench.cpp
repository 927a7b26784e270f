// A full lower ECAM frame (clear, dividers, permanent data line, one page, veil) for every page in its
// failure state, at the design size and at 1024 x 1024. The display draws about 25 frames a second beside
// the simulator: a frame should stay within 2 ms at 340 x 340.
#include <benchmark/benchmark.h>

#include "monitordeck/frame/module_frame.h"
#include "platform/gauge/panel_store.h"
#include "tools/ecam_sheet/page_states.h"

namespace monitordeck {
namespace {

struct Session {
  Session() {
    ImportTable.panels.services = store.Bind();
    D2DModuleInit();
    RegisterNamedVars();
  }
  ~Session() {
    D2DModuleDeinit();
    ImportTable.panels.services = nullptr;
  }
  gauge::PanelStore store;
};

void BM_LowerFrame(benchmark::State& state) {
  Session s;
  const pagestates::PageCase& c = pagestates::AllCases()[state.range(0)];
  const int size = static_cast<int>(state.range(1));
  state.SetLabel(c.name);
  pagestates::Apply(c);
  D2DGauge g;
  g.mode = 2;
  g.renderTarget = std::make_unique<draw::Canvas>(size, size);
  g.CreateBrushes();
  for (auto _ : state) {
    g.LowerFrame();
    g.ReleaseTextFormats();
  }
}

void Cases(benchmark::internal::Benchmark* b) {
  const auto& cases = pagestates::AllCases();
  for (int i = 0; i < static_cast<int>(cases.size()); ++i)
    if (cases[i].failure) b->Args({i, 340});
  for (int i = 0; i < static_cast<int>(cases.size()); ++i)
    if (cases[i].failure && (cases[i].page == 10 || cases[i].page == 11)) b->Args({i, 1024});
}
BENCHMARK(BM_LowerFrame)->Apply(Cases)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace monitordeck
