#pragma once
// cFMGC_Data: the flight-management hub. It holds the power state of the two FMGC sides, the aircraft and
// autopilot-interface state, the eight flight plans with the plan being shown and edited, the flight-plan
// lock, the navigation database, the performance defaults, the pilot-stored data, the position records and
// the module's Documents folder. The module frame builds one and keeps it in root slot 2; the update thread
// runs its cycle (Update) once per pass.
#include <atomic>
#include <cstdint>
#include <functional>

#include "fmgs/equipment/electric_device.h"
#include "fmgs/equipment/equipment_link.h"
#include "fmgs/hub/aircraft_state.h"
#include "fmgs/hub/ap_targets.h"
#include "fmgs/hub/autopilot_state.h"
#include "fmgs/hub/fmgc_position.h"
#include "fmgs/hub/position_sources.h"
#include "fmgs/hub/logic_elements.h"
#include "fmgs/hub/managed_targets.h"
#include "fmgs/navdata/nav_database.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/navdata/pilot_stored.h"
#include "fmgs/plan/fix_elements.h"
#include "fmgs/plan/perf_defaults.h"
#include "fmgs/plan/plan_owner.h"
#include "platform/os/sync.h"

class cADIRU_Device;
class cCoRte_Store;
class cFMGC_Data;
class cFPWaypoint;
class cFmgcMcduLink;
class cFlightPlan;
class cPerfContext;
struct cFMGS_Root;

// The steps of the cycle and of the data reset that belong to the guidance, predictions, position,
// equipment, page and export code. Each runs when it is set and does nothing while it is empty; the code that
// implements a step sets it when the hub is built (tests set their own).
struct cFmgcHooks {
  // Autopilot interface and lateral guidance. readAPButtons also zeroes the roll integrator when an
  // autopilot has just engaged.
  std::function<void(cFMGC_Data&)> resetGuidanceState;
  std::function<void(cFMGC_Data&)> resetFlightState;
  std::function<void(cFMGC_Data&)> updateIlsDeviations;
  std::function<void(cFMGC_Data&)> filterAircraftState;
  std::function<void(cFMGC_Data&)> readAPButtons;
  std::function<void(cFMGC_Data&)> updateSpeedTargets;
  std::function<void(cFMGC_Data&)> updateModes;
  std::function<void(cFMGC_Data&)> updateLateralGuidance;
  // The lateral modes: action 2 engages the mode, 1 arms it, 0 drops it.
  std::function<void(cFMGC_Data&, int mode, int action)> setLNavMode;
  // Predictions: the update of each pass, the data reset of the context, and its flight phase (0-7).
  std::function<void(cFMGC_Data&)> updatePredictions;
  std::function<void(cFMGC_Data&)> resetPredictions;
  std::function<int(const cFMGC_Data&)> flightPhase;
  // Path builder and lateral navigation: a quiet build of one plan, fly_lnav on a plan, the guidance reset.
  std::function<void(cFMGC_Data&, cFlightPlan*)> fpUpdate;
  std::function<void(cFMGC_Data&, cFlightPlan*)> flyLnav;
  std::function<void(cFMGC_Data&)> resetLNav;
  // Position sources and radio navigation.
  std::function<void(cFMGC_Data&)> checkPositionAccuracy;
  // The TO waypoint of the lateral guidance; null while there is none (the autotuning then waits).
  std::function<const cFPWaypoint*(const cFMGC_Data&)> toWaypoint;
  // A message on the MCDU's scratchpad (type 0 normal, 1 amber).
  std::function<void(cFMGC_Data&, int type, const char* text)> showMessage;
  std::function<void(cFMGC_Data&)> radNavAutotune;
  // The first (and in-use) inertial/air-data unit; false when there is none.
  std::function<bool(const cFMGC_Data&, cAdiruSample*)> adiruSample;
  // Pages: the OFFSET and FIX INFO resets of the data reset, and the redraw of the current page.
  std::function<void(cFMGC_Data&)> resetPageStates;
  std::function<void(cFMGC_Data&)> redrawCurrentPage;
  // The flight-plan export file, written from a plan.
  std::function<void(cFMGC_Data&, cFlightPlan*)> writeFplData;
  // Asks the F-PLN page to publish the waypoint the ND centres on (the export's redraw); may run under the
  // flight-plan lock, so it must not wait for the MCDU's page lock.
  std::function<void(cFMGC_Data&)> publishFplnIndex;
  // Empties the airway and direct-waypoint lists of both company-route stores.
  std::function<void(cFMGC_Data&)> clearCoRteLists;
};

