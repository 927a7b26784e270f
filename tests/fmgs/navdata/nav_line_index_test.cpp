// The line-offset indexes answer exactly what the scans answer: both ways on a generated data set, with
// every query kind, also on identifiers that are not there and on files with CR LF line ends.
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "navdata_fixture.h"
#include "tools/navdata_gen/navdata_generator.h"

namespace {

namespace fs = std::filesystem;
using navdata_test::ReadText;
using navdata_test::WithLineEnds;
using navdata_test::WriteText;

class GeneratedSet {
 public:
  GeneratedSet() {
    root_ = fs::temp_directory_path() / ("fmgs_navgen_" + std::to_string(::getpid()));
    NavDataGenOptions options;
    options.seed = 7;
    options.scale = 0.04;
    std::string error;
    EXPECT_TRUE(GenerateNavData((root_ / "sim" / "nav").string(), options, nullptr, &error)) << error;
    WriteText(root_ / "docs" / "Kestrane" / "Tessaro" / "NavData.ini", "[NavData]\npathCartella=nav\\\n");
    os::SetSimulatorFolder((root_ / "sim").string());
    os::SetDocumentsFolder((root_ / "docs").string());
  }
  ~GeneratedSet() { fs::remove_all(root_); }
  fs::path nav() const { return root_ / "sim" / "nav"; }
  std::vector<std::string> FirstFields(const char* file, size_t field) const {
    std::vector<std::string> out;
    std::string text = ReadText(nav() / file);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      std::string line = text.substr(start, end - start);
      start = end == std::string::npos ? text.size() : end + 1;
      size_t from = 0;
      for (size_t i = 0; i < field && from != std::string::npos; ++i) from = line.find(',', from) + 1;
      out.push_back(line.substr(from, line.find(',', from) - from));
    }
    return out;
  }

 private:
  fs::path root_;
};

// Everything a set of queries returned, as text.
std::string Answers(cNavDatabase* db, const std::vector<std::string>& navaids,
                    const std::vector<std::string>& waypoints, const std::vector<std::string>& airways,
                    const std::vector<std::string>& airports) {
  std::string out;
  char line[256];
  cNavDataReader* r3 = db->Reader(kReaderNavaid);
  for (const std::string& n : navaids) {
    const int count = r3->load_nav_ById(n.c_str(), -1, 0.0, 0.0, -1.0);
    out += n + ":" + std::to_string(count);
    for (int i = 0; i < r3->navaidList.Count(); ++i) out += "," + std::to_string(r3->navaidList.At(i)->key);
    out += "\n";
  }
  for (double f = 108.0; f < 118.0; f += 0.35) {
    const int best = db->NearestNavaid(-1, f, 45.0, 5.0);
    std::snprintf(line, sizeof line, "nearest %.2f: %d %d\n", f, best, r3->navaidList.Count());
    out += line;
    out += "filtered " + std::to_string(r3->load_nav_ById("", 1, 50.0, 0.0, f)) + "\n";
  }
  for (int key : {1, 2, 17, 250, 479, 480, 481, 100000}) {
    const int got = r3->load_nav_ByKey(key);
    out += "key " + std::to_string(key) + ":" + std::to_string(got) + (got ? r3->navaid.ident : "") + "\n";
  }
  cNavDataReader* r4 = db->Reader(kReaderWaypoint);
  for (const std::string& w : waypoints) {
    const int count = r4->load_wpt_(w.c_str());
    std::snprintf(line, sizeof line, "%s:%d", w.c_str(), count);
    out += line;
    if (count) {
      std::snprintf(line, sizeof line, " %.5f", r4->waypointList.At(count - 1)->latitude);
      out += line;
    }
    out += r4->slct(w.c_str()) ? " s\n" : " -\n";
  }
  cNavDataReader* r5 = db->Reader(kReaderAirway);
  cNavDataReader* r6 = db->Reader(kReaderAirwaySegment);
  for (const std::string& a : airways) {
    r5->counterA = 0;
    int occurrence = 0;
    while (cNavAirway* awy = r5->rte_v2(a.c_str())) {
      out += a + " block " + std::to_string(awy->segmentCount) + ":";
      for (int s = 0; s < awy->segmentCount + 1; ++s) {
        cNavAirwaySegment* seg = r6->seg_v2(a.c_str(), occurrence, s, s == 0);
        out += seg ? std::string(seg->firstIdent) + ">" + seg->secondIdent + " " : "| ";
      }
      out += "\n";
      ++occurrence;
    }
  }
  cNavDataReader* r2 = db->Reader(kReaderRunway);
  cNavDataReader* r7 = db->Reader(kReaderProcedure);
  cNavDataReader* r8 = db->Reader(kReaderProcLeg);
  for (const std::string& icao : airports) {
    const int runways = r2->NumRWYs(icao.c_str());
    out += icao + " runways " + std::to_string(runways);
    for (int i = 0; i < runways; ++i) {
      cNavRunway* rw = r2->rwy_v2(icao.c_str(), i);
      char ils[6] = "";
      r2->rwyILS(rw->name, ils);
      out +=
          std::string(" ") + rw->name + "/" + ils + "/" + std::to_string(r2->RWYidx(rw->name, icao.c_str()));
    }
    const int procs = r7->proc_num(icao.c_str());
    out += " procs " + std::to_string(procs) + "\n";
    for (int p = 0; p < procs; p += 3) {
      int header = 0;
      cNavProcedure* proc = r7->proc_v2(icao.c_str(), p, &header);
      if (!proc) continue;
      const int legs = r8->num_items_3(proc->name, icao.c_str(), header);
      out += std::string(proc->name) + "@" + std::to_string(header) + ":";
      for (int l = 0; l <= legs; ++l) {
        cNavProcLeg* leg = r8->item_v3(header, icao.c_str(), l);
        std::snprintf(line, sizeof line, " %d/%s/%.4f", leg ? leg->legType : -1, leg ? leg->fixIdent : "",
                      leg ? leg->finalReal : 0.0);
        out += line;
      }
      out += "\n";
    }
  }
  return out;
}

