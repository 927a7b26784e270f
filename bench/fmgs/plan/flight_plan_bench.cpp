// Flight-plan hot paths: copying and clearing a 250-waypoint plan (every revision copies the active plan into
// a temporary one and back), and inserting the largest procedure of the full-size generated data set.
//
// The data set is the one the navigation-data benchmark uses (<build>/navdata_full); when it is absent it is
// made with <build>/tools/navdata_gen (build that target first).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/os/paths.h"

namespace {

namespace fs = std::filesystem;

// 250 legs, each with a built path of two pieces and a turn, as the path builder leaves them.
void FillPlan(cFlightPlan* plan, int legs) {
  plan->Clear();
  for (int i = 0; i < legs; ++i) {
    char ident[8];
    std::snprintf(ident, sizeof ident, "W%03d", i);
    // Each leg goes in ahead of the plan's last two entries, so Clear has to leave at least two.
    // With a count of 2 the leg lands at 0, the count becomes 3, and the lookup below at 3 - 3 = 0
    // finds that same leg.
    plan->AddLegWpt(ident, cLatLon{45.0 + i * 0.01, 5.0 + i * 0.01}, plan->WptCount() - 2, 15, 1, 0, 90.0);
    cFPWaypoint* w = plan->WptAt(plan->WptCount() - 3);
    // The pieces hold default values; they are there so that copying and clearing also have to
    // deal with the lists inside each waypoint.
    w->segs.Add(cPathSegment());
    w->segs.Add(cPathSegment());
    w->transition.kind = 1;
    w->transition.segs.Add(cPathSegment());
  }
  plan->inUse = 1;
}

void BM_CopyPlan250(benchmark::State& state) {
  cFlightPlan src(nullptr, false), dst(nullptr, false);
  FillPlan(&src, 250);
  for (auto _ : state) {
    // The target is reused, so from the second pass on the copy replaces a full plan, as it would
    // when revisions follow each other.
    dst.CopyFrom(src);
    benchmark::DoNotOptimize(dst.WptCount());
  }
  state.counters["legs"] = src.WptCount();
}
BENCHMARK(BM_CopyPlan250);

void BM_ClearPlan250(benchmark::State& state) {
  cFlightPlan src(nullptr, false), dst(nullptr, false);
  FillPlan(&src, 250);
  for (auto _ : state) {
    // Clearing leaves nothing to clear again, so the plan is refilled with the clock stopped
    // before each pass.
    state.PauseTiming();
    dst.CopyFrom(src);
    state.ResumeTiming();
    dst.Clear();
    benchmark::DoNotOptimize(dst.WptCount());
  }
}
BENCHMARK(BM_ClearPlan250);

// ---- The largest procedure of the full-size set ----

fs::path BuildFolder() {
  char exe[4096];
  // readlink does not terminate the string, hence the spare byte and the line that sets the end.
  // On failure an empty path is returned.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  exe[n] = '\0';
  return fs::path(exe).parent_path().parent_path();  // <build>/bench/<program>
}

// The procedure picked by FindLargest. word is the kind of its header and decides which insertion
// the fixture calls; index tells that call which header to take.
struct Largest {
  std::string icao, name, runway, word;
  int index = -1;  // header index in the file
  int legs = 0;
};

// Scans every procedure file for the header with the most leg lines.
Largest FindLargest(const fs::path& set) {
  Largest best;
  for (const auto& entry : fs::directory_iterator(set / "Proc")) {
    std::ifstream in(entry.path());
    Largest cur;
    int header = -1;
    // Closes the current procedure. It runs at each new header and once more at the end of the
    // file, since otherwise the last procedure would never be compared. On a tie the one met first
    // stays, and directory order is not fixed.
    auto done = [&] {
      if (header >= 0 && cur.legs > best.legs) best = cur;
    };
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string word = line.substr(0, line.find(','));
      if (word == "SID" || word == "STAR" || word == "APPTR" || word == "FINAL") {
        done();
        ++header;
        cur = Largest{};
        cur.icao = entry.path().stem().string();
        cur.word = word;
        // Headers of all four kinds share one count that starts at 0 in each file: SID, STAR, SID
        // get 0, 1 and 2.
        cur.index = header;
        // For "SID,ABC,09,x" the commas give a = 4, b = 7 and c = 10, so the name is "ABC" and the
        // runway is 10 - 7 - 1 = 2 characters, "09". If no comma follows the runway, it runs to
        // the end of the line.
        const size_t a = line.find(',') + 1, b = line.find(',', a), c = line.find(',', b + 1);
        cur.name = line.substr(a, b - a);
        cur.runway = line.substr(b + 1, c - b - 1);
      } else if (header >= 0 && word.size() >= 2) {
        // Any line after a header counts as a leg if its first field has two or more characters
        // and is not a header word.
        ++cur.legs;
      }
    }
    done();
  }
  return best;
}

