// The FMGC clock: the simulator's UTC while the DC essential bus is powered, its own count without power.
#include "fmgs/equipment/fmgs_clock.h"

#include <gtest/gtest.h>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/frame/update_thread.h"
#include "platform/gauge/testing/test_panel.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  ClockTest() : panel_(ImportTable) {}
  void SimulatorTime(int hour, int minute, double seconds) {
    panel_.store().SetToken(cFMGS_Clock::kTokenHour, hour);
    panel_.store().SetToken(cFMGS_Clock::kTokenMinute, minute);
    panel_.store().SetToken(cFMGS_Clock::kTokenSeconds, seconds);
  }
  // Only Update looks at the bus. Advance goes by its own argument, so the tests that call Advance
  // directly do not depend on this value.
  void Power(bool on) { panel_.store().SetLVar("DC_ESS_Avail", on ? 1.0 : 0.0); }

  gauge::testing::TestPanel panel_;
};

TEST_F(ClockTest, PoweredFollowsTheSimulator) {
  cFMGS_Clock clock;
  Power(true);
  SimulatorTime(14, 37, 12.5);
  // The 0.05 s step must not be added on top of the simulator's time: the seconds stay at exactly
  // 12.5.
  clock.Advance(0.05, true);
  EXPECT_EQ(clock.hours, 14);
  EXPECT_EQ(clock.minutes, 37);
  EXPECT_DOUBLE_EQ(clock.seconds, 12.5);
  EXPECT_EQ(clock.powered, 1);
  SimulatorTime(14, 38, 0.0);
  clock.Advance(0.05, true);
  EXPECT_EQ(clock.minutes, 38);
}

TEST_F(ClockTest, UnpoweredRunsOnAndJumpsBackWhenPowerReturns) {
  cFMGS_Clock clock;
  SimulatorTime(23, 59, 59.5);
  // A powered step of zero length loads 23:59:59.5 as the start. The unpowered second then makes
  // 60.5 s, which carries through minute and hour past midnight to 00:00:00.5.
  clock.Advance(0.0, true);
  clock.Advance(1.0, false);
  EXPECT_EQ(clock.hours, 0);
  EXPECT_EQ(clock.minutes, 0);
  EXPECT_NEAR(clock.seconds, 0.5, 1e-9);
  EXPECT_EQ(clock.powered, 0);

  SimulatorTime(10, 0, 0.0);
  clock.Advance(0.0, true);
  // 90 * 60 * 4 steps of 0.25 s are 5400 s, so 10:00 becomes 11:30. The simulator's tokens stay at
  // 10:00 meanwhile, which shows that the clock counts by itself.
  for (int i = 0; i < 90 * 60 * 4; ++i) clock.Advance(0.25, false);
  EXPECT_EQ(clock.hours, 11);
  EXPECT_EQ(clock.minutes, 30);
  EXPECT_NEAR(clock.seconds, 0.0, 1e-6);
  // One long step carries many minutes at once.
  clock.Advance(3.0 * 3600.0 + 61.0, false);
  // 11:30:00 plus 3 h 1 min 1 s is 14:31:01.
  EXPECT_EQ(clock.hours, 14);
  EXPECT_EQ(clock.minutes, 31);
  SimulatorTime(12, 5, 3.0);
  clock.Advance(0.05, true);
  EXPECT_EQ(clock.hours, 12);
  EXPECT_EQ(clock.minutes, 5);
}

TEST_F(ClockTest, UpdateTakesTheFrameTimerAndTheBus) {
  cFMGS_Root root;
  cFrameTimer timer;
  root.frameTimer = &timer;
  cFMGS_Clock clock(&root);
  SimulatorTime(8, 15, 30.0);
  Power(true);
  clock.Update();
  EXPECT_EQ(clock.hours, 8);
  EXPECT_EQ(clock.minutes, 15);
  Power(false);
  timer.previous = 100.0;
  // 102.5 - 100.0 gives a step of 2.5 s on the 30.0 s taken over while powered.
  timer.now = 102.5;
  clock.Update();
  EXPECT_DOUBLE_EQ(clock.seconds, 32.5);
  EXPECT_EQ(clock.powered, 0);
  // The timer is declared after the root and so is destroyed before it; the root must not keep a
  // pointer to it.
  root.frameTimer = nullptr;
}

}  // namespace
