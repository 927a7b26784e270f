#include "crewlink/channels.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "crewlink/apply.h"
#include "crewlink/link_state.h"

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
  } else if (n > 0) {
    assembler_.Feed(buffer_.get(), static_cast<size_t>(n),
                    [](const uint8_t* r) { ApplyRecord(DecodeLinkRecord(r), false); });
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
  udt::Close(listenSocket);
  udt::Cleanup();
}

bool ServerNetwork::AcceptPending(uint32_t peer) {
  if (listenSocket == udt::kInvalidSocket) return false;
  uint32_t from = 0;
  const udt::Socket s = udt::Accept(listenSocket, &from);
  if (s == udt::kInvalidSocket) return false;
  if (from != peer) {
    udt::Close(s);
    LogRefused("stream connection from " + net::FormatIpv4(from));
    return false;
  }
  udt::SetNonBlocking(s);
  std::lock_guard lock(mutex_);
  const int number = nextConnection_++;
  sessions_[number] = s;
  linkStatus.store(1);
  std::printf("client %d has been connected to the server\n", number);
  return true;
}

std::vector<int> ServerNetwork::ConnectionNumbers() {
  std::lock_guard lock(mutex_);
  std::vector<int> numbers;
  for (const auto& [number, s] : sessions_) numbers.push_back(number);
  return numbers;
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
  if (sessions_.empty()) linkStatus.store(2);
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
  network_->AcceptPending(address_.peer);
  for (int number : network_->ConnectionNumbers()) {
    const int n = network_->receiveData(number, buffer_.get(), kReceiveCapacity);
    if (n == ServerNetwork::kConnectionRemoved) {
      assemblers_.erase(number);
      return;
    }
    if (n > 0) {
      assemblers_[number].Feed(buffer_.get(), static_cast<size_t>(n),
                               [](const uint8_t* r) { ApplyRecord(DecodeLinkRecord(r), false); });
    }
  }
  ReceiveDatagrams();
}

}  // namespace crewlink
