/*
 * Runs the gauge module against a simulated world and checks what reaches the own-aircraft state
 * and the traffic picture. Tests set variables on world_, advance time with Frames, and then read
 * global results such as trafficTargets and trafficTargetCount. The last test needs no module: it
 * sets the own position by hand and calls the traffic list functions directly.
 */
#include "mapdeck/nd/sim_client.h"

#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/traffic.h"
#include "nd_module.h"

namespace mapdeck {
namespace {

class NdSim : public testing::NdModule {
 protected:
  // The world is filled before Init and Install, so the first delivery already carries these
  // values. The four frames at the end are enough for it to arrive, and the tests rely on that
  // when they read the own-aircraft state straight away.
  void SetUp() override {
    NdModule::SetUp();
    world_.SetVariable("PLANE LATITUDE", 47.123456, "degrees");
    world_.SetVariable("PLANE LONGITUDE", 8.654321, "degrees");
    world_.SetVariable("PLANE ALTITUDE", 10000, "feet");
    world_.SetText("ATC ID", "D-ANDY");
    world_.SetText("NAV1 IDENT", "FFM");
    world_.SetVariable("GROUND VELOCITY", 250, "knots");
    world_.SetVariable("Velocity world X", 12.5, "meters per second");
    world_.SetLatLonAlt("NAV VOR LATLONALT:1", 50.05, 8.64, 120);
    Init();
    Install();
    store().SetLVar("DC_ESS_Avail", 1);
    // Traffic is requested only while this is on; the filter test switches it off to prove it.
    store().SetLVar("TS_MPL_ND_Power", 1);
    store().SetLVar("TS_PDS_Xponder_ABW_NOR_BLW", 0);
    Frames(4);
  }
  uint32_t AddTraffic(double lat, double lon, double alt, double rh, const char* atc) {
    const uint32_t id = world_.AddObject(sim::SimObjectType::Aircraft);
    world_.SetObjectVariable(id, "PLANE LATITUDE", lat, "degrees");
    world_.SetObjectVariable(id, "PLANE LONGITUDE", lon, "degrees");
    world_.SetObjectVariable(id, "PLANE ALTITUDE", alt, "feet");
    // Both altitudes get the same value, so the window limits in the tests hold for either one.
    world_.SetObjectVariable(id, "Indicated Altitude", alt, "feet");
    world_.SetObjectVariable(id, "RADIO HEIGHT", rh, "feet");
    world_.SetObjectText(id, "ATC ID", atc);
    return id;
  }
  // Two one-second cycles: the requests of the first, the replies sorted in the second.
  void TwoSeconds() { Frames(45); }
  // Only the first trafficTargetCount entries are valid, so the copy stops there and keeps the
  // array's order.
  std::vector<std::string> Targets() {
    std::vector<std::string> out;
    for (int i = 0; i < trafficTargetCount; ++i) out.push_back(trafficTargets[i].atcId);
    return out;
  }
};

// The values checked mix numbers, strings and a latitude/longitude/altitude group, so a member of
// the wrong size or place in the block would show up in those behind it.
TEST_F(NdSim, OwnAircraftArrivesThroughTheWholeBlock) {
  const OwnAircraftState& o = *getOwnAircraftState();
  EXPECT_EQ(o.ownDataArrived, 1);
  EXPECT_DOUBLE_EQ(o.latitude, 47.123456);
  EXPECT_DOUBLE_EQ(ownLongitude.load(), 8.654321);
  EXPECT_DOUBLE_EQ(o.groundSpeed, 250);
  EXPECT_DOUBLE_EQ(o.velocityWorldX, 12.5);
  EXPECT_STREQ(o.nav1Ident, "FFM");
  EXPECT_EQ(o.atcId, "D-ANDY");
  EXPECT_DOUBLE_EQ(o.vor1Position.longitude, 8.64);
  EXPECT_DOUBLE_EQ(o.vor1Position.altitude, 120);
  EXPECT_EQ(ndInputs().ownAtcId, "D-ANDY");
  EXPECT_EQ(ndInputs().nav1Ident, "FFM");
  // The life bit is answered on the next delivery.
  store().SetLVar("MCDU_LifeBit", 1);
  world_.SetVariable("GROUND VELOCITY", 251, "knots");
  Frames(3);
  EXPECT_EQ(store().GetLVar("MCDU_LifeBitAck"), 1.0);
}

// While replies are cut short, the last good position must stay and no target may appear. Lifting
// the limit must let the waiting latitude of 48.5 through.
TEST_F(NdSim, ShortRepliesAreDroppedWithOneWarning) {
  world_.SetReplyLimit(800);
  world_.SetVariable("PLANE LATITUDE", 48.5, "degrees");
  AddTraffic(47.2, 8.7, 10500, 5000, "T1");
  Frames(30);
  // A second change during the limit gives the warning a chance to repeat; the log must still hold
  // each one once.
  world_.SetVariable("GROUND VELOCITY", 260, "knots");
  Frames(30);
  EXPECT_DOUBLE_EQ(getOwnAircraftState()->latitude, 47.123456);
  EXPECT_EQ(trafficTargetCount, 0);
  const std::string log = Read("Documents/Kestrane/KestraneOrbelline/mapdeck.log");
  for (const std::string line : {"own-aircraft reply of ", "traffic reply of "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find(line), log.rfind(line)) << line;
  }
  world_.SetReplyLimit(0);
  Frames(3);
  EXPECT_DOUBLE_EQ(getOwnAircraftState()->latitude, 48.5);
}

// With the own aircraft at 10000 ft, traffic passes if it is less than 2800 ft above or below:
// 12799 and 7201 stay, 12800 and 7200 go. Radio height must exceed 20 ft, and a target with the
// own ATC id is left out even when its altitude fits.
TEST_F(NdSim, TrafficFiltersAndSortNearestFirst) {
  // Round latitudes on purpose: 47.0 has a zero low word, which must not make a reply count as empty.
  AddTraffic(47.0, 8.654321, 11000, 5000, "ROUND");
  AddTraffic(47.3, 8.654321, 10500, 5000, "FAR");
  AddTraffic(47.2, 8.654321, 12799, 5000, "EDGE");
  AddTraffic(47.15, 8.654321, 12800, 5000, "HIGH");  // out of the normal window
  AddTraffic(47.16, 8.654321, 7201, 5000, "LOWEDGE");
  AddTraffic(47.17, 8.654321, 7200, 5000, "LOW");    // out
  AddTraffic(47.18, 8.654321, 10000, 20.0, "RH20");  // dropped
  AddTraffic(47.19, 8.654321, 10000, 20.5, "RH20.5");
  AddTraffic(47.11, 8.654321, 10000, 3000, "D-ANDY");  // the own ATC id
  TwoSeconds();
  // This list states membership only, which is why both sides are sorted by name before comparing.
  // The order by distance is checked pair by pair in the loop below.
  const std::vector<std::string> expected = {"LOWEDGE", "RH20.5", "EDGE", "FAR", "ROUND"};
  auto t = Targets();
  // ROUND is 7.4 NM south, FAR 10.6 NM north: sort by distance.
  std::sort(t.begin(), t.end());
  auto e = expected;
  std::sort(e.begin(), e.end());
  EXPECT_EQ(t, e);
  for (int i = 1; i < trafficTargetCount; ++i)
    EXPECT_LE(trafficTargets[i - 1].distance, trafficTargets[i].distance);
  // Unpowered: no more requests, the array stays.
  store().SetLVar("TS_MPL_ND_Power", 0);
  // With the world empty, a request that still went out would bring back no traffic and clear the
  // array, so a count of 5 shows that none was made.
  world_.ClearObjects();
  TwoSeconds();
  EXPECT_EQ(trafficTargetCount, 5);
}

// The counterpart to the unpowered case: with power on, an answer without traffic must remove the
// old targets. The count of 1 first makes sure there was something to remove.
TEST_F(NdSim, NoTrafficEmptiesThePicture) {
  AddTraffic(47.2, 8.7, 10500, 5000, "T1");
  TwoSeconds();
  EXPECT_EQ(trafficTargetCount, 1);
  world_.ClearObjects();
  TwoSeconds();
  EXPECT_EQ(trafficTargetCount, 0);
}

TEST(TrafficList, WindowTableCapAndStableOrder) {
  // Without a panel the selector reads 0 (normal window).
  ownAltitude = 10000;
  const struct {
    double altitude;
    bool accepted;
  } window[] = {{12799, true}, {12800, false}, {7201, true}, {7200, false}, {10000, true}};
  for (const auto& c : window) EXPECT_EQ(trafficAltitudeWindow(c.altitude), c.accepted) << c.altitude;

  // Distances are measured from this position, so it is set before nodes are added and sorted.
  // NEAR lies about 1.4 NM south, the other two about 4.6 NM north.
  ownLatitude = 47.123456;
  ownLongitude = 8.654321;
  // The list is global, so nodes left by an earlier test are dropped first.
  freeTrafficList();
  addTrafficNode(47.2, 8.654321, 100, 0, 0, "OLD");
  addTrafficNode(47.2, 8.654321, 100, 0, 0, "NEW");
  addTrafficNode(47.1, 8.654321, 100, 0, 0, "NEAR");
  sortTrafficByDistance();
  ASSERT_EQ(trafficTargetCount, 3);
  EXPECT_EQ(trafficTargets[0].atcId, "NEAR");
  EXPECT_EQ(trafficTargets[1].atcId, "NEW");  // equal distances: newest first
  EXPECT_EQ(trafficTargets[2].atcId, "OLD");
  freeTrafficList();
  // 1600 nodes exceed the 1500 places by 100, so ids 0 to 99, the oldest, must be the ones
  // missing.
  for (int i = 0; i < 1600; ++i) addTrafficNode(47 + i * 1e-4, 8.6, 100, 0, 0, std::to_string(i));
  sortTrafficByDistance();
  EXPECT_EQ(trafficTargetCount, 1500);
  for (int i = 0; i < trafficTargetCount; ++i)
    EXPECT_GE(std::stoi(trafficTargets[i].atcId), 100);  // newest 1500
  freeTrafficList();
  EXPECT_EQ(trafficNodeCount, 0);
}

}  // namespace
}  // namespace mapdeck
