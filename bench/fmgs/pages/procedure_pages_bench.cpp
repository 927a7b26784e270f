// The procedure and airway pages on the full-size generated data set: DEPARTURE and ARRIVAL drawn for the
// airport with the largest procedure file (each draw reads the file's headers and the runways once), the
// AIRWAYS VIA and TO keys on the airway with the most blocks in the airway file, and the search for the point
// where two airways meet.
//
// The data set is the benchmarks' shared full-size set (<build>/navdata_full), made on first use.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/fmgs/full_navdata.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/import_table.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/navdata/nav_data_reader.h"
#include "fmgs/pages/fp_revision.h"
#include "fmgs/pages/page_airways.h"
#include "fmgs/pages/page_arrival.h"
#include "fmgs/pages/page_departure.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace {

namespace fs = std::filesystem;

// One S line of ats.txt cut down to its two idents, fields 1 and 4. The fields between and after
// them are not kept.
struct AtsSegment {
  std::string from, to;
};

// What the benchmarks walk, found by reading the files directly.
struct Choice {
  std::string airport;    // largest procedure file
  std::string airway;     // most blocks
  std::string from, to;   // first and last point of its last block
  std::string crossing;   // an airway that starts a segment on that block's second half
  std::string crossFrom;  // the FROM for the intersection search: the block's first point
};

// Reads the set without the hub's reader. The airport is the stem of the file with the most bytes,
// not the most procedures, and the strict comparisons here keep the first candidate on a tie.
// ats.txt must hold at least one airway whose ident fits the length test and whose last block has
// a segment, because that block is read without a further check.
Choice Choose(const fs::path& set) {
  Choice c;
  uintmax_t biggest = 0;
  for (const auto& entry : fs::directory_iterator(set / "Proc")) {
    if (entry.file_size() > biggest) {
      biggest = entry.file_size();
      c.airport = entry.path().stem().string();
    }
  }
  std::map<std::string, std::vector<std::vector<AtsSegment>>> blocks;
  std::map<std::string, std::vector<std::string>> startsAt;  // point -> airways with a segment from it
  std::ifstream in(set / "ats.txt");
  std::string current;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    size_t at = 0;
    // Splits at commas and keeps empty fields, so the field numbers used below stay fixed. The
    // test is <= so that a trailing comma still yields its last, empty field: "A,B," gives three
    // fields, not two.
    while (at <= line.size()) {
      const size_t comma = line.find(',', at);
      f.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    if (f.size() >= 3 && f[0] == "A") {
      current = f[1];
      // Each A line opens another block, even for an ident already seen, and the S lines after it
      // go into that newest block. The parts of an airway that the file lists separately therefore
      // never run into each other.
      blocks[current].emplace_back();
    } else if (f.size() >= 5 && f[0] == "S" && !current.empty()) {
      blocks[current].back().push_back({f[1], f[4]});
      startsAt[f[1]].push_back(current);
    }
  }
  size_t most = 0;
  // The last block must have a segment because FROM and TO are taken from it. With equal block
  // counts the ident that sorts first wins, since the map is walked in order.
  for (const auto& [ident, list] : blocks)
    if (list.size() > most && !list.back().empty() && ident.size() <= 9) {
      most = list.size();
      c.airway = ident;
    }
  const std::vector<AtsSegment>& last = blocks[c.airway].back();
  c.from = last.front().from;
  c.to = last.back().to;
  c.crossFrom = c.from;
  // Tries the end point of the last segment first and works back to the second segment, so the
  // crossing lies as far from FROM as the data allows. With four segments the end points of 3, 2
  // and 1 are tried. A block of one segment runs no pass and leaves crossing empty, which makes
  // the intersection benchmark skip.
  for (size_t s = last.size() - 1; s >= 1 && c.crossing.empty(); --s)
    for (const std::string& other : startsAt[last[s].to])
      if (other != c.airway) {
        c.crossing = other;
        break;
      }
  return c;
}

