// picture_diff: compares pictures made afresh with the committed ones, allowing for font rendering.
//   picture_diff [--tolerance N] [--share P] COMMITTED MADE...
// With one MADE file it is compared with COMMITTED; with a folder pair (COMMITTED and MADE both folders)
// every PNG under MADE is compared with the one of the same relative path under COMMITTED. Two pictures
// agree when they have the same size and at most P percent of their pixels (default 0.05) differ by more
// than N (default 48) in some channel. Exit 0 when all agree, 1 when one differs or is missing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/draw/png_image.h"

namespace fs = std::filesystem;

namespace {

int g_tolerance = 48;
double g_share = 0.05;

// 0 same, 1 differs (a line on stderr says how).
int Compare(const fs::path& committed, const fs::path& made) {
  draw::RgbaImage a, b;
  std::string error;
  if (!draw::ReadPng(committed.string(), &a, &error)) {
    std::fprintf(stderr, "%s: not readable (%s)\n", committed.c_str(), error.c_str());
    return 1;
  }
  if (!draw::ReadPng(made.string(), &b, &error)) {
    std::fprintf(stderr, "%s: not readable (%s)\n", made.c_str(), error.c_str());
    return 1;
  }
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "%s: %dx%d, made %dx%d\n", committed.c_str(), a.width, a.height, b.width, b.height);
    return 1;
  }
  long differing = 0;
  const long pixels = static_cast<long>(a.width) * a.height;
  for (long i = 0; i < pixels; ++i)
    for (int c = 0; c < 4; ++c)
      if (std::abs(int{a.pixels[i * 4 + c]} - int{b.pixels[i * 4 + c]}) > g_tolerance) {
        ++differing;
        break;
      }
  const double share = pixels ? 100.0 * differing / pixels : 0.0;
  if (share > g_share) {
    std::fprintf(stderr, "%s: %.2f %% of the pixels differ\n", committed.c_str(), share);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  for (; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--tolerance")
      g_tolerance = std::atoi(argv[i + 1]);
    else if (a == "--share")
      g_share = std::atof(argv[i + 1]);
    else
      break;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: picture_diff [--tolerance N] [--share P] COMMITTED MADE\n");
    return 2;
  }
  const fs::path committed = argv[i], made = argv[i + 1];
  if (!fs::is_directory(made)) return Compare(committed, made);
  int failures = 0, compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(made)) {
    if (entry.path().extension() != ".png") continue;
    const fs::path relative = fs::relative(entry.path(), made);
    if (!fs::exists(committed / relative)) {
      std::fprintf(stderr, "%s: made, but not committed\n", (committed / relative).c_str());
      ++failures;
      continue;
    }
    failures += Compare(committed / relative, entry.path());
    ++compared;
  }
  std::printf("%d pictures compared, %d differ\n", compared, failures);
  return failures == 0 ? 0 : 1;
}
