/*
 * For each receiver the code keeps three places in step: the radio object, the position record of
 * its side and the L:vars. OnKey routes a line key to an entry, a course, a CLR or a BFO handler.
 * A frequency is tuned directly, while an identifier may match several stations, so EnterIdent
 * notes the receiver in awaiting and Activate completes the tuning through TuneChoice, at once for
 * a single match or later when another page answers. Radio objects are read and changed under the
 * radio set's lock, and drawing reads the radios and records back.
 */
#include "fmgs/pages/page_rad_nav.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/radio_autotune.h"
#include "fmgs/mcdu/entry_parsers.h"
#include "fmgs/mcdu/identifier_resolution.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"

namespace {

// Slots of the navaids array in a position record. Both VORs use slot 0 and both ADFs slot 4,
// because RecordOf gives each side a record of its own.
constexpr int kVorEntry = 0;
constexpr int kIlsEntry = 3;
constexpr int kAdfEntry = 4;

bool IsAdf(int receiver) {
  return receiver == cMCDUPage_RadNav::kAdf1 || receiver == cMCDUPage_RadNav::kAdf2;
}
bool IsVor(int receiver) {
  return receiver == cMCDUPage_RadNav::kVor1 || receiver == cMCDUPage_RadNav::kVor2;
}
int EntryOf(int receiver) {
  return IsAdf(receiver) ? kAdfEntry : receiver == cMCDUPage_RadNav::kIls ? kIlsEntry : kVorEntry;
}

// Indexed by the receiver number, so the order must follow the Receiver enum; the empty name fills
// the place of kNone.
const char* FrequencyLVar(int receiver) {
  static const char* const names[] = {"", "MCDU_VOR1", "MCDU_VOR2", "MCDU_ILS1", "MCDU_ADF1", "MCDU_ADF2"};
  return names[receiver];
}
// Anything but the two VORs gets the ILS name, so an ADF, which has no course, must not be passed
// in.
const char* CourseLVar(int receiver) {
  return receiver == cMCDUPage_RadNav::kVor1   ? "MCDU_VOR1_CRS"
         : receiver == cMCDUPage_RadNav::kVor2 ? "MCDU_VOR2_CRS"
                                               : "MCDU_ILS1_CRS";
}

// The step grid of a receiver: VOR and ILS in hundredths of a MHz, the ADF in tenths of a kHz.
int GridUnits(int receiver, double frequency) {
  // Adding 0.5 before the floor rounds to the nearest step, so a product that falls just short of
  // 11030 still gives 11030 for 110.30 MHz. An ADF at 350.5 kHz gives 3505.
  return static_cast<int>(std::floor(frequency * (IsAdf(receiver) ? 10.0 : 100.0) + 0.5));
}

// Tunes the active side manually. The ADF's own scale is kHz x 10000 (whole kHz and hundredths).
void SetManualFrequency(CAbstractRadio* radio, int receiver, int units) {
  // The units are split into a whole part and hundredths: 11030 becomes 110 and 30, while 3505 of
  // the ADF becomes 350 and 50, its tenth scaled up.
  if (IsAdf(receiver))
    radio->SetFrequency(true, units / 10, (units % 10) * 10, CAbstractRadio::kTuneManual);
  else
    radio->SetFrequency(true, units / 100, units % 100, CAbstractRadio::kTuneManual);
}

}  // namespace

// Null while there is no hub or root; callers test for that before they use a radio.
cRadioSet* cMCDUPage_RadNav::Radios() const { return fmgc && fmgc->root ? fmgc->root->radioSet : nullptr; }

// Null for a number outside the five receivers. Callers use the result unchecked, so they must
// pass a real receiver and not kNone.
CAbstractRadio* cMCDUPage_RadNav::RadioOf(cRadioSet& radios, int receiver) const {
  switch (receiver) {
    case kVor1:
      return &radios.vor1;
    case kVor2:
      return &radios.vor2;
    case kIls:
      return &radios.ils;
    case kAdf1:
      return &radios.adf1;
    case kAdf2:
      return &radios.adf2;
    default:
      return nullptr;
  }
}

// Side 1 keeps VOR1, the ILS and ADF1; side 2 VOR2 and ADF2.
cFMGC_Position* cMCDUPage_RadNav::RecordOf(int receiver) const {
  if (!fmgc) return nullptr;
  return &fmgc->positions[receiver == kVor2 || receiver == kAdf2 ? 1 : 0];
}

