// The ND on the full-size navigation data in the dense European region: module start-up reading of the
// facility lists, the nearest refresh at ROSE NAV 40 NM and ARC 320 NM, and one ARC frame with every facility
// layer on.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nav_lists.h"
#include "mapdeck/nd/nearest.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/symbol_images.h"
#include "platform/os/paths.h"
#include "bench/fmgs/full_navdata.h"

namespace {

// Measures the ND's facility handling through module-wide lists and settings that stay in place
// from one benchmark to the next. The data paths are set once, then the lists are read, either by
// the start-up benchmark or by the first preparation that finds them empty. Preparation also fixes
// position, mode, range and search distances, and fills the nearest lists before the timing
// starts. The timed loops then repeat a refresh or draw a whole frame into a memory surface.
void UseFullData() {
  static bool ready = false;
  if (ready) return;
  std::filesystem::path dir;
  std::string error;
  if (!EnsureFullNavData(&dir, &error)) std::fprintf(stderr, "full navigation data: %s\n", error.c_str());
  mapdeck::DocumentPaths& p = mapdeck::documentPaths();
  p.airportsFile = (dir / "airports.txt").string();
  p.navaidsFile = (dir / "navaids.txt").string();
  p.waypointsFile = (dir / "waypoints.txt").string();
  ready = true;
}

// The 95th percentile of the repetitions, beside their mean and median.
double P95(const std::vector<double>& v) {
  // Sorts a copy because the repetitions arrive const. The index is rounded down: for 20
  // repetitions 0.95 * 19 = 18.05 gives index 18, the second largest value. At least one value is
  // required, since size() - 1 is unsigned.
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[static_cast<size_t>(0.95 * (s.size() - 1))];
}

// The process's peak resident memory, which Linux gives in kilobytes. It never falls, so it
// includes whatever earlier benchmarks in the same run needed.
long MaxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_StartUpReadLists(benchmark::State& state) {
  UseFullData();
  for (auto _ : state) {
    // Emptying the lists first makes each iteration a full read. The last iteration leaves them
    // filled, and Prepare then uses them as they are.
    mapdeck::freeNavLists();
    mapdeck::readAirports();
    mapdeck::readNavaids();
    mapdeck::readWaypoints();
  }
  state.counters["airports"] = mapdeck::airportList.size();
  state.counters["intersections"] = mapdeck::intersectionList.size();
  // The lists' own storage (records and ident texts beyond the small-string buffer).
  double bytes =
      mapdeck::airportList.capacity() * sizeof(mapdeck::NavAirport) +
      (mapdeck::vorDmeList.capacity() + mapdeck::ndbList.capacity()) * sizeof(mapdeck::NavStation) +
      mapdeck::intersectionList.capacity() * sizeof(mapdeck::NavIntersection);
  for (const auto& a : mapdeck::airportList)
    bytes += (a.ident.capacity() + 1) * sizeof(wchar_t) + a.name.capacity();
  state.counters["lists_MB"] = bytes / 1e6;
  // This divides kilobytes by 1024, while lists_MB counts millions of bytes, so the two counters
  // use slightly different megabytes.
  state.counters["maxrss_MB"] = MaxRssKb() / 1024.0;
}
BENCHMARK(BM_StartUpReadLists)->Unit(benchmark::kMillisecond)->Iterations(3);

void Prepare(int mode, int range) {
  UseFullData();
  // The waypoints are read last, so a filled intersection list stands for all three reads having
  // been made.
  if (mapdeck::intersectionList.empty()) {
    mapdeck::readAirports();
    mapdeck::readNavaids();
    mapdeck::readWaypoints();
  }
  mapdeck::ownLatitude = 50.0;
  mapdeck::ownLongitude = 8.0;
  mapdeck::ndModeActive = mode;
  mapdeck::ndRangeActive = range;
  // Mode and range must be set before this call, and ndRangeNm is read only after it.
  mapdeck::calcNDScale();
  // Mode 3 searches out to the full range, the other modes to half of it: with ndRangeNm at 40,
  // mode 2 searches 20 NM.
  const int nm = static_cast<int>(mode == 3 ? mapdeck::ndRangeNm.load() : mapdeck::ndRangeNm.load() * 0.5);
  mapdeck::airportMaximumDistance = mapdeck::vorMaximumDistance = mapdeck::ndbMaximumDistance =
      mapdeck::intersectionMaximumDistance = nm;
  mapdeck::updateNearestLists();
}

// Times repeated refreshes from an unchanged position. The counters hold what the last refresh
// found, so a time can be judged against the number of facilities.
void Refresh(benchmark::State& state, int mode, int range) {
  Prepare(mode, range);
  for (auto _ : state) mapdeck::updateNearestLists();
  state.counters["A"] = mapdeck::NearestAirportItemsNumber;
  state.counters["V"] = mapdeck::NearestVORItemsNumber;
  state.counters["N"] = mapdeck::NearestNDBItemsNumber;
  state.counters["I"] = mapdeck::NearestIntersectionItemsNumber;
}
void BM_NearestRoseNav40(benchmark::State& state) { Refresh(state, 2, 2); }
void BM_NearestArc320(benchmark::State& state) { Refresh(state, 3, 5); }
BENCHMARK(BM_NearestRoseNav40)->Unit(benchmark::kMillisecond);
// The centre of the dense region at the longest range: the refresh that a pixel of movement costs there.
BENCHMARK(BM_NearestArc320)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p95", P95)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

void ArcFrameWithLayers(benchmark::State& state, int range) {
  Prepare(3, range);
  // Four bytes a pixel, with a row stride of 340 * 4 bytes. The surface only points into this
  // buffer, so it is declared before the gauge and outlives it.
  std::vector<uint8_t> pixels(340 * 340 * 4);
  gauge::ElementHeader element{};
  element.surface = {340, 340, 340 * 4, gauge::PixelFormat::Argb32, pixels.data(), pixels.data()};
  mapdeck::TS_ND_Gauge g;
  g.graphics = std::make_unique<mapdeck::NdGraphics>(element.surface);
  g.drawWidth = g.drawHeight = 340;
  // The simulator's folder has to be set before the symbol images are loaded.
  os::SetSimulatorFolder(BENCH_DATA_DIR);
  mapdeck::loadSymbolImages(g);
  mapdeck::NdInputs& in = mapdeck::ndInputs();
  in.ndPowered = true;
  in.efisArpt = in.efisNdb = in.efisVor = in.efisWpt = 1;
  // The selectors repeat the mode and range that Prepare made active and both change messages are
  // cleared, so no change is pending when the timing starts.
  in.modeSelector = 3;
  in.rangeSelector = range;
  in.headingGyro = in.headingTrue = 250;
  mapdeck::msgModeChange = mapdeck::msgRangeChange = false;
  for (auto _ : state) mapdeck::drawNDDisplay(g);
}
void BM_ArcFrameWithLayers(benchmark::State& state) { ArcFrameWithLayers(state, 2); }
void BM_ArcFrameWithLayers320(benchmark::State& state) { ArcFrameWithLayers(state, 5); }
BENCHMARK(BM_ArcFrameWithLayers)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p95", P95)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ArcFrameWithLayers320)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p95", P95)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

}  // namespace
