/*
 * Draws the flight plan as a scrolling list and turns line-select keys on its lines into plan
 * edits or jumps to revision pages. DrawLines records in lineRef which waypoint each line holds,
 * and the key handlers look the waypoint up there again, so a key acts on what was last drawn. A
 * typed point runs through InsertWaypoint, ResolvePending and CompleteInsertion; when another page
 * has to answer first, the pending state waits in the members until Activate resumes it. Plan
 * pointers are valid only under fmgc->fpLock, which nested calls take again. Edits that add or
 * remove waypoints end with revision.AfterEdit.
 */
#include "fmgs/pages/page_fpln_a.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/core_accessors.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/mag_var.h"
#include "fmgs/pages/fuel_entries.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

// The display mode in which WriteWaypointIndex publishes an index; in other modes the index is
// left alone.
constexpr int kNdPlanMode = 4;
// NM. DrawLines cuts a longer leg to this value in the plan itself, not only on the screen.
constexpr double kMaxLegDist = 9990.0;
// Serves two ways: as the first scratchpad character it toggles the overfly mark of a waypoint,
// and it is drawn behind the ident of a waypoint that has the mark.
constexpr char kOverflyChar = 31;

// Such a leg never gets a line of its own. Null gives false, so the result of FirstLegWpt can be
// passed without a check.
bool IsIntcpt(const cFPWaypoint* w) {
  return w && w->legType == kLegTF && std::strcmp(w->ident, "INTCPT") == 0;
}

// A ground speed the page may divide by: a missing prediction (0) or a bad one shows dashes instead.
bool UsableSpeed(double kt) { return std::isfinite(kt) && kt > 0.0; }

// Wraps before cutting, so a negative difference comes out as a course: 2 degrees less a variation
// of 5 is -3, shown as 357. The fraction is dropped, not rounded, so 359.7 stays 359 and never
// becomes 360.
int WholeCourse(double degrees) { return TruncateToInt(Wrap360(degrees)); }

// The first waypoint with a leg type.
const cFPWaypoint* FirstLegWpt(const cFlightPlan* plan) {
  for (int i = 0; i < plan->WptCount(); ++i)
    if (plan->WptAt(i)->legType != kLegNone) return plan->WptAt(i);
  return nullptr;
}


// The roles whose altitude constraint ConstraintEntry must not overwrite. Origin, destination and
// en-route waypoints are outside this group and accept a new altitude.
bool ProcedureRole(int role) {
  switch (role) {
    case kRoleSid:
    case kRoleStar:
    case kRoleSidTrans:
    case kRoleStarTrans:
    case kRoleMissedApproach:
    case kRoleApproachVia:
    case kRoleApproach:
      return true;
    default:
      return false;
  }
}

}  // namespace

cMCDUPage_FPlanA::cMCDUPage_FPlanA(cMCDU_Device* dev) : CMCDUPage(dev), revision(dev->fmgc) {
  pendingPoint = cLookupCandidate{};
  ResetState();
}

void cMCDUPage_FPlanA::ResetState() {
  // Zero or negative: its negative is the combined index of the top line, so -3 puts waypoint 3 at
  // the top.
  scrollPos = 0;
  entryResolved = false;
  // -1 means not answered yet. Zero would already be a valid choice, the first candidate of a
  // list.
  choice1 = choice2 = choiceStored = -1;
  entryKind = -1;
  pendingPoint = cLookupCandidate{};
  pendingPoint.latitude = pendingPoint.longitude = 0.0;
  pendingPoint.value = 0.0;
  for (LineRef& r : lineRef) r = {-1, -1};
  pendingInAltn = 0;
  pendingBefore = 0;
  efobMode = false;
  tickCount = 0;
  ndMode = 0;
}

// The item counter moves only when a text is really stored. Because it stops at the last slot,
// Draw can write its end marker at items[item] after any number of calls without leaving the
// array.
void cMCDUPage_FPlanA::Put(int* item, int column, int row, int colour, bool small, const char* format, ...) {
  // The last slot ends the list.
  if (*item >= kMcduItemsPerPage - 1) return;
  // Room for 27 characters and the terminator; vsnprintf cuts anything longer.
  char buffer[28];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  SetTextItem(column, (*item)++, row, colour, small, buffer);
}

// The secondary plan is shown through a mark on planInUse, not by planInUse pointing to it, so
// code that wants the plan on the screen must come through here. With the mark set both plans are
// exchanged and tmpy is forced to false. The caller holds fpLock, and plan may come back null.
void cMCDUPage_FPlanA::ShownPlans(cFlightPlan** plan, cFlightPlan** altn, bool* tmpy) const {
  *plan = fmgc->planInUse;
  *altn = fmgc->altnPlanInUse;
  *tmpy = fmgc->tmpyOpen != 0;
  if (*plan && (*plan)->revMark == kRevSecondaryShown) {
    *plan = fmgc->secPlan();
    *altn = fmgc->secAltnPlan();
    *tmpy = false;
  }
}

// Main and alternate plan share one index range, the alternate following the main plan. With 12
// main and 5 alternate waypoints the count is 17, and combined index 14 is waypoint 2 of the
// alternate. An alternate without airports adds nothing, and without a main plan the result is 0.
int cMCDUPage_FPlanA::CombinedCount(const cFlightPlan* plan, const cFlightPlan* altn) {
  if (!plan) return 0;
  return plan->WptCount() + (altn && altn->HasAirports() ? altn->WptCount() : 0);
}

// The pointer leads into the plan, so the caller must hold fpLock for as long as it uses it. A
// line outside the list returns null and leaves owner untouched; in the other cases owner is set
// even when there is no waypoint.
cFPWaypoint* cMCDUPage_FPlanA::LineWpt(int line, cFlightPlan** owner) const {
  if (line < 0 || line >= kLines || !fmgc) return nullptr;
  cFlightPlan* plan;
  cFlightPlan* altn;
  bool tmpy;
  ShownPlans(&plan, &altn, &tmpy);
  cFlightPlan* p = lineRef[line].inAltn == 1 ? altn : plan;
  if (owner) *owner = p;
  return p ? p->WptAt(lineRef[line].index) : nullptr;
}

// ---- Draw ----

void cMCDUPage_FPlanA::Draw() {
  // Restarts the count in Update, so the next periodic redraw comes a full 30 passes after this
  // one.
  tickCount = 0;
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  if (!fmgc) {
    items[item].row = kMcduEndRow;
    return;
  }
  // Held for the whole drawing, since waypoint pointers are used throughout. Several callers, such
  // as AfterCommit and DeleteOnLine, already hold it, so the same thread must be able to enter it
  // again.
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  cFlightPlan* plan;
  cFlightPlan* altn;
  bool tmpy;
  ShownPlans(&plan, &altn, &tmpy);
  const bool secondary = fmgc->planInUse && fmgc->planInUse->revMark == kRevSecondaryShown;
  if (!plan) {
    items[item].row = kMcduEndRow;
    return;
  }
  if (secondary) Put(&item, 18, 0, kMcduWhite, false, "SEC");
  if (scrollPos == 0) Put(&item, 0, 0, kMcduWhite, true, " FROM");
  const bool offset = revision.OffsetActive();

  const char* flight = plan->perf ? plan->perf->flightNumber : "";
  const int flightLength = static_cast<int>(std::strlen(flight));
  // Keeps the right end of the flight number in place: up to 5 characters start at column 12, and
  // each further one moves the start a column left, so 7 characters start at 10. Column 6 is the
  // limit, reached with 11 characters.
  int flightColumn = flightLength <= 5 ? 12 : 12 - (flightLength - 5);
  if (flightColumn < 6) flightColumn = 6;
  if (tmpy) {
    Put(&item, 6, 0, kMcduYellow, false, "TMPY");
    // Changes the wording only. The bottom keys erase or insert a DIR TO revision through the same
    // calls as any other temporary plan.
    const bool dirTo = plan->revMark == kRevDirTo;
    Put(&item, 0, 11, kMcduAmber, true, "%s", dirTo ? " DIR TO" : " TMPY");
    Put(&item, 0, 12, kMcduAmber, false, "!ERASE");
    Put(&item, kColumnRight, 11, kMcduAmber, true, "%s", dirTo ? "DIR TO " : "TMPY ");
    Put(&item, 17, 12, kMcduAmber, false, "INSERT*");
    if (offset)
      Put(&item, 11, 0, kMcduYellow, false, "OFST");
    else if (flight[0])
      Put(&item, flightColumn, 0, kMcduWhite, true, "%s", flight);
  } else if (offset) {
    Put(&item, 11, 0, kMcduWhite, false, "OFST");
  } else if (flight[0]) {
    Put(&item, flightColumn, 0, kMcduWhite, true, "%s", flight);
  }
  Put(&item, 22, 0, kMcduWhite, false, "!#");
  Put(&item, 8, 1, kMcduWhite, true, "%s", efobMode ? " EFOB   T.WIND" : " UTC  SPD/ALT");

  if (!DrawLines(&item, plan, altn, tmpy, secondary)) {
    items[item].row = kMcduEndRow;
    return;  // a missing waypoint ended the drawing
  }
  DrawSummary(&item, plan, tmpy);
  // The same condition under which OnKey lets the arrow keys scroll.
  if (CombinedCount(plan, altn) > kLines) Put(&item, kColumnRight, 13, kMcduWhite, false, "$&");
  items[item].row = kMcduEndRow;
}

