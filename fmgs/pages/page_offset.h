#pragma once
// OFFSET (page 40): prepares, inserts and deletes a lateral offset of the active plan between a START and
// an END waypoint, and holds the system's offset state that the path builder and the export read.
//
// The state is read by the path builder on the update thread while keys change it on the key threads: every
// change and every read happens under the hub's flight-plan lock. START, END and the candidate list are kept
// as waypoint ids and looked up again in the plan of the moment, since plan copies replace the records.
#include <cstdint>
#include <functional>
#include <vector>

#include "fmgs/core/nav_math.h"
#include "fmgs/path/lnav.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/pages/fp_revision.h"

class cFPWaypoint;

class cMCDUPage_Offset : public CMCDUPage {
 public:
  explicit cMCDUPage_Offset(cMCDU_Device* device);
  ~cMCDUPage_Offset() override;

  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  // The offset in force: the distance while the intercept angle is within 10..50, else 0.
  int GetActiveOffset() const;
  // how 0: quiet (ERASE, INIT A, reset); 2: "OFST DELETED" (zero distance, DIR TO, SEC activation);
  // -1: *DELETE. Any how but 0 also resets the path builder's offset state.
  void ClearOffset(int how);
  void SetOffsetDistance(int distance);
  void SetInterceptAngle(int angle);
  void SetReference();
  void PublishOffset();
  bool PointTarget(bool start);
  // The commit of an offset plan by any INSERT: published, referenced, the builder's inserted-offset build
  // allowed once.
  void AfterInsert();
  // What the path builder reads.
  void Settings(cOffsetSettings* out) const;

  int32_t offsetDist = 0;  // NM, negative left
  int32_t returnArg = 0;
  cLatLon refPoint = {-201.0, -201.0};
  double refCourse = 0.0;
  bool offsetInserted = false;
  int32_t interceptAngle = 30;
  int32_t listScroll = 0;
  int32_t startSel = -1;
  int32_t endSel = -1;
  int32_t startId = -1;
  int32_t endId = -1;
  std::vector<int32_t> listIds;  // the F-PLN WPTS candidates, ids in the active plan

 private:
  void Insert();
  // START or END in the displayed plan (the plan in use, else the active plan); null when gone.
  const cFPWaypoint* Find(int32_t id) const;
  const char* IdentOr(int32_t id, const char* none) const;

  cFPRevision rev_;
  // The path builder's services while this page answers the offset question; the ones it had before.
  struct Services : cLNavServices {
    cMCDUPage_Offset* page = nullptr;
    cLNavServices* base = nullptr;
    double PresentSpeedKt() override { return base->PresentSpeedKt(); }
    double PresentAltitudeFt() override { return base->PresentAltitudeFt(); }
    double PresentTrackDeg() override { return base->PresentTrackDeg(); }
    double PresentBankDeg() override { return base->PresentBankDeg(); }
    bool DirPageExists() override { return base->DirPageExists(); }
    int DirRadial() override { return base->DirRadial(); }
    bool DirIntcptInPlan() override { return base->DirIntcptInPlan(); }
    int DirTargetIndex(const cFlightPlan* p) override { return base->DirTargetIndex(p); }
    bool DirRadialOutbound() override { return base->DirRadialOutbound(); }
    bool DirTargetPosition(const cFlightPlan* p, cLatLon* out) override { return base->DirTargetPosition(p, out); }
    cLatLon DirInterceptPoint() override { return base->DirInterceptPoint(); }
    void DeleteRadialIn(bool d) override { base->DeleteRadialIn(d); }
    void RestoreDirRadial(int r) override { base->RestoreDirRadial(r); }
    bool OffsetPage(cOffsetSettings* out) override;
    void SetPredictionTimer(double s) override { base->SetPredictionTimer(s); }
    bool SelectedHeadingSequencing(cFlightPlan* p, int i) override {
      return base->SelectedHeadingSequencing(p, i);
    }
    void WriteCstrLVars(bool b) override { base->WriteCstrLVars(b); }
    void WriteDump(cFlightPlan* p) override { base->WriteDump(p); }
    void WriteFplData(cFlightPlan* p, bool r) override { base->WriteFplData(p, r); }
    bool Unlink(cLNavServices* gone, cLNavServices* replacement) override {
      if (base == gone) {
        base = replacement;
        return true;
      }
      return base->Unlink(gone, replacement);
    }
  } services_;
  std::function<void(cFMGC_Data&)> previousReset_;
};
