#pragma once
// The two ends of the link's channels: the stream's server end (ServerGame with ServerNetwork, which
// listens) and its client end (ClientGame with ClientNetwork, which connects), each with the datagram
// socket on port P+1 that both ends use. Constructing an end opens everything and sends the greetings;
// destroying it closes everything. One end exists while the link runs.
//
// Threads: the receive loop makes, reads and closes connections; the sender thread alone writes the stream;
// any thread may queue a stream record. Locks: an end's record queue and the server's connection map, each
// held only for a few memory operations, never while the other is taken and never across a network call.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "crewlink/records.h"
#include "crewlink/udt_stream.h"
#include "platform/net/datagram_socket.h"
#include "platform/os/sync.h"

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

// Stream records waiting for the library to take them. A record of a value replaces the one of the same kind
// still waiting (the newest value wins), so a peer that reads nothing holds at most one record per value; a
// momentary record (a key) is never merged and is dropped beyond kMaxKeys.
class StreamOutbox {
 public:
  static constexpr size_t kMaxKeys = 256;
  // False when the record was a key and was dropped.
  bool Add(const LinkRecord& record, bool momentary);
  enum class Result { kAllTaken, kFull, kBroken };
  // Hands the waiting bytes to send (which gives the bytes it took, or -1) without waiting: a record taken
  // in part is finished first the next time.
  Result Flush(const std::function<int(const uint8_t*, int)>& send);
  void Clear();
  size_t Waiting() const { return items_.size() + (partial_.empty() ? 0 : 1); }

 private:
  struct Item {
    LinkRecord record;
    bool momentary;
  };
  static uint64_t KindOf(const LinkRecord& r) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(r.type)) << 32) | static_cast<uint32_t>(r.index);
  }
  void PopFront();
  std::string partial_;  // the rest of a record the library took in part
  std::deque<Item> items_;
  uint64_t firstSequence_ = 0;                      // sequence number of items_.front()
  std::unordered_map<uint64_t, uint64_t> waiting_;  // kind of a value record -> its sequence number
  size_t keys_ = 0;
};

// What the sender thread, the receive loop and the key relay use of either end.
class LinkEnd {
 public:
  explicit LinkEnd(const LinkAddress& address);
  virtual ~LinkEnd();
  LinkEnd(const LinkEnd&) = delete;
  LinkEnd& operator=(const LinkEnd&) = delete;

  // A LinkRecord for the stream (index truncated toward zero), from any thread: queued for the sender thread,
  // which alone writes the stream, so that no caller ever waits on the network. A key is momentary.
  void sendReliable(int32_t type, double index, double value, double value2, bool momentary = false);
  // One receive cycle (receive loop thread).
  virtual void update() = 0;

  void sendDatagramRecord(double index, double value, double value2);
  void sendFlightRecord(FlightRecord record);
  void sendRole();

  const LinkAddress& address() const { return address_; }

  // Sender thread: true once per kHeartbeatPeriod. The sender then sends a greeting record over the stream,
  // which shows the peer that this side is alive.
  bool HeartbeatDue();
  // Sender thread: true once after each new stream connection to the peer; what waited for the one before is
  // dropped then (the whole table is due, and the client end's greeting comes first).
  bool TakeNewConnection();
  // Sender thread: hands the queued records to the stream, as much as it takes now.
  void FlushStream();
  // Records waiting for the stream (sender thread).
  size_t StreamWaiting() const { return outbox_.Waiting(); }
  // Bytes read from the stream so far (every connection).
  uint64_t streamBytesReceived() const { return streamBytes_.load(); }
  // Platform seconds when the peer was last heard from.
  double LastHeard() const { return lastHeard_.load(); }

 protected:
  // The connection the stream records go to; kInvalidSocket while there is none (any thread).
  virtual udt::Socket StreamSocket() = 0;
  // The client end greets first on each connection.
  virtual bool GreetsOnConnection() const { return false; }
  // Opens and binds the datagram socket to P + 1.
  void OpenDatagramSocket();
  void SendDatagramTo(const uint8_t* data, size_t length, int port);
  void SendGreetingDatagram(int port);
  // Reads and applies the datagrams waiting (a bounded number per cycle).
  void ReceiveDatagrams();
  // Receive loop: stream bytes arrived; applies the whole records among them. Only valid records count as
  // signs of life. False when a record does not parse: the connection is to be closed.
  bool StreamReceived(StreamAssembler& assembler, int bytes);
  // Receive loop: a stream connection to the peer was made (or a waiting one took the place of the last).
  void ConnectionMade();
  // Receive loop, once per cycle while a stream connection is held: reports a peer from which no valid
  // record came for kSilenceLimit as lost (MP_STS 2 and a log line), and one heard again as connected.
  void CheckSilence();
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
  bool silent_ = false;                   // receive loop only
  std::atomic<uint64_t> connection_{0};   // counts the connections made
  uint64_t connectionSeen_ = 0;           // sender thread
  std::atomic<uint64_t> streamBytes_{0};
  // Records queued by any thread, taken by the sender thread.
  static constexpr size_t kMaxQueued = 8192;
  std::mutex queueMutex_;
  std::vector<std::pair<LinkRecord, bool>> queued_;
  StreamOutbox outbox_;   // sender thread
  bool stalled_ = false;  // sender thread: the peer took nothing at the last flush
};

