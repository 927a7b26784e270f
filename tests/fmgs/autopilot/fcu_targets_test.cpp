// The FCU mirror and the target selection: sequences of FCU L:vars to selected targets and windows.
#include "fmgs/autopilot/fcu_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fmgs/predictions/atmosphere.h"
#include "fmgs/autopilot/fcu_selection.h"
#include "../predictions/pred_fixture.h"

namespace {

class FcuTargets : public pred_test::PredFixture {
 protected:
  void SetUp() override {
    fcu_ = std::make_unique<cFCU_Selection>(hub_->root);
    hub_->hooks.setLNavMode = [this](cFMGC_Data& h, int mode, int action) {
      lnavCalls_.push_back({mode, action});
      if (action == 2) h.latActive = mode;
    };
  }
  void Lvar(const char* name, double v) { store().SetLVar(name, v); }
  // One FMGC cycle's target selection after dt seconds, the FCU mirrored first.
  void Step(double dt = 0.05) {
    hub_->frameDt = dt;
    fcu_->Refresh();
    UpdateSpeedTargets(*hub_, *fcu_);
  }
  void StepFor(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.05) Step();
  }

  std::unique_ptr<cFCU_Selection> fcu_;
  struct Call {
    int mode, action;
  };
  std::vector<Call> lnavCalls_;
};

TEST_F(FcuTargets, TheMirrorStartsFrom100KtAndComparesModesExactly) {
  Lvar("TS_AP_SPEED_Select", 250);
  Lvar("TS_AP_ALTmode", 1.0000001);
  Lvar("TS_AP_HDGmode_set", -1.0);
  cFCU_Selection fcu(hub_->root);
  EXPECT_EQ(fcu.speed.value.current, 250);
  EXPECT_EQ(fcu.speed.Previous(), 100);
  EXPECT_FALSE(fcu.altitude.ModeIsOne());
  EXPECT_TRUE(fcu.heading.ModeIsMinusOne());
  EXPECT_EQ(fcu.heading.value.wraps, 1);
  fcu.Refresh();
  EXPECT_EQ(fcu.speed.Previous(), 250);
  Lvar("TS_AP_ALTmode", 1.0);
  EXPECT_TRUE(fcu.altitude.ModeIsOne());
}

TEST_F(FcuTargets, TheSelectedAltitudeStepsTowardsTheFcuAndStopsThere) {
  const struct {
    int start, fcu;
    bool step1000;
    std::vector<int> passes;
  } cases[] = {
      {100, 5000, true, {1000, 2000, 3000, 4000, 5000, 5000}},
      // Not a multiple of the step: it stops at the FCU value instead of going back and forth.
      {6000, 6500, true, {6500, 6500, 6500}},
      {7000, 6500, true, {6500, 6500}},
      {5000, 5050, false, {5050, 5050}},
      {5000, 4720, false, {4900, 4800, 4720, 4720}},
      {1000, 50, true, {100, 100}},
      {48000, 60000, true, {49000, 49000}},
  };
  for (const auto& c : cases) {
    hub_->ap.selAltitude = c.start;
    Lvar("TS_AP_ALT_Selected", c.fcu);
    Lvar("TS_AP_ALTSTEP", c.step1000 ? 1 : 0);
    std::vector<int> seen;
    for (size_t i = 0; i < c.passes.size(); ++i) {
      Step();
      seen.push_back(hub_->ap.selAltitude);
    }
    EXPECT_EQ(seen, c.passes) << c.start << " to " << c.fcu;
  }
  // An FCU value that is not a number moves nothing.
  Lvar("TS_AP_ALT_Selected", NAN);
  Step();
  EXPECT_EQ(hub_->ap.selAltitude, 49000);
}

