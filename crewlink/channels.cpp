/*
 * Carries the records of two linked simulators over a reliable stream and a datagram socket, as a
 * client end that connects or a server end that listens. Outgoing stream records wait in a locked
 * queue until FlushStream() moves them through a StreamOutbox to the socket. update() does the
 * receiving: it makes or takes the connection, feeds stream bytes to an assembler and drains the
 * datagrams. The two sides meet in connection_, which is raised before a new socket is shown;
 * TakeNewConnection() must then run before FlushStream() sends on it.
 */
#include "crewlink/channels.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "crewlink/apply.h"
#include "crewlink/link_state.h"
#include "platform/os/clock.h"

namespace crewlink {

// Skips blanks and one sign, then takes digits up to the first other character; text without
// digits gives 0. So "5000 x" gives 5000, and "99999999" stops at 9999999, which
// ResolveLinkAddress() refuses as out of range.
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
  // Datagrams use port + 1, so the highest usable port is 65534: 65535 still fits 16 bits. A bad
  // port also clears peerValid, which keeps both ends from opening a socket.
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
  // Each momentary record counts, so it is never merged with another and is refused once kMaxKeys
  // are waiting. For the others just the newest value matters, so one item per kind is enough.
  if (momentary) {
    if (keys_ >= kMaxKeys) return false;
    ++keys_;
  } else {
    auto it = waiting_.find(KindOf(record));
    if (it != waiting_.end()) {
      // waiting_ holds running sequence numbers, not positions, so they stay right while the front
      // is popped: number 13 with firstSequence_ 12 is items_[1]. The new value takes the old
      // one's place in the line.
      items_[it->second - firstSequence_].record = record;
      return true;
    }
    waiting_[KindOf(record)] = firstSequence_ + items_.size();
  }
  items_.push_back({record, momentary});
  return true;
}

// Needs a non-empty queue. With its kind gone from waiting_, the next value of that kind is
// appended anew instead of being written into an item that has left.
void StreamOutbox::PopFront() {
  const Item& front = items_.front();
  if (front.momentary)
    --keys_;
  else
    waiting_.erase(KindOf(front.record));
  items_.pop_front();
  ++firstSequence_;
}

// The unsent rest of a record goes too, as it would put a new connection out of step.
// firstSequence_ can stay, since no number based on it is left in waiting_.
void StreamOutbox::Clear() {
  partial_.clear();
  items_.clear();
  waiting_.clear();
  keys_ = 0;
}

// Sends the rest of a cut record, then whole ones, until the stream takes less than offered. Items
// stay queued until send() reports them taken. kAllTaken is also returned after 16 full calls, 16
// * 56 = 896 records, with any remainder left for the next flush.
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
    // The stream took the head of one more record. Its tail is kept as bytes and the item is
    // popped, so that a newer value cannot change a record that is half sent. For example, an old
    // rest of 5 bytes, two records and 7 bytes taken give whole 2 and part 7: three items are
    // popped, and the third one's bytes from the eighth on become partial_.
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

// Queues the record for FlushStream() to send. A full queue refuses the new record and keeps the
// old ones; the log line is written after the lock is released.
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

// Returns true once for each new connection it sees. What waited for the old one is dropped, so
// the greeting is the first record out; the server end refuses a connection that starts with
// another. outbox_ has no lock, so this and FlushStream() belong on one thread.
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
  // The socket is read before the count, the reverse of the order in which they are set. Whoever
  // sees a new socket here also sees the new count, and the test below holds the records back
  // until TakeNewConnection() has run.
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

// The peer's ApplyRecord() stores the opposite of what it gets, so a role of 1 here becomes 0
// there.
void LinkEnd::sendRole() { sendReliable(kTypeRole, 0, linkRole.load(), 0); }

// A true answer also starts the next period, so a caller that does not send then skips that
// heartbeat.
bool LinkEnd::HeartbeatDue() {
  const double now = os::ClockSeconds();
  if (now - lastHeartbeat_.load() < kHeartbeatPeriod) return false;
  lastHeartbeat_.store(now);
  return true;
}

void LinkEnd::Heard() { lastHeard_.store(os::ClockSeconds()); }

// A record counts as a sign of life when ApplyRecord() accepts it; a refused one that still parses
// neither counts nor closes the connection. After one that does not parse, the remaining bytes are
// ignored, and false tells the caller to give up the connection.
bool LinkEnd::StreamReceived(StreamAssembler& assembler, int bytes) {
  streamBytes_ += static_cast<uint64_t>(bytes);
  bool parses = true;
  assembler.Feed(buffer_.get(), static_cast<size_t>(bytes), [&](const uint8_t* bytes_of_record) {
    if (!parses) return;
    const LinkRecord r = DecodeLinkRecord(bytes_of_record);
    if (!StreamRecordParses(r)) {
      parses = false;
      writeDetailsLog("Records from the peer no longer parse (type " + std::to_string(r.type) + ", index " +
                      std::to_string(r.index) + "), connection closed");
      return;
    }
    if (ApplyRecord(r, false)) Heard();
  });
  if (!parses) {
    assembler.Clear();
    linkStatus.store(2);
  }
  return parses;
}

