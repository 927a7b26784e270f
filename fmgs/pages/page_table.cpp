// The table of the MCDU's pages: the device builds every page through it.
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/pages/page_aircraft_data.h"
#include "fmgs/pages/page_airways.h"
#include "fmgs/pages/page_alternate.h"
#include "fmgs/pages/page_arrival.h"
#include "fmgs/pages/page_corte_select.h"
#include "fmgs/pages/page_data_index.h"
#include "fmgs/pages/page_departure.h"
#include "fmgs/pages/page_dir.h"
#include "fmgs/pages/page_duplicate_names.h"
#include "fmgs/pages/page_fix_info.h"
#include "fmgs/pages/page_fpln_a.h"
#include "fmgs/pages/page_fuel_pred.h"
#include "fmgs/pages/page_hold.h"
#include "fmgs/pages/page_init_a.h"
#include "fmgs/pages/page_init_b.h"
#include "fmgs/pages/page_lat_rev.h"
#include "fmgs/pages/page_menu.h"
#include "fmgs/pages/page_monitors.h"
#include "fmgs/pages/page_navaid_lookup.h"
#include "fmgs/pages/page_offset.h"
#include "fmgs/pages/page_prog.h"
#include "fmgs/pages/page_rad_nav.h"
#include "fmgs/pages/page_perf_appr.h"
#include "fmgs/pages/page_perf_cruise.h"
#include "fmgs/pages/page_perf_takeoff.h"
#include "fmgs/pages/page_sec_index.h"
#include "fmgs/pages/page_selected_navaids.h"
#include "fmgs/pages/page_stored_navaids.h"
#include "fmgs/pages/page_stored_runways.h"
#include "fmgs/pages/page_stored_waypoints.h"
#include "fmgs/pages/page_vert_rev.h"

// Builds the page for an id on the heap. Nothing here keeps the pointer, so the caller owns it,
// and each call makes a new page with its own state. Pages reach each other by id through the
// device, so other pages rely on which class is built for an id.
CMCDUPage* CreateMcduPage(int id, cMCDU_Device* device) {
  switch (id) {
    case kPageMenu: {
      auto* menu = new cMCDUPage_Menu(device);
      // The menu is the one page that needs a second step: its screen is built before the page is
      // handed out.
      menu->BuildScreen();
      return menu;
    }
    case kPageDataIndex:
      return new cMCDUPage_DataIndex(device);
    // Opened with the number of the candidate list to choose from, as NEW WAYPOINT does with 0 or
    // 1.
    case kPageDuplicateName:
      return new cMCDUPage_DuplicateName(device);
    case kPageWaypointLookup:
      return new cMCDUPage_WaypointLookup(device);
    // WAYPOINT opens this page for an unknown ident and passes its key straight on to it, so this
    // id must keep its case here.
    case kPageNewWaypoint:
      return new cMCDUPage_NewWaypoint(device);
    case kPageStoredWaypoints:
      return new cMCDUPage_StoredWaypoints(device);
    // This page and NEW RUNWAY open each other for an ILS and its runway, so both ids have to stay
    // in the table.
    case kPageNewNavaid:
      return new cMCDUPage_NewNavaid(device);
    case kPageStoredNavaids:
      return new cMCDUPage_StoredNavaids(device);
    case kPageNavaidLookup:
      return new cMCDUPage_NavaidLookup(device);
    case kPageRunwayLookup:
      return new cMCDUPage_RunwayLookup(device);
    case kPageNewRunway:
      return new cMCDUPage_NewRunway(device);
    case kPageStoredRunways:
      return new cMCDUPage_StoredRunways(device);
    case kPageAircraftData:
      return new cMCDUPage_AircraftData(device);
    case kPagePositionMonitor:
      return new cMCDUPage_PositionMonitor(device);
    case kPageSelectedNavaids:
      return new cMCDUPage_SelectedNavaids(device);
    case kPageGpsMonitor:
      return new cMCDUPage_GpsMonitor(device);
    case kPageIrsMonitor:
      return new cMCDUPage_IRSMonitor(device);
    case kPageSecFPlan:
      return new cMCDUPage_SecFPlan(device);
    // The constructor reads the hub from the device in its initialiser list, so device must not be
    // null.
    case kPageVertRev:
      return new cMCDUPage_VertRev(device);
    case kPageDir:
      return new cMCDUPage_Dir(device);
    case kPageFixInfo:
      return new cMCDUPage_FixInfo(device);
    case kPageHold:
      return new cMCDUPage_Hold(device);
    case kPageOffset:
      return new cMCDUPage_Offset(device);
    // NEW WAYPOINT casts the page of this id to cMCDUPage_FPlanA to hand over what it stored. With
    // another class the cast gives null and the handover is silently left out.
    case kPageFPlanA:
      return new cMCDUPage_FPlanA(device);
    // NEW WAYPOINT casts this one to cMCDUPage_LatRev in the same way.
    case kPageLatRev:
      return new cMCDUPage_LatRev(device);
    case kPageInitA:
      return new cMCDUPage_InitA(device);
    case kPageCoRteSelect:
      return new cMCDUPage_CoRTESelect(device);
    case kPageInitB:
      return new cMCDUPage_InitB(device);
    case kPageFuelPred:
      return new cMCDUPage_FuelPred(device);
    case kPageProgTakeOff:
      return new cMCDUPage_ProgTakeOff(device);
    case kPageDeparture:
      return new cMCDUPage_Departure(device);
    case kPageArrival:
      return new cMCDUPage_Arrival(device);
    case kPageAlternate:
      return new cMCDUPage_Alternate(device);
    case kPageAirways:
      return new cMCDUPage_Airways(device);
    case kPageRadNav:
      return new cMCDUPage_RadNav(device);
    case kPageTakeoffPerf:
      return new cMCDUPage_TakeoffPerf(device);
    case kPageClimbPerf:
      return new cMCDUPage_ClimbPerf(device);
    case kPageCruisePerf:
      return new cMCDUPage_CruisePerf(device);
    case kPageDescentPerf:
      return new cMCDUPage_DescentPerf(device);
    case kPageApprPerf:
      return new cMCDUPage_ApprPerf(device);
    case kPageGoAroundPerf:
      return new cMCDUPage_GoAroundPerf(device);
    // An id without a case gives null, so a new page needs its case here as well as its id.
    default:
      return nullptr;
  }
}
