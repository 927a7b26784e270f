/*
 * Draws the progress page from the active plan, the hub and named variables, and takes a cruise
 * level, a required accuracy and a reference point for bearing and distance. A reference is either
 * matched as a runway or looked up as a waypoint, navaid or airport; several matches send the
 * pilot to DUPLICATE NAMES, whose answer comes back through Activate. The required accuracy
 * follows the hub whenever its serial changes, and a pilot's entry stands in between. Update
 * redraws the current page periodically, so that the figures follow the aircraft.
 */
#include "fmgs/pages/page_prog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/core_accessors.h"
#include "fmgs/core/named_var.h"
#include "fmgs/core/nav_math.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/pages/page_monitors.h"
#include "fmgs/pages/proc_headers.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"

namespace {

constexpr int kReferenceMask = 11;  // waypoints, navaids and airports

// A page without a perf record counts as phase 0, which Draw titles TAKE OFF.
int Phase(const CMCDUPage* page) { return page->perf ? page->perf->flightPhase : 0; }

}  // namespace

// Starts with no reference and a required accuracy of 1.0 NM marked automatic, which Draw shows in
// the small font.
cMCDUPage_ProgTakeOff::cMCDUPage_ProgTakeOff(cMCDU_Device* device) : CMCDUPage(device) {
  reference.kind = cLookupCandidate::kEmpty;
  reference.latitude = 0.0;
  reference.longitude = 0.0;
  required.value = 1.0f;
  required.set = 1;
  required.automatic = 1;
}

bool cMCDUPage_ProgTakeOff::PlanComplete() const {
  return fmgc && fmgc->activePlan() && fmgc->activePlan()->IsComplete();
}

// Without a reference or a complete plan it returns early and leaves the previous bearing and
// distance in place.
void cMCDUPage_ProgTakeOff::ComputeBearingDistance() {
  if (!reference.name[0] || !PlanComplete()) return;
  const cLatLon aircraft{fmgc->GetPosLat(), fmgc->GetPosLon()};
  const cLatLon target{reference.latitude, reference.longitude};
  distance = GreatCircleDistance(aircraft, target);
  // The course comes in radians; it is converted to degrees and the magnetic variation is
  // subtracted, which can leave the 0 to 360 range. A course of 5 with a variation of 10 gives -5
  // and wraps to 355; a course of 355 with a variation of -10 gives 365 and wraps to 5.
  double degrees = GreatCircleCourse(target, aircraft, 999.0) * 180.0 / M_PI - GetSimMagVar();
  if (degrees < 0.0) degrees += 360.0;
  if (degrees >= 360.0) degrees -= 360.0;  // a west variation past north
  // Rounding comes after the wrap, so 359.6 is stored as 360.
  bearing = static_cast<int32_t>(std::floor(degrees + 0.5));
}

// Runs once for a single match and twice for a duplicate name: the first call, with chosen at -1,
// only opens the choice page, and the second, from Activate, takes the chosen entry. An empty list
// or an index outside it changes nothing.
void cMCDUPage_ProgTakeOff::TakeCandidate() {
  const cList<cLookupCandidate>& list = device->candidates[0];
  if (chosen == -1 && list.Count() > 1) {
    device->PushPage(kPageDuplicateName, 0);
    return;
  }
  const int index = chosen == -1 ? 0 : chosen;
  if (index < 0 || index >= list.Count()) return;
  // The candidate is copied, so the reference does not depend on what the device's list holds
  // later.
  reference = *list.At(index);
  referenceValid = 1;
  ComputeBearingDistance();
  scratchpad[0] = '\0';
  Draw();
}

// Copies the hub's accuracy only when its serial differs from the last one seen; copying on every
// call would wipe out a pilot's entry at the next draw. Returns true when a new value was taken.
bool cMCDUPage_ProgTakeOff::FollowLegAccuracy() {
  if (!fmgc) return false;
  // Read before the lock is taken: if the hub changes the value in between, the next call sees
  // another serial and copies it again.
  const uint32_t serial = fmgc->legAccuracySerial.load(std::memory_order_acquire);
  if (serial == legAccuracySerial_) return false;
  legAccuracySerial_ = serial;
  std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
  required = fmgc->legAccuracy;
  return true;
}

