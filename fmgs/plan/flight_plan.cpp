/*
 * Builds, empties, copies and searches a plan's waypoint list, and reads time, altitude and course
 * off the predicted path. The plan owns its waypoints through raw pointers, so an index or pointer
 * that a search returns holds only until the list is edited. The searches with a direction share
 * one stepping loop and differ in the test they hand to it. The course lookup needs the built
 * profile and walks back from the end of the plan, where the distance to go is smallest.
 */
#include "fmgs/plan/flight_plan.h"

#include <cmath>
#include <cstring>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/plan/perf_init_data.h"
#include "fmgs/plan/plan_owner.h"

cFlightPlan::cFlightPlan(cPlanOwner* owner_, bool mainPlan_)
    : owner(owner_),
      perf(new cPerfInitData(owner_)),
      mainPlan(mainPlan_ ? 1 : 0),
      origin(new cPlanAirport()),
      destination(new cPlanAirport()),
      fromWpt(new cFPWaypoint()) {}

cFlightPlan::~cFlightPlan() {
  delete origin;
  delete destination;
  ClearWpts();
  delete perf;
  delete fromWpt;
}

void cFlightPlan::AddDefaultPoints() {
  NewMarkerWpt(0, kRoleOrigin);
  NewMarkerWpt(1, kRoleDiscontinuity);
  NewMarkerWpt(2, kRoleEndOfPlan);
  NewMarkerWpt(3, kRoleEndOfAltn);
}

void cFlightPlan::Clear() {
  distToDest = 0.0;
  predicted = profileBuilt = predictedValid = perfReady = 0;
  // Zeroed ahead of ClearWpts, which logs only for a main plan in use, so Clear itself leaves no
  // "All WPTs cleared" line.
  inUse = 0;
  revMark = -1;
  approachType = 0;
  origin->Reset();
  destination->Reset();
  toIndex = 0;
  ClearWpts();
  perf->Reset();
  transition.kind = 0;
  fromWpt->id = -1;
  fromWpt->legType = 0;
  fromWpt->segs.Clear();
  fromWpt->transition.segs.Clear();
  altCstrs.Clear();
  spdCstrs.Clear();
  timeCstrs.Clear();
  profile.Clear();
  refProfile.Clear();
  // Has to follow ClearWpts: on the emptied list, with lastId back at -1, the four markers take
  // ids 0 to 3, equal to their indexes.
  AddDefaultPoints();
}

void cFlightPlan::ClearWpts() {
  wpts.DeleteAll();
  lastId = -1;
  if (mainPlan && inUse) LogLine(g_fmgsLog, "FP change: All WPTs cleared.\n");
}

void cFlightPlan::CopyFrom(const cFlightPlan& src) {
  if (&src == this) return;
  origin->Reset();
  destination->Reset();
  ClearWpts();
  origin->CopyFrom(*src.origin);
  destination->CopyFrom(*src.destination);
  approachType = src.approachType;
  inUse = src.inUse;
  predicted = src.predicted;
  distToDest = src.distToDest;
  // Set after ClearWpts, which puts it at -1. The copied waypoints keep their source ids, so this
  // plan must number on from the source's counter for new ids to stay unique.
  lastId = src.lastId;
  toIndex = src.toIndex;
  transition.CopyFrom(src.transition);
  // Each waypoint is copied into a new object, so the two plans share none and can delete theirs
  // independently.
  for (const cFPWaypoint* s : src.wpts) {
    auto* w = new cFPWaypoint();
    w->CopyFrom(*s);
    wpts.Add(w);
  }
  *perf = *src.perf;
  for (const cCstrEntry& c : src.altCstrs) altCstrs.Add(c);
  for (const cCstrEntry& c : src.spdCstrs) spdCstrs.Add(c);
  for (const cCstrEntry& c : src.timeCstrs) timeCstrs.Add(c);
}

// With last set, the loop runs on and overwrites found: for the roles 8, 0, 0, 1 a search for 0
// gives 1 without last and 2 with it.
int cFlightPlan::IndexOfRole(int role, bool last) const {
  int found = -1;
  for (int i = 0; i < wpts.Count(); ++i) {
    if (wpts.At(i)->role != role) continue;
    found = i;
    if (!last) break;
  }
  return found;
}