void cMCDUPage_RadNav::Update() {
  // The counter wraps at 30, so the page is redrawn on one call in 30, and only while it is on
  // display. Changes the autotuning makes appear this way without a key press.
  tickCount = (tickCount + 1) % 30;
  if (tickCount == 0 && device->CurrentPageId() == kPageRadNav) Draw();
  CMCDUPage::Update();
}

void cMCDUPage_RadNav::Activate(int argument) {
  if (argument >= 1 && awaiting != kNone) {
    const int receiver = awaiting;
    cLookupCandidate entry;
    bool chosen = false;
    cList<cLookupCandidate>& list = device->candidates[0];
    // The page that has just answered lies one place above this one in the history.
    const int above = device->historyIndex + 1;
    // Entries above stay after a return: a list of this page's own answers for itself, whatever lies above.
    const bool fromNewNavaid =
        !ownList && above < kMcduHistorySize && device->history[above].page == kPageNewNavaid;
    // With ownList set the answer counts through the device's list from 1, so 2 means the second
    // candidate. A number beyond the list leaves chosen false, and nothing is tuned.
    if (!fromNewNavaid && ownList && argument <= list.Count()) {
      entry = *list.At(argument - 1);
      chosen = true;
    } else if (fromNewNavaid) {
      // NEW NAVAID answers with the pilot-stored slot it filled.
      cNavNavaid navaid;
      // Pilot-stored slots have negative keys: answer 1 looks up key -21 and answer 3 key -23. A
      // failed lookup also leaves chosen false.
      if (GetNavaidByKey(-(20 + argument), this, &navaid)) {
        SetCandidateFromLookup(&entry, navaid);
        chosen = true;
      }
    }
    if (chosen)
      TuneChoice(receiver, entry);
    else
      LogLine(g_fmgsLog, "RAD NAV: answer %d does not name a navaid; nothing tuned.\n", argument);
    // The answer is used up whether or not it tuned anything; with awaiting back at kNone, a
    // second answer only draws.
    list.Clear();
    ownList = 0;
    awaiting = kNone;
  } else if (argument == 0) {
    // RETURN from NEW NAVAID or DUPLICATE NAMES: the entry is dropped.
    ownList = 0;
    awaiting = kNone;
  }
  Draw();
}

void cMCDUPage_RadNav::TuneChoice(int receiver, const cLookupCandidate& entry) {
  cRadioSet* radios = Radios();
  cFMGC_Position* record = RecordOf(receiver);
  if (!radios || !record) return;
  record->navaids[EntryOf(receiver)] = entry;
  const int units = GridUnits(receiver, entry.value);
  // A navaid the pilot deselected is refused with a message, and the radio keeps its present
  // tuning.
  if (fmgc->IsNavaidDeselected(entry.key)) {
    char text[25];
    std::snprintf(text, sizeof text, "%s IS DESELECTED", entry.name);
    device->ShowMessage(0, text);
    return;
  }
  {
    auto radioLock = radios->Lock();
    CAbstractRadio* radio = RadioOf(*radios, receiver);
    SetManualFrequency(radio, receiver, units);
    radio->SetIdent(entry.name);
    if (IsVor(receiver)) {
      static_cast<CVorRadio*>(radio)->station = {entry.latitude, entry.longitude};
      // Zero means that the identifier was the pilot's part, so DrawReceiver shows it large and
      // the frequency small.
      record->vorByFrequency = 0;
      cNamedVar(FrequencyLVar(receiver)).SetDouble(units / 100.0);
    } else if (receiver == kIls) {
      // The course of the previous ILS must not carry over to the new one. -1 stands for no
      // course, and with the entered flag cleared a course supplied later is drawn small.
      record->ilsCourse = -1;
      record->ilsCourseEntered = 0;
      radio->SetCourse(-1);
      record->ilsByFrequency = 0;
      cNamedVar("MCDU_ILS1").SetDouble(units / 100.0);
      cNamedVar("MCDU_ILS1_CRS").SetInt(-1);
    } else {
      record->adfByFrequency = 0;
      cNamedVar(FrequencyLVar(receiver)).SetDouble(units / 10.0);
    }
  }
  // This runs after the block above has released the radio lock, so the flight-plan lock is not
  // taken inside it. An entry without a frequency gives zero units and skips the step.
  if (receiver == kIls && units > 0) {
    // The autotuning gives a manually tuned ILS the course of the matching origin or destination runway.
    std::lock_guard<os::CriticalSection> lock(fmgc->fpLock);
    RadNavAutotune(fmgc);
  }
}

