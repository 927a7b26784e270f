#pragma once
// The pre-draw service: settings every 51st cycle, then, once own data has arrived, the per-cycle
// calculations (mode and range latch, scale, nearest-list refresh, terrain inputs, plan display flags, true
// track) and the picture of the current mode at most every 40 ms.
#include "mapdeck/nd/geodesy.h"

namespace mapdeck {

class mapdeck_Gauge;

extern float trueTrack;  // degrees, direction of the ground velocity; kept while standing still
extern bool msgRangeChange, msgModeChange, msgMapPartlyDisplayed;
extern bool showMissedApproach, showAlternate, showMissedApproachAlt, showMissedApproach2, showAlternate2,
    showMissedApproachAlt2;
extern float turnRateAverage;

void runDrawCycle(mapdeck_Gauge& gauge);
void makeAllCalcs(mapdeck_Gauge& gauge);
void drawNDDisplay(mapdeck_Gauge& gauge);
// The change messages go after 550 ms.
void expireChangeMessages();

}  // namespace mapdeck
