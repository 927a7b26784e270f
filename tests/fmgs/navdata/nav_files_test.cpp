// The readers of the navigation-data files: the cycle texts, malformed and missing files, airway blocks and
// the procedure blocks with every path terminator. Runs with and without the line-offset indexes.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fmgs/navdata/nav_line_parsers.h"
#include "navdata_fixture.h"

namespace {

using navdata_test::NavDataFolders;
using navdata_test::ReadText;
using navdata_test::WriteText;
namespace fs = std::filesystem;

// One line of a cycle file and what the parser makes of it. The result is true only for a complete
// validity line; an AIRAC line sets the cycle and still returns false, so false does not mean that
// nothing was read.
struct CycleCase {
  const char* line;
  bool taken;
  const char* validity;
  int cycle;
};

TEST(CycleInfoLine, Texts) {
  const CycleCase cases[] = {
      {"Valid (from/to): 30/APR/2015 - 28/MAY/2015\n", true, "30APR28MAY/15", 0},
      {"Valid (from/to):30/APR/2015 - 28/MAY/2015", true, "30APR28MAY/15", 0},
      {"Valid (from/to): 01/JAN/2024 - 29/FEB/2024\r\n", true, "01JAN29FEB/24", 0},
      // Without " - " the text keeps what was done (the first slash gone) and is not taken.
      {"Valid (from/to): 30/APR/2015 28/MAY/2015\n", false, "30APR/2015 28/MAY/2015", 0},
      {"Valid (from/to) 30/APR/2015 - 28/MAY/2015\n", false, "", 0},
      {"AIRAC cycle    : 1505\n", false, "", 1505},
      {"AIRAC cycle:1601\n", false, "", 1601},
      {"AIRAC cycle : none\n", false, "", 0},
      {"Forum: none\n", false, "", 0},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Both outputs start empty for each case, so "" and 0 show that the parser left them alone.
    char validity[64] = "";
    int cycle = 0;
    EXPECT_EQ(ParseCycleInfoLine(validity, &cycle, c.line), c.taken);
    EXPECT_STREQ(validity, c.validity);
    EXPECT_EQ(cycle, c.cycle);
  }
  // A long validity text is cut to the 63 characters of its slot.
  char validity[64];
  int cycle = 0;
  const std::string long_line = "Valid (from/to): 30/APR/2015 - 28/MAY/2015" + std::string(200, 'x');
  // The buffer is not initialised here, so the parser has to write the whole text and its
  // terminator. The 200 trailing characters do not reach the result, which is the same as for the
  // plain line.
  EXPECT_TRUE(ParseCycleInfoLine(validity, &cycle, long_line.c_str()));
  EXPECT_STREQ(validity, "30APR28MAY/15");
}

TEST(CycleInfoLine, ADashBeforeTheFirstDateIsSkippedWithinTheSlot) {
  // The canary lies directly behind the 64 bytes of the slot, so a write past the end changes it
  // first.
  struct {
    char validity[64];
    char canary[16];
  } slot;
  std::memset(&slot, 0x5A, sizeof slot);
  int cycle = 0;
  // The text after the prefix is 3 + 60 = 63 characters, which with the terminator fills the slot
  // exactly. A dash this early, with no " - " after it, tempts the parser to step beyond the end.
  const std::string line = "Valid (from/to): 3/-" + std::string(60, 'A');
  EXPECT_FALSE(ParseCycleInfoLine(slot.validity, &cycle, line.c_str()));
  for (char c : slot.canary) EXPECT_EQ(c, 0x5A);
  EXPECT_EQ(cycle, 0);
}

// Reading stops at the validity line, for which the parser returns true. The cycle line therefore
// has to stand before it in the file; here it comes after, and the cycle stays 0.
TEST(CycleInfoFile, ValidityLineBeforeTheCycleLineLeavesTheCycleUnread) {
  NavDataFolders folders;
  WriteText(folders.cartella() / "cycle_info.txt",
            "Valid (from/to): 30/APR/2015 - 28/MAY/2015\nAIRAC cycle: 1505\n");
  cNavDatabase db;
  db.Open(folders.DocumentsPath().c_str(), false);
  EXPECT_STREQ(db.validity[0], "30APR28MAY/15");
  EXPECT_EQ(db.cycle[0], 0);
}

// Fixture for the readers, with the test parameter switching the line index on or off. Tests that
// rewrite a data file call Open again, which closes the database first, and fetch their readers
// after it, keeping none from before.
class NavFilesTest : public ::testing::TestWithParam<bool> {
 protected:
  // The index setting is changed while the database is closed, so the opening that follows already
  // uses it. The first call, from SetUp, closes a database that was never opened.
  void Open() {
    db_.Close();
    db_.SetUseLineIndex(GetParam());
    db_.Open(folders_.DocumentsPath().c_str(), false);
  }
  void SetUp() override { Open(); }
  cNavDataReader* Reader(int kind) { return db_.Reader(kind); }

