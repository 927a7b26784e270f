#pragma once
// cFPWaypoint: one leg of a flight plan: where it comes from, its ARINC 424 path terminator, its
// constraints, the predictions along it and the path the path builder made of it.
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/core/value_slot.h"
#include "fmgs/plan/path_segment.h"

// What a waypoint is in the plan.
enum cWptRole : int32_t {
  kRoleSid = 0,
  kRoleEnRoute = 1,  // pilot, airway or company-route waypoint; also a hold
  kRoleStar = 2,
  kRoleOrigin = 3,
  kRoleDestination = 4,
  kRoleDiscontinuity = 5,  // "--F-PLN DISCONTINUITY-"
  kRoleEndOfPlan = 6,      // "-----END OF F-PLN-----"
  kRoleEndOfAltn = 7,      // "-----NO ALTN F-PLN----"
  kRoleSidTrans = 8,
  kRoleStarTrans = 9,
  kRoleMissedApproach = 10,
  kRoleApproachVia = 18,
  kRoleApproach = 19,
  kRolePseudo = 20,
};

// Flags of a waypoint: the low 16 bits are path-builder state.
constexpr uint32_t kWptFlagIfTurnedTf = 0x10000;
constexpr uint32_t kWptFlagAirport = 0x20000;
constexpr uint32_t kWptFlagsPathState = 0xFFFF;

// The two-letter export text of a leg type 0..23 ("NO" for none); "NO" outside the range.
const char* LegTypeText(int legType);

// A hold's exit state, as the dump stores it.
enum cHoldExit : uint8_t { kHolding = 0, kExitRequested = 1, kResumeRequested = 2 };

class cFPWaypoint {
 public:
  // Every position -201, ids, role and keys -1, names empty, constraints, predictions and flags clear.
  cFPWaypoint();
  cFPWaypoint(const cFPWaypoint&) = delete;
  cFPWaypoint& operator=(const cFPWaypoint&) = delete;

  // Copies every field and the segments; time valid := predicted time is not 0, copied := 1. The intercept
  // counter only comes along on a DF leg with more than one segment.
  void CopyFrom(const cFPWaypoint& src);

  bool IsPseudo() const { return pseudoType != 0; }

  // A hold's IMM EXIT / RESUME HOLD key: the exit state counts 0 -> 1 -> 2 -> 1. On the exit the aircraft's
  // position and track become the exit reference, and the leg is built again from its first piece: the way
  // back to the fix starts where the aircraft is, whatever piece of the entry or the racetrack it flies.
  // Returns the new state.
  int ToggleHoldExit(const cLatLon& aircraft, double trackDeg);

  int32_t id = -1;     // unique within the plan
  int32_t dbKey = -1;  // navigation-database element it came from
  char ident[20] = {};
  char proc[20] = {};         // procedure or airway it came from
  char navaidIdent[10] = {};  // recommended navaid
  int32_t role = -1;          // cWptRole
  int32_t legType = 0;        // cNavLegType, 0 none
  int32_t pseudoType = 0;     // 0 a real waypoint
  cLatLon fix = {kUnsetPosition, kUnsetPosition};
  cLatLon pathPoint = {kUnsetPosition, kUnsetPosition};  // the leg's end as the path builder uses it
  cLatLon centre = {kUnsetPosition, kUnsetPosition};     // arc or turn centre (AF, RF, VI)
  cLatLon refFix = {kUnsetPosition, kUnsetPosition};     // FC and FD legs start from it
  double course = 0.0;                                   // degrees true
  double refCourse = 0.0;  // FC, FD: from the reference fix; VR: the course in true
  double legDist = 0.0;    // NM
  double radius = 0.0;     // NM: AF DME arc, RF radius, VI turn radius
  int32_t turnDir = 0;     // 0 none, 1 left, 2 right
  int32_t arcSense = 0;    // AF: 1 clockwise; CI/VI: the path builder's intercept side
  double predSpeed = 0.0;  // kt CAS
  double predMach = 0.0;
  double predTas = 0.0;  // kt
  double predGs = 0.0;   // kt
  cValueSlot spdCstr;    // kt
  int32_t procValue = 0;
  uint8_t spdCstrMet = 0;
  int32_t spdCstrMark = 0;  // 1: the pilot's entry on VERT REV; 0 once cleared
  double predFuel = 0.0;  // kg on board
  double predGw = 0.0;    // kg
  uint8_t timeValid = 0;
  uint8_t copied = 0;
  double predTime = 0.0;  // seconds of the day
  cFlaggedValue timeCstr;
  uint8_t predState = 0;
  double predAlt = 0.0;    // ft
  cFlaggedValue altCstr1;  // ft
  cFlaggedValue altCstr2;  // ft, upper altitude of a window
  cValueSlot moreCstrs[3];
  int32_t altCstrType = 0;  // 0 none, 1 at, 2 at or above, 3 at or below, 4 window
  uint8_t cstrState = 0;
  int32_t procValue2 = 0;
  uint8_t procFlag = 0;
  uint8_t sequenced = 0;  // passed; the path builder skips it (the pages' contract calls it abeamMark)
  cLatLon navaidPos = {kUnsetPosition, kUnsetPosition};
  double dmeDist = 0.0;  // NM
  double radial = 0.0;
  double distToGo = 0.0;    // NM to the end of the plan along the built path
  int32_t vertSegment = 0;  // 2 SID legs, 4 other procedure legs
  double angle1 = 0.0;
  double angle2 = 0.0;
  uint32_t flags = 0;
  uint8_t pathState = 0;
  int32_t pseudoValue = 0;
  cLegTransition transition;
  cList<cPathSegment> segs;
  int32_t interceptCount = 0;
  uint8_t copyMark = 0;
  double procAngle = 0.0;  // a procedure leg's own required accuracy (NM); 0: that of the waypoint's role
  uint8_t overfly = 0;   // the pilot's overfly flag (LAT REV)
  uint8_t holdExit = 0;  // cHoldExit
  cLatLon holdExitPos = {kUnsetPosition, kUnsetPosition};  // where the pilot asked for the exit (hold flown)
  double holdExitTrack = 0.0;                                // degrees, the track then
  cFlaggedValue holdTime;  // HF: leg time, s (HOLD page; the leg distance is dmeDist)
  // The waypoint's own speed-limit entry (VERT REV): flag, speed kt, altitude ft.
  uint8_t spdLimFlag = 0;
  cValueSlot spdLimSpeed;
  cValueSlot spdLimAlt;
  uint8_t altErrorOff = 0;  // VERT REV shows no altitude error
};

// The predicted speed (kt) and fuel on board (kg, to a multiple of 20) at distance-to-go x (NM) between two
// waypoints, linear on their distances to go; a's value when both have the same distance.
int InterpSpeedAtDist(const cFPWaypoint& a, const cFPWaypoint& b, double x);
int InterpFuelAtDist(const cFPWaypoint& a, const cFPWaypoint& b, double x);
