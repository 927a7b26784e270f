#pragma once
// A plan with every kind of dump content, for the dump tests.
#include <cstring>

#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace dump_sample {

inline cPathSegment Segment(int kind, double a) {
  cPathSegment s;
  s.kind = kind;
  s.centre = {a, a + 1};
  s.start = {a + 0.1, a + 0.2};
  s.end = {a + 0.3, a + 0.4};
  s.startBearing = 10 + a;
  s.endBearing = 80 + a;
  s.radius = 2.5;
  s.length = 7.25;
  s.direction = 1;
  s.course = 33.5;
  return s;
}

// Origin, an IF, a TF with a two-piece path and an arc transition, an FD with a navaid, a discontinuity
// and the destination; three altitude constraints and one of each other; a varied performance record.
inline void Fill(cFlightPlan* p) {
  CopyText(p->origin->ident, 20, "EDDF");
  CopyText(p->origin->runwayName, 20, "EDDF25C");
  p->origin->airportSet = p->origin->runwaySet = 1;
  p->origin->runway.length = 13123;
  p->origin->airport.latitude = 50.03f;
  CopyText(p->origin->sid, 20, "TOBA1G");
  CopyText(p->destination->ident, 20, "LOWW");
  CopyText(p->destination->ilsIdent, 20, "OEW");
  p->destination->ilsSet = p->destination->airportSet = 1;
  p->destination->ils.frequency = 108.5f;
  p->destination->ils.dmeFlag = 1;
  p->approachType = 1;
  p->inUse = 1;
  p->distToDest = 345.75;
  p->NewMarkerWpt(0, kRoleOrigin);
  p->AddLegWpt("DF421", {50.05, 8.40}, 1, kLegIF, kRoleSid, 0, 0.0);
  p->AddLegWpt("TOBAK", {49.90, 8.10}, 2, kLegTF, kRoleSid, 1, 250.0);
  p->AddLegWpt("D090K", {49.80, 8.90}, 3, kLegFD, kRoleEnRoute, 0, 91.0);
  p->NewMarkerWpt(4, kRoleDiscontinuity);
  p->AddLegWpt("LOWW", {48.11, 16.57}, 5, kLegTF, kRoleDestination, 0, 0.0);
  cFPWaypoint* w = p->WptAt(2);
  w->segs.Add(Segment(cPathSegment::kStraight, 1));
  w->segs.Add(Segment(cPathSegment::kArc, 2));
  w->transition.kind = 2;
  w->transition.code = 7;
  w->transition.tail = -3;
  for (int i = 0; i < 7; ++i) w->transition.values[i] = i * 1.5;
  w->transition.segs.Add(Segment(cPathSegment::kArc, 3));
  w->altCstr1 = {1, 0, 5000.0};
  w->altCstrType = 2;
  w->spdCstr = {1, 0, 250};
  w->moreCstrs[2] = {1, 1, -4};
  w->flags = 0x20011;
  w->procAngle = 3.0;
  // Bytes behind a terminator are stale memory, never file content.
  std::memcpy(w->proc, "AB\0STALE", 8);
  cFPWaypoint* fd = p->WptAt(3);
  CopyText(fd->navaidIdent, 10, "FFM");
  fd->navaidPos = {50.05, 8.63};
  fd->dmeDist = 12.0;
  for (int k = 0; k < 3; ++k) p->altCstrs.Add({1, 2, 5000 + 1000 * k, 0, 2, 2 + k, 10.5 * k});
  p->spdCstrs.Add({2, 1, 250, 0, 2, 2, 8.0});
  p->timeCstrs.Add({3, 1, 36000, 0, 4, 3, 99.0});
  cPerfInitData& perf = *p->perf;
  CopyText(perf.flightNumber, sizeof perf.flightNumber, "DLH123");
  perf.flightPhase = 2;
  perf.ldgConf = 1;
  perf.crzSpeedMode = 1;
  perf.costIndex = {1, 0, 35};  // entered by the pilot
  perf.crzAlt = {1, 1, 35000};
  perf.zfw = {1, 0, 60500};
  perf.ths = {1, 0, 0.0};  // entered as 0
  perf.qnh = {1, 0, 1013.0};
  perf.crzMach = {1, 1, 0.78};
  perf.desSpeed = {1, 1, 300};
}

}  // namespace dump_sample
