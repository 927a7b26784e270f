/*
 * Holds the simulated world, its variables, positions, objects and connected clients, and turns
 * client calls and time steps into messages. Messages gather in a queue per client while mutex_ is
 * held, and Dispatch later hands them to each client's procedure with the mutex released. Step
 * advances the clocks and serves the standing data requests, while a request by type is answered
 * into the queue at once. The helpers Find, Queue, Fail, QueueEvent, QueueData, PackBlock,
 * SetBase, GetBase and FireEventLocked take no lock themselves, so their callers must hold it.
 */
#include "platform/sim/world.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>

namespace sim {

// One datum of a data definition. The name is kept as the client wrote it and goes through Key at
// each lookup; the order of the slots is the layout of the block.
struct DatumSlot {
  std::string name;
  // Stays Unknown for String256 and LatLonAlt, which are copied without conversion.
  Unit unit;
  DataType type;
};

// A standing request that Step serves. Its id is unique within a client, because RequestData
// overwrites a slot with the same id.
struct RequestSlot {
  RequestId id;
  DataDefinitionId define_id;
  Period period;
  uint32_t flags;
  // False until Step has served the request once. It lets the first block out even under the
  // changed-only flag, and makes a per-second request due without waiting for the next second.
  bool sent;
  std::vector<uint8_t> last;  // the block sent last, for the changed-only flag
};

// One connection; its address is the handle the client holds. The world keeps it by shared_ptr so
// that Dispatch can hold on to it while a procedure closes it.
struct Client {
  std::string name;
  DispatchProc proc = nullptr;
  void* context = nullptr;
  uint32_t send_id = 0;  // numbers the calls, so that an exception can name the one that failed
  // Whole messages, oldest first. They are stored as 64-bit words so that the buffer is aligned
  // for the message structs Dispatch casts it to.
  std::deque<std::vector<uint64_t>> queue;
  std::map<DataDefinitionId, std::vector<DatumSlot>> definitions;
  std::vector<RequestSlot> requests;
  std::multimap<std::string, ClientEventId> system_events;  // upper-case name -> client event
  std::set<ClientEventId> pending_sim_start;                // subscribed, "SimStart" not yet sent
  std::map<ClientEventId, std::string> mapped;              // client event -> upper-case simulator event
  // An event belongs to at most one group; adding it again moves it.
  std::map<ClientEventId, NotificationGroupId> groups;
  std::map<NotificationGroupId, uint32_t> priorities;
};

namespace {

// The client functions read this without holding a world's mutex, hence the atomic.
std::atomic<World*> g_current{nullptr};

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Size of a datum inside a block. PackBlock and SetData both advance by it, which keeps reading
// and writing on the same layout. A value outside the enum gives 0, which AddToDataDefinition
// takes as an invalid type.
size_t SizeOf(DataType t) {
  switch (t) {
    case DataType::Float64:
    case DataType::Int64:
      return 8;
    case DataType::Float32:
    case DataType::Int32:
      return 4;
    case DataType::String256:
      return 256;
    case DataType::LatLonAlt:
      return 24;
  }
  return 0;
}

// Great-circle distance in metres on the mean sphere, for the radius of a request by type.
double DistanceMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRad = M_PI / 180.0;
  const double a = std::sin((lat2 - lat1) * kRad / 2), b = std::sin((lon2 - lon1) * kRad / 2);
  // Haversine form, which stays accurate for short distances; the clamp keeps rounding from taking
  // the root and arcsine outside their domain.
  const double h = std::clamp(a * a + std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * b * b, 0.0, 1.0);
  return 2 * 6371008.8 * std::asin(std::sqrt(h));
}

}  // namespace

World::World() = default;

// Unbinds this world if it is still the current one; a world bound after it stays bound. The
// exchange writes to its first argument on failure, so it needs a local copy of the pointer.
World::~World() {
  World* self = this;
  g_current.compare_exchange_strong(self, nullptr);
}

// The latest call wins, replacing a world bound earlier.
void World::Bind() { g_current.store(this); }
World* World::Current() { return g_current.load(); }

