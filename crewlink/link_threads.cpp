#include "crewlink/link_threads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "crewlink/apply.h"
#include "crewlink/link_state.h"
#include "crewlink/lvar_table.h"
#include "crewlink/smoothing.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/os/sync.h"

namespace crewlink {
namespace {

SharedConfig g_config;

// The channel end of the running link. The sender thread owns it and destroys it at the stop; the key relay
// reaches it under the mutex, which is taken before the end's own locks.
std::mutex g_endMutex;
std::unique_ptr<LinkEnd> g_end;
bool g_serverEnd = false;

os::Thread g_senderThread;
uint32_t g_refreshCursor = 0;  // sender thread
os::Thread g_receiveThread;

bool ReadLine(FILE* f, std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
  if (c == EOF && line->empty()) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

void PublishStatus() {
  const double status = linkStatus.load();
  if (status != State().vars.publishedStatus.load()) {
    State().vars.publishedStatus.store(status);
    WriteFixed(FV_MP_STS, status);
  }
}

void ReceiveLoop(LinkEnd* end) {
  WriteFixed(FV_MP_CONN, linkRole.load());
  while (linkStopFlag.load() == 0) {
    end->update();
    DeliverPendingKeys();
    if (FixedCopy(FV_MP_TGL) != 0) {
      linkRole.store(1 - linkRole.load());
      WriteFixed(FV_MP_TGL, 0);
      SetFixedCopy(FV_MP_TGL, 0);
      end->sendRole();
      writeDetailsLog(std::string("MasterTGL") + (linkRole.load() ? "1" : "0"));
      WriteFixed(FV_MP_CONN, linkRole.load());
    }
    FlushDetailsLogIfDue();
    os::Sleep(2);
  }
}

void SenderLoop(LinkEnd* end, bool server_end) {
  while (linkStopFlag.load() == 0) {
    SenderCycle(*end, server_end);
    FlushDetailsLogIfDue();
    os::Sleep(5);
  }
  writeDetailsLog("thread close start, thread2 wait close");
  // The receive loop ends within one cycle of the stop flag: nothing in it waits.
  g_receiveThread.Join();
  {
    std::lock_guard lock(g_endMutex);
    g_end.reset();
  }
  net::Cleanup();
  linkStopFlag.store(2);
  writeDetailsLog("thread closed");
}

}  // namespace

const SharedConfig& CurrentSharedConfig() { return g_config; }

void ReadSharedConfig() {
  const std::string path = TessaroPath("SharedConfig.cfg");
  writeDetailsLog(path);
  FILE* f = os::OpenFile(path, "rb");
  if (!f) return;
  std::string line;
  if (ReadLine(f, &line)) {
    g_config.peerText = line;
    writeDetailsLog(line);
    if (ReadLine(f, &line)) {
      g_config.portText = line;
      writeDetailsLog(line);
      if (ReadLine(f, &line)) {
        g_config.bindText = line;
        if (!line.empty()) writeDetailsLog("Bind address: " + line);
      }
    }
  }
  std::fclose(f);
}

void readSharedConfigAndLaunch() {
  // The threads of the last launch end on their own after a stop; the next launch waits for them.
  if (g_senderThread.Running() || g_receiveThread.Running()) return;
  ReadSharedConfig();
  WriteFixed(FV_MP_TGL, 0);
  if (linkRunning.load() != 0 || FixedCopy(FV_MP_START) == 0) return;
  g_senderThread.Join(0);
  g_receiveThread.Join(0);
  writeDetailsLog("Launch");
  writeDetailsLog("No of LVars in Table: " + formatDouble(TableCount()));
  linkRunning.store(1);
  linkStopFlag.store(0);
  linkStatus.store(0);
  State().vars.publishedStatus.store(0);
  ResetRefusedCount();
  ClearPendingKeys();
  const LinkAddress address = ResolveLinkAddress(g_config);
  LinkEnd* end;
  {
    std::lock_guard lock(g_endMutex);
    g_serverEnd = FixedCopy(FV_MP_CONN) == 0;
    if (g_serverEnd) {
      linkRole.store(0);
      g_end = std::make_unique<ServerGame>(address, g_config.portText);
    } else {
      linkRole.store(1);
      g_end = std::make_unique<ClientGame>(address);
    }
    if (!address.peerValid) linkStatus.store(2);
    end = g_end.get();
  }
  const bool server_end = g_serverEnd;
  g_senderThread.Start([end, server_end] { SenderLoop(end, server_end); });
  writeDetailsLog(server_end ? "serverLoop start" : "clientLoop start");
  g_receiveThread.Start([end] { ReceiveLoop(end); });
  State().vars.publishedStatus.store(linkStatus.load());
  WriteFixed(FV_MP_STS, linkStatus.load());
}

void StopLink() {
  if (linkRunning.load() == 0) {
    linkStopFlag.store(1);
    writeDetailsLog("No Threads to close, skipping thread terminator");
    FlushDetailsLog();
    return;
  }
  // Logged before the flag is set: the sender's own lines of its end come after it, however the threads run.
  writeDetailsLog("Thread close initiated");
  linkStopFlag.store(1);
  // The threads end within a cycle or two, but a client end's sender only once the connect attempt in
  // progress has ended (up to about 3 s): the simulator's frame goes on and a later frame sees them finished
  // (the link stays marked as running until then).
  const double deadline = os::ClockSeconds() + kStopWaitLimit;
  while (linkStopFlag.load() != 2) {
    if (os::ClockSeconds() > deadline) {
      writeDetailsLog("Thread close goes on after this frame");
      FlushDetailsLog();
      return;
    }
    writeDetailsLog("Waiting for thread close");
    os::Sleep(10);
  }
  FinishStop();
}

bool FinishStop() {
  if (linkRunning.load() == 0 || linkStopFlag.load() != 2) return false;
  // Past its clean-up the sender thread has only its last log line left to write.
  g_senderThread.Join();
  writeDetailsLog("Thread Close Process Completed");
  FlushDetailsLog();
  linkRunning.store(0);
  return true;
}

void StopLinkAndWait() {
  if (linkRunning.load() == 0) return;
  if (linkStopFlag.load() == 0) StopLink();
  while (!FinishStop() && linkRunning.load() != 0) os::Sleep(10);
}

void SendReliableThroughLink(int32_t type, double index, double value, double value2, bool momentary) {
  std::lock_guard lock(g_endMutex);
  if (g_end) g_end->sendReliable(type, index, value, value2, momentary);
}

bool EntryChanged(float value, float previous, float last_sent) {
  const float moved = std::fabs(value - last_sent);
  return static_cast<double>(moved) > 0.2 || (value != last_sent && value == previous);
}

bool SharedOnConnection(int32_t group) {
  switch (group) {
    case kMBTN:  // keys are momentary: sending one presses it
    case kBTN:   // buttons travel as presses only
      return false;
    case kDISP:
      return FixedCopy(FV_MP_SYNCDSP) != 0;
    case kTERRWX:
      return FixedCopy(FV_MP_SYNCWX) != 0;
    default:
      return true;
  }
}

void ShareWholeTable(LinkEnd& end) {
  LinkState& st = State();
  const bool master = linkRole.load() == 0;
  const uint32_t count = TableCount();
  for (uint32_t i = 0; i < count; ++i) {
    LVarEntry& e = TableEntry(i);
    // Keys and buttons travel as presses: one pressed just now still goes as one in this pass.
    if (e.group == kMBTN || e.group == kBTN) continue;
    RefreshEntry(e);
    const float v = e.value.load();
    if (master && SharedOnConnection(e.group)) end.sendReliable(kTypeTableValue, i, v, 0);
    e.previous.store(v);
    e.lastSent.store(v);
  }
  const double gear = st.own.Get(OWN_GEAR_HANDLE_POSITION);
  if (master) end.sendReliable(kTypeGear, 0, gear, 0);
  st.lastGearHandle.store(gear);
}

void SenderCycle(LinkEnd& end, bool server_end) {
  LinkState& st = State();
  PublishStatus();
  if (end.TakeNewConnection()) ShareWholeTable(end);
  if (end.HeartbeatDue()) end.sendReliable(kTypeGreeting, 0, st.own.Get(OWN_ABSOLUTE_TIME), 0);
  const double keysClear = ReadFixed(FV_MCDU_KeysClear);
  SetFixedCopy(FV_MCDU_KeysClear, keysClear);
  const uint32_t count = TableCount();
  const bool master = linkRole.load() == 0;
  const double now = os::ClockSeconds();
  bool full_pass = true, released = false, previous_changed = false;
  for (uint32_t i = 0; i < count; ++i) {
    LVarEntry& e = TableEntry(i);
    RefreshEntry(e);
    const float value = e.value.load();
    const bool changed = EntryChanged(value, e.previous.load(), e.lastSent.load());
    const bool was_changed = previous_changed;
    previous_changed = changed;
    auto send_datagram = [&](LVarEntry& entry, uint32_t index) {
      const float v = entry.value.load();
      end.sendDatagramRecord(index, v, 0);
      entry.lastSent.store(v);
      entry.refreshAt = now + kDatagramRefreshPeriod;
    };
    if (e.group == kUntagged && changed) {
      end.sendReliable(kTypeTableValue, i, value, 0);
      e.lastSent.store(value);
      if (server_end) {
        full_pass = false;
        break;
      }
      continue;
    }
    if (keysClear == 1 && value != 0 && e.group == kMBTN) {
      if (e.echo.load() == -1)
        e.echo.store(0);  // the key came from the peer: not sent back
      else
        end.sendReliable(kTypeTableValue, i, value, 0, true);
      setTableVar(e, 0.0f);
      released = true;
      continue;
    }
    if (e.group == kFCUh) {
      if (i > 0) {
        LVarEntry& fcu = TableEntry(i - 1);
        if (fcu.group == kFCU && was_changed && value != fcu.value.load()) {
          send_datagram(fcu, i - 1);
          send_datagram(e, i);
        }
      }
      continue;
    }
    if (changed && ((e.group == kFCTL && master) || (e.group == kDISP && FixedCopy(FV_MP_SYNCDSP) != 0) ||
                    (e.group == kTERRWX && FixedCopy(FV_MP_SYNCWX) != 0))) {
      send_datagram(e, i);
      continue;
    }
    if (e.group == kBTN && changed) {
      // Presses are sent, releases only remembered.
      if (value != 0)
        send_datagram(e, i);
      else
        e.lastSent.store(value);
      continue;
    }
    const double gear = st.own.Get(OWN_GEAR_HANDLE_POSITION);
    if (gear != st.lastGearHandle.load()) end.sendReliable(kTypeGear, 0, gear, 0);
    st.lastGearHandle.store(gear);
  }
  // The MCDU's acknowledgement is withdrawn only after a whole pass that released a key: a pass cut short,
  // or a pressed key this table does not hold, would otherwise let the MCDU enter the same key again.
  if (keysClear == 1 && full_pass && released && ReadFixed(FV_MCDU_KeysClear) == keysClear)
    WriteFixed(FV_MCDU_KeysClear, 0);
  RefreshDatagrams(end, master, now);
  if (master) end.sendFlightRecord(OwnFlightRecord());
  end.FlushStream();
}

bool DatagramShared(int32_t group, bool master) {
  switch (group) {
    case kFCTL:
      return master;
    case kDISP:
      return FixedCopy(FV_MP_SYNCDSP) != 0;
    case kTERRWX:
      return FixedCopy(FV_MP_SYNCWX) != 0;
    case kFCUh:
      return true;
    default:
      return false;  // BTN: presses, never sent again; FCU: with its twin
  }
}

void RefreshDatagrams(LinkEnd& end, bool master, double now) {
  constexpr uint32_t kLookedAtPerPass = 64;
  constexpr int kSentPerPass = 4;
  const uint32_t count = TableCount();
  int sent = 0;
  for (uint32_t n = 0; n < std::min(count, kLookedAtPerPass) && sent < kSentPerPass; ++n) {
    const uint32_t i = g_refreshCursor++ % count;
    LVarEntry& e = TableEntry(i);
    if (e.refreshAt == 0 || now < e.refreshAt || !DatagramShared(e.group, master)) continue;
    if (e.group == kFCUh) {
      if (i == 0 || TableEntry(i - 1).group != kFCU) continue;
      end.sendDatagramRecord(i - 1, TableEntry(i - 1).lastSent.load(), 0);
    }
    end.sendDatagramRecord(i, e.lastSent.load(), 0);
    e.refreshAt = now + kDatagramRefreshPeriod;
    ++sent;
  }
}

}  // namespace crewlink
