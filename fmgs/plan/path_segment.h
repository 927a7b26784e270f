#pragma once
// The built path of a leg: straight and arc pieces, and the transition block that joins a leg to the next.
// The path builder fills them; the plan model only creates, copies and clears them.
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/core/nav_math.h"

struct cPathSegment {
  enum Kind : int32_t { kArc = 0, kStraight = 1 };

  int32_t kind = kStraight;
  cLatLon centre = {kUnsetPosition, kUnsetPosition};
  double startBearing = 0.0;  // degrees from the centre
  double endBearing = 0.0;
  double radius = 0.0;  // NM
  cLatLon start = {kUnsetPosition, kUnsetPosition};
  cLatLon end = {kUnsetPosition, kUnsetPosition};
  double length = 0.0;    // NM
  int32_t direction = 0;  // 0 counter-clockwise (bearings decreasing), otherwise clockwise
  double course = 0.0;    // degrees true, straight pieces

  // Start and end points of an arc from its centre, bearings and radius.
  void ComputeArcEnds();
  // Straight: great-circle distance start to end; arc: swept angle (by the direction) times the radius.
  // Other kinds keep their length.
  void ComputeLength();
  // Great-circle course from start to end of a straight piece.
  void ComputeCourse();
};

// Copies every segment of `from` into `to`, after emptying it.
void CopySegments(cList<cPathSegment>* to, const cList<cPathSegment>& from);

// The turn (or other transition) from one leg into the next; its fields are the path builder's.
struct cLegTransition {
  uint8_t kind = 0;  // 0: none
  int32_t code = 0;  // exported with the kind
  cLatLon point1 = {kUnsetPosition, kUnsetPosition};
  cLatLon point2 = {kUnsetPosition, kUnsetPosition};
  double radius = 0.0;
  int32_t direction = -1;
  // Path-builder values; [2] is the turn-anticipation distance, [3] and [4] are exported.
  double values[7] = {};
  cList<cPathSegment> segs;
  int32_t tail = 0;

  cLegTransition() = default;
  cLegTransition(const cLegTransition&) = delete;
  cLegTransition& operator=(const cLegTransition&) = delete;

  // Copies every field; the segments become copies of the source's.
  void CopyFrom(const cLegTransition& src);
};
