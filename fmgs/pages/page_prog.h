#pragma once
// PROG (page 38): the flight phase and flight number, the cruise altitude with the optimum and recommended
// maximum levels, the vertical deviation in descent, bearing and distance to a point the pilot names, and
// the required against the estimated navigation accuracy.
#include <cstdint>

#include "fmgs/hub/position_sources.h"
#include "fmgs/mcdu/mcdu_page.h"
#include "fmgs/navdata/nav_records.h"

class cMCDUPage_ProgTakeOff : public CMCDUPage {
 public:
  explicit cMCDUPage_ProgTakeOff(cMCDU_Device* device);

  void Update() override;
  void OnKey(int key, uint32_t flags) override;
  void Activate(int argument) override;
  void Draw() override;
  void AirportKey(int) override {}

  uint8_t optValid = 0;
  int32_t optLevel = 0;  // FL
  uint8_t recMaxValid = 0;
  int32_t recMaxFt = 0;
  int32_t bearing = -1;    // degrees magnetic; -1 none
  double distance = -1.0;  // NM
  cLookupCandidate reference;
  int32_t chosen = -1;  // the DUPLICATE NAMES choice; -1 none
  uint8_t referenceValid = 0;
  cRequiredAccuracy required;
  int32_t tick = 0;

 private:
  bool PlanComplete() const;
  void ComputeBearingDistance();
  void TakeCandidate();
  void ReadOptimum();
  void EnterReference();
  // Takes the required accuracy the cycle set for a new active leg or phase; true when there was one.
  bool FollowLegAccuracy();
  uint32_t legAccuracySerial_ = 0;
};