void cMCDUPage_ProgTakeOff::Activate(int argument) {
  FollowLegAccuracy();
  // On return from DUPLICATE NAMES that page is still in the history slot just above the current
  // one. The bound check keeps the index inside the array when the history is full.
  const int above = device->historyIndex + 1;
  const bool fromDuplicates = above < kMcduHistorySize && device->history[above].page == kPageDuplicateName;
  if (fromDuplicates && argument != 0) {
    // The answer counts from 1 in the list as DUPLICATE NAMES left it.
    if (chosen == -1 && device->candidates[0].Count() > 1 && argument <= device->candidates[0].Count()) {
      // An answer of 2 becomes index 1. With chosen no longer -1, TakeCandidate takes that entry
      // instead of opening the choice page again.
      chosen = argument - 1;
      TakeCandidate();
    }
    return;
  }
  // Any other way into the page drops a choice still pending. A bearing of -1 means that none has
  // been worked out since the reference was cleared.
  chosen = -1;
  referenceValid = 0;
  if (PlanComplete() && reference.name[0] && bearing == -1) ComputeBearingDistance();
  Draw();
}

void cMCDUPage_ProgTakeOff::Update() {
  // Gives a redraw every 30 updates. Draw sets tick back to 0, so a redraw for another reason
  // starts the count again.
  tick = (tick + 1) % 30;
  // The accuracy test stands first so that it runs on every update, even while another page is
  // shown; only the redraw depends on this page being current.
  if ((FollowLegAccuracy() || tick == 0) && device->CurrentPage() == this) Draw();
  CMCDUPage::Update();
}

// Both variables hold flight levels, and values outside 1 to 998 count as not available.
void cMCDUPage_ProgTakeOff::ReadOptimum() {
  const int opt = TruncateToInt(cNamedVar("OPTALT").Get());
  if (opt < 1 || opt > 998) {
    optValid = 0;
    optLevel = 0;
    return;
  }
  optLevel = opt;
  optValid = 1;
  const int raw = TruncateToInt(cNamedVar("RAW_OPTALT").Get());
  if (raw >= 1 && raw <= 998) {
    // The maximum is 20 levels above the raw optimum, in feet, with a cap: 350 gives 37000, while
    // 390 would give 41000 and is held at 39800.
    recMaxFt = std::min((raw + 20) * 100, 39800);
    recMaxValid = 1;
  } else {
    recMaxFt = 0;
    recMaxValid = 0;
  }
}

