// The module's two pipes end to end: a remote MCDU typing through "MCDU_Input" and reading the screen image,
// a fly-by-wire program exchanging records on "FBW_DataExchange", and the main instance's kill with clients
// in every state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/frame/pipe_server.h"
#include "fmgs/frame/update_thread.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "platform/draw/png_image.h"
#include "platform/os/clock.h"
#include "platform/os/named_pipe.h"
#include "tests/fmgs/core/fmgs_fixture.h"

namespace {

using fmgs_test::Eventually;
using fmgs_test::GaugeUnderTest;

constexpr uint8_t kKeyA = 39, kKeyB = 40, kKeyC = 41;

class PipesTest : public ::testing::Test {
 protected:
  PipesTest() : panel_(ImportTable) {
    panel_.store().SetTokenSource(604, [] { return os::ClockSeconds(); });
    panel_.store().SetLVar("DC_ESS_Avail", 1);
    Linkage.module_init();
  }
  ~PipesTest() override {
    main_.Kill();
    Linkage.module_deinit();
    os::SetPipeUserForTesting(static_cast<uid_t>(-1));
  }

  void Install() {
    main_.Install();
    root_ = g_fmgsRoot.load();
    ASSERT_NE(root_, nullptr);
  }
  // A few frames with the update thread running between them.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      main_.Frame();
      os::Sleep(50);
    }
  }
  // The scratchpad line as the painter gets it (row 13 of the screen).
  std::string Scratchpad() {
    McduScreenCopy copy;
    root_->mcdu->CopyScreen(&copy);
    std::string line;
    for (const McduTextItem& item : copy.items)
      if (item.row == 13 && item.text[0] != '\0') line += item.text;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
  os::PipeStatus Connect(os::PipeClient& client, const char* name) {
    os::PipeStatus status = os::PipeStatus::NotFound;
    Eventually([&] { return (status = client.Connect(name)) != os::PipeStatus::NotFound; });
    return status;
  }
  std::string Log() const { return docs_.ReadFile("FMGS.log"); }

  os::VirtualClockScope clock_;
  fmgs_test::TempDocuments docs_;
  gauge::testing::TestPanel panel_;
  GaugeUnderTest main_{"1"};
  cFMGS_Root* root_ = nullptr;
};

TEST_F(PipesTest, KeysFromTheRemoteMcduReachTheScreenImage) {
  Install();
  os::PipeClient client;
  ASSERT_EQ(Connect(client, "MCDU_Input"), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return root_->mcdu->remoteDisplayMode.load() == 2; }));
  Frames(3);
  draw::RgbaImage before;
  ASSERT_TRUE(draw::ReadPng((docs_.tessaro() / "MCDU_Dspl.png").string(), &before));

  const uint8_t keys[] = {kKeyA, kKeyB};  // two keys in one write
  ASSERT_EQ(client.Write(keys, sizeof keys), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return Scratchpad() == "AB"; })) << Scratchpad();
  EXPECT_DOUBLE_EQ(root_->mcdu->screenImageAccumulator.load(), 0.1);
  main_.Frame();  // the key asked for an image at the next drawn frame
  draw::RgbaImage after;
  ASSERT_TRUE(draw::ReadPng((docs_.tessaro() / "MCDU_Dspl.png").string(), &after));
  EXPECT_EQ(after.width, 200);
  EXPECT_EQ(after.height, 187);
  EXPECT_NE(after.pixels, before.pixels);
  EXPECT_EQ(after.pixels, draw::SurfaceToRgba(main_.element().surface).pixels);
  EXPECT_FALSE(docs_.Exists("MCDU_Dspl.png.part"));
}

