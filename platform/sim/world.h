#pragma once
// The simulator's side of the client interface: the simulated world the host owns. It holds the user
// aircraft's variables by name (with an index after ':', as in "EXIT OPEN:1") in any unit of their dimension,
// the connected clients with their data definitions, requests, events and message queues, and it sends each
// client its messages in order when the host dispatches.
//
// The host binds one world, advances it once per simulation frame (Step) and then calls Dispatch on its own
// thread; the clients' dispatch procedures run there. Any thread may call the client functions.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/sim_connect.h"
#include "platform/sim/units.h"

namespace sim {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Makes this world the one that the client functions reach; a destroyed world unbinds itself.
  void Bind();
  static World* Current();

  // Variables of the user aircraft. A variable reads 0 until it is set; a read in a unit of another
  // dimension than the one it was set in gives the stored value unconverted. False for an unknown unit.
  bool SetVariable(const std::string& name, double value, const std::string& units);
  double GetVariable(const std::string& name, const std::string& units) const;
  bool SetText(const std::string& name, const std::string& text);

  // A station position as a LATLONALT datum reads it ("NAV VOR LATLONALT:1"): degrees, degrees, metres.
  void SetLatLonAlt(const std::string& name, double latitude, double longitude, double altitude_m);

  // Other simulation objects (scripted traffic). Each has its own variables, read by requests by type; the
  // user aircraft counts as an aircraft there too. Ids start at 1.
  uint32_t AddObject(SimObjectType type);
  bool SetObjectVariable(uint32_t object_id, const std::string& name, double value, const std::string& units);
  bool SetObjectText(uint32_t object_id, const std::string& name, const std::string& text);
  bool RemoveObject(uint32_t object_id);
  void ClearObjects();
  int ObjectCount() const;

  // Faults a test or scenario can ask for: data blocks cut to at most max_bytes (0: whole blocks), and
  // connections refused.
  void SetReplyLimit(uint32_t max_bytes);
  void SetRefuseOpen(bool refuse);
  // Replies of the weather service, to every client.
  void SendWeatherObservation(RequestId request_id, const std::string& metar);
  void SendCloudState(RequestId request_id, const std::vector<uint8_t>& densities, uint32_t reported_size);

  // One simulation frame of dt seconds: moves the clocks ("ABSOLUTE TIME", "ZULU TIME", "LOCAL TIME" and the
  // elapsed time), sends "SimStart" to clients that subscribed since the last frame, "1sec" once per
  // simulated second, and the data of every request that is due.
  void Step(double dt);
  // Delivers the messages queued so far, in order, through each client's dispatch procedure on the calling
  // thread. Messages a procedure causes wait for the next call.
  void Dispatch();

  // A simulator event, as the simulator itself or a key press raises it: every client that mapped it and put
  // it in a notification group gets it.
  void FireEvent(const std::string& sim_event_name, uint32_t data);
  // A system event ("Pause" with 1 or 0, "SimStop", ...) to every client that subscribed to it.
  void SendSystemEvent(const std::string& name, uint32_t data = 0);

  // What clients did, for the host's checks and the tests.
  struct FiredEvent {
    std::string name;
    uint32_t data;
  };
  std::vector<FiredEvent> FiredEvents() const;
  int ClientCount() const;
  // The numeric variables of every client's data definitions (names with their index), each once.
  std::vector<std::string> DefinedVariables() const;
  bool HasClient(const std::string& name) const;

  // The client side calls these through sim_connect.h.
  HResult Open(Handle* handle, const char* name);
  HResult Close(Handle handle);
  HResult CallDispatch(Handle handle, DispatchProc proc, void* context);
  HResult AddToDataDefinition(Handle handle, DataDefinitionId define_id, const char* datum_name,
                              const char* units, DataType type);
  HResult RequestData(Handle handle, RequestId request_id, DataDefinitionId define_id, ObjectId object_id,
                      Period period, uint32_t flags);
  HResult RequestDataByType(Handle handle, RequestId request_id, DataDefinitionId define_id,
                            uint32_t radius_metres, SimObjectType type);
  HResult SetData(Handle handle, DataDefinitionId define_id, ObjectId object_id, uint32_t array_count,
                  uint32_t unit_size, const void* data);
  HResult SubscribeToSystemEvent(Handle handle, ClientEventId event_id, const char* name);
  HResult MapClientEvent(Handle handle, ClientEventId event_id, const char* sim_event_name);
  HResult AddToGroup(Handle handle, NotificationGroupId group_id, ClientEventId event_id);
  HResult SetGroupPriority(Handle handle, NotificationGroupId group_id, uint32_t priority);
  HResult Transmit(Handle handle, ObjectId object_id, ClientEventId event_id, uint32_t data);

 private:
  struct Variable {
    double base = 0.0;
    Dimension dimension = Dimension::Unknown;
    std::string text;
  };
  using Message = std::vector<uint64_t>;  // 8-byte aligned storage of one message
  using VariableMap = std::map<std::pair<std::string, int>, Variable>;
  struct Object {
    uint32_t id;
    SimObjectType type;
    VariableMap variables;
  };
  struct LatLonAlt {
    double latitude = 0, longitude = 0, altitude = 0;
  };

  // Holds the variables, the clients and their queues; never held while a dispatch procedure runs.
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, Variable> variables_;
  std::vector<std::shared_ptr<Client>> clients_;
  std::vector<FiredEvent> fired_;
  double last_second_ = 0.0;
  std::map<std::pair<std::string, int>, LatLonAlt> positions_;
  std::vector<Object> objects_;
  uint32_t next_object_id_ = 1;
  uint32_t reply_limit_ = 0;
  bool refuse_open_ = false;

  Client* Find(Handle handle) const;
  HResult Fail(Client* c, Exception e, uint32_t index);
  void Queue(Client* c, const void* message, size_t size);
  void QueueEvent(Client* c, NotificationGroupId group, ClientEventId event, uint32_t data);
  static std::pair<std::string, int> Key(const std::string& name);
  void SetBase(const std::string& name, double value, const Unit& unit);
  double GetBase(const std::string& name, const Unit& unit) const;
  std::vector<uint8_t> PackBlock(DataDefinitionId define_id, const Client* c, const VariableMap& vars) const;
  void QueueData(Client* c, RecvId id, RequestId request_id, ObjectId object_id, DataDefinitionId define_id,
                 uint32_t flags, uint32_t entry, uint32_t out_of, const std::vector<uint8_t>& block);
  void FireEventLocked(const std::string& name, uint32_t data);
};

}  // namespace sim
