#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "mapdeck/wxterrain/terrain_database.h"
#include "mapdeck/wxterrain/testing/fake_nd.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "tools/terrain_gen/terrain_relief.h"

namespace wxterrain {
namespace {

using testing::FakeNd;

// The relief database, written once per test run (sparse: a few hundred KB of real blocks).
const std::string& database() {
  static const std::string path = [] {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wxterrain_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string p = (dir / "VMDBTerrOnND.dat").string();
    std::string error;
    EXPECT_TRUE(terrain_gen::WriteDatabase(p, 49.3, 50.7, 7.3, 9.7, &error)) << error;
    return p;
  }();
  return path;
}

// D NM from the airport along the 250-degree track.
NdInputs alongTrack(double d, double altitudeFt) {
  NdInputs in;
  const double r = M_PI / 180;
  in.latitude = terrain_gen::kAirportLat + d * std::cos(250 * r) / 60;
  in.longitude = terrain_gen::kAirportLon + d * std::sin(250 * r) / (60 * std::cos(in.latitude * r));
  in.altitudeFt = altitudeFt, in.headingTrue = 250, in.groundSpeedKt = 300;
  in.displayMode = 3, in.rangeSelector = 2;  // ARC 40
  in.ndTerr = 1, in.terrainEnabled = true, in.terrBright = 20;
  return in;
}

void cycle(WxTerrainSystem& sys, FakeNd& nd, NdInputs in, int frames) {
  sys.setInputs(in);
  for (int f = 0; f < frames; ++f) {
    sys.setTerrainStateIfIdle();
    sys.processTerrOnND();
    nd.advance(40);
  }
}

TEST(TerrainReader, ProductVariantAndPath) {
  EXPECT_EQ(terrainProductVariant(99, "x"), 99);
  EXPECT_EQ(terrainProductVariant(0, "C:\\Sim\\Kestrane Orbelline Base\\mapdeck.dll"), 99);
  EXPECT_EQ(terrainProductVariant(0, "Kestrane Orbelline Base\\mapdeck.dll"), 0);  // at position 0
  EXPECT_EQ(terrainProductVariant(-1, "C:\\Kestrane Tessaro A320_A321 Base\\x"), 31);
  EXPECT_EQ(terrainDatabaseModulePath(31), "Kestrane\\Tessaro_Fallback\\TerrOnND\\VMDBTerrOnND.dat");
}

TEST(TerrainReader, WindowReadAndMissingFile) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  NdInputs in = alongTrack(0, 3000);
  in.displayMode = 1;
  sys.setInputs(in);
  sys.setTerrainPath("/nonexistent/VMDBTerrOnND.dat");
  sys.calcTerrainWindow(in.latitude, in.longitude);
  EXPECT_FALSE(sys.readTerrOnNDFromFile());
  EXPECT_FALSE(sys.readTerrOnNDFromFile());
  int reports = 0;
  for (const auto& l : nd.log) reports += l.find("Opening file failed!") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(sys.readComplete());

