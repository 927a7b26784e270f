#include "host/kinematic_aircraft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "host/scenario.h"
#include "platform/os/clock.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(KinematicAircraft, StraightFlightCoversTheGroundSpeedAlongTheTrack) {
  // 250 kt calibrated at 0 ft is 250 kt true; a 50-kt wind from the north (a headwind on 360) leaves 200 kt
  // over the ground, and a wind from 270 on heading 360 gives a right drift of atan(50/250).
  const struct {
    double heading, wind_from, wind_kt, gs, track;
  } cases[] = {{0, 0, 0, 250, 0}, {0, 0, 50, 200, 0}, {90, 90, 50, 200, 90}, {0, 270, 50, 254.95, 11.31}};
  for (const auto& c : cases) {
    host::KinematicAircraft a;
    a.SetSpeed(250);
    a.SetWind(c.wind_from, c.wind_kt);
    a.SetGroundElevation(-1000);  // airborne at sea level
    a.Place(0.0, 0.0, 0.0, c.heading);
    for (int i = 0; i < 3600; ++i) a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 0.0);
    EXPECT_NEAR(a.state().ground_speed, c.gs, 0.05) << c.heading << " " << c.wind_from;
    EXPECT_NEAR(a.state().track, c.track, 0.01);
    EXPECT_NEAR(host::DistanceNm(0, 0, a.state().lat, a.state().lon), c.gs, 0.1);
    EXPECT_NEAR(host::BearingTo(0, 0, a.state().lat, a.state().lon), c.track, 0.05);
  }
}

TEST(KinematicAircraft, TurnsAtTheCoordinatedRateOfItsBank) {
  // A 25-degree bank at 275 kt true (250 kt calibrated at 5000 ft) turns at g tan(25) / V = 1.85 degrees per
  // second; a positive bank is a left turn. The bank comes at up to 5 degrees per second and stops at the
  // fixture's limit.
  host::KinematicAircraft a;
  a.SetSpeed(250);
  a.Place(50.0, 8.0, 5000.0, 90.0);
  EXPECT_NEAR(a.state().tas, 275.0, 1e-9);
  a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 25.0);
  EXPECT_NEAR(a.state().bank, 5.0, 1e-9);
  for (int i = 0; i < 400; ++i) a.Step(0.05, host::KinematicAircraft::RollInput::BankTarget, 25.0);
  EXPECT_NEAR(a.state().bank, 25.0, 1e-3);
  const double before = a.state().heading;
  a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 25.0);
  const double rate = before - a.state().heading;
  EXPECT_NEAR(rate, 9.80665 * std::tan(25 * kPi / 180) / (275 * 1852.0 / 3600) * 180 / kPi, 1e-3);
  for (int i = 0; i < 400; ++i) a.Step(0.05, host::KinematicAircraft::RollInput::BankTarget, -90.0);
  EXPECT_NEAR(a.state().bank, -30.0, 1e-3);
  // A roll command rolls the other way at its value in degrees per second; non-finite input is no input.
  const double bank = a.state().bank;
  a.Step(1.0, host::KinematicAircraft::RollInput::RollRate, -4.0);
  EXPECT_NEAR(a.state().bank, bank + 4.0, 1e-9);
  a.Step(1.0, host::KinematicAircraft::RollInput::RollRate, NAN);
  EXPECT_NEAR(a.state().bank, bank + 4.0, 1e-9);
  // The fly-by-wire's roll command stops at the same limit as the flight director's bank (it went to 33).
  for (double command : {20.0, -20.0}) {
    for (int i = 0; i < 100; ++i) a.Step(0.05, host::KinematicAircraft::RollInput::RollRate, command);
    EXPECT_NEAR(std::fabs(a.state().bank), 30.0, 1e-9) << command;
  }
}

TEST(KinematicAircraft, ClimbsAndDescendsToItsTargetAndStopsAtTheGround) {
  host::KinematicAircraft a;
  a.SetSpeed(200);
  a.SetGroundElevation(300);
  a.Place(50.0, 8.0, 1000.0, 0.0);
  a.SetRate(1200, true, 1500);
  for (int i = 0; i < 20; ++i) a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 0.0);
  EXPECT_NEAR(a.state().altitude, 1400, 1e-9);
  EXPECT_NEAR(a.state().vertical_speed, 1200, 1e-6);
  for (int i = 0; i < 20; ++i) a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 0.0);
  EXPECT_NEAR(a.state().altitude, 1500, 1e-9);
  EXPECT_NEAR(a.state().vertical_speed, 0, 1e-9);
  a.SetRate(-3000, false, 0);
  for (int i = 0; i < 60; ++i) a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 10.0);
  EXPECT_TRUE(a.on_ground());
  EXPECT_DOUBLE_EQ(a.state().altitude, 300);
  EXPECT_NEAR(a.state().bank, 0.0, 1e-9);  // wings level on the ground
}

