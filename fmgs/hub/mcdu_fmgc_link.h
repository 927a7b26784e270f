#pragma once
// What the MCDU device, its page base and the entry parsers use of the FMGC hub (its plans, performance
// record, company routes and stored data). The hub implements it; the device works without one (no plan, no
// record: the operations that need them do not run), and tests give their own.
#include <string>

// The external entries that outside gauges make through the request/value/acknowledgement L:vars.
enum class McduExternalEntry {
  BlockFuelKg,       // int, kg, already converted and rounded
  TakeoffFlaps,      // int
  ApproachQnh,       // double
  ApproachMda,       // int, ft
  V1,                // int, kt
  VR,                // int, kt
  V2,                // int, kt
  ApproachDh,        // int, ft
  ApproachTransAlt,  // int, ft
};

class cMcduFmgcLink {
 public:
  virtual ~cMcduFmgcLink() = default;

  // Flight phase 0-7 (0 preflight ... 5 approach, 6 go-around, 7 done).
  virtual int FlightPhase() = 0;
  // Revision mode of the plan in use (-1 none, 1, 5, ...), and its change.
  virtual int RevisionMode() = 0;
  virtual void SetRevisionMode(int mode) = 0;
  // A temporary flight plan is pending.
  virtual bool TemporaryPlanExists() = 0;
  // The approach-activation flag of the plan in use's performance record.
  virtual bool ApproachActivated() = 0;
  virtual void ClearApproachActivation() = 0;

  // Units and limits for the entry parsers.
  virtual bool WeightInPounds() = 0;
  virtual bool CostIndexSystem() = 0;  // cost index 0-999 instead of 0-99
  virtual double FuelCapacityTonnes() = 0;
  virtual double MaxZeroFuelWeightTonnes() = 0;

  // Stores a value entered from outside into the plan in use's record: set flag := (value != 0), second
  // flag := 1. The block fuel also clears the plan's predictions-computed flag.
  virtual void StoreExternalEntry(McduExternalEntry entry, double value) = 0;
  // The full data reset (flag 0: not forced); true when it ran. The caller redraws its page.
  virtual bool ResetAllData(int flag) = 0;
  virtual void WriteTakeoffReport() = 0;
  // Course at a distance along the plan in use; negative when there is none.
  virtual double CourseAtRefDist(double distanceNm) = 0;
  // A new cruise altitude from outside: the record's cruise altitude (set), its changed flag, and the
  // defaulted zero-fuel data.
  virtual void SetCruiseAltitude(int altitudeFt) = 0;

  // The aircraft identity of the stored data.
  virtual bool AircraftIdentityValid() = 0;
  virtual void SetAircraftIdentity() = 0;

  // Company routes: the MAIN route's name and the route files.
  virtual std::string MainCoRteName() = 0;
  virtual void SetMainCoRteName(const std::string& name) = 0;
  virtual bool CoRteExists(const std::string& name) = 0;
  virtual bool CoRteSave(const std::string& name) = 0;
};
