// The module's link against a test peer on loopback addresses: the server end, the client end, a peer that
// is absent, and a hostile peer. Each test uses addresses of its own and ports the kernel found free.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "crewlink/lvar_table.h"
#include "link_fixture.h"
#include "test_peer.h"

// The UDT library is not built for ThreadSanitizer: the synchronisation inside it is invisible to the
// checker, so what its own threads do to its sockets and buffers is not reported.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "called_from_lib:libudt.so.0\n";
}

namespace crewlink {
namespace {

using testing::LinkBytes;
using testing::TestPeer;

class LinkTest : public testing::LinkSession {
 protected:
  // Configures and launches this side on `self` with the peer on `peer`.
  void Launch(const std::string& self, const std::string& peer, int port, bool server_end) {
    WriteFile("SharedConfig.cfg", peer + "\r\n" + std::to_string(port) + "\r\n" + self + "\r\n");
    WriteFile("LVars.cfg", "shared\nkey_a;MBTN\nfc;FCTL\n");
    Install();
    SetL("MP_CONN", server_end ? 0 : 1);
    SetL("MP_START", 1);
    Frame();
    ASSERT_EQ(linkRunning.load(), 1);
  }
};

TEST(UdtLibrary, NonBlockingReceiveWithNothingWaitingIsErrorSixThousandTwo) {
  const std::string address = "127.0.0.61";
  const int port = testing::FreePortPair(address, "127.0.0.62");
  ASSERT_GT(port, 0);
  TestPeer server(address, port), client("127.0.0.62", port);
  ASSERT_TRUE(server.Listen());
  ASSERT_TRUE(client.Connect(address));
  char buf[64];
  EXPECT_EQ(UDT::recv(client.stream_socket(), buf, sizeof buf, 0), UDT::ERROR);
  EXPECT_EQ(UDT::getlasterror_code(), 6002);
}

TEST_F(LinkTest, ServerEndWithAPeerThatLeavesAndReturns) {
  const std::string self = "127.0.0.21", peer_address = "127.0.0.22";
  const int port = testing::FreePortPair(self, peer_address);
  ASSERT_GT(port, 0);
  TestPeer peer(peer_address, port);
  SetL("fc", 0.5);  // a master's flight-control value
  Launch(self, peer_address, port, true);
  EXPECT_EQ(linkRole.load(), 0);
  ASSERT_TRUE(peer.Connect(self));
  peer.KeepAlive();
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  // The new connection gets the whole table over the stream, gear last.
  ASSERT_TRUE(FramesUntil([&] {
    peer.PollStream();
    return peer.CountStream(1, 2, 0.5) > 0 && peer.CountStream(8, 0, 0) > 0;
  }));

  // Both greeting datagrams are 136 zero bytes; the master streams flight records to P + 1.
  world_->SetVariable("PLANE LATITUDE", 45.5, "degrees");
  ASSERT_TRUE(FramesUntil([&] {
    peer.PollDatagrams();
    for (const auto& d : peer.datagrams)
      if (d.size() == 136 && d[0] == 23) return true;
    return false;
  }));
  EXPECT_EQ(peer.datagrams.front(), std::string(136, '\0'));
  // A flight-control change from now on goes as a datagram.
  SetL("fc", 0.75);
  bool found_latitude = false, found_fctl = false;
  ASSERT_TRUE(FramesUntil([&] {
    peer.PollDatagrams();
    for (const auto& d : peer.datagrams) {
      double lat;
      std::memcpy(&lat, d.data() + 8, 8);
      found_latitude |= d.size() == 136 && d[0] == 23 && std::fabs(lat - 45.5) < 1e-9;
      found_fctl |= d == LinkBytes(1, 2, 0.75, 0);
    }
    return found_latitude && found_fctl;
  }));

  // A value from the peer is set; a small change here reaches the peer once it has come to rest.
  peer.SendStream(LinkBytes(1, 0, 0.25, 0));
  ASSERT_TRUE(FramesUntil([&] { return LogHas("LvarsSet: shared Value: 0.25\n"); }));
  EXPECT_EQ(L("shared"), 0.25);
  SetL("shared", 0.375);
  ASSERT_TRUE(FramesUntil([&] {
    peer.PollStream();
    return peer.CountStream(1, 0, 0.375) > 0;
  }));
  EXPECT_EQ(peer.CountStream(1, 0, 0.25), 0);  // what came from the peer is not sent back

  // A key event pressed here goes to the peer.
  store().TriggerKeyEvent(65752, 0);
  EXPECT_TRUE(LogHas("SimEvent SENT: 216 Value: 0\n"));
  ASSERT_TRUE(FramesUntil([&] {
    peer.PollStream();
    for (const auto& r : peer.stream)
      if (r.type == 24 && r.value == 0 && r.value2 == 65752) return true;
    return false;
  }));

  // The swap asked for here: this side becomes follower and tells the peer.
  SetL("MP_TGL", 1);
  ASSERT_TRUE(FramesUntil([&] {
    peer.PollStream();
    return peer.CountStream(2, 0, 1) == 1 && L("MP_CONN") == 1;
  }));
  EXPECT_EQ(linkRole.load(), 1);
  EXPECT_EQ(L("MP_TGL"), 0);
  EXPECT_TRUE(LogHas("MasterTGL1\n"));

  // The peer goes away and comes back.
  peer.CloseStream();
  ASSERT_TRUE(FramesUntil([&] {
    return L("MP_STS") == 2 &&
           LogHas("Connection forcefully closed and session ID removed, now listening again.\n");
  }));
  ASSERT_TRUE(peer.Connect(self));
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  peer.SendStream(LinkBytes(1, 0, 3, 0));
  ASSERT_TRUE(FramesUntil([&] { return L("shared") == 3; }));

  // The stop returns within the frame; the threads end on their own and a later frame completes it.
  SetL("MP_START", 0);
  Service(gauge::PANEL_SERVICE_PRE_KILL);
  ASSERT_TRUE(FramesUntil([&] { return linkRunning.load() == 0; }));
  const std::string log = Log();
  const size_t initiated = log.find("Thread close initiated\n");
  ASSERT_NE(initiated, std::string::npos);
  EXPECT_NE(log.find("thread closed\n", initiated), std::string::npos) << log;
  EXPECT_NE(log.find("Thread Close Process Completed\n", initiated), std::string::npos);
}

TEST_F(LinkTest, ClientEndHandsMcduKeysOverOnce) {
  const std::string self = "127.0.0.31", peer_address = "127.0.0.32";
  const int port = testing::FreePortPair(peer_address, self);
  ASSERT_GT(port, 0);
  TestPeer peer(peer_address, port);
  ASSERT_TRUE(peer.Listen());
  world_->SetVariable("ABSOLUTE TIME", 1000, "seconds");
  world_->Step(0.02);  // "SimStart": the own data arrive from now on
  world_->Dispatch();
  Frame();
  Launch(self, peer_address, port, false);
  EXPECT_EQ(linkRole.load(), 1);
  ASSERT_TRUE(FramesUntil([&] { return peer.TryAccept(); }));
  peer.KeepAlive();
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  ASSERT_TRUE(FramesUntil([&] {
    peer.PollStream();
    return !peer.stream.empty();
  }));
  EXPECT_EQ(peer.stream[0].type, 0);
  EXPECT_GT(peer.stream[0].value, 1000);  // the greeting carries the client's absolute time

  // An idle stream is not a lost one.
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(linkStatus.load(), 1);

  // A key from the peer: set here, taken by the MCDU here, released, and not sent back.
  peer.SendStream(LinkBytes(1, 1, 1, 0));
  ASSERT_TRUE(FramesUntil([&] { return L("key_a") == 1; }));
  SetL("MCDU_KeysClear", 1);  // the MCDU took it
  ASSERT_TRUE(FramesUntil([&] { return L("key_a") == 0 && L("MCDU_KeysClear") == 0; }));
  EXPECT_EQ(TableEntry(1).echo.load(), 0);
  // A key pressed and taken here reaches the peer once.
  SetL("key_a", 1);
  SetL("MCDU_KeysClear", 1);
  ASSERT_TRUE(FramesUntil([&] { return L("key_a") == 0 && L("MCDU_KeysClear") == 0; }));
  ASSERT_TRUE(FramesUntil([&] {
    peer.PollStream();
    return peer.CountStream(1, 1, 1) > 0;
  }));
  for (int i = 0; i < 20; ++i) Frame();
  peer.PollStream();
  EXPECT_EQ(peer.CountStream(1, 1, 1), 1);

  // A flight record from the master sets the follower's targets.
  double flight[15] = {};
  flight[0] = 12.5;
  flight[10] = 8000;
  // The master streams its records, so one that comes before the follower listens is simply replaced.
  ASSERT_TRUE(FramesUntil([&] {
    peer.SendDatagram(testing::FlightBytes(flight, 0), self, port + 1);
    return State().slots[11].target.load() == 8000;
  }));

  // The peer goes: the client end reports the loss in MP_STS too.
  peer.CloseStream();
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 2; }));
}

