#include "crewlink/apply.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <deque>

#include "crewlink/key_relay.h"
#include "crewlink/link_state.h"
#include "crewlink/lvar_table.h"
#include "crewlink/smoothing.h"
#include "platform/os/clock.h"

namespace crewlink {
namespace {

std::atomic<uint64_t> g_refused{0};

// True while the local MCDU still has a key handed to it that it has not taken.
bool McduBusy(const LVarEntry& entry, bool from_datagram) {
  gauge::PanelServices* p = Panel();
  if (ReadFixed(FV_MCDU_KeysClear) != 0) return true;
  if (from_datagram) return entry.value.load() == 1.0f;
  const uint32_t count = TableCount();
  for (uint32_t i = 0; i < count; ++i) {
    LVarEntry& e = TableEntry(i);
    if (e.group != kMBTN) continue;
    if (e.echo.load() == -1) return true;
    const int32_t id = e.id.load();
    if (p && id > 0 && p->get_named_variable_value(id) == 1.0) return true;
  }
  return false;
}

// Keys from the peer, in the order they came, waiting for the local MCDU to take the ones before them. Only
// the receive loop touches the queue: it hands a key over whenever the MCDU is free and never waits for it.
struct PendingKey {
  uint32_t index;
  float value;
  bool fromDatagram;
};
std::deque<PendingKey> g_keys;
double g_keyHeadSince = 0;  // platform seconds since the head of the queue has waited

void HandOverKey(const PendingKey& k) {
  LVarEntry& entry = TableEntry(k.index);
  entry.echo.store(-1);
  setTableVar(entry, k.value);
  writeDetailsLog("LvarsSet: " + entry.name + " Value: " + formatDouble(k.value));
}

bool ApplyTableValue(const LinkRecord& r, bool from_datagram) {
  if (r.index < 0 || static_cast<uint32_t>(r.index) >= TableCount()) {
    LogRefused("table index " + std::to_string(r.index));
    return false;
  }
  if (!std::isfinite(r.value) || std::fabs(r.value) > FLT_MAX) {
    LogRefused("table value " + formatDouble(r.value) + " for index " + std::to_string(r.index));
    return false;
  }
  LVarEntry& entry = TableEntry(static_cast<uint32_t>(r.index));
  const float v = static_cast<float>(r.value);
  if (entry.group == kMBTN) {
    // Handed over as the press the MCDU reads; a value it would not take would hold every key behind it.
    if (!ReadsAsKeyPress(r.value)) {
      LogRefused("key value " + formatDouble(r.value) + " for " + entry.name);
      return false;
    }
    if (g_keys.size() >= kMaxPendingKeys) {
      LogRefused("key beyond the " + std::to_string(kMaxPendingKeys) +
                 " waiting for the MCDU: " + entry.name);
      return false;
    }
    if (g_keys.empty()) g_keyHeadSince = os::ClockSeconds();
    g_keys.push_back({static_cast<uint32_t>(r.index), 1.0f, from_datagram});
    DeliverPendingKeys();
    return true;
  }
  setTableVar(entry, v);
  writeDetailsLog("LvarsSet: " + entry.name + " Value: " + formatDouble(v));
  return true;
}

bool ApplyKeyEvent(const LinkRecord& r) {
  const double id = r.value2;
  if (!(id > 65536 && id < 66860) || id != std::trunc(id) || !IsKnownRelayId(static_cast<uint32_t>(id))) {
    LogRefused("key event " + formatDouble(id));
    return false;
  }
  if (!std::isfinite(r.value) || r.value < 0 || r.value > 4294967295.0) {
    LogRefused("key event data " + formatDouble(r.value));
    return false;
  }
  const auto event = static_cast<uint32_t>(id);
  const auto data = static_cast<uint32_t>(r.value);
  if (gauge::PanelServices* p = Panel()) {
    // The markers first, so that this side's relay knows the event as a replay and does not send it back.
    p->trigger_key_event(kMarkerEventId, event);
    p->trigger_key_event(kMarkerEventData, data);
    p->trigger_key_event(static_cast<gauge::KeyEventId>(event), data);
  }
  writeDetailsLog("SimEvent RCVD: " + formatDouble(static_cast<double>(event) - 65536) +
                  " Value: " + formatDouble(static_cast<float>(r.value)));
  return true;
}

}  // namespace

bool ReadsAsKeyPress(double value) {
  if (!(std::fabs(value) < 9.2e18)) return false;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))) != 0;
}

