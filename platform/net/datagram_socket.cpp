/*
 * Wraps one IPv4 UDP descriptor in non-blocking calls that report failure through their return
 * value. Open comes first, then Bind where a fixed local port is needed, then sending and
 * receiving; addresses pass through in network byte order while ports are converted at each call.
 */
#include "platform/net/datagram_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace net {

int Startup() { return 0; }
void Cleanup() {}

bool ParseIpv4(const std::string& text, uint32_t* address) {
  in_addr a{};
  if (text.empty() || text.size() > 15 || ::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  *address = a.s_addr;
  return true;
}

std::string FormatIpv4(uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  char buf[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, buf, sizeof buf);
  return buf;
}

DatagramSocket::~DatagramSocket() { Close(); }

bool DatagramSocket::Open() {
  // Reopening drops the old descriptor and its binding, so Bind has to be called again.
  Close();
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd_ < 0) {
    last_error_ = errno;
    return false;
  }
  const int one = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  return true;
}

bool DatagramSocket::Bind(uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  sa.sin_port = htons(port);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    // Without a descriptor no system call ran and errno would be stale, so EBADF is reported
    // instead.
    last_error_ = fd_ < 0 ? EBADF : errno;
    return false;
  }
  return true;
}

int DatagramSocket::SendTo(const void* data, size_t length, uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  sa.sin_port = htons(port);
  if (fd_ < 0) return -1;
  const ssize_t n = ::sendto(fd_, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (n < 0) {
    last_error_ = errno;
    return -1;
  }
  return static_cast<int>(n);
}

int DatagramSocket::ReceiveFrom(void* buffer, size_t capacity, uint32_t* from_address, uint16_t* from_port) {
  if (fd_ < 0) return -1;
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  const ssize_t n = ::recvfrom(fd_, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) {
    last_error_ = errno;
    // An empty queue is the normal end of a polling loop, so it is kept apart from real errors,
    // though last_error_ is set in both cases.
    return errno == EAGAIN || errno == EWOULDBLOCK ? kNothingWaiting : -1;
  }
  if (from_address) *from_address = sa.sin_addr.s_addr;
  if (from_port) *from_port = ntohs(sa.sin_port);
  return static_cast<int>(n);
}

uint16_t DatagramSocket::LocalPort() const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  // After a Bind to port 0 this gives the port the system chose.
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

void DatagramSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a repeated Close harmless; the system may already have reused the old number for another
  // descriptor.
  fd_ = -1;
}

}  // namespace net
