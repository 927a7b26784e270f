/*
 * Answers the questions a lateral path build puts to its surroundings, and starts that build.
 * FPUpdate hands this object, the plan and the quiet flag to a cPathBuild and returns its result.
 * Speed, altitude and track come through a services object, either the caller's or a built-in one
 * that reads the hub and calls back into cLNav. Settings come from FMGS.ini and are cached until
 * the file changes.
 */
#include "fmgs/path/lnav.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "fmgs/core/core_accessors.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/core/log.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/path/fpl_export.h"
#include "fmgs/path/path_build.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"


// The table is keyed by the next leg and lists the legs allowed before it. DF is folded into TF on
// both sides first, so CF then DF is looked up as CF then TF and gives true. A next leg without a
// case gives false.
bool LegPairTransition(int current, int next) {
  if (current == kLegDF) current = kLegTF;
  if (next == kLegDF) next = kLegTF;
  switch (next) {
    case kLegAF:
      return In(current, {kLegAF, kLegCD, kLegCI, kLegCF, kLegCR, kLegFC, kLegFD, kLegFM, kLegRF, kLegVD, kLegVI,
                          kLegVM, kLegVR, kLegHF, kLegHA, kLegHM});
    // The one case that names what it refuses: a leg type added later is accepted before CF, but
    // must be listed by hand in the others.
    case kLegCF:
      return current != kLegIF && current != kLegNone;
    case kLegFA:
      return current == kLegCI;
    case kLegFC:
      return In(current, {kLegCD, kLegCI, kLegCF, kLegCR, kLegVD, kLegVI, kLegVM, kLegVR});
    case kLegFD:
      return In(current, {kLegAF, kLegCD, kLegCI, kLegCF, kLegCR, kLegVD, kLegVI, kLegVM, kLegVR});
    case kLegFM:
      return In(current, {kLegCD, kLegCI, kLegCF, kLegCR, kLegFC, kLegFD, kLegFM, kLegVD, kLegVI, kLegVM, kLegVR});
    case kLegIF:
      return In(current, {kLegAF, kLegFC, kLegFD, kLegFM, kLegPI, kLegRF, kLegTF});
    case kLegPI:
      return current == kLegCF;
    case kLegRF:
      return In(current, {kLegAF, kLegCD, kLegCI, kLegCF, kLegCR, kLegFC, kLegFD, kLegFM, kLegRF, kLegTF, kLegHF,
                          kLegHA, kLegHM});
    case kLegTF:
      return In(current, {kLegAF, kLegCD, kLegCI, kLegCF, kLegCR, kLegFA, kLegFC, kLegFD, kLegFM, kLegPI, kLegRF,
                          kLegTF, kLegVD, kLegVI, kLegVM, kLegVR, kLegHF, kLegHA, kLegHM});
    case kLegHF:
      return In(current, {kLegAF, kLegCD, kLegCI, kLegCF, kLegCR, kLegFC, kLegFD, kLegFM, kLegIF, kLegPI, kLegRF,
                          kLegTF, kLegVD, kLegVI, kLegVM, kLegVR});
    // Narrower than HF: IF, PI, RF and TF are not accepted here, and through the folding neither
    // is DF.
    case kLegHA:
    case kLegHM:
      return In(current, {kLegAF, kLegCD, kLegCI, kLegCF, kLegCR, kLegFC, kLegFD, kLegFM, kLegVD, kLegVI, kLegVM,
                          kLegVR});
    default:
      return false;
  }
}

bool IsFixTerminatedLeg(const cFPWaypoint& w) {
  switch (w.legType) {
    case kLegAF:
    case kLegCF:
    case kLegDF:
    case kLegIF:
    case kLegRF:
      return true;
    // A TF leg whose ident is exactly "INTCPT" does not count as ending at a fix.
    case kLegTF:
      return std::strcmp(w.ident, "INTCPT") != 0;
    default:
      return false;
  }
}

int CountPieces(const cFPWaypoint& w) { return w.segs.Count() + w.transition.segs.Count(); }