  NavDataFolders folders_;
  cNavDatabase db_;
};

// A missing file is logged at opening under the number of the reader that wanted it. Removing
// ats.txt gives two lines, since the airway reader (5) and the segment reader (6) each open it.
// Queries then fail with their own log line instead of stopping the program.
TEST_P(NavFilesTest, MissingFilesAreLoggedAndFindNothing) {
  std::filesystem::remove(folders_.cartella() / "navaids.txt");
  std::filesystem::remove(folders_.cartella() / "ats.txt");
  std::filesystem::remove(folders_.cartella() / "airports.txt");
  Open();
  std::string log = folders_.Log();
  EXPECT_NE(log.find("FMGS error: Navigation database file not opened: [3].\n"), std::string::npos);
  EXPECT_NE(log.find("FMGS error: Navigation database file not opened: [5].\n"), std::string::npos);
  EXPECT_NE(log.find("FMGS error: Navigation database file not opened: [6].\n"), std::string::npos);
  EXPECT_FALSE(db_.QueryNavaid("id='%s'", "FFM"));
  EXPECT_EQ(Reader(kReaderAirway)->rte_v2("T161"), nullptr);
  EXPECT_EQ(Reader(kReaderAirwaySegment)->seg_v2("T161", 0, 0, true), nullptr);
  char ils[6];
  EXPECT_FALSE(Reader(kReaderRunway)->rwyILS("EDDF25C", ils));
  log = folders_.Log();
  EXPECT_NE(log.find("load_nav_ error 01: FFM (0).\n"), std::string::npos) << log;
  EXPECT_NE(log.find("rte_v2 error 01: 5 in T161.\n"), std::string::npos);
  EXPECT_NE(log.find("seg_v2 error 01: 6 in T161.\n"), std::string::npos);
  // The missing airports.txt shows only when an ILS identifier is asked for, because that lookup
  // is what reads it.
  EXPECT_NE(log.find("rwyILS error 03 "), std::string::npos);
  // The rest of the database still answers.
  EXPECT_TRUE(db_.QueryWaypoint("id='%s'", "ANEKI"));
  // This works without airports.txt because the airport record comes from the airport's own file
  // in the Proc folder.
  EXPECT_TRUE(db_.QueryAirport("id='%s'", "EDDF"));
}

TEST_P(NavFilesTest, MalformedLinesAreSkippedWithALogLine) {
  // Line numbers, and so keys, count every line read, good or bad: AAA is 1, the FFM lines are 2
  // to 4, the 600 characters take 5 to 7, and ZZZ gets 8.
  WriteText(folders_.cartella() / "navaids.txt",
            "AAA,SHORT LINE,112.00\n"
            "FFM,FRANKFURT,114.20,1,1,130,50.053611,8.637222,361,ED,0\n"
            "FFM,FRANKFURT BAD\n"
            "FFM,FRANKFURT TWO,114.20,1,1,130,51.0,9.0,361,ED,0\n" +
                std::string(600, 'Z') + "\n" +  // longer than a read: comes as three lines
                "ZZZ,ZULU,114.20,1,1,130,52.0,10.0,0,ED,0\n");
  WriteText(folders_.cartella() / "waypoints.txt", "ANEKI,49.96\nANEKI,49.961111,8.066667,ED\nBIBOS\n");
  // The airport line is too short, and so is the line of runway 09. Runway 27 is complete and must
  // still be found.
  WriteText(folders_.cartella() / "Proc" / "EDDX.txt",
            "A,EDDX\nR,09,90,5000\nR,27,270,5000,100,0,0,0,0,50.0,8.0,300,0,0,0\n");
  Open();
  folders_.Log();
  ASSERT_TRUE(db_.QueryNavaid("id='%s'", "FFM"));
  EXPECT_EQ(Reader(kReaderNavaid)->navaidList.Count(), 2);
  EXPECT_EQ(db_.NavaidResultAt(1)->key, 4);
  EXPECT_NE(folders_.Log().find("load_nav_: malformed line 3 of navaids.txt skipped.\n"), std::string::npos);
  EXPECT_FALSE(db_.QueryNavaid("key_id=%d", 1));
  EXPECT_TRUE(db_.QueryNavaid("key_id=%d", 8));
  EXPECT_STREQ(Reader(kReaderNavaid)->navaid.ident, "ZZZ");
  EXPECT_EQ(Reader(kReaderNavaid)->load_nav_ById("", -1, 0.0, 0.0, 114.2), 3);

  ASSERT_TRUE(db_.QueryWaypointList("ANEKI"));
  EXPECT_EQ(Reader(kReaderWaypoint)->waypointList.Count(), 1);
  EXPECT_FALSE(db_.QueryWaypoint("id='%s'", "BIBOS"));
  EXPECT_NE(folders_.Log().find("slct: malformed line 3 of waypoints.txt skipped.\n"), std::string::npos);

  EXPECT_FALSE(db_.QueryAirport("id='%s'", "EDDX"));
  // A malformed runway line is not counted, so runway 27 has index 0 and not 1. The count and the
  // index must skip the same lines or they would disagree.
  EXPECT_EQ(Reader(kReaderRunway)->NumRWYs("EDDX"), 1);
  EXPECT_FALSE(db_.QueryRunway("id='%s'", "EDDX09"));
  EXPECT_TRUE(db_.QueryRunway("id='%s'", "EDDX27"));
  EXPECT_EQ(Reader(kReaderRunway)->RWYidx("EDDX27", "EDDX"), 0);
}

// Two commas in a row count as one separator, so an empty field vanishes and the later values move
// up by one. In this line the course becomes 5000, the length 100 and the position 8.0, 7.0, which
// is still in range, so the line is accepted.
TEST_P(NavFilesTest, AnEmptyFieldShiftsTheFieldsAfterIt) {
  WriteText(folders_.cartella() / "Proc" / "EDDX.txt",
            "A,EDDX,TEST,50.0,8.0,300,5000,1,5000\nR,27,,5000,100,0,0,0,50.0,8.0,7.0,300,0,0,0,0\n");
  Open();
  ASSERT_TRUE(db_.QueryRunway("id='%s'", "EDDX27"));
  EXPECT_EQ(Reader(kReaderRunway)->runway.course, 5000);  // the length became the course
  EXPECT_EQ(Reader(kReaderRunway)->runway.length, 100);
}

// rte_v2 finds an airway's block and its segment count; seg_v2 returns one segment by airway,
// block number and index, both counted from 0.
TEST_P(NavFilesTest, AirwaySegments) {
  cNavDataReader* airways = Reader(kReaderAirway);
  cNavDataReader* segments = Reader(kReaderAirwaySegment);
  cNavAirway* t161 = airways->rte_v2("t161");
  ASSERT_NE(t161, nullptr);
  EXPECT_STREQ(t161->ident, "T161");
  EXPECT_EQ(t161->segmentCount, 3);
  std::vector<std::string> points;
  for (int i = 0; i < 3; ++i) {
    // The last argument restarts the search. It is true for the first segment only, and the later
    // calls go on from where the one before stopped.
    cNavAirwaySegment* s = segments->seg_v2("T161", 0, i, i == 0);
    ASSERT_NE(s, nullptr) << i;
    points.push_back(s->firstIdent);
    // Each segment adds its first point, and only the last adds its second, so three segments give
    // four points.
    if (i == 2) points.push_back(s->secondIdent);
  }
  EXPECT_EQ(points, (std::vector<std::string>{"ANEKI", "KOMIB", "OBOKA", "SPESA"}));
  cNavAirwaySegment* s = segments->seg_v2("T161", 0, 2, true);
  ASSERT_NE(s, nullptr);  // a restart may ask for any index of the block
  EXPECT_NEAR(s->secondLatitude, 49.8625, 1e-5);
  EXPECT_EQ(s->keptInt8, 0);
  EXPECT_EQ(s->keptInt9, 1);
  EXPECT_NEAR(s->keptReal10, 35.5, 1e-5);
  // Asking past the end gives null, and asking once more without a restart still does.
  EXPECT_EQ(segments->seg_v2("T161", 0, 3, false), nullptr);  // past the block
  EXPECT_EQ(segments->seg_v2("T161", 0, 3, false), nullptr);
  EXPECT_EQ(segments->seg_v2("T161", 1, 0, true), nullptr);  // no second block
  EXPECT_EQ(segments->seg_v2("ZZ99", 0, 0, true), nullptr);
  // An airway reader refuses to deliver segments and logs its own kind, 5.
  EXPECT_EQ(airways->seg_v2("T161", 0, 0, true), nullptr);
  EXPECT_NE(folders_.Log().find("seg_v2 error 01: 5 in T161.\n"), std::string::npos);
}

// counterA counts the blocks found so far by successive rte_v2 calls. It is 2 after both blocks of
// UN850, goes back to 0 on the call that finds no more, and is 1 again on the next call.
TEST_P(NavFilesTest, SuccessiveAirwayBlocks) {
  cNavDataReader* airways = Reader(kReaderAirway);
  cNavDataReader* segments = Reader(kReaderAirwaySegment);
  // UN850 has two blocks in a row; the call after the last finds nothing and the next one starts over.
  ASSERT_NE(airways->rte_v2("UN850"), nullptr);
  ASSERT_NE(airways->rte_v2("UN850"), nullptr);
  EXPECT_EQ(airways->counterA, 2);
  EXPECT_EQ(airways->rte_v2("UN850"), nullptr);
  EXPECT_EQ(airways->counterA, 0);
  ASSERT_NE(airways->rte_v2("UN850"), nullptr);
  EXPECT_EQ(airways->counterA, 1);
  // Block number 1 is the second UN850 block, the one rte_v2 returned when counterA reached 2.
  cNavAirwaySegment* s = segments->seg_v2("UN850", 1, 0, true);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->firstIdent, "SPESA");
  s = segments->seg_v2("UN850", 1, 1, false);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->secondIdent, "NUB");
  // A search for another airway continues from the last one until the page resets the search.
  EXPECT_EQ(airways->rte_v2("Y163"), nullptr);
  EXPECT_EQ(airways->counterA, 0);
  // Blocks after a line that is neither an airway nor a segment.
  ASSERT_NE(airways->rte_v2("Y163"), nullptr);
  EXPECT_EQ(airways->rte_v2("Y163"), nullptr);
  // Clearing the counter by hand starts a new search at once, so Z74 is found without a failed
  // call in between.
  airways->counterA = 0;
  ASSERT_NE(airways->rte_v2("Z74"), nullptr);
  EXPECT_STREQ(segments->seg_v2("Z74", 0, 0, true)->firstIdent, "STG");
}

