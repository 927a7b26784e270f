// The upper display in the engine and flight states of a flight, in both engine layouts, against golden
// pictures (committed under docs/ as well).
#include <gtest/gtest.h>

#include "../../platform/draw/golden.h"
#include "upper_fixture.h"

namespace monitordeck {
namespace {

using draw::testing::MatchesGolden;

struct Scene {
  const char* name;
  double n1, n2, combustion, ignition, lever, fadec, flx, reverser, flapsLever, flaps, slats;
  double altitude, mach, onGround;
};

// N1 per layout: the CFM idle is about 19.5 %, the IAE one about 22 %.
const Scene kScenes[] = {
    //  name       n1   n2   comb ign lever fadec flx rev flpL flaps  slats   alt    mach gnd
    {"off", 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {"start", 14, 28, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {"idle", 22, 60, 1, 1, 0, 0, 0, 0, 1, 0, 66.666, 0, 0, 1},
    {"takeoff", 93, 98, 1, 1, 100, 100, 0, 0, 2, 25, 66.666, 0, 0.1, 1},
    {"flex", 88, 96, 1, 1, 75, 75, 1, 0, 2, 25, 66.666, 0, 0.1, 1},
    {"climb", 86, 95, 1, 1, 25, 48, 0, 0, 0, 0, 0, 20000, 0.6, 0},
    {"reverse", 70, 85, 1, 1, 0, 0, 0, 97, 3, 50, 81.481, 0, 0.15, 1},
    {"flaps_transit", 45, 80, 1, 1, 25, 30, 0, 0, 2, 10, 60, 3000, 0.3, 0},
};

class UpperPictures : public testing::UpperSession, public ::testing::WithParamInterface<int> {
 protected:
  void Apply(const Scene& s, bool iae) {
    L("TS_TypeIdent", iae ? 31 : 32);
    L("0TURB ENG CORRECTED N1:1", s.n1);
    L("0TURB ENG CORRECTED N1:2", s.n1 * 0.99);
    Data(AD_TURB_ENG_CORRECTED_N2_1, s.n2);
    Data(AD_TURB_ENG_CORRECTED_N2_2, s.n2 * 0.99);
    Data(AD_GENERAL_ENG_COMBUSTION_1, s.combustion);
    Data(AD_GENERAL_ENG_COMBUSTION_2, s.combustion);
    L("TS_PDS_ignition", s.ignition);
    L("TS_STARTER_IGN1", s.ignition == 2 ? 1 : 0);
    L("Throttle_ani_fix_L", s.lever);
    L("Throttle_ani_fix_R", s.lever);
    L("FADEC_L", s.fadec);
    L("FADEC_R", s.fadec);
    L("FADEC_FLXENB", s.flx);
    L("FADEC_FLXTEMP", s.flx ? 55 : 0);
    Data(AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_1, s.reverser);
    Data(AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_2, s.reverser);
    L("FLAPS_LVR", s.flapsLever);
    L("FLAP_PeCT", s.flaps);
    Data(AD_LEADING_EDGE_FLAPS_LEFT_PERCENT, s.slats);
    Data(AD_INDICATED_ALTITUDE, s.altitude);
    Data(AD_AIRSPEED_MACH, s.mach);
    Data(AD_SIM_ON_GROUND, s.onGround);
    Data(AD_FUEL_TANK_CENTER_QUANTITY, 1200);
    L("Fuel_leftinner_qty", 2700);
    L("Fuel_rightinner_qty", 2710);
    L("Fuel_leftouter_qty", 690);
    L("Fuel_rightouter_qty", 690);
    L("ECAM_U_IDLE_ON", std::string(s.name) == "idle" ? 1 : 0);
    // The state of the warning area that goes with the scene.
    const std::string name = s.name;
    L("TO_Memo", name == "idle" ? 1 : 0);
    L("Autobrake_position", 0);
    L("TS_OVH_SEATBELT", 1);
    L("TS_OVH_NO_SMOKING", 1);
    L("MEMO_11", name == "idle" || name == "off" ? 1 : 0);  // PARK BRK
    L("MM_101", name == "off" ? 1 : 0);
    L("IRS_Total_ECAM_Time", 6.2);
    L("ECAM_CALL_104", name == "climb" ? 1 : 0);
    L("MW_03a", name == "climb" ? 1 : 0);
    L("ECAM_CALL_82", name == "flex" ? 1 : 0);
    L("ECAM_CALL_83", name == "flex" ? 1 : 0);
    L("MEMO_06", name == "reverse" ? 1 : 0);
    L("MEMO_20", name == "start" ? 1 : 0);
    L("TS_AP_ATHR", name == "climb" ? 1 : 0);
    L("AP_FADECLSpdDif", 78);
    L("AP_FADECRSpdDif", 78);
    L("AP_LpidOut2", 60);
    L("AP_RpidOut2", 60);
    // Let the engine model settle its lags; CFM engines take their EGT from the aircraft's other gauges.
    for (int i = 0; i < 300; ++i) UpdateEngineModel();
    if (!iae) {
      L("GENERAL ENG EXHAUST GAS TEMPERATURE:1", s.combustion ? 300 + 5 * s.n1 : 15);
      L("GENERAL ENG EXHAUST GAS TEMPERATURE:2", s.combustion ? 296 + 5 * s.n1 : 15);
    }
  }
};

TEST_P(UpperPictures, BothLayouts) {
  const Scene& s = kScenes[GetParam()];
  for (bool iae : {false, true}) {
    NewGauge();
    FreePerfTables();  // the tables of the other engine family
    Apply(s, iae);
    const draw::RgbaImage img = Frame();
    EXPECT_EQ(g->iaeLayout, iae ? 1 : 0);
    EXPECT_TRUE(MatchesGolden(img, std::string("ecam_upper_") + (iae ? "iae_" : "cfm_") + s.name + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, UpperPictures, ::testing::Range(0, static_cast<int>(std::size(kScenes))),
                         [](const auto& info) { return std::string(kScenes[info.param].name); });

}  // namespace
}  // namespace monitordeck
