/*
 * Draws the flight initialisation page and turns line-select entries into changes of the flight
 * plan, its performance record and the alignment position. Key handling first works out which plan
 * is shown, active side or secondary, then each case checks the scratchpad text, stores it,
 * empties the scratchpad and redraws. A city pair or alternate goes through two static routines
 * that look the airports up, rebuild the plan under the flight-plan lock and change page after
 * releasing it. A refused entry leaves the scratchpad text in place. Values carry a computed flag,
 * which separates derived figures from typed ones on the display.
 */
#include "fmgs/pages/page_init_a.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/path/lnav.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/mcdu_fmgc_link.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/corte_loader.h"
#include "fmgs/pages/page_offset.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

constexpr double kSlewStep = 1.0 / 600.0;  // 0.1 minute of arc
// Slew tests these limits before it adds the step, so a value can end up to one step beyond:
// 89.8660 is still below the limit and becomes about 89.8677, after which further steps outward
// are ignored.
constexpr double kLatLimit = 89.86666;
constexpr double kLonLimit = 179.86666;

// computed is 1 for a value the program derived and 0 for one the pilot typed; Draw uses the flag
// to choose small or large characters.
void SetSlot(cValueSlot& slot, int32_t value, uint8_t computed) {
  slot.set = 1;
  slot.computed = computed;
  slot.value = value;
}

}  // namespace

// A revMark of 5 on the plan in use means the secondary side is shown: mode is then fixed at 4,
// whatever revState holds. Otherwise mode is simply the revision state. The result is null without
// a hub or a plan in use, so callers must test it.
cFlightPlan* cMCDUPage_InitA::Plan(int* mode) const {
  if (!fmgc || !fmgc->planInUse) {
    *mode = 0;
    return nullptr;
  }
  if (fmgc->planInUse->revMark == 5) {
    *mode = 4;
    return fmgc->secPlan();
  }
  *mode = fmgc->revState;
  return fmgc->planInUse;
}

// Follows the same revMark test as Plan, so the main plan and its alternate come from the same
// side. On the active side the alternate in use wins, with the stored alternate plan as the
// fallback when that pointer is null.
cFlightPlan* cMCDUPage_InitA::AltnPlan() const {
  if (!fmgc || !fmgc->planInUse) return nullptr;
  if (fmgc->planInUse->revMark == 5) return fmgc->secAltnPlan();
  return fmgc->altnPlanInUse ? fmgc->altnPlanInUse : fmgc->altnPlan();
}

// One inertial unit with an align state of 1 or more is enough. Until then Draw shows dashes in
// place of the position, even when a latitude and longitude are held.
void cMCDUPage_InitA::ReadAlignment() {
  alignmentSeen = cNamedVar("IRS1_Align_state").Get() >= 1.0 || cNamedVar("IRS2_Align_state").Get() >= 1.0 ||
                  cNamedVar("IRS3_Align_state").Get() >= 1.0;
}

// Opening the page drops a pending temporary revision, since entries here act on the base plans.
// The pointer goes back to the active plan before the temporary one is cleared, all under the
// flight-plan lock, so another thread holding that lock never finds planInUse on an emptied plan.
void cMCDUPage_InitA::Activate(int) {
  if (fmgc) {
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    if (fmgc->revState != 0 && fmgc->revState != 4) {
      fmgc->revState = 0;
      fmgc->planInUse = fmgc->activePlan();
      fmgc->tmpyOpen = 0;
      fmgc->tmpyPlan()->Clear();
      fmgc->offsetPlan()->Clear();
    }
    // The alternate side has its own revision state and is reset separately; states 3 and 5 are
    // left as they are.
    if (fmgc->altnRevState != 3 && fmgc->altnRevState != 5) {
      fmgc->altnRevState = 3;
      fmgc->altnPlanInUse = fmgc->altnPlan();
      fmgc->altnTmpyOpen = 0;
      fmgc->altnTmpyPlan()->Clear();
      fmgc->altnSparePlan()->Clear();
    }
    // Remembered for EnterFromTo, which picks the secondary plan from this flag and not from the
    // plan in use at the time of the entry.
    secondary = fmgc->planInUse && fmgc->planInUse->revMark == 5;
  }
  Draw();
}

