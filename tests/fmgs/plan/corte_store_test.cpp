// The company-route store: the order of the route items in the file, the full-route keys, the listing of the
// route folder, and names that may not become file names.
#include "fmgs/plan/corte_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/os/paths.h"
#include "tests/fmgs/plan/plan_fixture.h"

namespace {

using plan_test::Folders;
namespace fs = std::filesystem;

// Runs cCoRte_Store on a temporary folder and compares the files it writes, the entries it lists
// and the lines it logs with literal text. The constructor gives the plan EDDF and EGLL because
// Save refuses a route that lacks an airport. Each test then builds its store from the plan and
// docs_, whose trailing slash lets the store find the same FlightPlans folder that RouteFolder
// names.
class CoRteStoreTest : public ::testing::Test {
 protected:
  CoRteStoreTest() : panel_(ImportTable), plan_(nullptr, true) {
    plan_.Clear();
    std::snprintf(plan_.origin->ident, 20, "EDDF");
    std::snprintf(plan_.destination->ident, 20, "EGLL");
    docs_ = folders_.tessaro().string() + "/";
  }
  fs::path RouteFolder() const { return folders_.tessaro() / "FlightPlans"; }
  // Carriage returns are dropped, so the expected strings can use plain newlines whatever line
  // ending the store writes. A missing file reads as an empty string, not as an error.
  std::string ReadRoute(const std::string& name) const {
    std::ifstream in(RouteFolder() / (name + ".flp"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    std::string out;
    for (char c : text)
      if (c != '\r') out += c;
    return out;
  }
  // Takes the full file name, unlike ReadRoute, so a test can choose the case of the extension or
  // a foreign one. The temporary stream closes at the end of the statement, which completes the
  // file before a store looks at it.
  void WriteRoute(const std::string& file, const std::string& body) const {
    fs::create_directories(RouteFolder());
    std::ofstream(RouteFolder() / file, std::ios::binary) << body;
  }

  gauge::testing::TestPanel panel_;
  Folders folders_;
  cFlightPlan plan_;
  std::string docs_;
};

// Directs and airways share one running number. In the second case XXX is item 1, UL1 starts there
// and is item 2, and ZZZ has to wait for the airway's end YYY, so it becomes item 3 although it is
// the second direct.
TEST_F(CoRteStoreTest, RouteItemsAreNumberedInTheOrderTheyAreFlown) {
  struct Case {
    const char* what;
    std::vector<cCoRte_Store::Direct> directs;
    std::vector<cCoRte_Store::Airway> airways;
    const char* items;
  };
  const Case cases[] = {
      {"two directs",
       {{"AAA", 50.0, 8.0, "EDDF"}, {"BBB", 50.5, 8.5, "AAA"}},
       {},
       "DctWpt1=AAA\nDctWpt1Coordinates=50.000000,8.000000\n"
       "DctWpt2=BBB\nDctWpt2Coordinates=50.500000,8.500000\n"},
      {"a direct, an airway from it, a direct after its end",
       {{"XXX", 50.0, 8.0, "EDDF"}, {"ZZZ", 51.0, 9.0, "YYY"}},
       {{"UL1", "XXX", "YYY"}},
       "DctWpt1=XXX\nDctWpt1Coordinates=50.000000,8.000000\n"
       "Airway2=UL1\nAirway2FROM=XXX\nAirway2TO=YYY\n"
       "DctWpt3=ZZZ\nDctWpt3Coordinates=51.000000,9.000000\n"},
      {"a direct whose ident only begins another: no wait",
       {{"AB", 50.0, 8.0, "EDDF"}},
       {{"UL1", "ABCDE", "YYY"}},
       "Airway1=UL1\nAirway1FROM=ABCDE\nAirway1TO=YYY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cCoRte_Store store(false, &plan_, docs_.c_str());
    // The lists are set directly, without MemorizeDirect, so the plan needs no matching legs.
    store.directs = c.directs;
    store.airways = c.airways;
    store.SetName("TESTRTE01");
    ASSERT_TRUE(store.Save()) << "the route folder is made when missing";
    EXPECT_EQ(ReadRoute("TESTRTE01"), std::string("[CoRte]\nArptDep=EDDF\nArptArr=EGLL\n") + c.items);
    // Removes the file but not the folder, so a later case cannot pass on the text of the one
    // before. Only the first case therefore covers the making of the folder.
    fs::remove(RouteFolder() / "TESTRTE01.flp");
  }
  EXPECT_EQ(folders_.Log("CoRte saved:").back(), "CoRte saved: [1, TESTRTE01].");
}

TEST_F(CoRteStoreTest, FullRouteModeWritesOnlyTheProceduresThatAreSet) {
  // The setting must be on disk before the store is built and saves.
  std::ofstream(folders_.tessaro() / "FMGS.ini") << "[CoRte]\nFullRoute=1\n";
  std::snprintf(plan_.origin->runwayName, 20, "EDDF25R");
  std::snprintf(plan_.origin->sid, 20, "TOBA1T");
  std::snprintf(plan_.destination->runwayName, 20, "EGLL27L");
  // The approach appears under RwyArrFINAL, and both runways come before the SID. Arrival
  // procedures left empty get no key at all, not an empty value.
  std::snprintf(plan_.destination->approach, 20, "ILS27L");
  cCoRte_Store store(false, &plan_, docs_.c_str());
  store.SetName("FULL0001");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(ReadRoute("FULL0001"),
            "[CoRte]\nArptDep=EDDF\nArptArr=EGLL\nRwyDep=EDDF25R\nRwyArr=EGLL27L\nRwyArrFINAL=ILS27L\n"
            "SID=TOBA1T\n");
}

TEST_F(CoRteStoreTest, NothingIsWrittenWithoutAirportsOrUnderANameThatIsNoFileName) {
  cCoRte_Store store(false, &plan_, docs_.c_str());
  // Covers a parent folder, both path separators, an empty name, a dot inside a name and a control
  // character.
  for (const char* name : {"..", "A/B", "A\\B", "", "ROUTE.X", "R\x01"}) {
    SCOPED_TRACE(name);
    store.SetName(name);
    EXPECT_FALSE(cCoRte_Store::ValidName(store.name));
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Exists());
  }
  // A refused Save must not even create the folder. This check works because no save in this test
  // succeeds.
  EXPECT_FALSE(fs::exists(RouteFolder()));
  store.SetName("NOAIRPORT");
  // The name is valid now, so the empty destination alone causes the refusal.
  plan_.destination->ident[0] = '\0';
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.Exists());
  EXPECT_EQ(folders_.Log("CoRte [").back(), "CoRte [NOAIRPORT], exists: [0].");
}

TEST_F(CoRteStoreTest, ASaveOnAFullDiskKeepsTheRouteOfBefore) {
  cCoRte_Store store(false, &plan_, docs_.c_str());
  store.SetName("FULLDISK");
  ASSERT_TRUE(store.Save());
  const std::string before = ReadRoute("FULLDISK");
  // With another arrival the new text would differ, so a partial or completed overwrite would show
  // in the comparison below.
  CopyText(plan_.destination->ident, sizeof plan_.destination->ident, "EDDM");
  os::SimulateFullDisk(true);
  EXPECT_FALSE(store.Save());
  // Switched off before the remaining checks, since the simulation is not tied to this store and
  // would go on to affect later writes.
  os::SimulateFullDisk(false);
  EXPECT_EQ(ReadRoute("FULLDISK"), before);
  EXPECT_EQ(folders_.Log("CoRte saved").back(), "CoRte saved: [0, FULLDISK].");
  int files = 0;
  // Adds one for each entry that is not a folder. A total of 1 shows that the failed save left no
  // second file behind.
  for (const auto& e : fs::directory_iterator(RouteFolder())) files += !e.is_directory();
  EXPECT_EQ(files, 1);
}

// Upper and lower case sort together, otherwise LONGROUTENA would come before b_route. The
// extension matches in either case too. Long texts are cut: LONGROUTENAME12 to 11 characters and
// EDDFXXXXXX to 5.
TEST_F(CoRteStoreTest, ListingIsByNameAndSkipsFilesThatAreNoRoutes) {
  WriteRoute("b_route.flp", "[CoRte]\nArptDep=EDDF\nArptArr=EGLL\n");
  WriteRoute("A_ROUTE.FLP", "[CoRte]\nArptDep=EDDF\nArptArr=EDDN\n");
  WriteRoute("BROKEN.flp", "[CoRte]\nArptDep=EDDF\n");
  WriteRoute("LONGROUTENAME12.flp", "[CoRte]\nArptDep=EDDFXXXXXX\nArptArr=EGLL\n");
  WriteRoute("notaroute.txt", "[CoRte]\nArptDep=EDDF\nArptArr=EGLL\n");
  cCoRte_Store store(false, &plan_, docs_.c_str());
  std::vector<std::string> seen;
  cCoRte_Store::ListEntry e;
  // Indexes start at 1 and the first false ends the loop, so a skipped file must not return false
  // in the middle of the listing.
  for (int i = 1; store.ListNext(&e, i); ++i)
    seen.push_back(std::string(e.name) + ":" + e.departure + "/" + e.arrival);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"A_ROUTE:EDDF/EDDN", "b_route:EDDF/EGLL", "LONGROUTENA:EDDFX/EGLL"}));
  // The loop calls ListNext four times, yet the broken file is reported once.
  EXPECT_EQ(folders_.Log("CoRte [BROKEN]"),
            std::vector<std::string>{"CoRte [BROKEN]: no arrival airport, not listed."});

  // Starting again at 1 also fills the entry, so the empty name after index 999 proves that a
  // failed call clears it.
  EXPECT_TRUE(store.ListNext(&e, 1));
  EXPECT_FALSE(store.ListNext(&e, 999)) << "an index above 998 ends the listing";
  EXPECT_STREQ(e.name, "");

  cCoRte_Store missing(false, &plan_, (docs_ + "nowhere/").c_str());
  EXPECT_FALSE(missing.ListNext(&e, 1));
}

