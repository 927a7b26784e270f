#include "crewlink/module_frame.h"

#include "crewlink/key_relay.h"
#include "crewlink/link_state.h"
#include "crewlink/link_threads.h"
#include "crewlink/lvar_table.h"
#include "crewlink/smoothing.h"
#include "crewlink/udt_stream.h"

gauge::ImportTableData ImportTable = {{gauge::IMPORT_ID_PANELS, nullptr}, {0, nullptr}};

namespace crewlink {
namespace {

constexpr uint32_t kMultiSharedHeaderVersion = 1000;
constexpr int32_t kImageResource = 4096;  // not carried by the module: the gauge draws nothing
constexpr int32_t kDefaultSize = 400;

gauge::ElementHeader g_image = {gauge::ELEMENT_TYPE_STATIC_IMAGE, kImageResource, 0, 0, 0, {}};
gauge::ElementHeader* g_elements[] = {&g_image, nullptr};

}  // namespace

gauge::GaugeHeader g_multiSharedHeader = {
    kMultiSharedHeaderVersion, "MultiShared", g_elements, multiSharedCallback, 0, nullptr, kDefaultSize, 0};

gauge::PanelServices* Panel() { return ImportTable.panels.services; }

void linkModuleInit() {
  if (gauge::PanelServices* p = Panel()) p->register_key_event_handler(keyEventRelay, nullptr);
  LinkState& st = State();
  st.vars.Reset();
  st.own.Reset();
  OpenSimConnection();
}

void linkModuleDeinit() {
  // The simulator kills the gauge first; should it not have, the threads stop here before anything they
  // use goes away.
  StopLinkAndWait();
  udt::CleanupLibrary();
  FlushDetailsLog();
  if (gauge::PanelServices* p = Panel()) p->unregister_key_event_handler(keyEventRelay, nullptr);
  CloseSimConnection();
  State().vars.Reset();
  State().own.Reset();
}

void multiSharedCallback(gauge::GaugeHeader*, int32_t service_id, uintptr_t) {
  switch (service_id) {
    case gauge::PANEL_SERVICE_PRE_INITIALIZE:
      RequestTableReload();
      registerSharedVars();
      lookupSharedVars();
      return;
    case gauge::PANEL_SERVICE_PRE_UPDATE:
      FinishStop();
      FlushDetailsLogIfDue();
      readSharedVars();
      loadLVarTable();
      keysClearPass();
      return;
    case gauge::PANEL_SERVICE_PRE_KILL:
      StopLink();
      return;
    default:
      return;
  }
}

void keysClearPass() {
  const uint32_t count = TableCount();
  if (linkRunning.load() == 1 || count == 0) return;
  const double keysClear = ReadFixed(FV_MCDU_KeysClear);
  SetFixedCopy(FV_MCDU_KeysClear, keysClear);
  bool released = false;
  // Every name is registered for the aircraft's other gauges; only the keys are read, which keeps a stopped
  // link's frame short with a long table.
  for (uint32_t i = 0; i < count; ++i) ResolveEntry(TableEntry(i));
  for (uint32_t i : KeyEntryIndices()) {
    LVarEntry& e = TableEntry(i);
    RefreshEntry(e);
    if (keysClear == 1 && e.value.load() == 1.0f) {
      setTableVar(e, 0.0f);
      released = true;
    }
  }
  // A pressed key that is not in the table is the panel's to release: the acknowledgement is withdrawn
  // only together with a key released here, or the MCDU would take that key again.
  if (ReadFixed(FV_MCDU_KeysClear) == keysClear && (keysClear != 1 || released))
    WriteFixed(FV_MCDU_KeysClear, 0);
}

}  // namespace crewlink

gauge::LinkageData Linkage = {0x13,
                              crewlink::linkModuleInit,
                              crewlink::linkModuleDeinit,
                              0,
                              0,
                              0x900,
                              {&crewlink::g_multiSharedHeader, nullptr}};