// rte_v2 follows blocks only while they stand directly after one another. The X2 block between the
// two X1 blocks ends the series, so the second call gives null and the third starts over with
// counterA at 1. seg_v2 counts differently and reaches the later X1 block as block 1.
TEST_P(NavFilesTest, AirwayBlocksSeparatedByAnotherAirway) {
  WriteText(folders_.cartella() / "ats.txt",
            "A,X1,1\nS,AAAAA,1,1,BBBBB,2,2,0,0,0\nA,X2,1\nS,CCCCC,1,1,DDDDD,2,2,0,0,0\n"
            "A,X1,1\nS,EEEEE,1,1,FFFFF,2,2,0,0,0\n");
  Open();
  cNavDataReader* airways = Reader(kReaderAirway);
  ASSERT_NE(airways->rte_v2("X1"), nullptr);
  EXPECT_EQ(airways->rte_v2("X1"), nullptr);
  ASSERT_NE(airways->rte_v2("X1"), nullptr);
  EXPECT_EQ(airways->counterA, 1);
  EXPECT_STREQ(Reader(kReaderAirwaySegment)->seg_v2("X1", 0, 0, true)->firstIdent, "AAAAA");
  EXPECT_STREQ(Reader(kReaderAirwaySegment)->seg_v2("X1", 1, 0, true)->firstIdent, "EEEEE");
}

