#pragma once
// MCDU MENU (page 0): leads to the FMGC (INIT A) and stores the flight plan as a company route under a name
// typed into the scratchpad.
#include "fmgs/mcdu/mcdu_page.h"

class cMCDUPage_Menu : public CMCDUPage {
 public:
  explicit cMCDUPage_Menu(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void AirportKey(int) override {}

  // Writes the screen. Selecting the page does not rewrite it: the route name shown is the one present at
  // the last build (the device's construction or the last save).
  void BuildScreen();
};
