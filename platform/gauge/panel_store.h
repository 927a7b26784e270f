#pragma once
// The simulator's side of the panel services, in memory: the L:var store, the module-variable (token) table,
// the aircraft-variable table, key events and C-gauge callbacks. The host plays the simulator with it; unit
// tests use it as their panel. Tokens and aircraft variables are two separate tables: token 604 and aircraft
// variable 604 are different things.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gauge/panel_services.h"

namespace gauge {

class PanelStore {
 public:
  PanelStore();
  ~PanelStore();
  PanelStore(const PanelStore&) = delete;
  PanelStore& operator=(const PanelStore&) = delete;

  // Makes this store the one the services table talks to, and returns the table. Unbinds on destruction.
  PanelServices* Bind();
  static PanelServices* Services();

  // L:vars: ids start at 1 and are never 0; names match exactly.
  NamedVarId Check(const std::string& name) const;
  NamedVarId Register(const std::string& name);
  double Get(NamedVarId id) const;
  void Set(NamedVarId id, double value);
  std::string NameOf(NamedVarId id) const;
  // By name, registering when new (the host's and tests' side).
  double GetLVar(const std::string& name);
  void SetLVar(const std::string& name, double value);
  std::vector<std::pair<std::string, double>> AllLVars() const;

  // Module variables (tokens).
  void SetToken(int32_t token, double value);
  // A token whose value is computed at each read (the elapsed simulated time, say).
  void SetTokenSource(int32_t token, std::function<double()> source);
  double Token(int32_t token) const;
  // Every token and aircraft variable read so far, so that a sweep can reach every input the modules take.
  std::vector<int32_t> TokensRead() const;
  std::vector<std::pair<SimVarEnum, int32_t>> AircraftVarsRead() const;

  // Aircraft variables by (enum, index), stored with the unit they were set in and converted on read.
  void SetAircraftVar(SimVarEnum variable, int32_t index, double value, const std::string& units = "number");
  double AircraftVar(SimVarEnum variable, UnitsEnum units, int32_t index) const;
  UnitsEnum UnitsByName(const std::string& name);
  SimVarEnum AircraftVarByName(const std::string& name);

  // Key events: every trigger reaches the registered handlers and is kept for inspection.
  void TriggerKeyEvent(KeyEventId event, uint32_t value);
  void AddKeyEventHandler(KeyEventHandler handler, void* user_data);
  void RemoveKeyEventHandler(KeyEventHandler handler, void* user_data);
  std::vector<std::pair<KeyEventId, uint32_t>> TriggeredKeyEvents() const;

  bool RegisterCCallback(const std::string& name, void* callback);
  void* GetCCallback(const std::string& name) const;
  bool UnregisterCCallback(const std::string& name);

 private:
  struct LVar {
    std::string name;
    std::atomic<double> value{0.0};
  };
  struct AircraftValue {
    double value;
    UnitsEnum units;
  };

  mutable std::shared_mutex lvar_mutex_;
  std::deque<LVar> lvars_;  // id = index + 1; a deque keeps addresses stable while it grows
  std::unordered_map<std::string, NamedVarId> lvar_ids_;

  mutable std::mutex mutex_;  // everything below
  std::map<int32_t, double> tokens_;
  std::map<int32_t, std::function<double()>> token_sources_;
  std::map<std::pair<SimVarEnum, int32_t>, AircraftValue> aircraft_;
  std::map<std::string, UnitsEnum> units_;
  std::map<std::string, SimVarEnum> simvar_names_;
  std::vector<std::pair<KeyEventHandler, void*>> key_handlers_;
  std::vector<std::pair<KeyEventId, uint32_t>> key_events_;
  std::map<std::string, void*> callbacks_;
  mutable std::set<int32_t> tokens_read_;
  mutable std::set<std::pair<SimVarEnum, int32_t>> aircraft_read_;
};

}  // namespace gauge
