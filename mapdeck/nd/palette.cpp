/*
 * Builds the drawing objects that need code: a font's three text formats and the one shared
 * palette.
 */
#include "mapdeck/nd/palette.h"

namespace mapdeck {

Font::Font(const std::string& family, float pixels, bool bold) : size_(pixels) {
  // The order matches StringAlignment, whose value indexes formats_ in Format: Near is Leading,
  // Center is Center and Far is Trailing.
  const draw::TextAlignment alignments[3] = {draw::TextAlignment::Leading, draw::TextAlignment::Center,
                                             draw::TextAlignment::Trailing};
  for (int i = 0; i < 3; ++i) {
    formats_[i] = std::make_unique<draw::TextFormat>(family, pixels, bold ? 700 : 400);
    formats_[i]->SetTextAlignment(alignments[i]);
    formats_[i]->SetWordWrapping(draw::WordWrapping::NoWrap);
  }
}

ModulePalette& modulePalette() {
  static ModulePalette palette;
  return palette;
}

namespace {
// Built at library load, as the module-wide pens and formats are.
const bool g_built = (modulePalette(), true);
}  // namespace

}  // namespace mapdeck