// root, hub and base are declared in the order they depend on each other, so destruction in
// reverse would release the plan before the hub and the hub before the root.
struct ProcedureFixture {
  std::string error;
  Largest largest;
  cFMGS_Root root;
  std::unique_ptr<cFMGC_Data> hub;
  std::unique_ptr<cFlightPlan> base;

  ProcedureFixture() {
    const fs::path build = BuildFolder();
    // Looks for the shared set, then for this benchmark's own, and only then runs the generator.
    // The generator writes to the second folder, so the shared one is never touched, and a later
    // run finds the result there.
    fs::path set = build / "navdata_full";
    if (!fs::exists(set / "Proc")) {
      set = build / "navdata_full_fpl";
      if (!fs::exists(set / "Proc")) {
        const fs::path tool = build / "tools" / "navdata_gen";
        if (!fs::exists(tool)) {
          error = "no data set and no " + tool.string() + " to make one";
          return;
        }
        const std::string command = tool.string() + " --out " + set.string() + " > /dev/null";
        if (std::system(command.c_str()) != 0) {
          error = "navdata_gen failed";
          return;
        }
      }
    }
    largest = FindLargest(set);
    const fs::path docs = build / "flight_plan_bench_documents";
    fs::create_directories(docs / "Kestrane" / "Tessaro");
    std::ofstream(docs / "Kestrane" / "Tessaro" / "NavData.ini")
        << "[NavData]\nuseCartella=1\npathCartella=" << set.filename().string() << "\\\n";
    os::SetSimulatorFolder(set.parent_path().string());
    os::SetDocumentsFolder(docs.string());
    hub = std::make_unique<cFMGC_Data>(&root);
    base = std::make_unique<cFlightPlan>(hub.get(), true);

    // A route from and to the airport, the procedure's runway (or the first one) selected at both ends.
    cNavDatabase& db = hub->navDb;
    base->Clear();
    base->DeleteWpt(0, true);
    for (cPlanAirport* record : {base->origin, base->destination}) {
      if (!db.QueryAirport("id='%s'", largest.icao.c_str()) || !base->AssignAirport(record)) {
        error = "airport " + largest.icao + " not found";
        return;
      }
      const bool origin = record == base->origin;
      base->AddAirport(&record->airport, origin ? 0 : 2, origin ? 12 : 15,
                       origin ? kRoleOrigin : kRoleDestination);
      cNavDataReader* reader = db.Reader(kReaderRunway);
      const int count = reader->NumRWYs(largest.icao.c_str());
      // Counts down so that index 0 comes last and is accepted whatever its name: the first runway
      // is the fallback when none matches. The comparison skips the first four characters of the
      // stored name.
      for (int i = count - 1; i >= 0; --i) {
        const cNavRunway* r = reader->rwy_v2(largest.icao.c_str(), i);
        if (r && (i == 0 || largest.runway == r->name + 4)) {
          base->SetRunway(r, record);
          break;
        }
      }
    }
    base->inUse = 1;
  }

  bool Insert(cFlightPlan* plan) const {
    // The index is valid only for the procedure file of largest.icao, so the plan passed in must
    // have that airport at both ends, as a copy of base does. The word left over for the last call
    // is APPTR.
    if (largest.word == "SID") return plan->InsertSid(plan, largest.index, -1);
    if (largest.word == "STAR") return plan->InsertArrivalProc(plan, largest.index, kRoleStar, "");
    if (largest.word == "FINAL")
      return plan->InsertArrivalProc(plan, largest.index, kRoleApproach, largest.name.c_str());
    return plan->InsertApproachVia(false, plan, largest.index);
  }
};

void BM_InsertLargestProcedure(benchmark::State& state) {
  static ProcedureFixture* fixture = new ProcedureFixture();
  if (!fixture->error.empty()) {
    state.SkipWithError(fixture->error.c_str());
    return;
  }
  cFlightPlan plan(fixture->hub.get(), true);
  int inserted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass starts again from the bare route. Without the copy, the second insertion would
    // meet the legs of the first and time something else.
    plan.CopyFrom(*fixture->base);
    state.ResumeTiming();
    inserted += fixture->Insert(&plan) ? 1 : 0;
  }
  if (inserted == 0) state.SkipWithError("the procedure did not go in");
  state.counters["procedure_legs"] = fixture->largest.legs;
  // Read from the plan as the last pass left it, so it includes the inserted legs.
  state.counters["plan_legs"] = plan.WptCount();
  state.SetLabel(fixture->largest.word + " " + fixture->largest.name + " " + fixture->largest.runway +
                 " at " + fixture->largest.icao);
}
BENCHMARK(BM_InsertLargestProcedure)->Unit(benchmark::kMicrosecond);

}  // namespace
