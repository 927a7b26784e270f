#include "fmgs/pages/page_dir.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/guidance/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/plan/flight_plan.h"

namespace {
bool ListLeg(const cFPWaypoint* w) {
  switch (w->legType) {
    case kLegAF:
    case kLegCF:
    case kLegDF:
    case kLegIF:
    case kLegRF:
    case kLegCI:
    case kLegVI:
      return true;
    case kLegTF:
      return std::strcmp(w->ident, "INTCPT") != 0;
    default:
      return false;
  }
}
}  // namespace

cMCDUPage_Dir::cMCDUPage_Dir(cMCDU_Device* dev) : CMCDUPage(dev), rev_(dev->fmgc) { Defaults(); }

void cMCDUPage_Dir::Defaults() {
  wptListTop = 1;
  wptListSel = -1;
  dirTimeToGo = 0.0;
  dirDistToGo = 0.0;
  targetId = -1;
  targetChosen = false;
  dirMode = 1;
  radialEntered = -1;
}

void cMCDUPage_Dir::BuildList(bool ppos) {
  listIds.clear();
  const cFlightPlan* plan = fmgc->activePlan();
  if (!plan->HasAirports() || !plan->inUse) return;
  for (int i = 0; i < plan->WptCount(); ++i) {
    const cFPWaypoint* w = plan->WptAt(i);
    if ((i == 0 && ppos) || ListLeg(w)) listIds.push_back(w->id);
  }
}

void cMCDUPage_Dir::Activate(int argument) {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  if (argument != 0) return;
  std::lock_guard lock(fmgc->fpLock);
  if (fmgc->tmpyOpen && !rev_.SecondaryShown()) rev_.DropActiveSide();
  Defaults();
  cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr;
  BuildList(lnav && lnav->ppos);
  Draw();
  if (fmgc->hooks.writeFplData) fmgc->hooks.writeFplData(*fmgc, fmgc->activePlan());
}

void cMCDUPage_Dir::RefreshWptList() {
  std::lock_guard lock(fmgc->fpLock);
  if (!fmgc->tmpyOpen) return;
  cFlightPlan* tmpy = fmgc->tmpyPlan();
  tmpy->Clear();
  tmpy->ClearWpts();
  tmpy->CopyFrom(*fmgc->activePlan());
  BuildList(false);
  if (targetChosen && wptListSel >= 0 && wptListSel < static_cast<int>(listIds.size()))
    targetId = listIds[wptListSel];
}

int cMCDUPage_Dir::FindListIdent(const char* text) const {
  std::lock_guard lock(fmgc->fpLock);
  const cFlightPlan* plan = fmgc->activePlan();
  for (size_t i = 0; i < listIds.size(); ++i) {
    const cFPWaypoint* w = plan->WptOfId(listIds[i]);
    if (w && std::strcmp(w->ident, text) == 0) return static_cast<int>(i);
  }
  return -1;
}

