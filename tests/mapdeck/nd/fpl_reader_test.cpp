// The plan reader: the records of an export file, tokens short and hostile, the caps, the runway cache and
// the revision rule against the L:var.
#include "mapdeck/nd/fpl_reader.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/settings.h"
#include "nd_fixture.h"
#include "nd_module.h"

namespace mapdeck {
namespace {

// Checks how an exported flight plan becomes the gauge's waypoint, segment and pseudo-waypoint
// records and the global counters beside them. Most tests write a plan text to this path, have it
// read directly, and compare records, counters and log lines; runway data comes from a small
// airports file written by the fixture. The paths, settings and log must be ready before the first
// read. The last test runs the whole module frame by frame instead: an L:var announces a revision,
// and the plan is read again until the file carries it.
constexpr char kPlanPath[] = "Documents/Kestrane/Tessaro/MCDUFPLData.txt";

class FplReaderTest : public testing::NdFolders {
 protected:
  // The base folders come first, then the document paths, then the settings and the log. All
  // message kinds are switched on because the tests search the log for their texts. A failed
  // ASSERT in SetUp keeps the test body from running without a log.
  void SetUp() override {
    NdFolders::SetUp();
    buildDocumentPaths(31);
    readNavDataIni();
    protoOn = protoErrorsOn = protoWarningsOn = protoInfosOn = true;
    protoLevel = 2;
    ASSERT_TRUE(openProtocol(31));
    // Runway 25L of XAAA has course 250 and longitude 8.01, the values the tests expect to find in
    // a waypoint labelled XAAA25L. XBBB has no runway line.
    Write("Sim/Cartella/NavData/airports.txt",
          "A,XAAA,First,47.1,8.0,1000,5000,2,4200\r\n"
          "R,25L,250,4200,150,0,0,0,47.1,8.01,0,3,0,0,0\r\n"
          "A,XBBB,Twin,46.9,8.0,1000,5000,1,9000\r\n");
    g_ = std::make_unique<TS_ND_Gauge>();
  }
  // Undoes SetUp in reverse: the log is closed before the base fixture takes its folders down.
  void TearDown() override {
    closeProtocol();
    NdFolders::TearDown();
  }
  // Overwrites the plan and gives back the revision the reader found. The gauge stays the same
  // between calls, so a second read in one test also shows whether old records are cleared.
  int ReadText(const std::string& text) {
    Write(kPlanPath, text);
    return readFlightPlanFile(*g_);
  }
  std::string Log() { return Read("Documents/Kestrane/Tessaro/mapdeck.log"); }
  // The search goes on one character after each hit, so overlapping matches count too.
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::unique_ptr<TS_ND_Gauge> g_;
};

TEST_F(FplReaderTest, AFileFillsTheRecords) {
  // The tags decide where a line goes. APT, WPT, WPTMAP and WPT0 fill the primary plan and APT2
  // the secondary one, five waypoints in all; SEG and SEG0 give three segments and PSD two pseudo
  // waypoints. The comment, DAT and XYZ lines leave no record.
  const int rev = ReadText(
      "MCDUFlightPlanRev:41\r\n"
      "MCDUAppName:ILS25L\r\n"
      "// a comment, with a comma\r\n"
      "APT,IF,XAAA,47.100000,8.000000,0.000000,0,0,[00:00],0,0,0,0,0,XAAA25L,0\r\n"
      "DAT,0, 0.0, 120.0, 0.0, 0. TR=[0, 0,  0.0,  0.0] FL=0x0, Idx=0.\r\n"
      "WPT,TF,ALPHA,47.200000,8.100000,1.257067,0,1,[01:23],2,5000,0,1,250,,1\r\n"
      "SEG,STRAIGHT,47.1,8.0,47.2,8.1,0.000000,0.000000,0.000000,0.000000,0.000000\r\n"
      "SEG,CURVE,47.2,8.1,47.3,8.2,47.25,8.15,10.0,80.0,1.5\r\n"
      "PSD,NO,(T/D),47.300000,8.300000,0.000000,0,0,[00:00],0,0,0,0,0,TOD,3\r\n"
      "WPTMAP,CA,1500,47.4,8.4,0.0,0,0,[00:00],0,0,0,0,0,\r\n"
      "WPT0,TF,BRAVO,47.5,8.5,0.0,0,0,[00:00],0,0,0,0,0,,0,4\r\n"
      "SEG0,STRAIGHT,47.4,8.4,47.5,8.5,0,0,0,0,0,5,2\r\n"
      "APT2,TF,XBBB,46.9,8.0,0.0,0,0,[00:00],0,0,0,0,0,,0\r\n"
      "XYZ,ignored,line\r\n"
      "PSD,NO,(SPD),47.6,8.6,0.0,0,0,[00:00],0,0,0,0,0,SPD,1");  // no final line end
  EXPECT_EQ(rev, 41);
  EXPECT_EQ(ndAppName, L"ILS25L");
  ASSERT_EQ(MCDUFPLWaypointCounter, 5);
  EXPECT_EQ(ndFplPrimaryCount, 4);
  EXPECT_EQ(ndFplSegmentCount, 3);
  EXPECT_EQ(ndFplPseudoCount, 2);

  const NdFplWaypoint& apt = g_->waypoints[0];
  EXPECT_EQ(apt.tag, L"APT");
  // IF is entry 12 of the leg codes that the LegCodes test lists.
  EXPECT_EQ(apt.legType, 12);
  EXPECT_DOUBLE_EQ(apt.turnRadius, 1.7);  // 0 means the default radius
  // The first record has nothing before it to measure from, so its incoming course and distance
  // stay 0.
  EXPECT_EQ(apt.courseIn, 0);
  EXPECT_EQ(apt.distanceIn, 0);
  // The label XAAA25L names airport and runway together; the runway fields come from the airports
  // file, not from the plan.
  EXPECT_TRUE(apt.runwayValid);
  EXPECT_EQ(apt.runwayIdent, L"25L");
  EXPECT_EQ(apt.runwayCourse, 250);
  EXPECT_DOUBLE_EQ(apt.runwayLongitude, 8.01);
  EXPECT_EQ(apt.identText, apt.ident.c_str());

  const NdFplWaypoint& a = g_->waypoints[1];
  EXPECT_EQ(a.ident, L"ALPHA");
  EXPECT_DOUBLE_EQ(a.latitude, 47.2);
  EXPECT_DOUBLE_EQ(a.longitude, 8.1);
  EXPECT_DOUBLE_EQ(a.turnRadius, 1.257067);
  EXPECT_EQ(a.turnDirection, 1);
  // The brackets around the time are taken off.
  EXPECT_EQ(a.eta, L"01:23");
  EXPECT_EQ(a.constraintType, 2);
  EXPECT_EQ(a.altitude, 5000);
  EXPECT_EQ(a.speedConstraint, 1);
  EXPECT_EQ(a.speed, 250);
  EXPECT_EQ(a.constraintState, 1);
  EXPECT_EQ(a.sequence, 2);
  // Course and distance are not in the file; they are worked out from the record before, here XAAA
  // to ALPHA.
  EXPECT_NEAR(a.courseIn, trueBearingAsin(47.1, 8.0, 47.2, 8.1), 1e-9);
  EXPECT_NEAR(a.distanceIn, distanceNmLatLon(47.1, 8.0, 47.2, 8.1), 1e-6);

  EXPECT_EQ(g_->waypoints[2].constraintState, 0);  // the line ends after token 14
  EXPECT_EQ(g_->waypoints[2].sequence, 4);         // the PSD line before it counted
  // WPT0 carries one more token at its end, the overlay colour. A line without it gets 0.
  EXPECT_EQ(g_->waypoints[3].overlayColour, 4);
  EXPECT_EQ(g_->waypoints[4].overlayColour, 0);
  // The secondary plan's first record measures from the record before it.
  EXPECT_NEAR(g_->waypoints[4].distanceIn, distanceNmLatLon(47.5, 8.5, 46.9, 8.0), 1e-6);

  EXPECT_EQ(g_->segments[1].kind, L"CURVE");
  // The ninth and last number after the segment kind.
  EXPECT_DOUBLE_EQ(g_->segments[1].values[8], 1.5);
  EXPECT_EQ(g_->segments[0].overlayColour, 0);
  // SEG0 ends with two more tokens, colour 5 and dash 2, which a plain SEG line lacks.
  EXPECT_EQ(g_->segments[2].overlayColour, 5);
  EXPECT_EQ(g_->segments[2].overlayDash, 2);
  EXPECT_EQ(g_->pseudoWaypoints[0].label, L"TOD");
  EXPECT_EQ(g_->pseudoWaypoints[0].state, 3);
  EXPECT_EQ(g_->pseudoWaypoints[1].label, L"SPD");
  EXPECT_EQ(g_->pseudoWaypoints[1].state, 1);  // last line without a line end
  EXPECT_NE(Log().find("File read successfully! File revision = 41, waypoints = 5"), std::string::npos);

  // A file with headers only empties the route; a name-less app line gives an empty name.
  EXPECT_EQ(ReadText("MCDUFlightPlanRev:42\nMCDUAppName:\n"), 42);
  EXPECT_EQ(MCDUFPLWaypointCounter + ndFplSegmentCount + ndFplPseudoCount, 0);
  EXPECT_TRUE(ndAppName.empty());
  // The records themselves are emptied, not just the counters, so nothing of the earlier plan
  // remains in the arrays.
  EXPECT_TRUE(g_->waypoints[0].ident.empty());
  EXPECT_TRUE(g_->segments[2].tag.empty());
}

TEST_F(FplReaderTest, ShortAndHostileTokensNeverThrow) {
  struct Case {
    const char* line;
    std::wstring ident, eta;
    double latitude;
    int legType, altitude, state;
  };
  // Numbers are taken as far as they can be read: "-12.5abc" is -12.5 and "0x10" is 16. Text, nan,
  // inf and 1e400 become 0, and integers too large stop at INT_MAX or INT_MIN. The time loses its
  // first and last character whatever they are, so "[12:3" gives "12:" and a lone "[" gives
  // nothing. A leg code that is unknown or in lower case is 0.
  const Case cases[] = {
      {"WPT,TF,ABC", L"ABC", L"", 0, 15, 0, 0},                            // ends after the ident
      {"WPT,TF,", L"", L"", 0, 15, 0, 0},                                  // empty ident
      {"WPT,,,,,,,,[", L"", L"", 0, 0, 0, 0},                              // one-character time
      {"WPT,tf,A,nan,inf,x,0,0,[],1,abc,0,0,0,,", L"A", L"", 0, 0, 0, 0},  // not numbers
      {"WPT,XX,A,1e400,0,0,0,0,[1],1,99999999999999,0,0,0,,7", L"A", L"1", 0, 0, INT_MAX, 7},
      {"WPT,TF,A,-12.5abc,0,0,0,0,[12:3,1,-99999999999999,0,0,0,,", L"A", L"12:", -12.5, 15, INT_MIN, 0},
      {"WPT,TF,A,0x10,0,0,0,0,[00:00],0,0,0,0,0,,1,2,3,4,5", L"A", L"00:00", 16, 15, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ReadText(std::string(c.line) + "\r\n");
    // However short, each of these lines still makes exactly one record.
    ASSERT_EQ(MCDUFPLWaypointCounter, 1);
    const NdFplWaypoint& w = g_->waypoints[0];
    EXPECT_EQ(w.ident, c.ident);
    EXPECT_EQ(w.eta, c.eta);
    EXPECT_DOUBLE_EQ(w.latitude, c.latitude);
    EXPECT_EQ(w.legType, c.legType);
    EXPECT_EQ(w.altitude, c.altitude);
    EXPECT_EQ(w.constraintState, c.state);
    // A nan or inf let through from the file would spread into the values computed from the
    // coordinates and radius.
    EXPECT_TRUE(std::isfinite(w.courseIn) && std::isfinite(w.turnRadius));
  }
  // Short lines are logged; an overlong line is logged and skipped; empty and comma-only lines do nothing.
  ReadText(",,,,\r\n\r\n" + std::string("WPT,TF,") + std::string(5000, 'A') +
           "\r\nSEG,CURVE,1\r\nPSD,NO\r\n");
  // The overlong waypoint line is dropped whole, while the short SEG and PSD lines are logged and
  // still take a record each.
  EXPECT_EQ(MCDUFPLWaypointCounter, 0);
  EXPECT_EQ(ndFplSegmentCount, 1);
  EXPECT_EQ(ndFplPseudoCount, 1);
  const std::string log = Log();
  EXPECT_NE(log.find("Overlong line skipped"), std::string::npos);
  EXPECT_NE(log.find("Bad segment line"), std::string::npos);
  EXPECT_NE(log.find("Short 'PSD' line"), std::string::npos);
  // This entry comes from the cases in the loop above, since the log runs on across reads and this
  // last text has no short waypoint line.
  EXPECT_NE(log.find("Short waypoint line"), std::string::npos);
}

// The flight-management module's golden export files: every line taken as the writer meant it, nothing
// logged as bad, counts as the lines' tags give them.
TEST_F(FplReaderTest, TheWritersGoldenFilesReadWhole) {
  const std::filesystem::path golden = std::filesystem::path(TEST_SOURCE_DIR) / "../../fmgs/path/golden";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(golden)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Counted straight from the text, independently of the reader. Waypoints and segments match on
    // the start of the tag, so numbered variants such as WPT2 or SEG0 count too, but PSD must
    // match whole.
    int waypoints = 0, segments = 0, pseudo = 0;
    for (size_t at = 0; at < text.size();) {
      const size_t eol = text.find('\n', at);
      const std::string tag = text.substr(at, text.find(',', at) - at);
      if (tag.rfind("APT", 0) == 0 || (tag.rfind("WPT", 0) == 0)) ++waypoints;
      if (tag.rfind("SEG", 0) == 0) ++segments;
      if (tag == "PSD") ++pseudo;
      // A last line without a line end moves the position to the end of the text, which ends the
      // loop.
      at = eol == std::string::npos ? text.size() : eol + 1;
    }
    // The log grows over all the files, so only the part added by this read is searched for
    // warnings.
    const size_t logBefore = Log().size();
    EXPECT_EQ(ReadText("MCDUFlightPlanRev:9\r\n" + text), 9);
    EXPECT_EQ(MCDUFPLWaypointCounter, waypoints);
    EXPECT_EQ(ndFplSegmentCount, segments);
    EXPECT_EQ(ndFplPseudoCount, pseudo);
    // Keeps an empty or nearly empty file from passing with matching low counts.
    EXPECT_GT(waypoints, 2);
    const std::string logged = Log().substr(logBefore);
    EXPECT_EQ(logged.find("WARNING"), std::string::npos) << logged;
    for (int k = 0; k < MCDUFPLWaypointCounter; ++k)
      EXPECT_TRUE(std::isfinite(g_->waypoints[k].courseIn) && std::isfinite(g_->waypoints[k].distanceIn));
    ++files;
  }
  // Without this the test would pass on a folder that holds no files.
  EXPECT_GE(files, 6);
}

TEST_F(FplReaderTest, LegCodes) {
  const char* texts[] = {"NO", "AF", "CA", "CD", "CI", "CF", "CR", "DF", "FA", "FC", "FD", "FM",
                         "IF", "PI", "RF", "TF", "VA", "VD", "VI", "VM", "VR", "HF", "HA", "HM"};
  // The position in the list is the expected code: NO is 0, IF 12, TF 15 and HM 23.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(legCodeFromString(texts[i]), i) << texts[i];
  // The match is exact in length, case and spacing. Anything else gives 0, the same code as NO.
  for (const char* other : {"", "T", "TFX", "tf", " TF", "ZZ"})
    EXPECT_EQ(legCodeFromString(other), 0) << other;
}

TEST_F(FplReaderTest, LongPlansAreKeptOrLogged) {
  std::string text = "MCDUFlightPlanRev:3\n";
  // Primary and secondary lines alternate, and the plan runs five lines past the array.
  for (int i = 0; i < sizeFlightPlanWaypointArray + 5; ++i)
    text += std::string(i % 2 ? "WPT2" : "WPT") + ",TF,W,47.0,8.0,0,0,0,[00:00],0,0,0,0,0,,0\n";
  for (int i = 0; i < kFplSegments + 3; ++i) text += "SEG,STRAIGHT,47,8,47.1,8.1,0,0,0,0,0\n";
  for (int i = 0; i < kFplPseudoWaypoints + 2; ++i)
    text += "PSD,NO,(T/D),47,8,0,0,0,[00:00],0,0,0,0,0,TOD,3\n";
  ReadText(text);
  EXPECT_EQ(MCDUFPLWaypointCounter, sizeFlightPlanWaypointArray);
  // Half of the records kept are primary. The dropped lines include primary ones as well, which
  // would push this number up if they were counted.
  EXPECT_EQ(ndFplPrimaryCount, sizeFlightPlanWaypointArray / 2);  // only the records taken count
  EXPECT_EQ(ndFplSegmentCount, kFplSegments);
  EXPECT_EQ(ndFplPseudoCount, kFplPseudoWaypoints);
  const std::string log = Log();
  // Five waypoint lines are dropped but the message appears once, not once per line.
  EXPECT_EQ(Count(log, "waypoint lines ('APT' or 'WPT') in file, lines will be skipped!"), 1);
  EXPECT_NE(log.find("segment lines in file, 3 lines skipped!"), std::string::npos);
  EXPECT_NE(log.find("'PSD' lines in file, 2 lines skipped!"), std::string::npos);
}

TEST_F(FplReaderTest, RunwayCacheServesRepeatsAndFollowsItsFile) {
  // Both lines carry the same runway label, but the second names another airport, so its ident
  // gives away whether it came from the cache.
  const std::string plan =
      "APT,IF,XAAA,47.1,8.0,0,0,0,[00:00],0,0,0,0,0,XAAA25L,0\n"
      "APT,TF,ZZZZ,47.1,8.0,0,0,0,[00:00],0,0,0,0,0,XAAA25L,0\n";
  ReadText(plan);
  // The second line is served from the cache: it takes the cached airport ident.
  EXPECT_EQ(g_->waypoints[1].ident, L"XAAA");
  EXPECT_EQ(g_->waypoints[1].runwayCourse, 250);
  // This log line marks a real read of the airports file, so counting it tells reads from cache
  // hits.
  EXPECT_EQ(Count(Log(), "Runway info read successfully!"), 1);
  ReadText(plan);
  EXPECT_EQ(Count(Log(), "Runway info read successfully!"), 1);  // still cached
  // A new airports file replaces what the cache held.
  Write("Sim/Cartella/NavData/airports.txt",
        "A,XAAA,First,47.1,8.0,1000,5000,2,4200\r\nR,25L,253,4200,150,0,0,0,47.1,8.01,0,3,0,0,0\r\n");
  ReadText(plan);
  EXPECT_EQ(g_->waypoints[0].runwayCourse, 253);
  // The changed file is read once more; the plan's second line is again served from the cache.
  EXPECT_EQ(Count(Log(), "Runway info read successfully!"), 2);
}

// The module in-process: the file is read while its revision lags the L:var, then no more.
class FplRevisionTest : public testing::NdModule {};

TEST_F(FplRevisionTest, ReadAgainUntilTheFileCarriesTheAnnouncedRevision) {
  // These counters are globals and may still hold the plan of an earlier test in the same process.
  MCDUFPLWaypointCounter = ndFplPrimaryCount = ndFplSegmentCount = ndFplPseudoCount = 0;
  Init();
  Install();
  // The installed gauge hangs on its header's user data, which gives the test a view of the
  // pending flag.
  auto* g = reinterpret_cast<mapdeck_Gauge*>(header_.user_data);
  const std::string wpt = "WPT,TF,ALPHA,47.2,8.1,0,0,0,[00:00],0,0,0,0,0,,0\r\n";
  Write(kPlanPath, "MCDUFlightPlanRev:41\r\n" + wpt);
  store().SetLVar("MCDUFlightPlanRev", 42);
  Frames(2);
  EXPECT_TRUE(g->fplReadPending) << "no power: nothing read";
  EXPECT_EQ(MCDUFPLWaypointCounter, 0);
  store().SetLVar("DC_ESS_Avail", 1);
  store().SetLVar("TS_MPL_ND_Power", 1);
  Frames(3);
  // The file was read and its waypoint is in use, but it carries revision 41 against the announced
  // 42, so the read stays pending.
  EXPECT_TRUE(g->fplReadPending);
  EXPECT_EQ(MCDUFPLWaypointCounter, 1);
  const std::string log = "Documents/Kestrane/KestraneOrbelline/mapdeck.log";
  // Remembered so that the log search at the end skips what was written up to here.
  const size_t before = Read(log).size();
  // The writer renames the next revision into place.
  Write("Documents/Kestrane/Tessaro/next.tmp", "MCDUFlightPlanRev:42\r\n" + wpt + wpt);
  // Renaming puts the finished file in place in one step, so no frame can meet it half written.
  std::filesystem::rename(root_ / "Documents/Kestrane/Tessaro/next.tmp", root_ / kPlanPath);
  Frames(1);
  EXPECT_FALSE(g->fplReadPending);
  EXPECT_EQ(MCDUFPLWaypointCounter, 2);
  // The module leaves a copy of the plan beside it, identical to the file just read.
  EXPECT_EQ(Read("Documents/Kestrane/Tessaro/MCDUFPLData.cpy"), Read(kPlanPath));
  Frames(3);
  EXPECT_FALSE(g->fplReadPending);
  // A missing file: the route is emptied and the read repeats.
  std::filesystem::remove(root_ / kPlanPath);
  // The copy goes as well, so that opening fails and not just copying; both messages are expected
  // below.
  std::filesystem::remove(root_ / "Documents/Kestrane/Tessaro/MCDUFPLData.cpy");
  store().SetLVar("MCDUFlightPlanRev", 43);
  Frames(2);
  EXPECT_TRUE(g->fplReadPending);
  EXPECT_EQ(MCDUFPLWaypointCounter, 0);
  const std::string after = Read(log).substr(before);
  EXPECT_NE(after.find("Copying file failed! Filename:"), std::string::npos);
  EXPECT_NE(after.find("Opening file failed! Filename:"), std::string::npos);
}

}  // namespace
}  // namespace mapdeck
