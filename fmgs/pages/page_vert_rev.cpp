/*
 * Shows one waypoint of the plan on view with its fuel, speed limit and constraints, and lets the
 * pilot change them. Activate keeps only the waypoint's index; Draw and OnKey fetch plan and
 * waypoint anew under fpLock. An accepted entry is written to the waypoint and the scratchpad is
 * cleared, then Edited marks the predictions stale and passes the plan on before the page is drawn
 * again. The three entered flags turn new values yellow while a temporary plan is open.
 */
#include "fmgs/pages/page_vert_rev.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {
constexpr double kKgPerLb = 0.45359237;
// Upper bound given to the altitude parser, for the speed limit as well as the altitude
// constraint.
constexpr int kMaxAltFt = 39000;
constexpr int kClimbSideBelow = 4;  // profile phases below it are on the climb side

// Decides between the climb and descent speed limits and between the departure and arrival
// transition altitudes.
bool ClimbSide(const cFPWaypoint& w) { return w.vertSegment < kClimbSideBelow; }
}  // namespace

cMCDUPage_VertRev::cMCDUPage_VertRev(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) {}

// Above the constraint the units are dropped, not rounded: 10057 against 10000 goes through 57, 5
// and 5 to 50.
int cMCDUPage_VertRev::AltitudeError(double predicted, double constraint) {
  double d = std::trunc(predicted - constraint);
  d = std::trunc(d / 10.0);
  d = std::trunc(d + 0.5);
  return static_cast<int>(d) * 10;
}

// Looked up on each call, as an edit can move or remove waypoints. Null when there is no plan, so
// callers test the result before using it.
cFPWaypoint* cMCDUPage_VertRev::Wpt() const {
  const cFlightPlan* plan = rev_.TargetPlan();
  return plan ? plan->WptAt(vrevIndex) : nullptr;
}

// While the secondary plan is shown an open temporary plan doesn't count, so nothing is coloured
// yellow for it.
bool cMCDUPage_VertRev::TmpyOpen() const { return fmgc->tmpyOpen && !rev_.SecondaryShown(); }

// Without a performance record this gives 0, and any altitude above 0 is then shown as a flight
// level. Both pointers must be set.
int cMCDUPage_VertRev::TransAlt(const cFlightPlan* plan, const cFPWaypoint* w) const {
  if (!plan->perf) return 0;
  return ClimbSide(*w) ? plan->perf->depTransAlt.value : plan->perf->arrTransAlt.value;
}

void cMCDUPage_VertRev::Activate(int argument) {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  // Draw takes the same lock again while this one is held, so the lock must allow a second entry
  // by its own thread.
  std::lock_guard lock(fmgc->fpLock);
  vrevIndex = argument;
  // The flags belong to the waypoint shown before; left set, they would colour the new one's
  // values as fresh entries.
  utcEntered = spdEntered = altEntered = false;
  Draw();
}

