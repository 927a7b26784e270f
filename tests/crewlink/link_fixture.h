#pragma once
// A crewlink session for a test: a fresh panel bound into the module's ImportTable, a simulated world, a
// Documents folder of its own, module init on set-up and the stop and deinit on tear-down. The test thread
// plays the simulator's thread: Frame() steps the world, dispatches and runs one pre-update.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "crewlink/apply.h"
#include "crewlink/link_state.h"
#include "crewlink/module_frame.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/net/datagram_socket.h"
#include "platform/os/paths.h"
#include "platform/sim/world.h"

namespace crewlink::testing {

class LinkSession : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = std::make_unique<sim::World>();
    world_->Bind();
    panel_ = std::make_unique<gauge::testing::TestPanel>(ImportTable);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    docs_ = std::filesystem::temp_directory_path() /
            ("crewlink_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(docs_);
    std::filesystem::create_directories(docs_ / "Kestrane" / "Tessaro");
    os::SetDocumentsFolder(docs_.string());
    SetDetailsLogCapForTesting(0);
    ResetRefusedCount();
    linkModuleInit();
    world_->Dispatch();  // the connection's open message: definitions and the "SimStart" subscription
  }
  void TearDown() override {
    Service(gauge::PANEL_SERVICE_PRE_KILL);
    linkModuleDeinit();
    // What the link did is the first thing to read when a test that runs in real time fails.
    if (HasFailure()) std::fprintf(stderr, "SharedDetails.log:\n%s", Log().c_str());
    linkRole.store(0);
    linkStatus.store(0);
    linkStopFlag.store(0);
    panel_.reset();
    world_.reset();
    std::filesystem::remove_all(docs_);
  }

  void Service(int32_t service) {
    Linkage.gauge_table[0]->gauge_callback(Linkage.gauge_table[0], service, 0);
  }
  // The gauge installed: its pre-initialize.
  void Install() { Service(gauge::PANEL_SERVICE_PRE_INITIALIZE); }
  void Frame() {
    world_->Step(0.02);
    world_->Dispatch();
    Service(gauge::PANEL_SERVICE_PRE_UPDATE);
  }
  // Runs frames until the condition holds; generous, since the link threads and the peer run in real time.
  bool FramesUntil(const std::function<bool()>& condition, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(docs_ / "Kestrane" / "Tessaro" / name, std::ios::binary) << text;
  }
  std::string Log() {
    FlushDetailsLog();
    std::ifstream in(docs_ / "Kestrane" / "Tessaro" / "SharedDetails.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }

  gauge::PanelStore& store() { return panel_->store(); }
  double L(const std::string& name) { return store().GetLVar(name); }
  void SetL(const std::string& name, double v) { store().SetLVar(name, v); }

  std::unique_ptr<sim::World> world_;
  std::unique_ptr<gauge::testing::TestPanel> panel_;
  std::filesystem::path docs_;
};

// A port P for the stream with P and P + 1 free on both addresses: the link binds the stream's port on one
// side and the datagrams' on each. Checked with sockets that share no port (the link's datagram sockets
// share theirs, and the stream library's do not). Non-blocking: their numbers are reused at once, and a
// thread of the library that still reads an old number must not wait on one of them.
inline int FreePortPair(const std::string& address, const std::string& other) {
  sockaddr_in a{}, b{};
  a.sin_family = b.sin_family = AF_INET;
  net::ParseIpv4(address, &a.sin_addr.s_addr);
  net::ParseIpv4(other, &b.sin_addr.s_addr);
  struct Bound {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ~Bound() { ::close(fd); }
    bool To(sockaddr_in sa, uint16_t port) {
      sa.sin_port = htons(port);
      return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    }
  };
  for (int attempt = 0; attempt < 50; ++attempt) {
    Bound s, t, u, v;
    sockaddr_in got{};
    socklen_t len = sizeof got;
    if (!s.To(a, 0) || ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&got), &len) != 0) continue;
    const uint16_t p = ntohs(got.sin_port);
    if (p == 0 || p >= 65534) continue;
    const auto next = static_cast<uint16_t>(p + 1);
    if (t.To(a, next) && u.To(b, p) && v.To(b, next)) return p;
  }
  return 0;
}

// An independent encoder of the wire records for the test peer (x86 is little-endian, as the wire is).
inline std::string LinkBytes(int32_t type, int32_t index, double value, double value2) {
  std::string b(24, '\0');
  std::memcpy(&b[0], &type, 4);
  std::memcpy(&b[4], &index, 4);
  std::memcpy(&b[8], &value, 8);
  std::memcpy(&b[16], &value2, 8);
  return b;
}

inline std::string FlightBytes(const double (&values)[15], int32_t flag) {
  std::string b(136, '\0');
  const int32_t type = 23;
  std::memcpy(&b[0], &type, 4);
  std::memcpy(&b[8], values, 120);
  std::memcpy(&b[128], &flag, 4);
  return b;
}

}  // namespace crewlink::testing
