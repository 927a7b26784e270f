// The aircraft's choice of the lower ECAM page: by phase, failures first, written only when it changes.
#include "host/sd_page_selector.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(SdPageSelector, PhasesAndFailures) {
  const std::pair<double, int> phases[] = {{0, 9},  {1, 9},  {2, 1},  {3, 10}, {4, 1}, {5, 14},
                                           {6, 14}, {7, 10}, {8, 10}, {9, 10}, {10, 9}};
  for (const auto& [phase, page] : phases) {
    SdInputs in;
    in.flightmode = phase;
    EXPECT_EQ(AutoSdPage(in), page) << phase;
  }
  SdInputs in;
  in.flightmode = 5;
  in.blue = 1499;
  in.ac1 = 0;
  EXPECT_EQ(AutoSdPage(in), 5);  // hydraulics before electrics
  in.blue = 1500;
  EXPECT_EQ(AutoSdPage(in), 4);
  in.ac1 = 1;
  in.packR = 1;
  EXPECT_EQ(AutoSdPage(in), 2);
  in.packR = 0.5;  // only exactly 1 counts as off
  EXPECT_EQ(AutoSdPage(in), 14);
  in.flightmode = 1;
  in.green = 0;  // before engine start the pressures are no failure
  EXPECT_EQ(AutoSdPage(in), 9);
  in.apuMaster = 1;
  in.apuRpm = 99;
  EXPECT_EQ(AutoSdPage(in), 7);
  in.apuRpm = 99.5;
  in.green = 3000;
  in.door3 = 1;
  in.flightmode = 3;
  EXPECT_EQ(AutoSdPage(in), 9);
  in.flightmode = 5;  // a door in flight is left to the warnings
  EXPECT_EQ(AutoSdPage(in), 14);
}

TEST(SdPageSelector, WritesOnlyWhenItsChoiceChanges) {
  gauge::PanelStore panel;
  for (const char* v : {"Green_Pressure", "Blue_Pressure", "Yellow_Pressure"}) panel.SetLVar(v, 3000);
  panel.SetLVar("AC1_Conf", 1);
  panel.SetLVar("AC2_Conf", 1);
  panel.SetLVar("Flightmode", 5);
  SdPageSelector selector(panel);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 14);
  panel.SetLVar("LowECAM_Page", 6);  // the crew selects FUEL
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 6);
  panel.SetLVar("Flightmode", 7);
  selector.Step();
  EXPECT_EQ(panel.GetLVar("LowECAM_Page"), 10);
}

}  // namespace
}  // namespace host
