#pragma once
// cFmgcMcduLink: the FMGC hub as the MCDU device, its page base and the entry parsers reach it. The hub owns
// one and outlives the device that holds it.
//
// Plans and their performance records are read and changed under the flight-plan lock. Callers run page
// work (the device's page lock), so the order is always page lock, then flight-plan lock.
#include <atomic>
#include <string>

#include "fmgs/hub/mcdu_fmgc_link.h"

class cFMGC_Data;

class cFmgcMcduLink : public cMcduFmgcLink {
 public:
  explicit cFmgcMcduLink(cFMGC_Data* hub);

  int FlightPhase() override;
  int RevisionMode() override;
  void SetRevisionMode(int mode) override;
  bool TemporaryPlanExists() override;
  bool ApproachActivated() override;
  void ClearApproachActivation() override;

  bool WeightInPounds() override;
  bool CostIndexSystem() override;
  double FuelCapacityTonnes() override;
  double MaxZeroFuelWeightTonnes() override;

  void StoreExternalEntry(McduExternalEntry entry, double value) override;
  // Runs the hub's data reset (flag non-zero: forced); when it ran, the cost-index convention is read again.
  // The MCDU page that asked draws itself afterwards.
  bool ResetAllData(int flag) override;
  void WriteTakeoffReport() override;
  double CourseAtRefDist(double distanceNm) override;
  void SetCruiseAltitude(int altitudeFt) override;

  bool AircraftIdentityValid() override;
  void SetAircraftIdentity() override;

  std::string MainCoRteName() override;
  void SetMainCoRteName(const std::string& name) override;
  bool CoRteExists(const std::string& name) override;
  bool CoRteSave(const std::string& name) override;

  // [Common] "CostIndexSystem" of "FMGS.ini" in the hub's Documents folder: the cost index runs 0-999 when
  // it is not 0. Without the file the convention stays as it was (0-999 from the start).
  bool ReadCostIndexSystem();

 private:
  cFMGC_Data* hub_;
  std::atomic<bool> ciSystem_{true};
};
