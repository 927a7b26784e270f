// The plan on the ND: reading a 250-waypoint export file (target 3 ms) and drawing the route of a 6,000 NM
// plan (target 1 ms), with its labels for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mapdeck/nd/fpl_reader.h"
#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nd_route.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"
#include "platform/os/paths.h"

namespace {

namespace fs = std::filesystem;

// Builds a synthetic plan as export text, writes it to a temporary Documents folder and times
// either the reading of it or the drawing of the route. The text generator chains waypoints by
// moving along the sphere, and the fixture class sets the folders, writes the file and owns the
// gauge with its pixels. Reading fills the gauge's waypoints and module-wide counters, so the
// drawing benchmarks read the file once before their loop.
constexpr double kPi = 3.141592653589793;

// A point at a distance (NM) and course (degrees) from another, on the sphere.
void Move(double lat, double lon, double course, double nm, double* outLat, double* outLon) {
  const double d = nm / mapdeck::kEarthRadiusNm, c = course * kPi / 180, p = lat * kPi / 180,
               l = lon * kPi / 180;
  const double p2 = std::asin(std::sin(p) * std::cos(d) + std::cos(p) * std::sin(d) * std::cos(c));
  // atan2 keeps the quadrant for every course. The sum can pass the date line, and the remainder
  // below brings it back within 180 degrees either way: 181 becomes -179.
  const double l2 =
      l + std::atan2(std::sin(c) * std::sin(d) * std::cos(p), std::cos(d) - std::sin(p) * std::sin(p2));
  *outLat = p2 * 180 / kPi;
  *outLon = std::remainder(l2 * 180 / kPi, 360.0);
}

// An export file as the writer makes it: a waypoint line, two or three pieces and a data line per leg,
// constraints on some, a few profile points. `legNm` apart, turning a little at each waypoint.
std::string PlanText(int waypoints, double legNm) {
  std::string text = "MCDUFlightPlanRev:7\r\nMCDUAppName:ILS25C\r\n";
  double lat = 50.03, lon = 8.57, course = 280;
  char line[512];
  for (int i = 0; i < waypoints; ++i) {
    const bool airport = i == 0 || i == waypoints - 1;
    // The fields vary with the index. Waypoint 35 gets the time [00:35], a 2 in the constraint
    // field (divisible by 7), altitude 10350 and a 1 for being divisible by 5.
    std::snprintf(line, sizeof line, "%s,%s,W%04d,%f,%f,%f,0,%d,[%02d:%02d],%d,%d,0,%d,%d,%s,%d\r\n",
                  airport ? "APT" : "WPT", i == 0 ? "IF" : "TF", i, lat, lon, 1.9, i % 2, i / 60 % 24, i % 60,
                  i % 7 == 0 ? 2 : 0, 10000 + i * 10, i % 5 == 0, 250, airport ? "EDDF25C" : "", i % 7 == 0);
    text += line;
    double nLat, nLon;
    // The turns alternate between -2 and +3 degrees, so the course runs 278, 281, 279 and gains
    // one degree every two waypoints. It isn't wrapped at 360, which the trigonometry doesn't
    // mind.
    course += i % 2 ? 3 : -2;
    Move(lat, lon, course, legNm, &nLat, &nLon);
    // The last waypoint has no leg after it, so 250 waypoints give 249 straight and 249 curve
    // lines.
    if (i + 1 < waypoints) {
      std::snprintf(line, sizeof line,
                    "SEG,STRAIGHT,%f,%f,%f,%f,0.000000,0.000000,0.000000,0.000000,0.000000\r\n", lat, lon,
                    nLat, nLon);
      text += line;
      // The first two positions are both the next waypoint and the third lies 0.03 degrees east of
      // it. The two angles are three degrees apart.
      std::snprintf(line, sizeof line, "SEG,CURVE,%f,%f,%f,%f,%f,%f,%f,%f,%f\r\n", nLat, nLon, nLat, nLon,
                    nLat, nLon + 0.03, course - 90, course - 87, 1.9);
      text += line;
    }
    std::snprintf(line, sizeof line, "DAT,0, %.1f, %.1f, 0.0, %d. TR=[0, 0,  0.0,  0.0] FL=0x0, Idx=%d.\r\n",
                  legNm, legNm * (waypoints - i), static_cast<int>(course), i);
    text += line;
    // Matches indexes 25, 75, 125 and so on, which makes five such lines in a 250-waypoint plan.
    if (i % 50 == 25) {
      std::snprintf(line, sizeof line, "PSD,NO,(T/D),%f,%f,0.000000,0,0,[00:00],0,0,0,0,0,TOD,3\r\n", lat,
                    lon);
      text += line;
    }
    lat = nLat;
    lon = nLon;
  }
  return text;
}

// The folder name depends only on the process, and the destructor deletes it, so only one Plan may
// exist at a time.
class Plan {
 public:
  Plan(int waypoints, double legNm) {
    root_ = fs::temp_directory_path() / ("nd_route_bench_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Kestrane" / "Tessaro");
    // Both folders are set before the document paths are built, and the paths before the ini file
    // is read.
    os::SetDocumentsFolder(root_.string());
    os::SetSimulatorFolder(BENCH_DATA_DIR);
    mapdeck::buildDocumentPaths(31);
    mapdeck::readNavDataIni();
    // Binary mode keeps the \r\n endings as written. The temporary stream closes at the end of the
    // statement, so the file is complete before anything reads it.
    std::ofstream(root_ / "Kestrane" / "Tessaro" / "MCDUFPLData.txt", std::ios::binary)
        << PlanText(waypoints, legNm);
    // The buffer gets its final size before the surface takes its address; resizing it later would
    // leave the surface pointing at freed memory.
    pixels_.assign(340 * 340 * 4, 0);
    surface_ = {340, 340, 340 * 4, gauge::PixelFormat::Argb32, pixels_.data(), pixels_.data()};
    g = std::make_unique<mapdeck::TS_ND_Gauge>();
    g->graphics = std::make_unique<mapdeck::NdGraphics>(surface_);
  }
  ~Plan() { fs::remove_all(root_); }
  std::unique_ptr<mapdeck::TS_ND_Gauge> g;

