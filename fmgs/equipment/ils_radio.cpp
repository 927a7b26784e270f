/*
 * Holds the ILS tuning in its own fields, taken from the simulator only at construction, while
 * UpdateFromReceiver copies the localizer and glide-slope signals on each call. SetFrequency
 * changes these fields and an L:var, not the simulator's receiver.
 */
#include "fmgs/equipment/ils_radio.h"

#include <algorithm>

#include "fmgs/core/named_var.h"

cNavReceiverVars::cNavReceiverVars() { token47 = ReadModuleVar(47); }

CIlsRadio::CIlsRadio(int radioNumber) {
  number = radioNumber;
  // 110300000 Hz becomes 11030, the scale SetFrequency stores.
  active = static_cast<int32_t>(receiver.activeHz.Get() / 10000.0);
  standby = static_cast<int32_t>(cSimVarRef{622, 1}.Get() / 10000.0);
}

void CIlsRadio::GetWholeRange(int* min, int* max) {
  *min = 107;
  *max = 118;
}

void CIlsRadio::GetFractionRange(int* min, int* max) {
  *min = 0;
  *max = 95;
}

void CIlsRadio::SetFrequency(bool isActive, int whole, int fraction, int mode) {
  (isActive ? active : standby) = whole * 100 + fraction;
  tuneMode = mode;
  untuned = 0;
  WriteManuallySelected("ILS", number, mode);
}

void CIlsRadio::GetFrequency(bool isActive, int* whole, int* fraction) {
  const int value = isActive ? active : standby;
  *whole = value / 100;
  *fraction = value % 100;
}

void CIlsRadio::UpdateFromReceiver() {
  // Deviations are copied even while their valid flag is 0, so the flags must be read with them.
  locValid = receiver.locValid.Get() != 0.0 ? 1 : 0;
  locDeviation = std::clamp(receiver.locDeviation.Get(), -119.0, 119.0);
  gsValid = receiver.gsValid.Get() != 0.0 ? 1 : 0;
  gsDeviation = std::clamp(receiver.gsDeviation.Get(), -119.0, 119.0);
  signal = receiver.signal.Get();
}

void CIlsRadio::ResetIlsTuning() {
  locValid = gsValid = 0;
  locDeviation = gsDeviation = signal = 0.0;
  course = -1.0;
  // No frequency is reloaded from the simulator here; both stay 0 until the next tuning.
  active = standby = 0;
  cNamedVar("MCDU_ILS1").SetInt(0);
  cNamedVar("MCDU_ILS1_CRS").SetInt(0);
}