TEST_F(PipesTest, LostClientsCloseMessagesAndStrangers) {
  Install();
  {
    os::PipeClient vanishing;
    ASSERT_EQ(Connect(vanishing, "MCDU_Input"), os::PipeStatus::Ok);
    ASSERT_EQ(vanishing.Write(&kKeyA, 1), os::PipeStatus::Ok);
    ASSERT_TRUE(Eventually([&] { return Scratchpad() == "A"; }));
  }  // gone without the close message
  os::PipeClient next;
  ASSERT_EQ(Connect(next, "MCDU_Input"), os::PipeStatus::Ok);
  ASSERT_EQ(next.Write(&kKeyB, 1), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return Scratchpad() == "AB"; }));
  const uint8_t closing[] = {255, 0};  // the close message: a read of two bytes that starts with 255
  ASSERT_EQ(next.Write(closing, sizeof closing), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually(
      [&] { return Log().find("PIPE[0]: Receives MSG_PIPE_CLOSE, 2 bytes") != std::string::npos; }));

  os::SetPipeUserForTesting(::geteuid() + 1);
  os::PipeClient stranger;
  ASSERT_EQ(Connect(stranger, "MCDU_Input"), os::PipeStatus::Ok);
  uint8_t byte;
  EXPECT_EQ(stranger.ReadExactly(&byte, 1), os::PipeStatus::Closed);
  os::SetPipeUserForTesting(static_cast<uid_t>(-1));

  os::PipeClient third;
  ASSERT_EQ(Connect(third, "MCDU_Input"), os::PipeStatus::Ok);
  ASSERT_EQ(third.Write(&kKeyC, 1), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return Scratchpad() == "ABC"; })) << Scratchpad();
  const std::string log = Log();
  for (const char* line :
       {"PIPE[0]: Connected to the client.", "PIPE[0]: The client has gone without MSG_PIPE_CLOSE",
        "PIPE[0]: Reconnected to the client.", "PIPE[0]: Receives MSG_PIPE_CLOSE, 2 bytes",
        "PIPE[0]: Refused a client of another user."})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

// One remote MCDU at a time: a second one connecting meanwhile is turned away, and nothing it sent is typed
// after the first leaves. Every byte of a read is a key, a 255 included unless it ends the read as the close
// message. One log line per read.
TEST_F(PipesTest, OneKeyClientAtATimeEveryByteAKeyAndAQuietLog) {
  Install();
  os::PipeClient first;
  ASSERT_EQ(Connect(first, "MCDU_Input"), os::PipeStatus::Ok);
  ASSERT_EQ(first.Write(&kKeyA, 1), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return Scratchpad() == "A"; }));
  {
    os::PipeClient second;
    ASSERT_EQ(second.Connect("MCDU_Input"), os::PipeStatus::Ok);
    second.Write(&kKeyC, 1);
    uint8_t byte;
    EXPECT_EQ(second.ReadExactly(&byte, 1), os::PipeStatus::Closed);
  }
  const uint8_t keys[] = {kKeyB, 255, kKeyB, kKeyA};  // 255 with keys behind it is a key (none of a page's)
  ASSERT_EQ(first.Write(keys, sizeof keys), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return Scratchpad() == "ABBA"; })) << Scratchpad();
  // Among the last two bytes of a longer read too: the key after it is typed, the connection stays.
  const uint8_t late[] = {kKeyB, 255, kKeyA};
  ASSERT_EQ(first.Write(late, sizeof late), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return Scratchpad() == "ABBABA"; })) << Scratchpad();
  const uint8_t bye[] = {255, 0};
  ASSERT_EQ(first.Write(bye, sizeof bye), os::PipeStatus::Ok);
  first.Close();
  os::PipeClient third;
  ASSERT_EQ(Connect(third, "MCDU_Input"), os::PipeStatus::Ok);
  ASSERT_EQ(third.Write(&kKeyB, 1), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return Scratchpad() == "ABBABAB"; })) << Scratchpad();
  EXPECT_NE(Log().find("PIPE[0]: 1 other client(s) turned away: one client at a time."), std::string::npos);
  EXPECT_NE(Log().find("PIPE[0]: Receives 4 bytes; Code: 40"), std::string::npos);

  // 40 keys in one write: a line for each read, not for each byte.
  uint8_t many[40];
  std::memset(many, kKeyC, sizeof many);
  ASSERT_EQ(third.Write(many, sizeof many), os::PipeStatus::Ok);
  ASSERT_TRUE(Eventually([&] { return Scratchpad().size() == 24; })) << Scratchpad();
  const std::string log = Log();
  size_t lines = 0;
  for (size_t at = log.find("Code: 41"); at != std::string::npos; at = log.find("Code: 41", at + 1)) ++lines;
  EXPECT_LE(lines, 2u);
}

