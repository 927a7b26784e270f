// Hot paths of the vertical predictions: the point-mass step, the climb integration of PERF CLB, one
// prediction from the present position on a long plan, the reference rebuild of every plan change, and a
// seven-hour flight played headless (pass times, prediction and rebuild counts and times, export bytes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/fmgs/pass_times.h"
#include "fmgs/core/log.h"
#include "fmgs/path/fpl_export.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/predictions/predictions.h"
#include "fmgs/predictions/profile_builders.h"
#include "fmgs/plan/perf_init_data.h"
#include "tools/predplot/pred_world.h"

namespace {

namespace fs = std::filesystem;

// A Documents folder of its own for each world.
struct Bench {
  fs::path docs;
  std::unique_ptr<pred_samples::PredWorld> world;
  explicit Bench(const std::string& name) {
    docs = fs::temp_directory_path() / ("fmgs_pred_bench_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(docs / "Kestrane" / "Tessaro");
    world = std::make_unique<pred_samples::PredWorld>(docs.string());
  }
  ~Bench() {
    world.reset();
    fs::remove_all(docs);
  }
  // A long plan ready for predictions, predicted once.
  void LongPlan(int legs, double nm, int blockKg) {
    world->MakePlan(legs, nm, 30.0, -60.0);
    world->EnterPerf(35000, blockKg);
    world->store().SetLVar("TS_AP_DIST2TOC", 150);
    world->store().SetLVar("MCDU_TOD2DEST_DIST", 120);
    world->Pass(0.05);
    world->Pass(0.1);
    world->plan()->profileBuilt = 0;
    world->Pass(0.05);
    world->Pass(0.1);
  }
};

void BM_PredStep(benchmark::State& state) {
  cPerfContext ctx(nullptr);
  ctx.ResetISA(nullptr);
  cProfilePoint cur;
  cur.alt = 12000;
  cur.cas = 290;
  cur.mass = 64000;
  cur.gs = 380;
  for (auto _ : state) {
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
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PredClimbToAlt);

// One PrPredict on a 6,000-NM plan of 250 waypoints.
void BM_PrPredict6000Nm(benchmark::State& state) {
  Bench b("predict");
  b.LongPlan(248, 6000, 40000);
  cFlightPlan* plan = b.world->plan();
  for (auto _ : state) {
    plan->profile.Clear();
    PrPredict(b.world->ctx(), plan);
  }
  state.counters["profile_points"] = plan->profile.Count();
}
BENCHMARK(BM_PrPredict6000Nm)->Unit(benchmark::kMillisecond);

// The reference rebuild (landing weight, approach, descent) of a plan change, on a 60-leg plan of 1,200 NM
// and on the seven-hour flight's 250-waypoint plan of 3,500 NM. Target: below 2 ms.
void BM_ReferenceRebuild(benchmark::State& state) {
  Bench b("reference");
  b.LongPlan(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)),
             static_cast<int>(state.range(2)));
  cFlightPlan* plan = b.world->plan();
  cPerfContext* ctx = b.world->ctx();
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    const PassTime t = TimePass([&] {
      EstimateLandingWeight(ctx, plan);
      plan->refProfile.Clear();
      PredPrAppr(ctx, plan, plan->perf->estLw.value);
      PredDescentRef(ctx, plan, plan->perf->estLw.value);
    });
    wall.push_back(t.wall);
    cpu.push_back(t.cpu);
  }
  state.counters["ref_points"] = plan->refProfile.Count();
  state.counters["p50_ms"] = Percentile(wall, 0.5) * 1e3;
  state.counters["p99_ms"] = Percentile(wall, 0.99) * 1e3;
  state.counters["cpu_p50_ms"] = Percentile(cpu, 0.5) * 1e3;
  state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99) * 1e3;
}
BENCHMARK(BM_ReferenceRebuild)
    ->Args({60, 1200, 16000})
    ->Args({248, 3500, 30000})
    ->ArgNames({"legs", "nm", "block"})
    ->Unit(benchmark::kMillisecond);

