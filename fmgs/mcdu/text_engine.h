#pragma once
// TextEngine: an Anti-Grain Geometry vertex source that turns one text into the filled outlines of the MCDU
// font (stroke_font.h), laid out from a pen position on a baseline, in pixels.
#include <agg_arc.h>
#include <agg_basics.h>

#include <cstdint>

class TextEngine {
 public:
  TextEngine() = default;

  // Copies the text (at most 27 characters are kept) and selects the first character's glyph program.
  void SetText(const char* text);
  void SetGlyphSize(double pixels) { size_ = width_ = pixels; }  // G, also the width scale
  void SetGlyphWidth(double pixels) { width_ = pixels; }          // the width scale alone, after G
  void SetSpacing(double pixels) { spacing_ = pixels; }  // S, added to every pen advance of 0.8 x width
  void SetPen(double x, double baselineY) {
    startX_ = x;
    penX_ = x;
    baseline_ = baselineY;
  }

  // The vertex-source protocol of AGG.
  void rewind(unsigned pathId);
  unsigned vertex(double* x, double* y);

 private:
  enum State { kReading = 1, kArc = 2, kFinished = 3 };

  void SelectCharacter(int index);
  void GlyphPoint(uint8_t gx, uint8_t gy, double* x, double* y) const;
  void NoteFirstVertex(double x, double y);

  char text_[28] = {};
  int length_ = 0;
  double size_ = 0.0;
  double width_ = 0.0;
  double spacing_ = 0.0;
  double startX_ = 0.0;
  double penX_ = 0.0;
  double baseline_ = 0.0;
  int index_ = 0;                     // the current character
  const uint8_t* program_ = nullptr;  // its glyph program
  int read_ = 0;                      // read position in the program
  double startPointX_ = 0.0;          // the current glyph's first vertex
  double startPointY_ = 0.0;
  bool firstVertex_ = true;
  agg::arc arc_;
  State state_ = kReading;
};
