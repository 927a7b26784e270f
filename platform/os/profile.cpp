/*
 * Answers Windows-style .ini lookups by reading a file's text and walking its lines. ForEachEntry
 * is the single parser: the free functions reach it through FindValue, which opens the file afresh
 * for each lookup and stops at the first match, while ProfileFile::Load runs it over the whole
 * text and fills a hash map for Find. Both routes must keep agreeing on case folding and on the
 * first of a repeated key winning. ProfileFile takes no lock, so a Load must not overlap a lookup
 * on another thread.
 */
#include "platform/os/profile.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/os/paths.h"

namespace os {
namespace {

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The lengths are compared first because a string_view has no terminator; strncasecmp is then
// bounded by the common length and cannot match a mere prefix.
bool SameName(std::string_view a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One pair of matching quotes around a value is not part of it.
std::string Unquote(std::string_view value) {
  // The size test keeps a lone quote character as the value instead of treating it as both ends of
  // a pair. Only the outer pair goes: ""a"" becomes "a" with its inner quotes kept.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Calls entry(section, key, value) for the key lines of the text in file order (the line ends CR, LF or
// both), until entry returns true.
template <typename F>
void ForEachEntry(std::string_view text, F&& entry) {
  std::string_view section;
  bool has_section = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view t = Trim(text.substr(at, end - at));
    // Steps over one line-end character. With CR LF the next round starts at the LF and yields an
    // empty line, which is skipped below, so both line-end styles need no special case.
    at = end + 1;
    // A semicolon opens a comment only as the first non-blank character; later in a line it stays
    // part of the value.
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      const size_t close = t.find(']');
      // Takes what lies between the brackets, or the rest of the line when the closing one is
      // missing: "[ Main ] x" and "[Main" both give "Main".
      section = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      has_section = true;
      continue;
    }
    const size_t eq = t.find('=');
    // Keys that come before the first section header are dropped, as are lines without an equals
    // sign.
    if (!has_section || eq == std::string_view::npos) continue;
    // The split is at the first equals sign, so "a=b=c" gives the key "a" and the value "b=c".
    if (entry(section, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)))) return;
  }
}

// An existing empty file still returns true with empty text; false means that it could not be
// opened.
bool ReadWhole(const std::string& module_path, std::string* text) {
  FILE* f = OpenFile(module_path, "rb");
  if (!f) return false;
  text->clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
  std::fclose(f);
  return true;
}

// The raw value of the key, or nothing when the file, the section or the key is absent.
std::optional<std::string> FindValue(const std::string& section, const std::string& key,
                                     const std::string& module_path) {
  std::string text;
  if (!ReadWhole(module_path, &text)) return std::nullopt;
  std::optional<std::string> value;
  ForEachEntry(text, [&](std::string_view s, std::string_view k, std::string_view v) {
    if (!SameName(s, section) || !SameName(k, key)) return false;
    value = Unquote(v);
    return true;
  });
  return value;
}

// An integer value as Windows reads it: the leading decimal number, 0 when there is none.
int IntOf(const std::string& value) {
  const char* p = value.c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long n = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    n = n * 10 + (*p++ - '0');
    // Clamping on each digit keeps n from overflowing however long the number is. The cast then
    // wraps to 32 bits: "4294967295" and anything larger give -1, while "12abc" stops at the
    // letter and gives 12.
    if (n > 0xFFFFFFFFLL) n = 0xFFFFFFFFLL;
  }
  return static_cast<int>(negative ? -n : n);
}

}  // namespace

int GetPrivateProfileInt(const std::string& section, const std::string& key, int default_value,
                         const std::string& module_path) {
  const auto value = FindValue(section, key, module_path);
  return value ? IntOf(*value) : default_value;
}

unsigned GetPrivateProfileString(const std::string& section, const std::string& key,
                                 const std::string& default_value, char* buffer, unsigned size,
                                 const std::string& module_path) {
  if (!buffer || size == 0) return 0;
  const std::string value = GetPrivateProfileString(section, key, default_value, module_path);
  // Leaves room for the terminator: "hello" into a buffer of 4 copies "hel" and returns 3.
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

bool ProfileFile::Load(const std::string& module_path) {
  struct stat st {};
  const bool exists = !module_path.empty() && ::stat(MapPath(module_path).c_str(), &st) == 0;
  // A missing file gets size -1, which is below kAlwaysReadBytes, so its absence is never cached
  // and a file created later is noticed by the next Load.
  const Stamp stamp{exists ? static_cast<uint64_t>(st.st_dev) : 0,
                    exists ? static_cast<uint64_t>(st.st_ino) : 0,
                    exists ? static_cast<int64_t>(st.st_size) : -1,
                    exists ? static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0,
                    exists ? static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec : 0};
  // A small file is read every time (a rewrite of the same size within one clock tick keeps its stamp);
  // a large one only when it changed.
  if (module_path == path_ && stamp == stamp_ && stamp.size >= kAlwaysReadBytes) return present_;
  path_ = module_path;
  // The stamp was taken before the read. If a large file changes in between, the stored stamp is
  // the older one, and the next Load sees a difference and reads again.
  stamp_ = stamp;
  values_.clear();
  std::string text;
  present_ = !module_path.empty() && ReadWhole(module_path, &text);
  ForEachEntry(text, [&](std::string_view s, std::string_view k, std::string_view v) {
    // A newline cannot occur inside a parsed section or key, so the joined name is unambiguous:
    // Key under [Main] is stored as "main", newline, "key". Find must build its name the same way.
    std::string name = Lower(s);
    name += '\n';
    name += Lower(k);
    values_.emplace(std::move(name), Unquote(v));  // the first of a repeated key holds, as in a lookup
    return false;
  });
  return present_;
}

std::optional<std::string> ProfileFile::Find(const std::string& section, const std::string& key) const {
  const auto it = values_.find(Lower(section) + '\n' + Lower(key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int ProfileFile::GetInt(const std::string& section, const std::string& key, int default_value) const {
  const auto value = Find(section, key);
  return value ? IntOf(*value) : default_value;
}

std::string ProfileFile::GetString(const std::string& section, const std::string& key,
                                   const std::string& default_value, size_t max_length) const {
  const auto value = Find(section, key);
  return value ? value->substr(0, max_length) : default_value.substr(0, max_length);
}

}  // namespace os