// An airway file of an exact size with the block of W2 near its start.
std::string AirwayFileOfSize(size_t size) {
  std::string text = "A,A1,1\nS,AAAAA,1,1,BBBBB,2,2,0,0,0\nA,W2,1\nS,WWWWW,1,1,XXXXX,2,2,0,0,0\n";
  // One filler line is 63 bytes long. The loop stops while more than 40 bytes are still to be
  // filled, so there is always room for the closing line.
  const std::string pad = "; " + std::string(60, '-') + "\n";
  while (text.size() + pad.size() + 40 < size) text += pad;
  // The two leading characters and the line end make up the 3 that are subtracted, so this line
  // fills the rest exactly.
  std::string last = "; " + std::string(size - text.size() - 3, '.') + "\n";
  return text + last;
}

// The limit lies between the two sizes: up to 999000 bytes the search for W2 starts at the
// beginning, and at 999001 it starts in the middle and misses the block near the top. A1 is found
// in both, since only identifiers late in the alphabet take the short cut.
TEST_P(NavFilesTest, LargeAirwayFilesStartInTheMiddleForIdentifiersAfterV) {
  for (const size_t size : {size_t{999000}, size_t{999001}}) {
    SCOPED_TRACE(size);
    const std::string text = AirwayFileOfSize(size);
    ASSERT_EQ(text.size(), size);
    WriteText(folders_.cartella() / "ats.txt", text);
    Open();
    const bool from_start = size == 999000;
    EXPECT_EQ(Reader(kReaderAirway)->rte_v2("W2") != nullptr, from_start);
    EXPECT_EQ(Reader(kReaderAirwaySegment)->seg_v2("W2", 0, 0, true) != nullptr, from_start);
    // A successful W2 search leaves the counter set, and the A1 search would then continue behind
    // W2 instead of starting at the top.
    Reader(kReaderAirway)->counterA = 0;
    EXPECT_NE(Reader(kReaderAirway)->rte_v2("A1"), nullptr);
  }
}

// A procedure header as it should be read: index is its position among the airport's headers, line
// its line number in the file, and legs the number of legs below it.
struct HeaderCase {
  int index;
  int type;
  const char* name;
  const char* runway;
  const char* routeType;
  const char* code;
  int line;
  int legs;
};

