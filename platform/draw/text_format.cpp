#include "platform/draw/text_format.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace draw {
namespace {

std::mutex& FontMutex() {
  static std::mutex m;
  return m;
}

// The best match fontconfig has for the family, and whether it really is that family (fontconfig always
// answers with something).
FcPattern* MatchFamily(const std::string& family, int weight, bool italic, bool* is_family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  *is_family = false;
  if (!match) return nullptr;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
      *is_family = true;
      break;
    }
  }
  return match;
}

// Rendering options fixed here rather than taken from the machine's fontconfig setup, so that every machine
// draws the same picture: grey antialiasing, no hinting, unhinted metrics.
void PinRendering(FcPattern* match) {
  FcPatternDel(match, FC_HINTING);
  FcPatternDel(match, FC_HINT_STYLE);
  FcPatternDel(match, FC_ANTIALIAS);
  FcPatternDel(match, FC_RGBA);
  FcPatternDel(match, FC_AUTOHINT);
  FcPatternDel(match, FC_EMBEDDED_BITMAP);
  FcPatternAddBool(match, FC_HINTING, FcFalse);
  FcPatternAddInteger(match, FC_HINT_STYLE, FC_HINT_NONE);
  FcPatternAddBool(match, FC_ANTIALIAS, FcTrue);
  FcPatternAddInteger(match, FC_RGBA, FC_RGBA_NONE);
  FcPatternAddBool(match, FC_AUTOHINT, FcFalse);
  FcPatternAddBool(match, FC_EMBEDDED_BITMAP, FcFalse);
}

}  // namespace

// fontconfig keeps the configuration it loads for the life of the process: only FcFini frees it, and no user
// of the one shared fontconfig may call that while others may still draw. The leak checker is told so (weak,
// so that a program may give its own list).
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// cairo hands freed clip and pattern objects from one context to another through lock-free pools; its atomics
// are not instrumented, so two threads drawing on canvases of their own look like a race on the pooled memory.
extern "C" __attribute__((weak, visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:libcairo.so\n";
}

FontFace::~FontFace() { cairo_font_face_destroy(face_); }

std::shared_ptr<FontFace> FontFace::Find(const std::string& family, int weight, bool italic) {
  std::lock_guard lock(FontMutex());
  static std::map<std::tuple<std::string, int, bool>, std::shared_ptr<FontFace>> cache;
  const auto key = std::make_tuple(family, weight, italic);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;

  FcInit();
  bool is_family = false;
  FcPattern* match = MatchFamily(family, weight, italic, &is_family);
  std::string used = family;
  if (!is_family) {
    if (match) FcPatternDestroy(match);
    bool fallback_found = false;
    match = MatchFamily(kFallbackFamily, weight, italic, &fallback_found);
    used = kFallbackFamily;
  }
  cairo_font_face_t* face = nullptr;
  if (match) {
    PinRendering(match);
    face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
  } else {
    // No fonts at all on the machine: cairo's own toy face still gives the text a place.
    face = cairo_toy_font_face_create(kFallbackFamily,
                                      italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                      weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
  std::shared_ptr<FontFace> result(new FontFace(face, used, is_family));
  cache.emplace(key, result);
  return result;
}

TextFormat::TextFormat(const std::string& family, float size, int weight, bool italic)
    : family_(family), size_(size), font_(FontFace::Find(family, weight, italic)) {}

}  // namespace draw