// The counter i numbers the text items in the order they are written, so lines can be left out
// without gaps. Each field usually has three looks: the value, an amber field once an origin
// exists and the entry is still missing, and white dashes before that.
void cMCDUPage_InitA::Draw() {
  ReadAlignment();
  alignPrompt = RoundToInt(cNamedVar("IRS_AlignPrompt_MCDU").Get()) != 0;
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int mode = 0;
  cFlightPlan* plan = Plan(&mode);
  cFlightPlan* altn = AltnPlan();
  const bool originSet = plan && plan->origin->airportSet;
  const bool destSet = plan && plan->destination->airportSet;
  const bool altnSet = altn && altn->origin->airportSet && altn->destination->airportSet;
  const cPerfInitData* rec = plan ? plan->perf : nullptr;
  // The route name belongs to the active side only, so in mode 4 it stays empty and the field
  // falls through to its no-route forms.
  const std::string coRte = device->link && mode != 4 ? device->link->MainCoRteName() : std::string();
  int i = 1;
  if (mode == 4) SetTextItem(1, i++, 0, kMcduWhite, false, "SEC");
  SetTextItem(10, i++, 0, kMcduWhite, false, "INIT");
  SetTextItem(22, i++, 0, kMcduWhite, false, "!#");
  SetTextItem(1, i++, 1, kMcduWhite, true, "CO RTE");
  if (!coRte.empty())
    SetTextItem(0, i++, 2, kMcduCyan, false, coRte.c_str());
  else if (originSet)
    SetTextItem(0, i++, 2, kMcduCyan, false, "[         ]");
  else
    SetTextItem(0, i++, 2, kMcduAmber, false, "\\\\\\\\\\\\\\\\\\\\");
  SetTextItem(0, i++, 3, kMcduWhite, true, "ALTN/CO RTE");
  const char* altnCoRte = fmgc && fmgc->coRteAltn && mode != 4 ? fmgc->coRteAltn->name : "";
  if (destSet && altn && altn->origin->airportSet && altnCoRte[0]) {
    SetTextItem(0, i++, 4, kMcduWhite, false, "    /");
    SetTextItem(5, i++, 4, kMcduCyan, false, altnCoRte);
  } else if (destSet && altn && altn->origin->airportSet) {
    SetTextItem(0, i++, 4, kMcduWhite, false, "    /----------");
  } else {
    SetTextItem(0, i++, 4, kMcduWhite, false, "---- ----------");
  }
  if (destSet && altnSet) SetTextItem(kColumnLeft, i++, 4, kMcduCyan, false, altn->destination->ident);
  SetTextItem(0, i++, 5, kMcduWhite, true, "FLT NBR");
  if (rec && rec->flightNumber[0])
    SetTextItem(0, i++, 6, kMcduCyan, false, rec->flightNumber);
  else
    SetTextItem(0, i++, 6, kMcduAmber, false, "\\\\\\\\\\\\\\\\");
  // The arrow symbols mark the coordinate that the up and down keys move; they stand beside LAT or
  // LONG according to slewOnLatitude, and only when that coordinate is valid.
  SetTextItem(0, i++, 7, kMcduWhite, true, latitudeValid && slewOnLatitude ? "LAT$&" : "LAT");
  // The sign becomes the hemisphere letter and the digits are zero padded: 48.35 degrees is shown
  // as 4821.0N, and a longitude of -0.5 as 00030.0W.
  if (latitudeValid && alignmentSeen) {
    cDegMinTenths d;
    ToDegMinTenths(&d, latitude);
    SetTextItemF(kColumnLeft, i++, 8, kMcduCyan, false, "%02d%02d.%d%c", d.degrees, d.minutes, d.tenths,
                 d.positive ? 'N' : 'S');
  } else {
    SetTextItem(0, i++, 8, kMcduWhite, false, "----.--");
  }
  SetTextItem(0, i++, 9, kMcduWhite, true, "COST INDEX");
  if (rec && rec->costIndex.set)
    SetTextItemF(kColumnLeft, i++, 10, kMcduCyan, rec->costIndex.computed, "%d", rec->costIndex.value);
  else if (originSet)
    SetTextItem(0, i++, 10, kMcduAmber, false, "\\\\\\");
  else
    SetTextItem(0, i++, 10, kMcduWhite, false, "---");
  SetTextItem(0, i++, 11, kMcduWhite, true, "CRZ FL/TEMP");
  // At or below the departure transition altitude the cruise level is shown in feet, above it as a
  // flight level. With a transition altitude of 5000, 4500 gives "04500 /" and 35000 gives "FL350
  // /".
  const bool crzSet = rec && rec->crzAlt.set;
  if (crzSet && rec->crzAlt.value <= rec->depTransAlt.value)
    SetTextItemF(kColumnLeft, i++, 12, kMcduCyan, false, "%05d /", rec->crzAlt.value);
  else if (crzSet)
    SetTextItemF(kColumnLeft, i++, 12, kMcduCyan, false, "FL%03d /", rec->crzAlt.value / 100);
  else if (originSet)
    SetTextItem(kColumnLeft, i++, 12, kMcduAmber, false, "\\\\\\\\\\ /");
  else
    SetTextItem(kColumnLeft, i++, 12, kMcduWhite, false, "----- /");
  if (crzSet || (rec && rec->crzTemp.set))
    // Large only for the pilot's own temperature; the one derived from the cruise level is computed.
    SetTextItemF(7, i++, 12, kMcduCyan, !rec->crzTemp.set || rec->crzTemp.computed, "%d'",
                 rec->crzTemp.value);
  else if (originSet)
    SetTextItem(7, i++, 12, kMcduAmber, false, "\\\\\\'");
  else
    SetTextItem(7, i++, 12, kMcduWhite, false, "---'");
  SetTextItem(15, i++, 1, kMcduWhite, true, "FROM/TO");
  if (originSet)
    SetTextItemF(kColumnRight, i++, 2, kMcduCyan, false, "%s/%s", plan->origin->ident,
                 destSet ? plan->destination->ident : "");
  else
    SetTextItem(15, i++, 2, kMcduAmber, false, "\\\\\\\\/\\\\\\\\");
  SetTextItem(20, i++, 3, kMcduWhite, true, "ALTN");
  // NONE appears only when the main pair is complete and no alternate is set; with the pair
  // incomplete the field holds dashes.
  if (altnSet)
    SetTextItem(kColumnRight, i++, 4, kMcduCyan, false, altn->destination->ident);
  else if (originSet && destSet)
    SetTextItem(kColumnRight, i++, 4, kMcduCyan, false, "NONE");
  else
    SetTextItem(kColumnRight, i++, 4, kMcduWhite, false, "----");
  if (alignPrompt && mode != 4) SetTextItem(14, i++, 6, kMcduAmber, false, "ALIGN IRS#");
  if (longitudeValid && !slewOnLatitude)
    SetTextItem(18, i++, 7, kMcduWhite, true, "$&LONG");
  else
    SetTextItem(20, i++, 7, kMcduWhite, true, "LONG");
  if (longitudeValid && alignmentSeen) {
    cDegMinTenths d;
    ToDegMinTenths(&d, longitude);
    SetTextItemF(kColumnRight, i++, 8, kMcduCyan, false, "%03d%02d.%d%c", d.degrees, d.minutes, d.tenths,
                 d.positive ? 'E' : 'W');
  } else {
    SetTextItem(16, i++, 8, kMcduWhite, false, "-----.--");
  }
  SetTextItem(19, i++, 11, kMcduWhite, true, "TROPO");
  // The default and the tropopause the ISA model computes stay small; only an entry shows large.
  SetTextItemF(kColumnRight, i++, 12, kMcduCyan, !tropoEntered, "%d", tropopause);
  // The end mark closes the list after the last item written. Without it, items left from a longer
  // earlier drawing would still follow.
  items[i].row = kMcduEndRow;
}

