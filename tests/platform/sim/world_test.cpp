/*
 * Drives the simulated world as a client would and checks what comes back. A Recorder opens a
 * connection and registers definitions, events and requests. The test then sets variables or fires
 * events, advances frames with Step, and calls Dispatch, which runs the Recorder's callback on the
 * calling thread. The recorded log, blocks and exceptions are compared with the expected ones, so
 * Dispatch has to come before such a check. Variables are read back from the world directly. The
 * unit tests call the converter alone.
 */
#include "platform/sim/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/sim_connect.h"
#include "platform/sim/units.h"

namespace sim {
namespace {

// A client that writes down what it receives, in order, and on which thread.
struct Recorder {
  // Null until Open fills it in Connect; the hooks use it to make further calls from inside the
  // callback.
  Handle handle = nullptr;
  std::vector<std::string> log;
  // One entry per data message. Element i of a block belongs to the i-th variable added to the
  // definition.
  std::vector<std::vector<double>> blocks;
  // Kept signed although the message field is unsigned: an axis value of -16383 travels as
  // 4294950913 and reads as -16383 again here.
  std::vector<int32_t> event_data;
  std::vector<Exception> exceptions;
  // Overwritten by every message, so it names the thread that handled the last one.
  std::thread::id thread;
  // The hooks are plain function pointers, so their lambdas cannot capture; they reach the test's
  // state through the Recorder argument. Set them before Connect, which already delivers the open
  // message.
  void (*on_open)(Recorder*) = nullptr;
  void (*on_event)(Recorder*, const RecvEvent&) = nullptr;

  // Static because the interface takes a plain function pointer. The context is the Recorder's own
  // address from Connect, so a connected Recorder must not be moved or copied elsewhere.
  static void Proc(const Recv* m, uint32_t size, void* context) {
    auto* self = static_cast<Recorder*>(context);
    self->thread = std::this_thread::get_id();
    EXPECT_EQ(size, m->size);
    switch (m->id) {
      case RecvId::Open:
        self->log.push_back("open");
        if (self->on_open) self->on_open(self);
        break;
      case RecvId::Event: {
        const auto* e = static_cast<const RecvEvent*>(m);
        self->log.push_back("event " + std::to_string(e->event_id) + " group " + std::to_string(e->group_id));
        self->event_data.push_back(static_cast<int32_t>(e->data));
        if (self->on_event) self->on_event(self, *e);
        break;
      }
      case RecvId::SimObjectData: {
        const auto* d = static_cast<const RecvSimObjectData*>(m);
        self->log.push_back("data " + std::to_string(d->request_id));
        // The size is in bytes and every value is an 8-byte double: 80 bytes give 10 values.
        std::vector<double> v(d->data_size / 8);
        std::memcpy(v.data(), d->Data(), v.size() * 8);
        self->blocks.push_back(v);
        break;
      }
      case RecvId::Exception:
        self->log.push_back("exception");
        self->exceptions.push_back(static_cast<const RecvException*>(m)->exception);
        break;
      default:
        // An unexpected kind of message still leaves a line, so a comparison of the whole log
        // fails on it.
        self->log.push_back("other");
    }
  }

