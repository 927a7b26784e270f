#pragma once
// RAD NAV (page 32): the navigation receivers VOR1, VOR2, ILS, ADF1 and ADF2. The pilot tunes a receiver by
// identifier or frequency, enters VOR and ILS courses, gives a receiver back to the autotuning with CLR and
// switches the ADF beat-frequency oscillators. A manual selection is kept in the FMGC position records, which
// the autotuning respects, and published to the panel through the MCDU_VOR/ILS/ADF L:vars.
#include <cstdint>

#include "fmgs/core/list.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"

class CAbstractRadio;
class cRadioSet;
struct cFMGC_Position;

class cMCDUPage_RadNav : public CMCDUPage {
 public:
  // The receivers, as the page numbers the one awaiting a choice.
  enum Receiver : int32_t { kNone = 0, kVor1 = 1, kVor2 = 2, kIls = 3, kAdf1 = 4, kAdf2 = 5 };

  explicit cMCDUPage_RadNav(cMCDU_Device* device) : CMCDUPage(device) {}

  void Update() override;
  void OnKey(int key, uint32_t flags) override;
  // 0 only draws; n >= 1 tunes the receiver awaiting a choice to candidate n of the device's first list (the
  // answer of DUPLICATE NAMES, or of this page for a single candidate), or to pilot-stored navaid slot n
  // when NEW NAVAID answers.
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  int32_t tickCount = 0;
  int32_t awaiting = kNone;

 private:
  cRadioSet* Radios() const;
  CAbstractRadio* RadioOf(cRadioSet& radios, int receiver) const;
  cFMGC_Position* RecordOf(int receiver) const;
  void EnterStation(int receiver);
  void EnterFrequency(int receiver);
  void EnterIdent(int receiver);
  void TuneChoice(int receiver, const cLookupCandidate& entry);
  void ReturnToAuto(int receiver);
  void EnterCourse(int receiver);
  void SwitchBfo(int receiver);
  // The receiver lines of the screen.
  int DrawReceiver(int item, cRadioSet& radios, int receiver);

  // The candidates of the identifier entry the page awaits an answer for; DUPLICATE NAMES sorts the device's
  // copy, so an answer is only taken while this list is the page's own.
  uint8_t ownList = 0;
};
