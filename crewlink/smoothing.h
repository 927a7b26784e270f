#pragma once
// The module's simulator connection ("TessaroMultiplayer"): its data definitions, the own flight data it
// keeps current, and the follower's smoothing, which moves the own aircraft a little toward the master's
// flight state in every simulation frame.
#include <cstdint>

#include "crewlink/link_state.h"
#include "crewlink/records.h"
#include "platform/sim/sim_connect.h"

namespace crewlink {

// Write definitions: one double each.
enum WriteDefinition : uint32_t {
  kDefElevatorTrim = 2,
  kDefAccelerationBodyZ = 13,
  kDefAccelerationBodyX = 14,
  kDefAccelerationBodyY = 15,
  kDefVelocityBodyZ = 19,
  kDefVelocityBodyX = 20,
  kDefVelocityBodyY = 21,
  kDefBank = 25,
  kDefPitch = 26,
  kDefAltitude = 27,
  kDefHeading = 28,
  kDefLongitude = 30,
  kDefLatitude = 31,
  kDefGearHandle = 32,
  kDefVerticalSpeed = 36,
};
constexpr uint32_t kDefOwnData = 34;

// A follower whose last flight record is older than this (platform seconds) stops being moved.
constexpr double kFollowTimeout = 1.0;

void OpenSimConnection();
void CloseSimConnection();
void linkSimConnectDispatch(const sim::Recv* message, uint32_t size, void* context);

void writeSimValue(uint32_t definition, double value);
void writeSlotValue(const SmoothSlot& slot, uint32_t definition);

// The target of the slot that flight-record value `value_index` (0-based, wire order) sets.
void SetSmoothTarget(int value_index, double value);
// The flight record of this side's own state.
FlightRecord OwnFlightRecord();

// One smoothing step (follower, once per data frame).
void SmoothingStep();
// Every slot from the own state, with its initial divisor.
void ReseedSlots();
// Shortest turn toward the target, kept in 0..360.
void smoothHeading(SmoothSlot& slot);
// The divisor of the latitude, longitude and heading slots at the own position (degrees).
double PositionDivisor(double latitude, double longitude);

}  // namespace crewlink
