/*
 * Forwards a SimConnect-style set of free functions to the bound World, which does the actual work
 * and supplies the result. The functions hold no state of their own: the world is looked up on
 * each call, so binding another one redirects later calls, including those made with handles from
 * before. Parameters left unnamed in a signature are accepted for the caller's sake and go no
 * further.
 */
#include "platform/sim/sim_connect.h"

#include "platform/sim/world.h"

namespace sim {

// Every call reaches the world the host bound; with none bound there is no simulator to talk to.
HResult Open(Handle* handle, const char* client_name, void*, uint32_t, void*, int32_t) {
  World* w = World::Current();
  // Cleared before the world is checked, so a caller that ignores kFail finds a null handle and
  // not an uninitialised one.
  if (handle) *handle = nullptr;
  return w ? w->Open(handle, client_name) : kFail;
}

HResult Close(Handle handle) {
  World* w = World::Current();
  return w ? w->Close(handle) : kFail;
}

// The callback and its context go to the world unchanged, so the context must stay valid for as
// long as the callback may use it.
HResult CallDispatch(Handle handle, DispatchProc proc, void* context) {
  World* w = World::Current();
  return w ? w->CallDispatch(handle, proc, context) : kFail;
}

// Only the name, units and type of the datum are passed on; the trailing float and integer have no
// effect.
HResult AddToDataDefinition(Handle handle, DataDefinitionId define_id, const char* datum_name,
                            const char* units, DataType type, float, uint32_t) {
  World* w = World::Current();
  return w ? w->AddToDataDefinition(handle, define_id, datum_name, units, type) : kFail;
}

// The period and flags reach the world, but the three trailing numbers do not, so a caller cannot
// shape the delivery with them.
HResult RequestDataOnSimObject(Handle handle, RequestId request_id, DataDefinitionId define_id,
                               ObjectId object_id, Period period, uint32_t flags, uint32_t, uint32_t,
                               uint32_t) {
  World* w = World::Current();
  return w ? w->RequestData(handle, request_id, define_id, object_id, period, flags) : kFail;
}

HResult RequestDataOnSimObjectType(Handle handle, RequestId request_id, DataDefinitionId define_id,
                                   uint32_t radius_metres, SimObjectType type) {
  World* w = World::Current();
  return w ? w->RequestDataByType(handle, request_id, define_id, radius_metres, type) : kFail;
}

// The unnamed number before array_count is dropped. The data pointer is forwarded as it is with
// the count and unit size, which must describe the memory behind it, since nothing is checked
// here.
HResult SetDataOnSimObject(Handle handle, DataDefinitionId define_id, ObjectId object_id, uint32_t,
                           uint32_t array_count, uint32_t unit_size, const void* data) {
  World* w = World::Current();
  return w ? w->SetData(handle, define_id, object_id, array_count, unit_size, data) : kFail;
}

HResult SubscribeToSystemEvent(Handle handle, ClientEventId event_id, const char* system_event_name) {
  World* w = World::Current();
  return w ? w->SubscribeToSystemEvent(handle, event_id, system_event_name) : kFail;
}

HResult MapClientEventToSimEvent(Handle handle, ClientEventId event_id, const char* sim_event_name) {
  World* w = World::Current();
  return w ? w->MapClientEvent(handle, event_id, sim_event_name) : kFail;
}

// The final bool is ignored: passing true or false leads to the same AddToGroup call.
HResult AddClientEventToNotificationGroup(Handle handle, NotificationGroupId group_id, ClientEventId event_id,
                                          bool) {
  World* w = World::Current();
  return w ? w->AddToGroup(handle, group_id, event_id) : kFail;
}

HResult SetNotificationGroupPriority(Handle handle, NotificationGroupId group_id, uint32_t priority) {
  World* w = World::Current();
  return w ? w->SetGroupPriority(handle, group_id, priority) : kFail;
}

// The group and the last number are not forwarded, so a transmission is determined by the object,
// the event and its data alone.
HResult TransmitClientEvent(Handle handle, ObjectId object_id, ClientEventId event_id, uint32_t data,
                            NotificationGroupId, uint32_t) {
  World* w = World::Current();
  return w ? w->Transmit(handle, object_id, event_id, data) : kFail;
}

}  // namespace sim
