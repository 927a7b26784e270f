#pragma once
// Small pictures of the draw cycle: range rings and their labels, the energy circle, the level-off and
// speed-change marks on the track line, the own-aircraft symbol, and the offset and cross-track texts.
#include <string>

namespace mapdeck {

class mapdeck_Gauge;

void drawRangeRings(mapdeck_Gauge& gauge);
void drawEnergyCircle(mapdeck_Gauge& gauge);
// In the frame the draw cycle centred on the aircraft; leaves the identity transform (not in PLAN).
void drawLevelOffMarks(mapdeck_Gauge& gauge);
void drawAircraftSymbol(mapdeck_Gauge& gauge, float x, float y, float rotation);
void drawOffsetText(mapdeck_Gauge& gauge, float x, float y);
void drawCrossTrackText(mapdeck_Gauge& gauge, float x, float y);

// "%.1f" at exactly 10 NM, else "%.0f".
std::string rangeRingLabel(double value, double rangeNm);

}  // namespace mapdeck
