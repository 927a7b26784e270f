/*
 * Builds the table of shared variables from LVars.cfg and moves values between its entries and the
 * simulator's named variables. The load runs only while no link is running, because the link
 * threads use the entries without a lock; a filled table then leads on to the launch when MP_START
 * is set. Each entry finds its variable's id on first use, and its value, previous and last sent
 * numbers feed the sender's change test.
 */
#include "crewlink/lvar_table.h"

#include <cstdio>

#include "crewlink/link_state.h"
#include "crewlink/link_threads.h"
#include "platform/os/paths.h"

namespace crewlink {
namespace {

// Held by pointer, since an entry contains atomics and cannot be moved when the vector grows.
std::vector<std::unique_ptr<LVarEntry>> g_entries;
std::atomic<uint32_t> g_count{0};
std::vector<uint32_t> g_keyEntries;  // indices of the MBTN entries
bool g_reloadRequested = true;       // simulator's thread only

const struct {
  const char* tag;
  int32_t group;
} kTags[] = {{"FCTL", kFCTL}, {"MBTN", kMBTN},     {"FCU", kFCU}, {"FCUh", kFCUh},
             {"DISP", kDISP}, {"TERRWX", kTERRWX}, {"BTN", kBTN}};

// A missing file leaves the table empty, so loadLVarTable tries again at its next call.
void ReadTableFile() {
  g_entries.clear();
  g_keyEntries.clear();
  g_count.store(0);
  FILE* f = os::OpenFile(TessaroPath("LVars.cfg"), "rb");
  if (!f) return;
  std::string line;
  bool over = false;
  auto flush = [&] {
    // A CR LF file reads as an LF file, as text mode reads it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string name;
    int32_t group;
    if (ParseLVarLine(line, &name, &group)) {
      // Tested only once a further line has parsed, so a file with exactly kMaxTableEntries
      // entries is not reported as too long.
      if (g_entries.size() == kMaxTableEntries) {
        over = true;
        return;
      }
      auto e = std::make_unique<LVarEntry>();
      e->name = std::move(name);
      e->group = group;
      // The position here is the index sent to the peer, and SenderCycle pairs an FCUh entry with
      // the one directly before it, so file order matters.
      g_entries.push_back(std::move(e));
    }
    line.clear();
  };
  for (int c; !over && (c = std::fgetc(f)) != EOF;) {
    if (c == '\n')
      flush();
    else
      line.push_back(static_cast<char>(c));
  }
  if (!over && !line.empty()) flush();
  std::fclose(f);
  if (over)
    writeDetailsLog("LVars.cfg holds more than " + std::to_string(kMaxTableEntries) +
                    " entries: the rest is not shared");
  g_keyEntries.clear();
  for (uint32_t i = 0; i < g_entries.size(); ++i)
    if (g_entries[i]->group == kMBTN) g_keyEntries.push_back(i);
  g_count.store(static_cast<uint32_t>(g_entries.size()));
}

}  // namespace

int32_t GroupOfTag(const std::string& tag) {
  for (const auto& t : kTags)
    if (tag == t.tag) return t.group;
  return kUntagged;
}

// "ABC;FCU;x" gives the name "ABC" and the tag "FCU" (semi 3, end 7, length 3); without a
// semicolon the whole line is the name, untagged.
bool ParseLVarLine(const std::string& line, std::string* name, int32_t* group) {
  if (line.empty()) return false;
  const size_t semi = line.find(';');
  *name = line.substr(0, semi);
  *group = kUntagged;
  if (semi != std::string::npos) {
    const size_t end = line.find(';', semi + 1);
    *group = GroupOfTag(line.substr(semi + 1, end == std::string::npos ? std::string::npos : end - semi - 1));
  }
  return true;
}

uint32_t TableCount() { return g_count.load(std::memory_order_acquire); }
LVarEntry& TableEntry(uint32_t index) { return *g_entries[index]; }
const std::vector<uint32_t>& KeyEntryIndices() { return g_keyEntries; }

void RequestTableReload() { g_reloadRequested = true; }

void loadLVarTable() {
  // The link threads hold on to the entries: a reload waits until the link has stopped.
  if ((g_reloadRequested || TableCount() == 0) && linkRunning.load() == 0) {
    g_reloadRequested = false;
    ReadTableFile();
  }
  if (TableCount() == 0) return;
  if (FixedCopy(FV_MP_START) != 0 && linkRunning.load() == 0) readSharedConfigAndLaunch();
}

void registerSharedVars() {
  gauge::PanelServices* p = Panel();
  if (!p) return;
  for (const char* name : kFixedVarNames) p->register_named_variable(name);
}

void lookupSharedVars() {
  gauge::PanelServices* p = Panel();
  if (!p) return;
  for (int i = 0; i < kFixedVarCount; ++i)
    State().vars.id[i].store(p->check_named_variable(kFixedVarNames[i]));
}

// MCDU_KeysClear is left out because SenderCycle reads it itself in each pass.
void readSharedVars() {
  for (FixedVar v : {FV_MP_CONN, FV_MP_START, FV_MP_TGL, FV_MP_SYNCWX, FV_MP_SYNCDSP})
    SetFixedCopy(v, ReadFixed(v));
}

void ResolveEntry(LVarEntry& e) {
  if (e.id.load(std::memory_order_relaxed) != 0) return;
  gauge::PanelServices* p = Panel();
  if (!p) return;
  p->register_named_variable(e.name.c_str());
  const int32_t id = p->check_named_variable(e.name.c_str());
  // The store never gives 0; a failed look-up (-1) stays unresolved and is tried again.
  if (id > 0) e.id.store(id, std::memory_order_relaxed);
}

void setTableVar(LVarEntry& e, float value) {
  ResolveEntry(e);
  gauge::PanelServices* p = Panel();
  const int32_t id = e.id.load(std::memory_order_relaxed);
  if (p && id > 0) p->set_named_variable_value(id, static_cast<double>(value));
  // With all three equal, EntryChanged sees no change, so a value set here is not sent back as a
  // new one.
  e.value.store(value);
  e.previous.store(value);
  e.lastSent.store(value);
}

float getTableVar(LVarEntry& e) {
  ResolveEntry(e);
  return e.value.load();
}

void RefreshEntry(LVarEntry& e) {
  ResolveEntry(e);
  gauge::PanelServices* p = Panel();
  const int32_t id = e.id.load(std::memory_order_relaxed);
  if (!p || id <= 0) return;
  // Kept before the new reading: after 1.0 was sent, a first 1.1 is too small a move, but a second
  // 1.1 equals previous and counts as come to rest.
  e.previous.store(e.value.load());
  e.value.store(static_cast<float>(p->get_named_variable_value(id)));
}

void ReleaseEntry(LVarEntry& e) {
  gauge::PanelServices* p = Panel();
  const int32_t id = e.id.load(std::memory_order_relaxed);
  if (p && id > 0) p->set_named_variable_value(id, 0.0);
  e.value.store(0.0f);
  // lastSent stays as it was, so after a sent 1 the release still counts as a change.
  e.previous.store(0.0f);
}

}  // namespace crewlink