// Walks the combined list as a ring: c counts the waypoints visited, index is the position, k the
// lines filled. After the last waypoint the walk goes on at index 0, and bounding c by the total
// stops a short list from being shown twice. Returns false when the plan has no waypoint at an
// index that its count promised.
bool cMCDUPage_FPlanA::DrawLines(int* itemp, cFlightPlan* plan, cFlightPlan* altn, bool tmpy,
                                 bool secondary) {
  int& item = *itemp;
  for (LineRef& r : lineRef) r = {-1, -1};
  const int total = CombinedCount(plan, altn);
  const int count = plan->WptCount();
  const bool airports = plan->HasAirports();
  const int phase = fmgc->FlightPhase();
  // Taken from the main plan and applied to the alternate's lines as well. Without predictions
  // constraints appear as plain magenta values and the other columns mostly as dashes.
  const bool predictions = plan->profileBuilt && phase <= 5;
  // An index of 0 would turn the waypoint flown from white, so the next one is taken instead.
  int toIndex = plan->toIndex != 0 ? plan->toIndex : 1;
  // A plan that has become shorter can leave the scroll position past its end: with 9 waypoints -9
  // points behind index 8, and the list returns to the top.
  if (-scrollPos > total - 1) scrollPos = 0;
  const int start = -scrollPos;
  const cLNav* lnav = LNavOf(fmgc);
  const double simMagVar = GetSimMagVar();
  const int transAlt = plan->perf ? plan->perf->depTransAlt.value : 0;

  int k = 0;
  int index = -1;
  for (int c = 0; c < total && k < kLines; ++c) {
    index = c == 0 ? start : index + 1;
    if (index > total - 1) index = 0;
    // INTCPT has no line, so a scrolled list must step over it here. With INTCPT at index 1,
    // scroll position -1 starts at waypoint 2 and -2 at waypoint 3; without the step both would
    // show waypoint 2 on top and one key press would seem to do nothing.
    if (c == 0 && scrollPos != 0 && IsIntcpt(FirstLegWpt(plan)))
      index = index + 1 > total - 1 ? 0 : index + 1;
    // altn is not null in this branch: the total exceeds count only when CombinedCount has counted
    // an alternate.
    const bool inAltn = index >= count;
    cFlightPlan* owner = inAltn ? altn : plan;
    const int ownIndex = inAltn ? index - count : index;
    cFPWaypoint* w = owner->WptAt(ownIndex);
    if (!w) {
      LogLine(g_fmgsLog, "get_Pt error: %d.\n", index);
      return false;
    }
    // The cut value is written back to the waypoint, so the next drawing finds it in range and
    // does not log it again.
    if (w->legDist > kMaxLegDist) {
      LogLine(g_fmgsLog, "get_Pt error 2: %d.\n", index);
      w->legDist = kMaxLegDist;
    }
    if (IsIntcpt(w)) {
      // The white colour passes to the next waypoint. With INTCPT at index 1 as the TO waypoint,
      // toIndex becomes 2 and the line drawn next is the white one.
      ++toIndex;
      continue;
    }
    lineRef[k] = {ownIndex, inAltn ? 1 : 0};
    const int label = 2 * k + 1;
    const int data = 2 * k + 2;
    // The first match wins, so the TO waypoint stays white in a temporary plan too, and a missed
    // approach is cyan only while no temporary plan is open.
    int colour;
    if (index == toIndex || secondary)
      colour = kMcduWhite;
    else if ((w->role == kRoleMissedApproach && !tmpy) || (inAltn && fmgc->altnRevState == 3))
      colour = kMcduCyan;
    else
      colour = tmpy ? kMcduYellow : kMcduGreen;

    // The nearest earlier waypoint of the same plan that is not a pseudo waypoint, with fromWpt
    // standing in for the first legs. It may still be null, so each use below checks it.
    const cFPWaypoint* previous = nullptr;
    if (w->legType != kLegNone) {
      for (int i = ownIndex - 1; i >= 0 && !previous; --i)
        if (!owner->WptAt(i)->IsPseudo()) previous = owner->WptAt(i);
      if (!previous) previous = owner->fromWpt;
    }

    // Without airports there is nothing to predict: names and dashes are enough, and the rest of
    // the loop body is skipped. lineRef is already set, so the line keys still find the waypoint.
    if (!airports) {
      switch (w->role) {
        case kRoleEnRoute:
          Put(&item, 0, data, colour, false, "%s", w->ident);
          if (efobMode) {
            Put(&item, 8, data, kMcduWhite, false, "--.-");
            Put(&item, 14, data, kMcduWhite, false, "---");
            Put(&item, 17, data, kMcduWhite, false, "'/---");
          } else {
            Put(&item, 8, data, kMcduWhite, false, "---");
            Put(&item, 14, data, kMcduWhite, false, "---");
            Put(&item, 17, data, kMcduWhite, false, "---");
          }
          break;
        case kRoleOrigin:
          Put(&item, 0, data, colour, false, "PPOS");
          Put(&item, 8, data, kMcduWhite, false, "---  ---/ ----");
          break;
        case kRoleDiscontinuity:
          Put(&item, 0, data, colour, false, "--F-PLN DISCONTINUITY-");
          break;
        case kRoleEndOfPlan:
          Put(&item, 0, data, colour, false, "-----END OF F-PLN-----");
          break;
        case kRoleEndOfAltn:
          Put(&item, 0, data, colour, false, "-----NO ALTN F-PLN----");
          break;
        case kRolePseudo:
          Put(&item, 1, label, kMcduWhite, true, "%s", w->proc);
          Put(&item, 0, data, colour, false, "%s", w->ident);
          break;
        default:
          break;
      }
      ++k;
      continue;
    }

    // Prediction columns.
    if ((w->legType != kLegNone && !IsRacetrackHold(w->legType)) || w->IsPseudo()) {
      const bool firstLine = k == 0;
      if (!efobMode) {
        // A constraint takes precedence over the predicted speed. Once predictions exist, the star
        // tells whether it is met, magenta for met and amber for missed; before that there is
        // nothing to compare with and the value itself is magenta.
        if (w->spdCstr.set) {
          if (predictions) {
            Put(&item, 13, data, w->spdCstrMet ? kMcduMagenta : kMcduAmber, false, "%c", '*');
            Put(&item, 14, data, colour, true, "%3d", w->spdCstr.value);
          } else {
            Put(&item, 14, data, kMcduMagenta, false, "%3d", w->spdCstr.value);
          }
        } else if (predictions && UsableSpeed(w->predSpeed)) {
          Put(&item, 14, data, colour, !firstLine, "%3.0f", w->predSpeed);
        } else {
          Put(&item, 14, data, kMcduWhite, true, "---");
        }
        if (w->timeCstr.set) {
          // Bit 2 of cstrState belongs to the time constraint, bit 1 to the altitude constraint
          // below; the speed has a flag of its own.
          const bool met = (w->cstrState & 2) != 0;
          if (predictions) Put(&item, 7, data, met ? kMcduMagenta : kMcduAmber, false, "%c", '*');
          // Seconds to hours and minutes, with the hours wrapped at a day: 90000 s is 25 h 0 min
          // and shows as 0100.
          const int t = TruncateToInt(w->timeCstr.value);
          Put(&item, 8, data, met || !predictions ? kMcduMagenta : kMcduAmber, true, "%02d%02d",
              t / 3600 % 24, t / 60 % 60);
        } else if (w->timeValid && predictions) {
          const int t = TruncateToInt(w->predTime);
          // A departure time other than zero stands out, large and magenta, but not in a temporary
          // plan.
          const bool origin = w->role == kRoleOrigin && !tmpy && w->predTime != 0.0;
          Put(&item, 8, data, origin ? kMcduMagenta : colour, !origin, "%02d%02d", t / 3600 % 24,
              t / 60 % 60);
        } else {
          Put(&item, 8, data, kMcduWhite, true, "----");
        }
        // Above the transition altitude the value is a flight level, cut and not rounded: with a
        // transition altitude of 5000, 12345 ft gives FL123 while 5000 ft itself stays 5000.
        // Without performance data the limit is 0, so every positive altitude of 1 ft or more
        // becomes a flight level.
        auto altText = [&](char* out, size_t size, double feet) {
          const int ft = TruncateToInt(feet);
          if (ft > transAlt)
            std::snprintf(out, size, "/ FL%03d", ft / 100);
          else
            std::snprintf(out, size, "/ %d", ft);
        };
        char alt[24];
        // The constraint is shown in preference to the predicted altitude. The first waypoint of
        // the list shows its altitude even without predictions, which is why the next condition
        // also accepts index 0.
        if (w->altCstrType != 0 && w->altCstr1.set) {
          if (predictions)
            Put(&item, 18, data, (w->cstrState & 1) ? kMcduMagenta : kMcduAmber, false, "%c", '*');
          altText(alt, sizeof alt, w->altCstr1.value);
          Put(&item, 17, data, predictions ? colour : kMcduMagenta, predictions, "%s", alt);
        } else if (predictions || index == 0) {
          altText(alt, sizeof alt, w->predAlt);
          Put(&item, 17, data, colour, index != 0, "%s", alt);
        } else {
          Put(&item, 17, data, kMcduWhite, true, "/ -----");
        }
      } else {
        Put(&item, 8, data, colour, true, "%3.1f", w->predFuel / 1000.0);
        Put(&item, 14, data, colour, true, "%3.0f", 0.0);
        Put(&item, 17, data, colour, true, "'/%3.0f", 0.0);
      }
      if (!firstLine) {
        // Directly below a pseudo waypoint the distance is measured from that point instead of
        // being taken from legDist, so it fits the line above it. The top line has no line above
        // and shows no distance.
        double dist = w->legDist;
        const cFPWaypoint* before = ownIndex > 0 ? owner->WptAt(ownIndex - 1) : nullptr;
        if (before && before->IsPseudo()) dist = GreatCircleDistance(before->fix, w->fix);
        Put(&item, 14, label, colour, true, "%3.0f", dist);
      }
      if (k == 4) Put(&item, 14, 9, kMcduWhite, true, "    NM");
    }

    // Role text.
    switch (w->role) {
      case kRoleOrigin:
      case kRoleDestination: {
        const cPlanAirport* a = w->role == kRoleOrigin ? owner->origin : owner->destination;
        Put(&item, 0, data, colour, false, "%s", a->runwaySet ? a->runwayName : a->ident);
        break;
      }
      case kRoleDiscontinuity:
        Put(&item, 0, data, colour, false, "--F-PLN DISCONTINUITY-");
        break;
      case kRoleEndOfPlan:
        Put(&item, 0, data, colour, false, "%s", inAltn ? "--END OF ALTN F-PLN--" : "-----END OF F-PLN-----");
        break;
      case kRoleEndOfAltn:
        Put(&item, 0, data, colour, false, "-----NO ALTN F-PLN----");
        break;
      case kRolePseudo:
        Put(&item, 1, label, colour, true, "%s", w->proc);
        Put(&item, 0, data, colour, false, "%s", w->ident);
        break;
      default: {
        // Roles from 11 to 17 that reach this point get no name, but the line is still counted and
        // keeps its entry in lineRef.
        if (w->role >= 11 && w->role <= 17) break;
        if (lnav && lnav->ppos && index == 0) {
          Put(&item, 0, data, colour, false, "PPOS");
          break;
        }
        const char mark = w->overfly ? kOverflyChar : ' ';
        const int magCourse = WholeCourse(w->course - simMagVar);
        const int plusCourse = WholeCourse(w->course + simMagVar);
        // At most three characters of the previous ident, and an empty text when there is no
        // previous waypoint, so the labels below can print it unconditionally.
        char prev3[4] = {};
        if (previous) std::snprintf(prev3, sizeof prev3, "%.3s", previous->ident);
        switch (w->legType) {
          case kLegAF:
            Put(&item, 1, label, kMcduWhite, true, "%02d %.3s", TruncateToInt(w->radius), w->navaidIdent);
            Put(&item, 0, data, colour, false, "%s%c", w->ident, mark);
            break;
          case kLegCA:
          case kLegCD:
          case kLegCF:
            Put(&item, 1, label, kMcduWhite, true, "C%03d'", magCourse);
            Put(&item, 0, data, colour, false, "%s%c", w->ident, mark);
            break;
          case kLegCI:
            Put(&item, 1, label, kMcduWhite, true, "C%03d'", WholeCourse(w->course));
            Put(&item, 0, data, colour, false, "%s%c", w->ident, mark);
            break;
          case kLegCR:
            Put(&item, 1, label, kMcduWhite, true, "C%03d'", magCourse);
            Put(&item, 0, data, colour, false, "%s", w->ident);
            break;
          case kLegDF:
          case kLegIF:
          case kLegTF:
            Put(&item, 1, label, kMcduWhite, true, "%s", w->proc);
            Put(&item, 0, data, colour, false, "%s%c", w->ident, mark);
            break;
          case kLegFA:
            // This leg ends at an altitude and not at a fix, so the data row shows the altitude in
            // place of an ident.
            Put(&item, 1, label, kMcduWhite, true, "%s%03d", prev3, plusCourse);
            Put(&item, 0, data, colour, false, "%d", TruncateToInt(w->altCstr1.value));
            break;
          case kLegFC:
            // For FC and FD legs the waypoint's ident belongs to the start of the leg and goes
            // into the label; the data row tells where the leg ends, by distance here and by
            // navaid and DME distance for FD.
            Put(&item, 1, label, kMcduWhite, true, "%s%03d'", w->ident, plusCourse);
            Put(&item, 0, data, colour, false, "%04d", TruncateToInt(w->legDist));
            break;
          case kLegFD:
            Put(&item, 1, label, kMcduWhite, true, "%s%03d'", w->ident, plusCourse);
            Put(&item, 0, data, colour, false, "%s/%02d", w->navaidIdent, TruncateToInt(w->dmeDist));
            break;
          case kLegFM:
            Put(&item, 1, label, kMcduWhite, true, "%s%03d", prev3, plusCourse);
            Put(&item, 0, data, colour, false, "%s", w->ident);
            break;
          case kLegVM:
            Put(&item, 1, label, kMcduWhite, true, "H%03d'", plusCourse);
            Put(&item, 0, data, colour, false, "%s", w->ident);
            break;
          case kLegRF:
            Put(&item, 1, label, kMcduWhite, true, "%02d ARC", TruncateToInt(w->radius));
            Put(&item, 0, data, colour, false, "%s%c", w->ident, mark);
            break;
          case kLegVA:
          case kLegVD:
          case kLegVI:
          case kLegVR:
            Put(&item, 1, label, kMcduWhite, true, "H%03d'", WholeCourse(w->course));
            Put(&item, 0, data, colour, false, "%s", w->ident);
            break;
          case kLegHF:
          case kLegHM:
            Put(&item, 1, label, kMcduWhite, true, "%s", w->ident);
            if (previous) Put(&item, 0, data, colour, false, "%s", previous->ident);
            if (phase < 6 && UsableSpeed(w->predSpeed))
              Put(&item, 14, data, colour, false, "%3.0f", w->predSpeed);
            else
              Put(&item, 14, data, colour, false, "---");
            if (k == 0) {
              Put(&item, 8, data, kMcduWhite, true, "----");
              Put(&item, 19, data, kMcduWhite, true, "-----");
            } else {
              Put(&item, 8, label, kMcduWhite, true, "HOLD");
              Put(&item, 8, data, kMcduWhite, true, " SPD");
              if (!secondary) {
                // The prompt names what the key will do next: after an exit was requested it
                // offers to resume the hold, otherwise to leave it. It has to stay in step with
                // LineKeyRight, which sends the key to HoldExitResume and likewise excludes a
                // secondary plan.
                const bool resume = w->holdExit == kExitRequested;
                Put(&item, kColumnRight, label, kMcduAmber, true, "%s", resume ? "RESUME " : "IMM ");
                Put(&item, kColumnRight, data, kMcduAmber, false, "%s", resume ? "HOLD*" : "EXIT*");
              }
            }
            break;
          default:  // PI, HA, HM and none
            break;
        }
        break;
      }
    }
    ++k;
  }
  return true;
}