// Seven hours from the gate to the gate on a 3,500-NM plan of 250 waypoints, 50-ms passes.
void BM_SevenHourFlight(benchmark::State& state) {
  for (auto _ : state) {
    Bench b("flight");
    FILE* log = std::fopen((b.docs / "FMGS.log").c_str(), "w");
    g_fmgsLog = log;
    double exportBytes = 0.0;
    int exportWrites = 0;
    // A file written is a new revision: a pass that would write the same again leaves the file alone.
    b.world->hub()->hooks.writeFplData = [&](cFMGC_Data& h, cFlightPlan* p) {
      const int revision = FplDataRevision();
      WriteFplData(h, p, false, nullptr);
      if (FplDataRevision() == revision) return;
      ++exportWrites;
      std::error_code ec;
      exportBytes +=
          static_cast<double>(fs::file_size(b.docs / "Kestrane" / "Tessaro" / "MCDUFPLData.txt", ec));
    };
    b.world->MakePlan(248, 3500, 30.0, -60.0);
    b.world->EnterPerf(35000, 30000);
    pred_samples::FlightSim sim(b.world.get(), 150, 120);
    std::vector<double> passes, passesCpu, predictions, rebuilds, rebuildsCpu;
    int countdownWrites = 0;  // the rewrites that follow a reference rebuild, one a pass
    passes.reserve(600000);
    passesCpu.reserve(600000);
    const PassTime flight = TimePass([&] {
      for (bool flying = true; flying;) {
        const int before = sim.referenceRebuilds;
        cPerfContext* ctx = b.world->ctx();
        const double timer = ctx->predTimer;
        const int countdown = ctx->exportCountdown;
        const int writes = exportWrites;
        const PassTime t = TimePass([&] { flying = sim.Step(0.05); });
        if (ctx->exportCountdown == countdown - 1 && exportWrites > writes) ++countdownWrites;
        passes.push_back(t.wall);
        passesCpu.push_back(t.cpu);
        if (sim.referenceRebuilds != before) {
          rebuilds.push_back(t.wall);
          rebuildsCpu.push_back(t.cpu);
        } else if (ctx->predTimer < timer) {
          predictions.push_back(t.wall);
        }
      }
    });
    g_fmgsLog = nullptr;
    std::fclose(log);
    // CI runs this flight as a test: it fails unless every phase came in order and the gate was reached.
    if (sim.phases != std::vector<int>{0, 1, 2, 3, 4, 5, 7, 0}) {
      std::string seen;
      for (int p : sim.phases) seen += std::to_string(p) + " ";
      state.SkipWithError(("flight phases " + seen + "instead of 0 1 2 3 4 5 7 0").c_str());
    }
    state.counters["sim_hours"] = sim.elapsed / 3600.0;
    state.counters["wall_s"] = flight.wall;
    state.counters["cpu_s"] = flight.cpu;
    state.counters["passes"] = static_cast<double>(passes.size());
    state.counters["pass_p50_us"] = Percentile(passes, 0.5) * 1e6;
    state.counters["pass_p99_us"] = Percentile(passes, 0.99) * 1e6;
    state.counters["pass_max_ms"] = Percentile(passes, 1.0) * 1e3;
    state.counters["pass_cpu_p50_us"] = Percentile(passesCpu, 0.5) * 1e6;
    state.counters["pass_cpu_p99_us"] = Percentile(passesCpu, 0.99) * 1e6;
    state.counters["predictions"] = static_cast<double>(predictions.size());
    state.counters["predict_p50_ms"] = Percentile(predictions, 0.5) * 1e3;
    state.counters["predict_max_ms"] = Percentile(predictions, 1.0) * 1e3;
    state.counters["rebuilds"] = static_cast<double>(rebuilds.size());
    state.counters["rebuild_p50_ms"] = Percentile(rebuilds, 0.5) * 1e3;
    state.counters["rebuild_max_ms"] = Percentile(rebuilds, 1.0) * 1e3;
    state.counters["rebuild_cpu_p50_ms"] = Percentile(rebuildsCpu, 0.5) * 1e3;
    state.counters["rebuild_cpu_p99_ms"] = Percentile(rebuildsCpu, 0.99) * 1e3;
    state.counters["rebuild_cpu_max_ms"] = Percentile(rebuildsCpu, 1.0) * 1e3;
    state.counters["export_MB"] = exportBytes / 1e6;
    state.counters["export_writes"] = exportWrites;
    state.counters["countdown_writes"] = countdownWrites;
  }
}
BENCHMARK(BM_SevenHourFlight)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
