// The guidance work of one update pass on a 250-waypoint plan in NAV: ILS deviations, the filtered state,
// the AP/FD buttons, the mode logic and the lateral guidance with fly_lnav under the flight-plan lock. The
// aircraft moves along the route between passes, so sequencing is part of the measure. Target: median
// below 0.2 ms, p99 below 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fmgs/equipment/adiru_device.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/plan/flight_plan.h"
#include "tools/pathplot/sample_plans.h"

namespace {

namespace fs = std::filesystem;

void BM_GuidancePass250Waypoints(benchmark::State& state) {
  const fs::path docs = fs::temp_directory_path() / ("fmgs_guidance_bench_" + std::to_string(::getpid()));
  fs::create_directories(docs / "Kestrane" / "Tessaro");
  {
    path_samples::SampleWorld world(docs.string());
    cADIRU_Device adiru(1);
    world.root().adiru = &adiru;
    world.root().lnav = world.nav();
    cFMGC_Data* hub = world.hub();
    std::vector<cLatLon> pts = {{45.0, 2.0}};
    for (int i = 0; i < 249; ++i)
      pts.push_back(guidance::Move(pts.back(), 40.0 + 35.0 * std::sin(i * 0.7), 8.0 + (i * 37 % 13)));
    cFlightPlan* plan = world.BuildRoute(pts);
    hub->apState.fd1On = 1;
    hub->latActive = 3;
    hub->frameDt = 0.05;
    hub->heightAgl = 10000.0;
    cLatLon p = guidance::Move(pts[0], 45.0, 1.0);
    double along = 0.0;
    std::vector<double> times;
    times.reserve(20000);
    int passes = 0;
    for (auto _ : state) {
      // 250 kt at 50 ms a pass is 0.0035 NM; move 100 times faster so the run crosses several waypoints.
      const cFPWaypoint* to = ToWaypoint(plan);
      if (!to) break;
      const double course = guidance::Bearing(p, to->fix);
      p = guidance::Move(p, course, 0.35);
      along += 0.35;
      world.SetAircraft(p);
      adiru.heading = adiru.fbwHeading = course;
      adiru.tas = adiru.cas = 250.0;
      hub->aircraft.heading = hub->aircraft.track = course;
      hub->aircraft.tas = hub->aircraft.cas = 250.0;
      if (++passes % 40 == 0) world.nav()->FPUpdate(plan, true);  // the cycle's 2-s build, outside the timing
      const auto t0 = std::chrono::steady_clock::now();
      UpdateIlsDeviations(*hub);
      FilterAircraftState(*hub);
      ReadAPButtons(*hub);
      UpdateModes(*hub);
      UpdateLateralGuidance(*hub, world.nav());
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      hub->latActive = 3;
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
      state.counters["median_us"] = times[times.size() / 2] * 1e6;
      state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] * 1e6;
      state.counters["max_us"] = times.back() * 1e6;
    }
    state.counters["NM_flown"] = along;
    state.counters["wpts_left"] = plan->WptCount();
    world.root().adiru = nullptr;
    world.root().lnav = nullptr;
  }
  fs::remove_all(docs);
}
BENCHMARK(BM_GuidancePass250Waypoints)->Iterations(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
