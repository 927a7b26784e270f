// What the module's pipes read: the first byte picks the pipe. On "FBW_DataExchange" the rest, made up to
// whole records, is sent in one write and every reply is awaited; on "MCDU_Input" the rest is key bytes. The
// module is installed afresh for each input.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "fmgs/equipment/adiru_device.h"
#include "fmgs/frame/pipe_server.h"
#include "fuzz/fmgs_module.h"

namespace {

os::PipeStatus Connect(os::PipeClient& client, const char* name) {
  os::PipeStatus status = os::PipeStatus::NotFound;
  for (int i = 0; i < 2000 && (status = client.Connect(name)) == os::PipeStatus::NotFound; ++i) {
    os::IdleScope idle;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FmgsModule module;
  if (size == 0) return 0;
  module.Reinstall();
  const bool fbw = data[0] % 2 == 0;
  os::PipeClient client;
  if (Connect(client, fbw ? "FBW_DataExchange" : "MCDU_Input") != os::PipeStatus::Ok) return 0;
  if (fbw) {
    constexpr size_t kRecord = kFbwRecordSize;
    std::vector<uint8_t> records(data + 1, data + std::min<size_t>(size, 64 * kRecord));
    records.resize((records.size() + kRecord - 1) / kRecord * kRecord);
    if (client.Write(records.data(), records.size()) == os::PipeStatus::Ok) {
      uint8_t reply[kFbwReplySize];
      for (size_t n = records.size() / kRecord; n > 0; --n) {
        if (client.ReadReply(reply, sizeof reply, 2000) != os::PipeStatus::Ok) break;
      }
    }
  } else {
    client.Write(data + 1, size - 1);
  }
  module.Frames(2);
  client.Close();
  return 0;
}
