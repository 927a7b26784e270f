/*
 * Checks the loading of airports, navaids and waypoints from text files, and the searches that
 * pick those near a position. The fixture writes small data files, and the readers turn them into
 * shared lists. The searches then fill the nearest arrays and their counts, whose entries point
 * back into those lists. Position, ranges and lists are globals, so a test sets the inputs it
 * depends on before it searches, and new files count only after the lists are freed and read
 * again. Larger cases compare the searches with a plain scan, and the last one drives them through
 * the numbered gauge properties.
 */
#include "mapdeck/nd/nearest.h"

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/nav_lists.h"
#include "mapdeck/nd/property_service.h"
#include "mapdeck/nd/settings.h"
#include "nd_fixture.h"

namespace mapdeck {
namespace {

// Base of all the tests here: it leaves the lists filled from a few hand-made rows, several of
// which sit just on or beyond a limit of the readers.
class NearestTest : public testing::NdFolders {
 protected:
  void SetUp() override {
    NdFolders::SetUp();
    buildDocumentPaths(31);
    readNavDataIni();  // defaults: Sim/Cartella/NavData/
    // The limit is inclusive: the airport with 4200 stays and the one with 4199 goes. It must be
    // set before readAirports, which applies it.
    NearestAirportMinRunwayLengthRequired = 4200;
    // An A row opens an airport and the R rows after it are its runways. XBBB has no R row and is
    // still kept, so the last field of the A row decides the length test.
    Write("Sim/Cartella/NavData/airports.txt",
          "A,XSHO,Short,47.0,8.0,1000,5000,1,4199\r\n"
          "R,09,90,4199,100,0,0,0,47.0,8.0,0,3,0,0,0\r\n"
          "A,XAAA,First,47.1,8.0,1000,5000,2,4200\r\n"
          "R,25L,250,4200,150,0,0,0,47.1,8.01,0,3,0,0,0\r\n"
          "L,110.1,IAA,250\r\n"
          "R,07,70,4200,0,0,0,0,47.1,8.0,0,3,0,0,0\r\n"
          "A,XBBB,Twin,46.9,8.0,1000,5000,1,9000\r\n"
          "A,XCCC,Bad,47.05,8.0,1000,5000,1,abc\r\n"
          "A,XDDD,Later,48.0,8.0,1000,5000,1,9000\r\n"
          "R,09,90,9000,150,0,0,0,48.0,8.0,0,3,0,0,0\r\n");
    // The two flags after the frequency tell the kinds apart: 1,0 loads as station type 1, 1,1 as
    // type 2 and 0,1 as type 3. Of the rows with 0,0, those with 1750.5 and abc as frequency are
    // dropped.
    Write("Sim/Cartella/NavData/navaids.txt",
          "VOA,VOR ONLY,110.5,1,0,100,47.2,8.0,0,ED,0\r\n"
          "VDA,VOR DME,111.0,1,1,100,46.8,8.0,0,ED,0\r\n"
          "DMA,DME ONLY,112.0,0,1,100,47.3,8.0,0,ED,0\r\n"
          "IDME,ILS DME,110.1,0,1,100,47.3,8.0,0,ED,0\r\n"
          "NDA,NDB,190,0,0,50,47.4,8.0,0,ED,0\r\n"
          "NDX,NDB HIGH,1750.5,0,0,50,47.4,8.0,0,ED,0\r\n"
          "NDY,NDB HILL,300,0,0,50,47.4,8.0,1480,ED,0\r\n"
          "NDZ,NDB TEXT,abc,0,0,50,47.4,8.0,0,ED,0\r\n");
    // Only idents of exactly five letters survive: BRAV0 ends in a digit, CHAR is too short and
    // DELTAS too long.
    Write("Sim/Cartella/NavData/waypoints.txt",
          "ALPHA,47.0,8.1,ED\nBRAV0,47.0,8.1,ED\nCHAR,47.0,8.1,ED\nDELTAS,47.0,8.1,ED\n"
          "EASTA,10.0,179.9,ED\nWESTA,10.0,-179.5,ED\nFARAW,10.0,170.0,ED\nPOLAR,89.5,0.0,ED\n");
    freeNavLists();
    readAirports();
    readNavaids();
    readWaypoints();
  }
  void TearDown() override {
    freeNavLists();
    NdFolders::TearDown();
  }
};

TEST_F(NearestTest, ReadersKeepWhatTheRulesKeep) {
  ASSERT_EQ(airportList.size(), 3u);         // 4199 and "abc" dropped
  EXPECT_EQ(airportList[0].ident, L"XDDD");  // head first
  ASSERT_EQ(vorDmeList.size(), 3u);
  EXPECT_EQ(vorDmeList[0].stationType, 3);
  EXPECT_EQ(vorDmeList[1].stationType, 2);
  EXPECT_EQ(vorDmeList[2].stationType, 1);
  // An NDB with a field elevation is an NDB all the same.
  ASSERT_EQ(ndbList.size(), 2u);
  EXPECT_EQ(ndbList[0].ident, L"NDY");
  EXPECT_EQ(ndbList[1].ident, L"NDA");
  EXPECT_EQ(intersectionList.size(), 5u);  // ALPHA EASTA WESTA FARAW POLAR
}

TEST_F(NearestTest, SortedWithTieOrdersAndRunwayLookup) {
  ownLatitude = 47.0;
  ownLongitude = 8.0;
  airportMaximumDistance = vorMaximumDistance = ndbMaximumDistance = intersectionMaximumDistance = 100;
  updateNearestLists();
  // XDDD, a degree or 60 NM to the north, is the third within the range of 100.
  ASSERT_EQ(NearestAirportItemsNumber, 3);
  // XAAA and XBBB are 6 NM north and south: equal distances keep the list order (the reverse of the file).
  EXPECT_EQ(nearestAirports[0].record->ident, L"XBBB");
  EXPECT_EQ(nearestAirports[1].record->ident, L"XAAA");
  // The bearing is written into the list record itself, not into the entry of the nearest array.
  EXPECT_NEAR(nearestAirports[0].record->bearing, 180, 1e-6);
  EXPECT_EQ(NearestVORItemsNumber, 3);
  EXPECT_EQ(nearestVorDmes[0].record->ident, L"VDA");  // 12 NM south, before VOA 12 NM north (reverse order)
  NdFplWaypoint records[2];
  records[0].ident = L"XAAA";
  // The designator is what follows the ident in the label, so XAAA25L asks for runway 25L of XAAA.
  records[0].label = L"XAAA25L";
  readRunwayInfo(records, 0);
  EXPECT_TRUE(records[0].runwayValid);
  EXPECT_EQ(records[0].runwayCourse, 250);
  EXPECT_DOUBLE_EQ(records[0].runwayLongitude, 8.01);
  records[1].ident = L"XAAA";
  // The rows before and after XAAA's also hold an 09, so the lookup must stay within the runways
  // of the named airport.
  records[1].label = L"XAAA09";  // only a later airport has 09: not found
  readRunwayInfo(records, 1);
  EXPECT_FALSE(records[1].runwayValid);
  records[1].label = L"XA";  // too short for a designator: no exception
  readRunwayInfo(records, 1);
  EXPECT_FALSE(records[1].runwayValid);
  airportMaximumDistance = 0;
  searchNearestAirports(nullptr);
  EXPECT_EQ(NearestAirportItemsNumber, 0);
}

TEST_F(NearestTest, IntersectionsAcrossTheAntimeridian) {
  intersectionMaximumDistance = 60;
  // LonLat takes the longitude first. From here WESTA is 0.6 degrees of longitude away, about 35
  // NM, though the plain difference of the two numbers is 359.4. FARAW, 9.9 degrees to the west,
  // is far outside the 60 NM.
  const LonLat centre{179.9, 10.0};
  searchNearestIntersections(&centre);
  ASSERT_EQ(NearestIntersectionItemsNumber, 2);
  EXPECT_EQ(std::wstring(nearestIntersections[0].record->ident), L"EASTA");
  EXPECT_EQ(std::wstring(nearestIntersections[1].record->ident), L"WESTA");
}

// Facilities scattered within 400 NM of places up to the poles and across the antimeridian: every search,
// from the own position and from a plan centre, finds what a plain scan of the lists finds within its
// range, nearest first, with the full-circle course from the centre.
TEST_F(NearestTest, SearchesEqualABruteForceScanUpToThePoles) {
  const LonLat places[] = {{8.5706, 50.0333}, {20.0, 89.0}, {0.0, 90.0}, {100.0, -89.5}, {179.9, 85.0},
                           {-179.95, 0.0}, {-45.0, -60.0}};
  // The fixed seed gives the same points on every run, so a failure can be repeated.
  std::mt19937 rng(35);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::string airports, navaids, waypoints;
  int n = 0;
  // Writes the number in base 26 with the letters A to Z, so 27 becomes AAABB. The waypoint reader
  // needs five letters. With 4900 points the first two stay AA, which leaves the last three unique
  // for the navaids.
  auto name = [&](int i) {
    std::string s = "AAAAA";
    for (int k = 4; k >= 0; --k, i /= 26) s[k] = static_cast<char>('A' + i % 26);
    return s;
  };
  for (const LonLat& c : places)
    for (int i = 0; i < 700; ++i, ++n) {
      // Uniform over the cap of 400 NM about the place.
      const double d = 400 / kEarthRadiusNm * std::sqrt(unit(rng)), b = unit(rng) * kTwoPi;
      const double p1 = c.lat * kDegToRadFull;
      // Spherical destination formula: the latitude, and below it the longitude, reached from the
      // place over the angle d on the initial bearing b.
      const double lat = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
      double lon = c.lon + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1),
                                      std::cos(d) - std::sin(p1) * std::sin(lat)) * kRadToDeg;
      // Both parts of the sum lie within 180 degrees of zero, so one turn is enough: 182.9 becomes
      // -177.1.
      if (lon > 180) lon -= 360;
      if (lon < -180) lon += 360;
      char line[160];
      const std::string id = name(n);
      std::snprintf(line, sizeof line, "%s,%.7f,%.7f,ZZ\n", id.c_str(), lat * kRadToDeg, lon);
      waypoints += line;
      std::snprintf(line, sizeof line, "A,%s,N,%.7f,%.7f,100,5000,1,9000\n", id.c_str(), lat * kRadToDeg, lon);
      if (i % 3 == 0) airports += line;
      // Odd numbers become VORs and even ones NDBs, each with a frequency and flag to match.
      std::snprintf(line, sizeof line, "%s,N,%s,%d,0,50,%.7f,%.7f,%d,ZZ,0\n", id.substr(2).c_str(),
                    i % 2 ? "113.10" : "345.00", i % 2, lat * kRadToDeg, lon, 200 + i);
      if (i % 3 == 1) navaids += line;
    }
  Write("Sim/Cartella/NavData/airports.txt", airports);
  Write("Sim/Cartella/NavData/navaids.txt", navaids);
  Write("Sim/Cartella/NavData/waypoints.txt", waypoints);
  freeNavLists();
  readAirports();
  readNavaids();
  readWaypoints();
  // About 116 NDBs are written per place, 812 in all. This guards against a reader that drops most
  // of them, which would leave the comparisons below with little to compare.
  ASSERT_GT(ndbList.size(), 500u);
  // With the radius in NM and no flattening, the geodesic answers in NM on the same sphere as the
  // searches.
  const GeographicLib::Geodesic sphere(kEarthRadiusNm, 0);
  // Compares one nearest array with a scan of its whole list. A failed ASSERT leaves only this
  // lambda, and the loops go on with the next search.
  auto check = [&](const char* what, const LonLat& c, int range, auto& list, const auto& found, int count) {
    std::vector<std::pair<double, const void*>> want;
    for (const auto& r : list) {
      const double d = distanceNmLatLon(c.lat, c.lon, r.latitude, r.longitude);
      if (d <= range) want.push_back({d, &r});
    }
    std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(count, static_cast<int>(want.size())) << what << " " << c.lat << " " << c.lon << " " << range;
    // Records are compared as sets, because points at almost the same distance may be ordered
    // differently once distances are rounded to float.
    std::set<const void*> a, b;
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(found[i].distance, want[i].first, 1e-3) << what << " " << i;  // airports keep a float
      a.insert(found[i].record), b.insert(want[i].second);
      double s12, azi1, azi2;
      sphere.Inverse(c.lat, c.lon, found[i].record->latitude, found[i].record->longitude, s12, azi1, azi2);
      // Almost on top of the centre the course has no stable value, so it is not compared there.
      if (s12 > 0.01) {
        // The remainder folds whole turns away: a bearing of 270 and a geodesic azimuth of -90
        // differ by 0.
        EXPECT_NEAR(std::remainder(found[i].record->bearing - azi1, 360.0), 0, 1e-6) << what << " " << i;
      }
    }
    EXPECT_EQ(a, b) << what;
  };
  for (const LonLat& c : places)
    for (int range : {10, 20, 40, 80, 160, 320}) {
      airportMaximumDistance = vorMaximumDistance = ndbMaximumDistance = intersectionMaximumDistance = range;
      ownLatitude = c.lat, ownLongitude = c.lon;
      updateNearestLists();
      check("airports", c, range, airportList, nearestAirports, NearestAirportItemsNumber);
      check("VORs", c, range, vorDmeList, nearestVorDmes, NearestVORItemsNumber);
      check("NDBs", c, range, ndbList, nearestNdbs, NearestNDBItemsNumber);
      check("intersections", c, range, intersectionList, nearestIntersections, NearestIntersectionItemsNumber);
      // The own position moves far away first, so the search can only pass if it uses the centre
      // handed to it. That call takes the longitude first.
      ownLatitude = 10.0, ownLongitude = 10.0;
      updateDisplayNearestLists(c.lon, c.lat);
      check("plan intersections", c, range, intersectionList, nearestIntersections,
            NearestIntersectionItemsNumber);
    }
}

