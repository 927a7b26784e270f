#pragma once
// The crewlink module's spine: its entry data, module init and deinit, the gauge "MultiShared" whose
// callback drives the link from the simulator's gauge frames, and the key-release pass while no link runs.
#include <cstdint>

#include "platform/gauge/gauge.h"

GAUGE_EXPORT gauge::ImportTableData ImportTable;
GAUGE_EXPORT gauge::LinkageData Linkage;

namespace crewlink {

void linkModuleInit();
void linkModuleDeinit();
void multiSharedCallback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra_data);

// While no link runs: releases the MBTN keys the MCDU has taken and withdraws its acknowledgement.
void keysClearPass();

}  // namespace crewlink
