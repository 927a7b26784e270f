#pragma once
// INIT B (page 9): fuel and weights before the flight. The pilot enters taxi fuel, route and final reserves,
// ZFW with its centre of gravity and block fuel; the page shows what the predictions make of them. While the
// secondary plan is shown the page edits the secondary plan's record.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"

class cFlightPlan;

class cMCDUPage_InitB : public CMCDUPage {
 public:
  explicit cMCDUPage_InitB(cMCDU_Device* device) : CMCDUPage(device) {}

  void Update() override;
  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // TOW from ZFW, block and taxi fuel, once ZFW and block are both known.
  static void ComputeTakeoffWeight(cMCDUPage_InitB* page);

  int32_t tick = 0;

 private:
  // The plan the page works on and its mode (4: the secondary plan).
  cFlightPlan* Plan(int* mode) const;
};