TEST_F(FcuTargets, SpeedAndMachAreLimitedToTheFcuRanges) {
  const struct {
    double fcu;
    int selected;
  } speeds[] = {{450, 399}, {50, 100}, {250.9, 250}, {NAN, 250}};
  for (const auto& c : speeds) {
    Lvar("TS_AP_SPEED_Select", c.fcu);
    Step();
    EXPECT_EQ(hub_->ap.selSpeed, c.selected) << c.fcu;
    EXPECT_EQ(hub_->ap.speedWindow, 1);
  }
  // SPD/MACH without air data keeps the values; then the Mach knob at 0.9 selects 0.84.
  Lvar("TS_AP_SPDMACH", 1);
  Lvar("TS_AP_Mach_Select", 0.9);
  Step();
  EXPECT_EQ(hub_->ap.machSelected, 1);
  EXPECT_DOUBLE_EQ(hub_->ap.selMach, 0.15);
  Step();
  EXPECT_DOUBLE_EQ(hub_->ap.selMach, 0.84);
  Lvar("TS_AP_Mach_Select", 0.05);
  Step();
  EXPECT_DOUBLE_EQ(hub_->ap.selMach, 0.1);
  Lvar("TS_AP_SPDMACH", 0);
  Step();
  EXPECT_EQ(hub_->ap.machSelected, 0);
  EXPECT_EQ(hub_->ap.selSpeed, 250);
}

TEST_F(FcuTargets, SpeedMachChangeOverNeverGivesNaNOrAWildSpeed) {
  const struct {
    double cas, mach;
    int speed;
    double machOut;
    int speedBack;
  } cases[] = {
      // No fly-by-wire program: the filtered speed is 1 and the Mach 0; the selections keep their values.
      {1.0, 0.0, 300, 0.15, 300},
      {0.0, 0.0, 300, 0.15, 300},
      {NAN, 0.7, 300, 0.15, 300},
      // At 280 kt and Mach 0.70: 300 kt is Mach 0.75, and Mach 0.75 is 300 kt again.
      {280.0, 0.70, 300, 0.75, 300},
      // A tiny Mach gives a huge speed: it stays within the FCU's range.
      {280.0, 0.001, 120, 0.1, 399},
  };
  for (const auto& c : cases) {
    hub_->ap.selSpeed = c.speed;
    hub_->ap.selMach = 0.15;
    hub_->ap.machSelected = 0;
    hub_->aircraft.cas = c.cas;
    hub_->aircraft.mach = c.mach;
    Lvar("TS_AP_SPEED_Select", c.speed);
    Lvar("TS_AP_Mach_Select", NAN);  // the Mach knob plays no part here
    Lvar("TS_AP_SPDMACH", 1);
    Step();
    EXPECT_DOUBLE_EQ(hub_->ap.selMach, c.machOut) << c.cas << " " << c.mach;
    Lvar("TS_AP_SPDMACH", 0);
    Step();
    EXPECT_EQ(hub_->ap.selSpeed, c.speedBack) << c.cas << " " << c.mach;
  }
}

TEST_F(FcuTargets, TheManagedSpeedWindowClosesFortyFiveSecondsAfterTheLastChange) {
  hub_->managed.speedValid = 1;
  Lvar("TS_AP_SPEED_Select", 100);
  Lvar("TS_AP_SPDmode_set", 1);  // pushed: managed, and the window closes on the change to managed
  Step();
  EXPECT_EQ(hub_->ap.speedManaged, 1);
  EXPECT_EQ(hub_->ap.speedWindow, 0);
  Lvar("TS_AP_SPDmode_set", 0);
  Lvar("TS_AP_SPEED_Select", 250);  // turned: the window opens and shows 250
  Step();
  EXPECT_EQ(hub_->ap.speedWindow, 1);
  EXPECT_EQ(hub_->ap.selSpeed, 250);
  StepFor(44.0);
  EXPECT_EQ(hub_->ap.speedWindow, 1);
  StepFor(1.5);
  EXPECT_EQ(hub_->ap.speedWindow, 0);
  // Pulled: selected speed, the window opens at once.
  Lvar("TS_AP_SPDmode_set", -1);
  Step();
  EXPECT_EQ(hub_->ap.speedManaged, 0);
  EXPECT_EQ(hub_->ap.speedWindow, 1);
}

