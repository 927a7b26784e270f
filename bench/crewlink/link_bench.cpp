// The link's hot paths: how long a record takes from the peer's send to its L:var on this side (stream and
// datagram, on loopback, the receive cycle polled without its 2 ms sleep), what one pass of the sender
// costs over a full-size table of 1,500 entries, and what the simulator's frame spends in the link while
// the peer reads nothing.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <udt/udt.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crewlink/channels.h"
#include "crewlink/key_relay.h"
#include "crewlink/link_state.h"
#include "crewlink/link_threads.h"
#include "crewlink/lvar_table.h"
#include "crewlink/module_frame.h"
#include "platform/gauge/panel_store.h"
#include "platform/os/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// A module session: a panel in ImportTable, a Documents folder with the given "LVars.cfg", the table loaded.
struct Session {
  gauge::PanelStore store;
  std::filesystem::path docs;
  explicit Session(const std::string& lvars, const std::string& shared_config = "") {
    ImportTable.panels.services = store.Bind();
    docs = std::filesystem::temp_directory_path() / ("crewlink_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(docs / "Kestrane" / "Tessaro");
    os::SetDocumentsFolder(docs.string());
    std::ofstream(docs / "Kestrane" / "Tessaro" / "LVars.cfg") << lvars;
    if (!shared_config.empty())
      std::ofstream(docs / "Kestrane" / "Tessaro" / "SharedConfig.cfg") << shared_config;
    crewlink::registerSharedVars();
    crewlink::lookupSharedVars();
    crewlink::RequestTableReload();
    crewlink::loadLVarTable();
  }
  ~Session() {
    ImportTable.panels.services = nullptr;
    std::filesystem::remove_all(docs);
  }
};

int FreePort(const std::string& address) {
  uint32_t a = 0;
  net::ParseIpv4(address, &a);
  for (int i = 0; i < 50; ++i) {
    net::DatagramSocket s, t;
    if (!s.Open() || !s.Bind(a, 0)) continue;
    const uint16_t p = s.LocalPort();
    if (p && p < 65534 && t.Open() && t.Bind(a, static_cast<uint16_t>(p + 1))) return p;
  }
  return 0;
}

std::string Record(int32_t type, int32_t index, double value) {
  std::string b(24, '\0');
  std::memcpy(&b[0], &type, 4);
  std::memcpy(&b[4], &index, 4);
  std::memcpy(&b[8], &value, 8);
  return b;
}

void Percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["max_us"] = us.back();
}