void cMCDUPage_FPlanA::DrawSummary(int* itemp, cFlightPlan* plan, bool tmpy) {
  int& item = *itemp;
  if (!plan->HasAirports()) {
    Put(&item, 0, 12, kMcduWhite, false, "---    ---  ---  --.-");
    return;
  }
  // Draw has already put the ERASE and INSERT prompts on these two rows.
  if (tmpy) return;
  Put(&item, 1, 11, kMcduWhite, true, "DEST   UTC  DIST  EFOB");
  const cPlanAirport* dest = plan->destination;
  Put(&item, 0, 12, kMcduWhite, false, "%s", dest->runwaySet ? dest->runwayName : dest->ident);
  // Stays false both without predictions and when the destination waypoint is not found, so either
  // case ends in dashes. The distance is drawn regardless.
  bool shown = false;
  if (plan->predicted && fmgc->FlightPhase() <= 5) {
    const cFPWaypoint* d = plan->DestinationWpt();
    if (!d) {
      LogLine(g_fmgsLog, "get_Pt3 error: %d.\n", dest->runwaySet);
    } else {
      Put(&item, 8, 12, kMcduWhite, true, "%04d", SecondsToHHMM(d->predTime));
      Put(&item, kColumnRight, 12,
          fuel_entries::ArrivalFuelColour(d->predFuel, plan->perf->minDestFob, kMcduWhite), true, "%3.1f",
          fuel_entries::ShownTenths(d->predFuel / 1000.0));
      shown = true;
    }
  }
  if (!shown) {
    Put(&item, 8, 12, kMcduWhite, false, "---");
    Put(&item, 20, 12, kMcduWhite, false, "--.-");
  }
  Put(&item, 14, 12, kMcduWhite, true, "%4d", RoundToInt(plan->distToDest));
}

