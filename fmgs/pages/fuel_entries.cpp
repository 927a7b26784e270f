/*
 * Draws the fuel reserves block and handles the key entries for route reserve, final reserve and
 * zero fuel weight. Weights are kept in kilograms and times in seconds, each in a slot that
 * records whether it is set and whether it was computed or entered by the pilot. Entries and
 * displayed weights use the page's unit and are converted on the way in and out. In a reserve
 * pair, entering one half makes the other follow as computed where it can be derived, and a
 * refused entry leaves the record unchanged.
 */
#include "fmgs/pages/fuel_entries.h"

#include <cmath>

#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/mcdu/mcdu_text_item.h"
#include "fmgs/plan/perf_defaults.h"
#include "fmgs/plan/perf_init_data.h"

namespace fuel_entries {

namespace {

// Scales limits from tonnes to thousands of pounds, so that an entry is checked in the unit it was
// typed in.
constexpr double kKlbPerTonne = 2.20462262;

void Set(cValueSlot& slot, int32_t value, uint8_t computed) { slot = cValueSlot{1, computed, value}; }

void Message(CMCDUPage* page, const char* text) { page->device->ShowMessage(0, text); }

// The refusal or clearing of a pair of slots by CLR on an empty scratchpad.
template <typename A, typename B>
void ClearPair(CMCDUPage* page, A& a, B& b) {
  if (!*page->clrFlag) return;
  *page->clrFlag = 0;
  // CLR is refused only when both halves are computed; if the pilot entered either one, both are
  // cleared.
  if (a.computed && b.computed) {
    Message(page, "NOT ALLOWED");
    return;
  }
  a.Clear();
  b.Clear();
}

// An entry with an empty scratchpad (CLR on the pair) or both parts is handled here; else its parts.
template <typename A, typename B>
int SplitPairEntry(CMCDUPage* page, A& a, B& b, char* first, char* second) {
  // A result of 0 tells the key handler there is nothing left to do; 1 means the first part was
  // given and 2 the second.
  if (!page->scratchpad[0]) {
    ClearPair(page, a, b);
    return 0;
  }
  const int parts = SplitEntry(page, page->scratchpad, '/', first, second);
  if (parts != 3) return parts;
  Message(page, "BAD FORMAT");
  return 0;
}

}  // namespace

// Uses twelve consecutive item numbers from `item` whether values are set or dashed, so later
// items keep their numbers, and returns the next free one.
int DrawReserves(CMCDUPage* page, int item, const cPerfInitData& r, int width, int reserveColour) {
  // A value in its colour, small when computed or always, or its dashes in white.
  auto weight = [&](int row, const cValueSlot& s, int colour, bool small) {
    if (s.set)
      page->SetTextItemF(kColumnLeft, item++, row, colour, small || s.computed, "%*.1f", width,
                         ShownWeight(page, s.value));
    else
      page->SetTextItem(0, item++, row, kMcduWhite, false, "---.-");
  };
  auto time = [&](int row, const cValueSlot& s, int colour, bool small) {
    if (s.set)
      page->SetTextItemF(kColumnLeft, item++, row, colour, small || s.computed, "     /%04d",
                         DurationHhmm(s.value));
    else
      page->SetTextItem(0, item++, row, kMcduWhite, false, "     /----");
  };
  page->SetTextItem(0, item++, 5, kMcduWhite, true, "RTE RSV/%");
  weight(6, r.rteRsvFuel, reserveColour, false);
  if (r.rteRsvPct.set)
    page->SetTextItemF(kColumnLeft, item++, 6, reserveColour, r.rteRsvPct.computed, "     /%3.1f",
                       r.rteRsvPct.value);
  else
    page->SetTextItem(0, item++, 6, kMcduWhite, false, "     /--.-");
  page->SetTextItem(0, item++, 7, kMcduWhite, true, "ALTN/TIME");
  weight(8, r.altnFuel, kMcduCyan, false);
  time(8, r.altnTime, kMcduGreen, true);
  page->SetTextItem(0, item++, 9, kMcduWhite, true, "FINAL/TIME");
  weight(10, r.finalFuel, kMcduCyan, false);
  time(10, r.finalTime, kMcduCyan, false);
  page->SetTextItem(0, item++, 11, kMcduWhite, true, "EXTRA/TIME");
  // A negative extra turns both its weight and its time amber.
  const int extraColour = r.extraFuel.set && r.extraFuel.value < 0 ? kMcduAmber : kMcduGreen;
  weight(12, r.extraFuel, extraColour, true);
  time(12, r.extraTime, extraColour, true);
  return item;
}

double ShownWeight(const CMCDUPage* page, double kg) {
  // On a pound page 5000 kg becomes 11023 lb and shows as 11.0.
  return ShownTenths((page->weightInLb ? kg / 0.45359237 : kg) / 1000.0);
}

// Values just below zero would print as "-0.0": -0.04 becomes 0.0, while -0.06 is kept and prints
// as -0.1.
double ShownTenths(double tonnes) { return tonnes < 0.0 && tonnes > -0.05 ? 0.0 : tonnes; }

int ArrivalFuelColour(double efobKg, const cValueSlot& minimumKg, int normal) {
  // Fuel equal to the minimum keeps the normal colour; with no minimum set, only negative fuel is
  // amber.
  return (minimumKg.set && efobKg < minimumKg.value) || efobKg < 0.0 ? kMcduAmber : normal;
}

int32_t EnteredWeightKg(const CMCDUPage* page, double entered) {
  // The entry is in thousands of the page's unit, so 2.5 is passed on as 2500; the stored weight
  // is a multiple of 20 kg.
  return RoundToMultiple(20, WeightToTonnes(page, entered * 1000.0));
}

int DurationHhmm(int32_t seconds) {
  const int hours = seconds / 3600;
  const int minutes = seconds / 60;
  // Packs hours and minutes into one decimal number: 5400 s gives 1 hour and 90 total minutes, so
  // 100 + 90 - 60 = 130, drawn as 0130.
  return 100 * (hours % 24) + minutes - 60 * (hours % 24);
}

bool RouteReserveKey(CMCDUPage* page, cPerfInitData* rec, const cPerfDefaults& limits) {
  char first[kEntrySize] = {};
  char second[kEntrySize] = {};
  const int parts = SplitPairEntry(page, rec->rteRsvFuel, rec->rteRsvPct, first, second);
  if (parts == 0) return true;
  const double unit = page->weightInLb ? kKlbPerTonne : 1.0;
  // An unset trip fuel counts as 0, which the tests below use to avoid dividing by it.
  const int32_t trip = rec->tripFuel.set ? rec->tripFuel.value : 0;
  double value = 0.0;
  if (parts & 1) {
    if (ParseReal(nullptr, page, &value, 1, 2, 0, 1, false, false, (limits.fuelEntryMin / 1000) * unit,
                  (limits.fuelEntryMax / 1000) * unit) != 1) {
      Message(page, "OUT OF RANGE");
      return true;
    }
    // The share is taken from this weight before rounding: 500 kg on a trip of 10000 kg gives 5.0
    // percent, marked computed.
    const double kg = WeightToTonnes(page, value * 1000.0);
    Set(rec->rteRsvFuel, RoundToMultiple(20, kg), 0);
    // Without a trip fuel there is no share to show.
    if (trip > 0)
      rec->rteRsvPct = cFlaggedValue{1, 1, kg / trip * 100.0};
    else
      rec->rteRsvPct.Clear();
    LogLine(g_fmgsLog, "FUELPRED - RTE RSV: %d.\n", rec->rteRsvFuel.value);
  } else {
    if (ParseReal(second, page, &value, 1, 2, 0, 1, false, false, 0.0, 99.9) != 1) {
      Message(page, "OUT OF RANGE");
      return true;
    }
    // The pilot's percentage is kept even without a trip fuel, when the weight is cleared. With a
    // trip of 10000 kg, 5.0 gives 10000 * 5 * 0.01 = 500 kg, marked computed.
    rec->rteRsvPct = cFlaggedValue{1, 0, value};
    if (trip > 0)
      Set(rec->rteRsvFuel, RoundToMultiple(20, value * trip * 0.01), 1);
    else
      rec->rteRsvFuel.Clear();
    LogLine(g_fmgsLog, "FUELPRED - RTE PCT: %f.\n", value);
  }
  page->scratchpad[0] = '\0';
  return true;
}

bool FinalReserveKey(CMCDUPage* page, cPerfInitData* rec, const cPerfDefaults& limits) {
  char first[kEntrySize] = {};
  char second[kEntrySize] = {};
  const int parts = SplitPairEntry(page, rec->finalFuel, rec->finalTime, first, second);
  if (parts == 0) return true;
  if (parts & 1) {
    const double unit = page->weightInLb ? kKlbPerTonne : 1.0;
    double value = 0.0;
    // The upper limit is half the general fuel entry limit, converted from kilograms to thousands
    // of the page's unit.
    if (ParseReal(nullptr, page, &value, 1, 1, 0, 1, false, false, 0.0,
                  limits.fuelEntryMax * 0.5 / 1000.0 * unit) != 1) {
      Message(page, "OUT OF RANGE");
      return true;
    }
    // Both old values are read before the new weight overwrites the slot, because the time is
    // scaled by their ratio. With 1500 kg and 1800 s before, an entry of 2000 kg gives 2000 * 1800
    // / 1500 = 2400 s, or 40 minutes.
    const int32_t oldWeight = rec->finalFuel.set ? rec->finalFuel.value : 0;
    const int32_t oldTime = rec->finalTime.set ? rec->finalTime.value : 0;
    Set(rec->finalFuel, EnteredWeightKg(page, value), 0);
    // The time follows the weight, the pilot's time before it too: it scales with the weight; with no old
    // weight to scale by it stays, marked computed, for the predictions to size from the new weight.
    if (oldWeight > 0 && oldTime > 0) {
      Set(rec->finalTime,
          static_cast<int32_t>(static_cast<double>(rec->finalFuel.value) * oldTime / oldWeight), 1);
    } else if (rec->finalTime.set) {
      rec->finalTime.computed = 1;
    }
    LogLine(g_fmgsLog, "FUELPRED - FNL: %d.\n", rec->finalFuel.value);
  } else {
    int minutes = 0;
    if (ParseInt(page, &minutes, 1, 3, 0, 99, false, false, second) != 1) {
      Message(page, "OUT OF RANGE");
      return true;
    }
    // Entered in minutes and stored in seconds: 30 becomes 1800.
    Set(rec->finalTime, minutes * 60, 0);
    // The predictions size the weight for the new time; until then the old one stands, as computed.
    if (rec->finalFuel.value != 0)
      Set(rec->finalFuel, rec->finalFuel.value, 1);
    else
      rec->finalFuel.Clear();
    LogLine(g_fmgsLog, "FUELPRED - FNL TIME: %d.\n", rec->finalTime.value);
  }
  page->scratchpad[0] = '\0';
  return true;
}

bool ZfwKey(CMCDUPage* page, cPerfInitData* rec, bool writeLVars) {
  if (!page->scratchpad[0]) {
    // False means the key was not used, and a raised CLR flag then stays raised. CLR on a set
    // weight is used up and refused.
    if (!*page->clrFlag || !rec->zfw.set) return false;
    *page->clrFlag = 0;
    Message(page, "NOT ALLOWED");
    return true;
  }
  char first[kEntrySize] = {};
  char second[kEntrySize] = {};
  const int parts = SplitEntry(page, page->scratchpad, '/', first, second);
  double value = 0.0;
  // Here the weight is the second part and the centre of gravity the first, and both may come in
  // one entry. Each is parsed by itself, so one that fails leaves its field alone while the other
  // is still stored.
  if ((parts & 2) && ParseZfw(page, &value, second)) {
    Set(rec->zfw, RoundToMultiple(20, value * 1000.0), 0);
    // The named variable gets the value as parsed, not the rounded weight, and the record's gw is
    // dropped only in this mode.
    if (writeLVars) {
      cNamedVar("MCDU_ZFW_ENT").SetInt(1);
      cNamedVar("MCDU_ZFW").SetDouble(value);
      rec->gw.Clear();
    }
  }
  if ((parts & 1) && ParseZfwCg(page, &value, first)) rec->zfwCg = cFlaggedValue{1, 0, value};
  // An unset cost index becomes 0, marked computed, and the message tells the pilot; one already
  // set is left alone.
  if (!rec->costIndex.set) {
    Set(rec->costIndex, 0, 1);
    LogLine(g_fmgsLog, "CostIndex: %d.\n", 0);
    Message(page, "USING COST INDEX 000");
  }
  page->scratchpad[0] = '\0';
  return true;
}

}  // namespace fuel_entries
