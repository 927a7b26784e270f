#pragma once
// SEC INDEX (page 3): the secondary flight plan: copy the active plan into it, show it on the F-PLN pages,
// delete it, activate it, and reach INIT A and the PERF pages for it. Every key drops open temporaries.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/pages/fp_revision.h"

class cMCDUPage_SecFPlan : public CMCDUPage {
 public:
  explicit cMCDUPage_SecFPlan(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int) override { Draw(); }
  void Draw() override;
  void AirportKey(int) override {}

  bool secCopied = false;

 private:
  void ShowSecondary();
  void ActivateSecondary();

  cFPRevision rev_;
};
