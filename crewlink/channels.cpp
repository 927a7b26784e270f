#include "crewlink/channels.h"

#include <sys/socket.h>

#include <algorithm>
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

bool StreamOutbox::Add(const LinkRecord& record, bool momentary) {
  if (momentary) {
    if (keys_ >= kMaxKeys) return false;
    ++keys_;
  } else {
    auto it = waiting_.find(KindOf(record));
    if (it != waiting_.end()) {
      items_[it->second - firstSequence_].record = record;
      return true;
    }
    waiting_[KindOf(record)] = firstSequence_ + items_.size();
  }
  items_.push_back({record, momentary});
  return true;
}

void StreamOutbox::PopFront() {
  const Item& front = items_.front();
  if (front.momentary)
    --keys_;
  else
    waiting_.erase(KindOf(front.record));
  items_.pop_front();
  ++firstSequence_;
}

void StreamOutbox::Clear() {
  partial_.clear();
  items_.clear();
  waiting_.clear();
  keys_ = 0;
}

StreamOutbox::Result StreamOutbox::Flush(const std::function<int(const uint8_t*, int)>& send) {
  // About one packet of records per call; a few calls per flush at the most.
  constexpr size_t kRecordsPerSend = 56;
  for (int call = 0; call < 16; ++call) {
    if (partial_.empty() && items_.empty()) return Result::kAllTaken;
    std::string bytes = partial_;
    const size_t records = std::min(items_.size(), kRecordsPerSend);
    for (size_t i = 0; i < records; ++i) {
      uint8_t b[kLinkRecordSize];
      EncodeLinkRecord(items_[i].record, b);
      bytes.append(reinterpret_cast<const char*>(b), sizeof b);
    }
    const int taken = send(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    if (taken < 0) return Result::kBroken;
    size_t left = static_cast<size_t>(taken);
    if (left < partial_.size()) {
      partial_.erase(0, left);
      return Result::kFull;
    }
    left -= partial_.size();
    const size_t at = partial_.size();
    partial_.clear();
    const size_t whole = left / kLinkRecordSize, part = left % kLinkRecordSize;
    for (size_t i = 0; i < whole; ++i) PopFront();
    if (part > 0) {
      partial_ = bytes.substr(at + whole * kLinkRecordSize + part, kLinkRecordSize - part);
      PopFront();
    }
    if (static_cast<size_t>(taken) < bytes.size()) return Result::kFull;
  }
  return Result::kAllTaken;
}

LinkEnd::LinkEnd(const LinkAddress& address) : address_(address), buffer_(new uint8_t[2 * kReceiveCapacity]) {
  if (net::Startup() != 0) writeDetailsLog("WSAStartup Failed");
  udt::StartLibrary();
}

void LinkEnd::sendReliable(int32_t type, double index, double value, double value2, bool momentary) {
  const LinkRecord r{type, static_cast<int32_t>(index), value, value2};
  {
    std::lock_guard lock(queueMutex_);
    if (queued_.size() < kMaxQueued) {
      queued_.emplace_back(r, momentary);
      return;
    }
  }
  LogRefused("stream record of type " + std::to_string(type) + " to the peer: the queue is full");
}

bool LinkEnd::TakeNewConnection() {
  const uint64_t connection = connection_.load();
  if (connection == connectionSeen_) return false;
  connectionSeen_ = connection;
  outbox_.Clear();
  stalled_ = false;
  if (GreetsOnConnection()) outbox_.Add({kTypeGreeting, 0, State().own.Get(OWN_ABSOLUTE_TIME), 0}, false);
  return true;
}

void LinkEnd::FlushStream() {
  std::vector<std::pair<LinkRecord, bool>> queued;
  {
    std::lock_guard lock(queueMutex_);
    queued.swap(queued_);
  }
  for (const auto& [record, momentary] : queued)
    if (!outbox_.Add(record, momentary))
      LogRefused("key record of type " + std::to_string(record.type) +
                 " dropped: the peer takes nothing from the stream");
  const udt::Socket s = StreamSocket();
  // A connection made during this pass gets its greeting and the whole table first, in the next pass.
  if (s == udt::kInvalidSocket || connection_.load() != connectionSeen_) return;
  const auto result =
      outbox_.Flush([s](const uint8_t* data, int length) { return udt::Send(s, data, length); });
  if (result == StreamOutbox::Result::kFull && !stalled_) {
    stalled_ = true;
    writeDetailsLog("The peer takes nothing from the stream: records wait, the newest of each value");
  } else if (result == StreamOutbox::Result::kAllTaken && stalled_) {
    stalled_ = false;
    writeDetailsLog("The peer takes the stream again");
  }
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
  ++connection_;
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
  socket = udt::CreateStream();
  started = socket != udt::kInvalidSocket && address.peerValid && address.bindValid;
  // With a configured local address the stream leaves from it too, so that the peer knows it.
  if (started && address.bind != 0) started = udt::Bind(socket, address.bind, 0);
  if (started) started = udt::StartConnect(socket, address.peer, static_cast<uint16_t>(address.port));
}

ClientNetwork::~ClientNetwork() { udt::Close(socket); }

ClientGame::ClientGame(const LinkAddress& address) : LinkEnd(address) {
  if (!address_.peerValid) {
    linkStatus.store(2);
    return;
  }
  OpenDatagramSocket();
  writeDetailsLog("R UDT start");
  SendGreetingDatagram(address_.port + 1);
}

ClientGame::~ClientGame() {
  connected_.store(udt::kInvalidSocket);
  network_.reset();
  datagram_.Close();
}

void ClientGame::Drop() {
  connected_.store(udt::kInvalidSocket);
  network_.reset();
  assembler_.Clear();
  linkStatus.store(2);
}

void ClientGame::Connecting(double now) {
  if (!network_) {
    if (now - attemptStarted_ < kConnectRetryPeriod) return;
    attemptStarted_ = now;
    network_ = std::make_unique<ClientNetwork>(address_);
  }
  const udt::ConnectState state =
      network_->started ? udt::GetConnectState(network_->socket) : udt::ConnectState::kFailed;
  if (state == udt::ConnectState::kConnected) {
    // Counted before the sender can see the socket, so that nothing of the last connection goes to it.
    ConnectionMade();
    connected_.store(network_->socket);
    failureLogged_ = false;
    linkStatus.store(1);
    writeDetailsLog("Connected to the peer");
    return;
  }
  if (state == udt::ConnectState::kConnecting && now - attemptStarted_ < kConnectTimeout) return;
  if (!failureLogged_) {
    writeDetailsLog("Connect failed: " + std::to_string(udt::kErrorNoServer) + ", trying again every " +
                    formatDouble(kConnectRetryPeriod) + " s");
    failureLogged_ = true;
  }
  Drop();
}

void ClientGame::update() {
  if (!address_.peerValid) return;
  if (connected_.load() == udt::kInvalidSocket) Connecting(os::ClockSeconds());
  if (const udt::Socket s = connected_.load(); s != udt::kInvalidSocket) {
    const int n = udt::Receive(s, buffer_.get(), kReceiveCapacity);
    if (n < 0) {
      writeDetailsLog("Connection closed");
      Drop();
      attemptStarted_ = -1e9;  // a lost connection is tried again at once
    } else {
      if (n > 0) {
        StreamReceived(n);
        assembler_.Feed(buffer_.get(), static_cast<size_t>(n),
                        [](const uint8_t* r) { ApplyRecord(DecodeLinkRecord(r), false); });
      }
      CheckSilence(s);
      // A silent connection is given up: a master started again listens for a new one.
      if (PeerSilent()) {
        Drop();
        attemptStarted_ = -1e9;
      }
    }
  }
  ReceiveDatagrams();
}

// ---- Server end
// ---------------------------------------------------------------------------------------------

ServerNetwork::ServerNetwork(const LinkAddress& address) {
  listenSocket = udt::CreateStream();
  if (listenSocket == udt::kInvalidSocket || !address.bindValid ||
      !udt::Bind(listenSocket, address.bind, static_cast<uint16_t>(address.port))) {
    writeDetailsLog("Listen bind failed: " + std::to_string(udt::LastErrorCode()));
    linkStatus.store(2);
    return;
  }
  lastResult = udt::Listen(listenSocket, SOMAXCONN) ? 0 : -1;
}

ServerNetwork::~ServerNetwork() {
  std::lock_guard lock(mutex_);
  for (auto& [number, s] : sessions_) udt::Close(s);
  sessions_.clear();
  udt::Close(waiting_);
  waiting_ = udt::kInvalidSocket;
  udt::Close(listenSocket);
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
