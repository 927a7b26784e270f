#include "crewlink/smoothing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "link_fixture.h"
#include "platform/os/clock.h"

namespace crewlink {
namespace {

TEST(Smoothing, HeadingTakesTheShortestTurn) {
  const struct {
    double value, target, expected;
  } cases[] = {{1, 359, 0.96}, {359, 1, 359.04}, {0.01, 359.01, 359.99}, {90, 90, 90}, {10, 200, 6.6}};
  for (const auto& c : cases) {
    SmoothSlot s;
    s.value = c.value;
    s.target.store(c.target);
    s.divisor = 50;
    smoothHeading(s);
    EXPECT_NEAR(s.value, c.expected, 1e-9) << c.value << " -> " << c.target;
  }
}

TEST(Smoothing, PositionDivisor) {
  EXPECT_DOUBLE_EQ(PositionDivisor(50, 8), 45);
  EXPECT_NEAR(PositionDivisor(24, 24), 52.0833333, 1e-6);
  EXPECT_DOUBLE_EQ(PositionDivisor(-22, 30), 55);
  EXPECT_DOUBLE_EQ(PositionDivisor(0, 0), 55);  // infinities
}

class FollowerSession : public testing::LinkSession {
 protected:
  // The own aircraft's state as the simulator holds it; a frame brings it in as definition 34.
  void SetOwn(const char* name, double v, const char* units) { world_->SetVariable(name, v, units); }
  double Own(const char* name, const char* units) { return world_->GetVariable(name, units); }
  void StartSim() {
    Install();
    world_->Step(0.02);  // "SimStart"
    world_->Dispatch();  // the request for definition 34
  }
};

TEST_F(FollowerSession, FollowerIsMovedTowardTheMasterAndStopsWhenRecordsStop) {
  SetOwn("PLANE LATITUDE", 41, "degrees");
  SetOwn("PLANE HEADING DEGREES TRUE", 1, "degrees");
  StartSim();
  Frame();  // not following: the slots are seeded from the own state
  EXPECT_NEAR(State().slots[0].value, 41, 1e-9);
  // Follower with a fresh record whose latitude equals the slot's: the blend pulls the own latitude.
  SetL("MP_CONN", 1);
  linkRole.store(1);
  linkRunning.store(1);
  State().slots[0].value = 40;
  FlightRecord r = OwnFlightRecord();
  r.values[0] = 40;
  r.values[2] = 359;
  ApplyFlightRecord(r);
  world_->Step(0.02);
  SetOwn("PLANE LATITUDE", 41, "degrees");
  Service(gauge::PANEL_SERVICE_PRE_UPDATE);  // the copy of MP_CONN
  world_->Dispatch();
  EXPECT_NEAR(Own("PLANE LATITUDE", "degrees"), (40.0 + 89 * 41) / 90, 1e-9);
  EXPECT_NEAR(Own("PLANE HEADING DEGREES TRUE", "degrees"), 0.96, 1e-9);
  // A record with a value that is not a number is refused and changes no target.
  r.values[10] = std::nan("");
  const double altitude_target = State().slots[11].target.load();
  ApplyFlightRecord(r);
  EXPECT_EQ(State().slots[11].target.load(), altitude_target);
  EXPECT_TRUE(LogHas("Refused from peer"));
  // Records stop: after the time-out the slots follow the own aircraft again and nothing is written.
  State().lastFlightRecordTime.store(os::ClockSeconds() - 2 * kFollowTimeout);
  SetOwn("PLANE LATITUDE", 30, "degrees");
  Frame();
  Frame();
  EXPECT_NEAR(Own("PLANE LATITUDE", "degrees"), 30, 1e-9);
  EXPECT_NEAR(State().slots[0].value, 30, 1e-9);
  linkRunning.store(0);
}

TEST_F(FollowerSession, FlightRecordWithFlagIsIgnored) {
  FlightRecord r;
  r.values[0] = 12;
  r.flag = 1;
  State().slots[0].target.store(5);
  ApplyFlightRecord(r);
  EXPECT_EQ(State().slots[0].target.load(), 5);
}

}  // namespace
}  // namespace crewlink

namespace crewlink {
namespace {

TEST_F(FollowerSession, FirstDataWhileAlreadyFollowingSeedsTheSlotsFirst) {
  // Records arrive before the first own data: nothing is smoothed from the zeros the slots held.
  Install();
  SetL("MP_CONN", 1);
  linkRole.store(1);
  linkRunning.store(1);
  SetOwn("PLANE LATITUDE", 41, "degrees");
  FlightRecord r;
  r.values[0] = 45;
  ApplyFlightRecord(r);
  StartSim();
  Frame();
  EXPECT_NEAR(Own("PLANE LATITUDE", "degrees"), 41, 1e-9);
  ApplyFlightRecord(r);  // the next record
  Frame();
  const double lat = Own("PLANE LATITUDE", "degrees");
  EXPECT_GT(lat, 41);
  EXPECT_LT(lat, 41.1);
  linkRunning.store(0);
}

}  // namespace
}  // namespace crewlink
