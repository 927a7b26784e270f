/*
 * Tests the station search of host::Fs9Gps, driven by numbered properties: a caller writes a
 * position, a range and type filters, reads the count of hits, then selects each row by index and
 * reads its fields. The Search helper wraps that sequence and returns plain records, which the
 * tests compare with a sample navaid file. The other tests cover parsing and rereading a file, and
 * the object the simulated host registers for modules.
 */
#include "host/fs9gps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/sim_host.h"
#include "platform/os/clock.h"

namespace {

struct Station {
  std::string ident;
  // Distances and the search range are in thousandths of a nautical mile, so 30000 means 30 NM;
  // 114.20 MHz reads as 114200000.
  double type, frequencyHz, distanceMilliNm, bearing;
};

// Runs one search the way a module does it through the callback chain.
std::vector<Station> Search(gauge::IPanelCCallback* panel, bool ndb, double lat, double lon, double range,
                            std::vector<int> take, std::vector<int> leave) {
  gauge::IAircraftCCallback* aircraft = panel->CreateAircraftCCallback(0);
  gauge::IGaugeCCallback* g = aircraft->CreateGaugeCCallback();
  // The four search inputs sit in a row from this base. The NDB result properties are each 12
  // above their VOR counterparts, the inputs 16 above.
  const int base = ndb ? 65670 : 65654;
  g->SetPropertyValue(base, lat);
  g->SetPropertyValue(base + 1, lon);
  g->SetPropertyValue(base + 2, 252);
  g->SetPropertyValue(base + 3, range);
  // The VOR callers name each of the types 1 to 6 in one list or the other, so the result does not
  // hang on the default filter.
  for (int t : leave) g->SetPropertyValue(65660, t);
  for (int t : take) g->SetPropertyValue(65659, t);
  double n = 0;
  EXPECT_TRUE(g->GetPropertyValue(ndb ? 65674 : 65662, &n));
  std::vector<Station> out;
  for (int i = 0; i < static_cast<int>(n); ++i) {
    // The index must be written first, as the reads below return the fields of the selected row.
    g->SetPropertyValue(ndb ? 65675 : 65663, i);
    const char* ident = nullptr;
    Station s{};
    EXPECT_TRUE(g->GetPropertyValue(ndb ? 65677 : 65665, &ident));
    s.ident = ident;
    g->GetPropertyValue(ndb ? 65679 : 65667, &s.frequencyHz);
    g->GetPropertyValue(ndb ? 65680 : 65668, &s.distanceMilliNm);
    // An NDB record keeps the zero type and bearing from its initialiser.
    if (!ndb) {
      g->GetPropertyValue(65666, &s.type);
      g->GetPropertyValue(65669, &s.bearing);
    }
    out.push_back(s);
  }
  g->Release();
  aircraft->Release();
  return out;
}

const std::string kSample = std::string(TEST_DATA_DIR) + "/navdata/Cartella/navaids.txt";

TEST(Fs9Gps, VorDmeAndNdbSearchesNearestFirstInTheirUnits) {
  host::Fs9Gps gps(kSample);
  EXPECT_EQ(gps.StationCount(), 22u);
  // At the Frankfurt VOR (50.053611, 8.637222), within 30 NM, VOR search of the radio set.
  auto vors = Search(&gps, false, 50.053611, 8.637222, 30000, {1, 2, 5, 6}, {3, 4});
  ASSERT_GE(vors.size(), 3u);
  EXPECT_EQ(vors[0].ident, "FFM");
  EXPECT_EQ(vors[0].type, 2);
  EXPECT_EQ(vors[0].frequencyHz, 114200000.0);
  EXPECT_NEAR(vors[0].distanceMilliNm, 0, 1);
  for (size_t i = 1; i < vors.size(); ++i) {
    EXPECT_GE(vors[i].distanceMilliNm, vors[i - 1].distanceMilliNm);
    EXPECT_LE(vors[i].distanceMilliNm, 30000);
    EXPECT_TRUE(vors[i].type == 1 || vors[i].type == 2) << vors[i].ident;
  }
  // RID lies 17.5 NM away, bearing about 203 degrees true.
  auto rid = std::find_if(vors.begin(), vors.end(), [](const Station& s) { return s.ident == "RID"; });
  ASSERT_NE(rid, vors.end());
  EXPECT_NEAR(rid->distanceMilliNm / 1000.0, 17.5, 0.1);
  EXPECT_NEAR(rid->bearing, 202.7, 0.2);

  // The DME search takes VOR-DMEs and DMEs (the ILS DMEs near Frankfurt) but no plain VOR.
  auto dmes = Search(&gps, false, 50.053611, 8.637222, 30000, {2, 3}, {1, 4, 5, 6});
  // Without this flag the loop would also pass on an empty list or on VOR-DMEs alone.
  bool saw_dme_only = false;
  for (const Station& s : dmes) {
    EXPECT_TRUE(s.type == 2 || s.type == 3) << s.ident;
    saw_dme_only = saw_dme_only || s.type == 3;
  }
  EXPECT_TRUE(saw_dme_only);

  auto ndbs = Search(&gps, true, 50.053611, 8.637222, 30000, {}, {});
  ASSERT_EQ(ndbs.size(), 1u);
  EXPECT_EQ(ndbs[0].ident, "FW");
  EXPECT_EQ(ndbs[0].frequencyHz, 338000.0);
}

TEST(Fs9Gps, BadLinesAreLeftOutAndAChangedFileIsReadAgain) {
  const auto path =
      std::filesystem::temp_directory_path() / ("fs9gps_" + std::to_string(::getpid()) + ".txt");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // constructor below gets the path.
  std::ofstream(path) << "AAA,A,114.20,1,1,130,50.0,8.0,0,ED,0\r\nBROKEN\n"
                      << std::string(2000, 'x') << "\nBBB,B,abc,1,1,130,50.0,8.0,0,ED,0\n";
  host::Fs9Gps gps(path.string());
  EXPECT_EQ(gps.StationCount(), 1u);
  std::ofstream(path, std::ios::app) << "CCC,C,115.00,1,0,130,50.1,8.0,0,ED,0\n";
  EXPECT_EQ(gps.StationCount(), 2u);
  std::filesystem::remove(path);
}

TEST(Fs9Gps, TheHostServesItToTheModules) {
  os::VirtualClockScope clock;
  host::SimHost sim;
  void* registered = sim.panel().GetCCallback("FS9GPS");
  // The cast comes before the comparison because a base class pointer may differ in address from
  // the whole object.
  EXPECT_EQ(registered, static_cast<gauge::IPanelCCallback*>(&sim.fs9gps()));
}

}  // namespace