  sys.setTerrainPath(database());
  for (int i = 0; i < 100 && !sys.readComplete(); ++i) sys.readTerrOnNDFromFile();
  ASSERT_TRUE(sys.readComplete());
  // The airport plain lies near the centre: about 110 m.
  EXPECT_NEAR(sys.rawCell(241, 241), 110 / 0.3048, 200);
  // A window over the pole reads nothing: all water.
  NdInputs polar = in;
  polar.latitude = 89.99, polar.rangeSelector = 5;
  WxTerrainSystem polarSys(nd);
  polarSys.setInputs(polar);
  polarSys.setTerrainPath(database());
  EXPECT_LE(static_cast<int64_t>(polarSys.calcTerrainWindow(89.99, 0)), 0);
}

// Near and at the poles the window is the world's width and no wider, and each read step goes through a
// bounded number of cells (the budget is checked within a row), so every latitude draws in its time.
TEST(TerrainReader, BoundedWindowAndReadStepAtEveryLatitude) {
  FakeNd nd;
  nd.tickMs = 1;  // the 5 ms budget is five readings of the clock
  std::vector<double> lats = {-90, -89.999, -89.99, 89.99, 89.999, 90, std::nan("")};
  for (int l = -89; l <= 89; l += 2) lats.push_back(l);
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(database());
  for (int mode : {1, 3}) {
    for (double lat : lats) {
      NdInputs in = alongTrack(0, 3000);
      in.displayMode = mode, in.rangeSelector = 5, in.latitude = lat;
      sys.setInputs(in);
      sys.calcTerrainWindow(lat, in.longitude);
      EXPECT_GT(sys.windowWidth(), 0) << lat;
      EXPECT_LE(sys.windowWidth(), kDbColumns) << lat;
      for (int step = 0; step < 2; ++step) {
        sys.readTerrOnNDFromFile();
        EXPECT_LE(sys.lastReadCells(), 6 * 1024) << lat;
      }
    }
  }
  // At the pole the whole window is read, a piece at a time.
  WxTerrainSystem polar(nd);
  NdInputs in = alongTrack(0, 3000);
  in.displayMode = 1, in.rangeSelector = 0, in.latitude = 90;
  polar.setInputs(in);
  polar.setTerrainPath(database());
  polar.calcTerrainWindow(90, in.longitude);
  EXPECT_EQ(polar.windowWidth(), kDbColumns);
  int steps = 0;
  while (!polar.readComplete() && steps < 10000) polar.readTerrOnNDFromFile(), ++steps;
  EXPECT_TRUE(polar.readComplete());
  EXPECT_GT(steps, 20);
  EXPECT_FALSE(nd.logged("Exception"));
}

TEST(TerrainPicture, RidgeAheadWarnsAndStampsRed) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(database());
  // 21 NM out: the crest (4,921 ft) is 4 NM ahead; at 300 kt the look-ahead reaches 5 NM.
  cycle(sys, nd, alongTrack(21, 3000), 12);
  EXPECT_GT(sys.maxElevation(), 4500);
  EXPECT_TRUE(sys.terrWarning());
  EXPECT_EQ(nd.lvar("VMC_GPWS_TERRAINAHEADPULLUP"), 1.0);
  EXPECT_EQ(nd.lvar("TS_GPWS_MAIN_BUTTON_PULLUP_LIGHT"), 1.0);
  EXPECT_EQ(nd.lvar("TS_GPWS_MAIN_BUTTON_GPWS_LIGHT"), 1.0);
  EXPECT_EQ(nd.lvar("TS_MPL_ND_TERR"), 1.0);
  EXPECT_FALSE(sys.msgReduceRange());
  // The TERR AHEAD texts blink every 500 ms; the aural L:var is raised again every 10 blinks.
  nd.lvars.clear();
  int visible = 0;
  for (int f = 0; f < 150; ++f) {
    nd.texts.clear();
    sys.drawTerrainAhead();
    visible += nd.hasText("AHEAD");
    nd.advance(40);
  }
  EXPECT_GT(visible, 40);
  EXPECT_LT(visible, 120);
  EXPECT_EQ(nd.lvar("VMC_GPWS_TERRAINAHEADPULLUP"), 1.0);
}

TEST(TerrainPicture, HighAboveTheRidgeNoAlertRelativeDisplay) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(database());
  cycle(sys, nd, alongTrack(21, 12000), 12);
  EXPECT_FALSE(sys.terrWarning());
  EXPECT_FALSE(sys.terrCaution());
  EXPECT_EQ(nd.lvar("VMC_GPWS_TERRAINAHEADPULLUP"), 0.0);
  // Terrain entirely below: solid green or amber stipple at most, never red.
  for (int i = 0; i < kPicturePixels; ++i) EXPECT_NE(sys.terrainBitmap()[i], 0xBBFF0000u);
  nd.texts.clear();
  sys.drawTerrainAhead();
  EXPECT_TRUE(nd.hasText("TERR"));
  EXPECT_FALSE(nd.hasText("AHEAD"));
}

// Simulator values no int holds (altitude, radio height, heading, position) change nothing they cannot.
TEST(TerrainPicture, AbsurdSimulatorValuesKeepTheReference) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(database());
  NdInputs in = alongTrack(21, 12000);
  cycle(sys, nd, in, 12);
  const int reference = sys.referenceElevation();
  for (double bad : {1e300, -1e300, 3e9, -3e9, std::nan("")}) {
    in.altitudeFt = bad, in.radioHeightFt = -bad, in.headingTrue = bad;
    sys.setInputs(in);
    sys.classifyTerrain(in.altitudeFt, 0);
    EXPECT_EQ(sys.referenceElevation(), reference) << bad;
    sys.terrainAtDisplayPixel(100, 100);
    sys.calcTerrainWindow(bad, bad);
    EXPECT_LE(sys.windowWidth(), kDbColumns);
  }
}

TEST(TerrainPicture, OnGroundNoHitsAndPlanIsBlack) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(database());
  NdInputs in = alongTrack(21, 3000);
  in.onGround = true, in.gearDown = true;
  cycle(sys, nd, in, 12);
  EXPECT_FALSE(sys.terrWarning());
  EXPECT_TRUE(sys.nearAirport());
  in = alongTrack(21, 3000);
  in.displayMode = 4;
  in.modeChanged = true;
  cycle(sys, nd, in, 1);
  in.modeChanged = false;
  cycle(sys, nd, in, 100);
  EXPECT_TRUE(sys.msgChangeMode());
  for (int i = 0; i < kPicturePixels; i += 97) EXPECT_EQ(sys.terrainBitmap()[i], 0xFF000000u);
}

}  // namespace
}  // namespace wxterrain