TEST_F(LinkTest, ClientEndConnectsOnItsOwnThreadAndTriesAgainUntilThePeerListens) {
  const std::string self = "127.0.0.41", peer_address = "127.0.0.42";
  const int port = testing::FreePortPair(peer_address, self);
  ASSERT_GT(port, 0);
  // The launch returns without waiting for the connect, which goes on on the link's thread: well under the
  // 2.5 s the connect took on the simulator's thread (generous for a loaded machine under a sanitizer).
  const auto before = std::chrono::steady_clock::now();
  Launch(self, peer_address, port, false);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000));
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 2; }));
  // Tried again, quietly: one line for the outage, none for each attempt or each receive cycle.
  const std::string failed = "Connect failed: 1001, trying again every 2 s\n";
  EXPECT_TRUE(LogHas(failed));
  const auto attempts_seen = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  FramesUntil([&] { return std::chrono::steady_clock::now() > attempts_seen; });
  const std::string log = Log();
  EXPECT_EQ(log.find(failed), log.rfind(failed));
  EXPECT_EQ(log.find("Connection closed"), std::string::npos);
  // The peer comes up: found at the next attempt, greeted first, and the link is up.
  auto peer = std::make_unique<TestPeer>(peer_address, port);
  ASSERT_TRUE(peer->Listen());
  ASSERT_TRUE(FramesUntil([&] { return peer->TryAccept(); }));
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  ASSERT_TRUE(FramesUntil([&] {
    peer->PollStream();
    return !peer->stream.empty();
  }));
  EXPECT_EQ(peer->stream[0].type, 0);
  // The peer's program ends: noticed, and the attempts begin again.
  peer.reset();
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 2; }));
}

