// The server end against a peer that does what the link's own module never would: connections held open or
// opened and closed in a loop, a peer that falls silent or restarts, a stray byte and a slow drip on the
// stream. Each case checks that the L:vars it must not change stay as they were. Where the cases need the
// receive cycle in step with the peer, the test drives a ServerGame itself on the platform clock.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "crewlink/channels.h"
#include "crewlink/link_threads.h"
#include "crewlink/lvar_table.h"
#include "link_fixture.h"
#include "platform/os/clock.h"
#include "test_peer.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CREWLINK_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CREWLINK_SANITIZED_HEAP 1
#endif
#endif
#ifdef CREWLINK_SANITIZED_HEAP
// The sanitizers' own allocator keeps the count (declared here: not every compiler ships its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace crewlink {
namespace {

using testing::LinkBytes;
using testing::TestPeer;

// The bytes the process holds from its heap.
size_t HeapInUse() {
#ifdef CREWLINK_SANITIZED_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

class HostilePeer : public testing::LinkSession {
 protected:
  void SetUp() override {
    LinkSession::SetUp();
    port_ = testing::FreePortPair(self_, peer_);
    ASSERT_GT(port_, 0);
  }
  // This side's server end, launched with its threads, the peer on peer_.
  void Launch() {
    WriteFile("SharedConfig.cfg", peer_ + "\n" + std::to_string(port_) + "\n" + self_ + "\n");
    WriteFile("LVars.cfg", kTable);
    Install();
    SetL("MP_CONN", 0);
    SetL("MP_START", 1);
    Frame();
    ASSERT_EQ(linkRunning.load(), 1);
  }
  // The table loaded, no link running: the test drives a server end of its own.
  std::unique_ptr<ServerGame> ServerEnd() {
    WriteFile("LVars.cfg", kTable);
    Install();
    Frame();
    const SharedConfig config{peer_, std::to_string(port_), self_};
    return std::make_unique<ServerGame>(ResolveLinkAddress(config), config.portText);
  }
  // Runs the receive cycle of a driven end until the condition holds (the peer's packets travel in real
  // time).
  static bool CyclesUntil(LinkEnd& end, const std::function<bool()>& condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      end.update();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  // The master's pass that took the peer's connection is over: its whole table, the gear record last, came.
  static bool WholeTableCame(TestPeer& peer) {
    peer.PollStream();
    return std::any_of(peer.stream.begin(), peer.stream.end(),
                       [](const auto& r) { return r.type == kTypeGear; });
  }

  static constexpr const char* kTable =
      "shared\nkey_a;MBTN\nfc;FCTL\nbtn;BTN\ndisp;DISP\nsel;FCU\nsel_h;FCUh\n";
  std::string self_ = "127.0.0.81", peer_ = "127.0.0.82";
  int port_ = 0;
};

TEST_F(HostilePeer, AStrangerOnThePeersAddressHoldsNoSeat) {
  Launch();
  // A stranger on the peer's own address connects first, holds its connection and sends nothing (its
  // library answers this side's as any does).
  TestPeer first_stranger(peer_, port_);
  ASSERT_TRUE(first_stranger.Connect(self_, false));
  for (int i = 0; i < 20; ++i) Frame();
  // The seat's own connection greets: it is the session at once, and what it sends is applied.
  TestPeer seat(peer_, port_);
  ASSERT_TRUE(seat.Connect(self_));
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  seat.SendStream(LinkBytes(1, 0, 5, 0));
  ASSERT_TRUE(FramesUntil([&] { return L("shared") == 5; }));
  // The seat's heartbeats keep it alive while the stranger is closed at the greeting limit.
  seat.KeepAlive();
  ASSERT_TRUE(
      FramesUntil([&] { return LogHas("stream connection from the peer that sent no greeting in 2 s\n"); }));
  // More strangers on the peer's address, one sending a record that is no greeting: closed, the seat kept.
  std::vector<std::unique_ptr<TestPeer>> strangers;
  for (int i = 0; i < 6; ++i) {
    strangers.push_back(std::make_unique<TestPeer>(peer_, port_));
    ASSERT_TRUE(strangers.back()->Connect(self_, false)) << i;
  }
  strangers.back()->SendStream(LinkBytes(1, 0, 666, 0));
  ASSERT_TRUE(FramesUntil([&] {
    return LogHas("stream connection from the peer whose first record is no greeting (type 1)\n") ||
           LogHas("stream connection from the peer that had not greeted, for a newer one\n");
  }));
  // A stranger on another address is closed at once.
  ResetRefusedCount();
  TestPeer stranger("127.0.0.83", port_);
  ASSERT_TRUE(stranger.Connect(self_));
  stranger.SendStream(LinkBytes(1, 0, 666, 0));
  ASSERT_TRUE(FramesUntil([&] { return LogHas("stream connection from 127.0.0.83\n"); }));
  EXPECT_EQ(L("shared"), 5);
  EXPECT_EQ(L("MP_STS"), 1);
  EXPECT_LT(Log().size(), 8000u);
}

TEST_F(HostilePeer, MemoryAfterConnectCloseCyclesReturnsToWhereItStarted) {
  Launch();
  double value = 0;
  auto cycle = [&] {
    TestPeer peer(peer_, port_);
    if (!peer.Connect(self_)) return false;
    peer.SendStream(LinkBytes(1, 0, ++value, 0));
    if (!FramesUntil([&] { return L("shared") == value && L("MP_STS") == 1; })) return false;
    // Closed at once, as a program that ends closes it, not after the library's lingering.
    const linger no_linger{0, 0};
    UDT::setsockopt(peer.stream_socket(), 0, UDT_LINGER, &no_linger, sizeof no_linger);
    peer.CloseStream();
    return FramesUntil([&] { return L("MP_STS") == 2; });
  };
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(cycle());  // the library's own start-up allocations
  const size_t start = HeapInUse();
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(cycle()) << i;
  // The library frees a closed connection on its own thread a little later.
  size_t now = 0;
  EXPECT_TRUE(FramesUntil([&] { return (now = HeapInUse()) <= start + start / 10; }))
      << "started at " << start << " bytes, now " << now;
}

// Resident memory of this process (kB).
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

TEST_F(HostilePeer, MemoryStaysBoundedUnderAFloodOfConnectionsFromThePeersAddress) {
  // The flood runs in a process of its own (its memory is not this side's); CREWLINK_FLOOD_ATTEMPTS sets how
  // many connections it tries (200 by default).
#ifdef CREWLINK_SANITIZED_HEAP
  // The flood is the library's own code under the sanitizer in a second process, and the resident memory of
  // a sanitized process says nothing of the module's.
  GTEST_SKIP() << "measured in the plain build";
#endif
  const char* env = std::getenv("CREWLINK_FLOOD_ATTEMPTS");
  const int attempts = env ? std::atoi(env) : 200;
  Launch();
  // The flood's own copy of the library now and then ends its process under load, before the report (an
  // exception thrown through a function that may throw none, inside the library): such a flood runs again.
  auto flood = [&](int n, const char* mode, const std::function<void()>& while_held) {
    const std::string command = std::string(CONNECT_FLOOD) + " " + peer_ + " " + self_ + " " +
                                std::to_string(port_) + " " + std::to_string(n) + " " + mode;
    for (int run = 0; run < 5; ++run) {
      FILE* p = popen(command.c_str(), "r");
      char line[128] = {};
      const bool reported = p && std::fgets(line, sizeof line, p);
      if (reported && while_held) while_held();
      if (p) pclose(p);
      if (reported) return std::string(line);
    }
    return std::string();
  };
  flood(50, "close", nullptr);  // the library's own start-up allocations
  const size_t heap_before = HeapInUse();
  const long rss_before = ResidentKb();
  size_t heap_held = 0;
  long rss_held = 0;
  const std::string report = flood(attempts, "hold", [&] {
    heap_held = HeapInUse();
    rss_held = ResidentKb();
  });
  ASSERT_FALSE(report.empty());
  size_t heap_after = 0;
  ASSERT_TRUE(FramesUntil([&] { return (heap_after = HeapInUse()) <= heap_before + (1u << 20); }, 10))
      << heap_after;
  const long rss_after = ResidentKb();
  std::printf(
      "connection flood: %s  RSS %ld kB before, %ld kB while held, %ld kB after; heap %zu kB before, "
      "%zu kB while held\n",
      report.substr(0, report.size() - 1).c_str(), rss_before, rss_held, rss_after, heap_before / 1024,
      heap_held / 1024);
  // The connections this side closed are freed by the library's collector thread, once a second and later
  // under load: about 6 MB wait there alone, 10 under load (a connection held for each attempt was 75 MB).
  EXPECT_LT(heap_held, heap_before + (12u << 20));
  EXPECT_LT(rss_held, rss_before + 16 * 1024);
  // The link still takes its seat (trying again, as a client end does, while the flood's last connections
  // fill the library's backlog).
  std::unique_ptr<TestPeer> seat;
  ASSERT_TRUE(FramesUntil([&] {
    seat = std::make_unique<TestPeer>(peer_, port_);
    return seat->Connect(self_);
  }));
  seat->SendStream(LinkBytes(1, 0, 8, 0));
  ASSERT_TRUE(FramesUntil([&] { return L("shared") == 8; }));
}

TEST_F(HostilePeer, SilentPeerIsReportedAndARestartedOneTakesItsPlace) {
  os::VirtualClockScope clock;
  auto server = ServerEnd();
  TestPeer first(peer_, port_);
  ASSERT_TRUE(first.Connect(self_));
  ASSERT_TRUE(CyclesUntil(*server, [&] { return linkStatus.load() == 1; }));
  EXPECT_TRUE(server->TakeNewConnection());
  // Its heartbeats keep it alive; its library's acknowledgements alone do not.
  os::Sleep(1500);
  first.SendStream(LinkBytes(0, 0, 2, 0));
  ASSERT_TRUE(CyclesUntil(*server, [&] { return server->LastHeard() == os::ClockSeconds(); }));
  server->sendReliable(kTypeGreeting, 0, 0, 0);
  server->FlushStream();
  os::Sleep(1500);
  server->update();
  EXPECT_EQ(linkStatus.load(), 1);
  os::Sleep(static_cast<uint32_t>(kSilenceLimit * 1000) + 10);
  server->update();
  EXPECT_EQ(linkStatus.load(), 2);
  EXPECT_TRUE(LogHas("Nothing heard from the peer for 2 s, connection lost\n"));
  // Heard again: connected again, and no new connection.
  first.SendStream(LinkBytes(1, 0, 2, 0));
  ASSERT_TRUE(CyclesUntil(*server, [&] { return L("shared") == 2; }));
  EXPECT_EQ(linkStatus.load(), 1);
  EXPECT_TRUE(LogHas("The peer is heard again\n"));
  EXPECT_FALSE(server->TakeNewConnection());
  // The peer restarts: its new connection greets and waits while the old one is alive, and takes its place
  // once the old one is silent. What the new one sent is applied then, and the whole table is due.
  TestPeer second(peer_, port_);
  ASSERT_TRUE(second.Connect(self_));
  second.SendStream(LinkBytes(1, 0, 3, 0));
  ASSERT_TRUE(CyclesUntil(*server, [&] { return server->GreetedCandidateWaits(); }));
  EXPECT_EQ(server->HeldConnections(), 2u);
  EXPECT_EQ(L("shared"), 2);
  os::Sleep(static_cast<uint32_t>(kSilenceLimit * 1000) + 10);
  ASSERT_TRUE(CyclesUntil(*server, [&] { return L("shared") == 3; }));
  EXPECT_EQ(server->HeldConnections(), 1u);
  EXPECT_EQ(linkStatus.load(), 1);
  EXPECT_TRUE(server->TakeNewConnection());
  EXPECT_TRUE(LogHas("Silent connection closed, the peer's new one taken\n"));
}

TEST_F(HostilePeer, StrayByteClosesTheConnectionAndTheReconnectionTakesOver) {
  auto server = ServerEnd();
  TestPeer peer(peer_, port_);
  ASSERT_TRUE(peer.Connect(self_));
  ASSERT_TRUE(CyclesUntil(*server, [&] { return linkStatus.load() == 1; }));
  // A record dripped a byte at a time, each byte read in a receive of its own: applied once, when whole.
  const std::string record = LinkBytes(1, 0, 4, 0);
  for (size_t i = 0; i < record.size(); ++i) {
    const uint64_t before = server->streamBytesReceived();
    peer.SendStream(record.substr(i, 1));
    ASSERT_TRUE(CyclesUntil(*server, [&] { return server->streamBytesReceived() > before; }));
    EXPECT_EQ(L("shared"), i + 1 < record.size() ? 0 : 4) << i;
  }
  // One stray byte puts every record after it out of step: the connection is closed and reported, and none
  // of them changes anything.
  store().AddKeyEventHandler([](gauge::KeyEventId, uint32_t, void*) {}, nullptr);
  std::string stream(1, '\x01');
  for (int i = 0; i < 50; ++i)
    stream += LinkBytes(1, 0, 9, 0) + LinkBytes(1, 2, 9, 0) + LinkBytes(2, 0, 0, 0) + LinkBytes(8, 0, 1, 0) +
              LinkBytes(24, 0, 0, 65752);
  peer.SendStream(stream);
  ASSERT_TRUE(CyclesUntil(*server, [&] { return linkStatus.load() == 2; }));
  EXPECT_TRUE(LogHas("Records from the peer no longer parse (type 257, index 0), connection closed\n"));
  EXPECT_EQ(server->HeldConnections(), 0u);
  EXPECT_EQ(L("shared"), 4);
  EXPECT_EQ(L("fc"), 0);
  EXPECT_EQ(linkRole.load(), 0);
  EXPECT_EQ(world_->GetVariable("GEAR HANDLE POSITION", "bool"), 0);
  EXPECT_TRUE(store().TriggeredKeyEvents().empty());
  // The peer's reconnection takes over.
  TestPeer again(peer_, port_);
  ASSERT_TRUE(again.Connect(self_));
  again.SendStream(LinkBytes(1, 0, 6, 0));
  ASSERT_TRUE(CyclesUntil(*server, [&] { return L("shared") == 6; }));
  EXPECT_EQ(linkStatus.load(), 1);
}

TEST_F(HostilePeer, APeerThatNeverReadsHoldsNeitherTheKeyRelayNorTheStop) {
  using std::chrono::steady_clock;
  Launch();
  TestPeer peer(peer_, port_);
  ASSERT_TRUE(peer.Connect(self_, true, true));
  peer.SendStream(LinkBytes(0, 0, 1, 0));
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  // Key events pressed here, a few each frame, until the peer's library and this side's send buffer are full
  // and for a while after: the relay on the simulator's thread never waits for the stream.
  std::chrono::duration<double> in_relay{0};
  int frames_after = -1;
  for (int i = 0; i < 6000 && frames_after < 200; ++i) {
    for (int k = 0; k < 5; ++k) {
      const auto t0 = steady_clock::now();
      store().TriggerKeyEvent(65752, static_cast<uint32_t>(i));
      in_relay += steady_clock::now() - t0;
    }
    ASSERT_LT(in_relay.count(), 2.0) << "after " << i << " frames";
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (frames_after >= 0)
      ++frames_after;
    else if (i % 50 == 0 && LogHas("The peer takes nothing from the stream"))
      frames_after = 0;
  }
  ASSERT_GE(frames_after, 0) << "the peer's window never filled";
  // The stop returns within the frame, and the link launches again.
  const auto t0 = steady_clock::now();
  Service(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_LT(steady_clock::now() - t0, std::chrono::seconds(1));
  Install();
  ASSERT_TRUE(FramesUntil([&] { return linkRunning.load() == 1 && linkStopFlag.load() == 0; }));
  const std::string log = Log();
  EXPECT_NE(log.find("Thread Close Process Completed\n"), std::string::npos);
  EXPECT_NE(log.find("Launch\n"), log.rfind("Launch\n"));
}

TEST_F(HostilePeer, AButtonPressedAsAConnectionIsMadeIsSentAsAPress) {
  // The sender's pass that takes a new connection sends the whole table; a button travels as a press only,
  // so one pressed just then must still go as a press in that pass.
  auto server = ServerEnd();
  TestPeer peer(peer_, port_);
  ASSERT_TRUE(peer.Connect(self_));
  ASSERT_TRUE(CyclesUntil(*server, [&] { return linkStatus.load() == 1; }));
  SetL("btn", 1);
  SenderCycle(*server, true);
  const std::string press = LinkBytes(1, 3, 1, 0);
  auto pressed = [&] {
    peer.PollDatagrams();
    return std::count(peer.datagrams.begin(), peer.datagrams.end(), press) > 0;
  };
  ASSERT_TRUE(CyclesUntil(*server, pressed));
  for (int i = 0; i < 5; ++i) SenderCycle(*server, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  peer.PollDatagrams();
  EXPECT_EQ(std::count(peer.datagrams.begin(), peer.datagrams.end(), press), 1);
}

TEST_F(HostilePeer, ADatagramValueLostOnTheWayIsSentAgain) {
  Launch();
  TestPeer peer(peer_, port_);
  ASSERT_TRUE(peer.Connect(self_));
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  // Changed after the pass that took the connection, which sends the whole table over the stream instead.
  ASSERT_TRUE(FramesUntil([&] { return WholeTableCame(peer); }));
  // A flight-control value of the master and a button pressed once: this peer loses every datagram it is
  // sent but the last, as a flood on the way would. The value comes again; the press does not.
  SetL("fc", 0.5);
  SetL("btn", 1);
  auto copies = [&](const std::string& record) {
    peer.PollDatagrams();
    return std::count(peer.datagrams.begin(), peer.datagrams.end(), record);
  };
  ASSERT_TRUE(FramesUntil([&] { return copies(LinkBytes(1, 2, 0.5, 0)) >= 3; }, 10));
  EXPECT_EQ(copies(LinkBytes(1, 3, 1, 0)), 1);
}

TEST_F(HostilePeer, KeyValuesTheMcduCannotReadAsPressesAreRefused) {
  Launch();
  TestPeer peer(peer_, port_);
  ASSERT_TRUE(peer.Connect(self_));
  peer.SendStream(LinkBytes(0, 0, 1, 0));
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  // The MCDU's key poll: a key L:var whose value truncates to a 32-bit word other than 0 is a press.
  int taken = 0;
  auto mcdu = [&] {
    const double v = L("key_a");
    const bool press = std::fabs(v) < 9e18 && static_cast<uint32_t>(static_cast<int64_t>(v)) != 0;
    if (L("MCDU_KeysClear") == 0 && press) {
      ++taken;
      SetL("MCDU_KeysClear", 1);
    }
  };
  std::string keys;
  for (double v : {0.5, 1e30, 4294967296.0, 1.0, -0.75, 2.0, 1.0}) keys += LinkBytes(1, 1, v, 0);
  peer.SendStream(keys);
  ASSERT_TRUE(FramesUntil([&] {
    mcdu();
    return taken == 3 && L("key_a") == 0 && L("MCDU_KeysClear") == 0;
  })) << taken;
  for (int i = 0; i < 50; ++i) {
    mcdu();
    Frame();
  }
  EXPECT_EQ(taken, 3);
  EXPECT_FALSE(LogHas("MCDU did not take the keys"));
  EXPECT_TRUE(LogHas("key value 0.5 for key_a\n"));
  EXPECT_TRUE(LogHas("key value 4.29497e+09 for key_a\n"));
}

TEST_F(HostilePeer, ReconnectedPeerGetsTheWholeTableOnce) {
  SetL("shared", 3);
  SetL("fc", 0.5);
  SetL("key_a", 1);  // a key is momentary: never sent as state
  SetL("btn", 1);    // nor a button
  SetL("disp", 2);   // display settings only while they are synchronised
  SetL("sel", 7);
  SetL("sel_h", 6);
  world_->SetVariable("GEAR HANDLE POSITION", 1, "bool");
  world_->Step(0.02);  // "SimStart": the own data arrive from now on
  world_->Dispatch();
  Launch();
  for (int round = 0; round < 2; ++round) {
    TestPeer peer(peer_, port_);
    ASSERT_TRUE(peer.Connect(self_));
    auto got = [&] {
      peer.PollStream();
      return peer.CountStream(1, 0, 3) == 1 && peer.CountStream(1, 2, 0.5) == 1 &&
             peer.CountStream(1, 5, 7) == 1 && peer.CountStream(1, 6, 6) == 1 &&
             peer.CountStream(8, 0, 1) == 1;
    };
    ASSERT_TRUE(FramesUntil(got)) << round;
    for (int i = 0; i < 20; ++i) Frame();
    ASSERT_TRUE(got()) << "sent once";
    for (const auto& r : peer.stream)
      EXPECT_FALSE(r.type == 1 && (r.index == 1 || r.index == 3 || r.index == 4));
    peer.CloseStream();
    ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 2; }));
  }
}

TEST_F(HostilePeer, FollowerTakesWhatItHoldsAsGivenOnConnection) {
  // The client end (follower) holds values of its own when it connects: they are not sent as changes, so
  // they cannot cross the master's on the way; a change made afterwards is.
  std::swap(self_, peer_);
  port_ = testing::FreePortPair(peer_, self_);
  TestPeer master(peer_, port_);
  ASSERT_TRUE(master.Listen());
  SetL("shared", 9);
  WriteFile("SharedConfig.cfg", peer_ + "\n" + std::to_string(port_) + "\n" + self_ + "\n");
  WriteFile("LVars.cfg", kTable);
  Install();
  SetL("MP_CONN", 1);
  SetL("MP_START", 1);
  ASSERT_TRUE(FramesUntil([&] { return master.TryAccept(); }));
  master.KeepAlive();
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  master.SendStream(LinkBytes(1, 0, 4, 0));  // the master's whole table
  ASSERT_TRUE(FramesUntil([&] { return L("shared") == 4; }));
  // A heartbeat after the connect's greeting: the sender has passed the connection.
  ASSERT_TRUE(FramesUntil([&] {
    master.PollStream();
    return std::count_if(master.stream.begin(), master.stream.end(),
                         [](const auto& r) { return r.type == 0; }) >= 2;
  }));
  SetL("shared", 5);
  ASSERT_TRUE(FramesUntil([&] {
    master.PollStream();
    return master.CountStream(1, 0, 5) == 1;
  }));
  EXPECT_EQ(master.CountStream(1, 0, 9), 0);
  EXPECT_EQ(master.CountStream(1, 0, 4), 0);
}

}  // namespace
}  // namespace crewlink
