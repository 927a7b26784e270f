#pragma once
// What the equipment asks of the FMGC hub above it: the aircraft position of the selected side and the
// module's settings folder. The hub implements it; tests give their own.
#include "fmgs/core/nav_math.h"

class cEquipmentLink {
 public:
  virtual ~cEquipmentLink() = default;
  // Aircraft position of the selected side (degrees; -201 when not set).
  virtual cLatLon SelectedSidePosition() const = 0;
  // The Documents folder of the module ("...\Kestrane\Tessaro\") while a plan is in use, else null.
  virtual const char* SettingsFolderWhilePlanInUse() const = 0;
};
