#pragma once
// The ECAM's simulator connection (client "D2DGauge"): sets up its data definitions and events when it opens,
// takes the user aircraft's data every simulation frame into AircraftData, turns stick, rudder, throttle and
// brake events into L:vars and values, and runs two small models that write back into the simulator: the
// ground-deceleration model (the body-axis speed while rolling slowly) and the fuel model (burnt fuel taken
// from the tanks that the pumps and the crossfeed select). It also keeps the airspeed trend "IAS_Accel".
#include <cstdint>

#include "platform/sim/sim_connect.h"

namespace monitordeck {

// Data definitions and events of the connection.
enum SimDefinition : sim::DataDefinitionId {
  kDefinitionAircraftData = 0,
  kDefinitionAccelerationBodyZ = 1,
  kDefinitionVelocityBodyZ = 2,
  kDefinitionRotationVelocityBodyY = 3,
  kDefinitionFuelTanks = 4,
};
enum SimEvent : sim::ClientEventId {
  kEventSimStart = 0,
  kEventSimStopOrPause = 1,
  kEventElevatorAxis = 7,
  kEventAileronsAxis = 8,
  kEventRudderAxis = 9,
  kEventThrottleAxis = 36,
  kEventThrottle1Axis = 37,
  kEventThrottle2Axis = 38,
  kEventLeftBrakeAxis = 59,
  kEventRightBrakeAxis = 60,
  kEventBrakesLeft = 61,
  kEventBrakesRight = 62,
  kEventBrakes = 63,
};
constexpr sim::RequestId kRequestAircraftData = 0;

// The connection module init opened; null when it could not be opened.
extern sim::Handle g_simConnect;

// Opens the connection and installs the dispatch procedure (module init); closes it (module deinit).
void OpenSimConnection();
void CloseSimConnection();

void SimConnectDispatch(const sim::Recv* message, uint32_t size, void* context);
// Writes the body-axis speed (feet per second) of the user aircraft through definition 2.
void SetVelocityBodyZ(double value);

// The layer's own state: the resynchronise flag and the filtered airspeed trend (for the tests).
bool SimLayerResyncPending();
double SimLayerAirspeedTrend();
void ResetSimLayer();

}  // namespace monitordeck
