/*
 * Draws the fuel and weight page and applies its line-key entries to the performance record of the
 * plan in use or of the secondary plan. Plan() picks the plan anew for each draw and each key, so
 * no plan pointer is kept between calls. Draw() only reads the record; OnKey() changes it, and
 * typed taxi, ZFW and block entries also zero the plan's profileBuilt. Weights are held in
 * kilograms and go through ShownWeight for display. Update() redraws at intervals, so values
 * changed elsewhere appear without a key press.
 */
#include "fmgs/pages/page_init_b.h"

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/fuel_entries.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

using fuel_entries::DurationHhmm;
using fuel_entries::ShownWeight;

// A plan in use with revMark 5 hands over to the secondary plan and mode 4; otherwise the mode is
// revState. The mode is set to 0 before the null return, so a caller can read it even when there
// is no plan.
cFlightPlan* cMCDUPage_InitB::Plan(int* mode) const {
  *mode = 0;
  if (!fmgc || !fmgc->planInUse) return nullptr;
  if (fmgc->planInUse->revMark == 5) {
    *mode = 4;
    return fmgc->secPlan();
  }
  *mode = fmgc->revState;
  return fmgc->planInUse;
}

void cMCDUPage_InitB::Update() {
  // Runs from 0 to 29, so the page is redrawn on every 30th update, and only while it is the one
  // shown. Activate zeroes the count, which puts the first periodic redraw 30 updates later.
  tick = (tick + 1) % 30;
  if (tick == 0 && device->CurrentPage() == this) Draw();
  CMCDUPage::Update();
}

void cMCDUPage_InitB::Activate(int) {
  tick = 0;
  Draw();
}

void cMCDUPage_InitB::ComputeTakeoffWeight(cMCDUPage_InitB* page) {
  int mode = 0;
  cFlightPlan* plan = page->Plan(&mode);
  if (!plan) return;
  cPerfInitData* rec = plan->perf;
  // With ZFW 60000, block 8000 and taxi 200 the result is 67800. While either ZFW or block is
  // unset the stored TOW is left as it was.
  if (rec->block.set && rec->zfw.set)
    rec->tow.SetComputed(rec->zfw.value + rec->block.value - rec->taxiFuel.value);
}

void cMCDUPage_InitB::Draw() {
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int mode = 0;
  cFlightPlan* plan = Plan(&mode);
  // Running index of the next free item. The branches below draw differing numbers of items, so
  // the end row is written at whatever index was reached, on the early return too.
  int i = 1;
  if (!plan) {
    SetTextItem(10, i++, 0, kMcduWhite, false, "INIT");
    items[i].row = kMcduEndRow;
    return;
  }
  const cPerfInitData* r = plan->perf;
  auto w = [this](double kg) { return ShownWeight(this, kg); };
  if (mode == 4) SetTextItem(1, i++, 0, kMcduWhite, false, "SEC");
  if (plan->predicted)
    SetTextItem(1, i++, 0, kMcduWhite, false, "INIT FUEL PREDICTION ");
  else
    SetTextItem(10, i++, 0, kMcduWhite, false, "INIT");
  SetTextItem(22, i++, 0, kMcduWhite, false, "!#");

  SetTextItem(0, i++, 1, kMcduWhite, true, "TAXI");
  // The computed flag is passed as the small-font argument: a default shows small, a pilot's entry
  // large.
  SetTextItemF(kColumnLeft, i++, 2, kMcduCyan, r->taxiFuel.computed, "%.1f", w(r->taxiFuel.value));
  SetTextItem(0, i++, 3, kMcduWhite, true, "TRIP/TIME");
  if (r->tripFuel.set)
    SetTextItemF(kColumnLeft, i++, 4, kMcduGreen, true, "%3.1f/%04d", w(r->tripFuel.value),
                 DurationHhmm(r->tripTime.value));
  else
    SetTextItem(0, i++, 4, kMcduWhite, false, "---.-/----");
  // The helper starts at the given item index and returns the next free one, so its result must be
  // taken back into i.
  i = fuel_entries::DrawReserves(this, i, *r, 3, kMcduCyan);

  SetTextItem(14, i++, 1, kMcduWhite, true, "ZFWCG/ZFW ");
  // ZFWCG and ZFW are two right-aligned items on one row. The five trailing blanks here leave room
  // for a text such as "/60.0".
  if (r->zfwCg.set)
    SetTextItemF(kColumnRight, i++, 2, kMcduCyan, r->zfwCg.computed, "%2.1f     ", r->zfwCg.value);
  else
    SetTextItem(15, i++, 2, kMcduAmber, false, "\\\\.\\     ");
  if (r->zfw.set)
    SetTextItemF(kColumnRight, i++, 2, kMcduCyan, r->zfw.computed, "/%3.1f", w(r->zfw.value));
  else
    SetTextItem(19, i++, 2, kMcduAmber, false, "/\\\\.\\");
  SetTextItem(19, i++, 3, kMcduWhite, true, "BLOCK");
  if (r->block.set)
    SetTextItemF(kColumnRight, i++, 4, kMcduCyan, false, "%.1f", w(r->block.value));
  else
    SetTextItem(20, i++, 4, kMcduAmber, false, "\\\\.\\");
  SetTextItem(17, i++, 7, kMcduWhite, true, "TOW/ LW");
  if (r->tow.set)
    SetTextItemF(kColumnRight, i++, 8, kMcduGreen, true, "%3.1f      ", w(r->tow.value));
  else
    SetTextItem(13, i++, 8, kMcduWhite, false, "---.-      ");
  if (r->lw.set)
    SetTextItemF(kColumnRight, i++, 8, kMcduGreen, true, "     /%3.1f", w(r->lw.value));
  else
    SetTextItem(13, i++, 8, kMcduWhite, false, "     /---.-");
  SetTextItem(12, i++, 9, kMcduWhite, true, "MIN DEST FOB");
  if (r->minDestFob.set)
    SetTextItemF(kColumnRight, i++, 10, kMcduGreen, true, "%3.1f", w(r->minDestFob.value));
  else
    SetTextItem(19, i++, 10, kMcduWhite, false, "---.-");
  SetTextItem(15, i++, 11, kMcduWhite, true, "TRIP WIND");
  if (r->tripWind.set) {
    // Zero or a positive wind is labelled HD, a negative one TL. The three trailing blanks leave
    // room for the value drawn next on the same row.
    SetTextItem(kColumnRight, i++, 12, kMcduCyan, true, r->tripWind.value >= 0 ? "HD   " : "TL   ");
    SetTextItemF(kColumnRight, i++, 12, kMcduCyan, r->tripWind.computed, "%03d", r->tripWind.value);
  } else {
    SetTextItem(20, i++, 12, kMcduWhite, false, "----");
  }
  items[i].row = kMcduEndRow;
}

