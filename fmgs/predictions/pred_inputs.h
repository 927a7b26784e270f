#pragma once
// What the predictions read of the hub's autopilot interface and sensors, in one place: the autopilot
// interface's members are picked up when the hub has them, and derived from the vertical mode otherwise
// (takeoff is vertical mode 1, go-around mode 18).
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/hub/fmgc_data.h"

template <class Hub>
bool HubSpeedManaged(const Hub& hub) {
  if constexpr (requires { hub.ap.speedManaged; })
    return hub.ap.speedManaged != 0;
  else
    return true;
}

template <class Hub>
bool HubTakeoffMode(const Hub& hub) {
  if constexpr (requires { hub.ap.takeoffLatched; })
    return hub.ap.takeoffLatched != 0 || hub.vertActive == 1;
  else
    return hub.vertActive == 1;
}

template <class Hub>
bool HubGoAroundMode(const Hub& hub) {
  if constexpr (requires { hub.ap.goAroundLatched; })
    return hub.ap.goAroundLatched != 0 || hub.vertActive == 18;
  else
    return hub.vertActive == 18;
}

// The FCU's selected speed (kt); 0 without the autopilot interface.
template <class Hub>
double HubSelectedSpeed(const Hub* hub) {
  if (!hub) return 0.0;
  if constexpr (requires { hub->ap.selSpeed; })
    return hub->ap.selSpeed;
  else
    return 0.0;
}

template <class Hub>
void SetHubManagedSpeedValid(Hub& hub, bool valid) {
  hub.managed.speedValid = valid ? 1 : 0;
  if constexpr (requires { hub.ap.managedSpeedValid; }) hub.ap.managedSpeedValid = valid ? 1 : 0;
}

// The simulator's on-ground flag (token 60).
inline bool HubOnGround() { return ReadModuleVar(60) != 0.0; }

// The inertial/air-data unit in use; null without one.
inline const cADIRU_Device* HubAdiru(const cFMGC_Data& hub) {
  return hub.adiruInUse ? hub.adiruInUse : (hub.root ? hub.root->adiru : nullptr);
}

// The unit's ground speed (kt), with the wind.
inline double HubGroundSpeed(const cFMGC_Data& hub) {
  const cADIRU_Device* a = HubAdiru(hub);
  return a ? a->GroundSpeed() : 0.0;
}