// The message appears only when CLR was armed; a plain press on an empty scratchpad is ignored
// silently. LAT, LONG and COST INDEX discard the result, because an empty press there still has to
// redraw.
bool cMCDUPage_InitA::RefuseEmpty() {
  if (scratchpad[0]) return false;
  if (*clrFlag) {
    *clrFlag = 0;
    device->ShowMessage(0, "NOT ALLOWED");
  }
  return true;
}

// The selected coordinate moves if it is valid. With latitude selected but not valid, the step
// goes to the longitude instead.
void cMCDUPage_InitA::Slew(double step) {
  if (slewOnLatitude && latitudeValid) {
    if ((step < 0 && latitude > -kLatLimit) || (step > 0 && latitude < kLatLimit)) latitude += step;
  } else if (longitudeValid) {
    if ((step < 0 && longitude > -kLonLimit) || (step > 0 && longitude < kLonLimit)) longitude += step;
  }
  Draw();
}

void cMCDUPage_InitA::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  int mode = 0;
  cFlightPlan* plan = Plan(&mode);
  cPerfInitData* rec = plan ? plan->perf : nullptr;
  const bool airports = plan && plan->HasAirports();
  // True only when a plan exists and has its airports, so the cases that pass this test use plan
  // and the record taken from it without a null check of their own.
  auto needAirports = [&] {
    if (airports) return true;
    device->ShowMessage(0, "NOT ALLOWED");
    return false;
  };
  char first[25] = {};
  char second[25] = {};
  switch (key) {
    case kKeyLsk1L: {  // CO RTE
      if (RefuseEmpty()) return;
      char name[25] = {};
      if (!CheckCoRteName(this, name)) return;
      if (!device->link || !device->link->CoRteExists(name)) {
        device->ShowMessage(0, "NOT IN DATABASE");
        return;
      }
      // The name is stored only after the link has confirmed that the route exists, so an unknown
      // name leaves the earlier one untouched.
      device->link->SetMainCoRteName(name);
      scratchpad[0] = 0;
      if (fmgc && fmgc->coRteMain) CoRteStartLoad(fmgc->coRteMain);
      Draw();
      return;
    }
    case kKeyLsk1L + 1: {  // ALTN/CO RTE: the airport form
      if (RefuseEmpty()) return;
      // The result is a bit mask: 1 for text before the slash, 2 for text after it, 0 when the
      // entry was refused. A route name alone therefore gives 2 and keeps the alternate airport
      // already in the plan.
      const int parts = SplitEntry(this, scratchpad, '/', first, second);
      if (!parts) return;
      cCoRte_Store* altnStore = fmgc ? fmgc->coRteAltn : nullptr;
      char name[25] = {};
      // The route name is checked before the airport is taken, so that a refused entry changes nothing.
      if (parts & 2) {
        if (!altnStore || !CheckIdent(second, this, name, 7, 10, kCoRteForbidden)) return;
        // Exists tests the name held in the store, so the typed name is put in for the check and
        // the previous one restored at once. The airport part can still be refused below, and the
        // store must then be unchanged.
        char previous[sizeof altnStore->name];
        std::snprintf(previous, sizeof previous, "%s", altnStore->name);
        altnStore->SetName(name);
        const bool exists = altnStore->Exists();
        altnStore->SetName(previous);
        if (!exists) {
          device->ShowMessage(0, "NOT IN DATABASE");
          return;
        }
      }
      if (parts & 1) {
        char ident[25] = {};
        if (!CheckIdent(first, this, ident, 1, 4, kIdentForbidden)) return;
        if (!needAirports()) return;
        // With a route named the route's own load follows, not the company-route list.
        if (!EnterAltn(this, ident, !(parts & 2))) return;
      }
      if (!altnStore) return;
      // An airport without a route makes the old route name meaningless, so it is cleared.
      // EnterAltn has already emptied the scratchpad and moved to the next page or redrawn.
      if (!(parts & 2)) {
        altnStore->ClearName();
        return;
      }
      altnStore->SetName(name);
      scratchpad[0] = 0;
      CoRteStartLoad(altnStore);
      Draw();
      return;
    }
    case kKeyLsk1L + 2: {  // FLT NBR
      // Needs the performance record but no airports, so a flight number can be entered before the
      // city pair.
      if (RefuseEmpty() || !rec) return;
      char number[25] = {};
      if (!CheckIdent(scratchpad, this, number, 1, 8, kIdentForbidden)) return;
      std::snprintf(rec->flightNumber, sizeof rec->flightNumber, "%s", number);
      scratchpad[0] = 0;
      Draw();
      return;
    }
    case kKeyLsk1L + 3:    // LAT
    case kKeyLsk1R + 3: {  // LONG
      // Both keys share this case. A typed value replaces the coordinate, while an empty press
      // only selects it for the arrow keys. The valid flags are not raised here but by a city pair
      // entry or by ALIGN IRS.
      if (!needAirports()) return;
      const bool lat = key == kKeyLsk1L + 3;
      if (scratchpad[0]) {
        double value = 0.0;
        if (!(lat ? ParseLatitude(scratchpad, this, &value) : ParseLongitude(scratchpad, this, &value)))
          return;
        (lat ? latitude : longitude) = value;
        scratchpad[0] = 0;
      } else {
        RefuseEmpty();
      }
      slewOnLatitude = lat;
      ReadAlignment();
      Draw();
      return;
    }
    case kKeyLsk1L + 4: {  // COST INDEX
      if (!needAirports()) return;
      if (scratchpad[0]) {
        int value = 0;
        if (!ParseCostIndex(this, &value)) return;
        SetSlot(rec->costIndex, value, 0);
        LogLine(g_fmgsLog, "CostIndex: %d.\n", value);
        // The profile was built with the old cost index, so it is marked as not built. A new
        // cruise level or temperature does the same.
        plan->profileBuilt = 0;
        scratchpad[0] = 0;
      } else {
        RefuseEmpty();
      }
      Draw();
      return;
    }
    case kKeyLsk1L + 5: {  // CRZ FL/TEMP
      if (!needAirports() || RefuseEmpty()) return;
      const int parts = SplitEntry(this, scratchpad, '/', first, second);
      if (!parts) return;
      // Both parts are checked before either is taken: a refused entry changes nothing.
      int feet = 0;
      int temp = 0;
      if ((parts & 1) && !ParseAltOrFL(first, this, &feet, 39000)) return;
      if ((parts & 2) && !ParseTemperature(this, &temp, second)) return;
      bool taken = false;
      // The level goes first because it also resets the temperature to a computed one, which a
      // typed temperature must then replace. For 35000 ft the standard value is 15 - 2 * 35 = -55;
      // the division drops odd hundreds, so 35500 gives -55 too. An entry of a level alone thus
      // overwrites an earlier typed temperature.
      if (parts & 1) {
        SetSlot(rec->crzAlt, feet, 0);
        cNamedVar("MCDU_Cruisealt").SetInt(feet);
        rec->crzLevelChanged = 1;
        rec->DefaultZfwData(fmgc);
        SetSlot(rec->crzTemp, 15 - 2 * (feet / 1000), 1);
        if (perf) perf->ResetISA(plan);
        taken = true;
      }
      // The ISA deviation is worked out at the stored cruise altitude: the level just taken above,
      // or the earlier one when only a temperature was typed.
      if (parts & 2) {
        SetSlot(rec->crzTemp, temp, 0);
        if (perf) perf->SetISAFromTemp(temp, rec->crzAlt.value);
        taken = true;
      }
      if (taken) {
        plan->profileBuilt = 0;
        scratchpad[0] = 0;
        Draw();
      }
      return;
    }
    case kKeyLsk1R: {  // FROM/TO
      if (RefuseEmpty()) return;
      // Both idents are required, so only a mask of 3 is accepted.
      if (SplitEntry(this, scratchpad, '/', first, second) != 3) {
        device->ShowMessage(0, "BAD FORMAT");
        return;
      }
      if (EnterFromTo(this, first, second, false)) {
        // A pair typed by hand no longer comes from the stored company route, so its name is
        // removed.
        if (device->link) device->link->SetMainCoRteName("");
        Draw();
      }
      return;
    }
    case kKeyLsk1R + 1:  // ALTN
      if (scratchpad[0] && airports) {
        // An airport ident alone: a route name after it belongs on ALTN/CO RTE.
        char ident[25] = {};
        if (CheckIdent(scratchpad, this, ident, 1, 4, kIdentForbidden)) EnterAltn(this, ident, true);
      } else {
        device->ShowMessage(0, "NOT ALLOWED");
        if (*clrFlag && fmgc && !fmgc->altnPlan()->destination->airportSet) *clrFlag = 0;
      }
      return;
    case kKeyLsk1R + 2:  // ALIGN IRS
      if (*clrFlag) {
        *clrFlag = 0;
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      // A reset waiting for confirmation takes priority over alignment: the state is multiplied by
      // ten, so 1 becomes 10, and no position is sent.
      if (device->irsResetState >= 1) {
        // The pilot confirms the IRS reset the device is waiting for.
        device->irsResetState *= 10;
      } else if (plan && plan->IsComplete()) {
        alignPrompt = TruncateToInt(cNamedVar("IRS_AlignPrompt_MCDU").Get()) != 0;
        latitudeValid = 1;
        longitudeValid = 1;
        // The coordinates are written before the flag that announces them. Without an inertial
        // unit object, only the page state and the key variable below change.
        if (cADIRU_Device* unit = fmgc && fmgc->root ? fmgc->root->adiru : nullptr) {
          unit->latCopy = latitude;
          unit->lonCopy = longitude;
          unit->positionEntered = 1;
        }
        Draw();
      }
      cNamedVar("IRS_Align_MCDU_LSK").SetInt(1);
      return;
    case kKeyLsk1R + 5:  // TROPO
      if (scratchpad[0]) {
        int feet = 0;
        if (!ParseAltOrFL(scratchpad, this, &feet, 99990)) return;
        tropopause = feet;
        tropoEntered = 1;
        // The page keeps feet for display, but the record takes metres: 36090 ft is stored as
        // 11000. Without a record only the shown value changes.
        if (rec) SetSlot(rec->tropo, RoundToInt(feet * 0.3048), 0);
        scratchpad[0] = 0;
        Draw();
      } else if (*clrFlag) {
        *clrFlag = 0;
        tropopause = 36089;
        tropoEntered = 0;
        if (perf && plan) perf->ResetISA(plan);
        Draw();
      }
      return;
    case kKeyArrowUp:
      Slew(-kSlewStep);
      return;
    case kKeyArrowDown:
      Slew(kSlewStep);
      return;
    case kKeyNextPage:
      // INIT B can be reached from here only while no engine is running.
      if (fmgc && fmgc->noEngineRunning)
        device->SelectPage(kPageInitB, 0);
      else
        device->ShowMessage(0, "NOT ALLOWED");
      return;
    default:
      return;
  }
}

