/*
 * Edits a lateral offset on a temporary copy of the active plan and makes that copy the active
 * plan on INSERT. Activate proposes START, END and the candidate list; the keys then change
 * distance, angle or waypoints, and each such edit ends in rev_.AfterEdit. The path builder gets
 * the state through Services, which the constructor links in front of the services already set.
 * Methods that hold the flight-plan lock call others that take it again, so that lock has to be
 * recursive.
 */
#include "fmgs/pages/page_offset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/plan/flight_plan.h"

namespace {
// The rows drawn and the keys LSK3 to LSK5 in OnKey both depend on this number; change them
// together.
constexpr int kListRows = 3;


// Decides by leg type whether a waypoint can be offered as START or END. A TF leg to a point named
// INTCPT is left out; holds and the leg types not named here are refused too.
bool Qualifies(const cFPWaypoint& w) {
  switch (w.legType) {
    case kLegTF:
      return std::strcmp(w.ident, "INTCPT") != 0;
    case kLegIF:
    case kLegCF:
    case kLegDF:
    case kLegRF:
    case kLegAF:
    case kLegCI:
    case kLegVI:
      return true;
    default:
      return false;
  }
}

// Tells Activate where to stop collecting: at an approach waypoint, a first altitude constraint or
// a hold. It is asked after Qualifies, so the stopping waypoint itself can still become a
// candidate and END.
bool EndsWalk(const cFPWaypoint& w) {
  return w.role == kRoleApproach || w.altCstr1.set || w.legType == kLegHF || w.legType == kLegHA ||
         w.legType == kLegHM;
}
}  // namespace

cMCDUPage_Offset::cMCDUPage_Offset(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) {
  services_.page = this;
  if (cLNav* lnav = LNavOf(fmgc)) {
    // The earlier services must be kept before ours replace them, because every question except
    // OffsetPage is passed on to them.
    services_.base = lnav->Services();
    lnav->SetServices(&services_);
  }
  if (fmgc) {
    previousReset_ = fmgc->hooks.resetPageStates;
    // The hook is wrapped, not replaced: the reset set up before still runs, and runs first.
    fmgc->hooks.resetPageStates = [this](cFMGC_Data& hub) {
      if (previousReset_) previousReset_(hub);
      ClearOffset(0);
    };
    ClearOffset(0);
  }
}

cMCDUPage_Offset::~cMCDUPage_Offset() {
  if (cLNav* lnav = LNavOf(fmgc)) {
    // If other services were linked in front of ours since, the head of the chain is not ours.
    // Unlink then walks down the chain and puts our base where we were, so nothing keeps pointing
    // at this page.
    if (lnav->Services() == &services_)
      lnav->SetServices(services_.base);
    else
      lnav->Services()->Unlink(&services_, services_.base);
  }
  if (fmgc) fmgc->hooks.resetPageStates = previousReset_;
}

bool cMCDUPage_Offset::Services::OffsetPage(cOffsetSettings* out) {
  page->Settings(out);
  return true;
}

void cMCDUPage_Offset::Settings(cOffsetSettings* out) const {
  // All fields are copied under one lock, so the builder never gets the distance of one edit with
  // the waypoints of another.
  std::lock_guard lock(fmgc->fpLock);
  out->distance = offsetDist;
  out->interceptAngle = interceptAngle;
  // The builder's side flag: the offset flies on the active plan, built from the kept original.
  out->sideFlag = offsetInserted;
  out->startId = startId;
  out->endId = endId;
}

int cMCDUPage_Offset::GetActiveOffset() const {
  std::lock_guard lock(fmgc->fpLock);
  return interceptAngle >= 10 && interceptAngle <= 50 ? offsetDist : 0;
}

