#include "platform/os/profile.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/os/paths.h"

namespace os {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The raw value of the key, or nothing when the file, the section or the key is absent.
std::optional<std::string> FindValue(const std::string& section, const std::string& key,
                                     const std::string& module_path) {
  FILE* f = OpenFile(module_path, "rb");
  if (!f) return std::nullopt;
  std::optional<std::string> value;
  bool in_section = false;
  std::string line;
  int ch;
  auto handle_line = [&](std::string raw) {
    const std::string t = Trim(raw);
    if (t.empty() || t[0] == ';') return false;
    if (t[0] == '[') {
      const size_t close = t.find(']');
      const std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      in_section = ::strcasecmp(name.c_str(), section.c_str()) == 0;
      return false;
    }
    if (!in_section) return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    if (::strcasecmp(Trim(t.substr(0, eq)).c_str(), key.c_str()) != 0) return false;
    value = Trim(t.substr(eq + 1));
    return true;
  };
  bool done = false;
  while (!done && (ch = std::fgetc(f)) != EOF) {
    if (ch == '\n' || ch == '\r') {
      done = handle_line(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(ch));
    }
  }
  if (!done && !line.empty()) handle_line(line);
  std::fclose(f);
  if (value && value->size() >= 2 && (value->front() == '"' || value->front() == '\'') &&
      value->back() == value->front())
    *value = value->substr(1, value->size() - 2);
  return value;
}

}  // namespace

int GetPrivateProfileInt(const std::string& section, const std::string& key, int default_value,
                         const std::string& module_path) {
  const auto value = FindValue(section, key, module_path);
  if (!value) return default_value;
  const char* p = value->c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long n = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    n = n * 10 + (*p++ - '0');
    if (n > 0xFFFFFFFFLL) n = 0xFFFFFFFFLL;
  }
  return static_cast<int>(negative ? -n : n);
}

unsigned GetPrivateProfileString(const std::string& section, const std::string& key,
                                 const std::string& default_value, char* buffer, unsigned size,
                                 const std::string& module_path) {
  if (!buffer || size == 0) return 0;
  const std::string value = GetPrivateProfileString(section, key, default_value, module_path);
  const size_t n = std::min<size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<unsigned>(n);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& default_value, const std::string& module_path) {
  const auto value = FindValue(section, key, module_path);
  return value ? *value : default_value;
}

}  // namespace os
