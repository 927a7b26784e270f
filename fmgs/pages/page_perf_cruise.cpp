/*
 * Draws the climb, cruise and descent performance pages and handles their line-select keys. Draw
 * reads the plan's performance record and its predictions under the flight-plan lock, and shows
 * dashes for destination figures until the predictions are complete. PerfKey, called with the lock
 * held, changes speed modes, preselections and targets in the record and redraws, or returns a
 * neighbouring page. The climb page also runs a short prediction of its own from the current
 * altitude, and the cruise page remembers earlier preselections so that its managed key can bring
 * them back.
 */
#include "fmgs/pages/page_perf_cruise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/fmgs_clock.h"
#include "fmgs/predictions/perf_model.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/fuel_entries.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

// Brings any finite time into one day, negative ones included: -60 s becomes 86340 s, 23:59. The
// second fmod is needed because adding a day to a non-negative remainder gives 86400 or more. A
// time that is not finite yields 0.
int PerfHHMM(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  return SecondsToHHMM(std::fmod(std::fmod(seconds, 86400.0) + 86400.0, 86400.0));
}

namespace {

// The module clock's time of day, whole minutes (s).
double ClockNow(const cFMGC_Data* hub) {
  // The hub, its root and the clock may each be missing; the time is then 0, midnight, so callers
  // need no check of their own.
  const cFMGS_Clock* clock = hub && hub->root ? hub->root->clock : nullptr;
  return clock ? clock->hours * 3600.0 + clock->minutes * 60.0 : 0.0;
}

// The destination waypoint when the plan's predictions are complete.
const cFPWaypoint* PredictedDestination(const cFlightPlan* plan) {
  // A null result makes the pages draw dashes, so times and fuel from an unfinished prediction are
  // not shown.
  return plan->predicted ? plan->DestinationWpt() : nullptr;
}

// The altitude set on the FCU now. The autopilot's selected altitude moves towards it one step a pass (from
// 100 ft, a climb to FL200 is some 200 passes); the climb is predicted to where the pilot set it.
int32_t FcuAltitude(const cFMGC_Data& hub) {
  const double a = cNamedVar("TS_AP_ALT_Selected").Get();
  // Written as a negation so that NaN, for which every comparison is false, also falls back to the
  // autopilot's altitude.
  if (!(a > 0.0) || !std::isfinite(a)) return hub.ap.selAltitude;  // no FCU value
  // Truncated to whole feet and held between 100 and 49000, which also keeps the conversion to int
  // in range: 35000.7 gives 35000 and 50000 gives 49000.
  return static_cast<int32_t>(std::clamp(std::trunc(a), 100.0, 49000.0));
}

// The waypoint must not be null; callers test it before asking for the colour.
int DestEfobColour(const cFlightPlan* plan, const cFPWaypoint* dest) {
  return fuel_entries::ArrivalFuelColour(dest->predFuel, plan->perf->minDestFob, kMcduGreen);
}

// The cost index: " %d" on CRZ and DES, "%d" on CLB.
void CostIndexRows(cMCDUPage_Perf* page, int* i, const cPerfInitData* r, const char* format) {
  page->SetTextItem(0, (*i)++, 3, kMcduWhite, true, " CI");
  if (r->costIndex.set)
    page->SetTextItemF(kColumnLeft, (*i)++, 4, kMcduCyan, r->costIndex.computed, format, r->costIndex.value);
  else
    page->SetTextItem(0, (*i)++, 4, kMcduCyan, false, "---");
}

}  // namespace

// ---------------------------------------------------------------------------------------------- CLB

cMCDUPage_ClimbPerf::cMCDUPage_ClimbPerf(cMCDU_Device* device) : cMCDUPage_Perf(device, kPageClimbPerf) {}

