/*
 * Creates the prediction state of one hub, sets its atmosphere and reads its cost-index scale. The
 * context owns its two lists, made in the constructor and deleted in the destructor. Both
 * atmosphere setters derive the sea-level density from the temperature deviation, so the two
 * values must change together, and they move the plan's tropopause as well. The hub is looked up
 * through root at each use and can be null.
 */
#include "fmgs/predictions/perf_context.h"

#include <cstdio>
#include <string>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/predictions/atmosphere.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/path/profile_source.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"

namespace {

// Pressure over the gas constant: divided by 288.15 K it gives about 1.225 kg/m3.
constexpr double kSeaLevelDensityLaw = 101325.0 / 287.04;

}  // namespace

cPerfContext::cPerfContext(cFMGS_Root* root_)
    : root(root_), cstrPredictions(new cList<cCstrPrediction>()), profilePoints(new cList<cProfilePoint>()) {
  // Set before the read, which leaves the value alone when there is no hub or the path is too
  // long.
  ciSystem = 1;
  ReadCostIndexSystem(this);
}

cPerfContext::~cPerfContext() {
  cstrPredictions->Clear();
  delete cstrPredictions;
  cstrPredictions = nullptr;
  profilePoints->Clear();
  delete profilePoints;
  profilePoints = nullptr;
}

cFMGC_Data* cPerfContext::Hub() const { return root ? root->fmgcData : nullptr; }

void cPerfContext::ResetFlightPhase() {
  flightPhase = 0;
  cNamedVar("MCDU_FLT_PHS").SetDouble(0.0);
}

void cPerfContext::ResetISA(cFlightPlan* plan) {
  isaDeviation = 0.0;
  if (plan && plan->perf) {
    plan->perf->tropo.value = 11000;
    plan->perf->tropo.set = 1;
    plan->perf->tropo.computed = 1;
  }
  rhoSeaLevel = kSeaLevelDensityLaw / (isaDeviation + atmo::kSeaLevelTemp);
}

void cPerfContext::SetISAFromTemp(double tempC, double altitudeFt) {
  // Standard air cools by 0.0065 K per metre. At 10000 ft that is 19.8 K, so 5.2 degrees C there
  // means a deviation of about +10 K.
  isaDeviation = tempC + 273.15 - (atmo::kSeaLevelTemp - altitudeFt * 0.3048 * 0.0065);
  cFMGC_Data* hub = Hub();
  cFlightPlan* plan = hub ? hub->activePlan() : nullptr;
  if (plan && plan->perf) {
    // Warmer air reaches the tropopause temperature higher up: +10 K moves it from 11000 m to
    // 12538 m.
    plan->perf->tropo.value = TruncInt(isaDeviation * 1000.0 / 6.5 + 11000.0);
    plan->perf->tropo.set = 1;
    plan->perf->tropo.computed = 1;
  }
  rhoSeaLevel = kSeaLevelDensityLaw / (isaDeviation + atmo::kSeaLevelTemp);
}

bool ReadCostIndexSystem(cPerfContext* ctx) {
  const cFMGC_Data* hub = ctx ? ctx->Hub() : nullptr;
  if (!hub) return false;
  const std::string path = std::string(hub->documentsFolder) + "FMGS.ini";
  if (path.size() > 259) return false;
  // One rule for the constructor and every later read: without the file the convention is the 0..999 scale;
  // a file without the key means the 0..99 scale.
  FILE* probe = hub->documentsFolder[0] ? os::OpenFile(path, "r") : nullptr;
  // The file has to be opened first, because the profile read returns its default of 0 for a
  // missing file and a missing key alike.
  if (!probe) {
    ctx->ciSystem = 1;
    return true;
  }
  std::fclose(probe);
  ctx->ciSystem = os::GetPrivateProfileInt("Common", "CostIndexSystem", 0, path) != 0;
  return true;
}

const cList<cProfilePoint>* PredictionProfilePoints(const cPerfContext* ctx) { return ctx->profilePoints; }
