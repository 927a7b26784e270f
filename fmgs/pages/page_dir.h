#pragma once
// DIR TO (page 33): a direct-to from the present position to a waypoint of the active plan, built in the
// temporary plan and made active by INSERT. The page keeps waypoint ids, never records: the plans are
// copied under it by other threads, so every key and every draw looks its waypoints up again under the
// flight-plan lock.
#include <cstdint>
#include <vector>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/pages/fp_revision.h"

class cFlightPlan;
class cFPWaypoint;

class cMCDUPage_Dir : public CMCDUPage {
 public:
  explicit cMCDUPage_Dir(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // The direct-to to the chosen list entry; lock taken.
  void SelectPoint(bool fromList);
  // A fresh temporary copy of the active plan when one is open, and the list rebuilt from the active plan.
  void RefreshWptList();
  // Index of the first list entry whose ident is the text; -1 none.
  int FindListIdent(const char* text) const;

  int wptListTop = 1;
  int wptListSel = -1;
  double dirTimeToGo = 0.0;  // s
  double dirDistToGo = 0.0;  // NM
  int targetId = -1;         // the target in the plan in use; -1 none
  bool targetChosen = false;
  int dirMode = 1;  // 1 DIRECT TO, 2 ABEAM PTS, 3 RADIAL IN, 4 RADIAL OUT
  int radialEntered = -1;
  std::vector<int> listIds;  // F-PLN WPTS: ids of waypoints of the active plan

 private:
  void Defaults();
  void BuildList(bool ppos);
  void NewEntry();
  bool TargetExists() const { return targetChosen; }
  cFPRevision rev_;
};