bool cMCDUPage_InitA::EnterFromTo(cMCDUPage_InitA* page, const char* fromText, const char* toText,
                                  bool alternate) {
  cFMGC_Data* hub = page->fmgc;
  if (!hub) return false;
  int mode = 0;
  cFlightPlan* plan = nullptr;
  // The page's secondary flag outranks the alternate argument, so on the secondary side the pair
  // goes to the secondary plan in either case.
  if (page->secondary) {
    plan = hub->secPlan();
    mode = 4;
  } else if (alternate) {
    plan = hub->altnPlan();
    mode = 3;
  } else {
    plan = page->Plan(&mode);
  }
  if (!plan) return false;
  if (!CheckIdent(fromText, page, page->fromIdent, 1, 4, kIdentForbidden) ||
      !CheckIdent(toText, page, page->toIdent, 1, 4, kIdentForbidden))
    return false;
  bool taken = false;
  bool found[2] = {};
  {
    // Both idents are looked up before anything is cleared, so an unknown airport cannot cost the
    // existing plan. The database lock is released here and taken again later inside the
    // flight-plan lock, which keeps one order for the two locks.
    auto dbLock = hub->navDb.Lock();
    found[0] = hub->navDb.QueryAirport("id='%s'", page->fromIdent);
    found[1] = hub->navDb.QueryAirport("id='%s'", page->toIdent);
  }
  if (!found[0] || !found[1]) {
    // Each unknown ident is passed to NEW WAYPOINT by putting it in the scratchpad and pressing
    // that page's first left key. The test against the current page matters: if the page did not
    // change, the key would come back here as a CO RTE entry.
    for (int side = 0; side < 2; ++side) {
      if (found[side]) continue;
      page->device->PushPage(kPageNewWaypoint, 0);
      std::snprintf(page->scratchpad, 25, "%s", side == 0 ? page->fromIdent : page->toIdent);
      if (CMCDUPage* next = page->device->CurrentPage(); next && next != page) next->OnKey(kKeyLsk1L, 0);
      page->device->ShowMessage(0, "NOT IN DATABASE");
    }
  } else {
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    cLNav* lnav = hub->root ? hub->root->lnav : nullptr;
    if (lnav) lnav->Reset();
    plan->Clear();
    for (int i : {1, 2, 6, 7}) hub->plans[i]->Clear();
    (mode == 4 ? hub->secAltnPlan() : hub->altnPlan())->Clear();
    if (hub->hooks.clearCoRteLists) hub->hooks.clearCoRteLists(*hub);
    auto dbLock = hub->navDb.Lock();
    // AssignAirport takes no ident and works from the record the last query found. Each query must
    // therefore come directly before its assignment, with the database lock held across both.
    hub->navDb.QueryAirport("id='%s'", page->fromIdent);
    plan->AssignAirport(plan->origin);
    hub->navDb.QueryAirport("id='%s'", page->toIdent);
    plan->AssignAirport(plan->destination);
    if (mode != 4) {
      page->latitudeValid = 1;
      page->longitudeValid = 1;
      plan->inUse = 1;
      if (!alternate) {
        page->alignPrompt = RoundToInt(cNamedVar("IRS_AlignPrompt_MCDU").Get()) != 0;
        // Zeroed, as the hub starts them: a -201 bias would put the inertial-only position off the earth.
        ZeroPosition(&hub->positions[0]);
        ZeroPosition(&hub->positions[1]);
      }
      // The ILS tuning of the previous flight is dropped. With a radio set this happens under its
      // own lock; without one the exported variables are zeroed directly.
      if (cRadioSet* radios = hub->root ? hub->root->radioSet : nullptr) {
        auto radioLock = radios->Lock();
        radios->ils.ResetIlsTuning();
      } else {
        cNamedVar("MCDU_ILS1").SetInt(0);
        cNamedVar("MCDU_ILS1_CRS").SetInt(0);
      }
      hub->arrivalConfirm.reference = 0;
      hub->arrivalConfirm.elapsed = 0.0;
    }
    // The cleared plan's first waypoint makes way for the origin. The destination index is
    // computed from the count after the origin is in, so these calls cannot be swapped.
    plan->DeleteWpt(0, false);
    plan->AddAirport(&plan->origin->airport, 0, kLegIF, kRoleOrigin);
    plan->AddAirport(&plan->destination->airport, plan->WptCount() - 2, kLegTF, kRoleDestination);
    page->latitude = plan->origin->airport.latitude;
    page->longitude = plan->origin->airport.longitude;
    // Only a main pair sets performance defaults; an alternate leaves those of the flight alone. A
    // transition altitude below 1 counts as unknown: the slot is emptied and 0 is exported.
    if (!alternate) {
      cPerfInitData* rec = plan->perf;
      const int trans = plan->origin->airport.transitionAltitude;
      if (trans < 1)
        rec->depTransAlt = cValueSlot();
      else
        SetSlot(rec->depTransAlt, trans, 1);
      cNamedVar("MCDU_Trans_alt_ENT").SetInt(1);
      cNamedVar("MCDU_Trans_alt").SetInt(trans < 1 ? 0 : trans);
      cNamedVar("MCDU_DepTrans_alt").SetInt(trans < 1 ? 0 : trans);
      const cPerfDefaults& d = hub->perfDefaults;
      // Heights above the field are turned into altitudes by adding the airport elevation: with an
      // elevation of 400 and a default of 1500, the slot holds 1900. Departure values use the
      // origin, go-around values the destination.
      const int e = plan->origin->airport.elevation;
      SetSlot(rec->accHeight, e + d.thrAccHeight, 1);
      SetSlot(rec->thrRedHeight, e + d.thrRedHeight, 1);
      SetSlot(rec->engOutAccHeight, e + d.engOutAccHeight, 1);
      cNamedVar("MCDU_THR_ACC").SetInt(rec->accHeight.value);
      cNamedVar("MCDU_THR_RED").SetInt(rec->thrRedHeight.value);
      if (plan->destination->airportSet) {
        const int de = plan->destination->airport.elevation;
        SetSlot(rec->gaAccHeight, de + d.thrAccHeight, 1);
        SetSlot(rec->gaThrRedHeight, de + d.thrRedHeight, 1);
        SetSlot(rec->gaEngOutAccHeight, de + d.engOutAccHeight, 1);
      }
    }
    page->scratchpad[0] = 0;
    taken = true;
    if (plan->fromWpt) {
      plan->fromWpt->legType = 0;
      plan->fromWpt->segs.Clear();
    }
    // An offset set for the old route must not carry over to the new one. Only a nonzero value
    // strictly between -50 and 50 counts as active.
    if (auto* offset = static_cast<cMCDUPage_Offset*>(page->device->Page(kPageOffset))) {
      const int active = offset->GetActiveOffset();
      if (active != 0 && active > -50 && active < 50) offset->ClearOffset(0);
    }
  }
  // The page change waits for the page lock: never under the flight-plan lock.
  if (taken) {
    if (mode == 4)
      page->Draw();
    else
      page->device->PushPage(kPageCoRteSelect, alternate ? 99 : 0);
  }
  {
    // The export reads the plan's pieces, which the FMGC cycle rebuilds under this lock.
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    if (hub->hooks.writeFplData) hub->hooks.writeFplData(*hub, plan);
    if (cLNav* lnav = hub->root ? hub->root->lnav : nullptr) lnav->Services()->WriteCstrLVars(false);
  }
  LogLine(g_fmgsLog, "DEP/ARR: %s/%s; %d.\n", fromText, toText, alternate ? 1 : 0);
  if (page->perf && page->perf->flightPhase == 7) page->perf->ResetFlightPhase();
  if (!alternate) {
    // The great circle distance is exported only when both ends are set, since an unset airport
    // has no usable position.
    if (plan->origin->airportSet && plan->destination->airportSet)
      cNamedVar("MCDU_APTS_DTODIST")
          .SetDouble(GreatCircleDistance(
              cLatLon{plan->origin->airport.latitude, plan->origin->airport.longitude},
              cLatLon{plan->destination->airport.latitude, plan->destination->airport.longitude}));
    if (page->perf) page->perf->goAroundResume = 0;
  }
  return taken;
}

