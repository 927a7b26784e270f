#pragma once
// cGPSReceiv: the GPS receiver for the GPS MONITOR page: power-up, a satellite count that rises and falls at
// random, a figure of merit from it, and the simulator's position, track, altitude and ground speed while it
// navigates. The FMGC position does not use it.
#include <cstdint>

#include "fmgs/core/named_var.h"
#include "fmgs/equipment/electric_device.h"

struct cFMGS_Root;

class cGPSReceiv : public cElectricDeviceAC {
 public:
  enum State : int32_t {
    kOff = 0,
    kInitialising = 1,
    kAcquiring = 2,
    kNavigating = 3,
    kNavigatingReduced = 4
  };

  // The root is the module's (g_fmgsRoot) unless one is given.
  explicit cGPSReceiv(cFMGS_Root* root = nullptr);
  // Every pass: the time step from the root's frame timer, power from "DC_ESS_Avail".
  void Update();
  // One pass with a given time step (simulated seconds) and power state.
  void Advance(double dt, bool isPowered);

  cFMGS_Root* root;
  cSimVarRef latVar{48, 0}, lonVar{49, 0}, trackVar{592, 0}, altitudeVar{583, 0}, groundSpeedVar{589, 0};
  double latitude = 0.0, longitude = 0.0, track = 0.0, altitude = 0.0, groundSpeed = 0.0;
  double merit = 0.0;
  int32_t satellites = 0;  // 0..8
  int32_t state = kOff;
  double initTimer = 0.0;       // s
  double satelliteTimer = 0.0;  // s since the count last rose
};
