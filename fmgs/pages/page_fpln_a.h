#pragma once
// F-PLN A (page 2): five lines of the plan in use followed by its alternate, with predictions, the TMPY
// prompts of a pending revision and the destination summary; the keys that revise the plan from it (waypoint
// insertion, collapse, CLR, overfly, constraints, hold exit) and the L:vars that tell the ND which waypoint
// the page shows.
//
// Lines remember the entry they show as (index, in-alternate) pairs, never as waypoint pointers: the plans
// are replaced under the page by INSERT, ERASE and the path builder. Draw reads the plans under the
// flight-plan lock.
#include <atomic>
#include <cstdint>

#include "fmgs/core/nav_math.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/pages/fp_revision.h"

class cFlightPlan;
class cFPWaypoint;

// A DUPLICATE NAMES answer (1-based) stored as the pending entry's choice: the stored-waypoint choice once
// the entry is resolved, else the first list's (and for a two-place entry then the second list's) while it
// is unchosen and ambiguous.
void TakeEntryChoice(const cMCDU_Device* device, int argument, bool resolved, bool oneList, bool twoLists,
                     int* choice1, int* choice2, int* choiceStored);

class cMCDUPage_FPlanA : public CMCDUPage {
 public:
  explicit cMCDUPage_FPlanA(cMCDU_Device* device);

  void Update() override;
  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int value) override;

  void ResetState();
  // The plan-mode centre waypoint as an index of the exported plan ("MCDUFlightPlanWaypointIndex"); with
  // onside, the two onside L:vars too. Page work only (key threads, update thread).
  void WriteWaypointIndex(bool onside);
  void WriteOnsideLVars();
  // Asks for WriteWaypointIndex(false) on the next update tick: the export may ask while it holds the
  // flight-plan lock, when the page lock may not be waited for.
  void RequestIndexPublish() { indexPublishRequested_ = true; }
  // Inserts the scratchpad's point before the line's entry; line -1 continues from LAT REV's NEXT WPT.
  void InsertWaypoint(int line);
  // Deletes the legs strictly between start and found on a temporary (opened from plan when none is open);
  // false when found is a missed-approach waypoint. With altn, plan is the alternate shown and the legs go
  // from its temporary (the secondary's alternate itself while the secondary is shown).
  bool Collapse(cFlightPlan* plan, int found, int start, bool altn = false);
  void CompleteInsertion();
  // NEW WAYPOINT stored the point this page's pending insertion asked for: the insertion goes on with it
  // when the page is activated with NEW WAYPOINT's answer. Ignored while no insertion is pending.
  void TakeNewWaypoint(const cLookupCandidate& stored);

  struct LineRef {
    int index;
    int inAltn;
  };
  static constexpr int kLines = 5;

  std::atomic<int> scrollPos{0};  // 0, or -i: the list starts at entry i
  LineRef lineRef[kLines];
  int pendingBefore = 0;
  int pendingInAltn = 0;
  bool efobMode = false;
  bool entryResolved = false;
  cLookupCandidate pendingPoint;
  int entryKind = -1;
  int choice1 = -1;
  int choice2 = -1;
  int choiceStored = -1;
  bool newWptTaken = false;
  int tickCount = 0;
  std::atomic<int> ndMode{0};
  int refCourse = 0;
  int revLine = 0;
  cFPRevision revision;

 private:
  // The plan and alternate shown (the secondary's while it is shown); lock held.
  void ShownPlans(cFlightPlan** plan, cFlightPlan** altn, bool* tmpy) const;
  static int CombinedCount(const cFlightPlan* plan, const cFlightPlan* altn);
  // The entry a line shows; null when none. Lock held.
  cFPWaypoint* LineWpt(int line, cFlightPlan** owner) const;
  bool DrawLines(int* item, cFlightPlan* plan, cFlightPlan* altn, bool tmpy, bool secondary);
  void DrawSummary(int* item, cFlightPlan* plan, bool tmpy);
  void LineKeyLeft(int line);
  void LineKeyRight(int line);
  void ScratchpadOnLine(int line);
  void DeleteOnLine(int line);
  void HoldExitResume(int line);
  void ConstraintEntry(int line);
  bool ResolvePending();
  bool PushNewWaypoint(int argument);
  int StorePilotWaypoint(int type, const char* prefix, const cLatLon& at);
  void Put(int* item, int column, int row, int colour, bool small, const char* format, ...)
      __attribute__((format(printf, 7, 8)));
  void AfterCommit();

  std::atomic<bool> indexPublishRequested_{false};
};