// The first character decides: 110.3 is taken as a frequency and ABC as an identifier, so an
// identifier starting with a digit cannot be entered here. OnKey has already turned away an empty
// scratchpad.
void cMCDUPage_RadNav::EnterStation(int receiver) {
  if (scratchpad[0] >= '0' && scratchpad[0] <= '9')
    EnterFrequency(receiver);
  else
    EnterIdent(receiver);
}

void cMCDUPage_RadNav::EnterFrequency(int receiver) {
  cRadioSet* radios = Radios();
  cFMGC_Position* record = RecordOf(receiver);
  if (!radios || !record) return;
  double frequency = 0.0;
  if (!ParseFrequency(this, &frequency, IsAdf(receiver))) return;
  const int units = GridUnits(receiver, frequency);
  // Only every fifth grid step is accepted, which is 0.05 MHz for VOR and ILS and 0.5 kHz for the
  // ADF. 110.35 gives 11035 and passes; 110.32 gives 11032 and is refused, as is 350.3 kHz with
  // 3503.
  if (units % 5 != 0) {
    device->ShowMessage(0, "BAD FORMAT");
    return;
  }
  // The station on that frequency nearest to the aircraft names the receiver's ident. Localizers carry no
  // VOR flag: the ILS looks among the others, so that its ident is found.
  char ident[5] = {};
  cLatLon station{kUnsetPosition, kUnsetPosition};
  {
    // The lock spans the search and the copying of its result, which is read through a pointer
    // into the database. It is released before the radio lock is taken.
    auto dbLock = fmgc->navDb.Lock();
    const int filter = IsAdf(receiver) ? -1 : receiver == kIls ? 0 : 1;
    const int index = fmgc->navDb.NearestNavaid(filter, frequency, fmgc->GetPosLat(), fmgc->GetPosLon());
    // Finding no station is not an error: the receiver is still tuned, with an empty ident, and a
    // VOR then keeps its former station position.
    if (const cNavNavaidEntry* navaid = index >= 0 ? fmgc->navDb.NavaidResultAt(index) : nullptr) {
      std::snprintf(ident, sizeof ident, "%.4s", navaid->ident);
      station = {navaid->latitude, navaid->longitude};
    }
    fmgc->navDb.navaidFound = 0;
  }
  {
    auto radioLock = radios->Lock();
    CAbstractRadio* radio = RadioOf(*radios, receiver);
    SetManualFrequency(radio, receiver, units);
    radio->SetIdent(ident);
    cLookupCandidate& entry = record->navaids[EntryOf(receiver)];
    // A frequency entry names no navaid, so the key is 0, which SELECTED NAVAIDS skips, and only
    // the typed frequency is stored.
    entry = cLookupCandidate();
    entry.key = 0;
    entry.value = frequency;
    if (IsVor(receiver)) {
      if (ident[0]) static_cast<CVorRadio*>(radio)->station = station;
      radio->SetCourse(-1);
      record->vorByFrequency = 1;
      cNamedVar(FrequencyLVar(receiver)).SetDouble(frequency);
      // The old course was set for the previous station, so the radio and the L:var both go back
      // to none.
      cNamedVar(CourseLVar(receiver)).SetInt(-1);
    } else if (receiver == kIls) {
      record->ilsCourse = -1;
      record->ilsCourseEntered = 0;
      record->ilsByFrequency = 1;
      cNamedVar("MCDU_ILS1").SetDouble(frequency);
    } else {
      record->adfByFrequency = 1;
      cNamedVar(FrequencyLVar(receiver)).SetDouble(frequency);
    }
  }
  // Emptied only after the tuning, so a frequency refused as off the grid stays in the scratchpad
  // for correction.
  scratchpad[0] = '\0';
  Draw();
}

