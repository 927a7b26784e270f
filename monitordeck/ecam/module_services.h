#pragma once
// What every part of the ECAM module reaches of its surroundings: the import table the simulator fills (its
// panel services), the log sink and the display settings file.
#include <string>

#include "platform/gauge/gauge.h"

GAUGE_EXPORT gauge::ImportTableData ImportTable;

namespace monitordeck {

// The panel services the simulator put into ImportTable; null before it did.
gauge::PanelServices* Panel();

// The module's log sink: lines are built and dropped.
void WriteLog(const std::string& line);

// Query 0: a line of "ECAM_D2DLog.ini" holds "SOFTWARE_RENDER=1"; query 1: one holds "GROUND_FDE=0".
bool ReadDisplaySetting(int query);

}  // namespace monitordeck