TEST_F(LinkTest, HostilePeerChangesNothing) {
  const std::string self = "127.0.0.51", peer_address = "127.0.0.52", stranger_address = "127.0.0.53";
  const int port = testing::FreePortPair(self, peer_address);
  ASSERT_GT(port, 0);
  TestPeer peer(peer_address, port), stranger(stranger_address, port);
  store().AddKeyEventHandler([](gauge::KeyEventId, uint32_t, void*) {}, nullptr);
  Launch(self, peer_address, port, true);
  ASSERT_TRUE(peer.Connect(self));
  peer.KeepAlive();
  ASSERT_TRUE(FramesUntil([&] { return L("MP_STS") == 1; }));
  const size_t events_before = store().TriggeredKeyEvents().size();
  const double nan = std::nan("");
  const double bad_flight[15] = {nan, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  const double far_flight[15] = {91, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  const std::vector<std::string> bad = {
      LinkBytes(1, -1, 5, 0), LinkBytes(1, 3, 5, 0), LinkBytes(1, 0x7fffffff, 5, 0), LinkBytes(1, 0, nan, 0),
      LinkBytes(1, 0, 1e39, 0), LinkBytes(2, 0, 0, 0), LinkBytes(24, 0, 0, 65752), LinkBytes(99, 0, 0, 0),
      LinkBytes(-7, 0, 0, 0), LinkBytes(8, 0, 1, 0), testing::FlightBytes(bad_flight, 0),
      testing::FlightBytes(far_flight, 0), testing::FlightBytes(far_flight, 0).substr(0, 100), std::string(),
      std::string(1, '\x01'), LinkBytes(1, 0, 5, 0).substr(0, 23),
      // Oversized, and counts that are no whole number of records.
      std::string(60000, '\x07'), LinkBytes(1, -1, 5, 0) + "x",
      testing::FlightBytes(far_flight, 0) + LinkBytes(1, 0, 5, 0).substr(0, 10),
      std::string(136, '\0') + LinkBytes(1, 0, 5, 0).substr(0, 12)};
  // Bursts the socket buffer holds, each followed by a sound record whose arrival shows the burst was read.
  for (int burst = 1; burst <= 10; ++burst) {
    for (int i = 0; i < 40; ++i) peer.SendDatagram(bad[(burst * 40 + i) % bad.size()], self, port + 1);
    stranger.SendDatagram(LinkBytes(1, 0, 666, 0), self, port + 1);
    peer.SendDatagram(LinkBytes(1, 2, burst, 0), self, port + 1);
    ASSERT_TRUE(FramesUntil([&] { return L("fc") == burst; })) << burst;
  }
  // The stream: bad records of every kind, then a sound one.
  std::string stream;
  for (int i = 0; i < 200; ++i) {
    stream += LinkBytes(24, 0, 1, 65537 + i % 3);
    stream += LinkBytes(1, -5 - i, 1, 0);
    stream += LinkBytes(1, 0, i % 2 ? nan : -INFINITY, 0);
    stream += LinkBytes(2, 0, nan, 0);
    stream += LinkBytes(8, 0, INFINITY, 0);
    stream += LinkBytes(24, 0, nan, 65752);
    stream += LinkBytes(24, 0, 0, 66771);
  }
  stream += LinkBytes(1, 0, 7, 0);
  peer.SendStream(stream);
  ASSERT_TRUE(FramesUntil([&] { return L("shared") == 7; }));

  EXPECT_EQ(store().TriggeredKeyEvents().size(), events_before);
  EXPECT_EQ(linkRole.load(), 0);
  EXPECT_EQ(world_->GetVariable("GEAR HANDLE POSITION", "bool"), 0);
  for (const SmoothSlot& s : State().slots) EXPECT_TRUE(std::isfinite(s.target.load()));
  EXPECT_NE(State().slots[0].target.load(), 91);
  EXPECT_EQ(L("MP_STS"), 1);
  EXPECT_TRUE(LogHas("Refused from peer (1): "));
  // The log is not the peer's to fill: a line for each of the first refusals, then one per thousand.
  EXPECT_LT(Log().size(), 16000u);
}

}  // namespace
}  // namespace crewlink
