#pragma once
// The module's SimConnect client "mapdeck": the data definitions, the own-aircraft delivery, the one-second
// traffic cycle and the routing of weather replies, all through ndSimConnectDispatch. Every reply's size is
// checked before a field is read; a short reply is logged (once until a good one arrives) and dropped.
#include <cstdint>

#include "platform/sim/sim_connect.h"

namespace mapdeck {

constexpr uint32_t kOwnBlockSize = 1824;
constexpr uint32_t kTrafficBlockSize = 828;
constexpr uint32_t kCloudDensityBytes = 4096;
constexpr uint32_t kTrafficRadiusMetres = 148160;  // 80 NM

extern sim::Handle simConnectHandle;
extern sim::HResult simConnectLastResult;

// Opens the connection and installs the dispatch; logs the outcome. False when the simulator refused.
bool openSimConnect();
void closeSimConnect();

void ndSimConnectDispatch(const sim::Recv* message, uint32_t size, void* context);

// The definition tables (name, units, type) in their order, for the tests.
struct DatumSpec {
  const char* name;
  const char* units;
  sim::DataType type;
};
extern const DatumSpec kOwnDefinition[65];
extern const DatumSpec kTrafficDefinition[11];

}  // namespace mapdeck
