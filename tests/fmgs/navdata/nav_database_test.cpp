// The navigation database on the sample data: opening, the two sources and their swap, and the queries by
// identifier and key. Every test runs on the data as committed, with LF and with CR LF line ends, and with
// and without the line-offset indexes.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "navdata_fixture.h"

namespace {

using navdata_test::LineEnds;
using navdata_test::NavDataFolders;
using navdata_test::ReadText;
using navdata_test::WriteText;

// Runs each test against its own set of sample folders, with the test parameter giving the line
// ends of the files and whether the readers use a line index. SetUp opens the database, the tests
// query it, and a test that changes a file or the source must close and open it again. The folders
// are declared before the database, so they are built first and removed last, after the database
// is gone.
class NavDatabaseTest : public ::testing::TestWithParam<std::tuple<LineEnds, bool>> {
 protected:
  NavDatabaseTest() : folders_(std::get<0>(GetParam())) {}
  // The index choice is set before each opening. Open does not close first, so a test that opens
  // again calls db_.Close() itself; toggle asks for the other source instead of the one in the
  // settings.
  void Open(bool toggle = false) {
    db_.SetUseLineIndex(std::get<1>(GetParam()));
    db_.Open(folders_.DocumentsPath().c_str(), toggle);
  }
  void SetUp() override { Open(); }

