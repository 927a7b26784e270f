/*
 * Connects the hub's hooks to the autopilot and path code through small closures, so the cycle
 * reaches both without naming them. The closures keep the raw cLNav pointer, which must stay valid
 * for as long as the hooks can run.
 */
#include "fmgs/autopilot/guidance_hooks.h"

#include "fmgs/autopilot/autopilot.h"
#include "fmgs/path/fpl_export.h"
#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"

void InstallPathBuilderHooks(cFMGC_Data* hub, cLNav* lnav) {
  if (!hub || !lnav) return;
  hub->hooks.fpUpdate = [lnav](cFMGC_Data&, cFlightPlan* plan) { lnav->FPUpdate(plan, true); };
  hub->hooks.resetLNav = [lnav](cFMGC_Data&) { lnav->Reset(); };
  // This hook sits on the cLNav rather than the hub, because the path build itself calls for the
  // sequencing.
  lnav->headingSequencing = [](cLNav& nav, cFlightPlan* plan, int toIndex) {
    return SelectedHeadingSequencing(nav, plan, toIndex);
  };
  hub->hooks.writeFplData = [lnav](cFMGC_Data& h, cFlightPlan* plan) {
    WriteFplData(h, plan, false, lnav->Services());
  };
}

void InstallGuidanceHooks(cFMGC_Data* hub, cLNav* lnav) {
  if (!hub) return;
  cFmgcHooks& h = hub->hooks;
  h.resetGuidanceState = [](cFMGC_Data& d) { ResetGuidanceStateAp(d); };
  h.resetFlightState = [](cFMGC_Data& d) { ResetFlightStateAp(d); };
  h.updateIlsDeviations = [](cFMGC_Data& d) { UpdateIlsDeviations(d); };
  h.filterAircraftState = [](cFMGC_Data& d) { FilterAircraftState(d); };
  h.readAPButtons = [](cFMGC_Data& d) { ReadAPButtons(d); };
  h.updateModes = [](cFMGC_Data& d) { UpdateModes(d); };
  h.setLNavMode = [](cFMGC_Data& d, int mode, int action) { SetLNavMode(d, mode, action); };
  // A null lnav is allowed here: in NAV, UpdateLateralGuidance then skips fly_lnav and works from
  // the outputs already stored.
  h.updateLateralGuidance = [lnav](cFMGC_Data& d) { UpdateLateralGuidance(d, lnav); };
  h.toWaypoint = [](const cFMGC_Data& d) -> const cFPWaypoint* { return ToWaypoint(d.activePlan()); };
  if (lnav) h.flyLnav = [lnav](cFMGC_Data&, cFlightPlan* plan) { fly_lnav(*lnav, plan); };
}
