#pragma once
// The ND's flight-plan records (filled by the plan-file reader) and their module-wide counters.
#include <string>

namespace mapdeck {

// Room for the active plan, a temporary plan and the secondary plan with their alternates at the plan's
// longest, with two or three path pieces a leg: a long plan is never cut. Lines beyond a cap are logged.
constexpr int sizeFlightPlanWaypointArray = 1000;
constexpr int kRunwayCacheEntries = 30;
constexpr int kFplSegments = 4000;
constexpr int kFplPseudoWaypoints = 100;

struct NdFplWaypoint {
  double longitude = 0, latitude = 0;
  std::wstring ident, tag, label;
  int legType = 0;
  const wchar_t* identText = nullptr;
  double turnRadius = 0;  // NM
  int holdTurn = 0, turnDirection = 0;
  std::wstring eta;
  int constraintType = 0, constraintState = 1;
  int altitude = 0, altitude2 = 0, speedConstraint = 0, speed = 0;
  double courseIn = 0, turnCourse = 0, distanceIn = 0;
  float screenPoints[4] = {};
  bool runwayValid = false;
  std::wstring runwayIdent;
  int runwayCourse = 0, runwayLength = 0, runwayWidth = 0;
  double runwayLatitude = 0, runwayLongitude = 0;
  int sequence = 0, overlayColour = 0;
};

struct NdRunwayCacheEntry {
  std::wstring airportIdent, runwayName;
  bool runwayValid = false;
  std::wstring runwayIdent;
  int runwayCourse = 0, runwayLength = 0, runwayWidth = 0;
  double runwayLatitude = 0, runwayLongitude = 0;
};

struct NdFplSegment {
  std::wstring tag, kind;
  double values[9] = {};
  int overlayColour = 0, overlayDash = 0;
};

struct NdFplPseudoWaypoint {
  double longitude = 0, latitude = 0;
  std::wstring label;
  int state = 0, sequence = 0;
};

// Records read from the last plan file.
extern int MCDUFPLWaypointCounter;
extern int ndFplPrimaryCount;
extern int ndFplSegmentCount;
extern int ndFplPseudoCount;

}  // namespace mapdeck