// Returns false for missing or unusable input and leaves both outputs untouched, so the caller
// must not use them then. The hub must exist, which Draw has checked.
bool cMCDUPage_ClimbPerf::PredictClimb(const cPerfInitData* r, int cas, int targetFt, double* seconds,
                                       double* nm) const {
  // The present gross weight is preferred. When it is not set or not positive the takeoff weight
  // is used, and a mass of 0 from there is refused below.
  const double mass = r->gw.set && r->gw.value > 0 ? r->gw.value : r->tow.value;
  const cADIRU_Device* unit = SelectValidADIRU(fmgc->root);
  if (!perf || !unit || mass <= 0.0 || cas <= 0) return false;
  // Starts from the altitude the aircraft has now, from whichever of the unit's two sources its
  // flag selects.
  const double start = unit->fbwAirData ? unit->fbwAltitude : unit->pressureAltitude;
  // A target less than or exactly 50 ft above the start gives no prediction: from 10000 ft, 10050
  // is refused and 10051 is accepted.
  if (!std::isfinite(start) || start + 50.0 >= targetFt) return false;
  double out[3] = {};
  PredClimbToAlt(perf, out, cas, targetFt, start, mass);
  // The model returns distance in out[1] and time in out[2]. A time of 0 or less counts as
  // failure; the distance is limited to 0 to 999 to fit its three-digit field.
  if (!std::isfinite(out[1]) || !std::isfinite(out[2]) || out[2] <= 0.0) return false;
  *seconds = out[2];
  *nm = std::fmin(std::fmax(out[1], 0.0), 999.0);
  return true;
}

void cMCDUPage_ClimbPerf::Draw() {
  if (!fmgc) return;
  std::lock_guard lock(fmgc->fpLock);
  int mode = 0;
  // Not const, unlike on the other two pages, because this Draw can write a default target
  // altitude into the record.
  cFlightPlan* plan = Plan(&mode);
  int i = Begin(mode);
  const int phase = Phase();
  SetTextItem(10, i++, 0, phase == 2 ? kMcduGreen : kMcduWhite, false, "CLB");
  if (!plan) {
    End(i);
    return;
  }
  cPerfInitData* r = plan->perf;
  // The default is marked computed, so it appears in the small font and stays distinguishable from
  // an altitude the pilot entered.
  if (r->clbPredToAlt.Defaultable()) {
    r->clbPredToAlt.set = 1;
    r->clbPredToAlt.computed = 1;
    r->clbPredToAlt.value = FcuAltitude(*fmgc);
  }
  const bool expedite = fmgc->apFlags.expedite != 0;
  const bool selected = r->clbSpeedMode == 1;
  SetTextItem(0, i++, 1, kMcduWhite, true, "ACT MODE");
  // Expedite takes precedence over the speed mode, so a selected speed still reads "EXPEDITE"
  // while that flag is on.
  SetTextItem(0, i++, 2, kMcduGreen, false, expedite ? "EXPEDITE" : selected ? "SELECTED" : "MANAGED");
  CostIndexRows(this, &i, r, "%d");
  SetTextItem(0, i++, 5, expedite ? kMcduGreen : kMcduWhite, true, " MANAGED");
  if (r->mngClbSpeed.set && r->mngClbMach.set)
    SpeedLine(i++, 6, kMcduGreen, r->mngClbSpeed.value, r->mngClbMach.value);
  else
    SetTextItem(0, i++, 6, kMcduWhite, false, " ---/-.--");
  if (phase != 2 && selected) SetTextItem(0, i++, 6, kMcduGreen, false, "*");
  // In phase 2 these rows appear only in selected mode and show the FCU's target. In other phases
  // they are always drawn, with the preselection or an empty field.
  if (selected || phase != 2) {
    SetTextItem(0, i++, 7, kMcduWhite, true, phase == 2 ? " SELECTED" : " PRESEL");
    if (phase == 2)
      SpeedLine(i++, 8, kMcduGreen, fmgc->ap.selSpeed, fmgc->ap.selMach);
    else if (r->preselClbSpeed.set)
      // Before the climb the line shows what the pilot preselected, not the FCU's current target: a
      // speed, with no Mach beside it.
      SetTextItemF(kColumnLeft, i++, 8, kMcduGreen, false, " %3d", r->preselClbSpeed.value);
    else
      SetTextItem(0, i++, 8, kMcduCyan, false, "*[ ]");
  }
  const cFPWaypoint* dest = PredictedDestination(plan);
  SetTextItem(15, i++, 1, kMcduWhite, true, "DEST EFOB");
  if (dest)
    SetTextItemF(kColumnRight, i++, 2, DestEfobColour(plan, dest), false, "%5.1f",
                 fuel_entries::ShownTenths(dest->predFuel / 1000.0));
  else
    SetTextItem(20, i++, 2, kMcduWhite, false, "--.-");
  SetTextItem(6, i++, 4, kMcduWhite, true, "    PRED TO");
  if (r->clbPredToAlt.set)
    SetTextItemF(kColumnRight, i++, 4, kMcduCyan, r->clbPredToAlt.computed, "FL%03d",
                 r->clbPredToAlt.value / 100);
  else
    SetTextItem(20, i++, 4, kMcduWhite, false, "----");
  SetTextItem(10, i++, 5, kMcduWhite, true, "UTC");
  SetTextItem(20, i++, 5, kMcduWhite, true, "DIST");
  // Both predictions need complete flight predictions, a target altitude and phase 1 or 2; in
  // other phases the rows stay blank.
  if (plan->predicted && (phase == 1 || phase == 2) && r->clbPredToAlt.set) {
    const double now = ClockNow(fmgc);
    double seconds = 0.0, nm = 0.0;
    // The clock is read once for both lines so that they share one starting time. At 10:00, a
    // climb of 600 s shows 1010.
    if (PredictClimb(r, r->clbSpeed.value, r->clbPredToAlt.value, &seconds, &nm)) {
      SetTextItemF(kColumnCentre, i++, 8, kMcduGreen, false, "%04d", PerfHHMM(now + seconds));
      SetTextItemF(kColumnRight, i++, 8, kMcduGreen, true, "%3d", static_cast<int>(nm + 0.5));
    }
    SetTextItem(kColumnLeft, i++, 10, kMcduGreen, true, "EXPEDITE");
    // The same climb at the green dot speed. Its label is already drawn, so when this prediction
    // fails the row shows "EXPEDITE" with no figures.
    if (PredictClimb(r, r->greenDot.value, r->clbPredToAlt.value, &seconds, &nm)) {
      SetTextItemF(kColumnCentre, i++, 10, kMcduGreen, true, "%04d", PerfHHMM(now + seconds));
      SetTextItemF(kColumnRight, i++, 10, kMcduGreen, true, "%3d", static_cast<int>(nm + 0.5));
    }
  }
  // In phase 0 this column holds the clock's time of day; from then on it holds the predicted
  // arrival time.
  SetTextItem(kColumnCentre, i++, 1, kMcduWhite, true, phase == 0 ? "TIME" : "UTC");
  if (dest)
    SetTextItemF(kColumnCentre, i++, 2, kMcduGreen, false, "%04d",
                 phase == 0 ? PerfHHMM(ClockNow(fmgc)) : PerfHHMM(dest->predTime));
  else
    SetTextItem(10, i++, 2, kMcduWhite, false, "---");
  // The 2 is this page's own phase and must match the one PerfKey gives to ApproachKey, or the
  // prompt and the key would disagree.
  i = ApproachPrompt(i, 2, mode, r->apprActivated, phase);
  End(i);
}

