// The key storm through the pages: every input byte is a key of the MCDU (the 69 keys and codes beyond
// them), pressed on the installed module; the gauge draws and the update thread runs every few keys.
#include <cstdint>

#include "fmgs/mcdu/mcdu_device.h"
#include "fuzz/fmgs_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FmgsModule module;
  module.Reinstall();
  cMCDU_Device* mcdu = module.root()->mcdu;
  for (size_t i = 0; i < size && i < 512; ++i) {
    // Mostly real keys, sometimes any byte, as the remote MCDU's pipe may send.
    mcdu->KeyDispatch(data[i] < 240 ? data[i] % 69 : data[i]);
    if (i % 16 == 15) module.Frames(1);
  }
  module.Frames(1);
  return 0;
}
