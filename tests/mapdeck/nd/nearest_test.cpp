#include "mapdeck/nd/nearest.h"

#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/nav_lists.h"
#include "mapdeck/nd/property_service.h"
#include "mapdeck/nd/settings.h"
#include "nd_fixture.h"

namespace mapdeck {
namespace {

class NearestTest : public testing::NdFolders {
 protected:
  void SetUp() override {
    NdFolders::SetUp();
    buildDocumentPaths(31);
    readNavDataIni();  // defaults: Sim/Cartella/NavData/
    NearestAirportMinRunwayLengthRequired = 4200;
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
    Write("Sim/Cartella/NavData/navaids.txt",
          "VOA,VOR ONLY,110.5,1,0,100,47.2,8.0,0,ED,0\r\n"
          "VDA,VOR DME,111.0,1,1,100,46.8,8.0,0,ED,0\r\n"
          "DMA,DME ONLY,112.0,0,1,100,47.3,8.0,0,ED,0\r\n"
          "IDME,ILS DME,110.1,0,1,100,47.3,8.0,0,ED,0\r\n"
          "NDA,NDB,190,0,0,50,47.4,8.0,0,ED,0\r\n"
          "NDX,NDB HIGH,1750.5,0,0,50,47.4,8.0,0,ED,0\r\n"
          "NDY,NDB HILL,300,0,0,50,47.4,8.0,1480,ED,0\r\n"
          "NDZ,NDB TEXT,abc,0,0,50,47.4,8.0,0,ED,0\r\n");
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
  ASSERT_EQ(NearestAirportItemsNumber, 3);
  // XAAA and XBBB are 6 NM north and south: equal distances keep the list order (the reverse of the file).
  EXPECT_EQ(nearestAirports[0].record->ident, L"XBBB");
  EXPECT_EQ(nearestAirports[1].record->ident, L"XAAA");
  EXPECT_NEAR(nearestAirports[0].record->bearing, 180, 1e-6);
  EXPECT_EQ(NearestVORItemsNumber, 3);
  EXPECT_EQ(nearestVorDmes[0].record->ident, L"VDA");  // 12 NM south, before VOA 12 NM north (reverse order)
  NdFplWaypoint records[2];
  records[0].ident = L"XAAA";
  records[0].label = L"XAAA25L";
  readRunwayInfo(records, 0);
  EXPECT_TRUE(records[0].runwayValid);
  EXPECT_EQ(records[0].runwayCourse, 250);
  EXPECT_DOUBLE_EQ(records[0].runwayLongitude, 8.01);
  records[1].ident = L"XAAA";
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
  const LonLat centre{179.9, 10.0};
  searchNearestIntersections(&centre);
  ASSERT_EQ(NearestIntersectionItemsNumber, 2);
  EXPECT_EQ(std::wstring(nearestIntersections[0].record->ident), L"EASTA");
  EXPECT_EQ(std::wstring(nearestIntersections[1].record->ident), L"WESTA");
}

TEST_F(NearestTest, AirportCapStillStampsEveryRecord) {
  freeNavLists();
  std::string text;
  for (int i = 0; i < 2100; ++i)
    text += "A,X" + std::to_string(i) + ",N," + std::to_string(47 + (i + 1) * 1e-4) + ",8.0,0,0,1,5000\n";
  Write("Sim/Cartella/NavData/airports.txt", text);
  readAirports();
  ownLatitude = 47.0;
  ownLongitude = 8.0;
  airportMaximumDistance = 100;
  searchNearestAirports(nullptr);
  EXPECT_EQ(NearestAirportItemsNumber, 2000);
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
  EXPECT_TRUE(g->SetPropertyValue(14, 50 * 1852.0 - 1));
  EXPECT_EQ(vorMaximumDistance, 49);
  EXPECT_FALSE(g->SetPropertyValue(12, 3));  // read-only
  for (int p : {3, 24, 33}) g->SetPropertyValue(p, 100 * 1852.0);
  g->SetPropertyValue(14, 100 * 1852.0);
  g->SetPropertyValue(5, 47.0 * kDegToRadFull);
  g->SetPropertyValue(4, 8.0 * kDegToRadFull);  // position changed: recomputed
  EXPECT_EQ(NearestAirportItemsNumber, 3);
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
