#pragma once
// Applying what arrives from the peer: table values, roles, the gear handle, key events and flight records.
// Every record is checked before it changes anything; a refused one is logged (at a bounded rate, so that a
// flood cannot fill the log) and changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crewlink/records.h"

namespace crewlink {

// One LinkRecord from the stream or from a datagram; true when it was valid (applied, or a greeting).
bool ApplyRecord(const LinkRecord& record, bool from_datagram);
// One datagram: records from its start while whole ones remain; parsing ends at an unknown type.
void ApplyDatagram(const uint8_t* data, int length);
// A flight record with flag 0 sets the follower's smoothing targets, each value only when it lies in the
// range the aircraft can have; a value outside it is refused with a log line and its target keeps the last
// good one.
void ApplyFlightRecord(const FlightRecord& record);

// The range of each flight-record value, in wire order: wider than any flight of the aircraft reaches, narrow
// enough that a corrupt or hostile record cannot throw the follower across the world or out of the sky.
struct FlightRange {
  const char* name;
  double low, high;
};
inline constexpr FlightRange kFlightRanges[kFlightValueCount] = {
    {"PLANE LATITUDE", -90, 90},
    {"PLANE LONGITUDE", -180, 180},
    {"PLANE HEADING DEGREES TRUE", -360, 360},
    {"PLANE PITCH DEGREES", -90, 90},
    {"PLANE BANK DEGREES", -180, 180},
    {"ACCELERATION BODY Z", -1000, 1000},  // ft/s2: about 30 g
    {"ACCELERATION BODY X", -1000, 1000},
    {"ACCELERATION BODY Y", -1000, 1000},
    {"VELOCITY BODY Z", -2000, 2000},  // ft/s: about 1,200 kt
    {"VELOCITY BODY Y", -2000, 2000},
    {"PLANE ALTITUDE", -2000, 60000},       // ft: below the Dead Sea shore to far above the ceiling
    {"ELEVATOR TRIM POSITION", -1.6, 1.6},  // rad: a quarter turn either way
    {"VERTICAL SPEED", -1000, 1000},        // ft/s: 60,000 ft/min
    {"VELOCITY BODY X", -2000, 2000},
    {"Airspeed indicated", -100, 1000},  // kt
};

// Whether the MCDU takes a key L:var holding this value as a press: its truncation to 32 bits is not 0, as
// the MCDU's key poll reads it. A key from the peer is handed over as 1 when it does, refused when not.
bool ReadsAsKeyPress(double value);

// Logs a refused record or datagram: the first ones each, later ones one line per thousand.
void LogRefused(const std::string& why);
void ResetRefusedCount();

// Keys from the peer (MBTN entries) are queued in order and handed to the local MCDU one at a time, each once
// the MCDU has taken the one before; the receive loop calls this in every cycle and it never waits. When the
// MCDU takes nothing for kKeyWaitLimit platform seconds, the queued keys are dropped with a log line.
void DeliverPendingKeys();
size_t PendingKeyCount();
void ClearPendingKeys();
constexpr double kKeyWaitLimit = 1.0;
constexpr size_t kMaxPendingKeys = 64;

}  // namespace crewlink