TEST_F(FcuTargets, TheHeadingPresetTurnsTheWayTheKnobWentUntilFiveDegreesPast) {
  hub_->aircraft.heading = 90;
  Lvar("TS_AP_HDG_Select", 90);
  Step();
  ASSERT_EQ(hub_->ap.selHeading, 90);
  hub_->ap.hdgPreset = 0;
  const struct {
    double knob, heading;
    int preset;
    double selected;
  } steps[] = {
      {120.4, 90, 2, 120},                         // turned to a larger value: a right turn
      {120.4, 119, 2, 120}, {120.4, 121, 0, 120},  // 1 degree past: done
      {60, 121, 1, 60},                            // turned back: a left turn
      {60, 58, 0, 60},      {359.6, 10, 1, 0},     // 360 is 0; 60 to 0 is a left turn
  };
  for (const auto& s : steps) {
    Lvar("TS_AP_HDG_Select", s.knob);
    hub_->aircraft.heading = s.heading;
    Step();
    EXPECT_EQ(hub_->ap.hdgPreset, s.preset) << s.knob << " at " << s.heading;
    EXPECT_EQ(std::fmod(hub_->ap.selHeading, 360.0), s.selected);
  }
}

TEST_F(FcuTargets, HdgTrkConvertsBetweenVerticalSpeedAndFlightPathAngle) {
  world_.adiru().cas = 250;
  hub_->adiruInUse = &world_.adiru();
  hub_->vertActive = 2;
  hub_->latActive = 1;
  hub_->aircraft.heading = 100;
  hub_->aircraft.track = 104;
  Lvar("TS_AP_HDG_Select", 102);
  Lvar("TS_AP_VS_Select2", 10);
  Step();
  ASSERT_EQ(hub_->ap.vsTarget, 1000);
  hub_->apFlags.hdgTrkChanged = 1;
  Step();
  EXPECT_EQ(hub_->apFlags.trackFpa, 1);
  EXPECT_EQ(hub_->apFlags.hdgTrkChanged, 0);
  EXPECT_EQ(hub_->ap.fpaTarget, 23);
  EXPECT_EQ(hub_->vertActive, 3);
  EXPECT_EQ(hub_->ap.selHeading, 104);  // within 5 degrees of the heading: the track
  ASSERT_EQ(lnavCalls_.size(), 1u);
  EXPECT_EQ(lnavCalls_[0].mode, 2);
  EXPECT_EQ(lnavCalls_[0].action, 2);

  // In FPA mode the knob's hundreds meet the angle in tenths: knob 1 is the 9.9-degree limit, which at
  // 300 kt is 5200 ft/min.
  hub_->aircraft.tas = 300;
  Lvar("TS_AP_VS_Select2", 1);
  hub_->apFlags.hdgTrkChanged = 1;
  Step();
  EXPECT_EQ(hub_->apFlags.trackFpa, 0);
  EXPECT_EQ(hub_->ap.vsTarget, 5200);
  EXPECT_EQ(hub_->vertActive, 2);
  EXPECT_EQ(hub_->latActive, 1);
}

TEST_F(FcuTargets, TheFlightPathAngleIsANumberWithoutAirDataOrBeyondTheClimbRate) {
  // Without the fly-by-wire program the speed is 0: the angle keeps its value. 6000 ft/min at 40 kt is
  // steeper than vertical: the angle stops at its limit.
  const struct {
    int vs;
    double cas;
    int before, after;
  } cases[] = {{1000, 0, 17, 17}, {6000, 40, 0, 99}, {-6000, 40, 0, -99}, {-1000, 250, 0, -23}};
  for (const auto& c : cases) {
    EXPECT_EQ(FpaForVerticalSpeed(c.vs, c.cas, c.before), c.after) << c.vs << " at " << c.cas;
  }
  EXPECT_EQ(VerticalSpeedForFpa(30, 300, 0), 1600);
  EXPECT_EQ(VerticalSpeedForFpa(99, 600, 0), 6000);
  EXPECT_EQ(VerticalSpeedForFpa(10, NAN, 700), 700);
}