 private:
  fs::path root_;
  std::vector<uint8_t> pixels_;
  gauge::Surface surface_;
};

void BM_ReadExport250(benchmark::State& state) {
  Plan plan(250, 12);
  for (auto _ : state) benchmark::DoNotOptimize(mapdeck::readFlightPlanFile(*plan.g));
  state.counters["waypoints"] = mapdeck::MCDUFPLWaypointCounter;
  state.counters["segments"] = mapdeck::ndFplSegmentCount;
}
BENCHMARK(BM_ReadExport250)->Unit(benchmark::kMillisecond);

// 250 legs of 24 NM: 6,000 NM. ARC at `range` around the first waypoint, heading 280.
void DrawRoute(benchmark::State& state, int use, bool labels) {
  // 251 waypoints make 250 legs.
  Plan plan(251, 24);
  mapdeck::readFlightPlanFile(*plan.g);
  mapdeck::ndModeActive = 3;
  mapdeck::ndRangeActive = static_cast<int>(state.range(0));
  mapdeck::ndHeadingTrue = 280;
  mapdeck::calcNDScale();
  // This switch is all that separates the segment benchmark from the waypoint one at the same
  // range.
  mapdeck::gaugeSettings().useFPLSegments = use;
  mapdeck::ndInputs().efisCstr = 1;
  mapdeck::NdGraphics& gr = *plan.g->graphics;
  const mapdeck::NdFplWaypoint& w0 = plan.g->waypoints[0];
  for (auto _ : state) {
    // The origin is set anew in each frame, at mid-width and 70 pixels above the bottom edge, and
    // again before the labels so that they don't depend on the transform drawRoute leaves behind.
    gr.BeginFrame();
    gr.ResetTransform();
    gr.TranslateTransform(170, 270);
    mapdeck::drawRoute(*plan.g, w0.latitude, w0.longitude, true);
    if (labels) {
      gr.ResetTransform();
      gr.TranslateTransform(170, 270);
      mapdeck::drawWaypointLabels(*plan.g, w0.latitude, w0.longitude, true);
    }
    gr.EndFrame();
  }
}
void BM_RouteSegments6000Nm(benchmark::State& state) { DrawRoute(state, 1, false); }
void BM_RouteFromWaypoints6000Nm(benchmark::State& state) { DrawRoute(state, 0, false); }
void BM_RouteAndLabels6000Nm(benchmark::State& state) { DrawRoute(state, 1, true); }
// The arguments are range selections, not miles; 2 and 5 are common to all three benchmarks, so
// their times can be compared.
BENCHMARK(BM_RouteSegments6000Nm)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteFromWaypoints6000Nm)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteAndLabels6000Nm)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