// Must run before the new socket is published. Heard() restarts the silence clock; without it a
// connection made after a long gap would be judged silent at once.
void LinkEnd::ConnectionMade() {
  Heard();
  silent_ = false;
  ++connection_;
}

// Acts on the change, so status and log are written once per silence. The server end keeps a
// silent session until the peer greets on a new connection, so the old one can recover.
void LinkEnd::CheckSilence() {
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
  constexpr int kMaxPerCycle = 512;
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
  // Connect() runs on the connector's thread and reports through state_, so update() polls and
  // does not wait for it. A socket that cannot be made or bound counts as a failed attempt and is
  // retried like one.
  socket = udt::CreateStream();
  bool ok = socket != udt::kInvalidSocket && address.peerValid && address.bindValid;
  // With a configured local address the stream leaves from it too, so that the peer knows it.
  if (ok && address.bind != 0) ok = udt::Bind(socket, address.bind, 0);
  if (!ok || !connector_.Start([this, peer = address.peer, port = static_cast<uint16_t>(address.port)] {
        state_.store(udt::Connect(socket, peer, port) ? State::kConnected : State::kFailed);
      }))
    state_.store(State::kFailed);
}

// The connector uses this object and its socket, so it must have ended before the members go.
ClientNetwork::~ClientNetwork() {
  udt::Close(socket);
  connector_.Join();
}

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

// The socket is withdrawn from connected_ before reset() closes it. Clearing a half-received
// record lets the next connection begin on a record boundary.
void ClientGame::Drop() {
  connected_.store(udt::kInvalidSocket);
  network_.reset();
  assembler_.Clear();
  linkStatus.store(2);
}