void cMCDUPage_Dir::SelectPoint(bool /*fromList*/) {
  std::lock_guard lock(fmgc->fpLock);
  if (listIds.empty()) {
    LogLine(g_fmgsLog, "SelectPoint error 01.\n");
    return;
  }
  // The target is looked up again by id in the active plan: the list never holds a record.
  const cFPWaypoint* listed = nullptr;
  if (wptListSel >= 0 && wptListSel < static_cast<int>(listIds.size()))
    listed = fmgc->activePlan()->WptOfId(listIds[wptListSel]);
  targetChosen = true;
  cFlightPlan* plan = rev_.OpenTemporary();
  int from = 0;
  for (int i = 0; i < plan->WptCount(); ++i)
    if (plan->WptAt(i) == plan->fromWpt) from = i;
  for (int i = from; i >= 0; --i) plan->DeleteWpt(i, false);
  plan->transition.kind = 0;
  cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr;
  const double track = lnav ? lnav->Services()->PresentTrackDeg() : 0.0;
  const cLatLon ppos = {fmgc->GetPosLat(), fmgc->GetPosLon()};
  plan->AddLegWpt("T-P", ppos, 0, kLegIF, kRoleEnRoute, 0, track);
  const cFPWaypoint* target = nullptr;
  if (listed) {
    const int b = plan->IndexOfId(listed->id);
    if (b == -1) {
      plan->InsertDirectTo(*listed);
    } else {
      // Everything between the new FROM point and the target goes; a destination refuses and stays.
      int i = 1;
      while (i < plan->WptCount() && plan->WptAt(i)->id != listed->id) {
        if (plan->DeleteWpt(i, false) < 0) ++i;
      }
    }
    if (cFPWaypoint* t = plan->WptAt(1)) {
      t->legType = kLegDF;
      target = t;
    }
  }
  dirMode = 1;
  plan->revMark = 1;
  if (target) {
    targetId = target->id;
    dirDistToGo = GreatCircleDistance(target->fix, ppos);
    dirTimeToGo = target->predGs > 0.0 ? target->legDist / target->predGs * 3600.0 : 0.0;
    plan->ResetWptFlags();
    if (lnav && lnav->ppos) lnav->SetPPOS(false);
    LogLine(g_fmgsLog, "FP change: DIR TO: [%s].\n", target->ident);
  } else {
    targetId = -1;
    LogLine(g_fmgsLog, "PointTarget error.\n");
    dirDistToGo = 999999.0;
    dirTimeToGo = 0.0;
  }
  scratchpad[0] = '\0';
  rev_.AfterEdit(plan);
  Draw();
}

void cMCDUPage_Dir::NewEntry() {
  wptListSel = -1;
  targetChosen = false;
  targetId = -1;
  RefreshWptList();
  char text[25];
  std::snprintf(text, sizeof text, "%s", scratchpad);
  const int i = FindListIdent(text);
  if (i < 0) {
    // Only waypoints of the plan are offered as targets; a typed point elsewhere is not one.
    device->ShowMessage(0, text[0] ? "NOT IN DATA BASE" : "BAD FORMAT");
    return;
  }
  int k = i - wptListTop + 1;
  if (k == 0) {
    OnKey(kKeyArrowDown, 0);
    k = 1;
  }
  if (k >= 1 && k <= 4) OnKey(kKeyLsk1L + k, 0);
  scratchpad[0] = '\0';
}

