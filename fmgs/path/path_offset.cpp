// The lateral offset path: the path just built for the plan the offset is flown on, its pieces shifted
// sideways between the start and end waypoints and joined by an intercept at the start. It is built in place
// on that plan after each ordinary build, so that whatever the pilot changed in that plan since is flown;
// no other plan is read.
#include <algorithm>
#include <cmath>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/path_geometry.h"

using namespace guidance;

namespace {
constexpr double kJoinBankRad = 0.4363323129985824;  // 25 degrees
constexpr double kMinJoinRadiusNm = 1.9641668739328701;
// Two pieces within this of each other are one piece (NM): far below any offset (1 NM or more), far above
// the rounding of a rebuild.
constexpr double kSamePieceNm = 0.01;

using OffsetPieces = cLNav::PerPlan::OffsetPieces;

std::vector<cPathSegment> Pieces(const cList<cPathSegment>& list) { return {list.begin(), list.end()}; }

void SetPieces(cList<cPathSegment>* list, const std::vector<cPathSegment>& pieces) {
  list->Clear();
  for (const cPathSegment& s : pieces) list->Add(s);
}

bool SamePieces(const cList<cPathSegment>& list, const std::vector<cPathSegment>& pieces) {
  if (list.Count() != static_cast<int>(pieces.size())) return false;
  for (int i = 0; i < list.Count(); ++i) {
    const cPathSegment& a = *list.At(i);
    if (a.kind != pieces[i].kind || Distance(a.start, pieces[i].start) > kSamePieceNm ||
        Distance(a.end, pieces[i].end) > kSamePieceNm)
      return false;
  }
  return true;
}

bool StillShifted(const cFPWaypoint& w, const OffsetPieces& r) {
  return SamePieces(w.segs, r.shiftedSegs) && SamePieces(w.transition.segs, r.shiftedTransSegs);
}

bool IsHold(const cFPWaypoint& w) {
  return w.legType == kLegHF || w.legType == kLegHA || w.legType == kLegHM;
}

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

// Every piece of a leg, then of its transition; false at the first that cannot be shifted.
bool OffsetLeg(cLNav* nav, double offset, cFPWaypoint* w) {
  for (int j = 0; j < w->segs.Count(); ++j)
    if (!OffsetSegment(nav, offset, &w->segs, j)) return false;
  for (int j = 0; j < w->transition.segs.Count(); ++j)
    if (!OffsetSegment(nav, offset, &w->transition.segs, j)) return false;
  return true;
}

// A leg shifted by an earlier pass and kept by this build: the next leg chains onto its last piece.
void ChainAfter(cLNav* nav, cFPWaypoint* w) {
  cList<cPathSegment>* list = w->transition.segs.Count() > 0 ? &w->transition.segs : &w->segs;
  if (list->Count() == 0) return;
  const cPathSegment& s = *list->Last();
  nav->offsetLastList = list;
  nav->offsetLastIndex = list->Count() - 1;
  nav->offsetLastCourse = s.kind == cPathSegment::kStraight ? s.course : EndCourse(s);
}
}  // namespace

const cFlightPlan* cLNav::OffsetPlanOf(const cOffsetSettings& off) const {
  if (!owner || off.distance == 0 || off.distance < -50 || off.distance > 50 || off.interceptAngle < 10 ||
      off.interceptAngle > 50)
    return nullptr;
  if (off.sideFlag) return owner->activePlan();
  return owner->tmpyOpen && owner->planInUse != owner->activePlan() ? owner->planInUse : nullptr;
}

void cLNav::DropOffsetPath(cFlightPlan* plan) {
  std::vector<OffsetPieces>& record = StateOf(plan).offsetPieces;
  if (record.empty()) return;
  for (const OffsetPieces& r : record) {
    cFPWaypoint* w = plan->WptOfId(r.id);
    // Only pieces this pass shifted go back: a waypoint of another plan copied in since keeps its own.
    if (!w || !StillShifted(*w, r)) continue;
    SetPieces(&w->segs, r.segs);
    SetPieces(&w->transition.segs, r.transSegs);
    // The guidance's place in a leg being flown counted the offset's pieces (a join has four): in the pieces
    // given back it names another piece, far from the aircraft. The leg is captured again from its start.
    w->interceptCount = 0;
    w->transition.tail = 0;
  }
  for (cFPWaypoint* w : plan->wpts) w->flags &= ~kFlagOffsetEnd;
  record.clear();
}

