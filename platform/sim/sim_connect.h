#pragma once
// The simulator's client interface as in-process modules use it: open a connection under a client name,
// define data blocks of simulation variables, request them for the user aircraft (every simulation frame,
// say), write them back, subscribe to system events, map client events to simulator events and transmit
// them. Everything the simulator sends comes back as messages through the dispatch procedure, in the order it
// was sent, on the thread that runs the simulator's dispatch (the simulator's own thread in the host).
//
// The other end is sim::World (world.h), which the host or a test binds.
#include <cstddef>
#include <cstdint>

namespace sim {

using HResult = int32_t;
constexpr HResult kOk = 0;
constexpr HResult kFail = static_cast<HResult>(0x80004005);
constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057);
inline bool Succeeded(HResult r) { return r >= 0; }

struct Client;
using Handle = Client*;

using DataDefinitionId = uint32_t;
using RequestId = uint32_t;
using ClientEventId = uint32_t;
using NotificationGroupId = uint32_t;
using ObjectId = uint32_t;

constexpr ObjectId kObjectIdUser = 0;
constexpr uint32_t kUnused = 0xFFFFFFFFu;
// Configuration index of a local connection.
constexpr int32_t kLocalConfiguration = -1;

// LatLonAlt: three FLOAT64, latitude and longitude in degrees, altitude in metres.
enum class DataType : uint32_t { Float64, Float32, Int32, Int64, String256, LatLonAlt };

// Kinds of simulation objects a request by type asks for.
enum class SimObjectType : uint32_t { User = 0, All = 1, Aircraft = 2, Helicopter = 3, Boat = 4, Ground = 5 };

enum class Period : uint32_t { Never, Once, VisualFrame, SimFrame, Second };
// Request flags.
constexpr uint32_t kRequestFlagChanged = 0x1;  // send a block only when it differs from the last one sent

constexpr uint32_t kGroupPriorityHighest = 1;

enum class RecvId : uint32_t {
  Null = 0,
  Exception = 1,
  Open = 2,
  Quit = 3,
  Event = 4,
  SimObjectData = 8,
  SimObjectDataByType = 9,
  WeatherObservation = 10,
  CloudState = 11,
};

// Every message starts with this header; size counts the whole message.
struct Recv {
  uint32_t size;
  uint32_t version;
  RecvId id;
};

struct RecvOpen : Recv {
  char application_name[256];
  uint32_t application_version_major;
  uint32_t application_version_minor;
};

enum class Exception : uint32_t {
  None = 0,
  Error = 1,
  UnrecognizedId = 3,
  NameUnrecognized = 7,
  TooManyEventNames = 8,
  EventIdDuplicate = 9,
  DataError = 14,
  InvalidDataType = 15,
  InvalidDataSize = 16,
  UnrecognizedUnits = 17,
  InvalidObjectId = 22,
};

struct RecvException : Recv {
  Exception exception;
  uint32_t send_id;  // the call that failed, numbered from 1 per connection
  uint32_t index;    // the argument at fault, kUnused when not known
};

struct RecvEvent : Recv {
  NotificationGroupId group_id;
  ClientEventId event_id;
  uint32_t data;  // the event's 32-bit value; clients read it as signed where it is an axis
};

struct RecvSimObjectData : Recv {
  RequestId request_id;
  ObjectId object_id;
  DataDefinitionId define_id;
  uint32_t flags;
  uint32_t entry_number;
  uint32_t out_of;
  uint32_t define_count;  // number of data in the block
  uint32_t data_size;     // bytes of the block that follows this header
  // The block: each datum packed in definition order, little-endian, no gaps.
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// A reply to a request by type: one message per object found (entry_number 1..out_of). When no object
// matched, one message with out_of 0 and a zero-filled block.
struct RecvSimObjectDataByType : RecvSimObjectData {};

// A weather observation: the METAR text, zero-terminated, follows the header.
struct RecvWeatherObservation : Recv {
  RequestId request_id;
  const char* Metar() const { return reinterpret_cast<const char*>(this + 1); }
};

// Cloud densities: array_size bytes follow the header.
struct RecvCloudState : Recv {
  RequestId request_id;
  uint32_t array_size;
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

using DispatchProc = void (*)(const Recv* message, uint32_t size, void* context);

// Opens a connection; fails when no simulator is running (no world bound).
HResult Open(Handle* handle, const char* client_name, void* window, uint32_t user_message, void* event_handle,
             int32_t configuration_index);
HResult Close(Handle handle);
// Installs the dispatch procedure and delivers what is waiting. An in-process client calls it once; every
// later message comes through the same procedure whenever the simulator dispatches.
HResult CallDispatch(Handle handle, DispatchProc proc, void* context);

HResult AddToDataDefinition(Handle handle, DataDefinitionId define_id, const char* datum_name,
                            const char* units, DataType type = DataType::Float64, float epsilon = 0.0f,
                            uint32_t datum_id = kUnused);
HResult RequestDataOnSimObject(Handle handle, RequestId request_id, DataDefinitionId define_id,
                               ObjectId object_id, Period period, uint32_t flags = 0, uint32_t origin = 0,
                               uint32_t interval = 0, uint32_t limit = 0);
// Every object of the type within radius_metres of the user aircraft (the user aircraft included when the
// type takes it in), as SimObjectDataByType messages.
HResult RequestDataOnSimObjectType(Handle handle, RequestId request_id, DataDefinitionId define_id,
                                   uint32_t radius_metres, SimObjectType type);
HResult SetDataOnSimObject(Handle handle, DataDefinitionId define_id, ObjectId object_id, uint32_t flags,
                           uint32_t array_count, uint32_t unit_size, const void* data);

HResult SubscribeToSystemEvent(Handle handle, ClientEventId event_id, const char* system_event_name);
HResult MapClientEventToSimEvent(Handle handle, ClientEventId event_id, const char* sim_event_name);
HResult AddClientEventToNotificationGroup(Handle handle, NotificationGroupId group_id, ClientEventId event_id,
                                          bool maskable = false);
HResult SetNotificationGroupPriority(Handle handle, NotificationGroupId group_id, uint32_t priority);
HResult TransmitClientEvent(Handle handle, ObjectId object_id, ClientEventId event_id, uint32_t data,
                            NotificationGroupId group_id, uint32_t flags);

// The weather service (answered from sim::WorldWeather, weather.h): a cloud state of the box (degrees) and
// band (metres) comes back as a CloudState message, an observation at a point as a WeatherObservation.
HResult WeatherRequestCloudState(Handle handle, RequestId request_id, float min_lat, float min_lon, float min_alt,
                                 float max_lat, float max_lon, float max_alt, uint32_t flags = 0);
HResult WeatherRequestInterpolatedObservation(Handle handle, RequestId request_id, float lat, float lon,
                                              float alt);

}  // namespace sim
