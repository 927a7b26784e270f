/*
 * Supplies local time, message boxes, the C run-time's random sequence, version tables and module
 * file names on top of Linux calls. The random state and the version tables are shared by the
 * whole process, each behind its own mutex; the other functions keep no state here.
 */
#include "platform/os/runtime.h"

#include <dlfcn.h>
#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

namespace os {

LocalTime GetLocalTime() {
  timeval tv;
  ::gettimeofday(&tv, nullptr);
  tm t;
  ::localtime_r(&tv.tv_sec, &t);
  // The tm structure counts years from 1900 and months from 0; the microseconds are cut to 0..999
  // milliseconds.
  return {static_cast<unsigned>(t.tm_year + 1900), static_cast<unsigned>(t.tm_mon + 1),
          static_cast<unsigned>(t.tm_mday),        static_cast<unsigned>(t.tm_hour),
          static_cast<unsigned>(t.tm_min),         static_cast<unsigned>(t.tm_sec),
          static_cast<unsigned>(tv.tv_usec / 1000)};
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  std::fprintf(stderr, "MessageBox [%s] (0x%x): %s\n", caption.c_str(), flags, text.c_str());
  return kIdOk;
}

namespace {
std::mutex g_rand_mutex;
uint32_t g_rand_state = 1;

std::mutex g_version_mutex;
// Built on first use, so a registration made during static initialisation finds the map ready.
// Callers hold g_version_mutex while they use the reference.
std::map<std::string, std::map<std::string, std::string>>& VersionTables() {
  static std::map<std::string, std::map<std::string, std::string>> tables;
  return tables;
}
}  // namespace

void CrtSrand(uint32_t seed) {
  std::lock_guard<std::mutex> lock(g_rand_mutex);
  g_rand_state = seed;
}

int CrtRand() {
  std::lock_guard<std::mutex> lock(g_rand_mutex);
  // Relies on unsigned wrap-around at 32 bits. From the initial state 1 the new state is 2745024,
  // and its bits 16 to 30 give 41 as the first number.
  g_rand_state = g_rand_state * 214013u + 2531011u;
  return static_cast<int>((g_rand_state >> 16) & 0x7FFF);
}

void RegisterVersionInfo(const std::string& module_file, const VersionEntry* entries, int count) {
  std::lock_guard<std::mutex> lock(g_version_mutex);
  auto& table = VersionTables()[module_file];
  // Registering the same module again merges into its table, and a repeated key takes the later
  // value.
  for (int i = 0; i < count; ++i) table[entries[i].key] = entries[i].value;
}

bool QueryVersionValue(const std::string& module_file, const std::string& key, std::string* value) {
  std::lock_guard<std::mutex> lock(g_version_mutex);
  value->clear();
  auto it = VersionTables().find(module_file);
  if (it == VersionTables().end()) return false;
  auto v = it->second.find(key);
  if (v != it->second.end()) *value = v->second;
  return true;
}

std::string ModuleFileName(const void* address_in_module) {
  Dl_info info;
  if (address_in_module && ::dladdr(address_in_module, &info) != 0 && info.dli_fname) return info.dli_fname;
  return {};
}

}  // namespace os
