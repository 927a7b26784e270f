#pragma once
// The ND's pictures from the aircraft's "Panel_Fallback\ND" folder: the ARC and ROSE masks, the
// map-not-available picture, the 13 symbol pictures, and the three 340 x 340 ARGB working bitmaps of the
// terrain and weather pictures (allocated at that size, never sized by a file). A missing or unreadable file
// leaves an empty picture that draws nothing. Reloaded at every post-install.
#include <string>

#include "platform/draw/png_image.h"

namespace mapdeck {

class mapdeck_Gauge;

enum SymbolId {
  kNdbMagenta,
  kVorMagenta,
  kVorDmeMagenta,
  kDmeMagenta,
  kWptMagenta,
  kNdbBlue,
  kVorBlue,
  kVorDmeBlue,
  kDmeBlue,
  kTcasNoThreat,
  kTcasProx,
  kTcasTA,
  kTcasRA,
  kSymbolCount
};

// The loaded picture of a symbol (empty when its file was missing).
const draw::RgbaImage& symbolImage(SymbolId id);

// "SimObjects\Airplanes\<variant>\Panel_Fallback\ND" for the type code.
std::string symbolFolder(int typeCode);
void loadSymbolImages(mapdeck_Gauge& gauge);

// A 24- or 32-bit uncompressed BMP; false (and an empty image) for anything else.
bool readBmp(const std::string& hostPath, draw::RgbaImage* image);

}  // namespace mapdeck
