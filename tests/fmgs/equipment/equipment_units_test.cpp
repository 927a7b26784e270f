#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "equipment_fixture.h"
#include "fmgs/equipment/gps_receiver.h"
#include "platform/os/runtime.h"

namespace {

using equipment_test::EquipmentFixture;

class UnitTest : public EquipmentFixture {};

TEST_F(UnitTest, GpsReachesNavigationWithTheSeededRand) {
  os::CrtSrand(7);
  cGPSReceiv gps(&root_);
  store().SetAircraftVar(48, 0, 50.1, "degrees");
  store().SetAircraftVar(583, 0, 1200, "feet");
  gps.Advance(0.05, false);
  EXPECT_EQ(gps.state, cGPSReceiv::kOff);
  double t = 0, acquiring = -1, navigating = -1;
  while (t < 120 && navigating < 0) {
    gps.Advance(0.05, true);
    t += 0.05;
    if (gps.state == cGPSReceiv::kAcquiring && acquiring < 0) acquiring = t;
    if (gps.state == cGPSReceiv::kNavigating) navigating = t;
    ASSERT_GE(gps.satellites, 0);
    ASSERT_LE(gps.satellites, 8);
  }
  EXPECT_NEAR(acquiring, 10.05, 0.11);  // initialising for 10 s after power-up
  ASSERT_GT(navigating, acquiring);
  EXPECT_LE(navigating - acquiring, 31.0);  // a satellite at least every 10 s, the fourth navigates
  EXPECT_EQ(gps.merit, 300 / (gps.satellites * gps.satellites));
  gps.Advance(0.05, true);
  if (gps.state == cGPSReceiv::kNavigating) {
    EXPECT_DOUBLE_EQ(gps.latitude, 50.1);
    EXPECT_DOUBLE_EQ(gps.altitude, 1200);
  }
  // Exactly three satellites: navigation without altitude; losing power starts over.
  gps.state = cGPSReceiv::kNavigating;
  gps.satellites = 3;
  gps.satelliteTimer = 0;
  os::CrtSrand(1);  // 41, 18467, 6334: past the 41, neither a gain nor a loss on this pass
  os::CrtRand();
  gps.Advance(0.05, true);
  EXPECT_EQ(gps.state, cGPSReceiv::kNavigatingReduced);
  EXPECT_DOUBLE_EQ(gps.merit, 33.0);
  gps.Advance(0.05, false);
  EXPECT_EQ(gps.state, cGPSReceiv::kOff);
  EXPECT_EQ(gps.altitude, 0.0);
}

TEST_F(UnitTest, InertialPositionAndAirDataFromTheSimulatorAndTheRecord) {
  equipment_test::PlaceAircraft(store(), 50.0333, -8.5, 11000);
  // The simulator's heading, not the heading-source L:var that the settings default to.
  std::ofstream(folders_.tessaro() / "FMGS.ini") << "[Common]\nAlternateHeading=false\n";
  store().SetToken(86, 271.5);
  store().SetLVar("WindDriftVal", 3.5);
  cADIRU_Device& unit = *root_.adiru;
  unit.Update();
  EXPECT_NEAR(unit.lat, 50.0333, 1e-9);
  EXPECT_NEAR(unit.lon, -8.5, 1e-9);
  EXPECT_NEAR(unit.pressureAltitude, 11000, 1e-6);
  EXPECT_EQ(unit.heading, 271.5);
  EXPECT_EQ(unit.windDrift, 3.5);
  EXPECT_EQ(unit.cas, 0.0);

  cFbwRecord record;
  auto put = [&](int offset, double v) { std::memcpy(record.bytes + offset, &v, 8); };
  put(64, 250);    // CAS
  put(80, 11000);  // altitude
  put(88, 25);     // vertical speed
  put(168, 300);   // TAS
  put(152, 270);
  unit.AttachFbwRecord();
  unit.TakeFbwRecord(record);
  unit.Update();
  EXPECT_EQ(unit.cas, 250);
  EXPECT_EQ(unit.fbwAltitude, 11000);
  EXPECT_EQ(unit.fbwAirData, 1);
  EXPECT_NEAR(unit.flightPathAngle, std::asin(25 * 0.592483801 / 300) * 180 / kPi, 1e-9);
  EXPECT_EQ(unit.fbwHeading, 270);
  // Ground speed: the true airspeed on the heading with the simulator's wind (token 344 from, 343 kt).
  EXPECT_NEAR(unit.GroundSpeed(), 300, 1e-9);
  const struct {
    double from, kt, gs;
  } winds[] = {{271.5, 40, 260}, {91.5, 40, 340}, {1.5, 40, 302.655}};
  for (const auto& w : winds) {
    store().SetToken(344, w.from);
    store().SetToken(343, w.kt);
    unit.Update();
    EXPECT_NEAR(unit.GroundSpeed(), w.gs, 1e-3) << w.from;
  }
  // Altitude 0: the record is left alone.
  put(80, 0);
  put(64, 180);
  unit.TakeFbwRecord(record);
  unit.Update();
  EXPECT_EQ(unit.cas, 250);
  // A non-finite field, or one beyond what the aircraft can have, marks the record for refusal.
  EXPECT_EQ(record.FirstRefused(), -1);
  put(80, 1e300);
  EXPECT_EQ(record.FirstRefused(), 80);
  put(80, 11000);
  put(72, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(record.FirstRefused(), 72);
  unit.DetachFbwRecord();
  EXPECT_FALSE(unit.FbwRecordAttached());
}

TEST_F(UnitTest, AlternateHeadingFromTheSettingsWhilePlanInUse) {
  store().SetToken(86, 100);
  store().SetLVar("TS_FMGS_HDGSRC", 123);
  store().SetLVar("WindDriftVal", 2);
  const struct {
    const char* value;
    double heading, drift;
  } cases[] = {{"Tru", 123, 0}, {"true", 123, 0}, {"yes", 100, 2}, {"", 100, 2}, {nullptr, 123, 0}};
  for (const auto& c : cases) {
    // No key at all: the settings' own default, true.
    std::ofstream(folders_.tessaro() / "FMGS.ini")
        << "[Common]\n" << (c.value ? "AlternateHeading=" : "Logging=1") << (c.value ? c.value : "") << "\n";
    // Each value changes the file's size: the unit reads it again.
    root_.adiru->Update();
    EXPECT_EQ(root_.adiru->heading, c.heading) << (c.value ? c.value : "(no key)");
    EXPECT_EQ(root_.adiru->windDrift, c.drift) << (c.value ? c.value : "(no key)");
  }
}

}  // namespace
