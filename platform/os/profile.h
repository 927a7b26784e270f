#pragma once
// Private-profile (.ini) reads with the Windows semantics the modules rely on: section and key names match
// without regard to case, a missing file or key gives the default, an empty value is "" and not the default,
// and an integer is the value's leading decimal number (0 when there is none).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace os {

int GetPrivateProfileInt(const std::string& section, const std::string& key, int default_value,
                         const std::string& module_path);

// Copies at most size - 1 characters; returns the number copied. Surrounding blanks and one pair of matching
// quotes are removed from the value.
unsigned GetPrivateProfileString(const std::string& section, const std::string& key,
                                 const std::string& default_value, char* buffer, unsigned size,
                                 const std::string& module_path);

// The same, as a string.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& default_value, const std::string& module_path);

// A profile file read whole at once, for a reader that asks many keys of it again and again: Load reads the
// file when it is small or when it changed since the last Load (another file, size, change time), and the
// lookups answer as the functions above do for the file as last read.
class ProfileFile {
 public:
  // Files below this size are read at every Load.
  static constexpr int64_t kAlwaysReadBytes = 64 * 1024;
  // False when there is no such file (every lookup then gives its default).
  bool Load(const std::string& module_path);
  int GetInt(const std::string& section, const std::string& key, int default_value) const;
  // At most max_length characters, as a fixed buffer of max_length + 1 would hold.
  std::string GetString(const std::string& section, const std::string& key, const std::string& default_value,
                        size_t max_length = std::string::npos) const;

 private:
  struct Stamp {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, modifiedNs = 0, changedNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::optional<std::string> Find(const std::string& section, const std::string& key) const;
  std::string path_;
  Stamp stamp_;
  bool present_ = false;
  std::unordered_map<std::string, std::string> values_;  // "section\nkey" in lower case -> value
};

}  // namespace os
