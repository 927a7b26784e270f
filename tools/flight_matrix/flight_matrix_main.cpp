// flight_matrix: flies the flights of a seeded run of the flight matrix and writes one result line per
// flight, with a picture, the events and the module's log of each failing one.
//   flight_matrix --sim DIR --out DIR [--n N] [--seed S] [--first K] [--step J] [--generated]
// flies the flights K, K+J, ... below N (so that several processes share a run); --generated flies over a
// scratch copy of the navigation data with random procedures added (from the same seed).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/flight_matrix/flight_matrix.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string sim, out;
  int n = 1000, first = 0, step = 1;
  unsigned long long seed = 1;
  bool generated = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "flight_matrix: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--sim")
      sim = value();
    else if (a == "--out")
      out = value();
    else if (a == "--n")
      n = std::atoi(value().c_str());
    else if (a == "--seed")
      seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--first")
      first = std::atoi(value().c_str());
    else if (a == "--step")
      step = std::atoi(value().c_str());
    else if (a == "--generated")
      generated = true;
    else {
      std::fprintf(stderr, "flight_matrix: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (sim.empty() || out.empty() || n < 0 || first < 0 || step < 1) {
    std::fprintf(
        stderr,
        "usage: flight_matrix --sim DIR --out DIR [--n N] [--seed S] [--first K] [--step J] [--generated]\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  if (generated) {
    // The scratch data: the sample set with random procedures added, one folder per process.
    const fs::path scratch = fs::path(out) / ("navdata_generated_" + std::to_string(first));
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    fs::copy(fs::path(sim) / "navdata", scratch / "navdata", fs::copy_options::recursive, ec);
    if (ec) {
      std::fprintf(stderr, "flight_matrix: cannot copy %s: %s\n", sim.c_str(), ec.message().c_str());
      return 2;
    }
    const int written = flight_matrix::WriteRandomProcedures(scratch.string(), seed);
    std::fprintf(stderr, "flight_matrix: %d random procedures in %s\n", written, scratch.c_str());
    sim = scratch.string();
  }
  const std::vector<flight_matrix::Route> routes = flight_matrix::EnumerateRoutes(sim);
  if (routes.empty()) {
    std::fprintf(stderr, "flight_matrix: no routes in %s\n", sim.c_str());
    return 2;
  }
  std::ofstream results(fs::path(out) / ("results_" + std::to_string(first) + ".txt"));
  int failed = 0;
  for (int i = first; i < n; i += step) {
    const flight_matrix::Flight f = flight_matrix::DrawFlight(routes, i, seed);
    const fs::path log = fs::path(out) / (f.Id() + ".log");
    const flight_matrix::Result r = flight_matrix::Fly(f, sim, log.string());
    std::string invariants;
    for (const flight_matrix::Failure& x : r.failures)
      if (invariants.find(x.invariant) == std::string::npos)
        invariants += (invariants.empty() ? "" : ",") + x.invariant;
    results << f.Id() << '\t' << (r.failures.empty() ? "PASS" : "FAIL") << '\t'
            << (invariants.empty() ? "-" : invariants) << '\t' << static_cast<int>(r.seconds) << '\t'
            << f.Describe() << '\n';
    if (r.failures.empty()) {
      fs::remove(log, ec);
      continue;
    }
    ++failed;
    flight_matrix::PlotResult(r, (fs::path(out) / (f.Id() + ".png")).string());
    std::ofstream text(fs::path(out) / (f.Id() + ".txt"));
    text << f.Describe() << "\n\nfailures:\n";
    for (const flight_matrix::Failure& x : r.failures)
      text << "  " << x.invariant << " at " << x.t << " s: " << x.text << '\n';
    text << "\nevents:\n";
    for (const std::string& e : r.events) text << "  " << e << '\n';
  }
  std::printf("flight_matrix: %d flights from %d, %d failed\n", (n - first + step - 1) / step, first, failed);
  return 0;
}
