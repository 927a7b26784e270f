#pragma once
// The FCU target selection: once per FMGC cycle, after the buttons and before the mode logic, the FCU's knobs
// and buttons become the selected targets of the hub's autopilot interface (cApTargets): speed or Mach with
// its managed/selected state, heading or track with its preset turn direction, altitude, vertical speed or
// flight-path angle, the HDG/TRK and SPD/MACH change-overs and the crossover, and the three FCU windows.
class cFCU_Selection;
class cFMGC_Data;

void UpdateSpeedTargets(cFMGC_Data& hub, const cFCU_Selection& fcu);

// Sets the hub's target-selection step of the cycle to UpdateSpeedTargets on this FCU.
void InstallFcuTargetHooks(cFMGC_Data* hub, const cFCU_Selection* fcu);
