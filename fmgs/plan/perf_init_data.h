#pragma once
// cPerfInitData: the performance and initialisation record of one flight plan: what the pilot enters on the
// INIT, PERF and FUEL PRED pages or the system computes for them. Members are value slots (see value_slot.h);
// the numbers in the comments are the record's member positions, which the dump files use.
#include <cstdint>

#include "fmgs/core/value_slot.h"

class cPlanOwner;
struct cPerfDefaults;
struct cPlanAirport;

class cPerfInitData {
 public:
  // Takes the taxi fuel and reserves from the hub's defaults (none without a hub); writes
  // "MCDU_ApprActivated" := 0.
  explicit cPerfInitData(const cPlanOwner* hub);
  cPerfInitData(const cPerfInitData&) = default;
  cPerfInitData& operator=(const cPerfInitData&) = default;

  // At every plan clear: the route-dependent values; weights, fuel, takeoff speeds, heights and speed limits
  // survive.
  void Reset();
  // At the hub's full data reset: weights, fuel, takeoff data and reserves.
  void ResetAll();
  // ZFW centre of gravity, trim and ZFW defaults, then the takeoff speeds for the hub's plan in use.
  void DefaultZfwData(const cPlanOwner* hub);

  int32_t flightPhase = 0;       // 1
  char flightNumber[9] = {};     // 2
  cValueSlot costIndex;          // 3
  cValueSlot crzAlt;             // 4 ft
  cValueSlot crzTemp;            // 5 degrees C
  cValueSlot tropo;              // 6 m
  cValueSlot taxiFuel;           // 7 kg
  cValueSlot zfw;                // 8 kg
  cFlaggedValue zfwCg;           // 9 %
  cValueSlot block;              // 10 kg
  cValueSlot tow;                // 11 kg
  cValueSlot lw;                 // 12 kg
  cValueSlot gw;                 // 13 kg
  cValueSlot v1;                 // 14 kt
  cValueSlot v2;                 // 15 kt
  cValueSlot vr;                 // 16 kt
  cValueSlot depTransAlt;        // 17 ft
  cValueSlot accHeight;          // 18 ft
  cValueSlot engOutAccHeight;    // 19 ft
  cValueSlot thrRedHeight;       // 20 ft
  cValueSlot flexTemp;           // 21 degrees C
  cValueSlot greenDot;           // 22 kt
  cValueSlot flapRetr;           // 23 kt
  cValueSlot slatRetr;           // 24 kt
  cValueSlot toShift;            // 25
  cValueSlot flaps;              // 26, 1 to 3
  cFlaggedValue ths;             // 27 degrees nose up
  int32_t clbSpeedMode = 0;      // 28: 0 managed, 1 selected
  cValueSlot clbSpeed;           // 29 kt
  cFlaggedValue clbMach;         // 30
  cValueSlot clbPredToAlt;       // 31 ft
  cValueSlot mngClbSpeed;        // 32 kt
  cFlaggedValue mngClbMach;      // 33
  cValueSlot preselClbSpeed;     // 34 kt
  cValueSlot slot35;             // 35
  int32_t crzSpeedMode = 0;      // 36
  cValueSlot crzSpeed;           // 37 kt
  cFlaggedValue crzMach;         // 38
  cValueSlot cabinRate;          // 39 ft/min
  cValueSlot mngCrzSpeed;        // 40 kt
  cFlaggedValue mngCrzMach;      // 41
  cValueSlot preselCrzSpeed;     // 42 kt (PERF CRZ PRESEL)
  cFlaggedValue preselCrzMach;   // PERF CRZ PRESEL; no member position (not in the dump files)
  int32_t desSpeedMode = 0;      // 43
  cValueSlot desSpeed;           // 44 kt
  cFlaggedValue desMach;         // 45
  cValueSlot selDesSpeed;        // 46 kt
  cValueSlot mngDesSpeed;        // 47 kt
  cFlaggedValue mngDesMach;      // 48
  cValueSlot slot49;             // 49
  cValueSlot desAlt;             // 50 ft (PERF DES, not shown)
  int32_t apprActivated = 0;     // 51, mirrored to "MCDU_ApprActivated"
  cFlaggedValue qnh;             // 52 hPa (below 950: inHg)
  cValueSlot destTemp;           // 53 degrees C
  cValueSlot destWindSpd;        // 54 kt
  cValueSlot destWindDir;        // 55 degrees magnetic
  cValueSlot arrTransAlt;        // 56 ft
  cValueSlot vapp;               // 57 kt
  cValueSlot mda;                // 58 ft
  cValueSlot dh;                 // 59 ft
  uint8_t ldgConf = 0;           // 60, "MCDU_APP_LDGCONF"
  cValueSlot appFlapRetr;        // 61 kt
  cValueSlot appSlatRetr;        // 62 kt
  cValueSlot appGreenDot;        // 63 kt
  cValueSlot vls;                // 64 kt
  cValueSlot gaEngOutAccHeight;  // 65 ft
  cValueSlot gaThrRedHeight;     // 66 ft
  cValueSlot gaAccHeight;        // 67 ft
  double value68 = 0.0;          // 68
  cValueSlot slot69;             // 69
  cValueSlot clbSpdLimit;        // 70 kt
  cValueSlot clbSpdLimitAlt;     // 71 ft
  cValueSlot desSpdLimitOn;      // 72: the descent speed limit is in force while set
  cValueSlot desSpdLimit;        // 73 kt
  cValueSlot desSpdLimitAlt;     // 74 ft
  double destEfob = 0.0;         // 75 kg
  double value76 = 0.0;          // 76
  cValueSlot tripWind;           // 77 kt, negative: tailwind
  cFlaggedValue estLw;           // 78 kg
  cValueSlot fob;                // 79 kg
  cValueSlot tripTime;           // 80 s
  cValueSlot tripFuel;           // 81 kg
  cValueSlot altnTime;           // 82 s
  cValueSlot altnFuel;           // 83 kg
  cValueSlot rteRsvFuel;         // 84 kg
  cFlaggedValue rteRsvPct;       // 85 %
  cValueSlot finalTime;          // 86 s
  cValueSlot finalFuel;          // 87 kg
  cValueSlot extraFuel;          // 88 kg
  cValueSlot extraTime;          // 89 s
  cValueSlot minDestFob;         // 90 kg
  cFlaggedValue value91;         // 91
  uint8_t crzLevelChanged = 0;   // 92
};

// The takeoff speeds and flexible temperature from the weight (kg), the origin airport's elevation and
// runway length, QNH and flaps; fills the V-speed and FLEX slots that are empty or computed and writes their
// L:vars. Nothing without an origin with airport and runway, or without flaps.
void berechne(cPerfInitData* record, int weightKg, const cPlanAirport* origin);