int cFlightPlan::IndexOfIdent(const char* ident, int legType) const {
  if (!ident || !ident[0]) return -1;
  for (int i = 0; i < wpts.Count(); ++i) {
    const cFPWaypoint* w = wpts.At(i);
    if (w->IsPseudo() || w->legType == 0) continue;
    if (std::strcmp(w->ident, ident) != 0) continue;
    if (legType != 0 && w->legType != legType) continue;
    return i;
  }
  return -1;
}

int cFlightPlan::IndexOfId(int id) const {
  for (int i = 0; i < wpts.Count(); ++i)
    if (wpts.At(i)->id == id) return i;
  return -1;
}

// WptAt turns the -1 of a failed search into null.
cFPWaypoint* cFlightPlan::WptOfId(int id) const { return WptAt(IndexOfId(id)); }

cFPWaypoint* cFlightPlan::TodWpt() const {
  for (cFPWaypoint* w : wpts)
    if (w->pseudoType == 4) return w;
  return nullptr;
}

namespace {

// The index step of a search direction ('+' forward, '-' backward); 0 for anything else.
int DirectionStep(char direction) { return direction == '+' ? 1 : direction == '-' ? -1 : 0; }

// From index (excluded) in the direction, the index of the skip+1-th waypoint that is wanted; -1 when none.
template <class Wanted>
int SearchWpt(const cList<cFPWaypoint*>& wpts, int index, int step, int skip, Wanted wanted) {
  // Skip counts wanted waypoints only: with wanted ones at 3, 5 and 6, a forward search from 2
  // with skip 1 passes 3 and returns 5. A step of 0 could loop forever on an unwanted waypoint, so
  // the callers test the step first.
  for (int i = index + step; i >= 0 && i < wpts.Count(); i += step) {
    if (!wanted(wpts.At(i))) continue;
    if (skip-- > 0) continue;
    return i;
  }
  return -1;
}

bool IsReal(const cFPWaypoint* w) { return !w->IsPseudo(); }
bool IsLeg(const cFPWaypoint* w) { return w->legType != 0; }

}  // namespace

int cFlightPlan::SkipPseudo(int index, char direction) const {
  const cFPWaypoint* w = WptAt(index);
  if (!w || !w->IsPseudo()) return index;
  const int step = DirectionStep(direction);
  return step ? SearchWpt(wpts, index, step, 0, IsReal) : -1;
}

// Skip has an effect only when the start is a pseudo waypoint; a real one is returned at once.
// *index is written only on success, so it survives a null answer.
cFPWaypoint* cFlightPlan::RealWptAt(int* index, int skip, char direction) const {
  cFPWaypoint* w = WptAt(*index);
  if (!w || !w->IsPseudo()) return w;
  const int step = DirectionStep(direction);
  const int found = step ? SearchWpt(wpts, *index, step, skip, IsReal) : -1;
  if (found < 0) return nullptr;
  *index = found;
  return wpts.At(found);
}

cFPWaypoint* cFlightPlan::LegWptAt(int* index, char direction) const {
  cFPWaypoint* w = WptAt(*index);
  // Unlike RealWptAt this also steps over discontinuities and the other markers, which are real
  // waypoints but have leg type 0.
  if (!w || IsLeg(w)) return w;
  const int step = DirectionStep(direction);
  const int found = step ? SearchWpt(wpts, *index, step, 0, IsLeg) : -1;
  if (found < 0) return nullptr;
  *index = found;
  return wpts.At(found);
}

int cFlightPlan::CountOpenLegs(int index) const {
  if (index <= 0 || index >= wpts.Count()) return 0;
  int n = 0;
  for (int i = 0; i <= index; ++i) {
    const int t = wpts.At(i)->legType;
    if (t == 0 || t == kLegFM || t == kLegVM) ++n;
  }
  return n;
}