void cLNav::BuildOffsetPath(cFlightPlan* plan, const cOffsetSettings& page,
                            const std::vector<int32_t>& kept) {
  std::vector<OffsetPieces>& record = StateOf(plan).offsetPieces;
  std::vector<OffsetPieces> before;
  before.swap(record);
  std::vector<bool> carried;
  const double offset = page.distance;
  offsetLastCourse = 999.0;
  offsetLastList = nullptr;
  offsetLastIndex = -1;
  for (cFPWaypoint* w : plan->wpts) w->flags &= ~kFlagOffsetEnd;

  // Keeps w's pieces as built before this pass changes them. False for a leg the build kept that an earlier
  // pass already shifted: its record carries over and it is not shifted twice.
  auto take = [&](cFPWaypoint* w) {
    for (size_t i = 0; i < record.size(); ++i)
      if (record[i].id == w->id) return !carried[i];
    if (std::find(kept.begin(), kept.end(), w->id) != kept.end()) {
      const auto was =
          std::find_if(before.begin(), before.end(), [&](const OffsetPieces& r) { return r.id == w->id; });
      if (was != before.end() && StillShifted(*w, *was)) {
        record.push_back(*was);
        carried.push_back(true);
        return false;
      }
    }
    record.push_back({w->id, Pieces(w->segs), Pieces(w->transition.segs), {}, {}});
    carried.push_back(false);
    return true;
  };

  const int n = plan->WptCount();
  const int startIndex = plan->IndexOfId(page.startId);
  // Without its start in the plan (passed, or the FROM waypoint itself) the offset is flown from the TO leg
  // on, joined by the guidance's own capture.
  int from = 1;
  if (startIndex >= 1) {
    from = startIndex + 1;
    cFPWaypoint* start = plan->WptAt(startIndex);
    const cFPWaypoint* origin = plan->WptAt(startIndex - 1);
    const bool keptLeg = std::find(kept.begin(), kept.end(), start->id) != kept.end();
    if (!take(start)) {
      ChainAfter(this, start);
    } else if (keptLeg || !cLatLon::IsSet(&origin->fix) || !cLatLon::IsSet(&start->fix)) {
      // Being flown already: its pieces are shifted as they are, the guidance index into them stays valid.
      OffsetLeg(this, offset, start);
    } else {
      BuildJoin(plan, start, origin, page);
      for (int j = 0; j < start->transition.segs.Count(); ++j)
        if (!OffsetSegment(this, offset, &start->transition.segs, j)) break;
    }
  }

  int endIndex = -1;
  for (int i = from; i < n - 1 && endIndex < 0; ++i) {
    cFPWaypoint* w = plan->WptAt(i);
    if (w->legType == kLegNone) continue;
    if (w->role == kRoleApproach || w->altCstrType > 0 || IsHold(*w) || w->id == page.endId) {
      w->flags |= kFlagOffsetEnd;
      endIndex = i;
      break;
    }
    if (!take(w)) {
      ChainAfter(this, w);
      continue;
    }
    if (!OffsetLeg(this, offset, w)) {
      w->flags |= kFlagOffsetEnd;
      endIndex = i;
    }
  }
  // Rejoin the unshifted path at the end waypoint.
  if (endIndex >= 0 && offsetLastList && offsetLastIndex >= 0) {
    cFPWaypoint* w = plan->WptAt(endIndex);
    const cLatLon from = offsetLastList->At(offsetLastIndex)->end;
    if (IsHold(*w)) {
      cPathSegment* last = offsetLastList->At(offsetLastIndex);
      *last = MakeStraight(last->start, w->fix);
    } else if (w->segs.Count() > 0 && take(w)) {
      *w->segs.At(0) = MakeStraight(from, w->segs.At(0)->end);
    }
  }
  for (size_t i = 0; i < record.size(); ++i) {
    if (carried[i]) continue;
    if (const cFPWaypoint* w = plan->WptOfId(record[i].id)) {
      record[i].shiftedSegs = Pieces(w->segs);
      record[i].shiftedTransSegs = Pieces(w->transition.segs);
    }
  }
}

void cLNav::BuildJoin(cFlightPlan* plan, cFPWaypoint* start, const cFPWaypoint* origin,
                      const cOffsetSettings& page) {
  const int offset = page.distance;
  const double legCourse = Bearing(origin->fix, start->fix);
  const double legLen = Distance(origin->fix, start->fix);
  int dir = offset > 0 ? 1 : 0;
  if (std::fabs(plan->crossTrack) < 999.0 && std::fabs(plan->crossTrack) > std::abs(offset))
    dir = plan->crossTrack < 0.0 ? 1 : 0;
  double r = TurnRadius(start->predGs, kJoinBankRad);
  r = std::min(std::max(r, kMinJoinRadiusNm), std::max(legLen, 0.1));
  const double angle = page.interceptAngle;
  const double side = offset > 0 ? 1.0 : -1.0;
  const double interceptCourse = Wrap360(legCourse + side * angle);
  // Flown as a direct to the start (a DF is built as a TF is, so the route itself does not change).
  start->legType = kLegDF;
  start->pathState = static_cast<uint8_t>(dir);
  start->segs.Clear();
  // Turn onto the intercept at the join origin.
  const cPathSegment a1 = ArcFrom(origin->fix, legCourse, r, angle, offset > 0 ? 1 : 0);
  // The intercept meets the offset track; the roll-out turn begins |R / tan((180 - angle) / 2)| before.
  const cLatLon trackPoint = Move(origin->fix, Wrap360(legCourse + 90.0 * side), std::abs(offset));
  cLatLon x;
  RadialIntersection(trackPoint, &x, a1.end, interceptCourse, legCourse);
  const double back = std::fabs(r / std::tan(DegToRad((180.0 - angle) / 2.0)));
  const double toX = Distance(a1.end, x);
  const cLatLon rollStart = Move(a1.end, interceptCourse, std::max(0.0, toX - back));
  start->segs.Add(a1);
  start->segs.Add(MakeStraight(a1.end, rollStart));
  const cPathSegment a2 = ArcFrom(rollStart, interceptCourse, r, angle, offset > 0 ? 0 : 1);
  start->segs.Add(a2);
  const cLatLon abeam = Move(start->fix, Wrap360(legCourse + 90.0 * side), std::abs(offset));
  start->segs.Add(MakeStraight(a2.end, abeam));
  double len = 0.0;
  for (const cPathSegment& s : start->segs) len += s.length;
  start->legDist = len;
  offsetLastList = &start->segs;
  offsetLastIndex = start->segs.Count() - 1;
  offsetLastCourse = start->segs.Last()->course;
}
