#pragma once
// The ND's drawing objects, as the drawing routines share them: solid brushes, pens with an optional dash
// pattern, fonts by family and pixel size, and string formats. They are plain values that can be built before
// any surface exists (the module-wide ones at library load) and changed later; a change stays for every later
// user. Colours are 0xAARRGGBB.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/text_format.h"

namespace mapdeck {

struct SolidBrush {
  explicit SolidBrush(uint32_t argb) : colour(argb) {}
  void SetColor(uint32_t argb) { colour = argb; }
  uint32_t colour;
};

enum class DashStyle { Solid, Custom };

struct Pen {
  Pen(uint32_t argb, float w) : colour(argb), width(w) {}
  void SetColor(uint32_t argb) { colour = argb; }
  void SetDashStyle(DashStyle s) { style = s; }
  // Lengths in multiples of the pen width, as dash patterns are given.
  void SetDashPattern(std::vector<float> p) { pattern = std::move(p); }
  uint32_t colour;
  float width;
  DashStyle style = DashStyle::Solid;
  std::vector<float> pattern;
};

enum class StringAlignment { Near, Center, Far };

struct StringFormat {
  StringAlignment alignment = StringAlignment::Near;
  void SetAlignment(StringAlignment a) { alignment = a; }
};

// A font family by name in the pixel unit; a family that is not installed falls back to the generic sans
// serif face.
class Font {
 public:
  Font(const std::string& family, float pixels, bool bold);
  const draw::TextFormat& Format(StringAlignment a) const { return *formats_[static_cast<int>(a)]; }
  float size() const { return size_; }

 private:
  float size_;
  std::unique_ptr<draw::TextFormat> formats_[3];
};

// The module-wide part of the palette, built at library load.
struct ModulePalette {
  Pen penLabelGreen2{0xFF16CF02, 2};
  Pen penRouteCyan1{0xFF00E3E3, 1};
  Pen penRouteCyanDash1{0xFF00E3E3, 1};
  Pen penRouteGreen1{0xFF16CF02, 1};
  Pen penEnergyGreen1{0xFF16CF02, 1};
  Pen penRouteAmber1{0xFFFF7E00, 1};
  Pen penRouteMagenta1{0xFFE400E4, 1};
  Pen penRangeRingDash1{0xFFC8C8C8, 1};
  Pen penRouteBright2{0xFFFFFFFF, 2};
  Pen penLabelBright2{0xFFFFFFFF, 2};
  Pen penBoxWhite1{0xFFC8C8C8, 1};
  Pen penLabelWhite2{0xFFC8C8C8, 2};
  Pen penSymbolWhite1{0xFFC8C8C8, 1};
  Pen penLabelAmber1{0xFFFF7E00, 1};
  Pen penSymbolMagentaSoft1{0xE1E43DE4, 1};
  StringFormat formatFar, formatCentre, formatNear;
};
ModulePalette& modulePalette();

}  // namespace mapdeck
