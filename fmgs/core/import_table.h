#pragma once
// The entry table the simulator fills before module init (defined by the module frame). Every piece reaches
// the panel services through it, so it is declared here at the bottom.
#include "platform/gauge/gauge.h"

GAUGE_EXPORT gauge::ImportTableData ImportTable;
