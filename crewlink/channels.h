#pragma once
// The two ends of the link's channels: the stream's server end (ServerGame with ServerNetwork, which
// listens) and its client end (ClientGame with ClientNetwork, which connects), each with the datagram
// socket on port P+1 that both ends use. Constructing an end opens everything and sends the greetings;
// destroying it closes everything. One end exists while the link runs.
//
// Locks: the server's connection map is guarded by its own mutex, which is also its stream send lock; the
// client's stream has a send lock. Neither is held while the other is taken.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "crewlink/records.h"
#include "crewlink/udt_stream.h"
#include "platform/net/datagram_socket.h"

namespace crewlink {

// "SharedConfig.cfg": line 1 the peer's dotted IPv4 address, line 2 the port P (its leading digits), and,
// optionally, line 3 the local address to bind to (empty or absent: every address).
struct SharedConfig {
  std::string peerText;
  std::string portText;
  std::string bindText;
};

struct LinkAddress {
  bool peerValid = false;  // false: no peer, nothing is sent or accepted
  uint32_t peer = 0;       // network byte order
  bool bindValid = true;   // false: the bind address could not be read, nothing is bound
  uint32_t bind = 0;
  int port = 0;  // P: the stream's; datagrams use P + 1
};

// Port as the C library's text-to-integer conversion reads it (leading blanks, sign, digits; 0 without).
int ParsePortText(const std::string& text);
// Parses the texts; logs what cannot be used.
LinkAddress ResolveLinkAddress(const SharedConfig& config);

// What the sender thread, the receive loop and the key relay use of either end.
class LinkEnd {
 public:
  explicit LinkEnd(const LinkAddress& address);
  virtual ~LinkEnd();
  LinkEnd(const LinkEnd&) = delete;
  LinkEnd& operator=(const LinkEnd&) = delete;

  // A LinkRecord over the stream; index is truncated toward zero.
  virtual void sendReliable(int32_t type, double index, double value, double value2) = 0;
  // One receive cycle (receive loop thread).
  virtual void update() = 0;

  void sendDatagramRecord(double index, double value, double value2);
  void sendFlightRecord(FlightRecord record);
  void sendRole();

  const LinkAddress& address() const { return address_; }

  // Sender thread: true once per kHeartbeatPeriod. The sender then sends a greeting record over the stream;
  // the peer ignores it, but its library acknowledges it, which shows this side that the peer is alive.
  bool HeartbeatDue();
  // True once after each new stream connection to the peer (sender thread): the whole table is due.
  bool TakeNewConnection() { return newConnection_.exchange(false); }
  // Bytes read from the stream so far (every connection).
  uint64_t streamBytesReceived() const { return streamBytes_.load(); }
  // Platform seconds when the peer was last heard from.
  double LastHeard() const { return lastHeard_.load(); }

 protected:
  // Opens and binds the datagram socket to P + 1.
  void OpenDatagramSocket();
  void SendDatagramTo(const uint8_t* data, size_t length, int port);
  void SendGreetingDatagram(int port);
  // Reads and applies the datagrams waiting (a bounded number per cycle).
  void ReceiveDatagrams();
  // Receive loop: stream bytes arrived.
  void StreamReceived(int bytes);
  // Receive loop: a stream connection to the peer was made (or a waiting one took the place of the last).
  void ConnectionMade();
  // Receive loop, once per cycle while a stream connection is held: counts the bytes and acknowledgements
  // of the connection as signs of life, and reports a peer not heard from for kSilenceLimit as lost (MP_STS 2
  // and a log line) and one heard again as connected.
  void CheckSilence(udt::Socket s);
  bool PeerSilent() const { return silent_; }

  LinkAddress address_;
  net::DatagramSocket datagram_;
  // One receive buffer for both channels.
  static constexpr int kReceiveCapacity = 5000000;
  std::unique_ptr<uint8_t[]> buffer_;

