#include "crewlink/channels.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "crewlink/apply.h"
#include "crewlink/link_state.h"
#include "platform/os/clock.h"

namespace crewlink {

int ParsePortText(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > 1000000) break;  // far beyond any port; keeps the conversion defined
  }
  return static_cast<int>(negative ? -v : v);
}

LinkAddress ResolveLinkAddress(const SharedConfig& config) {
  LinkAddress a;
  a.port = ParsePortText(config.portText);
  a.peerValid = net::ParseIpv4(config.peerText, &a.peer);
  // An empty or unreadable address would otherwise mean the broadcast address: no peer instead.
  if (!a.peerValid) writeDetailsLog("No usable peer address: \"" + config.peerText + "\"");
  if (a.port < 0 || a.port > 65534) {
    writeDetailsLog("Port out of range: " + config.portText);
    a.peerValid = false;
    a.port = 0;
  }
  if (!config.bindText.empty() && !net::ParseIpv4(config.bindText, &a.bind)) {
    writeDetailsLog("No usable bind address: \"" + config.bindText + "\"");
    a.bindValid = false;
  }
  return a;
}

// ---- LinkEnd
// ------------------------------------------------------------------------------------------------

LinkEnd::LinkEnd(const LinkAddress& address) : address_(address), buffer_(new uint8_t[2 * kReceiveCapacity]) {
  if (net::Startup() != 0) writeDetailsLog("WSAStartup Failed");
}

LinkEnd::~LinkEnd() = default;

void LinkEnd::OpenDatagramSocket() {
  if (!datagram_.Open()) {
    writeDetailsLog("Error opening socket");
    return;
  }
  if (!address_.bindValid || !datagram_.Bind(address_.bind, static_cast<uint16_t>(address_.port + 1)))
    writeDetailsLog(" Bind failed" + std::to_string(address_.bindValid ? datagram_.LastError() : EINVAL));
}

void LinkEnd::SendDatagramTo(const uint8_t* data, size_t length, int port) {
  if (!address_.peerValid) return;
  datagram_.SendTo(data, length, address_.peer, static_cast<uint16_t>(port));
}

void LinkEnd::SendGreetingDatagram(int port) {
  const uint8_t greeting[kFlightRecordSize] = {};
  SendDatagramTo(greeting, sizeof greeting, port);
}

void LinkEnd::sendDatagramRecord(double index, double value, double value2) {
  uint8_t bytes[kLinkRecordSize];
  EncodeLinkRecord({kTypeTableValue, static_cast<int32_t>(index), value, value2}, bytes);
  SendDatagramTo(bytes, sizeof bytes, address_.port + 1);
}

void LinkEnd::sendFlightRecord(FlightRecord record) {
  record.type = kTypeFlight;
  uint8_t bytes[kFlightRecordSize];
  EncodeFlightRecord(record, bytes);
  SendDatagramTo(bytes, sizeof bytes, address_.port + 1);
}

void LinkEnd::sendRole() { sendReliable(kTypeRole, 0, linkRole.load(), 0); }

bool LinkEnd::HeartbeatDue() {
  const double now = os::ClockSeconds();
  if (now - lastHeartbeat_.load() < kHeartbeatPeriod) return false;
  lastHeartbeat_.store(now);
  return true;
}

void LinkEnd::Heard() { lastHeard_.store(os::ClockSeconds()); }

void LinkEnd::StreamReceived(int bytes) {
  streamBytes_ += static_cast<uint64_t>(bytes);
  Heard();
}

void LinkEnd::ConnectionMade() {
  Heard();
  acknowledgements_ = -1;
  silent_ = false;
  newConnection_.store(true);
}

void LinkEnd::CheckSilence(udt::Socket s) {
  const int64_t acks = udt::AcknowledgementsReceived(s);
  if (acks > acknowledgements_) {
    if (acknowledgements_ >= 0) Heard();
    acknowledgements_ = acks;
  }
  const bool quiet = os::ClockSeconds() - lastHeard_.load() > kSilenceLimit;
  if (quiet && !silent_) {
    silent_ = true;
    linkStatus.store(2);
    writeDetailsLog("Nothing heard from the peer for " + formatDouble(kSilenceLimit) + " s, connection lost");
  } else if (!quiet && silent_) {
    silent_ = false;
    linkStatus.store(1);
    writeDetailsLog("The peer is heard again");
  }
}

void LinkEnd::ReceiveDatagrams() {
  // Draining what waits keeps the follower on fresh flight records when the peer sends faster than one
  // datagram per cycle; the bound keeps one cycle short under a flood.
  constexpr int kMaxPerCycle = 64;
  for (int i = 0; i < kMaxPerCycle; ++i) {
    uint32_t from = 0;
    const int n = datagram_.ReceiveFrom(buffer_.get() + kReceiveCapacity, kReceiveCapacity, &from);
    if (n < 0) return;
    if (!address_.peerValid || from != address_.peer) {
      LogRefused("datagram from " + net::FormatIpv4(from));
      continue;
    }
    // Not a sign of life of the stream connection: a restarted peer sends datagrams from the same address
    // while its old connection is dead.
    ApplyDatagram(buffer_.get() + kReceiveCapacity, n);
  }
}

