/*
 * Loads the ND's pictures from one aircraft folder, chosen by type code, into the gauge's own
 * bitmaps and a file-level symbol array. loadSymbolImages does this in one pass and replaces what
 * was there; drawing code then asks symbolImage for a reference into the array, so a reload also
 * changes the picture behind a reference already held. PNG files go through the library reader,
 * while the one BMP is decoded here to top-down RGBA.
 */
#include "mapdeck/nd/symbol_images.h"

#include <array>
#include <cstdio>
#include <vector>

#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/settings.h"
#include "platform/os/paths.h"

namespace mapdeck {

namespace {

// Entry i is loaded into g_symbols[i], so the order must follow SymbolId. An id added there
// without a name here would leave a null pointer for Load to append.
constexpr const char* kSymbolFiles[kSymbolCount] = {"NDB_symbol_magenta.png",
                                                    "VOR_symbol_VOR_magenta.png",
                                                    "VOR_symbol_VOR-DME_magenta.png",
                                                    "VOR_symbol_DME-or-TACAN_magenta.png",
                                                    "WPT_symbol_magenta.png",
                                                    "NDB_symbol_blue.png",
                                                    "VOR_symbol_VOR_blue.png",
                                                    "VOR_symbol_VOR-DME_blue.png",
                                                    "VOR_symbol_DME-or-TACAN_blue.png",
                                                    "TCAS-No_Threat.png",
                                                    "TCAS-Prox.png",
                                                    "TCAS-TA.png",
                                                    "TCAS-RA.png"};

std::array<draw::RgbaImage, kSymbolCount> g_symbols;

std::unique_ptr<draw::RgbaImage> Load(const std::string& folder, const char* file) {
  auto image = std::make_unique<draw::RgbaImage>();
  const std::string path = os::MapPath(folder + "\\" + file);
  // Drops whatever a failed read left behind, so callers get an empty picture and never a partial
  // one.
  if (!draw::ReadPng(path, image.get())) *image = draw::RgbaImage{};
  return image;
}

std::unique_ptr<draw::RgbaImage> WorkingBitmap() {
  auto b = std::make_unique<draw::RgbaImage>();
  b->width = b->height = 340;
  b->pixels.assign(340 * 340 * 4, 0);
  return b;
}

// Little-endian read. The top byte is widened to unsigned before the shift, because 128 or more
// shifted by 24 would overflow a signed int.
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

const draw::RgbaImage& symbolImage(SymbolId id) {
  static const draw::RgbaImage kEmpty;
  return id >= 0 && id < kSymbolCount ? g_symbols[id] : kEmpty;
}

std::string symbolFolder(int code) {
  const char* variant = code >= 10 && code <= 29   ? "Kestrane Tessaro A318_A319 Base"
                        : code >= 30 && code <= 49 ? "Kestrane Tessaro A320_A321 Base"
                                                   : "Kestrane Orbelline Base";
  return os::SimulatorFolder() + "\\SimObjects\\Airplanes\\" + variant + "\\Panel_Fallback\\ND";
}

bool readBmp(const std::string& hostPath, draw::RgbaImage* image) {
  *image = draw::RgbaImage{};
  FILE* f = std::fopen(hostPath.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t n;
  // Reading stops at 64 MiB. A longer file is cut there and then fails the row check below if its
  // pixels reach past the cut.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && data.size() < (64u << 20))
    data.insert(data.end(), buffer, buffer + n);
  std::fclose(f);
  if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t offset = U32(&data[10]);
  const int32_t w = static_cast<int32_t>(U32(&data[18])), h = static_cast<int32_t>(U32(&data[22]));
  const uint16_t bpp = data[28] | (data[29] << 8);
  const uint32_t compression = U32(&data[30]);
  // The height limits also make the negation below safe and bound the pixel buffer at 8192 x 8192
  // x 4 bytes.
  if (compression != 0 || (bpp != 24 && bpp != 32) || w <= 0 || w > 8192 || h == 0 || h > 8192 || h < -8192)
    return false;
  const int rows = h < 0 ? -h : h;
  // BMP rows are padded to four bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
  const size_t row = (static_cast<size_t>(w) * (bpp / 8) + 3) & ~size_t{3};
  // The offset is tested first so that the unsigned subtraction cannot wrap.
  if (offset > data.size() || data.size() - offset < row * rows) return false;
  image->width = w;
  image->height = rows;
  image->pixels.resize(static_cast<size_t>(w) * rows * 4);
  for (int y = 0; y < rows; ++y) {
    // A positive height means the file stores its bottom row first, so output row 0 comes from
    // file row rows - 1; a negative height is already top-down.
    const uint8_t* in = &data[offset + row * (h < 0 ? y : rows - 1 - y)];
    uint8_t* out = &image->pixels[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x, in += bpp / 8, out += 4)
      out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
  }
  return true;
}

void loadSymbolImages(mapdeck_Gauge& g) {
  const std::string folder = symbolFolder(aircraftTypeCode());
  g.arcMaskBitmap = Load(folder, "Map_Shield_2_newDisp.png");
  g.roseMaskBitmap = Load(folder, "Map_Shield_Rose_newDisp.png");
  g.mapNotAvailableImage = std::make_unique<draw::RgbaImage>();
  readBmp(os::MapPath(folder + "\\ND_RENDER_MAPNOTAVAILABLE.bmp"), g.mapNotAvailableImage.get());
  g.terrainBitmap = WorkingBitmap();
  g.wxBitmapA = WorkingBitmap();
  g.wxBitmapB = WorkingBitmap();
  for (int i = 0; i < kSymbolCount; ++i) g_symbols[i] = *Load(folder, kSymbolFiles[i]);
}

}  // namespace mapdeck
