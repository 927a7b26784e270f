/*
 * Keeps a pilot's edits apart from the committed flight plan until they are inserted or erased.
 * Opening a temporary copies the current plan and points the hub's plan in use at the copy; Insert
 * copies it back into the active or secondary plan, and Erase discards it. The alternate has its
 * own temporary, opened after the active side's. The plan pointers, open flags and revision states
 * live in the hub and change together under its flight-plan lock, which these methods take again
 * when they call each other.
 */
#include "fmgs/pages/fp_revision.h"

#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/pages/page_offset.h"
#include "fmgs/plan/flight_plan.h"

namespace {

cMCDUPage_Offset* OffsetPageOf(const cFMGC_Data* hub) {
  // A missing root, device or page, or a page of another type, gives null, which the callers treat
  // as no offset.
  cMCDU_Device* device = hub->root ? hub->root->mcdu : nullptr;
  return device ? dynamic_cast<cMCDUPage_Offset*>(device->Page(kPageOffset)) : nullptr;
}

}  // namespace

void ReplacePlan(cFlightPlan* dst, const cFlightPlan* src) {
  // Without this test, Clear would empty the source before it could be copied.
  if (dst == src) return;
  dst->Clear();
  dst->CopyFrom(*src);
}

cLNav* LNavOf(const cFMGC_Data* hub) { return hub && hub->root ? hub->root->lnav : nullptr; }

bool cFPRevision::OffsetActive() const {
  if (offsetActive) return offsetActive();
  const cMCDUPage_Offset* page = OffsetPageOf(hub_);
  return page && page->GetActiveOffset() != 0;
}

bool cFPRevision::OffsetInserted() const {
  if (offsetInserted) return offsetInserted();
  const cMCDUPage_Offset* page = OffsetPageOf(hub_);
  // The page's inserted flag counts only with a nonzero offset, so a flag left on with offset 0
  // reads as not inserted.
  return page && page->offsetInserted && page->GetActiveOffset() != 0;
}

void cFPRevision::ClearOffset(int mode) {
  if (clearOffset) {
    clearOffset(mode);
  } else if (cMCDUPage_Offset* page = OffsetPageOf(hub_)) {
    page->ClearOffset(mode);
  }
}

void cFPRevision::RebuildOffset() {
  if (rebuildOffset) {
    rebuildOffset();
  } else if (cMCDUPage_Offset* page = OffsetPageOf(hub_)) {
    page->AfterInsert();
  }
}

bool cFPRevision::SecondaryShown() const {
  std::lock_guard lock(hub_->fpLock);
  return hub_->planInUse && hub_->planInUse->revMark == kRevSecondaryShown;
}

cFlightPlan* cFPRevision::TargetPlan() const {
  std::lock_guard lock(hub_->fpLock);
  if (SecondaryShown()) return hub_->revOnAltn ? hub_->secAltnPlan() : hub_->secPlan();
  return hub_->revOnAltn ? hub_->altnPlanInUse : hub_->planInUse;
}

cFlightPlan* cFPRevision::OpenTemporary() {
  std::lock_guard lock(hub_->fpLock);
  // Only the first opening copies; a later call returns the plan in use with the edits already
  // made to it.
  if (!hub_->tmpyOpen) {
    cFlightPlan* tmpy = hub_->tmpyPlan();
    // The copy comes before planInUse moves: afterwards both arguments would be the same plan and
    // ReplacePlan would do nothing.
    ReplacePlan(tmpy, hub_->planInUse);
    hub_->revState = cFMGC_Data::kTmpyPlan;
    hub_->planInUse = tmpy;
    hub_->tmpyOpen = 1;
  }
  return hub_->planInUse;
}

cFlightPlan* cFPRevision::OpenAltnTemporary() {
  std::lock_guard lock(hub_->fpLock);
  OpenTemporary();
  if (!hub_->altnTmpyOpen) {
    cFlightPlan* tmpy = hub_->altnTmpyPlan();
    ReplacePlan(tmpy, hub_->altnPlan());
    hub_->altnRevState = cFMGC_Data::kAltnTmpyPlan;
    hub_->altnPlanInUse = tmpy;
    hub_->altnTmpyOpen = 1;
  }
  return hub_->altnPlanInUse;
}

cFlightPlan* cFPRevision::OpenForRevision() {
  std::lock_guard lock(hub_->fpLock);
  // The secondary is edited in place, so such an edit has no temporary for Erase to discard.
  if (SecondaryShown()) return TargetPlan();
  return hub_->revOnAltn ? OpenAltnTemporary() : OpenTemporary();
}