TEST_F(NearestTest, AirportCapStillStampsEveryRecord) {
  freeNavLists();
  std::string text;
  // Latitudes run from 47.0001 to 47.21, at most about 13 NM away, so all 2100 are in range and
  // only the cap can cut the count. Starting at i + 1 keeps the first airport off the own
  // position, where its distance would be 0.
  for (int i = 0; i < 2100; ++i)
    text += "A,X" + std::to_string(i) + ",N," + std::to_string(47 + (i + 1) * 1e-4) + ",8.0,0,0,1,5000\n";
  Write("Sim/Cartella/NavData/airports.txt", text);
  readAirports();
  ownLatitude = 47.0;
  ownLongitude = 8.0;
  airportMaximumDistance = 100;
  searchNearestAirports(nullptr);
  EXPECT_EQ(NearestAirportItemsNumber, 2000);
  // This includes the 100 airports that found no place in the array.
  for (const NavAirport& a : airportList) EXPECT_GT(a.distance, 0.0);
  for (int i = 1; i < 2000; ++i) EXPECT_LE(nearestAirports[i - 1].distance, nearestAirports[i].distance);
}

TEST_F(NearestTest, PropertyServiceConversions) {
  gauge::IPanelCCallback* panel = navPanelCallback();
  int32_t id = -1;
  EXPECT_TRUE(panel->ConvertStringToProperty("nearestvoritemsnumber", &id));
  EXPECT_EQ(id, 22);
  gauge::IAircraftCCallback* aircraft = panel->CreateAircraftCCallback(0);
  gauge::IGaugeCCallback* g = aircraft->CreateGaugeCCallback();
  setPropertyServiceDefaults();
  double v = -1;
  EXPECT_TRUE(g->GetPropertyValue(9, &v));
  EXPECT_EQ(v, 0.0);  // nothing selected yet
  EXPECT_TRUE(g->SetPropertyValue(14, 50 * 1852.0));
  EXPECT_EQ(vorMaximumDistance, 50);
  // Metres are divided by 1852 and cut down to whole NM: 92599 gives 49.9995, hence 49.
  EXPECT_TRUE(g->SetPropertyValue(14, 50 * 1852.0 - 1));
  EXPECT_EQ(vorMaximumDistance, 49);
  EXPECT_FALSE(g->SetPropertyValue(12, 3));  // read-only
  // The ranges go in before the position, because it is the change of position that starts the
  // search.
  for (int p : {3, 24, 33}) g->SetPropertyValue(p, 100 * 1852.0);
  g->SetPropertyValue(14, 100 * 1852.0);
  g->SetPropertyValue(5, 47.0 * kDegToRadFull);
  g->SetPropertyValue(4, 8.0 * kDegToRadFull);  // position changed: recomputed
  EXPECT_EQ(NearestAirportItemsNumber, 3);
  // The index is cut to a whole number, so 1.9 selects entry 1, XAAA, the second of the two
  // airports 6 NM away.
  EXPECT_TRUE(g->SetPropertyValue(6, 1.9));
  const char* text = nullptr;
  EXPECT_TRUE(g->GetPropertyValue(7, &text));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "XAAA");
  EXPECT_TRUE(g->GetPropertyValue(9, &v));
  EXPECT_NEAR(v, 6.0 * 1852, 20);
  g->SetPropertyValue(17, 5);  // beyond the three VORs: nothing selected
  EXPECT_TRUE(g->GetPropertyValue(18, &text));
  EXPECT_EQ(text, nullptr);
  // This text property answers with the word null, where the idents give a null pointer.
  EXPECT_TRUE(g->GetPropertyValue(37, &text));
  EXPECT_STREQ(text, "null");
  g->SetPropertyValue(6, 0);
  searchNearestAirports(nullptr);  // a search empties the selection
  EXPECT_TRUE(g->GetPropertyValue(7, &text));
  EXPECT_EQ(text, nullptr);
  g->Release();
  aircraft->Release();
}

}  // namespace
}  // namespace mapdeck
