#include "fmgs/frame/module_frame.h"

#include <dlfcn.h>

#include <new>
#include <string>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/fmgs_clock.h"
#include "fmgs/equipment/gps_receiver.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/frame/keyboard_hook.h"
#include "fmgs/frame/pipe_server.h"
#include "fmgs/frame/screen_image.h"
#include "fmgs/frame/update_thread.h"
#include "fmgs/autopilot/fcu_selection.h"
#include "fmgs/autopilot/fcu_targets.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/pages/corte_loader.h"
#include "fmgs/pages/page_fpln_a.h"
#include "fmgs/path/lnav.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/predictions/predictions.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/hub/radio_autotune.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "platform/draw/png_image.h"
#include "platform/os/clock.h"
#include "platform/os/profile.h"
#include "platform/os/runtime.h"

std::atomic<cFMGS_Root*> g_fmgsRoot{nullptr};

namespace {

const void* g_moduleInstance = nullptr;
bool g_imagingStarted = false;

// Paths built at install from the Documents folder.
std::string g_fmgsIniPath;
std::string g_fmgsLogPath;
std::string g_fbwIniPath;
std::string g_screenImagePath;

constexpr int32_t kBitmapResource = 103;
constexpr uint32_t kImageFlags = gauge::IMAGE_USE_TRANSPARENCY | gauge::IMAGE_USE_ERASE |
                                 gauge::IMAGE_USE_BRIGHT | gauge::IMAGE_CREATE_DIBSECTION;

gauge::ElementHeader g_staticImage = {
    gauge::ELEMENT_TYPE_STATIC_IMAGE, kBitmapResource, 0, 0, kImageFlags, {}};
gauge::ElementHeader* g_elements[] = {&g_staticImage, nullptr};

gauge::GaugeHeader g_fmgs1Header = {
    gauge::GAUGE_HEADER_VERSION_FSX, "FMGS1", g_elements, Fmgs1GaugeCallback, 0, nullptr, 523, 0,
};

const os::VersionEntry kVersionInfo[] = {
    {"\\StringFileInfo\\00090000\\ProductVersion", "1.0.0"},
    {"\\StringFileInfo\\00090000\\ProductName", "FMGS"},
};

// The module's load: the simulator's loader calls the entry point with the module's handle.
__attribute__((constructor)) void OnModuleLoad() {
  Dl_info info;
  const void* base = nullptr;
  if (::dladdr(reinterpret_cast<const void*>(&OnModuleLoad), &info) != 0) base = info.dli_fbase;
  FmgsDllMain(base, 1, nullptr);
}

int32_t UserDataId(const gauge::GaugeHeader* gauge) { return static_cast<int32_t>(gauge->user_data); }

GaugeInstance* NewInstance(cFMGS_Root* root, gauge::GaugeHeader* gauge) {
  auto* instance = new (std::nothrow) GaugeInstance();
  if (!instance) return nullptr;
  gauge->user_data = static_cast<uintptr_t>(RegisterGaugeInstance(root, instance));
  return instance;
}

void PostInstallMain(gauge::GaugeHeader* gauge) {
  if (g_fmgsRoot.load()) {
    // One main instance per module: a second would share the root and delete it under the first's threads.
    LogLine(g_fmgsLog, "Gauge POST_INSTALL: second main instance refused.\n");
    gauge->user_data = kRefusedInstance;
    return;
  }
  auto* root = new (std::nothrow) cFMGS_Root();
  if (!root) {
    os::MessageBox("Gauge POST_INSTALL error.", "Error", os::kMbIconInformation);
    return;
  }
  g_updateThreadStop = 0;
  g_pipeThreadStop = 0;

  root->painter = new (std::nothrow) cMCDUPainter();  // 2: the MCDU screen painter
  root->frameEvent = new os::Event(true, true);
  root->unitRecord = new UnitRecord();
  root->frameTimer = new cFrameTimer();
  root->adiru = new (std::nothrow) cADIRU_Device(1);  // 5: the inertial/air-data unit
  root->fcuSelection = new (std::nothrow) cFCU_Selection(root);  // 6: the FCU's selections
  // 7: the FMGC hub with its plans. (8, the ISA reset of the plans, comes with the prediction context.)
  root->fmgcData = new (std::nothrow) cFMGC_Data(root);
  if (cFMGC_Data* hub = root->fmgcData) {
    root->lnav = new (std::nothrow) cLNav(root->fmgcData);
    InstallPathBuilderHooks(root->fmgcData, root->lnav);
    InstallFcuTargetHooks(root->fmgcData, root->fcuSelection);
    InstallGuidanceHooks(root->fmgcData, root->lnav);
    if (root->adiru) root->adiru->link = hub;
    hub->adiruInUse = root->adiru;
    hub->hooks.checkPositionAccuracy = [](cFMGC_Data& h) { h.CheckPositionAccuracy(); };
    hub->hooks.radNavAutotune = [](cFMGC_Data& h) { RadNavAutotune(&h); };
    hub->hooks.adiruSample = [](const cFMGC_Data& h, cAdiruSample* out) {
      const cADIRU_Device* unit = h.root ? h.root->adiru : nullptr;
      if (!unit) return false;
      out->lat = unit->lat;
      out->lon = unit->lon;
      out->airspeedKt = unit->cas < 30.0 ? 0.0 : unit->cas;
      out->altitudeFt = unit->pressureAltitude;
      return true;
    };
    hub->hooks.showMessage = [](cFMGC_Data& h, int type, const char* text) {
      if (h.root && h.root->mcdu) h.root->mcdu->ShowMessage(type, text);
    };
    // 8: the prediction context with the atmosphere of every plan. It lives in the frame, above the hub,
    // because the hub may not include the guidance; the hub keeps a pointer to it.
    hub->perfContext = new (std::nothrow) cPerfContext(root);
    if (hub->perfContext) {
      for (cFlightPlan* plan : hub->plans) hub->perfContext->ResetISA(plan);
      InstallPredictionHooks(hub, hub->perfContext);
    }
  }
  // 9: the MCDU with its pages, reaching the hub through the hub's link (which the hub deletes after it).
  if (root->fmgcData)
    root->mcdu = new (std::nothrow)
        cMCDU_Device(root->fmgcData->perfContext, root->fmgcData, root->fmgcData->mcduLink);
  if (root->fmgcData && root->mcdu)
    root->fmgcData->hooks.publishFplnIndex = [](cFMGC_Data& h) {
      if (!h.root || !h.root->mcdu) return;
      if (auto* fpln = dynamic_cast<cMCDUPage_FPlanA*>(h.root->mcdu->Page(kPageFPlanA))) fpln->RequestIndexPublish();
    };
  root->gps = new (std::nothrow) cGPSReceiv(root);                              // 10: the GPS receiver,
  root->radioSet = new (std::nothrow) cRadioSet(root->fmgcData, root->adiru);  // the radios
  root->clock = new (std::nothrow) cFMGS_Clock(root);                           // and the clock

  NewInstance(root, gauge);

  const std::string folder = TessaroFolder();
  g_fmgsIniPath = folder + "FMGS.ini";
  g_fmgsLogPath = folder + "FMGS.log";
  g_fbwIniPath = folder + "FBW.ini";
  g_screenImagePath = folder + "MCDU_Dspl.png";

  if (os::GetPrivateProfileInt("Common", "Logging", 1, g_fmgsIniPath) != 0 && OpenFmgsLog(g_fmgsLogPath))
    LogLine(g_fmgsLog, "Start logging.\n");
  LogLine(g_fmgsLog, "Gauge loaded: %d.\n", UserDataId(gauge));
  LogModuleVersion(g_moduleInstance);
  LogText(g_fmgsLog, "\n");

  const int encoder = g_imagingStarted ? draw::FindImageEncoder("image/png") : -1;
  LogLine(g_fmgsLog, "GDI+: EncoderClsid %d.\n", encoder);
  if (encoder < 0 && root->mcdu) root->mcdu->remoteDisplayMode = 0;
  SetScreenImagePath(g_screenImagePath);

  g_fmgsRoot.store(root);
  // The pipe threads reach the objects through the root: they start once it is published.
  if (root->mcdu && root->mcdu->remoteDisplayMode.load() != 0) StartPipeThread(kPipeMcduInput);
  if (os::GetPrivateProfileInt("FBW", "EnableFMGS_Interface", 1, g_fbwIniPath) != 0)
    StartPipeThread(kPipeFbwDataExchange);
  LogLine(g_fmgsLog, "UpdateTh: POST_INSTALL=0x%08lx.\n",
          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(root)));
  root->updateThread = new os::Thread();
  if (!root->updateThread->Start([root] { UpdateTh(root); })) {
    LogLine(g_fmgsLog, "UpdateTh: thread start error!\n");
    delete root->updateThread;
    root->updateThread = nullptr;
  }
}

