/*
 * Runs the module through the host's callbacks and checks its variable registration, its first
 * picture, a refused simulator connection and the life of the gauge object. The object's address
 * travels in the header's user_data from connect to disconnect.
 */
#include "mapdeck/nd/module_frame.h"

#include <set>

#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/sim_client.h"
#include "nd_module.h"

namespace mapdeck {
namespace {

using testing::NdModule;

TEST_F(NdModule, RegistersExactlyTheCatalogue) {
  Init();
  Install();
  const auto all = store().AllLVars();
  EXPECT_EQ(all.size(), 180u);
  std::set<std::string> names;
  for (const auto& [name, value] : all) names.insert(name);
  // The set drops repeated names, so 180 here as well as in the list means that no name is
  // registered twice.
  EXPECT_EQ(names.size(), 180u);
  EXPECT_TRUE(names.count("XMLTCASVertSpeedFPM10"));
  EXPECT_TRUE(names.count("TS_WX_Pirro_Right"));
  for (int i = 0; i < kNdLVarCount; ++i)
    EXPECT_GT(lvarId(static_cast<NdLVar>(i)), 0) << lvarName(static_cast<NdLVar>(i));
}

TEST_F(NdModule, NothingIsDrawnBeforeOwnDataAndBlackWhenUnpowered) {
  Init();
  Install();
  // No flight started: no own-aircraft request, no picture.
  Frame();
  EXPECT_EQ(getOwnAircraftState()->ownDataArrived, 0);
  // Install fills the surface with 0x55 bytes; finding them intact proves that nothing has been
  // drawn.
  EXPECT_EQ(Pixel(170, 170), 0x55555555u);
  world_.SetVariable("PLANE LATITUDE", 50.0333, "degrees");
  world_.SetVariable("PLANE LONGITUDE", 8.5706, "degrees");
  // SimStart goes out with the next step; own data follows on the frame after.
  Frames(4);
  EXPECT_EQ(getOwnAircraftState()->ownDataArrived, 1);
  EXPECT_EQ(Pixel(170, 170), 0xFF000000u);
  EXPECT_EQ(Pixel(0, 339), 0xFF000000u);
  EXPECT_EQ(element_.image_flags & gauge::IMAGE_ON_SCREEN, gauge::IMAGE_ON_SCREEN);
}

TEST_F(NdModule, RefusedConnectionIsLoggedAndTheModuleRunsOn) {
  // Set before Init so that the refusal is in place before the module can try to open the
  // connection.
  world_.SetRefuseOpen(true);
  Init();
  Install();
  Frames(3);
  EXPECT_EQ(simConnectHandle, nullptr);
  EXPECT_EQ(getOwnAircraftState()->ownDataArrived, 0);
  const std::string log = Read("Documents/Kestrane/KestraneOrbelline/mapdeck.log");
  EXPECT_NE(log.find("Opening SimConnect..."), std::string::npos);
  EXPECT_NE(log.find(" : ERROR :SimConnect could not be opened"), std::string::npos);
  EXPECT_EQ(log.find("SimConnect opened successfull..."), std::string::npos);
}

TEST_F(NdModule, ReconnectBuildsANewObjectAndDisconnectWithoutObjectIsHarmless) {
  Init();
  Install();
  auto* first = reinterpret_cast<mapdeck_Gauge*>(header_.user_data);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->drawWidth, 340);
  Disconnect();
  EXPECT_EQ(header_.user_data, 0u);
  // A second disconnect, now with user_data at 0, must do nothing. The following 14 connects again
  // and creates a new object.
  header_.gauge_callback(&header_, 15, 0);
  header_.gauge_callback(&header_, 14, 0);
  auto* second = reinterpret_cast<mapdeck_Gauge*>(header_.user_data);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->drawWidth, 0);  // its own post-install has not come yet
  header_.gauge_callback(&header_, 3, 0);
  EXPECT_EQ(second->drawWidth, 340);
  // Disconnect cleared this flag and the reconnect was sent by hand. Without setting it again,
  // TearDown would not disconnect the second object.
  installed_ = true;
}

}  // namespace
}  // namespace mapdeck
