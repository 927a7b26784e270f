#include "mapdeck/nd/symbol_images.h"

#include "mapdeck/nd/gauge.h"

namespace mapdeck {

namespace {
std::unique_ptr<draw::RgbaImage> WorkingBitmap() {
  auto b = std::make_unique<draw::RgbaImage>();
  b->width = b->height = 340;
  b->pixels.assign(340 * 340 * 4, 0);
  return b;
}
}  // namespace

void loadSymbolImages(mapdeck_Gauge& g) {
  // Allocated at their working size, never sized by an image file.
  g.terrainBitmap = WorkingBitmap();
  g.wxBitmapA = WorkingBitmap();
  g.wxBitmapB = WorkingBitmap();
}

}  // namespace mapdeck