// Autopilot-interface button and request flags, in their order.
struct cApFlags {
  uint8_t trackFpa = 0;  // 0 heading and vertical speed, 1 track and flight-path angle
  uint8_t hdgTrkChanged = 0;
  uint8_t fdChanged = 0;
  uint8_t toggleRequest = 1;
  uint8_t toggled = 0;  // inverted by the cycle on each toggle request
  uint8_t ap1Request = 1;
  uint8_t ap2Request = 0;
  uint8_t locChanged = 0;
  uint8_t locFlag = 0;
  uint8_t loc2Changed = 0;
  uint8_t vertApproach = 0;
  uint8_t expChanged = 0;
  uint8_t expedite = 0;
  uint8_t spare[3] = {};
};

class cFMGC_Data : public cElectricDeviceAC, public cStoredDataPlans, public cPlanOwner, public cEquipmentLink {
 public:
  // Plan indexes. (The pages' contract lists the same plans as activePlan, tmpyPlan, offsetPlan,
  // altnTmpyPlan, altnSparePlan, altnPlan, secPlan, secAltnPlan; the indexes here decide.)
  enum PlanIndex : int {
    kActivePlan = 0,
    kTmpyPlan = 1,
    kOffsetPlan = 2,  // second temporary plan (offset and arrival revisions)
    kAltnPlan = 3,    // alternate of the active plan
    kSecPlan = 4,
    kSecAltnPlan = 5,
    kAltnTmpyPlan = 6,   // temporary copy of the alternate while it is revised
    kAltnSparePlan = 7,  // second temporary alternate
    kPlanCount = 8,
  };

  // Needs the module's root (g_fmgsRoot) unless one is given; opens the navigation database on the
  // Documents folder.
  explicit cFMGC_Data(cFMGS_Root* root = nullptr);
  ~cFMGC_Data() override;
  cFMGC_Data(const cFMGC_Data&) = delete;
  cFMGC_Data& operator=(const cFMGC_Data&) = delete;

  // One pass of the update thread: power logic, the FMGC cycle while a side is operative, line-up distance.
  void Update();
  // The FMGC cycle; 0.
  int FmgsCycle();

  // Clears every plan and the flight data; once until re-armed unless forced. Takes the flight-plan lock.
  // Resets the cycle's own state too: runs on the update thread only, between two cycles (keys on other
  // threads ask with RequestReset). The page resets and the redraw run after the lock is released.
  bool ResetAllData(bool force);
  // A key (on any thread) asks for a forced data reset; with a source index >= 0 the database of that
  // source first becomes the active one. Update serves the request before its cycle, on the update thread;
  // resetsServed counts the requests served, so that a page can redraw once its request is done.
  void RequestReset(int databaseSource = -1);
  void ServeResetRequests();
  std::atomic<uint8_t> resetRequested{0};
  std::atomic<int8_t> databaseSwapRequest{-1};
  std::atomic<uint32_t> resetsServed{0};
  // DIR TO's INSERT asks for NAV (kLatRequestNav) or for the present heading with NAV armed
  // (kLatRequestHdgArmNav); the cycle serves it on the update thread before its mode logic, so that the
  // lateral modes are only ever written there.
  static constexpr uint8_t kLatRequestNav = 1;
  static constexpr uint8_t kLatRequestHdgArmNav = 2;
  std::atomic<uint8_t> latRequest{0};
  void ServeLateralRequest();
  // Data resets done (ResetAllData), so that a page holding its own copy of reset data can follow.
  std::atomic<uint32_t> dataResets{0};
  // The page part of a data reset: the OFFSET and FIX INFO states and the redraw. Never under the lock.
  void ResetPages();

  // The required accuracy follows the active leg: at each new TO waypoint (sequencing, a direct-to) or
  // flight phase the cycle sets legAccuracy for it (SetRequiredAccuracy, under the flight-plan lock) and
  // moves legAccuracySerial on; the PROG page takes the record when it sees a new serial.
  void FollowActiveLegAccuracy();
  cRequiredAccuracy legAccuracy;  // guarded by fpLock
  std::atomic<uint32_t> legAccuracySerial{0};

