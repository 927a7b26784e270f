/*
 * Serves an ADF whose active frequency is read from the simulator on each call, while the standby
 * value is read once at construction and then kept here. Tuning clears untuned and publishes
 * whether it was manual; ReturnToAuto reverses both.
 */
#include "fmgs/equipment/adf_radio.h"

#include <cmath>

#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"

namespace {
gauge::UnitsEnum HertzUnits() {
  // Looked up on the first call and kept, so the panel must exist by then; otherwise the units
  // stay -1.
  static const gauge::UnitsEnum units = Panel() ? Panel()->get_units_enum("hertz") : -1;
  return units;
}
}  // namespace

// 350500 Hz becomes 3505000, which GetFrequency splits into 350 and 50.
int AdfHzToInternal(double hz) { return RoundToInt(hz * 10.0); }

double AdfInternalToKhz(int internal) { return internal / 10000.0; }

CAdfRadio::CAdfRadio(int radioNumber)
    : activeVar{613, radioNumber}, var617{617, radioNumber}, var616{616, radioNumber} {
  number = radioNumber;
  standby = AdfHzToInternal(cSimVarRef{614, radioNumber}.Get(HertzUnits()));
}

void CAdfRadio::GetWholeRange(int* min, int* max) {
  *min = 10;
  *max = 179;
}

void CAdfRadio::GetFractionRange(int* min, int* max) {
  *min = 0;
  *max = 95;
}

void CAdfRadio::SetFrequency(bool active, int whole, int fraction, int mode) {
  // The active side is the simulator's: only the standby value is the module's.
  if (!active) standby = whole * 10000 + fraction * 100;
  tuneMode = mode;
  untuned = 0;
  flag = 0;
  WriteManuallySelected("ADF", number, mode);
}

void CAdfRadio::GetFrequency(bool active, int* whole, int* fraction) {
  const int value = active ? AdfHzToInternal(activeVar.Get(HertzUnits())) : standby;
  *whole = value / 10000;
  *fraction = (value / 100) % 100;
}

void CAdfRadio::ReturnToAuto() {
  // Setting untuned stops reception until the next SetFrequency.
  untuned = 1;
  tuneMode = kTuneAuto;
  WriteManuallySelected("ADF", number, kTuneAuto);
  cNamedVar(number == 1 ? "MCDU_ADF1" : "MCDU_ADF2").SetInt(0);
}
