// The FMGC cycle: power logic and timings, and the steps that run each pass, every 2 s and every 24 s.
#include <cmath>
#include <map>
#include <string>
#include <thread>

#include "fmgs/plan/flight_plan.h"
#include "hub_fixture.h"

namespace {

using Cycle = hub_test::HubFixture;

TEST_F(Cycle, PowerPresentFromTheStartMakesBothSidesOperativeOnTheFirstPass) {
  Pass(0.0, true);
  EXPECT_TRUE(Operative());
  EXPECT_EQ(hub_->eitherCameUp, 1);
  Pass(0.05, true);
  EXPECT_TRUE(Operative());
  EXPECT_EQ(hub_->eitherCameUp, 0);
  EXPECT_EQ(calls_["resetFlightState"], 1);  // on the cycle after the power-up event
}

TEST_F(Cycle, SidesBecomeOperativeTwelveSecondsAfterPowerReturns) {
  Pass(0.0, false);
  for (int i = 0; i < 10; ++i) Pass(0.05, false);
  EXPECT_FALSE(hub_->side1Operative);
  const double start = timer_.now;
  while (!Operative() && timer_.now - start < 20.0) {
    Pass(0.05, true);
    EXPECT_EQ(hub_->eitherCameUp, Operative() ? 1 : 0);
  }
  const double after = timer_.now - start;
  EXPECT_GE(after, 12.0);
  EXPECT_LE(after, 12.1);
  EXPECT_EQ(calls_["resetFlightState"], 0);
  Pass(0.05, true);
  EXPECT_EQ(calls_["resetFlightState"], 1);
  EXPECT_EQ(hub_->eitherCameUp, 0);
}

TEST_F(Cycle, ShortPowerGapsAreRiddenThroughLongerOnesDropTheSides) {
  const struct {
    int unpoweredPasses;  // of 0.05 s
    bool dropped;
  } cases[] = {{1, false}, {3, true}};
  for (const auto& c : cases) {
    Pass(0.0, true);
    for (int i = 0; i < 5; ++i) Pass(0.05, true);
    ASSERT_TRUE(Operative());
    calls_.clear();
    for (int i = 0; i < c.unpoweredPasses; ++i) Pass(0.05, false);
    EXPECT_EQ(!Operative(), c.dropped) << c.unpoweredPasses;
    if (c.dropped) {
      // The guidance reset runs on every pass from the confirmation on while both sides stay unpowered.
      EXPECT_EQ(calls_["resetGuidanceState"], c.unpoweredPasses - 1);
      for (int i = 0; i < 4; ++i) Pass(0.05, false);
      EXPECT_EQ(calls_["resetGuidanceState"], c.unpoweredPasses - 1 + 4);
      Pass(0.05, true);
      EXPECT_FALSE(Operative());  // back only after the power-up pulse
    } else {
      EXPECT_EQ(calls_["resetGuidanceState"], 0);
      Pass(0.05, true);
      EXPECT_TRUE(Operative());
    }
  }
}

TEST_F(Cycle, PathBuildsEveryTwoSecondsAndAutotuneEveryTwentyFour) {
  Pass(0.0, true);
  store().SetToken(614, 35.0);  // above 30 ft
  calls_.clear();
  for (int i = 0; i < 470; ++i) Pass(0.05, true);  // 23.5 s
  EXPECT_EQ(calls_["updatePredictions"], 470);
  EXPECT_EQ(calls_["checkPositionAccuracy"], 470);
  EXPECT_EQ(calls_["fpUpdate"], 11 * 8);  // every 2.05 s, all eight plans
  EXPECT_EQ(calls_["flyLnav"], 11);
  EXPECT_EQ(calls_["radNavAutotune"], 0);
  for (int i = 0; i < 20; ++i) Pass(0.05, true);  // past 24 s
  EXPECT_EQ(calls_["radNavAutotune"], 1);
}

// The flight-plan lock is held around the predictions, the path builds with fly_lnav, the position check
// (PROG and the monitors read the position records under it on the key threads) and the autotuning only:
// between them (the guidance steps) a page on another thread gets it at once.
TEST_F(Cycle, FlightPlanLockIsHeldOnlyForItsSpans) {
  std::map<std::string, bool> held;
  auto probe = [&](const std::string& name) {
    return [&held, name](cFMGC_Data& hub) {
      if (held.count(name)) return;
      bool got = false;
      std::thread page([&] {
        got = hub.fpLock.TryEnter();
        if (got) hub.fpLock.Leave();
      });
      page.join();
      held[name] = !got;
    };
  };
  hub_->hooks.updateModes = probe("updateModes");
  hub_->hooks.updateLateralGuidance = probe("updateLateralGuidance");
  hub_->hooks.checkPositionAccuracy = probe("checkPositionAccuracy");
  hub_->hooks.updatePredictions = probe("updatePredictions");
  hub_->hooks.radNavAutotune = probe("radNavAutotune");
  hub_->hooks.fpUpdate = [&](cFMGC_Data& hub, cFlightPlan*) { probe("fpUpdate")(hub); };
  hub_->hooks.flyLnav = [&](cFMGC_Data& hub, cFlightPlan*) { probe("flyLnav")(hub); };
  Pass(0.0, true);
  store().SetToken(614, 35.0);
  for (int i = 0; i < 500; ++i) Pass(0.05, true);  // past 24 s
  EXPECT_EQ(held, (std::map<std::string, bool>{{"checkPositionAccuracy", true},
                                               {"flyLnav", true},
                                               {"fpUpdate", true},
                                               {"radNavAutotune", true},
                                               {"updateLateralGuidance", false},
                                               {"updateModes", false},
                                               {"updatePredictions", true}}));
}

TEST_F(Cycle, FlyLnavNeedsHeightAndALateralModeOtherThan3) {
  Pass(0.0, true);
  const struct {
    double height;
    int latActive;
    int flyLnav;
  } cases[] = {{30.0, 0, 0}, {31.0, 3, 0}, {31.0, 1, 1}};
  for (const auto& c : cases) {
    store().SetToken(614, c.height);
    hub_->latActive = c.latActive;
    calls_.clear();
    for (int i = 0; i < 41; ++i) Pass(0.05, true);  // one build
    EXPECT_EQ(calls_["fpUpdate"], 8);
    EXPECT_EQ(calls_["flyLnav"], c.flyLnav) << c.height << "/" << c.latActive;
  }
}

TEST_F(Cycle, PauseStopsPredictionsAndBuildsButNotPositionOrAutotune) {
  Pass(0.0, true);
  store().SetToken(614, 1000.0);
  store().SetLVar("Pause_code", 1.0);
  calls_.clear();
  for (int i = 0; i < 500; ++i) Pass(0.05, true);
  EXPECT_EQ(calls_["updatePredictions"], 0);
  EXPECT_EQ(calls_["fpUpdate"], 0);
  EXPECT_EQ(calls_["flyLnav"], 0);
  EXPECT_EQ(calls_["checkPositionAccuracy"], 500);
  EXPECT_EQ(calls_["radNavAutotune"], 1);
}

TEST_F(Cycle, NothingRunsWhileNoSideIsOperative) {
  for (int i = 0; i < 100; ++i) Pass(0.05, false);
  EXPECT_EQ(calls_["updatePredictions"], 0);
  EXPECT_EQ(calls_["checkPositionAccuracy"], 0);
  EXPECT_EQ(calls_["readAPButtons"], 0);
}

// DIR TO in the power-up test built its T-P at 0 N 0 E, and F-PLN A measured 3189 NM to the destination.
TEST_F(Cycle, PositionIsTheInertialOneUntilTheSidesComputeTheirs) {
  hub_->hooks.adiruSample = [](const cFMGC_Data&, cAdiruSample* out) {
    out->lat = 49.68;
    out->lon = 8.6;
    return true;
  };
  Pass(0.0, false);
  for (int i = 0; i < 20; ++i) Pass(0.05, true);
  ASSERT_FALSE(Operative());
  EXPECT_EQ(hub_->GetPosLat(), 49.68);
  EXPECT_EQ(hub_->GetPosLon(), 8.6);
  // A position the sides computed is theirs.
  hub_->positions[0].valid = hub_->positions[1].valid = 1;
  hub_->positions[0].fmgcLat = hub_->positions[1].fmgcLat = 49.7;
  Pass(0.05, true);
  EXPECT_EQ(hub_->GetPosLat(), 49.7);
  EXPECT_EQ(cFMGC_Position().biasLat, 0.0);
}

TEST_F(Cycle, GroundTimersEnginesAndOnePassFlags) {
  Pass(0.0, true);
  store().SetToken(60, 1.0);
  store().SetToken(406, 1.0);
  store().SetToken(445, 1.0);
  store().SetToken(626, 80.0);
  store().SetToken(645, 84.0);
  for (int i = 0; i < 101; ++i) Pass(0.05, true);
  EXPECT_EQ(hub_->onGround5s, 1);
  EXPECT_EQ(hub_->airborne5s, 0);
  EXPECT_EQ(hub_->engineOff, 0);
  EXPECT_DOUBLE_EQ(hub_->engineAvg, 82.0);
  EXPECT_EQ(hub_->apFlags.toggled, 1);  // the toggle request set at construction, served once
  EXPECT_EQ(hub_->apFlags.toggleRequest, 0);
  EXPECT_EQ(hub_->apFlags.ap1Request, 0);

  hub_->aircraft.cas = 141.6;
  store().SetToken(445, 0.0);
  Pass(0.05, true);
  EXPECT_EQ(hub_->engineJustStopped, 1);
  EXPECT_EQ(hub_->speedAtEngineStop, 142);
  EXPECT_EQ(hub_->engineAvg, 0.0);
  EXPECT_EQ(hub_->noEngineRunning, 0);
  Pass(0.05, true);
  EXPECT_EQ(hub_->engineJustStopped, 0);

  // A pass without a time step keeps a finite engine-average rate.
  store().SetToken(445, 1.0);
  store().SetToken(626, 90.0);
  hub_->Update();  // time did not move
  EXPECT_TRUE(std::isfinite(hub_->engineAvgRate));

  store().SetToken(60, 0.0);
  Pass(0.05, true);
  EXPECT_EQ(hub_->onGroundTimer, 0.0);
  EXPECT_EQ(hub_->onGround5s, 0);
}

TEST_F(Cycle, LineUpDistanceIsWrittenOnlyOnChange) {
  cPlanAirport* origin = hub_->activePlan()->origin;
  origin->airportSet = origin->runwaySet = 1;
  origin->runway.latitude = 50.0f;
  origin->runway.longitude = 8.0f;
  origin->runway.course = 90;
  store().SetToken(60, 1.0);
  Pass(0.0, true);
  hub_->positions[0].fmgcLat = 50.0;
  hub_->positions[0].fmgcLon = 8.0;
  for (int i = 0; i < 100; ++i) Pass(0.05, true);
  EXPECT_EQ(store().GetLVar("MCDU_LineUP_Dist"), 0.0);  // not on the ground for 5 s yet
  Pass(0.05, true);
  EXPECT_NEAR(store().GetLVar("MCDU_LineUP_Dist"), 0.035, 1e-6);
  store().SetLVar("MCDU_LineUP_Dist", -1.0);
  hub_->positions[0].fmgcLon = 8.0 + 0.0005 / 60.0;  // moved less than 0.001 NM
  Pass(0.05, true);
  EXPECT_EQ(store().GetLVar("MCDU_LineUP_Dist"), -1.0);
  hub_->positions[0].fmgcLon = 8.0 + 0.035 / (60.0 * std::cos(50.0 * kPi / 180.0));  // at the point
  Pass(0.05, true);
  EXPECT_NEAR(store().GetLVar("MCDU_LineUP_Dist"), 0.0, 1e-4);
}

TEST(LogicElements, ConfirmDropsAtOnceWhenTheInputReturns) {
  cLogicTimer t;
  t.duration = 0.1;
  const struct {
    bool input;
    bool output;
  } steps[] = {{true, false}, {true, true}, {true, true}, {true, true}, {false, false}, {true, false}};
  for (const auto& s : steps) EXPECT_EQ(t.Confirm(s.input, 0.05), s.output);
  EXPECT_LE(t.elapsed, 0.1);  // held at the duration while the input stays
}

TEST(LogicElements, PulseRunsForItsDurationAndNeedsTheInputBackToRetrigger) {
  cLogicTimer t;
  t.duration = 1.0;
  std::string out;
  // Input held for 2 s, then back for a pass, then away again; 0.25 s a pass.
  const bool inputs[] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
  for (bool in : inputs) out += t.Pulse(in, 0.25) ? '1' : '0';
  EXPECT_EQ(out, "11110000011");
  cLogicTimer z;
  z.duration = 1.0;
  EXPECT_FALSE(z.Pulse(true, 0.0));  // no time step: the pulse does not start
}

TEST(LogicElements, EdgesAndLatches) {
  cLogicEdge rising;
  std::string out;
  for (bool in : {0, 1, 1, 0, 1}) out += rising.Step(in) ? '1' : '0';
  EXPECT_EQ(out, "01001");
  cLogicEdge falling;
  falling.reference = 1;
  falling.wasAtReference = 0;
  out.clear();
  for (bool in : {1, 0, 0, 1, 0}) out += falling.Step(in) ? '1' : '0';
  EXPECT_EQ(out, "01001");

  const struct {
    bool set, reset;
    uint8_t dominant;
    bool before, after;
  } latch[] = {{true, false, 1, false, true}, {false, true, 1, true, false}, {true, true, 1, true, false},
               {true, true, 0, false, true},  {false, false, 1, true, true}, {false, false, 0, false, false}};
  for (const auto& c : latch) {
    cLogicLatch l;
    l.resetDominant = c.dominant;
    l.output = c.before;
    EXPECT_EQ(l.Step(c.set, c.reset), c.after) << c.set << c.reset << int(c.dominant);
  }
}

}  // namespace
