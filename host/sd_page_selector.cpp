#include "host/sd_page_selector.h"

namespace host {

int AutoSdPage(const SdInputs& in) {
  constexpr int kEngine = 1, kBleed = 2, kElec = 4, kHyd = 5, kApu = 7, kDoor = 9, kWheel = 10, kCruise = 14;
  const double phase = in.flightmode;
  const bool engines = phase >= 2 && phase < 10;
  if (engines) {
    if (in.green < 1500 || in.blue < 1500 || in.yellow < 1500) return kHyd;
    if (in.ac1 == 0 || in.ac2 == 0) return kElec;
    if (in.packL == 1 || in.packR == 1) return kBleed;
  }
  if (in.apuMaster != 0 && !(in.apuRpm > 99)) return kApu;
  if (in.ignition == 2) return kEngine;
  const bool ground = phase <= 3 || phase >= 9;
  if (ground && (in.door3 != 0 || in.door4 != 0)) return kDoor;
  if (phase <= 1) return kDoor;
  if (phase < 3) return kEngine;
  if (phase < 4) return kWheel;
  if (phase < 5) return kEngine;
  if (phase < 7) return kCruise;
  if (phase < 10) return kWheel;
  return kDoor;
}

void SdPageSelector::Step() {
  SdInputs in;
  in.flightmode = panel_.GetLVar("Flightmode");
  in.ignition = panel_.GetLVar("TS_PDS_ignition");
  in.green = panel_.GetLVar("Green_Pressure");
  in.blue = panel_.GetLVar("Blue_Pressure");
  in.yellow = panel_.GetLVar("Yellow_Pressure");
  in.ac1 = panel_.GetLVar("AC1_Conf");
  in.ac2 = panel_.GetLVar("AC2_Conf");
  in.packL = panel_.GetLVar("PackcontrolL_off");
  in.packR = panel_.GetLVar("PackcontrolR_off");
  in.apuMaster = panel_.GetLVar("TS_OVH_APU_MASTER");
  in.apuRpm = panel_.GetLVar("APU_PCT_RPM");
  in.door3 = panel_.GetLVar("TS_Cabindoor3");
  in.door4 = panel_.GetLVar("TS_Cabindoor4");
  const int page = AutoSdPage(in);
  if (page == last_) return;
  last_ = page;
  panel_.SetLVar("LowECAM_Page", page);
}

}  // namespace host