// The chain is ORIG0 to LAM to LAMSO. Forgetting LAM drops its entry and hands its predecessor to
// LAMSO, which leaves ORIG0 to LAMSO.
TEST_F(CoRteStoreTest, ForgettingAWaypointRelinksTheEntriesAfterIt) {
  plan_test::AddLeg(&plan_, "ORIG0", kRoleOrigin, kLegIF);
  plan_test::AddLeg(&plan_, "LAM");
  plan_test::AddLeg(&plan_, "LAMSO");
  cCoRte_Store store(false, &plan_, docs_.c_str());
  store.MemorizeDirect(50.0, 8.0, "LAM", "ORIG0");
  store.MemorizeDirect(50.0, 8.0, "LAMSO", "LAM");
  store.MemorizeDirect(50.0, 8.0, "", "LAM");
  EXPECT_EQ(store.directs.size(), 2u) << "an empty ident is not memorized";
  // The result is false although an entry goes, so it does not tell whether a direct was removed.
  EXPECT_FALSE(store.ForgetWaypoint("LAM"));
  ASSERT_EQ(store.directs.size(), 1u) << "LAMSO is not LAM";
  EXPECT_STREQ(store.directs[0].ident, "LAMSO");
  EXPECT_STREQ(store.directs[0].previous, "ORIG0");
  EXPECT_EQ(folders_.Log("DctWptC"), (std::vector<std::string>{"DctWptC memorized: [ORIG0->LAM].",
                                                               "DctWptC memorized: [LAM->LAMSO]."}));
}

}  // namespace
