/*
 * Carries the behaviour the performance pages have in common: it picks the plan to show, redraws
 * periodically and passes keys on to the derived page. OnKey holds the flight-plan lock while
 * PerfKey works on the record and changes the page only after letting it go. The drawing helpers
 * take the next free item number and return the one after their last, so a page chains them
 * between Begin and End. The key helpers share the scratchpad and the CLR flag, which they consume
 * as they accept input.
 */
#include "fmgs/pages/page_perf_common.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

// Clearing the computed mark is what makes the pages draw the value in the large font as the
// pilot's own.
void EnterSlot(cValueSlot& slot, int32_t value) {
  slot.set = 1;
  slot.computed = 0;
  slot.value = value;
}

void cMCDUPage_Perf::Update() {
  // The count runs from 0 to 29, so a redraw falls on every thirtieth pass, and it is skipped when
  // the device shows another page.
  tick = (tick + 1) % 30;
  if (tick == 0 && device->CurrentPageId() == pageId_) Draw();
  CMCDUPage::Update();
}

void cMCDUPage_Perf::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  int next = -1;
  {
    // The inner block exists for this lock: it ends before SelectPage runs. PerfKey may call Draw,
    // which locks the same mutex again on this thread.
    std::lock_guard lock(fmgc->fpLock);
    int mode = 0;
    cFlightPlan* plan = Plan(&mode);
    if (!plan) return;
    next = PerfKey(key, plan, plan->perf, mode, Phase());
  }
  if (next >= 0) device->SelectPage(next, 0);
}

void cMCDUPage_Perf::Activate(int) { Draw(); }

cFlightPlan* cMCDUPage_Perf::Plan(int* mode) const {
  *mode = 0;
  if (!fmgc || !fmgc->planInUse) return nullptr;
  // The mode is 4 whenever the secondary plan is asked for; otherwise it is the revision state of
  // the plan in use. ApproachKey accepts only mode 0.
  if (fmgc->planInUse->revMark == 5) {
    *mode = 4;
    return fmgc->secPlan();
  }
  *mode = fmgc->revState;
  return fmgc->planInUse;
}

int cMCDUPage_Perf::Phase() const { return fmgc ? fmgc->FlightPhase() : 0; }

// Items are numbered from 1 after the scratchpad row. "SEC" takes item 1 on the secondary plan, so
// the title then gets item 2.
int cMCDUPage_Perf::Begin(int mode) {
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int i = 1;
  if (mode == 4) SetTextItem(1, i++, 0, kMcduWhite, false, "SEC");
  return i;
}

void cMCDUPage_Perf::SpeedLine(int item, int row, int colour, int speed, double mach) {
  // Rounded: 0.78 is 77.99999... hundredths in binary and must not show as .77.
  const double hundredths = std::isfinite(mach) ? std::floor(mach * 100.0 + 0.5) : 0.0;
  // The clamp comes before the conversion to int and keeps the number between 0 and 999. A speed
  // of 250 and Mach 0.78 give " 250/.78".
  SetTextItemF(kColumnLeft, item, row, colour, false, " %3d/.%2d", speed,
               static_cast<int>(std::fmax(0.0, std::fmin(hundredths, 999.0))));
}

void cMCDUPage_Perf::Value(int item, int column, int row, int colour, bool computed, const char* format,
                           int value) {
  SetTextItemF(column, item, row, colour, computed, format, value);
}

// Phase 7 is treated like a phase before the page's own. Once the page's phase has passed, or the
// state has reached 2, no left prompt is drawn, so the number of items varies and the caller must
// go on from the returned one.
int cMCDUPage_Perf::ApproachPrompt(int i, int ownPhase, int mode, int state, int phase) {
  if (phase < ownPhase || phase == 7) {
    SetTextItem(0, i++, 11, kMcduWhite, true, " PREV");
    SetTextItem(0, i++, 12, kMcduWhite, false, "<PHASE");
  } else if (phase == ownPhase && mode != 4 && state == 0) {
    SetTextItem(0, i++, 11, kMcduCyan, true, " ACTIVATE");
    SetTextItem(0, i++, 12, kMcduCyan, false, "!APPR PHASE");
  } else if (phase == ownPhase && mode != 4 && state == 1) {
    SetTextItem(0, i++, 11, kMcduAmber, true, " CONFIRM");
    SetTextItem(0, i++, 12, kMcduAmber, false, "*APPR PHASE");
  }
  SetTextItem(19, i++, 11, kMcduWhite, true, "NEXT ");
  SetTextItem(18, i++, 12, kMcduWhite, false, "PHASE>");
  return i;
}