// "EXIT OPEN:1" is variable "EXIT OPEN" with index 1; names match without regard to case, as the simulator's
// do.
std::pair<std::string, int> World::Key(const std::string& name) {
  // The last colon counts, and what follows must be digits to its end. A name such as "A:B" or one
  // ending in a colon therefore stays whole with index 0, and "X" and "X:0" are the same variable.
  const size_t colon = name.rfind(':');
  if (colon != std::string::npos && colon + 1 < name.size()) {
    bool digits = true;
    for (size_t i = colon + 1; i < name.size(); ++i)
      digits = digits && std::isdigit(static_cast<unsigned char>(name[i]));
    if (digits) return {Upper(name.substr(0, colon)), std::atoi(name.c_str() + colon + 1)};
  }
  return {Upper(name), 0};
}

// Stores the value in base units together with the dimension it was written in, so the latest
// writer decides the dimension. Text stored under the same key is left alone.
void World::SetBase(const std::string& name, double value, const Unit& unit) {
  Variable& v = variables_[Key(name)];
  v.dimension = unit.dimension;
  v.base = ToBase(unit, value);
}

// A variable that was never set reads as 0, not as an error.
double World::GetBase(const std::string& name, const Unit& unit) const {
  auto it = variables_.find(Key(name));
  if (it == variables_.end()) return 0.0;
  const Variable& v = it->second;
  // With a different or unknown dimension there is nothing to convert, so the base number comes
  // back as it is: 1000 feet read in knots gives 304.8.
  if (v.dimension != unit.dimension) return v.base;
  return FromBase(unit, v.base);
}

// An unknown unit is turned away before anything is stored, leaving the old value in place.
bool World::SetVariable(const std::string& name, double value, const std::string& units) {
  const Unit u = FindUnit(units);
  if (u.dimension == Dimension::Unknown) return false;
  std::lock_guard lock(mutex_);
  SetBase(name, value, u);
  return true;
}

double World::GetVariable(const std::string& name, const std::string& units) const {
  std::lock_guard lock(mutex_);
  return GetBase(name, FindUnit(units));
}

bool World::SetText(const std::string& name, const std::string& text) {
  std::lock_guard lock(mutex_);
  // Number and text share one entry under the key; setting one leaves the other.
  variables_[Key(name)].text = text;
  return true;
}

// The handle is compared and not dereferenced, so a null handle or one already closed gives null
// here instead of a bad read.
Client* World::Find(Handle handle) const {
  for (const auto& c : clients_)
    if (c.get() == handle) return c.get();
  return nullptr;
}

void World::Queue(Client* c, const void* message, size_t size) {
  // Rounds up to whole words: a 44-byte header with an 8-byte block makes 52 bytes, stored in 7
  // words or 56 bytes. The padding isn't part of the message, so readers must go by the size in
  // its header.
  std::vector<uint64_t> m((size + 7) / 8);
  std::memcpy(m.data(), message, size);
  c->queue.push_back(std::move(m));
}

HResult World::Fail(Client* c, Exception e, uint32_t index) {
  RecvException m{};
  m.size = sizeof m;
  m.version = 1;
  m.id = RecvId::Exception;
  m.exception = e;
  // Callers count the call before they check its arguments, so this is the number of the failing
  // call itself.
  m.send_id = c->send_id;
  m.index = index;
  Queue(c, &m, sizeof m);
  return kOk;  // as the simulator does: the call itself succeeds, the exception message reports the fault
}

// System events pass kUnused as the group, since they belong to none.
void World::QueueEvent(Client* c, NotificationGroupId group, ClientEventId event, uint32_t data) {
  RecvEvent m{};
  m.size = sizeof m;
  m.version = 1;
  m.id = RecvId::Event;
  m.group_id = group;
  m.event_id = event;
  m.data = data;
  Queue(c, &m, sizeof m);
}

