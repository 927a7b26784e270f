#pragma once
// cApTargets: the selected targets of the autopilot interface (speed or Mach, heading or track, altitude,
// vertical speed or flight-path angle), with the 45-s windows that decide when the FCU shows each selected
// value and the logic elements of the target selection. The hub holds one; the FCU target selection writes
// it once per FMGC cycle and the mode logic and the guidance laws read it.
#include <cstdint>

#include "fmgs/hub/logic_elements.h"

struct cApTargets {
  cApTargets();

  int32_t selSpeed = 100;  // kt
  uint8_t speedManaged = 0;
  uint8_t speedWindow = 1;  // the FCU shows the selected speed
  double selMach = 0.15;
  uint8_t machSelected = 0;
  double selHeading = 0.0;  // degrees, heading or track
  uint8_t hdgWindow = 1;
  uint8_t navOrLoc = 0;       // lateral mode 3 or 5 active or armed
  int32_t hdgPreset = 0;      // 0 none (the shortest way), 1 a left turn, 2 a right turn
  int32_t selAltitude = 100;  // ft
  int32_t vsTarget = 0;       // ft/min
  int32_t fpaTarget = 0;      // tenths of a degree
  uint8_t vsWindow = 1;
  uint8_t spdMachLVar = 0;      // the SPD/MACH button's L:var as last seen
  uint8_t groundHdgPreset = 0;  // a heading turned on the ground, waiting for the take-off
  // The engagement's edges of this pass, as the autopilot and flight-director engagement writes them.
  uint8_t apJustEngaged = 0;
  uint8_t fd1JustOn = 0;

  cLogicEdge crossoverUpEdge;
  cLogicEdge crossoverDownEdge;
  cLogicTimer hdgWindowTimer;  // 45 s
  cLogicTimer spdWindowTimer;  // 45 s
  cLogicTimer vsWindowTimer;   // 45 s
  cLogicEdge spdManagedEdge;
  cLogicEdge hdgEdge;
  cLogicEdge vsEdge;
  cLogicLatch spdWindowLatch;  // set dominant, output 1 at construction
  cLogicLatch hdgWindowLatch;
  cLogicLatch vsWindowLatch;
};

// Conversions between a selected speed and a selected Mach at the ratio of the current calibrated airspeed
// to the current Mach (both filtered). Without a usable ratio (no air data, NaN, 0) the selection keeps its
// value; the results stay within the FCU's ranges.
// The speed (kt, 100..399) that the selected Mach gives; `current` when there is no ratio.
int32_t SpeedForMach(double mach, double cas, double currentMach, int32_t current);
// The Mach (0.10..0.84, to the hundredth) that the selected speed gives; `current` when there is no ratio.
double MachForSpeed(int32_t speed, double cas, double currentMach, double current);
// The flight-path angle (tenths of a degree, -99..99) of a vertical speed (ft/min) at a speed (kt), and the
// vertical speed (ft/min, a multiple of 100 within -6000..6000) of a flight-path angle at a true airspeed.
// Below 30 kt there is no angle to speak of: `current` comes back.
int32_t FpaForVerticalSpeed(int32_t vsFpm, double speedKt, int32_t current);
int32_t VerticalSpeedForFpa(int32_t fpaTenths, double tasKt, int32_t current);
