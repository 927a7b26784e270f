/*
 * Passes the MCDU side's requests on to the plan in use, the stored data and the main company
 * route of the FMGC hub. The methods that use planInUse take the hub's flight-plan lock for the
 * whole access and look the pointer up again on each call, because no plan pointer is kept here.
 * Without a plan, setters do nothing and getters return a neutral value. The cost-index convention
 * is the one setting held in this class: it is read from the ini file at construction and again
 * after a data reset that ran.
 */
#include "fmgs/hub/fmgc_mcdu_link.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/takeoff_report.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"

// The hub's documentsFolder must be filled in before this runs; otherwise the ini read returns
// early and ciSystem_ stays true until a later read.
cFmgcMcduLink::cFmgcMcduLink(cFMGC_Data* hub) : hub_(hub) { ReadCostIndexSystem(); }

int cFmgcMcduLink::FlightPhase() { return hub_->FlightPhase(); }

int cFmgcMcduLink::RevisionMode() {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  return hub_->planInUse ? hub_->planInUse->revMark : -1;
}

void cFmgcMcduLink::SetRevisionMode(int mode) {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  if (hub_->planInUse) hub_->planInUse->revMark = mode;
}

bool cFmgcMcduLink::TemporaryPlanExists() {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  return hub_->tmpyOpen != 0;
}

bool cFmgcMcduLink::ApproachActivated() {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  return hub_->planInUse && hub_->planInUse->perf->apprActivated == 1;
}

void cFmgcMcduLink::ClearApproachActivation() {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  if (hub_->planInUse) hub_->planInUse->perf->apprActivated = 0;
}

bool cFmgcMcduLink::WeightInPounds() { return hub_->perfDefaults.weightInLb != 0; }

bool cFmgcMcduLink::CostIndexSystem() { return ciSystem_; }

// The hub's entry limits: the first upper bound of a weight entry for the block fuel, the zero-fuel-weight
// bound for the ZFW.
double cFmgcMcduLink::FuelCapacityTonnes() { return hub_->perfDefaults.fuelCapacity; }

double cFmgcMcduLink::MaxZeroFuelWeightTonnes() { return hub_->perfDefaults.weightLimit3; }

bool cFmgcMcduLink::ReadCostIndexSystem() {
  if (hub_->documentsFolder[0] == '\0') return false;
  // The file name is appended directly, so documentsFolder has to end with its own separator.
  const std::string path = std::string(hub_->documentsFolder) + "FMGS.ini";
  // 259 characters is the Windows path limit of 260 less the terminating null.
  if (path.size() > 259) return false;
  // The open only tests that the file exists. The profile read below defaults to 0, so without
  // this test a missing file would switch the convention to 0-99 instead of leaving it unchanged.
  FILE* file = os::OpenFile(path, "rb");
  if (!file) return false;
  std::fclose(file);
  ciSystem_ = os::GetPrivateProfileInt("Common", "CostIndexSystem", 0, path) != 0;
  return true;
}

void cFmgcMcduLink::StoreExternalEntry(McduExternalEntry entry, double value) {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  cFlightPlan* plan = hub_->planInUse;
  if (!plan) return;
  cPerfInitData* r = plan->perf;
  // Set while the value is not 0; the second flag marks an entry that did not come from the keys.
  auto store = [&](cValueSlot* slot) {
    int32_t v;
    // A value that does not convert leaves the slot exactly as it was.
    if (!TruncateToInt(value, &v)) {
      LogLine(g_fmgsLog, "External entry %d refused: %g.\n", static_cast<int>(entry), value);
      return;
    }
    slot->value = v;
    slot->set = v != 0;
    slot->computed = 1;
  };
  switch (entry) {
    case McduExternalEntry::BlockFuelKg:
      store(&r->block);
      plan->predicted = 0;
      break;
    case McduExternalEntry::TakeoffFlaps:
      store(&r->flaps);
      break;
    case McduExternalEntry::ApproachQnh:
      // The QNH bypasses store, which would cut its fraction: 29.92 has to stay 29.92.
      r->qnh.value = value;
      r->qnh.set = value != 0.0;
      r->qnh.computed = 1;
      break;
    case McduExternalEntry::ApproachMda:
      store(&r->mda);
      break;
    case McduExternalEntry::V1:
      store(&r->v1);
      break;
    case McduExternalEntry::VR:
      store(&r->vr);
      break;
    case McduExternalEntry::V2:
      store(&r->v2);
      break;
    case McduExternalEntry::ApproachDh:
      store(&r->dh);
      break;
    case McduExternalEntry::ApproachTransAlt:
      store(&r->arrTransAlt);
      break;
  }
}

bool cFmgcMcduLink::ResetAllData(int flag) {
  if (!hub_->ResetAllData(flag != 0)) return false;
  // The flight-state reset reads the cost-index convention again.
  ReadCostIndexSystem();
  return true;
}

void cFmgcMcduLink::WriteTakeoffReport() {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  // The leading :: selects the free function; without it the name would resolve to this method,
  // which takes no arguments.
  if (hub_->planInUse) ::WriteTakeoffReport(*hub_, *hub_->planInUse);
}

double cFmgcMcduLink::CourseAtRefDist(double distanceNm) {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  return hub_->planInUse ? GetCourse_AtRefDist(hub_->planInUse, distanceNm) : -1.0;
}

void cFmgcMcduLink::SetCruiseAltitude(int altitudeFt) {
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  if (!hub_->planInUse) return;
  cPerfInitData* r = hub_->planInUse->perf;
  r->crzAlt.value = altitudeFt;
  r->crzAlt.set = 1;
  // Unlike StoreExternalEntry, this leaves computed at 0, so the altitude counts as one entered
  // from the keys.
  r->crzAlt.computed = 0;
  r->crzLevelChanged = 1;
  r->DefaultZfwData(hub_);
}

bool cFmgcMcduLink::AircraftIdentityValid() { return hub_->stored.identityValid != 0; }

void cFmgcMcduLink::SetAircraftIdentity() { hub_->stored.SetAircraftIdentity(); }

std::string cFmgcMcduLink::MainCoRteName() { return hub_->coRteMain ? hub_->coRteMain->name : ""; }

void cFmgcMcduLink::SetMainCoRteName(const std::string& name) {
  if (hub_->coRteMain) hub_->coRteMain->SetName(name.c_str());
}

bool cFmgcMcduLink::CoRteExists(const std::string& name) {
  if (!hub_->coRteMain) return false;
  // The query works through the main route object, so the name asked for stays set there
  // afterwards.
  hub_->coRteMain->SetName(name.c_str());
  return hub_->coRteMain->Exists();
}

bool cFmgcMcduLink::CoRteSave(const std::string& name) {
  if (!hub_->coRteMain) return false;
  // Held over both calls, so no other holder of the lock can change the plan between naming and
  // saving.
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  hub_->coRteMain->SetName(name.c_str());
  return hub_->coRteMain->Save();
}