HResult World::Open(Handle* handle, const char* name) {
  if (!handle) return kInvalidArgument;
  if (refuse_open_) return kFail;
  auto c = std::make_shared<Client>();
  c->name = name ? name : "";
  RecvOpen m{};
  m.size = sizeof m;
  m.version = 1;
  m.id = RecvId::Open;
  // The struct starts zeroed and the copy stops one short of the array, so the name is always
  // terminated.
  std::strncpy(m.application_name, "Tessaro simhost", sizeof m.application_name - 1);
  m.application_version_major = 10;
  std::lock_guard lock(mutex_);
  // Queued before the client joins the list and under the same lock, so the Open message comes
  // ahead of anything else sent to it. It waits there until CallDispatch installs a procedure.
  Queue(c.get(), &m, sizeof m);
  *handle = c.get();
  clients_.push_back(std::move(c));
  return kOk;
}

HResult World::Close(Handle handle) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& c) { return c.get() == handle; });
  if (it == clients_.end()) return kInvalidArgument;
  // Messages still in the client's queue are dropped with it.
  clients_.erase(it);  // a dispatch in progress keeps its own reference until it returns
  return kOk;
}

// The lock ends with the inner block because Dispatch takes it again and the procedures call back
// into the world. The dispatch serves each client that has a procedure and waiting messages, not
// just this one.
HResult World::CallDispatch(Handle handle, DispatchProc proc, void* context) {
  {
    std::lock_guard lock(mutex_);
    Client* c = Find(handle);
    if (!c || !proc) return kInvalidArgument;
    c->proc = proc;
    c->context = context;
  }
  Dispatch();
  return kOk;
}

void World::Dispatch() {
  // Take each client's messages under the lock, deliver them without it: a procedure calls back into the
  // world.
  struct Work {
    std::shared_ptr<Client> client;
    DispatchProc proc;
    void* context;
    std::deque<Message> messages;
  };
  std::vector<Work> work;
  {
    std::lock_guard lock(mutex_);
    for (const auto& c : clients_) {
      // Without a procedure the messages stay queued, so nothing sent before the first
      // CallDispatch is lost.
      if (!c->proc || c->queue.empty()) continue;
      // The queue moves out whole, so messages a procedure causes during delivery land in the
      // emptied queue and wait for a later dispatch. The copied shared_ptr keeps the client alive
      // for the loop below.
      work.push_back({c, c->proc, c->context, std::move(c->queue)});
      // A moved-from deque is valid but its content is unspecified; this makes it empty for
      // certain.
      c->queue.clear();
    }
  }
  for (Work& w : work) {
    for (const Message& m : w.messages) {
      {
        // A client closed by an earlier message (its own procedure, say) gets nothing more.
        std::lock_guard lock(mutex_);
        // Checked before each message, since the previous one may have closed the client; the rest
        // of its messages are then dropped.
        if (!Find(w.client.get())) break;
      }
      const Recv* r = reinterpret_cast<const Recv*>(m.data());
      w.proc(r, r->size, w.context);
    }
  }
}

// Names of the numeric variables in the clients' definitions, sorted and without repeats. They are
// compared as written, so two spellings that differ in case both appear.
std::vector<std::string> World::DefinedVariables() const {
  std::lock_guard lock(mutex_);
  std::set<std::string> names;
  for (const auto& c : clients_)
    for (const auto& [id, slots] : c->definitions)
      for (const DatumSlot& d : slots)
        if (d.type != DataType::String256 && d.type != DataType::LatLonAlt) names.insert(d.name);
  return {names.begin(), names.end()};
}

// Appends one datum to a definition, creating the definition with its first datum. A datum that
// fails a check is reported and not added, so the later ones move up and the block is shorter than
// the client planned.
HResult World::AddToDataDefinition(Handle handle, DataDefinitionId define_id, const char* datum_name,
                                   const char* units, DataType type) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  if (!datum_name || !*datum_name) return Fail(c, Exception::NameUnrecognized, 2);
  if (SizeOf(type) == 0) return Fail(c, Exception::InvalidDataType, 4);
  Unit unit;
  if (type != DataType::String256 && type != DataType::LatLonAlt) {
    unit = FindUnit(units ? units : "");
    if (unit.dimension == Dimension::Unknown) return Fail(c, Exception::UnrecognizedUnits, 3);
  }
  // Repeated variables keep their own slot each.
  c->definitions[define_id].push_back({datum_name, unit, type});
  return kOk;
}

