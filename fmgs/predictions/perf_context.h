#pragma once
// cPerfContext: the state of the vertical predictions of one FMGC hub: flight phase, prediction timer, fuel
// and engines as last sampled, the atmosphere (ISA deviation, sea-level density), the cost-index convention,
// the predictions imported from the constraint file and the pseudo-waypoint points read from it.
//
// One per hub; the module frame builds it with the hub and keeps it in cFMGC_Data::perfContext. Used on the
// update thread under the hub's flight-plan lock, and by page code on the same thread; no lock of its own.
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "fmgs/core/list.h"
#include "fmgs/hub/aircraft_state.h"
#include "fmgs/plan/plan_records.h"

struct cFMGS_Root;
class cFMGC_Data;
class cFlightPlan;

// One waypoint's prediction imported from the constraint file.
struct cCstrPrediction {
  int32_t wptId = 0;
  int32_t speed = 0;     // kt
  int32_t altitude = 0;  // ft; 99999: the waypoint's constraints are deleted
};

class cPerfContext {
 public:
  // Reads the cost-index convention from "FMGS.ini" (kept at 1 when the file cannot be located).
  explicit cPerfContext(cFMGS_Root* root);
  ~cPerfContext();
  cPerfContext(const cPerfContext&) = delete;
  cPerfContext& operator=(const cPerfContext&) = delete;

  // Flight phase 0 and "MCDU_FLT_PHS" := 0.
  void ResetFlightPhase();
  // Deviation 0, the plan's tropopause 11000 m (set, computed), sea-level density of the deviation.
  void ResetISA(cFlightPlan* plan);
  // Deviation from a temperature (degrees C) at an altitude (ft); the active plan's tropopause follows it.
  void SetISAFromTemp(double tempC, double altitudeFt);

  // The per-pass driver of the predictions (the FMGC cycle calls it under the flight-plan lock).
  void UpdatePredictions();
  // The flight-phase manager, once per pass of the driver; true.
  bool UpdateFlightPhase();
  // The hub's data reset of the context.
  void ResetData();

  cFMGC_Data* Hub() const;

  cFMGS_Root* root;
  double decelDist = 0.0;     // NM before the destination
  double todDist = 999999.0;  // NM still to fly to T/D; -1 once behind
  uint8_t todFromGauge = 0;
  int32_t exportCountdown = 0;
  uint8_t goAroundResume = 0;
  int32_t fuelOnBoardKg = 0;
  cAircraftState state;  // the hub's aircraft state, copied at the start of each pass
  cList<cCstrPrediction>* cstrPredictions;
  int64_t cstrFileRev = 0;  // last "MCDUCSTRRev" read
  uint8_t ciSystem = 1;     // 1: cost index on 0..999, 0: on 0..99
  uint8_t engineOffElapsed = 0;
  double engineOffTime = 0.0;  // s
  double engineOffDelay = 15.0;
  double rhoSeaLevel = -1.0;   // kg/m3
  double isaDeviation = -1.0;  // K
  int32_t flightPhase = 0;     // 0 preflight .. 7 done
  double predTimer = 0.0;      // s
  int32_t enginesRunning = 0;
  uint8_t changed = 0;  // predictions moved since the export file was written
  cList<cProfilePoint>* profilePoints;

  // The MCDU page shown at the start of the pass (set by the update thread before the cycle) and the page the
  // predictions ask for, which the update thread selects once the flight-plan lock is released; -1: none.
  std::atomic<int> shownPageId{-1};
  std::atomic<int> pageRequest{-1};

  // What the driver remembers between passes (one set per context, as one context runs per module).
  struct cMemory {
    int32_t wptCountSum = 0;
    int64_t psdDistSum = 0;
    int32_t predictedCount = 0;
    int32_t metSpeedCount = 0;
    double lastDecelVar = 0.0;
    int32_t tocDist = -1;
    int32_t spdLimDist = -1;
    int32_t todDistMark = -1;
    int64_t cstrSum = 0;
    double frameDt = 0.0;  // s, the time step of the current pass
    // Waypoint id and predicted time (s) of the prediction last sent to the export.
    std::vector<std::pair<int32_t, int32_t>> exportedTimes;
  } memory;
};

// "Common"/"CostIndexSystem" of the hub's "FMGS.ini" (0 when the key is absent); false without a hub.
bool ReadCostIndexSystem(cPerfContext* ctx);
