#pragma once
// The temporary-plan flow that every F-PLN page shares: which plan an edit goes into, opening the temporary
// of the active side and of the alternate side, dropping them, ERASE and INSERT, and the path rebuild and
// export after an edit. Every function takes the hub's flight-plan lock itself (it is re-entrant, so a page
// that already holds it may call them).
#include <functional>

class cFMGC_Data;
class cFlightPlan;
class cLNav;

// A plan's revision mark (cFlightPlan::revMark): DIR TO, DIR TO arming NAV, the secondary shown in place of
// the active plan, the alternate committed.
constexpr int kRevDirTo = 1;
constexpr int kRevDirToArmNav = 2;
constexpr int kRevSecondaryShown = 5;
constexpr int kRevAltnCommitted = 999;
// The rebuild request (cLNav::rebuildRequest) that makes the path builder start afresh.
constexpr int kRestartAfresh = 3;
// The revision mode a procedure page shows while the secondary plan is shown (revState counts 0 to 2).
constexpr int kModeSecondary = 4;

// dst becomes a copy of src; nothing when both are one plan.
void ReplacePlan(cFlightPlan* dst, const cFlightPlan* src);
// The path builder of the hub's cockpit, or null.
cLNav* LNavOf(const cFMGC_Data* hub);

class cFPRevision {
 public:
  explicit cFPRevision(cFMGC_Data* hub) : hub_(hub) {}

  // The plan an edit goes into: the secondary plan (or its alternate) while the secondary is shown, else
  // the alternate in use when the revision concerns the alternate, else the plan in use. No temporary is
  // opened.
  cFlightPlan* TargetPlan() const;
  // The secondary plan is shown in place of the active one.
  bool SecondaryShown() const;

  // Opens the active-side temporary (a copy of the plan in use) when none is open; returns the plan in use.
  cFlightPlan* OpenTemporary();
  // Opens the alternate-side temporary, and the active side's first; returns the alternate in use.
  cFlightPlan* OpenAltnTemporary();
  // The plan a restructuring edit goes into: the secondary (no temporary), else the alternate temporary when
  // the revision concerns the alternate, else the active-side temporary; both opened as needed.
  cFlightPlan* OpenForRevision();

  // Dropping the active side drops the alternate side too.
  void DropActiveSide();
  void DropAltnSide();

  // F-PLN A's ERASE and INSERT; both do nothing while no temporary is open or the secondary is shown, and
  // return whether they ran. `redraw` runs under the lock before the path builder is told to start afresh.
  bool Erase(const std::function<void()>& redraw = {});
  bool Insert(const std::function<void()>& redraw = {});

  // After an edit of a plan's legs: its path rebuilt and the export file rewritten, under the lock.
  void AfterEdit(cFlightPlan* plan);

  // The OFFSET revision's state. Empty hooks reach the OFFSET page of the hub's MCDU (no offset without
  // one); a test may set its own.
  std::function<bool()> offsetActive;
  std::function<void(int mode)> clearOffset;
  std::function<void()> rebuildOffset;
  std::function<bool()> offsetInserted;
  // An offset is in force (the OFFSET page's, or the test's hook): entered, or inserted and flown.
  bool OffsetActive() const;
  bool OffsetInserted() const;
  // Ends the offset with "OFST DELETED" (DIR TO, SEC activation).
  void ClearOffsetShown() { ClearOffset(2); }

 private:
  void ClearOffset(int mode);
  void RebuildOffset();
  void RestartPath();
  cFMGC_Data* hub_;
};
