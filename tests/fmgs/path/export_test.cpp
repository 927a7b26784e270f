// The export file "MCDUFPLData.txt" of the sample plans: golden files, and a reader that takes the file as
// the navigation display does (tags, tokens, leg codes, the 300/30 record limits).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/path/fpl_export.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/predictions/perf_context.h"
#include "platform/os/paths.h"
#include "tools/pathplot/sample_plans.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The display's leg codes.
int LegCode(const std::string& t) {
  static const char* kTexts[] = {"NO", "AF", "CA", "CD", "CI", "CF", "CR", "DF", "FA", "FC", "FD", "FM",
                                 "IF", "PI", "RF", "TF", "VA", "VD", "VI", "VM", "VR", "HF", "HA", "HM"};
  for (int i = 0; i < 24; ++i)
    if (t == kTexts[i]) return i;
  return 0;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// What the display keeps of a file.
struct NdRead {
  int revision = 0;
  std::string appName;
  int waypoints = 0, primary = 0, segments = 0, pseudo = 0;
  std::vector<std::vector<double>> segs;
  std::vector<std::string> idents;
  std::vector<cLatLon> places;  // of the waypoint records, as idents
  std::vector<std::string> problems;
};

NdRead ReadAsDisplay(const std::string& text) {
  NdRead r;
  std::istringstream in(text);
  static const std::vector<std::string> kWpt = {"APT",  "WPT",   "WPTMAP", "WPTMAPALT",  "WPTALT", "WPT0",
                                                "APT2", "WPT2",  "WPTMAP2", "WPTMAPALT2", "WPTALT2"};
  static const std::vector<std::string> kSeg = {"SEG",  "SEGMAP",  "SEGALT",  "SEGMAPALT", "SEG2",
                                                "SEGMAP2", "SEGALT2", "SEGMAPALT2", "SEG0"};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    else if (!in.eof()) r.problems.push_back("line without CR LF: " + line);
    const size_t c0 = line.find(',');
    if (c0 == std::string::npos || c0 == 0) {
      if (line.rfind("MCDUFlightPlanRev:", 0) == 0) r.revision = std::atoi(line.c_str() + 18);
      if (line.rfind("MCDUAppName:", 0) == 0) r.appName = line.substr(12);
      continue;
    }
    const std::vector<std::string> t = Split(line);
    const std::string& tag = t[0];
    auto in_ = [&](const std::vector<std::string>& v) { return std::find(v.begin(), v.end(), tag) != v.end(); };
    if (in_(kWpt)) {
      if (r.waypoints >= 300) continue;
      ++r.waypoints;
      if (tag.find('2') == std::string::npos) ++r.primary;
      if (t.size() < 15) r.problems.push_back("short waypoint line: " + line);
      if (t.size() > 1 && t[1] != "NO" && LegCode(t[1]) == 0) r.problems.push_back("leg text: " + line);
      if (t.size() > 8 && (t[8].size() != 7 || t[8][0] != '[' || t[8][6] != ']'))
        r.problems.push_back("time: " + line);
      if (t.size() > 2) r.idents.push_back(t[2]);
      if (t.size() > 4) r.places.push_back({std::atof(t[3].c_str()), std::atof(t[4].c_str())});
    } else if (in_(kSeg)) {
      if (r.segments >= 300) continue;
      ++r.segments;
      if (t.size() < 11 || (t[1] != "STRAIGHT" && t[1] != "CURVE")) {
        r.problems.push_back("segment: " + line);
        continue;
      }
      std::vector<double> v;
      for (int i = 2; i <= 10; ++i) {
        char* end = nullptr;
        v.push_back(std::strtod(t[i].c_str(), &end));
        if (end == t[i].c_str() || !std::isfinite(v.back())) r.problems.push_back("number: " + line);
      }
      v.push_back(t[1] == "CURVE");
      r.segs.push_back(v);
    } else if (tag == "PSD") {
      if (r.pseudo < 30) ++r.pseudo;
    }
  }
  return r;
}

