#pragma once
// DATA INDEX (page 1): two index pages, the monitors and A/C STATUS on the first, the database lookups and
// the pilot-stored elements on the second. The pages it opens are pushed, so that they can return here.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"

class cMCDUPage_DataIndex : public CMCDUPage {
 public:
  explicit cMCDUPage_DataIndex(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  uint8_t firstPage = 0;  // 1: page 1/2 is shown, 0: page 2/2
};
