#pragma once
// PERF TAKE OFF (page 11): V1, VR, V2, the departure transition altitude, the thrust-reduction, acceleration
// and engine-out acceleration heights, the takeoff shift, flaps and THS and the FLEX temperature, with the
// flap, slat and clean speeds of the predictions. Once airborne (phase 2 to 6) it shows the phase's page.
#include <cstdint>

#include "fmgs/pages/page_perf_common.h"

class cMCDUPage_TakeoffPerf : public cMCDUPage_Perf {
 public:
  explicit cMCDUPage_TakeoffPerf(cMCDU_Device* device);

  int PerfKey(int key, cFlightPlan* plan, cPerfInitData* rec, int mode, int phase) override;
  void Activate(int argument) override;
  void Draw() override;

  // The TO SHIFT limit: the runway length in feet, or in whole metres (halves up) with the metre setting.
  static int TakeoffShiftLimit(int runwayLengthFt, int distanceUnit);

 private:
  int DistanceUnit() const;
};