TEST_P(NavFilesTest, ProcedureHeadersAndLegCounts) {
  cNavDataReader* procs = Reader(kReaderProcedure);
  cNavDataReader* legs = Reader(kReaderProcLeg);
  EXPECT_EQ(procs->proc_num("EDDF"), 14);
  EXPECT_EQ(procs->proc_num("EDFE"), 0);
  const HeaderCase cases[] = {
      {0, kProcSid, "ANEK1L", "25C", "1", "0", 9, 3},
      {3, kProcSid, "OBOK1S", "18", "1", "0", 20, 6},
      {4, kProcSid, "OBOK1S", "KERAX", "3", "0", 27, 2},
      {7, kProcStar, "SPES2A", "ALL", "2", "0", 36, 4},  // legs between empty lines
      {9, kProcApptr, "I25C", "KERAX", "A", "0", 45, 3},
      {11, kProcFinal, "I25C", "25C", "I", "I", 53, 6},
      {13, kProcFinal, "I25L", "25L", "I", "0", 66, 4},  // a FINAL header without a code
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.index);
    // proc_v2 has to overwrite the -1 with the header's line number. That number is what the leg
    // reader uses to find the block, so the two readers must count lines in the same way, empty
    // ones included.
    int line = -1;
    cNavProcedure* p = procs->proc_v2("EDDF", c.index, &line);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, c.type);
    EXPECT_STREQ(p->name, c.name);
    EXPECT_STREQ(p->runway, c.runway);
    EXPECT_STREQ(p->routeType, c.routeType);
    EXPECT_STREQ(p->code, c.code);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(legs->num_items_3(p->name, "EDDF", line), c.legs);
    // The last leg is there and the next index is null: item_v3 stops at the end of the block and
    // does not run on into the next procedure.
    EXPECT_NE(legs->item_v3(line, "EDDF", c.legs - 1), nullptr);
    EXPECT_EQ(legs->item_v3(line, "EDDF", c.legs), nullptr);
  }
  EXPECT_EQ(procs->proc_v2("EDDF", 14, nullptr), nullptr);
  EXPECT_EQ(procs->proc_v2("EDDF", -1, nullptr), nullptr);
  // The empty lines of the STAR are passed over.
  EXPECT_EQ(legs->item_v3(36, "EDDF", 2)->legType, kLegAF);
  // A line that is no header.
  folders_.Log();
  EXPECT_EQ(legs->num_items_3("SPES2A", "EDDF", 37), 0);
  EXPECT_EQ(legs->item_v3(37, "EDDF", 0), nullptr);
  EXPECT_EQ(legs->item_v3(999, "EDDF", 0), nullptr);
  const std::string log = folders_.Log();
  // The two messages differ only at the end: num_items_3 logs the line number and airport, and
  // item_v3 puts the leg index 0 between them.
  EXPECT_NE(
      log.find("item_v3 error 03: IF,SPESA,49.862500,9.548611,SPR,90.0,10.0,2,12000,0,0,0,0,0,0,37,EDDF.\n"),
      std::string::npos)
      << log;
  EXPECT_NE(
      log.find(
          "item_v3 error 03: IF,SPESA,49.862500,9.548611,SPR,90.0,10.0,2,12000,0,0,0,0,0,0,37,0,EDDF.\n"),
      std::string::npos);
  // Wrong reader kinds and missing files.
  EXPECT_EQ(legs->proc_num("EDDF"), 0);
  EXPECT_EQ(procs->item_v3(9, "EDDF", 0), nullptr);
  EXPECT_EQ(procs->proc_num("ZZZZ"), 0);
  EXPECT_EQ(procs->proc_num("..\\x"), 0);
  EXPECT_EQ(legs->item_v3(9, "ZZZZ", 0), nullptr);
  const std::string errors = folders_.Log();
  EXPECT_NE(errors.find("proc_num error 01: 8 in EDDF.\n"), std::string::npos);
  EXPECT_NE(errors.find("item_v3 error 01: 7,9,0,EDDF.\n"), std::string::npos);
  EXPECT_NE(errors.find("proc_num error 02: 7 [2;No such file or directory].\n"), std::string::npos);
  EXPECT_NE(errors.find("item_v3 error 02: 9,0,ZZZZ.\n"), std::string::npos);
}

// Walks every leg of every EDDF procedure and gathers the leg types. The set must be exactly 1 to
// 23, so the sample file has to keep at least one leg of each type, and a leg read as type 0 fails
// the test too.
TEST_P(NavFilesTest, EveryPathTerminatorIsDecoded) {
  cNavDataReader* procs = Reader(kReaderProcedure);
  cNavDataReader* legs = Reader(kReaderProcLeg);
  std::set<int> seen;
  const int headers = procs->proc_num("EDDF");
  for (int i = 0; i < headers; ++i) {
    int line = 0;
    ASSERT_NE(procs->proc_v2("EDDF", i, &line), nullptr);
    // The name may be left empty, because the line number alone finds the block.
    const int n = legs->num_items_3("", "EDDF", line);
    for (int k = 0; k < n; ++k) {
      cNavProcLeg* leg = legs->item_v3(line, "EDDF", k);
      ASSERT_NE(leg, nullptr);
      seen.insert(leg->legType);
    }
  }
  std::set<int> all;
  for (int t = 1; t <= 23; ++t) all.insert(t);
  EXPECT_EQ(seen, all);
}

// One leg line and the fields expected from it. Where a leg type has no such field the expected
// value is 0 or an empty text.
struct LegCase {
  const char* line;
  int type;
  const char* fix;
  float fixLat, fixLon;
  int turn;
  const char* navaid;
  float theta, rho, distance;
  int course;
  int altType, alt1, speed;
  int flag, hold;
  double finalReal;
};