void cFPRevision::DropActiveSide() {
  std::lock_guard lock(hub_->fpLock);
  // An alternate temporary without the active one would have no TMPY prompts to commit or erase it.
  DropAltnSide();
  // An offset prepared but never inserted goes with its temporary; an inserted one is flown on.
  const bool offsetRevision = hub_->planInUse == hub_->offsetPlan();
  // Evaluated while planInUse still shows whether the offset plan was being revised; the reset
  // below loses that.
  if (offsetRevision || (OffsetActive() && !OffsetInserted())) ClearOffset(0);
  hub_->tmpyPlan()->Clear();
  hub_->offsetPlan()->Clear();
  hub_->revState = cFMGC_Data::kActivePlan;
  hub_->planInUse = hub_->activePlan();
  hub_->tmpyOpen = 0;
}

void cFPRevision::DropAltnSide() {
  std::lock_guard lock(hub_->fpLock);
  hub_->altnTmpyPlan()->Clear();
  hub_->altnSparePlan()->Clear();
  hub_->altnRevState = cFMGC_Data::kAltnPlan;
  hub_->altnPlanInUse = hub_->altnPlan();
  hub_->altnTmpyOpen = 0;
}

void cFPRevision::RestartPath() {
  cLNav* lnav = hub_->root ? hub_->root->lnav : nullptr;
  if (lnav) lnav->rebuildRequest = kRestartAfresh;
}

bool cFPRevision::Erase(const std::function<void()>& redraw) {
  std::lock_guard lock(hub_->fpLock);
  if (!hub_->tmpyOpen || SecondaryShown()) return false;
  DropAltnSide();
  DropActiveSide();
  // Read from the active plan's mark, since the temporary is already gone here.
  cNamedVar("MCDUFlightPlanSecActive").SetBool(hub_->activePlan()->revMark == kRevSecondaryShown);
  if (redraw) redraw();
  RestartPath();
  LogLine(g_fmgsLog, "FP change, TMPY ERASED.\n");
  return true;
}

bool cFPRevision::Insert(const std::function<void()>& redraw) {
  std::lock_guard lock(hub_->fpLock);
  if (!hub_->tmpyOpen || SecondaryShown()) return false;
  cFlightPlan* inUse = hub_->planInUse;
  // The cycle carries the engagement out on the update thread, where the lateral modes are read.
  if (inUse->revMark == kRevDirTo)
    hub_->latRequest = cFMGC_Data::kLatRequestNav;
  else if (inUse->revMark == kRevDirToArmNav)
    hub_->latRequest = cFMGC_Data::kLatRequestHdgArmNav;
  if (hub_->altnTmpyOpen) {
    cFlightPlan* altn = hub_->altnPlan();
    // Must run before DropAltnSide, which points altnPlanInUse back at the alternate plan: the
    // copy would then be onto itself and the edits lost.
    ReplacePlan(altn, hub_->altnPlanInUse);
    DropAltnSide();
    altn->predictedValid = 0;
    altn->revMark = kRevAltnCommitted;
  }
  cFlightPlan* dest = hub_->activePlan();
  // While the active plan carries the secondary mark, the edits are committed to the secondary
  // plan; an offset revision still goes to the active plan.
  if (dest->revMark == kRevSecondaryShown && inUse != hub_->offsetPlan()) {
    dest = hub_->secPlan();
    cNamedVar("MCDUFlightPlanSecActive").SetBool(true);
  }
  // The source may be either plan cleared next, so the copy comes first.
  ReplacePlan(dest, inUse);
  hub_->tmpyPlan()->Clear();
  hub_->offsetPlan()->Clear();
  // An offset flown, prepared or entered with this temporary open goes on along the committed plan: the
  // path builder shifts whatever the active plan holds.
  if (dest == hub_->activePlan() && OffsetActive()) RebuildOffset();
  hub_->revState = cFMGC_Data::kActivePlan;
  // The hub is back on the committed plan before redraw runs, so the page draws that and not a
  // cleared temporary.
  hub_->planInUse = hub_->activePlan();
  hub_->tmpyOpen = 0;
  dest->predictedValid = 0;
  if (redraw) redraw();
  RestartPath();
  LogLine(g_fmgsLog, "FP change, TMPY INSERTED.\n");
  return true;
}

void cFPRevision::AfterEdit(cFlightPlan* plan) {
  std::lock_guard lock(hub_->fpLock);
  cLNav* lnav = hub_->root ? hub_->root->lnav : nullptr;
  if (lnav) {
    lnav->FPUpdate(plan, false);
  } else if (hub_->hooks.fpUpdate) {
    hub_->hooks.fpUpdate(*hub_, plan);
  }
  // The export takes the active plan, whichever plan was edited.
  if (hub_->hooks.writeFplData) hub_->hooks.writeFplData(*hub_, hub_->activePlan());
}
