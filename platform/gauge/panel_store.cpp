/*
 * Backs the C function table that gauge modules call with an in-memory store. A call enters
 * through a plain function in g_table, which loads the bound store from an atomic pointer and
 * forwards to it; with no store bound it answers a neutral value such as 0.0, -1 or null. L:vars
 * have their own shared mutex and atomic values, while the other tables share one plain mutex.
 * Token sources and key-event handlers run after that mutex is released, so they may call back
 * into the store.
 */
#include "platform/gauge/panel_store.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace gauge {
namespace {

std::atomic<PanelStore*> g_current{nullptr};

// The acquire load pairs with the release store in Bind: a thread that sees the pointer also sees
// the store fully constructed.
PanelStore* Current() { return g_current.load(std::memory_order_acquire); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Units the host converts between: each name maps to (dimension, factor to the dimension's base unit).
struct UnitInfo {
  int dimension;  // 0 none, 1 length (m), 2 angle (rad), 3 speed (m/s), 4 frequency (Hz)
  double to_base;
};

// Keys are lower case, so the name must have gone through Lower, as the keys of units_ have. An
// unlisted name gets dimension 0, which AircraftVar takes as not convertible.
UnitInfo InfoOf(const std::string& lower_name) {
  static const std::map<std::string, UnitInfo> table = {
      {"meter", {1, 1.0}},
      {"meters", {1, 1.0}},
      {"feet", {1, 0.3048}},
      {"foot", {1, 0.3048}},
      {"kilometer", {1, 1000.0}},
      {"kilometers", {1, 1000.0}},
      {"nautical mile", {1, 1852.0}},
      {"nautical miles", {1, 1852.0}},
      {"degrees", {2, M_PI / 180.0}},
      {"degree", {2, M_PI / 180.0}},
      {"radians", {2, 1.0}},
      {"radian", {2, 1.0}},
      {"knots", {3, 1852.0 / 3600.0}},
      {"knot", {3, 1852.0 / 3600.0}},
      {"meters per second", {3, 1.0}},
      {"feet per second", {3, 0.3048}},
      {"feet per minute", {3, 0.3048 / 60.0}},
      {"hertz", {4, 1.0}},
      {"hz", {4, 1.0}},
      {"khz", {4, 1000.0}},
      {"mhz", {4, 1e6}},
  };
  auto it = table.find(lower_name);
  return it == table.end() ? UnitInfo{0, 1.0} : it->second;
}

// Trampolines: the C table calls these, they reach the bound store.
NamedVarId SvcCheck(const char* name) { return Current() && name ? Current()->Check(name) : -1; }
NamedVarId SvcRegister(const char* name) { return Current() && name ? Current()->Register(name) : -1; }
const char* SvcNameOf(NamedVarId id) {
  // The simulator's names live as long as the variable; the store keeps them in a deque that never shrinks.
  thread_local std::string name;
  // The copy belongs to the calling thread, so the returned pointer holds only until that thread
  // asks for another name.
  name = Current() ? Current()->NameOf(id) : std::string();
  return name.c_str();
}
double SvcGet(NamedVarId id) { return Current() ? Current()->Get(id) : 0.0; }
// L:vars are stored without a unit, so the units argument goes unused here and in SvcSetTyped and
// the number passes through unchanged.
double SvcGetTyped(NamedVarId id, UnitsEnum) { return Current() ? Current()->Get(id) : 0.0; }
void SvcSet(NamedVarId id, double v) {
  if (Current()) Current()->Set(id, v);
}
void SvcSetTyped(NamedVarId id, double v, UnitsEnum) {
  if (Current()) Current()->Set(id, v);
}
UnitsEnum SvcUnits(const char* name) { return Current() && name ? Current()->UnitsByName(name) : -1; }
SimVarEnum SvcSimVar(const char* name) { return Current() && name ? Current()->AircraftVarByName(name) : -1; }
double SvcAircraftVarGet(SimVarEnum v, UnitsEnum u, int32_t index) {
  return Current() ? Current()->AircraftVar(v, u, index) : 0.0;
}
void SvcInitializeVar(ModuleVar* var) {
  if (var) var->initialized = 1;
}
void SvcLookupVar(ModuleVar* var) {
  if (!var) return;
  // Keeps the result of the last lookup before the new one overwrites it, so a module can compare
  // the two to detect a change.
  var->previous = var->value;
  var->value = Current() ? Current()->Token(var->id) : 0.0;
}
void SvcTrigger(KeyEventId e, uint32_t value) {
  if (Current()) Current()->TriggerKeyEvent(e, value);
}
void SvcAddHandler(KeyEventHandler h, void* user) {
  if (Current()) Current()->AddKeyEventHandler(h, user);
}
void SvcRemoveHandler(KeyEventHandler h, void* user) {
  if (Current()) Current()->RemoveKeyEventHandler(h, user);
}
bool SvcRegisterCallback(const char* name, void* cb) {
  return Current() && name ? Current()->RegisterCCallback(name, cb) : false;
}
void* SvcGetCallback(const char* name) { return Current() && name ? Current()->GetCCallback(name) : nullptr; }
bool SvcUnregisterCallback(const char* name) {
  return Current() && name ? Current()->UnregisterCCallback(name) : false;
}

// Entries are positional and must follow the field order of PanelServices. Several neighbours
// share a signature, such as SvcCheck and SvcRegister, so swapping them would still compile.
PanelServices g_table = {
    SvcCheck,         SvcRegister,
    SvcNameOf,        SvcGet,
    SvcGetTyped,      SvcSet,
    SvcSetTyped,      SvcUnits,
    SvcSimVar,        SvcAircraftVarGet,
    SvcInitializeVar, SvcLookupVar,
    SvcTrigger,       SvcAddHandler,
    SvcRemoveHandler, SvcRegisterCallback,
    SvcGetCallback,   SvcUnregisterCallback,
};

}  // namespace

// Ids follow the order of the list: "number" gets 1, "degrees" 2 and "gallons" 18. A new name
// belongs at the end, or the ids after it shift.
PanelStore::PanelStore() {
  // The common units get the same enums in every store, so that a module's resolved enums stay valid.
  for (const char* name : {"number", "degrees", "feet", "knots", "kilometer", "radians", "meters",
                           "nautical miles", "meters per second", "feet per minute", "hertz", "bool",
                           "percent", "celsius", "pounds", "kilograms", "seconds", "gallons"})
    UnitsByName(name);
}

PanelStore::~PanelStore() {
  PanelStore* self = this;
  // Clears the pointer only if it still names this store; when another store was bound later, the
  // exchange fails and that binding stays. A failed exchange overwrites its first argument, hence
  // the local copy of this.
  g_current.compare_exchange_strong(self, nullptr);
}

// The last store bound wins. All stores hand out the same table, so a module that kept the pointer
// reaches the new store without fetching it again.
PanelServices* PanelStore::Bind() {
  g_current.store(this, std::memory_order_release);
  return &g_table;
}

PanelServices* PanelStore::Services() { return &g_table; }

NamedVarId PanelStore::Check(const std::string& name) const {
  std::shared_lock lock(lvar_mutex_);
  auto it = lvar_ids_.find(name);
  return it == lvar_ids_.end() ? -1 : it->second;
}

NamedVarId PanelStore::Register(const std::string& name) {
  // Lookup and insertion stay under one exclusive lock, so two threads registering the same name
  // get the same id.
  std::unique_lock lock(lvar_mutex_);
  auto it = lvar_ids_.find(name);
  if (it != lvar_ids_.end()) return it->second;
  lvars_.emplace_back();
  lvars_.back().name = name;
  // Taken after the append: the first variable sits at index 0 and gets id 1, which is why the
  // accessors subtract 1.
  const NamedVarId id = static_cast<NamedVarId>(lvars_.size());
  lvar_ids_.emplace(name, id);
  return id;
}

double PanelStore::Get(NamedVarId id) const {
  std::shared_lock lock(lvar_mutex_);
  if (id < 1 || static_cast<size_t>(id) > lvars_.size()) return 0.0;
  return lvars_[static_cast<size_t>(id) - 1].value.load(std::memory_order_relaxed);
}

void PanelStore::Set(NamedVarId id, double value) {
  // A shared lock is enough for writing because the value is atomic; the lock only keeps Register
  // from growing the deque meanwhile.
  std::shared_lock lock(lvar_mutex_);
  if (id < 1 || static_cast<size_t>(id) > lvars_.size()) return;
  lvars_[static_cast<size_t>(id) - 1].value.store(value, std::memory_order_relaxed);
}

std::string PanelStore::NameOf(NamedVarId id) const {
  std::shared_lock lock(lvar_mutex_);
  if (id < 1 || static_cast<size_t>(id) > lvars_.size()) return {};
  return lvars_[static_cast<size_t>(id) - 1].name;
}

// Reading an unknown name creates it with value 0.0, and Check finds it from then on.
double PanelStore::GetLVar(const std::string& name) { return Get(Register(name)); }

void PanelStore::SetLVar(const std::string& name, double value) { Set(Register(name), value); }

std::vector<std::pair<std::string, double>> PanelStore::AllLVars() const {
  std::shared_lock lock(lvar_mutex_);
  std::vector<std::pair<std::string, double>> out;
  for (const LVar& v : lvars_) out.emplace_back(v.name, v.value.load(std::memory_order_relaxed));
  return out;
}

void PanelStore::SetToken(int32_t token, double value) {
  std::lock_guard lock(mutex_);
  // Token prefers a source to a fixed value, so a source left in place would hide the new value.
  token_sources_.erase(token);
  tokens_[token] = value;
}

void PanelStore::SetTokenSource(int32_t token, std::function<double()> source) {
  std::lock_guard lock(mutex_);
  token_sources_[token] = std::move(source);
}

double PanelStore::Token(int32_t token) const {
  std::function<double()> source;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so tokens that nobody has set are listed by TokensRead too.
    tokens_read_.insert(token);
    auto s = token_sources_.find(token);
    if (s == token_sources_.end()) {
      auto it = tokens_.find(token);
      return it == tokens_.end() ? 0.0 : it->second;
    }
    // The source is copied under the lock and called outside it. The mutex is not recursive, so a
    // source that reads another token would otherwise deadlock.
    source = s->second;
  }
  return source();
}

std::vector<int32_t> PanelStore::TokensRead() const {
  std::lock_guard lock(mutex_);
  return {tokens_read_.begin(), tokens_read_.end()};
}

std::vector<std::pair<SimVarEnum, int32_t>> PanelStore::AircraftVarsRead() const {
  std::lock_guard lock(mutex_);
  return {aircraft_read_.begin(), aircraft_read_.end()};
}

// Takes mutex_ itself, so no caller may hold it. Case is ignored, but spellings stay apart: "foot"
// and "feet" get different ids and convert with equal factors.
UnitsEnum PanelStore::UnitsByName(const std::string& name) {
  std::lock_guard lock(mutex_);
  const std::string key = Lower(name);
  auto it = units_.find(key);
  if (it != units_.end()) return it->second;
  const UnitsEnum id = static_cast<UnitsEnum>(units_.size() + 1);
  units_.emplace(key, id);
  return id;
}

SimVarEnum PanelStore::AircraftVarByName(const std::string& name) {
  std::lock_guard lock(mutex_);
  const std::string key = Lower(name);
  auto it = simvar_names_.find(key);
  if (it != simvar_names_.end()) return it->second;
  // The first name gets 10000 and the next 10001, clear of variables that are set directly by a
  // lower number.
  const SimVarEnum id = static_cast<SimVarEnum>(10000 + simvar_names_.size());
  simvar_names_.emplace(key, id);
  return id;
}

void PanelStore::SetAircraftVar(SimVarEnum variable, int32_t index, double value, const std::string& units) {
  // Resolved before the lock below, since UnitsByName locks the same mutex.
  const UnitsEnum u = UnitsByName(units);
  std::lock_guard lock(mutex_);
  aircraft_[{variable, index}] = {value, u};
}

double PanelStore::AircraftVar(SimVarEnum variable, UnitsEnum units, int32_t index) const {
  std::lock_guard lock(mutex_);
  aircraft_read_.insert({variable, index});
  auto it = aircraft_.find({variable, index});
  if (it == aircraft_.end()) return 0.0;
  if (it->second.units == units) return it->second.value;
  std::string from, to;
  // units_ maps names to ids only, so both names are found by walking it.
  for (const auto& [name, id] : units_) {
    if (id == it->second.units) from = name;
    if (id == units) to = name;
  }
  const UnitInfo a = InfoOf(from), b = InfoOf(to);
  // Units of different or unknown dimension give the stored number unchanged rather than an error.
  if (a.dimension == 0 || a.dimension != b.dimension) return it->second.value;
  // Goes through the base unit: 2 nautical miles read in kilometers are 2 * 1852 / 1000 = 3.704.
  return it->second.value * a.to_base / b.to_base;
}

void PanelStore::TriggerKeyEvent(KeyEventId event, uint32_t value) {
  std::vector<std::pair<KeyEventHandler, void*>> handlers;
  {
    std::lock_guard lock(mutex_);
    key_events_.emplace_back(event, value);
    // Handlers run from a copy, so one may add or remove handlers or trigger another event. Such
    // changes count from the next trigger; a handler removed during this round can still be
    // called, so its user data must outlive the round.
    handlers = key_handlers_;
  }
  for (auto& [h, user] : handlers) h(event, value, user);
}

void PanelStore::AddKeyEventHandler(KeyEventHandler handler, void* user_data) {
  std::lock_guard lock(mutex_);
  key_handlers_.emplace_back(handler, user_data);
}

void PanelStore::RemoveKeyEventHandler(KeyEventHandler handler, void* user_data) {
  std::lock_guard lock(mutex_);
  // Removes every entry with this handler and user data, including pairs added twice, which until
  // then are called twice per event.
  std::erase(key_handlers_, std::make_pair(handler, user_data));
}

std::vector<std::pair<KeyEventId, uint32_t>> PanelStore::TriggeredKeyEvents() const {
  std::lock_guard lock(mutex_);
  return key_events_;
}

bool PanelStore::RegisterCCallback(const std::string& name, void* callback) {
  std::lock_guard lock(mutex_);
  // A name already taken keeps its first callback and the call returns false; replacing one needs
  // UnregisterCCallback first.
  return callbacks_.emplace(name, callback).second;
}

void* PanelStore::GetCCallback(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = callbacks_.find(name);
  return it == callbacks_.end() ? nullptr : it->second;
}

bool PanelStore::UnregisterCCallback(const std::string& name) {
  std::lock_guard lock(mutex_);
  // Drops only the stored pointer; the callback object itself is not released.
  return callbacks_.erase(name) > 0;
}

}  // namespace gauge