TEST(KinematicAircraft, OnTheGroundItRollsWhereItPointsWhateverTheWind) {
  // At rest with 25 kt of wind it stays where it is; rolling at 20 kt it goes along its heading.
  host::KinematicAircraft a;
  a.SetGroundElevation(364);
  a.SetWind(270, 25);
  a.Place(50.03, 8.57, 364, 70);
  for (int i = 0; i < 600; ++i) a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 0.0);
  EXPECT_DOUBLE_EQ(a.state().lat, 50.03);
  EXPECT_DOUBLE_EQ(a.state().lon, 8.57);
  EXPECT_DOUBLE_EQ(a.state().ground_speed, 0.0);
  a.SetSpeed(20);
  for (int i = 0; i < 180; ++i) a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 0.0);
  // The roll is the set speed over the ground; the air moves past it less fast, with 25 kt from behind.
  EXPECT_NEAR(a.state().ground_speed, 20, 1e-9);
  EXPECT_NEAR(a.state().tas, std::hypot(20 * std::sin(70 * kPi / 180) - 25, 20 * std::cos(70 * kPi / 180)), 1e-9);
  EXPECT_NEAR(a.state().track, 70, 1e-9);
  EXPECT_NEAR(host::BearingTo(50.03, 8.57, a.state().lat, a.state().lon), 70, 0.01);
  // Once airborne the wind carries it again.
  a.SetRate(1000, false, 0);
  a.Step(1.0, host::KinematicAircraft::RollInput::BankTarget, 0.0);
  EXPECT_GT(std::fabs(a.state().track - 70), 1.0);
}

TEST(IlsBeams, LocalizerAndGlideSlopeAroundTheSampleRunway) {
  const std::string path = ::testing::TempDir() + "/airports_ils.txt";
  {
    std::ofstream out(path);
    out << "A,EDDF,FRANKFURT MAIN,50.033333,8.570556,364,5000,2,13123\r\n"
           "R,25C,249,13123,148,1,111.35,249,50.045064,8.586984,362,3.0,0,0,0\r\n"
           "L,111.35,IFC,249\r\n"
           "R,18,180,13123,148,0,0.00,0,50.034550,8.525950,354,0.0,0,0,0\r\n"
           "R,BAD,x,y\n";
  }
  host::IlsBeams beams;
  std::string error;
  ASSERT_TRUE(beams.Load(path, &error)) << error;
  ASSERT_EQ(beams.runways().size(), 1u);  // no ILS on 18; the short line is skipped
  const host::IlsRunway* r = beams.Find(111.35);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(beams.Find(110.35), nullptr);
  EXPECT_EQ(beams.Find("EDDF", "25C"), r);

  // 8 NM out on the extended centreline at the 3-degree path's height: centred on both beams.
  double lat, lon;
  host::MovePoint(r->threshold_lat, r->threshold_lon, 249 + 180, 8.0, &lat, &lon);
  const double on_path = 362 + std::tan(3 * kPi / 180) * (8.0 * 6076.12 + 1000);
  host::IlsSignal s = host::IlsBeams::Signal(*r, lat, lon, on_path);
  EXPECT_TRUE(s.in_range);
  EXPECT_TRUE(s.gs_valid);
  EXPECT_NEAR(s.cdi, 0.0, 0.05);
  EXPECT_NEAR(s.gsi, 0.0, 0.05);
  // 300 ft low: the needle shows "fly up" (positive). Left of the inbound course (south of a westbound
  // course): positive, with full scale at 2.5 degrees.
  EXPECT_GT(host::IlsBeams::Signal(*r, lat, lon, on_path - 300).gsi, 10.0);
  double left_lat, left_lon;
  host::MovePoint(lat, lon, 249 - 90, 0.2, &left_lat, &left_lon);
  s = host::IlsBeams::Signal(*r, left_lat, left_lon, on_path);
  EXPECT_GT(s.cdi, 20.0);
  EXPECT_LT(s.cdi, 127.0);
  host::MovePoint(lat, lon, 249 + 90, 3.0, &left_lat, &left_lon);
  EXPECT_DOUBLE_EQ(host::IlsBeams::Signal(*r, left_lat, left_lon, on_path).cdi, -127.0);
  // Behind the localizer or 30 NM out: no signal.
  host::MovePoint(r->threshold_lat, r->threshold_lon, 249, 6.0, &lat, &lon);
  EXPECT_FALSE(host::IlsBeams::Signal(*r, lat, lon, 3000).in_range);
  host::MovePoint(r->threshold_lat, r->threshold_lon, 249 + 180, 30.0, &lat, &lon);
  EXPECT_FALSE(host::IlsBeams::Signal(*r, lat, lon, 3000).in_range);
  std::remove(path.c_str());
}

