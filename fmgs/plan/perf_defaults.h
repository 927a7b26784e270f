#pragma once
// The hub's performance-defaults record: unit flags, entry limits and the default heights, fuel and reserves
// that new performance records and the INIT pages start from.
#include <cstdint>

struct cPerfDefaults {
  uint8_t weightInLb = 0;       // weights shown and entered in pounds (factor 2.20462262)
  uint8_t unitFlag2 = 0;        // copied to the pages with the first
  double weightLimit1 = 0.0;    // t
  double weightLimit2 = 0.0;    // t
  double weightLimit3 = 0.0;    // t, zero-fuel weight entries
  int32_t thrRedHeight = 0;     // ft above the departure airport
  int32_t thrAccHeight = 0;     // ft
  int32_t engOutAccHeight = 0;  // ft
  double spare1 = 0.0;
  double spare2 = 0.0;
  int32_t taxiFuel = 0;      // kg
  double rteRsvPct = 0.0;    // %
  int32_t fuelEntryMax = 0;  // kg
  int32_t fuelEntryMin = 0;  // kg
  int32_t finalTimeMin = 0;  // min
  double fuelCapacity = 0.0;  // t: the tanks' usable fuel, the bound of a BLOCK entry
};

void InitPerfDefaults(cPerfDefaults* defaults);
