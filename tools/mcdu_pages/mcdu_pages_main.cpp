// Pictures of the MCDU pages (docs/mcdu_*.png): a hub with a sample plan, each page opened
// with keys on the device and painted as the main instance paints it.
//   mcdu_pages [out folder]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/import_table.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/fmgs_clock.h"
#include "fmgs/equipment/gps_receiver.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/path/lnav.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "fmgs/pages/page_stored_navaids.h"
#include "fmgs/pages/page_stored_waypoints.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/draw/png_image.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 374;

void FillPlan(cFlightPlan* p, const std::vector<const char*>& idents, double lat) {
  p->ClearWpts();
  p->NewMarkerWpt(0, kRoleOrigin);
  p->WptAt(0)->fix = {lat, 7.0};
  std::snprintf(p->WptAt(0)->ident, sizeof p->WptAt(0)->ident, "EDDF");
  for (const char* id : idents) {
    p->AddLegWpt(id, cLatLon{lat, 7.0 + p->WptCount()}, p->WptCount(), kLegTF, kRoleEnRoute, 0, 90.0);
    p->WptAt(p->WptCount() - 1)->predGs = 240.0;
  }
  p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
  p->origin->airportSet = 1;
  p->destination->airportSet = 1;
  p->inUse = 1;
}

void Type(cMCDU_Device* device, const std::string& text) {
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') device->KeyDispatch(kKeyA + (c - 'A'));
    if (c >= '0' && c <= '9') device->KeyDispatch(kKey0 + (c - '0'));
    if (c == '/') device->KeyDispatch(kKeySlash);
    if (c == '.') device->KeyDispatch(kKeyPoint);
    if (c == '-') device->KeyDispatch(kKeyPlusMinus);
    if (c == '+') {  // the sign key gives "-", a second press turns it into "+"
      device->KeyDispatch(kKeyPlusMinus);
      device->KeyDispatch(kKeyPlusMinus);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = argc > 1 ? argv[1] : "docs";
  const fs::path work = fs::temp_directory_path() / ("mcdu_pages_" + std::to_string(::getpid()));
  fs::create_directories(work / "docs");
  os::SetDocumentsFolder((work / "docs").string());
  gauge::testing::TestPanel panel(ImportTable);
  panel.store().SetLVar("DC_ESS_Avail", 1.0);
  panel.store().SetToken(82, 2.0);

  cFMGS_Root root;
  auto* hub = new cFMGC_Data(&root);
  root.fmgcData = hub;
  root.lnav = new cLNav(hub);
  auto* device = new cMCDU_Device(hub->perfContext, hub, hub->mcduLink);
  root.mcdu = device;
  FillPlan(hub->activePlan(), {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR"}, 50.0);
  FillPlan(hub->altnPlan(), {"ALT1", "ALT2"}, 49.0);
  hub->activePlan()->WptAt(2)->course = 92.6;

  cMCDUPainter painter;
  std::vector<uint8_t> pixels(kWidth * kHeight * 2);
  GaugeInstance instance;
  instance.width = kWidth;
  instance.height = kHeight;
  instance.rowPitch = kWidth * 2;
  instance.pixels = pixels.data();
  int failures = 0;
  auto shot = [&](const char* name) {
    PaintMcduScreen(&instance, &painter, device, kMainLayout.xOffset, kMainLayout.yOffset, kMainLayout.xScale,
                    kMainLayout.yScale);
    gauge::Surface surface;
    surface.width = kWidth;
    surface.height = kHeight;
    surface.row_pitch = kWidth * 2;
    surface.pixels = pixels.data();
    std::string error;
    if (!draw::WritePng((out / name).string(), draw::SurfaceToRgba(surface), &error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      ++failures;
    }
  };

  // F-PLN A with predictions, its EFOB page, a collapse in TMPY, and LAT REV of DEF. The predictions are
  // taken away again before the other pages are drawn.
  {
    cFlightPlan* p = hub->activePlan();
    p->profileBuilt = 1;
    p->predicted = 1;
    p->perf->depTransAlt.value = 5000;
    std::snprintf(p->perf->flightNumber, sizeof p->perf->flightNumber, "TSR123");
    std::snprintf(p->origin->ident, sizeof p->origin->ident, "EDDF");
    std::snprintf(p->destination->ident, sizeof p->destination->ident, "EDDN");
    p->distToDest = 412.4;
    for (int i = 0; i < p->WptCount(); ++i) {
      cFPWaypoint* w = p->WptAt(i);
      w->timeValid = 1;
      w->predTime = 10 * 3600 + 12 * 60 + 240 * i;
      w->predSpeed = i == 0 ? 0.0 : 250.0 + 20 * i;
      w->predAlt = 364.0 + 4000.0 * i;
      w->predFuel = 9800.0 - 400.0 * i;
      w->legDist = i == 0 ? 0.0 : 38.0 + i;
    }
    p->WptAt(3)->spdCstr = {1, 0, 250};
    p->WptAt(3)->spdCstrMet = 1;
    p->WptAt(4)->altCstr1 = {1, 0, 15000.0};
    p->WptAt(4)->altCstrType = 3;
    p->WptAt(2)->overfly = 1;
    device->KeyDispatch(kKeyFpln);
    shot("mcdu_fpln_a.png");
    device->KeyDispatch(kKeyNextPage);
    shot("mcdu_fpln_a_efob.png");
    device->KeyDispatch(kKeyNextPage);
    Type(device, "JKL");
    device->KeyDispatch(kKeyLsk1L + 2);  // collapse: DEF and GHI go, on the temporary
    shot("mcdu_fpln_a_tmpy.png");
    device->KeyDispatch(kKeyLsk1L + 5);  // ERASE
    device->KeyDispatch(kKeyLsk1L + 2);  // LAT REV of DEF
    shot("mcdu_lat_rev.png");
    device->KeyDispatch(kKeyLsk1L + 5);  // RETURN
    p->profileBuilt = p->predicted = 0;
    p->perf->flightNumber[0] = '\0';
    p->origin->ident[0] = '\0';
    p->destination->ident[0] = '\0';
    p->WptAt(2)->overfly = 0;
    for (int i = 0; i < p->WptCount(); ++i) {
      cFPWaypoint* w = p->WptAt(i);
      w->timeValid = 0;
      w->predTime = w->predSpeed = w->predAlt = w->predFuel = w->legDist = 0.0;
      w->spdCstr = {};
      w->spdCstrMet = 0;
      w->altCstr1 = {};
      w->altCstrType = 0;
    }
  }

  // OFFSET at ABC: L12 prepared on the offset plan, END at DEF.
  device->PushPage(kPageOffset, 1);
  Type(device, "L12");
  device->KeyDispatch(kKeyLsk1L);
  device->KeyDispatch(kKeyLsk1R + 3);
  shot("mcdu_offset.png");
  device->KeyDispatch(kKeyLsk1L + 5);  // ERASE

  // HOLD at DEF: the computed hold in the temporary plan.
  device->PushPage(kPageHold, 2);
  device->KeyDispatch(kKeyLsk1R);
  shot("mcdu_hold.png");
  device->PushPage(kPageHold, 2);  // drops the temporary again

  // DIR TO GHI from the F-PLN WPTS list, in the temporary plan.
  device->SelectPage(kPageDir, 0);
  device->KeyDispatch(kKeyLsk1L + 2);
  shot("mcdu_dir_to.png");
  device->SelectPage(kPageDir, 0);  // drops the temporary again

  // VERT REV at GHI: speed and altitude constraints with a predicted altitude error.
  hub->activePlan()->perf->depTransAlt.value = 5000;
  hub->activePlan()->WptAt(3)->vertSegment = 2;
  hub->activePlan()->WptAt(3)->predAlt = 9965.0;
  device->PushPage(kPageVertRev, 3);
  Type(device, "250");
  device->KeyDispatch(kKeyLsk1L + 2);
  Type(device, "+10000");
  device->KeyDispatch(kKeyLsk1R + 2);
  hub->activePlan()->predicted = 1;
  device->PushPage(kPageVertRev, 3);
  shot("mcdu_vert_rev.png");

  // The pilot's waypoints: NEW WAYPOINT empty and as F-PLN A opens it for a typed LAT/LON, STORED WAYPOINT
  // on a PLACE/BRG/DIST one, WAYPOINT showing a stored one.
  {
    device->SelectPage(kPageMenu, 0);
    device->PushPage(kPageNewWaypoint, 0);
    shot("mcdu_new_waypoint.png");
    auto* page = static_cast<cMCDUPage_NewWaypoint*>(device->Page(kPageNewWaypoint));
    std::snprintf(page->record.ident, sizeof page->record.ident, "LL02");
    page->record.type = cStoredWaypoint::kLatLon;
    page->record.latitude = 49.75;
    page->record.longitude = 8.5;
    page->Draw();
    shot("mcdu_new_waypoint_latlon.png");
    device->Return(0);
    cStoredWaypoint a;
    std::snprintf(a.ident, sizeof a.ident, "LL01");
    a.type = cStoredWaypoint::kLatLon;
    a.latitude = 45.5;
    a.longitude = 8.5;
    hub->stored.SetWaypoint(0, a);
    cStoredWaypoint b;
    std::snprintf(b.ident, sizeof b.ident, "MYPT");
    b.type = cStoredWaypoint::kPlaceBrgDist;
    std::snprintf(b.place1, sizeof b.place1, "FFM");
    b.bearing1 = 90;
    b.distance = 10.0;
    b.latitude = 50.052;
    b.longitude = 8.898;
    hub->stored.SetWaypoint(1, b);
    device->PushPage(kPageStoredWaypoints, 2);
    shot("mcdu_stored_waypoint.png");
    device->SelectPage(kPageWaypointLookup, 0);
    Type(device, "MYPT");
    device->KeyDispatch(kKeyLsk1L);
    shot("mcdu_waypoint.png");
  }

  // NEW NAVAID with a VOR being defined (its declination still missing), STORED NAVAID on it once stored.
  {
    device->SelectPage(kPageMenu, 0);
    device->PushPage(kPageNewNavaid, 0);
    for (const auto& [text, key] : std::vector<std::pair<const char*, int>>{
             {"ABC", kKeyLsk1L}, {"VORDME", kKeyLsk1L + 1}, {"N4930.0/E00830.0", kKeyLsk1L + 2},
             {"112.30", kKeyLsk1L + 3}, {"400", kKeyLsk1L + 4}}) {
      Type(device, text);
      device->KeyDispatch(key);
    }
    shot("mcdu_new_navaid.png");
    Type(device, "2E");
    device->KeyDispatch(kKeyLsk1R);
    device->KeyDispatch(kKeyLsk1R + 5);
    device->PushPage(kPageStoredNavaids, 1);
    shot("mcdu_stored_navaid.png");
  }

  // SEC INDEX after COPY ACTIVE.
  device->KeyDispatch(kKeySecFpln);
  device->KeyDispatch(kKeyLsk1L);
  device->SelectPage(kPageSecFPlan, 0);
  shot("mcdu_sec_index.png");

  // RAD NAV: VOR1 autotuned (small), VOR2 chosen by identifier (ident large), the ILS by frequency
  // (frequency large) with the runway's course found (small), ADF1 by frequency with its BFO offered.
  root.radioSet = new cRadioSet(hub, nullptr);
  {
    cRadioSet& r = *root.radioSet;
    r.vor1.SetFrequency(true, 114, 20, CAbstractRadio::kTuneAuto);
    r.vor1.SetIdent("FFM");
    r.vor2.SetFrequency(true, 116, 70, CAbstractRadio::kTuneManual);
    r.vor2.SetIdent("TAU");
    r.vor2.SetCourse(274);
    r.ils.SetFrequency(true, 111, 35, CAbstractRadio::kTuneManual);
    r.ils.SetIdent("IFC");
    r.ils.SetCourse(249);
    hub->positions[0].ilsByFrequency = 1;
    hub->positions[0].ilsCourse = 249;
    r.adf1.SetFrequency(true, 338, 0, CAbstractRadio::kTuneManual);
    r.adf1.SetIdent("FW");
    hub->positions[0].adfByFrequency = 1;
    hub->positions[0].navaids[4].value = 338.0;
    device->KeyDispatch(kKeyRadNav);
    shot("mcdu_rad_nav.png");
  }

  // NEW RUNWAY with its ILS still to be named, RUNWAY showing it once stored, STORED RUNWAYS.
  {
    device->scratchpad[0] = '\0';
    device->SelectPage(kPageMenu, 0);
    device->PushPage(kPageRunwayLookup, 0);
    for (const auto& [text, key] : std::vector<std::pair<const char*, int>>{{"EDXX25", kKeyLsk1L},
                                                                           {"N5002.0/E00834.0", kKeyLsk1L + 1},
                                                                           {"9800", kKeyLsk1L + 3},
                                                                           {"360", kKeyLsk1L + 4},
                                                                           {"249", kKeyLsk1L + 5}}) {
      Type(device, text);
      device->KeyDispatch(key);
    }
    shot("mcdu_new_runway.png");
    device->KeyDispatch(kKeyLsk1R + 5);  // STORE: back on RUNWAY
    Type(device, "EDXX25");
    device->KeyDispatch(kKeyLsk1L);
    shot("mcdu_runway.png");
    device->PushPage(kPageStoredRunways, 1);
    shot("mcdu_stored_runways.png");
  }

  // The monitors: both sides on VOR/DME, frozen at 14:07; the GPS receiver navigating; the inertial unit
  // aligning; SELECTED NAVAIDS with the tuned VOR and ILS and two navaids deselected.
  {
    cFMGS_Clock clock(&root);
    cGPSReceiv gps(&root);
    cADIRU_Device adiru(1);
    root.clock = &clock;
    root.gps = &gps;
    root.adiru = &adiru;
    for (cFMGC_Position& p : hub->positions) {
      p.valid = 1;
      p.irsValidCount = 1;
      p.source = 2;
      p.fmgcLat = p.trueLat = p.irsLat = p.irsAvgLat = 50.0512;
      p.fmgcLon = p.trueLon = p.irsLon = p.irsAvgLon = 8.5703;
    }
    for (const char* knob : {"TS_OVH_IRS1_KNOB", "TS_OVH_IRS2_KNOB", "TS_OVH_IRS3_KNOB"})
      panel.store().SetLVar(knob, 1.0);  // in NAV: no IRS reset under way
    clock.hours = 14;
    clock.minutes = 7;
    adiru.state = 2;
    device->SelectPage(kPageProgTakeOff, 0);
    device->KeyDispatch(kKeyLsk1L + 4);  // <GPS
    device->KeyDispatch(kKeyLsk1L + 5);  // FREEZE, shown at the next periodic draw
    for (int i = 0; i < 30; ++i) device->Update();
    shot("mcdu_position_monitor.png");
    device->KeyDispatch(kKeyLsk1L + 5);
    gps.state = cGPSReceiv::kNavigating;
    gps.satellites = 7;
    gps.latitude = 50.0512;
    gps.longitude = 8.5703;
    gps.track = 251.4;
    gps.altitude = 3520.0;
    gps.groundSpeed = 142.0;
    gps.merit = 48.0;
    device->KeyDispatch(kKeyData);
    device->KeyDispatch(kKeyLsk1L + 2);
    shot("mcdu_gps_monitor.png");
    adiru.state = 1;
    adiru.int30 = 7;
    adiru.int4 = 2;
    device->KeyDispatch(kKeyData);
    device->KeyDispatch(kKeyLsk1L + 1);
    shot("mcdu_irs_monitor.png");
    // The tuned navaids are pilot-stored ones here: the pictures have no navigation database.
    cStoredNavaid ils;
    std::snprintf(ils.ident, sizeof ils.ident, "IXX");
    ils.navaidClass = kNavaidIls;
    ils.latitude = 50.03;
    ils.longitude = 8.52;
    ils.frequency = 110.30;
    hub->stored.SetNavaid(hub->stored.navaidCount, ils);
    auto tuned = [&](int slot) {
      cLookupCandidate c;
      c.kind = cLookupCandidate::kNavaid;
      c.key = cStoredData::NavaidKey(slot);
      std::snprintf(c.name, sizeof c.name, "%s", hub->stored.navaids[slot].ident);
      return c;
    };
    hub->positions[0].navaids[0] = tuned(0);
    hub->positions[0].navaids[3] = tuned(hub->stored.navaidCount - 1);
    device->KeyDispatch(kKeyData);
    device->KeyDispatch(kKeyLsk1L);
    device->KeyDispatch(kKeyLsk1R + 5);  // NAVAIDS>
    Type(device, "ABC");
    device->KeyDispatch(kKeyLsk1R);
    device->Update();
    shot("mcdu_selected_navaids.png");
    device->SelectPage(kPageMenu, 0);
    device->scratchpad[0] = '\0';
    device->normalMessages.clear();
    hub->deselectedCount = 0;
    root.clock = nullptr;
    root.gps = nullptr;
    root.adiru = nullptr;
  }

  // MCDU MENU without a company route, and DATA INDEX on its two pages.
  device->KeyDispatch(kKeyMenu);
  shot("mcdu_menu.png");
  device->KeyDispatch(kKeyData);
  shot("mcdu_data_index.png");
  device->KeyDispatch(kKeyNextPage);
  shot("mcdu_data_index_2.png");

  // Five PERF pages, each in its own flight phase: CLB before the climb with a preselected speed, CRZ with the
  // approach activation waiting for its confirmation, DES, APPR with its entries and GO AROUND with the
  // heights from the destination. PERF TAKE OFF, INIT A/B, FUEL PRED and PROG are data/scenarios/preflight.scn's.
  {
    int phase = 0;
    hub->hooks.flightPhase = [&phase](const cFMGC_Data&) { return phase; };
    cFlightPlan* p = hub->activePlan();
    cPerfInitData* r = p->perf;
    std::snprintf(p->origin->ident, sizeof p->origin->ident, "EDDF");
    std::snprintf(p->destination->ident, sizeof p->destination->ident, "EDDN");
    std::snprintf(p->origin->runwayName, sizeof p->origin->runwayName, "EDDF25C");
    std::snprintf(p->destination->approach, sizeof p->destination->approach, "ILS28");
    p->origin->runwaySet = 1;
    p->origin->runway.length = 13123;
    r->depTransAlt = {1, 1, 5000};
    device->KeyDispatch(kKeyPerf);
    r->mngClbSpeed = {1, 1, 300};
    r->mngClbMach = {1, 1, 0.78};
    hub->ap.selAltitude = 25000;
    hub->ap.selMach = 0.78;
    device->KeyDispatch(kKeyLsk1R + 5);  // NEXT PHASE: CLB
    Type(device, "280");
    device->KeyDispatch(kKeyLsk1L + 3);
    shot("mcdu_perf_clb.png");
    phase = 3;
    r->mngCrzSpeed = {1, 1, 290};
    r->mngCrzMach = {1, 1, 0.78};
    device->KeyDispatch(kKeyPerf);
    device->KeyDispatch(kKeyLsk1L + 5);  // ACTIVATE APPR PHASE: now CONFIRM
    shot("mcdu_perf_crz.png");
    phase = 4;
    r->mngDesSpeed = {1, 1, 300};
    r->mngDesMach = {1, 1, 0.78};
    device->KeyDispatch(kKeyPerf);
    shot("mcdu_perf_des.png");
    phase = 5;
    r->appFlapRetr = {1, 1, 141};
    r->appSlatRetr = {1, 1, 181};
    r->appGreenDot = {1, 1, 208};
    r->vls = {1, 1, 126};
    r->vapp = {1, 1, 131};
    device->KeyDispatch(kKeyPerf);
    for (const auto& [text, key] : std::vector<std::pair<const char*, int>>{{"1008", kKeyLsk1L},
                                                                           {"12", kKeyLsk1L + 1},
                                                                           {"280/8", kKeyLsk1L + 2},
                                                                           {"5000", kKeyLsk1L + 3},
                                                                           {"200", kKeyLsk1R + 2}}) {
      Type(device, text);
      device->KeyDispatch(key);
    }
    device->KeyDispatch(kKeyLsk1R + 3);  // CONF3
    shot("mcdu_perf_appr.png");
    phase = 6;
    r->gaThrRedHeight = r->gaAccHeight = r->gaEngOutAccHeight = {1, 1, 2318};
    device->KeyDispatch(kKeyPerf);
    shot("mcdu_perf_go_around.png");
    hub->hooks.flightPhase = nullptr;
  }

  // The company routes of EDDF/EDDN: six route files, the second the MAIN route's current one (green).
  {
    const fs::path routes = os::MapPath(std::string(hub->documentsFolder) + "FlightPlans");
    fs::create_directories(routes);
    for (const char* name : {"EDDFEDDN01", "EDDFEDDN02", "EDDFEDDN03", "EDDFEDDN04", "EDDFEDDN05", "EDDFEDDN06"})
      std::ofstream(routes / (std::string(name) + ".flp")) << "[CoRte]\r\nArptDep=EDDF\r\nArptArr=EDDN\r\n";
    std::ofstream(routes / "EDDFEDDS01.flp") << "[CoRte]\r\nArptDep=EDDF\r\nArptArr=EDDS\r\n";
    cFlightPlan* p = hub->activePlan();
    std::snprintf(p->origin->ident, sizeof p->origin->ident, "EDDF");
    std::snprintf(p->destination->ident, sizeof p->destination->ident, "EDDN");
    hub->coRteMain->SetName("EDDFEDDN02");
    device->SelectPage(kPageInitA, 0);
    device->PushPage(kPageCoRteSelect, 0);
    shot("mcdu_corte_select.png");
  }

  delete device;
  delete root.radioSet;
  delete root.lnav;
  delete hub;
  fs::remove_all(work);
  return failures == 0 ? 0 : 1;
}