 private:
  void Heard();
  std::atomic<double> lastHeard_{0};      // platform seconds
  std::atomic<double> lastHeartbeat_{0};  // platform seconds
  int64_t acknowledgements_ = -1;         // receive loop only
  bool silent_ = false;                   // receive loop only
  std::atomic<bool> newConnection_{false};
  std::atomic<uint64_t> streamBytes_{0};
};

// Every kHeartbeatPeriod platform seconds each side sends a greeting over the stream; a peer from which
// nothing came over the stream connection (no record, no acknowledgement) for kSilenceLimit is reported
// lost.
constexpr double kHeartbeatPeriod = 0.5;
constexpr double kSilenceLimit = 2.0;

class ClientNetwork {
 public:
  explicit ClientNetwork(const LinkAddress& address);
  virtual ~ClientNetwork();
  udt::Socket socket = udt::kInvalidSocket;
};

class ServerNetwork {
 public:
  explicit ServerNetwork(const LinkAddress& address);
  virtual ~ServerNetwork();

  // Receives from connection number; the byte count, 0 when nothing is waiting or the number is unknown, or
  // kConnectionRemoved when the connection broke and was removed.
  static constexpr int kConnectionRemoved = -12345;
  int receiveData(int connection, uint8_t* buffer, int capacity);
  void sendToAll(const uint8_t* data, int length);
  // Accepts the pending connections. The peer's first becomes the session and a second waits until the
  // session ends (a restarted peer connects before its old connection is seen to break); any more, and every
  // connection from another address, are closed with a log line. True when a session began.
  bool AcceptPending(uint32_t peer);
  std::vector<int> ConnectionNumbers();
  // Closes the session and lets a waiting connection take its place; true when one did.
  bool ReplaceSession(int connection);
  bool HasWaiting();
  udt::Socket SessionSocket();
  // The session and the waiting connection, as far as they exist.
  size_t HeldConnections();

  udt::Socket listenSocket = udt::kInvalidSocket;
  int lastResult = 0;

 private:
  std::mutex mutex_;                           // the connection map; also the stream's send lock
  std::map<int, udt::Socket> sessions_;        // one at the most: a shared cockpit has one other seat
  udt::Socket waiting_ = udt::kInvalidSocket;  // the peer's next connection while the session lasts
  int nextConnection_ = 0;                     // connection numbers 0, 1, 2 ... in the order of acceptance
  // Under mutex_: the waiting connection becomes the session.
  bool PromoteWaiting();
};

// A record assembler for the stream: whole 24-byte records in order, a partial tail kept for the next read.
class StreamAssembler {
 public:
  template <typename F>
  void Feed(const uint8_t* data, size_t length, F&& on_record) {
    size_t i = 0;
    if (have_ > 0) {
      while (have_ < kLinkRecordSize && i < length) partial_[have_++] = data[i++];
      if (have_ < kLinkRecordSize) return;
      on_record(partial_);
      have_ = 0;
    }
    for (; length - i >= kLinkRecordSize; i += kLinkRecordSize) on_record(data + i);
    while (i < length) partial_[have_++] = data[i++];
  }
  void Clear() { have_ = 0; }

 private:
  uint8_t partial_[kLinkRecordSize] = {};
  size_t have_ = 0;
};

class ClientGame : public LinkEnd {
 public:
  ClientGame(const LinkAddress& address, double absolute_time);
  ~ClientGame() override;
  void sendReliable(int32_t type, double index, double value, double value2) override;
  void update() override;

 private:
  std::unique_ptr<ClientNetwork> network_;
  std::mutex sendMutex_;
  StreamAssembler assembler_;
};

class ServerGame : public LinkEnd {
 public:
  explicit ServerGame(const LinkAddress& address, const std::string& port_text);
  ~ServerGame() override;
  void sendReliable(int32_t type, double index, double value, double value2) override;
  void update() override;
  size_t HeldConnections() { return network_ ? network_->HeldConnections() : 0; }

 private:
  std::unique_ptr<ServerNetwork> network_;
  std::map<int, StreamAssembler> assemblers_;
};

}  // namespace crewlink