class PagesBench {
 public:
  PagesBench() : panel_(ImportTable) {
    fs::path set;
    // From here on a failure only fills error and returns. At this point hub and device are still
    // null, so a benchmark has to look at error before it touches either.
    if (!EnsureFullNavData(&set, &error)) return;
    choice = Choose(set);
    // The process id keeps the folders of two runs at the same time apart.
    docs_ = fs::temp_directory_path() / ("procedure_pages_bench_" + std::to_string(::getpid()));
    fs::create_directories(docs_ / "Kestrane" / "Tessaro");
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the hub exists. Only the set's last folder name goes in, followed by a backslash; its
    // parent becomes the simulator folder below.
    std::ofstream(docs_ / "Kestrane" / "Tessaro" / "NavData.ini")
        << "[NavData]\nuseCartella=1\npathCartella=" << set.filename().string() << "\\\n";
    os::SetSimulatorFolder(set.parent_path().string());
    os::SetDocumentsFolder(docs_.string());
    hub = new cFMGC_Data(&root_);
    root_.fmgcData = hub;
    device = new cMCDU_Device(hub->perfContext, hub, hub->mcduLink);
    root_.mcdu = device;

    // The airport at both ends, FROM of the airway between them.
    cFlightPlan* p = hub->activePlan();
    p->Clear();
    p->DeleteWpt(0, true);
    // Both ends get the same airport. The lock is taken anew for each end and covers the query
    // together with the assignment that follows it.
    for (cPlanAirport* record : {p->origin, p->destination}) {
      auto lock = hub->navDb.Lock();
      if (!hub->navDb.QueryAirport("id='%s'", choice.airport.c_str()) || !p->AssignAirport(record)) {
        error = "airport " + choice.airport + " not found";
        return;
      }
      const bool origin = record == p->origin;
      p->AddAirport(&record->airport, origin ? 0 : 1, origin ? kLegIF : kLegTF,
                    origin ? kRoleOrigin : kRoleDestination);
    }
    // Index 1 puts the point between the two airports. FreshAirways opens its page on the same
    // index, so the two must change together.
    p->AddLegWpt(choice.from.c_str(), cLatLon{10.0, 10.0}, 1, kLegTF, kRoleEnRoute, 0, 90.0);
    p->inUse = 1;
  }
  // The device was built with pointers into the hub, so it goes first.
  ~PagesBench() {
    delete device;
    delete hub;
    std::error_code ec;
    fs::remove_all(docs_, ec);
  }

  // The cast is unchecked: T must be the class that the device keeps under this id.
  template <typename T>
  T* Page(int id) {
    return static_cast<T*>(device->Page(id));
  }
  // A fresh AIRWAYS page from FROM, no temporary.
  cMCDUPage_Airways* FreshAirways() {
    cFPRevision(hub).DropActiveSide();
    device->SelectPage(kPageAirways, 1);
    return Page<cMCDUPage_Airways>(kPageAirways);
  }

  std::string error;
  Choice choice;
  cFMGC_Data* hub = nullptr;
  cMCDU_Device* device = nullptr;

 private:
  gauge::testing::TestPanel panel_;
  cFMGS_Root root_;
  fs::path docs_;
};

// Built on the first call and shared by the benchmarks of this file. Page and plan changes carry
// over from one to the next, which is why each selects its page again before its loop.
PagesBench* Fixture() {
  static PagesBench* fixture = new PagesBench();
  return fixture;
}

