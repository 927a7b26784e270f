#pragma once
// FIX INFO (page 39): up to four reference fixes, each with two radials, a radius and an abeam line. For
// each the page finds where the plan in use crosses it, shows the predicted time, distance to go and
// altitude there, hands the line or circle to the navigation display through the export file, and inserts
// the crossing point into the plan on request. It works on the plan in use directly (no temporary plan).
#include <array>
#include <cstdint>
#include <memory>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"

class cFlightPlan;

struct FixInfoElement {
  int value = -1;  // true radial (0, 1), bearing from the fix to the abeam crossing (2), radius NM (3)
  int utc = -1;    // s
  int dtg = -1;    // NM
  int alt = -1;    // ft
  double lat = -201.0;
  double lon = -201.0;
  int nextWptId = -1;  // the plan waypoint after the crossing
  bool inserted = false;
  char name[11] = {};
};

struct FixInfoFix {
  std::unique_ptr<cLookupCandidate> refPoint;  // allocated on first use
  int entryKind = -1;
  int choice = -1;
  bool isSet = false;
  std::unique_ptr<std::array<FixInfoElement, 4>> elements;  // 0, 1 radials, 2 abeam, 3 radius
};

class cMCDUPage_FixInfo : public CMCDUPage {
 public:
  explicit cMCDUPage_FixInfo(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  void AppPt();
  void InsertPt(cFlightPlan* plan, int element);
  void CalcRadial(int element);
  void CalcRadius();
  // The fix (-1: the one shown) has an element block and the element a crossing.
  bool HasCrossing(int fix, int element) const;
  void EnsureFixStorage();
  static void ClearFixElement(FixInfoElement* e) { *e = FixInfoElement{}; }
  // The data reset: every fix forgotten.
  void ResetFixes();
  // ResetFixes once for each data reset of the hub since the page last looked.
  void FollowDataReset();

  FixInfoFix fixes[4];
  int fixSel = 0;
  int fixRadial1[4] = {};
  int fixRadial2[4] = {};
  uint32_t resetsSeen = 0;  // the hub's data reset count this page's fixes belong to

 private:
  FixInfoFix& Fix() { return fixes[fixSel]; }
  bool HasName() const;
  void EnterRefFix();
  bool EnterRunway();
  void ClearElements();
  void RadialKey(int element, int* typed, const char* logFormat);
  // The export's copy of this fix's reference and crossing names, under the flight-plan lock.
  void Publish();
  void RemoveDisplay(int element);
  void WriteExport();
  void DrawPredictions(int row, const FixInfoElement& e, int* item);
};

// floor(x + 0.5), never below 0.
int RoundNonNegative(double x);
