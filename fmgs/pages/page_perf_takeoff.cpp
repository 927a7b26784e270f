/*
 * Draws the takeoff performance page and takes its line-key entries, both working on the perf
 * record of the flight plan. PerfKey checks an entry against the flight phase, the runway and the
 * limits, stores it in a value slot of the record and, for several fields, mirrors it to named
 * variables; Draw then rebuilds the screen from the slots. A slot's set flag chooses between the
 * value and a placeholder, and its computed flag chooses the small font. In phases 2 to 6 Activate
 * hands over to another performance page instead of drawing.
 */
#include "fmgs/pages/page_perf_takeoff.h"

#include <cmath>
#include <cstdio>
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
#include "fmgs/plan/perf_init_data.h"

cMCDUPage_TakeoffPerf::cMCDUPage_TakeoffPerf(cMCDU_Device* device)
    : cMCDUPage_Perf(device, kPageTakeoffPerf) {}

// The result is in the unit Draw prints beside the field: with unit 2, 10002 ft is 3048.61 m and
// gives 3049, while another unit gives 10002 unchanged.
int cMCDUPage_TakeoffPerf::TakeoffShiftLimit(int runwayLengthFt, int distanceUnit) {
  if (distanceUnit != 2) return runwayLengthFt;
  return static_cast<int>(std::floor(runwayLengthFt * 0.3048 + 0.5));
}

// Falls back to 2, the metre setting, when there is no hub, root or unit record, so that both the
// drawing and the shift limit still have a unit.
int cMCDUPage_TakeoffPerf::DistanceUnit() const {
  const cFMGS_Root* root = fmgc ? fmgc->root : nullptr;
  return root && root->unitRecord ? root->unitRecord->distanceUnit : 2;
}

// The phase is turned into a page number by arithmetic: with this page at 11, phase 2 opens 12 and
// phase 4 opens 14. The performance pages must therefore keep consecutive numbers in phase order.
void cMCDUPage_TakeoffPerf::Activate(int) {
  const int phase = Phase();
  if (phase >= 2 && phase <= 6)
    device->SelectPage(kPageTakeoffPerf + phase - 1, 0);
  else
    Draw();  // also once the flight is done: the PERF key shows this page then, and not a stale picture
}

