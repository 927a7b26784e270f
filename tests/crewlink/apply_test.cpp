#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "crewlink/key_relay.h"
#include "crewlink/lvar_table.h"
#include "crewlink/smoothing.h"
#include "link_fixture.h"
#include "platform/os/clock.h"

namespace crewlink {
namespace {

class ApplySession : public testing::LinkSession {
 protected:
  void SetUp() override {
    LinkSession::SetUp();
    WriteFile("LVars.cfg", "first\nsecond;FCTL\nMCDU_X;MBTN\n");
    Install();
    Frame();
    ASSERT_EQ(TableCount(), 3u);
    ResetRefusedCount();
  }
  void Datagram(const std::string& bytes) {
    ApplyDatagram(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  }
};

TEST_F(ApplySession, TableValuesFromThePeer) {
  ApplyRecord({1, 0, 0.25, 0}, false);
  EXPECT_EQ(L("first"), 0.25);
  EXPECT_TRUE(LogHas("LvarsSet: first Value: 0.25\n"));
  // What came from the peer is what the peer was given: it is not sent back.
  EXPECT_EQ(TableEntry(0).lastSent.load(), 0.25f);
  // Refused: negative and out-of-range indices, values that are not numbers or do not fit a float.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const LinkRecord& r :
       {LinkRecord{1, -1, 7, 0}, LinkRecord{1, 3, 7, 0}, LinkRecord{1, 1 << 30, 7, 0},
        LinkRecord{1, 0, nan, 0}, LinkRecord{1, 0, INFINITY, 0}, LinkRecord{1, 0, 1e300, 0}})
    ApplyRecord(r, false);
  EXPECT_EQ(L("first"), 0.25);
  EXPECT_EQ(L("second"), 0);
}

TEST_F(ApplySession, RolesAndGear) {
  ApplyRecord({2, 0, 0, 0}, false);
  EXPECT_EQ(linkRole.load(), 1);
  EXPECT_EQ(L("MP_CONN"), 1);
  ApplyRecord({2, 0, 1, 0}, false);
  EXPECT_EQ(linkRole.load(), 0);
  EXPECT_EQ(L("MP_CONN"), 0);
  for (const LinkRecord& r : {LinkRecord{2, 1, 0, 0}, LinkRecord{2, 0, NAN, 0}, LinkRecord{2, 0, 7, 0}})
    ApplyRecord(r, false);
  EXPECT_EQ(linkRole.load(), 0);
  ApplyRecord({2, 0, 0, 0}, true);  // roles travel on the stream only
  EXPECT_EQ(linkRole.load(), 0);
  ApplyRecord({8, 0, 1, 0}, false);
  EXPECT_EQ(world_->GetVariable("GEAR HANDLE POSITION", "bool"), 1);
  ApplyRecord({8, 0, NAN, 0}, false);
  ApplyRecord({8, 0, 5, 0}, false);
  EXPECT_EQ(world_->GetVariable("GEAR HANDLE POSITION", "bool"), 1);
}

TEST_F(ApplySession, KeyEventsAreReplayedOnlyFromTheWhitelist) {
  store().AddKeyEventHandler([](gauge::KeyEventId, uint32_t, void*) {}, nullptr);
  ApplyRecord({24, 0, 5, 65752}, false);
  const auto events = store().TriggeredKeyEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], std::make_pair(66771, 65752u));
  EXPECT_EQ(events[1], std::make_pair(66772, 5u));
  EXPECT_EQ(events[2], std::make_pair(65752, 5u));
  // The replay was recognised by this side's relay and not sent back; the markers are spent.
  EXPECT_TRUE(LogHas("SimEvent SKPD: 216 Value: 5\n"));
  EXPECT_TRUE(LogHas("SimEvent RCVD: 216 Value: 5\n"));
  EXPECT_EQ(echoEventId.load(), 0u);
  // Outside the range, outside the whitelist, with data that is not a 32-bit word, or not at index 0.
  for (const LinkRecord& r :
       {LinkRecord{24, 0, 0, 65536}, LinkRecord{24, 0, 0, 66860}, LinkRecord{24, 0, 0, 65537},
        LinkRecord{24, 0, 0, 66771}, LinkRecord{24, 0, NAN, 65752}, LinkRecord{24, 0, -1, 65752},
        LinkRecord{24, 0, 1e12, 65752}, LinkRecord{24, 0, 0, 65752.5}, LinkRecord{24, 1, 0, 65752},
        LinkRecord{24, 0, 0, NAN}})
    ApplyRecord(r, false);
  EXPECT_EQ(store().TriggeredKeyEvents().size(), 3u);
  // The follower-only id is accepted by a master: its peer (the follower) relays it.
  linkRole.store(0);
  ApplyRecord({24, 0, 1, 65706}, false);
  EXPECT_EQ(store().TriggeredKeyEvents().size(), 6u);
}

