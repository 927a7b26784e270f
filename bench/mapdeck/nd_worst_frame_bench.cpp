// The ND's worst-case frame (target p95 15 ms): ARC 80 NM over the dense region with the four facility layers
// at their caps, a 300-waypoint plan read from an export file with labels and constraints, 16 traffic
// targets, both bearing pointers and their stations, and every data field.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mapdeck/nd/chronometer.h"
#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/fpl_reader.h"
#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/module_frame.h"
#include "mapdeck/nd/nav_lists.h"
#include "mapdeck/nd/nearest.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/symbol_images.h"
#include "mapdeck/nd/traffic.h"
#include "mapdeck/nd/wx_terrain.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "tools/navdata_gen/navdata_generator.h"
#include "tools/terrain_gen/terrain_relief.h"

namespace {

namespace fs = std::filesystem;

constexpr double kLat = 50.0, kLon = 8.0;

// 300 waypoints 0.25 NM apart heading 280 from the aircraft, each leg a straight piece, every fifth with an
// altitude constraint: the whole plan lies on the ARC 80 NM picture.
std::string PlanText() {
  std::string text = "MCDUFlightPlanRev:7\r\nMCDUAppName:ILS25C\r\n";
  double lat = kLat, lon = kLon;
  const double dLat = 0.25 / 60 * std::cos(280 * M_PI / 180),
               dLon = 0.25 / 60 * std::sin(280 * M_PI / 180) / std::cos(kLat * M_PI / 180);
  char line[512];
  for (int i = 0; i < 300; ++i) {
    const bool airport = i == 0 || i == 299;
    std::snprintf(line, sizeof line, "%s,%s,W%04d,%f,%f,%f,0,%d,[%02d:%02d],%d,%d,0,%d,%d,%s,%d\r\n",
                  airport ? "APT" : "WPT", i == 0 ? "IF" : "TF", i, lat, lon, 1.9, i % 2, i / 60 % 24, i % 60,
                  i % 5 == 0 ? 2 : 0, 10000 + i * 10, i % 5 == 0, 250, airport ? "EDDF25C" : "", 0);
    text += line;
    std::snprintf(line, sizeof line,
                  "SEG,STRAIGHT,%f,%f,%f,%f,0.000000,0.000000,0.000000,0.000000,0.000000\r\n", lat, lon,
                  lat + dLat, lon + dLon);
    text += line;
    lat += dLat, lon += dLon;
  }
  return text;
}

// The generated world-size navigation data (made once) read into the ND's lists, with the Documents folder
// at root and the simulator's folder at sim.
void ReadFullNavData(const fs::path& root, const std::string& sim) {
  const std::string dir = NAVDATA_FULL_DIR;
  if (!fs::exists(dir + "/waypoints.txt")) {
    NavDataGenSummary summary;
    std::string error;
    GenerateNavData(dir, NavDataGenOptions{}, &summary, &error);
  }
  fs::create_directories(root / "Kestrane" / "Tessaro");
  os::SetDocumentsFolder(root.string());
  os::SetSimulatorFolder(sim);
  mapdeck::buildDocumentPaths(31);
  mapdeck::DocumentPaths& p = mapdeck::documentPaths();
  p.airportsFile = dir + "/airports.txt";
  p.navaidsFile = dir + "/navaids.txt";
  p.waypointsFile = dir + "/waypoints.txt";
  mapdeck::freeNavLists();
  mapdeck::readAirports();
  mapdeck::readNavaids();
  mapdeck::readWaypoints();
}

// A gauge drawing into the pixels, its symbols loaded and the 300-waypoint plan read.
std::unique_ptr<mapdeck::TS_ND_Gauge> PlanGauge(const fs::path& root, std::vector<uint8_t>* pixels) {
  pixels->assign(340 * 340 * 4, 0);
  const gauge::Surface surface{340, 340, 340 * 4, gauge::PixelFormat::Argb32, pixels->data(), pixels->data()};
  auto g = std::make_unique<mapdeck::TS_ND_Gauge>();
  g->graphics = std::make_unique<mapdeck::NdGraphics>(surface);
  g->drawWidth = g->drawHeight = 340;
  mapdeck::loadSymbolImages(*g);
  std::ofstream(root / "Kestrane" / "Tessaro" / "MCDUFPLData.txt", std::ios::binary) << PlanText();
  mapdeck::readFlightPlanFile(*g);
  return g;
}

void BM_WorstCaseFrameArc80(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("nd_worst_frame_" + std::to_string(::getpid()));
  ReadFullNavData(root, BENCH_DATA_DIR);
  gauge::testing::TestPanel panel(ImportTable);
  mapdeck::registerNDLVars();
  panel.store().SetLVar("Mod_Xponder_mode", 5);
  std::vector<uint8_t> pixels;
  auto g = PlanGauge(root, &pixels);

  mapdeck::ownLatitude = kLat, mapdeck::ownLongitude = kLon, mapdeck::ownAltitude = 10000;
  mapdeck::NdInputs& in = mapdeck::ndInputs();
  in.ndPowered = true;
  in.efisArpt = in.efisNdb = in.efisVor = in.efisWpt = in.efisCstr = 1;
  in.modeSelector = 3, in.rangeSelector = 3, in.ndBright = 20;
  in.headingGyro = in.headingTrue = 280;
  in.groundSpeed = 300, in.trueAirspeed = 320, in.windSpeed = 30, in.windDirection = 250;
  in.radioHeight = 10000, in.verticalSpeed = 0;
  in.nextToIndex = 5, in.appType = 1, in.chronoSwitch = 1;
  in.selector1 = 0, in.selector2 = 2;
  in.mcduVor1 = 114.2, in.nav2HasNav = true, in.nav2Ident = "FFM", in.nav2Dme = 12.4f, in.nav2Radial = 200;
  in.vor2Position = {kLat + 0.1, kLon + 0.1, 100};
  in.mcduAdf2 = 375, in.adf2Signal = 1, in.adf2Ident = "CHA", in.adf2Radial = 60;
  in.adf2Position = {kLat - 0.1, kLon + 0.2, 100};
  in.energyVisible = true, in.energy = 30, in.levelOffData = 11, in.levelOffDist = 20, in.pathOffset = 2.5;
  in.crossTrackError = 0.4;
  mapdeck::chronoSeconds = 3661;
  mapdeck::ndModeActive = 3, mapdeck::ndRangeActive = 3, mapdeck::ndHeadingTrue = 280;
  mapdeck::calcNDScale();
  mapdeck::airportMaximumDistance = mapdeck::vorMaximumDistance = mapdeck::ndbMaximumDistance =
      mapdeck::intersectionMaximumDistance = 80;
  mapdeck::updateNearestLists();
  // 16 targets within 10 NM, some climbing, one an advisory.
  mapdeck::trafficTargetCount = 16;
  for (int k = 0; k < 16; ++k) {
    mapdeck::TrafficTarget& t = mapdeck::trafficTargets[k];
    t.latitude = kLat + (k % 4 - 1.5) * 0.04, t.longitude = kLon + (k / 4 - 1.5) * 0.06;
    t.distance = 1 + k * 0.5, t.altitude = 10000 + (k - 8) * 400, t.radioHeight = 9000;
    t.atcId = "T" + std::to_string(k);
    mapdeck::trafficTrend[k] = {0, t.altitude - (k % 3 - 1) * 20, t.atcId};
  }
  mapdeck::msgModeChange = mapdeck::msgRangeChange = false;
  for (auto _ : state) mapdeck::drawNDDisplay(*g);
  state.counters["plan"] = mapdeck::MCDUFPLWaypointCounter;
  state.counters["A"] = mapdeck::NearestAirportItemsNumber;
  state.counters["I"] = mapdeck::NearestIntersectionItemsNumber;
  mapdeck::trafficTargetCount = 0;
  fs::remove_all(root);
}
BENCHMARK(BM_WorstCaseFrameArc80)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p95",
                        [](const std::vector<double>& v) {
                          std::vector<double> s = v;
                          std::sort(s.begin(), s.end());
                          return s[static_cast<size_t>(0.95 * (s.size() - 1))];
                        })
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