// One step per update(): start an attempt, wait for it, or take its result. The retry period
// counts from the start of the last attempt, and a run of failures is logged once.
void ClientGame::Connecting(double now) {
  if (!network_) {
    if (now - attemptStarted_ < kConnectRetryPeriod) return;
    attemptStarted_ = now;
    network_ = std::make_unique<ClientNetwork>(address_);
  }
  const ClientNetwork::State state = network_->state();
  if (state == ClientNetwork::State::kConnected) {
    // Counted before the sender can see the socket, so that nothing of the last connection goes to it.
    ConnectionMade();
    connected_.store(network_->socket);
    failureLogged_ = false;
    linkStatus.store(1);
    writeDetailsLog("Connected to the peer");
    return;
  }
  if (state == ClientNetwork::State::kConnecting) return;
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
    if (n < 0) writeDetailsLog("Connection closed");
    // A connection that broke, went out of step or fell silent is given up and made again at once: a master
    // started again listens for a new one.
    bool lost = n < 0 || (n > 0 && !StreamReceived(assembler_, n));
    if (!lost) {
      CheckSilence();
      lost = PeerSilent();
    }
    if (lost) {
      Drop();
      // Far enough in the past that the next update() passes the kConnectRetryPeriod test at once.
      attemptStarted_ = -1e9;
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
  lastResult = udt::Listen(listenSocket, kListenBacklog) ? 0 : -1;
}

ServerNetwork::~ServerNetwork() {
  CloseSession();
  for (const Candidate& c : candidates_) udt::Close(c.socket);
  candidates_.clear();
  udt::Close(listenSocket);
}

// Takes at most one connection a call. Those from other addresses are counted before they are
// refused, so they use up the allowance too. When the list is full, the oldest makes room.
void ServerNetwork::AcceptPending(uint32_t peer, double now) {
  if (listenSocket == udt::kInvalidSocket) return;
  if (now - acceptWindow_ >= 1.0) {
    acceptWindow_ = now;
    acceptsInWindow_ = 0;
  }
  if (acceptsInWindow_ >= kAcceptsPerSecond) return;
  uint32_t from = 0;
  const udt::Socket s = udt::Accept(listenSocket, &from);
  if (s == udt::kInvalidSocket) return;
  ++acceptsInWindow_;
  if (from != peer) {
    udt::Close(s);
    LogRefused("stream connection from " + net::FormatIpv4(from));
    return;
  }
  if (candidates_.size() >= kMaxCandidates) {
    udt::Close(candidates_.front().socket);
    candidates_.erase(candidates_.begin());
    LogRefused("stream connection from the peer that had not greeted, for a newer one");
  }
  candidates_.push_back({s, now});
}

void ServerNetwork::ReadCandidates(double now) {
  for (size_t i = 0; i < candidates_.size();) {
    Candidate& c = candidates_[i];
    std::string refused;
    if (!c.greeted) {
      // Only the first record: what follows it waits in the library until the connection is the session.
      const int n = udt::Receive(c.socket, c.first + c.have, static_cast<int>(kLinkRecordSize - c.have));
      if (n < 0)
        refused = "stream connection from the peer closed before it greeted";
      else
        c.have += static_cast<size_t>(n);
      // Reading exactly one record here keeps the greeting out of the session's assembler, which
      // starts with the record after it.
      if (refused.empty() && c.have == kLinkRecordSize) {
        const LinkRecord r = DecodeLinkRecord(c.first);
        c.greeted = IsGreeting(r);
        if (!c.greeted)
          refused = "stream connection from the peer whose first record is no greeting (type " +
                    std::to_string(r.type) + ")";
      }
      if (refused.empty() && !c.greeted && now - c.since > kGreetingLimit)
        refused =
            "stream connection from the peer that sent no greeting in " + formatDouble(kGreetingLimit) + " s";
    } else if (udt::IsBroken(c.socket)) {
      refused = "stream connection from the peer closed before it was taken";
    }
    if (refused.empty()) {
      ++i;
      continue;
    }
    udt::Close(c.socket);
    candidates_.erase(candidates_.begin() + static_cast<std::ptrdiff_t>(i));
    LogRefused(refused);
  }
}

bool ServerNetwork::HasGreetedCandidate() const {
  for (const Candidate& c : candidates_)
    if (c.greeted) return true;
  return false;
}

int ServerNetwork::PromoteGreeted() {
  // The newest greeted candidate; an older greeted one is the peer's earlier attempt.
  auto it = candidates_.end();
  for (auto c = candidates_.begin(); c != candidates_.end(); ++c)
    if (c->greeted) it = c;
  if (it == candidates_.end()) return -1;
  const udt::Socket s = it->socket;
  candidates_.erase(it);
  std::lock_guard lock(mutex_);
  udt::Close(session_);
  session_ = s;
  sessionNumber_ = nextConnection_++;
  return sessionNumber_;
}

void ServerNetwork::CloseSession() {
  std::lock_guard lock(mutex_);
  udt::Close(session_);
  session_ = udt::kInvalidSocket;
  sessionNumber_ = -1;
}

udt::Socket ServerNetwork::SessionSocket() {
  std::lock_guard lock(mutex_);
  return session_;
}

size_t ServerNetwork::HeldConnections() { return candidates_.size() + (sessionNumber_ >= 0 ? 1 : 0); }

// Returns the byte count, 0 when nothing waits or the number is not the current session's, and
// kConnectionRemoved after a failed read, when the session is already closed.
int ServerNetwork::receiveData(int connection, uint8_t* buffer, int capacity) {
  if (connection < 0 || connection != sessionNumber_) return 0;
  // Only this thread closes the session, so the socket stays valid while it reads.
  const int n = udt::Receive(session_, buffer, capacity);
  lastResult = n;
  if (n >= 0) return n;
  writeDetailsLog("Connection forcefully closed and session ID removed, now listening again.");
  linkStatus.store(2);
  CloseSession();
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

// The takeover comes after the session has been read, so a session lost in this pass can be
// replaced in the same pass.
void ServerGame::update() {
  if (!network_) return;
  const double now = os::ClockSeconds();
  network_->AcceptPending(address_.peer, now);
  network_->ReadCandidates(now);
  if (const int session = network_->SessionNumber(); session >= 0) {
    const int n = network_->receiveData(session, buffer_.get(), kReceiveCapacity);
    if (n == ServerNetwork::kConnectionRemoved) {
      assembler_.Clear();
    } else if (n > 0 && !StreamReceived(assembler_, n)) {
      network_->CloseSession();
    } else {
      CheckSilence();
    }
  }
  // A peer that greets on a new connection while the session is gone or silent has come back (a restart,
  // or its old connection lost): the new connection is the session from now on.
  if (network_->HasGreetedCandidate() && (network_->SessionNumber() < 0 || PeerSilent())) {
    if (network_->SessionNumber() >= 0) writeDetailsLog("Silent connection closed, the peer's new one taken");
    // A silent session may have left part of a record behind, which the new connection must not
    // continue.
    assembler_.Clear();
    ConnectionMade();  // counted before the sender can see the socket
    const int number = network_->PromoteGreeted();
    linkStatus.store(1);
    writeDetailsLog("client " + std::to_string(number) + " has been connected to the server");
  }
  ReceiveDatagrams();
}

}  // namespace crewlink
