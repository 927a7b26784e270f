#pragma once
// AIRWAYS (page 35): up to five airway rows after the revised waypoint, each an airway (VIA) flown from a
// FROM point to a TO point, their points read from the airway file and inserted into the temporary plan;
// a second airway typed under an open row is joined where the two meet. The company-route loader drives the
// same rows through EnterVia and EnterToWpt.
#include <cstdint>
#include <string>
#include <vector>

#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/pages/fp_revision.h"

class cFlightPlan;
struct cFPWaypoint;

class cMCDUPage_Airways : public CMCDUPage {
 public:
  explicit cMCDUPage_Airways(cMCDU_Device* device);

  void OnKey(int key, uint32_t flags) override;
  void Activate(int index) override;
  void Draw() override;
  void AirportKey(int) override {}

  static void EnterVia(cMCDUPage_Airways* page, const char* airway, const char* fromIdent);
  static bool EnterToWpt(cMCDUPage_Airways* page, const char* toIdent, const char* fromIdent,
                         bool clearScratchpad);
  static void FndAwys(cMCDUPage_Airways* page, const char* airway, char* viaBuffer, const char* fromIdent);
  static bool SetTPoint(cMCDUPage_Airways* page, const char* toIdent, int row, const char* fromIdent);
  static bool FindIntersection(cMCDUPage_Airways* page, const char* fromIdent, const char* newAirway,
                               int key);

  static constexpr int kRows = 5;
  struct Row {
    char via[10];
    char to[10];
  };
  struct Candidate {
    std::string ident;
    int segmentCount = 0;
    int occurrence = 0;
  };
  // One segment as the page uses it: idents bounded, the TO position.
  struct Segment {
    char from[8];
    char to[8];
    double toLat;
    double toLon;
  };

  int awyRevIndex = 0;
  // The revised waypoint is kept by id and looked up again in the plan shown under the lock, never held by
  // pointer across plan copies (-1: none).
  int awyRevId = -1;
  int awyInsertIndex = 0;
  int awyRowCount = 0;
  Row awyRows[kRows] = {};
  std::vector<Candidate> awyCandidates;
  char awyRevIdent[10] = {};

  // FROM of a row: the revised waypoint for the first, the TO of the row before for the others.
  const char* FromOf(int row) const;
  // All segments of an occurrence of the airway, in order.
  std::vector<Segment> ReadSegments(const char* airway, int occurrence) const;

 private:
  cFlightPlan* ShownPlan() const;
  // The revised waypoint in the plan shown; null when it is not there.
  cFPWaypoint* RevWpt() const;
  // The revised waypoint exists and has no leg type: the row actions stop with a log line.
  bool BadRevPoint() const;
  void ClearRows();
  // The completed rows into the MAIN company route; under the flight-plan lock.
  void MemorizeRows();
  void Insert();

  cFPRevision rev_;
};