void cMCDUPage_Offset::ClearOffset(int how) {
  std::lock_guard lock(fmgc->fpLock);
  // No latitude or longitude reaches -201, so this pair stands for no reference point.
  refPoint = {-201.0, -201.0};
  refCourse = 0.0;
  offsetInserted = false;
  interceptAngle = 30;
  listScroll = 0;
  // Only the list selections go; startId and endId keep their waypoints.
  startSel = endSel = -1;
  cNamedVar("MCDU_PathOfst").SetInt(0);
  if (how != 0) {
    if (offsetDist != 0) {
      if (how == 2) device->ShowMessage(1, "OFST DELETED");
      LogLine(g_fmgsLog, "FP change: OFFSET cleared, %d.\n", how);
    }
    if (cLNav* lnav = LNavOf(fmgc)) {
      // Values that no real index, list or course can equal, so nothing remembered from the old
      // offset matches.
      lnav->offsetLastIndex = -1;
      lnav->offsetLastList = nullptr;
      lnav->offsetLastCourse = 999.0;
    }
  }
  // Zeroed last, since the message and the log line above are given only for an offset that was
  // set.
  offsetDist = 0;
}

void cMCDUPage_Offset::SetReference() {
  std::lock_guard lock(fmgc->fpLock);
  // The offset is referred to START; without one, or when it has left the plan, the aircraft's
  // present position and track serve instead.
  if (const cFPWaypoint* start = Find(startId)) {
    refPoint = start->fix;
    refCourse = start->course;
  } else {
    refPoint = {fmgc->GetPosLat(), fmgc->GetPosLon()};
    refCourse = Wrap360(fmgc->aircraft.track);
  }
}

void cMCDUPage_Offset::PublishOffset() {
  std::lock_guard lock(fmgc->fpLock);
  offsetInserted = true;
  // The variable carries the sign: 5 NM left is published as -5. ClearOffset sets it back to 0.
  cNamedVar("MCDU_PathOfst").SetInt(offsetDist);
}

void cMCDUPage_Offset::AfterInsert() {
  std::lock_guard lock(fmgc->fpLock);
  listIds.clear();
  startSel = endSel = -1;
  PublishOffset();
  SetReference();
  if (cLNav* lnav = LNavOf(fmgc)) lnav->rebuildRequest = kRestartAfresh;
}

void cMCDUPage_Offset::SetOffsetDistance(int distance) {
  std::lock_guard lock(fmgc->fpLock);
  bool cleared = false;
  if (distance == 0) {
    if (offsetDist == 0) return;
    ClearOffset(2);
    cleared = true;
  }
  LogLine(g_fmgsLog, "FP change: OFFSET selected: [%d, %d].\n", offsetDist, distance);
  offsetDist = distance;
  // A new distance is only a proposal until AfterInsert publishes it.
  offsetInserted = false;
  // The first edit copies the active plan into the offset slot and works there, leaving the active
  // plan untouched until INSERT. Later edits reuse the temporary already open.
  if (!fmgc->tmpyOpen) {
    cFlightPlan* offset = fmgc->offsetPlan();
    offset->Clear();
    offset->CopyFrom(*fmgc->activePlan());
    fmgc->revState = cFMGC_Data::kOffsetPlan;
    fmgc->planInUse = offset;
    fmgc->tmpyOpen = 1;
  } else if (cleared && fmgc->planInUse == fmgc->offsetPlan()) {
    rev_.DropActiveSide();
  }
  SetReference();
  rev_.AfterEdit(fmgc->planInUse);
}

void cMCDUPage_Offset::SetInterceptAngle(int angle) {
  std::lock_guard lock(fmgc->fpLock);
  interceptAngle = angle;
  rev_.AfterEdit(fmgc->planInUse);
  LogLine(g_fmgsLog, "FP change: OFFSET angle: [%d].\n", angle);
}

const cFPWaypoint* cMCDUPage_Offset::Find(int32_t id) const {
  // Negative ids mean no waypoint. The callers hold the flight-plan lock, and the pointer is good
  // only until the plan is next copied or cleared.
  if (id < 0) return nullptr;
  const cFPWaypoint* w = fmgc->planInUse ? fmgc->planInUse->WptOfId(id) : nullptr;
  return w ? w : fmgc->activePlan()->WptOfId(id);
}