TEST(NavLineIndex, IndexedAnswersEqualScans) {
  GeneratedSet set;
  std::vector<std::string> navaids = set.FirstFields("navaids.txt", 0);
  std::vector<std::string> waypoints = set.FirstFields("waypoints.txt", 0);
  std::vector<std::string> airways = set.FirstFields("ats.txt", 1);
  std::vector<std::string> airports;
  for (const auto& entry : fs::directory_iterator(set.nav() / "Proc"))
    airports.push_back(entry.path().stem().string());
  std::sort(airports.begin(), airports.end());
  // A sample of what is there, and identifiers that are not.
  auto sample = [](std::vector<std::string> v, size_t step) {
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); i += step) out.push_back(v[i]);
    for (const char* missing : {"", "A", "ZZZZZ", "QQQQQQQQQQQQQQQQ", "aaa"}) out.push_back(missing);
    return out;
  };
  navaids = sample(navaids, 7);
  waypoints = sample(waypoints, 211);
  airways = sample(airways, 97);
  airports = sample(airports, 29);

  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    if (crlf) {
      for (const auto& entry : fs::recursive_directory_iterator(set.nav()))
        if (entry.is_regular_file()) WriteText(entry.path(), WithLineEnds(ReadText(entry.path()), true));
    }
    std::string answers[2];
    for (int indexed = 0; indexed < 2; ++indexed) {
      cNavDatabase db;
      db.SetUseLineIndex(indexed == 1);
      db.Open(TessaroFolder().c_str(), false);
      ASSERT_TRUE(db.IsOpen());
      answers[indexed] = Answers(&db, navaids, waypoints, airways, airports);
      if (indexed) {
        EXPECT_GT(db.IndexMemoryBytes(), 0u);
      }
    }
    EXPECT_GT(answers[0].size(), 10000u);
    EXPECT_EQ(answers[0], answers[1]);
  }
}

TEST(NavLineIndex, QueriesFromSeveralThreads) {
  GeneratedSet set;
  cNavDatabase db;
  db.Open(TessaroFolder().c_str(), false);
  const std::vector<std::string> navaids = set.FirstFields("navaids.txt", 0);
  const std::vector<std::string> waypoints = set.FirstFields("waypoints.txt", 0);
  // Each thread holds the lock across a query and the use of its result, and checks the result.
  auto worker = [&](int seed) {
    for (int i = 0; i < 300; ++i) {
      const std::string& n = navaids[static_cast<size_t>((seed * 7919 + i * 31) % navaids.size())];
      {
        auto lock = db.Lock();
        ASSERT_TRUE(db.QueryNavaid("id='%s'", n.c_str()));
        while (const cNavNavaidEntry* e = db.NextNavaidResult()) ASSERT_STREQ(e->ident, n.c_str());
      }
      const std::string& w = waypoints[static_cast<size_t>((seed * 104729 + i * 17) % waypoints.size())];
      auto lock = db.Lock();
      ASSERT_TRUE(db.QueryWaypointList(w.c_str()));
      while (const cNavWaypoint* p = db.NextWaypointResult()) ASSERT_STREQ(p->ident, w.c_str());
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) threads.emplace_back(worker, t);
  for (std::thread& t : threads) t.join();
}

}  // namespace
