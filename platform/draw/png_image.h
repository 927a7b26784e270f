#pragma once
// PNG files of pictures: gauge surfaces (RGB555 or 32-bit) and plain RGBA images.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gauge/gauge.h"

namespace draw {

// An 8-bit RGBA picture, rows top-down.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4: R, G, B, A
};

// The surface's picture as RGBA (opaque). RGB555 channels are widened to 8 bits by bit replication.
RgbaImage SurfaceToRgba(const gauge::Surface& surface);
// The same into *out, reusing its buffer (for pictures written many times a second).
void SurfaceToRgba(const gauge::Surface& surface, RgbaImage* out);

// kSmall for pictures that are kept; kFast for pictures rewritten many times a second, where the encoder's
// time matters more than the file's size.
enum class PngEncoding { kSmall, kFast };

// Writes (host path) or reads a PNG; false, with the reason in *error when given, on failure.
bool WritePng(const std::string& host_path, const RgbaImage& image, std::string* error = nullptr,
              PngEncoding encoding = PngEncoding::kSmall);
bool ReadPng(const std::string& host_path, RgbaImage* image, std::string* error = nullptr);

// The index of the image encoder for a MIME type, or -1 when there is none. PNG is the one encoder here.
int FindImageEncoder(const char* mime_type);

}  // namespace draw