TEST_F(ApplySession, DatagramParsing) {
  const double flight[15] = {45, 7, 90, 1, 2, 0, 0, 0, 100, 0, 5000, 0, 0, 0, 250};
  // A greeting, a value, a flight record and a value: all applied.
  Datagram(std::string(136, '\0') + testing::LinkBytes(1, 0, 3, 0) + testing::FlightBytes(flight, 0) +
           testing::LinkBytes(1, 1, 4, 0));
  EXPECT_EQ(L("first"), 3);
  EXPECT_EQ(L("second"), 4);
  EXPECT_EQ(State().slots[11].target.load(), 5000);
  // Parsing ends at an unknown type; a flight record cut short is not applied.
  Datagram(testing::LinkBytes(1, 0, 5, 0) + testing::LinkBytes(99, 0, 0, 0) + testing::LinkBytes(1, 1, 6, 0));
  EXPECT_EQ(L("first"), 5);
  EXPECT_EQ(L("second"), 4);
  double moved[15] = {};
  moved[10] = 9000;
  Datagram(testing::FlightBytes(moved, 0).substr(0, 100));
  Datagram(testing::LinkBytes(1, 0, 8, 0).substr(0, 23));
  EXPECT_EQ(State().slots[11].target.load(), 5000);
  EXPECT_EQ(L("first"), 5);
}

TEST_F(ApplySession, KeysFromThePeerQueueForTheMcduWithoutWaiting) {
  os::VirtualClockScope clock;
  // No MCDU takes keys here (its acknowledgement stays up): twenty keys are queued at once, the receive
  // loop's time does not move, and a value behind them is applied.
  SetL("MCDU_KeysClear", 1);
  for (int i = 0; i < 20; ++i) ApplyRecord({1, 2, 1, 0}, false);
  ApplyRecord({1, 0, 4, 0}, false);
  EXPECT_EQ(os::ClockSeconds(), 0);
  EXPECT_EQ(L("first"), 4);
  EXPECT_EQ(L("MCDU_X"), 0);
  EXPECT_EQ(PendingKeyCount(), 20u);
  // Until the limit they wait; after it they are dropped together, with one line.
  os::Sleep(static_cast<uint32_t>(kKeyWaitLimit * 1000) - 10);
  DeliverPendingKeys();
  EXPECT_EQ(PendingKeyCount(), 20u);
  os::Sleep(20);
  DeliverPendingKeys();
  EXPECT_EQ(PendingKeyCount(), 0u);
  EXPECT_TRUE(LogHas("MCDU did not take the keys handed to it, keys dropped: 20\n"));
  // A free MCDU gets a key at once, marked as the peer's; the next one waits until the MCDU took it.
  SetL("MCDU_KeysClear", 0);
  ApplyRecord({1, 2, 1, 0}, false);
  ApplyRecord({1, 2, 1, 0}, false);
  EXPECT_EQ(L("MCDU_X"), 1);
  EXPECT_EQ(TableEntry(2).echo.load(), -1);
  EXPECT_EQ(PendingKeyCount(), 1u);
  SetL("MCDU_X", 0);  // the MCDU takes the key and the sender sees it taken
  TableEntry(2).echo.store(0);
  DeliverPendingKeys();
  EXPECT_EQ(L("MCDU_X"), 1);
  EXPECT_EQ(PendingKeyCount(), 0u);
  // The queue is bounded: a flood of keys drops the excess with a log line.
  SetL("MCDU_KeysClear", 1);
  for (size_t i = 0; i < kMaxPendingKeys + 5; ++i) ApplyRecord({1, 2, 1, 0}, false);
  EXPECT_EQ(PendingKeyCount(), kMaxPendingKeys);
  EXPECT_TRUE(LogHas("key beyond the 64 waiting for the MCDU: MCDU_X"));
  ClearPendingKeys();
}