// With a at 100 NM and 1000 s and b at 80 NM and 1200 s, a distance of 95 gives 1000 + 200 * 5 /
// 20 = 1050 s. The distance is not clamped, so one outside the pair extrapolates.
double InterpTimeAtDist(const cFPWaypoint& a, const cFPWaypoint& b, double distance) {
  if (a.distToGo == b.distToGo) return a.predTime;
  return a.predTime + (b.predTime - a.predTime) * (a.distToGo - distance) / (a.distToGo - b.distToGo);
}

double InterpAltAtDist(const cFPWaypoint& a, const cFPWaypoint& b, double distance) {
  double alt = a.predAlt;
  if (a.distToGo != b.distToGo)
    alt = a.predAlt + (b.predAlt - a.predAlt) * (a.distToGo - distance) / (a.distToGo - b.distToGo);
  // Rounds a's own altitude too when the distances are equal: 12344 becomes 12340 and 12345
  // becomes 12350.
  return std::floor(alt / 10.0 + 0.5) * 10.0;
}

namespace {

// The course of the piece of a leg's built path that lies d NM before the leg's end; false when the
// path is shorter.
bool CourseOnLeg(const cFPWaypoint& w, double d, double* course) {
  // Adds up piece lengths from the leg's end backwards until the sum passes d. For pieces of 2, 5
  // and 3 NM in flying order and d = 4 the sums are 3 and 8, so the 5 NM piece answers. A piece
  // that is not straight gives one course worked out from its two ends, wherever on it the point
  // lies.
  double sum = 0.0;
  auto take = [&](const cPathSegment& s) {
    sum += s.length;
    if (sum <= d) return false;
    *course =
        s.kind == cPathSegment::kStraight ? s.course : RadToDeg(GreatCircleCourse(s.end, s.start, 999.0));
    return true;
  };
  // The transition's pieces are taken first because they lie at the end of the leg's path.
  if (w.transition.kind != 0)
    for (int i = w.transition.segs.Count() - 1; i >= 0; --i)
      if (take(*w.transition.segs.At(i))) return true;
  for (int i = w.segs.Count() - 1; i >= 0; --i)
    if (take(*w.segs.At(i))) return true;
  return false;
}

}  // namespace

int GetCourse_AtRefDist(const cFlightPlan* plan, double ref) {
  if (!plan->mainPlan) return -1;
  if (!plan->profileBuilt) {
    LogLine(g_fmgsLog, "GetCourse_AtRefDist error 1.\n");
    return -1;
  }
  // The negated comparisons also refuse a NaN; written as <= and >= they would let it through.
  if (!(ref > 0.0) || !(ref < plan->distToDest)) {
    LogLine(g_fmgsLog, "GetCourse_AtRefDist error: % .1f, % .1f.\n", ref, plan->distToDest);
    return -1;
  }
  const cFPWaypoint* next = nullptr;
  bool found = false;
  double course = -1.0;
  for (int i = plan->WptCount() - 1; i >= 0; --i) {
    const cFPWaypoint* w = plan->WptAt(i);
    if (w->IsPseudo()) continue;
    // The first real waypoint at or beyond ref ends the walk, and the point lies on the leg into
    // next. With waypoints at 50, 30 and 0 NM to go and ref 40, next is the one at 30 and d is 10.
    if (w->distToGo >= ref) {
      if (!next) break;
      const double d = ref - next->distToGo;
      if (next->transition.segs.Count() == 0 && next->segs.Count() < 2) {
        course = next->course;
        found = true;
      } else {
        found = CourseOnLeg(*next, d, &course);
      }
      break;
    }
    // Markers have no path to take a course from, so the walk passes them without making them
    // next.
    if (w->legType != 0) next = w;
  }
  const int answer = static_cast<int>(std::floor(course + 0.5));
  // A leg was found only if next is set, so the log may use its ident.
  if (found && answer >= 0) {
    LogLine(g_fmgsLog, "GetCourse_AtRefDist: % .1f. WPT found: %s (%.1f nm, crs %d).\n", ref, next->ident,
            next->distToGo, answer);
    return answer;
  }
  LogLine(g_fmgsLog, "GetCourse_AtRefDist: % .1f, % .1f, %d. Nothing found.\n", ref, plan->distToDest,
          plan->WptCount());
  return -1;
}