void BM_DepartureDraw(benchmark::State& state) {
  PagesBench* f = Fixture();
  if (!f->error.empty()) return state.SkipWithError(f->error.c_str());
  f->device->SelectPage(kPageDeparture, 0);
  auto* page = f->Page<cMCDUPage_Departure>(kPageDeparture);
  // The list is chosen before the loop, so that the timed part is Draw alone: 0 lists runways and
  // 1 lists SIDs.
  page->listMode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    page->Draw();
    benchmark::DoNotOptimize(page->entryCount);
  }
  state.counters["entries"] = page->entryCount;
  state.SetLabel(f->choice.airport + (state.range(0) ? " SIDs" : " runways"));
}
BENCHMARK(BM_DepartureDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ArrivalDraw(benchmark::State& state) {
  PagesBench* f = Fixture();
  if (!f->error.empty()) return state.SkipWithError(f->error.c_str());
  f->device->SelectPage(kPageArrival, 0);
  auto* page = f->Page<cMCDUPage_Arrival>(kPageArrival);
  page->listMode = static_cast<int>(state.range(0));
  for (auto _ : state) {
    page->Draw();
    benchmark::DoNotOptimize(page->entryCount);
  }
  state.counters["entries"] = page->entryCount;
  // Indexed by the benchmark argument, so another Arg below needs another entry here.
  static const char* const kLists[] = {" approaches", " STARs", " vias"};
  state.SetLabel(f->choice.airport + kLists[state.range(0)]);
}
BENCHMARK(BM_ArrivalDraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_AirwaysViaKey(benchmark::State& state) {
  PagesBench* f = Fixture();
  if (!f->error.empty()) return state.SkipWithError(f->error.c_str());
  cMCDUPage_Airways* page = f->FreshAirways();
  // The same page takes the key on every pass, so from the second pass on the airway is entered
  // over its own earlier entry.
  for (auto _ : state) {
    cMCDUPage_Airways::EnterVia(page, f->choice.airway.c_str(), nullptr);
    benchmark::DoNotOptimize(page->awyCandidates.size());
  }
  if (page->awyCandidates.empty()) state.SkipWithError("the airway does not pass FROM");
  state.SetLabel(f->choice.airway + " from " + f->choice.from);
}
BENCHMARK(BM_AirwaysViaKey)->Unit(benchmark::kMillisecond);

void BM_AirwaysToKey(benchmark::State& state) {
  PagesBench* f = Fixture();
  if (!f->error.empty()) return state.SkipWithError(f->error.c_str());
  int ok = 0;
  for (auto _ : state) {
    // The TO key needs a page on which VIA is already entered. Both steps are repeated for each
    // pass with the clock stopped, so that no pass starts from the result of the one before.
    state.PauseTiming();
    cMCDUPage_Airways* page = f->FreshAirways();
    cMCDUPage_Airways::EnterVia(page, f->choice.airway.c_str(), nullptr);
    state.ResumeTiming();
    ok += cMCDUPage_Airways::EnterToWpt(page, f->choice.to.c_str(), nullptr, false) ? 1 : 0;
  }
  // Only a run in which every pass failed is reported as an error.
  if (ok == 0) state.SkipWithError("the TO point was not found");
  state.SetLabel(f->choice.airway + " " + f->choice.from + " to " + f->choice.to);
}
BENCHMARK(BM_AirwaysToKey)->Unit(benchmark::kMillisecond);

void BM_AirwaysIntersection(benchmark::State& state) {
  PagesBench* f = Fixture();
  if (!f->error.empty()) return state.SkipWithError(f->error.c_str());
  if (f->choice.crossing.empty()) return state.SkipWithError("no crossing airway");
  int ok = 0;
  for (auto _ : state) {
    // As for the TO key, the page and its VIA are prepared off the clock and only the search is
    // timed.
    state.PauseTiming();
    cMCDUPage_Airways* page = f->FreshAirways();
    cMCDUPage_Airways::EnterVia(page, f->choice.airway.c_str(), nullptr);
    state.ResumeTiming();
    ok +=
        cMCDUPage_Airways::FindIntersection(page, f->choice.crossFrom.c_str(), f->choice.crossing.c_str(), 1);
  }
  if (ok == 0) state.SkipWithError("no intersection found");
  state.SetLabel(f->choice.airway + " meets " + f->choice.crossing);
}
BENCHMARK(BM_AirwaysIntersection)->Unit(benchmark::kMillisecond);

}  // namespace
