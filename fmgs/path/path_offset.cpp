// The lateral offset path: a copy of the source plan whose pieces are shifted sideways between the start
// and end waypoints, joined by an intercept at the start.
#include <algorithm>
#include <cmath>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/path_geometry.h"

using namespace guidance;

namespace {
// Shifts one piece in place and chains it to the previous shifted piece; false on a reversal.
bool OffsetSegment(cLNav* nav, double offset, cList<cPathSegment>* list, int index) {
  cPathSegment* s = list->At(index);
  const double course = s->kind == cPathSegment::kStraight ? s->course : StartCourse(*s);
  if (nav->offsetLastCourse != 999.0 && std::fabs(AngleDiff180(course, nav->offsetLastCourse)) > 135.0) return false;
  cPathSegment moved = ShiftSegment(*s, offset);
  cPathSegment* last = nav->offsetLastList && nav->offsetLastIndex >= 0 &&
                               nav->offsetLastIndex < nav->offsetLastList->Count()
                           ? nav->offsetLastList->At(nav->offsetLastIndex)
                           : nullptr;
  if (last) {
    if (last->kind == cPathSegment::kArc) {
      last->end = moved.start;
    } else if (moved.kind == cPathSegment::kStraight && std::fabs(AngleDiff180(moved.course, last->course)) > 3.5) {
      cLatLon x;
      RadialIntersection(moved.start, &x, last->start, last->course, moved.course);
      if (std::isfinite(x.lat) && x.lat > -200.0 && Distance(x, last->end) < 5.0 * std::fabs(offset) + 1.0) {
        *last = MakeStraight(last->start, x);
        moved = MakeStraight(x, moved.end);
      }
    } else if (moved.kind == cPathSegment::kStraight) {
      moved.start = last->end;
      moved = MakeStraight(moved.start, moved.end);
    } else {
      last->end = moved.start;
      last->length = Distance(last->start, last->end);
    }
  }
  *s = moved;
  nav->offsetLastList = list;
  nav->offsetLastIndex = index;
  nav->offsetLastCourse = s->kind == cPathSegment::kStraight ? s->course : EndCourse(*s);
  return true;
}
}  // namespace

bool cLNav::BuildOffsetPath(cFlightPlan* plan, int offset, int mode) {
  cFlightPlan* source = mode == 1 ? owner->offsetPlan() : owner->activePlan();
  cOffsetSettings page;
  if (!source || !services_->OffsetPage(&page) || page.startId < 0) return false;
  // Never a plan built from an empty source: the plan would lose every waypoint.
  if (source != plan && !source->HasAirports()) return false;
  if (mode == 1) {
    if (offsetCountdown < 1) return false;
    --offsetCountdown;
  }
  offsetLastCourse = 999.0;
  offsetLastList = nullptr;
  offsetLastIndex = -1;
  if (source != plan) {
    plan->ClearWpts();
    plan->CopyFrom(*source);
  }
  const int n = plan->WptCount();
  if (n - 2 <= 4) return true;
  const int startIndex = plan->IndexOfId(page.startId);
  if (startIndex < 1) return true;
  cFPWaypoint* start = plan->WptAt(startIndex);
  cFPWaypoint* origin = plan->WptAt(startIndex - 1);
  const double legCourse = Bearing(origin->fix, start->fix);
  const double legLen = Distance(origin->fix, start->fix);
  int dir = offset > 0 ? 1 : 0;
  if (std::fabs(plan->crossTrack) < 999.0 && std::fabs(plan->crossTrack) > std::fabs(offset))
    dir = plan->crossTrack < 0.0 ? 1 : 0;
  double r = TurnRadius(start->predGs, 0.4363323129985824);
  r = std::min(std::max(r, 1.9641668739328701), std::max(legLen, 0.1));
  const double angle = page.interceptAngle;
  const double side = offset > 0 ? 1.0 : -1.0;
  const double interceptCourse = Wrap360(legCourse + side * angle);
  start->legType = kLegDF;
  start->pathState = static_cast<uint8_t>(dir);
  start->segs.Clear();
  // Turn onto the intercept at the join origin.
  const cPathSegment a1 = ArcFrom(origin->fix, legCourse, r, angle, offset > 0 ? 1 : 0);
  // The intercept meets the offset track; the roll-out turn begins |R / tan((180 - angle) / 2)| before.
  const cLatLon trackPoint = Move(origin->fix, Wrap360(legCourse + 90.0 * side), std::fabs(offset));
  cLatLon x;
  RadialIntersection(trackPoint, &x, a1.end, interceptCourse, legCourse);
  const double back = std::fabs(r / std::tan(DegToRad((180.0 - angle) / 2.0)));
  const double toX = Distance(a1.end, x);
  const cLatLon rollStart = Move(a1.end, interceptCourse, std::max(0.0, toX - back));
  start->segs.Add(a1);
  start->segs.Add(MakeStraight(a1.end, rollStart));
  const cPathSegment a2 = ArcFrom(rollStart, interceptCourse, r, angle, offset > 0 ? 0 : 1);
  start->segs.Add(a2);
  const cLatLon abeam = Move(start->fix, Wrap360(Bearing(origin->fix, start->fix) + 90.0 * side), std::fabs(offset));
  start->segs.Add(MakeStraight(a2.end, abeam));
  double len = 0.0;
  for (const cPathSegment& s : start->segs) len += s.length;
  start->legDist = len;
  offsetLastList = &start->segs;
  offsetLastIndex = start->segs.Count() - 1;
  offsetLastCourse = start->segs.Last()->course;
  for (int j = 0; j < start->transition.segs.Count(); ++j)
    if (!OffsetSegment(this, offset, &start->transition.segs, j)) break;
  if (start->transition.segs.Count() > 0) start->transition.point2 = start->transition.segs.Last()->end;

  int endIndex = -1;
  for (int i = startIndex + 1; i < n - 1 && endIndex < 0; ++i) {
    cFPWaypoint* w = plan->WptAt(i);
    if (w->legType == kLegNone) continue;
    if (w->role == kRoleApproach || w->altCstrType > 0 || w->legType == kLegHF || w->legType == kLegHA ||
        w->legType == kLegHM || w->id == page.endId) {
      w->flags |= kFlagOffsetEnd;
      endIndex = i;
      break;
    }
    bool ok = true;
    for (int j = 0; ok && j < w->segs.Count(); ++j) ok = OffsetSegment(this, offset, &w->segs, j);
    for (int j = 0; ok && j < w->transition.segs.Count(); ++j) ok = OffsetSegment(this, offset, &w->transition.segs, j);
    if (!ok) {
      w->flags |= kFlagOffsetEnd;
      endIndex = i;
      break;
    }
    if (w->transition.segs.Count() > 0) w->transition.point2 = w->transition.segs.Last()->end;
  }
  // Rejoin the unshifted path at the end waypoint.
  if (endIndex >= 0 && offsetLastList && offsetLastIndex >= 0) {
    cFPWaypoint* w = plan->WptAt(endIndex);
    const cLatLon from = offsetLastList->At(offsetLastIndex)->end;
    if (w->legType == kLegHF || w->legType == kLegHA || w->legType == kLegHM) {
      cPathSegment* last = offsetLastList->At(offsetLastIndex);
      *last = MakeStraight(last->start, w->fix);
    } else if (w->segs.Count() > 0) {
      *w->segs.At(0) = MakeStraight(from, w->segs.At(0)->end);
    }
  }
  return true;
}
