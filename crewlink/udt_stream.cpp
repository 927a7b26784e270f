#include "crewlink/udt_stream.h"

#include <netinet/in.h>
#include <udt/udt.h>

#include "platform/os/clock.h"

namespace crewlink::udt {
namespace {

sockaddr_in Address(uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  sa.sin_port = htons(port);
  return sa;
}

// How long a send waits for room in a full send buffer before it counts as failed.
constexpr int kSendRetries = 200;

}  // namespace

int Startup() { return UDT::startup(); }
void Cleanup() { UDT::cleanup(); }

Socket CreateStream() {
  const UDTSOCKET s = UDT::socket(AF_INET, SOCK_STREAM, 0);
  return s == UDT::INVALID_SOCK ? kInvalidSocket : s;
}

bool Bind(Socket s, uint32_t address, uint16_t port) {
  const sockaddr_in sa = Address(address, port);
  return UDT::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != UDT::ERROR;
}

bool Listen(Socket s, int backlog) { return UDT::listen(s, backlog) != UDT::ERROR; }

bool Connect(Socket s, uint32_t address, uint16_t port) {
  const sockaddr_in sa = Address(address, port);
  os::IdleScope idle;  // a network wait, not the platform clock's
  return UDT::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != UDT::ERROR;
}

void SetNonBlocking(Socket s) {
  const bool off = false;
  UDT::setsockopt(s, 0, UDT_SNDSYN, &off, sizeof off);
  UDT::setsockopt(s, 0, UDT_RCVSYN, &off, sizeof off);
}

Socket Accept(Socket listener, uint32_t* peer_address) {
  sockaddr_in sa{};
  int len = sizeof sa;
  const UDTSOCKET s = UDT::accept(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  if (s == UDT::INVALID_SOCK) return kInvalidSocket;
  if (peer_address) *peer_address = sa.sin_addr.s_addr;
  return s;
}

int SendAll(Socket s, const void* data, int length) {
  const char* p = static_cast<const char*>(data);
  int sent = 0;
  for (int tries = 0; sent < length;) {
    const int n = UDT::send(s, p + sent, length - sent, 0);
    if (n > 0) {
      sent += n;
      continue;
    }
    if ((n == 0 || UDT::getlasterror_code() == kErrorAsyncSend) && ++tries < kSendRetries) {
      os::Sleep(1);
      continue;
    }
    return -1;
  }
  return sent;
}

int Receive(Socket s, void* buffer, int capacity) {
  const int n = UDT::recv(s, static_cast<char*>(buffer), capacity, 0);
  if (n > 0) return n;
  if (n == 0 || UDT::getlasterror_code() == kErrorAsyncReceive) return 0;
  return -1;
}

void Close(Socket s) {
  if (s == kInvalidSocket) return;
  // What a gone peer never acknowledges is kept a second at the most, not the library's three minutes: its
  // clean-up waits for every closed connection to let go.
  const linger brief{1, 1};
  UDT::setsockopt(s, 0, UDT_LINGER, &brief, sizeof brief);
  UDT::close(s);
}

int LastErrorCode() { return UDT::getlasterror_code(); }

bool IsBroken(Socket s) {
  if (s == kInvalidSocket) return true;
  const UDTSTATUS state = UDT::getsockstate(s);
  return state == BROKEN || state == CLOSING || state == CLOSED || state == NONEXIST;
}

int64_t AcknowledgementsReceived(Socket s) {
  UDT::TRACEINFO perf{};
  if (UDT::perfmon(s, &perf, false) == UDT::ERROR) return -1;
  return perf.pktRecvACKTotal;
}

}  // namespace crewlink::udt
