#pragma once
// The panel-services table: what a module calls of the simulator, as function pointers the host (or a test)
// fills before module init. Module code reaches it only through its ImportTable.
#include <cstdint>

namespace gauge {

using NamedVarId = int32_t;  // -1: no such variable
using UnitsEnum = int32_t;
using SimVarEnum = int32_t;
using KeyEventId = int32_t;

// A module variable (gauge token) record: token id first; lookup_var fills the value.
struct ModuleVar {
  int32_t id = 0;
  int32_t initialized = 0;
  double value = 0.0;
  double previous = 0.0;
};

using KeyEventHandler = void (*)(KeyEventId event, uint32_t value, void* user_data);

// Key-event numbers start here in the simulator's numbering.
constexpr KeyEventId KEY_EVENT_FIRST = 0x10000;

struct PanelServices {
  NamedVarId (*check_named_variable)(const char* name);
  NamedVarId (*register_named_variable)(const char* name);
  const char* (*get_name_of_named_variable)(NamedVarId id);
  double (*get_named_variable_value)(NamedVarId id);
  double (*get_named_variable_typed_value)(NamedVarId id, UnitsEnum units);
  void (*set_named_variable_value)(NamedVarId id, double value);
  void (*set_named_variable_typed_value)(NamedVarId id, double value, UnitsEnum units);

  UnitsEnum (*get_units_enum)(const char* name);
  SimVarEnum (*get_aircraft_var_enum)(const char* name);
  double (*aircraft_varget)(SimVarEnum variable, UnitsEnum units, int32_t index);

  void (*initialize_var)(ModuleVar* var);
  void (*lookup_var)(ModuleVar* var);

  void (*trigger_key_event)(KeyEventId event, uint32_t value);
  void (*register_key_event_handler)(KeyEventHandler handler, void* user_data);
  void (*unregister_key_event_handler)(KeyEventHandler handler, void* user_data);

  // C-gauge callbacks by name (an IPanelCCallback in the simulator's interface).
  bool (*panel_register_c_callback)(const char* name, void* callback);
  void* (*panel_get_registered_c_callback)(const char* name);
  bool (*panel_unregister_c_callback)(const char* name);
};

}  // namespace gauge
