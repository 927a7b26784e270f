/*
 * Wraps the simulator's panel services so that callers read and write values without handling the
 * table themselves. Each access fetches the table afresh through Panel and, when it is null, reads
 * 0 or false and drops writes. Named and aircraft variables share unit codes that are resolved
 * once, while gauge tokens are read without a unit.
 */
#include "fmgs/core/named_var.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "fmgs/core/import_table.h"

gauge::UnitsEnum g_unitsNumber = 0;
gauge::UnitsEnum g_unitsDegrees = 0;
gauge::UnitsEnum g_unitsFeet = 0;
gauge::UnitsEnum g_unitsKnots = 0;
gauge::UnitsEnum g_unitsKilometer = 0;

namespace {
std::once_flag g_units_once;
}

gauge::PanelServices* Panel() { return ImportTable.panels.services; }

void InitUnitEnums() {
  // The single run is spent even without a panel, leaving the units at 0, so the callers here test
  // the panel first.
  std::call_once(g_units_once, [] {
    gauge::PanelServices* p = Panel();
    if (!p) return;
    g_unitsNumber = p->get_units_enum("number");
    g_unitsDegrees = p->get_units_enum("degrees");
    g_unitsFeet = p->get_units_enum("feet");
    g_unitsKnots = p->get_units_enum("knots");
    g_unitsKilometer = p->get_units_enum("kilometer");
  });
}

bool TruncatedIsTrue(double value) {
  // Values beyond 64 bits (or NaN) have no defined truncation; they read as false rather than invoke UB.
  if (!(std::fabs(value) < 9.2e18)) return false;
  // Only the low 32 bits count: -1.0 gives 0xFFFFFFFF and true, 4294967296.0 gives 0 and false.
  const int64_t whole = static_cast<int64_t>(value);
  return static_cast<uint32_t>(static_cast<uint64_t>(whole)) != 0;
}

cNamedVar::cNamedVar(const char* name) : id(-1) {
  gauge::PanelServices* p = Panel();
  if (!p || !name) return;
  id = p->check_named_variable(name);
  if (id == -1) id = p->register_named_variable(name);
  InitUnitEnums();
}

double cNamedVar::Get() const {
  gauge::PanelServices* p = Panel();
  return p ? p->get_named_variable_typed_value(id, g_unitsNumber) : 0.0;
}

bool cNamedVar::IsTrue() const { return TruncatedIsTrue(Get()); }

void cNamedVar::SetBool(bool value) { SetDouble(value ? 1.0 : 0.0); }

void cNamedVar::SetInt(int32_t value) { SetDouble(static_cast<double>(value)); }

void cNamedVar::SetDouble(double value) {
  gauge::PanelServices* p = Panel();
  if (p) p->set_named_variable_typed_value(id, value, g_unitsNumber);
}

double cSimVarRef::Get(gauge::UnitsEnum units) const {
  gauge::PanelServices* p = Panel();
  if (!p) return 0.0;
  InitUnitEnums();
  // The -1 default is swapped here, after InitUnitEnums, because the number unit is known only at
  // run time.
  return p->aircraft_varget(variable, units == -1 ? g_unitsNumber : units, index);
}

bool cSimVarRef::IsTrue() const {
  gauge::PanelServices* p = Panel();
  if (!p) return false;
  InitUnitEnums();
  return TruncatedIsTrue(p->aircraft_varget(variable, g_unitsNumber, index));
}

double ReadModuleVar(int32_t token) {
  gauge::PanelServices* p = Panel();
  if (!p) return 0.0;
  gauge::ModuleVar var;
  var.id = token;
  p->initialize_var(&var);
  p->lookup_var(&var);
  return var.value;
}