// Registers, replaces or cancels a standing request; the data itself comes from Step. The
// definition must already exist, even to cancel.
HResult World::RequestData(Handle handle, RequestId request_id, DataDefinitionId define_id,
                           ObjectId object_id, Period period, uint32_t flags) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  if (object_id != kObjectIdUser) return Fail(c, Exception::InvalidObjectId, 4);
  if (!c->definitions.count(define_id)) return Fail(c, Exception::UnrecognizedId, 3);
  auto it = std::find_if(c->requests.begin(), c->requests.end(),
                         [&](const RequestSlot& r) { return r.id == request_id; });
  // Cancelling a request that isn't there is no error.
  if (period == Period::Never) {
    if (it != c->requests.end()) c->requests.erase(it);
    return kOk;
  }
  // A replaced request starts over with sent false, so its first block goes out even if the values
  // are the same as before.
  RequestSlot slot{request_id, define_id, period, flags, false, {}};
  if (it != c->requests.end())
    *it = slot;
  else
    c->requests.push_back(slot);
  return kOk;
}

// Writes a block into the user aircraft's variables, where the next Step or request by type finds
// it. The checks come before the first write, so a refused block changes nothing.
HResult World::SetData(Handle handle, DataDefinitionId define_id, ObjectId object_id, uint32_t array_count,
                       uint32_t unit_size, const void* data) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  if (object_id != kObjectIdUser) return Fail(c, Exception::InvalidObjectId, 2);
  auto def = c->definitions.find(define_id);
  if (def == c->definitions.end()) return Fail(c, Exception::UnrecognizedId, 1);
  size_t expected = 0;
  // The block must match the definition to the byte: a Float64, an Int32 and a LatLonAlt need 8 +
  // 4 + 24 = 36.
  for (const DatumSlot& d : def->second) expected += SizeOf(d.type);
  if (array_count != 1 || unit_size != expected || !data) return Fail(c, Exception::InvalidDataSize, 5);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (const DatumSlot& d : def->second) {
    switch (d.type) {
      case DataType::Float64: {
        double v;
        // The data is packed without gaps and may be unaligned for its type, so each datum is
        // copied out instead of read through a cast pointer.
        std::memcpy(&v, p, 8);
        SetBase(d.name, v, d.unit);
        break;
      }
      case DataType::Float32: {
        float v;
        std::memcpy(&v, p, 4);
        SetBase(d.name, v, d.unit);
        break;
      }
      case DataType::Int32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        SetBase(d.name, v, d.unit);
        break;
      }
      case DataType::Int64: {
        int64_t v;
        std::memcpy(&v, p, 8);
        SetBase(d.name, static_cast<double>(v), d.unit);
        break;
      }
      case DataType::LatLonAlt: {
        LatLonAlt v;
        std::memcpy(&v.latitude, p, 8);
        std::memcpy(&v.longitude, p + 8, 8);
        std::memcpy(&v.altitude, p + 16, 8);
        // Positions live in a map of their own, apart from the numeric variables, and keep degrees
        // and metres as given.
        positions_[Key(d.name)] = v;
        break;
      }
      case DataType::String256: {
        const char* s = reinterpret_cast<const char*>(p);
        // The length is bounded, so a text that fills the whole field without a terminator is
        // still read correctly.
        variables_[Key(d.name)].text = std::string(s, strnlen(s, 256));
        break;
      }
    }
    p += SizeOf(d.type);
  }
  return kOk;
}

// Any non-empty name is accepted, as there is no list to check against; a name the host never
// sends simply brings no events.
HResult World::SubscribeToSystemEvent(Handle handle, ClientEventId event_id, const char* name) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  if (!name || !*name) return Fail(c, Exception::NameUnrecognized, 2);
  const std::string key = Upper(name);
  // Several subscriptions may share one client event id (the simulator allows it).
  c->system_events.emplace(key, event_id);
  // The next Step sends this once and clears it, so a client that subscribes late still gets its
  // start event.
  if (key == "SIMSTART") c->pending_sim_start.insert(event_id);
  return kOk;
}