TEST(ProcLegLine, FieldGroupsOfTheLegTypes) {
  // Each type has its own field order, so the same position means different things. TF has course
  // 245 and then distance 12.5, while AF has distance 5.0 before course 249. The real number at
  // the end is optional: HM ends in 1,2.5 for hold flag and value, and HF stops after the hold
  // flag, which leaves 0.0.
  const LegCase cases[] = {
      {"AF,DF621,50.07,8.71,1,FFM,55.0,5.0,249,3,4000,0,0,210,0,0,1,7.5", kLegAF, "DF621", 50.07f, 8.71f, 1,
       "FFM", 55.0f, 0.0f, 5.0f, 249, 3, 4000, 210, 1, 0, 7.5},
      {"FM,TOBAK,50.45,8.3,0,TAU,330.0,15.0,330,2,5000,0,0,0,0,0,0", kLegFM, "TOBAK", 50.45f, 8.3f, 0, "TAU",
       330.0f, 0.0f, 15.0f, 330, 2, 5000, 0, 0, 0, 0.0},
      {"ca,0,249,2,1200,0,0,0,0,0,0", kLegCA, "", 0, 0, 0, "", 0, 0, 0, 249, 2, 1200, 0, 0, 0, 0.0},
      {"VA,2,90,2,1500,0,0,0,0,0,1,3.25", kLegVA, "", 0, 0, 2, "", 0, 0, 0, 90, 2, 1500, 0, 1, 0, 3.25},
      {"TF,ANEKI,49.96,8.07,0,TAU,220.0,18.4,245,12.5,3,7000,0,0,250,0,0,0,1.5", kLegTF, "ANEKI", 49.96f,
       8.07f, 0, "TAU", 220.0f, 18.4f, 12.5f, 245, 3, 7000, 250, 0, 0, 1.5},
      {"HM,TAU,50.2,8.4,1,TAU,0.0,0.0,160,1.0,0,0,0,0,0,0,0,0,1,2.5", kLegHM, "TAU", 50.2f, 8.4f, 1, "TAU", 0,
       0, 1.0f, 160, 0, 0, 0, 0, 1, 2.5},
      {"HF,TOBAK,50.45,8.3,2,TAU,330.0,15.0,150,1.0,3,6000,0,0,210,0,0,0,1", kLegHF, "TOBAK", 50.45f, 8.3f, 2,
       "TAU", 330.0f, 15.0f, 1.0f, 150, 3, 6000, 210, 0, 1, 0.0},
      {"VI,2,FFM,244,220,0,0,0,0,0,0,0,0", kLegVI, "", 0, 0, 2, "FFM", 244.0f, 0, 0, 220, 0, 0, 0, 0, 0, 0.0},
      {"CR,1,RID,235,160,0,0,0,0,220,0,0,0", kLegCR, "", 0, 0, 1, "RID", 235.0f, 0, 0, 160, 0, 0, 220, 0, 0,
       0.0},
      {"RF,DF612,50.01,8.40,2,FFM,251.0,15.2,2,4500,0,0,0,0,0,0", kLegRF, "DF612", 50.01f, 8.40f, 2, "FFM",
       251.0f, 15.2f, 0, 0, 2, 4500, 0, 0, 0, 0.0},
      {"FA,RW07CX,50.03,8.53,0,FFM,255.0,6.6,69,2,1500,0,0,0,0,0,0", kLegFA, "RW07CX", 50.03f, 8.53f, 0,
       "FFM", 255.0f, 6.6f, 0, 69, 2, 1500, 0, 0, 0, 0.0},
      {"TF,RW07CX,50.03,8.53,0,FFM,255.0,6.6,69,1.0,2,1500,0,0,0,0,0,0", kLegTF, "RW07C", 50.03f, 8.53f, 0,
       "FFM", 255.0f, 6.6f, 1.0f, 69, 2, 1500, 0, 0, 0, 0.0},  // five characters for every fix but FA's
      {"IF,CF25C,50.08,8.76,IFC,69.0,9.0,2,5000,0,0,0,0,0,0", kLegIF, "CF25C", 50.08f, 8.76f, 0, "IFC", 69.0f,
       9.0f, 0, 0, 2, 5000, 0, 0, 0, 0.0},
      {"VM,50.04,8.59,0,249,0,0,0,0,0,0,0,0", kLegVM, "", 50.04f, 8.59f, 0, "", 0, 0, 0, 249, 0, 0, 0, 0, 0,
       0.0},
      // An unknown path terminator, and a known one with fields missing: no leg.
      {"XX,FIX,50.0,8.0,0,FFM,0,0,0,0,0,0,0,0,0,0,0", kLegNone, "", 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0,
       0.0},
      {"TF,ANEKI,49.96,8.07,0,TAU,220.0\n", kLegNone, "", 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0},
      {"HM,TAU,50.2,8.4,1,TAU,0.0,0.0,160,1.0,0,0,0,0,0,0,0,0", kLegNone, "", 0, 0, 0, "", 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0.0},
  };
  cNavProcLeg leg;
  for (const LegCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The record of the leg before must not show through.
    ASSERT_TRUE(ParseProcLegLine("TF", ",", &leg, "TF,OLD,1,1,2,OLD,9,9,9,9,1,1,1,1,1,1,1,1,9.9"));
    cNavFields f(c.line);
    // The parser returns true even for the unknown type XX and for lines with fields missing.
    // Whether there is a leg is told by legType, which is then kLegNone.
    ASSERT_TRUE(ParseProcLegLine(f.Next(), ",", &leg, c.line));
    EXPECT_EQ(leg.legType, c.type);
    EXPECT_STREQ(leg.fixIdent, c.fix);
    EXPECT_FLOAT_EQ(leg.fixLatitude, c.fixLat);
    EXPECT_FLOAT_EQ(leg.fixLongitude, c.fixLon);
    EXPECT_EQ(leg.turnDirection, c.turn);
    EXPECT_STREQ(leg.navaidIdent, c.navaid);
    EXPECT_FLOAT_EQ(leg.theta, c.theta);
    EXPECT_FLOAT_EQ(leg.rho, c.rho);
    EXPECT_FLOAT_EQ(leg.distance, c.distance);
    EXPECT_EQ(leg.course, c.course);
    EXPECT_EQ(leg.altitudeType, c.altType);
    EXPECT_EQ(leg.altitude1, c.alt1);
    EXPECT_EQ(leg.speedLimit, c.speed);
    EXPECT_EQ(leg.flag, c.flag);
    EXPECT_EQ(leg.holdFlag, c.hold);
    EXPECT_DOUBLE_EQ(leg.finalReal, c.finalReal);
    EXPECT_EQ(leg.key, 0);
  }
}

