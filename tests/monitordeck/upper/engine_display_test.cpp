// The engine area's rules: dial angles, the status reminder, flaps and slats, the digital values and the
// thrust-limit area.
#include <gtest/gtest.h>

#include "monitordeck/upper/engine_data.h"
#include "monitordeck/upper/flaps_slats.h"
#include "monitordeck/upper/upper_kit.h"
#include "upper_fixture.h"

namespace monitordeck {
namespace {

using namespace upper;
using testing::Same;

TEST(DialAngles, MappingsAtTheirBreakpoints) {
  const struct {
    double (*map)(double);
    double v, angle;
  } cases[] = {
      {CfmN1Angle, 10, 220},   {CfmN1Angle, 50, 150},  {CfmN1Angle, 100, 50},   {CfmN1Angle, 115, 20},
      {CfmN1Angle, 160, -50},  {EgtAngle, 0, 180},     {EgtAngle, 500, 90},     {EgtAngle, 1100, -18},
      {IaeEprAngle, 1.0, 220}, {IaeEprAngle, 1.4, 80}, {IaeEprAngle, 1.8, -25}, {IaeEprAngle, 0.5, 230},
      {IaeN1Angle, 20, 210},   {IaeN1Angle, 40, 155},  {IaeN1Angle, 80, 65},    {IaeN1Angle, 100, 20},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.map(c.v), c.angle, 1e-9) << c.v;
  EXPECT_NEAR(CfmLimitAngle(10, 0), 231.6667, 1e-4);  // the first clamp stops at -5
  EXPECT_NEAR(CfmLimitAngle(90, 1.5), CfmN1Angle(91.5), 1e-9);
}

TEST(FlapsSlats, TextsColoursAndTravel) {
  const struct {
    double lever, slats, flaps;
    const char* text;
    bool reached;
  } cases[] = {
      {0, 0, 0, " ", true},          {0, 5, 0, "0", false},        {2, 66.666, 10, "1+F", true},
      {1, 40, 0, "1", false},        {3, 81.481, 50.1, "2", true}, {4, 81.481, 74.7, "3", false},
      {5, 100, 100, "  FULL", true}, {6, 0, 0, "0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FlapsLeverText(c.lever, c.slats, c.flaps), c.text) << c.lever;
    EXPECT_EQ(FlapsLeverReached(c.lever, SlatProgress(c.slats), c.flaps), c.reached) << c.lever;
  }
  EXPECT_NEAR(SlatProgress(100), 99.9, 1e-9);
  EXPECT_NEAR(SlatTravel(100), 44, 1e-9);
  EXPECT_NEAR(FlapTravel(100), 58, 1e-9);
  EXPECT_EQ(FuelOnBoard(10, 80), 120);  // 110.455 KG
}

class EngineArea : public testing::UpperSession {
 protected:
  void Engines(double n1) {
    L("0TURB ENG CORRECTED N1:1", n1);
    L("0TURB ENG CORRECTED N1:2", n1);
  }
  std::vector<std::string> Drawn() {
    Frame();
    std::vector<std::string> out;
    for (const auto& d : g->texts) out.push_back(d.text.c_str());
    return out;
  }
  bool Has(const std::string& t) {
    const auto all = Drawn();
    return std::find(all.begin(), all.end(), t) != all.end();
  }
};

TEST_F(EngineArea, StatusReminder) {
  const struct {
    double page, packL, comb1, call75, call76;
    bool shown;
  } cases[] = {
      {1, 1, 1, 0, 0, true},    {13, 1, 1, 1, 0, false}, {1, 1, 0, 0, 0, false},
      {1, 0.5, 1, 0, 0, false}, {1, 0, 0, 0, -1, true},  {1, 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    L("LowECAM_Page", c.page);
    L("PackcontrolL_off", c.packL);
    Data(AD_GENERAL_ENG_COMBUSTION_1, c.comb1);
    L("ECAM_CALL_75", c.call75);
    L("ECAM_CALL_76", c.call76);
    EXPECT_EQ(Has("STS"), c.shown) << c.page << " " << c.packL << " " << c.call76;
  }
}

TEST_F(EngineArea, CfmDigitsDarkEnginesAndTheThrustLimitArea) {
  L("TS_TypeIdent", 32);
  state().varBlock->ActiveThrustLimit = 88.4;
  const struct {
    double n1, ignition, lever, flx, reverser;
    std::vector<const char*> present, absent;
    int xx = 0;  // orange "XX" texts: seven read-outs of dark engines, one more for the limit area
  } cases[] = {
      {0.5, 1, 0, 0, 0, {"XX"}, {"CLB", "88"}, 8},
      {0.51, 1, 0, 0, 0, {"CLB", "88", "!4"}, {}},
      {0, 2, 25, 0, 0, {"CLB", "0"}, {"XX"}},
      {0, 1, 30, 0, 0, {}, {"CLB", "88"}, 7},  // dark engines above the climb detent: no limit text
      {60, 1, 50, 0, 0, {"88"}, {"CLB", "MCT", "FLX", "TOGA"}},
      {60, 1, 75, 0, 0, {"MCT", "88"}, {}},
      {60, 1, 75, 1, 0, {"FLX", "55"}, {"MCT"}},
      {60, 1, 100, 0, 0, {"TOGA"}, {}},
      {60, 1, 0, 0, 0.09, {"CLB"}, {"REV", "MREV"}},
      {60, 1, 0, 0, 0.1, {"REV", "MREV", "64", "!0"}, {"CLB"}},
  };
  for (const auto& c : cases) {
    Engines(c.n1);
    L("TS_PDS_ignition", c.ignition);
    L("Throttle_ani_fix_L", c.lever);
    L("FADEC_FLXENB", c.flx);
    L("FADEC_FLXTEMP", 55);
    Data(AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_1, c.reverser);
    const auto all = Drawn();
    EXPECT_EQ(std::count(all.begin(), all.end(), "XX"), c.xx) << c.n1 << " " << c.lever;
    for (const char* t : c.present)
      EXPECT_NE(std::find(all.begin(), all.end(), t), all.end()) << c.n1 << " " << t;
    for (const char* t : c.absent)
      EXPECT_EQ(std::find(all.begin(), all.end(), t), all.end())
          << c.n1 << " " << t << " in " << ::testing::PrintToString(all);
  }
  // REV turns green from 20 % open.
  Data(AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_1, 20);
  Frame();
  ASSERT_NE(g->Text("REV"), nullptr);
  EXPECT_TRUE(Same(g->Text("REV")->color, g->brushGreen));
  // Engine 1 shows its display offsets: N1 + 0.35 x 0.3, EGT + 7.5, N2 (+ 0.45) x 1.05.
  Data(AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_1, 0);
  Engines(85.2);
  L("GENERAL ENG EXHAUST GAS TEMPERATURE:1", 600);
  L("GENERAL ENG EXHAUST GAS TEMPERATURE:2", 600);
  Data(AD_TURB_ENG_CORRECTED_N2_1, 90);
  Data(AD_TURB_ENG_CORRECTED_N2_2, 90);
  const auto all = Drawn();
  for (const char* t : {"85", "!3", "!2", "608", "600", "94", "!9", "!5"})
    EXPECT_NE(std::find(all.begin(), all.end(), t), all.end()) << t;
}

// The split read-outs (N1 and the thrust limit) show the digits of every value from 0.0 to 109.9.
TEST_F(EngineArea, SplitReadOutsOfEveryTenth) {
  L("TS_TypeIdent", 32);
  L("TS_PDS_ignition", 2);  // digits even at N1 0
  L("Throttle_ani_fix_L", 25);
  Frame();  // the frame's font sizes
  g->CreateTextFormats();
  auto at = [&](float left) {
    for (const auto& d : g->texts)
      if (d.rect.left == left) return std::string(d.text.c_str());
    return std::string("none");
  };
  for (int i = 0; i < 1100; ++i) {
    const double v = i / 10.0;
    L("0TURB ENG CORRECTED N1:2", v);
    state().varBlock->ActiveThrustLimit = v;
    g->Clear();
    g->DrawEngineDataCFM();
    const std::string whole = std::to_string(i / 10), tenth = "!" + std::to_string(i % 10);
    ASSERT_EQ(at(226), whole) << v;  // engine 2's N1
    ASSERT_EQ(at(246), tenth) << v;
    ASSERT_EQ(at(175), whole) << v;  // the limit
    ASSERT_EQ(at(290), tenth) << v;
  }
  g->ReleaseTextFormats();
}

// The IAE layout's N1 and N2 show every value from -2.0 to 109.9 with its sign and its decimal (70 showed
// "70", and a negative value lost its tenth to a cut of three characters).
TEST_F(EngineArea, IaeN1AndN2OfEveryTenth) {
  L("TS_TypeIdent", 31);
  L("TS_PDS_ignition", 2);  // digits even at N1 0
  Frame();                  // the frame's font sizes
  g->CreateTextFormats();
  auto at = [&](float right, float bottom) {
    for (const auto& d : g->texts)
      if (d.rect.right == right && d.rect.bottom == bottom) return std::string(d.text.c_str());
    return std::string("none");
  };
  for (int i = -20; i < 1100; ++i) {
    const double v = i / 10.0;
    L("0TURB ENG CORRECTED N1:2", v);
    L("TURB ENG CORRECTED N2:2", v);
    g->Clear();
    g->DrawEngineDataIAE();
    const std::string text =
        (i < 0 ? "-" : "") + std::to_string(std::abs(i) / 10) + "!" + std::to_string(std::abs(i) % 10);
    ASSERT_EQ(at(264, 181), text) << v;  // engine 2's N1
    ASSERT_EQ(at(320, 162), text) << v;  // its N2
  }
  g->ReleaseTextFormats();
}

TEST_F(EngineArea, IaeReadOutsAndLimit) {
  L("TS_TypeIdent", 31);
  state().varBlock->ActiveThrustLimit = 1.381;
  Engines(4.0);
  EXPECT_TRUE(Has("XX"));
  Engines(70);
  L("TURB ENG1 EPR", 1.152);
  L("TURB ENG2 EPR", 1.15);
  L("TURB ENG CORRECTED N2:1", 87.94);
  L("TURB ENG CORRECTED N2:2", 5);
  L("Throttle_ani_fix_L", 25);
  const auto all = Drawn();
  for (const char* t : {"1.152", "1.150", "1.381", "CLB", "87!9", "70!0", "XX"})
    EXPECT_NE(std::find(all.begin(), all.end(), t), all.end()) << t;
  // In reverse the limit is the reverse limit in EPR (the engine model's), not the CFM engines' 64 % N1.
  state().varBlock->LimitREV = 1.043;
  Data(AD_TURB_ENG_REVERSE_NOZZLE_PERCENT_1, 50);
  const auto reverse = Drawn();
  for (const char* t : {"MREV", "1.043"})
    EXPECT_NE(std::find(reverse.begin(), reverse.end(), t), reverse.end()) << t;
  EXPECT_EQ(std::find(reverse.begin(), reverse.end(), std::string("64.000")), reverse.end());
}

}  // namespace
}  // namespace monitordeck