  // A failed ASSERT leaves only this helper; the calling test carries on.
  void Connect(const char* name) {
    ASSERT_EQ(Open(&handle, name, nullptr, 0, nullptr, kLocalConfiguration), kOk);
    ASSERT_EQ(CallDispatch(handle, &Recorder::Proc, this), kOk);
  }
};

// GoogleTest builds a new fixture for each test, so variables, clients and the clock start afresh.
class WorldTest : public ::testing::Test {
 protected:
  // The free functions such as Open find their simulator through this binding; without it Open
  // fails, as WorldUnbound shows.
  void SetUp() override { world.Bind(); }
  World world;
};

TEST(WorldUnbound, OpenFailsWithoutASimulator) {
  // A non-null start value proves that a failing Open clears the handle and does not merely leave
  // it alone.
  Handle h = reinterpret_cast<Handle>(1);
  EXPECT_EQ(Open(&h, "D2DGauge", nullptr, 0, nullptr, -1), kFail);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(AddToDataDefinition(h, 0, "X", "number"), kFail);
}

TEST_F(WorldTest, MessagesArriveInOrderOnTheDispatchingThread) {
  Recorder r;
  r.on_open = [](Recorder* self) {
    SubscribeToSystemEvent(self->handle, 0, "SimStart");
    SubscribeToSystemEvent(self->handle, 1, "SimStop");
    SubscribeToSystemEvent(self->handle, 1, "Pause");  // a second subscription under the same id
    AddToDataDefinition(self->handle, 0, "PLANE ALTITUDE", "feet");
    MapClientEventToSimEvent(self->handle, 59, "AXIS_LEFT_BRAKE_SET");
    AddClientEventToNotificationGroup(self->handle, 0, 59, false);
  };
  r.on_event = [](Recorder* self, const RecvEvent& e) {
    // The request is made during the first Dispatch, after the first frame has run, so only the
    // second Step can serve it and exactly one "data 7" is expected.
    if (e.event_id == 0) RequestDataOnSimObject(self->handle, 7, 0, kObjectIdUser, Period::SimFrame, 0);
  };
  r.Connect("D2DGauge");
  EXPECT_EQ(r.log, std::vector<std::string>{"open"});  // delivered by CallDispatch itself

  world.Step(0.05);  // SimStart is sent at the frame after the subscription
  world.Dispatch();
  world.SendSystemEvent("Pause", 0);
  world.FireEvent("AXIS_LEFT_BRAKE_SET", static_cast<uint32_t>(-16383));
  world.Step(0.05);  // the request made while handling SimStart is served from this frame on
  world.FireEvent("axis_left_brake_set", 16383);
  std::thread other([&] { world.SendSystemEvent("SimStop"); });  // another thread may send
  // Joining first fixes SimStop as the last message queued before Dispatch.
  other.join();
  world.Dispatch();

  // The first "event 1" is Pause and the last is SimStop, both subscribed under id 1. System
  // events carry group 4294967295, the largest 32-bit value, while the brake event carries its
  // group 0. The second brake event was fired in lower case and still matches.
  const std::vector<std::string> expected = {
      "open",   "event 0 group 4294967295", "event 1 group 4294967295", "event 59 group 0",
      "data 7", "event 59 group 0",         "event 1 group 4294967295"};
  EXPECT_EQ(r.log, expected);
  EXPECT_EQ(r.event_data, (std::vector<int32_t>{0, 0, -16383, 16383, 0}));
  // The last message was SimStop, sent by the other thread, yet it was handled on this one.
  EXPECT_EQ(r.thread, std::this_thread::get_id());
}

TEST_F(WorldTest, DataBlocksInDefinitionOrderAndUnits) {
  Recorder r;
  r.Connect("client");
  world.Dispatch();
  ASSERT_TRUE(world.SetVariable("PLANE ALTITUDE", 1000, "meters"));
  ASSERT_TRUE(world.SetVariable("Zulu time", 13.5, "hours"));
  ASSERT_TRUE(world.SetVariable("EXIT OPEN:1", 100, "percent"));
  ASSERT_TRUE(world.SetVariable("PLANE HEADING DEGREES GYRO", 90, "degrees"));
  ASSERT_TRUE(world.SetVariable("AMBIENT TEMPERATURE", 15, "celsius"));
  ASSERT_TRUE(world.SetVariable("BRAKE LEFT POSITION", 0.25, "position"));
  EXPECT_FALSE(world.SetVariable("X", 1, "furlongs"));
  // The table repeats a variable in the same and in other units, mixes the case of unit names, and
  // includes names that were never set. Each entry must still take its own slot.
  const struct {
    const char* name;
    const char* units;
  } def[] = {{"PLANE ALTITUDE", "Feet"},        {"Zulu time", "hours"},
             {"Zulu time", "minutes"},          {"EXIT OPEN:1", "percent"},
             {"EXIT OPEN:0", "percent"},        {"PLANE HEADING DEGREES GYRO", "Radians"},
             {"AMBIENT TEMPERATURE", "kelvin"}, {"BRAKE LEFT POSITION", "percent"},
             {"NEVER SET", "number"},           {"PLANE ALTITUDE", "Feet"}};
  for (const auto& d : def) ASSERT_EQ(AddToDataDefinition(r.handle, 3, d.name, d.units), kOk);
  ASSERT_EQ(RequestDataOnSimObject(r.handle, 0, 3, kObjectIdUser, Period::Once), kOk);
  world.Step(0);  // a frame that moves no clock
  // A second frame would add a second block if the request were repeated.
  world.Step(0);
  world.Dispatch();
  ASSERT_EQ(r.blocks.size(), 1u);  // once means once
  const std::vector<double>& b = r.blocks[0];
  ASSERT_EQ(b.size(), 10u);
  EXPECT_NEAR(b[0], 3280.8399, 1e-3);
  EXPECT_DOUBLE_EQ(b[1], 13.5);
  // 13.5 hours times 60.
  EXPECT_DOUBLE_EQ(b[2], 810);
  EXPECT_DOUBLE_EQ(b[3], 100);
  // Index 0 is a variable apart from index 1, which was set to 100; unset variables read 0.
  EXPECT_DOUBLE_EQ(b[4], 0);
  EXPECT_NEAR(b[5], M_PI / 2, 1e-12);
  // Temperatures need an offset as well as a factor: 15 + 273.15.
  EXPECT_NEAR(b[6], 288.15, 1e-9);
  EXPECT_DOUBLE_EQ(b[7], 25);
  EXPECT_DOUBLE_EQ(b[8], 0);
  EXPECT_DOUBLE_EQ(b[9], b[0]);
}

TEST_F(WorldTest, PeriodsAndChangedOnlyRequests) {
  Recorder r;
  r.Connect("client");
  AddToDataDefinition(r.handle, 1, "ABSOLUTE TIME", "seconds");
  AddToDataDefinition(r.handle, 2, "FLAPS", "number");
  RequestDataOnSimObject(r.handle, 10, 1, kObjectIdUser, Period::SimFrame);
  RequestDataOnSimObject(r.handle, 20, 2, kObjectIdUser, Period::SimFrame, kRequestFlagChanged);
  RequestDataOnSimObject(r.handle, 30, 1, kObjectIdUser, Period::Second);
  world.Dispatch();
  r.log.clear();
  for (int i = 0; i < 25; ++i) {
    // The change comes before the eleventh frame, so the changed-only request has sent its first
    // block by then and sends one more.
    if (i == 10) world.SetVariable("FLAPS", 2, "number");
    world.Step(0.1);
  }
  world.Dispatch();
  int per_frame = 0, changed = 0, per_second = 0;
  for (const std::string& s : r.log) {
    per_frame += s == "data 10";
    changed += s == "data 20";
    per_second += s == "data 30";
  }
  EXPECT_EQ(per_frame, 25);
  EXPECT_EQ(changed, 2);     // the first block, then the change
  EXPECT_EQ(per_second, 3);  // the first frame, then at 1 s and 2 s
  // Compared with a tolerance because adding 0.1 repeatedly is not exact in binary.
  EXPECT_NEAR(world.GetVariable("ABSOLUTE TIME", "seconds"), 2.5, 1e-9);

  // Reusing request id 10 replaces the running request, and the period Never stops it.
  RequestDataOnSimObject(r.handle, 10, 1, kObjectIdUser, Period::Never);
  r.log.clear();
  world.Step(0.1);
  world.Dispatch();
  // The other requests are still active, so only this one's lines are counted.
  EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "data 10"), 0);
}

