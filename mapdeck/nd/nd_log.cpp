/*
 * Keeps the diagnostic log as one open file shared by all threads under a mutex. openProtocol
 * saves an older log, starts a new one and writes its header; after that each writer checks its
 * switches, builds the whole line and hands it over in a single locked write with a flush. The
 * switches are atomics read without the lock. protoOn has to be set before openProtocol, which
 * otherwise reports success without opening a file.
 */
#include "mapdeck/nd/nd_log.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "mapdeck/nd/settings.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/os/runtime.h"

namespace mapdeck {

std::atomic<bool> protoOn{false};
std::atomic<bool> protoErrorsOn{false};
std::atomic<bool> protoWarningsOn{false};
std::atomic<bool> protoInfosOn{false};
std::atomic<int> protoLevel{0};

namespace {

constexpr const char* kHyphens = "--------------------------------------------------------";
constexpr const char* kFileVersion = "1.3.0.52";
constexpr double kBackupAgeSeconds = 30.0;

// The file and its paths; one write of a whole line at a time.
std::mutex g_mutex;
FILE* g_file = nullptr;
std::string g_path, g_backup;
// Starts as the id of no thread, so until markGaugeThread has run, flushProtocol pauses whichever
// thread calls it.
std::atomic<std::thread::id> g_gaugeThread{};

// The line is put together before the lock is taken, which keeps the locked part to the write
// itself. The flush hands each line to the system at once, so it survives if the process then
// crashes.
bool WriteLine(const char* marker, std::string_view text) {
  std::string line = protoTimeStamp();
  line += marker;
  line.append(text.data(), text.size());
  line += '\n';
  std::lock_guard lock(g_mutex);
  if (!g_file) return false;
  std::fwrite(line.data(), 1, line.size(), g_file);
  std::fflush(g_file);
  return true;
}

// Filter 2 passes every level, 1 passes levels up to 1, and any other value passes levels up to 0.
// A level 2 line is thus dropped under filter 1.
bool InfoPasses(int level) {
  const int filter = protoLevel.load();
  return filter == 2 || (filter == 1 && level <= 1) || level <= 0;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The reentrant form fills the caller's own struct; localtime would share one between the
  // logging threads.
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace

std::string narrowText(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  // The unsigned cast also catches negative values where wchar_t is signed; they would otherwise
  // pass the comparison.
  for (wchar_t c : text) out.push_back(static_cast<uint32_t>(c) > 0xFF ? '?' : static_cast<char>(c));
  return out;
}

// The result is valid until the same thread's next call, which overwrites it, so two results
// cannot be used in one expression and an earlier one must not be passed back as an argument.
// Longer texts are cut to 254 characters plus the terminator.
const char* protoFormat(const char* format, ...) {
  thread_local char buffer[255];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string protoDateTime() {
  const std::tm tm = LocalNow();
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buffer[64];
  // Fixed widths keep the columns in place: the day is padded to three characters, so the time
  // begins at index 11 for one-digit days too. protoTimeStamp cuts its eight characters from
  // there.
  std::snprintf(buffer, sizeof buffer, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[tm.tm_wday % 7],
                kMonths[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 1900 + tm.tm_year);
  return buffer;
}

std::string protoTimeStamp() { return protoDateTime().substr(11, 8); }

void createPathFolders(const std::string& path) {
  // The folders of the mapped path: a backslash in the host's folder names is no separator.
  const std::string host = os::MapPath(path);
  const size_t cut = host.rfind('/');
  if (cut != std::string::npos && cut > 0) os::MakeFolders(host.substr(0, cut));
}

void showDebugInfo(const std::string& text) { os::MessageBox(text, "Debug info", 0x10); }

bool openProtocol(int aircraftTypeCode) {
  if (!protoOn) return true;
  std::string folder;
  if (resourceLibraryPresent() && !os::DocumentsFolder().empty())
    folder = os::DocumentsFolder() + (aircraftTypeCode >= 10 && aircraftTypeCode <= 49
                                          ? "\\Kestrane\\Tessaro\\"
                                          : "\\Kestrane\\KestraneOrbelline\\");
  const std::string path = folder.empty() ? "" : folder + "mapdeck.log";
  const std::string backup = folder.empty() ? "" : folder + "mapdeck_log.bak";
  {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_path = path.empty() ? "" : os::MapPath(path);
    g_backup = backup.empty() ? "" : os::MapPath(backup);
  }
  if (path.empty()) {
    os::MessageBox("", "Error: Log file could not be generated!", 0x10);
    return false;
  }
  struct stat st;
  // This must come before the file is opened for writing, which empties it. A log changed within
  // the last 30 seconds is not copied, so a quick restart leaves the earlier backup alone. The
  // error code form keeps a failed copy from throwing, and the log is opened regardless.
  if (::stat(g_path.c_str(), &st) == 0 &&
      std::difftime(std::time(nullptr), st.st_mtime) > kBackupAgeSeconds) {
    std::error_code ec;
    std::filesystem::copy_file(g_path, g_backup, std::filesystem::copy_options::overwrite_existing, ec);
  }
  FILE* f = std::fopen(g_path.c_str(), "wb");
  bool created = false;
  if (!f) {
    createPathFolders(folder);
    // The mapped path may change once its folders exist (case-insensitive matching).
    g_path = os::MapPath(path);
    g_backup = os::MapPath(backup);
    f = std::fopen(g_path.c_str(), "wb");
    created = f != nullptr;
  }
  if (!f) {
    os::MessageBox(path, "Error: Log file could not be generated!", 0x10);
    return false;
  }
  {
    std::lock_guard lock(g_mutex);
    g_file = f;
  }
  // Called with the lock released, because WriteLine takes the same mutex, which is not recursive.
  // When it passes the filters, this line stands ahead of the header in the file.
  if (created)
    protoInfo(0, protoFormat("Accessing path '%s' failed, this path was generated now successfully!",
                             folder.c_str()));
  std::string header;
  header += std::string(kHyphens) + "\n\nProtocol of mapdeck.dll\n\ncompany: kestrane\n\nfile version: ";
  header += std::string(kFileVersion) + "\n\n" + kHyphens +
            "\n\nstart time of application : " + protoDateTime() + "\n";
  std::lock_guard lock(g_mutex);
  std::fwrite(header.data(), 1, header.size(), g_file);
  std::fflush(g_file);
  return true;
}

void closeProtocol() {
  std::lock_guard lock(g_mutex);
  if (g_file) std::fclose(g_file);
  // The cleared pointer is what makes later writers return false instead of using a closed file.
  g_file = nullptr;
}

bool protocolIsOpen() {
  std::lock_guard lock(g_mutex);
  return g_file != nullptr;
}

std::string protocolPath() {
  std::lock_guard lock(g_mutex);
  return g_path;
}

std::string protocolBackupPath() {
  std::lock_guard lock(g_mutex);
  return g_backup;
}

bool protoError(std::string_view text) {
  // A line that is switched off counts as success, so false tells the caller that the log is
  // closed.
  if (!protoOn || !protoErrorsOn) return true;
  return WriteLine(" : ERROR :", text);
}
bool protoError(const std::wstring& text) { return protoError(narrowText(text)); }

bool protoWarning(std::string_view text) {
  if (!protoOn || !protoWarningsOn) return true;
  return WriteLine(" : WARNING :", text);
}
bool protoWarning(const std::wstring& text) { return protoWarning(narrowText(text)); }

bool protoInfo(int level, std::string_view text) {
  if (!protoOn || !protoInfosOn || !InfoPasses(level)) return true;
  return WriteLine(" : INFO :", text);
}
bool protoInfo(int level, const std::wstring& text) { return protoInfo(level, narrowText(text)); }

bool protoRaw(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::lock_guard lock(g_mutex);
  if (g_file) {
    std::fwrite(line.data(), 1, line.size(), g_file);
    std::fflush(g_file);
  }
  return true;
}

void markGaugeThread() { g_gaugeThread = std::this_thread::get_id(); }

void flushProtocol() {
  {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fflush(g_file);
  }
  // The pause comes after the lock is released, so the gauge thread can go on logging while a
  // worker waits.
  if (std::this_thread::get_id() != g_gaugeThread.load()) os::Sleep(2000);
}

}  // namespace mapdeck
