#include "fmgs/frame/screen_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "fmgs/core/log.h"
#include "platform/draw/png_image.h"
#include "platform/os/paths.h"

namespace {
std::mutex g_pathMutex;
std::string g_imagePath;

constexpr int kStatusWriteFailed = 10;  // "Win32Error" in the encoder's numbering
}  // namespace

void SetScreenImagePath(const std::string& modulePath) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  g_imagePath = modulePath;
}

int StoreImageFile(const gauge::Surface& surface, bool) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    path = g_imagePath;
  }
  if (path.empty()) return kStatusWriteFailed;
  // WritePng renames a finished file into place, so the reader never meets a sharing conflict to retry on.
  // The fast encoding and the kept encoding of an unchanged screen matter: this runs twenty times a second.
  thread_local draw::SurfacePngWriter writer;
  std::string error;
  errno = 0;
  if (!writer.Write(os::MapPath(path), surface, &error, draw::PngEncoding::kFast)) {
    LogLine(g_fmgsLog, "Error in GDI+: StoreImageFile %d, %d.\n", kStatusWriteFailed, errno);
    return kStatusWriteFailed;
  }
  return 0;
}

void ScreenImageCadence(const gauge::Surface& surface, double frameInterval, double* accumulator) {
  *accumulator += frameInterval;
  if (*accumulator < 0.05) return;
  const bool late = *accumulator >= 0.1;
  StoreImageFile(surface, late);
  *accumulator = late ? 0.05 : 0.0;
}
