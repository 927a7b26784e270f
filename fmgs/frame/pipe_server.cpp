#include "fmgs/frame/pipe_server.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "fmgs/core/bounded.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/frame/update_thread.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "platform/os/clock.h"
#include "platform/os/named_pipe.h"
#include "platform/os/sync.h"

namespace {

constexpr const char* kPipeNames[2] = {"MCDU_Input", "FBW_DataExchange"};
constexpr uint8_t kCloseMessage = 255;
constexpr uint32_t kBusyWaitMs = 3000;
constexpr uint32_t kBusyRetryMs = 100;
constexpr int kPacketLogPeriod = 500;

struct PipeThread {
  os::PipeServer server;
  os::Thread thread;
};

std::mutex g_threadsMutex;
std::unique_ptr<PipeThread> g_threads[2];

bool Stopping() { return g_pipeThreadStop.load() != 0; }

void PutDouble(uint8_t* at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The pipe path as the module names it: "\\.\pipe\NAME".
std::string PipePath(int n) { return std::string("\\\\.\\pipe\\") + kPipeNames[n]; }

// Creates the pipe; "MCDU_Input" waits up to 3 s for a busy name to come free.
bool CreatePipe(int n, os::PipeServer& server) {
  const std::string path = PipePath(n);
  os::PipeStatus status = server.Create(path);
  if (status == os::PipeStatus::Ok) return true;
  LogLine(g_fmgsLog, "PIPE: Failed to create named pipe %s w/err 0x%08lx\n", path.c_str(),
          static_cast<unsigned long>(os::PipeStatusCode(status)));
  if (n != kPipeMcduInput || status != os::PipeStatus::Busy) return false;
  for (uint32_t waited = 0; status == os::PipeStatus::Busy && waited < kBusyWaitMs && !Stopping();
       waited += kBusyRetryMs) {
    os::Sleep(kBusyRetryMs);
    status = server.Create(path);
  }
  if (status == os::PipeStatus::Ok) return true;
  if (status == os::PipeStatus::Busy) LogLine(g_fmgsLog, "PIPE: Could not open pipe: wait timed out.\n");
  LogLine(g_fmgsLog, "PIPE: Failed to create named pipe %s w/err 0x%08lx\n", path.c_str(),
          static_cast<unsigned long>(os::PipeStatusCode(status)));
  return false;
}

// Waits for the next client; clients of other users are turned away with a log line.
os::PipeStatus WaitForClient(int n, os::PipeServer& server) {
  for (;;) {
    const os::PipeStatus status = server.Connect();
    if (status != os::PipeStatus::Refused) return status;
    LogLine(g_fmgsLog, "PIPE[%d]: Refused a client of another user.\n", n);
  }
}

void OnConnected(int n) {
  cFMGS_Root* root = g_fmgsRoot.load();
  if (root && root->mcdu && root->mcdu->remoteDisplayMode.load() != 0) root->mcdu->remoteDisplayMode = 2;
}

// The key pipe's log: one line per read, at most kReadLinesPerSecond a second; the reads left out are
// counted and told on the next line written, or once no key came for kQuietMs.
constexpr int kReadLinesPerSecond = 10;
constexpr int kQuietMs = 1000;

class ReadLog {
 public:
  void Read(size_t bytes, uint8_t first) {
    const double now = os::ClockSeconds();
    if (now - windowStart_ >= 1.0) {
      windowStart_ = now;
      linesInWindow_ = 0;
    }
    if (linesInWindow_ >= kReadLinesPerSecond) {
      ++skipped_;
      return;
    }
    ++linesInWindow_;
    Flush();
    LogLine(g_fmgsLog, "PIPE[%d]: Receives %ld bytes; Code: %d\n", 0, static_cast<long>(bytes), first);
  }
  // Reads left out and not told yet.
  bool Pending() const { return skipped_ > 0; }
  // Tells them: at the next logged read, when the keys stop coming, and when the connection ends.
  void Flush() {
    if (skipped_ == 0) return;
    LogLine(g_fmgsLog, "PIPE[%d]: %lu reads not logged.\n", 0, skipped_);
    skipped_ = 0;
  }

 private:
  double windowStart_ = -1.0;
  int linesInWindow_ = 0;
  unsigned long skipped_ = 0;
};

// The close message of the key pipe: a read of at most two bytes that starts with 255 (the client's 255 and
// the byte after it). A longer read is keys, a 255 among them too: the keys after it are never dropped.
bool IsCloseMessage(const uint8_t* bytes, size_t count) {
  return count >= 1 && count <= 2 && bytes[0] == kCloseMessage;
}

void DispatchKeys(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    cFMGS_Root* root = g_fmgsRoot.load();
    if (root && root->mcdu) {
      root->mcdu->KeyDispatch(bytes[i]);
      root->mcdu->screenImageAccumulator = 0.1;  // the next drawn frame writes the screen image
    }
  }
}

// One whole fly-by-wire record: the unit takes a copy, the reply goes back. False when the reply cannot be
// sent.
bool ServeRecord(os::PipeServer& server, const cFbwRecord& record, unsigned long* packets) {
  cFMGS_Root* root = g_fmgsRoot.load();
  cFMGC_Data* hub = root ? root->fmgcData : nullptr;
  cADIRU_Device* unit = SelectValidADIRU(root);
  const int bad = record.FirstRefused();
  if (bad >= 0 && !std::isfinite(record.Double(bad))) {
    LogLine(g_fmgsLog, "PIPE[%d]: Record refused: the value at offset %d is not a number.\n", 1, bad);
  } else if (bad >= 0) {
    LogLine(g_fmgsLog, "PIPE[%d]: Record refused: the value %g at offset %d is out of range.\n", 1,
            record.Double(bad), bad);
  } else {
    if (hub) hub->fbwAttached = record.Int(kFbwInterfaceFlagOffset) != 0 ? 1 : 0;
    if (unit) unit->TakeFbwRecord(record);
  }

  uint8_t reply[kFbwReplySize] = {};
  if (hub) {
    PutDouble(reply + 8, hub->rollCommand.load());
    reply[16] = hub->apEngaged.load() ? 1 : 0;
  }
  if (server.Write(reply, sizeof reply) != os::PipeStatus::Ok) {
    LogLine(g_fmgsLog, "PIPE[%d]: Couldn't Send the message back, code: %d.\n", 1, record.bytes[0]);
    return false;
  }
  if (*packets % kPacketLogPeriod == 0) {
    LogLine(g_fmgsLog, "PIPE[%d]: %lu packets. [%d, %d, %d] [%d,%d,% .1f] FM=% .2f,% .2f.\n", 1, *packets + 1,
            TruncateToInt(record.Double(80)), TruncateToInt(record.Double(152)),
            TruncateToInt(record.Double(64)), TruncateToInt((record.Double(8) + record.Double(16)) / 2),
            TruncateToInt(record.Double(136)), record.Double(88), hub ? hub->trackAngleError.load() : 0.0,
            hub ? hub->bankRequest.load() : 0.0);
    if (unit && !unit->FbwRecordAttached()) unit->AttachFbwRecord();
  }
  ++*packets;
  return true;
}

// The close message, or a client gone without it: the connection ends and the next client is awaited.
bool Reconnect(int n, os::PipeServer& server) {
  server.Disconnect();
  const os::PipeStatus status = WaitForClient(n, server);
  if (status == os::PipeStatus::Ok) {
    LogLine(g_fmgsLog, "PIPE[%d]: Reconnected to the client.\n", n);
    return true;
  }
  if (status != os::PipeStatus::Cancelled)
    LogLine(g_fmgsLog, "PIPE[%d]: Error occurred while reconnecting to the client: 0x%08lx\n", n,
            static_cast<unsigned long>(os::PipeStatusCode(status)));
  return false;
}

void ServePipe(int n, os::PipeServer& server) {
  if (!CreatePipe(n, server)) return;
  LogLine(g_fmgsLog, "PIPE: \tThe named pipe, %s, is created.\n", PipePath(n).c_str());
  LogLine(g_fmgsLog, "PIPE[%d]: Waiting for the client's connection...\n", n);
  const os::PipeStatus first = WaitForClient(n, server);
  if (first != os::PipeStatus::Ok) {
    if (first != os::PipeStatus::Cancelled)
      LogLine(g_fmgsLog, "PIPE[%d]: Error occurred while connecting to the client: 0x%08lx\n", n,
              static_cast<unsigned long>(os::PipeStatusCode(first)));
    LogLine(g_fmgsLog, "PIPE[%d]: Exiting, code: %d, 0x%X.\n", n, static_cast<int>(g_pipeThreadStop.load()),
            0u);
    server.Close();
    return;
  }
  OnConnected(n);
  LogLine(g_fmgsLog, "PIPE[%d]: Connected to the client.\n", n);

  cFbwRecord record;
  size_t have = 0;  // bytes of the record being framed
  unsigned long packets = 0;
  if (n == kPipeFbwDataExchange) {
    if (cADIRU_Device* unit = SelectValidADIRU()) {
      unit->AttachFbwRecord();
      LogLine(g_fmgsLog, "SetBuff: %X.\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(unit) & 0xFFFFFFFFu));
    } else {
      LogLine(g_fmgsLog, "SetBuff error: %X; %X; %d!\n", 0u, 0u, n);
    }
  }

  ReadLog readLog;
  bool ok = true;
  while (ok && !Stopping()) {
    uint8_t keys[64];
    uint8_t* into = n == kPipeMcduInput ? keys : record.bytes + have;
    const size_t room = n == kPipeMcduInput ? sizeof keys : kFbwRecordSize - have;
    size_t got = 0;
    const bool waitQuiet = n == kPipeMcduInput && readLog.Pending();
    const os::PipeStatus status = server.Read(into, room, &got, waitQuiet ? kQuietMs : -1);
    if (Stopping() || status == os::PipeStatus::Cancelled) break;
    if (status == os::PipeStatus::Ok && got == 0) {
      readLog.Flush();  // the keys stopped
      continue;
    }
    if (const uint32_t away = server.TakeTurnedAway())
      LogLine(g_fmgsLog, "PIPE[%d]: %u other client(s) turned away: one client at a time.\n", n,
              static_cast<unsigned>(away));
    if (status == os::PipeStatus::Closed) {
      readLog.Flush();
      LogLine(
          g_fmgsLog,
          "PIPE[%d]: The client has gone without MSG_PIPE_CLOSE\nWaiting for the client's reconnection...\n",
          n);
      have = 0;
      ok = Reconnect(n, server);
      continue;
    }
    if (status != os::PipeStatus::Ok) {
      LogLine(g_fmgsLog, "PIPE[%d]: Read error 0x%08lx.\n", n,
              static_cast<unsigned long>(os::PipeStatusCode(status)));
      break;
    }
    // The close message: 255 ending a read of keys; a short read that starts with 255 at a record boundary
    // on the data pipe.
    const bool close =
        n == kPipeMcduInput ? IsCloseMessage(keys, got) : have == 0 && IsCloseMessage(record.bytes, got);
    if (n == kPipeMcduInput && !close) readLog.Read(got, keys[0]);
    if (close) {
      readLog.Flush();
      LogLine(g_fmgsLog,
              "PIPE[%d]: Receives MSG_PIPE_CLOSE, %ld bytes\nWaiting for the client's reconnection...\n", n,
              static_cast<long>(got));
      have = 0;
      ok = Reconnect(n, server);
      continue;
    }
    if (n == kPipeMcduInput) {
      DispatchKeys(keys, got);
      continue;
    }
    have += got;
    if (have < kFbwRecordSize) continue;
    have = 0;
    ok = ServeRecord(server, record, &packets);
  }

  readLog.Flush();
  if (n == kPipeFbwDataExchange)
    if (cADIRU_Device* unit = SelectValidADIRU()) unit->DetachFbwRecord();
  if (server.Valid()) {
    LogLine(g_fmgsLog, "PIPE[%d]: Exiting, code: %d, 0x%X.\n", n, static_cast<int>(g_pipeThreadStop.load()),
            1u);
    server.Close();
  } else {
    LogLine(g_fmgsLog, "PIPE[%d]: Exiting with error, code: %d, 0x%X.\n", n,
            static_cast<int>(g_pipeThreadStop.load()), 0u);
  }
}

}  // namespace

void PipeServerThread(int n) {
  if (n != kPipeMcduInput && n != kPipeFbwDataExchange) return;
  PipeThread* t;
  {
    std::lock_guard<std::mutex> lock(g_threadsMutex);
    t = g_threads[n].get();
  }
  if (t) ServePipe(n, t->server);
}

bool StartPipeThread(int n) {
  if (n != kPipeMcduInput && n != kPipeFbwDataExchange) return false;
  std::lock_guard<std::mutex> lock(g_threadsMutex);
  if (g_threads[n]) return false;
  g_threads[n] = std::make_unique<PipeThread>();
  if (!g_threads[n]->thread.Start([n] { PipeServerThread(n); })) {
    g_threads[n].reset();
    return false;
  }
  return true;
}

void StopPipeThreads() {
  std::unique_ptr<PipeThread> threads[2];
  {
    std::lock_guard<std::mutex> lock(g_threadsMutex);
    for (auto& t : g_threads)
      if (t) t->server.Cancel();
    threads[0] = std::move(g_threads[0]);
    threads[1] = std::move(g_threads[1]);
  }
  for (auto& t : threads)
    if (t) t->thread.Join();
}

bool PipeThreadRunning(int n) {
  std::lock_guard<std::mutex> lock(g_threadsMutex);
  return n >= 0 && n < 2 && g_threads[n] && g_threads[n]->thread.Running();
}