// After ERASE or INSERT, under the lock: a short list goes back to the top.
void cMCDUPage_FPlanA::AfterCommit() {
  if (CombinedCount(fmgc->planInUse, fmgc->altnPlanInUse) <= kLines) scrollPos = 0;
  Draw();
}

// ---- Update, activation, L:vars ----

void TakeEntryChoice(const cMCDU_Device* device, int argument, bool resolved, bool oneList, bool twoLists,
                     int* choice1, int* choice2, int* choiceStored) {
  // The argument counts from 1 and the choices from 0, so an answer of 3 is stored as 2. Once the
  // point is resolved, the answer can only concern the list of stored waypoints. Before that it
  // goes to the first list still open, and a list with a single candidate is passed over because
  // nobody was asked about it: if only the second place has duplicates, the answer lands in
  // choice2.
  if (resolved) {
    *choiceStored = argument - 1;
  } else if (oneList || twoLists) {
    if (*choice1 == -1 && device->candidates[0].Count() > 1)
      *choice1 = argument - 1;
    else if (twoLists && *choice2 == -1 && device->candidates[1].Count() > 1)
      *choice2 = argument - 1;
  }
}

void cMCDUPage_FPlanA::Update() {
  // A cycle of 30 passes: the redraw comes at 0, and the display mode is read at 0, 7, 14, 21 and
  // 28.
  tickCount = (tickCount + 1) % 30;
  if (tickCount == 0 && device->CurrentPageId() == kPageFPlanA) Draw();
  if (tickCount % 7 == 0) {
    const int mode = TruncateToInt(cNamedVar("TS_MPL_ND_Mode").Get());
    if (mode != ndMode) {
      ndMode = mode;
      // Outside plan mode WriteWaypointIndex does not touch the variable, so the index of an
      // earlier scroll position would otherwise remain in it.
      if (mode != kNdPlanMode) cNamedVar("MCDUFlightPlanWaypointIndex").SetInt(1);
      WriteWaypointIndex(true);
    }
  }
  // Reads and clears the request in one step, so a request arriving meanwhile is kept for the next
  // pass and none is served twice.
  if (indexPublishRequested_.exchange(false)) WriteWaypointIndex(false);
  // The device updates this page on every pass even when another page is shown; the outside gauges'
  // requests are served once per pass, by the page shown.
  if (device->CurrentPageId() == kPageFPlanA) CMCDUPage::Update();
}

// -1 only redraws and publishes, 0 starts afresh at the top, and a positive argument from one of
// the two asking pages continues the insertion that was left waiting.
void cMCDUPage_FPlanA::Activate(int argument) {
  auto secActive = [this] {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    return fmgc->planInUse && fmgc->planInUse->revMark == kRevSecondaryShown;
  };
  if (!fmgc) return;
  // An index is an answer only from the page that was asked (DUPLICATE NAMES, NEW WAYPOINT), left right
  // above this one; any other page coming back with an index (OFFSET's *DELETE) is a plain return.
  const int above = device->historyIndex + 1;
  const bool answer = argument > 0 && above < kMcduHistorySize &&
                      (device->history[above].page == kPageDuplicateName ||
                       device->history[above].page == kPageNewWaypoint);
  if (argument == -1 || (argument > 0 && !answer)) {
    Draw();
    cNamedVar("MCDUFlightPlanSecActive").SetBool(secActive());
    WriteWaypointIndex(true);
    return;
  }
  if (argument == 0) {
    // The F-PLN key, or RETURN from DUPLICATE NAMES or NEW WAYPOINT: a pending insertion is abandoned.
    scrollPos = 0;
    // A negative kind also makes TakeNewWaypoint ignore an answer that arrives after the entry was
    // given up.
    entryKind = -1;
    newWptTaken = false;
    entryResolved = false;
    Draw();
    {
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
    }
    cNamedVar("MCDUFlightPlanSecActive").SetBool(secActive());
    WriteWaypointIndex(true);
    return;
  }
  // A hand-back from DUPLICATE NAMES or NEW WAYPOINT. Only an open offset revision holds it back (not any
  // inserted offset, which would drop every hand-back while an offset is flown).
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    if (revision.OffsetActive() && fmgc->planInUse == fmgc->offsetPlan()) {
      // Dropped together with the answer, or the next positive argument would be taken for a NEW
      // WAYPOINT answer.
      newWptTaken = false;
      Draw();
      if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->planInUse);
      WriteWaypointIndex(true);
      return;
    }
  }
  if (newWptTaken) {
    // NEW WAYPOINT's answer: its stored waypoint is the point to insert.
    newWptTaken = false;
    // TakeNewWaypoint has already filled pendingPoint and marked it resolved. Any choice from 0 up
    // makes CompleteInsertion skip its search for stored waypoints and go straight to the
    // insertion.
    choiceStored = 0;
  } else {
    TakeEntryChoice(
        device, argument, entryResolved,
        entryKind == kEntryPlaceBrgDist || entryKind == kEntryAlongTrack || entryKind == kEntryIdentFound,
        entryKind == kEntryPlaceBrgPlaceBrg, &choice1, &choice2, &choiceStored);
  }
  CompleteInsertion();
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
  }
  WriteWaypointIndex(true);
}

void cMCDUPage_FPlanA::AirportKey(int value) {
  // Each press brings the next airport to the top line. The search starts one below the present
  // top and, finding none there, starts again from index 0, so repeated presses go round through
  // the airports of the list.
  if (value != 1 || !fmgc) return;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    cFlightPlan* plan = fmgc->planInUse;
    cFlightPlan* altn = fmgc->altnPlanInUse;
    if (plan && plan->revMark == kRevSecondaryShown)
      plan = fmgc->revOnAltn ? fmgc->secAltnPlan() : fmgc->secPlan();
    if (plan) {
      const int count = plan->WptCount();
      const int total = CombinedCount(plan, altn);
      auto matches = [&](int i) {
        const cFPWaypoint* w = i < count ? plan->WptAt(i) : altn->WptAt(i - count);
        // Only an origin or destination with a leg type and an ident of at least four characters
        // counts as an airport here.
        return w && w->legType != kLegNone && std::strlen(w->ident) >= 4 &&
               (w->role == kRoleOrigin || w->role == kRoleDestination);
      };
      int found = -1;
      for (int i = -scrollPos + 1; i < total && i <= 998 && found < 0; ++i)
        if (matches(i)) found = i;
      for (int i = 0; i < total && i <= 998 && found < 0; ++i)
        if (matches(i)) found = i;
      if (found >= 0) scrollPos = -found;
    }
  }
  // Draws the new position and publishes it. This comes after the block so that the lock is free
  // while the variables are written.
  Activate(-1);
}