// The key pipe's log keeps to ten lines a second whatever the client sends, and tells how many reads it left
// out on the next line it writes. The reads are awaited with the module's clock held still (the test thread
// runs meanwhile), so that they all fall in one second of it.
TEST_F(PipesTest, KeyPipeLogsTenReadsASecondAndCountsTheRest) {
  constexpr uint8_t kKeyClear = 68;
  Install();
  os::PipeClient client;
  ASSERT_EQ(Connect(client, "MCDU_Input"), os::PipeStatus::Ok);
  // The typed text itself: a message may stand in the scratchpad line meanwhile.
  auto text = [&] {
    cMcduPageWork work(root_->mcdu);
    return std::string(root_->mcdu->scratchpad);
  };
  auto typed = [&](uint8_t key, const char* shown) {
    if (client.Write(&key, 1) != os::PipeStatus::Ok) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text() != shown && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return text() == shown;
  };
  Frames(3);
  os::Sleep(1500);  // a second of its own for the reads that follow
  const size_t start = Log().size();
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(typed(kKeyA, "A")) << i;
    ASSERT_TRUE(typed(kKeyClear, "")) << i;
  }
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  std::string burst = Log().substr(start);
  EXPECT_EQ(count(burst, "PIPE[0]: Receives 1 bytes; Code: "), 10u) << burst;
  EXPECT_EQ(count(burst, "reads not logged"), 0u) << burst;

  // The keys stop: the count is told without waiting for another key.
  ASSERT_TRUE(Eventually([&] {
    return Log().find("PIPE[0]: 20 reads not logged.\n", start) != std::string::npos;
  })) << Log().substr(start);
  os::Sleep(1500);
  ASSERT_TRUE(typed(kKeyB, "B"));
  ASSERT_TRUE(Eventually([&] { return Log().find("Code: 40") != std::string::npos; }));
  burst = Log().substr(start);
  EXPECT_EQ(count(burst, "reads not logged"), 1u) << burst;
  EXPECT_EQ(count(burst, "PIPE[0]: Receives 1 bytes; Code: "), 11u) << burst;
}

// A record whose fields all follow from one number, so that a torn record shows. The fields the module
// bounds (air data, bank, heading) get a millionth of it, which every bound takes.
bool Bounded(int offset) {
  for (int b : {40, 64, 72, 80, 88, 152, 168})
    if (offset == b) return true;
  return false;
}
double Field(double k, int offset) { return Bounded(offset) ? (k + offset) * 1e-6 : k + offset; }
cFbwRecord Record(double k) {
  cFbwRecord r;
  for (int offset = 0; offset < 184; offset += 8) {
    const double v = Field(k, offset);
    std::memcpy(r.bytes + offset, &v, 8);
  }
  const int32_t flag = 1;
  std::memcpy(r.bytes + kFbwInterfaceFlagOffset, &flag, 4);
  return r;
}

bool Consistent(const cFbwRecord& r) {
  const double k = r.Double(0);
  for (int offset = 0; offset < 184; offset += 8)
    if (r.Double(offset) != Field(k, offset)) return false;
  return true;
}

