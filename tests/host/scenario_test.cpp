#include "host/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <tuple>

#include "platform/os/clock.h"
#include "platform/os/paths.h"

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
  // Numbers that no command can take are refused with the line, not cast or run for ever.
  for (const char* line :
       {"token 1e300 5\n", "avar 1e12 0 1\n", "rate 1e-300\n", "rate inf\n", "run 1e300\n", "lvar A nan\n",
        "wait lvar A == 1 1e300\n", "wait lvar A == 1 700000\n", "wait log FMGS.log x nan\n",
        "gauge g fmgs FMGS1 size=99999999999x1\n", "check picture g cells 0 0 1e300 1e300 X\n",
        "terrain generate 0 1 10 5\n", "terrain generate 1e300 1 2 3\n", "terrain generate nan 1 2 3\n",
        "terrain generate -91 1 2 3\n", "weather cell A 50 8 10 30000 nan\n",
        "weather cell A nan 8 10 30000 2\n", "traffic T aircraft inf 8 3000\n"})
    EXPECT_EQ(strict.PlayText(line, "t"), -1) << line;
}

// "remove" reaches a file in a folder of the Tessaro folder (a company route), and nothing outside it.
TEST(ScenarioPlayer, RemoveTakesAFileInAFolderThere) {
  const std::string before = os::DocumentsFolder();
  const std::string documents = ::testing::TempDir() + "scenario_remove";
  os::SetDocumentsFolder(documents);
  const std::string routes = documents + "/Kestrane/Tessaro/FlightPlans";
  ASSERT_TRUE(os::MakeFolders(routes));
  std::ofstream(routes + "/EDDFEDDN01.flp") << "[CoRte]\r\n";
  os::VirtualClockScope clock;
  host::SimHost sim;
  host::ScenarioPlayer player(sim, {});
  EXPECT_EQ(player.PlayText("remove FlightPlans/EDDFEDDN01.flp\n", "t"), 0);
  EXPECT_FALSE(std::ifstream(routes + "/EDDFEDDN01.flp").good());
  for (const char* line : {"remove ../x.ini\n", "remove FlightPlans/../x.ini\n", "remove a/b/c\n", "remove /x\n",
                           "remove FlightPlans/\n", "remove ..\n"})
    EXPECT_EQ(player.PlayText(line, "t"), -1) << line;
  os::SetDocumentsFolder(before);
}

