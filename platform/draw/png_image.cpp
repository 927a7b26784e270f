/*
 * Surfaces are converted to packed RGBA, encoded in memory with libpng's simplified interface, and
 * only then put in place of the file, so a failed encoding leaves the old file alone.
 * SurfacePngWriter adds a cache of one picture: it keeps the rows and the PNG bytes of the last
 * surface encoded, and a non-empty png_ marks them as usable. Reading goes straight from the file
 * into an RGBA image.
 */
#include "platform/draw/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/os/paths.h"

namespace draw {

RgbaImage SurfaceToRgba(const gauge::Surface& s) {
  RgbaImage img;
  SurfaceToRgba(s, &img);
  return img;
}

void SurfaceToRgba(const gauge::Surface& s, RgbaImage* out_image) {
  RgbaImage& img = *out_image;
  // A surface without pixels or area becomes a 0 by 0 picture, so old contents of a reused image
  // do not remain.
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
    // Source rows are row_pitch bytes apart and may carry padding; the output rows are packed.
    const uint8_t* row = s.pixels + static_cast<size_t>(y) * s.row_pitch;
    uint8_t* out = img.pixels.data() + static_cast<size_t>(y) * s.width * 4;
    if (rgb555) {
      for (int x = 0; x < s.width; ++x, out += 4) {
        uint16_t p;
        // Copied rather than read through a cast pointer, since a byte row promises no alignment.
        std::memcpy(&p, row + x * 2, 2);
        const unsigned r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        // The top bits fill the low ones so that the full range is reached: 31 becomes 248 | 7 =
        // 255 and 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
        out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        out[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
        out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        out[3] = 255;
      }
    } else {
      for (int x = 0; x < s.width; ++x, out += 4) {
        uint32_t p;  // 0xAARRGGBB in memory order B, G, R, A
        std::memcpy(&p, row + x * 4, 4);
        // 0xFF112233 gives 0x11, 0x22, 0x33. The surface's own alpha byte is ignored.
        out[0] = static_cast<uint8_t>(p >> 16);
        out[1] = static_cast<uint8_t>(p >> 8);
        out[2] = static_cast<uint8_t>(p);
        out[3] = 255;
      }
    }
  }
}

namespace {

// Writes under a temporary name and renames, so that a reader never sees half a file and a failed write
// leaves the picture of before.
bool WriteReplacing(const std::string& host_path, const std::vector<uint8_t>& bytes, std::string* error) {
  os::WriteFailure failure;
  if (os::WriteHostFileAtomically(host_path, bytes.data(), bytes.size(), &failure)) return true;
  if (error)
    *error =
        (failure.opened ? "write failed: " : "cannot open: ") + std::string(std::strerror(failure.error));
  return false;
}

// Every format but Rgb555 counts as 4 bytes, matching the two branches of SurfaceToRgba.
size_t BytesPerPixel(gauge::PixelFormat format) { return format == gauge::PixelFormat::Rgb555 ? 2 : 4; }

}  // namespace

bool EncodePng(const RgbaImage& image, std::vector<uint8_t>* out, std::string* error, PngEncoding encoding) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (encoding == PngEncoding::kFast) png.flags = PNG_IMAGE_FLAG_FAST;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer this call only works out the size. The stride of 0 means packed rows, so pixels
  // must hold width * height * 4 bytes. A failure here leaves *out as it was, while a failure of
  // the second call empties it.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
    if (error) *error = png.message;
    return false;
  }
  out->resize(size);
  if (!png_image_write_to_memory(&png, out->data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    if (error) *error = png.message;
    out->clear();
    return false;
  }
  // The second call sets size to the bytes really written, so the buffer is cut to that.
  out->resize(size);
  return true;
}

bool WritePng(const std::string& host_path, const RgbaImage& image, std::string* error,
              PngEncoding encoding) {
  std::vector<uint8_t> bytes;
  return EncodePng(image, &bytes, error, encoding) && WriteReplacing(host_path, bytes, error);
}

// Reads s.pixels without a test, so Write deals with empty surfaces first.
bool SurfacePngWriter::SameAsLast(const gauge::Surface& s, PngEncoding encoding) const {
  if (png_.empty() || s.width != width_ || s.height != height_ || s.format != format_ || encoding != encoding_)
    return false;
  // Only the visible bytes of a row are compared, so changed padding does not force a new
  // encoding.
  const size_t row = static_cast<size_t>(s.width) * BytesPerPixel(s.format);
  for (int y = 0; y < s.height; ++y)
    if (std::memcmp(s.pixels + static_cast<size_t>(y) * s.row_pitch, pixels_.data() + y * row, row) != 0)
      return false;
  return true;
}

bool SurfacePngWriter::Write(const std::string& host_path, const gauge::Surface& s, std::string* error,
                             PngEncoding encoding) {
  // PNG has no zero-sized image, so the encoder refuses this one and the caller gets false with
  // its message.
  if (!s.pixels || s.width <= 0 || s.height <= 0) {
    png_.clear();
    return WritePng(host_path, SurfaceToRgba(s), error, encoding);
  }
  if (!SameAsLast(s, encoding)) {
    // The cache is emptied first, and the size, format and rows are recorded only after the
    // encoding succeeds, so png_ is never paired with rows it was not made from.
    png_.clear();
    SurfaceToRgba(s, &picture_);
    if (!EncodePng(picture_, &png_, error, encoding)) return false;
    width_ = s.width;
    height_ = s.height;
    format_ = s.format;
    encoding_ = encoding;
    const size_t row = static_cast<size_t>(s.width) * BytesPerPixel(s.format);
    pixels_.resize(row * s.height);
    for (int y = 0; y < s.height; ++y)
      std::memcpy(pixels_.data() + y * row, s.pixels + static_cast<size_t>(y) * s.row_pitch, row);
  }
  // Runs for an unchanged surface too, so the file is written even if the path differs from last
  // time. When it fails the encoding is kept, and the next call with the same pixels need only
  // retry the file.
  return WriteReplacing(host_path, png_, error);
}

bool ReadPng(const std::string& host_path, RgbaImage* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, host_path.c_str())) {
    if (error) *error = png.message;
    return false;
  }
  // Must follow the begin call, which fills in the file's own format, and precede PNG_IMAGE_SIZE,
  // which depends on it. Setting it makes libpng convert whatever the file holds to 8-bit RGBA.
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

// The match is exact and case-sensitive; a null type gives -1.
int FindImageEncoder(const char* mime_type) {
  return mime_type && std::strcmp(mime_type, "image/png") == 0 ? 0 : -1;
}

}  // namespace draw
