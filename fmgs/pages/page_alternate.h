#pragma once
// ALTERNATE (page 31): the alternate of the plan being revised, another alternate the pilot enters, making
// it the alternate (the alternate plan rebuilt from the destination) or NO ALTN. Edits go into the
// alternate temporary (or the secondary's alternate plan); the F-PLN pages commit them.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/pages/fp_revision.h"

class cFlightPlan;

class cMCDUPage_Alternate : public CMCDUPage {
 public:
  explicit cMCDUPage_Alternate(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  bool distValid = false;
  bool distEntered = false;
  int otherDist = 0;
  // -1 no alternate, nothing entered; 0 no alternate, another entered; 2 the alternate, or nothing entered;
  // 3 another alternate entered
  int screenKind = -1;
  bool altnChanged = false;
  bool isPlanAltn = false;
  char otherIdent[10] = {};
  double otherLat = -201.0;
  double otherLon = -201.0;

 private:
  bool SecondaryShown() const;
  cFlightPlan* MainPlan() const;
  cFlightPlan* AltnPlan() const;
  bool AltnSet() const;
  // The entered airport as the alternate: the plan rebuilt from the main destination.
  void RebuildAltn(cFlightPlan* altn, const cFlightPlan* main);
  void TakeOther(const char* name, double lat, double lon);
  void MakeAlternate();
  void NoAlternate();

  cFPRevision rev_;
};
