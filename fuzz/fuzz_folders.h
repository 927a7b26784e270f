#pragma once
// A scratch Documents folder (with the module folder) and a simulator folder for a fuzz program's life; the
// platform paths point at them. Removed when the program ends.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/paths.h"

namespace fuzz {

class Folders {
 public:
  explicit Folders(const std::string& name) {
    root_ = std::filesystem::temp_directory_path() / ("fuzz_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(tessaro());
    std::filesystem::create_directories(sim());
    os::SetDocumentsFolder((root_ / "Documents").string());
    os::SetSimulatorFolder(sim().string());
  }
  ~Folders() { std::filesystem::remove_all(root_); }
  std::filesystem::path tessaro() const { return root_ / "Documents" / "Kestrane" / "Tessaro"; }
  std::filesystem::path sim() const { return root_ / "Sim"; }
  static void Write(const std::filesystem::path& path, const void* data, size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace fuzz
