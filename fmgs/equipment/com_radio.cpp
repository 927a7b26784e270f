/*
 * Reads both COM frequencies from the simulator and splits them for display; tuning here stores
 * only the mode and clears untuned.
 */
#include "fmgs/equipment/com_radio.h"

#include "fmgs/core/named_var.h"

CComRadio::CComRadio(int radioNumber) : activeVar{604, radioNumber}, standbyVar{605, radioNumber} {
  number = radioNumber;
}

void CComRadio::GetWholeRange(int* min, int* max) {
  *min = 118;
  *max = 136;
}

void CComRadio::GetFractionRange(int* min, int* max) {
  *min = 0;
  *max = 975;
}

void CComRadio::SetFrequency(bool, int, int, int mode) {
  tuneMode = mode;
  untuned = 0;
}

void CComRadio::GetFrequency(bool active, int* whole, int* fraction) {
  // 121500000 Hz gives whole 121 and fraction 500, the fraction being in kHz.
  const auto hz = static_cast<int64_t>((active ? activeVar : standbyVar).Get());
  *whole = static_cast<int>(hz / 1000000);
  *fraction = static_cast<int>((hz / 1000) % 1000);
}