// Finds the navaids with the typed identifier, keeps those in the receiver's band and goes one of
// three ways: none opens NEW NAVAID, one is tuned at once and several go to DUPLICATE NAMES.
void cMCDUPage_RadNav::EnterIdent(int receiver) {
  cFMGC_Position* record = RecordOf(receiver);
  if (!record) return;
  char ident[25];
  if (!CheckIdent(nullptr, this, ident, 1, 4, kIdentForbidden)) return;
  cLookupCandidate& entry = record->navaids[EntryOf(receiver)];
  // The record is emptied before the search and filled again by TuneChoice. Until then an ADF is
  // drawn with the frequency read from its radio.
  entry = cLookupCandidate();
  entry.key = 0;
  entry.value = 0.0;
  entry.latitude = entry.longitude = 0.0;
  cList<cLookupCandidate>& list = device->candidates[0];
  FindIdentCandidates(ident, &list, cNavDatabase::kMaskNavaids, this);
  // The receiver's band: VOR and ILS up to 118 MHz, the ADF from 150 kHz.
  cList<cLookupCandidate> inBand;
  // The search covers navaids of every band, so the value itself tells them apart: 113.20 passes
  // for a VOR and 350 for an ADF, while a value between 118 and 150 passes for neither.
  for (const cLookupCandidate& c : list)
    if (IsAdf(receiver) ? c.value >= 150.0 : c.value <= 118.0) inBand.Add(c);
  // The filtered entries go back into the device's list because Activate reads its candidates
  // there.
  list.Clear();
  for (const cLookupCandidate& c : inBand) list.Add(c);
  // Both fields must be set before Activate runs, since it ignores an answer while no receiver is
  // waiting and uses ownList to tell a list position from a stored slot.
  awaiting = receiver;
  ownList = 1;
  if (list.Count() == 0) {
    // There is no list to choose from, so Activate must read the coming answer as a pilot-stored
    // slot.
    ownList = 0;
    // The entry stays for NEW NAVAID; while that page is not there, the pilot is told what happened.
    if (device->PushPage(kPageNewNavaid, 0)) {
      // The first left key is passed on while the scratchpad still holds the identifier; it is
      // emptied only at the end of this method.
      device->Page(kPageNewNavaid)->OnKey(kKeyLsk1L, kMcduKeyFlags);
    } else {
      awaiting = kNone;
      device->ShowMessage(0, "NOT IN DATABASE");
      return;
    }
  } else if (list.Count() == 1) {
    scratchpad[0] = '\0';
    // A single match needs no question, so the page answers itself with entry 1 of the list it has
    // just built.
    Activate(1);
    return;
  } else {
    device->PushPage(kPageDuplicateName, 0);
  }
  scratchpad[0] = '\0';
}

void cMCDUPage_RadNav::ReturnToAuto(int receiver) {
  *clrFlag = 0;
  cRadioSet* radios = Radios();
  if (!radios) return;
  auto radioLock = radios->Lock();
  CAbstractRadio* radio = RadioOf(*radios, receiver);
  // A receiver that is not tuned has nothing to give back.
  if (radio->untuned) {
    device->ShowMessage(0, "NOT ALLOWED");
    return;
  }
  if (IsVor(receiver)) {
    static_cast<CVorRadio*>(radio)->ReturnToAuto();
    radio->SetCourse(-1);
    cNamedVar(CourseLVar(receiver)).SetInt(-1);
  } else if (receiver == kIls) {
    // The ILS is reset field by field here, while the VOR and ADF use their own ReturnToAuto.
    // Being untuned, it is drawn as empty brackets until something tunes it again.
    radio->untuned = 1;
    radio->tuneMode = CAbstractRadio::kTuneAuto;
    cNamedVar("MCDU_ILS1").SetInt(0);
    radio->SetCourse(-1);
    cNamedVar("MCDU_ILS1_CRS").SetInt(-1);
  } else {
    static_cast<CAdfRadio*>(radio)->ReturnToAuto();
  }
  // Draw locks the radio set again while radioLock is still held, so that lock has to be
  // re-entrant.
  Draw();
}

void cMCDUPage_RadNav::EnterCourse(int receiver) {
  cRadioSet* radios = Radios();
  // The record of side 1 serves for both VORs too, because only its ILS fields are used below.
  cFMGC_Position* record = RecordOf(kVor1);
  if (!radios || !record) return;
  auto radioLock = radios->Lock();
  CAbstractRadio* radio = RadioOf(*radios, receiver);
  if (*clrFlag) {
    *clrFlag = 0;
    // The ILS goes back to the course of its record (the database's or the autotuning's).
    const int course = receiver == kIls ? record->ilsCourse : -1;
    radio->SetCourse(course);
    if (receiver == kIls) record->ilsCourseEntered = 0;
    cNamedVar(CourseLVar(receiver)).SetInt(course);
  } else {
    int course = 0;
    if (ParseCourse(this, &course)) {
      radio->SetCourse(course);
      // Only the flag is set. The record's ilsCourse keeps its value, which is what lets CLR bring
      // that course back later.
      if (receiver == kIls) record->ilsCourseEntered = 1;
      cNamedVar(CourseLVar(receiver)).SetInt(course);
      scratchpad[0] = '\0';
    }
  }
  Draw();
}