const char* cMCDUPage_Offset::IdentOr(int32_t id, const char* none) const {
  const cFPWaypoint* w = Find(id);
  return w ? w->ident : none;
}

bool cMCDUPage_Offset::PointTarget(bool start) {
  std::lock_guard lock(fmgc->fpLock);
  const int sel = start ? startSel : endSel;
  // The row picked must still exist in the list, and its waypoint in a plan, before START or END
  // changes.
  if (sel < 0 || sel >= static_cast<int>(listIds.size()) || !Find(listIds[sel])) {
    LogLine(g_fmgsLog, start ? "PointTarget error 01.\n" : "PointTarget error 02.\n");
    return false;
  }
  (start ? startId : endId) = listIds[sel];
  if (cLNav* lnav = LNavOf(fmgc)) lnav->rebuildRequest = kRestartAfresh;
  LogLine(g_fmgsLog, "FP change: OFFSET, WPTs selected: [%s to %s].\n", IdentOr(startId, "N/A"),
          IdentOr(endId, "N/A"));
  rev_.AfterEdit(fmgc->planInUse);
  scratchpad[0] = '\0';
  Draw();
  return true;
}

void cMCDUPage_Offset::Activate(int argument) {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  returnArg = argument;
  listScroll = 0;
  startSel = endSel = -1;
  startId = endId = -1;
  listIds.clear();
  const cFlightPlan* active = fmgc->activePlan();
  const cFPWaypoint* revised = active->WptAt(argument);
  if (revised) startId = revised->id;
  if (active->IsComplete()) {
    // From the revised waypoint on: the offset can end only after its start, so a constraint earlier in
    // the plan (a SID's) must not leave the list empty.
    const int from = revised ? argument : 0;
    // Index 0 is never a candidate, even when the page is opened on it.
    for (int i = std::max(from, 1); i < active->WptCount(); ++i) {
      const cFPWaypoint& w = *active->WptAt(i);
      if (Qualifies(w)) {
        if (!offsetInserted) listIds.push_back(w.id);
        // Overwritten at each hit, so END defaults to the last one: hits at 3, 4 and 6 give 6.
        // This also happens with an inserted offset, when the list stays empty.
        endId = w.id;
      }
      // The opening waypoint's own constraint does not stop the walk, or the list could end where
      // it starts.
      if (i > from && EndsWalk(w)) break;
    }
  }
  LogLine(g_fmgsLog, "FP change: OFFSET opened from: [%s] to: [%s].\n", IdentOr(startId, "N/A"),
          IdentOr(endId, "N/A"));
  Draw();
}

