#include "fmgs/pages/page_aircraft_data.h"

#include <cstdio>

#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/mcdu_fmgc_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"

namespace {

bool OnGroundPhase(int phase) { return phase == 0 || phase == 7; }

}  // namespace

void cMCDUPage_AircraftData::Activate(int) {
  idlePerfCyan = 0;
  swapPermitted = OnGroundPhase(device->link ? device->link->FlightPhase() : 0) ? 1 : 0;
  Draw();
}

void cMCDUPage_AircraftData::Draw() {
  // A page drawn before its first update still shows its scratchpad line.
  if (items[0].row == kMcduEndRow) SetTextItem(0, 0, 13, kMcduWhite, false, " ");
  char aircraft[16] = {};
  char engine[16] = {};
  char validity[2][64] = {};
  int cycle[2] = {};
  int source = 0;
  if (fmgc) {
    std::snprintf(aircraft, sizeof aircraft, "%s", fmgc->stored.aircraftType);
    std::snprintf(engine, sizeof engine, "%s", fmgc->stored.engineType);
    auto lock = fmgc->navDb.Lock();
    for (int slot = 0; slot < 2; ++slot) {
      std::snprintf(validity[slot], sizeof validity[slot], "%s", fmgc->navDb.validity[slot]);
      cycle[slot] = fmgc->navDb.cycle[slot];
    }
    source = fmgc->navDb.activeSource;
  }
  int item = 1;
  SetTextItem(kColumnCentre, item++, 0, kMcduWhite, false, aircraft);
  SetTextItem(0, item++, 1, kMcduWhite, true, " ENG");
  SetTextItem(0, item++, 2, kMcduGreen, false, engine);
  SetTextItem(0, item++, 3, kMcduWhite, true, " ACTIVE NAV DATA BASE");
  // The arrow stands on the line whose key makes that database the active one.
  SetTextItemF(kColumnLeft, item++, 4, kMcduCyan, false, "%c%s", source == 1 ? '!' : ' ', validity[0]);
  SetTextItemF(15, item++, 4, kMcduGreen, true, " %d", cycle[0]);
  SetTextItem(0, item++, 5, kMcduWhite, true, " SECOND NAV DATA BASE");
  SetTextItemF(kColumnLeft, item++, 6, kMcduCyan, false, "%c%s", source == 0 ? '!' : ' ', validity[1]);
  SetTextItemF(15, item++, 6, kMcduGreen, true, " %d", cycle[1]);
  SetTextItem(0, item++, 9, kMcduWhite, true, "CHG CODE");
  SetTextItem(0, item++, 10, kMcduCyan, false, "[ ]");
  SetTextItem(0, item++, 11, kMcduWhite, true, "IDLE/PERF");
  SetTextItemF(kColumnLeft, item++, 12, idlePerfCyan ? kMcduCyan : kMcduGreen, true, "%+3.1f/%+3.1f", 0.0,
               0.0);
  items[item].row = kMcduEndRow;
}

void cMCDUPage_AircraftData::Update() {
  CMCDUPage::Update();
  // A swap is served by the FMGC's update pass: the page shows the new database once it is open.
  if (fmgc && fmgc->resetsServed.load() != resetsDrawn_) {
    resetsDrawn_ = fmgc->resetsServed.load();
    Draw();
  }
}

void cMCDUPage_AircraftData::OnKey(int key, uint32_t flags) {
  CMCDUPage::OnKey(key, flags);
  if (key != kKeyLsk1L + 1 && key != kKeyLsk1L + 2) return;
  const int target = key == kKeyLsk1L + 1 ? 0 : 1;
  int active = target;
  if (fmgc) {
    auto lock = fmgc->navDb.Lock();
    active = fmgc->navDb.activeSource;
  }
  if (active != target) {
    // A swap discards the flight plans and every entry: refused in flight. The FMGC's update pass serves
    // it with a forced data reset, between two cycles.
    swapPermitted = OnGroundPhase(device->link ? device->link->FlightPhase() : 0) ? 1 : 0;
    if (swapPermitted)
      fmgc->RequestReset(target);
    else
      device->ShowMessage(0, "NOT ALLOWED");
  }
  Draw();
}
