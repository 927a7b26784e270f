/*
 * Sets the module up and tears it down, and owns one gauge object per gauge header through the
 * panel callback. Init loads settings and navigation data, opens the simulator connection and then
 * starts the weather workers, which deinit stops first. The object's pointer lives in the header's
 * user_data from connect to disconnect. Two early services that arrive before it exists are queued
 * and replayed into it, and exceptions end in the callback as log lines.
 */
#include "mapdeck/nd/module_frame.h"

#include <ctime>
#include <exception>
#include <map>
#include <new>
#include <set>

#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nav_lists.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/palette.h"
#include "mapdeck/nd/property_service.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/sim_client.h"
#include "mapdeck/nd/wx_terrain.h"
#include "platform/os/runtime.h"

gauge::ImportTableData ImportTable = {{gauge::IMPORT_ID_PANELS, nullptr}, {0, nullptr}};

namespace mapdeck {

namespace {

gauge::ElementHeader g_image = {gauge::ELEMENT_TYPE_STATIC_IMAGE, kNdBitmapResource, 0, 0, kNdImageFlags, {}};
// Ends with a null entry; the first one becomes the drawElement of a newly connected gauge.
gauge::ElementHeader* g_elements[] = {&g_image, nullptr};

// Services that came before connect-to-window, per gauge instance: the simulator here installs (3) and
// initialises (4) a gauge before it connects it, so the object created at 14 catches up on them.
std::map<gauge::GaugeHeader*, std::vector<int32_t>> g_early;

// A null what marks an exception that isn't derived from std::exception. The flush follows at once
// so the line isn't left waiting in a buffer.
void CaughtError(const char* where, const char* what, int step) {
  if (what)
    protoError(protoFormat("Exception (1) caught in %s: '%s', ErrorStep: '%d'", where, what, step));
  else
    protoError(protoFormat("Exception (2) caught in %s: ErrorStep: '%d' ", where, step));
  flushProtocol();
}

}  // namespace

gauge::GaugeHeader g_ndHeader = {1000, "TS_ND_Gauge", g_elements,   ndGaugeCallback,
                                 0,    nullptr,       kNdGaugeSize, 0};

// Looks at the table on each call, so services filled in later are seen without a restart.
gauge::PanelServices* panel() { return ImportTable.panels.services; }

void startUpModule() {
  protoOn = protoErrorsOn = protoWarningsOn = protoInfosOn = true;
  markGaugeThread();
  const int code = aircraftTypeCode();
  // Has to precede the navigation readers below, which take their file names from documentPaths().
  buildDocumentPaths(code);
  readGaugeIni();
  readNavDataIni();
  openProtocol(code);
  // The readers append, so without this a second start would hold the records twice.
  freeNavLists();
  readAirports();
  readNavaids();
  readWaypoints();
  markNearestListsOutOfDate();
}

void terminateModule() {
  freeNavLists();
  protoInfo(0, "Normal termination: Application is closing now!");
  if (protoOn) closeProtocol();
}

void registerNavCallback() { registerPropertyService(); }

void ndModuleInit() {
  startUpModule();
  ModulePalette& p = modulePalette();
  p.penRangeRingDash1.SetDashPattern({5.4f, 5.4f});
  p.penRangeRingDash1.SetDashStyle(DashStyle::Custom);
  p.penRouteCyanDash1.SetDashPattern({4.5f, 4.5f});
  p.penRouteCyanDash1.SetDashStyle(DashStyle::Custom);
  // Reset before the connection opens, so that data arriving through it isn't wiped.
  OwnAircraftState* own = getOwnAircraftState();
  *own = OwnAircraftState{};
  openSimConnect();
  if (panel()) registerNavCallback();
  wxTerrain().startWorkerThreads();
  wxTerrain().createCloudScans();
  os::CrtSrand(static_cast<uint32_t>(std::time(nullptr)));
}

void ndModuleDeinit() {
  // The workers stop before the cloud scans are deleted, and the protocol closes last, within
  // terminateModule.
  wxTerrain().stopWorkerThreads();
  wxTerrain().deleteCloudScans();
  closeSimConnect();
  unregisterPropertyService();
  terminateModule();
}

void ndGaugeCallback(gauge::GaugeHeader* header, int32_t service, uintptr_t) {
  if (!header) return;
  // Reports how far the call got: a failure while replaying early services shows 4, one in an
  // ordinary service 10.
  int step = 0;
  try {
    if (service == gauge::PANEL_SERVICE_CONNECT_TO_WINDOW) {
      step = 1;
      if (header->user_data) delete reinterpret_cast<mapdeck_Gauge*>(header->user_data);
      // Cleared before the new object is built, so a throwing constructor can't leave a pointer to
      // the deleted one.
      header->user_data = 0;
      step = 2;
      auto* g = new (std::nothrow) TS_ND_Gauge();
      header->user_data = reinterpret_cast<uintptr_t>(g);
      step = 3;
      if (!g) return;
      g->drawElement = header->elements_list ? header->elements_list[0] : nullptr;
      step = 4;
      auto early = g_early.find(header);
      if (early != g_early.end()) {
        const std::vector<int32_t> services = early->second;
        // Removed before the replay, so an exception in it doesn't leave the services queued for
        // another connect.
        g_early.erase(early);
        for (int32_t s : services) g->DoCallback(header, s);
      }
      return;
    }
    if (service == gauge::PANEL_SERVICE_DISCONNECT) {
      step = 5;
      // Also covers a header that disconnects without having been connected.
      g_early.erase(header);
      auto* g = reinterpret_cast<mapdeck_Gauge*>(header->user_data);
      step = 6;
      delete g;
      step = 7;
      header->user_data = 0;
      step = 8;
      return;
    }
    step = 9;
    auto* g = reinterpret_cast<mapdeck_Gauge*>(header->user_data);
    step = 10;
    if (g) {
      g->DoCallback(header, service);
    } else if (service == gauge::PANEL_SERVICE_POST_INSTALL ||
               service == gauge::PANEL_SERVICE_PRE_INITIALIZE) {
      g_early[header].push_back(service);
    }
    step = 11;
  } catch (const std::exception& e) {
    CaughtError("mapdeck_Gauge::Callback", e.what(), step);
  } catch (...) {
    CaughtError("mapdeck_Gauge::Callback", nullptr, step);
  }
}

}  // namespace mapdeck

gauge::LinkageData Linkage = {0x13,  mapdeck::ndModuleInit,          mapdeck::ndModuleDeinit, 0, 0,
                              0x900, {&mapdeck::g_ndHeader, nullptr}};
