#include "fmgs/hub/fmgc_data.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"

namespace {

// The L:vars the data reset writes: the entry handshakes to 1, the values to 0, in this order.
const char* const kResetToZeroFirst[] = {"MCDU_APP_QNH", "MCDU_APP_VAPP", "MCDU_Trans_alt",
                                         "MCDU_APP_MDA", "MCDU_APP_DH",   "MCDU_APP_LDGCONF"};
const char* const kResetToOne[] = {"MCDU_APP_QNH_ENT", "MCDU_Trans_alt_ENT", "MCDU_APP_MDA_ENT",
                                   "MCDU_APP_DH_ENT"};
const char* const kResetToZero[] = {"TS_AP_MCDU_RWYALT",
                                    "TS_AP_MCDU_RWYHDG",
                                    "TS_AP_MCDU_RWYGSANGLE",
                                    "MCDUAppType",
                                    "MCDU_THR_RED",
                                    "MCDU_THR_ACC",
                                    "MCDU_DepTrans_alt",
                                    "MCDU_Cruisealt",
                                    "MCDU_ZFW",
                                    "MCDU_BLOCK",
                                    "MCDU_V1",
                                    "MCDU_VR",
                                    "MCDU_V2",
                                    "MCDU_FLAPS",
                                    "MCDU_THS",
                                    "FADEC_FLXTEMP",
                                    "FDComBankReq",
                                    "MCDU_CrossTrackError",
                                    "MCDU_TOD_DIST",
                                    "MCDU_WPT_DEST_Dist",
                                    "MCDU_APP_VLS",
                                    "MCDU_FLT_PHS"};

}  // namespace

cFMGC_Data::cFMGC_Data(cFMGS_Root* root_) : root(root_ ? root_ : g_fmgsRoot.load()), stored(this, &navDb) {
  for (int side = 0; side < 2; ++side) {
    powerUpPulse[side].duration = 12.0;
    powerLossConfirm[side].duration = 0.1;
    sideLatch[side].resetDominant = 1;
  }
  oneShotPulse.duration = 1.0;
  arrivalConfirm.duration = 0.2;

  // The Documents folder; empty when the lookup found none.
  if (!os::DocumentsFolder().empty()) documentsFolder = TessaroFolder();

  InitPerfDefaults(&perfDefaults);

  for (int i = 0; i < kPlanCount; ++i) {
    plans[i] = new cFlightPlan(this, i <= kOffsetPlan);
    if (i == kActivePlan || i == kSecPlan) plans[i]->AddDefaultPoints();
  }
  planInUse = plans[kActivePlan];
  revState = kActivePlan;
  altnPlanInUse = plans[kAltnPlan];
  altnRevState = kAltnPlan;
  tmpyOpen = altnTmpyOpen = revOnAltn = 0;

  ZeroPosition(&positions[0]);
  ZeroPosition(&positions[1]);
  positionSide2 = 0;
  std::memset(static_cast<void*>(deselected), 0, sizeof deselected);
  deselectedCount = 0;
  gpsSelected = 1;
  powerUpPulseOut[0] = powerUpPulseOut[1] = 1;

  const std::string settings = std::string(documentsFolder) + "FMGS.ini";
  navDb.Open(documentsFolder.c_str(), false);
  fbwAttached = 0;
  leverPos1 = leverPos2 = 0.0;
  adiruInUse = nullptr;
  autoResetDone = 0;
  longStraightsAlternate = os::GetPrivateProfileInt("Common", "LongStraights_Alternate", 3, settings);
  coRteMain = new cCoRte_Store(false, plans[kActivePlan], documentsFolder.c_str());
  coRteAltn = new cCoRte_Store(true, plans[kAltnPlan], documentsFolder.c_str());
  hooks.clearCoRteLists = [](cFMGC_Data& hub) {
    for (cCoRte_Store* store : {hub.coRteMain, hub.coRteAltn}) {
      store->ClearAirways();
      store->ClearDirects();
    }
  };
  mcduLink = new cFmgcMcduLink(this);
}

cFMGC_Data::~cFMGC_Data() {
  delete mcduLink;
  mcduLink = nullptr;
  {
    std::lock_guard<os::CriticalSection> lock(fpLock);
    for (int i : {kActivePlan, kAltnPlan, kSecPlan, kSecAltnPlan, kTmpyPlan, kOffsetPlan, kAltnTmpyPlan,
                  kAltnSparePlan}) {
      delete plans[i];
      plans[i] = nullptr;
    }
    planInUse = altnPlanInUse = nullptr;
    delete coRteMain;
    delete coRteAltn;
    coRteMain = coRteAltn = nullptr;
  }
  navDb.Close();
}