HResult World::MapClientEvent(Handle handle, ClientEventId event_id, const char* sim_event_name) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  if (!sim_event_name || !*sim_event_name) return Fail(c, Exception::NameUnrecognized, 2);
  // An event id can be mapped once, but several ids may map to the same simulator event, and each
  // then gets its own message.
  if (c->mapped.count(event_id)) return Fail(c, Exception::EventIdDuplicate, 1);
  c->mapped[event_id] = Upper(sim_event_name);
  return kOk;
}

// The event must be mapped first. A second call with another group moves the event there.
HResult World::AddToGroup(Handle handle, NotificationGroupId group_id, ClientEventId event_id) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  if (!c->mapped.count(event_id)) return Fail(c, Exception::UnrecognizedId, 2);
  c->groups[event_id] = group_id;
  return kOk;
}

HResult World::SetGroupPriority(Handle handle, NotificationGroupId group_id, uint32_t priority) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  c->priorities[group_id] = priority;
  return kOk;
}

// Goes through the client's own mapping to the simulator event, then to the clients that listen
// for it, the sender included if it has the event in a group.
HResult World::Transmit(Handle handle, ObjectId object_id, ClientEventId event_id, uint32_t data) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  if (object_id != kObjectIdUser) return Fail(c, Exception::InvalidObjectId, 1);
  auto it = c->mapped.find(event_id);
  if (it == c->mapped.end()) return Fail(c, Exception::UnrecognizedId, 2);
  FireEventLocked(it->second, data);
  return kOk;
}

// Expects the name in upper case, as the mapped names are stored, and the mutex held. The event is
// logged even if no client receives it.
void World::FireEventLocked(const std::string& upper_name, uint32_t data) {
  fired_.push_back({upper_name, data});
  // Only events in a notification group reach a client; a mapped event outside any group can be transmitted
  // but is not delivered.
  for (const auto& c : clients_) {
    for (const auto& [event_id, name] : c->mapped) {
      if (name != upper_name) continue;
      auto g = c->groups.find(event_id);
      if (g != c->groups.end()) QueueEvent(c.get(), g->second, event_id, data);
    }
  }
}

void World::FireEvent(const std::string& sim_event_name, uint32_t data) {
  std::lock_guard lock(mutex_);
  FireEventLocked(Upper(sim_event_name), data);
}

// Sends one message per matching subscription, so a client subscribed twice to a name gets two.
void World::SendSystemEvent(const std::string& name, uint32_t data) {
  std::lock_guard lock(mutex_);
  const std::string key = Upper(name);
  for (const auto& c : clients_) {
    auto range = c->system_events.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) QueueEvent(c.get(), kUnused, it->second, data);
  }
}

