#pragma once
// The pre-draw service: settings every 51st cycle, then, once own data has arrived, the calculations and a
// picture at most every 40 ms.
namespace mapdeck {
class mapdeck_Gauge;
void runDrawCycle(mapdeck_Gauge& gauge);
void drawNDDisplay(mapdeck_Gauge& gauge);
}  // namespace mapdeck