// The whole ND frame on the gauge thread with the weather radar on (its worker thread painting beside it)
// and the terrain pipeline running (its database generated around the sample airport), ARC 40 NM with the
// facility layers at their caps, the plan and the fields, on the wall clock: the median, p99 and longest
// frame, as wall time and as the gauge thread's CPU time (on a loaded machine the wall clock's longest
// frames are the scheduler's).
void BM_FrameWithRadarAndTerrain(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("nd_radar_frame_" + std::to_string(::getpid()));
  const fs::path sim = root / "Sim";
  fs::create_directories(sim / "Kestrane" / "Tessaro_Fallback" / "TerrOnND");
  for (const auto& entry : fs::directory_iterator(BENCH_DATA_DIR))
    if (!fs::exists(sim / entry.path().filename()))
      fs::create_directory_symlink(entry.path(), sim / entry.path().filename());
  std::string error;
  terrain_gen::WriteDatabase(
      (sim / "Kestrane" / "Tessaro_Fallback" / "TerrOnND" / "VMDBTerrOnND.dat").string(),
      terrain_gen::kAirportLat - 2, terrain_gen::kAirportLat + 2, terrain_gen::kAirportLon - 3,
      terrain_gen::kAirportLon + 3, &error);
  ReadFullNavData(root, sim.string());
  os::SetClockMode(os::ClockMode::Real);
  gauge::testing::TestPanel panel(ImportTable);
  mapdeck::registerNDLVars();
  std::vector<uint8_t> pixels;
  auto g = PlanGauge(root, &pixels);

  // 20 NM out from the sample airport towards its ridge, at 4,000 ft.
  const double lat = terrain_gen::kAirportLat + 20.5 * std::cos(250 * M_PI / 180) / 60;
  const double lon =
      terrain_gen::kAirportLon + 20.5 * std::sin(250 * M_PI / 180) / (60 * std::cos(lat * M_PI / 180));
  mapdeck::ownLatitude = lat, mapdeck::ownLongitude = lon, mapdeck::ownAltitude = 4000;
  mapdeck::NdInputs& in = mapdeck::ndInputs();
  in.ndPowered = true, in.dcEssAvail = 1, in.overheadTerr = true, in.wxSys = 0, in.terrBright = 20;
  in.efisArpt = in.efisNdb = in.efisVor = in.efisWpt = in.efisCstr = 1;
  in.modeSelector = 3, in.rangeSelector = 2, in.ndBright = 20;
  in.headingGyro = in.headingTrue = 250;
  in.groundSpeed = 300, in.trueAirspeed = 320, in.nextToIndex = 5;
  mapdeck::wxShared().wxRadarOn = true;
  mapdeck::wxShared().wxGain = 25;
  mapdeck::ndModeActive = 3, mapdeck::ndRangeActive = 2, mapdeck::ndHeadingTrue = 250;
  mapdeck::calcNDScale();
  mapdeck::airportMaximumDistance = mapdeck::vorMaximumDistance = mapdeck::ndbMaximumDistance =
      mapdeck::intersectionMaximumDistance = 40;
  mapdeck::updateNearestLists();
  mapdeck::msgModeChange = mapdeck::msgRangeChange = false;
  mapdeck::wxTerrain().startWorkerThreads();
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    timespec c0{}, c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    mapdeck::drawNDDisplay(*g);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6);
    // The simulator's frame rate: the radar sweeps with the wall clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  mapdeck::wxTerrain().stopWorkerThreads();
  mapdeck::wxShared().wxRadarOn = false;
  for (auto* v : {&wall, &cpu}) std::sort(v->begin(), v->end());
  state.counters["median_ms"] = wall[wall.size() / 2];
  state.counters["p99_ms"] = wall[wall.size() * 99 / 100];
  state.counters["max_ms"] = wall.back();
  state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
  state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100];
  state.counters["cpu_max_ms"] = cpu.back();
  state.counters["terrain_state"] = mapdeck::wxShared().terrainState.load();
  fs::remove_all(root);
}
BENCHMARK(BM_FrameWithRadarAndTerrain)->Unit(benchmark::kMillisecond)->Iterations(1500)->UseRealTime();

}  // namespace
