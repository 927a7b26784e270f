// Hot paths of the vertical predictions: the point-mass step, the climb integration of PERF CLB.
#include <benchmark/benchmark.h>

#include "fmgs/guidance/perf_context.h"
#include "fmgs/guidance/perf_model.h"

namespace {

void BM_PredStep(benchmark::State& state) {
  cPerfContext ctx(nullptr);
  ctx.ResetISA(nullptr);
  cProfilePoint cur;
  cur.alt = 12000;
  cur.cas = 290;
  cur.mass = 64000;
  cur.gs = 380;
  for (auto _ : state) {
    // The result goes into a fresh point and cur is never advanced, so every iteration times the
    // same step from 12,000, not a climb that moves on.
    cProfilePoint next;
    PredStep(&ctx, cur, &next, 300, 30000, 1000, kNoConstraintAlt, kNoFpa);
    benchmark::DoNotOptimize(next);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PredStep);

void BM_PredClimbToAlt(benchmark::State& state) {
  cPerfContext ctx(nullptr);
  ctx.ResetISA(nullptr);
  for (auto _ : state) {
    double out[3];
    PredClimbToAlt(&ctx, out, 290, 35000, 1500, 70000);
    // Marking the results as used keeps the compiler from dropping the stores to out.
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PredClimbToAlt);

}  // namespace
