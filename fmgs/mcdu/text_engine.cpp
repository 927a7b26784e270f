/*
 * Turns a string into an AGG vertex source by running each character's glyph program, one vertex
 * per call. rewind goes back to the first character and the start pen; vertex then walks the
 * programs, moves the pen after each glyph and ends with a stop.
 */
#include "fmgs/mcdu/text_engine.h"

#include <algorithm>
#include <cstring>

#include "fmgs/mcdu/stroke_font.h"

void TextEngine::SetText(const char* text) {
  std::strncpy(text_, text ? text : "", sizeof text_ - 1);
  text_[sizeof text_ - 1] = '\0';
  length_ = static_cast<int>(std::strlen(text_));
  rewind(0);
}

void TextEngine::SelectCharacter(int index) {
  index_ = index;
  // Unsigned, so that a Latin-1 character reads as a code above 126 (no glyph) and never as a negative index.
  const int code = index < length_ ? static_cast<unsigned char>(text_[index]) : 0;
  program_ = GlyphProgram(code);
  read_ = 0;
}

void TextEngine::rewind(unsigned) {
  penX_ = startX_;
  SelectCharacter(0);
  state_ = kReading;
  firstVertex_ = true;
}

// Glyph coordinates are hundredths of the glyph size with y upward, while y on the surface grows
// downward; hence the minus.
void TextEngine::GlyphPoint(uint8_t gx, uint8_t gy, double* x, double* y) const {
  *x = penX_ + gx * width_ / 100.0;
  *y = baseline_ - gy * size_ / 100.0;
}

void TextEngine::NoteFirstVertex(double x, double y) {
  if (!firstVertex_) return;
  startPointX_ = x;
  startPointY_ = y;
  firstVertex_ = false;
}

unsigned TextEngine::vertex(double* x, double* y) {
  if (state_ == kFinished) return agg::path_cmd_stop;
  // The arc's own stop must not reach the caller, who would take it as the end of the text; the
  // next command is read in the same call instead.
  if (state_ == kArc) {
    const unsigned cmd = arc_.vertex(x, y);
    if (!agg::is_stop(cmd)) return agg::path_cmd_line_to;
    state_ = kReading;
  }
  const uint8_t* p = program_ + read_;
  switch (p[0]) {
    case 1:
    case 2:
      GlyphPoint(p[1], p[2], x, y);
      read_ += 3;
      NoteFirstVertex(*x, *y);
      return p[0] == 1 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
    case 3: {
      const double cx = penX_ + p[1] * width_ / 100.0;
      const double cy = baseline_ - p[2] * size_ / 100.0;
      const double rx = std::max(0.5, p[3] * width_ / 100.0);
      const double ry = std::max(0.5, p[4] * size_ / 100.0);
      // Angles are signed 16-bit, low byte first, in ten-thousandths of a radian: 15708 is 1.5708.
      const int16_t a1 = static_cast<int16_t>(p[5] | (p[6] << 8));
      const int16_t a2 = static_cast<int16_t>(p[7] | (p[8] << 8));
      const bool ccw = p[9] != 0;
      read_ += 10;
      arc_.init(cx, cy, rx, ry, a1 / 10000.0, a2 / 10000.0, ccw);
      arc_.rewind(0);  // init does not restart the generator
      state_ = kArc;
      arc_.vertex(x, y);
      const bool first = firstVertex_;
      NoteFirstVertex(*x, *y);
      // An arc that continues an outline is joined to it by a line; only one that opens the glyph
      // starts with a move.
      return first ? agg::path_cmd_move_to : agg::path_cmd_line_to;
    }
    default: {
      // The end of a glyph closes its outline; then the next character, or the end of the text.
      *x = startPointX_;
      *y = startPointY_;
      const unsigned closeCmd = static_cast<unsigned>(agg::path_cmd_end_poly) | agg::path_flags_close;
      // The last glyph still returns its closing command; the stop follows on the next call.
      if (index_ >= length_ - 1) {
        state_ = kFinished;
        return closeCmd;
      }
      SelectCharacter(index_ + 1);
      penX_ += 0.8 * width_ + spacing_;
      firstVertex_ = true;
      return closeCmd;
    }
  }
}