// The other installation: a stream end on the library, connected to this side's server end on `self`, and
// a datagram socket on P + 1, both on `peer`.
struct Peer {
  UDTSOCKET client;
  bool connected;
  net::DatagramSocket udp;
  uint32_t peer_address = 0, self_address = 0;
  // small_window: its library takes a few packets and no more while the peer reads nothing.
  Peer(const std::string& self, const std::string& peer, int port, bool small_window = false) {
    UDT::startup();
    client = UDT::socket(AF_INET, SOCK_STREAM, 0);
    if (small_window) {
      const int packets = 32, bytes = 32 * 1024;
      UDT::setsockopt(client, 0, UDT_FC, &packets, sizeof packets);
      UDT::setsockopt(client, 0, UDT_RCVBUF, &bytes, sizeof bytes);
    }
    sockaddr_in local{}, remote{};
    local.sin_family = remote.sin_family = AF_INET;
    net::ParseIpv4(peer, &local.sin_addr.s_addr);
    net::ParseIpv4(self, &remote.sin_addr.s_addr);
    remote.sin_port = htons(static_cast<uint16_t>(port));
    UDT::bind(client, reinterpret_cast<sockaddr*>(&local), sizeof local);
    connected = UDT::connect(client, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != UDT::ERROR;
    // A client end greets first: the server end takes the connection only then.
    const std::string greeting = Record(0, 0, 1);
    if (connected) UDT::send(client, greeting.data(), static_cast<int>(greeting.size()), 0);
    udp.Open();
    net::ParseIpv4(peer, &peer_address);
    net::ParseIpv4(self, &self_address);
    udp.Bind(peer_address, static_cast<uint16_t>(port + 1));
  }
  ~Peer() { UDT::close(client); }
};

// The peer sends a table value; this side's server end applies it (its receive cycle polled in a loop).
void BM_RecordLatency(benchmark::State& state) {
  const bool datagram = state.range(0) == 1;
  Session session("shared\n");
  const std::string self = "127.0.0.71", peer = "127.0.0.72";
  const int port = FreePort(self);
  crewlink::SharedConfig config{peer, std::to_string(port), self};
  crewlink::ServerGame server(crewlink::ResolveLinkAddress(config), config.portText);

  Peer p(self, peer, port);
  const UDTSOCKET client = p.client;
  const auto connect_end = Clock::now() + std::chrono::seconds(10);
  while (crewlink::linkStatus.load() != 1 && Clock::now() < connect_end) server.update();
  if (crewlink::linkStatus.load() != 1) {
    state.SkipWithError("the peer did not connect");
    return;
  }

  const gauge::NamedVarId id = session.store.Register("shared");
  std::vector<double> us;
  double value = 0;
  for (auto _ : state) {
    value += 1;
    const std::string r = Record(1, 0, value);
    const auto t0 = Clock::now();
    if (datagram)
      p.udp.SendTo(r.data(), r.size(), p.self_address, static_cast<uint16_t>(port + 1));
    else
      UDT::send(client, r.data(), static_cast<int>(r.size()), 0);
    const auto give_up = t0 + std::chrono::seconds(2);
    while (session.store.Get(id) != value && Clock::now() < give_up) server.update();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Percentiles(state, us);
}
BENCHMARK(BM_RecordLatency)->Arg(0)->Arg(1)->ArgName("datagram")->Iterations(3000)->UseRealTime();

// A change from one side to the other with the link's own threads running (the sender every 5 ms, the
// receive loop every 2 ms): this side's server end, launched as the gauge launches it, and a peer on the
// library and a socket of its own. Arg 0: the peer's value over the stream, arriving in this side's L:var;
// 1: the same as a datagram; 2: this side's untagged L:var changed, arriving at the peer over the stream;
// 3: this side's FCTL L:var (the master's), arriving at the peer as a datagram.
void BM_ChangeLatency(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const std::string self = "127.0.0.75", peer = "127.0.0.76";
  const int port = FreePort(self);
  Session session("shared\nfc;FCTL\n", peer + "\n" + std::to_string(port) + "\n" + self + "\n");
  session.store.SetLVar("MP_CONN", 0);
  session.store.SetLVar("MP_START", 1);
  crewlink::readSharedVars();
  crewlink::loadLVarTable();

  Peer p(self, peer, port);
  const UDTSOCKET client = p.client;
  const bool connected = p.connected;
  const bool off = false;
  UDT::setsockopt(client, 0, UDT_RCVSYN, &off, sizeof off);
  const gauge::NamedVarId shared = session.store.Register("shared"), fc = session.store.Register("fc");
  const gauge::NamedVarId sts = session.store.Register("MP_STS");
  const auto connect_end = Clock::now() + std::chrono::seconds(10);
  while (connected && session.store.Get(sts) != 1 && Clock::now() < connect_end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!connected || session.store.Get(sts) != 1) {
    state.SkipWithError("the peer did not connect");
    crewlink::StopLinkAndWait();
    return;
  }
  // Has the peer received {1, index, value}? Reads what waits on both of its channels.
  std::string pending;
  auto peer_got = [&](int32_t index, double value) {
    char buf[4096];
    bool got = false;
    auto scan = [&](const char* p, size_t n) {
      for (size_t at = 0; at + 24 <= n; at += 24) {
        int32_t t, i;
        double v;
        std::memcpy(&t, p + at, 4);
        std::memcpy(&i, p + at + 4, 4);
        std::memcpy(&v, p + at + 8, 8);
        got |= t == 1 && i == index && v == value;
      }
    };
    for (int n; (n = UDT::recv(client, buf, sizeof buf, 0)) > 0;) pending.append(buf, static_cast<size_t>(n));
    scan(pending.data(), pending.size() / 24 * 24);
    pending.erase(0, pending.size() / 24 * 24);
    uint32_t from;
    for (int n; (n = p.udp.ReceiveFrom(buf, sizeof buf, &from)) >= 0;)
      if (n == 24) scan(buf, 24);
    return got;
  };

  std::vector<double> us;
  double value = 0;
  for (auto _ : state) {
    value += 1;
    const std::string r = Record(1, 0, value);
    const auto t0 = Clock::now();
    const auto give_up = t0 + std::chrono::seconds(2);
    bool arrived = false;
    if (mode == 0) UDT::send(client, r.data(), static_cast<int>(r.size()), 0);
    if (mode == 1) p.udp.SendTo(r.data(), r.size(), p.self_address, static_cast<uint16_t>(port + 1));
    if (mode == 2) session.store.Set(shared, value);
    if (mode == 3) session.store.Set(fc, value);
    while (!arrived && Clock::now() < give_up) {
      arrived = mode < 2 ? session.store.Get(shared) == value : peer_got(mode == 2 ? 0 : 1, value);
      if (!arrived) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Percentiles(state, us);
  crewlink::StopLinkAndWait();
}
BENCHMARK(BM_ChangeLatency)->DenseRange(0, 3)->ArgName("way")->Iterations(500)->UseRealTime();

// One sender pass over 1,500 entries (40 % untagged, 10 % FCTL, 10 % MBTN, 10 % FCU/FCUh pairs, 15 % DISP,
// 5 % TERRWX, 10 % BTN) on the master, with the flight record; arg 1: 30 FCTL values change in every pass.
void BM_SenderPass(benchmark::State& state) {
  const bool moving = state.range(0) == 1;
  std::string lvars;
  std::mt19937 rng(7);
  std::vector<std::string> fctl;
  for (int i = 0; i < 1500;) {
    const int r = static_cast<int>(rng() % 100);
    const std::string name = "L" + std::to_string(i);
    if (r < 40) {
      lvars += name + "\n";
    } else if (r < 50) {
      lvars += name + ";FCTL\n";
      fctl.push_back(name);
    } else if (r < 60) {
      lvars += name + ";MBTN\n";
    } else if (r < 70) {
      lvars += name + ";FCU\n" + name + "h;FCUh\n";
      ++i;
    } else if (r < 85) {
      lvars += name + ";DISP\n";
    } else if (r < 90) {
      lvars += name + ";TERRWX\n";
    } else {
      lvars += name + ";BTN\n";
    }
    ++i;
  }
  Session session(lvars);
  fctl.resize(std::min<size_t>(fctl.size(), 30));
  const std::string self = "127.0.0.73";
  // The peer's datagram port is closed: the sends cost what they cost, nothing listens.
  crewlink::SharedConfig config{"127.0.0.74", std::to_string(FreePort(self)), self};
  crewlink::ServerGame server(crewlink::ResolveLinkAddress(config), config.portText);
  crewlink::linkRole.store(0);
  std::vector<gauge::NamedVarId> ids;
  for (const auto& n : fctl) ids.push_back(session.store.Register(n));
  double v = 0;
  for (auto _ : state) {
    if (moving) {
      v = v > 100 ? 0 : v + 1;
      for (auto id : ids) session.store.Set(id, v);
    }
    crewlink::SenderCycle(server, true);
  }
  state.counters["entries"] = crewlink::TableCount();
}
BENCHMARK(BM_SenderPass)->Arg(0)->Arg(1)->ArgName("fctl_moving")->Unit(benchmark::kMicrosecond);

// The simulator's frame in the link while the peer accepts the stream and never reads it: the gauge's
// pre-update and five key events relayed, with this side's server end launched as the gauge launches it and
// its threads running. Measured once the peer's library and this side's send buffer are full.
void BM_FrameWithStalledPeer(benchmark::State& state) {
  const std::string self = "127.0.0.77", peer = "127.0.0.78";
  const int port = FreePort(self);
  Session session("shared\nkey;MBTN\nfc;FCTL\n", peer + "\n" + std::to_string(port) + "\n" + self + "\n");
  session.store.SetLVar("MP_CONN", 0);
  session.store.SetLVar("MP_START", 1);
  auto frame = [] { crewlink::multiSharedCallback(nullptr, gauge::PANEL_SERVICE_PRE_UPDATE, 0); };
  frame();
  Peer p(self, peer, port, true);
  const gauge::NamedVarId sts = session.store.Register("MP_STS");
  const auto connect_end = Clock::now() + std::chrono::seconds(10);
  while (p.connected && session.store.Get(sts) != 1 && Clock::now() < connect_end) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto stalled = [&] {
    crewlink::FlushDetailsLog();
    std::ifstream log(session.docs / "Kestrane" / "Tessaro" / "SharedDetails.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return text.find("The peer takes nothing from the stream") != std::string::npos;
  };
  uint32_t data = 0;
  auto relay_five = [&] {
    for (int k = 0; k < 5; ++k) crewlink::keyEventRelay(65752, ++data, nullptr);
  };
  // The peer greets now and then, as a live peer does, but reads nothing.
  const std::string heartbeat = Record(0, 0, 1);
  auto peer_alive = [&] { UDT::send(p.client, heartbeat.data(), static_cast<int>(heartbeat.size()), 0); };
  const auto fill_end = Clock::now() + std::chrono::seconds(20);
  for (int i = 0; Clock::now() < fill_end; ++i) {
    if (i % 100 == 0) peer_alive();
    relay_five();
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (i % 100 == 99 && stalled()) break;
  }
  if (!stalled()) {
    state.SkipWithError("the peer's window did not fill");
    crewlink::StopLinkAndWait();
    return;
  }
  std::vector<double> us;
  int i = 0;
  for (auto _ : state) {
    if (++i % 100 == 0) peer_alive();
    const auto t0 = Clock::now();
    relay_five();
    frame();
    const std::chrono::duration<double> dt = Clock::now() - t0;
    state.SetIterationTime(dt.count());
    us.push_back(dt.count() * 1e6);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Percentiles(state, us);
  const auto t0 = Clock::now();
  crewlink::multiSharedCallback(nullptr, gauge::PANEL_SERVICE_PRE_KILL, 0);
  state.counters["stop_us"] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  crewlink::StopLinkAndWait();
}
BENCHMARK(BM_FrameWithStalledPeer)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