void PreKillMain(gauge::GaugeHeader* gauge) {
  if (gauge->user_data == kRefusedInstance) {
    gauge->user_data = 0;
    return;
  }
  cFMGS_Root* root = g_fmgsRoot.load();

  // Nothing is deleted under a running pass: the update thread has left its loop before the objects go.
  g_pipeThreadStop = 1;
  g_updateThreadStop = 1;
  os::Sleep(50);
  // A pipe thread may wait on a client that never comes: its wait is cancelled, and it is gone before the
  // objects it reaches are.
  StopPipeThreads();
  if (root && root->updateThread) root->updateThread->Join();
  // A company-route load uses the device, the plans and the frame event: it ends before they go.
  CoRteStopLoad();

  if (root && root->frameEvent) {
    root->frameEvent->Reset();
    delete root->frameEvent;
    root->frameEvent = nullptr;
  }

  if (root && gauge->user_data != 0) {
    delete root->updateThread;
    root->updateThread = nullptr;
    const int32_t id = UserDataId(gauge);
    GaugeInstance* instance = FindGaugeInstance(root, id);
    UnregisterGaugeInstance(root, id);
    delete instance;
    gauge->user_data = 0;
    RestoreSimulatorWindowProc();

    delete root->mcdu;
    root->mcdu = nullptr;
    delete root->gps;
    root->gps = nullptr;
    delete root->radioSet;
    root->radioSet = nullptr;
    delete root->painter;
    root->painter = nullptr;
    if (root->fmgcData) {
      cPerfContext* perf = root->fmgcData->perfContext;
      root->fmgcData->hooks.updatePredictions = nullptr;
      root->fmgcData->hooks.resetPredictions = nullptr;
      root->fmgcData->hooks.flightPhase = nullptr;
      root->fmgcData->perfContext = nullptr;
      delete perf;
    }
    delete root->fmgcData;
    root->fmgcData = nullptr;
    delete root->lnav;
    root->lnav = nullptr;
    delete root->clock;
    root->clock = nullptr;
    delete root->adiru;
    root->adiru = nullptr;
    delete root->fcuSelection;
    root->fcuSelection = nullptr;
    delete root->unitRecord;
    root->unitRecord = nullptr;
    delete root->frameTimer;
    root->frameTimer = nullptr;
    // 2-D instances still installed lose their records with the root; they re-register if a main instance
    // comes back. Freed here, or nothing would ever free them.
    root->instances.DeleteAll();
    g_fmgsRoot.store(nullptr);
    delete root;
  }

  LogLine(g_fmgsLog, "Gauge unloaded %d.\n", 1);
  if (g_fmgsLog) {
    LogLine(g_fmgsLog, "End logging.\n");
    CloseFmgsLog();
  }
}

