#include "monitordeck/ecam/sim_connect_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../module_fixture.h"
#include "monitordeck/ecam/engine_model.h"
#include "monitordeck/ecam/perf_tables.h"
#include "platform/os/paths.h"

namespace monitordeck {
namespace {

class SimLayer : public testing::ModuleSession {
 protected:
  void SetUp() override {
    ModuleSession::SetUp();
    RegisterNamedVars();  // the worker's first act
    cv().GroundFdeEnabled = 0;
    Set("Zulu time", 10, "hours");
    Set("SIMULATION RATE", 1, "number");
    Set("FUEL WEIGHT PER GALLON", 3, "kilograms");
    Set("TOTAL WEIGHT", 100000, "pounds");
    Set("FUEL TANK CENTER QUANTITY", 1000, "gallons");
    Set("FUEL TANK LEFT MAIN QUANTITY", 2000, "gallons");
    Set("FUEL TANK RIGHT MAIN QUANTITY", 3000, "gallons");
    Set("FUEL TANK CENTER LEVEL", 50, "percent");
    ASSERT_TRUE(world_->HasClient("D2DGauge"));
    Frame();  // "SimStart": the per-frame request starts and the layer will resynchronise
    Frame();  // the first data frame: models resynchronised, not run
    ASSERT_FALSE(SimLayerResyncPending());
  }
  ComputedValues& cv() { return *state().computedValues; }
  const AircraftData& ad() { return *state().aircraftData; }
  void Set(const char* name, double v, const char* units) {
    ASSERT_TRUE(world_->SetVariable(name, v, units));
  }
  double Get(const char* name, const char* units) { return world_->GetVariable(name, units); }
  // An L:var as the panel sets it, in the cache as the worker's poll would bring it.
  void L(NamedVarIndex i, double v) {
    store().SetLVar(Var(i).name, v);
    GetNamedVar(i);
    PollNamedVars();
  }
  // One simulation frame of dt seconds (0.6 s is 0.01 Zulu minute).
  void Frame(double dt = 0.6) {
    world_->Step(dt);
    world_->Dispatch();
  }
  void Event(uint32_t id, int32_t value) {
    sim::RecvEvent e{};
    e.size = sizeof e;
    e.id = sim::RecvId::Event;
    e.event_id = id;
    e.data = static_cast<uint32_t>(value);
    SimConnectDispatch(&e, sizeof e, nullptr);
  }
  void Taxi(double speed_fps) {
    Set("SIM ON GROUND", 1, "bool");
    Set("GENERAL ENG COMBUSTION:1", 1, "bool");
    Set("VELOCITY BODY Z", speed_fps, "feet per second");
    Frame();  // the model starts from the speed it kept while stopped and hands it back to the simulator
    Frame();  // from here it integrates
  }
};

TEST_F(SimLayer, AxesScaleAsThePanelExpects) {
  struct Case {
    int32_t value;
    double stick, fadec;
  } cases[] = {{-16383, 100, 0}, {16383, 0, 100}, {0, 50, 50}, {-163, 50.5, 49}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Event(kEventElevatorAxis, c.value);
    EXPECT_EQ(Var(LV_FBW_StickY).value, c.stick);
    EXPECT_EQ(store().GetLVar("FBW_StickY"), c.stick);
    EXPECT_EQ(cv().ElevatorAxis, std::trunc(c.value / 163.0));
    Event(kEventAileronsAxis, c.value);
    EXPECT_EQ(Var(LV_FBW_StickX).value, c.stick);
    Event(kEventThrottleAxis, c.value);
    EXPECT_EQ(Var(LV_FADEC_L).value, c.fadec);
    EXPECT_EQ(Var(LV_FADEC_R).value, c.fadec);
  }
  Event(kEventRudderAxis, -16383);
  EXPECT_EQ(Var(LV_FBWRUD55).value, -100);
  Event(kEventThrottle2Axis, std::numeric_limits<int32_t>::max());  // no overflow on a wild value
  EXPECT_EQ(Var(LV_FADEC_R).value, static_cast<double>((2147483647LL + 16383) / 327));
  // With the shared cockpit connected the throttles belong to the link.
  L(LV_MP_CONN, 1);
  Event(kEventThrottle1Axis, 16383);
  EXPECT_NE(Var(LV_FADEC_L).value, 100);
}

TEST_F(SimLayer, BrakeEventsComeThroughTheirGroupAxesDoNot) {
  world_->FireEvent("AXIS_LEFT_BRAKE_SET", static_cast<uint32_t>(-16383));
  world_->FireEvent("AXIS_RIGHT_BRAKE_SET", 16383);
  world_->Dispatch();
  EXPECT_EQ(cv().BrakeLeft, 0);
  EXPECT_EQ(cv().BrakeRight, 100);
  EXPECT_EQ(cv().BrakeAxisActive, 1);
  world_->FireEvent("BRAKES", 0);
  world_->FireEvent("AXIS_ELEVATOR_SET", 16383);  // mapped but in no notification group: not delivered
  world_->Dispatch();
  EXPECT_EQ(cv().BrakeAxisActive, 0);
  EXPECT_EQ(Var(LV_FBW_StickY).value, 0);
  EXPECT_EQ(store().Check("FBW_StickY"), -1);
}

TEST_F(SimLayer, PauseEitherWayResynchronises) {
  world_->SendSystemEvent("Pause", 0);
  world_->Dispatch();
  EXPECT_TRUE(SimLayerResyncPending());
  Frame();
  EXPECT_FALSE(SimLayerResyncPending());
}

TEST_F(SimLayer, AirspeedTrend) {
  Set("Airspeed indicated", 100, "knots");
  Frame(1.0);
  const double t1 = SimLayerAirspeedTrend();
  Set("Airspeed indicated", 110, "knots");
  Frame(1.0);
  const double expected = t1 + (10 * 13.502474328420682 - t1) / 6;
  EXPECT_NEAR(SimLayerAirspeedTrend(), expected, 1e-9);
  EXPECT_NEAR(store().GetLVar("IAS_Accel"), expected, 1e-9);
}

TEST_F(SimLayer, GroundModelSlowsATaxiAndWritesTheSpeed) {
  Taxi(2.0);
  // Low-speed law over 0.01 minute: 2 - 2e-6 x 100000 / 2 x 0.6 = 1.94 ft/s.
  EXPECT_NEAR(cv().ModelVelocityZ, 1.94, 1e-9);
  EXPECT_NEAR(Get("VELOCITY BODY Z", "feet per second"), 1.94, 1e-9);
  EXPECT_EQ(cv().BrakeLeft, 0);
  // The parking brake hands the speed back to the simulator.
  Set("BRAKE PARKING INDICATOR", 1, "bool");
  Set("VELOCITY BODY Z", 2.5, "feet per second");
  Frame();
  EXPECT_EQ(cv().ModelVelocityZ, 2.5);
  EXPECT_EQ(Get("VELOCITY BODY Z", "feet per second"), 2.5);
}

TEST_F(SimLayer, ASpeedThatIsNotANumberIsNeverWritten) {
  Taxi(2.0);
  Set("VELOCITY BODY Z", 2.0, "feet per second");
  cv().ThrustAcceleration = std::numeric_limits<double>::quiet_NaN();  // an engine model without tables
  Frame();
  EXPECT_EQ(Get("VELOCITY BODY Z", "feet per second"), 2.0);
  EXPECT_EQ(cv().ModelVelocityZ, 2.0);
  cv().GroundFdeEnabled = 1;  // the ground law divides by the speed
  cv().ThrustAcceleration = 0;
  Set("VELOCITY BODY Z", 0.001, "feet per second");
  Frame();
  EXPECT_TRUE(std::isfinite(Get("VELOCITY BODY Z", "feet per second")));
  EXPECT_TRUE(std::isfinite(cv().ModelVelocityZ));
}

TEST_F(SimLayer, ReverseRollStop) {
  Set("VELOCITY BODY Z", -150, "feet per second");
  Frame();
  EXPECT_EQ(Get("VELOCITY BODY Z", "feet per second"), 0);
  EXPECT_EQ(ad()[AD_VELOCITY_BODY_Z], 0);
}

struct FuelCase {
  const char* what;
  double crossfeed, centre_level, centre_l, centre_r, pl1, pl2, pr1, pr2;
  double d_centre, d_left, d_right;  // gallons taken over one frame (the test runs two)
};

// Both engines burn 600 kg/h: 0.1 kg each over 0.01 minute, 1/30 gallon at 3 kg a gallon.
constexpr double g = 0.1 / 3;

class FuelModel : public SimLayer, public ::testing::WithParamInterface<FuelCase> {};

TEST_P(FuelModel, TakesTheBurnFromTheSelectedTanks) {
  const FuelCase& c = GetParam();
  Set("GENERAL ENG COMBUSTION:2", 1, "bool");
  Set("FUEL TANK CENTER LEVEL", c.centre_level, "percent");
  L(LV_TURB_ENG_CORRECTED_FF_1, 600);
  L(LV_TURB_ENG_CORRECTED_FF_2, 600);
  L(LV_TS_OVH_FUELXF, c.crossfeed);
  L(LV_Fuel_CenterL, c.centre_l);
  L(LV_Fuel_CenterR, c.centre_r);
  L(LV_TS_OVH_FUELPL1, c.pl1);
  L(LV_TS_OVH_FUELPL2, c.pl2);
  L(LV_TS_OVH_FUELPR1, c.pr1);
  L(LV_TS_OVH_FUELPR2, c.pr2);
  Taxi(20);
  EXPECT_NEAR(cv().FuelUsedEng1, 0.2, 1e-9);
  EXPECT_NEAR(cv().FuelUsedEng2, 0.2, 1e-9);
  EXPECT_NEAR(Get("FUEL TANK CENTER QUANTITY", "gallons"), 1000 - 2 * c.d_centre, 1e-9);
  EXPECT_NEAR(Get("FUEL TANK LEFT MAIN QUANTITY", "gallons"), 2000 - 2 * c.d_left, 1e-9);
  EXPECT_NEAR(Get("FUEL TANK RIGHT MAIN QUANTITY", "gallons"), 3000 - 2 * c.d_right, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Crossfeed, FuelModel,
    ::testing::Values(FuelCase{"closed: centre pump left, right main", 0, 50, 1, 0, 0, 0, 1, 0, g, 0, g},
                      FuelCase{"closed: centre nearly empty, left pumps", 0, 1.0, 1, 1, 1, 0, 0, 0, 0, g, 0},
                      FuelCase{"open: centre feeds both", 1, 50, 0, 0, 1, 1, 1, 1, 2 * g, 0, 0},
                      FuelCase{"open: only left pumps", 1, 1.0, 0, 0, 1, 1, 0, 0, 0, 2 * g, 0},
                      FuelCase{"open: every pump off", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                      FuelCase{"open: all pumps", 1, 1.0, 0, 0, 1, 1, 1, 1, 0, g, g}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(SimLayer, AClockSetBackAddsNoFuel) {
  L(LV_TURB_ENG_CORRECTED_FF_1, 600);
  L(LV_TS_OVH_FUELPL1, 1);
  Taxi(20);
  const double left = Get("FUEL TANK LEFT MAIN QUANTITY", "gallons");
  const double used = cv().FuelUsedEng1;
  ASSERT_NEAR(left, 2000 - 2 * g, 1e-9);
  Set("Zulu time", Get("Zulu time", "hours") - 0.5, "hours");  // back 30 minutes: not a jump of an hour
  Frame();
  EXPECT_EQ(Get("FUEL TANK LEFT MAIN QUANTITY", "gallons"), left);
  EXPECT_EQ(cv().FuelUsedEng1, used);
  Frame();  // time runs forward again from there
  EXPECT_NEAR(Get("FUEL TANK LEFT MAIN QUANTITY", "gallons"), left - g, 1e-9);
}

TEST_F(SimLayer, ANegativeFuelFlowBurnsNothing) {
  Set("GENERAL ENG COMBUSTION:2", 1, "bool");
  L(LV_TURB_ENG_CORRECTED_FF_1, -60);
  L(LV_TURB_ENG_CORRECTED_FF_2, NAN);
  L(LV_TS_OVH_FUELPL1, 1);
  L(LV_TS_OVH_FUELPR1, 1);
  Taxi(20);
  EXPECT_EQ(cv().FuelUsedEng1, 0);
  EXPECT_EQ(cv().FuelUsedEng2, 0);
  EXPECT_EQ(Get("FUEL TANK LEFT MAIN QUANTITY", "gallons"), 2000);
  EXPECT_EQ(Get("FUEL TANK RIGHT MAIN QUANTITY", "gallons"), 3000);
}

TEST_F(SimLayer, StartingAnEngineResetsItsFuelUsed) {
  cv().FuelUsedEng1 = 55;
  Set("GENERAL ENG COMBUSTION:1", 1, "bool");
  Frame();
  EXPECT_EQ(cv().FuelUsedEng1, 0);
}

TEST_F(SimLayer, DataFramesOfAWrongSizeAreIgnored) {
  struct {
    sim::RecvSimObjectData head;
    double data[10];
  } m{};
  m.head.size = sizeof m;
  m.head.id = sim::RecvId::SimObjectData;
  m.head.request_id = kRequestAircraftData;
  m.head.data_size = sizeof m.data;
  m.data[0] = 123;
  SimConnectDispatch(&m.head, sizeof m, nullptr);
  EXPECT_NE(ad()[AD_TOTAL_WEIGHT], 123);
  m.head.data_size = 600;  // claims more than the message holds
  SimConnectDispatch(&m.head, sizeof m, nullptr);
  EXPECT_NE(ad()[AD_TOTAL_WEIGHT], 123);
}

}  // namespace
}  // namespace monitordeck

namespace monitordeck {
namespace {

// The engine model at idle on the ground (our CFM tables): its fuel flow is what the fuel model burns, and
// its thrust correction is the acceleration the ground model adds to the simulator's own.
TEST_F(SimLayer, EngineModelFeedsTheFuelAndGroundModels) {
  os::SetSimulatorFolder(TEST_DATA_DIR);
  FreePerfTables();
  cv().StartupRandom4 = 0;
  L(LV_TS_TypeIdent, 32);
  L(LV_0TURB_ENG_CORRECTED_N1_1, 19.5);
  L(LV_0TURB_ENG_CORRECTED_N1_2, 19.5);
  L(LV_TS_OVH_FUELPL1, 1);
  L(LV_TS_OVH_FUELPR1, 1);
  Set("GENERAL ENG COMBUSTION:2", 1, "bool");
  Set("TURB ENG CORRECTED N2:1", 60, "percent");
  Set("TURB ENG CORRECTED N2:2", 60, "percent");
  Set("AMBIENT TEMPERATURE", 15, "celsius");
  Set("TOTAL AIR TEMPERATURE", 15, "celsius");
  Taxi(20);
  UpdateEngineModel();
  EXPECT_EQ(GetNamedVar(LV_TURB_ENG_CORRECTED_FF_1), 300);
  EXPECT_EQ(GetNamedVar(LV_TURB_ENG_CORRECTED_FF_2), 300);
  const double m = 100000 * 0.453592 / 9.806;
  EXPECT_NEAR(GetNamedVar(LV_ACCELERATION_BODY_Z), 3.28084 * 2 * (300 + 1100 + 100) / m, 1e-6);
  const double used = cv().FuelUsedEng1, left = Get("FUEL TANK LEFT MAIN QUANTITY", "gallons");
  Frame();  // 0.01 minute at 300 kg/h
  EXPECT_NEAR(cv().FuelUsedEng1 - used, 0.01 * 300 / 60, 1e-9);
  EXPECT_NEAR(left - Get("FUEL TANK LEFT MAIN QUANTITY", "gallons"), 0.01 * 300 / 60 / 3, 1e-9);
  FreePerfTables();
  os::SetSimulatorFolder("");
}

}  // namespace
}  // namespace monitordeck
