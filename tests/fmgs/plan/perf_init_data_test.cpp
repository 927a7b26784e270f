// The performance and initialisation record: construction, resets and the takeoff-speed defaults.
#include "fmgs/plan/perf_init_data.h"

#include <cstring>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/hub/fmgc_data.h"
#include "plan_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Checks how cPerfInitData gets its defaults, what its two resets keep, and how berechne and
// DefaultZfwData fill slots the pilot left open. A slot holds a set mark, a computed mark and a
// value; set without computed means a pilot entry, which the default computations leave alone.
// Results are read from the record, from the panel's L-vars and from the log. A call of Log
// without a filter also empties it, so a later comparison sees just the new lines.
class PerfRecord : public ::testing::Test {
 protected:
  // Construction may log, and the tests compare whole logs, so the lines are taken out here. The
  // hub receives the address of root_, which must therefore stay declared above it.
  PerfRecord() : panel_(ImportTable), hub_(&root_) { folders_.Log(); }
  gauge::PanelStore& store() { return panel_.store(); }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  cFMGS_Root root_;
  cFMGC_Data hub_;
};

TEST_F(PerfRecord, NewRecordsTakeTheHubsDefaults) {
  cPerfInitData r(&hub_);
  EXPECT_EQ(r.taxiFuel.set, 1);
  EXPECT_EQ(r.taxiFuel.value, 200);
  EXPECT_DOUBLE_EQ(r.rteRsvPct.value, 5.0);
  EXPECT_EQ(r.finalTime.value, 1800);
  EXPECT_EQ(r.tropo.value, 11000);
  EXPECT_EQ(r.cabinRate.value, 350);
  EXPECT_EQ(r.cabinRate.computed, 1);  // a default, not the pilot's rate
  EXPECT_EQ(r.clbSpdLimit.value, 250);
  EXPECT_EQ(r.clbSpdLimit.computed, 1);
  EXPECT_EQ(r.desSpdLimitAlt.value, 10000);
  EXPECT_EQ(r.desSpdLimitOn.set, 1);
  EXPECT_EQ(r.desSpdLimitOn.value, 0);
  // Building a record also acts on the panel: the approach flag set here is back at 0 once the
  // second record exists.
  store().SetLVar("MCDU_ApprActivated", 1.0);
  cPerfInitData again(&hub_);
  EXPECT_EQ(store().GetLVar("MCDU_ApprActivated"), 0.0);
}

// ResetAll is no superset of Reset. Reset clears the cruise altitude, QNH and VAPP but keeps
// weights, V1, cost index and taxi fuel; ResetAll clears weights, speeds and cost index but leaves
// the cruise altitude.
TEST_F(PerfRecord, ResetKeepsWeightsAndResetAllKeepsTheRoute) {
  cPerfInitData r(&hub_);
  r.crzAlt = cValueSlot{1, 0, 35000};
  r.zfw = cValueSlot{1, 0, 60000};
  r.v1 = cValueSlot{1, 0, 140};
  r.qnh = cFlaggedValue{1, 0, 1013.0};
  r.vapp = cValueSlot{1, 0, 137};
  r.tropo = cValueSlot{1, 0, 12000};
  r.taxiFuel = cValueSlot{1, 0, 350};
  r.apprActivated = 1;
  r.cabinRate = cValueSlot{1, 0, 500};
  r.finalTime = cValueSlot{1, 0, 600};
  r.costIndex = cValueSlot{1, 0, 30};

  // Both resets work on copies of r, so the second does not start from what the first left.
  cPerfInitData reset = r;
  reset.Reset();
  EXPECT_FALSE(reset.crzAlt.set);
  EXPECT_FALSE(reset.qnh.set);
  EXPECT_FALSE(reset.vapp.set);
  // VAPP ends up unset but still marked computed, so the two marks have to be checked separately.
  EXPECT_EQ(reset.vapp.computed, 1);
  EXPECT_EQ(reset.tropo.value, 11000);
  EXPECT_EQ(reset.cabinRate.value, 350);
  EXPECT_EQ(reset.apprActivated, 0);
  EXPECT_EQ(reset.zfw.value, 60000);
  EXPECT_EQ(reset.v1.value, 140);
  EXPECT_EQ(reset.costIndex.value, 30);
  EXPECT_EQ(reset.taxiFuel.value, 350);

  cPerfInitData all = r;
  all.ResetAll();
  EXPECT_FALSE(all.zfw.set);
  EXPECT_FALSE(all.v1.set);
  EXPECT_FALSE(all.costIndex.set);
  // Reset puts the cabin rate back to 350, while ResetAll leaves it unset.
  EXPECT_FALSE(all.cabinRate.set);
  EXPECT_EQ(all.taxiFuel.value, 200);
  EXPECT_EQ(all.finalTime.value, 1800);
  EXPECT_DOUBLE_EQ(all.rteRsvPct.value, 5.0);
  EXPECT_EQ(all.crzAlt.value, 35000);  // the route data are the plan clear's
}

