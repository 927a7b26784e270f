#include "monitordeck/ecam/engine_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../module_fixture.h"
#include "monitordeck/ecam/perf_tables.h"
#include "platform/os/paths.h"

namespace monitordeck {
namespace {

TEST(PerfNumbers, ParseAsTheFilesWriteThem) {
  const struct {
    const char* token;
    float value;
  } cases[] = {{"12.5", 12.5f}, {"-.5", -0.5f}, {"+3", 0},  {"1e5", 1}, {"12abc", 12},
               {"?", 0},        {"", 0},        {"  7", 7}, {"-0", 0},  {"0.125", 0.125f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ParsePerfNumber(c.token), c.value) << c.token;
  EXPECT_NEAR(PowerInterpolate(1.5, 1, 2, 0, 100, 1.35), 39.23, 0.01);  // 0.5^1.35 of the way
  EXPECT_DOUBLE_EQ(PowerInterpolate(-1, 0, 2, 0, 10, 1.35), -5);        // below x0: linear
  EXPECT_DOUBLE_EQ(PowerInterpolate(3, 2, 2, 4, 9, 1), 9);              // no span: the larger
}

// Two rows (x 10, 20), blocks of three columns each, two groups (z 1, 2). Values: group g, row r, column c
// -> 100 g + 10 r + c (g, r, c counted from 1).
const char* kTable =
    "[T]\r\nROW.\r\n10 20\r\nROWEND.\r\nCOLUMN.\r\n0 5 10\r\nCOLLINE 2 5 10\r\nCOLUMNEND.\r\nGROUP.\r\n1 "
    "2\r\n"
    "GROUPEND.\r\nFORMATEND.\r\n111 112 113 121 122 123\r\n211 212 213 221 222 223\r\n//\r\n";

class PerfTables : public ::testing::Test {
 protected:
  void SetUp() override { FreePerfTables(); }
  void TearDown() override { FreePerfTables(); }
  static double At(unsigned n, double x, double y, double z) { return LookupPerfTable(n, x, y, z, 1, 1, 1); }
};

TEST_F(PerfTables, LookupAtAndBetweenBreakpoints) {
  ParsePerfText(kTable);
  ASSERT_EQ(PerfTableList().size(), 1u);
  const PerfTable& t = *PerfTableList()[0];
  EXPECT_EQ(t.columns.size(), 7u);
  EXPECT_EQ(t.columns[3], ColumnLineMarker);
  EXPECT_EQ(t.data.size(), 13u);  // the closing line's 0 after the last group
  const struct {
    double x, y, z, want;
  } cases[] = {
      {20, 5, 2, 222},      // on breakpoints: row 2, column 2, group 2
      {20, 7.5, 2, 222.5},  // between columns
      {15, 5, 2, 217},      // between rows
      {20, 5, 1.5, 172},    // between groups
      {5, 0, 1, 111},       // below row 0 and group 0: row 0 at column 0
      {10, 0, 1, 111},      // y 0 on a block starting at 0: y1 is the next entry, the first value
      {20, 1, 1, 122},      // at or below a first breakpoint that is not 0: the larger of the first two
      {10, 0, 0.5, 111},    // z below groups[0]: group 0 on both sides
      {99, 99, 99, 223},    // beyond every axis: the last breakpoints
  };
  for (const auto& c : cases)
    EXPECT_NEAR(At(0, c.x, c.y, c.z), c.want, 1e-9) << c.x << " " << c.y << " " << c.z;
  EXPECT_EQ(At(1, 10, 0, 1), 0);  // no such table
}

TEST_F(PerfTables, ClosingLinesCommentsAndShortTables) {
  std::string twice = kTable;
  twice += "// a comment after the table\r\n//\r\n";
  ParsePerfText(twice);
  EXPECT_EQ(PerfTableList().size(), 1u);  // listed once: no second owner, no shifted numbers
  EXPECT_EQ(At(0, 20, 5, 2), 222);
  FreePerfTables();

  // A table without its closing line is never listed; one whose data stop short answers 0.
  ParsePerfText(
      "[A]\nROW.\n1\nROWEND.\nCOLUMN.\n0 1\nCOLUMNEND.\nGROUP.\n1\nGROUPEND.\nFORMATEND.\n5 6\n"
      "[B]\nROW.\n1\nROWEND.\nCOLUMN.\n0 1\nCOLUMNEND.\nGROUP.\n1 2\nGROUPEND.\nFORMATEND.\n5 6\n//\n"
      "[C]\nROW.\n1\nROWEND.\nCOLUMN.\n0 1\nCOLUMNEND.\nGROUP.\n1\nGROUPEND.\nFORMATEND.\n 7 ? \n//\n");
  ASSERT_EQ(PerfTableList().size(), 2u);
  EXPECT_EQ(At(0, 1, 0, 1), 0);
  const PerfTable& c = *PerfTableList()[1];
  ASSERT_EQ(c.data.size(), 4u);  // leading blank and "?" are zeros, the trailing blank adds nothing, "//" 0
  EXPECT_EQ(c.data[0], 0);
  EXPECT_EQ(c.data[1], 7);
}

class EngineModel : public testing::ModuleSession {
 protected:
  EngineModel() : ModuleSession(false) {}
  void SetUp() override {
    ModuleSession::SetUp();
    RegisterNamedVars();
    os::SetSimulatorFolder(TEST_DATA_DIR);
    FreePerfTables();
    Data(AD_AMBIENT_TEMPERATURE, 15);
    Data(AD_TOTAL_AIR_TEMPERATURE, 15);
    Data(AD_SIM_ON_GROUND, 1);
    Data(AD_TOTAL_WEIGHT, 150000);
    Data(AD_SEA_LEVEL_PRESSURE, 29.92);
    Data(AD_AMBIENT_PRESSURE, 29.92);
  }
  void TearDown() override {
    FreePerfTables();
    os::SetSimulatorFolder("");
    ModuleSession::TearDown();
  }
  void Data(int i, double v) { state().aircraftData->Set(i, v); }
  static void L(NamedVarIndex i, double v) { SetNamedVar(v, i); }
  static double L(NamedVarIndex i) { return GetNamedVar(i); }
  VarBlock& vb() { return *state().varBlock; }
  void Engines(double n1, double combustion = 1) {
    L(LV_0TURB_ENG_CORRECTED_N1_1, n1);
    L(LV_0TURB_ENG_CORRECTED_N1_2, n1);
    Data(AD_GENERAL_ENG_COMBUSTION_1, combustion);
    Data(AD_GENERAL_ENG_COMBUSTION_2, combustion);
  }
};

TEST_F(EngineModel, CfmLimitsAndTheLimitInForceByLever) {
  L(LV_TS_TypeIdent, 32);
  L(LV_FADEC_FLXTEMP, 60);
  const struct {
    double lever, flx, want;
  } cases[] = {
      {25, 0, 85.5},  // CLB
      {50, 0, 85.5},  // between the detents: kept
      {75, 0, 88.5},  // MCT
      {75, 1, 88.1},  // FLX: 93 - 0.14 x (60 - 25)
      {20, 1, 88.1},  // FLX armed wins below the climb detent too
      {100, 0, 93},   // TOGA
      {60, 0, 93},    // kept again
  };
  for (const auto& c : cases) {
    L(LV_Throttle_ani_fix_L, c.lever);
    L(LV_FADEC_FLXENB, c.flx);
    UpdateEngineModel();
    EXPECT_NEAR(vb().ActiveThrustLimit, c.want, 1e-4) << c.lever << " flx " << c.flx;
  }
  EXPECT_NEAR(L(LV_FADEC_CLB), 85.5, 1e-4);
  EXPECT_NEAR(L(LV_FADEC_TOGA), 93, 1e-4);
  EXPECT_NEAR(L(LV_CALC_FLT_IDL), 19.5, 1e-4);
  L(LV_PackcontrolL_off, 1);
  L(LV_PackcontrolR_off, 1);
  UpdateEngineModel();
  EXPECT_NEAR(vb().LimitCLB, 84.8, 1e-4);
  EXPECT_NEAR(vb().LimitTOGA, 92.3, 1e-4);
  // In the air with flaps out the idle rises by 5.5.
  Data(AD_SIM_ON_GROUND, 0);
  L(LV_FLAPS_LVR, 1);
  UpdateEngineModel();
  EXPECT_NEAR(L(LV_CALC_FLT_IDL), 25, 1e-4);
}

TEST_F(EngineModel, IaeLimitsWithTheFlexibleDerate) {
  L(LV_TS_TypeIdent, 21);
  L(LV_FADEC_FLXTEMP, 80);
  Data(AD_AMBIENT_TEMPERATURE, 40);  // Q = 25
  UpdateEngineModel();
  const double base = (1.435 - 1) * 1.068 + 1;
  EXPECT_NEAR(vb().LimitTOGA, base, 1e-5);
  EXPECT_NEAR(vb().LimitFLX, base - 27.0 / 20 * 0.097, 1e-5);  // F capped at 72, R = 45
  EXPECT_NEAR(L(LV_CALC_FLT_IDL), 1.0, 1e-5);
}

TEST_F(EngineModel, IaeEprN2AndTheEgtLag) {
  L(LV_TS_TypeIdent, 31);
  const struct {
    double n1, epr, n2;
  } cases[] = {{20, 1.0, 58}, {60, 1.08, 83}, {80, 1.22, 92}, {90, 1.34, 96}, {100, 1.5, 99}};
  for (const auto& c : cases) {
    Engines(c.n1);
    UpdateEngineModel();
    EXPECT_NEAR(L(LV_TURB_ENG2_EPR), c.epr, 1e-5) << c.n1;
    EXPECT_NEAR(L(LV_TURB_ENG_CORRECTED_N2_2), c.n2, 1e-4) << c.n1;
  }
  // Spool-up: EGT closes 1/18 of the gap per 50 ms cycle, spool-down 1/280 toward ambient.
  ResetEngineModel();
  Engines(80);
  for (int i = 0; i < 18; ++i) UpdateEngineModel();
  const double target = 520 + 15;
  EXPECT_NEAR(L(LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_2), target * (1 - std::pow(17.0 / 18, 18)), 1e-6);
  for (int i = 0; i < 400; ++i) UpdateEngineModel();
  EXPECT_NEAR(L(LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_2), target, 0.01);
  Engines(0, 0);
  for (int i = 0; i < 280; ++i) UpdateEngineModel();
  const double cooled = 15 + (target - 15) * std::pow(279.0 / 280, 280);
  EXPECT_NEAR(L(LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_2), cooled, 0.01);
  EXPECT_EQ(L(LV_TURB_ENG_CORRECTED_FF_2), 0);
}

// The aircraft's type changes while the module runs: the IAE model reads the IAE tables, not the CFM ones it
// started with (an EPR of 374 and an N2 of 300 on the CFM tables).
TEST_F(EngineModel, TypeChangeReadsTheNewTypesTables) {
  L(LV_TS_TypeIdent, 32);
  Engines(60);
  UpdateEngineModel();
  EXPECT_EQ(PerfTablesType(), 32);
  L(LV_TS_TypeIdent, 31);
  UpdateEngineModel();
  EXPECT_EQ(PerfTablesType(), 31);
  EXPECT_NEAR(L(LV_TURB_ENG2_EPR), 1.08, 1e-5);
  EXPECT_NEAR(L(LV_TURB_ENG_CORRECTED_N2_2), 83, 1e-4);
  // The reverse limit in EPR: the EPR at the reverse N1 of 64 %, between those at 60 and 80 %.
  EXPECT_GT(vb().LimitREV, 1.08);
  EXPECT_LT(vb().LimitREV, 1.22);
  L(LV_TS_TypeIdent, 32);
  UpdateEngineModel();
  EXPECT_EQ(vb().LimitREV, 64);
}

TEST_F(EngineModel, IaeStartFuelFlowNeverBelowZero) {
  L(LV_TS_TypeIdent, 31);
  // N2 from the table at these N1 values runs through the start-up curve's zero near 25.7 %.
  double lowestN2 = 100;
  for (double n1 = 0; n1 <= 30; n1 += 0.5) {
    ResetEngineModel();
    Engines(n1);
    for (int i = 0; i < 60; ++i) UpdateEngineModel();
    lowestN2 = std::min(lowestN2, L(LV_TURB_ENG_CORRECTED_N2_2));
    EXPECT_GE(L(LV_TURB_ENG_CORRECTED_FF_1), 0) << n1;
    EXPECT_GE(L(LV_TURB_ENG_CORRECTED_FF_2), 0) << n1;
  }
  ASSERT_LT(lowestN2, 25);  // the curve's negative part was reached
}

TEST_F(EngineModel, CfmFuelFlowAndThrustCorrection) {
  L(LV_TS_TypeIdent, 32);
  L(LV_Throttle_ani_fix_L, 100);
  state().computedValues->GroundFdeEnabled = 1;
  Data(AD_TURB_ENG_CORRECTED_N2_1, 60);
  Data(AD_TURB_ENG_CORRECTED_N2_2, 60);
  // The tables' flow at sea level and rest, kg/h: 300 at idle, 3712.6279 at take-off N1.
  const double idle = 300, toga = 3712.6279;
  const struct {
    double n1, ff;
  } cases[] = {{19.5, idle}, {93, toga}, {56.25, idle + (toga - idle) * std::pow(0.5, 1.55)}};
  for (const auto& c : cases) {
    Engines(c.n1);
    UpdateEngineModel();
    EXPECT_EQ(L(LV_TURB_ENG_CORRECTED_FF_2), 10 * std::floor(c.ff / 10 + 0.5)) << c.n1;
  }
  Engines(93);
  UpdateEngineModel();
  const double m = 150000 * 0.453592 / 9.806;
  EXPECT_NEAR(state().computedValues->ThrustAcceleration, 24000 / m, 1e-6);
  EXPECT_NEAR(L(LV_ACCELERATION_BODY_Z), 3.28084 * 24000 / m, 1e-6);
  Data(AD_TURB_ENG_JET_THRUST_1, 12000 / 14.593903);
  Data(AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_2, 0.1);  // a reversing engine adds nothing
  UpdateEngineModel();
  EXPECT_NEAR(state().computedValues->ThrustAcceleration, 12000 / m, 1e-6);
  EXPECT_NEAR(L(LV_ACCELERATION_BODY_Z), 0, 1e-6);
  Data(AD_SIM_ON_GROUND, 0);
  Data(AD_TURB_ENG_JET_THRUST_1, 0);
  UpdateEngineModel();
  EXPECT_EQ(L(LV_ACCELERATION_BODY_Z), 0);  // in the air
  // Start: N2 below 55 follows 275 N1 / 29 with a lag of 1/30 per cycle.
  ResetEngineModel();
  Data(AD_TURB_ENG_CORRECTED_N2_2, 30);
  Engines(15);
  UpdateEngineModel();
  EXPECT_EQ(L(LV_TURB_ENG_CORRECTED_FF_2), 10 * std::floor(275.0 * 15 / 29 / 30 / 10 + 0.5));
}

TEST_F(EngineModel, MissingTablesNeverWriteNotANumber) {
  os::SetSimulatorFolder((std::filesystem::temp_directory_path() / "no_such_sim_folder").string());
  for (double code : {31.0, 32.0, 11.0, 51.0}) {
    L(LV_TS_TypeIdent, code);
    Engines(60);
    Data(AD_TURB_ENG_CORRECTED_N2_1, 70);
    for (int i = 0; i < 3; ++i) UpdateEngineModel();
    EXPECT_TRUE(PerfTableList().empty());
    for (NamedVarIndex v : {LV_ACCELERATION_BODY_Z, LV_TURB_ENG_CORRECTED_FF_1, LV_TURB_ENG_CORRECTED_FF_2,
                            LV_GENERAL_ENG_EXHAUST_GAS_TEMPERATURE_1, LV_CALC_FLT_IDL, LV_TURB_ENG1_EPR})
      EXPECT_TRUE(std::isfinite(L(v))) << code << " " << Var(v).name;
    EXPECT_TRUE(std::isfinite(state().computedValues->ThrustAcceleration)) << code;
    EXPECT_EQ(L(LV_ACCELERATION_BODY_Z), 0) << code;
  }
}

// TS_TypeIdent is another gauge's value: one no int holds, or not a number, names no engine file and leaves
// every output a number.
TEST_F(EngineModel, TypeIdentBeyondTheIntRange) {
  for (double code : {1e300, -1e300, 3e9, -3e9, 1e-300, 0.0, -1.0, static_cast<double>(NAN)}) {
    FreePerfTables();
    L(LV_TS_TypeIdent, code);
    Engines(60);
    UpdateEngineModel();
    EXPECT_TRUE(PerfTableList().empty()) << code;
    for (NamedVarIndex v :
         {LV_FADEC_CLB, LV_CALC_FLT_IDL, LV_TURB_ENG_CORRECTED_FF_1, LV_ACCELERATION_BODY_Z})
      EXPECT_TRUE(std::isfinite(L(v))) << code << " " << Var(v).name;
  }
}

TEST_F(EngineModel, EveryShippedFileHoldsItsTables) {
  for (int code : {12, 21, 22, 31, 32, 41, 42}) {
    FreePerfTables();
    L(LV_TS_TypeIdent, code);
    EXPECT_GT(LookupPerfTable(0, 0, 0, 10, 1, 1, 1), 0) << code;
    EXPECT_EQ(PerfTableList().size(), code % 10 == 1 ? 10u : 8u) << code;
  }
  EXPECT_EQ(TemperatureIndex(40000, -56.5), 10);
  EXPECT_EQ(TemperatureIndex(0, 40), 25);
}

}  // namespace
}  // namespace monitordeck
