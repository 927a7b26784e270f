#pragma once
// Applying what arrives from the peer: table values, roles, the gear handle, key events and flight records.
// Every record is checked before it changes anything; a refused one is logged (at a bounded rate, so that a
// flood cannot fill the log) and changes nothing.
#include <cstdint>
#include <string>

#include "crewlink/records.h"

namespace crewlink {

// One LinkRecord from the stream or from a datagram.
void ApplyRecord(const LinkRecord& record, bool from_datagram);
// One datagram: records from its start while whole ones remain; parsing ends at an unknown type.
void ApplyDatagram(const uint8_t* data, int length);
// A flight record sets the follower's smoothing targets when its flag is 0 and its values are sound.
void ApplyFlightRecord(const FlightRecord& record);

// Logs a refused record or datagram: the first ones each, later ones one line per thousand.
void LogRefused(const std::string& why);
void ResetRefusedCount();

// How long a key from the peer waits for the local MCDU to take the keys handed to it (platform seconds).
constexpr double kKeyWaitLimit = 1.0;

}  // namespace crewlink