// "check near" reads the position written right after a text and measures it on the sphere.
TEST(ScenarioPlayer, CheckNearMeasuresThePositionAfterAText) {
  const std::string before = os::DocumentsFolder();
  os::SetDocumentsFolder(::testing::TempDir() + "scenario_near");
  os::VirtualClockScope clock;
  host::SimHost sim;
  host::ScenarioPlayer player(sim, {});
  const char* text =
      "write P.txt \"APT,EDDS,1,1\\nPSD,NO,(T/D),49.256788,9.015135,0.0\\n\"\n"
      "check near P.txt \"PSD,NO,(T/D),\" 49.2568 9.0151 0.1\n"  // 0.01 NM off
      "check near P.txt \"PSD,NO,(T/D),\" 49.3568 9.0151 5.9\n"  // 6 NM north
      "check near P.txt \"(T/C),\" 49.2568 9.0151 100\n"         // no such text
      "check near P.txt \"APT,\" 1 1 100\n"                      // no position after it
      "check near Q.txt \"PSD\" 1 1 100\n";                      // no such file
  EXPECT_EQ(player.PlayText(text, "t"), 4);
  EXPECT_EQ(player.checks_passed(), 1);
  for (const char* line :
       {"check near P.txt X 1 1\n", "check near P.txt X 1 1 -1\n", "check near P.txt X a 1 1\n"})
    EXPECT_EQ(player.PlayText(line, "t"), -1) << line;
  os::SetDocumentsFolder(before);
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

// A rate whose frames would cover more than the step bound runs at the rate of the bound: 0.25 s a frame at
// 18 frames a second; without a bound at the rate asked.
TEST(SimHost, FramesKeepWithinTheStepBound) {
  os::VirtualClockScope clock;
  host::SimHost sim;
  host::ScenarioPlayer player(sim, {});
  for (auto [text, platform_seconds, rate] :
       {std::tuple{"rate 20\nrun 9\n", 2.0, 4.5}, {"rate 2\nrun 9\n", 4.5, 2.0},
        {"rate 20\nmaxstep 0\nrun 9\n", 0.45, 20.0}, {"maxstep 0.5\nrate 20\nrun 9\n", 1.0, 9.0}}) {
    sim.SetMaxStep(host::SimHost::kDefaultMaxStep);
    const double t0 = os::ClockSeconds(), s0 = sim.SimTime();
    EXPECT_EQ(player.PlayText(text, "t"), 0) << text;
    EXPECT_NEAR(sim.SimTime() - s0, 9.0, 1e-3) << text;
    EXPECT_NEAR(os::ClockSeconds() - t0, platform_seconds, 0.06) << text;
    EXPECT_EQ(sim.Rate(), rate) << text;
    EXPECT_EQ(sim.world().GetVariable("SIMULATION RATE", "number"), rate) << text;
  }
  for (const char* line : {"maxstep -1\n", "maxstep\n", "maxstep x\n"})
    EXPECT_EQ(player.PlayText(line, "t"), -1) << line;
}

TEST(SimHost, ClockTokensFollowTheWorldsClocks) {
  os::VirtualClockScope clock;
  host::SimHost sim;
  sim.world().SetVariable("ZULU TIME", 14 * 3600 + 32 * 60 + 5.5, "seconds");
  sim.world().SetVariable("LOCAL TIME", 16 * 3600 + 32 * 60 + 5.5, "seconds");
  sim.world().SetVariable("LOCAL DAY OF MONTH", 7, "number");
  sim.world().SetVariable("LOCAL MONTH OF YEAR", 3, "number");
  sim.world().SetVariable("LOCAL YEAR", 2015, "number");
  sim.SetRate(8.0);
  sim.Run(60.0);
  auto token = [&](int32_t id) {
    gauge::ModuleVar var;
    var.id = id;
    sim.panel().Services()->lookup_var(&var);
    return var.value;
  };
  const double zulu = sim.world().GetVariable("ZULU TIME", "seconds");
  EXPECT_GT(zulu, 14 * 3600 + 33 * 60);  // the world's clock moved with simulated time
  EXPECT_EQ(token(6), 14);
  EXPECT_EQ(token(7), 33);
  EXPECT_NEAR(token(5), std::fmod(zulu, 60.0), 1e-9);
  EXPECT_EQ(token(3), 16);
  EXPECT_EQ(token(4), 33);
  EXPECT_EQ(token(745), 7);
  EXPECT_EQ(token(746), 3);
  EXPECT_EQ(token(747), 2015);

  host::ScenarioPlayer player(sim, {});
  EXPECT_EQ(player.PlayText("token 6 12\n", "t"), -1);
}


// The world starts on a real day, which the clock tokens serve and a scenario changes.
TEST(SimHostWorld, StartsOnARealDateThatAScenarioSets) {
  os::VirtualClockScope clock;
  host::SimHost sim;
  EXPECT_EQ(sim.panel().Token(745), 15);
  EXPECT_EQ(sim.panel().Token(746), 6);
  EXPECT_EQ(sim.panel().Token(747), 2026);
  host::ScenarioPlayer player(sim, {});
  EXPECT_EQ(player.PlayText("simvar \"LOCAL DAY OF MONTH\" 3 number\nsimvar \"LOCAL MONTH OF YEAR\" 11 number\n"
                            "simvar \"LOCAL YEAR\" 2027 number\n",
                            "t"),
            0);
  EXPECT_EQ(sim.panel().Token(745), 3);
  EXPECT_EQ(sim.panel().Token(746), 11);
  EXPECT_EQ(sim.panel().Token(747), 2027);
}

// One aircraft: a scenario that sets the world's position moves every view of it (the inertial unit's
// tokens, the GPS variables) and the aircraft the host flies; while it flies, the host serves the air it
// flies in (outside air temperature, QNH, wind) and an aircraft type for the engine tables.
TEST(SimHostWorld, OneAircraftOnePlaceAndTheAirAroundIt) {
  os::VirtualClockScope clock;
  host::SimHost sim;
  host::ScenarioPlayer player(sim, {});
  gauge::PanelStore& p = sim.panel();
  ASSERT_EQ(player.PlayText(
                "simvar \"PLANE LATITUDE\" 49.5 degrees\nsimvar \"PLANE LONGITUDE\" 11.1 degrees\n", "t"),
            0);
  EXPECT_NEAR(p.Token(71), 49.5 / 360.0 * 4.0007e7, 1e-3);
  EXPECT_NEAR(p.Token(72), 11.1 / 360.0 * 281474976710656.0, 1.0);
  EXPECT_NEAR(p.AircraftVar(48, p.UnitsByName("degrees"), 0), 49.5, 1e-9);

  ASSERT_EQ(player.PlayText("fly start 50 8.5 10000 90 cas=250\nfly wind 270 20\nrun 1\n"
                            "simvar \"PLANE LATITUDE\" 48 degrees\nrun 1\n",
                            "t"),
            0);
  EXPECT_NEAR(sim.world().GetVariable("PLANE LATITUDE", "degrees"), 48.0, 0.01);  // flown on from there
  EXPECT_NEAR(p.Token(71), 48.0 / 360.0 * 4.0007e7, 0.01 * 111000);
  EXPECT_NEAR(p.Token(800), 15.0 - 19.812, 0.1);  // the standard atmosphere at 10000 ft
  EXPECT_NEAR(p.Token(75), 1013.25, 0.01);
  EXPECT_NEAR(p.Token(344), 270.0, 1e-9);
  EXPECT_NEAR(p.Token(343), 20.0, 1e-9);
  EXPECT_EQ(p.GetLVar("IRS_TEMP_AVAIL"), 1);
  EXPECT_EQ(p.GetLVar("TS_TypeIdent"), 32);
  // A value a scenario sets holds.
  ASSERT_EQ(player.PlayText("token 800 -30\nlvar TS_TypeIdent 31\nrun 1\n", "t"), 0);
  EXPECT_EQ(p.Token(800), -30);
  EXPECT_EQ(p.GetLVar("TS_TypeIdent"), 31);
}

}  // namespace