TEST(FlightCommands, FlyTheFixtureThroughAScenarioAndLogItsTrack) {
  os::VirtualClockScope clock;
  host::SimHost sim;
  host::ScenarioOptions options;
  options.out_folder = ::testing::TempDir() + "/flight_commands_out";
  host::ScenarioPlayer player(sim, options);
  // A fixed left bank of 25 degrees for a full circle at 250 kt: back to the start heading after 172 s.
  const char* text =
      "fly start 50.0 8.0 5000 90 cas=250 ground=300\n"
      "fly fbw on=0\n"
      "fly log track.csv every=0.5\n"
      "fly roll fixed 25\n"
      "check simvar \"PLANE ALTITUDE\" == 5000 feet\n"
      "during 10 simvar \"PLANE BANK DEGREES\" <= 25 degrees\n"
      "fly roll fixed 0\n"
      "fly rate -2000 to=3000\n"
      "run 70\n"
      "check simvar \"PLANE ALTITUDE\" == 3000 feet\n"
      "check simvar \"RADIO HEIGHT\" == 2700 feet\n"
      "fcu hdg 120\n"
      "fcu pull hdg for=2\n"
      "check lvar TS_AP_HDGmode_set == -1\n"
      "fcu press ap1\n"
      "fcu press fd\n"
      "fcu press fd\n"
      "levers 75 100\n"
      "run 2.1\n"
      "check lvar TS_AP_HDGmode_set == 0\n"
      "check lvar TS_AP_HDG_Select == 120\n"
      "check lvar TS_AP_AP1 == 1\n"
      "check lvar TS_MPL_FD == 0\n"
      "check lvar Throttle_ani_fix_R == 100\n"
      "fly log off\n";
  EXPECT_EQ(player.PlayText(text, "flight"), 0);
  EXPECT_EQ(player.checks_failed(), 0);
  EXPECT_EQ(player.checks_passed(), 10);
  std::ifstream in(options.out_folder + "/track.csv");
  std::string header, line, last;
  ASSERT_TRUE(std::getline(in, header));
  EXPECT_EQ(header.rfind("time_s,lat,lon,alt_ft,heading", 0), 0u);
  int lines = 0;
  while (std::getline(in, line)) {
    last = line;
    ++lines;
  }
  EXPECT_NEAR(lines, 2 * 82, 4);
  EXPECT_EQ(player.PlayText("fly log ../x.csv\n", "bad"), -1);
  EXPECT_EQ(player.PlayText("fly speed 900\n", "bad"), -1);
  EXPECT_EQ(player.PlayText("ils tune 111.00\n", "bad"), -1);
  EXPECT_EQ(player.PlayText("fcu push mach\n", "bad"), -1);
}

TEST(FlightCommands, EveryRateFliesTheSameTrack) {
  // A climbing turn with the flight director's bank request fixed: the host's long frames at rate 10 are
  // flown in short steps, so the aircraft ends where it ends at rate 1.
  double end[2][3];
  const double rates[2] = {1.0, 10.0};
  for (int k = 0; k < 2; ++k) {
    os::VirtualClockScope clock;
    host::SimHost sim;
    host::ScenarioPlayer player(sim, {});
    char text[512];
    std::snprintf(text, sizeof text,
                  "rate %g\n"
                  "fly start 50.0 8.0 5000 90 cas=250 ground=300\n"
                  "fly fbw on=0\n"
                  "fly wind 300 40\n"
                  "fly rate 1500 to=9000\n"
                  "fly roll fixed 25\n"
                  "run 120\n"
                  "fly roll fixed -10\n"
                  "run 60\n",
                  rates[k]);
    ASSERT_EQ(player.PlayText(text, "rate"), 0);
    end[k][0] = sim.world().GetVariable("PLANE LATITUDE", "degrees");
    end[k][1] = sim.world().GetVariable("PLANE LONGITUDE", "degrees");
    end[k][2] = sim.world().GetVariable("PLANE HEADING DEGREES TRUE", "degrees");
  }
  // Long steps cut the turn: 0.09 NM off after the three minutes.

  EXPECT_LT(host::DistanceNm(end[0][0], end[0][1], end[1][0], end[1][1]), 0.04);
  EXPECT_NEAR(end[0][2], end[1][2], 0.5);
}

}  // namespace
