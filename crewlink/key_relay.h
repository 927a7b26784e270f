#pragma once
// The key-event relay: whitelisted key events pressed on this side go to the peer as type-24 records; the
// peer replays them after two marker events (66771 with the event's id, 66772 with its data), so that its
// own relay recognises the replay and does not send it back.
#include <atomic>
#include <cstdint>

#include "platform/gauge/panel_services.h"

namespace crewlink {

constexpr gauge::KeyEventId kMarkerEventId = 66771;
constexpr gauge::KeyEventId kMarkerEventData = 66772;

extern std::atomic<uint32_t> echoEventId;
extern std::atomic<uint32_t> echoEventData;

// The whitelist, evaluated with this side's role and parking brake.
bool isRelayedKeyEvent(uint32_t event_id);
// Every id the whitelist can ever relay, whatever the role: what a received key event is checked against.
bool IsKnownRelayId(uint32_t event_id);

void keyEventRelay(gauge::KeyEventId event, uint32_t data, void* user_data);

}  // namespace crewlink
