/*
 * Builds or edits a holding pattern at a plan waypoint or at present position, from a course, turn
 * and time or distance that are either typed or computed. Activate loads the page fields, copying
 * an existing hold if the line is one. Each accepted entry then changes a field and calls
 * BuildHold, which writes all fields to the plan being revised. The waypoint and the hold are
 * remembered by id, because indices move when legs are inserted. Plan access runs under the
 * flight-plan lock, which is taken again in nested calls and so must allow re-entry by the same
 * thread.
 */
#include "fmgs/pages/page_hold.h"

#include <cmath>
#include <mutex>

#include "fmgs/core/core_accessors.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/plan/flight_plan.h"

namespace {
// A magnetic course of the page from a true course: wrapped, rounded, north shown as 360.
int PageCourse(double trueCourse) {
  // The result is always 1 to 360, which keeps 0 free to mean no course. A difference of 0.2
  // rounds to 0 and becomes 360, while 359.7 rounds up to 360 directly.
  int c = static_cast<int>(std::floor(Wrap360(trueCourse - GetSimMagVar()) + 0.5));
  if (c <= 0 || c > 360) c = 360;
  return c;
}
}  // namespace

cMCDUPage_Hold::cMCDUPage_Hold(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) { Defaults(); }

// An id or index of -1 means none. The starting pattern is a right turn of one minute with no
// course, and BuildHold refuses it until a course is known.
void cMCDUPage_Hold::Defaults() {
  revIndex = -1;
  revId = -1;
  holdIndex = -1;
  holdId = -1;
  inbCourse = {};
  computedHold = false;
  turnRight = true;
  turnSet = false;
  holdTime = {true, false, 1.0};
  holdDist = {};
  atPpos = false;
}

cFlightPlan* cMCDUPage_Hold::ShownPlan() const { return rev_.TargetPlan(); }

// Returns null at present position as well as when the id is no longer in the plan, so callers
// check atPpos to tell the two apart.
const cFPWaypoint* cMCDUPage_Hold::RevWpt(const cFlightPlan* plan) const {
  return plan && revId >= 0 ? plan->WptOfId(revId) : nullptr;
}

// Present position uses the aircraft's current speed, a waypoint its predicted ground speed.
// Callers take 0 as unknown and skip the time and distance conversion.
double cMCDUPage_Hold::Speed(const cFlightPlan* plan) const {
  double speed = 0.0;
  if (atPpos) {
    cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr;
    speed = lnav ? lnav->Services()->PresentSpeedKt() : 0.0;
  } else if (const cFPWaypoint* w = RevWpt(plan)) {
    speed = w->predGs;
  }
  // Before predictions and on the ground there is no speed: nothing converts.
  return std::isfinite(speed) && speed > 0.0 ? speed : 0.0;
}

// Mode 1 gives the yellow colours and the TMPY prompt in Draw. The secondary reports 4, so it
// never gets them, whatever the revision state.
int cMCDUPage_Hold::PageMode() const { return rev_.SecondaryShown() ? 4 : fmgc->revState; }

const char* cMCDUPage_Hold::RevIdent() const {
  const cFPWaypoint* w = RevWpt(ShownPlan());
  return w ? w->ident : "PPOS";
}

void cMCDUPage_Hold::Activate(int argument) {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  // Has to come before ShownPlan, so that the waypoint is looked up in the plan that remains the
  // target afterwards.
  if (fmgc->tmpyOpen && !rev_.SecondaryShown()) rev_.DropActiveSide();
  Defaults();
  revIndex = argument;
  const cFlightPlan* plan = ShownPlan();
  const cFPWaypoint* w = plan ? plan->WptAt(argument) : nullptr;
  if (!w) {
    // Only -1 means present position. Any other index without a waypoint leaves the page with no
    // place to hold, and BuildHold then answers NOT ALLOWED.
    atPpos = argument == -1;
  } else {
    revId = w->id;
    // The line is already a hold, so its values are shown and holdId makes BuildHold change that
    // leg instead of inserting another. Leg times are in seconds and page times in minutes, so 90
    // becomes 1.5.
    if (IsRacetrackHold(w->legType)) {
      turnSet = true;
      turnRight = w->turnDir != 1;
      const double minutes = w->holdTime.value / 60.0;
      holdTime = {minutes != 0.0, true, minutes};
      const int c = PageCourse(w->course);
      inbCourse = {c != 0, true, static_cast<double>(c)};
      holdDist = {w->dmeDist != 0.0, true, w->dmeDist};
      holdIndex = argument;
      holdId = w->id;
      computedHold = false;
    }
  }
  Draw();
}