void cMCDUPage_Offset::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  const bool tmpy = fmgc->tmpyOpen && !rev_.SecondaryShown();
  const int title = tmpy ? kMcduYellow : kMcduWhite;
  const int data = tmpy ? kMcduYellow : kMcduCyan;
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  SetTextItem(9, item++, 0, title, false, "OFFSET");
  SetTextItem(12, item++, 1, kMcduWhite, true, "INTCPT ANGLE");
  SetTextItemF(kColumnRight, item++, 2, data, false, "%02d'", interceptAngle);
  SetTextItem(0, item++, 3, kMcduWhite, true, "START WPT");
  SetTextItem(17, item++, 3, kMcduWhite, true, "END WPT");
  if (const cFPWaypoint* s = Find(startId)) SetTextItemF(1, item++, 4, data, false, "%s", s->ident);
  if (const cFPWaypoint* e = Find(endId)) SetTextItemF(kColumnRight, item++, 4, data, false, "%s", e->ident);
  const int count = static_cast<int>(listIds.size());
  if (count > 0) {
    SetTextItem(7, item++, 5, kMcduWhite, true, "F-PLN WPTS");
    for (int row = 0; row < kListRows && listScroll + row < count; ++row) {
      const int32_t id = listIds[listScroll + row];
      const cFPWaypoint* w = Find(id);
      const char* ident = w ? w->ident : "";
      // A selectable entry carries the select mark; the current START (END) does not.
      if (id != startId)
        SetTextItemF(0, item++, 6 + 2 * row, kMcduCyan, false, "%c%s", 33, ident);
      else
        SetTextItemF(0, item++, 6 + 2 * row, kMcduCyan, false, " %s", ident);
      if (id != endId)
        SetTextItemF(kColumnRight, item++, 6 + 2 * row, kMcduCyan, false, "%c%s", 33, ident);
      else
        SetTextItemF(kColumnRight, item++, 6 + 2 * row, kMcduCyan, false, " %s", ident);
    }
    if (count > kListRows) {
      // With five candidates, scroll 0 shows "$", 1 shows "$&" and 2, the last position, shows "
      // &".
      const char* arrows = listScroll == 0 ? "$" : (listScroll + kListRows >= count ? " &" : "$&");
      SetTextItem(kColumnRight, item++, 13, kMcduWhite, false, arrows);
    }
  }
  SetTextItem(0, item++, 1, kMcduWhite, true, "OFFSET");
  // The sign becomes a letter: -5 shows as L05, 12 as R12.
  if (offsetDist == 0)
    SetTextItem(0, item++, 2, kMcduCyan, false, "[ ]");
  else
    SetTextItemF(0, item++, 2, data, false, "%s%02d", offsetDist < 0 ? "L" : "R", std::abs(offsetDist));
  if (tmpy) {
    SetTextItem(0, item++, 12, kMcduAmber, false, "<ERASE");
    SetTextItem(17, item++, 12, kMcduAmber, false, "INSERT*");
  } else {
    SetTextItem(0, item++, 12, kMcduWhite, false, "<RETURN");
    if (offsetInserted) {
      SetTextItem(18, item++, 11, kMcduWhite, true, "OFFSET");
      SetTextItem(17, item++, 12, kMcduWhite, false, "*DELETE");
    }
  }
  items[item].row = kMcduEndRow;
}

void cMCDUPage_Offset::Insert() {
  std::lock_guard lock(fmgc->fpLock);
  const bool offsetPlanInUse = fmgc->planInUse == fmgc->offsetPlan();
  if (GetActiveOffset() != 0 && !offsetPlanInUse) {
    // An ordinary temporary is open: committing it is the F-PLN pages' INSERT, never the offset swap.
    rev_.Insert([this] { Draw(); });
    rev_.AfterEdit(fmgc->activePlan());
    return;
  }
  if (fmgc->altnTmpyOpen) {
    cFlightPlan* altn = fmgc->altnPlan();
    // When both are the same plan, clearing the target would wipe the source, so the copy is
    // skipped.
    if (altn != fmgc->altnPlanInUse) {
      altn->Clear();
      altn->CopyFrom(*fmgc->altnPlanInUse);
    }
    rev_.DropAltnSide();
    altn->predictedValid = 0;
  }
  cFlightPlan* active = fmgc->activePlan();
  // A zero distance skips the swap, but the temporary is still closed below.
  if (offsetDist != 0 && offsetDist >= -50 && offsetDist <= 50) {
    LogLine(g_fmgsLog, "FP change: OFFSET inserted from: [%s] to: [%s].\n", IdentOr(startId, "N/A"),
            IdentOr(endId, "N/A"));
    // The offset's temporary becomes the active plan; the offset is flown on it from now on, so the slot
    // keeps nothing.
    ReplacePlan(active, fmgc->planInUse);
    // Cleared only after the swap, as planInUse may be this very slot.
    fmgc->offsetPlan()->Clear();
    // planInUse may still name the emptied slot; the lookup of START in SetReference then falls
    // through to the active plan.
    AfterInsert();
  }
  fmgc->revState = cFMGC_Data::kActivePlan;
  fmgc->planInUse = active;
  fmgc->tmpyOpen = 0;
  active->predictedValid = 0;
  active->ResetWptFlags();
  Draw();
  if (cLNav* lnav = LNavOf(fmgc)) lnav->rebuildRequest = kRestartAfresh;
  rev_.AfterEdit(active);
}

