#pragma once
// Company-route selection (page 10): the route files stored for the city pair of the plan (or of its
// alternate), five to a screen. Choosing one names it in the MAIN or ALTN company-route store and starts the
// loader, which rebuilds the plan from the file and brings the MCDU back to INIT A.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"

class cCoRte_Store;
class cFlightPlan;

class cMCDUPage_CoRTESelect : public CMCDUPage {
 public:
  explicit cMCDUPage_CoRTESelect(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  char filter[41] = {};  // the title: origin ident "/" destination ident
  int32_t first = 0;     // list index of the first route shown (0, 5, 10, ...)
  int32_t count = 0;     // routes matching at the last Draw

 private:
  // Pushed by INIT A's alternate entry (argument 99 above INIT A): the ALTN store and the alternate plan.
  bool AlternateRole() const;
  cCoRte_Store* Store() const;
};