void cMCDUPage_InitB::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  int mode = 0;
  cFlightPlan* plan = Plan(&mode);
  // Handled ahead of the plan check, so the pilot can leave the page even when there is no plan.
  if (key == kKeyPrevPage) {
    device->SelectPage(kPageInitA, 0);
    return;
  }
  if (!plan) return;
  cPerfInitData* rec = plan->perf;
  auto predictionsReset = [plan] { plan->profileBuilt = 0; };
  // A block below the taxi fuel would take off lighter than the zero-fuel weight: refused, the entry kept.
  auto towBelowZfw = [this](const cValueSlot& block, int32_t taxiKg) {
    // Equality is refused as well: with 200 kg of taxi fuel a block of 200 is turned down and 201
    // passes. An unset block has nothing to compare and never refuses.
    if (!block.set || block.value >= taxiKg) return false;
    device->ShowMessage(0, "NOT ALLOWED");
    return true;
  };
  switch (key) {
    case kKeyLsk1L: {  // TAXI
      if (scratchpad[0]) {
        double value = 0.0;
        if (!ParseTaxiFuel(this, &value)) return;
        // An entry of 0.4 becomes 400 kg. Rounding keeps an inexact floating-point product from
        // losing a kilogram.
        const int32_t kg = RoundToInt(value * 1000.0);
        if (towBelowZfw(rec->block, kg)) return;
        rec->taxiFuel = cValueSlot{1, 0, kg};
        ComputeTakeoffWeight(this);
        scratchpad[0] = '\0';
      } else if (*clrFlag && !rec->taxiFuel.computed) {
        // Back to the default, which is the system's and so not the pilot's font.
        rec->taxiFuel = cValueSlot{1, 1, fmgc->perfDefaults.taxiFuel};
        *clrFlag = 0;
      } else {
        // Neither an entry nor a clear that applies: leaving here keeps the predictions as they
        // are.
        return;
      }
      predictionsReset();
      Draw();
      return;
    }
    case kKeyLsk1L + 2:  // RTE RSV
      if (fuel_entries::RouteReserveKey(this, rec, fmgc->perfDefaults)) Draw();
      return;
    case kKeyLsk1L + 4:  // FINAL
      if (fuel_entries::FinalReserveKey(this, rec, fmgc->perfDefaults)) Draw();
      return;
    case kKeyLsk1R: {  // ZFWCG/ZFW
      // Noted before ZfwKey runs, since that call may empty the scratchpad. Afterwards the flag
      // tells a typed entry from a clear, and only the former resets the predictions.
      const bool entry = scratchpad[0] != '\0';
      if (!fuel_entries::ZfwKey(this, rec, true)) return;
      Draw();
      if (entry) predictionsReset();
      return;
    }
    case kKeyLsk1R + 1: {  // BLOCK
      if (scratchpad[0]) {
        double value = 0.0;
        if (!ParseBlockFuel(this, &value)) return;
        const int32_t kg = fuel_entries::EnteredWeightKg(this, value);
        // The new block is tested in a temporary slot, so a refusal leaves the record untouched.
        // Unset taxi fuel counts as 0.
        if (towBelowZfw(cValueSlot{1, 0, kg}, rec->taxiFuel.set ? rec->taxiFuel.value : 0)) return;
        rec->block = cValueSlot{1, 0, kg};
        cNamedVar("MCDU_BLOCK_ENT").SetInt(1);
        // This variable receives the number as typed, while the record and the log line hold
        // kilograms.
        cNamedVar("MCDU_BLOCK").SetDouble(value);
        LogLine(g_fmgsLog, "FUELPRED - BLK: %d.\n", rec->block.value);
        // Called once the new block is in the record, and ahead of the redraw so that the page
        // shows what it filled in.
        rec->DefaultZfwData(fmgc);
        scratchpad[0] = '\0';
        Draw();
        predictionsReset();
      } else if (*clrFlag && rec->block.set) {
        rec->block.Clear();
        *clrFlag = 0;
        Draw();
      }
      return;
    }
    default:
      return;
  }
}