// Advances the world by dt seconds and queues what falls due. The clocks move first, so the blocks
// packed below already carry the new time. Nothing is delivered here; that takes a Dispatch.
void World::Step(double dt) {
  std::lock_guard lock(mutex_);
  // Written as a negation so that NaN is caught along with negative steps.
  if (!(dt >= 0)) dt = 0;  // a bad step moves no clock
  const Unit seconds = FindUnit("seconds");
  const double absolute = GetBase("ABSOLUTE TIME", seconds) + dt;
  SetBase("ABSOLUTE TIME", absolute, seconds);
  SetBase("ELAPSED SECONDS", GetBase("ELAPSED SECONDS", seconds) + dt, seconds);
  // Times of day run round the clock.
  for (const char* name : {"ZULU TIME", "LOCAL TIME"}) {
    // 86399.5 plus a step of 1 wraps to 0.5. The remainder is negative when the variable was set
    // below zero, and the next line brings it back into the day.
    const double t = std::fmod(GetBase(name, seconds) + dt, 86400.0);
    SetBase(name, t < 0 ? t + 86400.0 : t, seconds);
  }

  // True when a whole second was crossed, as from 10.9 to 11.1. A step of several seconds still
  // counts once, so "1sec" subscribers get one event for it, not several.
  const bool new_second = std::floor(absolute) > std::floor(last_second_) || dt >= 1.0;
  last_second_ = absolute;
  for (const auto& c : clients_) {
    for (ClientEventId id : c->pending_sim_start) QueueEvent(c.get(), kUnused, id, 0);
    c->pending_sim_start.clear();
    if (new_second) {
      auto range = c->system_events.equal_range("1SEC");
      for (auto it = range.first; it != range.second; ++it) QueueEvent(c.get(), kUnused, it->second, 0);
    }
    // The iterator is advanced by hand because a one-time request is erased inside the loop.
    for (auto r = c->requests.begin(); r != c->requests.end();) {
      const bool due = r->period == Period::SimFrame || r->period == Period::VisualFrame ||
                       (r->period == Period::Second && (new_second || !r->sent)) ||
                       (r->period == Period::Once && !r->sent);
      auto def = c->definitions.find(r->define_id);
      if (!due || def == c->definitions.end()) {
        ++r;
        continue;
      }
      std::vector<uint8_t> block = PackBlock(r->define_id, c.get(), variables_);
      // The packed bytes are compared, not the variables, so a change the type cannot show doesn't
      // count: an Int32 going from 10.2 to 10.7 stays 10 and isn't sent again.
      const bool changed = !r->sent || block != r->last;
      if (!(r->flags & kRequestFlagChanged) || changed)
        QueueData(c.get(), RecvId::SimObjectData, r->id, kObjectIdUser, r->define_id, r->flags, 1, 1, block);
      r->sent = true;
      r->last = std::move(block);
      if (r->period == Period::Once)
        r = c->requests.erase(r);
      else
        ++r;
    }
  }
}

// Builds a definition's block from the given variables: the user aircraft's or those of another
// object. Each slot starts as zeros, so a variable that is missing reads as 0 or as empty text,
// and the size depends on the definition alone.
std::vector<uint8_t> World::PackBlock(DataDefinitionId define_id, const Client* c,
                                      const VariableMap& vars) const {
  std::vector<uint8_t> block;
  auto def = c->definitions.find(define_id);
  if (def == c->definitions.end()) return block;
  for (const DatumSlot& d : def->second) {
    const size_t at = block.size();
    block.resize(at + SizeOf(d.type), 0);
    uint8_t* p = block.data() + at;
    if (d.type == DataType::String256) {
      auto v = vars.find(Key(d.name));
      // At most 255 characters are copied, which leaves the last byte zero as the terminator.
      if (v != vars.end()) std::memcpy(p, v->second.text.c_str(), std::min<size_t>(255, v->second.text.size()));
      continue;
    }
    if (d.type == DataType::LatLonAlt) {
      auto v = positions_.find(Key(d.name));
      // Positions are kept for the user aircraft alone. Comparing the map's address tells whether
      // the block is for it; for another object the field stays zero.
      if (v != positions_.end() && &vars == &variables_) {
        std::memcpy(p, &v->second.latitude, 8);
        std::memcpy(p + 8, &v->second.longitude, 8);
        std::memcpy(p + 16, &v->second.altitude, 8);
      }
      continue;
    }
    double value = 0.0;
    auto v = vars.find(Key(d.name));
    if (v != vars.end())
      value = v->second.dimension != d.unit.dimension ? v->second.base : FromBase(d.unit, v->second.base);
    if (d.type == DataType::Float64) std::memcpy(p, &value, 8);
    if (d.type == DataType::Float32) {
      const float f = static_cast<float>(value);
      std::memcpy(p, &f, 4);
    }
    if (d.type == DataType::Int32) {
      // Casting NaN or an out-of-range double is undefined, so both are handled first: 3e9 becomes
      // 2147483647 and NaN becomes 0. Fractions are cut toward zero.
      const int32_t i =
          std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0)) : 0;
      std::memcpy(p, &i, 4);
    }
    if (d.type == DataType::Int64) {
      // The limit lies a little below 2^63, about 9.223e18, because the largest int64 has no exact
      // double and would round up out of range.
      const int64_t i = std::isfinite(value) ? static_cast<int64_t>(std::clamp(value, -9.2e18, 9.2e18)) : 0;
      std::memcpy(p, &i, 8);
    }
  }
  return block;
}

