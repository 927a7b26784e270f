#include "fmgs/core/log.h"

#include <cstdarg>
#include <cstring>

#include "platform/os/paths.h"
#include "platform/os/profile.h"
#include "platform/os/runtime.h"

FILE* g_fmgsLog = nullptr;

namespace {

// The formatted text of one line is at most this long; a longer text is cut there.
constexpr size_t kLogBufferSize = 2524;

// The stamp "[dd/mm/yyyy hh:mm:ss:mmm]: " is at most this long.
constexpr size_t kStampSize = 64;

// The local time stamp into a buffer of kStampSize; its length.
int FormatStamp(char* out) {
  const os::LocalTime t = os::GetLocalTime();
  const int n = std::snprintf(out, kStampSize, "[%02u/%02u/%02u %02u:%02u:%02u:%03u]: ", t.day, t.month,
                              t.year, t.hour, t.minute, t.second, t.millisecond);
  return n < 0 ? 0 : n >= static_cast<int>(kStampSize) ? static_cast<int>(kStampSize) - 1 : n;
}

// Stamp (optional) and text go out as one write under the stream's lock and are flushed together, so that
// lines from several threads never interleave.
void WriteFormatted(FILE* log, bool stamp, const char* format, va_list args) {
  char buffer[kStampSize + kLogBufferSize];
  int used = 0;
  if (stamp) used = FormatStamp(buffer);
  std::vsnprintf(buffer + used, kLogBufferSize, format, args);
  flockfile(log);
  std::fputs(buffer, log);
  std::fflush(log);
  funlockfile(log);
}

}  // namespace

void LogTimeStamp(FILE* log) {
  if (!log) return;
  char stamp[kStampSize];
  FormatStamp(stamp);
  std::fputs(stamp, log);
}

void LogLine(FILE* log, const char* format, ...) {
  if (!log) return;
  va_list args;
  va_start(args, format);
  WriteFormatted(log, true, format, args);
  va_end(args);
}

void LogText(FILE* log, const char* format, ...) {
  if (!log) return;
  va_list args;
  va_start(args, format);
  WriteFormatted(log, false, format, args);
  va_end(args);
}

void LogModuleVersion(const void* module_instance) {
  LogLine(g_fmgsLog, "Info: %d, %d, size=0x%08lx.\n", 0, 0,
          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(module_instance)));
  if (!module_instance) {
    LogLine(g_fmgsLog, "Error: Bad hModuleInstance.\n");
    return;
  }
  std::string file = os::ModuleFileName(module_instance);
  if (file.size() > 260) file.resize(260);
  std::string version;
  std::string value;
  if (os::QueryVersionValue(file, "\\StringFileInfo\\00090000\\ProductVersion", &value)) {
    if (value.empty())
      LogLine(g_fmgsLog, "Error getting the DLL version.\n");
    else
      version = value;
  }
  LogLine(g_fmgsLog, "Module version: %s. Date/time: %s.\n", version.empty() ? "N/A" : version.c_str(),
          "N/A");
}

bool OpenFmgsLog(const std::string& module_path) {
  CloseFmgsLog();
  g_fmgsLog = os::OpenFile(module_path, "w");
  return g_fmgsLog != nullptr;
}

void CloseFmgsLog() {
  if (g_fmgsLog) std::fclose(g_fmgsLog);
  g_fmgsLog = nullptr;
}

std::string TessaroFolder() { return os::DocumentsFolder() + "\\Kestrane\\Tessaro\\"; }

bool AlternateHeading(const std::string& fmgs_ini_path) {
  char text[256];
  os::GetPrivateProfileString("Common", "AlternateHeading", "true", text, sizeof text, fmgs_ini_path);
  return text[0] == 'T' || text[0] == 't';
}
