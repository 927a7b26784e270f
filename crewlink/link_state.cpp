#include "crewlink/link_state.h"

#include <cstdio>
#include <locale>
#include <mutex>
#include <sstream>

#include "platform/os/paths.h"

namespace crewlink {

std::atomic<int32_t> linkStopFlag{0};
std::atomic<uint8_t> linkRunning{0};
std::atomic<int8_t> linkStatus{0};
std::atomic<uint8_t> linkRole{0};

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

LinkState& State() {
  static LinkState* state = [] {
    auto* s = new LinkState();
    s->vars.Reset();
    s->own.Reset();
    return s;
  }();
  return *state;
}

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
}  // namespace

void SetDetailsLogCapForTesting(long bytes) {
  std::lock_guard lock(g_logMutex);
  g_logCap = bytes > 0 ? bytes : kDetailsLogCap;
}

void writeDetailsLog(const std::string& text) {
  std::string line = text;
  line.push_back('\n');
  const std::string path = os::MapPath(TessaroPath("SharedDetails.log"));
  std::lock_guard lock(g_logMutex);
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return;
  std::fseek(f, 0, SEEK_END);
  if (std::ftell(f) >= g_logCap) {
    std::fclose(f);
    std::rename(path.c_str(), (path + ".old").c_str());
    f = std::fopen(path.c_str(), "ab");
    if (!f) return;
  }
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

std::string formatDouble(double value) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << value;
  return s.str();
}

}  // namespace crewlink
