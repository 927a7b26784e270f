#pragma once
// The aircraft's own choice of the lower ECAM page, which the ECAM module only reads ("LowECAM_Page"): the
// stand-in for the aircraft gauges that own that L:var. It follows the flight phase ("Flightmode") and shows
// the page of a failed system first. It writes the page only when its choice changes, so a page the crew
// selected (a scenario's "lvar LowECAM_Page N") stays until the phase or a failure calls another.
#include "platform/gauge/panel_store.h"

namespace host {

struct SdInputs {
  double flightmode = 0;
  double ignition = 0;  // "TS_PDS_ignition": 2 at IGN/START
  double green = 3000, blue = 3000, yellow = 3000;
  double ac1 = 1, ac2 = 1;
  double packL = 0, packR = 0;
  double apuMaster = 0, apuRpm = 0;
  double door3 = 0, door4 = 0;
};

// Page by phase: 1 and below DOOR/OXY, 2 ENGINE, 3 WHEEL, 4 ENGINE, 5 and 6 CRUISE, 7 to 9 WHEEL, later
// DOOR/OXY. From phase 2 on a failure comes first: hydraulics below 1500 psi HYD, an AC bus without a source
// ELEC, a pack control off BLEED; an APU starting shows APU, IGN/START ENGINE, an open door on the ground
// DOOR/OXY.
int AutoSdPage(const SdInputs& in);

class SdPageSelector {
 public:
  explicit SdPageSelector(gauge::PanelStore& panel) : panel_(panel) {}
  // One frame: reads the inputs, writes "LowECAM_Page" when the choice changed.
  void Step();

 private:
  gauge::PanelStore& panel_;
  int last_ = -1;
};

}  // namespace host
