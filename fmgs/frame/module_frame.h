#pragma once
// The module frame: the entry data the simulator reads, module init and deinit, and the one gauge callback
// that drives the life of every "FMGS1" instance.
#include <cstdint>

#include "fmgs/core/import_table.h"
#include "platform/gauge/gauge.h"

GAUGE_EXPORT gauge::LinkageData Linkage;

void FmgsDllMain(const void* module_instance, uint32_t reason, void* reserved);
void FmgsModuleInit();
void FmgsModuleDeinit();
void Fmgs1GaugeCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra_data);

// Layout factors of the MCDU picture: (x offset, y offset, x scale, y scale) of the surface.
struct McduLayout {
  double xOffset, yOffset, xScale, yScale;
};
constexpr McduLayout kMainLayout = {0.07, 0.02, 0.9203166, 0.97983};
constexpr McduLayout k2DLayout = {0.1, 0.02, 0.81324, 1.008};

// The main instance: the parameter string is present and does not begin with '2'.
bool IsMainInstance(const gauge::GaugeHeader* gauge);

// The user-data word of a main instance that was refused because another one already runs.
constexpr uintptr_t kRefusedInstance = ~uintptr_t{0};