void World::QueueData(Client* c, RecvId id, RequestId request_id, ObjectId object_id,
                      DataDefinitionId define_id, uint32_t flags, uint32_t entry, uint32_t out_of,
                      const std::vector<uint8_t>& block) {
  // A reply limit cuts the block, as a definition with a failed entry would deliver less than the client
  // expects.
  const size_t bytes = reply_limit_ ? std::min<size_t>(block.size(), reply_limit_) : block.size();
  RecvSimObjectData head{};
  head.size = static_cast<uint32_t>(sizeof head + bytes);
  head.version = 1;
  head.id = id;
  head.request_id = request_id;
  head.object_id = object_id;
  head.define_id = define_id;
  head.flags = flags;
  head.entry_number = entry;
  head.out_of = out_of;
  auto def = c->definitions.find(define_id);
  head.define_count = def == c->definitions.end() ? 0 : static_cast<uint32_t>(def->second.size());
  head.data_size = static_cast<uint32_t>(bytes);
  std::vector<uint8_t> m(sizeof head + bytes);
  std::memcpy(m.data(), &head, sizeof head);
  if (bytes) std::memcpy(m.data() + sizeof head, block.data(), bytes);
  Queue(c, m.data(), m.size());
}

// Finds the matching objects first and queues afterwards, because each message carries the total
// count. The pointers in found lead into variables_ and objects_ and hold because the mutex is
// kept throughout.
HResult World::RequestDataByType(Handle handle, RequestId request_id, DataDefinitionId define_id,
                                 uint32_t radius_metres, SimObjectType type) {
  std::lock_guard lock(mutex_);
  Client* c = Find(handle);
  if (!c) return kInvalidArgument;
  ++c->send_id;
  auto def = c->definitions.find(define_id);
  if (def == c->definitions.end()) return Fail(c, Exception::UnrecognizedId, 3);
  const Unit degrees = FindUnit("degrees");
  const double lat0 = GetBase("PLANE LATITUDE", degrees), lon0 = GetBase("PLANE LONGITUDE", degrees);
  struct Found {
    ObjectId id;
    const VariableMap* vars;
  };
  std::vector<Found> found;
  // The user aircraft is at the centre, so it needs no distance test. It counts as an aircraft,
  // not as a helicopter, boat or ground object.
  if (type == SimObjectType::User || type == SimObjectType::Aircraft || type == SimObjectType::All)
    found.push_back({kObjectIdUser, &variables_});
  if (type != SimObjectType::User) {
    for (const Object& o : objects_) {
      if (type != SimObjectType::All && o.type != type) continue;
      auto lat = o.variables.find(Key("PLANE LATITUDE")), lon = o.variables.find(Key("PLANE LONGITUDE"));
      // The base unit is radians and DistanceMetres takes degrees. An object without a position is
      // taken to be at 0, 0.
      const double la = lat == o.variables.end() ? 0.0 : FromBase(degrees, lat->second.base);
      const double lo = lon == o.variables.end() ? 0.0 : FromBase(degrees, lon->second.base);
      // Radius 0 switches the distance test off, so objects of the type match wherever they are.
      if (radius_metres == 0 || DistanceMetres(lat0, lon0, la, lo) <= radius_metres) found.push_back({o.id, &o.variables});
    }
  }
  if (found.empty()) {
    // Packing against an empty map gives the block's size for this definition.
    std::vector<uint8_t> zeros(PackBlock(define_id, c, VariableMap{}).size(), 0);
    QueueData(c, RecvId::SimObjectDataByType, request_id, 0, define_id, 0, 0, 0, zeros);
    return kOk;
  }
  const uint32_t n = static_cast<uint32_t>(found.size());
  for (uint32_t i = 0; i < n; ++i)
    QueueData(c, RecvId::SimObjectDataByType, request_id, found[i].id, define_id, 0, i + 1, n,
              PackBlock(define_id, c, *found[i].vars));
  return kOk;
}