// The index counts only the headers that fit the kind and the filter, not all headers of the file.
// With 1 as the last argument the filter is an en-route transition of the named procedure, so
// headers 4 and 6 become 0 and 1; with 0 it is a runway.
TEST_P(NavFilesTest, ProcedureIndexesByName) {
  cNavDataReader* procs = Reader(kReaderProcedure);
  // SID en-route transitions of OBOK1S: KERAX (header 4) and TOBAK (header 6).
  EXPECT_EQ(procs->procidx("SID", "KERAX", "EDDF", "OBOK1S", 1), 0);
  EXPECT_EQ(procs->procidx("SID", "TOBAK", "EDDF", "OBOK1S", 1), 1);
  // An empty transition name fits the first transition.
  EXPECT_EQ(procs->procidx("SID", "", "EDDF", "OBOK1S", 1), 0);
  EXPECT_EQ(procs->procidx("SID", "SPESA", "EDDF", "OBOK1S", 1), -1);
  EXPECT_EQ(procs->procidx("SID", "KERAX", "EDDF", "ANEK1L", 1), -1);  // no en-route transitions
  // STARs for an arrival runway: the runway's own and those for every runway count.
  EXPECT_EQ(procs->procidx("STAR", "EDDF25C", "EDDF", "SPES2A", 0), 0);
  EXPECT_EQ(procs->procidx("STAR", "EDDF07C", "EDDF", "SPES2A", 0), 0);
  EXPECT_EQ(procs->procidx("STAR", "EDDF25C", "EDDF", "NONE1A", 0), -1);
  EXPECT_EQ(procs->procidx("SID", "EDDF25R", "EDDF", "TOBA1T", 0), 1);  // after ANEK1L for ALL
  // ANEK1L for all runways comes first in the list for runway 18 as well, which makes OBOK1S
  // number 1.
  EXPECT_EQ(procs->procidx("SID", "EDDF18", "EDDF", "OBOK1S", 0), 1);
  // Without a runway every SID counts, so the result is the same 3 as the header index of OBOK1S.
  EXPECT_EQ(procs->procidx("SID", "", "EDDF", "OBOK1S", 0), 3);
  EXPECT_EQ(procs->procidx("SID", "EDDF18", "ZZZZ", "OBOK1S", 0), -1);
  EXPECT_NE(folders_.Log().find("procidx error 02.\n"), std::string::npos);
}

// ABC is also the beginning of ABCD, so comparing only the length of the shorter code would mix up
// the two blocks. Both airports have a runway 25, and only the ILS identifiers IAB and IAD show
// which block was read.
TEST_P(NavFilesTest, ThreeLetterAirportCodesAreOneCodeEverywhere) {
  // A three-letter code followed by another airport whose code begins with it.
  const std::string airports = ReadText(folders_.cartella() / "airports.txt") +
                               "A,ABC,THREE LETTERS,48.0,9.0,1000,5000,1,8000\n"
                               "R,25,250,8000,148,1,109.30,250,48.0,9.01,1000,3.0,0,0,0\n"
                               "L,109.30,IAB,250\n"
                               "A,ABCD,FOUR LETTERS,47.0,9.0,1000,5000,1,8000\n"
                               "R,25,250,8000,148,1,110.30,250,47.0,9.01,1000,3.0,0,0,0\n"
                               "L,110.30,IAD,250\n";
  WriteText(folders_.cartella() / "airports.txt", airports);
  Open();
  char ils[6];
  ASSERT_TRUE(Reader(kReaderRunway)->rwyILS("ABC25", ils));
  EXPECT_STREQ(ils, "IAB");
  ASSERT_TRUE(Reader(kReaderRunway)->rwyILS("ABCD25", ils));
  EXPECT_STREQ(ils, "IAD");
  // An airport from the original part of the file is still found after the additions.
  ASSERT_TRUE(Reader(kReaderRunway)->rwyILS("EDDF07C", ils));
  EXPECT_STREQ(ils, "IFE");
}

