#pragma once
// DUPLICATE NAMES (page 17): the candidates of an identifier entry, nearest first, five at a time. The
// pilot's choice goes back to the asking page as the argument of its activation (1..count, or 0 for
// RETURN). The list stays sorted in the device, so that the answer indexes the sorted order.
#include "fmgs/core/list.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"

class cMCDUPage_DuplicateName : public CMCDUPage {
 public:
  explicit cMCDUPage_DuplicateName(cMCDU_Device* device) : CMCDUPage(device) {}

  void OnKey(int key, uint32_t flags) override;
  // Argument 0 shows the device's first candidate list, any other its second.
  void Activate(int argument) override;
  void AirportKey(int) override {}

  // Sorts a list ascending by whole nautical miles from a position (degrees), the way the page does.
  static void SortByDistance(cList<cLookupCandidate>* list, double latitude, double longitude);

  cList<cLookupCandidate>* shown = nullptr;
  int firstShown = 0;
  int linesShown = 0;

 private:
  void BuildScreen();
};

// Puts the candidates of an entry in the device's first list and pushes DUPLICATE NAMES to choose one.
void AskDuplicateNames(cMCDU_Device* device, const cList<cLookupCandidate>& candidates);
