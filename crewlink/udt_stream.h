#pragma once
// The reliable stream channel on the UDT 4 library, with its results as this module relies on them. Every
// call but Connect returns at once: sockets are non-blocking from their creation. The library's own
// non-blocking receive says "nothing waiting" with -1 and error 6002; here that is 0, and -1 means only a
// broken, closed or never-connected stream. Addresses are IPv4 in network byte order.
#include <cstdint>

namespace crewlink::udt {

using Socket = int;
constexpr Socket kInvalidSocket = -1;

// The library is started once, at the first link, and cleaned up at module unload: its clean-up waits for
// the connections closed last to let go, which a stop must not wait for.
void StartLibrary();
void CleanupLibrary();

// A non-blocking stream socket with the module's buffer limits, or kInvalidSocket.
Socket CreateStream();
bool Bind(Socket s, uint32_t address, uint16_t port);
bool Listen(Socket s, int backlog);
// Connects, blocking until connected or failed (about 3 s against an absent peer), then makes the socket
// non-blocking again. Only ever called on a thread of its own: this version of the library ends the process
// when a non-blocking connect is refused (its handshake thread throws where it may not), so connects block.
// A close from another thread waits until a connect in progress has ended.
bool Connect(Socket s, uint32_t address, uint16_t port);
// A pending connection with its peer's address, or kInvalidSocket when none is pending.
Socket Accept(Socket listener, uint32_t* peer_address);
// Gives the library what it takes now: the bytes taken (0 when its send buffer is full), -1 when the stream
// is broken.
int Send(Socket s, const void* data, int length);
// Bytes read (> 0), 0 when nothing is waiting, -1 when the stream is broken, closed or not connected.
int Receive(Socket s, void* buffer, int capacity);
void Close(Socket s);
int LastErrorCode();
// The connection is broken, closed or gone (the library's own time-out, or the other end's close).
bool IsBroken(Socket s);
// How many acknowledgements of this end's data the other end's library has sent; -1 when unknown.
int64_t AcknowledgementsReceived(Socket s);

// What one connection may hold in the library. The link's records are small: a whole table of 4,096 entries
// is about 100 KB, and a peer that reads nothing stops the sender after these, not after megabytes.
constexpr int kFlightWindowPackets = 64;
constexpr int kBufferBytes = 256 * 1024;
constexpr int kUdpBufferBytes = 256 * 1024;

// The library's error codes this module meets.
constexpr int kErrorNoServer = 1001;
constexpr int kErrorNotConnected = 2002;
constexpr int kErrorAsyncSend = 6001;
constexpr int kErrorAsyncReceive = 6002;

}  // namespace crewlink::udt
