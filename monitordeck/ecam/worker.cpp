/*
 * Runs the background loop that polls the L:vars and then derives timers, fuel used, engine model
 * and sun phase from them. The poll must come before the cycle, which reads the cached values. The
 * loop idles until drawing has started and ends when StopRequested is set; the shared blocks must
 * outlive it.
 */
#include "monitordeck/ecam/worker.h"

#include "monitordeck/ecam/engine_model.h"
#include "monitordeck/ecam/shared_state.h"
#include "monitordeck/ecam/sun_position.h"
#include "platform/os/clock.h"

namespace monitordeck {

void WorkerCycle() {
  SharedState& s = GetSharedState();
  const AircraftData& ad = *s.aircraftData;
  VarBlock& vb = *s.varBlock;
  const bool door_open = ad[AD_EXIT_OPEN_0] != 0 || ad[AD_EXIT_OPEN_1] != 0 || ad[AD_EXIT_OPEN_2] != 0 ||
                         ad[AD_EXIT_OPEN_3] != 0 || GetNamedVar(LV_TS_Cabindoor3) != 0 ||
                         GetNamedVar(LV_TS_Cabindoor4) != 0;
  // The stamp advances for as long as a door is open, so after closing it keeps the last moment
  // one was open. StatusOffTime works alike for pages other than 13.
  if (door_open) vb.DoorOpenTime = ad[AD_ABSOLUTE_TIME];
  if (GetNamedVar(LV_LowECAM_Page) != 13) vb.StatusOffTime = ad[AD_ABSOLUTE_TIME];
  // Only the cache: the simulator never sees these two.
  Var(LV_Fuel_used_Eng1_calc).value = s.computedValues->FuelUsedEng1.load();
  Var(LV_Fuel_used_Eng2_calc).value = s.computedValues->FuelUsedEng2.load();
  UpdateEngineModel();
  SetNamedVar(ComputeSunPhase(ad), LV_TS_Sun_Phase);
}

void WorkerThread() {
  SharedState& s = GetSharedState();
  RegisterNamedVars();
  while (!s.StopRequested) {
    while (!s.DrawingStarted && !s.StopRequested) os::Sleep(0);
    if (s.StopRequested) break;
    PollNamedVars();
    WorkerCycle();
    os::Sleep(50);
  }
  ClearPolledList();
}

}  // namespace monitordeck