void cMCDUPage_VertRev::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  const cFlightPlan* plan = rev_.TargetPlan();
  const cFPWaypoint* w = Wpt();
  // With no waypoint the page holds just the blank item and the end row. Past this test plan is
  // set too, since Wpt found the waypoint through it.
  if (!w) {
    items[item].row = kMcduEndRow;
    return;
  }
  const bool tmpy = TmpyOpen();
  // A pseudo waypoint shows neither fuel nor a time or altitude constraint, and OnKey refuses
  // those two entries for it.
  const bool real = w->pseudoType == 0;
  const bool origin = w->role == kRoleOrigin;
  const int trans = TransAlt(plan, w);
  // Fuel is held in kilograms and shown in thousands: 5000 gives 5.0, or 11.0 when pounds are
  // selected, since 5 / 0.45359237 is 11.02.
  const double weight = weightInLb ? kKgPerLb : 1.0;
  SetTextItem(3, item++, 0, tmpy ? kMcduYellow : kMcduWhite, false, "VERT REV");
  SetTextItem(12, item++, 0, tmpy ? kMcduYellow : kMcduWhite, true, "AT");
  SetTextItemF(15, item++, 0, kMcduGreen, false, "%s", w->ident);
  if (real) {
    SetTextItem(1, item++, 1, kMcduWhite, true, "EFOB=");
    if (plan->predicted)
      SetTextItemF(6, item++, 1, kMcduGreen, true, "%.1f", w->predFuel / 1000.0 / weight);
    else
      SetTextItem(6, item++, 1, kMcduWhite, false, "---.-");
    SetTextItem(14, item++, 1, kMcduWhite, true, "EXTRA=");
    if (plan->predicted && plan->perf)
      SetTextItemF(20, item++, 1, kMcduGreen, true, "%.1f", plan->perf->extraFuel.value / 1000.0 / weight);
    else
      SetTextItem(20, item++, 1, kMcduWhite, false, "---.-");
  }
  // The speed limit shown is the performance record's (an entry goes to the waypoint's own).
  SetTextItem(0, item++, 3, kMcduWhite, true, ClimbSide(*w) ? " CLB SPD LIM" : " DES SPD LIM");
  const cValueSlot* limSpeed = nullptr;
  const cValueSlot* limAlt = nullptr;
  // Both pointers are set together, so testing limSpeed below covers limAlt as well.
  if (plan->perf) {
    limSpeed = ClimbSide(*w) ? &plan->perf->clbSpdLimit : &plan->perf->desSpdLimit;
    limAlt = ClimbSide(*w) ? &plan->perf->clbSpdLimitAlt : &plan->perf->desSpdLimitAlt;
  }
  if (limSpeed && limSpeed->set) {
    const int colour = tmpy ? kMcduYellow : kMcduMagenta;
    const bool small = limSpeed->computed != 0;
    // From the transition altitude up the limit is given as a flight level: 250 at 10000 with a
    // transition altitude of 5000 reads 250/FL100.
    if (limAlt->value >= trans)
      SetTextItemF(0, item++, 4, colour, small, "%3d/FL%3d", limSpeed->value, limAlt->value / 100);
    else
      SetTextItemF(0, item++, 4, colour, small, "%3d/%5d", limSpeed->value, limAlt->value);
  } else {
    SetTextItem(0, item++, 4, kMcduCyan, false, "*[]/[    ]");
  }
  if (real) {
    SetTextItem(16, item++, 3, kMcduWhite, true, "UTC CSTR");
    const int colour = utcEntered ? kMcduYellow : kMcduMagenta;
    if (!origin && w->timeCstr.set) {
      // Seconds to hours and minutes: 45000 gives 1230. The remainder by 24 carries times past
      // midnight over, so 90000 gives 0100.
      const int s = static_cast<int>(w->timeCstr.value);
      SetTextItemF(19, item++, 4, colour, w->timeCstr.computed != 0, "%02d%02d", s / 3600 % 24, s / 60 % 60);
    } else if (origin && w->timeValid && w->predTime != 0.0) {
      // The origin has no time constraint here; its field shows the departure time, and 0 counts
      // as none.
      const int s = static_cast<int>(w->predTime);
      SetTextItemF(19, item++, 4, colour, false, "%02d%02d", s / 3600 % 24, s / 60 % 60);
    } else {
      SetTextItem(19, item++, 4, kMcduCyan, false, "[  ]");
    }
  }
  if (!origin) {
    SetTextItem(1, item++, 5, kMcduWhite, true, "SPD CSTR");
    if (w->spdCstr.set)
      SetTextItemF(0, item++, 6, spdEntered ? kMcduYellow : kMcduMagenta, w->spdCstr.computed != 0, "%d",
                   w->spdCstr.value);
    else
      SetTextItem(0, item++, 6, kMcduCyan, false, "[  ]");
    if (real) {
      SetTextItem(16, item++, 5, kMcduWhite, true, "ALT CSTR");
      const int a1 = static_cast<int>(w->altCstr1.value);
      const int a2 = static_cast<int>(w->altCstr2.value);
      // Type 4 is a window between two altitudes. Each half picks its own form, so 6000 and 4000
      // with a transition altitude of 5000 read FL060-4000.
      if (w->altCstr1.set && w->altCstrType == 4) {
        char text[64];
        char second[32];
        std::snprintf(text, sizeof text, a1 > trans ? "FL%03d-" : "%d-", a1 > trans ? a1 / 100 : a1);
        std::snprintf(second, sizeof second, a2 > trans ? "FL%03d" : "%d", a2 > trans ? a2 / 100 : a2);
        std::strncat(text, second, sizeof text - std::strlen(text) - 1);
        if (std::strlen(text) <= 24) SetTextItem(12, item++, 6, kMcduMagenta, true, text);
      } else if (w->altCstr1.set) {
        // The signs match the types OnKey stores: 2 for plus, 3 for minus, and a blank for the
        // rest.
        const char sign = w->altCstrType == 3 ? '-' : (w->altCstrType == 2 ? '+' : ' ');
        const int colour = altEntered ? kMcduYellow : kMcduMagenta;
        const bool small = w->altCstr1.computed != 0;
        if (a1 > trans)
          SetTextItemF(17, item++, 6, colour, small, "%cFL%03d", sign, a1 / 100);
        else
          SetTextItemF(17, item++, 6, colour, small, "%c%d", sign, a1);
      } else {
        SetTextItem(18, item++, 6, kMcduCyan, false, "[   ]");
      }
      // The error needs a prediction to compare with, so it is left out while the plan has none.
      if (w->altCstr1.set && plan->predicted && !w->altErrorOff) {
        SetTextItem(14, item++, 7, kMcduWhite, true, "ALT ERROR ");
        const int error = AltitudeError(w->predAlt, w->altCstr1.value);
        SetTextItemF(kColumnRight, item++, 8, kMcduGreen, true, "%s%d", error >= 0 ? "+" : "", error);
      }
    }
  }
  SetTextItem(0, item++, 12, kMcduWhite, false, "<RETURN");
  items[item].row = kMcduEndRow;
}

