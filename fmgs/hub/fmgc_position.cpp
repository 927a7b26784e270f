#include "fmgs/hub/fmgc_position.h"

#include <cstring>
#include <type_traits>

void cFMGC_Position::Init() {
  for (cLookupCandidate& c : navaids) c = cLookupCandidate();
  irsLat = irsLon = -201.0;
  spare1Lat = spare1Lon = spare2Lat = spare2Lon = -201.0;
  irsAvgLat = irsAvgLon = -201.0;
  gpsLat = gpsLon = -201.0;
  gpsUsedLat = gpsUsedLon = -201.0;
  trueLat = trueLon = -201.0;
  fmgcLat = fmgcLon = -201.0;
  biasLat = biasLon = 0.0;  // inertial only until the first radio fix: the inertial average as it is
}

void ZeroPosition(cFMGC_Position* position) {
  static_assert(std::is_trivially_copyable_v<cFMGC_Position>);
  std::memset(static_cast<void*>(position), 0, sizeof *position);
}
