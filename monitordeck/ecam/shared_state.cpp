/*
 * Keeps a cached copy of each L:var so that readers on other threads need no simulator call for a
 * value. Registration builds the records and must come before any access by index. The first read
 * puts a record in the polled list, and from then on each poll copies the simulator's value into
 * it; a write goes to the cache and the simulator together. Values and ids are atomics, while the
 * list is changed and walked under the lock.
 */
#include "monitordeck/ecam/shared_state.h"

#include <mutex>

#include "monitordeck/ecam/module_services.h"

namespace monitordeck {

std::atomic<int32_t> g_lastResult{0};

SharedState& GetSharedState() {
  static SharedState state;
  return state;
}

// Nothing is checked here: before registration the record pointer is null.
NamedVar& Var(NamedVarIndex index) { return *GetSharedState().varBlock->records[index]; }

namespace {

// Registering creates the L:var when no other gauge has; the look-up then gives its id.
void Resolve(NamedVar& r) {
  // Without a panel the id stays unresolved, and the next access tries again.
  if (r.id.load(std::memory_order_acquire) != NamedVar::kUnresolved) return;
  gauge::PanelServices* panel = Panel();
  if (!panel) return;
  panel->register_named_variable(r.name);
  r.id.store(panel->check_named_variable(r.name), std::memory_order_release);
}

}  // namespace

double GetNamedVar(NamedVar& r) {
  Resolve(r);
  // The exchange lets just one of several first readers add the record. That read still returns
  // the cached value, 0 unless something was written before.
  if (!r.polled.exchange(true)) AddToPolledList(r);
  return r.value.load(std::memory_order_relaxed);
}

void SetNamedVar(double value, NamedVar& r) {
  Resolve(r);
  r.value.store(value, std::memory_order_relaxed);
  const int32_t id = r.id.load(std::memory_order_acquire);
  gauge::PanelServices* panel = Panel();
  if (panel && id != NamedVar::kUnresolved) panel->set_named_variable_value(id, value);
}

void AddToPolledList(NamedVar& r) {
  SharedState& s = GetSharedState();
  std::lock_guard lock(s.criticalSection);
  s.PolledList.push_back(&r);
}

void RegisterNamedVars() {
  SharedState& s = GetSharedState();
  if (!s.recordStore) s.recordStore = std::make_unique<NamedVar[]>(kNamedVarCount);
  {
    // Records reset to "not polled" must not stay in the list from an earlier session.
    std::lock_guard lock(s.criticalSection);
    s.PolledList.clear();
  }
  for (int i = 0; i < kNamedVarCount; ++i) {
    NamedVar& r = s.recordStore[i];
    r.id.store(NamedVar::kUnresolved);
    r.value.store(0.0);
    r.previous.store(0.0);
    r.stableCount.store(0);
    r.polled.store(false);
    r.name = kNamedVarNames[i];
    s.varBlock->records[i] = &r;
  }
  // Set last with release order, so a thread that sees the flag by an acquire load also sees the
  // finished records.
  s.RegistrationDone.store(1, std::memory_order_release);
}

void PollNamedVars() {
  SharedState& s = GetSharedState();
  gauge::PanelServices* panel = Panel();
  if (!panel) return;
  std::lock_guard lock(s.criticalSection);
  for (NamedVar* r : s.PolledList) {
    const int32_t id = r->id.load(std::memory_order_acquire);
    if (id == NamedVar::kUnresolved) continue;
    const double v = panel->get_named_variable_value(id);
    const double cached = r->value.load(std::memory_order_relaxed);
    const int32_t stable = r->stableCount.load(std::memory_order_relaxed);
    // After a change, 19 equal polls bring the count to 19; the next one takes the other branch,
    // where previous receives the cached value and the count restarts.
    if (stable < 19 && v == cached) {
      r->stableCount.store(stable + 1, std::memory_order_relaxed);
    } else {
      r->stableCount.store(0, std::memory_order_relaxed);
      r->previous.store(cached, std::memory_order_relaxed);
    }
    r->value.store(v, std::memory_order_relaxed);
  }
}

void ClearPolledList() {
  SharedState& s = GetSharedState();
  std::lock_guard lock(s.criticalSection);
  for (NamedVar* r : s.PolledList) r->polled.store(false);
  s.PolledList.clear();
}

}  // namespace monitordeck