void cMCDUPage_RadNav::SwitchBfo(int receiver) {
  cRadioSet* radios = Radios();
  if (!radios) return;
  auto radioLock = radios->Lock();
  auto* adf = static_cast<CAdfRadio*>(RadioOf(*radios, receiver));
  if (*clrFlag && adf->flag) {
    *clrFlag = 0;
    adf->flag = 0;
    return;
  }
  // The BFO can be switched on only for a tuned ADF, in line with Draw, which shows the BFO line
  // only then.
  if (adf->untuned)
    device->ShowMessage(0, "NOT ALLOWED");
  else
    adf->flag = 1;
}

void cMCDUPage_RadNav::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  // The two tables pair up by index: left keys 1, 3 and 5 are VOR1, ILS and ADF1, right keys 1 and
  // 5 are VOR2 and ADF2. A new key needs an entry in both and a higher loop limit.
  static constexpr int kStationKeys[] = {kKeyLsk1L, kKeyLsk1L + 2, kKeyLsk1L + 4, kKeyLsk1R, kKeyLsk1R + 4};
  static constexpr int kStationReceivers[] = {kVor1, kIls, kAdf1, kVor2, kAdf2};
  for (int i = 0; i < 5; ++i) {
    if (key != kStationKeys[i]) continue;
    // CLR is tested first, so it wins over any text in the scratchpad.
    if (*clrFlag)
      ReturnToAuto(kStationReceivers[i]);
    else if (scratchpad[0] == '\0')
      device->ShowMessage(0, "NOT ALLOWED");
    else
      EnterStation(kStationReceivers[i]);
    return;
  }
  switch (key) {
    case kKeyLsk1L + 1:
      EnterCourse(kVor1);
      return;
    case kKeyLsk1R + 1:
      EnterCourse(kVor2);
      return;
    case kKeyLsk1L + 3:
      EnterCourse(kIls);
      return;
    case kKeyLsk1L + 5:
      SwitchBfo(kAdf1);
      return;
    case kKeyLsk1R + 5:
      SwitchBfo(kAdf2);
      return;
    default:
      return;
  }
}

// Returns the next free item number, which Draw passes on to the following call. An untuned
// receiver takes one item, a tuned one two.
int cMCDUPage_RadNav::DrawReceiver(int item, cRadioSet& radios, int receiver) {
  static constexpr int kRows[] = {0, 2, 2, 6, 10, 10};
  const int row = kRows[receiver];
  const bool right = receiver == kVor2 || receiver == kAdf2;
  CAbstractRadio* radio = RadioOf(radios, receiver);
  if (radio->untuned) {
    if (right)
      SetTextItem(14, item++, row, kMcduCyan, false, "[  .]/[  ]");
    else
      SetTextItem(0, item++, row, kMcduCyan, false, "[  ]/[  .]");
    return item;
  }
  // The part the pilot entered is large; what the autotuning or the database gave is small.
  const cFMGC_Position& record = *RecordOf(receiver);
  const bool byFrequency = IsAdf(receiver)    ? record.adfByFrequency
                           : receiver == kIls ? record.ilsByFrequency
                                              : record.vorByFrequency;
  bool identSmall = false;
  bool frequencySmall = false;
  // In manual mode exactly one part is small: after a frequency entry the ident, after an
  // identifier entry the frequency. In a mode that is neither automatic nor manual both stay
  // large.
  if (radio->tuneMode == CAbstractRadio::kTuneAuto) {
    identSmall = frequencySmall = true;
  } else if (radio->tuneMode == CAbstractRadio::kTuneManual) {
    identSmall = byFrequency;
    frequencySmall = !byFrequency;
  }
  char frequency[16];
  if (IsAdf(receiver)) {
    const double khz = record.navaids[kAdfEntry].value;
    int whole = static_cast<int>(std::floor(khz > 0.0 ? khz : 0.0));
    int tenths = static_cast<int>(std::floor((khz - whole) * 10.0 + 0.5));
    // Rounding can yield ten tenths: 349.97 leaves 0.97, which rounds to 10, so the carry shows
    // 350.0 and not 349.10.
    if (tenths == 10) {
      ++whole;
      tenths = 0;
    }
    // With no frequency in the record the radio's own is shown. Its fraction is in hundredths, so
    // 50 becomes 5 tenths.
    if (whole == 0 && tenths == 0) {
      int hundreds = 0, fraction = 0;
      radio->GetFrequency(true, &hundreds, &fraction);
      whole = hundreds;
      tenths = fraction / 10;
    }
    std::snprintf(frequency, sizeof frequency, right ? "%4d.%d" : "/%3d.%d", whole, tenths);
  } else {
    int whole = 0, fraction = 0;
    radio->GetFrequency(true, &whole, &fraction);
    std::snprintf(frequency, sizeof frequency, right ? "%03d.%02d" : "/%03d.%02d", whole, fraction);
  }
  const char* ident = radio->GetIdent() ? radio->GetIdent() : "";
  // The right side mirrors the left. The slash belongs to whichever part is printed second, so it
  // takes that part's size.
  if (right) {
    SetTextItem(13, item++, row, kMcduCyan, frequencySmall, frequency);
    SetTextItemF(19, item++, row, kMcduCyan, identSmall, "/%-4.4s", ident);
  } else {
    SetTextItemF(kColumnLeft, item++, row, kMcduCyan, identSmall, "%4.4s", ident);
    SetTextItem(4, item++, row, kMcduCyan, frequencySmall, frequency);
  }
  return item;
}