void LogRefused(const std::string& why) {
  const uint64_t n = ++g_refused;
  if (n <= 20 || n % 1000 == 0) writeDetailsLog("Refused from peer (" + std::to_string(n) + "): " + why);
}

void ResetRefusedCount() { g_refused.store(0); }

void DeliverPendingKeys() {
  while (!g_keys.empty()) {
    const PendingKey& head = g_keys.front();
    if (McduBusy(TableEntry(head.index), head.fromDatagram)) {
      if (os::ClockSeconds() - g_keyHeadSince <= kKeyWaitLimit) return;
      // An MCDU that is off takes none of them: keys entered long after they were typed would be worse.
      writeDetailsLog("MCDU did not take the keys handed to it, keys dropped: " +
                      std::to_string(g_keys.size()));
      g_keys.clear();
      return;
    }
    HandOverKey(head);
    g_keys.pop_front();
    g_keyHeadSince = os::ClockSeconds();
  }
}

size_t PendingKeyCount() { return g_keys.size(); }
void ClearPendingKeys() { g_keys.clear(); }

bool ApplyRecord(const LinkRecord& r, bool from_datagram) {
  switch (r.type) {
    case kTypeTableValue:
      return ApplyTableValue(r, from_datagram);
    case kTypeGreeting:
      return !from_datagram && IsGreeting(r);
    case kTypeRole:
      if (from_datagram || r.index != 0 || (r.value != 0 && r.value != 1)) break;
      linkRole.store(r.value == 0 ? 1 : 0);
      WriteFixed(FV_MP_CONN, linkRole.load());
      return true;
    case kTypeGear:
      if (from_datagram || r.index != 0 || !(r.value >= 0 && r.value <= 1)) break;
      writeSimValue(kDefGearHandle, r.value);
      return true;
    case kTypeKeyEvent:
      if (from_datagram || r.index != 0) break;
      return ApplyKeyEvent(r);
    default:
      break;
  }
  LogRefused("record type " + std::to_string(r.type) + " index " + std::to_string(r.index) + " value " +
             formatDouble(r.value));
  return false;
}

void ApplyFlightRecord(const FlightRecord& r) {
  if (r.flag != 0) return;
  bool applied = false;
  for (int i = 0; i < kFlightValueCount; ++i) {
    const FlightRange& range = kFlightRanges[i];
    const double v = r.values[i];
    // Written so that a NaN fails too.
    if (!(v >= range.low && v <= range.high)) {
      LogRefused("flight value " + std::string(range.name) + " " + formatDouble(v) + " out of range");
      continue;
    }
    SetSmoothTarget(i, v);
    applied = true;
  }
  if (applied) State().lastFlightRecordTime.store(os::ClockSeconds());
}

void ApplyDatagram(const uint8_t* data, int length) {
  if (length < static_cast<int>(kLinkRecordSize)) {
    LogRefused("datagram of " + std::to_string(length) + " bytes");
    return;
  }
  int at = 0;
  while (length - at >= static_cast<int>(kLinkRecordSize)) {
    const int32_t type = ReadRecordType(data + at);
    if (type == kTypeGreeting) {
      at += kFlightRecordSize;
    } else if (type == kTypeTableValue) {
      ApplyRecord(DecodeLinkRecord(data + at), true);
      at += kLinkRecordSize;
    } else if (type == kTypeFlight) {
      if (length - at < static_cast<int>(kFlightRecordSize)) {
        LogRefused("flight record cut short");
        return;
      }
      ApplyFlightRecord(DecodeFlightRecord(data + at));
      at += kFlightRecordSize;
    } else {
      LogRefused("datagram record type " + std::to_string(type));
      return;
    }
  }
}

}  // namespace crewlink
