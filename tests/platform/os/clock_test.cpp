#include "platform/os/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/os/sync.h"

namespace {

TEST(VirtualClock, SleepsAdvanceTimeExactlyAndInDeadlineOrder) {
  os::VirtualClockScope scope;
  std::vector<int> order;
  std::mutex m;
  os::Thread a, b;
  a.Start([&] {
    os::Sleep(30);
    std::lock_guard<std::mutex> l(m);
    order.push_back(30);
  });
  b.Start([&] {
    os::Sleep(10);
    std::lock_guard<std::mutex> l(m);
    order.push_back(10);
  });
  os::Sleep(20);
  EXPECT_DOUBLE_EQ(os::ClockSeconds(), 0.020);
  a.Join();
  b.Join();
  EXPECT_DOUBLE_EQ(os::ClockSeconds(), 0.030);
  EXPECT_EQ(order, (std::vector<int>{10, 30}));
}

TEST(VirtualClock, TimeStandsStillWhileAThreadRuns) {
  os::VirtualClockScope scope;
  std::atomic<bool> release{false};
  os::Thread busy;
  busy.Start([&] {
    while (!release.load()) {
    }
  });
  os::Thread sleeper;
  std::atomic<double> woke_at{-1};
  sleeper.Start([&] {
    os::Sleep(50);
    woke_at = os::ClockSeconds();
  });
  // The busy thread counts as running: no virtual time can pass, so the sleeper cannot wake.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(woke_at.load(), -1);
  release = true;
  sleeper.Join();
  busy.Join();
  EXPECT_DOUBLE_EQ(woke_at.load(), 0.050);
}

TEST(VirtualClock, EventWaitTimesOutOrWakesOnSet) {
  os::VirtualClockScope scope;
  os::Event manual(true, false);
  EXPECT_FALSE(manual.Wait(100));
  EXPECT_DOUBLE_EQ(os::ClockSeconds(), 0.100);

  os::Thread setter;
  setter.Start([&] {
    os::Sleep(40);
    manual.Set();
  });
  EXPECT_TRUE(manual.Wait(1000));
  EXPECT_DOUBLE_EQ(os::ClockSeconds(), 0.140);
  EXPECT_TRUE(manual.IsSignalled());  // manual reset keeps it signalled
  manual.Reset();
  EXPECT_FALSE(manual.IsSignalled());
  setter.Join();

  os::Event automatic(false, true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));  // taken by the first wait
}

TEST(VirtualClock, JoinWaitsForAThreadThatSleeps) {
  os::VirtualClockScope scope;
  os::Thread t;
  int passes = 0;
  t.Start([&] {
    for (int i = 0; i < 100; ++i) {
      os::Sleep(50);
      ++passes;
    }
  });
  t.Join();
  EXPECT_EQ(passes, 100);
  EXPECT_DOUBLE_EQ(os::ClockSeconds(), 5.0);
}

// The host's gauge thread and a module's update thread both wake every 50 ms. The update thread works a
// little (real time, while virtual time stands still) before it publishes its pass; the gauge thread must
// still see every pass of the instant it wakes at, and the update thread only the gauge thread's work of the
// instants before.
TEST(VirtualClock, ThreadRunningLastSeesTheOthersWorkOfTheSameInstant) {
  os::SetClockMode(os::ClockMode::Virtual);
  os::AttachThreadRunningLast();
  constexpr int kPasses = 40;
  std::atomic<int> passes{0};
  std::atomic<int> frames{0};
  std::vector<int> frames_seen;
  os::Thread update;
  update.Start([&] {
    for (int i = 0; i < kPasses; ++i) {
      os::Sleep(50);
      frames_seen.push_back(frames.load());
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      passes.store(i + 1);
    }
  });
  os::Sleep(10);  // an earlier deadline is still met first
  EXPECT_DOUBLE_EQ(os::ClockSeconds(), 0.010);
  os::Sleep(40);
  std::vector<int> passes_seen;
  for (int i = 0; i < kPasses; ++i) {
    passes_seen.push_back(passes.load());
    frames.store(i + 1);
    os::Sleep(50);
  }
  update.Join();
  os::DetachThread();
  os::SetClockMode(os::ClockMode::Real);
  std::vector<int> expected(kPasses);
  for (int i = 0; i < kPasses; ++i) expected[i] = i + 1;
  EXPECT_EQ(passes_seen, expected);
  for (int& e : expected) --e;
  EXPECT_EQ(frames_seen, expected);
}

TEST(RealClock, SleepTakesAboutTheTime) {
  os::SetClockMode(os::ClockMode::Real);
  const double t0 = os::ClockSeconds();
  os::Sleep(20);
  EXPECT_GE(os::ClockSeconds() - t0, 0.019);
}

TEST(CriticalSection, IsReentrant) {
  os::CriticalSection cs;
  cs.Enter();
  cs.Enter();  // would deadlock on a plain mutex
  cs.Leave();
  cs.Leave();
  EXPECT_TRUE(cs.TryEnter());
  cs.Leave();
}

}  // namespace
