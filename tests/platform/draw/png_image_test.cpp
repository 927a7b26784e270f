#include "platform/draw/png_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/paths.h"

namespace draw {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The screen image on a full disk: the picture of before stays whole for its reader, and the writer says why.
TEST(SurfacePngWriter, AWriteOnAFullDiskKeepsThePictureOfBefore) {
  const fs::path dir = fs::temp_directory_path() / ("png_full_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "MCDU_Dspl.png";
  std::vector<uint8_t> pixels(4 * 3 * 2, 0x40);
  gauge::Surface s;
  s.width = 3;
  s.height = 2;
  s.row_pitch = 12;
  s.format = gauge::PixelFormat::Argb32;
  s.pixels = pixels.data();
  SurfacePngWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Write(file.string(), s, &error)) << error;
  RgbaImage before;
  ASSERT_TRUE(ReadPng(file.string(), &before));
  pixels[0] = 0xFF;
  os::SimulateFullDisk(true);
  EXPECT_FALSE(writer.Write(file.string(), s, &error));
  os::SimulateFullDisk(false);
  EXPECT_EQ(error, "write failed: No space left on device");
  RgbaImage after;
  ASSERT_TRUE(ReadPng(file.string(), &after));
  EXPECT_EQ(after.pixels, before.pixels);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

// A screen image rewritten every frame: an unchanged surface keeps its encoding, any changed pixel (and no
// padding byte) makes a new one, and every write leaves the bytes WritePng writes for that picture.
TEST(SurfacePngWriter, WritesWhatWritePngWritesAndEncodesOnlyAChangedSurface) {
  const fs::path dir = fs::temp_directory_path() / ("png_writer_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "screen.png", expected = dir / "expected.png";

  for (const gauge::PixelFormat format : {gauge::PixelFormat::Rgb555, gauge::PixelFormat::Argb32}) {
    const int bpp = format == gauge::PixelFormat::Rgb555 ? 2 : 4;
    gauge::Surface s;
    s.width = 7;
    s.height = 5;
    s.row_pitch = s.width * bpp + 6;  // padded rows
    s.format = format;
    std::vector<uint8_t> pixels(static_cast<size_t>(s.row_pitch) * s.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
    s.pixels = pixels.data();

    SurfacePngWriter writer;
    const auto writeAndCompare = [&](const char* step) {
      fs::remove(file);
      std::string error;
      ASSERT_TRUE(writer.Write(file.string(), s, &error)) << step << ": " << error;
      ASSERT_TRUE(WritePng(expected.string(), SurfaceToRgba(s), &error, PngEncoding::kFast)) << error;
      EXPECT_EQ(FileBytes(file), FileBytes(expected)) << step;
      EXPECT_FALSE(fs::exists(dir / "screen.png.part")) << step;
    };
    writeAndCompare("first write");
    writeAndCompare("unchanged surface");
    pixels[static_cast<size_t>(s.row_pitch) - 1] ^= 0xff;  // a padding byte: the same picture
    writeAndCompare("padding changed");
    pixels[static_cast<size_t>(s.row_pitch) * 4 + 3] ^= 0x1f;  // a pixel of the last row
    writeAndCompare("one pixel changed");
    RgbaImage read;
    ASSERT_TRUE(ReadPng(file.string(), &read));
    EXPECT_EQ(read.pixels, SurfaceToRgba(s).pixels);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace draw
