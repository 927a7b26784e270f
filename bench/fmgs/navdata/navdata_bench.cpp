// Navigation-database lookups on the full-size generated data set, each with the plain scans of the
// readers (arg 0) and with the line-offset indexes built at open (arg 1). The set is generated into the
// build folder when absent; before timing, every sampled query is checked to answer the same both ways.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_database.h"
#include "platform/os/paths.h"
#include "bench/fmgs/full_navdata.h"

#ifndef NAVDATA_FULL_DIR
#define NAVDATA_FULL_DIR "/tmp/navdata_full"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path kSet = NAVDATA_FULL_DIR;

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Field(const std::string& line, int index) {
  size_t from = 0;
  for (int i = 0; i < index && from != std::string::npos; ++i) from = line.find(',', from) + 1;
  return line.substr(from, line.find(',', from) - from);
}

// Every `count`-th item, spread over the whole list (so scans run to every part of the file).
std::vector<std::string> Spread(const std::vector<std::string>& all, size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) out.push_back(all[(i * 7919 + all.size() - 1) % all.size()]);
  return out;
}

struct Fixture {
  std::vector<std::string> navaids, waypoints, airways;
  std::vector<double> frequencies;
  std::string hub;
  cNavDatabase db[2];
  bool ok = false;
  std::string error;

  Fixture() {
    fs::path set;
    if (!EnsureFullNavData(&set, &error)) return;
    // A Documents folder beside the set, naming it in "NavData.ini".
    const fs::path docs = kSet.parent_path() / (kSet.filename().string() + "_documents");
    fs::create_directories(docs / "Kestrane" / "Tessaro");
    std::ofstream(docs / "Kestrane" / "Tessaro" / "NavData.ini")
        << "[NavData]\nuseCartella=1\npathCartella=" << kSet.filename().string() << "\\\n";
    os::SetSimulatorFolder(kSet.parent_path().string());
    os::SetDocumentsFolder(docs.string());

    std::vector<std::string> all;
    const std::vector<std::string> navaid_lines = Lines(kSet / "navaids.txt");
    for (const std::string& l : navaid_lines) all.push_back(Field(l, 0));
    navaids = Spread(all, 256);
    for (size_t i = 0; i < 256; ++i)
      frequencies.push_back(std::stod(Field(navaid_lines[(i * 37) % navaid_lines.size()], 2)));
    all.clear();
    for (const std::string& l : Lines(kSet / "waypoints.txt")) all.push_back(Field(l, 0));
    waypoints = Spread(all, 256);
    all.clear();
    for (const std::string& l : Lines(kSet / "ats.txt"))
      if (l[0] == 'A') all.push_back(Field(l, 1));
    airways = Spread(all, 256);
    uintmax_t biggest = 0;
    for (const auto& e : fs::directory_iterator(kSet / "Proc")) {
      if (e.file_size() > biggest) {
        biggest = e.file_size();
        hub = e.path().stem().string();
      }
    }
    for (int indexed = 0; indexed < 2; ++indexed) {
      db[indexed].SetUseLineIndex(indexed == 1);
      db[indexed].Open(TessaroFolder().c_str(), false);
    }
    ok = SameAnswers();
  }

  std::string Answers(cNavDatabase& d) {
    std::string out;
    for (const std::string& n : navaids) {
      d.QueryNavaid("id='%s'", n.c_str());
      while (const cNavNavaidEntry* e = d.NextNavaidResult()) out += std::to_string(e->key) + " ";
    }
    for (double f : frequencies) out += std::to_string(d.NearestNavaid(-1, f, 48.0, 8.0)) + " ";
    for (const std::string& w : waypoints)
      out += std::to_string(d.Reader(kReaderWaypoint)->load_wpt_(w.c_str()));
    for (const std::string& a : airways) {
      d.Reader(kReaderAirway)->counterA = 0;
      cNavAirway* awy = d.Reader(kReaderAirway)->rte_v2(a.c_str());
      out += awy ? std::to_string(awy->segmentCount) : "-";
    }
    return out;
  }
  bool SameAnswers() {
    if (Answers(db[0]) == Answers(db[1])) return true;
    error = "indexed and scanned answers differ";
    return false;
  }
};

Fixture& Set() {
  static Fixture fixture;
  return fixture;
}

bool Ready(benchmark::State& state) {
  if (Set().ok) return true;
  state.SkipWithError(Set().error.c_str());
  return false;
}

