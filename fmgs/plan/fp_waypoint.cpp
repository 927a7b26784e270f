/*
 * Copies a waypoint record, interpolates predicted speed and fuel between two waypoints, steps a
 * hold's exit state and turns leg types into export text. The class has no copy constructor or
 * assignment, so plans duplicate waypoints through the field-by-field copy here, and a field added
 * to the class is lost in copied plans until it is added there too. The interpolations work on
 * distance to go, which falls along the route.
 */
#include "fmgs/plan/fp_waypoint.h"

#include <cmath>
#include <cstring>

#include "fmgs/navdata/nav_records.h"

namespace {
// The leg type is the index, so the order must match its numbering: 7 is DF, 12 is IF, 15 is TF
// and 21 is HF.
const char* const kLegTexts[24] = {"NO", "AF", "CA", "CD", "CI", "CF", "CR", "DF", "FA", "FC", "FD", "FM",
                                   "IF", "PI", "RF", "TF", "VA", "VD", "VI", "VM", "VR", "HF", "HA", "HM"};
}  // namespace

const char* LegTypeText(int legType) { return legType >= 0 && legType < 24 ? kLegTexts[legType] : "NO"; }

cFPWaypoint::cFPWaypoint() = default;

void cFPWaypoint::CopyFrom(const cFPWaypoint& src) {
  if (this == &src) return;
  CopySegments(&segs, src.segs);
  id = src.id;
  dbKey = src.dbKey;
  std::memcpy(ident, src.ident, sizeof ident);
  std::memcpy(proc, src.proc, sizeof proc);
  std::memcpy(navaidIdent, src.navaidIdent, sizeof navaidIdent);
  role = src.role;
  legType = src.legType;
  pseudoType = src.pseudoType;
  fix = src.fix;
  pathPoint = src.pathPoint;
  centre = src.centre;
  refFix = src.refFix;
  course = src.course;
  refCourse = src.refCourse;
  legDist = src.legDist;
  radius = src.radius;
  turnDir = src.turnDir;
  arcSense = src.arcSense;
  predSpeed = src.predSpeed;
  predMach = src.predMach;
  predTas = src.predTas;
  predGs = src.predGs;
  spdCstr = src.spdCstr;
  spdCstrMark = src.spdCstrMark;
  procValue = src.procValue;
  spdCstrMet = src.spdCstrMet;
  predFuel = src.predFuel;
  predGw = src.predGw;
  predTime = src.predTime;
  timeCstr = src.timeCstr;
  predState = src.predState;
  predAlt = src.predAlt;
  altCstr1 = src.altCstr1;
  altCstr2 = src.altCstr2;
  for (int i = 0; i < 3; ++i) moreCstrs[i] = src.moreCstrs[i];
  altCstrType = src.altCstrType;
  cstrState = src.cstrState;
  procValue2 = src.procValue2;
  procFlag = src.procFlag;
  sequenced = src.sequenced;
  navaidPos = src.navaidPos;
  dmeDist = src.dmeDist;
  radial = src.radial;
  distToGo = src.distToGo;
  vertSegment = src.vertSegment;
  angle1 = src.angle1;
  angle2 = src.angle2;
  flags = src.flags;
  pathState = src.pathState;
  pseudoValue = src.pseudoValue;
  transition.CopyFrom(src.transition);
  // On other legs the target keeps the count it had, which is 0 in a new object.
  if (src.legType == kLegDF && src.segs.Count() > 1) interceptCount = src.interceptCount;
  copyMark = src.copyMark;
  procAngle = src.procAngle;
  overfly = src.overfly;
  holdExit = src.holdExit;
  holdTime = src.holdTime;
  spdLimFlag = src.spdLimFlag;
  spdLimSpeed = src.spdLimSpeed;
  spdLimAlt = src.spdLimAlt;
  altErrorOff = src.altErrorOff;
  holdExitPos = src.holdExitPos;
  holdExitTrack = src.holdExitTrack;
  // Worked out from the copied time, not taken from src; a predicted time of exactly 0 counts as
  // none.
  timeValid = predTime != 0.0 ? 1 : 0;
  copied = 1;
}

int InterpSpeedAtDist(const cFPWaypoint& a, const cFPWaypoint& b, double x) {
  if (a.distToGo == b.distToGo) return static_cast<int>(a.predSpeed);
  // With a at 30 NM and 300 kt, b at 20 NM and 250 kt and x = 24, the fraction is 0.6 and the
  // speed 270 kt.
  const double v = a.predSpeed + (x - a.distToGo) / (b.distToGo - a.distToGo) * (b.predSpeed - a.predSpeed);
  return static_cast<int>(std::floor(v + 0.5));
}

int InterpFuelAtDist(const cFPWaypoint& a, const cFPWaypoint& b, double x) {
  if (a.distToGo == b.distToGo) return static_cast<int>(a.predFuel);
  const double f = a.predFuel + (x - a.distToGo) / (b.distToGo - a.distToGo) * (b.predFuel - a.predFuel);
  // Rounds to the nearest 20 kg with halves going up: 5009 gives 5000 and 5010 gives 5020.
  return static_cast<int>(std::floor(f / 20.0 + 0.5) * 20.0);
}

int cFPWaypoint::ToggleHoldExit(const cLatLon& aircraft, double trackDeg) {
  holdExit = holdExit == kExitRequested ? kResumeRequested : kExitRequested;
  // Resuming leaves the stored position and track as they are; the next exit request overwrites
  // them.
  if (holdExit == kExitRequested) {
    holdExitPos = aircraft;
    holdExitTrack = trackDeg;
    interceptCount = 0;
  }
  return holdExit;
}
