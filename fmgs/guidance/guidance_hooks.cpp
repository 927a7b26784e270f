/*
 * Binds three of the hub's hooks to one cLNav, so calling a hook runs that object's work.
 */
#include "fmgs/guidance/guidance_hooks.h"

#include "fmgs/guidance/fpl_export.h"
#include "fmgs/guidance/lnav.h"
#include "fmgs/hub/fmgc_data.h"

void InstallPathBuilderHooks(cFMGC_Data* hub, cLNav* lnav) {
  if (!hub || !lnav) return;
  // Each lambda keeps the bare lnav pointer, so lnav must outlive every call of these hooks.
  hub->hooks.fpUpdate = [lnav](cFMGC_Data&, cFlightPlan* plan) { lnav->FPUpdate(plan, true); };
  hub->hooks.resetLNav = [lnav](cFMGC_Data&) { lnav->Reset(); };
  hub->hooks.writeFplData = [lnav](cFMGC_Data& h, cFlightPlan* plan) {
    WriteFplData(h, plan, false, lnav->Services());
  };
}
