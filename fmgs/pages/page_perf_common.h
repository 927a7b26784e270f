#pragma once
// What the six PERF pages (TAKE OFF, CLB, CRZ, DES, APPR, GO AROUND) share: the plan they show (the secondary
// plan while the plan in use is in revision mode 5), the flight phase, the redraw every 30 update passes
// while shown, the speed line and the two-step approach-phase activation.
#include <cstdint>

#include "fmgs/mcdu/mcdu_page.h"

class cFlightPlan;
class cPerfInitData;
struct cValueSlot;

// A pilot entry: set, not computed.
void EnterSlot(cValueSlot& slot, int32_t value);

class cMCDUPage_Perf : public CMCDUPage {
 public:
  cMCDUPage_Perf(cMCDU_Device* device, int pageId) : CMCDUPage(device), pageId_(pageId) {}

  void Update() override;
  void OnKey(int key, uint32_t flags) final;
  void Activate(int argument) override;
  void AirportKey(int) override {}

  int32_t tick = 0;

 protected:
  // The page's own keys, under the flight-plan lock, on the plan shown (never null) and its record. Returns
  // the page to select once the lock is released (a page change takes the page lock), or -1.
  virtual int PerfKey(int key, cFlightPlan* plan, cPerfInitData* rec, int mode, int phase) = 0;
  // The plan shown and its mode: 4 for the secondary plan, else the index of the plan in use (0-2). Null
  // without a hub. Callers hold the flight-plan lock while they use it.
  cFlightPlan* Plan(int* mode) const;
  int Phase() const;
  // Item 0 (the scratchpad row) and, on the secondary plan, "SEC"; returns the next item.
  int Begin(int mode);
  void End(int item) { items[item].row = kMcduEndRow; }
  // " %3d/.%2d": a speed (kt) and a Mach number (x 100, to the nearest hundredth).
  void SpeedLine(int item, int row, int colour, int speed, double mach);
  // An int entry field: "%d"-style text in the small font when the system computed the value.
  void Value(int item, int column, int row, int colour, bool computed, const char* format, int value);
  // Rows 11-12 of CLB, CRZ and DES: the approach-phase prompts of the page of phase `ownPhase`.
  int ApproachPrompt(int item, int ownPhase, int mode, int state, int phase);
  // LSK6L of CLB, CRZ and DES: the previous page, or one step of the approach activation. Returns the page
  // to select (after the flight-plan lock is released), or -1.
  int ApproachKey(cPerfInitData* rec, int ownPhase, int previousPage, int mode, int phase);
  // CLR on a field that can be cleared: true when the CLR flag was set (it is taken).
  bool TakeClr();
  // The scratchpad split at "/" into first and second (25 bytes each); 0 with "BAD FORMAT" when there is no
  // part.
  int SplitParts(char* first, char* second);
  // THR RED/ACC of TAKE OFF and GO AROUND: CLR clears both heights; an entry "red/acc", "red" or "/acc" takes
  // each part that parses and writes its L:var; the scratchpad is cleared and the page redrawn either way.
  void HeightsKey(cValueSlot& red, cValueSlot& acc);
  // Row 10 of THR RED/ACC: "red/acc" in the colour, each part small when computed; a part not set shows
  // dashes rather than 0. Returns the next item.
  int HeightsRow(int item, const cValueSlot& red, const cValueSlot& acc, int colour);
  // CI of CLB, CRZ and DES: the cost index from the scratchpad; false when the parser refused it.
  bool CostIndexKey(cPerfInitData* rec);
  // A refusal: "NOT ALLOWED".
  void NotAllowed();
  // An accepted entry: the scratchpad is cleared.
  void Taken() { scratchpad[0] = '\0'; }

  int pageId_;
};
