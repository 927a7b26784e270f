#pragma once
// Text formats: a font family taken by name from the system's fonts (fontconfig), a size in target units and
// the alignment of the text in its layout rectangle, with DirectWrite's rules: the horizontal alignment
// (leading, trailing, centre) places each line between the rectangle's left and right edges, the paragraph
// alignment (near, far, centre) places the block of lines between its top and bottom edges, and by default
// lines wrap at spaces to the rectangle's width. A family that is not installed falls back to DejaVu Sans.
#include <memory>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace draw {

enum class TextAlignment { Leading, Trailing, Center };
enum class ParagraphAlignment { Near, Far, Center };
enum class WordWrapping { Wrap, NoWrap };

constexpr const char* kFallbackFamily = "DejaVu Sans";

// A font face found by family name; shared by every format of that family and weight.
class FontFace {
 public:
  // Weight on the 100..900 scale (400 regular, 700 bold). Never null: the fallback face stands in.
  static std::shared_ptr<FontFace> Find(const std::string& family, int weight = 400, bool italic = false);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  cairo_font_face_t* face() const { return face_; }
  // The family the face belongs to, and whether it is the family asked for (false: a stand-in).
  const std::string& family() const { return family_; }
  bool is_requested_family() const { return requested_; }

 private:
  FontFace(cairo_font_face_t* face, std::string family, bool requested)
      : face_(face), family_(std::move(family)), requested_(requested) {}
  cairo_font_face_t* face_;
  std::string family_;
  bool requested_;
};

class TextFormat {
 public:
  TextFormat(const std::string& family, float size, int weight = 400, bool italic = false);

  void SetTextAlignment(TextAlignment a) { text_alignment_ = a; }
  void SetParagraphAlignment(ParagraphAlignment a) { paragraph_alignment_ = a; }
  void SetWordWrapping(WordWrapping w) { word_wrapping_ = w; }

  const std::string& family() const { return family_; }
  float size() const { return size_; }
  TextAlignment text_alignment() const { return text_alignment_; }
  ParagraphAlignment paragraph_alignment() const { return paragraph_alignment_; }
  WordWrapping word_wrapping() const { return word_wrapping_; }
  const FontFace& font() const { return *font_; }
  // True when the named family is installed; false when a fallback face draws in its place.
  bool FamilyFound() const { return font_->is_requested_family(); }

 private:
  std::string family_;
  float size_;
  TextAlignment text_alignment_ = TextAlignment::Leading;
  ParagraphAlignment paragraph_alignment_ = ParagraphAlignment::Near;
  WordWrapping word_wrapping_ = WordWrapping::Wrap;
  std::shared_ptr<FontFace> font_;
};

}  // namespace draw
