#pragma once
// HOLD (page 34): a holding pattern at the revised waypoint or at the present position, as an HF leg after
// the fix in the temporary plan (or the edit of an existing hold leg). The page keeps waypoint ids, never
// records: the plans are copied under it by other threads.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/pages/fp_revision.h"

class cFlightPlan;
class cFPWaypoint;

class cMCDUPage_Hold : public CMCDUPage {
 public:
  explicit cMCDUPage_Hold(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  bool BuildHold(bool computed);

  struct Flagged {
    bool nonZero = false;
    bool entered = false;
    double value = 0.0;
  };

  int32_t revIndex = -1;  // index of the revised waypoint in the shown plan; -1 present position
  int32_t revId = -1;     // its id; -1 none
  int32_t holdIndex = -1;
  int32_t holdId = -1;
  Flagged inbCourse;  // magnetic degrees; north is 360
  bool computedHold = false;
  bool turnSet = false;
  bool turnRight = true;
  Flagged holdTime;  // min
  Flagged holdDist;  // NM
  bool atPpos = false;

 private:
  void Defaults();
  // The plan the hold goes into without opening anything (the shown plan), and the revised waypoint in it.
  cFlightPlan* ShownPlan() const;
  const cFPWaypoint* RevWpt(const cFlightPlan* plan) const;
  // The ground speed the time and distance convert with; 0 when unknown.
  double Speed(const cFlightPlan* plan) const;
  int PageMode() const;
  const char* RevIdent() const;
  void LogHold(const char* what);

  cFPRevision rev_;
};
