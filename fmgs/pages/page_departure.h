#pragma once
// DEPARTURE (page 6): the runway, SID and SID transition of the origin of the plan being revised, chosen from
// the origin's procedure file into the temporary plan and committed by this page's INSERT. The company-route
// loader drives the same selections (and reads the SID lines' texts) on its own thread.
#include <cstdint>
#include <string>
#include <vector>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/pages/fp_revision.h"
#include "fmgs/pages/proc_headers.h"

class cFlightPlan;
struct cPlanAirport;

class cMCDUPage_Departure : public CMCDUPage {
 public:
  explicit cMCDUPage_Departure(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  static bool SelectRunway(cMCDUPage_Departure* page, int index, bool redraw);
  static bool SelectSid(cMCDUPage_Departure* page, int line, bool redraw);
  static bool SelectTrans(cMCDUPage_Departure* page, int line, bool redraw);

  int listMode = 0;  // 0 runways, 1 SIDs and transitions
  int firstEntry = 0;
  bool endShown = false;
  char originIdent[8] = {};
  bool sidChosen = false;
  int entryCount = 0;
  std::vector<std::string> sidNames;
  int sidSlot[4] = {-1, -1, -1, -1};
  int transSlot[4] = {-1, -1, -1, -1};
  static constexpr int noSidMarker = -2;

 private:
  using Header = cProcHeader;
  // 4 while the secondary plan is shown, else the revision state; 1 shows TMPY.
  int PageMode() const;
  cFlightPlan* EditedPlan() const;
  // The plan the selections edit: the temporary opened as needed (none while the secondary is shown).
  cFlightPlan* OpenEdited();
  // All SID headers of the origin, read once per draw; false when the ident is no airport ident.
  bool LoadHeaders(const char* icao);
  // Both return the next free item.
  int DrawRunways(const cPlanAirport* origin);
  int DrawSids(const cPlanAirport* origin);
  void Insert();

  cFPRevision rev_;
  std::vector<Header> headers_;  // by procedure index
  cProcHeaderCache headerCache_;  // the file's headers across draws
  int headerCount_ = 0;          // headers read before the first unreadable one
};