// Every kHeartbeatPeriod platform seconds each side sends a greeting over the stream; a peer from which no
// valid record came over the stream connection for kSilenceLimit is reported lost.
constexpr double kHeartbeatPeriod = 0.5;
constexpr double kSilenceLimit = 2.0;
// The client end tries to connect every kConnectRetryPeriod platform seconds while it has no connection.
constexpr double kConnectRetryPeriod = 2.0;

// One connect attempt of the client end, on a thread of its own (the library's connect blocks, up to about
// 3 s against an absent peer): started by the constructor, polled by the receive loop. The destructor closes
// the socket and joins the thread; the library's close waits for a connect in progress to end.
class ClientNetwork {
 public:
  explicit ClientNetwork(const LinkAddress& address);
  virtual ~ClientNetwork();
  enum class State { kConnecting, kConnected, kFailed };
  State state() const { return state_.load(); }
  udt::Socket socket = udt::kInvalidSocket;

 private:
  std::atomic<State> state_{State::kConnecting};
  os::Thread connector_;
};

// The server end's connections. A connection from the peer's address is a candidate until its first record,
// a valid greeting, has come: only then may it become the session, the one connection whose records are
// applied and to which the stream goes. A greeted candidate takes the session's place when there is none or
// the session has gone silent; a candidate whose first record is anything else, or that sends nothing
// within kGreetingLimit, is closed. At most kMaxCandidates are held (a new one closes the oldest), and the
// listener accepts at most kAcceptsPerSecond: beyond that the library's backlog of kListenBacklog refuses
// them before it allocates anything, so a flood of connections holds neither the seat nor the memory.
class ServerNetwork {
 public:
  explicit ServerNetwork(const LinkAddress& address);
  virtual ~ServerNetwork();

  // Receives from the session; the byte count, 0 when nothing is waiting or the number is not the session's,
  // or kConnectionRemoved when the connection broke and was removed.
  static constexpr int kConnectionRemoved = -12345;
  int receiveData(int connection, uint8_t* buffer, int capacity);
  // Receive loop: accepts a pending connection within the rate, and reads the candidates' greetings.
  void AcceptPending(uint32_t peer, double now);
  void ReadCandidates(double now);
  bool HasGreetedCandidate() const;
  // The greeted candidate becomes the session, closing the one before; its connection number.
  int PromoteGreeted();
  void CloseSession();
  int SessionNumber() const { return sessionNumber_; }  // -1 without a session (receive loop)
  udt::Socket SessionSocket();                          // any thread
  // The session and the candidates.
  size_t HeldConnections();

  udt::Socket listenSocket = udt::kInvalidSocket;
  int lastResult = 0;

 private:
  struct Candidate {
    udt::Socket socket;
    double since;  // platform seconds
    uint8_t first[kLinkRecordSize] = {};
    size_t have = 0;
    bool greeted = false;
  };
  std::mutex mutex_;  // the session's socket, which the sender thread reads
  udt::Socket session_ = udt::kInvalidSocket;
  int sessionNumber_ = -1;
  std::vector<Candidate> candidates_;  // receive loop only
  int nextConnection_ = 0;             // connection numbers 0, 1, 2 ... in the order of acceptance
  double acceptWindow_ = -1e9;         // platform seconds when the current second of accepts began
  int acceptsInWindow_ = 0;
};

constexpr double kGreetingLimit = 2.0;
constexpr size_t kMaxCandidates = 2;
constexpr int kAcceptsPerSecond = 20;
constexpr int kListenBacklog = 4;

// The client end connects on the receive loop's thread, never the simulator's, and tries again every
// kConnectRetryPeriod while it has no connection: a master started late or started again is found.
class ClientGame : public LinkEnd {
 public:
  explicit ClientGame(const LinkAddress& address);
  ~ClientGame() override;
  void update() override;

 protected:
  udt::Socket StreamSocket() override { return connected_.load(); }
  bool GreetsOnConnection() const override { return true; }

 private:
  void Connecting(double now);
  // Closes the connection or attempt; the next attempt follows after the retry period.
  void Drop();
  std::unique_ptr<ClientNetwork> network_;  // receive loop only
  std::atomic<udt::Socket> connected_{udt::kInvalidSocket};
  double attemptStarted_ = -1e9;  // platform seconds
  bool failureLogged_ = false;    // one line per outage, not one per attempt
  StreamAssembler assembler_;
};

class ServerGame : public LinkEnd {
 public:
  explicit ServerGame(const LinkAddress& address, const std::string& port_text);
  ~ServerGame() override;
  void update() override;
  size_t HeldConnections() { return network_ ? network_->HeldConnections() : 0; }
  bool GreetedCandidateWaits() const { return network_ && network_->HasGreetedCandidate(); }

 protected:
  udt::Socket StreamSocket() override { return network_ ? network_->SessionSocket() : udt::kInvalidSocket; }

 private:
  std::unique_ptr<ServerNetwork> network_;
  StreamAssembler assembler_;
};

}  // namespace crewlink
