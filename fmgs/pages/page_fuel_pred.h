#pragma once
// FUEL PRED (page 37): arrival time and fuel at the destination and the alternate, the reserves, the fuel on
// board and the weights, from engine start on. Always on the primary plan and its alternate.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"

class cMCDUPage_FuelPred : public CMCDUPage {
 public:
  explicit cMCDUPage_FuelPred(cMCDU_Device* device) : CMCDUPage(device) {}

  void Update() override;
  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override { Draw(); }
  void Draw() override;
  void AirportKey(int) override {}

  int32_t tick = 0;
};