bool cMCDUPage_InitA::EnterAltn(cMCDUPage_InitA* page, const char* ident, bool listRoutes) {
  cFMGC_Data* hub = page->fmgc;
  if (!hub || !hub->planInUse) return false;
  // The side is read from the plan in use at the moment of entry, and both the main and the
  // alternate plan are then taken from that side.
  const bool sec = hub->planInUse->revMark == 5;
  char airport[25];
  std::snprintf(airport, sizeof airport, "%s", ident ? ident : page->scratchpad);
  bool found = false;
  {
    auto dbLock = hub->navDb.Lock();
    found = hub->navDb.QueryAirport("id='%s'", airport);
  }
  if (!found) {
    // NEW WAYPOINT takes the ident alone, not a route name typed after it.
    std::snprintf(page->scratchpad, 25, "%s", airport);
    page->device->PushPage(kPageNewWaypoint, 0);
    if (CMCDUPage* next = page->device->CurrentPage(); next && next != page) next->OnKey(kKeyLsk1L, 0);
    page->device->ShowMessage(0, "NOT IN DATABASE");
    return false;
  }
  cFlightPlan* main = sec ? hub->secPlan() : hub->activePlan();
  cFlightPlan* altn = sec ? hub->secAltnPlan() : hub->altnPlan();
  {
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    hub->altnTmpyPlan()->Clear();
    hub->altnSparePlan()->Clear();
    altn->Clear();
    // The alternate leg starts where the main plan ends, so its origin is a copy of the main
    // destination. The main pair must therefore be in place first, which the key handler ensures
    // through its airport test.
    altn->origin->CopyFrom(*main->destination);
    auto dbLock = hub->navDb.Lock();
    hub->navDb.QueryAirport("id='%s'", airport);
    altn->AssignAirport(altn->destination);
    altn->inUse = 1;
    altn->DeleteWpt(0, false);
    altn->AddAirport(&altn->origin->airport, 0, kLegIF, kRoleOrigin);
    altn->AddAirport(&altn->destination->airport, altn->WptCount() - 2, kLegTF, kRoleDestination);
    altn->DeleteWpt(altn->WptCount() - 1, false);
    // An end-of-alternate waypoint at the tail of the main plan belongs to the previous alternate
    // and is removed with it. The count test protects the index when the plan is empty.
    if (main->WptCount() > 0 && main->WptAt(main->WptCount() - 1)->role == kRoleEndOfAltn)
      main->DeleteWpt(main->WptCount() - 1, false);
  }
  page->scratchpad[0] = 0;
  // The route list is offered only on the active side and when no route was named; otherwise this
  // page is just redrawn. By now the flight-plan lock has been released, as a page change
  // requires.
  if (sec || !listRoutes)
    page->Draw();
  else
    page->device->PushPage(kPageCoRteSelect, 99);
  if (main->destination->airportSet && altn->origin->airportSet)
    LogLine(g_fmgsLog, "DEP/ARR ALTN i1: %s/%s.\n", main->origin->ident, altn->destination->ident);
  else
    LogLine(g_fmgsLog, "DEP/ARR ALTN i2: %s/%s.\n", main->origin->ident, main->destination->ident);
  return true;
}