// ---- Client end
// ---------------------------------------------------------------------------------------------

ClientNetwork::ClientNetwork(const LinkAddress& address) {
  writeDetailsLog("R UDT start");
  udt::Startup();
  socket = udt::CreateStream();
  bool ok = socket != udt::kInvalidSocket && address.peerValid && address.bindValid;
  // With a configured local address the stream leaves from it too, so that the peer knows it.
  if (ok && address.bind != 0) ok = udt::Bind(socket, address.bind, 0);
  if (ok) ok = udt::Connect(socket, address.peer, static_cast<uint16_t>(address.port));
  if (!ok) {
    writeDetailsLog("Connect failed: " + std::to_string(udt::LastErrorCode()));
    linkStatus.store(2);
    return;
  }
  udt::SetNonBlocking(socket);
  linkStatus.store(1);
}

ClientNetwork::~ClientNetwork() {
  udt::Close(socket);
  udt::Cleanup();
}

ClientGame::ClientGame(const LinkAddress& address, double absolute_time) : LinkEnd(address) {
  if (!address_.peerValid) {
    linkStatus.store(2);
    return;
  }
  OpenDatagramSocket();
  network_ = std::make_unique<ClientNetwork>(address_);
  if (linkStatus.load() == 1) ConnectionMade();
  SendGreetingDatagram(address_.port + 1);
  sendReliable(kTypeGreeting, 0, absolute_time, 0);
}

ClientGame::~ClientGame() {
  network_.reset();
  datagram_.Close();
}

void ClientGame::sendReliable(int32_t type, double index, double value, double value2) {
  uint8_t bytes[kLinkRecordSize];
  EncodeLinkRecord({type, static_cast<int32_t>(index), value, value2}, bytes);
  std::lock_guard lock(sendMutex_);
  if (network_) udt::SendAll(network_->socket, bytes, sizeof bytes);
}

void ClientGame::update() {
  if (!network_) return;
  const int n = udt::Receive(network_->socket, buffer_.get(), kReceiveCapacity);
  if (n < 0) {
    std::printf("Connection closed\n");
    linkStatus.store(2);
  } else {
    if (n > 0) {
      StreamReceived(n);
      assembler_.Feed(buffer_.get(), static_cast<size_t>(n),
                      [](const uint8_t* r) { ApplyRecord(DecodeLinkRecord(r), false); });
    }
    CheckSilence(network_->socket);
  }
  ReceiveDatagrams();
}

// ---- Server end
// ---------------------------------------------------------------------------------------------

ServerNetwork::ServerNetwork(const LinkAddress& address) {
  udt::Startup();
  listenSocket = udt::CreateStream();
  if (listenSocket == udt::kInvalidSocket || !address.bindValid ||
      !udt::Bind(listenSocket, address.bind, static_cast<uint16_t>(address.port))) {
    writeDetailsLog("Listen bind failed: " + std::to_string(udt::LastErrorCode()));
    linkStatus.store(2);
    return;
  }
  udt::SetNonBlocking(listenSocket);
  lastResult = udt::Listen(listenSocket, SOMAXCONN) ? 0 : -1;
}

ServerNetwork::~ServerNetwork() {
  std::lock_guard lock(mutex_);
  for (auto& [number, s] : sessions_) udt::Close(s);
  sessions_.clear();
  udt::Close(waiting_);
  waiting_ = udt::kInvalidSocket;
  udt::Close(listenSocket);
  udt::Cleanup();
}

bool ServerNetwork::PromoteWaiting() {
  if (waiting_ == udt::kInvalidSocket) return false;
  const udt::Socket s = std::exchange(waiting_, udt::kInvalidSocket);
  if (udt::IsBroken(s)) {
    udt::Close(s);
    return false;
  }
  const int number = nextConnection_++;
  sessions_[number] = s;
  linkStatus.store(1);
  std::printf("client %d has been connected to the server\n", number);
  return true;
}

