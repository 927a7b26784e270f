#pragma once
// VERT REV (page 5): the vertical data of one waypoint of the shown plan: the speed limit, the speed, time
// and altitude constraints, the predicted fuel and the altitude error. Entries go straight into the waypoint
// (no temporary is opened); the waypoint is looked up again by index on every draw and key.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/pages/fp_revision.h"

class cFlightPlan;
class cFPWaypoint;

class cMCDUPage_VertRev : public CMCDUPage {
 public:
  explicit cMCDUPage_VertRev(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // The altitude error shown for a predicted and a constraint altitude (ft): to 10 ft, halves toward zero.
  static int AltitudeError(double predicted, double constraint);

  bool utcEntered = false;
  bool spdEntered = false;
  bool altEntered = false;
  int32_t vrevIndex = 0;

 private:
  cFPWaypoint* Wpt() const;
  bool TmpyOpen() const;
  // The transition altitude of the waypoint's side of the profile (ft).
  int TransAlt(const cFlightPlan* plan, const cFPWaypoint* w) const;
  void Edited(cFlightPlan* plan, bool constraintLVars);

  cFPRevision rev_;
};
