#pragma once
// The module's thin layer over the panel services: L:var handles, aircraft-variable references, gauge tokens.
#include <cstdint>

#include "platform/gauge/panel_services.h"

// The table the simulator put into ImportTable before module init; null outside the module's life.
gauge::PanelServices* Panel();

// Units enums, resolved once by the first handle or equipment object (InitUnitEnums).
extern gauge::UnitsEnum g_unitsNumber;
extern gauge::UnitsEnum g_unitsDegrees;
extern gauge::UnitsEnum g_unitsFeet;
extern gauge::UnitsEnum g_unitsKnots;
extern gauge::UnitsEnum g_unitsKilometer;
void InitUnitEnums();

// An L:var handle, built by name at the point of use. The variable is created (value 0) when no gauge has
// created it yet; a handle never releases it. Values are in the unit "number".
class cNamedVar {
 public:
  explicit cNamedVar(const char* name);
  double Get() const;
  // The value truncated toward zero to 64 bits; true when the low 32 bits are not 0 (0.7 is false).
  bool IsTrue() const;
  void SetBool(bool value);
  void SetInt(int32_t value);
  void SetDouble(double value);

  int32_t id;  // -1: none
};

// A reference to an aircraft variable by the simulator's fixed enum and index.
struct cSimVarRef {
  int32_t variable;
  int32_t index;
  bool IsTrue() const;
  // The value in the given units ("number" when -1); 0 without a panel.
  double Get(gauge::UnitsEnum units = -1) const;
};

// The truncating boolean test of L:var and aircraft-variable values.
bool TruncatedIsTrue(double value);

// The current value of a gauge token (module variable): initialize_var, then lookup_var.
double ReadModuleVar(int32_t token);