  NavDataFolders folders_;
  cNavDatabase db_;
};

// Slot 0 of validity and cycle belongs to the active source and slot 1 to the other. A validity
// text is the file's two dates squeezed together, as 30/APR/2015 - 28/MAY/2015 to 30APR28MAY/15.
TEST_P(NavDatabaseTest, OpenReadsBothCycleFiles) {
  EXPECT_STREQ(db_.dataFolder, "navdata\\Cartella\\");
  EXPECT_STREQ(db_.validity[0], "30APR28MAY/15");
  EXPECT_EQ(db_.cycle[0], 1505);
  EXPECT_STREQ(db_.validity[1], "28MAY25JUN/15");
  EXPECT_EQ(db_.cycle[1], 1506);
  EXPECT_EQ(db_.activeSource, 0);
  // Read once into a local so that both searches look at the same text.
  const std::string log = folders_.Log();
  EXPECT_NE(log.find("Navdata info: navdata\\Cartella\\cycle_info.txt; date: 30APR28MAY/15.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Navdata info: navdata\\Navigraph\\cycle_info.txt; date: 28MAY25JUN/15.\n"),
            std::string::npos);
}

// SetUp has already read both cycle files, so the removal shows only after the close and the new
// opening. The active source keeps answering because the missing file belongs to the other one.
TEST_P(NavDatabaseTest, MissingCycleFileOfTheOtherSourceLeavesItsSlotEmpty) {
  std::filesystem::remove(folders_.navigraph() / "cycle_info.txt");
  db_.Close();
  Open();
  EXPECT_STREQ(db_.validity[1], "");
  EXPECT_EQ(db_.cycle[1], 0);
  EXPECT_TRUE(db_.QueryAirport("id='%s'", "EDDF"));
}

// An empty path and a null path are both accepted and open nothing. After that a query returns
// false, a result getter returns null and NearestNavaid returns -1, so callers need no separate
// check for an open database.
TEST_P(NavDatabaseTest, EmptyDocumentsFolderLeavesNoReadersAndEveryQueryFindsNothing) {
  cNavDatabase empty;
  empty.Open("", false);
  empty.Open(nullptr, false);
  EXPECT_FALSE(empty.IsOpen());
  EXPECT_FALSE(empty.QueryAirport("id='%s'", "EDDF"));
  EXPECT_FALSE(empty.QueryRunway("id='%s'", "EDDF25C"));
  EXPECT_FALSE(empty.QueryWaypoint("id='%s'", "ANEKI"));
  EXPECT_FALSE(empty.QueryWaypointList("ANEKI"));
  EXPECT_FALSE(empty.QueryNavaid("id='%s'", "FFM"));
  EXPECT_FALSE(empty.QueryNavaid("key_id=%d", 3));
  EXPECT_EQ(empty.NextWaypointResult(), nullptr);
  EXPECT_EQ(empty.NavaidResultAt(0), nullptr);
  EXPECT_EQ(empty.NearestNavaid(-1, 114.2, 50.0, 8.6), -1);
  cList<cLookupCandidate> candidates;
  EXPECT_FALSE(empty.CollectCandidates(&candidates, "FFM", 15));
  EXPECT_EQ(empty.TakeAirport(), nullptr);
}

TEST_P(NavDatabaseTest, NavigraphChosenByTheSettingsIsTheActiveSourceAndTheSwapGoesToCartella) {
  WriteText(folders_.tessaro() / "NavData.ini",
            "[NavData]\r\nuseCartella=0\r\npathCartella=navdata\\Cartella\\\r\npathNavigraph="
            "navdata\\Navigraph\\\r\n");
  db_.Close();
  Open();
  EXPECT_STREQ(db_.dataFolder, "navdata\\Navigraph\\");
  EXPECT_EQ(db_.activeSource, 1);
  // Slot 0 follows the active source, not a fixed folder: with Navigraph chosen it holds cycle
  // 1506.
  EXPECT_EQ(db_.cycle[0], 1506);
  // The A/C STATUS page flips the flag and reopens with the toggle: the other source, not the same one.
  db_.activeSource = 0;
  // The settings file still says useCartella=0, which made the opening without the toggle take
  // Navigraph. Only the toggle argument brings Cartella here.
  db_.Close();
  Open(true);
  EXPECT_STREQ(db_.dataFolder, "navdata\\Cartella\\");
  EXPECT_EQ(db_.cycle[0], 1505);
  EXPECT_EQ(db_.cycle[1], 1506);
}

// Navaid keys belong to one source: key 3 is FFM in Cartella and RID in Navigraph. A key kept
// across a swap therefore names another navaid.
TEST_P(NavDatabaseTest, SwapReadsTheOtherSourceAndTheLookupLogNamesTheActiveOne) {
  ASSERT_TRUE(db_.QueryNavaid("key_id=%d", 3));
  EXPECT_STREQ(db_.Reader(kReaderNavaid)->navaid.ident, "FFM");
  db_.activeSource = 1;
  db_.Close();
  Open(true);
  EXPECT_STREQ(db_.dataFolder, "navdata\\Navigraph\\");
  EXPECT_STREQ(db_.validity[0], "28MAY25JUN/15");
  EXPECT_STREQ(db_.validity[1], "30APR28MAY/15");
  ASSERT_TRUE(db_.QueryNavaid("key_id=%d", 3));
  EXPECT_STREQ(db_.Reader(kReaderNavaid)->navaid.ident, "RID");
  folders_.Log();
  EXPECT_TRUE(db_.QueryAirport("id='%s'", "EDDF"));
  EXPECT_NE(folders_.Log().find("Navdata path: navdata\\Navigraph\\; date: 28MAY25JUN/15, cycle:1506. "
                                "Airport EDDF lookup: OK.\n"),
            std::string::npos);
}

// Identifiers match in either case, while the log keeps the spelling that was asked for, hence
// "Airport eddf" further down.
TEST_P(NavDatabaseTest, AirportLookup) {
  ASSERT_TRUE(db_.QueryAirport("id='%s'", "eddf"));
  EXPECT_EQ(db_.airportFound, 1);
  // Taking the airport clears airportFound, so one query is consumed once. The returned record
  // stays readable afterwards.
  cNavAirport* a = db_.TakeAirport();
  EXPECT_EQ(db_.airportFound, 0);
  EXPECT_STREQ(a->ident, "EDDF");
  EXPECT_STREQ(a->name, "FRANKFURT MAIN");
  EXPECT_NEAR(a->latitude, 50.033333, 1e-5);
  EXPECT_NEAR(a->longitude, 8.570556, 1e-5);
  EXPECT_EQ(a->elevation, 364);
  EXPECT_EQ(a->transitionAltitude, 5000);
  EXPECT_EQ(a->keptInt8, 7);
  EXPECT_EQ(a->keptInt9, 13123);
  EXPECT_EQ(a->key, 0);
  EXPECT_NE(folders_.Log().find("cycle:1505. Airport eddf lookup: OK.\n"), std::string::npos);
  EXPECT_FALSE(db_.QueryAirport("id='%s'", "EDDX"));
  EXPECT_NE(folders_.Log().find("Airport EDDX lookup: FAIL.\n"), std::string::npos);
  // Seven characters are searched as five (no such airport file).
  EXPECT_FALSE(db_.QueryAirport("id='%s'", "KLMNOPQ"));
  EXPECT_NE(folders_.Log().find("Airport KLMNO lookup: FAIL.\n"), std::string::npos);
  // A text without "id=" is refused.
  EXPECT_FALSE(db_.QueryAirport("EDDF"));
  // Identifiers that would leave the data folder are not opened.
  EXPECT_FALSE(db_.QueryAirport("id='%s'", "../x"));
}

// The defaults let a case that is not found give just the query and false; the loop compares the
// other fields only for runways that were found.
struct RunwayCase {
  const char* query;
  bool found;
  const char* name = "";
  int course = 0;
  int ilsFlag = 0;
  float ilsFrequency = 0.0f;
};

TEST_P(NavDatabaseTest, RunwayNames) {
  const RunwayCase cases[] = {
      {"EDDF25C", true, "EDDF25C", 249, 1, 111.35f},
      {"eddf25c", true, "EDDF25C", 249, 1, 111.35f},
      {"EDDS07", true, "EDDS07", 72, 1, 109.90f},
      {"EDDS7", false},  // read as EDD + S7
      {"EDDF18", true, "EDDF18", 180, 0, 0.0f},
      {"EDDN10", true, "EDDN10", 100, 0, 0.0f},
      {"EDDF09", false},
      {"EDDS25L", false},
      {"EDFE09", false},  // an airport without runway lines
      {"KLMNOPQ", false},
      {"E", false},
  };
  for (const RunwayCase& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(db_.QueryRunway("id='%s'", c.query), c.found);
    // The flag is written on a miss too. EDDS7 comes right after the hit on EDDS07, so a flag left
    // at 1 would show here.
    EXPECT_EQ(db_.runwayFound, c.found ? 1 : 0);
    if (!c.found) continue;
    const cNavRunway& r = db_.Reader(kReaderRunway)->runway;
    EXPECT_STREQ(r.name, c.name);
    EXPECT_EQ(r.course, c.course);
    EXPECT_EQ(r.ilsFlag, c.ilsFlag);
    EXPECT_FLOAT_EQ(r.ilsFrequency, c.ilsFrequency);
  }
  // The last case of the loop was a miss, so the runway is looked up again before its remaining
  // fields are checked.
  ASSERT_TRUE(db_.QueryRunway("id='%s'", "EDDF25C"));
  const cNavRunway& r = db_.Reader(kReaderRunway)->runway;
  EXPECT_EQ(r.length, 13123);
  EXPECT_EQ(r.keptInt5, 148);
  EXPECT_EQ(r.ilsCourse, 249);
  EXPECT_NEAR(r.latitude, 50.045064, 1e-5);
  EXPECT_NEAR(r.longitude, 8.586984, 1e-5);
  EXPECT_EQ(r.elevation, 362);
  EXPECT_FLOAT_EQ(r.glideSlope, 3.0f);
}

// Runway indexes start at 0 in file order, so the seven runways of EDDF are 0 to 6 and index 7
// gives null. RWYidx is the way back from a name, airport code included, to that index.
TEST_P(NavDatabaseTest, RunwayListOfAnAirport) {
  cNavDataReader* r = db_.Reader(kReaderRunway);
  EXPECT_EQ(r->NumRWYs("EDDF"), 7);
  EXPECT_EQ(r->NumRWYs("EDDN"), 2);
  EXPECT_EQ(r->NumRWYs("EDFE"), 0);
  EXPECT_EQ(r->NumRWYs("ZZZZ"), 0);
  // An airport without runways and an airport without a file both count 0; the log line is what
  // tells them apart.
  EXPECT_NE(folders_.Log().find("NumRWYs error 02 [2;No such file or directory].\n"), std::string::npos);
  ASSERT_NE(r->rwy_v2("EDDF", 4), nullptr);
  EXPECT_STREQ(r->runway.name, "EDDF25C");
  ASSERT_NE(r->rwy_v2("EDDF", 0), nullptr);
  EXPECT_STREQ(r->runway.name, "EDDF07C");
  EXPECT_EQ(r->rwy_v2("EDDF", 7), nullptr);
  EXPECT_EQ(r->rwy_v2("EDFE", 0), nullptr);
  EXPECT_EQ(r->RWYidx("EDDF25R", "EDDF"), 6);
  EXPECT_EQ(r->RWYidx("EDDF07C", "EDDF"), 0);
  // The runway lines are followed by procedure headers: a designator the airport lacks is still -1.
  EXPECT_EQ(r->RWYidx("EDDF09", "EDDF"), -1);
  EXPECT_EQ(db_.Reader(kReaderAirport)->NumRWYs("EDDF"), 0);  // only the runway reader counts runways
}

// The buffer takes five characters and the terminator. It starts as "junk" to show that a result
// replaces the old text.
TEST_P(NavDatabaseTest, IlsIdentifierOfARunway) {
  cNavDataReader* r = db_.Reader(kReaderRunway);
  char ils[6] = "junk";
  EXPECT_TRUE(r->rwyILS("EDDF25C", ils));
  EXPECT_STREQ(ils, "IFC");
  EXPECT_TRUE(r->rwyILS("EDDF07C", ils));
  EXPECT_STREQ(ils, "IFE");
  EXPECT_TRUE(r->rwyILS("EDDN28", ils));
  EXPECT_STREQ(ils, "INUE");
  EXPECT_FALSE(r->rwyILS("EDDF07L", ils));  // an ILS runway without an "L," line
  // A failed lookup empties the buffer, so the INUE of the call before cannot be taken for this
  // runway's identifier.
  EXPECT_STREQ(ils, "");
  EXPECT_FALSE(r->rwyILS("EDDN10", ils));
  EXPECT_FALSE(r->rwyILS("EDFE09", ils));
  EXPECT_FALSE(r->rwyILS("EDDF", ils));
  EXPECT_FALSE(r->rwyILS("EDDF25C", nullptr));
}

// QueryWaypoint fills the reader's record with the first match, while QueryWaypointList gathers
// every match for NextWaypointResult to hand out one by one until it returns null.
TEST_P(NavDatabaseTest, WaypointsWithDuplicateIdentifiers) {
  ASSERT_TRUE(db_.QueryWaypoint("id='%s'", "ANEKI"));
  EXPECT_NEAR(db_.Reader(kReaderWaypoint)->waypoint.latitude, 49.961111, 1e-5);
  ASSERT_TRUE(db_.QueryWaypointList("aneki"));
  const cNavWaypoint* first = db_.NextWaypointResult();
  const cNavWaypoint* second = db_.NextWaypointResult();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(first->longitude, 8.066667, 1e-5);
  EXPECT_NEAR(second->longitude, 100.8, 1e-5);
  EXPECT_EQ(db_.NextWaypointResult(), nullptr);
  // "LAM" is not "LAMSO".
  ASSERT_TRUE(db_.QueryWaypointList("LAM"));
  EXPECT_EQ(db_.Reader(kReaderWaypoint)->waypointList.Count(), 1);
  EXPECT_FALSE(db_.QueryWaypointList("LAMS"));
  // The one result for LAM was never fetched, so null here proves that the failed query for LAMS
  // emptied the list.
  EXPECT_EQ(db_.NextWaypointResult(), nullptr);
  EXPECT_TRUE(db_.QueryWaypoint("id='%s'", "UNOKO"));  // the last line of the file
  EXPECT_FALSE(db_.QueryWaypoint("id='%s'", "ZZZZZ"));
  EXPECT_FALSE(db_.QueryWaypoint("ANEKI"));
}

TEST_P(NavDatabaseTest, NavaidsByIdentifierAndByKey) {
  ASSERT_TRUE(db_.QueryNavaid("id='%s'", "TAU"));
  std::vector<int> keys;
  while (const cNavNavaidEntry* e = db_.NextNavaidResult()) keys.push_back(e->key);
  EXPECT_EQ(keys, (std::vector<int>{19, 20, 21}));
  // Access by index does not depend on the walk above, which has already run to the end of the
  // list.
  const cNavNavaidEntry* brazil = db_.NavaidResultAt(1);
  ASSERT_NE(brazil, nullptr);
  EXPECT_STREQ(brazil->name, "TAUBATE");
  EXPECT_FLOAT_EQ(brazil->frequency, 410.0f);
  EXPECT_STREQ(brazil->region, "SB");
  EXPECT_EQ(db_.NavaidResultAt(3), nullptr);
  EXPECT_EQ(db_.NavaidResultAt(-1), nullptr);

  ASSERT_TRUE(db_.QueryNavaid("key_id=%d", 3));
  // This refers to the reader's own record, so its fields are checked before the next query.
  const cNavNavaid& n = db_.Reader(kReaderNavaid)->navaid;
  EXPECT_STREQ(n.ident, "FFM");
  EXPECT_EQ(n.key, 3);
  EXPECT_FLOAT_EQ(n.frequency, 114.2f);
  EXPECT_EQ(n.vorFlag, 1);
  EXPECT_EQ(n.dmeFlag, 1);
  EXPECT_EQ(n.range, 130);
  EXPECT_EQ(n.elevation, 361);
  EXPECT_STREQ(n.region, "ED");
  ASSERT_TRUE(db_.QueryNavaid("key_id=%d", 22));  // the last line
  EXPECT_STREQ(db_.Reader(kReaderNavaid)->navaid.ident, "WUE");
  // Keys that name no line find nothing (not the last navaid).
  EXPECT_FALSE(db_.QueryNavaid("key_id=%d", 23));
  EXPECT_FALSE(db_.QueryNavaid("key_id=%d", 0));
  EXPECT_FALSE(db_.QueryNavaid("key_id="));
  EXPECT_FALSE(db_.QueryNavaid("id='%s'", ""));
  EXPECT_FALSE(db_.QueryNavaid("FFM"));
  EXPECT_NE(folders_.Log().find("General error #1002.\n"), std::string::npos);
  // Identifiers are cut to five characters.
  EXPECT_FALSE(db_.QueryNavaid("id='%s'", "KLMNOPQ"));
}

TEST_P(NavDatabaseTest, NavaidClassesOfTheSampleSet) {
  const std::pair<const char*, int> cases[] = {
      {"DKB", kNavaidVorTac}, {"EGE", kNavaidDme}, {"FFM", kNavaidVorDme}, {"FW", kNavaidNdb},
      {"HDL", kNavaidVor},    {"IFC", kNavaidDme}, {"IFE", kNavaidLoc},    {"NUB", kNavaidVorTac},
  };
  for (const auto& [ident, klass] : cases) {
    // The class is worked out from the two flags and the frequency. An assertion, not an
    // expectation, guards the query because the entry is dereferenced right after it.
    ASSERT_TRUE(db_.QueryNavaid("id='%s'", ident)) << ident;
    const cNavNavaidEntry* e = db_.NavaidResultAt(0);
    EXPECT_STREQ(NavaidClassName(NavaidClassOf(e->vorFlag, e->dmeFlag, e->frequency)), NavaidClassName(klass))
        << ident;
  }
}

TEST_P(NavDatabaseTest, NearestNavaidOnAFrequency) {
  // HDL and WUE share 113.10 and lie equally far from (49.5, 9.0): the first in the file wins.
  const int index = db_.NearestNavaid(-1, 113.10, 49.5, 9.0);
  ASSERT_EQ(index, 0);
  EXPECT_STREQ(db_.NavaidResultAt(index)->ident, "HDL");
  // Moving the position east from 9.0 to 9.4 breaks the tie, and WUE is now the nearer one.
  const int east = db_.NearestNavaid(-1, 113.10, 49.5, 9.4);
  EXPECT_STREQ(db_.NavaidResultAt(east)->ident, "WUE");
  EXPECT_EQ(db_.NearestNavaid(-1, 118.00, 49.5, 9.0), -1);
  // The VOR-flag filter: EGE (113.00) is a DME.
  EXPECT_EQ(db_.NearestNavaid(1, 113.00, 49.9, 8.6), -1);
  EXPECT_GE(db_.NearestNavaid(0, 113.00, 49.9, 8.6), 0);
  // The return value is the number of matches. TAU names three navaids, but with the position -38,
  // 176 one is left; an empty identifier with 113.10 counts HDL and WUE.
  EXPECT_EQ(db_.Reader(kReaderNavaid)->load_nav_ById("TAU", -1, -38.0, 176.0, -1.0), 1);
  EXPECT_EQ(db_.Reader(kReaderNavaid)->load_nav_ById("", -1, 49.5, 0.0, 113.10), 2);
}

TEST_P(NavDatabaseTest, CandidatesInTheirFixedOrder) {
  // A waypoint that shares a navaid's identifier.
  const std::string waypoints = ReadText(folders_.cartella() / "waypoints.txt");
  const size_t at = waypoints.find("FF25C");
  // The extra waypoint goes in front of FF25C while the database is open, so the close and opening
  // below are needed before the lookup.
  WriteText(folders_.cartella() / "waypoints.txt",
            waypoints.substr(0, at) + "FFM,50.100000,8.700000,ED\n" + waypoints.substr(at));
  db_.Close();
  Open();
  cList<cLookupCandidate> candidates;
  // The mask selects the kinds to search, and 15 is used here for all four: TAU needs bit 2 for
  // its navaids, and EDDF is found as an airport with 8. Waypoints come before navaids in the
  // list.
  ASSERT_TRUE(db_.CollectCandidates(&candidates, "FFM", 15));
  ASSERT_EQ(candidates.Count(), 2);
  EXPECT_EQ(candidates.At(0)->kind, cLookupCandidate::kWaypoint);
  EXPECT_EQ(candidates.At(0)->key, 0);
  EXPECT_NEAR(candidates.At(0)->latitude, 50.1, 1e-5);
  EXPECT_EQ(candidates.At(1)->kind, cLookupCandidate::kNavaid);
  EXPECT_EQ(candidates.At(1)->key, 3);
  EXPECT_NEAR(candidates.At(1)->value, 114.2, 1e-4);

  ASSERT_TRUE(db_.CollectCandidates(&candidates, "EDDF25C", 15));
  // The same list is passed again and holds one entry, not three: each collection empties it
  // first.
  ASSERT_EQ(candidates.Count(), 1);
  EXPECT_EQ(candidates.At(0)->kind, cLookupCandidate::kRunway);
  EXPECT_STREQ(candidates.At(0)->name, "EDDF25C");
  // Unlike QueryRunway, which leaves the flag at 1 after a hit, collecting candidates leaves no
  // runway pending. The airport flag below behaves the same way.
  EXPECT_EQ(db_.runwayFound, 0);

  ASSERT_TRUE(db_.CollectCandidates(&candidates, "EDDF", 8));
  ASSERT_EQ(candidates.Count(), 1);
  EXPECT_EQ(candidates.At(0)->kind, cLookupCandidate::kAirport);
  EXPECT_NEAR(candidates.At(0)->latitude, 50.033333, 1e-5);
  EXPECT_EQ(db_.airportFound, 0);

  ASSERT_TRUE(db_.CollectCandidates(&candidates, "TAU", 1 | 2));
  EXPECT_EQ(candidates.Count(), 3);
  // Without bit 2 the navaids are left out, and the three entries of the call before are gone
  // although nothing was found.
  EXPECT_FALSE(db_.CollectCandidates(&candidates, "TAU", 1));
  EXPECT_EQ(candidates.Count(), 0);
}

// Three kinds of line ends times two index settings run every test six times.
INSTANTIATE_TEST_SUITE_P(LineEndsAndIndex, NavDatabaseTest,
                         ::testing::Combine(::testing::Values(LineEnds::kAsCommitted, LineEnds::kAllLf,
                                                              LineEnds::kAllCrLf),
                                            ::testing::Bool()));

}  // namespace
