#pragma once
// The two ends of the link's channels: the stream's server end (ServerGame with ServerNetwork, which
// listens) and its client end (ClientGame with ClientNetwork, which connects), each with the datagram
// socket on port P+1 that both ends use. Constructing an end opens everything and sends the greetings;
// destroying it closes everything. One end exists while the link runs.
//
// Locks: the server's connection map is guarded by its own mutex, which is also its stream send lock; the
// client's stream has a send lock. Neither is held while the other is taken.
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

 protected:
  // Opens and binds the datagram socket to P + 1.
  void OpenDatagramSocket();
  void SendDatagramTo(const uint8_t* data, size_t length, int port);
  void SendGreetingDatagram(int port);
  // Reads and applies the datagrams waiting (a bounded number per cycle).
  void ReceiveDatagrams();

  LinkAddress address_;
  net::DatagramSocket datagram_;
  // One receive buffer for both channels.
  static constexpr int kReceiveCapacity = 5000000;
  std::unique_ptr<uint8_t[]> buffer_;
};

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
  // Accepts a pending connection from the peer's address (others are closed); true when one was added.
  bool AcceptPending(uint32_t peer);
  std::vector<int> ConnectionNumbers();

  udt::Socket listenSocket = udt::kInvalidSocket;
  int lastResult = 0;

 private:
  std::mutex mutex_;  // the connection map; also the stream's send lock
  std::map<int, udt::Socket> sessions_;
  int nextConnection_ = 0;  // connection numbers 0, 1, 2 ... in the order of acceptance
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

 private:
  std::unique_ptr<ServerNetwork> network_;
  std::map<int, StreamAssembler> assemblers_;
};

}  // namespace crewlink
