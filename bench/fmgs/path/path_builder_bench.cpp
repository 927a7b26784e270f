// The path builder: one 150-leg build, the eight-plan sweep of the FMGC cycle, a build plus export after an
// edit, the export of a built 250-waypoint plan (formatted and found unchanged, as the passes after a
// reference rebuild find it; and formatted and written), and the full-size airway sweep (every airway of the generated set built as a plan of TF legs, which
// must give no NaN and no "Probably an error" line).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmgs/core/log.h"
#include "fmgs/path/fpl_export.h"
#include "fmgs/path/path_geometry.h"
#include "bench/fmgs/full_navdata.h"
#include "tools/pathplot/sample_plans.h"

#ifndef NAVDATA_FULL_DIR
#define NAVDATA_FULL_DIR "/tmp/navdata_full"
#endif

namespace {

namespace fs = std::filesystem;

double P99(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s.empty() ? 0.0 : s[std::min(s.size() - 1, static_cast<size_t>(std::ceil(0.99 * s.size())) - 1)];
}

// Owns a documents folder named after the process id and the sample world that works in it. The
// folder is made first because the world is given its path.
struct World {
  fs::path docs;
  std::unique_ptr<path_samples::SampleWorld> world;
  World() {
    docs = fs::temp_directory_path() / ("fmgs_path_bench_" + std::to_string(::getpid()));
    fs::create_directories(docs / "Kestrane" / "Tessaro");
    world = std::make_unique<path_samples::SampleWorld>(docs.string());
  }
  ~World() {
    // Members are destroyed only after this body has run, so the world is released by hand before
    // its folder is deleted.
    world.reset();
    fs::remove_all(docs);
  }
  // A zig-zag route of n TF legs of 8 to 20 NM.
  std::vector<cLatLon> Route(int n, double lat, double lon) const {
    std::vector<cLatLon> pts = {{lat, lon}};
    // n legs give n + 1 points. The course swings between 5 and 75 degrees, so the route keeps
    // heading north-east and does not cross itself. The lengths start 8, 19, 17 NM (37 % 13 = 11,
    // 74 % 13 = 9). Nothing is random, so each run builds the same route.
    for (int i = 0; i < n; ++i)
      pts.push_back(guidance::Move(pts.back(), 40.0 + 35.0 * std::sin(i * 0.7), 8.0 + (i * 37 % 13)));
    return pts;
  }
};

// One world serves all the benchmarks here, and what one leaves in its plans and navigation is
// still there for the next. Each therefore builds its own route and places the aircraft before
// timing.
World& TheWorld() {
  static World w;
  return w;
}

// Takes seconds and reports microseconds. With an even count the median is the upper of the two
// middle samples: index 2 of 4.
void Report(benchmark::State& state, const std::vector<double>& times) {
  std::vector<double> s = times;
  std::sort(s.begin(), s.end());
  state.counters["median_us"] = s.empty() ? 0.0 : s[s.size() / 2] * 1e6;
  state.counters["p99_us"] = P99(s) * 1e6;
}

// Returns seconds for one call. The samples leave out the work around the call, such as resetting
// rebuildRequest, which the library's own loop time includes.
template <class F>
double Timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Build150Legs(benchmark::State& state) {
  World& w = TheWorld();
  cFlightPlan* plan = w.world->BuildRoute(w.Route(150, 50.0, 8.5));
  w.world->SetAircraft(guidance::Move(plan->WptAt(0)->fix, 45.0, 2.0));
  std::vector<double> times;
  for (auto _ : state) {
    // Reset outside the timed call, so each build starts with the same request value whatever the
    // previous one left there.
    w.world->nav()->rebuildRequest = 0;
    times.push_back(Timed([&] { benchmark::DoNotOptimize(w.world->nav()->FPUpdate(plan, true)); }));
  }
  Report(state, times);
}
BENCHMARK(BM_Build150Legs)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_EightPlanSweep(benchmark::State& state) {
  World& w = TheWorld();
  cFMGC_Data* hub = w.world->hub();
  // Four plans of 150 legs and four of 20, 680 legs in all. One sample covers the whole sweep, not
  // a single plan.
  w.world->BuildRoute(w.Route(150, 50.0, 8.5), hub->activePlan());
  w.world->BuildRoute(w.Route(20, 52.0, 9.0), hub->altnPlan());
  w.world->BuildRoute(w.Route(150, 50.0, 8.5), hub->tmpyPlan());
  w.world->BuildRoute(w.Route(150, 50.0, 8.5), hub->offsetPlan());
  w.world->BuildRoute(w.Route(150, 48.0, 11.0), hub->secPlan());
  w.world->BuildRoute(w.Route(20, 49.0, 12.0), hub->secAltnPlan());
  w.world->BuildRoute(w.Route(20, 52.0, 9.0), hub->altnTmpyPlan());
  w.world->BuildRoute(w.Route(20, 52.0, 9.0), hub->altnSparePlan());
  w.world->SetAircraft(guidance::Move(hub->activePlan()->WptAt(0)->fix, 45.0, 2.0));
  std::vector<double> times;
  for (auto _ : state) {
    w.world->nav()->rebuildRequest = 0;
    times.push_back(Timed([&] {
      // An installed hook is used in place of the direct call. FPUpdate returns a value and the
      // hook does not, so the cast to void is what lets both stand in one conditional expression.
      for (int i : {cFMGC_Data::kActivePlan, cFMGC_Data::kAltnPlan, cFMGC_Data::kTmpyPlan, cFMGC_Data::kOffsetPlan,
                    cFMGC_Data::kSecPlan, cFMGC_Data::kSecAltnPlan, cFMGC_Data::kAltnTmpyPlan,
                    cFMGC_Data::kAltnSparePlan})
        hub->hooks.fpUpdate ? hub->hooks.fpUpdate(*hub, hub->plans[i]) : (void)w.world->nav()->FPUpdate(hub->plans[i], true);
    }));
  }
  Report(state, times);
}
BENCHMARK(BM_EightPlanSweep)->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_EditBuildAndExport(benchmark::State& state) {
  World& w = TheWorld();
  cFlightPlan* plan = w.world->BuildRoute(w.Route(150, 50.0, 8.5));
  w.world->SetAircraft(guidance::Move(plan->WptAt(0)->fix, 45.0, 2.0));
  std::vector<double> times;
  for (auto _ : state) times.push_back(Timed([&] { w.world->nav()->FPUpdate(plan, false); }));
  Report(state, times);
  // file_size throws when the file does not exist, so this relies on the export having written it
  // during the loop.
  state.counters["file_kB"] =
      static_cast<double>(fs::file_size(w.docs / "Kestrane" / "Tessaro" / "MCDUFPLData.txt")) / 1024.0;
}
BENCHMARK(BM_EditBuildAndExport)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The export of a built 250-waypoint plan: range(0) 0 formats a plan whose file is already written (the
// content compared and left alone), 1 moves a waypoint each time so that the file is written and renamed.
void BM_Export250Waypoints(benchmark::State& state) {
  World& w = TheWorld();
  // 249 legs, because the start point is a waypoint too.
  cFlightPlan* plan = w.world->BuildRoute(w.Route(249, 50.0, 8.5));
  w.world->SetAircraft(guidance::Move(plan->WptAt(0)->fix, 45.0, 2.0));
  cFMGC_Data* hub = w.world->hub();
  const bool changing = state.range(0) != 0;
  // An untimed first export puts the file in place for the unchanged case. The revision is read
  // after it, so the writes counter covers only the loop.
  WriteFplData(*hub, plan, false, nullptr);
  const int first = FplDataRevision();
  std::vector<double> times;
  double nudge = 1e-4;
  for (auto _ : state) {
    if (changing) {
      // The sign flips each pass, so the waypoint moves between two positions instead of drifting
      // away, yet always differs from the previous export. The path is not rebuilt, which leaves
      // only the export in the sample.
      plan->WptAt(5)->fix.lat += nudge;
      nudge = -nudge;
    }
    times.push_back(Timed([&] { WriteFplData(*hub, plan, false, nullptr); }));
  }
  Report(state, times);
  state.counters["writes"] = FplDataRevision() - first;
  state.counters["file_kB"] =
      static_cast<double>(fs::file_size(w.docs / "Kestrane" / "Tessaro" / "MCDUFPLData.txt")) / 1024.0;
}
BENCHMARK(BM_Export250Waypoints)->Arg(0)->Arg(1)->ArgName("changing")->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Every airway of the full-size generated set as a plan of TF legs.
void BM_FullSizeAirwaySweep(benchmark::State& state) {
  fs::path set;
  std::string error;
  if (!EnsureFullNavData(&set, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::vector<cLatLon>> airways;
  std::ifstream in(set / "ats.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("A,", 0) == 0) {
      // One list per A line, so the blocks of an airway become separate plans and the airways
      // counter counts blocks of two or more points.
      airways.emplace_back();
    } else if (line.rfind("S,", 0) == 0 && !airways.empty()) {
      double a, b, c, d;
      char from[32], to[32];
      // A width of 31 leaves room for the terminator in the 32-byte buffers. A line that does not
      // give all six values is dropped.
      if (std::sscanf(line.c_str(), "S,%31[^,],%lf,%lf,%31[^,],%lf,%lf", from, &a, &b, to, &c, &d) == 6) {
        // The first segment gives both its ends and later ones only their far end, so k segments
        // make k + 1 points. This takes each segment to start where the one before it ended.
        if (airways.back().empty()) airways.back().push_back({a, b});
        airways.back().push_back({c, d});
      }
    }
  }
  World& w = TheWorld();
  const fs::path log = w.docs / "sweep.log";
  // The log goes to a file during the sweep so that its lines can be searched afterwards.
  g_fmgsLog = std::fopen(log.c_str(), "w");
  long nan = 0, builds = 0, legs = 0;
  for (auto _ : state) {
    for (const auto& pts : airways) {
      if (pts.size() < 2) continue;
      cFlightPlan* plan = w.world->BuildRoute(pts);
      w.world->SetAircraft(pts[0]);
      w.world->nav()->rebuildRequest = 0;
      w.world->nav()->FPUpdate(plan, true);
      ++builds;
      for (const cFPWaypoint* wp : plan->wpts) {
        ++legs;
        // A waypoint adds at most one here however many of its three values are bad; each bad
        // segment below adds one more.
        if (!std::isfinite(wp->legDist) || !std::isfinite(wp->distToGo) || !std::isfinite(wp->course)) ++nan;
        for (const cPathSegment& s : wp->segs) nan += !guidance::SegmentIsFinite(s);
        for (const cPathSegment& s : wp->transition.segs) nan += !guidance::SegmentIsFinite(s);
      }
    }
  }
  // Closing flushes the buffered lines, so the search below sees them all. The pointer is then
  // cleared so that nothing logs to a closed stream.
  std::fclose(g_fmgsLog);
  g_fmgsLog = nullptr;
  long probably = 0;
  std::ifstream logIn(log);
  for (std::string line; std::getline(logIn, line);) probably += line.find("Probably an error") != std::string::npos;
  state.counters["airways"] = static_cast<double>(builds);
  state.counters["legs"] = static_cast<double>(legs);
  state.counters["nan"] = static_cast<double>(nan);
  state.counters["probably_an_error"] = static_cast<double>(probably);
  if (nan || probably) state.SkipWithError("NaN or 'Probably an error' in the airway sweep");
}
// One pass already builds every airway, and the counters are a check of the results as much as a
// timing.
BENCHMARK(BM_FullSizeAirwaySweep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