TEST_F(PipesTest, FlyByWireRecordsAreFramedWholeAndNeverTorn) {
  Install();
  os::PipeClient client;
  ASSERT_EQ(Connect(client, "FBW_DataExchange"), os::PipeStatus::Ok);
  cADIRU_Device* unit = root_->adiru;
  ASSERT_TRUE(Eventually([&] { return unit->FbwRecordAttached(); }));

  constexpr int kRecords = 3000;
  std::atomic<int> replies{0};
  std::atomic<bool> repliesOk{true};
  std::thread reader([&] {
    uint8_t reply[kFbwReplySize];
    for (int i = 0; i < kRecords; ++i) {
      if (client.ReadExactly(reply, sizeof reply) != os::PipeStatus::Ok) {
        repliesOk = false;
        return;
      }
      for (int b = 17; b < kFbwReplySize; ++b) repliesOk = repliesOk && reply[b] == 0;
      ++replies;
    }
  });
  // The writer sends as fast as it can, in pieces that do not follow the record boundaries. Halfway it waits
  // for a first sample: on a fast machine the whole stream can pass between two samples.
  std::atomic<bool> sampled{false};
  std::thread writer([&] {
    std::vector<uint8_t> stream;
    for (int i = 0; i < kRecords; ++i) {
      const cFbwRecord r = Record(1000.0 + i);
      stream.insert(stream.end(), r.bytes, r.bytes + kFbwRecordSize);
    }
    const size_t half = stream.size() / 2;
    for (size_t at = 0; at < stream.size(); at += 100) {
      if (at >= half && at < half + 100) Eventually([&] { return sampled.load(); });
      client.Write(stream.data() + at, std::min<size_t>(100, stream.size() - at));
    }
  });
  int samples = 0;
  while (replies.load() < kRecords && samples < 1000000) {
    cFbwRecord seen;
    ASSERT_TRUE(unit->CopyFbwRecord(&seen));
    if (seen.Double(0) != 0.0) {
      ASSERT_TRUE(Consistent(seen)) << seen.Double(0);
      ++samples;
      sampled = true;
    }
    os::Sleep(1);  // the update thread runs meanwhile
  }
  writer.join();
  reader.join();
  EXPECT_GT(samples, 0);
  EXPECT_TRUE(repliesOk.load());
  EXPECT_EQ(replies.load(), kRecords);
  cFbwRecord last;
  ASSERT_TRUE(unit->CopyFbwRecord(&last));
  EXPECT_EQ(last.Double(0), 1000.0 + kRecords - 1);
  EXPECT_EQ(root_->fmgcData->fbwAttached.load(), 1);

  // A record with a NaN changes nothing, but is answered.
  cFbwRecord bad = Record(5.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(bad.bytes + 64, &nan, 8);
  std::memset(bad.bytes + kFbwInterfaceFlagOffset, 0, 4);
  ASSERT_EQ(client.Write(bad.bytes, kFbwRecordSize), os::PipeStatus::Ok);
  uint8_t reply[kFbwReplySize];
  ASSERT_EQ(client.ReadExactly(reply, sizeof reply), os::PipeStatus::Ok);
  ASSERT_TRUE(unit->CopyFbwRecord(&last));
  EXPECT_EQ(last.Double(0), 1000.0 + kRecords - 1);
  EXPECT_EQ(root_->fmgcData->fbwAttached.load(), 1);
  EXPECT_NE(Log().find("PIPE[1]: Record refused: the value at offset 64 is not a number."),
            std::string::npos);
  EXPECT_NE(Log().find("PIPE[1]: 1 packets."), std::string::npos);
}

// Records with values no aircraft has are refused with a log line and change nothing; the packet log still
// truncates their values, and what no int holds is logged as 0, never as whatever the conversion gives.
TEST_F(PipesTest, AbsurdRecordsAreRefusedAndLogged) {
  Install();
  os::PipeClient client;
  ASSERT_EQ(Connect(client, "FBW_DataExchange"), os::PipeStatus::Ok);
  cADIRU_Device* unit = root_->adiru;
  ASSERT_TRUE(Eventually([&] { return unit->FbwRecordAttached(); }));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::vector<std::pair<int, double>> values;
    const char* line;
  } cases[] = {
      {{{80, nan}, {152, -1e300}, {64, 3e9}}, "PIPE[1]: Record refused: the value at offset 80 is not a number."},
      {{{80, 1e300}}, "PIPE[1]: Record refused: the value 1e+300 at offset 80 is out of range."},
      {{{72, 40.0}}, "PIPE[1]: Record refused: the value 40 at offset 72 is out of range."},
      {{{168, -3e9}}, "PIPE[1]: Record refused: the value -3e+09 at offset 168 is out of range."},
      {{{40, 400.0}}, "PIPE[1]: Record refused: the value 400 at offset 40 is out of range."},
  };
  for (const auto& c : cases) {
    cFbwRecord record = Record(5.0);
    for (const auto& [offset, value] : c.values) std::memcpy(record.bytes + offset, &value, 8);
    ASSERT_EQ(client.Write(record.bytes, kFbwRecordSize), os::PipeStatus::Ok);
    uint8_t reply[kFbwReplySize];
    ASSERT_EQ(client.ReadExactly(reply, sizeof reply), os::PipeStatus::Ok);
    EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
    cFbwRecord held;
    ASSERT_TRUE(unit->CopyFbwRecord(&held));
    EXPECT_EQ(held.Double(0), 0.0) << c.line;  // nothing taken
  }
  EXPECT_NE(Log().find("PIPE[1]: 1 packets. [0, 0, 0] [17,141, 0.0]"), std::string::npos) << Log();
  // A sound record after them is taken.
  const cFbwRecord sound = Record(7.0);
  ASSERT_EQ(client.Write(sound.bytes, kFbwRecordSize), os::PipeStatus::Ok);
  uint8_t reply[kFbwReplySize];
  ASSERT_EQ(client.ReadExactly(reply, sizeof reply), os::PipeStatus::Ok);
  cFbwRecord held;
  ASSERT_TRUE(unit->CopyFbwRecord(&held));
  EXPECT_EQ(held.Double(0), 7.0);
}