void PostInstall2D(gauge::GaugeHeader* gauge) {
  if (cFMGS_Root* root = g_fmgsRoot.load()) NewInstance(root, gauge);
}

void PreKill2D(gauge::GaugeHeader* gauge) {
  cFMGS_Root* root = g_fmgsRoot.load();
  if (root && gauge->user_data != 0) {
    const int32_t id = UserDataId(gauge);
    GaugeInstance* instance = FindGaugeInstance(root, id);
    UnregisterGaugeInstance(root, id);
    delete instance;
    gauge->user_data = 0;
  }
  LogLine(g_fmgsLog, "2D gauge unloaded.\n");
}

void PreUpdate(gauge::GaugeHeader* gauge, bool main) {
  cFMGS_Root* root = g_fmgsRoot.load();
  if (!root) {
    // A main instance refused while another ran (an aircraft reload installs the new panel first) takes
    // over once that one is gone.
    if (main && gauge->user_data == kRefusedInstance) {
      gauge->user_data = 0;
      PostInstallMain(gauge);
      if (g_fmgsRoot.load()) LogLine(g_fmgsLog, "Gauge PRE_UPDATE: refused main instance takes over.\n");
    }
    return;
  }
  if (GaugeInstance* instance = FindGaugeInstance(root, UserDataId(gauge))) {
    instance->ready = 1;
    return;
  }
  if (main) return;
  // A 2-D instance installed before the main one is registered once the root exists.
  if (NewInstance(root, gauge)) LogLine(g_fmgsLog, "GaugePU error recovering: 0x%X.\n", UserDataId(gauge));
}