// Items are numbered through i as they are drawn, and optional ones take no index, so the item
// after the last must be marked as the end.
void cMCDUPage_ProgTakeOff::Draw() {
  FollowLegAccuracy();
  tick = 0;
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  const int phase = Phase(this);
  const bool approach = phase == 4 || phase == 5;
  int i = 1;
  static constexpr const char* kTitles[8] = {"TAKE OFF", "TAKE OFF", "CLIMB",     "CRUISE",
                                             "DESCENT",  "APPROACH", "GO AROUND", "DONE"};
  // The range check also protects the title table, which is indexed by phase. The column varies to
  // suit the length of the title.
  if (phase >= 0 && phase <= 7)
    SetTextItem(phase == 6 ? 6 : phase == 7 ? 9 : 7, i++, 0, kMcduGreen, false, kTitles[phase]);
  const cFlightPlan* plan = fmgc ? fmgc->activePlan() : nullptr;
  const cPerfInitData* rec = plan ? plan->perf : nullptr;
  if (rec && rec->flightNumber[0]) SetTextItemF(17, i++, 0, kMcduWhite, false, "%.7s", rec->flightNumber);
  SetTextItem(2, i++, 1, kMcduWhite, true, "CRZ    OPT   REC MAX");
  // Above the departure transition altitude the cruise altitude reads as a flight level, otherwise
  // as five digits in feet: with a transition altitude of 5000, 35000 shows FL350 and 4000 shows
  // 04000.
  if (approach)
    SetTextItem(0, i++, 2, kMcduWhite, false, "----");
  else if (rec && rec->crzAlt.set && rec->crzAlt.value > rec->depTransAlt.value)
    SetTextItemF(kColumnLeft, i++, 2, kMcduCyan, rec->crzAlt.computed, "FL%03d", rec->crzAlt.value / 100);
  else if (rec && rec->crzAlt.set)
    SetTextItemF(kColumnLeft, i++, 2, kMcduCyan, rec->crzAlt.computed, "%05d", rec->crzAlt.value);
  else
    SetTextItem(kColumnLeft, i++, 2, kMcduAmber, false, "\\\\\\\\\\");
  if (approach)
    SetTextItem(9, i++, 2, kMcduWhite, false, "----");
  else
    ReadOptimum();
  if (!approach && optValid)
    SetTextItemF(9, i++, 2, kMcduGreen, false, "FL%03d", optLevel);
  else if (!approach)
    SetTextItem(9, i++, 2, kMcduWhite, false, "----");
  if (recMaxValid)
    SetTextItemF(18, i++, 2, kMcduMagenta, false, "FL%03d", recMaxFt / 100);
  else
    SetTextItem(18, i++, 2, kMcduWhite, false, "---");
  if (approach && fmgc && fmgc->latActive == 3) {
    const int vdev = TruncateToInt(cNamedVar("AP_VDEV_DIF").Get());
    char digits[16];
    // The digit count shifts label and value left so that the number ends in column 20: for 120, n
    // is 3, the label starts in column 12 and the sign stands in column 17. The absolute value is
    // printed because the sign is added separately.
    const int n = std::snprintf(digits, sizeof digits, "%d", std::abs(vdev));
    SetTextItem(15 - n, i++, 4, kMcduWhite, false, "VDEV=");
    SetTextItemF(20 - n, i++, 4, kMcduGreen, false, "%c%s", vdev > 0 ? '+' : '-', digits);
    SetTextItem(22, i++, 4, kMcduWhite, true, "FT");
  }
  SetTextItem(1, i++, 5, kMcduWhite, true, "UPDATE AT");
  SetTextItem(0, i++, 6, kMcduCyan, false, "*[     ]");
  SetTextItem(1, i++, 7, kMcduWhite, true, "BRG /DIST");
  if (reference.name[0] && PlanComplete()) {
    // Worked out again at each draw, since the aircraft has moved since the last one.
    ComputeBearingDistance();
    SetTextItemF(1, i++, 8, kMcduGreen, false, "%03d'/%.1f", bearing, distance);
  } else {
    SetTextItem(1, i++, 8, kMcduWhite, false, "---'/----.-");
  }
  SetTextItem(14, i++, 8, kMcduWhite, true, "TO");
  if (reference.name[0])
    SetTextItem(kColumnRight, i++, 8, kMcduCyan, false, reference.name);
  else
    SetTextItem(17, i++, 8, kMcduCyan, false, "[    ]");
  SetTextItem(1, i++, 9, kMcduWhite, true, "PREDICTIVE");
  SetTextItem(0, i++, 10, kMcduWhite, false, "<GPS");
  // What the own side navigates on, as POSITION MONITOR names it.
  if (fmgc) {
    const cFMGC_Position& own = fmgc->positions[0];
    char sources[24];
    PositionSourceText(sources, sizeof sources, own);
    if (own.gpsPrimary)
      SetTextItem(13, i++, 10, kMcduGreen, false, "GPS PRIMARY");
    else if (sources[0])
      SetTextItem(kColumnRight, i++, 10, kMcduGreen, false, sources);
  }
  SetTextItem(0, i++, 11, kMcduWhite, true, "REQUIRED ACCUR ESTIMATED");
  char accuracy[16];
  const int length = std::snprintf(accuracy, sizeof accuracy, "%.1f", static_cast<double>(required.value));
  SetTextItem(0, i++, 12, kMcduCyan, required.automatic, accuracy);
  // Placed by the length of the number, so the unit follows it after one blank: "1.0" puts NM in
  // column 4.
  SetTextItem(length + 1, i++, 12, kMcduWhite, true, "NM");
  // The estimated position error of the own side's position, against which the required accuracy is judged.
  double estimated = fmgc ? std::fabs(fmgc->positions[0].posError) : 0.0;
  // Written as a negated comparison so that a value that is not a number is caught as well; a
  // plain test for greater than 999 would let it through.
  if (!(estimated <= 999.0)) estimated = 0.0;
  // The comparison is strict: a required 1.0 reads HIGH against an estimated 0.3, but LOW against
  // exactly 1.0.
  SetTextItem(9, i++, 12, kMcduGreen, false, required.value > estimated ? "HIGH" : "LOW");
  SetTextItemF(kColumnRight, i++, 12, kMcduGreen, false, "%.2fnm", estimated);
  // Ends the item list here, so that items left from a longer earlier draw are not shown.
  items[i].row = kMcduEndRow;
}