// The kill with a client connected, with a connect pending and with a read pending: PRE_KILL is back within
// 100 ms of simulated time and every thread has ended.
TEST_F(PipesTest, KillWithClientsInEveryState) {
  const struct {
    const char* what;
    bool connect;
    bool midRecord;
  } cases[] = {
      {"connect pending", false, false}, {"read pending", true, false}, {"half a record", true, true}};
  for (const auto& c : cases) {
    GaugeUnderTest gauge("1");
    gauge.Install();
    os::PipeClient keys, data;
    if (c.connect) {
      ASSERT_EQ(Connect(keys, "MCDU_Input"), os::PipeStatus::Ok) << c.what;
      ASSERT_EQ(Connect(data, "FBW_DataExchange"), os::PipeStatus::Ok) << c.what;
      ASSERT_TRUE(Eventually([] { return g_fmgsRoot.load()->adiru->FbwRecordAttached(); })) << c.what;
      if (c.midRecord) data.Write(Record(1).bytes, 100);
    } else {
      ASSERT_TRUE(Eventually([] { return PipeThreadRunning(kPipeFbwDataExchange); }));
    }
    gauge.Frame();
    os::Sleep(120);
    const double before = os::ClockSeconds();
    gauge.Kill();
    EXPECT_LE(os::ClockSeconds() - before, 0.1) << c.what;
    EXPECT_EQ(g_fmgsRoot.load(), nullptr) << c.what;
    EXPECT_FALSE(PipeThreadRunning(kPipeMcduInput)) << c.what;
    EXPECT_FALSE(PipeThreadRunning(kPipeFbwDataExchange)) << c.what;
    uint8_t b;
    if (c.connect) {
      EXPECT_EQ(data.ReadExactly(&b, 1), os::PipeStatus::Closed) << c.what;
    }
    // The pipes are free for the next install.
    os::PipeServer probe;
    EXPECT_EQ(probe.Create("FBW_DataExchange"), os::PipeStatus::Ok) << c.what;
  }
}

}  // namespace
