#pragma once
// ARRIVAL (page 7): the approach (or a runway alone), the approach via, the STAR and the STAR transition of
// the destination of the plan being revised, listed from the destination's procedure file and runways and
// chosen into the temporary plan; committed by this page's INSERT. The company-route loader drives the same
// selections on its own thread and finds its lines through `lineName` and the order of the STAR list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/pages/fp_revision.h"
#include "fmgs/pages/proc_headers.h"

class cFlightPlan;
struct cPlanAirport;

class cMCDUPage_Arrival : public CMCDUPage {
 public:
  explicit cMCDUPage_Arrival(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // Lines are 0..2 of the last drawn screen.
  static bool SelectApproach(cMCDUPage_Arrival* page, int line, bool redraw);
  static bool SelectStar(cMCDUPage_Arrival* page, int line, bool redraw);
  static bool SelectVia(cMCDUPage_Arrival* page, int line, bool redraw);
  static bool SelectStarTrans(cMCDUPage_Arrival* page, int line, bool noTrans);

  struct RunwayMemo {
    std::string ident;
    int index = -1;
    int position = -1;
    int screen = -1;  // 999: shown as a runway entry
  };

  int listMode = 0;  // 0 approaches, 1 STARs and transitions, 2 approach vias
  char destIdent[8] = {};
  char lineName[3][20] = {};
  int entryCount = 0;
  int firstEntry = 0;
  std::vector<std::string> starNames;
  int lineRunway[3] = {-1, -1, -1};
  int apprSlot[3] = {-1, -1, -1};
  int starSlot[3] = {-1, -1, -1};
  int starTransSlot[3] = {-1, -1, -1};
  int viaSlot[3] = {-1, -1, -1};
  bool runwayEntry[3] = {};
  int noViaLine = -1;
  int noTransLine = -1;
  int apprListKind = 0;  // 0 approaches, 1 runways only, -1 the screen ended with runways without approach
  std::vector<RunwayMemo> runwayMemo;

 private:
  // 4 while the secondary plan is shown, else the revision state.
  int PageMode() const;
  bool SecondaryShown() const;
  const cFlightPlan* ShownPlan() const;
  cFlightPlan* EditedPlan() const;
  // The edited plan made ready for an edit: the temporaries opened (the secondary is edited itself).
  cFlightPlan* OpenEdited();
  // A via is chosen on the edited plan itself; the plan as it was before its first via is kept aside, so
  // that another via, NO VIA or a runway alone starts again from it. The kept plan counts only while the
  // edited plan is exactly as the last via left it (same slot, same waypoints): an edit in between, a plan
  // committed, dropped or replaced makes the plan of the moment the start of the next via.
  struct ViaStage {
    std::unique_ptr<cFlightPlan> before;
    const cFlightPlan* plan = nullptr;
    std::vector<int32_t> ids;  // the real waypoints the last via left
  };
  bool ViaStaged(const cFlightPlan* plan, int side) const;
  // Puts back the plan before the via when one is staged on it; else keeps the plan as the one before.
  void StageVia(cFlightPlan* plan, int side);
  void RecordVia(const cFlightPlan* plan, int side);
  // A runway alone drops a staged via: back to the plan before it.
  void DropVia(cFlightPlan* plan, int side);
  ViaStage viaStage_[2];  // the active side, the alternate side
  // Both sides' alternate plan is set (the runway L:vars are left alone when editing an alternate).
  bool AlternateExists() const;
  void Rebuild(cFlightPlan* plan);
  void ClearLines();
  void DrawRunwayLine(int k, const cNavRunway* rwy, const char* ilsIdent, bool selected, bool tmpy);
  void DrawApproaches(const cPlanAirport* dest, bool tmpy);
  void DrawStars(const cPlanAirport* dest, bool tmpy);
  void DrawVias(const cPlanAirport* dest, bool tmpy);
  void Insert();

  cFPRevision rev_;
  // Read once per draw: the selections act on the numbering of the last draw.
  std::vector<cProcHeader> headers_;
  cProcHeaderCache headerCache_;  // the file's headers across draws
  std::vector<cNavRunway> runways_;
  // The STAR shown on each line, apart from a transition that shares the line (whose text `lineName` keeps).
  char starLineName_[3][11] = {};
  int itemCursor_ = 0;  // the next item Draw writes
};

// Approach text of a FINAL (final true) or APPTR header: the kind word and the name without its first letter.
std::string ApproachText(const cProcHeader& header, bool final);
