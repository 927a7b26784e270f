#pragma once
// The ECAM module frame: the entry data the simulator reads, module init and deinit and the callbacks of the
// two gauges "TS_ECAMU" and "TS_ECAML".
#include <cstdint>

#include "monitordeck/ecam/module_services.h"
#include "platform/gauge/gauge.h"

GAUGE_EXPORT gauge::LinkageData Linkage;

namespace monitordeck {

void D2DModuleInit();
void D2DModuleDeinit();
void UpperGaugeCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra_data);
void LowerGaugeCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra_data);

// Gauge header versions and sizes of the two gauges.
constexpr uint32_t kEcamGaugeHeaderVersion = 1000;
constexpr int32_t kEcamGaugeSize = 340;
constexpr uint32_t kEcamImageFlags = 0x2024;
constexpr int32_t kEcamBitmapResource = 4096;

}  // namespace monitordeck
