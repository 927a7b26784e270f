#pragma once
// DIR TO (page 33): a direct-to from the present position to a waypoint of the active plan, built in the
// temporary plan and made active by INSERT, optionally with abeam points of the skipped waypoints or with an
// inbound or outbound radial of the target. The page keeps waypoint ids, never records: the plans are copied
// under it by other threads, so every key, every draw and every call of the path builder looks its waypoints
// up again under the flight-plan lock.
#include <cstdint>
#include <vector>

#include "fmgs/core/nav_math.h"
#include "fmgs/path/lnav.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/pages/fp_revision.h"

class cFlightPlan;
class cFPWaypoint;

class cMCDUPage_Dir : public CMCDUPage {
 public:
  explicit cMCDUPage_Dir(cMCDU_Device* device);
  ~cMCDUPage_Dir() override;

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // The direct-to to the chosen list entry; lock taken.
  void SelectPoint(bool fromList);
  // The point typed on the first line that is no list entry (LAT/LON, PLACE/BRG/DIST, PLACE-BRG/PLACE-BRG or
  // an ident): its places named through DUPLICATE NAMES, a typed position named by a pilot-stored waypoint
  // (NEW WAYPOINT makes one when there is none), then the direct-to to it.
  void SelectEntered();
  // A fresh temporary copy of the active plan when one is open, and the list rebuilt from the active plan.
  void RefreshWptList();
  // Index of the first list entry whose ident is the text; -1 none. Scrolls the list on the way.
  int FindListIdent(const char* text);

  // ABEAM PTS: the skipped waypoints abeam the direct course become abeam points of the temporary.
  void BuildAbeamPoints();
  // RADIAL IN (outbound false) or RADIAL OUT from the scratchpad.
  void EnterRadial(bool outbound);
  // The radial's intercept point where the track meets it; (-201, -201) when it lies behind. Adds the
  // "INTCPT" point to the plan in use when the intercept appears and removes it when it goes. Lock held.
  cLatLon UpdateRadialIntercept(double trackDeg, const cLatLon& aircraft);
  // The DIR TO target in the plan (and its index; 0 when none); null when the plan flies no DIR TO. Lock
  // held. The pointer is valid only while the lock is held.
  cFPWaypoint* PointTarget(const cFlightPlan* plan, int* index) const;
  // The guidance's end of a radial: the page's DIR TO state reset, and the radial L:vars cleared when asked.
  void DeleteRadialIn(bool deletion);
  // A restored flight: the state reset, then the radial (true, 0..360; anything else none) in RADIAL IN.
  void RestoreRadial(int radial);

  int wptListTop = 1;
  int wptListSel = -1;
  double dirTimeToGo = 0.0;  // s
  double dirDistToGo = 0.0;  // NM
  int targetId = -1;         // the target in the plan in use; -1 none
  bool targetChosen = false;
  bool pointEntered = false;  // the target is enteredPoint
  cLookupCandidate enteredPoint;
  int entryKind = -1;  // ResolveWaypointEntry's answer for the pending entry; -1 none
  int choiceFirst = -1;   // chosen candidates of the device's two lists; -1 unchosen
  int choiceSecond = -1;
  int storedChoice = -1;  // chosen pilot-stored waypoint at the entered position; -1 unchosen
  int radialTrueCourse = -1;  // degrees true, [0, 360); -1 none
  int radialEntered = -1;     // magnetic as typed; -1 none
  int dirMode = 1;            // 1 DIRECT TO, 2 ABEAM PTS, 3 RADIAL IN, 4 RADIAL OUT
  bool interceptExists = false;
  cLookupCandidate savedFromWpt;  // first waypoint removed by a DIR TO to an entered point (RADIAL OUT)
  std::vector<int> listIds;       // F-PLN WPTS: ids of waypoints of the active plan

 private:
  void Defaults();
  void BuildList(bool ppos);
  void NewEntry();
  bool TargetExists() const { return targetChosen || pointEntered; }
  void ApplyRadial();
  bool ComputeRadialIntercept(cLatLon* out, const cLatLon& aircraft, double trackDeg);
  void InsertDirTo();
  // T-P and the entered point after it in the plan being revised, a discontinuity behind; lock held.
  void DirToEnteredPoint(cFlightPlan* plan);
  bool backFromNewWaypoint_ = false;
  // The places of a PLACE/BRG/DIST or PLACE-BRG/PLACE-BRG entry, handed to NEW WAYPOINT in the lists.
  cLookupCandidate places_[2];
  double Track() const;
  cLNav* LNav() const;

  cFPRevision rev_;
  // The path builder's and the export's questions to this page, in front of the services it had before.
  struct Services : cLNavServices {
    cMCDUPage_Dir* page = nullptr;
    cLNavServices* base = nullptr;
    double PresentSpeedKt() override { return base->PresentSpeedKt(); }
    double PresentAltitudeFt() override { return base->PresentAltitudeFt(); }
    double PresentTrackDeg() override { return base->PresentTrackDeg(); }
    double PresentBankDeg() override { return base->PresentBankDeg(); }
    bool DirPageExists() override { return true; }
    int DirRadial() override;
    bool DirRadialOutbound() override;
    bool DirIntcptInPlan() override;
    int DirTargetIndex(const cFlightPlan* p) override;
    bool DirTargetPosition(const cFlightPlan* p, cLatLon* out) override;
    cLatLon DirInterceptPoint() override;
    void DeleteRadialIn(bool d) override { page->DeleteRadialIn(d); }
    void RestoreDirRadial(int r) override { page->RestoreRadial(r); }
    bool OffsetPage(cOffsetSettings* out) override { return base->OffsetPage(out); }
    void SetPredictionTimer(double s) override { base->SetPredictionTimer(s); }
    bool SelectedHeadingSequencing(cFlightPlan* p, int i) override {
      return base->SelectedHeadingSequencing(p, i);
    }
    void WriteCstrLVars(bool b) override { base->WriteCstrLVars(b); }
    void WriteDump(cFlightPlan* p) override { base->WriteDump(p); }
    void WriteFplData(cFlightPlan* p, bool r) override { base->WriteFplData(p, r); }
    bool Unlink(cLNavServices* gone, cLNavServices* replacement) override;
  } services_;
};