// Tries the entry as a runway first and falls through to the general lookup when no runway
// matches. The first four characters name the airport, and the whole entry must equal the runway's
// name, as LFPG26L would for a runway stored under that name.
void cMCDUPage_ProgTakeOff::EnterReference() {
  chosen = -1;
  if (std::strlen(scratchpad) > 4 && fmgc) {
    char icao[5] = {};
    std::memcpy(icao, scratchpad, 4);
    // Only a plain airport ident may name the airport's file.
    if (IsAirportIdent(icao)) {
      // Held while the reader and the runway records it returns are in use.
      auto dbLock = fmgc->navDb.Lock();
      cNavDataReader* reader = fmgc->navDb.Reader(kReaderRunway);
      if (reader && fmgc->navDb.QueryAirport("id='%s'", icao)) {
        const int count = reader->NumRWYs(icao);
        for (int k = 0; k < count; ++k) {
          const cNavRunway* rwy = reader->rwy_v2(icao, k);
          if (!rwy || std::strcmp(rwy->name, scratchpad) != 0) continue;
          // Starting from a fresh candidate keeps fields of the previous reference from surviving
          // in the new one.
          reference = cLookupCandidate();
          reference.kind = cLookupCandidate::kRunway;
          std::snprintf(reference.name, sizeof reference.name, "%.9s", rwy->name);
          reference.latitude = rwy->latitude;
          reference.longitude = rwy->longitude;
          referenceValid = 1;
          scratchpad[0] = '\0';
          ComputeBearingDistance();
          Draw();
          return;
        }
      }
    }
  }
  // Only this one result, with at least one candidate in the list, is accepted; anything else is
  // reported as a format error and leaves the old reference in place.
  if (ResolveWaypointEntry(this, kReferenceMask) != kEntryPlaceBrgPlaceBrg ||
      device->candidates[0].Count() == 0) {
    device->ShowMessage(0, "BAD FORMAT");
    return;
  }
  // Cleared here because TakeCandidate returns before its own clearing when it opens the choice
  // page.
  scratchpad[0] = '\0';
  TakeCandidate();
}

// The hub's accuracy is taken in first because Draw checks the serial again: a change not yet seen
// would overwrite the pilot's new value in the very draw that should show it.
void cMCDUPage_ProgTakeOff::OnKey(int key, uint32_t flags) {
  FollowLegAccuracy();  // before a pilot entry replaces it
  CMCDUPage::OnKey(key, flags);
  const int phase = Phase(this);
  switch (key) {
    case kKeyLsk1L: {  // CRZ
      // The cruise level can be changed only before phase 4, and an empty scratchpad is refused as
      // well, so CLR cannot delete it.
      if (!scratchpad[0] || phase >= 4 || !fmgc) {
        *clrFlag = 0;
        device->ShowMessage(0, "NOT ALLOWED");
        return;
      }
      int feet = 0;
      if (!ParseAltOrFL(nullptr, this, &feet, 39000)) {
        device->ShowMessage(0, "BAD FORMAT");
        return;
      }
      cPerfInitData* rec = fmgc->activePlan()->perf;
      // Stored as set and not computed, so it shows in the normal font. The record is updated
      // before DefaultZfwData runs on it.
      rec->crzAlt = cValueSlot{1, 0, feet};
      cNamedVar("MCDU_Cruisealt").SetInt(feet);
      rec->crzLevelChanged = 1;
      rec->DefaultZfwData(fmgc);
      scratchpad[0] = '\0';
      Draw();
      return;
    }
    case kKeyLsk1L + 2:  // UPDATE AT
      device->ShowMessage(0, "NOT ALLOWED");
      return;
    case kKeyLsk1L + 4:  // <GPS
      if (phase == 2)
        device->ShowMessage(0, "NOT ALLOWED");
      else
        device->SelectPage(kPagePositionMonitor, 0);
      return;
    case kKeyLsk1L + 5: {  // REQUIRED ACCUR
      if (scratchpad[0]) {
        double value = 0.0;
        // Accepts 0 to 99. A result of 1 means a usable number and -1 a malformed one; any other
        // result is reported as out of range.
        const int r = ParseReal(nullptr, this, &value, 1, 2, 1, 1, false, true, 0.0, 99.0);
        if (r == 1) {
          required.value = static_cast<float>(value);
          required.set = 1;
          // No longer automatic, so it is drawn in the normal font until the hub publishes another
          // leg accuracy.
          required.automatic = 0;
          scratchpad[0] = '\0';
          Draw();
        } else {
          device->ShowMessage(0, r == -1 ? "BAD FORMAT" : "OUT OF RANGE");
        }
      } else if (*clrFlag) {
        // The default again, but the pilot chose it: it stays in the pilot's font.
        required.value = 1.0f;
        required.set = 1;
        required.automatic = 0;
        *clrFlag = 0;
        Draw();
      }
      return;
    }
    case kKeyLsk1R + 3:  // BRG/DIST reference
      // Text in the scratchpad takes precedence over a pending CLR, which acts only when there is
      // a reference to remove.
      if (scratchpad[0]) {
        EnterReference();
      } else if (*clrFlag && reference.name[0]) {
        *clrFlag = 0;
        reference = cLookupCandidate();
        reference.latitude = 0.0;
        reference.longitude = 0.0;
        // Back to the "not worked out" mark that Activate tests, so that the old bearing is not
        // taken for that of a later reference.
        bearing = -1;
        chosen = -1;
        referenceValid = 0;
        Draw();
      }
      return;
    default:
      return;
  }
}
