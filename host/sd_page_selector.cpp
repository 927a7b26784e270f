#include "host/sd_page_selector.h"

#include <string>

namespace host {
namespace {

constexpr int kEngine = 1, kBleed = 2, kElec = 4, kHyd = 5, kFuel = 6, kApu = 7, kDoor = 9, kWheel = 10,
              kFlightControls = 11, kStatus = 13, kCruise = 14;

struct PageCall {
  const char* gate;
  int page;
};

// The warnings that have a system page, in the warning display's priority order.
constexpr PageCall kWarningCalls[] = {
    {"ECAM_CALL_104", kEngine}, {"ECAM_CALL_105", kEngine},         {"ECAM_CALL_106", kApu},
    {"ECAM_CALL_01", kEngine},  {"ECAM_CALL_02", kEngine},          {"ECAM_CALL_18", kEngine},
    {"ECAM_CALL_19", kEngine},  {"ECAM_CALL_14", kWheel},           {"ECAM_CALL_48", kFuel},
    {"ECAM_CALL_49", kFuel},    {"ECAM_WCALL_16", kFlightControls}, {"ECAM_CALL_82", kBleed},
    {"ECAM_CALL_83", kBleed},   {"ECAM_CALL_16", kEngine},          {"ECAM_CALL_17", kEngine},
    {"ECAM_CALL_47", kFuel},    {"ECAM_CALL_58", kWheel},           {"ECAM_CALL_75", kElec},
    {"ECAM_CALL_76", kElec},
};

}  // namespace

int AutoSdPage(const SdValue& lvar, const SdValue& simvar) {
  for (const PageCall& c : kWarningCalls)
    if (lvar(c.gate) == 1) return c.page;

  const double phase = lvar("Flightmode");
  const bool burning1 = simvar("GENERAL ENG COMBUSTION:1") != 0,
             burning2 = simvar("GENERAL ENG COMBUSTION:2") != 0;
  if (phase > 3 && phase < 9 && !(burning1 && burning2)) return kEngine;
  if (phase >= 2 && phase < 10) {
    // A system is lost when its pump runs and it stays below 1500 psi: green on engine 1's pump, yellow on
    // engine 2's, blue on the electric pump that runs with either. Unpressurised before the start is normal.
    const bool hyd_lost = (burning1 && lvar("Green_Pressure") < 1500) ||
                          (burning2 && lvar("Yellow_Pressure") < 1500) ||
                          ((burning1 || burning2) && lvar("Blue_Pressure") < 1500);
    if (hyd_lost) return kHyd;
    // A bus without a source, or the generator of an engine that runs at idle or above (the N1 at which a
    // generator comes on line) off line, its bus fed from elsewhere.
    const bool gen1_off = burning1 && lvar("0TURB ENG CORRECTED N1:1") >= 18 && lvar("AC1_Conf") != 1;
    const bool gen2_off = burning2 && lvar("0TURB ENG CORRECTED N1:2") >= 18 && lvar("AC2_Conf") != 1;
    if (lvar("AC1_Conf") == 0 || lvar("AC2_Conf") == 0 || gen1_off || gen2_off) return kElec;
    if (lvar("PackcontrolL_off") == 1 || lvar("PackcontrolR_off") == 1) return kBleed;
  }
  if (lvar("TS_OVH_APU_MASTER") != 0 && !(lvar("APU_PCT_RPM") > 99)) return kApu;
  if (lvar("TS_PDS_ignition") == 2) return kEngine;
  const bool ground = phase <= 3 || phase >= 9;
  bool door = lvar("TS_Cabindoor3") != 0 || lvar("TS_Cabindoor4") != 0;
  for (int i = 0; i < 4; ++i) door = door || simvar("EXIT OPEN:" + std::to_string(i)) != 0;
  if (ground && door) return kDoor;
  if (phase <= 1) return kDoor;
  if (phase < 3) return kEngine;
  if (phase < 4) return kWheel;
  if (phase < 5) return kEngine;
  if (phase < 7) return kCruise;
  if (phase < 10) return kWheel;
  return kDoor;
}

bool StatusHasContent(const SdValue& lvar, const SdValue& simvar) {
  return lvar("ECAM_CALL_75") != 0 || lvar("ECAM_CALL_76") != 0 ||
         (lvar("PackcontrolL_off") == 1 && simvar("GENERAL ENG COMBUSTION:1") != 0) ||
         (lvar("PackcontrolR_off") == 1 && simvar("GENERAL ENG COMBUSTION:2") != 0);
}

void SdPageSelector::Step() {
  const SdValue lvar = [this](const std::string& name) { return panel_.GetLVar(name); };
  const SdValue simvar = [this](const std::string& name) {
    return world_.GetVariable(name, name.rfind("EXIT OPEN", 0) == 0 ? "percent" : "bool");
  };
  int page = AutoSdPage(lvar, simvar);
  // A warning cleared by the crew: the gates that were at 1 and now read -1.
  bool cleared = false, warning = false;
  std::vector<std::string> set;
  for (const PageCall& c : kWarningCalls) {
    const double gate = lvar(c.gate);
    if (gate == 1) set.emplace_back(c.gate);
    warning = warning || gate == 1;
    if (gate == -1)
      for (const std::string& was : warnings_set_) cleared = cleared || was == c.gate;
  }
  warnings_set_ = std::move(set);
  const double phase = lvar("Flightmode");
  if (cleared && StatusHasContent(lvar, simvar)) {
    status_called_ = true;
    status_phase_ = phase;
  }
  if (status_called_ && (warning || phase != status_phase_ || !StatusHasContent(lvar, simvar)))
    status_called_ = false;
  if (status_called_) page = kStatus;
  if (page == last_) return;
  last_ = page;
  panel_.SetLVar("LowECAM_Page", page);
}

}  // namespace host
