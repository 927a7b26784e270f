#pragma once
// Small pieces of the Windows and C run-time behaviour the modules rely on and Linux does not give.
#include <cstdint>
#include <string>

namespace os {

// Local time with milliseconds (GetLocalTime).
struct LocalTime {
  unsigned year, month, day, hour, minute, second, millisecond;
};
LocalTime GetLocalTime();

// A message box never blocks here: it is logged on standard error and answered with OK at once.
constexpr int kIdOk = 1;
constexpr unsigned kMbIconInformation = 0x40;
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// The C run-time's rand() with the Windows range 0..32767, seedable, one sequence per process.
constexpr int kRandMax = 32767;
void CrtSrand(uint32_t seed);
int CrtRand();

// Version information of a module ("\StringFileInfo\00090000\ProductVersion" and the like). A module
// registers its table once; lookups by module file name stand in for the version resource.
struct VersionEntry {
  const char* key;
  const char* value;
};
void RegisterVersionInfo(const std::string& module_file, const VersionEntry* entries, int count);
// True when the module has version information at all; value is empty when the key is absent.
bool QueryVersionValue(const std::string& module_file, const std::string& key, std::string* value);

// The file name of the loaded module that holds the given address (GetModuleFileName); empty when unknown.
std::string ModuleFileName(const void* address_in_module);

}  // namespace os
