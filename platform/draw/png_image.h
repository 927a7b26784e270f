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

// The PNG file's bytes of an image, as WritePng writes them.
bool EncodePng(const RgbaImage& image, std::vector<uint8_t>* out, std::string* error = nullptr,
               PngEncoding encoding = PngEncoding::kSmall);

// A surface written as PNG again and again (a screen image): a surface whose pixels are those of the last
// write gets the bytes encoded then, so an unchanged screen costs a compare and a file write, not an encoding.
class SurfacePngWriter {
 public:
  bool Write(const std::string& host_path, const gauge::Surface& surface, std::string* error = nullptr,
             PngEncoding encoding = PngEncoding::kFast);

 private:
  bool SameAsLast(const gauge::Surface& surface, PngEncoding encoding) const;

  int width_ = 0, height_ = 0;
  gauge::PixelFormat format_ = gauge::PixelFormat::Rgb555;
  PngEncoding encoding_ = PngEncoding::kFast;
  std::vector<uint8_t> pixels_;  // the rows of the last surface encoded, without their padding
  std::vector<uint8_t> png_;     // its encoding; empty when there is none
  RgbaImage picture_;
};

// The index of the image encoder for a MIME type, or -1 when there is none. PNG is the one encoder here.
int FindImageEncoder(const char* mime_type);

}  // namespace draw
