#pragma once
// A/C STATUS (page 27), the page the MCDU shows at power-up and after a data reset: aircraft and engine
// types, the active and the second navigation database with their AIRAC cycles, and the swap of the two.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"

class cMCDUPage_AircraftData : public CMCDUPage {
 public:
  explicit cMCDUPage_AircraftData(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Update() override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  uint8_t idlePerfCyan = 0;   // colour of the IDLE/PERF value; nothing sets it
  uint8_t swapPermitted = 0;  // on the ground: preflight or done

 private:
  uint32_t resetsDrawn_ = 0;  // the hub's count of served resets when the page last drew
};