  // Aircraft position of the selected position record, degrees.
  double GetPosLat() const override;
  double GetPosLon() const override;

  // Position sources: the inertial, radio and true positions of both sides, the FMGC position with its
  // estimated error, and "A/C POSITION INVALID" once per loss.
  void CheckPositionAccuracy();
  bool IsNavaidDeselected(int32_t key) const;

  // cEquipmentLink.
  cLatLon SelectedSidePosition() const override { return {GetPosLat(), GetPosLon()}; }
  const char* SettingsFolderWhilePlanInUse() const override {
    return planInUse ? documentsFolder.c_str() : nullptr;
  }
  // Flight phase of the prediction context (0 without one).
  int FlightPhase() const override { return hooks.flightPhase ? hooks.flightPhase(*this) : 0; }
  bool AdiruSample(cAdiruSample* out) const override {
    return hooks.adiruSample && hooks.adiruSample(*this, out);
  }
  cNavDatabase& NavDb() override { return navDb; }
  const cPerfDefaults& PerfDefaults() const override { return perfDefaults; }
  const cFlightPlan* PlanInUse() const override { return planInUse; }

  void ResetGuidanceState();
  void ResetFlightState();

  // Managed or selected speed; a change marks the speed modes of the active plan's performance record by
  // flight phase and is logged.
  void SetSpeedManaged(bool managed);
  // The vertical modes: engaging, arming and dropping mode m.
  void EngageVertMode(int32_t mode);
  void ArmVertMode(int32_t mode);
  void DropVertMode(int32_t mode);
  // The selected targets' part of the resets (flight: the reset after a side came up).
  void ResetTargets(bool flight);

  cFlightPlan* activePlan() const { return plans[kActivePlan]; }
  cFlightPlan* tmpyPlan() const { return plans[kTmpyPlan]; }
  cFlightPlan* offsetPlan() const { return plans[kOffsetPlan]; }
  cFlightPlan* altnPlan() const { return plans[kAltnPlan]; }
  cFlightPlan* secPlan() const { return plans[kSecPlan]; }
  cFlightPlan* secAltnPlan() const { return plans[kSecAltnPlan]; }
  cFlightPlan* altnTmpyPlan() const { return plans[kAltnTmpyPlan]; }
  cFlightPlan* altnSparePlan() const { return plans[kAltnSparePlan]; }
  // The FIX INFO page's lines and circle for the export file; under the flight-plan lock.
  cFixInfoDisplay fixInfo;

  // cStoredDataPlans: plans in use are those with both airports set.
  bool PlanInUseHasWaypoint(const char* ident) const override;
  void SetPlanWaypointKeys(const char* ident, int32_t key) override;

  cFmgcHooks hooks;

  cElectricDeviceDC dcSide1;
  cElectricDeviceDC dcSide2;
  cApFlags apFlags;
  cApTargets ap;  // the selected targets of the autopilot interface
  double onGroundTimer = 0.0;  // s
  double airborneTimer = 0.0;
  double autotuneTimer = 0.0;   // period 24 s
  double pathBuildTimer = 0.0;  // period 2 s
  uint8_t onGround5s = 0;
  uint8_t airborne5s = 0;
  uint8_t latChanged = 0;
  uint8_t vertChanged = 0;
  cFMGS_Root* root;
  cADIRU_Device* adiruInUse = nullptr;  // the unit in use (root slot 0), not owned
  int32_t latModeState = 0;
  int32_t latArmed = 0;
  int32_t latActive = 0;
  int32_t latArmedMode = 0;
  int32_t vertActive = 0;
  int32_t vertArmed = 0;
  int32_t vertArmed2 = 0;
  // Read by other threads without the lock.
  std::atomic<uint8_t> side1Operative{0};
  std::atomic<uint8_t> side2Operative{0};
  uint8_t side1CameUp = 0;
  uint8_t side2CameUp = 0;
  uint8_t eitherCameUp = 0;
  cLogicEdge powerUpEdge[3];    // side 1, side 2, either side
  cLogicTimer powerUpPulse[2];  // 12 s from power-up
  uint8_t powerUpPulseOut[2] = {1, 1};
  cLogicLatch sideLatch[2];
  cLogicTimer powerLossConfirm[2];  // 0.1 s without power
  cAircraftState aircraft;
  cAutopilotState apState;  // AP/FD engagement, mode logic and lateral guidance (the guidance code writes it)

