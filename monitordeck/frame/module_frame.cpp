/*
 * Connects the simulator's module and panel callbacks to the gauge objects. Module init builds the
 * shared data blocks and opens the simulator connection; module deinit stops the worker and
 * releases the blocks. Between the two, each gauge header carries its own object in user_data,
 * created on connect and destroyed on disconnect, and other panel services are forwarded to it.
 * Both gauges run the same callback and differ only in mode, 1 for the upper and 2 for the lower.
 */
#include "monitordeck/frame/module_frame.h"

#include <new>

#include "monitordeck/ecam/d2d_gauge.h"
#include "monitordeck/ecam/engine_model.h"
#include "monitordeck/ecam/perf_tables.h"
#include "monitordeck/ecam/shared_state.h"
#include "monitordeck/ecam/sim_connect_layer.h"
#include "monitordeck/frame/ecam_gauges.h"
#include "platform/os/runtime.h"

namespace monitordeck {
namespace {

gauge::ElementHeader g_upperImage = {
    gauge::ELEMENT_TYPE_STATIC_IMAGE, kEcamBitmapResource, 0, 0, kEcamImageFlags, {}};
gauge::ElementHeader g_lowerImage = {
    gauge::ELEMENT_TYPE_STATIC_IMAGE, kEcamBitmapResource, 0, 0, kEcamImageFlags, {}};
// The null entry ends the element list.
gauge::ElementHeader* g_upperElements[] = {&g_upperImage, nullptr};
gauge::ElementHeader* g_lowerElements[] = {&g_lowerImage, nullptr};

gauge::GaugeHeader g_upperHeader = {
    kEcamGaugeHeaderVersion, "TS_ECAMU", g_upperElements, UpperGaugeCallback, 0, nullptr, kEcamGaugeSize, 0};
gauge::GaugeHeader g_lowerHeader = {
    kEcamGaugeHeaderVersion, "TS_ECAML", g_lowerElements, LowerGaugeCallback, 0, nullptr, kEcamGaugeSize, 0};

// Uniform in 0..factor from one draw of the run-time generator (single precision, as the panel expects).
double StartupRandom(double factor) {
  // A draw of 16383 with factor 15 gives about 7.5.
  const float r = static_cast<float>(os::CrtRand()) / 32767.0f;
  return static_cast<double>(r) * factor;
}

// The simulator may disconnect before the kill service: the render thread is stopped here first, not left to
// draw with an object being destroyed.
void DestroyGauge(gauge::GaugeHeader* header) {
  auto* g = reinterpret_cast<D2DGauge*>(header->user_data);
  if (g) {
    g->StopRenderThread();
    delete g;
  }
  // Zero means that no gauge is attached, so a repeated disconnect finds nothing to delete.
  header->user_data = 0;
}

void GaugeCallback(gauge::GaugeHeader* header, int32_t service, int mode) {
  if (!header) return;
  switch (service) {
    case gauge::PANEL_SERVICE_CONNECT_TO_WINDOW: {
      // A second connect without a disconnect would leave the first object's render thread running unowned.
      DestroyGauge(header);
      // The casts give both branches a common pointer type, since the two classes are related only
      // through their base. If the allocation fails, user_data stays 0 and later services are
      // ignored.
      D2DGauge* g = mode == 1 ? static_cast<D2DGauge*>(new (std::nothrow) TS_ECAMU())
                              : static_cast<D2DGauge*>(new (std::nothrow) TS_ECAML());
      if (!g) return;
      g->mode = mode;
      header->user_data = reinterpret_cast<uintptr_t>(g);
      g->element = header->elements_list ? header->elements_list[0] : nullptr;
      return;
    }
    case gauge::PANEL_SERVICE_DISCONNECT:
      DestroyGauge(header);
      return;
    default:
      // Services that arrive before a connect or after a disconnect end here without effect.
      if (header->user_data) reinterpret_cast<D2DGauge*>(header->user_data)->OnPanelService(header, service);
      return;
  }
}

}  // namespace

void UpperGaugeCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  GaugeCallback(gauge, service_id, 1);
}

void LowerGaugeCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t) {
  GaugeCallback(gauge, service_id, 2);
}

void D2DModuleInit() {
  SharedState& s = GetSharedState();
  s.varBlock = std::make_unique<VarBlock>();
  s.aircraftData = std::make_unique<AircraftData>();
  s.computedValues = std::make_unique<ComputedValues>();
  WriteLog("----New Session----\n");
  // The worker waits on this flag, so it does no polling until drawing begins in the new session.
  s.DrawingStarted = 0;
  s.RegistrationDone = 0;
  s.WorkerHandle.reset();
  ComputedValues& cv = *s.computedValues;
  // Each call takes the next draw of the generator, so reordering these four lines changes which
  // value gets which number.
  cv.StartupRandom2 = StartupRandom(0.6);
  cv.StartupRandom4 = StartupRandom(1.0);
  cv.StartupRandom1 = StartupRandom(15);
  cv.StartupRandom3 = StartupRandom(0.9);
  s.varBlock->WarningWindowEnd = 7.0;
  s.varBlock->MemoCounter = 21;
  s.varBlock->PagedWarning = nullptr;
  s.StopRequested = 0;
  ResetEngineModel();
  ResetSimLayer();
  // The connection opens last because its dispatch procedure writes into the aircraft data, which
  // must exist by then.
  OpenSimConnection();
}

void D2DModuleDeinit() {
  SharedState& s = GetSharedState();
  // The stop flag has to be set before the join, or the worker would never leave its loop. The
  // join in turn comes before the blocks are freed, because the worker reads them through plain
  // references.
  s.StopRequested = 1;
  if (s.WorkerHandle) s.WorkerHandle->Join();
  s.WorkerHandle.reset();
  FreePerfTables();
  s.varBlock.reset();
  s.aircraftData.reset();
  s.computedValues.reset();
  s.RegistrationDone = 0;
  CloseSimConnection();
  WriteLog("----Session Closed----\n");
}

}  // namespace monitordeck

gauge::LinkageData Linkage = {0x13,
                              monitordeck::D2DModuleInit,
                              monitordeck::D2DModuleDeinit,
                              0,
                              0,
                              0x900,
                              {&monitordeck::g_upperHeader, &monitordeck::g_lowerHeader, nullptr}};