bool cFMGC_Data::ResetAllData(bool force) {
  std::unique_lock<os::CriticalSection> lock(fpLock);
  if (autoResetDone && !force) return false;
  LogLine(g_fmgsLog, "Resetting all data%s.\n", force ? "" : " (flightmode 10 has been reached)");
  if (hooks.resetLNav) hooks.resetLNav(*this);

  planInUse->Clear();
  planInUse->perf->ResetAll();
  for (int i : {kTmpyPlan, kOffsetPlan, kAltnTmpyPlan, kAltnSparePlan, kSecPlan, kSecAltnPlan, kAltnPlan})
    plans[i]->Clear();
  // During a revision the plan in use is a temporary one: the active plan is reset as well, or a full reset
  // would keep the route and weights the pilot asked to clear.
  if (planInUse != plans[kActivePlan]) {
    plans[kActivePlan]->Clear();
    plans[kActivePlan]->perf->ResetAll();
  }

  if (hooks.resetPredictions) hooks.resetPredictions(*this);
  if (hooks.clearCoRteLists) hooks.clearCoRteLists(*this);
  ResetGuidanceState();
  ResetFlightState();

  for (const char* name : kResetToZeroFirst) cNamedVar(name).SetDouble(0.0);
  for (const char* name : kResetToOne) cNamedVar(name).SetDouble(1.0);
  for (const char* name : kResetToZero) cNamedVar(name).SetDouble(0.0);

  // FIX INFO's lines go with the data: the page forgets its fixes when it sees the reset count move.
  fixInfo = cFixInfoDisplay{};
  ++dataResets;
  if (hooks.writeFplData) hooks.writeFplData(*this, planInUse);
  autoResetDone = 1;
  // Page work comes before the flight-plan lock: the pages are reset and redrawn once it is released (by
  // the caller, when it holds the lock itself).
  const bool pagesByCaller = pageWorkAfterLock_;
  lock.unlock();
  if (!pagesByCaller) ResetPages();
  return true;
}

void cFMGC_Data::ResetPages() {
  if (hooks.resetPageStates) hooks.resetPageStates(*this);
  if (hooks.redrawCurrentPage) hooks.redrawCurrentPage(*this);
}

void cFMGC_Data::RequestReset(int databaseSource) {
  if (databaseSource >= 0) databaseSwapRequest = static_cast<int8_t>(databaseSource);
  resetRequested = 1;
}

void cFMGC_Data::ServeResetRequests() {
  if (!resetRequested.exchange(0)) return;
  const int source = databaseSwapRequest.exchange(-1);
  {
    // Pages edit plans under the flight-plan lock on their own threads: held from the reset until the new
    // database is open, so that no plan takes a key of the old source after the reset.
    std::lock_guard<os::CriticalSection> lock(fpLock);
    pageWorkAfterLock_ = true;
    if (mcduLink)
      mcduLink->ResetAllData(1);
    else
      ResetAllData(true);
    pageWorkAfterLock_ = false;
    if (source >= 0) {
      auto databaseLock = navDb.Lock();
      const cStoredData::DatabaseKeys keys = stored.TakeDatabaseKeys();
      navDb.activeSource = static_cast<uint8_t>(source);
      navDb.Close();
      navDb.Open(documentsFolder.c_str(), true);
      stored.RebindDatabaseKeys(keys);
    }
  }
  ResetPages();
  ++resetsServed;
}

double cFMGC_Data::GetPosLat() const { return positions[positionSide2 ? 1 : 0].fmgcLat; }

double cFMGC_Data::GetPosLon() const { return positions[positionSide2 ? 1 : 0].fmgcLon; }

void cFMGC_Data::ServeLateralRequest() {
  constexpr int kLatModeHeading = 1;
  constexpr int kLatModeNav = 3;
  constexpr int kLatStateEngaged = 2;
  const uint8_t request = latRequest.exchange(0);
  if (!request) return;
  // The pages read the lateral modes under the flight-plan lock on their threads.
  std::lock_guard<os::CriticalSection> lock(fpLock);
  if (request == kLatRequestNav) {
    // NAV engaged through the lateral-mode service, with its log line, when the guidance is there.
    if (hooks.setLNavMode) {
      hooks.setLNavMode(*this, kLatModeNav, kLatStateEngaged);
    } else {
      if (latActive != kLatModeNav) latChanged = 1;
      latActive = kLatModeNav;
      latModeState = kLatStateEngaged;
    }
  } else if (request == kLatRequestHdgArmNav) {
    if (latActive != kLatModeHeading) latChanged = 1;
    if (latArmedMode == kLatModeHeading) {
      latArmedMode = 0;
      latArmed = 0;
    }
    latActive = kLatModeHeading;
    latModeState = kLatStateEngaged;
    latArmedMode = kLatModeNav;
    latArmed = 1;
  }
}

void cFMGC_Data::ResetGuidanceState() {
  latRequest = 0;  // a reset drops an engagement not yet carried out
  engineOff = noEngineRunning = 0;
  apprTypeIlsOrNone = 0;
  oneShotRequest = oneShotHold = 0;
  for (int side = 0; side < 2; ++side) {
    powerUpPulse[side].Restart();
    powerUpPulseOut[side] = 0;
  }
  ResetTargets(false);
  if (hooks.resetGuidanceState) hooks.resetGuidanceState(*this);
}

void cFMGC_Data::ResetFlightState() {
  ResetTargets(true);
  if (hooks.resetFlightState) hooks.resetFlightState(*this);
}

bool cFMGC_Data::PlanInUseHasWaypoint(const char* ident) const {
  std::lock_guard<os::CriticalSection> lock(fpLock);
  for (const cFlightPlan* plan : plans) {
    if (!plan || !plan->HasAirports()) continue;
    for (const cFPWaypoint* w : plan->wpts)
      if (std::strcmp(w->ident, ident) == 0) return true;
  }
  return false;
}

void cFMGC_Data::SetPlanWaypointKeys(const char* ident, int32_t key) {
  std::lock_guard<os::CriticalSection> lock(fpLock);
  for (cFlightPlan* plan : plans) {
    if (!plan || !plan->HasAirports()) continue;
    for (cFPWaypoint* w : plan->wpts)
      if (std::strcmp(w->ident, ident) == 0) w->dbKey = key;
  }
}