void cMCDUPage_Offset::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  switch (key) {
    case kKeyLsk1L: {
      if (scratchpad[0] == '\0') {
        // LSK1L with an empty scratchpad acts only after CLR, and then takes the offset out like a
        // typed zero.
        if (*clrFlag) {
          *clrFlag = 0;
          SetOffsetDistance(0);
          Draw();
        }
        return;
      }
      int nm = 0;
      if (!ParseOffset(this, &nm)) return;
      scratchpad[0] = '\0';
      SetOffsetDistance(nm);
      Draw();
      return;
    }
    case kKeyLsk1R: {
      if (scratchpad[0] == '\0') {
        // The angle cannot be cleared: CLR is used up and the key refused.
        if (*clrFlag) {
          *clrFlag = 0;
          Draw();
        }
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      int angle = 0;
      const int r = ParseInt(this, &angle, 2, 2, 10, 50, false, false, scratchpad);
      if (r == -2) {
        device->ShowMessage(0, "OUT OF RANGE");
        return;
      }
      if (r != 1) {
        device->ShowMessage(0, "BAD FORMAT");
        return;
      }
      scratchpad[0] = '\0';
      SetInterceptAngle(angle);
      Draw();
      return;
    }
    case kKeyLsk1L + 2:
    case kKeyLsk1L + 3:
    case kKeyLsk1L + 4:
    case kKeyLsk1R + 2:
    case kKeyLsk1R + 3:
    case kKeyLsk1R + 4: {
      const bool start = key < kKeyLsk1R;
      std::lock_guard lock(fmgc->fpLock);
      // LSK3 is the first list row, hence the 2: with listScroll 2, LSK4L gives 2 + 3 - 2 = 3, the
      // fourth candidate.
      const int sel = listScroll + (key - (start ? kKeyLsk1L : kKeyLsk1R)) - 2;
      int& target = start ? startSel : endSel;
      if (sel >= static_cast<int>(listIds.size())) {
        target = -1;
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      target = sel;
      PointTarget(start);
      return;
    }
    case kKeyLsk1L + 5: {
      std::unique_lock lock(fmgc->fpLock);
      if (fmgc->tmpyOpen) {
        rev_.DropActiveSide();
        if (offsetDist != 0) ClearOffset(0);
        Draw();
        if (cLNav* lnav = LNavOf(fmgc)) lnav->rebuildRequest = kRestartAfresh;
        return;
      }
      // Released before the page change, so this function does not hold the plan while another
      // page opens.
      lock.unlock();
      device->Return(returnArg);
      return;
    }
    case kKeyLsk1R + 5: {
      std::unique_lock lock(fmgc->fpLock);
      if (fmgc->tmpyOpen) {
        Insert();
      } else if (offsetInserted) {
        ClearOffset(-1);
        rev_.AfterEdit(fmgc->activePlan());
        lock.unlock();
        // Copied first, because Activate writes returnArg and both returns need the same value.
        const int arg = returnArg;
        device->Return(arg);
        device->Return(arg);
      }
      return;
    }
    case kKeyArrowUp: {
      std::lock_guard lock(fmgc->fpLock);
      // Stops once the last candidate is in the bottom row: five candidates allow listScroll up to
      // 2.
      if (listScroll + kListRows < static_cast<int>(listIds.size())) {
        ++listScroll;
        Draw();
      } else {
        device->ShowMessage(0, "NOT ALLOWED");
      }
      return;
    }
    case kKeyArrowDown: {
      std::lock_guard lock(fmgc->fpLock);
      if (--listScroll < 0) {
        listScroll = 0;
        device->ShowMessage(0, "NOT ALLOWED");
      }
      Draw();
      return;
    }
    case kKeyNextPage:
    case kKeyPrevPage:
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    default:
      return;
  }
}
