// The weather texts the ND takes from the simulator: a METAR's cloud and non-cloud groups, and the layer
// text of the precipitation layers (whose format round-trip must hold for whatever was parsed).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mapdeck/wxterrain/weather_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int skipped = 0;
  for (const wxterrain::CloudGroup& g : wxterrain::findCloudGroups(text, &skipped)) {
    if (g.p >= text.size() || text[g.p] != '&') std::abort();
    wxterrain::precipIntensityFromLetters(g.rate, g.type);
    wxterrain::turbulenceFromLetter(g.turbulence);
    wxterrain::precipTopPoint(g.baseFt, g.precipBaseFt);
  }
  wxterrain::findNonCloudEdges(text);
  wxterrain::PrecipLayerRecord layers[8];
  const int count = wxterrain::parseLayerText(text, layers, 8);
  if (count < 0 || count > 8) std::abort();
  wxterrain::PrecipLayerRecord again[8];
  if (count > 0 && wxterrain::parseLayerText(wxterrain::formatLayerText(layers, count), again, 8) != count)
    std::abort();
  return 0;
}
