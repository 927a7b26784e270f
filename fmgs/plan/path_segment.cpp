/*
 * Computes the end points, length and course of path pieces and copies segment lists and
 * transitions; an arc's ends follow from its centre, bearings and radius.
 */
#include "fmgs/plan/path_segment.h"

void cPathSegment::ComputeArcEnds() {
  PointFromCourseDistance(&start, centre, startBearing, radius);
  PointFromCourseDistance(&end, centre, endBearing, radius);
}

void cPathSegment::ComputeLength() {
  if (kind == kStraight) {
    length = GreatCircleDistance(start, end);
  } else if (kind == kArc) {
    // The wrap handles arcs across north: clockwise from 350 to 010 gives 10 - 350 = -340, then 20
    // degrees. Equal bearings give length 0, not a full circle.
    double swept = direction == 0 ? startBearing - endBearing : endBearing - startBearing;
    if (swept < 0.0)
      swept += 360.0;
    else if (swept > 360.0)
      swept -= 360.0;
    length = swept * radius * kPi / 180.0;
  }
}

void cPathSegment::ComputeCourse() { course = RadToDeg(GreatCircleCourse(end, start, 999.0)); }

void CopySegments(cList<cPathSegment>* to, const cList<cPathSegment>& from) {
  // Without this test Clear() would empty the source before it is copied.
  if (to == &from) return;
  to->Clear();
  for (const cPathSegment& s : from) to->Add(s);
}

void cLegTransition::CopyFrom(const cLegTransition& src) {
  if (this == &src) return;
  CopySegments(&segs, src.segs);
  kind = src.kind;
  code = src.code;
  point1 = src.point1;
  point2 = src.point2;
  radius = src.radius;
  direction = src.direction;
  for (int i = 0; i < 7; ++i) values[i] = src.values[i];
  tail = src.tail;
}