// Common end of an edit. The predictions were made with the old values, so they are marked invalid
// before the plan is passed on. constraintLVars is true for speed and altitude constraints, whose
// values are also published.
void cMCDUPage_VertRev::Edited(cFlightPlan* plan, bool constraintLVars) {
  fmgc->planInUse->predictedValid = 0;
  if (constraintLVars) {
    // The hub may have no root or no lateral navigation yet; publishing is then skipped and the
    // edit still goes through.
    if (cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr) lnav->Services()->WriteCstrLVars(false);
  }
  rev_.AfterEdit(plan);
}

void cMCDUPage_VertRev::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  std::lock_guard lock(fmgc->fpLock);
  // Fetched under the lock and not taken from the last drawing, as the plan may have changed
  // since. w can be null, so the field keys test it first.
  cFlightPlan* plan = rev_.TargetPlan();
  cFPWaypoint* w = Wpt();
  const bool clr = *clrFlag != 0 && scratchpad[0] == '\0';
  const bool empty = scratchpad[0] == '\0';
  switch (key) {
    case kKeyLsk1L + 1: {  // speed limit
      if (!w) return;
      if (clr) {
        cPerfInitData* perf = fmgc->planInUse->perf;
        if (perf) {
          // CLR works on the performance record, whose limit is the one displayed, and clears
          // speed and altitude together for the waypoint's side.
          if (ClimbSide(*w)) {
            perf->clbSpdLimit.Clear();
            perf->clbSpdLimitAlt.Clear();
          } else {
            perf->desSpdLimit.Clear();
            perf->desSpdLimitAlt.Clear();
            perf->desSpdLimitOn.Clear();
          }
        }
        fmgc->planInUse->predictedValid = 0;
        *clrFlag = 0;
        Draw();
        return;
      }
      if (empty) return;
      char speedText[25] = {};
      char altText[25] = {};
      const int parts = SplitEntry(this, scratchpad, '/', speedText, altText);
      int speed = 0;
      int alt = 0;
      bool both = false;
      // parts is a bit mask: 1 for text before the slash, 2 for text after it. An entry such as
      // 250/FL100 sets both bits, and both halves have to parse for it to be accepted.
      if ((parts & 1) && ParseSpeed(this, &speed, speedText)) {
        // The first field is the set flag, so a speed of 0 leaves the limit unset.
        w->spdLimSpeed = {static_cast<uint8_t>(speed != 0), 0, speed};
        fmgc->planInUse->predictedValid = 0;
        if ((parts & 2) && ParseAltOrFL(altText, this, &alt, kMaxAltFt)) {
          w->spdLimAlt = {static_cast<uint8_t>(alt != 0), 0, alt};
          w->spdLimFlag = 1;
          both = true;
        }
      }
      if (!both) {
        device->ShowMessage(0, "OUT OF RANGE");
        return;
      }
      scratchpad[0] = '\0';
      Edited(plan, false);
      Draw();
      return;
    }
    case kKeyLsk1L + 2: {  // speed constraint
      if (!w) return;
      if (clr) {
        // With no constraint to remove, CLR changes nothing and its flag stays on.
        if (w->spdCstr.set) {
          w->spdCstr.Clear();
          w->spdCstrMark = 0;
          *clrFlag = 0;
          spdEntered = false;
          Edited(plan, true);
          Draw();
        }
        return;
      }
      if (empty) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      int speed = 0;
      if (ParseSpeed(this, &speed)) {
        w->spdCstr = {static_cast<uint8_t>(speed != 0), 0, speed};
        w->spdCstrMark = 1;
        // Yellow marks a change still held in a temporary plan; without one the new value is shown
        // in magenta at once.
        spdEntered = TmpyOpen();
        scratchpad[0] = '\0';
        Edited(plan, true);
        Draw();
      } else if (cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr) {
        // A refused entry changes no constraint, but the values are published again all the same.
        lnav->Services()->WriteCstrLVars(false);
      }
      return;
    }
    case kKeyLsk1L + 5:
      // Opens F-PLN A by id with argument -1, whichever page lies below this one.
      device->PushPage(kPageFPlanA, -1);
      return;
    case kKeyLsk1R + 1: {  // time constraint
      if (!w || w->pseudoType != 0) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      const bool origin = w->role == kRoleOrigin;
      const bool clearCstr = clr && !origin && w->timeCstr.set;
      const bool clearDeparture = origin && w->timeValid && w->predTime != 0.0;
      if (clearCstr || clearDeparture) {
        if (clearCstr) w->timeCstr.Clear();
        if (clearDeparture) {
          w->predTime = 0.0;
          w->timeValid = 0;
        }
        *clrFlag = 0;
        utcEntered = false;
        Edited(plan, false);
        Draw();
        return;
      }
      if (empty) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      int minutes = 0;
      if (!ParseUtc(this, &minutes)) return;
      if (origin) {
        // The parser gives minutes and the plan holds seconds: 1230 is 750 minutes, stored as
        // 45000. At the origin this is the departure time, elsewhere a constraint.
        w->predTime = minutes * 60.0;
        w->timeValid = 1;
      } else {
        w->timeCstr = {1, 0, minutes * 60.0};
      }
      utcEntered = TmpyOpen();
      scratchpad[0] = '\0';
      Edited(plan, false);
      Draw();
      return;
    }
    case kKeyLsk1R + 2: {  // altitude constraint
      if (!w || w->role == kRoleOrigin || w->pseudoType != 0) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      if (clr) {
        if (w->altCstr1.set) {
          // Both altitudes and the type go together, so no half of a window is left behind.
          w->altCstr1.Clear();
          w->altCstr2.Clear();
          w->altCstrType = 0;
          altEntered = false;
          *clrFlag = 0;
          Edited(plan, true);
          Draw();
        }
        return;
      }
      if (empty) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      const char* text = scratchpad;
      // No sign means type 1. A leading sign sets the type and is stepped over, as the parser gets
      // the altitude alone: +FL100 becomes type 2 with 10000 feet.
      int kind = 1;
      if (text[0] == '-' || text[0] == '+') {
        kind = text[0] == '-' ? 3 : 2;
        ++text;
      }
      int feet = 0;
      if (ParseAltOrFL(text, this, &feet, kMaxAltFt)) {
        w->altCstr1 = {static_cast<uint8_t>(feet != 0), 0, static_cast<double>(feet)};
        // An entry is a single altitude, so the second one of an earlier window must go.
        w->altCstr2.Clear();
        w->altCstrType = kind;
        altEntered = TmpyOpen();
        scratchpad[0] = '\0';
        Edited(plan, true);
        Draw();
      } else if (cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr) {
        lnav->Services()->WriteCstrLVars(false);
      }
      return;
    }
    case kKeyArrowUp:
    case kKeyArrowDown:
      // The arrows don't move to another waypoint; they just draw this one again.
      Draw();
      return;
    case kKeyNextPage:
    case kKeyPrevPage:
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    default:
      return;
  }
}
