#pragma once
// The electrical-device family of the equipment models. The base only tells which bus supplies a device; it
// has no state and no bus logic. The one power test of the module is the DC essential bus L:var.

class cElectricDevice {
 public:
  // Virtual so that the equipment classes can clean up after themselves.
  virtual ~cElectricDevice();
  virtual double GetValue();
  virtual bool IsOperative();
  virtual void Step(double a, double b, double c);
};

// Supplied by an AC bus.
class cElectricDeviceAC : public cElectricDevice {};

// Supplied by a DC bus.
class cElectricDeviceDC : public cElectricDevice {};

// "DC_ESS_Avail" exactly 1.0: the essential DC bus is powered (0.5 or 2.0 are not).
bool IsDcEssAvail();
