/*
 * Writes panel variables to the store, has readNDInputs read them through an installed gauge, and
 * checks the converted values in ndInputs and wxShared. No frames are run, so each Read is one
 * isolated pass. Settings, own position and flight plan counters are set directly, and tests put
 * back shared values that could disturb a later one.
 */
#include "mapdeck/nd/lvars.h"

#include <cmath>

#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/wx_terrain.h"
#include "nd_module.h"

namespace mapdeck {
namespace {

class NdInputsTest : public testing::NdModule {
 protected:
  void SetUp() override {
    NdModule::SetUp();
    Init();
    Install();
    // Comes after Install so that the defaults hold whatever the start-up steps or an earlier test
    // left in the settings.
    gaugeSettings() = GaugeSettings{};
  }
  // user_data carries the gauge object's address as an integer, and it is 0 again after a
  // disconnect.
  mapdeck_Gauge& Gauge() { return *reinterpret_cast<mapdeck_Gauge*>(header_.user_data); }
  void Read() { readNDInputs(Gauge()); }
};

TEST_F(NdInputsTest, ConversionsOfTheCatalogue) {
  // Each kind of field converts differently. The heading rounds; the range truncates toward zero,
  // saturates at the largest int and turns NaN into 0. The VOR type keeps the low 16 bits as a
  // signed number, so 65537 gives 1 and 65535 gives -1.
  const struct {
    const char* lvar;
    double value;
    int NdInputs::*field;
    int expected;
  } cases[] = {
      {"TS_AP_HDG_Select", 359.6, &NdInputs::hdgSelect, 360},
      {"TS_AP_HDG_Select", 359.4, &NdInputs::hdgSelect, 359},
      {"TS_MPL_ND_Range", 3.99, &NdInputs::rangeSelector, 3},
      {"TS_MPL_ND_Range", -1.5, &NdInputs::rangeSelector, -1},
      {"TS_MPL_ND_Range", 1e12, &NdInputs::rangeSelector, 2147483647},
      {"TS_MPL_ND_Range", NAN, &NdInputs::rangeSelector, 0},
      {"TS_RD_VOR2_Type", 65537, &NdInputs::vor2Type, 1},
      {"TS_RD_VOR2_Type", 65535, &NdInputs::vor2Type, -1},
  };
  for (const auto& c : cases) {
    store().SetLVar(c.lvar, c.value);
    Read();
    EXPECT_EQ(ndInputs().*c.field, c.expected) << c.lvar << " " << c.value;
  }
  store().SetLVar("IRS_PFD_ND_Out", NAN);
  // Only the low byte of a character counts: 84 + 256 still reads as 'T'. The 0 in the third place
  // ends the identifier.
  store().SetLVar("TS_RD_VOR2_0", 'T' + 256);
  store().SetLVar("TS_RD_VOR2_1", 'A');
  store().SetLVar("TS_RD_VOR2_2", 0);
  store().SetLVar("DC_ESS_Avail", 1);
  store().SetLVar("TS_MPL_ND_Power", 1);
  Read();
  EXPECT_TRUE(ndInputs().irsOut);  // a NaN flag counts as set
  EXPECT_EQ(ndInputs().vor2Ident, "TA");
  EXPECT_TRUE(ndInputs().ndPowered);
  // Unlike the IRS flag, power is not simply any non-zero value: 2 reads as off.
  store().SetLVar("TS_MPL_ND_Power", 2);
  Read();
  EXPECT_FALSE(ndInputs().ndPowered);
}

TEST_F(NdInputsTest, TiltAndRadarOverrides) {
  // A tilt slightly past a half-degree step falls back to the step nearer zero, as 3.24 does to
  // 3.0. At 0.3 past the step it stays, as -2.8 and 3.3 show.
  const double tilts[][2] = {{-2.6, -2.5}, {-2.8, -2.8}, {3.24, 3.0}, {3.3, 3.3}, {0.5, 0.5}, {0.2, 0.0}};
  for (const auto& t : tilts) EXPECT_DOUBLE_EQ(quantiseTilt(t[0]), t[1]) << t[0];
  store().SetLVar("TS_WX_MULTI_AUTO", 1);
  store().SetLVar("TS_WX_TILT", 61);
  Read();
  EXPECT_TRUE(wxShared().wxMultiscan);
  EXPECT_EQ(wxShared().wxTilt.load(), 0.0);
  // Here 0 is a real override and beats the variable's 1, whereas a gain override of 0 leaves the
  // knob in charge.
  gaugeSettings().multiscanAutoOverride = 0;
  gaugeSettings().tiltManualModeOverride = -2.6;
  Read();
  EXPECT_FALSE(wxShared().wxMultiscan);
  EXPECT_DOUBLE_EQ(wxShared().wxTiltShown.load(), -2.5);
  // The gain, from the knob or the settings, within the radar's range whatever the value.
  const struct {
    int override;
    double lvar, gain;
  } gains[] = {{0, 30, 30}, {0, 1e300, 50}, {0, -1e300, 0}, {0, NAN, 25}, {2147483647, 25, 50}, {-7, 25, 0}};
  for (const auto& g : gains) {
    gaugeSettings().gainValueOverride = g.override;
    store().SetLVar("TS_WX_GAIN", g.lvar);
    Read();
    EXPECT_EQ(wxShared().wxGain.load(), g.gain) << g.override << " " << g.lvar;
  }
}

TEST_F(NdInputsTest, RadarFromAColdPanelWritesTheStartValuesOnce) {
  store().SetLVar("TS_WX_SYS", 1);
  Read();
  // The radar comes on, with TS_WX_SYS going from 1 to 0, while the applied tilt is -15 and the
  // applied gain 0; this is the state that calls for start values.
  wxShared().wxAppliedTilt = -15.0;
  wxShared().wxAppliedGain = 0.0;
  store().SetLVar("TS_WX_SYS", 0);
  Read();
  EXPECT_TRUE(wxShared().wxRadarOn);
  EXPECT_EQ(store().GetLVar("TS_MPL_ND_Bright"), 17);
  EXPECT_EQ(store().GetLVar("TS_MPL_NDTERR_Bright"), 10);
  EXPECT_EQ(store().GetLVar("TS_WX_TILT"), 61);
  EXPECT_EQ(store().GetLVar("TS_WX_GAIN"), 25);
  // A brightness changed afterwards must survive the next read, or the knob would be overwritten
  // on every pass.
  store().SetLVar("TS_MPL_ND_Bright", 5);
  Read();
  EXPECT_EQ(store().GetLVar("TS_MPL_ND_Bright"), 5);
  wxShared().wxAppliedTilt = 0.0;
}

TEST_F(NdInputsTest, PlanIndexIsKeptInsideTheRecords) {
  const struct {
    int records, primary;
    bool sec;
    // The index is limited to 0 up to the last record. With the secondary plan active it counts
    // from the end of the primary records: 40 + 2 gives 42.
    double lvar;
    int expected;
  } cases[] = {{10, 10, false, 10, 9}, {300, 300, false, 300, 299}, {0, 0, false, 5, 0},
               {50, 40, true, 2, 42},  {10, 10, false, -3, 0},      {10, 10, false, 4, 4}};
  for (const auto& c : cases) {
    MCDUFPLWaypointCounter = c.records;
    ndFplPrimaryCount = c.primary;
    store().SetLVar("MCDUFlightPlanSecActive", c.sec);
    store().SetLVar("MCDUFlightPlanWaypointIndex", c.lvar);
    Gauge().fplReadPending = false;
    Read();
    EXPECT_EQ(ndInputs().planWaypointIndex, c.expected) << c.records << " " << c.lvar;
  }
  Gauge().fplReadPending = false;
  Read();
  EXPECT_FALSE(Gauge().fplReadPending);
  // Only the changed revision number raises the pending flag; the read just before, with the same
  // revision, left it down.
  store().SetLVar("MCDUFlightPlanRev", 7);
  Read();
  EXPECT_TRUE(Gauge().fplReadPending);
  MCDUFPLWaypointCounter = ndFplPrimaryCount = 0;
}

TEST_F(NdInputsTest, TrueNorthOnlyBeyondTheLimits) {
  // The limits themselves, -60 and 73, do not yet switch to true north.
  for (double lat : {-60.0, 73.0, -60.01, 73.01, 0.0}) {
    ownLatitude = lat;
    Read();
    EXPECT_EQ(ndInputs().trueNorthRef, lat < -60 || lat > 73) << lat;
  }
  ownLatitude = 0;
}

}  // namespace
}  // namespace mapdeck
