#pragma once
// The other installation, for tests: a stream end on the UDT library and a datagram socket, written against
// the library and the socket API directly (not through the module's channel code), speaking the records
// through the test's own encoder.
#include <netinet/in.h>
#include <udt/udt.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link_fixture.h"
#include "platform/net/datagram_socket.h"

namespace crewlink::testing {

inline sockaddr_in Ipv4(const std::string& address, int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  net::ParseIpv4(address, &sa.sin_addr.s_addr);
  sa.sin_port = htons(static_cast<uint16_t>(port));
  return sa;
}

struct Received {
  int32_t type, index;
  double value, value2;
};

class TestPeer {
 public:
  TestPeer(const std::string& address, int port) : address_(address), port_(port) {
    // The library is started once for the whole test process and never cleaned up: its cleanup, when the
    // last user leaves, frees the sockets while its receive thread may still be handling a packet from the
    // other end (a use after free inside the library, seen as a rare crash under load).
    static const int started = UDT::startup();
    (void)started;
    uint32_t a = 0;
    net::ParseIpv4(address, &a);
    datagram_.Open();
    datagram_.Bind(a, static_cast<uint16_t>(port + 1));
  }
  ~TestPeer() {
    if (heartbeat_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
      }
      wake_.notify_all();
      heartbeat_.join();
    }
    CloseStream();
    if (listener_ != UDT::INVALID_SOCK) UDT::close(listener_);
  }

  // Client side of the stream: connects to the module's server end and greets as a client end does first
  // (greet false: a stranger that sends nothing). small_window: its library takes a few packets and no more
  // while the peer reads nothing. A connect refused (the server's backlog is full until its receive loop
  // accepts) or timed out (the library's handshake starved of the processor) is tried again, as the link's
  // own client end does.
  bool Connect(const std::string& server, bool greet = true, bool small_window = false) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    UDTSOCKET s;
    while ((s = ConnectOnce(server, small_window)) == UDT::INVALID_SOCK) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    NonBlocking(s);
    {
      std::lock_guard lock(mutex_);
      stream_ = s;
    }
    if (greet) SendStream(LinkBytes(0, 0, 1, 0));
    return true;
  }
  // From now on a greeting every half second on the stream, as the link's own peer sends: the module gives up
  // a connection it hears nothing from for two seconds, and the library sends again a record lost on the way
  // only once a later one shows the gap.
  void KeepAlive() {
    heartbeat_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; }))
        if (stream_ != UDT::INVALID_SOCK) SendLocked(LinkBytes(0, 0, 1, 0));
    });
  }
  // Server side of the stream: listens for the module's client end.
  bool Listen() {
    listener_ = UDT::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in local = Ipv4(address_, port_);
    if (UDT::bind(listener_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == UDT::ERROR)
      return false;
    NonBlocking(listener_);
    return UDT::listen(listener_, 4) != UDT::ERROR;
  }
  bool TryAccept() {
    sockaddr_in from{};
    int len = sizeof from;
    const UDTSOCKET s = UDT::accept(listener_, reinterpret_cast<sockaddr*>(&from), &len);
    if (s == UDT::INVALID_SOCK) return false;
    NonBlocking(s);
    std::lock_guard lock(mutex_);
    stream_ = s;
    return true;
  }
  void CloseStream() {
    std::lock_guard lock(mutex_);
    if (stream_ != UDT::INVALID_SOCK) UDT::close(stream_);
    stream_ = UDT::INVALID_SOCK;
  }

  void SendStream(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    SendLocked(bytes);
  }
  void SendDatagram(const std::string& bytes, const std::string& to, int port) {
    uint32_t a = 0;
    net::ParseIpv4(to, &a);
    datagram_.SendTo(bytes.data(), bytes.size(), a, static_cast<uint16_t>(port));
  }

  // Reads what waits on the stream into whole records.
  void PollStream() {
    char buf[4096];
    for (;;) {
      const int n = UDT::recv(stream_socket(), buf, sizeof buf, 0);
      if (n <= 0) break;
      pending_.append(buf, static_cast<size_t>(n));
    }
    while (pending_.size() >= 24) {
      Received r;
      std::memcpy(&r.type, &pending_[0], 4);
      std::memcpy(&r.index, &pending_[4], 4);
      std::memcpy(&r.value, &pending_[8], 8);
      std::memcpy(&r.value2, &pending_[16], 8);
      stream.push_back(r);
      pending_.erase(0, 24);
    }
  }
  // Reads the datagrams waiting; each as its bytes.
  void PollDatagrams() {
    char buf[2048];
    uint32_t from;
    for (int n; (n = datagram_.ReceiveFrom(buf, sizeof buf, &from)) >= 0;) datagrams.emplace_back(buf, n);
  }
  int CountStream(int32_t type, int32_t index, double value) {
    int n = 0;
    for (const Received& r : stream) n += r.type == type && r.index == index && r.value == value;
    return n;
  }

  UDTSOCKET stream_socket() {
    std::lock_guard lock(mutex_);
    return stream_;
  }

  std::vector<Received> stream;
  std::vector<std::string> datagrams;
  int error = 0;  // the library's code when Connect failed

 private:
  static void NonBlocking(UDTSOCKET s) {
    const bool off = false;
    UDT::setsockopt(s, 0, UDT_SNDSYN, &off, sizeof off);
    UDT::setsockopt(s, 0, UDT_RCVSYN, &off, sizeof off);
  }
  // A connected stream socket, or INVALID_SOCK with the library's code in error.
  UDTSOCKET ConnectOnce(const std::string& server, bool small_window) {
    const UDTSOCKET s = UDT::socket(AF_INET, SOCK_STREAM, 0);
    if (small_window) {
      const int packets = 32, bytes = 32 * 1024;
      UDT::setsockopt(s, 0, UDT_FC, &packets, sizeof packets);
      UDT::setsockopt(s, 0, UDT_RCVBUF, &bytes, sizeof bytes);
    }
    const sockaddr_in local = Ipv4(address_, 0), remote = Ipv4(server, port_);
    if (UDT::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == UDT::ERROR ||
        UDT::connect(s, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == UDT::ERROR) {
      error = UDT::getlasterror_code();
      UDT::close(s);
      return UDT::INVALID_SOCK;
    }
    return s;
  }
  // Under the lock: the heartbeat never lands inside a record the test sends.
  void SendLocked(const std::string& bytes) {
    UDT::send(stream_, bytes.data(), static_cast<int>(bytes.size()), 0);
  }

  std::string address_;
  int port_;
  net::DatagramSocket datagram_;
  std::mutex mutex_;  // the stream socket, which the heartbeat thread sends on
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread heartbeat_;
  UDTSOCKET stream_ = UDT::INVALID_SOCK;
  UDTSOCKET listener_ = UDT::INVALID_SOCK;
  std::string pending_;
};

}  // namespace crewlink::testing
