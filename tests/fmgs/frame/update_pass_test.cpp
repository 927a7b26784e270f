/*
 * Runs the update thread's pass function directly, without a thread, and checks what each pass
 * did. Simulated time is set through token 604 before a pass, the pass reads it through the root's
 * frame timer, and its report becomes one letter of a string that the tests compare. Pass counter
 * and stop flag are globals, so every fixture starts them from zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/frame/update_thread.h"
#include "platform/gauge/testing/test_panel.h"

namespace {

// Plays passes of the update thread with simulated time moving by rate x 50 ms between passes.
class UpdatePassTest : public ::testing::Test {
 protected:
  UpdatePassTest() : panel_(ImportTable) {
    root_.frameTimer = &timer_;
    g_passCounter = 0;
    g_updateThreadStop = 0;
  }
  // The timer is a fixture member that root_ only borrows, and root_ is destroyed first, so the
  // pointer is cleared beforehand.
  ~UpdatePassTest() override { root_.frameTimer = nullptr; }

  // Time restarts at 100.0 on each call, so a second call on the same timer first steps it
  // backwards unless the timer is replaced.
  std::string Play(double rate, int passes, double pause_code = 0.0, std::vector<bool>* triggers = nullptr) {
    panel_.store().SetLVar("Pause_code", pause_code);
    std::string out;
    double sim = 100.0;
    for (int i = 0; i < passes; ++i) {
      panel_.store().SetToken(604, sim);
      const PassReport r = RunUpdatePass(&root_);
      // A stop or a missing timer shows as '?', which fails the string comparison.
      out += r.result == PassResult::RanBlock  ? 'B'
             : r.result == PassResult::Sampled ? 's'
             : r.result == PassResult::Paused  ? 'p'
                                               : '?';
      if (triggers) triggers->push_back(r.ranSaveLoadTriggers);
      sim += rate * 0.050;
    }
    return out;
  }

  gauge::testing::TestPanel panel_;
  cFrameTimer timer_;
  cFMGS_Root root_;
};

TEST_F(UpdatePassTest, TheBlockRunsFromTheThirdPassAtNormalRate) {
  EXPECT_EQ(Play(1.0, 6), "ssBBBB");
  // Samples run from 100.00 to 100.25, so the last interval is 0.050.
  EXPECT_NEAR(timer_.Elapsed(), 0.050, 1e-9);
}

TEST_F(UpdatePassTest, SlowRatesFallBelowTheStepGate) {
  EXPECT_EQ(Play(0.25, 6), "ssBBBB");  // 0.0125 s a pass
  timer_ = cFrameTimer();
  EXPECT_EQ(Play(0.125, 12), "ssssssssssss");  // 0.00625 s a pass: never
}

TEST_F(UpdatePassTest, PauseCodeIsTruncatedBeforeItIsTested) {
  // 0.5 truncates to 0, which is not a pause.
  EXPECT_EQ(Play(1.0, 4, 0.5), "ssBB");
  timer_ = cFrameTimer();
  EXPECT_EQ(Play(1.0, 4, 1.0), "pppp");
}

TEST_F(UpdatePassTest, SaveLoadTriggersRunOnTenthPassesEvenWhenPaused) {
  std::vector<bool> triggers;
  Play(1.0, 3);  // timer has samples above 0
  // Counting from zero puts the tenth passes at i = 9 and 19.
  g_passCounter = 0;
  EXPECT_EQ(Play(1.0, 20, 1.0, &triggers), std::string(20, 'p'));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(triggers[i], i == 9 || i == 19) << i;
}

TEST_F(UpdatePassTest, StandingTimeSkipsTheBlockAndTheTriggers) {
  std::vector<bool> triggers;
  EXPECT_EQ(Play(0.0, 20, 0.0, &triggers), std::string(20, 's'));
  for (bool t : triggers) EXPECT_FALSE(t);
}

TEST_F(UpdatePassTest, StopFlagAndMissingTimerEndThePass) {
  g_updateThreadStop = 1;
  EXPECT_EQ(RunUpdatePass(&root_).result, PassResult::StopRequested);
  // Cleared so that the next result comes from the missing timer alone.
  g_updateThreadStop = 0;
  root_.frameTimer = nullptr;
  EXPECT_EQ(RunUpdatePass(&root_).result, PassResult::NoFrameTimer);
}

TEST(FrameTimer, FirstSampleSetsBothAndElapsedIsTheLastInterval) {
  gauge::testing::TestPanel panel(ImportTable);
  cFrameTimer t;
  EXPECT_EQ(t.Elapsed(), 0.0);
  panel.store().SetToken(604, 10.0);
  t.Update();
  EXPECT_EQ(t.now, 10.0);
  EXPECT_EQ(t.previous, 10.0);
  panel.store().SetToken(604, 10.25);
  t.Update();
  EXPECT_DOUBLE_EQ(t.Elapsed(), 0.25);
}

}  // namespace
