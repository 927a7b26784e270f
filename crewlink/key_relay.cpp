/*
 * Sorts the key events of this side into those for the peer and those to drop. keyEventRelay notes
 * marker events, stops at ids outside the whitelist, swallows the event that matches the noted
 * markers, and sends what is left while the link runs. The two echo atomics carry the markers from
 * one call to the next.
 */
#include "crewlink/key_relay.h"

#include <algorithm>
#include <iterator>

#include "crewlink/link_state.h"
#include "crewlink/link_threads.h"
#include "crewlink/records.h"

namespace crewlink {

// 0 means no replay is expected: no whitelisted id is 0, so a cleared pair matches nothing.
std::atomic<uint32_t> echoEventId{0};
std::atomic<uint32_t> echoEventData{0};

namespace {

constexpr uint32_t kAlways[] = {65602, 65604, 65617, 65636, 65637, 65638, 65639, 65715, 65750, 65752, 65832,
                                65833, 65834, 65837, 65838, 65839, 65966, 65967, 65971, 65972, 66059, 66060,
                                66278, 66279, 66372, 66376, 66378, 66379, 66436, 66437, 66438, 66440, 66444,
                                66463, 66464, 66465, 66477, 66557, 66558, 66579, 66634, 66635, 66636};
static_assert(std::size(kAlways) == 43);
constexpr uint32_t kFollowerOnly = 65706;
// Relayed while the parking brake is set or by the master.
constexpr uint32_t kBrakeOrMaster[] = {65588, 65720, 65721, 66387, 66388};

bool In(const uint32_t* begin, const uint32_t* end, uint32_t id) { return std::find(begin, end, id) != end; }

}  // namespace

bool IsKnownRelayId(uint32_t id) {
  return In(std::begin(kAlways), std::end(kAlways), id) || id == kFollowerOnly ||
         In(std::begin(kBrakeOrMaster), std::end(kBrakeOrMaster), id);
}

// Role and brake are read on each call: 65588 is refused with role 1 and the brake value at 0, but
// passes with role 0.
bool isRelayedKeyEvent(uint32_t id) {
  if (In(std::begin(kAlways), std::end(kAlways), id)) return true;
  if (id == kFollowerOnly) return linkRole.load() == 1;
  if (In(std::begin(kBrakeOrMaster), std::end(kBrakeOrMaster), id))
    return State().own.Get(OWN_BRAKE_PARKING) != 0 || linkRole.load() == 0;
  return false;
}

void keyEventRelay(gauge::KeyEventId event, uint32_t data, void*) {
  const auto id = static_cast<uint32_t>(event);
  if (event == kMarkerEventId) echoEventId.store(data);
  if (event == kMarkerEventData) echoEventData.store(data);
  if (!isRelayedKeyEvent(id)) return;
  const std::string numbers =
      formatDouble(static_cast<double>(id) - 65536) + " Value: " + formatDouble(static_cast<double>(data));
  // Both must match, so the same key with other data is still sent. Clearing the pair limits it to
  // one event: the next identical press is relayed.
  if (id == echoEventId.load() && data == echoEventData.load()) {
    echoEventId.store(0);
    echoEventData.store(0);
    writeDetailsLog("SimEvent SKPD: " + numbers);
    return;
  }
  if (linkRunning.load() == 1 && FixedCopy(FV_MP_START) != 0) {
    // The record carries the full id; the log shows it less 65536, so 65602 appears as 66.
    SendReliableThroughLink(kTypeKeyEvent, 0, static_cast<double>(data), static_cast<double>(id), true);
    writeDetailsLog("SimEvent SENT: " + numbers);
  }
}

}  // namespace crewlink