// Latitudes must lie within 90 degrees and longitudes within 180 on either side of zero. A
// longitude of 359.5 is refused, not turned into -0.5, and an airway segment is refused when just
// its second point is out of range.
TEST(NavLines, PositionsOutsideTheEarthAreRefused) {
  cNavaidLine navaid;
  EXPECT_TRUE(ParseNavaidLine("FFM,FRANKFURT,114.20,1,1,130,50.05,8.63,361,ED,0", 1, &navaid));
  EXPECT_FALSE(ParseNavaidLine("FFM,FRANKFURT,114.20,1,1,130,95.0,8.63,361,ED,0", 1, &navaid));
  cNavWaypoint waypoint;
  EXPECT_TRUE(ParseWaypointLine("ANEKI,49.96,8.06,ED", &waypoint));
  EXPECT_FALSE(ParseWaypointLine("ANEKI,49.96,359.5,ED", &waypoint));
  cNavAirport airport;
  EXPECT_FALSE(ParseAirportLine("A,EDDF,FRANKFURT,-91.0,8.57,364,5000,7,13123", &airport));
  cNavRunway runway;
  EXPECT_FALSE(ParseRunwayLine("R,07C,69,13123,148,1,110.70,69,50.03,181.0,328,3.0,0,0,0", "EDDF", &runway));
  cNavAirwaySegment segment;
  EXPECT_FALSE(ParseAirwaySegmentLine("S,AAA,50.0,8.0,BBB,90.5,9.0,1,2,3.0", &segment));
  EXPECT_TRUE(ParseAirwaySegmentLine("S,AAA,50.0,8.0,BBB,50.5,9.0,1,2,3.0", &segment));
}

// The queries before the rewrite make the readers use the old files, and with the index on, its
// offsets too. No close or opening follows: the next query has to notice the change by itself.
TEST_P(NavFilesTest, DataFilesRewrittenWhileOpenAreReadAnew) {
  ASSERT_TRUE(db_.QueryNavaid("id='%s'", "FFM"));
  ASSERT_TRUE(db_.QueryWaypoint("id='%s'", "ANEKI"));
  // New lines in front move every offset an index holds; the moved navaid must come from the new file.
  const fs::path navaids = folders_.cartella() / "navaids.txt";
  std::string text = ReadText(navaids);
  const size_t at = text.find("FFM,");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "FFA,FIRST,113.00,1,1,130,10.0,10.0,0,ED,0\n");
  // The search starts at the inserted line, so it meets the latitude of FFM behind it. The new
  // text has the same nine characters, and only the inserted line moves the offsets.
  text.replace(text.find("50.053611", at), 9, "51.053611");
  WriteText(navaids, text);
  // Both writes can fall within one step of the file system's clock, so the time is moved on by
  // five seconds to make the change visible.
  fs::last_write_time(navaids, fs::last_write_time(navaids) + std::chrono::seconds(5));
  const fs::path waypoints = folders_.cartella() / "waypoints.txt";
  std::string wtext = ReadText(waypoints);
  wtext.replace(wtext.find("49.961111"), 9, "48.961111");
  WriteText(waypoints, "AAAAA,1.0,1.0,ED\n" + wtext);
  fs::last_write_time(waypoints, fs::last_write_time(waypoints) + std::chrono::seconds(5));

  ASSERT_TRUE(db_.QueryNavaid("id='%s'", "FFM"));
  ASSERT_NE(db_.NavaidResultAt(0), nullptr);
  EXPECT_NEAR(db_.NavaidResultAt(0)->latitude, 51.053611, 1e-4);
  ASSERT_TRUE(db_.QueryWaypoint("id='%s'", "ANEKI"));
  EXPECT_NEAR(Reader(kReaderWaypoint)->waypoint.latitude, 48.961111, 1e-4);
}

// The appended header raises the count from 6 to 7 although the database stays open, and the new
// procedure gets index 6, behind the existing ones.
TEST_P(NavFilesTest, ProcedureFileChangedWhileOpenIsReadAnew) {
  cNavDataReader* procs = Reader(kReaderProcedure);
  EXPECT_EQ(procs->proc_num("EDDN"), 6);
  const std::string text = ReadText(folders_.cartella() / "Proc" / "EDDN.txt");
  WriteText(folders_.cartella() / "Proc" / "EDDN.txt", text + "STAR,EXTRA1,ALL,2\n");
  EXPECT_EQ(procs->proc_num("EDDN"), 7);
  // The line number is optional: null may be passed when only the header is wanted.
  EXPECT_STREQ(procs->proc_v2("EDDN", 6, nullptr)->name, "EXTRA1");
}

// Each test runs twice, without and with the line index, and must give the same answers.
INSTANTIATE_TEST_SUITE_P(Index, NavFilesTest, ::testing::Bool());

}  // namespace
