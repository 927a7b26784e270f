#pragma once
// NAVAID (page 21): looks up a navaid of the database or the pilot-stored data by its identifier and shows
// its class, position, frequency, elevation, figure of merit, station declination or course. Several
// navaids of one identifier go through DUPLICATE NAMES.
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"

class cMCDUPage_NavaidLookup : public CMCDUPage {
 public:
  explicit cMCDUPage_NavaidLookup(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  cList<cLookupCandidate> found;  // the candidates of the last lookup
  cNavNavaid navaid{};            // the navaid shown
  uint8_t showing = 0;

 private:
  void Show(const cLookupCandidate& candidate);
};
