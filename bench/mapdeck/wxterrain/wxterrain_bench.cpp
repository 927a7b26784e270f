// The weather radar's worker cycle (one swept wedge with the averaged field), the terrain pipeline's
// heaviest frame, and the calls one ND frame makes into the radar and terrain together.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "mapdeck/wxterrain/testing/fake_nd.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "tools/terrain_gen/terrain_relief.h"

namespace {

using wxterrain::NdInputs;
using wxterrain::WxTerrainSystem;
using wxterrain::testing::FakeNd;

// The calling thread's CPU time in milliseconds: the work of a frame, without the time the thread waited
// for a core on a loaded machine (the wall clock's maxima there are the scheduler's).
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

const std::string& database() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "wxterrain_bench_db.dat").string();
    std::string error;
    terrain_gen::WriteDatabase(p, 45, 55, 0, 17, &error);
    return p;
  }();
  return path;
}

NdInputs inputs(int mode, int range) {
  NdInputs in;
  const double r = M_PI / 180;
  in.latitude = terrain_gen::kAirportLat + 20.5 * std::cos(250 * r) / 60;
  in.longitude = terrain_gen::kAirportLon + 20.5 * std::sin(250 * r) / (60 * std::cos(in.latitude * r));
  in.altitudeFt = 4000, in.headingTrue = 250, in.groundSpeedKt = 300;
  in.displayMode = mode, in.rangeSelector = range, in.radarOn = true, in.wxSys = 0, in.wxBackgroundScan = 0;
  in.ndTerr = 0, in.terrainEnabled = true, in.terrBright = 20, in.gain = 25;
  return in;
}

// Every grid point reports three layers; the storm core gives heavy rain.
void fillGrid(WxTerrainSystem& sys, FakeNd& nd) {
  for (int f = 0; f < 900; ++f) {
    sys.doProcessWxRadar();
    std::vector<FakeNd::Request> obs;
    obs.swap(nd.observations);
    nd.cloudRequests.clear();
    for (const auto& o : obs) {
      const bool core = std::fabs(o.b - sys.inputs().latitude) < 0.2;
      const std::string m = core ? "M BKN020&CB0400HHR020 OVC090&CU0400MMR090 BKN250&CI0400LLS250 "
                                 : "M FEW030&CU0400LVR030 OVC090&ST0400NNN000 ";
      sys.putMetarToWXPrecipArray(true, o.id, m);
      sys.storeSkippedText(o.id, m);
    }
    nd.advance(40);
  }
}

void BM_RadarWorkerCycle(benchmark::State& state) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(database());
  sys.setInputs(inputs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  for (int f = 0; f < 40; ++f) sys.processTerrOnND(), nd.advance(40);
  fillGrid(sys, nd);
  for (auto _ : state) {
    nd.advance(40);
    sys.doProcessWxRadar();
    if (sys.workerRequest()) sys.runWorkerCycle();
  }
}
BENCHMARK(BM_RadarWorkerCycle)->Args({3, 5})->Args({1, 2})->Unit(benchmark::kMillisecond);

void BM_TerrainFrame(benchmark::State& state) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(database());
  nd.realClock = true;
  NdInputs in = inputs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  in.ndTerr = 1;
  sys.setInputs(in);
  double sum[9] = {};
  int count[9] = {};
  double worst[9] = {};
  for (auto _ : state) {
    const double t0 = threadCpuMs();
    sys.setTerrainStateIfIdle();
    const int s = sys.terrainState();
    sys.processTerrOnND();
    const double ms = threadCpuMs() - t0;
    if (s >= 0 && s < 9) sum[s] += ms, ++count[s], worst[s] = std::max(worst[s], ms);
    nd.advance(40);
  }
  // The mean and the longest frame of each state in CPU time (each state is one frame's work; the reader
  // and the projection stop after a millisecond of the wall clock).
  for (int s = 1; s < 9; ++s)
    if (count[s]) {
      state.counters["state" + std::to_string(s) + "_ms"] = sum[s] / count[s];
      state.counters["state" + std::to_string(s) + "_max_ms"] = worst[s];
    }
}
BENCHMARK(BM_TerrainFrame)->Args({3, 2})->Args({1, 5})->Unit(benchmark::kMillisecond);

void BM_NdFrameCalls(benchmark::State& state) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(database());
  sys.createCloudScans();
  NdInputs in = inputs(3, 2);
  in.ndTerr = 0;
  sys.setInputs(in);
  fillGrid(sys, nd);
  nd.realClock = true;
  sys.startWorkerThreads();
  const double pos[2] = {in.longitude, in.latitude};
  std::vector<double> times, cpu;
  double partMax[4] = {};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = threadCpuMs();
    auto lap = [&, last = c0](int i) mutable {
      const double now = threadCpuMs();
      partMax[i] = std::max(partMax[i], now - last);
      last = now;
    };
    sys.processCloudScan();
    sys.updatePirroEffect(pos);
    lap(0);
    sys.setTerrainStateIfIdle();
    sys.processTerrOnND();
    lap(1);
    sys.doProcessWxRadar();
    lap(2);
    sys.drawTerrainAhead();
    sys.drawWxTexts();
    lap(3);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back(threadCpuMs() - c0);
    nd.texts.clear();
    nd.cloudRequests.clear();
    nd.observations.clear();
    nd.advance(40);
  }
  // Wall clock, and the gauge thread's CPU time with the longest of each call in it.
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["median_frame_ms"] = times[times.size() / 2];
  state.counters["p99_frame_ms"] = times[times.size() * 99 / 100];
  state.counters["max_frame_ms"] = times.back();
  state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
  state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100];
  state.counters["cpu_max_ms"] = cpu.back();
  state.counters["cpu_max_scans_ms"] = partMax[0], state.counters["cpu_max_terrain_ms"] = partMax[1];
  state.counters["cpu_max_radar_ms"] = partMax[2], state.counters["cpu_max_texts_ms"] = partMax[3];
  sys.stopWorkerThreads();
}
BENCHMARK(BM_NdFrameCalls)->Unit(benchmark::kMillisecond);

}  // namespace
