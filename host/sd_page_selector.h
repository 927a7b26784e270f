#pragma once
// The aircraft's own choice of the lower ECAM page, which the ECAM module only reads ("LowECAM_Page"): the
// stand-in for the aircraft gauges that own that L:var. A warning calls the page of its system, an engine
// failure in flight ENGINE, a failed system its page, an open door on the ground DOOR/OXY; otherwise the page
// follows the flight phase ("Flightmode"). It writes the page only when its choice changes, so a page the
// crew selected (a scenario's "lvar LowECAM_Page N") stays until a phase, a warning or a failure calls
// another.
#include <functional>
#include <string>
#include <vector>

#include "platform/gauge/panel_store.h"
#include "platform/sim/world.h"

namespace host {

// A value by name: an L:var, or a simulator variable of the user aircraft ("GENERAL ENG COMBUSTION:n" as a
// bool, "EXIT OPEN:n" in percent).
using SdValue = std::function<double(const std::string& name)>;

// First that holds:
// - a warning gate at exactly 1, in the warning display's order: ENG FIRE, ENG OIL LO PR, ENG SHUT DOWN and
//   ENG OIL HI TEMP ENGINE; APU FIRE APU; FUEL cautions FUEL; BRAKES HOT and L/G GEAR NOT DOWN WHEEL; F/CTL
//   SPD BRK STILL OUT F/CTL; AIR PACK OFF BLEED; ELEC BAT OFF ELEC;
// - in flight (3 < phase < 9) an engine that does not burn fuel: ENGINE;
// - from phase 2 on a failure: hydraulics below 1500 psi HYD, an AC bus without a source ELEC, a pack control
//   off BLEED;
// - the APU starting APU, IGN/START ENGINE, any door or exit open on the ground (phase up to 3, or 9 on)
//   DOOR/OXY;
// - by phase: 1 and below DOOR/OXY, 2 ENGINE, 3 WHEEL, 4 ENGINE, 5 and 6 CRUISE, 7 to 9 WHEEL, later
//   DOOR/OXY.
int AutoSdPage(const SdValue& lvar, const SdValue& simvar);

// Whether STATUS has something to say, as its page lists it: the battery cautions of the APU start, a pack
// control off beside its running engine.
bool StatusHasContent(const SdValue& lvar, const SdValue& simvar);

class SdPageSelector {
 public:
  SdPageSelector(gauge::PanelStore& panel, const sim::World& world) : panel_(panel), world_(world) {}
  // One frame: reads the inputs, writes "LowECAM_Page" when the choice changed. STATUS is called when the
  // crew clears a warning (its gate goes from 1 to -1) and STATUS has something to say; it stays until a
  // warning calls another page, the phase changes or STATUS has nothing more to say.
  void Step();
  // Taken up again after the crew chose pages by hand: the next frame writes its choice whatever it was.
  void Resume() { last_ = -1; }

 private:
  gauge::PanelStore& panel_;
  const sim::World& world_;
  int last_ = -1;
  std::vector<std::string> warnings_set_;  // gates at 1 in the last frame
  bool status_called_ = false;
  double status_phase_ = 0.0;
};

}  // namespace host
