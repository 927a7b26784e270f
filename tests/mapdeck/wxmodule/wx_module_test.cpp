// The weather radar, the terrain display and the discharge effect through the running module: the
// world's storm cells answer the radar's requests, and the pictures are read off the gauge's surface.
#include <gtest/gtest.h>

#include <string>

#include "mapdeck/nd/wx_terrain.h"
#include "../nd/nd_module.h"
#include "platform/os/runtime.h"
#include "platform/sim/weather.h"

namespace mapdeck {
namespace {

class WxModule : public testing::NdModule {
 protected:
  void SetUp() override {
    NdModule::SetUp();
    sim::WorldWeather().Clear();
    world_.SetVariable("PLANE LATITUDE", 50.0333, "degrees");
    world_.SetVariable("PLANE LONGITUDE", 8.5706, "degrees");
    world_.SetVariable("PLANE ALTITUDE", 12000, "feet");
    world_.SetVariable("PLANE HEADING DEGREES TRUE", 0, "degrees");
    world_.SetVariable("AIRSPEED TRUE", 400, "knots");
    world_.SetVariable("RADIO HEIGHT", 11000, "feet");
  }
  void TearDown() override {
    NdModule::TearDown();
    sim::WorldWeather().Clear();
  }
  void Start() {
    Init();
    Install();
    for (const char* on : {"DC_ESS_Avail", "TS_MPL_ND_Power"}) store().SetLVar(on, 1);
    store().SetLVar("TS_MPL_ND_Bright", 20);
    store().SetLVar("TS_MPL_NDTERR_Bright", 20);
    store().SetLVar("TS_MPL_ND_Mode", 3);
    store().SetLVar("TS_MPL_ND_Range", 2);
    store().SetLVar("TS_WX_GAIN", 25);
    store().SetLVar("TS_WX_TILT", 61);
    store().SetLVar("TS_WX_SYS", 0);
  }
  // Radar red in the rectangle of the surface.
  int Red(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const uint32_t p = Pixel(x, y);
        n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
      }
    return n;
  }
  // Frames of 40 ms (each draws) until the predicate holds; false after the limit.
  template <typename F>
  bool DrawUntil(F&& holds, int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame(0.04);
      if (holds()) return true;
    }
    return false;
  }
  std::string Log() { return Read("Documents/Kestrane/KestraneOrbelline/mapdeck.log"); }
};

// A storm 25 NM ahead in ARC 40: rows 270 - 25 x 5.275 = 138 +- 53. Each change is made in a pass that
// does not draw (10 ms after a draw); the next pictures hold none of the old one.
TEST_F(WxModule, RangeAndModeChangesClearTheOldRadarPicture) {
  sim::WorldWeather().SetCell({"CB1", 50.45, 8.5706, 10, 2000, 38000, 3});
  Start();
  ASSERT_TRUE(DrawUntil([&] { return Red(150, 110, 190, 160) > 200; }, 1500));
  // 40 -> 80 NM: the cell now lies at rows 178..230; nothing of it may stand at its 40 NM place.
  store().SetLVar("TS_MPL_ND_Range", 3);
  Frame(0.01);
  for (int i = 0; i < 100; ++i) {
    Frame(0.04);
    ASSERT_EQ(Red(150, 90, 190, 160), 0) << "frame " << i;
  }
  // ARC -> ROSE: the radar paints ahead of the aircraft only; the ARC picture below it must go.
  ASSERT_TRUE(DrawUntil([&] { return Red(150, 185, 190, 225) > 100; }, 600));
  store().SetLVar("TS_MPL_ND_Mode", 2);
  Frame(0.01);
  for (int i = 0; i < 100; ++i) {
    Frame(0.04);
    ASSERT_EQ(Red(40, 180, 300, 330), 0) << "frame " << i;
  }
}

// Night, a cumulonimbus 3 NM away at 400 kt: a pattern shows on a pane, and goes off again after 50 ms.
TEST_F(WxModule, DischargePatternAppearsAndEnds) {
  sim::WorldWeather().SetCell({"CB1", 50.0833, 8.5706, 10, 2000, 38000, 3});
  world_.SetVariable("TIME OF DAY", 3, "Enum");
  world_.SetVariable("LOCAL MONTH OF YEAR", 7, "Number");
  Start();
  os::CrtSrand(17);  // the first episode near the storm has patterns (a draw of 3 against 15 in 100)
  auto pattern = [&] { return store().GetLVar("TS_WX_Pirro_Left") + store().GetLVar("TS_WX_Pirro_Right"); };
  bool shown = false, ended = false;
  for (int i = 0; i < 3000 && !ended; ++i) {
    Frame(0.1);
    if (!shown) {
      shown = pattern() != 0;
    } else {
      ended = pattern() == 0;
    }
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ended);
  EXPECT_NEAR(wxShared().drawCycleFrameMs.load(), 100.0, 1.0);
}

// "TS_TypeIdent" 99, read after module start, selects the variant's own terrain database.
TEST_F(WxModule, VariantTerrainFolderIsRead) {
  Write("Sim/Kestrane/Orbelline/TerrOnND/VMDBTerrOnND.dat", std::string(4096, '\0'));
  Start();
  store().SetLVar("TS_TypeIdent", 99);
  store().SetLVar("TS_OVH_GPWS_TERR", 1);
  store().SetLVar("TS_MPL_ND_TERR", 1);
  Frames(40, 0.04);
  const std::string log = Log();
  EXPECT_NE(log.find("File read successfully! Filename: '"), std::string::npos) << log;
  EXPECT_NE(log.find("Orbelline/TerrOnND/VMDBTerrOnND.dat"), std::string::npos) << log;
}

}  // namespace
}  // namespace mapdeck
