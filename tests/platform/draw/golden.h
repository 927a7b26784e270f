#pragma once
// Golden pictures: a picture is compared with a PNG under golden/ with a small per-pixel tolerance (text and
// antialiased edges may differ by a shade between cairo and FreeType builds). UPDATE_GOLDEN=1 in the
// environment writes the pictures instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/draw/png_image.h"

namespace draw::testing {

inline ::testing::AssertionResult MatchesGolden(const RgbaImage& picture, const std::string& name) {
  const std::string path = std::string(TEST_SOURCE_DIR) + "/golden/" + name;
  if (std::getenv("UPDATE_GOLDEN")) {
    std::string error;
    if (!WritePng(path, picture, &error))
      return ::testing::AssertionFailure() << "cannot write " << path << ": " << error;
    return ::testing::AssertionSuccess();
  }
  RgbaImage golden;
  std::string error;
  if (!ReadPng(path, &golden, &error))
    return ::testing::AssertionFailure() << "cannot read " << path << ": " << error;
  if (golden.width != picture.width || golden.height != picture.height)
    return ::testing::AssertionFailure() << name << ": size " << picture.width << "x" << picture.height
                                         << ", golden " << golden.width << "x" << golden.height;
  constexpr int kTolerance = 24;           // per channel, of 255
  constexpr double kOutlierShare = 0.003;  // pixels allowed beyond the tolerance
  size_t outliers = 0;
  int worst = 0;
  for (size_t i = 0; i < golden.pixels.size(); i += 4) {
    int diff = 0;
    for (int c = 0; c < 4; ++c)
      diff = std::max(diff, std::abs(int(golden.pixels[i + c]) - int(picture.pixels[i + c])));
    worst = std::max(worst, diff);
    if (diff > kTolerance) ++outliers;
  }
  const size_t allowed = static_cast<size_t>(kOutlierShare * golden.width * golden.height);
  if (outliers > allowed) {
    WritePng(std::string(::testing::TempDir()) + "/" + name, picture);
    return ::testing::AssertionFailure()
           << name << ": " << outliers << " pixels differ by more than " << kTolerance << " (allowed "
           << allowed << "), worst " << worst << "; picture in " << ::testing::TempDir();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace draw::testing