TEST_F(WorldTest, WritesGoIntoTheWorldAndBadWritesAreReported) {
  Recorder r;
  r.Connect("client");
  AddToDataDefinition(r.handle, 4, "FUEL TANK CENTER QUANTITY", "Gallons");
  AddToDataDefinition(r.handle, 4, "FUEL TANK LEFT MAIN QUANTITY", "Gallons");
  AddToDataDefinition(r.handle, 4, "FUEL TANK RIGHT MAIN QUANTITY", "Gallons");
  // Values follow the order of the definition: centre 100, left 200, right 300.
  const double tanks[3] = {100, 200, 300};
  EXPECT_EQ(SetDataOnSimObject(r.handle, 4, kObjectIdUser, 0, 1, sizeof tanks, tanks), kOk);
  EXPECT_NEAR(world.GetVariable("FUEL TANK LEFT MAIN QUANTITY", "liters"), 200 * 3.785411784, 1e-9);
  EXPECT_DOUBLE_EQ(world.GetVariable("fuel tank right main quantity", "gallons"), 300);

  // 16 bytes where the definition needs 24.
  const double two[2] = {1, 2};
  SetDataOnSimObject(r.handle, 4, kObjectIdUser, 0, 1, sizeof two, two);  // short block
  SetDataOnSimObject(r.handle, 9, kObjectIdUser, 0, 1, 8, two);           // no such definition
  SetDataOnSimObject(r.handle, 4, 5, 0, 1, sizeof tanks, tanks);          // not the user aircraft
  AddToDataDefinition(r.handle, 5, "X", "furlongs");                      // unknown unit
  // The faulty calls are reported as exception messages, in call order, when the queue is
  // dispatched.
  world.Dispatch();
  EXPECT_EQ(r.exceptions, (std::vector<Exception>{Exception::InvalidDataSize, Exception::UnrecognizedId,
                                                  Exception::InvalidObjectId, Exception::UnrecognizedUnits}));
  // Still 100: the short block, whose first value was 1, was refused whole and not written in
  // part.
  EXPECT_DOUBLE_EQ(world.GetVariable("FUEL TANK CENTER QUANTITY", "gallons"), 100);
}

