#include "host/scenario.h"

#include <gtest/gtest.h>

#include "platform/os/clock.h"

namespace {

TEST(ScenarioLine, WordsQuotesEscapesAndComments) {
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"lvar DC_ESS_Avail 1", {"lvar", "DC_ESS_Avail", "1"}},
      {"  run   2.5   # half a minute later", {"run", "2.5"}},
      {"write FMGS.ini \"[Common]\\nLogging=0\\n\"", {"write", "FMGS.ini", "[Common]\nLogging=0\n"}},
      {"check log FMGS.log \"say \\\"hi\\\"\" \"\"", {"check", "log", "FMGS.log", "say \"hi\"", ""}},
      {"gauge mcdu fmgs FMGS1 param=\"a b\"", {"gauge", "mcdu", "fmgs", "FMGS1", "param=a b"}},
      {"# only a comment", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(host::ScenarioPlayer::SplitLine(c.line, &words, &error)) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
  std::vector<std::string> words;
  std::string error;
  EXPECT_FALSE(host::ScenarioPlayer::SplitLine("echo \"open", &words, &error));
}

TEST(ScenarioPlayer, ChecksCountAndBadLinesStopThePlay) {
  os::VirtualClockScope clock;
  host::SimHost sim;
  host::ScenarioPlayer player(sim, {});
  const char* text =
      "lvar A 2\n"
      "run 0.5\n"
      "check lvar A == 2\n"
      "check lvar A > 3\n"
      "check lvar B == 0\n";
  EXPECT_EQ(player.PlayText(text, "t"), 1);
  EXPECT_EQ(player.checks_passed(), 2);
  EXPECT_NEAR(sim.SimTime(), 0.5, 1e-9);

  host::ScenarioPlayer strict(sim, {});
  EXPECT_EQ(strict.PlayText("lvar A\n", "t"), -1);           // missing value
  EXPECT_EQ(strict.PlayText("fly to the moon\n", "t"), -1);  // unknown command
  EXPECT_EQ(strict.PlayText("token 604 5\n", "t"), -1);      // the host's own time
  EXPECT_EQ(strict.PlayText("write ../x.ini text\n", "t"), -1);
  EXPECT_EQ(strict.PlayText("load nosuchmodule\n", "t"), -1);
}

TEST(SimHost, RateScalesSimulatedTimeAgainstThePlatformClock) {
  os::VirtualClockScope clock;
  host::SimHost sim;
  sim.SetRate(0.25);
  const double t0 = os::ClockSeconds();
  sim.Run(1.0);
  EXPECT_NEAR(sim.SimTime(), 1.0, 1e-3);
  EXPECT_NEAR(os::ClockSeconds() - t0, 4.0, 0.01);
  gauge::ModuleVar var;
  var.id = 604;
  sim.panel().Services()->lookup_var(&var);
  EXPECT_NEAR(var.value, sim.SimTime(), 1e-9);
}

}  // namespace
