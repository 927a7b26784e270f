// The FMGC pass in NAV on a 250-waypoint plan, flown from the origin to the destination by a kinematic
// aircraft that banks as the guidance asks: the hub's whole cycle (cFMGC_Data::Update: sensors, AP/FD
// buttons, modes, the lateral guidance with fly_lnav and its sequencing under the flight-plan lock, the 2-s
// builds of the eight plans with the export writes that follow a sequencing) on 50-ms passes. Predictions
// are left out: the seven-hour flight measures them. Every pass is timed; the passes that sequenced a
// waypoint are also reported apart. The flight fails unless every waypoint before the destination is
// sequenced, in order and near its fix, and the aircraft stays on the route. Target: p99 below 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/fmgs/pass_times.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/plan/flight_plan.h"
#include "tools/pathplot/sample_plans.h"

namespace {

namespace fs = std::filesystem;
using namespace guidance;

constexpr int kWaypoints = 250;
constexpr double kDt = 0.05;    // s, one update-thread pass
constexpr double kTas = 300.0;  // kt

// A point-mass aircraft without wind: it banks towards the bank request (positive left) with a one-second
// lag and turns coordinated.
struct Aircraft {
  cLatLon p;
  double heading = 0.0;
  double bank = 0.0;
  void Step(double bankRequest, double dt) {
    bank += (std::clamp(bankRequest, -30.0, 30.0) - bank) * std::min(1.0, dt);
    heading = Wrap360(heading - 1091.0 * std::tan(DegToRad(bank)) / kTas * dt);
    p = Move(p, heading, kTas * dt / 3600.0);
  }
};

void BM_GuidancePass250Waypoints(benchmark::State& state) {
  const fs::path docs = fs::temp_directory_path() / ("fmgs_guidance_bench_" + std::to_string(::getpid()));
  fs::create_directories(docs / "Kestrane" / "Tessaro");
  for (auto _ : state) {
    path_samples::SampleWorld world(docs.string());
    cADIRU_Device adiru(1);
    cFMGS_Root& root = world.root();
    root.adiru = &adiru;
    root.lnav = world.nav();
    cFMGC_Data* hub = world.hub();
    hub->adiruInUse = &adiru;
    InstallGuidanceHooks(hub, world.nav());
    InstallPathBuilderHooks(hub, world.nav());
    cNamedVar("DC_ESS_Avail").SetDouble(1.0);

    // Legs of 5 to 9 NM whose courses swing by up to 30 degrees from one leg to the next.
    std::vector<cLatLon> pts = {{45.0, 2.0}};
    for (int i = 1; i < kWaypoints; ++i)
      pts.push_back(Move(pts.back(), 40.0 + 35.0 * std::sin(i * 0.9), 5.0 + (i * 37 % 5)));
    cFlightPlan* plan = world.BuildRoute(pts);
    Aircraft a;
    a.heading = Bearing(pts[0], pts[1]);
    a.p = Move(pts[0], a.heading, 0.5);
    world.SetAircraft(a.p);
    world.nav()->FPUpdate(plan, true);  // built as the pages build a plan they edited

    cFrameTimer& timer = *root.frameTimer;
    timer.previous = -1.0;
    timer.now = 0.0;
    std::vector<double> wall, cpu, seqWall, seqCpu;
    wall.reserve(450000);
    cpu.reserve(450000);
    int sequenced = 0;
    bool inOrder = true, arrived = false;
    double maxXtk = 0.0, flown = 0.0;
    double seqDist = 0.0;  // NM, the farthest the aircraft was from a waypoint it sequenced
    for (int pass = 0; pass < 1000000 && !arrived; ++pass) {
      // The aircraft's state into the unit and into the services the path builder reads.
      adiru.heading = adiru.fbwHeading = a.heading;
      adiru.bank = a.bank;
      adiru.tas = adiru.cas = adiru.v160 = kTas;
      world.SetAircraft(a.p);
      world.services.speed = kTas;
      world.services.track = a.heading;
      world.services.bank = a.bank;

      const int before = plan->WptCount();
      const PassTime t = TimePass([&] { hub->Update(); });
      if (pass == 1) {
        // The sides came up on the first pass and the flight state was reset on the second: NAV engaged
        // with the flight director on.
        hub->apState.fd1On = 1;
        hub->latActive = 3;
      } else if (pass > 1) {
        if (hub->latActive != 3) break;  // NAV dropped
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
        if (plan->WptCount() < before) {
          // The passed waypoint stays first in the list, as the FROM waypoint.
          char expected[24];
          std::snprintf(expected, sizeof expected, "R%03d", sequenced + 1);
          const cFPWaypoint* passed = plan->WptAt(0);
          inOrder = inOrder && passed && std::string(passed->ident) == expected;
          if (passed) seqDist = std::max(seqDist, Distance(a.p, passed->fix));
          ++sequenced;
          seqWall.push_back(t.wall);
          seqCpu.push_back(t.cpu);
        }
        if (hub->apState.lnav.kind == 3) maxXtk = std::max(maxXtk, std::fabs(hub->apState.lnav.crossTrack));
        const cFPWaypoint* to = ToWaypoint(plan);
        arrived = !to || (to->role == kRoleDestination && Distance(a.p, to->fix) < 0.5);
      }
      a.Step(hub->apState.bankRequest, kDt);
      flown += kTas * kDt / 3600.0;
      timer.previous = timer.now;
      timer.now += kDt;
    }
    if (!arrived || sequenced != kWaypoints - 2 || !inOrder || maxXtk > 1.0 || seqDist > 2.0) {
      const std::string why = "sequenced " + std::to_string(sequenced) + " of " + std::to_string(kWaypoints - 2) +
                              (inOrder ? "" : " out of order") + (arrived ? "" : ", destination not reached") +
                              ", max |xtk| " + std::to_string(maxXtk) + " NM, sequenced up to " +
                              std::to_string(seqDist) + " NM from the fix";
      state.SkipWithError(why.c_str());
    }
    state.counters["wpts_sequenced"] = sequenced;
    state.counters["passes"] = static_cast<double>(wall.size());
    state.counters["NM_flown"] = flown;
    state.counters["max_xtk_NM"] = maxXtk;
    state.counters["max_seq_dist_NM"] = seqDist;
    state.counters["p50_us"] = Percentile(wall, 0.5) * 1e6;
    state.counters["p99_us"] = Percentile(wall, 0.99) * 1e6;
    state.counters["p999_us"] = Percentile(wall, 0.999) * 1e6;
    state.counters["max_us"] = Percentile(wall, 1.0) * 1e6;
    state.counters["cpu_p50_us"] = Percentile(cpu, 0.5) * 1e6;
    state.counters["cpu_p99_us"] = Percentile(cpu, 0.99) * 1e6;
    state.counters["cpu_p999_us"] = Percentile(cpu, 0.999) * 1e6;
    state.counters["cpu_max_us"] = Percentile(cpu, 1.0) * 1e6;
    state.counters["seq_p50_us"] = Percentile(seqWall, 0.5) * 1e6;
    state.counters["seq_cpu_p50_us"] = Percentile(seqCpu, 0.5) * 1e6;
    state.counters["seq_cpu_max_us"] = Percentile(seqCpu, 1.0) * 1e6;
    root.adiru = nullptr;
    root.lnav = nullptr;
  }
  fs::remove_all(docs);
}
BENCHMARK(BM_GuidancePass250Waypoints)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
