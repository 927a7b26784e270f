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
#include "fmgs/frame/module_frame.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "fmgs/pages/page_stored_navaids.h"
#include "fmgs/pages/page_stored_waypoints.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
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
  for (const char* id : idents)
    p->AddLegWpt(id, cLatLon{lat, 7.0 + p->WptCount()}, p->WptCount(), kLegTF, kRoleEnRoute, 0, 90.0);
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

  // A collapse on the temporary plan (JKL typed on DEF's line) and LAT REV of DEF. F-PLN A with its
  // predictions is data/scenarios/mcdu_phases.scn's.
  device->KeyDispatch(kKeyFpln);
  Type(device, "JKL");
  device->KeyDispatch(kKeyLsk1L + 2);  // collapse: DEF and GHI go, on the temporary
  shot("mcdu_fpln_a_tmpy.png");
  device->KeyDispatch(kKeyLsk1L + 5);  // ERASE
  device->KeyDispatch(kKeyLsk1L + 2);  // LAT REV of DEF
  shot("mcdu_lat_rev.png");
  device->KeyDispatch(kKeyLsk1L + 5);  // RETURN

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

  // The pilot's waypoints: NEW WAYPOINT empty, STORED WAYPOINT on a PLACE/BRG/DIST one, WAYPOINT showing a
  // stored one. NEW WAYPOINT as F-PLN A opens it for a typed LAT/LON is data/scenarios/mcdu_phases.scn's.
  {
    device->SelectPage(kPageMenu, 0);
    device->PushPage(kPageNewWaypoint, 0);
    shot("mcdu_new_waypoint.png");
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

  // MCDU MENU without a company route, and DATA INDEX on its two pages.
  device->KeyDispatch(kKeyMenu);
  shot("mcdu_menu.png");
  device->KeyDispatch(kKeyData);
  shot("mcdu_data_index.png");
  device->KeyDispatch(kKeyNextPage);
  shot("mcdu_data_index_2.png");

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
  delete root.lnav;
  delete hub;
  fs::remove_all(work);
  return failures == 0 ? 0 : 1;
}
