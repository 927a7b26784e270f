#include "platform/draw/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace draw {

RgbaImage SurfaceToRgba(const gauge::Surface& s) {
  RgbaImage img;
  SurfaceToRgba(s, &img);
  return img;
}

void SurfaceToRgba(const gauge::Surface& s, RgbaImage* out_image) {
  RgbaImage& img = *out_image;
  if (!s.pixels || s.width <= 0 || s.height <= 0) {
    img.width = img.height = 0;
    img.pixels.clear();
    return;
  }
  img.width = s.width;
  img.height = s.height;
  img.pixels.resize(static_cast<size_t>(s.width) * s.height * 4);
  const bool rgb555 = s.format == gauge::PixelFormat::Rgb555;
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* row = s.pixels + static_cast<size_t>(y) * s.row_pitch;
    uint8_t* out = img.pixels.data() + static_cast<size_t>(y) * s.width * 4;
    if (rgb555) {
      for (int x = 0; x < s.width; ++x, out += 4) {
        uint16_t p;
        std::memcpy(&p, row + x * 2, 2);
        const unsigned r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        out[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
        out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        out[3] = 255;
      }
    } else {
      for (int x = 0; x < s.width; ++x, out += 4) {
        uint32_t p;  // 0xAARRGGBB in memory order B, G, R, A
        std::memcpy(&p, row + x * 4, 4);
        out[0] = static_cast<uint8_t>(p >> 16);
        out[1] = static_cast<uint8_t>(p >> 8);
        out[2] = static_cast<uint8_t>(p);
        out[3] = 255;
      }
    }
  }
}

bool WritePng(const std::string& host_path, const RgbaImage& image, std::string* error,
              PngEncoding encoding) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (encoding == PngEncoding::kFast) png.flags = PNG_IMAGE_FLAG_FAST;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // Write to a temporary name and rename, so that a reader never sees half a picture.
  const std::string temp = host_path + ".part";
  if (!png_image_write_to_file(&png, temp.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    if (error) *error = png.message;
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), host_path.c_str()) != 0) {
    if (error) *error = "rename failed";
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool ReadPng(const std::string& host_path, RgbaImage* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, host_path.c_str())) {
    if (error) *error = png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr)) {
    if (error) *error = png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

int FindImageEncoder(const char* mime_type) {
  return mime_type && std::strcmp(mime_type, "image/png") == 0 ? 0 : -1;
}

}  // namespace draw
