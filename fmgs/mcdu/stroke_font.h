#pragma once
// The MCDU's vector font: one glyph program per character code 0-126 (see stroke_font.cpp for the commands).
// Symbols carried by ASCII codes: 31 overfly triangle, '!' left arrow, '#' right arrow, '$' up arrow,
// '&' down arrow, '\'' degree ring, '\\' box of a mandatory entry. Codes without a glyph draw nothing but
// still advance the pen.
#include <cstdint>

constexpr int kGlyphCount = 127;

// The program of a character code; codes outside 0-126 read as 0 (the empty program).
const uint8_t* GlyphProgram(int code);
