#pragma once
// cFMGC_Position: the position record of one FMGC side: the navaids it tunes, the inertial, GPS and radio
// positions and the FMGC position made of them with its estimated error.
#include <cstdint>

#include "fmgs/navdata/nav_records.h"

struct cFMGC_Position {
  // Every navaid entry empty and every position -201; the other members are left as they are.
  cFMGC_Position() { Init(); }
  void Init();

  cLookupCandidate navaids[5];  // 0 VOR, 3 ILS, 4 ADF
  uint8_t adfByFrequency;
  uint8_t vorByFrequency;
  uint8_t ilsByFrequency;
  uint8_t ilsCourseEntered;
  int32_t ilsCourse;  // -1 none
  double irsLat, irsLon;
  double spare1Lat, spare1Lon;
  double spare2Lat, spare2Lon;
  uint8_t irsValid;
  int32_t irsValidCount;
  double irsAvgLat, irsAvgLon;
  uint8_t gpsPrimary;
  double gpsLat, gpsLon;
  double gpsUsedLat, gpsUsedLon;
  double trueLat, trueLon;
  int32_t source;  // 0 inertial only, 1 DME/DME, 2 VOR/DME
  double fmgcLat, fmgcLon;
  double biasLat, biasLon;
  double posError;     // NM
  double irsOnlyTime;  // s
  uint8_t valid;
};

// All zero (the hub's reset of the records), navaid entries included.
void ZeroPosition(cFMGC_Position* position);