// One row of inputs and expected results. Weight is in kilograms, elevation and runway length in
// feet, and the QNH may be in hPa or inHg.
struct SpeedCase {
  const char* name;
  int aircraft;
  int weightKg;
  int elevationFt;
  double qnh;  // 0: not set
  int flaps;
  int runwayFt;
  // The flex value is the one in the log line, which is expected even when it is not written to
  // the record.
  int v1, vr, v2, flex;
  bool flexWritten;
};

class TakeoffSpeeds : public PerfRecord, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(TakeoffSpeeds, FromTheTablesCorrectionsAndLimits) {
  const SpeedCase& c = GetParam();
  store().SetLVar("Tessaro_AircraftType1", c.aircraft);
  // A start value of -1 tells an untouched L-var from a written one. In the row with flex 32 it
  // must still be -1 afterwards.
  store().SetLVar("FADEC_FLXTEMP", -1.0);
  cPlanAirport origin;
  origin.airportSet = origin.runwaySet = 1;
  origin.airport.elevation = c.elevationFt;
  origin.runway.length = c.runwayFt;
  cPerfInitData r(&hub_);
  r.flaps = cValueSlot{1, 0, c.flaps};
  // A row with 0 leaves the slot unset, which tests the computation without a QNH instead of with
  // a pressure of zero.
  if (c.qnh != 0.0) r.qnh = cFlaggedValue{1, 0, c.qnh};
  berechne(&r, c.weightKg, &origin);
  EXPECT_EQ(r.v1.value, c.v1);
  EXPECT_EQ(r.vr.value, c.vr);
  EXPECT_EQ(r.v2.value, c.v2);
  // The computed mark lets a later call replace the speed; without it the value would count as a
  // pilot entry.
  EXPECT_EQ(r.v1.computed, 1);
  EXPECT_EQ(store().GetLVar("MCDU_V1"), c.v1);
  EXPECT_EQ(store().GetLVar("MCDU_VR"), c.vr);
  EXPECT_EQ(store().GetLVar("MCDU_V2"), c.v2);
  EXPECT_EQ(store().GetLVar("MCDU_V2_ENT"), 1.0);
  EXPECT_EQ(r.flexTemp.set != 0, c.flexWritten);
  EXPECT_EQ(store().GetLVar("FADEC_FLXTEMP"), c.flexWritten ? c.flex : -1.0);
  char line[160];
  // An aircraft type other than 320 is logged as A321, which the row with type 0 relies on.
  std::snprintf(line, sizeof line, "Defaulting speeds for %s (V1, VR, V2): %d, %d, %d; FLXTEMP: %d.",
                c.aircraft == 320 ? "A320" : "A321", c.v1, c.vr, c.v2, c.flex);
  EXPECT_EQ(folders_.Log(), Lines{line});
}

