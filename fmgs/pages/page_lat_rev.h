#pragma once
// LAT REV (page 4): the lateral revision of one waypoint of the plan (or of the present position). It leads
// to the pages that revise from that point and makes three revisions itself: NEXT WPT (through F-PLN A's
// insertion), NEW DEST and ALTN ENABLE, all on the temporary plan.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/pages/fp_revision.h"

class cFlightPlan;
class cFPWaypoint;

class cMCDUPage_LatRev : public CMCDUPage {
 public:
  explicit cMCDUPage_LatRev(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  void CompleteEntry();
  // NEW WAYPOINT stored the point a pending new destination asked for; it goes on with it when NEW
  // WAYPOINT returns.
  void TakeNewWaypoint(const cLookupCandidate& stored);

  int revisedIndex = -1;  // -1: the present position
  int revisedId = -1;     // the revised waypoint by id, looked up again by Draw; -1 none
  bool entryResolved = false;
  cLookupCandidate pendingPoint;
  int entryKind = -1;
  int choice1 = -1;
  int choice2 = -1;
  int choiceStored = -1;
  int pendingAction = 0;  // 0 none, 2 new destination
  bool awaitingNewWpt = false;  // NEW WAYPOINT was pushed to name the new destination
  bool newWptTaken = false;
  bool holdOffered = false;
  bool airwaysOffered = false;
  bool altnEnableOffered = false;
  bool atPpos = false;
  cFPRevision revision;

 private:
  // The plan the revision concerns (rule 1 of the revision flow); lock held.
  cFlightPlan* RevisedPlan() const;
  const cFPWaypoint* RevisedWpt() const;
  void Push(int page, int argument);
  void NextWpt();
  void NewDest();
  void AltnEnable();
  void InsertKey();
  void ApplyNewDest(cFlightPlan* target);
};