void cMCDUPage_Hold::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  const int mode = PageMode();
  const int title = mode == 1 ? kMcduYellow : kMcduWhite;
  const int edit = mode == 1 ? kMcduYellow : kMcduCyan;
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  if (computedHold)
    SetTextItem(0, item++, 0, title, false, "COMPUTED HOLD");
  else
    SetTextItem(7, item++, 0, title, false, "HOLD");
  SetTextItem(computedHold ? 14 : 12, item++, 0, title, true, "at");
  const cFPWaypoint* w = RevWpt(ShownPlan());
  if (w || atPpos) SetTextItemF(16, item++, 0, kMcduGreen, false, "%s", w ? w->ident : "PPOS");
  SetTextItem(0, item++, 1, kMcduWhite, true, "INB CRS");
  // A computed course is drawn small and a typed one large; the turn below likewise stays small
  // until the pilot sets it.
  if (!inbCourse.nonZero)
    SetTextItem(0, item++, 2, kMcduCyan, false, "[   ]");
  else
    SetTextItemF(0, item++, 2, edit, !inbCourse.entered, "%03d'", static_cast<int>(inbCourse.value));
  SetTextItem(0, item++, 3, kMcduWhite, true, "TURN");
  SetTextItem(0, item++, 4, edit, !turnSet, turnRight ? "R" : "L");
  SetTextItem(0, item++, 5, kMcduWhite, true, "TIME/DIST");
  if (holdDist.nonZero)
    SetTextItemF(0, item++, 6, edit, false, "%.1f/%.1f", holdTime.value, holdDist.value);
  else
    SetTextItemF(0, item++, 6, edit, false, "%.1f/---", holdTime.value);
  // Right-aligned: from column 14 the prompt's arrow would fall off the screen.
  if (computedHold)
    SetTextItem(kColumnRight, item++, 2, kMcduYellow, false, "COMPUTED  ");
  else
    SetTextItem(kColumnRight, item++, 2, kMcduCyan, false, "COMPUTED  #");
  SetTextItem(14, item++, 4, kMcduCyan, false, "DATABASE  ");
  if (mode == 1) {
    SetTextItem(0, item++, 11, kMcduYellow, true, " TMPY");
    SetTextItem(0, item++, 12, kMcduYellow, false, "<F-PLN");
  } else {
    SetTextItem(0, item++, 12, kMcduWhite, false, "<RETURN");
  }
  items[item].row = kMcduEndRow;
}

void cMCDUPage_Hold::LogHold(const char* what) {
  LogLine(g_fmgsLog, "HOLD%s %s @ %s, %d, %d; %d, %.1f, %.1f.\n", turnRight ? "R" : "L", what, RevIdent(),
          holdIndex, computedHold ? 1 : 0, static_cast<int>(inbCourse.value), holdTime.value, holdDist.value);
}