  // The autopilot-interface members the cycle itself keeps.
  double frameDt = 0.0;       // s, the time step of the pass
  double fiveSecTimer = 5.0;  // counts up to 5 s once reset to 0
  double heightAgl = 0.0;     // ft, token 614
  uint8_t above30ft = 0;
  uint8_t engineOff = 0;  // an engine is not running
  uint8_t engineJustStopped = 0;
  uint8_t noEngineRunning = 0;
  cLogicEdge engineStopEdge;
  uint8_t apprTypeIlsOrNone = 0;  // the active plan's approach type is 0 or 1
  uint8_t oneShotRequest = 0;
  uint8_t oneShotHold = 0;
  cLogicTimer oneShotPulse;  // 1 s
  uint8_t planComplete = 0;
  uint8_t planJustCompleted = 0;
  cLogicEdge planCompleteEdge;
  int32_t speedAtEngineStop = 0;  // kt
  cManagedTargets managed;        // written by the predictions each pass
  double engineAvg = 0.0;         // tokens 626 and 645
  double engineAvgRate = 0.0;     // per s
  double engineAvgRef = 0.0;
  uint8_t engineAvgRefSet = 0;
  double lineUpDistWritten = 0.0;  // NM, last value of "MCDU_LineUP_Dist"

  // The flight-plan lock: every change of a plan holds it; re-entrant.
  mutable os::CriticalSection fpLock;
  int32_t revState = 0;      // index of the plan in use: 0, 1 or 2
  int32_t altnRevState = 3;  // index of the alternate in use: 3, 6 or 7
  uint8_t tmpyOpen = 0;      // a temporary plan exists
  uint8_t altnTmpyOpen = 0;  // a temporary alternate exists
  uint8_t revOnAltn = 0;     // the alternate of the secondary plan is shown
  cFlightPlan* planInUse = nullptr;
  cFlightPlan* altnPlanInUse = nullptr;
  cFlightPlan* plans[kPlanCount] = {};
  cNavDatabase navDb;
  cPerfContext* perfContext = nullptr;
  cPerfDefaults perfDefaults;
  cStoredData stored;
  // The company routes being built: MAIN on the active plan, ALTN on its alternate (owned).
  cCoRte_Store* coRteMain = nullptr;
  cCoRte_Store* coRteAltn = nullptr;
  cFMGC_Position positions[2];
  int32_t positionSide2 = 0;
  uint8_t gpsSelected = 1;
  cLookupCandidate deselected[6];
  int32_t deselectedCount = 0;
  uint8_t autoResetDone = 0;
  bool pageWorkAfterLock_ = false;  // set while ServeResetRequests holds the lock around a reset
  cLogicTimer arrivalConfirm;  // the autotuning's 0.2-s arrival confirmation
  // The leg and phase that legAccuracy was last set for (the update thread's own).
  const cFPWaypoint* accuracyTo_ = nullptr;
  char accuracyIdent_[20] = {};
  int accuracyPhase_ = -1;
  std::atomic<uint8_t> fbwAttached{0};  // set by the "FBW_DataExchange" pipe thread
  // What the fly-by-wire reply and its log line read; the guidance writes them on each pass.
  std::atomic<double> rollCommand{0.0};      // the lateral guidance's roll control, -20..20
  std::atomic<uint8_t> apEngaged{0};         // autopilot 1 or 2 engaged
  std::atomic<double> trackAngleError{0.0};  // degrees
  std::atomic<double> bankRequest{0.0};      // the bank request written to "FDComBankReq"
  double leverPos1 = 0.0;
  double leverPos2 = 0.0;
  int32_t longStraightsAlternate = 3;  // [Common] "LongStraights_Alternate"
  // The user's Documents + "\Kestrane\Tessaro\", of any length (a Windows MAX_PATH buffer left the module
  // without its folder under a deep Documents path).
  std::string documentsFolder;
  // What the MCDU device and its pages use of the hub; owned, built last and deleted first.
  cFmgcMcduLink* mcduLink = nullptr;
};
