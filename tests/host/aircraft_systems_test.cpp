#include "host/aircraft_systems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "host/scenario.h"
#include "host/sim_host.h"
#include "monitordeck/ecam/perf_tables.h"
#include "platform/os/clock.h"

namespace {

host::FlightConditions Cruise() {
  host::FlightConditions c;
  c.altitude_ft = 35000;
  c.tas_kt = 450;
  c.mach = 0.78;
  c.ground_speed_kt = 450;
  c.on_ground = false;
  c.mass_kg = 64000;
  return c;
}

host::Engines Settle(const host::FlightConditions& c, double lever, bool running = true) {
  host::Engines e;
  const bool on[2] = {running, running};
  const double levers[2] = {lever, lever};
  for (int i = 0; i < 600; ++i) e.Step(0.1, on, levers, c);
  return e;
}

TEST(Engines, FollowTheLeversAndTheAutothrust) {
  // On the ground: idle at lever 0 with N2 above the starter's 55 %, TOGA at 100, nothing with the engine
  // off.
  host::FlightConditions ground;
  const host::Engines idle = Settle(ground, 0);
  EXPECT_NEAR(idle.engine(0).n1, 19.5, 0.01);
  EXPECT_GT(idle.engine(0).n2, 55.0);
  EXPECT_NEAR(idle.total_fuel_flow_kgh(), 600, 1);
  const host::Engines toga = Settle(ground, 100);
  EXPECT_NEAR(toga.engine(1).n1, 88.0, 0.01);
  EXPECT_GT(toga.engine(0).thrust_n, 65000.0);
  EXPECT_GT(toga.engine(0).fuel_flow_kgh, 3400.0);
  const host::Engines off = Settle(ground, 100, false);
  EXPECT_EQ(off.engine(0).n1, 0.0);
  EXPECT_EQ(off.total_fuel_flow_kgh(), 0.0);

  // In the climb detent the autothrust sets the thrust: climb thrust in a climb, idle in a descent, and in
  // level cruise what the drag asks (an A320 at FL350 and M 0.78 burns about 2.4 t an hour).
  host::FlightConditions c = Cruise();
  const host::Engines cruise = Settle(c, host::kLeverClimb);
  EXPECT_GT(cruise.engine(0).n1, 75.0);
  EXPECT_LT(cruise.engine(0).n1, 86.0);
  EXPECT_GT(cruise.total_fuel_flow_kgh(), 2000.0);
  EXPECT_LT(cruise.total_fuel_flow_kgh(), 2800.0);
  c.vertical_speed_fpm = 1500;
  EXPECT_NEAR(Settle(c, host::kLeverClimb).engine(0).n1, host::Engines::LeverN1(25, 35000, false), 0.01);
  c.vertical_speed_fpm = -2000;
  const host::Engines descent = Settle(c, host::kLeverClimb);
  EXPECT_NEAR(descent.engine(0).n1, host::Engines::IdleN1(35000, false), 0.01);
  EXPECT_LT(descent.total_fuel_flow_kgh(), 600.0);
  EXPECT_GT(descent.total_fuel_flow_kgh(), 0.0);
}

// One engine, one flow: the ECAM shows the flow of its tables at the N1 the host's engines run, and the host
// burns what it shows; that flow is the engines' own thrust times their consumption, for every N1-rated type,
// from cruise at light and heavy weights to the climb, at every level and speed an A320 flies.
TEST(Engines, TheEcamShowsTheFlowTheEnginesBurn) {
  using monitordeck::LookupPerfTable;
  int cases = 0;
  for (const int type : {12, 22, 32, 42}) {
    std::string file = monitordeck::PerfFileName(type);
    std::replace(file.begin(), file.end(), '\\', '/');
    std::ifstream in(TEST_DATA_DIR + file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    monitordeck::FreePerfTables();
    monitordeck::ParsePerfText(std::string(std::istreambuf_iterator<char>(in), {}));
    for (double alt = 3000; alt <= 39000; alt += 3000) {
      for (double mach = 0.3; mach <= 0.79; mach += 0.08) {
        // The speeds flown at that level: 200 to 340 kt CAS, at most M 0.78.
        const double sound_kt = std::sqrt(1.4 * 287.053 * host::IsaTemperatureK(alt)) * 3600.0 / 1852.0;
        const double q = host::IsaPressurePa(alt) * (std::pow(1.0 + 0.2 * mach * mach, 3.5) - 1.0);
        const double cas = 661.47 * std::sqrt(5.0 * (std::pow(q / 101325.0 + 1.0, 2.0 / 7.0) - 1.0));
        if (cas < 200 || cas > 340) continue;
        for (const double mass : {50000.0, 62000.0, 74000.0}) {
          for (const double vs : {0.0, 2000.0}) {
            host::FlightConditions c;
            c.on_ground = false;
            c.altitude_ft = alt;
            c.mach = mach;
            c.tas_kt = c.ground_speed_kt = mach * sound_kt;
            c.mass_kg = mass;
            c.vertical_speed_fpm = vs;
            // The tables at ISA (temperature index 10): limits 0 to 2, flight idle 3, flow at take-off and
            // at idle 4 and 5.
            const auto table = [&](unsigned n) { return LookupPerfTable(n, alt, mach, 10, 1, 1, 1); };
            host::Engines e;
            const bool on[2] = {true, true};
            const double levers[2] = {host::kLeverClimb, host::kLeverClimb};
            for (int i = 0; i < 600; ++i)
              e.Step(0.1, on, levers, c, 15.0, {true, table(0), table(1), table(2)});
            const double n1 = e.engine(0).n1;
            const double ecam = monitordeck::PowerInterpolate(n1, std::max(19.0, table(3)), table(2),
                                                              table(5), table(4), 1.55);
            EXPECT_NEAR(ecam, e.engine(0).fuel_flow_kgh, 0.05 * e.engine(0).fuel_flow_kgh)
                << "type " << type << " FL" << alt / 100 << " M" << mach << " " << mass << " kg, " << vs
                << " ft/min: N1 " << n1;
            ++cases;
          }
        }
      }
    }
  }
  monitordeck::FreePerfTables();
  EXPECT_GT(cases, 400);
}

TEST(FuelTanks, FilledWingsFirstAndBurntCentreFirst) {
  host::FuelTanks t;
  t.SetTotal(8000);
  EXPECT_DOUBLE_EQ(t.left(), 4000);
  EXPECT_DOUBLE_EQ(t.centre(), 0);
  t.SetTotal(15000);
  EXPECT_DOUBLE_EQ(t.left(), host::FuelTanks::kWingCapacityKg);
  EXPECT_DOUBLE_EQ(t.centre(), 15000 - 2 * host::FuelTanks::kWingCapacityKg);
  // 2600 kg in the centre: engine 1 takes 2000 of it, engine 2 the other 600 and 100 from its own side.
  t.Burn(2000, 700);
  EXPECT_DOUBLE_EQ(t.centre(), 0);
  EXPECT_DOUBLE_EQ(t.left(), host::FuelTanks::kWingCapacityKg);
  EXPECT_DOUBLE_EQ(t.right(), host::FuelTanks::kWingCapacityKg - 100);
  t.Burn(1e9, -5);  // never below empty; a negative burn adds nothing
  EXPECT_DOUBLE_EQ(t.left(), 0);
  EXPECT_DOUBLE_EQ(t.right(), host::FuelTanks::kWingCapacityKg - 100);
}

TEST(PanelGauges, TopOfClimbTopOfDescentAndTakeoffSpeeds) {
  host::PanelGaugeInputs in;
  in.cruise_altitude_ft = 35000;
  in.destination_elevation_ft = 1000;
  in.altitude_ft = 5000;
  in.gross_weight_kg = 60000;
  host::PanelGaugeValues v = host::ComputePanelGauges(in);
  ASSERT_TRUE(v.valid);
  EXPECT_NEAR(v.distance_to_toc_nm, 30000 / host::kPlainClimbGradientFtPerNm, 1e-9);
  EXPECT_NEAR(v.tod_to_destination_nm, 34000 / (6076.12 * std::tan(3.0 * M_PI / 180)), 1e-9);  // 106.8 NM
  EXPECT_EQ(v.f_speed, 142);
  EXPECT_EQ(v.s_speed, 182);
  EXPECT_EQ(v.green_dot, 205);
  // The plain gradient is that of a climb at 2500 ft/min and 250 kt: the top of climb stays where it was as
  // the aircraft lifts off into such a climb.
  in.vertical_speed_fpm = 2500;
  in.ground_speed_kt = 250;
  EXPECT_NEAR(host::ComputePanelGauges(in).distance_to_toc_nm, 50.0, 1e-9);
  // Climbing at 2400 ft/min and 300 kt over the ground: 480 ft per NM.
  in.vertical_speed_fpm = 2400;
  in.ground_speed_kt = 300;
  in.gross_weight_kg = 75000;
  v = host::ComputePanelGauges(in);
  EXPECT_NEAR(v.distance_to_toc_nm, 30000 / 480.0, 1e-9);
  EXPECT_GT(v.s_speed, 182);
  EXPECT_EQ(v.green_dot, 235);
  in.altitude_ft = 35500;
  EXPECT_EQ(host::ComputePanelGauges(in).distance_to_toc_nm, 0.0);
  in.cruise_altitude_ft = 0;  // no cruise level entered: nothing to say
  EXPECT_FALSE(host::ComputePanelGauges(in).valid);
}

TEST(FlightCommands, TheEnginesBurnTheFuelAndTheGaugesFollowThePlan) {
  // The host's aircraft in cruise with its engines running: N1 and fuel flow in every view, the fuel on
  // board falling with the flow, the panel gauges' values from the cruise level; a value set by hand holds.
  os::VirtualClockScope clock;
  host::SimHost sim;
  host::ScenarioPlayer player(sim, {});
  const char* text =
      "token 406 1\n"
      "token 445 1\n"
      "token 791 22046.2262\n"  // 10,000 kg
      "lvar TS_ZFW_Calc 60\n"
      "lvar MCDU_Cruisealt 35000\n"
      "lvar MCDU_TO_S 199\n"
      "levers 25 25\n"
      "fly start 50.0 8.0 35000 90 cas=250\n"
      "fly fbw on=0\n"
      "run 600\n"
      "check simvar \"GENERAL ENG COMBUSTION:1\" == 1 bool\n"
      "check lvar \"0TURB ENG CORRECTED N1:2\" > 70\n"
      "check lvar MCDU_TOD2DEST_DIST > 100\n"
      "check lvar MCDU_TO_S == 199\n";
  ASSERT_EQ(player.PlayText(text, "systems"), 0);
  const double n1 = sim.panel().GetLVar("0TURB ENG CORRECTED N1:1");
  EXPECT_DOUBLE_EQ(sim.panel().Token(626), n1);
  EXPECT_DOUBLE_EQ(sim.world().GetVariable("TURB ENG CORRECTED N1:1", "percent"), n1);
  // The fuel falls with the flow, once the engines have started (twenty seconds of a smaller flow).
  const double before = sim.world().GetVariable("FUEL TOTAL QUANTITY WEIGHT", "kilograms");
  EXPECT_LT(before, 10000 - 0.9 * 600 / 3600 * 2 *
                                sim.world().GetVariable("ENG FUEL FLOW PPH:1", "kilograms per hour"));
  ASSERT_EQ(player.PlayText("run 600\n", "systems"), 0);
  const double flow = 2 * sim.world().GetVariable("ENG FUEL FLOW PPH:1", "kilograms per hour");
  const double fob = sim.world().GetVariable("FUEL TOTAL QUANTITY WEIGHT", "kilograms");
  EXPECT_NEAR(before - fob, flow * 600 / 3600, 0.02 * flow * 600 / 3600);
  EXPECT_NEAR(sim.panel().Token(791) * 0.45359237, fob, 1e-6);
  EXPECT_NEAR(sim.world().GetVariable("TOTAL WEIGHT", "kilograms"), 60000 + fob, 1e-6);
  EXPECT_NEAR(sim.panel().GetLVar("MCDU_TO_0"), std::round(2 * (60 + fob / 1000) + 85), 1e-9);
  // A refuel through the fuel token reaches the tanks.
  ASSERT_EQ(player.PlayText("token 791 2204.62262\nrun 1\n", "refuel"), 0);
  EXPECT_NEAR(sim.world().GetVariable("FUEL TOTAL QUANTITY WEIGHT", "kilograms"), 1000 - flow / 3600, 1.0);
}

}  // namespace

namespace {

// A flight through the aircraft's phases: each step holds its inputs long enough for the gear to travel.
TEST(AircraftSystems, PhasesHydraulicsAndElectricsThroughAFlight) {
  host::AircraftSystems systems;
  const struct {
    const char* what;
    bool running, on_ground;
    double gs, lever, height;
    int fmgs;
    host::AircraftPhase phase;
    double green, ac1, gear;
  } steps[] = {
      {"at the gate", false, true, 0, 0, 0, 0, host::AircraftPhase::kPowerOn, 0, 4, 100},
      {"engines started", true, true, 0, 0, 0, 0, host::AircraftPhase::kEngineStart, 3000, 1, 100},
      {"taxi", true, true, 15, 0, 0, 0, host::AircraftPhase::kTaxi, 3000, 1, 100},
      {"takeoff roll", true, true, 100, 75, 0, 1, host::AircraftPhase::kTakeoffRoll, 3000, 1, 100},
      {"climb-out, gear up", true, false, 160, 75, 1000, 1, host::AircraftPhase::kClimbOut, 3000, 1, 0},
      {"cruise", true, false, 400, 25, 15000, 3, host::AircraftPhase::kEnRoute, 3000, 1, 0},
      {"final, gear down", true, false, 140, 25, 2000, 5, host::AircraftPhase::kApproach, 3000, 1, 100},
      {"landing roll", true, true, 120, 0, 0, 5, host::AircraftPhase::kLandingRoll, 3000, 1, 100},
      {"taxi in", true, true, 10, 0, 0, 7, host::AircraftPhase::kTaxiIn, 3000, 1, 100},
      {"shut down", false, true, 0, 0, 0, 7, host::AircraftPhase::kShutDown, 0, 4, 100},
  };
  for (const auto& s : steps) {
    host::SystemsInputs in;
    in.engine_running[0] = in.engine_running[1] = s.running;
    in.n1[0] = in.n1[1] = s.running ? 60 : 0;
    in.on_ground = s.on_ground;
    in.ground_speed_kt = s.gs;
    in.max_lever = s.lever;
    in.height_agl_ft = s.height;
    in.altitude_ft = s.height;
    in.vertical_speed_fpm = s.fmgs == 1 ? 2000 : s.fmgs == 5 ? -700 : 0;
    in.fmgs_phase = s.fmgs;
    for (int i = 0; i < 150; ++i) systems.Step(0.1, in);
    const host::SystemsValues& v = systems.values();
    EXPECT_EQ(v.phase, s.phase) << s.what;
    EXPECT_EQ(v.green_psi, s.green) << s.what;
    EXPECT_EQ(v.blue_psi, s.green) << s.what;
    EXPECT_EQ(v.ac_source[0], s.ac1) << s.what;
    EXPECT_EQ(v.gear_percent, s.gear) << s.what;
  }
  // A generator switched off: its bus from the other one, whose load doubles.
  host::SystemsInputs in;
  in.engine_running[0] = in.engine_running[1] = true;
  in.n1[0] = in.n1[1] = 60;
  in.on_ground = false;
  in.generator_on[0] = false;
  systems.Step(0.1, in);
  EXPECT_EQ(systems.values().ac_source[0], 2);
  EXPECT_EQ(systems.values().ac_source[1], 1);
  EXPECT_EQ(systems.values().generator_load_pct[1], 2 * systems.values().ac_load_pct[1]);
}

}  // namespace

namespace {

// The engines as a crew sees them: cold at the outside air's temperature, a start of about twenty seconds to
// idle, and a stopped engine in flight windmilling with the airspeed.
TEST(Engines, StartTemperaturesAndWindmilling) {
  host::FlightConditions ground;
  host::Engines e;
  const bool off[2] = {false, false}, on[2] = {true, true};
  const double idle_lever[2] = {0, 0};
  e.Step(0.05, off, idle_lever, ground, -20.0);
  EXPECT_NEAR(e.engine(0).egt_c, -20.0, 1e-9);
  EXPECT_NEAR(e.engine(0).oil_temperature_c, -20.0, 1e-9);
  double t = 0;
  while (e.engine(0).n1 < host::Engines::IdleN1(0, true) - 0.1 && t < 120) {
    e.Step(0.05, on, idle_lever, ground, -20.0);
    t += 0.05;
  }
  EXPECT_GT(t, 15.0);
  EXPECT_LT(t, 30.0);
  host::FlightConditions cruise;
  cruise.on_ground = false;
  cruise.altitude_ft = 15000;
  cruise.tas_kt = 300;
  for (int i = 0; i < 400; ++i) e.Step(0.05, off, idle_lever, cruise, -15.0);
  EXPECT_NEAR(e.engine(0).n1, 15.0, 0.1);
  EXPECT_GT(e.engine(0).n2, 15.0);
  EXPECT_EQ(e.engine(0).fuel_flow_kgh, 0.0);
}

}  // namespace