TEST_F(ApplySession, FlightValuesOutsideTheAircraftsRangeAreRefusedOneByOne) {
  const double good[15] = {45, 7, 90, 2, -3, 1, 0.5, -0.5, 400, 1, 12000, 0.05, -10, 2, 250};
  Datagram(testing::FlightBytes(good, 0));
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(std::isfinite(State().slots[i].target.load()));
  EXPECT_EQ(State().slots[11].target.load(), 12000);
  // Per value (wire index), a value the aircraft cannot have; the record's other values still apply.
  const struct {
    int value;
    double bad;
    int slot;
  } cases[] = {{10, 7.7e299, 11}, {10, 60001, 11}, {10, -1e6, 11},   {0, 91, 0},
               {0, NAN, 0},       {1, -180.5, 1},  {2, 1e300, 2},    {3, 95, 3},
               {4, -181, 4},      {5, 5e3, 5},     {8, INFINITY, 8}, {9, -1e9, 10},
               {11, 3, 12},       {12, -2e3, 13},  {13, 1e4, 9},     {14, 1e5, 14}};
  for (const auto& c : cases) {
    ResetRefusedCount();
    const double kept = State().slots[c.slot].target.load();
    double record[15];
    std::copy(std::begin(good), std::end(good), record);
    record[c.value] = c.bad;
    record[c.value == 10 ? 0 : 10] = c.value == 10 ? 46 : 13000;  // a good value beside it
    Datagram(testing::FlightBytes(record, 0));
    EXPECT_EQ(State().slots[c.slot].target.load(), kept) << c.value << " " << c.bad;
    EXPECT_EQ(c.value == 10 ? State().slots[0].target.load() : State().slots[11].target.load(),
              c.value == 10 ? 46 : 13000)
        << c.value;
    EXPECT_TRUE(LogHas("Refused from peer (1): flight value " + std::string(kFlightRanges[c.value].name)))
        << c.value;
  }
  EXPECT_TRUE(LogHas("Refused from peer (1): flight value PLANE ALTITUDE 7.7e+299 out of range\n"));
}

TEST_F(ApplySession, RelayWhitelistByRoleAndParkingBrake) {
  linkRole.store(1);
  EXPECT_TRUE(isRelayedKeyEvent(65752));
  EXPECT_TRUE(isRelayedKeyEvent(65706));
  EXPECT_FALSE(isRelayedKeyEvent(65588));  // follower, parking brake released
  State().own.v[OWN_BRAKE_PARKING].store(1);
  EXPECT_TRUE(isRelayedKeyEvent(65588));
  State().own.v[OWN_BRAKE_PARKING].store(0);
  linkRole.store(0);
  EXPECT_FALSE(isRelayedKeyEvent(65706));
  EXPECT_TRUE(isRelayedKeyEvent(66388));
  EXPECT_FALSE(isRelayedKeyEvent(66771));
  EXPECT_FALSE(isRelayedKeyEvent(65603));
  // With no link running nothing is sent and nothing logged.
  keyEventRelay(65752, 0, nullptr);
  EXPECT_FALSE(LogHas("SimEvent"));
}

}  // namespace
}  // namespace crewlink
