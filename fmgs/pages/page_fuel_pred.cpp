/*
 * Shows arrival time and fuel for the active plan and its alternate, with reserves, fuel on board
 * and weights, and takes the pilot's reserve and zero-fuel-weight entries. Draw rebuilds the whole
 * item list from the plan's performance record each time, so the page itself keeps nothing but a
 * refresh counter. OnKey hands entries to the fuel_entries helpers with that same record, and
 * their result decides whether the page is redrawn.
 */
#include "fmgs/pages/page_fuel_pred.h"

#include <cstring>

#include "fmgs/core/nav_math.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/fuel_entries.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

using fuel_entries::ShownWeight;

// The counter runs 0 to 29, so the page is redrawn on one call in thirty, and only while it is the
// one displayed.
void cMCDUPage_FuelPred::Update() {
  tick = (tick + 1) % 30;
  if (tick == 0 && device->CurrentPage() == this) Draw();
  CMCDUPage::Update();
}

void cMCDUPage_FuelPred::Draw() {
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int i = 1;
  SetTextItem(7, i++, 0, kMcduWhite, false, "FUEL PRED");
  SetTextItem(1, i++, 1, kMcduWhite, true, "AT       TIME      EFOB");
  // The list still has to be closed with the end row here, or items left by an earlier Draw would
  // follow the headings.
  if (!fmgc) {
    items[i].row = kMcduEndRow;
    return;
  }
  auto w = [this](double kg) { return ShownWeight(this, kg); };
  // The arrival line of a plan: its destination, and its time and fuel there once predicted, amber below what
  // must be left there.
  auto arrival = [&](const cFlightPlan* plan, int row, const cValueSlot& minimum) {
    // Each branch adds exactly one item, and an ident over 24 characters is replaced by an empty
    // text.
    const bool dest = plan->destination->airportSet;
    if (dest && std::strlen(plan->destination->ident) <= 24)
      SetTextItem(0, i++, row, kMcduGreen, false, plan->destination->ident);
    else if (dest)
      SetTextItem(0, i++, row, kMcduGreen, false, "");
    else
      SetTextItem(0, i++, row, kMcduGreen, false, "NONE");
    const cFPWaypoint* wpt = plan->predictedValid ? plan->DestinationWpt() : nullptr;
    if (wpt) {
      SetTextItemF(10, i++, row, kMcduGreen, false, "%04d", SecondsToHHMM(wpt->predTime));
      const int colour = fuel_entries::ArrivalFuelColour(plan->perf->destEfob, minimum, kMcduGreen);
      SetTextItemF(19, i++, row, colour, false, "%5.1f", w(plan->perf->destEfob));
    } else {
      SetTextItem(10, i++, row, kMcduWhite, false, "----");
      SetTextItem(19, i++, row, kMcduWhite, false, "---.-");
    }
  };
  const cFlightPlan* plan = fmgc->activePlan();
  const cPerfInitData* r = plan->perf;
  arrival(plan, 2, r->minDestFob);
  // The alternate's arrival fuel comes from its own record, but its limit is the final reserve
  // held in the active plan's record.
  arrival(fmgc->altnPlan(), 4, r->finalFuel);

  const int rsvColour = r->flightPhase >= 1 && r->flightPhase <= 6 ? kMcduGreen : kMcduCyan;
  // DrawReserves starts at the item index it is given and returns the next free one, so the
  // numbering continues without a gap.
  i = fuel_entries::DrawReserves(this, i, *r, 5, rsvColour);

  SetTextItem(15, i++, 5, kMcduWhite, true, "ZFWCG/ZFW");
  // The six trailing blanks leave room on the same right-aligned row for the slash and five
  // characters of ZFW. Computed values are drawn small, entered ones large.
  if (r->zfwCg.set)
    SetTextItemF(kColumnRight, i++, 6, kMcduCyan, r->zfwCg.computed, "%5.1f      ", r->zfwCg.value);
  else
    SetTextItem(14, i++, 6, kMcduAmber, false, "\\\\.\\      ");
  if (r->zfw.set)
    SetTextItemF(kColumnRight, i++, 6, kMcduCyan, r->zfw.computed, "/%5.1f", w(r->zfw.value));
  else
    SetTextItem(18, i++, 6, kMcduAmber, false, "/\\\\\\.\\");
  SetTextItem(15, i++, 7, kMcduWhite, true, "FOB      ");
  if (r->fob.set)
    SetTextItemF(kColumnRight, i++, 8, kMcduCyan, r->fob.computed, "%3.1f/FF+FQ", w(r->fob.value));
  else
    SetTextItem(13, i++, 8, kMcduWhite, false, "---.-/-----");
  SetTextItem(16, i++, 9, kMcduWhite, true, "GW/   CG");
  // Five blanks hold the place of the CG drawn next, for example "/25.0".
  if (r->gw.set)
    SetTextItemF(kColumnRight, i++, 10, kMcduGreen, true, "%3.1f     ", w(r->gw.value));
  else
    SetTextItem(13, i++, 10, kMcduWhite, true, "---.-/     ");
  // The centre of gravity at the gross weight is the record's member 91.
  if (r->value91.set)
    SetTextItemF(kColumnRight, i++, 10, kMcduGreen, true, "/%2.1f", r->value91.value);
  else
    SetTextItem(19, i++, 10, kMcduWhite, true, "/--.-");
  SetTextItem(12, i++, 11, kMcduWhite, true, "MIN DEST FOB");
  if (r->minDestFob.set)
    SetTextItemF(kColumnRight, i++, 12, kMcduGreen, true, "%3.1f", w(r->minDestFob.value));
  else
    SetTextItem(19, i++, 12, kMcduWhite, false, "---.-");
  items[i].row = kMcduEndRow;
}

void cMCDUPage_FuelPred::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (!fmgc) return;
  cFlightPlan* plan = fmgc->activePlan();
  cPerfInitData* rec = plan->perf;
  switch (key) {
    case kKeyLsk1L:
    case kKeyLsk1L + 1:
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    case kKeyLsk1L + 2:  // RTE RSV
      if (fuel_entries::RouteReserveKey(this, rec, fmgc->perfDefaults)) Draw();
      return;
    case kKeyLsk1L + 4:  // FINAL
      if (fuel_entries::FinalReserveKey(this, rec, fmgc->perfDefaults)) Draw();
      return;
    case kKeyLsk1R + 2: {  // ZFWCG/ZFW
      // Read before ZfwKey runs, so the test reflects what was typed whatever that call does to
      // the scratchpad.
      const bool entry = scratchpad[0] != '\0';
      if (!fuel_entries::ZfwKey(this, rec, false)) return;
      Draw();
      // Only a typed entry marks the profile as not built; a key press with an empty scratchpad
      // leaves it alone.
      if (entry) plan->profileBuilt = 0;
      return;
    }
    default:
      return;
  }
}