void cMCDUPage_FPlanA::WriteWaypointIndex(bool onside) {
  if (!fmgc) return;
  const int current = device->CurrentPageId();
  // Neither the index nor the onside variables are written while one of these pages is shown.
  if (current == kPageDir || current == kPageFixInfo) return;
  if (ndMode == kNdPlanMode) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    cFlightPlan* plan;
    cFlightPlan* altn;
    bool tmpy;
    ShownPlans(&plan, &altn, &tmpy);
    if (plan) {
      const int count = plan->WptCount();
      // The index belongs to the line below the top one: scroll position 0 gives 1. INTCPT adds
      // one, as in DrawLines: with INTCPT at index 1 and scroll position -1 the lines start at
      // waypoints 2 and 3, and n is 3.
      int n = -scrollPos + 1;
      if (IsIntcpt(FirstLegWpt(plan))) ++n;
      const cFPWaypoint* w = n < count ? plan->WptAt(n) : (altn ? altn->WptAt(n - count) : nullptr);
      // FM and VM legs have no fix at their end to centre on, so the index published before stays.
      // A line without a leg type is skipped too, except at index 1.
      if (w && (w->legType != kLegNone || n == 1) && w->legType != kLegFM && w->legType != kLegVM) {
        // The published number leaves out the open legs in front of the waypoint: for n = 7 with
        // two of them the result is 5. In the alternate both plans count: with 12 main waypoints
        // and n = 15, one open leg in the main plan and one in the alternate before the waypoint
        // give 13.
        int result;
        if (n < count)
          result = n - (n > 0 ? plan->CountOpenLegs(n - 1) : 0);
        else
          result =
              n - plan->CountOpenLegs(count - 1) - (n - count > 0 ? altn->CountOpenLegs(n - count - 1) : 0);
        if (result >= 0)
          cNamedVar("MCDUFlightPlanWaypointIndex").SetInt(result);
        else
          LogLine(g_fmgsLog, "MCDUFlightPlanWaypointIndex error: %d,%d,%d.\n", result, scrollPos.load(),
                  CombinedCount(plan, altn));
      }
    }
  }
  if (onside) WriteOnsideLVars();
}

void cMCDUPage_FPlanA::WriteOnsideLVars() {
  if (!fmgc) return;
  bool missed = false;
  bool alternate = false;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    const int first = ndMode == kNdPlanMode ? 1 : 0;
    const int last = ndMode == kNdPlanMode ? 1 : kLines - 1;
    for (int line = first; line <= last; ++line) {
      const bool inAltn = lineRef[line].inAltn == 1;
      const cFlightPlan* p = inAltn ? fmgc->altnPlanInUse : fmgc->planInUse;
      const cFPWaypoint* w = p ? p->WptAt(lineRef[line].index) : nullptr;
      if (!w) break;
      missed = missed || w->role == kRoleMissedApproach;
      alternate = alternate || inAltn;
    }
  }
  cNamedVar("MCDUWPTMAPOnside").SetBool(missed);
  cNamedVar("MCDUWPTALTOnside").SetBool(alternate);
}

// ---- Keys ----

void cMCDUPage_FPlanA::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  // Relies on the six key codes of a side being consecutive; the difference is the line, 0 to 5.
  if (key >= kKeyLsk1L && key <= kKeyLsk1L + 5) {
    LineKeyLeft(key - kKeyLsk1L);
    return;
  }
  if (key >= kKeyLsk1R && key <= kKeyLsk1R + 5) {
    LineKeyRight(key - kKeyLsk1R);
    return;
  }
  int total;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    cFlightPlan* plan;
    cFlightPlan* altn;
    bool tmpy;
    ShownPlans(&plan, &altn, &tmpy);
    total = CombinedCount(plan, altn);
  }
  switch (key) {
    case kKeyArrowUp:
      // kLines - scrollPos is the index just behind the last line, so scrolling ends once the last
      // waypoint is visible. With 5 lines and 8 waypoints the limit is -3.
      if (total > kLines && kLines - scrollPos < total) {
        scrollPos -= 1;
        Draw();
        WriteWaypointIndex(true);
      }
      return;
    case kKeyArrowDown:
      if (total > kLines && scrollPos < 0) {
        scrollPos += 1;
        Draw();
        WriteWaypointIndex(true);
      }
      return;
    case kKeyNextPage:
    case kKeyPrevPage:
      // There are only two layouts, so either page key leads to the other one.
      efobMode = !efobMode;
      Draw();
      return;
    default:
      return;
  }
}

// The order of the tests decides what the key means: ERASE on the bottom line of a temporary plan,
// then scratchpad text, then CLR, and only with none of these a lateral revision. The plan state
// is copied out under the lock, which is released before the actions start.
void cMCDUPage_FPlanA::LineKeyLeft(int line) {
  bool tmpyOpen, secondary, airports;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    secondary = revision.SecondaryShown();
    tmpyOpen = fmgc->tmpyOpen && !secondary;
    cFlightPlan* plan;
    cFlightPlan* altn;
    bool tmpy;
    ShownPlans(&plan, &altn, &tmpy);
    airports = plan && plan->HasAirports();
  }
  if (line == 5 && tmpyOpen) {
    revision.Erase([this] { AfterCommit(); });
    return;
  }
  if (scratchpad[0] != '\0') {
    ScratchpadOnLine(line);
    return;
  }
  if (*clrFlag) {
    DeleteOnLine(line);
    return;
  }
  if (line == 5) {
    int dest;
    {
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      // The bottom line stands for the destination of the main plan, so a mark left by an earlier
      // revision of the alternate must be taken off.
      fmgc->revOnAltn = 0;
      cFlightPlan* plan;
      cFlightPlan* altn;
      bool tmpy;
      ShownPlans(&plan, &altn, &tmpy);
      dest = plan ? plan->IndexOfDestination() : -1;
    }
    device->PushPage(kPageLatRev, dest);
    return;
  }
  if (!airports) return;
  int argument;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    const cFPWaypoint* w = LineWpt(line, nullptr);
    // A missing waypoint becomes role -1, which fails all the ranges below and ends in the
    // message.
    const int role = w ? w->role : -1;
    const bool allowed = (role >= 0 && role <= 4) || (role >= 8 && role <= 10) || (role >= 17 && role <= 19);
    if (!allowed) {
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    }
    fmgc->revOnAltn = lineRef[line].inAltn == 1 ? 1 : 0;
    argument = lineRef[line].index;
    // Once the flight has begun, index 0 is no longer the origin; -1 tells the revision page so,
    // as 0 would mean a revision at the origin.
    if (line == 0 && fmgc->FlightPhase() >= 1 && role != kRoleOrigin && argument == 0) argument = -1;
  }
  // InsertWaypoint called with a negative line inserts behind the line remembered here.
  revLine = line;
  device->PushPage(kPageLatRev, argument);
}

// A hold comes before everything else on its line, even scratchpad text. Next comes a typed
// constraint, and an empty scratchpad opens the vertical revision.
void cMCDUPage_FPlanA::LineKeyRight(int line) {
  if (line == 5) {
    bool open;
    {
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      open = fmgc->tmpyOpen && !revision.SecondaryShown();
    }
    if (open) revision.Insert([this] { AfterCommit(); });
    return;
  }
  bool hold, legType, noWpt;
  int index;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    const cFPWaypoint* w = LineWpt(line, nullptr);
    noWpt = !w;
    hold = w && IsRacetrackHold(w->legType) && !revision.SecondaryShown();
    legType = w && (w->legType != kLegNone || w->IsPseudo());
    index = lineRef[line].index;
  }
  if (hold) {
    HoldExitResume(line);
    return;
  }
  // A line without a waypoint is let through so that ConstraintEntry can refuse it. In the fuel
  // layout the speed and altitude columns are not shown, so typed text is not taken as a
  // constraint.
  if (scratchpad[0] != '\0' && !efobMode && (noWpt || legType)) {
    ConstraintEntry(line);
    return;
  }
  if (!noWpt && legType) {
    {
      std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
      fmgc->revOnAltn = lineRef[line].inAltn == 1 ? 1 : 0;
    }
    device->PushPage(kPageVertRev, index);
    return;
  }
  device->ShowMessage(0, "NOT ALLOWED");
}

