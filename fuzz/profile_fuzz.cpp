// Profile (.ini) files as the modules read them: the input is the file; every section and key it names is
// read back as a string and as an int, along with names it lacks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_folders.h"
#include "platform/os/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Folders folders("profile");
  fuzz::Folders::Write(folders.tessaro() / "Fuzz.ini", data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The names the text holds: "[section]" and "key=" at line starts (cut short to keep a run cheap).
  std::vector<std::string> sections{"", "CoRte"}, keys{"", "FullRoute"};
  size_t at = 0;
  while (at < text.size() && sections.size() + keys.size() < 40) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.find(']');
      sections.push_back(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (line.find('=') != std::string::npos) {
      keys.push_back(line.substr(0, line.find('=')));
    }
    at = end + 1;
  }
  const std::string path = "\\Kestrane\\Tessaro\\Fuzz.ini";
  // The file read once answers as the lookups that read it each time.
  os::ProfileFile file;
  file.Load(path);
  for (const std::string& s : sections)
    for (const std::string& k : keys) {
      char buffer[16];
      const unsigned n = os::GetPrivateProfileString(s, k, "dflt", buffer, sizeof buffer, path);
      if (n >= sizeof buffer || buffer[n] != '\0') std::abort();
      if (file.GetString(s, k, "dflt", sizeof buffer - 1) != buffer) std::abort();
      if (os::GetPrivateProfileString(s, k, "", path) != file.GetString(s, k, "")) std::abort();
      if (os::GetPrivateProfileInt(s, k, -7, path) != file.GetInt(s, k, -7)) std::abort();
    }
  return 0;
}
