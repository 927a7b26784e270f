#pragma once
// The module's frame: the exports ImportTable and Linkage, module init and deinit, and the gauge callback of
// "TS_ND_Gauge" that creates and deletes the gauge object and hands every other panel service to it.
#include <cstdint>

#include "platform/gauge/gauge.h"

GAUGE_EXPORT gauge::ImportTableData ImportTable;
GAUGE_EXPORT gauge::LinkageData Linkage;

namespace mapdeck {

constexpr int kNdGaugeSize = 340;
constexpr int kNdBitmapResource = 4096;
constexpr uint32_t kNdImageFlags = 0x12023;

// The panel services the simulator put into ImportTable (null before).
gauge::PanelServices* panel();

void ndModuleInit();
void ndModuleDeinit();
void startUpModule();
void terminateModule();
void registerNavCallback();

// The gauge callback of "TS_ND_Gauge".
void ndGaugeCallback(gauge::GaugeHeader* header, int32_t service, uintptr_t extra);

}  // namespace mapdeck