double cLNav::HubServices::PresentSpeedKt() {
  // Turns are flown over the ground: the radius is set for the fastest the aircraft goes round them, the
  // true airspeed with the whole wind behind it. (The calibrated airspeed gave turns at altitude a radius
  // the aircraft could not fly at its bank limit.)
  const cADIRU_Device* u = hub ? SelectValidADIRU(hub->root) : nullptr;
  // The sign of token343 is dropped, so it can only raise the result: 450 with -60 gives 510. At a
  // tas of 1.0 or less the sample's airspeed is used instead, or 0 without one.
  if (u && u->tas > 1.0) return u->tas + std::fabs(u->token343);
  cAdiruSample s;
  return hub && hub->AdiruSample(&s) ? s.airspeedKt : 0.0;
}

double cLNav::HubServices::PresentAltitudeFt() {
  cAdiruSample s;
  return hub && hub->AdiruSample(&s) ? s.altitudeFt : 0.0;
}

// 0.0 is returned without a valid ADIRU too, so callers cannot tell that from a track of north.
double cLNav::HubServices::PresentTrackDeg() {
  const cADIRU_Device* u = hub ? SelectValidADIRU(hub->root) : nullptr;
  return u ? u->TrackFromFbwHeading() : 0.0;
}

bool cLNav::HubServices::SelectedHeadingSequencing(cFlightPlan* plan, int toIndex) {
  return nav && nav->headingSequencing && nav->headingSequencing(*nav, plan, toIndex);
}

void cLNav::HubServices::WriteCstrLVars(bool quiet) {
  if (nav) nav->WriteCstrLVars(quiet);
}

// Without services, services_ points at the none_ member inside this object, so it is valid only
// as long as the object stays in place. Services passed in are not owned and must outlive it.
cLNav::cLNav(cFMGC_Data* ownerHub, cLNavServices* services) : owner(ownerHub), services_(services) {
  none_.hub = ownerHub;
  none_.nav = this;
  if (!services_) services_ = &none_;
}

bool cLNav::Reset() {
  ppos = 0;
  nearestPoint = nullptr;
  offsetLastList = nullptr;
  armedOverfly = 0;
  longStraightLength = 0.0;
  // 999 lies outside the range of courses, so it cannot be mistaken for a stored one.
  offsetLastCourse = 999.0;
  lastDistToTo = 999.0;
  offsetLastIndex = -1;
  overflyWpt = -1;
  overshootWpt = -1;
  // Only the offset pieces are dropped; the per-plan entries themselves stay.
  for (auto& [plan, state] : perPlan_) state.offsetPieces.clear();
  return true;
}

void cLNav::SetPPOS(bool on) {
  ppos = on ? 1 : 0;
  cNamedVar("MCDU_PPOS").SetBool(on);
}

const cPathSettings& cLNav::Settings() {
  if (!owner) return settings_;
  // The name is appended directly, so documentsFolder must end with its separator.
  const std::string ini = std::string(owner->documentsFolder) + "FMGS.ini";
  struct stat st {};
  int64_t stamp = 0;
  if (::stat(os::MapPath(ini).c_str(), &st) == 0)
    stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec + st.st_size * 7;
  // The stamp mixes modification time and size, so an edit normally shows in either. A file that
  // cannot be read by stat gives 0, so its disappearance after a load also triggers a reread.
  if (stamp != settingsStamp_) {
    settingsStamp_ = stamp;
    settings_.actCurveAlternate = os::GetPrivateProfileInt("Common", "ActCurve_Alternate", 1, ini);
    settings_.radialXtkInverted = os::GetPrivateProfileInt("Common", "RadialXtkInverted", 0, ini);
    settings_.avoidCurves = os::GetPrivateProfileInt("Common", "AvoidCurves", 0, ini);
    settings_.actFafFlyby = os::GetPrivateProfileInt("Common", "ActFaF_Flyby", 1, ini);
    settings_.distAlternate = os::GetPrivateProfileInt("Common", "DistAlternate", 0, ini);
  }
  return settings_;
}

bool cLNav::FPUpdate(cFlightPlan* plan, bool quiet) {
  if (!plan || !owner) return false;
  cPathBuild build(*this, plan, quiet);
  return build.Run();
}