class ExportFixture : public ::testing::Test {
 protected:
  ExportFixture() {
    static int counter = 0;
    root_ = fs::temp_directory_path() / ("fmgs_export_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(root_ / "Kestrane" / "Tessaro");
  }
  ~ExportFixture() override { fs::remove_all(root_); }
  fs::path File() const { return root_ / "Kestrane" / "Tessaro" / "MCDUFPLData.txt"; }
  fs::path root_;
};

TEST_F(ExportFixture, SamplePlansMatchTheirGoldenFiles) {
  path_samples::SampleWorld world(root_.string());
  const bool update = std::getenv("UPDATE_GOLDEN") != nullptr;
  for (path_samples::Sample s : path_samples::AllSamples()) {
    if (s == path_samples::Sample::kOffset) continue;  // the offset plan is not exported on its own
    world.Build(s);
    std::string text = ReadFile(File());
    // The revision depends on how many files this process wrote before.
    const size_t eol = text.find("\r\n");
    ASSERT_NE(eol, std::string::npos);
    const std::string body = text.substr(eol + 2);
    const fs::path golden = fs::path(TEST_SOURCE_DIR) / "golden" / (std::string(path_samples::Name(s)) + ".txt");
    if (update) {
      std::ofstream(golden, std::ios::binary) << body;
      continue;
    }
    EXPECT_EQ(body, ReadFile(golden)) << path_samples::Name(s);
    // The reader agrees with the announced revision and finds nothing it would reject.
    const NdRead r = ReadAsDisplay(text);
    EXPECT_EQ(r.revision, static_cast<int>(cNamedVar("MCDUFlightPlanRev").Get()));
    EXPECT_EQ(r.revision, FplDataRevision());
    EXPECT_TRUE(r.problems.empty()) << path_samples::Name(s) << ": " << r.problems.front();
    EXPECT_GT(r.waypoints, 2);
    EXPECT_GT(r.segments, 2);
    EXPECT_EQ(r.primary, r.waypoints);
  }
}

TEST_F(ExportFixture, WrittenOnlyWhenItsContentChanges) {
  // Writing the same plan again leaves the file and its revision alone; a change of the plan, or a file gone
  // from the folder, writes it again with the next revision.
  path_samples::SampleWorld world(root_.string());
  cFlightPlan* plan = world.Build(path_samples::Sample::kRoute);
  cFMGC_Data* hub = world.hub();
  WriteFplData(*hub, plan, false, nullptr);
  const int revision = FplDataRevision();
  const std::string text = ReadFile(File());
  fs::last_write_time(File(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  const auto stamp = fs::last_write_time(File());
  for (int i = 0; i < 3; ++i) WriteFplData(*hub, plan, false, nullptr);
  EXPECT_EQ(FplDataRevision(), revision);
  EXPECT_EQ(static_cast<int>(cNamedVar("MCDUFlightPlanRev").Get()), revision);
  EXPECT_EQ(fs::last_write_time(File()), stamp);
  EXPECT_EQ(ReadFile(File()), text);

  plan->WptAt(2)->fix.lat += 0.1;
  WriteFplData(*hub, plan, false, nullptr);
  EXPECT_EQ(FplDataRevision(), revision + 1);
  EXPECT_NE(ReadFile(File()), text);
  fs::remove(File());
  WriteFplData(*hub, plan, false, nullptr);
  EXPECT_EQ(FplDataRevision(), revision + 2);
  EXPECT_EQ(ReadAsDisplay(ReadFile(File())).revision, revision + 2);
}

TEST_F(ExportFixture, AWriteOnAFullDiskKeepsTheFileOfBefore) {
  // The display goes on drawing the plan of before; the next write after the disk has room brings it up to
  // date. The failure is logged and leaves no temporary behind.
  path_samples::SampleWorld world(root_.string());
  cFlightPlan* plan = world.Build(path_samples::Sample::kRoute);
  cFMGC_Data* hub = world.hub();
  WriteFplData(*hub, plan, false, nullptr);
  const std::string text = ReadFile(File());
  plan->WptAt(2)->fix.lat += 0.1;
  os::SimulateFullDisk(true);
  WriteFplData(*hub, plan, false, nullptr);
  os::SimulateFullDisk(false);
  EXPECT_EQ(ReadFile(File()), text);
  int files = 0;
  for (const auto& e : fs::directory_iterator(File().parent_path()))
    files += e.path().filename() != "FMGS.log";
  EXPECT_EQ(files, 1);
  WriteFplData(*hub, plan, false, nullptr);
  EXPECT_NE(ReadFile(File()), text);
}

TEST_F(ExportFixture, KeptWaypointTextsFollowEveryChangeOfWhatTheyAreMadeOf) {
  // The writer keeps each waypoint's text from one export to the next. After each change the file must be what
  // a writer without kept texts (a new thread's, into a folder of its own) makes of the same plan.
  path_samples::SampleWorld world(root_.string());
  cFlightPlan* plan = world.Build(path_samples::Sample::kRoute);
  cFMGC_Data* hub = world.hub();
  const fs::path other = root_ / "fresh";
  fs::create_directories(other);
  const auto body = [](const std::string& text) { return text.substr(text.find("\r\n") + 2); };
  const auto fresh = [&] {
    const std::string kept = hub->documentsFolder;
    hub->documentsFolder = other.string() + "/";
    std::thread([&] { WriteFplData(*hub, plan, false, nullptr); }).join();
    hub->documentsFolder = kept;
    return body(ReadFile(other / "MCDUFPLData.txt"));
  };
  cFPWaypoint* turn = nullptr;
  for (int i = 0; i < plan->WptCount() && !turn; ++i)
    if (plan->WptAt(i)->transition.segs.Count() > 0) turn = plan->WptAt(i);
  // A TF leg of two pieces: after another TF leg only the first is exported, after a DME arc both.
  cFPWaypoint* twoPieces = plan->WptAt(5);
  cPathSegment second = *twoPieces->segs.At(0);
  second.start = second.end;
  second.end.lat += 0.02;
  twoPieces->segs.Add(second);
  ASSERT_TRUE(turn) << "the sample has no turn";
  const struct {
    const char* change;
    std::function<void()> make;
  } kChanges[] = {
      {"a predicted time", [&] { plan->WptAt(3)->predTime += 600.0; }},
      {"a waypoint's first piece", [&] { plan->WptAt(2)->segs.At(0)->end.lat += 0.01; }},
      {"a turn's piece", [&] { turn->transition.segs.begin()->radius += 0.5; }},
      {"the leg type before a waypoint", [&] { plan->WptAt(4)->legType = kLegAF; }},
      {"a waypoint gone", [&] { plan->DeleteWpt(1, true); }},
  };
  WriteFplData(*hub, plan, false, nullptr);
  for (const auto& c : kChanges) {
    const std::string before = body(ReadFile(File()));
    c.make();
    WriteFplData(*hub, plan, false, nullptr);
    const std::string after = body(ReadFile(File()));
    EXPECT_NE(after, before) << c.change;
    EXPECT_EQ(after, fresh()) << c.change;
  }
}

TEST_F(ExportFixture, SegmentsDrawOneConnectedRoute) {
  path_samples::SampleWorld world(root_.string());
  world.Build(path_samples::Sample::kRoute);
  const NdRead r = ReadAsDisplay(ReadFile(File()));
  ASSERT_GT(r.segs.size(), 10u);
  for (size_t i = 0; i + 1 < r.segs.size(); ++i) {
    const cLatLon end = {r.segs[i][2], r.segs[i][3]};
    const cLatLon start = {r.segs[i + 1][0], r.segs[i + 1][1]};
    EXPECT_LT(guidance::Distance(end, start), 0.01) << i;
  }
}

TEST_F(ExportFixture, WaypointLineFields) {
  path_samples::SampleWorld world(root_.string());
  cFlightPlan* plan = world.Build(path_samples::Sample::kRoute);
  cFPWaypoint* w = plan->WptAt(3);
  w->altCstrType = 2;
  w->altCstr1 = cFlaggedValue{1, 0, 5000.0};
  w->predSpeed = 250.7;
  w->cstrState = 0;
  w->predTime = 90061.0;
  std::string out;
  FormatFplWpt(&out, *plan, *w, false, 0, false, nullptr, 3, 3);
  const std::vector<std::string> t = Split(out.substr(0, out.find("\r\n")));
  ASSERT_GE(t.size(), 16u);
  EXPECT_EQ(t[0], "WPT");
  EXPECT_EQ(t[1], "TF");
  EXPECT_EQ(t[8], "[01:01]");
  EXPECT_EQ((std::vector<std::string>(t.begin() + 9, t.begin() + 16)),
            (std::vector<std::string>{"2", "5000", "0", "0", "250", "", "2"}));
  // An FD leg is named by its navaid and DME distance; an overlay plan's waypoint is WPT0 with SEG0 pieces.
  w->legType = 10;
  std::snprintf(w->navaidIdent, sizeof w->navaidIdent, "XYZ");
  w->dmeDist = 12.4;
  out.clear();
  FormatFplWpt(&out, *plan, *w, false, 1, false, nullptr, 3, 3);
  EXPECT_EQ(out.rfind("WPT0,FD,XYZ/12,", 0), 0u) << out;
  EXPECT_NE(out.find("SEG0,STRAIGHT,"), std::string::npos);
  EXPECT_NE(out.find(",5,2\r\n"), std::string::npos);
}

// The numbers read as printf writes them in the C locale ("%f", "% .1f", "%X"): ties to even, a negative
// zero, values past six digits, NaN.
TEST_F(ExportFixture, NumbersAreThoseOfPrintf) {
  path_samples::SampleWorld world(root_.string());
  cFlightPlan* plan = world.Build(path_samples::Sample::kRoute);
  cFPWaypoint* w = plan->WptAt(3);
  ASSERT_GT(w->segs.Count(), 0);
  w->fix = {0.0078125, -0.0000004};
  w->radius = 123456789.1234565;
  w->turnDir = 2;
  w->arcSense = -1;
  w->predTime = 86399.0;
  w->predAlt = -4.0;
  w->predSpeed = 1e9;
  w->altCstrType = 0;
  w->spdCstr.set = 0;
  w->legDist = 0.25;
  w->distToGo = -0.04;
  w->dmeDist = std::nan("");
  w->course = 359.6;
  w->transition.values[3] = -0.0;
  w->transition.values[4] = 1e300;
  w->flags = 0xBEEFu;
  cPathSegment& s = *w->segs.At(0);
  s.kind = cPathSegment::kArc;
  s.start = {-12.3456785, 179.9999995};
  s.end = {1.5e-7, -1.5e-7};
  s.centre = {std::numeric_limits<double>::infinity(), -0.5};
  s.direction = 0;
  s.startBearing = 0.0000005;
  s.endBearing = 359.99999949999;
  s.radius = 2.5;
  std::string out;
  FormatFplWpt(&out, *plan, *w, false, 0, false, nullptr, 3, 3);
  std::vector<std::string> lines;
  for (size_t at = 0; at < out.size();) {
    const size_t eol = out.find("\r\n", at);
    ASSERT_NE(eol, std::string::npos);
    lines.push_back(out.substr(at, eol - at));
    at = eol + 2;
  }
  ASSERT_GE(lines.size(), 3u);
  char want[1024];
  std::snprintf(want, sizeof want, "WPT,TF,%s,%f,%f,%f,%d,%d,[23:59],%d,%d,%d,%d,%d,,%d", w->ident, w->fix.lat,
                w->fix.lon, w->radius, w->turnDir, w->arcSense, 0, -0, 0, 0, static_cast<int>(w->predSpeed), 0);
  EXPECT_EQ(lines[0], want);
  std::snprintf(want, sizeof want, "SEG,CURVE,%f,%f,%f,%f,%f,%f,%f,%f,%f", s.start.lat, s.start.lon, s.end.lat,
                s.end.lon, s.centre.lat, s.centre.lon, s.endBearing, s.startBearing, s.radius);
  EXPECT_EQ(lines[1], want);
  std::snprintf(want, sizeof want, "DAT,%d,% .1f,% .1f,% .1f, %d. TR=[%d, %d, % .1f, % .1f] FL=0x%X, Idx=%d.",
                w->procFlag, w->legDist, w->distToGo, w->dmeDist, 360, w->transition.kind, w->transition.code,
                w->transition.values[3], w->transition.values[4], w->flags, w->id);
  EXPECT_EQ(lines.back(), want);

  // And over many values: the plan's magnitudes, halves of the last place, any bit pattern.
  std::mt19937_64 random(32);
  auto value = [&](int kind) {
    switch (kind) {
      case 0: return std::uniform_real_distribution<double>(-180.0, 180.0)(random);
      case 1: return (static_cast<double>(random() % 2000001) - 1000000.0 + 0.5) / 1e6;
      case 2: return std::ldexp(static_cast<double>(random() % 100000), -static_cast<int>(random() % 40));
      case 3: return std::uniform_real_distribution<double>(-1e13, 1e13)(random);
      default: {
        const uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const int kind = i % 5;
    w->fix = {value(kind), value(kind)};
    w->radius = value(kind);
    w->legDist = value(kind);
    w->distToGo = -w->legDist;
    out.clear();
    FormatFplWpt(&out, *plan, *w, false, 0, false, nullptr, 3, 3);
    std::snprintf(want, sizeof want, "WPT,TF,%s,%f,%f,%f,%d,%d,", w->ident, w->fix.lat, w->fix.lon, w->radius,
                  w->turnDir, w->arcSense);
    ASSERT_EQ(out.substr(0, std::strlen(want)), want) << i;
    std::snprintf(want, sizeof want, "DAT,%d,% .1f,% .1f,", w->procFlag, w->legDist, w->distToGo);
    ASSERT_NE(out.find(want), std::string::npos) << i << " " << want;
  }
}

// The predictions' profile points reach the file as pseudo waypoints on the route, each once, labelled for
// the display; a T/D among them replaces the plan's saved T/D line.
TEST_F(ExportFixture, ProfilePointsBecomePseudoWaypointsOnTheRoute) {
  path_samples::SampleWorld world(root_.string());
  cFlightPlan* plan = world.Build(path_samples::Sample::kRoute);
  cFMGC_Data* hub = world.hub();
  ASSERT_GT(plan->distToDest, 50.0);
  cPerfContext ctx(nullptr);
  hub->perfContext = &ctx;
  const double total = plan->distToDest;
  const struct {
    int kind;
    double fraction;
    const char* label;
  } kPoints[] = {{3, 0.0, "TOC"}, {7, 0.6, "LVL"}, {8, 0.5, "CLB"}, {4, 0.3, "TOD"}, {0, 0.2, ""}};
  // The T/C goes on the leg out of the first turn, 2.5 NM before its end: the line between that leg's fixes
  // is 0.5 NM longer than the path, so a point spaced along the line lands 0.2 NM off its place.
  const double tocDist = plan->WptAt(2)->distToGo + 2.5;
  for (const auto& k : kPoints) {
    cProfilePoint p;
    p.kind = k.kind;
    p.dist = k.kind == 3 ? tocDist : total * k.fraction;
    p.alt = 30000;
    p.cas = 280.0;
    p.time = 3723;
    p.fpaMode = k.kind == 4 ? 1 : 2;
    ctx.profilePoints->Add(p);
  }
  // Outside the plan: refused without a line.
  cProfilePoint beyond;
  beyond.kind = 3;
  beyond.dist = total + 5.0;
  ctx.profilePoints->Add(beyond);
  const int wptsBefore = plan->WptCount();
  WriteFplData(*hub, plan, false, nullptr);
  hub->perfContext = nullptr;
  EXPECT_EQ(plan->WptCount(), wptsBefore);
  const std::string text = ReadFile(File());
  const NdRead r = ReadAsDisplay(text);
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.pseudo, 4) << text;
  std::istringstream in(text);
  int found = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PSD,", 0) != 0) continue;
    line.pop_back();
    const std::vector<std::string> t = Split(line);
    ASSERT_EQ(t.size(), 16u) << line;
    EXPECT_EQ(t[1], "NO");
    const cLatLon at{std::atof(t[3].c_str()), std::atof(t[4].c_str())};
    for (const auto& k : kPoints) {
      if (t[14] != k.label) continue;
      ++found;
      EXPECT_EQ(t[8], "[01:02]") << line;
      EXPECT_EQ(t[15], k.kind == 4 ? "1" : "2") << line;  // the point's path-angle mode
      // On the drawn route at its distance: placed along the built pieces, the point lies on one of them (to
      // the file's six decimals) with the point's distance to go left along the pieces to the route's end.
      // The pieces' lengths are measured here on the sphere, the plan's on its own model: 0.01 NM apart.
      const double want = k.kind == 3 ? tocDist : total * k.fraction;
      double offPath = 1e9, toGo = -1.0, after = 0.0;
      for (size_t j = r.segs.size(); j-- > 0;) {
        const std::vector<double>& sg = r.segs[j];
        const cLatLon a{sg[0], sg[1]}, b{sg[2], sg[3]};
        double length, off, left;  // left: from the point to the piece's end
        if (sg[9] != 0.0) {
          const cLatLon centre{sg[4], sg[5]};
          const double sweep = std::fmod(sg[7] - sg[6] + 360.0, 360.0);
          const double bearing = guidance::Bearing(centre, at);
          length = sg[8] * sweep * M_PI / 180.0;
          off = std::fmod(bearing - sg[6] + 360.0, 360.0) <= sweep
                    ? std::fabs(guidance::Distance(centre, at) - sg[8])
                    : 1e9;
          const double toEnd = std::fabs(std::remainder(guidance::Bearing(centre, b) - bearing, 360.0));
          left = sg[8] * toEnd * M_PI / 180.0;  // turns here are below 180 degrees
        } else {
          length = guidance::Distance(a, b);
          const double along = guidance::AlongTrack(at, a, guidance::Bearing(a, b));
          off = along >= -0.01 && along <= length + 0.01
                    ? std::fabs(guidance::CrossTrack(at, a, guidance::Bearing(a, b)))
                    : 1e9;
          left = length - along;
        }
        if (off < offPath) {
          offPath = off;
          toGo = after + left;
        }
        after += length;
      }
      EXPECT_LT(offPath, 0.001) << line;
      // The corners past the TO waypoint are drawn as corners and counted as the fly-bys they become: a
      // point lies within their cut (what the drawn pieces exceed the distance to go by) of its distance.
      EXPECT_NEAR(toGo, want, 0.01 + std::max(0.0, after - total)) << line;
    }
  }
  EXPECT_EQ(found, 4);
}

// The display takes "MCDUFlightPlanNextToIndex" as the number of its TO waypoint among the file's waypoint
// lines, where the plan's list also holds pseudo waypoints (a speed limit, a T/C) that get a pseudo line or
// none: for every TO of a plan with such points before and after each waypoint, the record the index names
// is the waypoint the build measures its distance to ("MCDU_NxtWP_Dist"). Also when the TO waypoint is new
// to the file: the index follows the write at the build's end.
TEST_F(ExportFixture, NextToIndexNamesTheToWaypointAmongTheFilesWaypointLines) {
  path_samples::SampleWorld world(root_.string());
  cFlightPlan* plan = world.Build(path_samples::Sample::kRoute);
  for (int i = plan->WptCount() - 1; i >= 1; --i) {
    if (!plan->WptAt(i)->ident[0] || plan->WptAt(i)->IsPseudo()) continue;
    plan->NewPseudoWpt(i + 1, 3, true);
    plan->NewPseudoWpt(i, 5, true);
  }
  world.SetAircraft(plan->WptAt(0)->fix);
  int checked = 0;
  for (int to = 1; to < plan->WptCount(); ++to) {
    if (plan->WptAt(to)->IsPseudo() || !plan->WptAt(to)->ident[0]) continue;
    plan->toIndex = to;
    cNamedVar("MCDUFlightPlanNextToIndex").SetInt(-1);
    world.nav()->FPUpdate(plan, false);
    const NdRead r = ReadAsDisplay(ReadFile(File()));
    const int k = static_cast<int>(cNamedVar("MCDUFlightPlanNextToIndex").Get());
    ASSERT_TRUE(k >= 0 && k < static_cast<int>(r.places.size())) << to << ": " << k;
    EXPECT_NEAR(guidance::Distance(r.places[k], plan->WptAt(0)->fix), cNamedVar("MCDU_NxtWP_Dist").Get(),
                1e-3)
        << to << ": " << r.idents[k];
    ++checked;
  }
  EXPECT_GE(checked, 8);

  // A TO waypoint inserted ahead of the others (a DIR TO's): not in the file until the build writes it.
  cFPWaypoint* first = plan->WptAt(plan->SkipPseudo(1, '+'));
  const cLatLon beside{first->fix.lat + 0.05, first->fix.lon};
  plan->AddLegWpt("NEWTO", beside, 1, kLegTF, first->role, 0, 0.0);
  plan->NewPseudoWpt(1, 5, true);
  plan->toIndex = 2;
  world.nav()->FPUpdate(plan, false);
  const NdRead r = ReadAsDisplay(ReadFile(File()));
  const int k = static_cast<int>(cNamedVar("MCDUFlightPlanNextToIndex").Get());
  ASSERT_TRUE(k >= 0 && k < static_cast<int>(r.idents.size())) << k;
  EXPECT_EQ(r.idents[k], "NEWTO");
}

// A hold drawn in full is preceded by the point where the aircraft slows to the holding speed: that far
// before the hold along the path (at the hold itself when its pseudo value is set), at the hold's predicted
// altitude and the TO_0 speed, written right after the hold's data line. A hold drawn as a symbol has none.
TEST_F(ExportFixture, HoldDecelerationPointBeforeAFullHold) {
  path_samples::SampleWorld world(root_.string());
  cFlightPlan* plan = world.Build(path_samples::Sample::kHold);
  cFPWaypoint* hold = plan->WptAt(2);
  ASSERT_EQ(hold->legType, kLegHF);
  const cLatLon origin = plan->WptAt(0)->fix;
  hold->predAlt = 8004.0;
  cNamedVar("MCDU_TO_0").SetDouble(210.0);
  const struct {
    int range;
    double decel;
    int pseudoValue;
    double fromFix;  // NM before the hold fix; negative: no point
  } kCases[] = {{0, 5.0, 0, 5.0}, {2, 7.5, 0, 7.5}, {0, 5.0, 1, 0.0}, {0, 0.0, 0, -1.0}, {4, 5.0, 0, -1.0}};
  for (const auto& c : kCases) {
    cNamedVar("TS_MPL_ND_Range").SetDouble(c.range);
    cNamedVar("MCDU_HOLD_DECEL_Dist").SetDouble(c.decel);
    hold->pseudoValue = c.pseudoValue;
    const int wptsBefore = plan->WptCount();
    WriteFplData(*world.hub(), plan, false, nullptr);
    EXPECT_EQ(plan->WptCount(), wptsBefore);
    const std::string text = ReadFile(File());
    const NdRead r = ReadAsDisplay(text);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
    int found = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("PSD,HF,(SPD),", 0) != 0) continue;
      ++found;
      const std::vector<std::string> t = Split(lines[i]);
      ASSERT_EQ(t.size(), 16u) << lines[i];
      EXPECT_EQ(t[10], "8000");
      EXPECT_EQ(t[13], "210");
      EXPECT_EQ(t[15], "1");
      ASSERT_GT(i, 0u);
      EXPECT_EQ(lines[i - 1].rfind("DAT,", 0), 0u) << lines[i - 1];
      EXPECT_NE(lines[i - 1].find("Idx=" + std::to_string(hold->id) + "."), std::string::npos) << lines[i - 1];
      const cLatLon at{std::atof(t[3].c_str()), std::atof(t[4].c_str())};
      EXPECT_NEAR(guidance::Distance(at, hold->fix), c.fromFix, 0.01) << c.decel;
      EXPECT_LT(std::fabs(guidance::CrossTrack(at, origin, guidance::Bearing(origin, hold->fix))), 0.001);
    }
    EXPECT_EQ(found, c.fromFix < 0.0 ? 0 : 1) << c.range << " " << c.decel << "\n" << text;
  }
  cNamedVar("MCDU_HOLD_DECEL_Dist").SetDouble(0.0);
}

}  // namespace
