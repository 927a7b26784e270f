// The ND's worst-case frame (target p95 15 ms): ARC 80 NM over the dense region with the four facility layers
// at their caps, a 300-waypoint plan read from an export file with labels and constraints, 16 traffic
// targets, both bearing pointers and their stations, and every data field.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"
#include "tools/navdata_gen/navdata_generator.h"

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

void BM_WorstCaseFrameArc80(benchmark::State& state) {
  const std::string dir = NAVDATA_FULL_DIR;
  if (!fs::exists(dir + "/waypoints.txt")) {
    NavDataGenSummary summary;
    std::string error;
    GenerateNavData(dir, NavDataGenOptions{}, &summary, &error);
  }
  const fs::path root = fs::temp_directory_path() / ("nd_worst_frame_" + std::to_string(::getpid()));
  fs::create_directories(root / "Kestrane" / "Tessaro");
  os::SetDocumentsFolder(root.string());
  os::SetSimulatorFolder(BENCH_DATA_DIR);
  mapdeck::buildDocumentPaths(31);
  mapdeck::DocumentPaths& p = mapdeck::documentPaths();
  p.airportsFile = dir + "/airports.txt";
  p.navaidsFile = dir + "/navaids.txt";
  p.waypointsFile = dir + "/waypoints.txt";
  mapdeck::freeNavLists();
  mapdeck::readAirports();
  mapdeck::readNavaids();
  mapdeck::readWaypoints();

  gauge::testing::TestPanel panel(ImportTable);
  mapdeck::registerNDLVars();
  panel.store().SetLVar("Mod_Xponder_mode", 5);

  std::vector<uint8_t> pixels(340 * 340 * 4);
  const gauge::Surface surface{340, 340, 340 * 4, gauge::PixelFormat::Argb32, pixels.data(), pixels.data()};
  auto g = std::make_unique<mapdeck::TS_ND_Gauge>();
  g->graphics = std::make_unique<mapdeck::NdGraphics>(surface);
  g->drawWidth = g->drawHeight = 340;
  mapdeck::loadSymbolImages(*g);
  std::ofstream(root / "Kestrane" / "Tessaro" / "MCDUFPLData.txt", std::ios::binary) << PlanText();
  mapdeck::readFlightPlanFile(*g);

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

}  // namespace
