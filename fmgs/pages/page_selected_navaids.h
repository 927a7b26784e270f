#pragma once
// SELECTED NAVAIDS (page 29): the navaids the own side has tuned (each opens NAVAID), the list of up to six
// navaids that the autotuning and RAD NAV must leave alone, and the GPS selection. POSITION MONITOR's
// "NAVAIDS>" opens it; "<RETURN" goes back. The list and the GPS flag live in the hub.
#include "fmgs/core/list.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"

class cMCDUPage_SelectedNavaids : public CMCDUPage {
 public:
  static constexpr int kDeselectedMax = 6;

  explicit cMCDUPage_SelectedNavaids(cMCDU_Device* device) : CMCDUPage(device) {}

  // Redraws on every pass: the tuned navaids change underneath.
  void Update() override;
  void OnKey(int key, uint32_t flags) override;
  // With a deselection pending, argument n adds its candidate n (1..) to the list; 0 adds nothing.
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  cList<cLookupCandidate> found;  // the candidates of the identifier being deselected

 private:
  void DeselectLine(int line);
};