void cMCDUPage_Dir::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc || key > kKeyPrevPage) return;
  const int size = static_cast<int>(listIds.size());
  switch (key) {
    case kKeyLsk1L:
      if (scratchpad[0] == '\0') return;
      NewEntry();
      return;
    case kKeyLsk1L + 1:
    case kKeyLsk1L + 2:
    case kKeyLsk1L + 3:
    case kKeyLsk1L + 4:
      wptListSel = wptListTop + key - 1;
      RefreshWptList();
      if (wptListSel >= size) {
        wptListSel = -1;
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      SelectPoint(true);
      return;
    case kKeyLsk1L + 5:
      if (!fmgc->tmpyOpen) return;
      {
        std::lock_guard lock(fmgc->fpLock);
        rev_.Erase();
        rev_.AfterEdit(fmgc->activePlan());
        LogLine(g_fmgsLog, "MCDU_DIR_TO rejected.\n");
      }
      device->PushPage(kPageFPlanA, 0);
      return;
    case kKeyLsk1R + 1:
      if (!TargetExists() || dirMode == 1) return;
      RefreshWptList();
      SelectPoint(false);
      return;
    case kKeyLsk1R + 5:
      if (!fmgc->tmpyOpen) return;
      {
        std::lock_guard lock(fmgc->fpLock);
        rev_.Insert();
        rev_.AfterEdit(fmgc->activePlan());
      }
      cNamedVar("MCDU_DIR_TO_PRESSED").SetInt(1);
      LogLine(g_fmgsLog, "MCDU_DIR_TO_PRESSED: %d,%d,%d,%d, %s. %d,%d.\n", wptListSel, 0,
              targetChosen ? 1 : 0, -1, "", dirMode, radialEntered);
      device->PushPage(kPageFPlanA, 0);
      return;
    case kKeyArrowUp:
      if (wptListTop + 4 >= size) {
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      ++wptListTop;
      Draw();
      return;
    case kKeyArrowDown: {
      cLNav* lnav = fmgc->root ? fmgc->root->lnav : nullptr;
      const int lowest = lnav && lnav->ppos ? 1 : 0;
      if (--wptListTop < lowest) {
        wptListTop = lowest;
        device->ShowMessage(0, "NOT ALLOWED");
        return;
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

void cMCDUPage_Dir::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  std::lock_guard lock(fmgc->fpLock);
  const bool tmpy = fmgc->tmpyOpen != 0;
  const cFPWaypoint* target = targetId >= 0 ? fmgc->planInUse->WptOfId(targetId) : nullptr;
  const cFlightPlan* active = fmgc->activePlan();
  const bool exists = TargetExists();
  int item = 0;
  SetTextItem(0, item++, 13, kMcduWhite, false, " ");
  SetTextItem(9, item++, 0, tmpy ? kMcduYellow : kMcduWhite, false, "DIR TO");
  SetTextItem(1, item++, 1, kMcduWhite, true, "WAYPOINT");
  SetTextItem(12, item++, 1, kMcduWhite, true, "UTC");
  SetTextItem(18, item++, 1, kMcduWhite, true, "DIST");
  if (target && target->ident[0])
    SetTextItemF(1, item++, 2, kMcduYellow, false, "%.8s", target->ident);
  else
    SetTextItem(1, item++, 2, kMcduCyan, false, "[     ]");
  if (targetChosen) {
    const int t = static_cast<int>(dirTimeToGo / 60.0);
    SetTextItemF(11, item++, 2, kMcduYellow, false, "%02d%02d", (t / 60) % 24, t % 60);
    SetTextItemF(18, item++, 2, kMcduYellow, false, "%3.0f", std::fmin(dirDistToGo, 99999.0));
  } else {
    SetTextItem(11, item++, 2, kMcduWhite, false, "---");
    SetTextItem(18, item++, 2, kMcduWhite, false, "---");
  }
  const int size = static_cast<int>(listIds.size());
  if (size > 0) SetTextItem(1, item++, 3, kMcduWhite, true, "F-PLN WPTS");
  for (int i = wptListTop, row = 4; i >= 0 && i < size && row <= 10; ++i, row += 2) {
    const cFPWaypoint* w = active->WptOfId(listIds[i]);
    if (!w) break;
    SetTextItemF(0, item++, row, kMcduCyan, false, "%c%.8s", i == wptListSel ? ' ' : '!', w->ident);
  }
  SetTextItem(kColumnRight, item++, 4, exists && dirMode == 1 ? kMcduYellow : kMcduCyan, false,
              dirMode == 1 ? "DIRECT TO  " : "DIRECT TO #");
  SetTextItem(13, item++, 5, kMcduWhite, true, "WITH");
  SetTextItem(kColumnRight, item++, 6, exists && dirMode == 2 ? kMcduYellow : kMcduCyan, false,
              dirMode == 2 ? "ABEAM PTS  " : "ABEAM PTS #");
  SetTextItem(13, item++, 7, kMcduWhite, true, "RADIAL IN");
  SetTextItem(kColumnRight, item++, 8, kMcduCyan, false, "[ ]'  #");
  SetTextItem(13, item++, 9, kMcduWhite, true, "RADIAL OUT");
  SetTextItem(kColumnRight, item++, 10, kMcduCyan, false, "[ ]'  #");
  if (tmpy) {
    SetTextItem(0, item++, 11, kMcduAmber, true, " DIR TO");
    SetTextItem(17, item++, 11, kMcduAmber, true, "DIR TO ");
    SetTextItem(0, item++, 12, kMcduAmber, false, "!ERASE");
    SetTextItem(17, item++, 12, kMcduAmber, false, "INSERT*");
  }
  if (size > 4)
    SetTextItem(kColumnRight, item++, 13, kMcduWhite, false,
                wptListTop == 0 ? "$" : (wptListTop == size - 4 ? " &" : "$&"));
  items[item].row = kMcduEndRow;
}
