// Company routes: the input is a route file ("FlightPlans\FUZZ.flp"), loaded through the pages on the
// installed module as the CO RTE entry loads it, while the gauge and the update thread run.
#include <cstdint>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/corte_loader.h"
#include "fmgs/plan/corte_store.h"
#include "fuzz/fmgs_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FmgsModule module;
  module.Reinstall();
  // Odd sizes load the whole route (procedures too), even ones the en-route part only.
  navdata_test::WriteText(module.folders().tessaro() / "FMGS.ini",
                          std::string("[CoRte]\nFullRoute=") + (size % 2 ? "1" : "0") + "\n");
  navdata_test::WriteText(module.folders().tessaro() / "FlightPlans" / "FUZZ.flp",
                          std::string(reinterpret_cast<const char*>(data), size));
  cFMGS_Root* root = module.root();
  cCoRte_Store* store = root->fmgcData->coRteMain;
  root->mcdu->KeyDispatch(kKeyInit);  // the route is entered on INIT A
  {
    cMcduPageWork work(root->mcdu);
    store->SetName("FUZZ");
  }
  if (!CoRteStartLoad(store)) return 0;
  for (int i = 0; i < 2000 && CoRteLoadRunning(); ++i) module.Frames(1);
  CoRteStopLoad();
  return 0;
}
