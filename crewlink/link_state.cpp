/*
 * Holds the state the link's threads share, passes values to and from the panel's named variables,
 * and keeps the details log. Log lines gather in memory under one mutex and reach the file when
 * the buffer is full, when the oldest line has waited long enough, or on request.
 */
#include "crewlink/link_state.h"

#include <cstdio>
#include <locale>
#include <mutex>
#include <sstream>

#include "platform/os/clock.h"
#include "platform/os/paths.h"

namespace crewlink {

std::atomic<int32_t> linkStopFlag{0};
std::atomic<uint8_t> linkRunning{0};
std::atomic<int8_t> linkStatus{0};
std::atomic<uint8_t> linkRole{0};

// An id of -1 marks a variable without a panel id: ReadFixed then gives 0 and WriteFixed does
// nothing.
void SharedVarBlock::Reset() {
  for (int i = 0; i < kFixedVarCount; ++i) {
    id[i].store(-1);
    value[i].store(0.0);
  }
  publishedStatus.store(0.0);
}

void OwnFlightData::Reset() {
  for (auto& x : v) x.store(0.0);
}

// Built and reset once, on the first call, even if several threads arrive together. It is never
// deleted, so it stays usable while the process shuts down.
LinkState& State() {
  static LinkState* state = [] {
    auto* s = new LinkState();
    s->vars.Reset();
    s->own.Reset();
    return s;
  }();
  return *state;
}

// Relaxed order: the value itself is never torn, but reading it says nothing about whether other
// variables written before it are visible yet.
double FixedCopy(FixedVar v) { return State().vars.value[v].load(std::memory_order_relaxed); }
void SetFixedCopy(FixedVar v, double value) { State().vars.value[v].store(value, std::memory_order_relaxed); }

double ReadFixed(FixedVar v) {
  gauge::PanelServices* p = Panel();
  const int32_t id = State().vars.id[v].load(std::memory_order_relaxed);
  return p && id > 0 ? p->get_named_variable_value(id) : 0.0;
}

void WriteFixed(FixedVar v, double value) {
  gauge::PanelServices* p = Panel();
  const int32_t id = State().vars.id[v].load(std::memory_order_relaxed);
  if (p && id > 0) p->set_named_variable_value(id, value);
}

std::string TessaroPath(const char* file_name) {
  return os::DocumentsFolder() + "\\Kestrane\\Tessaro\\" + file_name;
}

namespace {
std::mutex g_logMutex;
long g_logCap = kDetailsLogCap;
std::string g_logLines;  // written, not yet in the file
// Meaningful only while g_logLines is not empty.
double g_logOldest = 0;  // platform seconds of the oldest line waiting
constexpr size_t kLogBufferBytes = 64 * 1024;

// Appends the waiting lines, a new file beginning whenever the file would pass the cap.
void FlushLocked() {
  // The caller holds g_logMutex. If the file cannot be opened, the waiting lines are dropped, so
  // the buffer cannot grow without end.
  if (g_logLines.empty()) return;
  const std::string path = os::MapPath(TessaroPath("SharedDetails.log"));
  FILE* f = std::fopen(path.c_str(), "ab");
  size_t at = 0;
  while (f && at < g_logLines.size()) {
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    size_t end = g_logLines.size();
    if (size + static_cast<long>(end - at) > g_logCap) {
      // The lines that fit; at least one when the file is new.
      const size_t room = size < g_logCap ? static_cast<size_t>(g_logCap - size) : 0;
      // Looks back from the last byte that fits: with a cap of 100 and a size of 90, the cut is
      // the last line end within the next 10 bytes. A hit before at belongs to lines already
      // written.
      const size_t cut = room > 0 ? g_logLines.rfind('\n', at + room - 1) : std::string::npos;
      if (cut != std::string::npos && cut >= at) {
        end = cut + 1;
      } else if (size > 0) {
        std::fclose(f);
        std::rename(path.c_str(), (path + ".old").c_str());
        f = std::fopen(path.c_str(), "ab");
        continue;
      } else {
        // A line longer than the cap goes whole into an empty file, or the loop would never
        // advance. The search succeeds because writeDetailsLog ends every entry with a line break.
        end = g_logLines.find('\n', at) + 1;
      }
    }
    std::fwrite(g_logLines.data() + at, 1, end - at, f);
    at = end;
  }
  if (f) std::fclose(f);
  g_logLines.clear();
}
}  // namespace

void SetDetailsLogCapForTesting(long bytes) {
  std::lock_guard lock(g_logMutex);
  g_logCap = bytes > 0 ? bytes : kDetailsLogCap;
}

void writeDetailsLog(const std::string& text) {
  const double now = os::ClockSeconds();
  std::lock_guard lock(g_logMutex);
  // The age counts from the first line put into an empty buffer, so steady logging cannot postpone
  // the write.
  if (g_logLines.empty()) g_logOldest = now;
  g_logLines += text;
  g_logLines.push_back('\n');
  if (g_logLines.size() >= kLogBufferBytes || now - g_logOldest >= kDetailsLogDelay) FlushLocked();
}

void FlushDetailsLog() {
  std::lock_guard lock(g_logMutex);
  FlushLocked();
}

// writeDetailsLog checks the age only when another line comes; calling this regularly gets the
// last lines before a quiet spell into the file.
void FlushDetailsLogIfDue() {
  const double now = os::ClockSeconds();
  std::lock_guard lock(g_logMutex);
  if (!g_logLines.empty() && now - g_logOldest >= kDetailsLogDelay) FlushLocked();
}

// The classic locale keeps the decimal point whatever the global locale. Six significant digits
// remain: 1234567 gives 1.23457e+06.
std::string formatDouble(double value) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << value;
  return s.str();
}

}  // namespace crewlink
