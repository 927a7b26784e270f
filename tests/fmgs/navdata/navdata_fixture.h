#pragma once
// The sample navigation data in a temporary simulator folder, a temporary Documents folder naming it in
// "NavData.ini", and a captured "FMGS.log".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fmgs/core/log.h"
#include "fmgs/navdata/nav_database.h"
#include "platform/os/paths.h"

namespace navdata_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every line end of a text as LF, or as CR LF.
inline std::string WithLineEnds(const std::string& text, bool crlf) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && crlf) out += '\r';
    out += text[i];
  }
  return out;
}

enum class LineEnds { kAsCommitted, kAllLf, kAllCrLf };

// A simulator folder holding data/navdata (line ends as asked) and a Documents folder with "NavData.ini".
class NavDataFolders {
 public:
  explicit NavDataFolders(LineEnds ends = LineEnds::kAsCommitted) {
    static int counter = 0;
    root_ = fs::temp_directory_path() /
            ("fmgs_navdata_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A killed run may have left a folder of this name under a pid now used again.
    fs::remove_all(root_);
    const fs::path source = fs::path(TEST_DATA_DIR) / "navdata";
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      const fs::path target = sim() / "navdata" / fs::relative(entry.path(), source);
      if (entry.is_directory()) {
        fs::create_directories(target);
      } else if (ends == LineEnds::kAsCommitted) {
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target);
      } else {
        WriteText(target, WithLineEnds(ReadText(entry.path()), ends == LineEnds::kAllCrLf));
      }
    }
    fs::create_directories(tessaro());
    fs::copy_file(sim() / "navdata" / "NavData.ini", tessaro() / "NavData.ini");
    os::SetSimulatorFolder(sim().string());
    os::SetDocumentsFolder(docs().string());
    log_path_ = root_ / "FMGS.log";
    g_fmgsLog = std::fopen(log_path_.c_str(), "w+");
  }
  ~NavDataFolders() {
    if (g_fmgsLog) std::fclose(g_fmgsLog);
    g_fmgsLog = nullptr;
    fs::remove_all(root_);
  }

  fs::path sim() const { return root_ / "sim"; }
  fs::path docs() const { return root_ / "docs"; }
  fs::path tessaro() const { return docs() / "Kestrane" / "Tessaro"; }
  fs::path cartella() const { return sim() / "navdata" / "Cartella"; }
  fs::path navigraph() const { return sim() / "navdata" / "Navigraph"; }
  // The module path of the Documents folder, as the hub passes it to Open.
  std::string DocumentsPath() const { return TessaroFolder(); }

  // Everything logged so far; Log() then forgets it.
  std::string Log() {
    std::fflush(g_fmgsLog);
    std::string text = ReadText(log_path_);
    std::fclose(g_fmgsLog);
    g_fmgsLog = std::fopen(log_path_.c_str(), "w+");
    return text;
  }

 private:
  fs::path root_;
  fs::path log_path_;
};

}  // namespace navdata_test
