#pragma once
// The ND's pictures: the masks, the map-not-available image, the 340 x 340 ARGB working bitmaps of the
// terrain and weather layers, and the facility symbols.
namespace mapdeck {
class mapdeck_Gauge;
void loadSymbolImages(mapdeck_Gauge& gauge);
}  // namespace mapdeck
