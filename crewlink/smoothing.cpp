/*
 * Holds the simulator connection and drives the follower's motion from the data that arrives on
 * it. Opening the connection installs the dispatch; its Open message sets up the definitions, and
 * the start event then requests the own data for each frame. Every accepted data block is copied
 * into the shared link state, after which the smoothing slots either take one step toward their
 * targets and are written to the aircraft, or are reset to the own state. Targets come in
 * separately through SetSmoothTarget, and OwnFlightRecord reads the same shared state to describe
 * this side.
 */
#include "crewlink/smoothing.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/os/clock.h"

namespace crewlink {
namespace {

// Null while there is no connection: writes are then dropped and messages ignored.
std::atomic<sim::Handle> g_sim{nullptr};
// The slots hold the own state only once they have been seeded from it; smoothing from the zeros they hold
// before would divide by a divisor of 0 and pull the aircraft toward 0 degrees.
bool g_seeded = false;  // simulator's thread

struct Datum {
  const char* name;
  const char* units;
};

// Entry i arrives as the i-th double of the data block and is stored in own.v[i], so the order
// here must agree with the OwnValue constants. An entry added or moved on one side only shifts the
// values after it.
const Datum kOwnData[kOwnValueCount] = {
    {"TOTAL WEIGHT", "Pounds"},
    {"PLANE ALTITUDE", "Feet"},
    {"Airspeed indicated", "knots"},
    {"Airspeed mach", "machs"},
    {"VELOCITY WORLD Z", "Feet per second"},
    {"VELOCITY BODY Z", "Feet per second"},
    {"VELOCITY BODY X", "Feet per second"},
    {"VELOCITY BODY Y", "Feet per second"},
    {"AIRSPEED TRUE", "knots"},
    {"LEADING EDGE FLAPS LEFT PERCENT", "percent"},
    {"G FORCE", "GForce"},
    {"PLANE BANK DEGREES", "degrees"},
    {"PLANE PITCH DEGREES", "degrees"},
    {"PLANE LATITUDE", "degrees"},
    {"PLANE LONGITUDE", "degrees"},
    {"DELTA HEADING RATE", "Radians per second"},
    {"PLANE HEADING DEGREES TRUE", "degrees"},
    {"GPS GROUND MAGNETIC TRACK", "Radians"},
    {"GROUND VELOCITY", "knots"},
    {"BRAKE LEFT POSITION", "percent"},
    {"BRAKE RIGHT POSITION", "percent"},
    {"ABSOLUTE TIME", "seconds"},
    {"SIM ON GROUND", "bool"},
    {"GEAR HANDLE POSITION", "bool"},
    {"VERTICAL SPEED", "feet per second"},
    {"TURB ENG REVERSE NOZZLE PERCENT:1", "percent"},
    {"TURB ENG REVERSE NOZZLE PERCENT:2", "percent"},
    {"ROTATION VELOCITY BODY Z", "degree per second"},
    {"ROTATION VELOCITY BODY X", "degree per second"},
    {"ROTATION VELOCITY BODY Y", "degree per second"},
    {"ACCELERATION BODY Z", "Feet per second squared"},
    {"ACCELERATION BODY X", "Feet per second squared"},
    {"ACCELERATION BODY Y", "Feet per second squared"},
    {"AILERON POSITION", "position"},
    {"ELEVATOR POSITION", "position"},
    {"ELEVATOR TRIM POSITION", "Radians"},
    {"BRAKE PARKING POSITION", "bool"},
    {"COM STANDBY FREQUENCY:1", "Number"},
    {"COM ACTIVE FREQUENCY:1", "Number"},
    {"COM STANDBY FREQUENCY:2", "Number"},
    {"COM ACTIVE FREQUENCY:2", "Number"},
};

// Each definition holds a single datum, because writeSimValue sends exactly one double. The gear
// handle is the one entry without a smoothing slot.
const struct {
  uint32_t definition;
  Datum datum;
} kWriteDefinitions[] = {
    {kDefElevatorTrim, {"ELEVATOR TRIM POSITION", "Radians"}},
    {kDefAccelerationBodyZ, {"ACCELERATION BODY Z", "Feet per second squared"}},
    {kDefAccelerationBodyX, {"ACCELERATION BODY X", "Feet per second squared"}},
    {kDefAccelerationBodyY, {"ACCELERATION BODY Y", "Feet per second squared"}},
    {kDefVelocityBodyZ, {"VELOCITY BODY Z", "Feet per second"}},
    {kDefVelocityBodyX, {"VELOCITY BODY X", "Feet per second"}},
    {kDefVelocityBodyY, {"VELOCITY BODY Y", "Feet per second"}},
    {kDefBank, {"PLANE BANK DEGREES", "degrees"}},
    {kDefPitch, {"PLANE PITCH DEGREES", "degrees"}},
    {kDefAltitude, {"PLANE ALTITUDE", "Feet"}},
    {kDefHeading, {"PLANE HEADING DEGREES TRUE", "degrees"}},
    {kDefLongitude, {"PLANE LONGITUDE", "degrees"}},
    {kDefLatitude, {"PLANE LATITUDE", "degrees"}},
    {kDefGearHandle, {"GEAR HANDLE POSITION", "bool"}},
    {kDefVerticalSpeed, {"VERTICAL SPEED", "feet per second"}},
};

// Per slot: its own value, the flight-record value (1-based) that sets its target, its initial divisor and
// the write definition its value goes to.
const struct {
  OwnValue own;
  int recordValue;
  // A step covers 1/divisor of the remaining distance: 50 is slow, 5 is quick, and 1 reaches the
  // target at once. It must not be 0.
  double initialDivisor;
  uint32_t definition;  // 0: not written
} kSlots[kSmoothSlotCount] = {
    {OWN_PLANE_LATITUDE, 1, 50, kDefLatitude},
    {OWN_PLANE_LONGITUDE, 2, 50, kDefLongitude},
    {OWN_PLANE_HEADING_TRUE, 3, 50, kDefHeading},
    {OWN_PLANE_PITCH, 4, 50, kDefPitch},
    {OWN_PLANE_BANK, 5, 50, kDefBank},
    {OWN_ACCELERATION_BODY_Z, 6, 5, kDefAccelerationBodyZ},
    {OWN_ACCELERATION_BODY_X, 7, 5, kDefAccelerationBodyX},
    {OWN_ACCELERATION_BODY_Y, 8, 5, kDefAccelerationBodyY},
    {OWN_VELOCITY_BODY_Z, 9, 5, kDefVelocityBodyZ},
    {OWN_VELOCITY_BODY_X, 14, 5, kDefVelocityBodyX},
    {OWN_VELOCITY_BODY_Y, 10, 5, kDefVelocityBodyY},
    {OWN_PLANE_ALTITUDE, 11, 25, kDefAltitude},
    {OWN_ELEVATOR_TRIM, 12, 1, kDefElevatorTrim},
    {OWN_VERTICAL_SPEED, 13, 5, kDefVerticalSpeed},
    {OWN_AIRSPEED_INDICATED, 15, 15, 0},
};

// Closes a fixed share of the gap, so the steps shrink as the target nears. With value 100, target
// 150 and divisor 5 the value goes to 110, then 118.
void Step(int slot) {
  SmoothSlot& s = State().slots[slot];
  s.value += (s.target.load() - s.value) / s.divisor;
}

void StepAndWrite(int slot) {
  Step(slot);
  writeSlotValue(State().slots[slot], kSlots[slot].definition);
}

}  // namespace

void OpenSimConnection() {
  g_seeded = false;
  sim::Handle h = nullptr;
  if (sim::Succeeded(sim::Open(&h, "TessaroMultiplayer", nullptr, 0, nullptr, 0))) {
    // Stored before the dispatch is installed, because the dispatch ignores every message while
    // the handle is null, and losing the Open message would leave the data undefined.
    g_sim.store(h);
    sim::CallDispatch(h, linkSimConnectDispatch, nullptr);
  }
}

void CloseSimConnection() {
  // The exchange hands the handle to one caller only, so a second close finds null and does
  // nothing.
  if (sim::Handle h = g_sim.exchange(nullptr)) sim::Close(h);
}

void writeSimValue(uint32_t definition, double value) {
  if (sim::Handle h = g_sim.load())
    sim::SetDataOnSimObject(h, definition, sim::kObjectIdUser, 0, 1, sizeof value, &value);
}

void writeSlotValue(const SmoothSlot& slot, uint32_t definition) { writeSimValue(definition, slot.value); }

// The index is the record's, not the slot's: index 13 looks for recordValue 14 and sets slot 9,
// the body X velocity. An index outside 0..14 matches no slot and changes nothing.
void SetSmoothTarget(int value_index, double value) {
  for (int i = 0; i < kSmoothSlotCount; ++i)
    if (kSlots[i].recordValue == value_index + 1) State().slots[i].target.store(value);
}

FlightRecord OwnFlightRecord() {
  FlightRecord r;
  // The record's order is not the slots' (velocity body Y before X), so it is spelt out.
  const OwnFlightData& o = State().own;
  const OwnValue order[kFlightValueCount] = {
      OWN_PLANE_LATITUDE,  OWN_PLANE_LONGITUDE,     OWN_PLANE_HEADING_TRUE,  OWN_PLANE_PITCH,
      OWN_PLANE_BANK,      OWN_ACCELERATION_BODY_Z, OWN_ACCELERATION_BODY_X, OWN_ACCELERATION_BODY_Y,
      OWN_VELOCITY_BODY_Z, OWN_VELOCITY_BODY_Y,     OWN_PLANE_ALTITUDE,      OWN_ELEVATOR_TRIM,
      OWN_VERTICAL_SPEED,  OWN_VELOCITY_BODY_X,     OWN_AIRSPEED_INDICATED};
  for (int i = 0; i < kFlightValueCount; ++i) r.values[i] = o.Get(order[i]);
  return r;
}

void smoothHeading(SmoothSlot& slot) {
  // The inner fmod leaves a difference between -360 and 360, adding 540 makes it positive, and the
  // result lies from -180 up to but not including 180. From 350 to 10: -340, then 200, then a turn
  // of +20; with divisor 50 the heading moves to 350.4.
  const double d = std::fmod(std::fmod(slot.target.load() - slot.value, 360.0) + 540.0, 360.0) - 180.0;
  slot.value += d / slot.divisor;
  // One correction is enough: a turn of at most 180 over a divisor of at least 45 moves the
  // heading by 4 degrees or less.
  if (slot.value < 0) slot.value += 360;
  if (slot.value > 360) slot.value -= 360;
}

double PositionDivisor(double latitude, double longitude) {
  // 25 / 0 is an infinity of the zero's sign, as the floating-point division gives it.
  const double g = 25.0 / latitude * 50.0;
  const double h = 25.0 / longitude * 50.0;
  // fmin compares the signed quotients, so a negative one wins whatever its size, and only then is
  // the sign dropped. Latitude 25 and longitude 10 give 50 and 125, hence 50; latitude 30 and
  // longitude -5 give about 41.7 and -250, hence 250, which is capped to 55.
  const double m = std::fabs(std::fmin(g, h));
  if (m <= 45) return 45;
  if (m >= 55) return 55;
  return m;
}

void SmoothingStep() {
  LinkState& st = State();
  for (int slot : {8, 9, 5, 6, 10, 7}) StepAndWrite(slot);
  Step(0);
  // The slot's value is blended once more with the own position, so the aircraft moves only 1/90
  // of the way to it: slot 46 and own 45.1 write 45.11. The slot itself keeps its unblended value
  // for the next step.
  writeSimValue(kDefLatitude, (st.slots[0].value + 89 * st.own.Get(OWN_PLANE_LATITUDE)) / 90);
  Step(1);
  writeSimValue(kDefLongitude, (st.slots[1].value + 89 * st.own.Get(OWN_PLANE_LONGITUDE)) / 90);
  // A plain Step would turn the long way round when the target lies across north.
  smoothHeading(st.slots[2]);
  writeSlotValue(st.slots[2], kDefHeading);
  for (int slot : {3, 4, 11, 13, 12}) StepAndWrite(slot);
  // Computed after the writes, so it takes effect in the next frame; the first step after a reseed
  // uses the initial divisors.
  const double divisor = PositionDivisor(st.own.Get(OWN_PLANE_LATITUDE), st.own.Get(OWN_PLANE_LONGITUDE));
  for (int slot : {0, 1, 2}) st.slots[slot].divisor = divisor;
}

// Value and target both take the own state, so a slot whose target has not been set since then
// stays where it is when stepped.
void ReseedSlots() {
  g_seeded = true;
  LinkState& st = State();
  for (int i = 0; i < kSmoothSlotCount; ++i) {
    const double own = st.own.Get(kSlots[i].own);
    st.slots[i].value = own;
    st.slots[i].target.store(own);
    st.slots[i].divisor = kSlots[i].initialDivisor;
  }
}

void linkSimConnectDispatch(const sim::Recv* message, uint32_t size, void*) {
  sim::Handle h = g_sim.load();
  if (!message || !h) return;
  switch (message->id) {
    case sim::RecvId::Open:
      // Event id 0 is what the Event case below compares with.
      sim::SubscribeToSystemEvent(h, 0, "SimStart");
      for (const Datum& d : kOwnData) sim::AddToDataDefinition(h, kDefOwnData, d.name, d.units);
      for (const auto& w : kWriteDefinitions)
        sim::AddToDataDefinition(h, w.definition, w.datum.name, w.datum.units);
      return;
    case sim::RecvId::Event:
      if (size >= sizeof(sim::RecvEvent) && static_cast<const sim::RecvEvent*>(message)->event_id == 0)
        sim::RequestDataOnSimObject(h, 0, kDefOwnData, sim::kObjectIdUser, sim::Period::SimFrame,
                                    sim::kRequestFlagChanged);
      return;
    case sim::RecvId::SimObjectData: {
      const auto* data = static_cast<const sim::RecvSimObjectData*>(message);
      // The order matters: the message must be long enough for its header before request_id and
      // data_size are read. The payload is then checked against both its declared size and the
      // bytes received.
      if (size < sizeof(sim::RecvSimObjectData) || data->request_id != 0 ||
          data->data_size < kOwnValueCount * sizeof(double) ||
          size < sizeof(sim::RecvSimObjectData) + kOwnValueCount * sizeof(double))
        return;
      LinkState& st = State();
      for (int i = 0; i < kOwnValueCount; ++i) {
        double v;
        // Copied bytewise, since the payload need not be aligned for a double.
        std::memcpy(&v, data->Data() + i * sizeof(double), sizeof v);
        // Each value is stored on its own, so a reader on another thread may see values of two
        // neighbouring frames mixed.
        st.own.v[i].store(v, std::memory_order_relaxed);
      }
      // A follower is moved only while flight records keep coming: a lost or stopped link leaves the
      // aircraft to its own simulation instead of pinning it to the last state received.
      const bool fresh = os::ClockSeconds() - st.lastFlightRecordTime.load() <= kFollowTimeout;
      // If one condition fails, the slots are reseeded in that frame, so following resumes from
      // where the aircraft is now and not from old slot values. The first block after opening
      // always reseeds.
      if (g_seeded && FixedCopy(FV_MP_CONN) != 0 && linkRole.load() == 1 && linkRunning.load() == 1 && fresh)
        SmoothingStep();
      else
        ReseedSlots();
      return;
    }
    default:
      return;
  }
}

}  // namespace crewlink
