#pragma once
// Datagram sockets as the modules use Winsock's: IPv4 UDP, non-blocking, with the peer named by an address
// and a port. Addresses are IPv4 in network byte order (as in_addr.s_addr holds them); ports in host order.
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// Winsock's start-up and clean-up: nothing to do on this platform, kept so that callers pair them as there.
int Startup();
void Cleanup();

// Parses a dotted IPv4 text ("127.0.0.2") exactly: no blanks, no missing parts, no host names. False for
// anything else, so that an empty or unreadable address never turns into the broadcast address.
bool ParseIpv4(const std::string& text, uint32_t* address);
std::string FormatIpv4(uint32_t address);

constexpr uint32_t kAnyAddress = 0;

class DatagramSocket {
 public:
  static constexpr int kNothingWaiting = -2;

  DatagramSocket() = default;
  ~DatagramSocket();
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;

  // A UDP socket with SO_REUSEADDR, non-blocking; false (with LastError) when it cannot be made.
  bool Open();
  bool Bind(uint32_t address, uint16_t port);
  // Bytes sent, or -1.
  int SendTo(const void* data, size_t length, uint32_t address, uint16_t port);
  // Bytes of one datagram (0 for an empty one), kNothingWaiting, or -1. A datagram longer than capacity is
  // cut to it, as recvfrom does.
  int ReceiveFrom(void* buffer, size_t capacity, uint32_t* from_address, uint16_t* from_port = nullptr);
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // The port the socket is bound to (0 when not bound).
  uint16_t LocalPort() const;
  // The error code of the last failed call (errno).
  int LastError() const { return last_error_; }

 private:
  int fd_ = -1;
  int last_error_ = 0;
};

}  // namespace net