// Writes the page's fields to the plan as a new or changed hold leg and returns false if they are
// not sufficient. With computed set, it first replaces course, turn and time with default values
// derived from the plan.
bool cMCDUPage_Hold::BuildHold(bool computed) {
  std::lock_guard lock(fmgc->fpLock);
  // The checks run on the shown plan; the temporary opens only for a hold that is built.
  const cFlightPlan* shown = ShownPlan();
  const cFPWaypoint* rev = RevWpt(shown);
  if (computed) {
    // The search for a real waypoint goes backwards from the entry before the revised one, or from
    // entry 0 at present position. A computed hold needs such a leg before it; its course is that
    // of the revised waypoint's own leg, or of the leg found when holding at present position.
    int d = atPpos ? 0 : (rev ? shown->IndexOfId(revId) - 1 : -1);
    const cFPWaypoint* before = d >= 0 ? shown->RealWptAt(&d, 0, '-') : nullptr;
    if (!before || before->legType == kLegNone || (!rev && !atPpos)) {
      device->ShowMessage(0, "NOT ALLOWED");
      computedHold = false;
    } else {
      const int c = PageCourse((atPpos ? before : rev)->course);
      inbCourse = {true, false, static_cast<double>(c)};
      turnRight = true;
      turnSet = false;
      holdTime = {true, false, 1.0};
      computedHold = true;
    }
  }
  // A turn or time typed before any course stops here but stays in the page fields, and is used
  // once a course arrives. A typed course of 0 also counts as none; north is entered as 360.
  if (!inbCourse.nonZero || !holdTime.nonZero || (!rev && !atPpos)) {
    device->ShowMessage(0, "NOT ALLOWED");
    return false;
  }
  // Fills in only a missing distance: 240 kt for 1.0 minute gives 240 / 60 * 1.0 = 4.0 NM.
  if (!holdDist.nonZero) {
    const double speed = Speed(shown);
    if (speed > 0.0) holdDist = {true, false, speed / 60.0 * holdTime.value};
  }
  // A hold on an alternate line goes into the alternate temporary; the secondary is edited in place.
  cFlightPlan* plan = rev_.SecondaryShown() ? rev_.TargetPlan() : rev_.OpenForRevision();
  // Undoes the magnetic conversion of PageCourse, since legs store true courses.
  const double trueCourse = Wrap360(inbCourse.value + GetSimMagVar());
  // Looked up in the plan to be edited, after a temporary may have been opened. A hold from an
  // earlier entry is found by its id and updated, so repeated entries do not stack up legs.
  const cFPWaypoint* hold = holdId >= 0 ? plan->WptOfId(holdId) : nullptr;
  if (!hold) {
    cFPWaypoint record;
    const cFPWaypoint* fix = RevWpt(plan);
    record.fix = fix ? fix->fix : cLatLon{fmgc->GetPosLat(), fmgc->GetPosLon()};
    record.course = trueCourse;
    record.turnDir = turnRight ? 2 : 1;
    record.dmeDist = holdDist.value;
    record.holdTime = {1, 1, holdTime.value * 60.0};
    // The hold goes directly after its waypoint, or at index 1 for present position.
    holdIndex = atPpos || !fix ? 1 : plan->IndexOfId(revId) + 1;
    holdId = plan->InsertHoldWpt(&record, turnRight ? "HOLD R" : "HOLD L", holdIndex);
  } else {
    cFPWaypoint* leg = plan->WptOfId(holdId);
    leg->course = trueCourse;
    leg->turnDir = turnRight ? 2 : 1;
    leg->dmeDist = holdDist.value;
    leg->holdTime = {1, 1, holdTime.value * 60.0};
    std::snprintf(leg->ident, sizeof leg->ident, "%s", turnRight ? "HOLD R" : "HOLD L");
    holdIndex = plan->IndexOfId(holdId);
  }
  rev_.AfterEdit(plan);
  Draw();
  LogHold("COMPUTED");
  return true;
}