// Text on a left key can mean three things: the overfly mark, an ident already further down the
// plan, which closes the gap up to it, or a new point to insert. The first two are finished under
// the lock; the insertion starts after its release.
void cMCDUPage_FPlanA::ScratchpadOnLine(int line) {
  int found = -1;
  int lineIndex;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    cFlightPlan* owner = nullptr;
    cFPWaypoint* w = LineWpt(line, &owner);
    if (!w) {
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    }
    if (scratchpad[0] == kOverflyChar) {
      // Only these leg types end at a fix that can be flown over.
      const int t = w->legType;
      if (w->role == kRoleDestination ||
          !(t == kLegTF || t == kLegDF || t == kLegCF || t == kLegRF || t == kLegAF)) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      w->overfly = w->overfly ? 0 : 1;
      scratchpad[0] = '\0';
      Draw();
      return;
    }
    // Nothing goes before the TO waypoint, nor before the waypoint flown from once the origin is passed.
    if (w->role == kRoleOrigin || w->role == kRoleEndOfPlan || w->role == kRoleEndOfAltn ||
        lineRef[line].index <= 1) {
      if (line != 5) device->ShowMessage(0, "NOT ALLOWED");
      return;
    }
    if (line == 5) return;
    lineIndex = lineRef[line].index;
    cFlightPlan* plan;
    cFlightPlan* altn;
    bool tmpy;
    ShownPlans(&plan, &altn, &tmpy);
    // A typed ident is bounded by the scratchpad; the plan search takes at most an ident's length.
    char ident[20];
    CopyText(ident, sizeof ident, scratchpad);
    // Only the main plan is searched; an ident typed on an alternate line goes on to the
    // insertion.
    if (lineRef[line].inAltn != 1) found = plan->IndexOfIdent(ident, 0);
    if (found >= 0) {
      // The waypoint in front of the line is the last one kept. With the line at index 5 and the
      // ident found at 9, start is 4, Collapse deletes 8, 7, 6 and 5, and the ident moves up into
      // the line.
      const int start = lineIndex - 1 > 0 ? lineIndex - 1 : 0;
      if (Collapse(plan, found, start)) {
        Draw();
        LogLine(g_fmgsLog, "FP collapsed: [%s, %d, %d, %d].\n", ident, lineIndex, found,
                fmgc->planInUse->revMark);
        scratchpad[0] = '\0';
        return;
      }
    }
  }
  InsertWaypoint(line);
}

bool cMCDUPage_FPlanA::Collapse(cFlightPlan* plan, int found, int start, bool altn) {
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  if (altn) {
    if (!revision.SecondaryShown()) plan = revision.OpenAltnTemporary();
  } else if (!fmgc->tmpyOpen) {
    if (plan != fmgc->planInUse) {
      // The secondary shown: its copy becomes the temporary.
      fmgc->tmpyPlan()->Clear();
      fmgc->tmpyPlan()->CopyFrom(*plan);
      fmgc->revState = cFMGC_Data::kTmpyPlan;
      fmgc->planInUse = fmgc->tmpyPlan();
      fmgc->tmpyOpen = 1;
    } else {
      revision.OpenTemporary();
    }
    cNamedVar("MCDUFlightPlanSecActive").SetBool(false);
  }
  // From here on the edit concerns the temporary plan, while found and start were counted in the
  // plan that was shown.
  if (!altn) plan = fmgc->tmpyPlan();
  // The ident lies at or before the kept waypoint, so there is no gap to close; the entry still
  // counts as dealt with.
  if (start >= found) return true;
  const cFPWaypoint* target = plan->WptAt(found);
  // The missed approach is not pulled forward. The caller takes false as a sign to insert the
  // ident as a new waypoint.
  if (target && target->role == kRoleMissedApproach) return false;
  const int phase = fmgc->FlightPhase();
  // Runs from the back, so a deletion does not shift the indices still to be visited. The
  // destination survives in every phase but 6.
  for (int i = found - 1; i > start; --i) {
    const cFPWaypoint* w = plan->WptAt(i);
    if (!w) continue;
    if (w->role == kRoleDestination && phase != 6) {
      LogLine(g_fmgsLog, "FP change: Probably error, attempt to delete airport!\n");
      continue;
    }
    if (i != 0 && !w->IsPseudo()) {
      if (w->legType != kLegNone)
        LogLine(g_fmgsLog, "FP change: WPT ersd: %d, [%s], at pos:%d.\n", w->role, w->ident, i);
      else
        LogLine(g_fmgsLog, "FP change: FalseWPT ersd: %d, at pos:%d.\n", w->role, i);
    }
    plan->DeleteWpt(i, true);
  }
  revision.AfterEdit(plan);
  return true;
}

// ---- Insertion ----

void cMCDUPage_FPlanA::InsertWaypoint(int line) {
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    cFlightPlan* plan;
    cFlightPlan* altn;
    bool tmpy;
    ShownPlans(&plan, &altn, &tmpy);
    LineRef at{};
    if (line < 0) {
      // A negative line comes from a lateral revision and means behind the revised waypoint,
      // whereas a line from 0 up means in front of the one it shows. Pseudo waypoints are stepped
      // over in both cases.
      line = revLine;
      at = lineRef[line];
      cFlightPlan* owner = at.inAltn == 1 ? altn : plan;
      // After the revised waypoint: the next real one.
      int next = at.index + 1;
      while (owner && owner->WptAt(next) && owner->WptAt(next)->IsPseudo()) ++next;
      at.index = next;
    } else {
      at = lineRef[line < kLines ? line : kLines - 1];
      cFlightPlan* owner = at.inAltn == 1 ? altn : plan;
      while (owner && owner->WptAt(at.index) && owner->WptAt(at.index)->IsPseudo()) ++at.index;
    }
    // Answers of an earlier entry would index the new candidate lists, so they go before the text
    // is resolved.
    choice1 = choice2 = choiceStored = -1;
    entryResolved = false;
    pendingPoint = cLookupCandidate{};
    pendingBefore = at.index;
    pendingInAltn = at.inAltn == 1 ? 1 : 0;
    cFlightPlan* owner = pendingInAltn ? altn : plan;
    const cFPWaypoint* w = owner ? owner->WptAt(pendingBefore) : nullptr;
    if (w) {
      // The direction for an along-track entry: the course of the leg at the insertion point, else
      // the present track, else 0.
      refCourse = WholeCourse(w->course);
    } else {
      const cLNav* lnav = LNavOf(fmgc);
      refCourse = lnav && lnav->Services() ? WholeCourse(lnav->Services()->PresentTrackDeg()) : 0;
    }
  }
  entryKind = ResolveWaypointEntry(this, kMaskAllKinds);
  if (entryKind == kEntryNothing) {
    // The typed text becomes the ident of the new waypoint.
    if (PushNewWaypoint(0)) device->Page(kPageNewWaypoint)->OnKey(kKeyLsk1L, kMcduKeyFlags);
    device->ShowMessage(0, "NOT IN DATABASE");
    return;
  }
  if (entryKind < 0) {
    device->ShowMessage(0, "BAD FORMAT");
    return;
  }
  if (entryKind == kEntryIdentFound) {
    // The scratchpad is kept for the insertion's own use of the ident.
  }
  // May return with the insertion still open because a page was pushed; Activate calls it again
  // with the answer.
  CompleteInsertion();
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
}

void cMCDUPage_FPlanA::TakeNewWaypoint(const cLookupCandidate& stored) {
  // Without a pending entry the waypoint is merely stored and does not enter the plan. Otherwise
  // only the result is put down here; the insertion itself happens in Activate when this page
  // comes back.
  if (entryKind < 0) return;
  pendingPoint = stored;
  entryKind = stored.kind;
  entryResolved = true;
  newWptTaken = true;
}

bool cMCDUPage_FPlanA::PushNewWaypoint(int argument) {
  if (device->PushPage(kPageNewWaypoint, argument)) return true;
  // Without the NEW WAYPOINT page a point that has no stored waypoint cannot be named.
  return false;
}

// Returns the slot, or -1 with a message when none is free. The name is the prefix and the slot
// counted from 1, so slot 4 with prefix PBD becomes PBD05.
int cMCDUPage_FPlanA::StorePilotWaypoint(int type, const char* prefix, const cLatLon& at) {
  cStoredData& store = fmgc->stored;
  const int slot = store.FreeWaypointSlot();
  if (slot < 0 || slot >= cStoredData::kWaypointSlots) {
    device->ShowMessage(0, "LIST OF 20 IN USE");
    return -1;
  }
  cStoredWaypoint record;
  std::snprintf(record.ident, sizeof record.ident, "%s%02d", prefix, slot + 1);
  record.latitude = at.lat;
  record.longitude = at.lon;
  record.type = type;
  CopyText(record.place1, sizeof record.place1,
           device->candidates[0].Count() > 0 ? device->candidates[0].At(0)->name : "");
  record.bearing1 = entryBrg1;
  record.bearing2 = entryBrg2;
  record.distance = entryDist;
  store.SetWaypoint(slot, record);
  return slot;
}

