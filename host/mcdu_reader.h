#pragma once
// Reads the text off a picture of the MCDU's main screen, as a crew member reads it: each character cell is
// matched against every glyph of the MCDU's font, large and small, drawn where the painter draws it.
#include <string>

#include "platform/draw/png_image.h"

namespace host {

// The COUNT characters from COLUMN on ROW (0-13) of the main instance's screen; a dark cell reads as a blank.
std::string ReadMcduText(const draw::RgbaImage& picture, int row, int column, int count);

}  // namespace host