int cMCDUPage_Perf::ApproachKey(cPerfInitData* rec, int ownPhase, int previousPage, int mode, int phase) {
  if (phase < ownPhase || phase == 7) return previousPage;
  if (!rec || mode != 0 || (phase != ownPhase && rec->apprActivated == 2)) {
    NotAllowed();
    return -1;
  }
  // Already active in the page's own phase: a third press only shows PERF APPR; the state stays 2.
  if (rec->apprActivated >= 2) return kPageApprPerf;
  // From state 0 the first press gives 1 and redraws with "CONFIRM"; the second gives 2 and leads
  // to the approach page. The variable follows each step.
  rec->apprActivated += 1;
  cNamedVar("MCDU_ApprActivated").SetInt(rec->apprActivated);
  if (rec->apprActivated == 2) return kPageApprPerf;
  Draw();
  return -1;
}

void cMCDUPage_Perf::NotAllowed() { device->ShowMessage(0, "NOT ALLOWED"); }

// Reading the flag also resets it, so a second call for the same key press returns false. Callers
// should test it once, and last in a condition.
bool cMCDUPage_Perf::TakeClr() {
  if (!*clrFlag) return false;
  *clrFlag = 0;
  return true;
}

int cMCDUPage_Perf::SplitParts(char* first, char* second) {
  const int parts = SplitEntry(this, scratchpad, '/', first, second);
  if (!parts) device->ShowMessage(0, "BAD FORMAT");
  return parts;
}

void cMCDUPage_Perf::HeightsKey(cValueSlot& red, cValueSlot& acc) {
  // CLR does not end the method: after clearing, text in the scratchpad is still applied as a new
  // entry.
  if (TakeClr()) {
    red.Clear();
    acc.Clear();
    Draw();
  }
  if (!scratchpad[0]) return;
  char first[25] = {};
  char second[25] = {};
  const int parts = SplitParts(first, second);
  if (!parts) return;
  int feet = 0;
  // The parts are independent. With "1500/3000" both are stored; if one is refused, that height
  // keeps its former value and the other is still taken.
  if ((parts & 1) && ParseAltOrFL(first, this, &feet, 39000)) {
    EnterSlot(red, feet);
    cNamedVar("MCDU_THR_RED").SetInt(feet);
  }
  if ((parts & 2) && ParseAltOrFL(second, this, &feet, 39000)) {
    EnterSlot(acc, feet);
    cNamedVar("MCDU_THR_ACC").SetInt(feet);
  }
  Taken();
  Draw();
}

int cMCDUPage_Perf::HeightsRow(int i, const cValueSlot& red, const cValueSlot& acc, int colour) {
  if (!red.set && !acc.set) {
    SetTextItem(0, i++, 10, kMcduWhite, false, "-----/-----");
    return i;
  }
  // Twelve bytes hold the longest 32-bit integer, eleven characters with its sign, and the
  // terminator.
  char text[12];
  if (red.set)
    std::snprintf(text, sizeof text, "%d", red.value);
  else
    std::snprintf(text, sizeof text, "-----");
  // The second part starts where the first ends: "1500" has four characters, so "/3000" goes to
  // column 4, while five dashes move it to column 5.
  const int column = static_cast<int>(std::strlen(text));
  SetTextItem(0, i++, 10, red.set ? colour : kMcduWhite, red.set && red.computed, text);
  if (acc.set)
    SetTextItemF(column, i++, 10, colour, acc.computed, "/%d", acc.value);
  else
    SetTextItem(column, i++, 10, kMcduWhite, false, "/-----");
  return i;
}

bool cMCDUPage_Perf::CostIndexKey(cPerfInitData* r) {
  int ci = 0;
  // On refusal the scratchpad and the stored index stay as they are; the caller decides whether to
  // add a message.
  if (!ParseCostIndex(this, &ci)) return false;
  EnterSlot(r->costIndex, ci);
  LogLine(g_fmgsLog, "CostIndex: %d.\n", ci);
  Taken();
  Draw();
  return true;
}