bool ServerNetwork::AcceptPending(uint32_t peer) {
  if (listenSocket == udt::kInvalidSocket) return false;
  // A bounded number per cycle: a flood of connections cannot hold the receive loop.
  constexpr int kMaxAcceptsPerCycle = 16;
  bool began = false;
  for (int i = 0; i < kMaxAcceptsPerCycle; ++i) {
    uint32_t from = 0;
    const udt::Socket s = udt::Accept(listenSocket, &from);
    if (s == udt::kInvalidSocket) break;
    if (from != peer) {
      udt::Close(s);
      LogRefused("stream connection from " + net::FormatIpv4(from));
      continue;
    }
    udt::SetNonBlocking(s);
    bool refused = false, waits = false;
    {
      std::lock_guard lock(mutex_);
      if (sessions_.empty()) {
        waiting_ = s;
        began = PromoteWaiting();
      } else if (waiting_ == udt::kInvalidSocket || udt::IsBroken(waiting_)) {
        udt::Close(waiting_);
        waiting_ = s;
        waits = true;
      } else {
        udt::Close(s);
        refused = true;
      }
    }
    if (waits) writeDetailsLog("A new stream connection from the peer waits until the one held ends");
    if (refused) LogRefused("stream connection from the peer beyond the one it holds");
  }
  return began;
}

std::vector<int> ServerNetwork::ConnectionNumbers() {
  std::lock_guard lock(mutex_);
  std::vector<int> numbers;
  for (const auto& [number, s] : sessions_) numbers.push_back(number);
  return numbers;
}

bool ServerNetwork::ReplaceSession(int connection) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(connection);
  if (it != sessions_.end()) {
    udt::Close(it->second);
    sessions_.erase(it);
  }
  return PromoteWaiting();
}

bool ServerNetwork::HasWaiting() {
  std::lock_guard lock(mutex_);
  return waiting_ != udt::kInvalidSocket;
}

udt::Socket ServerNetwork::SessionSocket() {
  std::lock_guard lock(mutex_);
  return sessions_.empty() ? udt::kInvalidSocket : sessions_.begin()->second;
}

size_t ServerNetwork::HeldConnections() {
  std::lock_guard lock(mutex_);
  return sessions_.size() + (waiting_ != udt::kInvalidSocket ? 1 : 0);
}

int ServerNetwork::receiveData(int connection, uint8_t* buffer, int capacity) {
  udt::Socket s;
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(connection);
    if (it == sessions_.end()) return 0;
    s = it->second;
  }
  // Only this thread removes connections, so the socket stays valid while it reads.
  const int n = udt::Receive(s, buffer, capacity);
  lastResult = n;
  if (n >= 0) return n;
  writeDetailsLog("Connection forcefully closed and session ID removed, now listening again.");
  std::lock_guard lock(mutex_);
  udt::Close(s);
  sessions_.erase(connection);
  // A peer that came back before its old connection was seen to break is connected: not a loss.
  if (!PromoteWaiting()) linkStatus.store(2);
  return kConnectionRemoved;
}

void ServerNetwork::sendToAll(const uint8_t* data, int length) {
  std::lock_guard lock(mutex_);
  for (const auto& [number, s] : sessions_)
    if (udt::SendAll(s, data, length) < 0) std::printf("send failed with error: %d\n", udt::LastErrorCode());
}

ServerGame::ServerGame(const LinkAddress& address, const std::string& port_text) : LinkEnd(address) {
  if (!address_.peerValid) {
    linkStatus.store(2);
    return;
  }
  OpenDatagramSocket();
  writeDetailsLog("serverLoop init");
  writeDetailsLog("serverLoop Binded Port: " + port_text);
  writeDetailsLog("serverLoop UDP Bind Process completed");
  SendGreetingDatagram(address_.port);
  SendGreetingDatagram(address_.port + 1);
  network_ = std::make_unique<ServerNetwork>(address_);
  writeDetailsLog("serverLoop R UDP Bind Process completed");
}

ServerGame::~ServerGame() {
  network_.reset();
  datagram_.Close();
}

void ServerGame::sendReliable(int32_t type, double index, double value, double value2) {
  uint8_t bytes[kLinkRecordSize];
  EncodeLinkRecord({type, static_cast<int32_t>(index), value, value2}, bytes);
  if (network_) network_->sendToAll(bytes, sizeof bytes);
}

void ServerGame::update() {
  if (!network_) return;
  if (network_->AcceptPending(address_.peer)) ConnectionMade();
  for (int number : network_->ConnectionNumbers()) {
    const int n = network_->receiveData(number, buffer_.get(), kReceiveCapacity);
    if (n == ServerNetwork::kConnectionRemoved) {
      assemblers_.erase(number);
      if (network_->SessionSocket() != udt::kInvalidSocket) ConnectionMade();
      return;
    }
    if (n > 0) {
      StreamReceived(n);
      assemblers_[number].Feed(buffer_.get(), static_cast<size_t>(n),
                               [](const uint8_t* r) { ApplyRecord(DecodeLinkRecord(r), false); });
    }
    CheckSilence(network_->SessionSocket());
    // A silent session gives way to the peer's next connection, which a restarted peer has made.
    if (PeerSilent() && network_->HasWaiting()) {
      writeDetailsLog("Silent connection closed, the peer's new one taken");
      assemblers_.erase(number);
      if (network_->ReplaceSession(number)) ConnectionMade();
    }
  }
  ReceiveDatagrams();
}

}  // namespace crewlink