TEST_F(FcuTargets, VerticalSpeedLevelOffAndResynchronisation) {
  Lvar("TS_AP_VS_Select2", -15);
  Step();
  EXPECT_EQ(hub_->ap.vsTarget, -1500);
  EXPECT_EQ(hub_->ap.fpaTarget, -99);
  Lvar("TS_AP_VSlevel", 1);  // pushed: level off
  Step();
  EXPECT_EQ(hub_->ap.vsTarget, 0);
  Lvar("TS_AP_VSlevel", 0);
  // An autopilot just engaged takes the current vertical speed (ft/s filtered, to whole hundreds of ft/min).
  hub_->aircraft.verticalSpeed = 20.9;  // 1254 ft/min
  hub_->ap.apJustEngaged = 1;
  Step();
  EXPECT_EQ(hub_->ap.vsTarget, 1300);
  hub_->ap.apJustEngaged = 0;
  Lvar("TS_AP_VS_Select2", 1e30);  // out of any range: limited
  Step();
  EXPECT_EQ(hub_->ap.vsTarget, 6000);
}

TEST_F(FcuTargets, ASelectedSpeedBecomesMachClimbingThroughTheCrossover) {
  Lvar("TS_AP_SPEED_Select", 300);
  Step();
  ASSERT_EQ(hub_->ap.selSpeed, 300);
  const int x = CrossoverAltitude(ctx_, 300, 300 * 0.00085714 + 0.52);
  ASSERT_GT(x, 28000);
  double machAtSwitch = 0;
  for (int alt = x - 1500; alt <= x + 300; alt += 100) {
    hub_->aircraft.fbwAltitude = alt;
    Step();
    if (alt <= x) {
      EXPECT_EQ(hub_->ap.machSelected, 0) << alt;
    } else if (machAtSwitch == 0) {
      machAtSwitch = hub_->ap.selMach;
    }
  }
  // The change-over holds (the FCU's SPD/MACH L:var did not change), and the Mach knob then selects.
  EXPECT_DOUBLE_EQ(machAtSwitch, 0.78);
  EXPECT_EQ(hub_->ap.machSelected, 1);
  // Managed speed: no crossover switching.
  hub_->ap.machSelected = 0;
  hub_->ap.speedManaged = 1;
  hub_->aircraft.fbwAltitude = x - 500;
  Step();
  hub_->aircraft.fbwAltitude = x + 200;
  Step();
  EXPECT_EQ(hub_->ap.machSelected, 0);
}

TEST_F(FcuTargets, FlagsForTheModeLogic) {
  const struct {
    int la, lr, va, vr2;
    uint8_t loc, appr, exp, navOrLoc;
  } cases[] = {
      {5, 0, 0, 0, 1, 0, 0, 1},  {1, 6, 0, 0, 1, 0, 0, 0},  {1, 3, 9, 0, 0, 0, 1, 1},
      {3, 0, 15, 0, 0, 1, 0, 1}, {1, 0, 0, 17, 0, 1, 0, 0}, {2, 0, 10, 0, 0, 0, 1, 0},
  };
  for (const auto& c : cases) {
    hub_->latActive = c.la;
    hub_->latArmedMode = c.lr;
    hub_->vertActive = c.va;
    hub_->vertArmed2 = c.vr2;
    Step();
    EXPECT_EQ(hub_->apFlags.locFlag, c.loc);
    EXPECT_EQ(hub_->apFlags.vertApproach, c.appr);
    EXPECT_EQ(hub_->apFlags.expedite, c.exp);
    EXPECT_EQ(hub_->ap.navOrLoc, c.navOrLoc);
  }
}

}  // namespace