void cMCDUPage_TakeoffPerf::Draw() {
  if (!fmgc) return;  // a device without a hub (tests of the device alone)
  // Held until the method returns, because the rows below read through pointers into the plan, its
  // perf record and its origin.
  std::lock_guard lock(fmgc->fpLock);
  int mode = 0;
  const cFlightPlan* plan = Plan(&mode);
  // Each item drawn takes the next index from i, and End needs the final count, so an added item
  // must advance i too.
  int i = Begin(mode);
  const int phase = Phase();
  // Green marks values that can no longer be changed in phase 1. TRANS ALT, TO SHIFT and FLEX stay
  // cyan because their keys still accept entries then.
  const int pc = phase == 1 ? kMcduGreen : kMcduCyan;
  SetTextItem(8, i++, 0, phase <= 1 ? kMcduGreen : kMcduWhite, false, "TAKE OFF");
  if (!plan) {
    End(i);
    return;
  }
  const cPerfInitData* r = plan->perf;
  const cPlanAirport* origin = plan->origin;
  // V-speeds: small when the takeoff-speed defaults computed them.
  const struct {
    const char* label;
    const cValueSlot* v;
    const cValueSlot* speed;
    const char* name;
  } vRows[3] = {{" V1  FLP RETR", &r->v1, &r->flapRetr, "F="},
                {" VR  SLT RETR", &r->vr, &r->slatRetr, "S="},
                {" V2     CLEAN", &r->v2, &r->greenDot, "O="}};
  // Each pass fills a label row and the value row below it: k = 0 uses rows 1 and 2, k = 2 uses
  // rows 5 and 6.
  for (int k = 0; k < 3; ++k) {
    const int row = 1 + 2 * k;
    SetTextItem(0, i++, row, kMcduWhite, true, vRows[k].label);
    if (vRows[k].v->set)
      Value(i++, kColumnLeft, row + 1, pc, vRows[k].v->computed, "%d", vRows[k].v->value);
    else
      SetTextItem(0, i++, row + 1, kMcduAmber, false, "\\\\\\");
    SetTextItem(7, i++, row + 1, kMcduWhite, false, vRows[k].name);
    if (vRows[k].speed->set)
      SetTextItemF(9, i++, row + 1, kMcduGreen, false, "%3d", vRows[k].speed->value);
    else
      SetTextItem(9, i++, row + 1, kMcduWhite, false, "---");
  }
  SetTextItem(0, i++, 7, kMcduWhite, true, "TRANS ALT");
  if (r->depTransAlt.set)
    Value(i++, kColumnLeft, 8, kMcduCyan, r->depTransAlt.computed, "%d", r->depTransAlt.value);
  else
    SetTextItem(0, i++, 8, kMcduWhite, false, "-----");
  SetTextItem(0, i++, 9, kMcduWhite, true, "THR RED/ACC");
  // HeightsRow draws both heights and returns the next free item index, which must be carried on.
  i = HeightsRow(i, r->thrRedHeight, r->accHeight, pc);
  SetTextItem(20, i++, 1, kMcduWhite, true, "RWY ");
  if (origin->runwaySet)
    SetTextItemF(kColumnRight, i++, 2, pc, false, "%s  ", origin->RunwayDesignator());
  else
    SetTextItem(20, i++, 2, kMcduWhite, false, "--- ");
  SetTextItem(15, i++, 3, kMcduWhite, true, "TO SHIFT ");
  if (r->toShift.set)
    SetTextItemF(kColumnRight, i++, 4, kMcduCyan, false, "%d ", r->toShift.value);
  else
    SetTextItem(19, i++, 4, kMcduCyan, false, "[  ]*");
  if (DistanceUnit() == 2)
    SetTextItem(15, i++, 4, kMcduCyan, false, "[M]");
  else
    SetTextItem(14, i++, 4, kMcduCyan, false, "[FT]");
  SetTextItem(15, i++, 5, kMcduWhite, true, "FLAPS/THS");
  {
    // Two items so that a defaulted THS shows small next to the pilot's flaps.
    char flaps[8];
    char ths[12];
    if (r->flaps.set)
      std::snprintf(flaps, sizeof flaps, "%d/", r->flaps.value);
    else
      std::snprintf(flaps, sizeof flaps, "[ ]/");
    // The sign is shown only as a word: -1.5 reads DN1.5, and zero reads UP. The cap at 99.9 keeps
    // the number within four characters, so the text fits its buffer.
    const char* dir = r->ths.value < 0.0 ? "DN" : "UP";
    const double mag = std::fmin(std::fabs(r->ths.value), 99.9);
    if (r->ths.set)
      std::snprintf(ths, sizeof ths, r->flaps.set ? "%s%.1f" : "%s %.1f", dir, mag);
    else
      std::snprintf(ths, sizeof ths, "[ ] ");
    // The two parts are right-aligned as one text: "2/" and "UP1.5" make 7 characters and start 7
    // columns before the right edge. With neither value set, the brackets start at the fixed
    // column 16.
    const int length = static_cast<int>(std::strlen(flaps) + std::strlen(ths));
    const int column = r->flaps.set || r->ths.set ? kMcduColumns - length : 16;
    SetTextItem(column, i++, 6, pc, r->flaps.set && r->flaps.computed, flaps);
    SetTextItem(column + static_cast<int>(std::strlen(flaps)), i++, 6, pc, r->ths.set && r->ths.computed,
                ths);
  }
  SetTextItem(12, i++, 7, kMcduWhite, true, "FLEX TO TEMP");
  if (r->flexTemp.set)
    Value(i++, kColumnRight, 8, kMcduCyan, r->flexTemp.computed, "%d'", r->flexTemp.value);
  else
    SetTextItem(19, i++, 8, kMcduCyan, false, "[  ]'");
  SetTextItem(13, i++, 9, kMcduWhite, true, "ENG OUT ACC");
  if (r->engOutAccHeight.set)
    Value(i++, kColumnRight, 10, pc, r->engOutAccHeight.computed, "%d ", r->engOutAccHeight.value);
  else
    SetTextItem(18, i++, 10, kMcduWhite, false, "----- ");
  SetTextItem(19, i++, 11, kMcduWhite, true, "NEXT ");
  SetTextItem(18, i++, 12, kMcduWhite, false, "PHASE>");
  End(i);
}