void BM_WaypointById(benchmark::State& state) {
  if (!Ready(state)) return;
  cNavDatabase& db = Set().db[state.range(0)];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(db.QueryWaypointList(Set().waypoints[i++ % Set().waypoints.size()].c_str()));
  }
}
BENCHMARK(BM_WaypointById)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NavaidById(benchmark::State& state) {
  if (!Ready(state)) return;
  cNavDatabase& db = Set().db[state.range(0)];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(db.QueryNavaid("id='%s'", Set().navaids[i++ % Set().navaids.size()].c_str()));
  }
}
BENCHMARK(BM_NavaidById)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NavaidByKey(benchmark::State& state) {
  if (!Ready(state)) return;
  cNavDatabase& db = Set().db[state.range(0)];
  int key = 1;
  for (auto _ : state) {
    key = (key * 7 + 3) % 12000 + 1;
    benchmark::DoNotOptimize(db.QueryNavaid("key_id=%d", key));
  }
}
BENCHMARK(BM_NavaidByKey)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NearestNavaidByFrequency(benchmark::State& state) {
  if (!Ready(state)) return;
  cNavDatabase& db = Set().db[state.range(0)];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        db.NearestNavaid(-1, Set().frequencies[i++ % Set().frequencies.size()], 48.0, 8.0));
  }
}
BENCHMARK(BM_NearestNavaidByFrequency)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Finding an airway and reading all segments of its first block.
void BM_AirwayLookup(benchmark::State& state) {
  if (!Ready(state)) return;
  cNavDatabase& db = Set().db[state.range(0)];
  cNavDataReader* airways = db.Reader(kReaderAirway);
  cNavDataReader* segments = db.Reader(kReaderAirwaySegment);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& ident = Set().airways[i++ % Set().airways.size()];
    airways->counterA = 0;
    cNavAirway* awy = airways->rte_v2(ident.c_str());
    const int n = awy ? awy->segmentCount : 0;
    for (int s = 0; s < n; ++s) benchmark::DoNotOptimize(segments->seg_v2(ident.c_str(), 0, s, s == 0));
  }
}
BENCHMARK(BM_AirwayLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One procedure of the largest airport file: its header, its leg count and every leg.
void BM_ProcedureWithLegs(benchmark::State& state) {
  if (!Ready(state)) return;
  cNavDatabase& db = Set().db[state.range(0)];
  cNavDataReader* procs = db.Reader(kReaderProcedure);
  cNavDataReader* legs = db.Reader(kReaderProcLeg);
  const char* icao = Set().hub.c_str();
  const int count = procs->proc_num(icao);
  int i = 0;
  int64_t leg_count = 0;
  for (auto _ : state) {
    int line = 0;
    cNavProcedure* p = procs->proc_v2(icao, (i++ * 37) % count, &line);
    const int n = p ? legs->num_items_3(p->name, icao, line) : 0;
    for (int k = 0; k < n; ++k) benchmark::DoNotOptimize(legs->item_v3(line, icao, k));
    leg_count += n;
  }
  state.counters["legs_per_procedure"] =
      static_cast<double>(leg_count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProcedureWithLegs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 4- or 5-letter entry that names no airport: its procedure file is missing, so the open tries the exact
// name and then the folder's case map (renewed only when the folder changes). The listing case is what the
// miss cost before the case map: a read of the whole "Proc" folder comparing every name.
void BM_MissingAirportLookup(benchmark::State& state) {
  if (!Ready(state)) return;
  cNavDataReader* procs = Set().db[1].Reader(kReaderProcedure);
  static const char* const kMissing[] = {"ZZZA", "QQXB", "XYZZ", "ZZQQZ"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(procs->proc_num(kMissing[i++ % 4]));
}
BENCHMARK(BM_MissingAirportLookup)->Unit(benchmark::kMicrosecond);

void BM_ProcFolderListing(benchmark::State& state) {
  if (!Ready(state)) return;
  int64_t entries = 0;
  for (auto _ : state) {
    entries = 0;
    bool found = false;
    for (const auto& e : fs::directory_iterator(kSet / "Proc")) {
      ++entries;
      found |= strcasecmp(e.path().filename().c_str(), "zzza.txt") == 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ProcFolderListing)->Unit(benchmark::kMicrosecond);

// Opening the full set at start-up, and the memory its indexes hold (each kept-open file adds a 64 KiB
// read buffer).
void BM_OpenFullSet(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    cNavDatabase db;
    db.SetUseLineIndex(state.range(0) == 1);
    db.Open(TessaroFolder().c_str(), false);
    state.counters["index_MiB"] = static_cast<double>(db.IndexMemoryBytes()) / (1024.0 * 1024.0);
  }
}
BENCHMARK(BM_OpenFullSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
