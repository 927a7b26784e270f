/*
 * Helpers shared by the receivers. They work only through each radio's virtual GetFrequency and
 * SetFrequency, so the radio decides what a write to the active or standby side really changes.
 */
#include "fmgs/equipment/abstract_radio.h"

#include <cstdio>
#include <cstring>

#include "fmgs/core/named_var.h"

int CAbstractRadio::ActiveHundredths() {
  int whole = 0, fraction = 0;
  GetFrequency(true, &whole, &fraction);
  return whole * 100 + fraction;
}

void CAbstractRadio::SwapActiveStandby() {
  // Both sides are read first, because the first write replaces the standby value.
  int activeWhole, activeFraction, standbyWhole, standbyFraction;
  GetFrequency(true, &activeWhole, &activeFraction);
  GetFrequency(false, &standbyWhole, &standbyFraction);
  SetFrequency(false, activeWhole, activeFraction, kTuneSwapped);
  SetFrequency(true, standbyWhole, standbyFraction, kTuneSwapped);
}

void CAbstractRadio::StoreIdent(char (&to)[16], const char* from) {
  if (!from) {
    to[0] = '\0';
    return;
  }
  std::strncpy(to, from, sizeof to - 1);
  // strncpy adds no terminator when the text fills all 15 places.
  to[sizeof to - 1] = '\0';
}

void WriteManuallySelected(const char* prefix, int number, int tuneMode) {
  char name[40];
  std::snprintf(name, sizeof name, "%s%dManuallySelected", prefix, number == 1 ? 1 : 2);
  cNamedVar(name).SetInt(tuneMode == CAbstractRadio::kTuneManual ? 1 : 0);
}