// Returns kPageClimbPerf for NEXT PHASE and -1 for every other key. A refused or unparsed entry
// leaves the slots as they were.
int cMCDUPage_TakeoffPerf::PerfKey(int key, cFlightPlan* plan, cPerfInitData* r, int, int phase) {
  // The transition altitude, the three heights and the takeoff shift are refused until the origin
  // has a runway.
  const bool runway = plan->origin->runwaySet != 0;
  char first[25] = {};
  char second[25] = {};
  switch (key) {
    case kKeyLsk1L:
    case kKeyLsk1L + 1:
    case kKeyLsk1L + 2: {  // V1, VR, V2
      if (phase == 1) {
        NotAllowed();
        return -1;
      }
      static constexpr const char* kVars[3][2] = {
          {"MCDU_V1", "MCDU_V1_ENT"}, {"MCDU_VR", "MCDU_VR_ENT"}, {"MCDU_V2", "MCDU_V2_ENT"}};
      cValueSlot* slots[3] = {&r->v1, &r->vr, &r->v2};
      // k indexes both tables, so their order must follow the keys: V1, VR, V2.
      const int k = key - kKeyLsk1L;
      int speed = 0;
      if (ParseSpeed(this, &speed)) {
        // The speeds come in the order of the takeoff run: V1 <= VR <= V2 against those already entered.
        for (int j = 0; j < 3; ++j) {
          // Skips the speed being replaced and those not yet entered, so V1 is still checked
          // against V2 while VR is empty.
          if (j == k || !slots[j]->set) continue;
          // With VR at 145, a V1 of 150 is refused because 150 > 145; a V1 of 145 passes, since
          // equal speeds are allowed.
          if (j < k ? slots[j]->value > speed : speed > slots[j]->value) {
            NotAllowed();
            return -1;
          }
        }
        EnterSlot(*slots[k], speed);
        cNamedVar(kVars[k][1]).SetInt(1);
        cNamedVar(kVars[k][0]).SetInt(speed);
        Taken();
      }
      Draw();
      return -1;
    }
    case kKeyLsk1L + 3: {  // TRANS ALT
      if (!runway) {
        NotAllowed();
        return -1;
      }
      int feet = 0;
      if (!ParseFeet(this, &feet, 39000)) return -1;
      EnterSlot(r->depTransAlt, feet);
      cNamedVar("MCDU_Trans_alt_ENT").SetInt(1);
      cNamedVar("MCDU_Trans_alt").SetInt(feet);
      cNamedVar("MCDU_DepTrans_alt").SetInt(feet);
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1L + 4: {  // THR RED/ACC
      if (phase == 1 || !runway) {
        NotAllowed();
        return -1;
      }
      HeightsKey(r->thrRedHeight, r->accHeight);
      return -1;
    }
    case kKeyLsk1R:  // RWY
      // The runway is display only on this page.
      NotAllowed();
      return -1;
    case kKeyLsk1R + 1: {  // TO SHIFT
      if (!runway) {
        NotAllowed();
        return -1;
      }
      int shift = 0;
      if (!ParseTakeoffShift(this, &shift, TakeoffShiftLimit(plan->origin->runway.length, DistanceUnit())))
        return -1;
      EnterSlot(r->toShift, shift);
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1R + 2: {  // FLAPS/THS
      if (phase == 1) {
        NotAllowed();
        return -1;
      }
      // CLR empties flaps and THS together; with nothing in the scratchpad the key then ends at
      // the next test.
      if (TakeClr()) {
        r->flaps.Clear();
        r->ths.Clear();
        Draw();
      }
      if (!scratchpad[0]) return -1;
      // Bit 1 stands for a flaps part and bit 2 for a THS part, so a result of 2 changes THS and
      // leaves the flaps alone.
      const int parts = SplitParts(first, second);
      if (!parts) return -1;
      int flaps = 0;
      if ((parts & 1) && ParseFlaps(this, &flaps, first)) {
        EnterSlot(r->flaps, flaps);
        cNamedVar("MCDU_FLAPS_ENT").SetInt(1);
        cNamedVar("MCDU_FLAPS").SetInt(flaps);
        LogLine(g_fmgsLog, "Flaps: %d.\n", flaps);
        // Runs after the slot is stored, so it works on a record that already holds the new flaps.
        // A THS entry alone does not trigger it.
        r->DefaultZfwData(fmgc);
      }
      double ths = 0.0;
      if ((parts & 2) && ParseThs(second, this, &ths)) {
        r->ths.set = 1;
        // With computed at 0, Draw shows the trim in the normal font, as a pilot's value and not a
        // default.
        r->ths.computed = 0;
        r->ths.value = ths;
        cNamedVar("MCDU_THS_ENT").SetInt(1);
        cNamedVar("MCDU_THS").SetDouble(ths);
      }
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1R + 3: {  // FLEX TO TEMP
      // Clearing also writes 0 to FADEC_FLXTEMP, since the variable, unlike the slot, has no set
      // flag to show that no temperature is entered.
      if (TakeClr()) {
        r->flexTemp.Clear();
        cNamedVar("FADEC_FLXTEMP").SetInt(0);
        Draw();
        return -1;
      }
      int temp = 0;
      if (!ParseTemperature(this, &temp)) return -1;
      EnterSlot(r->flexTemp, temp);
      cNamedVar("FADEC_FLXTEMP").SetInt(temp);
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1R + 4: {  // ENG OUT ACC
      if (phase == 1 || !runway) {
        NotAllowed();
        return -1;
      }
      // CLR is handled before the scratchpad test, which would otherwise end the key on an empty
      // scratchpad.
      if (TakeClr()) {
        r->engOutAccHeight.Clear();
        Draw();
        return -1;
      }
      int feet = 0;
      if (!scratchpad[0] || !ParseAltOrFL(scratchpad, this, &feet, 39000)) return -1;
      EnterSlot(r->engOutAccHeight, feet);
      Taken();
      Draw();
      return -1;
    }
    case kKeyLsk1R + 5:  // NEXT PHASE
      return kPageClimbPerf;
    default:
      return -1;
  }
  return -1;
}