void cMCDUPage_RadNav::Draw() {
  SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  int item = 1;
  SetTextItem(7, item++, 0, kMcduWhite, false, "RADIO NAV");
  SetTextItem(0, item++, 1, kMcduWhite, true, "VOR1/FREQ");
  SetTextItem(15, item++, 1, kMcduWhite, true, "FREQ/VOR2");
  SetTextItem(0, item++, 3, kMcduWhite, true, "CRS");
  SetTextItem(21, item++, 3, kMcduWhite, true, "CRS");
  SetTextItem(0, item++, 5, kMcduWhite, true, "ILS /FREQ");
  SetTextItem(0, item++, 7, kMcduWhite, true, "CRS");
  SetTextItem(0, item++, 9, kMcduWhite, true, "ADF1/FREQ");
  SetTextItem(15, item++, 9, kMcduWhite, true, "FREQ/ADF2");
  cRadioSet* radios = Radios();
  const cFMGC_Position* record = RecordOf(kVor1);
  if (!radios || !record) {
    items[item].row = kMcduEndRow;
    return;
  }
  auto radioLock = radios->Lock();
  for (int receiver : {kVor1, kVor2, kIls, kAdf1, kAdf2}) item = DrawReceiver(item, *radios, receiver);
  const int vor1Course = radios->vor1.GetCourse();
  if (vor1Course >= 0)
    SetTextItemF(kColumnLeft, item++, 4, kMcduCyan, false, "%03d", vor1Course);
  else
    SetTextItem(0, item++, 4, kMcduCyan, false, "[  ]");
  const int vor2Course = radios->vor2.GetCourse();
  if (vor2Course >= 0)
    SetTextItemF(kColumnRight, item++, 4, kMcduCyan, false, "%03d", vor2Course);
  else
    SetTextItem(20, item++, 4, kMcduCyan, false, "[  ]");
  // An ILS course is large only if the pilot entered it. A tuned ILS without a course shows amber
  // strokes, an untuned one empty brackets.
  const int ilsCourse = radios->ils.GetCourse();
  if (ilsCourse >= 0)
    SetTextItemF(kColumnLeft, item++, 8, kMcduCyan, !record->ilsCourseEntered, "%03d", ilsCourse);
  else if (!radios->ils.untuned)
    SetTextItem(0, item++, 8, kMcduAmber, false, "\\\\\\");
  else
    SetTextItem(0, item++, 8, kMcduCyan, false, "[  ]");
  // The arrow offers the BFO while it is off.
  if (!radios->adf1.untuned)
    SetTextItemF(kColumnLeft, item++, 12, kMcduCyan, false, "%cADF1 BFO", radios->adf1.flag ? ' ' : '!');
  if (!radios->adf2.untuned)
    SetTextItemF(kColumnRight, item++, 12, kMcduCyan, false, "ADF2 BFO%c", radios->adf2.flag ? ' ' : '#');
  // The number of items varies with what is tuned, so the end mark must follow the last one
  // written, or items of an earlier, longer screen would remain.
  items[item].row = kMcduEndRow;
}
