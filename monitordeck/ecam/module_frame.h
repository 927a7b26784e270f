#pragma once
// The ECAM module frame: the entry data the simulator reads, module init and deinit, the callbacks of the two
// gauges "TS_ECAMU" and "TS_ECAML", the display settings file and the worker thread that keeps the L:var
// cache fresh.
#include <cstdint>
#include <string>

#include "platform/gauge/gauge.h"

GAUGE_EXPORT gauge::ImportTableData ImportTable;
GAUGE_EXPORT gauge::LinkageData Linkage;

namespace monitordeck {

// The panel services the simulator put into ImportTable; null before it did.
gauge::PanelServices* Panel();

void D2DModuleInit();
void D2DModuleDeinit();
void UpperGaugeCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra_data);
void LowerGaugeCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra_data);

// Query 0: a line of "ECAM_D2DLog.ini" holds "SOFTWARE_RENDER=1"; query 1: one holds "GROUND_FDE=0".
bool ReadDisplaySetting(int query);

// The module's log sink: lines are built and dropped.
void WriteLog(const std::string& line);

// The worker: registers the records, then every 50 ms polls the L:vars and keeps the timers and the sun
// phase.
void WorkerThread();
// One cycle of the worker after the poll (timers, fuel used, sun phase); separate so that tests can run it.
void WorkerCycle();

// Gauge header versions and sizes of the two gauges.
constexpr uint32_t kEcamGaugeHeaderVersion = 1000;
constexpr int32_t kEcamGaugeSize = 340;
constexpr uint32_t kEcamImageFlags = 0x2024;
constexpr int32_t kEcamBitmapResource = 4096;

}  // namespace monitordeck