// Turns the pending entry into pendingPoint; false when it must wait for a DUPLICATE NAMES answer.
bool cMCDUPage_FPlanA::ResolvePending() {
  cList<cLookupCandidate>* lists = device->candidates;
  auto pick = [&](int list, int* choice, const cLookupCandidate** out) {
    const int n = lists[list].Count();
    if (n < 1) return false;
    if (n == 1) {
      *out = lists[list].At(0);
      return true;
    }
    // No usable answer for several candidates: the page that asks is opened and the caller gives
    // up for now. On the next call the choice is set and the same steps run through.
    if (*choice < 0 || *choice >= n) {
      device->PushPage(kPageDuplicateName, list);
      return false;
    }
    *out = lists[list].At(*choice);
    return true;
  };
  // A point the page names itself takes a stored-waypoint slot: with none free the entry is refused whole.
  auto store = [&](int type, const char* prefix, const cLatLon& at) {
    if (StorePilotWaypoint(type, prefix, at) >= 0) return true;
    // Ends the entry, so a later answer finds nothing to continue.
    entryKind = -1;
    return false;
  };
  auto setPoint = [&](int kind, const char* name, const cLatLon& at) {
    // Starts from an empty record, so nothing of an earlier point survives. The name stays empty
    // until a stored waypoint supplies it.
    pendingPoint = cLookupCandidate{};
    pendingPoint.kind = kind;
    CopyText(pendingPoint.name, sizeof pendingPoint.name, name);
    pendingPoint.latitude = at.lat;
    pendingPoint.longitude = at.lon;
  };
  switch (entryKind) {
    case kEntryLatLon: {
      setPoint(kEntryLatLon, "", cLatLon{entryLat, entryLon});
      break;
    }
    case kEntryPlaceBrgDist: {
      const cLookupCandidate* place = nullptr;
      if (!pick(0, &choice1, &place)) return false;
      const cLatLon from{place->latitude, place->longitude};
      cLatLon at;
      // The typed bearing is magnetic and the calculation needs a true one, so the variation at
      // the place itself is added: 350 with a variation of 15 gives 365, wrapped to 5.
      PointFromCourseDistance(&at, from, Wrap360(entryBrg1 + GetMagVar(from.lat, from.lon)), entryDist);
      setPoint(kEntryPlaceBrgDist, "", at);
      // A place that is itself one of these named points does not use up another slot.
      if (std::strncmp(place->name, "PBD", 3) != 0 && !store(cStoredWaypoint::kPlaceBrgDist, "PBD", at))
        return false;
      break;
    }
    case kEntryPlaceBrgPlaceBrg: {
      const cLookupCandidate* p1 = nullptr;
      const cLookupCandidate* p2 = nullptr;
      // The second place is looked at only when the first is settled, so at most one question is
      // open at a time.
      if (!pick(0, &choice1, &p1) || !pick(1, &choice2, &p2)) return false;
      const cLatLon a{p1->latitude, p1->longitude};
      const cLatLon b{p2->latitude, p2->longitude};
      cLatLon at;
      RadialIntersection(b, &at, a, Wrap360(entryBrg1 + GetMagVar(a.lat, a.lon)),
                         Wrap360(entryBrg2 + GetMagVar(b.lat, b.lon)));
      setPoint(kEntryPlaceBrgPlaceBrg, "", at);
      if (std::strncmp(p1->name, "PBX", 3) != 0 && !store(cStoredWaypoint::kPlaceBrgPlaceBrg, "PBX", at))
        return false;
      break;
    }
    case kEntryAlongTrack: {
      const cLookupCandidate* place = nullptr;
      if (lists[0].Count() < 1) return false;
      // Does not ask: without a valid choice the first candidate is taken.
      place = choice1 >= 0 && choice1 < lists[0].Count() ? lists[0].At(choice1) : lists[0].At(0);
      cLatLon at;
      PointFromCourseDistance(&at, cLatLon{place->latitude, place->longitude}, refCourse, entryDist);
      setPoint(kEntryAlongTrack, "", at);
      if (std::strncmp(place->name, "PD", 2) != 0 && !store(cStoredWaypoint::kPlaceBrgDist, "PD", at))
        return false;
      break;
    }
    case kEntryIdentFound: {
      const cLookupCandidate* c = nullptr;
      if (!pick(0, &choice1, &c)) return false;
      pendingPoint = *c;
      break;
    }
    default:
      return false;
  }
  // From now on TakeEntryChoice reads an answer as a choice among stored waypoints, no longer
  // among the typed places.
  entryResolved = true;
  return true;
}

// Runs once for the entry and again for each answer from another page. Each run does what the
// state allows and returns as soon as a question is open; only a run that passes all the tests
// changes the plan and empties the scratchpad.
void cMCDUPage_FPlanA::CompleteInsertion() {
  if (!fmgc) return;
  // The history slot above the current one still holds the page just left, which tells whether
  // this run follows a visit to NEW WAYPOINT.
  const int above = device->historyIndex + 1;
  const int next = above < kMcduHistorySize ? device->history[above].page : -1;
  const int after = above + 1 < kMcduHistorySize ? device->history[above + 1].page : -1;
  const bool handBack1 =
      next == kPageNewWaypoint && after == kPageDuplicateName && entryKind == kEntryPlaceBrgDist;
  const bool handBack2 = next == kPageNewWaypoint &&
                         (entryKind == kEntryPlaceBrgDist || entryKind == kEntryPlaceBrgPlaceBrg) &&
                         entryBrg1 != 0;
  const bool handBack = handBack1 || handBack2;
  if (!entryResolved) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    if (!ResolvePending()) return;
  }
  if ((entryKind == kEntryLatLon || entryKind == kEntryPlaceBrgDist || entryKind == kEntryPlaceBrgPlaceBrg) &&
      !handBack && choiceStored < 0) {
    static constexpr int kTypeOf[3] = {cStoredWaypoint::kLatLon, cStoredWaypoint::kPlaceBrgDist,
                                       cStoredWaypoint::kPlaceBrgPlaceBrg};
    // Relies on the three kinds being numbered consecutively from kEntryLatLon. The argument for
    // NEW WAYPOINT uses the same order, counted from 1.
    const int type = kTypeOf[entryKind - kEntryLatLon];
    cList<cLookupCandidate>& list = device->candidates[0];
    list.Clear();
    fmgc->stored.CollectWaypointsAt(&list, pendingPoint, type);
    if (list.Count() == 0) {
      if (!PushNewWaypoint(entryKind - kEntryLatLon + 1)) {
        device->ShowMessage(0, "NOT ALLOWED");
        entryResolved = false;
        entryKind = -1;
      }
      return;
    }
    // One match needs no question, and for a latitude and longitude the first match will do.
    // Several matches of the other kinds are left to the pilot.
    if (list.Count() == 1 || entryKind == kEntryLatLon) {
      choiceStored = 0;
    } else {
      device->PushPage(kPageDuplicateName, 0);
      return;
    }
    // The stored waypoint supplies the name, but the kind must remain that of the entry.
    const int kind = pendingPoint.kind;
    pendingPoint = *list.At(choiceStored);
    pendingPoint.kind = kind;
  }
  const bool ready = entryResolved && (entryKind == kEntryAlongTrack || entryKind == kEntryIdentFound ||
                                       choiceStored >= 0 || handBack);
  if (!ready) return;
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    // A single-point edit: into the plan in use itself (the temporary while one is open).
    cFlightPlan* target;
    if (revision.SecondaryShown())
      target = pendingInAltn ? fmgc->secAltnPlan() : fmgc->secPlan();
    else
      target = pendingInAltn ? fmgc->altnPlanInUse : fmgc->planInUse;
    int before = pendingBefore - 1;
    const cFPWaypoint* previous = target->RealWptAt(&before, 0, '-');
    // A waypoint that is already in place is not added twice. The entry still ends normally, with
    // the scratchpad emptied and no message.
    const bool already = CheckIdentSequence(pendingBefore, pendingPoint.name, target) ||
                         (previous && std::strcmp(previous->ident, pendingPoint.name) == 0);
    if (!already) {
      // The company route remembers the points typed on the main route, to write them with the plan.
      if ((entryKind == kEntryLatLon || entryKind == kEntryIdentFound) && !pendingInAltn && fmgc->coRteMain)
        fmgc->coRteMain->MemorizeDirect(pendingPoint.latitude, pendingPoint.longitude, pendingPoint.name,
                                        previous ? previous->ident : "");
      target->AddWpt(&pendingPoint, "", pendingBefore, kLegTF, kRoleEnRoute);
      target->predictedValid = 0;
      revision.AfterEdit(target);
    }
    entryKind = -1;
    entryResolved = false;
  }
  scratchpad[0] = '\0';
  Draw();
}

