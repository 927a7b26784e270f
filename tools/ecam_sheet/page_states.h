/*
 * Fills the one shared state of the display and draws from it. Apply clears all variables and
 * simulator values, lays the base tables over them, then the differences of one case, and last
 * sets the page and its timers; DrawLower runs one frame of the gauge and returns the picture. The
 * state stays as it is until the next Apply, so each picture needs its own Apply first. The tables
 * are built on first use and shared by const reference, and the order of the cases matters to the
 * contact sheet.
 */
#pragma once
// Hand-made states of the lower ECAM display: a running aircraft in cruise as the base, and for every page a
// "normal" and a "failure" case on top of it. The contact sheet, the page tests and the frame benchmark draw
// from these. Values are L:vars (through the cache) and simulator values of data definition 0.
#include <string>
#include <utility>
#include <vector>

#include "monitordeck/ecam/d2d_gauge.h"
#include "monitordeck/ecam/shared_state.h"
#include "platform/draw/png_image.h"

namespace monitordeck::pagestates {

// One picture to draw, holding only what differs from the base state. Empty lists mean the base
// state as it stands.
struct PageCase {
  std::string name;
  // Written to LV_LowECAM_Page by Apply, over anything the lists may set there.
  int page;
  // Puts the picture in the right half of its pair on the contact sheet and, on page 9, moves the
  // door timer. The values that make the failure come from the two lists.
  bool failure;
  // Applied in order, so a later pair for the same variable would win.
  std::vector<std::pair<NamedVarIndex, double>> lvars;
  // The first number is the index handed to aircraftData, the second its value.
  std::vector<std::pair<int, double>> sim;
};

// Serves both as the simulator's clock in BaseSim and as the origin of the timers in Apply. Only
// the differences are meant to count, so both uses must keep the same constant.
constexpr double kAbsoluteTime = 100000;

// A variable missing from this list is 0 in every case that does not set it, because Apply clears
// them all first. Adding an entry here therefore changes all cases at once.
inline const std::vector<std::pair<NamedVarIndex, double>>& BaseLvars() {
  static const std::vector<std::pair<NamedVarIndex, double>> base = {
      {LV_DC_ESS_Avail, 1},
      {LV_TS_MPL_ECAML_Power, 18},
      {LV_TS_MPL_ECAMU_Power, 18},
      {LV_IRS_TEMP_AVAIL, 1},
      {LV_TS_MPL_Baro_STD, 1},
      {LV_TS_TypeIdent, 32},
      {LV_Flightmode, 5},
      // engines and fuel
      {LV_Fuel_used_Eng1_calc, 1234},
      {LV_Fuel_used_Eng2_calc, 1256},
      {LV_EngL_Oil_qty, 15.3},
      {LV_EngR_Oil_qty, 14.8},
      {LV_Bleedl_Pressure, 42},
      {LV_Bleedr_Pressure, 41},
      {LV_TURB_ENG_CORRECTED_FF_1, 1200},
      {LV_TURB_ENG_CORRECTED_FF_2, 1230},
      {LV_Fuel_leftouter_qty, 700},
      {LV_Fuel_leftinner_qty, 5300},
      {LV_Fuel_rightinner_qty, 5310},
      {LV_Fuel_rightouter_qty, 690},
      {LV_TS_PDS_Eng1Master, 1},
      {LV_TS_PDS_Eng2Master, 1},
      {LV_TS_OVH_FUELPL1, 1},
      {LV_TS_OVH_FUELPL2, 1},
      {LV_TS_OVH_FUELPR1, 1},
      {LV_TS_OVH_FUELPR2, 1},
      {LV_TS_OVH_FUELPCL, 1},
      {LV_TS_OVH_FUELPCR, 1},
      {LV_Fuel_CenterL, 1},
      {LV_Fuel_CenterR, 1},
      {LV_Fuel_temperature, 10.4},
      // hydraulics and flight controls
      {LV_Green_Pressure, 3000},
      {LV_Blue_Pressure, 2996},
      {LV_Yellow_Pressure, 3010},
      {LV_TS_OVH_HYDL, 1},
      {LV_TS_OVH_HYDR, 1},
      {LV_TS_OVH_HYDELEC1, 1},
      {LV_TS_OVH_HYDPTU, 1},
      {LV_FBWELEV_L, 55},
      {LV_FBWELEV_R, 55},
      {LV_FBWAlieron_L, 50},
      {LV_FBWAlieron_R, 50},
      {LV_FBWRUD_EXTANIM, 50},
      // air
      {LV_PackflowL, 60},
      {LV_PackflowR, 62},
      {LV_PackouttempvalveL, 45},
      {LV_PackouttempvalveR, 47},
      {LV_PackfinalL_Temp, 14},
      {LV_PackfinalR_Temp, 15},
      {LV_PackturboutL_Temp, 160},
      {LV_PackturboutR_Temp, 165},
      {LV_BleedairL_Temp, 190},
      {LV_BleedairR_Temp, 195},
      {LV_TS_OVH_PNEUBLEEDL, 1},
      {LV_TS_OVH_PNEUBLEEDR, 1},
      {LV_TS_AP_MCDU_RWYALT, 1234},
      {LV_Cab_pressdiff, 5.234},
      {LV_Cab_climrate, -340},
      {LV_Cab_altitude, 6800},
      {LV_TS_OVH_HOTAIR, 1},
      {LV_Zoneducttemp1, 18},
      {LV_Zoneducttemp2, 19.4},
      {LV_Zoneducttemp3, 20.6},
      {LV_TS_OVH_ZONETEMP1_disp, 22},
      {LV_TS_OVH_ZONETEMP2_disp, 23},
      {LV_TS_OVH_ZONETEMP3_disp, 24.4},
      // electrics
      {LV_AC1_Conf, 1},
      {LV_AC2_Conf, 1},
      {LV_TS_OVH_ELECGENL, 1},
      {LV_TS_OVH_ELECGENR, 1},
      {LV_0TURB_ENG_CORRECTED_N1_1, 85},
      {LV_0TURB_ENG_CORRECTED_N1_2, 85},
      {LV_TS_OVH_ELECBAT1, 1},
      {LV_TS_OVH_ELECBAT2, 1},
      {LV_Battery1_custom_voltage, 28.2},
      {LV_Battery2_custom_voltage, 28.1},
      {LV_AC1_Load, 150},
      {LV_AC2_Load, 148},
      {LV_Gen1_Load, 36},
      {LV_Gen2_Load, 35},
      {LV_IDG1_Temp_current, 60},
      {LV_IDG2_Temp_current, 61},
      // wheels
      {LV_Left1_wheel_temp, 95},
      {LV_Left2_wheel_temp, 100},
      {LV_Right3_wheel_temp, 105},
      {LV_Right4_wheel_temp, 90},
      {LV_Autobrake_position, 3},
  };
  return base;
}

// The same rule holds for simulator values: those not listed are 0 unless a case sets them. The
// gear entries are 0 already and are listed to show the state; the WHEEL cases replace them.
inline const std::vector<std::pair<int, double>>& BaseSim() {
  static const std::vector<std::pair<int, double>> base = {
      {AD_TOTAL_WEIGHT, 140000},
      {AD_INDICATED_ALTITUDE, 35000},
      {AD_ZULU_TIME_HOURS, 14.5},
      {AD_TOTAL_AIR_TEMPERATURE, -25},
      {AD_AMBIENT_TEMPERATURE, -52},
      {AD_GENERAL_ENG_COMBUSTION_1, 1},
      {AD_GENERAL_ENG_COMBUSTION_2, 1},
      {AD_TURB_ENG_CORRECTED_N2_1, 95},
      {AD_TURB_ENG_CORRECTED_N2_2, 94},
      {AD_GENERAL_ENG_OIL_PRESSURE_1, 420},
      {AD_GENERAL_ENG_OIL_PRESSURE_2, 410},
      {AD_GENERAL_ENG_OIL_TEMPERATURE_1, 85},
      {AD_GENERAL_ENG_OIL_TEMPERATURE_2, 87},
      {AD_ELEVATOR_TRIM_PCT, 10},
      {AD_FUEL_TANK_CENTER_QUANTITY, 1000},
      {AD_FUEL_TANK_LEFT_MAIN_LEVEL, 80},
      {AD_FUEL_TANK_RIGHT_MAIN_LEVEL, 80},
      {AD_FUEL_TANK_CENTER_LEVEL, 40},
      {AD_GEAR_LEFT_POSITION, 0},
      {AD_GEAR_RIGHT_POSITION, 0},
      {AD_GEAR_CENTER_POSITION, 0},
      {AD_ANTISKID_BRAKES_ACTIVE, 1},
      {AD_ABSOLUTE_TIME, kAbsoluteTime},
  };
  return base;
}

// Every page in a normal and in a failure state, in page order.
inline const std::vector<PageCase>& AllCases() {
  // Each normal case is followed directly by the failure case of the same page. The contact sheet
  // finds a pair by dividing the index by 2, so a case added without its partner would shift all
  // later pairs and could leave the last one off. A case is read on top of the base: "HYD green
  // low, PTU off" lowers the green pressure from 3000 to 1000, while yellow keeps its 3010. The
  // two THANKS cases differ only in their flag.
  static const std::vector<PageCase> cases = {
      {"ENGINE", 1, false, {}, {}},
      {"ENGINE start, low bleed",
       1,
       true,
       {{LV_TS_PDS_ignition, 2}, {LV_Bleedl_Pressure, 3.6}, {LV_TS_STARTER_IGN2, 0}},
       {{AD_TURB_ENG_CORRECTED_N2_1, 30}, {AD_GENERAL_ENG_OIL_PRESSURE_1, 35}}},
      {"BLEED", 2, false, {{LV_XBleed_Valve, 0}, {LV_APU_PCT_RPM, 0}}, {{AD_SIM_ON_GROUND, 0}}},
      {"BLEED packs off, engine 1 off",
       2,
       true,
       {{LV_PackcontrolL_off, 1},
        {LV_PackcontrolR_off, 1},
        {LV_PackturboutR_Temp, 240},
        {LV_TS_OVH_ANTIICE_WING, 1},
        {LV_WingAI_AI_10sec, 1},
        {LV_Bleedl_Pressure, 30},
        {LV_APU_PCT_RPM, 100},
        {LV_XBleed_Valve, 1},
        {LV_TS_OVH_PNEUBLEEDAPU, 1}},
       {{AD_GENERAL_ENG_COMBUSTION_1, 0}, {AD_SIM_ON_GROUND, 1}}},
      {"CAB PRESS", 3, false, {}, {}},
      {"CAB PRESS out of range",
       3,
       true,
       {{LV_Cab_pressdiff, -1}, {LV_Cab_climrate, 3000}, {LV_Flightmode, 3}},
       {}},
      {"ELEC", 4, false, {}, {}},
      {"ELEC TR 1 lost, GEN 1 low",
       4,
       true,
       {{LV_AC1_Conf, 3},
        {LV_0TURB_ENG_CORRECTED_N1_1, 17.9},
        {LV_TS_OVH_ELECBAT1, 0},
        {LV_TS_OVH_APU_MASTER, 1},
        {LV_APU_PCT_RPM, 95},
        {LV_APU_Load, 12},
        {LV_EXT_Avail, 1}},
       {}},
      {"HYD", 5, false, {}, {}},
      {"HYD green low, PTU off",
       5,
       true,
       {{LV_Green_Pressure, 1000}, {LV_Blue_Pressure, 1499}, {LV_TS_OVH_HYDPTU, 0}, {LV_TS_OVH_HYDELEC2, 1}},
       {}},
      {"FUEL", 6, false, {}, {}},
      {"FUEL single cell, pumps low",
       6,
       true,
       {{LV_TS_TypeIdent, 41.9},
        {LV_TS_PDS_Eng2Master, 0},
        {LV_APU_PCT_RPM, 100},
        {LV_TS_OVH_FUELXF, 1},
        {LV_TS_OVH_FUELPCR, 0}},
       {{AD_FUEL_TANK_LEFT_MAIN_LEVEL, 1.49}, {AD_FUEL_TANK_CENTER_LEVEL, 1.0}}},
      {"APU",
       7,
       false,
       {{LV_APU_PCT_RPM, 100},
        {LV_APU_EGT, 420},
        {LV_APU_Load, 23},
        {LV_TS_OVH_APU_MASTER, 1},
        {LV_TS_OVH_PNEUBLEEDAPU, 1},
        {LV_APU_DOOR_ANIM, 100}},
       {}},
      {"APU off", 7, true, {{LV_APU_PCT_RPM, 0.05}}, {}},
      {"COND", 8, false, {}, {}},
      {"COND hot air off, trim 100", 8, true, {{LV_TS_OVH_HOTAIR, 0}}, {{AD_ELEVATOR_TRIM_PCT, 100}}},
      {"DOOR/OXY", 9, false, {}, {}},
      {"DOOR/OXY doors open",
       9,
       true,
       {{LV_TS_Cabindoor3, 1}, {LV_TS_TypeIdent, 42}},
       {{AD_EXIT_OPEN_0, 0.5}, {AD_EXIT_OPEN_3, 100}}},
      {"WHEEL",
       10,
       false,
       {},
       {{AD_GEAR_LEFT_POSITION, 100}, {AD_GEAR_RIGHT_POSITION, 100}, {AD_GEAR_CENTER_POSITION, 100}}},
      {"WHEEL green low, gear in transit",
       10,
       true,
       {{LV_Green_Pressure, 1499},
        {LV_Autobrake_position, 1},
        {LV_Auto_BRK_flashstate, 1},
        {LV_TS_SPOILER3_L, 40},
        {LV_TS_SPOILER3_R, 40}},
       {{AD_GEAR_LEFT_POSITION, 50},
        {AD_GEAR_RIGHT_POSITION, 15},
        {AD_GEAR_CENTER_POSITION, 98},
        {AD_ANTISKID_BRAKES_ACTIVE, 0}}},
      {"F/CTL", 11, false, {}, {{AD_ELEVATOR_TRIM_PCT, -20}}},
      {"F/CTL blue and green low",
       11,
       true,
       {{LV_Blue_Pressure, 1400},
        {LV_Green_Pressure, 1400},
        {LV_Yellow_Pressure, 1400},
        {LV_FBWRUD_EXTANIM, 0},
        {LV_FBWAlieron_L, 100},
        {LV_FBWAlieron_R, 100},
        {LV_FBWELEV_L, 75}},
       {{AD_ELEVATOR_TRIM_PCT, 100}}},
      {"STATUS", 13, false, {}, {}},
      {"STATUS pack 1 off", 13, true, {{LV_ECAM_CALL_75, -1}, {LV_PackcontrolL_off, 1}}, {}},
      {"CRUISE", 14, false, {}, {}},
      {"CRUISE",
       14,
       true,
       {{LV_Fuel_used_Eng1_calc, 1235}, {LV_Fuel_used_Eng2_calc, 1234}, {LV_EngL_Oil_qty, 9.96}},
       {}},
      {"THANKS", 99, false, {}, {}},
      {"THANKS", 99, true, {}, {}},
  };
  return cases;
}

// Sets the cache and the simulator block to the base state with the case on top. The door and STATUS timers
// are as the worker would have left them: doors closed long ago, STATUS selected 2 seconds ago.
inline void Apply(const PageCase& c) {
  // The state is shared by the whole process, so two cases cannot be prepared side by side; the
  // second would overwrite the first.
  SharedState& s = GetSharedState();
  // Without this clearing, a variable set only by the previous case, such as LV_EXT_Avail in the
  // ELEC failure, would carry over into the next picture.
  for (int i = 0; i < kNamedVarCount; ++i) {
    s.varBlock->records[i]->value = 0;
    s.varBlock->records[i]->previous = 0;
  }
  for (int i = 0; i < kAircraftDataCount; ++i) s.aircraftData->Set(i, 0);
  // The comma joins both assignments into the loop body. With previous equal to value, the
  // variable does not look as if it had just changed.
  for (const auto& [v, x] : BaseLvars()) Var(v).value = x, Var(v).previous = x;
  for (const auto& [i, x] : BaseSim()) s.aircraftData->Set(i, x);
  // Comes after both base tables so that the case wins wherever it names the same entry.
  for (const auto& [v, x] : c.lvars) Var(v).value = x, Var(v).previous = x;
  for (const auto& [i, x] : c.sim) s.aircraftData->Set(i, x);
  // Set after the lists, so the page field decides. Only the value is written; previous stays 0
  // from the clearing above, unlike the variables from the lists.
  Var(LV_LowECAM_Page).value = c.page;
  s.varBlock->DoorOpenTime = kAbsoluteTime - 120;
  s.varBlock->StatusOffTime = kAbsoluteTime - 2;
  // The open-door case starts its timer at the current time, giving 0 seconds elapsed where the
  // other cases have 120.
  if (c.page == 9 && c.failure) s.varBlock->DoorOpenTime = kAbsoluteTime;
}

// One lower frame of the gauge on a canvas of the given size, as a picture.
inline draw::RgbaImage DrawLower(D2DGauge& g, int size) {
  // The canvas is kept between calls and replaced only when the size changes. Comparing the width
  // is enough because this function makes only square canvases. One gauge can therefore draw all
  // cases in turn.
  if (!g.renderTarget || g.renderTarget->Width() != size)
    g.renderTarget = std::make_unique<draw::Canvas>(size, size);
  g.mode = 2;
  // Brushes are made once per gauge and kept, while the text formats are released after every
  // frame.
  if (!g.brushesCreated) g.CreateBrushes();
  g.LowerFrame();
  g.ReleaseTextFormats();
  // The contact sheet copies this picture row by row as size times 4 bytes, with no padding
  // between rows.
  return g.renderTarget->Snapshot();
}

}  // namespace monitordeck::pagestates
