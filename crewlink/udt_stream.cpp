/*
 * Wraps the UDT library's stream sockets in calls that report plain counts, booleans or
 * kInvalidSocket. StartLibrary comes before the first socket; a mutex and a flag make a repeated
 * start or clean-up do nothing. A socket from CreateStream then goes through Bind and Listen to
 * take connections with Accept, or through Connect to make one, and Send and Receive move its
 * bytes.
 */
#include "crewlink/udt_stream.h"

#include <netinet/in.h>
#include <udt/udt.h>

#include <mutex>

#include "platform/os/clock.h"

namespace crewlink::udt {
namespace {

// The address is already in network byte order, so only the port is converted.
sockaddr_in Address(uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  sa.sin_port = htons(port);
  return sa;
}

// The library gets the size of T, so the argument must have the option's own type: bool, int or
// linger here.
template <typename T>
void SetOption(Socket s, UDT::SOCKOPT option, T value) {
  UDT::setsockopt(s, 0, option, &value, sizeof value);
}

std::mutex g_libraryMutex;
bool g_libraryStarted = false;

}  // namespace

void StartLibrary() {
  std::lock_guard lock(g_libraryMutex);
  if (g_libraryStarted) return;
  UDT::startup();
  g_libraryStarted = true;
}

void CleanupLibrary() {
  std::lock_guard lock(g_libraryMutex);
  if (!g_libraryStarted) return;
  UDT::cleanup();
  g_libraryStarted = false;
}

Socket CreateStream() {
  const UDTSOCKET s = UDT::socket(AF_INET, SOCK_STREAM, 0);
  if (s == UDT::INVALID_SOCK) return kInvalidSocket;
  SetOption(s, UDT_SNDSYN, false);
  SetOption(s, UDT_RCVSYN, false);
  // Set before bind, listen or connect: an accepted connection takes its listener's.
  SetOption(s, UDT_FC, kFlightWindowPackets);
  SetOption(s, UDT_SNDBUF, kBufferBytes);
  SetOption(s, UDT_RCVBUF, kBufferBytes);
  SetOption(s, UDP_SNDBUF, kUdpBufferBytes);
  SetOption(s, UDP_RCVBUF, kUdpBufferBytes);
  // What a gone peer never acknowledges is kept a second at the most, not the library's three minutes.
  SetOption(s, UDT_LINGER, linger{1, 1});
  return s;
}

bool Bind(Socket s, uint32_t address, uint16_t port) {
  const sockaddr_in sa = Address(address, port);
  return UDT::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != UDT::ERROR;
}

bool Listen(Socket s, int backlog) { return UDT::listen(s, backlog) != UDT::ERROR; }

bool Connect(Socket s, uint32_t address, uint16_t port) {
  const sockaddr_in sa = Address(address, port);
  // In this library the receive mode also decides whether connect blocks.
  SetOption(s, UDT_RCVSYN, true);
  bool connected;
  {
    os::IdleScope idle;  // a network wait, not the platform clock's
    connected = UDT::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != UDT::ERROR;
  }
  // Reached after a failed connect as well, so the socket is non-blocking again either way.
  SetOption(s, UDT_RCVSYN, false);
  return connected;
}

Socket Accept(Socket listener, uint32_t* peer_address) {
  sockaddr_in sa{};
  int len = sizeof sa;
  const UDTSOCKET s = UDT::accept(listener, reinterpret_cast<sockaddr*>(&sa), &len);
  if (s == UDT::INVALID_SOCK) return kInvalidSocket;
  if (peer_address) *peer_address = sa.sin_addr.s_addr;
  return s;
}

int Send(Socket s, const void* data, int length) {
  // Fewer bytes than asked may be taken; the caller has to keep the rest and offer it again.
  const int n = UDT::send(s, static_cast<const char*>(data), length, 0);
  if (n >= 0) return n;
  return UDT::getlasterror_code() == kErrorAsyncSend ? 0 : -1;
}

int Receive(Socket s, void* buffer, int capacity) {
  const int n = UDT::recv(s, static_cast<char*>(buffer), capacity, 0);
  if (n > 0) return n;
  if (n == 0 || UDT::getlasterror_code() == kErrorAsyncReceive) return 0;
  return -1;
}

void Close(Socket s) {
  // Non-blocking sends: the close returns at once, and the library lets the connection go in its own time.
  if (s != kInvalidSocket) UDT::close(s);
}

int LastErrorCode() { return UDT::getlasterror_code(); }

bool IsBroken(Socket s) {
  if (s == kInvalidSocket) return true;
  const UDTSTATUS state = UDT::getsockstate(s);
  // A socket that is new, listening or still connecting is not counted as broken.
  return state == BROKEN || state == CLOSING || state == CLOSED || state == NONEXIST;
}

int64_t AcknowledgementsReceived(Socket s) {
  UDT::TRACEINFO perf{};
  // Passing false leaves the library's interval counters uncleared; the total read here runs over
  // the whole connection.
  if (UDT::perfmon(s, &perf, false) == UDT::ERROR) return -1;
  return perf.pktRecvACKTotal;
}

}  // namespace crewlink::udt