// ---- CLR, holds and constraints ----

void cMCDUPage_FPlanA::DeleteOnLine(int line) {
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  cFlightPlan* plan;
  cFlightPlan* altn;
  bool tmpy;
  ShownPlans(&plan, &altn, &tmpy);
  const int total = CombinedCount(plan, altn);
  const cFPWaypoint* w = LineWpt(line, nullptr);
  const int role = w ? w->role : -1;
  const bool roleOk = role == 0 || role == 1 || role == 2 || role == 5 || role == 8 || role == 9 ||
                      role == 10 || role == 18 || role == 19;
  // A combined list of four entries or fewer is left as it is, as is a waypoint whose role is not
  // among those accepted above.
  if (!w || total <= 4 || !roleOk) {
    device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  const bool inAltn = lineRef[line].inAltn == 1;
  const int index = lineRef[line].index;
  cLNav* lnav = LNavOf(fmgc);
  cFlightPlan* target;
  const bool discontinuity = role == kRoleDiscontinuity;
  // Removing a discontinuity opens a temporary plan that must be confirmed, unless the secondary
  // plan is shown; removing a waypoint changes the plan on the screen directly.
  if (discontinuity) {
    cFlightPlan* owner = inAltn ? altn : plan;
    int before = index - 1;
    const cFPWaypoint* previous = owner->RealWptAt(&before, 0, '-');
    // These legs go on until the crew intervenes and have no end point, so there is nothing to
    // join the next leg to and the discontinuity must stay.
    if (previous && (previous->legType == kLegFM || previous->legType == kLegVM)) {
      device->ShowMessage(0, "NOT ALLOWED");
      *clrFlag = 0;
      if (lnav && lnav->ppos) lnav->SetPPOS(false);
      return;
    }
    if (revision.SecondaryShown()) {
      target = owner;
    } else if (inAltn) {
      target = revision.OpenAltnTemporary();
    } else {
      if (!fmgc->tmpyOpen && plan != fmgc->planInUse) {
        fmgc->tmpyPlan()->Clear();
        fmgc->tmpyPlan()->CopyFrom(*plan);
        fmgc->revState = cFMGC_Data::kTmpyPlan;
        fmgc->planInUse = fmgc->tmpyPlan();
        fmgc->tmpyOpen = 1;
      }
      target = revision.OpenTemporary();
    }
    if (lnav && lnav->ppos) lnav->SetPPOS(false);
  } else {
    target = inAltn ? altn : plan;
  }
  // Done before the deletion, while the ident can still be read from the waypoint.
  if (const cFPWaypoint* gone = target->WptAt(index); gone && gone->legType != 0)
    for (cCoRte_Store* store : {fmgc->coRteMain, fmgc->coRteAltn})
      if (store) store->ForgetWaypoint(gone->ident, target);
  target->DeleteWpt(index, true);
  target->predictedValid = 0;
  if (index == 0 && !inAltn) target->transition.kind = 0;

  // Repair around the gap.
  int i0 = index < target->WptCount() ? index : target->WptCount() - 1;
  // The neighbourhood of the gap after the deletion: p0 is at the index or the nearest real
  // waypoint before it, p1 and p2 are the two before p0, p3 is the one behind. Each search starts
  // beside the previous result.
  cFPWaypoint* p0 = target->RealWptAt(&i0, 0, '-');
  int i1 = i0 - 1;
  cFPWaypoint* p1 = p0 && i1 >= 0 ? target->RealWptAt(&i1, 0, '-') : nullptr;
  int i2 = i1 - 1;
  cFPWaypoint* p2 = p1 && i2 >= 0 ? target->RealWptAt(&i2, 0, '-') : nullptr;
  int i3 = i0 + 1;
  cFPWaypoint* p3 = p0 ? target->RealWptAt(&i3, 0, '+') : nullptr;
  auto isDisc = [](const cFPWaypoint* p) { return p && p->role == kRoleDiscontinuity; };
  if (discontinuity) {
    // An IF leg begins a path without a predecessor. With the discontinuity gone there is one, so
    // the leg becomes a track to the fix, and the flag records the change.
    if (p0 && p0->legType == kLegIF && p0->role != kRoleOrigin) {
      p0->legType = kLegTF;
      p0->flags |= kWptFlagIfTurnedTf;
    }
    // The same fix on both sides of the removed discontinuity would leave a leg of no length, so
    // one of the two goes: usually the later one, but the origin's entry when the later one is not
    // the destination. FC and FD legs are exempt, since their ident names the start of the leg.
    if (p0 && p1 && std::strcmp(p0->ident, p1->ident) == 0 && p0->ident[0] && p0->legType != kLegFC &&
        p0->legType != kLegFD) {
      if (p1->role == kRoleOrigin && p0->role != kRoleDestination)
        target->DeleteWpt(i1, true);
      else
        target->DeleteWpt(i0, true);
    }
  } else if (p1) {
    // The waypoints around the gap are not joined silently. With A, B, C, D and E, deleting C puts
    // the marker at index 2, and D, now at index 3, becomes an IF leg. If a discontinuity is
    // already close by, no second one is added.
    if (!isDisc(p1) && !isDisc(p2) && !isDisc(p0)) {
      target->NewMarkerWpt(index, kRoleDiscontinuity);
      if (p3) {
        int after = index + 1;
        if (cFPWaypoint* n = target->RealWptAt(&after, 0, '+')) n->legType = kLegIF;
      }
    } else if (isDisc(p0) && (isDisc(p1) || isDisc(p3))) {
      target->DeleteWpt(i0, true);
    }
  }
  revision.AfterEdit(target);
  if (CombinedCount(plan, altn) <= kLines) scrollPos = 0;
  *clrFlag = 0;
  Draw();
}

void cMCDUPage_FPlanA::HoldExitResume(int line) {
  {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    cFlightPlan* owner = nullptr;
    cFPWaypoint* w = LineWpt(line, &owner);
    if (!w) return;
    const cLNav* lnav = LNavOf(fmgc);
    // Without LNAV services the track is taken as 0.
    const double track = lnav && lnav->Services() ? Wrap360(lnav->Services()->PresentTrackDeg()) : 0.0;
    // Built again on every exit, not only below 3 pieces: from a later piece no way back was built, and the
    // hold was flown on for up to 13 minutes.
    if (w->ToggleHoldExit(cLatLon{fmgc->GetPosLat(), fmgc->GetPosLon()}, track) == kExitRequested)
      revision.AfterEdit(owner);
    // Set for leaving and for resuming alike, whereas AfterEdit above runs only for an exit.
    if (cLNav* lnav = LNavOf(fmgc)) lnav->rebuildRequest = 3;
    LogLine(g_fmgsLog, "HOLD exit/resume @ %s, %d.\n", w->ident, w->holdExit);
  }
  Draw();
}

void cMCDUPage_FPlanA::ConstraintEntry(int line) {
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  cFPWaypoint* w = LineWpt(line, nullptr);
  if (!w) {
    device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  char speedText[25];
  char altText[25];
  // The result is a bit mask, 1 for a speed and 2 for an altitude, so one entry can set both. Zero
  // leaves the method at once, with the scratchpad kept for correction.
  const int parts = SplitEntry(this, scratchpad, '/', speedText, altText);
  if (parts == 0) return;
  if (parts & 1) {
    int speed = 0;
    if (ParseSpeed(this, &speed, speedText)) {
      w->spdCstr.value = speed;
      // A typed speed of 0 removes the constraint.
      w->spdCstr.set = speed != 0;
      w->spdCstr.computed = 0;
    }
  }
  // An altitude that belongs to a procedure is kept. A speed typed in the same entry has already
  // been stored by this point.
  const bool fixedAltitude = ProcedureRole(w->role) && w->altCstrType != 0 && w->altCstr1.set;
  if ((parts & 2) && !fixedAltitude) {
    const char* text = altText;
    // The sign chooses the type and is skipped before the number is read: 9000 gives type 1, +9000
    // type 2 and -9000 type 3, each with 9000 ft.
    int type = 1;
    if (text[0] == '-') {
      type = 3;
      ++text;
    } else if (text[0] == '+') {
      type = 2;
      ++text;
    }
    int feet = 0;
    if (ParseAltOrFL(text, this, &feet, 39000)) {
      w->altCstr1 = cFlaggedValue{1, 0, static_cast<double>(feet)};
      w->altCstrType = type;
    }
  } else {
    device->ShowMessage(0, "NOT ALLOWED");
  }
  scratchpad[0] = '\0';
  Draw();
}
