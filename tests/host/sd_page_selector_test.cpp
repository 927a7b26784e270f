// The aircraft's choice of the lower ECAM page: warnings call their system's page, failures come before the
// phase, and the page is written only when the choice changes.
#include "host/sd_page_selector.h"

#include <gtest/gtest.h>

#include <map>

namespace host {
namespace {

using Values = std::map<std::string, double>;

// A running aircraft with every system normal; a case changes what it names.
int Page(const Values& lvars, const Values& simvars = {}) {
  Values l = {{"0TURB ENG CORRECTED N1:1", 20},
              {"0TURB ENG CORRECTED N1:2", 20},
              {"Green_Pressure", 3000},
              {"Blue_Pressure", 3000},
              {"Yellow_Pressure", 3000},
              {"AC1_Conf", 1},
              {"AC2_Conf", 1}};
  Values s = {{"GENERAL ENG COMBUSTION:1", 1}, {"GENERAL ENG COMBUSTION:2", 1}};
  for (const auto& [k, v] : lvars) l[k] = v;
  for (const auto& [k, v] : simvars) s[k] = v;
  auto read = [](const Values& m) {
    return [&m](const std::string& name) {
      const auto it = m.find(name);
      return it == m.end() ? 0.0 : it->second;
    };
  };
  return AutoSdPage(read(l), read(s));
}

TEST(SdPageSelector, PhasesWarningsAndFailures) {
  const struct {
    const char* what;
    Values lvars, simvars;
    int page;
  } cases[] = {
      {"parked", {{"Flightmode", 1}}, {}, 9},
      {"engine start", {{"Flightmode", 2}}, {}, 1},
      {"taxi", {{"Flightmode", 3}}, {}, 10},
      {"take-off", {{"Flightmode", 4}}, {}, 1},
      {"climb", {{"Flightmode", 5}}, {}, 14},
      {"cruise", {{"Flightmode", 6}}, {}, 14},
      {"approach", {{"Flightmode", 7}}, {}, 10},
      {"after landing", {{"Flightmode", 9}}, {}, 10},
      {"at the gate", {{"Flightmode", 10}}, {}, 9},
      // Warnings call their system's page, the first in priority order wins.
      {"ENG 1 FIRE in cruise", {{"Flightmode", 6}, {"ECAM_CALL_104", 1}}, {}, 1},
      {"ENG 2 FIRE on the ground", {{"Flightmode", 1}, {"ECAM_CALL_105", 1}}, {}, 1},
      {"cleared fire", {{"Flightmode", 6}, {"ECAM_CALL_104", -1}}, {}, 14},
      {"APU FIRE", {{"Flightmode", 6}, {"ECAM_CALL_106", 1}}, {}, 7},
      {"fire before a fuel caution", {{"Flightmode", 6}, {"ECAM_CALL_48", 1}, {"ECAM_CALL_105", 1}}, {}, 1},
      {"ENG 2 OIL LO PR", {{"Flightmode", 6}, {"ECAM_CALL_02", 1}}, {}, 1},
      {"ENG 1 SHUT DOWN", {{"Flightmode", 6}, {"ECAM_CALL_18", 1}}, {}, 1},
      {"ENG OIL HI TEMP", {{"Flightmode", 6}, {"ECAM_CALL_17", 1}}, {}, 1},
      {"FUEL L OUTER TK LO TEMP", {{"Flightmode", 6}, {"ECAM_CALL_48", 1}}, {}, 6},
      {"FUEL R OUTER TK LO TEMP", {{"Flightmode", 6}, {"ECAM_CALL_49", 1}}, {}, 6},
      {"FUEL CTR TK PUMPS OFF", {{"Flightmode", 5}, {"ECAM_CALL_47", 1}}, {}, 6},
      {"BRAKES HOT", {{"Flightmode", 3}, {"ECAM_CALL_14", 1}}, {}, 10},
      {"L/G GEAR NOT DOWN", {{"Flightmode", 7}, {"ECAM_CALL_58", 1}}, {}, 10},
      {"F/CTL SPD BRK STILL OUT", {{"Flightmode", 6}, {"ECAM_WCALL_16", 1}}, {}, 11},
      {"AIR PACK 2 OFF", {{"Flightmode", 6}, {"ECAM_CALL_83", 1}}, {}, 2},
      {"ELEC BAT 1 OFF", {{"Flightmode", 1}, {"ECAM_CALL_75", 1}}, {}, 4},
      {"a gate at 0.5 is not set", {{"Flightmode", 6}, {"ECAM_CALL_104", 0.5}}, {}, 14},
      // An engine failure in flight, before the hydraulics and generator it takes with it.
      {"engine 2 out in cruise",
       {{"Flightmode", 6}, {"Green_Pressure", 0}},
       {{"GENERAL ENG COMBUSTION:2", 0}},
       1},
      {"engine 1 out on approach", {{"Flightmode", 8}}, {{"GENERAL ENG COMBUSTION:1", 0}}, 1},
      {"one engine taxi", {{"Flightmode", 3}}, {{"GENERAL ENG COMBUSTION:2", 0}}, 10},
      {"engines off at the gate",
       {{"Flightmode", 10}},
       {{"GENERAL ENG COMBUSTION:1", 0}, {"GENERAL ENG COMBUSTION:2", 0}},
       9},
      // System failures from engine start on.
      {"hydraulics before electrics", {{"Flightmode", 5}, {"Blue_Pressure", 1499}, {"AC1_Conf", 0}}, {}, 5},
      {"AC bus", {{"Flightmode", 5}, {"Blue_Pressure", 1500}, {"AC1_Conf", 0}}, {}, 4},
      {"pack", {{"Flightmode", 5}, {"PackcontrolR_off", 1}}, {}, 2},
      {"pack at 0.5", {{"Flightmode", 5}, {"PackcontrolR_off", 0.5}}, {}, 14},
      {"no pressure before engine start", {{"Flightmode", 1}, {"Green_Pressure", 0}}, {}, 9},
      // Engine start: no hydraulic pressure yet, ground power on both buses, is normal.
      {"engine start, unpressurised",
       {{"Flightmode", 2},
        {"Green_Pressure", 0},
        {"Blue_Pressure", 0},
        {"Yellow_Pressure", 0},
        {"AC1_Conf", 4},
        {"AC2_Conf", 4}},
       {{"GENERAL ENG COMBUSTION:1", 0}, {"GENERAL ENG COMBUSTION:2", 0}},
       1},
      {"engine 1 started, green pressurised",
       {{"Flightmode", 2}, {"Blue_Pressure", 3000}, {"Yellow_Pressure", 0}},
       {{"GENERAL ENG COMBUSTION:2", 0}},
       1},
      {"green lost with engine 1 running", {{"Flightmode", 6}, {"Green_Pressure", 0}}, {}, 5},
      {"yellow lost with engine 2 running", {{"Flightmode", 6}, {"Yellow_Pressure", 0}}, {}, 5},
      {"generator 1 off line", {{"Flightmode", 6}, {"AC1_Conf", 2}}, {}, 4},
      {"engine 1 starting, its generator not yet on line",
       {{"Flightmode", 2}, {"AC1_Conf", 4}, {"AC2_Conf", 4}, {"0TURB ENG CORRECTED N1:1", 12}},
       {{"GENERAL ENG COMBUSTION:2", 0}},
       1},
      {"generator 2 off line", {{"Flightmode", 6}, {"AC2_Conf", 3}}, {}, 4},
      {"APU starting", {{"Flightmode", 1}, {"TS_OVH_APU_MASTER", 1}, {"APU_PCT_RPM", 99}}, {}, 7},
      {"APU running", {{"Flightmode", 3}, {"TS_OVH_APU_MASTER", 1}, {"APU_PCT_RPM", 99.5}}, {}, 10},
      // Every door and exit on the ground; in flight the warnings speak for them.
      {"cargo door 3", {{"Flightmode", 3}, {"TS_Cabindoor3", 1}}, {}, 9},
      {"cargo door 4", {{"Flightmode", 10}, {"TS_Cabindoor4", 1}}, {}, 9},
      {"exit 0", {{"Flightmode", 3}}, {{"EXIT OPEN:0", 100}}, 9},
      {"exit 1", {{"Flightmode", 9}}, {{"EXIT OPEN:1", 5}}, 9},
      {"exit 2", {{"Flightmode", 2}}, {{"EXIT OPEN:2", 100}}, 9},
      {"exit 3", {{"Flightmode", 3}}, {{"EXIT OPEN:3", 100}}, 9},
      {"exit in flight", {{"Flightmode", 5}}, {{"EXIT OPEN:0", 100}}, 14},
  };
  for (const auto& c : cases) EXPECT_EQ(Page(c.lvars, c.simvars), c.page) << c.what;
}

// Both engines running, every system normal, in the given phase.
void RunningAircraft(gauge::PanelStore& panel, sim::World& world, double phase) {
  for (const char* v : {"Green_Pressure", "Blue_Pressure", "Yellow_Pressure"}) panel.SetLVar(v, 3000);
  panel.SetLVar("AC1_Conf", 1);
  panel.SetLVar("AC2_Conf", 1);
  panel.SetLVar("Flightmode", phase);
  world.SetVariable("GENERAL ENG COMBUSTION:1", 1, "bool");
  world.SetVariable("GENERAL ENG COMBUSTION:2", 1, "bool");
}

TEST(SdPageSelector, WritesOnlyWhenItsChoiceChanges) {
  gauge::PanelStore panel;
  sim::World world;
  RunningAircraft(panel, world, 5);
  SdPageSelector selector(panel, world);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 14);
  panel.SetLVar("LowECAM_Page", 6);  // the crew selects FUEL
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 6);
  panel.SetLVar("Flightmode", 7);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 10);
  // The simulator's own variables: an engine that stops in flight, an exit opened at the gate.
  world.SetVariable("GENERAL ENG COMBUSTION:2", 0, "bool");
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 1);
  panel.SetLVar("Flightmode", 10);
  world.SetVariable("EXIT OPEN:2", 100, "percent");
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 9);
}

// STATUS comes up by itself when the crew clears a warning and STATUS has something to say (here the pack
// the caution asked to switch off), and gives way at the next phase; with nothing to say the page of the
// phase comes back.
TEST(SdPageSelector, StatusAfterAClearedWarning) {
  gauge::PanelStore panel;
  sim::World world;
  RunningAircraft(panel, world, 6);
  SdPageSelector selector(panel, world);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 14);
  panel.SetLVar("ECAM_CALL_82", 1);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 2);
  panel.SetLVar("PackcontrolL_off", 1);  // the crew switches the pack off
  panel.SetLVar("ECAM_CALL_82", -1);     // and clears the caution
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 13);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 13);
  panel.SetLVar("Flightmode", 7);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 2);  // the pack control off calls BLEED again
  // A warning cleared with nothing for STATUS: the page of the phase.
  panel.SetLVar("PackcontrolL_off", 0);
  panel.SetLVar("Flightmode", 6);
  panel.SetLVar("ECAM_CALL_105", 1);
  selector.Step();
  panel.SetLVar("ECAM_CALL_105", -1);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 14);
}

}  // namespace
}  // namespace host