void PostDraw(gauge::GaugeHeader* gauge, bool main) {
  cFMGS_Root* root = g_fmgsRoot.load();
  if (!root || !root->mcdu || !root->painter || root->busy.load() != 0) return;
  GaugeInstance* instance = FindGaugeInstance(root, UserDataId(gauge));
  if (!instance || !instance->ready) {
    LogLine(g_fmgsLog, "GaugePOST_DRAW2 error.\n");
    return;
  }
  gauge::ElementHeader* element = gauge->elements_list ? gauge->elements_list[0] : nullptr;
  if (!element) return;
  const gauge::Surface& surface = element->surface;
  instance->width = surface.width;
  instance->height = surface.height;
  instance->rowPitch = surface.row_pitch;
  instance->pixels = surface.pixels;
  const McduLayout& layout = main ? kMainLayout : k2DLayout;
  PaintMcduScreen(instance, root->painter, root->mcdu, layout.xOffset, layout.yOffset, layout.xScale,
                  layout.yScale);

  if (main && root->mcdu->remoteDisplayMode.load() == 2 && root->frameTimer) {
    double accumulator = root->mcdu->screenImageAccumulator.load();
    ScreenImageCadence(surface, root->frameTimer->SharedElapsed(), &accumulator);
    root->mcdu->screenImageAccumulator = accumulator;
  }

  if (root->frameEvent && !root->frameEvent->IsSignalled()) root->frameEvent->Set();
  // The simulator reads the flags from its own thread: published atomically, as every module does.
  std::atomic_ref<uint32_t>(element->image_flags)
      .fetch_and(~gauge::IMAGE_ON_SCREEN, std::memory_order_release);
}

}  // namespace

gauge::ImportTableData ImportTable = {{gauge::IMPORT_ID_PANELS, nullptr}, {0, nullptr}};

gauge::LinkageData Linkage = {
    0x13, FmgsModuleInit, FmgsModuleDeinit, 0, 0, 0x900, {&g_fmgs1Header, nullptr},
};

void FmgsDllMain(const void* module_instance, uint32_t reason, void* reserved) {
  g_moduleInstance = module_instance;
  const std::string file = os::ModuleFileName(module_instance ? module_instance : &g_fmgs1Header);
  if (!file.empty())
    os::RegisterVersionInfo(file, kVersionInfo,
                            static_cast<int>(sizeof kVersionInfo / sizeof kVersionInfo[0]));
}

void FmgsModuleInit() { g_imagingStarted = true; }

void FmgsModuleDeinit() { g_imagingStarted = false; }

bool IsMainInstance(const gauge::GaugeHeader* gauge) {
  return gauge->parameters != nullptr && gauge->parameters[0] != '2';
}

void Fmgs1GaugeCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra_data) {
  if (!gauge) return;
  const bool main = IsMainInstance(gauge);
  // A refused instance stays inert but for its kill and the update that lets it take over.
  if (gauge->user_data == kRefusedInstance && service_id != gauge::PANEL_SERVICE_PRE_KILL &&
      service_id != gauge::PANEL_SERVICE_PRE_UPDATE)
    return;
  switch (service_id) {
    case gauge::PANEL_SERVICE_POST_INSTALL:
      main ? PostInstallMain(gauge) : PostInstall2D(gauge);
      break;
    case gauge::PANEL_SERVICE_PRE_UPDATE:
      PreUpdate(gauge, main);
      break;
    case gauge::PANEL_SERVICE_POST_DRAW:
      PostDraw(gauge, main);
      break;
    case gauge::PANEL_SERVICE_PRE_KILL:
      main ? PreKillMain(gauge) : PreKill2D(gauge);
      break;
    default:
      break;
  }
}