// Runway lengths in feet: 9843 ft is 3000 m, 8203 ft 2500 m, 13780 ft 4200 m.
INSTANTIATE_TEST_SUITE_P(
    Rows, TakeoffSpeeds,
    ::testing::Values(
        SpeedCase{"A320_60t_the_worked_example", 320, 60000, 500, 1013.0, 1, 9843, 131, 137, 138, 63, true},
        SpeedCase{"A320_inHg_QNH_is_converted", 320, 60000, 500, 29.92, 1, 9843, 131, 137, 138, 63, true},
        SpeedCase{"A320_heavy_high_V1_capped_at_VR", 320, 80000, 6500, 1035.0, 2, 13780, 157, 157, 162, 43,
                  true},
        SpeedCase{"A320_light_short_VR_floor", 320, 40000, 0, 0.0, 2, 6000, 102, 122, 124, 62, true},
        SpeedCase{"A321_80t_FLEX_below_43_untouched", 321, 80000, 2500, 1020.0, 3, 8203, 133, 142, 145, 32,
                  false},
        SpeedCase{"A321_light_long_FLEX_capped", 0, 50000, 900, 0.0, 1, 13780, 126, 137, 142, 57, true}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(PerfRecord, PilotEntriesStayAndNothingWithoutRunwayOrFlaps) {
  store().SetLVar("Tessaro_AircraftType1", 320);
  cPlanAirport origin;
  origin.airportSet = origin.runwaySet = 1;
  origin.runway.length = 9843;
  cPerfInitData r(&hub_);
  r.flaps = cValueSlot{1, 0, 1};
  r.v1 = cValueSlot{1, 0, 120};       // pilot entry
  // The value 1 is no plausible speed, so the 137 expected below proves that a computed value is
  // replaced and not kept.
  r.vr = cValueSlot{1, 1, 1};         // computed before
  r.flexTemp = cValueSlot{1, 0, 50};  // pilot entry
  berechne(&r, 60000, &origin);
  EXPECT_EQ(r.v1.value, 120);
  EXPECT_EQ(r.vr.value, 137);
  EXPECT_EQ(r.v2.value, 138);
  EXPECT_EQ(r.flexTemp.value, 50);
  // A V1 kept from the pilot does not raise the entry L-var, in contrast to a defaulted V2, which
  // sets its own to 1.
  EXPECT_EQ(store().GetLVar("MCDU_V1_ENT"), 0.0);

  cPerfInitData none(&hub_);
  none.flaps = cValueSlot{1, 0, 1};
  origin.runwaySet = 0;
  berechne(&none, 60000, &origin);
  // The runway is restored so that the second call lacks only the flaps. Each call misses one
  // condition, and V1 would stay set if either had computed it.
  origin.runwaySet = 1;
  none.flaps.Clear();
  berechne(&none, 60000, &origin);
  EXPECT_FALSE(none.v1.set);
  // Drops whatever the earlier calls logged, so the null origin has to account for the single line
  // below.
  folders_.Log();
  berechne(&none, 60000, nullptr);
  EXPECT_EQ(folders_.Log(), Lines{"berechne error."});
}

// The calculated weight comes in tonnes and is stored in kilograms, 61.5 becoming 61500. Both 0
// and 151 are rejected with a log line, yet the centre of gravity and THS defaults are still
// filled in.
TEST_F(PerfRecord, DefaultZfwDataFillsWhatThePilotLeftOpen) {
  const struct {
    double zfwCalcTonnes;
    bool zfwSet;
    const char* zfwLine;
  } cases[] = {{0.0, false, "dZFW error:  0.0 tons."},
               {151.0, false, "dZFW error:  151.0 tons."},
               {61.5, true, "Defaulting ZFW:  61500.0 kg."}};
  for (const auto& c : cases) {
    store().SetLVar("TS_ZFW_Calc", c.zfwCalcTonnes);
    // A new record for each case, since a weight or trim left from the pass before would no longer
    // be open.
    cPerfInitData r(&hub_);
    r.DefaultZfwData(&hub_);
    EXPECT_EQ(r.zfw.set != 0, c.zfwSet);
    if (c.zfwSet) {
      // Compared only when set, because a rejected weight leaves no meaningful value.
      EXPECT_EQ(r.zfw.value, 61500);
    }
    EXPECT_DOUBLE_EQ(r.zfwCg.value, 25.0);
    EXPECT_DOUBLE_EQ(r.ths.value, 0.8);
    EXPECT_EQ(store().GetLVar("MCDU_THS"), 0.8);
    EXPECT_EQ(store().GetLVar("MCDU_THS_ENT"), 1.0);
    EXPECT_EQ(folders_.Log(), (Lines{"Defaulting ZFWCG: 25 pct.", "Defaulting THS:  0.8 UP.", c.zfwLine}));
  }
  // A pilot's values stay; the takeoff speeds come from the plan in use's origin with TOW - nothing - here.
  cPerfInitData pilot(&hub_);
  pilot.zfwCg = cFlaggedValue{1, 0, 30.0};
  pilot.ths = cFlaggedValue{1, 0, 1.5};
  // The L-var still holds 61.5 from the last pass, so a default weight is on offer and the pilot's
  // 58000 has to win over it.
  pilot.zfw = cValueSlot{1, 0, 58000};
  pilot.DefaultZfwData(&hub_);
  EXPECT_DOUBLE_EQ(pilot.zfwCg.value, 30.0);
  EXPECT_DOUBLE_EQ(pilot.ths.value, 1.5);
  EXPECT_EQ(pilot.zfw.value, 58000);
  // An empty log shows that no default was applied and that the takeoff speeds were not computed
  // either.
  EXPECT_TRUE(folders_.Log().empty());
}

}  // namespace