void cMCDUPage_Hold::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  // Relies on the key codes of the first three left keys being consecutive: without text they do
  // nothing, while the computed and return keys need none.
  if (key <= kKeyLsk1L + 2 && scratchpad[0] == '\0') return;
  switch (key) {
    case kKeyLsk1L: {
      int course = 0;
      const int r = ParseInt(this, &course, 1, 3, 0, 360, false, false, scratchpad);
      if (r == -2) {
        device->ShowMessage(0, "OUT OF RANGE");
        return;
      }
      if (r != 1) {
        device->ShowMessage(0, "BAD FORMAT");
        return;
      }
      // Held across the field change and the rebuild, so another thread drawing under this lock
      // cannot see one without the other.
      std::lock_guard lock(fmgc->fpLock);
      inbCourse = {course != 0, true, static_cast<double>(course)};
      computedHold = false;
      scratchpad[0] = '\0';
      BuildHold(false);
      Draw();
      return;
    }
    case kKeyLsk1L + 1: {
      char turn[25];
      if (!CheckIdent(nullptr, this, turn, 1, 1, kWordNoForbidden) || (turn[0] != 'R' && turn[0] != 'L')) {
        device->ShowMessage(0, "BAD FORMAT");
        return;
      }
      std::lock_guard lock(fmgc->fpLock);
      turnRight = turn[0] == 'R';
      turnSet = true;
      computedHold = false;
      scratchpad[0] = '\0';
      BuildHold(false);
      Draw();
      return;
    }
    case kKeyLsk1L + 2: {
      char first[25] = {};
      char second[25] = {};
      // Bit 1 of the result marks a time before the slash and bit 2 a distance after it.
      const int parts = SplitEntry(this, scratchpad, '/', first, second);
      std::lock_guard lock(fmgc->fpLock);
      const cFlightPlan* shown = ShownPlan();
      if (parts == 0 || (!RevWpt(shown) && !atPpos)) {
        device->ShowMessage(0, "BAD FORMAT");
        return;
      }
      const double speed = Speed(shown);
      bool taken = false;
      double value = 0.0;
      if ((parts & 1) && ParseReal(first, this, &value, 1, 4, 0, 1, false, false, 0.0, 9.9) == 1) {
        holdTime = {value != 0.0, true, value};
        // Without a ground speed the distance stays unknown (dashes) rather than a product of nothing.
        holdDist = speed > 0.0 ? Flagged{true, true, speed / 60.0 * value} : Flagged{};
        taken = true;
      }
      if ((parts & 2) && ParseReal(second, this, &value, 1, 4, 0, 1, false, false, 0.0, 1000.0) == 1) {
        holdDist = {value != 0.0, true, value};
        // When both are given, the distance is handled last and the time follows from it. At 240
        // kt, "1.5/5" first gives 6.0 NM, then the 5 sets the distance and the time becomes 5 / 4
        // = 1.25 minutes.
        if (speed > 0.0) holdTime = {true, true, value / (speed / 60.0)};
        taken = true;
      }
      scratchpad[0] = '\0';
      if (taken) {
        computedHold = false;
        BuildHold(false);
      }
      Draw();
      return;
    }
    case kKeyLsk1L + 5: {
      bool tmpy = false;
      {
        // The lock covers only reading the plan and logging; it is released before the page change
        // below.
        std::lock_guard lock(fmgc->fpLock);
        tmpy = fmgc->tmpyOpen;
        const cFPWaypoint* w = RevWpt(ShownPlan());
        if (w && w->ident[0] != '\0' &&
            (inbCourse.nonZero || holdDist.nonZero || holdTime.value != 1.0 || holdIndex > 0))
          LogLine(g_fmgsLog, "HOLD%s entered @ %s, %d, %d; %d, %.1f, %.1f.\n", turnRight ? "R" : "L",
                  w->ident, holdIndex, computedHold ? 1 : 0, static_cast<int>(inbCourse.value),
                  holdTime.value, holdDist.value);
      }
      if (tmpy)
        device->PushPage(kPageFPlanA, -1);
      else
        device->Return(revIndex);
      return;
    }
    case kKeyLsk1R:
      BuildHold(true);
      return;
    case kKeyNextPage:
    case kKeyPrevPage:
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    default:
      return;
  }
}
