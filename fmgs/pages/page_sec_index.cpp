/*
 * Line keys copy the active plan and its alternate into the secondary pair, clear that pair, or
 * write it back over the active pair. To show the secondary plan elsewhere, the code sets a mark
 * in the active plan and then selects the page. OnKey first drops open temporary revisions, then
 * works under the flight-plan lock and releases it before it changes pages. A key that does not
 * apply leaves the switch and ends in NOT ALLOWED.
 */
#include "fmgs/pages/page_sec_index.h"

#include <cstring>
#include <mutex>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_offset.h"
#include "fmgs/plan/flight_plan.h"

namespace {
constexpr int kLatModeNav = 3;


// dst becomes src; when both start at the same waypoint, dst keeps its own second waypoint (the TO of the
// flight under way). False when the replacement was refused (nothing changed).
bool ReplaceKeepingTo(cFlightPlan* dst, const cFlightPlan* src, bool refuseOtherStart, bool* refused) {
  const cFPWaypoint* d0 = dst->WptAt(0);
  const cFPWaypoint* s0 = src->WptAt(0);
  if (!d0 || !s0) return false;
  if (dst->HasAirports() && std::strcmp(d0->ident, s0->ident) == 0) {
    // The copy must be made before CopyFrom overwrites dst. With dst A B C and src A D E, B is
    // saved, dst becomes A D E, and B then takes the place of D.
    cFPWaypoint* kept = new cFPWaypoint();
    if (const cFPWaypoint* w = dst->WptAt(1)) kept->CopyFrom(*w);
    dst->CopyFrom(*src);
    dst->DeleteWpt(1, true);
    // A fresh number from dst's own counter keeps the inserted waypoint distinct from those just
    // copied.
    kept->id = ++dst->lastId;
    // The plan owns the waypoint once it is inserted; a negative result means it was not taken, so
    // it is freed here.
    if (dst->InsertWpt(1, kept) < 0) delete kept;
  } else if (refuseOtherStart) {
    *refused = true;
    return false;
  } else {
    ReplacePlan(dst, src);
  }
  dst->revMark = -1;
  // Predictions made for the former waypoints no longer apply.
  dst->predictedValid = 0;
  dst->inUse = 1;
  return true;
}
}  // namespace

cMCDUPage_SecFPlan::cMCDUPage_SecFPlan(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) {}

void cMCDUPage_SecFPlan::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  const bool sec = fmgc->secPlan()->HasAirports();
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  SetTextItem(7, item++, 0, kMcduWhite, false, "SEC INDEX");
  SetTextItem(0, item++, 2, kMcduCyan, false, "!COPY ACTIVE");
  SetTextItem(0, item++, 4, kMcduWhite, false, "<SEC F-PLN");
  if (sec) {
    SetTextItem(0, item++, 6, kMcduCyan, false, "<DELETE SEC");
    SetTextItem(0, item++, 8, kMcduAmber, false, "*ACTIVATE SEC");
    SetTextItem(kColumnRight, item++, 4, kMcduWhite, false, "PERF>");
  }
  if (!secCopied) SetTextItem(kColumnRight, item++, 2, sec ? kMcduCyan : kMcduWhite, false, "INIT>");
  items[item].row = kMcduEndRow;
}

// The mark goes into the active plan, not the secondary. Callers hold the flight-plan lock.
void cMCDUPage_SecFPlan::ShowSecondary() { fmgc->activePlan()->revMark = kRevSecondaryShown; }

void cMCDUPage_SecFPlan::ActivateSecondary() {
  {
    std::lock_guard lock(fmgc->fpLock);
    bool refused = false;
    // While NAV is the active lateral mode, a secondary plan with another starting waypoint is
    // refused. In other modes it replaces the active plan whole.
    ReplaceKeepingTo(fmgc->activePlan(), fmgc->secPlan(), fmgc->latActive == kLatModeNav, &refused);
    if (refused) device->ShowMessage(0, "SELECT HDG/TRK FIRST");
    ReplaceKeepingTo(fmgc->altnPlan(), fmgc->secAltnPlan(), false, &refused);
    if (auto* offset = dynamic_cast<cMCDUPage_Offset*>(device->Page(kPageOffset))) offset->ClearOffset(2);
    rev_.AfterEdit(fmgc->activePlan());
  }
  // The block above has ended, so the lock is free before the page changes.
  device->SelectPage(kPageFPlanA, 0);
}

void cMCDUPage_SecFPlan::OnKey(int key, uint32_t flags) {
  if (!fmgc) {
    CMCDUPage::OnKey(key, flags);
    return;
  }
  {
    std::lock_guard lock(fmgc->fpLock);
    if (fmgc->revState != cFMGC_Data::kActivePlan) rev_.DropActiveSide();
    if (fmgc->altnRevState != cFMGC_Data::kAltnPlan) rev_.DropAltnSide();
  }
  CMCDUPage::OnKey(key, flags);
  // Keys beyond the sixth right line key end here without the refusal message.
  if (key > kKeyLsk1R + 5) return;
  // A unique_lock is used because several branches must release it before they select a page.
  std::unique_lock lock(fmgc->fpLock);
  const bool sec = fmgc->secPlan()->HasAirports();
  switch (key) {
    case kKeyLsk1L:
      if (!fmgc->activePlan()->IsComplete()) break;
      ReplacePlan(fmgc->secPlan(), fmgc->activePlan());
      // The copy is marked as not in use; ReplaceKeepingTo sets the mark on the plan it activates.
      fmgc->secPlan()->inUse = 0;
      if (fmgc->altnPlan()->HasAirports()) ReplacePlan(fmgc->secAltnPlan(), fmgc->altnPlan());
      ShowSecondary();
      secCopied = true;
      lock.unlock();
      device->SelectPage(kPageFPlanA, 0);
      return;
    case kKeyLsk1L + 1:
      ShowSecondary();
      lock.unlock();
      device->SelectPage(kPageFPlanA, 0);
      return;
    case kKeyLsk1L + 2:
      if (!sec) break;
      fmgc->secPlan()->Clear();
      fmgc->secAltnPlan()->Clear();
      secCopied = false;
      // Draw takes the flight-plan lock again while it is held here, so the lock must be
      // re-entrant.
      Draw();
      return;
    case kKeyLsk1L + 3:
      if (!sec) break;
      lock.unlock();
      ActivateSecondary();
      return;
    case kKeyLsk1R:
      if (secCopied) break;
      ShowSecondary();
      fmgc->revOnAltn = 0;
      lock.unlock();
      device->SelectPage(kPageInitA, 0);
      return;
    case kKeyLsk1R + 1: {
      if (!sec) break;
      ShowSecondary();
      fmgc->revOnAltn = 0;
      // Indexed by the flight phase: 3 opens the cruise page, while 0, 1 and 7 open takeoff. A
      // phase outside 0 to 7 uses entry 0.
      static constexpr int kPerfOfPhase[8] = {kPageTakeoffPerf,  kPageTakeoffPerf, kPageClimbPerf,
                                              kPageCruisePerf,   kPageDescentPerf, kPageApprPerf,
                                              kPageGoAroundPerf, kPageTakeoffPerf};
      const int phase = fmgc->FlightPhase();
      lock.unlock();
      device->SelectPage(kPerfOfPhase[phase >= 0 && phase < 8 ? phase : 0], 0);
      return;
    }
    default:
      break;
  }
  device->ShowMessage(0, "NOT ALLOWED");
}