void World::SetLatLonAlt(const std::string& name, double latitude, double longitude, double altitude_m) {
  std::lock_guard lock(mutex_);
  // Separate from variables such as "PLANE LATITUDE": setting this doesn't move the point from
  // which a request by type measures its radius.
  positions_[Key(name)] = {latitude, longitude, altitude_m};
}

// Ids count up and aren't given out again after RemoveObject or ClearObjects, so an old id cannot
// come to mean a new object.
uint32_t World::AddObject(SimObjectType type) {
  std::lock_guard lock(mutex_);
  objects_.push_back({next_object_id_, type, {}});
  return next_object_id_++;
}

// False for an unknown unit as well as for an id not in the list; nothing is stored in either
// case.
bool World::SetObjectVariable(uint32_t object_id, const std::string& name, double value,
                              const std::string& units) {
  const Unit u = FindUnit(units);
  if (u.dimension == Dimension::Unknown) return false;
  std::lock_guard lock(mutex_);
  for (Object& o : objects_) {
    if (o.id != object_id) continue;
    Variable& v = o.variables[Key(name)];
    v.dimension = u.dimension;
    v.base = ToBase(u, value);
    return true;
  }
  return false;
}

bool World::SetObjectText(uint32_t object_id, const std::string& name, const std::string& text) {
  std::lock_guard lock(mutex_);
  for (Object& o : objects_) {
    if (o.id != object_id) continue;
    o.variables[Key(name)].text = text;
    return true;
  }
  return false;
}

bool World::RemoveObject(uint32_t object_id) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](const Object& o) { return o.id == object_id; });
  if (it == objects_.end()) return false;
  objects_.erase(it);
  return true;
}

void World::ClearObjects() {
  std::lock_guard lock(mutex_);
  objects_.clear();
}

int World::ObjectCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(objects_.size());
}

// Applies to data blocks queued from now on; those already waiting keep their length.
void World::SetReplyLimit(uint32_t max_bytes) {
  std::lock_guard lock(mutex_);
  reply_limit_ = max_bytes;
}

// Affects new connections; clients already open carry on.
void World::SetRefuseOpen(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_open_ = refuse;
}

void World::SendWeatherObservation(RequestId request_id, const std::string& metar) {
  std::lock_guard lock(mutex_);
  RecvWeatherObservation head{};
  // Longer texts are cut to 2047 characters, so with the terminator at most 2048 bytes follow the
  // header.
  const std::string text = metar.substr(0, 2047);
  head.size = static_cast<uint32_t>(sizeof head + text.size() + 1);
  head.version = 1;
  head.id = RecvId::WeatherObservation;
  head.request_id = request_id;
  // The zero fill supplies the terminator, as the copy below brings the characters alone.
  std::vector<uint8_t> m(head.size, 0);
  std::memcpy(m.data(), &head, sizeof head);
  std::memcpy(m.data() + sizeof head, text.data(), text.size());
  for (const auto& c : clients_) Queue(c.get(), m.data(), m.size());
}

void World::SendCloudState(RequestId request_id, const std::vector<uint8_t>& densities, uint32_t reported_size) {
  std::lock_guard lock(mutex_);
  RecvCloudState head{};
  head.size = static_cast<uint32_t>(sizeof head + densities.size());
  head.version = 1;
  head.id = RecvId::CloudState;
  head.request_id = request_id;
  // Taken from the caller and not from the vector, whose length goes into size; the cloud-state
  // request passes 4096 for both.
  head.array_size = reported_size;
  std::vector<uint8_t> m(head.size, 0);
  std::memcpy(m.data(), &head, sizeof head);
  if (!densities.empty()) std::memcpy(m.data() + sizeof head, densities.data(), densities.size());
  for (const auto& c : clients_) Queue(c.get(), m.data(), m.size());
}

// Returns a copy, which the caller can read after the lock is gone while further events are
// logged.
std::vector<World::FiredEvent> World::FiredEvents() const {
  std::lock_guard lock(mutex_);
  return fired_;
}

int World::ClientCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(clients_.size());
}

// Unlike variable and event names, client names are compared with regard to case.
bool World::HasClient(const std::string& name) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : clients_)
    if (c->name == name) return true;
  return false;
}

}  // namespace sim