int cMCDUPage_ClimbPerf::PerfKey(int key, cFlightPlan* plan, cPerfInitData* r, int mode, int phase) {
  int next = -1;
  switch (key) {
    case kKeyLsk1L + 1:  // CI
      // A refused cost index gets "NOT ALLOWED" after whatever the parser has reported.
      if (!CostIndexKey(r)) NotAllowed();
      return -1;
    case kKeyLsk1L + 2:  // MANAGED
      // The managed speed can be chosen here only in phases 0 and 1. The preselected speed stays
      // in its slot and only the mode changes.
      if (phase > 1) {
        NotAllowed();
        return -1;
      }
      r->clbSpeedMode = 0;
      Draw();
      return -1;
    case kKeyLsk1L + 3: {  // PRESEL
      if (phase > 1) return -1;
      if (!scratchpad[0]) {
        NotAllowed();
        return -1;
      }
      int speed = 0;
      if (!ParseSpeed(this, &speed)) return -1;
      // The speed and the mode go together: Draw shows "SELECTED" from the mode and takes the
      // number from the slot.
      EnterSlot(r->preselClbSpeed, speed);
      r->clbSpeedMode = 1;
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1L + 5:
      next = ApproachKey(r, 2, kPageTakeoffPerf, mode, phase);
      break;
    case kKeyLsk1R + 1: {  // PRED TO
      if (!scratchpad[0]) {
        NotAllowed();
        return -1;
      }
      int feet = 0;
      // A refused altitude leaves the former target, yet the scratchpad is cleared in both cases.
      if (ParseAltOrFL(scratchpad, this, &feet, 39000)) EnterSlot(r->clbPredToAlt, feet);
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1R + 5:
      next = kPageCruisePerf;
      break;
    default:
      return -1;
  }
  return next;
}

// ---------------------------------------------------------------------------------------------- CRZ

cMCDUPage_CruisePerf::cMCDUPage_CruisePerf(cMCDU_Device* device) : cMCDUPage_Perf(device, kPageCruisePerf) {}

void cMCDUPage_CruisePerf::Draw() {
  // Restarts the thirty-pass count, so the next periodic redraw comes a full interval after this
  // one, whatever caused it.
  tick = 0;
  if (!fmgc) return;
  std::lock_guard lock(fmgc->fpLock);
  int mode = 0;
  const cFlightPlan* plan = Plan(&mode);
  int i = Begin(mode);
  const int phase = Phase();
  SetTextItem(10, i++, 0, phase == 3 ? kMcduGreen : kMcduWhite, false, "CRZ");
  if (!plan) {
    End(i);
    return;
  }
  const cPerfInitData* r = plan->perf;
  const int speedMode = r->crzSpeedMode;
  const cFPWaypoint* dest = PredictedDestination(plan);
  SetTextItem(0, i++, 1, kMcduWhite, true, "ACT MODE");
  // A mode other than 0 or 1 leaves out these texts, and the preselection rows below as well.
  if (speedMode == 0 || speedMode == 1) {
    SetTextItem(0, i++, 2, kMcduGreen, false, speedMode ? "SELECTED" : "MANAGED");
    SetTextItem(0, i++, 5, kMcduWhite, true, speedMode ? "MANAGED" : " MANAGED");
    SetTextItem(15, i++, 1, kMcduWhite, true, "DEST EFOB");
  }
  if (r->mngCrzSpeed.set && r->mngCrzMach.set)
    SpeedLine(i++, 6, kMcduGreen, r->mngCrzSpeed.value, r->mngCrzMach.value);
  else
    SetTextItem(0, i++, 6, kMcduWhite, false, " ---/-.--");
  if (speedMode == 1 && phase < 3) {
    // Before the cruise the selection is the pilot's preselection, a speed or a Mach, not the FCU's target.
    SetTextItem(0, i++, 7, kMcduWhite, true, "PRESEL");
    // The Mach number is tested first. PerfKey clears one preselection when it stores the other,
    // so normally just one is set. Rounding to hundredths makes 0.78 show as " .78".
    if (r->preselCrzMach.set)
      SetTextItemF(kColumnLeft, i++, 8, kMcduGreen, false, " .%02d",
                   static_cast<int>(std::floor(r->preselCrzMach.value * 100.0 + 0.5)));
    else if (r->preselCrzSpeed.set)
      SetTextItemF(kColumnLeft, i++, 8, kMcduGreen, false, " %3d", r->preselCrzSpeed.value);
    else
      SetTextItem(0, i++, 8, kMcduCyan, false, "*[   ]");
  } else if (speedMode == 1) {
    SetTextItem(0, i++, 7, kMcduWhite, true, "SELECTED");
    SpeedLine(i++, 8, kMcduGreen, fmgc->ap.selSpeed, fmgc->ap.selMach);
  } else if (speedMode == 0) {
    SetTextItem(0, i++, 7, kMcduWhite, true, "PRESEL");
    SetTextItem(0, i++, 8, kMcduCyan, false, "*[   ]");
  }
  if (dest)
    SetTextItemF(kColumnRight, i++, 2, DestEfobColour(plan, dest), false, "%3.1f",
                 fuel_entries::ShownTenths(dest->predFuel / 1000.0));
  else
    SetTextItem(kColumnRight, i++, 2, kMcduWhite, false, "---.-");
  // The way to the top of descent is drawn from phase 3 on, the cruise itself.
  if (phase >= 3) {
    SetTextItem(16, i++, 4, kMcduWhite, true, "TO");
    SetTextItem(19, i++, 4, kMcduGreen, false, "(T/D)");
    SetTextItem(10, i++, 5, kMcduWhite, true, "UTC");
    SetTextItem(20, i++, 5, kMcduWhite, true, "DIST");
    if (const cFPWaypoint* tod = plan->TodWpt()) {
      // The aircraft's distance to the destination less that of the top of descent: 500 and 120
      // give 380. Once the point is passed the difference is negative and shows as 0.
      double nm = plan->distToDest - tod->distToGo;
      nm = std::isfinite(nm) ? std::fmin(std::fmax(nm, 0.0), 9999.0) : 0.0;
      SetTextItemF(kColumnCentre, i++, 6, kMcduGreen, false, "%04d", PerfHHMM(tod->predTime));
      SetTextItemF(kColumnRight, i++, 6, kMcduGreen, false, "%4d", static_cast<int>(nm + 0.5));
    } else {
      SetTextItem(10, i++, 6, kMcduWhite, false, "---");
      SetTextItem(kColumnRight, i++, 6, kMcduWhite, false, "---");
    }
  }
  CostIndexRows(this, &i, r, " %d");
  SetTextItem(10, i++, 1, kMcduWhite, true, "UTC");
  if (dest)
    SetTextItemF(kColumnCentre, i++, 2, kMcduGreen, false, "%04d", PerfHHMM(dest->predTime));
  else
    SetTextItem(10, i++, 2, kMcduWhite, false, "---");
  // The rate is drawn even when it is not set. The minus sign belongs to the format and the value
  // is made positive, so a stored rate of either sign shows one minus.
  SetTextItem(9, i++, 9, kMcduWhite, true, "DES CABIN RATE ");
  // Small while it is the default; the pilot's rate shows large.
  SetTextItemF(kColumnRight, i++, 10, kMcduCyan, !r->cabinRate.set || r->cabinRate.computed, "-%dFT/MIN",
               std::abs(r->cabinRate.value));
  i = ApproachPrompt(i, 3, mode, r->apprActivated, phase);
  End(i);
}

int cMCDUPage_CruisePerf::PerfKey(int key, cFlightPlan* plan, cPerfInitData* r, int mode, int phase) {
  int next = -1;
  switch (key) {
    case kKeyLsk1L + 1:  // CI
      if (!CostIndexKey(r)) NotAllowed();
      return -1;
    case kKeyLsk1L + 2:  // MANAGED: back to the preselection before the last entry
      // Too late a press is ignored here without a message, while the preselection key below
      // answers "NOT ALLOWED" from phase 2.
      if (phase > 1) return -1;
      // A saved 0 is no preselection: it is restored as not set rather than as the pilot's 0.
      r->preselCrzSpeed = {static_cast<uint8_t>(savedSpeed > 0), 0, savedSpeed};
      // Both slots are rebuilt from the values saved by the preselection key, and the mode returns
      // to managed; the restored numbers stay in the record for later use.
      r->preselCrzMach = {static_cast<uint8_t>(savedMach > 0.0), 0, savedMach};
      r->crzSpeedMode = 0;
      Draw();
      return -1;
    case kKeyLsk1L + 3: {  // PRESEL
      if (phase >= 2) {
        NotAllowed();
        return -1;
      }
      // A point in the first or second place marks a Mach number, as in ".78" or "0.78"; "250" is
      // a speed. The first character is tested before the second so that an empty scratchpad is
      // not read past its terminator.
      if (scratchpad[0] == '.' || (scratchpad[0] && scratchpad[1] == '.')) {
        double mach = 0.0;
        if (ParseMach(this, &mach)) {
          // The old value has to be saved before the slot is overwritten, since the managed key
          // restores from it. One earlier value is kept, not a history.
          savedMach = r->preselCrzMach.value;
          r->preselCrzMach = {1, 0, mach};
          r->crzSpeedMode = 1;
          r->preselCrzSpeed.Clear();
          Taken();
        }
      } else if (scratchpad[0]) {
        int speed = 0;
        if (ParseSpeed(this, &speed)) {
          savedSpeed = r->preselCrzSpeed.value;
          EnterSlot(r->preselCrzSpeed, speed);
          r->crzSpeedMode = 1;
          // Speed and Mach exclude each other, so the one not entered is cleared; otherwise Draw
          // would go on showing the old Mach number.
          r->preselCrzMach.Clear();
          Taken();
        }
      }
      // Reached as well for an empty or refused entry; refused text is left in the scratchpad.
      Draw();
      return -1;
    }
    case kKeyLsk1L + 5:
      next = ApproachKey(r, 3, kPageClimbPerf, mode, phase);
      break;
    case kKeyLsk1R + 4: {  // DES CABIN RATE
      if (phase >= 2) {
        NotAllowed();
        return -1;
      }
      int rate = 0;
      if (!ParseCabinRate(this, &rate)) {
        // Shown for any refusal by the parser; the stored rate and the scratchpad are kept.
        device->ShowMessage(0, "OUT OF RANGE");
        return -1;
      }
      EnterSlot(r->cabinRate, rate);
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1R + 5:
      next = kPageDescentPerf;
      break;
    default:
      return -1;
  }
  return next;
}

// ---------------------------------------------------------------------------------------------- DES

cMCDUPage_DescentPerf::cMCDUPage_DescentPerf(cMCDU_Device* device)
    : cMCDUPage_Perf(device, kPageDescentPerf) {}

void cMCDUPage_DescentPerf::Draw() {
  if (!fmgc) return;
  std::lock_guard lock(fmgc->fpLock);
  int mode = 0;
  const cFlightPlan* plan = Plan(&mode);
  int i = Begin(mode);
  const int phase = Phase();
  SetTextItem(10, i++, 0, phase == 4 ? kMcduGreen : kMcduWhite, false, "DES");
  if (!plan) {
    End(i);
    return;
  }
  const cPerfInitData* r = plan->perf;
  // The active-mode rows are drawn for modes 0 and 1. There is no preselection on this page, so
  // mode 1 shows the FCU's targets in every phase.
  const int speedMode = r->desSpeedMode;
  SetTextItem(0, i++, 1, kMcduWhite, true, "ACT MODE");
  if (speedMode == 0 || speedMode == 1) {
    SetTextItem(0, i++, 2, kMcduGreen, false, speedMode ? "SELECTED" : "MANAGED");
    SetTextItem(0, i++, 5, kMcduWhite, true, speedMode ? "MANAGED" : " MANAGED");
    // Speed and Mach are shown as a pair; if either is missing the whole line becomes dashes.
    if (r->mngDesSpeed.set && r->mngDesMach.set)
      SpeedLine(i++, 6, kMcduGreen, r->mngDesSpeed.value, r->mngDesMach.value);
    else
      SetTextItem(0, i++, 6, kMcduWhite, false, " ---/-.--");
  }
  if (speedMode == 1) {
    SetTextItem(0, i++, 7, kMcduWhite, true, "SELECTED");
    SpeedLine(i++, 8, kMcduGreen, fmgc->ap.selSpeed, fmgc->ap.selMach);
  }
  CostIndexRows(this, &i, r, " %d");
  SetTextItem(10, i++, 1, kMcduWhite, true, "UTC");
  SetTextItem(15, i++, 1, kMcduWhite, true, "DEST EFOB");
  // Arrival time and fuel come from the same waypoint, so they appear together or are dashed
  // together.
  if (const cFPWaypoint* dest = PredictedDestination(plan)) {
    SetTextItemF(kColumnCentre, i++, 2, kMcduGreen, false, "%04d", PerfHHMM(dest->predTime));
    SetTextItemF(kColumnRight, i++, 2, DestEfobColour(plan, dest), false, "%3.1f",
                 fuel_entries::ShownTenths(dest->predFuel / 1000.0));
  } else {
    SetTextItem(10, i++, 2, kMcduWhite, false, "---");
    SetTextItem(kColumnRight, i++, 2, kMcduWhite, false, "---.-");
  }
  i = ApproachPrompt(i, 4, mode, r->apprActivated, phase);
  End(i);
}

int cMCDUPage_DescentPerf::PerfKey(int key, cFlightPlan* plan, cPerfInitData* r, int mode, int phase) {
  int next = -1;
  switch (key) {
    case kKeyLsk1L + 1:  // CI: the parser's message alone
      // The result is ignored on purpose: success has already redrawn the page.
      CostIndexKey(r);
      return -1;
    case kKeyLsk1L + 2:  // MANAGED
      // From phase 4 on the press is ignored, so the targets of a descent under way are not
      // replaced from here.
      if (phase >= 4) return -1;
      r->desSpeedMode = 0;
      // The active descent targets become the managed ones (computed), as the speed schedule sets them,
      // rather than a placeholder -1 marked as the pilot's.
      r->desSpeed = r->mngDesSpeed;
      // Whole slots are copied, flags included, so a managed target that is not set leaves the
      // active one not set too.
      r->desMach = r->mngDesMach;
      Draw();
      return -1;
    case kKeyLsk1L + 5:
      next = ApproachKey(r, 4, kPageCruisePerf, mode, phase);
      break;
    case kKeyLsk1R + 1: {  // descent altitude (not shown)
      // An empty scratchpad is ignored without a message; text the parser refuses brings "OUT OF
      // RANGE" and stays for correction.
      if (!scratchpad[0]) return -1;
      int feet = 0;
      if (!ParseAltOrFL(scratchpad, this, &feet, 39000)) {
        device->ShowMessage(0, "OUT OF RANGE");
        return -1;
      }
      EnterSlot(r->desAlt, feet);
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1R + 5:
      next = kPageApprPerf;
      break;
    default:
      return -1;
  }
  return next;
}
