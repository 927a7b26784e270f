#pragma once
// Pure rules of the weather texts and radar controls: the precipitation top point, the METAR letter values,
// the tilt knob, the layer-text format and the stipple generator. No state except the stipple counters,
// which each thread keeps for itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wxterrain {

// Feet: the altitude between a cloud base and top at which its precipitation ends (50 % .. 65 % of the way).
double precipTopPoint(double lowerFt, double upperFt);
uint8_t precipIntensityFromLetters(char rate, char type);
// Whether a METAR names a cloud layer with precipitation (a type letter other than "N").
bool reportsPrecipitation(std::string_view metar);
uint8_t turbulenceFromLetter(char letter);
// Antenna tilt in degrees (-15 .. +15) for a tilt-knob position.
double wxTiltFromKnob(int knob);
// 0 or 1 from the stipple tables (density 0..2, about 24, 45 and 74 %); counters per thread.
int ditherPattern(int row, int density);
void resetDitherCounters();

struct PrecipLayerRecord {
  int32_t precipLowFt = -1;
  int32_t precipHighFt = -1;
  uint8_t intensity = 0;
  uint8_t turbulence = 0;
  uint8_t spare = 0;
};

// "%05.0f,%05.0f,%03.0f,%03.0f" per layer, comma-joined; "00000,00000,000,000" for none.
std::string formatLayerText(const PrecipLayerRecord* records, int count);
// Layers of a layer text, at most maxLayers (a layer counts only when all its 19 characters are present).
int parseLayerText(std::string_view text, PrecipLayerRecord* out, int maxLayers);

// A cloud group of a METAR: p is the position of its '&'. Only groups whose fixed positions p-3 .. p+12 lie
// inside the text are returned; the others are counted in skipped.
struct CloudGroup {
  size_t p = 0;
  char kind = 0;  // 'I' CI, 'T' ST, 'U' CU, 'B' CB
  int baseFt = 0;
  char turbulence = 0, rate = 0, type = 0;
  int precipBaseFt = 0;  // digits p+10..p+12 x 100, when they are digits; -1 otherwise
};
std::vector<CloudGroup> findCloudGroups(std::string_view metar, int* skipped);
// Upper edges in feet of the non-cloud layers ("&B<base m> ... &D<depth m>").
std::vector<int> findNonCloudEdges(std::string_view metar);

}  // namespace wxterrain