TEST_F(WorldTest, EventsReachGroupsOfEveryClientThatMappedThem) {
  Recorder a, b;
  a.Connect("a");
  b.Connect("b");
  MapClientEventToSimEvent(a.handle, 7, "AXIS_ELEVATOR_SET");  // mapped, in no group
  MapClientEventToSimEvent(a.handle, 8, "BRAKES");
  AddClientEventToNotificationGroup(a.handle, 3, 8);
  MapClientEventToSimEvent(b.handle, 1, "BRAKES");
  AddClientEventToNotificationGroup(b.handle, 0, 1);
  // The refused mapping leaves id 1 on BRAKES, which is why b still receives the event below.
  MapClientEventToSimEvent(b.handle, 1, "GEAR_UP");    // the id is taken
  AddClientEventToNotificationGroup(b.handle, 0, 99);  // not mapped
  world.Dispatch();
  a.log.clear();
  b.log.clear();

  // Ids are private to each client: a sends its id 8, the world resolves it to BRAKES, and b hears
  // it as its own id 1. The sender is notified too.
  EXPECT_EQ(TransmitClientEvent(a.handle, kObjectIdUser, 8, 5, 0, 0), kOk);
  // In no group, so nobody is notified, but the event still counts as fired.
  EXPECT_EQ(TransmitClientEvent(a.handle, kObjectIdUser, 7, 16383, 0, 0), kOk);
  world.Dispatch();
  EXPECT_EQ(a.log, std::vector<std::string>{"event 8 group 3"});
  EXPECT_EQ(b.log, (std::vector<std::string>{"event 1 group 0"}));
  EXPECT_EQ(b.exceptions, (std::vector<Exception>{Exception::EventIdDuplicate, Exception::UnrecognizedId}));
  const auto fired = world.FiredEvents();
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0].name, "BRAKES");
  EXPECT_EQ(fired[1].name, "AXIS_ELEVATOR_SET");
  EXPECT_EQ(fired[1].data, 16383u);
}

TEST_F(WorldTest, ClosedClientsGetNothingMore) {
  Recorder r;
  // Closes the connection from inside its own callback. The second Pause is already queued then
  // and must be dropped.
  r.on_event = [](Recorder* self, const RecvEvent&) { Close(self->handle); };
  r.Connect("client");
  SubscribeToSystemEvent(r.handle, 1, "Pause");
  world.SendSystemEvent("Pause", 1);
  world.SendSystemEvent("Pause", 0);
  world.Dispatch();
  EXPECT_EQ(r.log, (std::vector<std::string>{"open", "event 1 group 4294967295"}));
  EXPECT_EQ(world.ClientCount(), 0);
  // A closed handle is refused with an error code, even though the Recorder still holds its old
  // value.
  EXPECT_EQ(Close(r.handle), kInvalidArgument);
  EXPECT_EQ(AddToDataDefinition(r.handle, 0, "X", "number"), kInvalidArgument);
}

TEST_F(WorldTest, ClientsMayCallFromAnyThread) {
  Recorder r;
  r.Connect("client");
  AddToDataDefinition(r.handle, 2, "VELOCITY BODY Z", "feet per second");
  RequestDataOnSimObject(r.handle, 1, 2, kObjectIdUser, Period::SimFrame);
  // The thread refers to the local r, so it must be joined before the test ends.
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) {
      const double v = i;
      SetDataOnSimObject(r.handle, 2, kObjectIdUser, 0, 1, 8, &v);
    }
  });
  // Writes and frames interleave differently on each run, so only the number of blocks and the
  // final value are checked, not the values inside the blocks.
  for (int i = 0; i < 200; ++i) {
    world.Step(0.01);
    world.Dispatch();
  }
  writer.join();
  EXPECT_DOUBLE_EQ(world.GetVariable("VELOCITY BODY Z", "feet per second"), 199);
  EXPECT_EQ(r.blocks.size(), 200u);
}

TEST(Units, ConversionsWithinADimension) {
  double out = 0;
  struct Case {
    double value;
    const char* from;
    const char* to;
    double expected;
  } cases[] = {
      {1, "knots", "feet per second", 1.6878098571},
      {100, "feet per minute", "meters per second", 0.508},
      {1, "slug", "pounds", 32.1740485564},
      {3600, "pounds per hour", "kilograms per hour", 1632.932532},
      {29.92, "inHg", "millibars", 1013.2076},
      {212, "fahrenheit", "celsius", 100},
      {180, "degrees", "radians", M_PI},
      {1, "Radians per second", "degree per second", 57.295779513},
      {50, "percent", "position", 0.5},
      {2, "Hours", "MINUTES", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    ASSERT_TRUE(ConvertUnits(c.value, c.from, c.to, &out));
    // The tolerance is relative, so a case expecting 0 would demand an exact result.
    EXPECT_NEAR(out, c.expected, std::fabs(c.expected) * 1e-6);
  }
  // Both units are known but measure different things; the next line has a unit that is not known
  // at all.
  EXPECT_FALSE(ConvertUnits(1, "feet", "seconds", &out));
  EXPECT_FALSE(ConvertUnits(1, "furlongs", "feet", &out));
}

}  // namespace
}  // namespace sim
