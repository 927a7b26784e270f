/*
 * Default behaviour for devices that override nothing: value 0, operative, no step. Power is read
 * separately from an L:var.
 */
#include "fmgs/equipment/electric_device.h"

#include "fmgs/core/named_var.h"

cElectricDevice::~cElectricDevice() = default;

double cElectricDevice::GetValue() { return 0.0; }

bool cElectricDevice::IsOperative() { return true; }

void cElectricDevice::Step(double, double, double) {}

bool IsDcEssAvail() { return cNamedVar("DC_ESS_Avail").Get() == 1.0; }
