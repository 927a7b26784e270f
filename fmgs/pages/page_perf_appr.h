#pragma once
// PERF APPR (page 15): the destination QNH, temperature and wind, the arrival transition altitude, VAPP, the
// barometric or radio minimum and the landing configuration, with the approach speeds of the predictions.
// PERF GO AROUND (16): the go-around heights and, during a go-around, the approach-phase activation again.
#include <cstdint>

#include "fmgs/pages/page_perf_common.h"

class cMCDUPage_ApprPerf : public cMCDUPage_Perf {
 public:
  explicit cMCDUPage_ApprPerf(cMCDU_Device* device);

  int PerfKey(int key, cFlightPlan* plan, cPerfInitData* rec, int mode, int phase) override;
  void Draw() override;

  // The QNH as shown in a unit (0 hectopascal, else inches of mercury), whatever unit it was entered in.
  static double ShownQnh(double stored, int unit);
  // The lowest MDA the destination allows (ft): its runway's elevation, its airport's, its waypoint's, or 0.
  static int MinimumBaro(const cFlightPlan* plan);
};

class cMCDUPage_GoAroundPerf : public cMCDUPage_Perf {
 public:
  explicit cMCDUPage_GoAroundPerf(cMCDU_Device* device);

  int PerfKey(int key, cFlightPlan* plan, cPerfInitData* rec, int mode, int phase) override;
  void Draw() override;
};
