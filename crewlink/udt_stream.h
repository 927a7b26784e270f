#pragma once
// The reliable stream channel on the UDT 4 library, with its results as this module relies on them. The
// library's own non-blocking receive says "nothing waiting" with -1 and error 6002; here that is 0, and -1
// means only a broken, closed or never-connected stream. Addresses are IPv4 in network byte order.
#include <cstdint>

namespace crewlink::udt {

using Socket = int;
constexpr Socket kInvalidSocket = -1;

int Startup();
void Cleanup();

Socket CreateStream();
bool Bind(Socket s, uint32_t address, uint16_t port);
bool Listen(Socket s, int backlog);
// Blocks until connected or failed (about 3 s against an absent peer).
bool Connect(Socket s, uint32_t address, uint16_t port);
// Blocking send and receive off.
void SetNonBlocking(Socket s);
// A pending connection with its peer's address, or kInvalidSocket when none is pending.
Socket Accept(Socket listener, uint32_t* peer_address);
// Sends all bytes, waiting briefly while the send buffer is full; the byte count, or -1 on failure.
int SendAll(Socket s, const void* data, int length);
// Bytes read (> 0), 0 when nothing is waiting, -1 when the stream is broken, closed or not connected.
int Receive(Socket s, void* buffer, int capacity);
void Close(Socket s);
int LastErrorCode();
// The connection is broken, closed or gone (the library's own time-out, or the other end's close).
bool IsBroken(Socket s);
// How many acknowledgements of this end's data the other end's library has sent; -1 when unknown. The
// other end's library acknowledges whatever its program does, so a rising count shows it is alive.
int64_t AcknowledgementsReceived(Socket s);

// The library's error codes this module meets.
constexpr int kErrorNoServer = 1001;
constexpr int kErrorNotConnected = 2002;
constexpr int kErrorAsyncSend = 6001;
constexpr int kErrorAsyncReceive = 6002;

}  // namespace crewlink::udt
