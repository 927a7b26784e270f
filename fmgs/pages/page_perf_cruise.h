#pragma once
// PERF CLB (page 12), PERF CRZ (13) and PERF DES (14): the speed mode of the phase, the cost index, the
// managed and the selected or preselected speed, the destination's predicted time and fuel, and the two-step
// approach-phase activation. CLB predicts the climb to a PRED TO altitude (managed and expedite), CRZ shows
// the top of descent and takes the cabin descent rate, DES takes a descent altitude.
#include <cstdint>

#include "fmgs/pages/page_perf_common.h"

class cMCDUPage_ClimbPerf : public cMCDUPage_Perf {
 public:
  explicit cMCDUPage_ClimbPerf(cMCDU_Device* device);

  int PerfKey(int key, cFlightPlan* plan, cPerfInitData* rec, int mode, int phase) override;
  void Draw() override;

 private:
  // The climb to the PRED TO altitude at a speed from the current altitude: time (s) and distance (NM);
  // false when it cannot be predicted (no weight or speed, already at or above the altitude).
  bool PredictClimb(const cPerfInitData* rec, int cas, int targetFt, double* seconds, double* nm) const;
};

class cMCDUPage_CruisePerf : public cMCDUPage_Perf {
 public:
  explicit cMCDUPage_CruisePerf(cMCDU_Device* device);

  int PerfKey(int key, cFlightPlan* plan, cPerfInitData* rec, int mode, int phase) override;
  void Draw() override;

  // The preselection before the last PRESEL entry, which MANAGED restores.
  double savedMach = 0.0;
  int32_t savedSpeed = 0;
};

class cMCDUPage_DescentPerf : public cMCDUPage_Perf {
 public:
  explicit cMCDUPage_DescentPerf(cMCDU_Device* device);

  int PerfKey(int key, cFlightPlan* plan, cPerfInitData* rec, int mode, int phase) override;
  void Draw() override;
};

// A time of day (s) as HHMM; 0 for a time that is not a number.
int PerfHHMM(double seconds);
