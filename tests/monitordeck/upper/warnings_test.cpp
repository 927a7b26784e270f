// The warning catalogue driven by its L:vars, with CLR, paging and recall; the memos of the warning area and
// of the memo column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "monitordeck/upper/upper_kit.h"
#include "upper_fixture.h"

namespace monitordeck {
namespace {

using testing::Drawn;
using testing::Same;

class Warnings : public testing::UpperSession {
 protected:
  // One pass of the warning area; the lines drawn, in order.
  const std::vector<Drawn>& Pass() {
    g->Clear();
    g->DrawWarnings();
    return g->warnings;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (const Drawn& d : g->warnings)
      if (d.kind == 1 && d.a5 != 0) out.push_back(d.text + "@" + std::to_string(d.line));
    return out;
  }
  int LastLine() {
    int last = 0;
    for (const Drawn& d : g->warnings) last = std::max(last, d.line);
    return last;
  }
  void Press() { L("TS_ECAM_CLR_Act", 1); }
  double WindowEnd() { return state().varBlock->WarningWindowEnd; }
};

TEST_F(Warnings, EngineFirePagesThenClears) {
  L("ECAM_CALL_104", 1);
  Pass();
  EXPECT_EQ(LastLine(), 13);
  ASSERT_FALSE(g->warnings.empty());
  const Drawn& title = g->warnings[0];
  EXPECT_EQ(title.text, "ENG 1 FIRE");
  EXPECT_EQ(title.a5, 34);
  EXPECT_TRUE(Same(title.color, g->brushRed));
  EXPECT_EQ(g->warnings[2].text, "  .WHEN A/C IS STOPPED");
  EXPECT_TRUE(Same(g->warnings[2].color, g->brushWhite));
  EXPECT_EQ(g->warnings[2].a6, -40);
  Press();
  Pass();  // first CLR: the second page
  EXPECT_EQ(WindowEnd(), 13);
  EXPECT_EQ(L("ECAM_CALL_104"), 1);
  EXPECT_EQ(L("TS_ECAM_CLR_Act"), 0);
  Pass();
  EXPECT_EQ(WindowEnd(), 13);  // stays paged while the gate holds
  Press();
  Pass();  // second CLR: cleared, back to the first page
  EXPECT_EQ(WindowEnd(), 7);
  EXPECT_EQ(L("ECAM_CALL_104"), -1);
  Pass();
  EXPECT_TRUE(Titles().empty());

  // With the APU running the procedure has 14 lines, and the last is never on screen.
  L("ECAM_CALL_104", 1);
  L("MEMO_20", 1);
  Pass();
  EXPECT_EQ(LastLine(), 14);
  EXPECT_EQ(g->warnings[7].text, " -ENG MASTER 2 ......OFF");
}

TEST_F(Warnings, BothFiresQueueAndAPagedFireGoneResetsTheWindow) {
  L("ECAM_CALL_104", 1);
  L("ECAM_CALL_105", 1);
  Pass();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"ENG 1 FIRE@1", "ENG 2 FIRE@14"}));
  Press();
  Pass();
  Press();
  Pass();
  EXPECT_EQ(L("ECAM_CALL_104"), -1);  // both presses went to engine 1
  EXPECT_EQ(L("ECAM_CALL_105"), 1);
  Pass();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"ENG 2 FIRE@1"}));
  Press();
  Pass();
  EXPECT_EQ(WindowEnd(), 13);
  L("ECAM_CALL_105", 0);  // the other gauges took the fire away while it was paged
  Pass();
  EXPECT_EQ(WindowEnd(), 7);
  EXPECT_EQ(state().varBlock->PagedWarning.load(), nullptr);
}

TEST_F(Warnings, ClrRulesConfigAndAir) {
  const struct {
    std::vector<const char*> gates;
    bool pressed;
    std::vector<std::string> titles;  // after the pass
    std::vector<const char*> cleared;
    double clrAfter;
  } cases[] = {
      {{"MW_09", "MW_12"}, false, {"CONFIG@1"}, {}, 0},                   // only the first CONFIG
      {{"ECAM_CALL_16", "MW_10"}, true, {"CONFIG@1", "ENG 1@3"}, {}, 1},  // nothing takes the press: it stays
      {{"ECAM_CALL_16", "ECAM_CALL_15"}, true, {"OVER SPEED@1", "ENG 1@3"}, {"ECAM_CALL_15"}, 0},
      {{"ECAM_CALL_01", "ECAM_CALL_02"}, true, {"ENG@1", "ENG@5"}, {"ECAM_CALL_01"}, 0},  // first only
      {{"ECAM_CALL_82", "ECAM_CALL_83"}, true, {"AIR@1"}, {"ECAM_CALL_82", "ECAM_CALL_83"}, 0},
      {{"ECAM_CALL_18"}, true, {"ENG 1 SHUT DOWN@1"}, {"ECAM_CALL_18"}, 0},
  };
  for (const auto& c : cases) {
    for (const char* gate : c.gates) L(gate, 1);
    L("TS_ECAM_CLR_Act", c.pressed ? 1 : 0);
    Pass();
    EXPECT_EQ(Titles(), c.titles) << c.gates[0];
    for (const char* gate : c.cleared) EXPECT_EQ(L(gate), -1) << gate;
    EXPECT_EQ(L("TS_ECAM_CLR_Act"), c.clrAfter) << c.gates[0];
    for (const char* gate : c.gates) L(gate, 0);
  }
  // AIR: both packs on consecutive lines, and ECAM_SysDisp 2 only when AIR is the first warning.
  L("ECAM_CALL_82", 1);
  L("ECAM_CALL_83", 1);
  L("ECAM_SysDisp", 0);
  Pass();
  std::vector<std::string> lines;
  for (const Drawn& d : g->warnings) lines.push_back(d.text + "@" + std::to_string(d.line));
  EXPECT_EQ(lines, (std::vector<std::string>{"AIR@1", "PACK 1 OFF@1", "PACK 2 OFF@2"}));
  EXPECT_EQ(L("ECAM_SysDisp"), 2);
  L("ECAM_CALL_58", 1);
  L("ECAM_CALL_15", 1);
  L("ECAM_SysDisp", 0);
  Pass();
  EXPECT_EQ(L("ECAM_SysDisp"), 0);
  // A latched press clears the next clearable warning the moment it appears.
  L("ECAM_CALL_15", 0);
  L("ECAM_CALL_82", 0);
  L("ECAM_CALL_83", 0);
  Press();
  Pass();
  EXPECT_EQ(L("TS_ECAM_CLR_Act"), 1);
  L("ECAM_CALL_106", 1);
  Pass();
  EXPECT_EQ(L("ECAM_CALL_106"), -1);
}

// Side 1's text with every side mark turned to side 2 and back: an engine, lever, pack or battery number
// and the left or right tank. An engine's fire agents are numbered within that engine and stay.
std::string OtherSide(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    const bool alone = (i == 0 || out[i - 1] == ' ') && (i + 1 == out.size() || out[i + 1] == ' ');
    if (!alone) continue;
    const bool agent = i >= 6 && out.compare(i - 6, 6, "AGENT ") == 0;
    if (out[i] == '1' && !agent)
      out[i] = '2';
    else if (out[i] == '2' && !agent)
      out[i] = '1';
    else if (out[i] == 'L')
      out[i] = 'R';
    else if (out[i] == 'R')
      out[i] = 'L';
  }
  return out;
}

// Every warning that has a twin for the other side draws the twin's lines with its own side named, in the
// same places, colours and form (ENG 2 SHUT DOWN told the crew to switch PACK 1 off, and engine 2's OIL HI
// TEMP was titled "ENG" beside "ENG 1").
TEST_F(Warnings, EachSidesWarningNamesItsOwnSide) {
  const std::pair<const char*, const char*> twins[] = {
      {"ECAM_CALL_104", "ECAM_CALL_105"}, {"ECAM_CALL_01", "ECAM_CALL_02"}, {"ECAM_CALL_18", "ECAM_CALL_19"},
      {"ECAM_CALL_48", "ECAM_CALL_49"},   {"ECAM_CALL_82", "ECAM_CALL_83"}, {"ECAM_CALL_16", "ECAM_CALL_17"},
      {"ECAM_CALL_75", "ECAM_CALL_76"}};
  // The lines a warning alone draws, each text turned to the other side when asked.
  auto lines = [&](const char* gate, bool turned) {
    L(gate, 1);
    std::vector<std::string> out;
    for (const Drawn& d : Pass()) {
      char form[96];
      std::snprintf(form, sizeof form, " @%d kind %d a5 %g a6 %g box %d rgb %g %g %g", d.line, d.kind, d.a5,
                    d.a6, d.boxed, d.color.r, d.color.g, d.color.b);
      out.push_back((turned ? OtherSide(d.text) : d.text) + form);
    }
    L(gate, 0);
    return out;
  };
  for (double apu : {0, 1}) {  // the fire procedure's conditional line on the other engine's master
    L("MEMO_20", apu);
    for (const auto& [one, two] : twins) EXPECT_EQ(lines(two, false), lines(one, true)) << two;
  }
}

TEST_F(Warnings, ConditionalLinesOfBrakesAndSteepApproach) {
  const struct {
    double fan, mode, agl;
    int lines;          // of BRAKES HOT
    const char* steep;  // the steep-approach warning's text, or null
  } cases[] = {
      {0, 3, 900, 3, nullptr},  // fan off, before take-off
      {1, 4, 900, 1, nullptr},
      {1, 6, 900, 4, "       STEEP APPR LOST"},
      {0, 6, 100, 5, "       STEEP APPR FAULT"},
      {1, 6.5, 100, 4, nullptr},  // Flightmode between 6 and 7: not the steep approach
      {1, 7, 815, 1, nullptr},    // exactly 815 ft: neither
  };
  L("ECAM_CALL_14", 1);
  L("TS_FBW_STEEP_ON", -1);
  for (const auto& c : cases) {
    L("TS_BRK_FAN", c.fan);
    L("Flightmode", c.mode);
    Data(AD_PLANE_ALT_ABOVE_GROUND, c.agl);
    Pass();
    int brakes = 0;
    const char* steep = nullptr;
    for (const Drawn& d : g->warnings) {
      if (d.line <= 5 && d.text != "F/CTL" && d.text != "HOT" && d.text.find("STEEP") == std::string::npos)
        ++brakes;
      if (d.text.find("STEEP") != std::string::npos) steep = d.text.c_str();
    }
    EXPECT_EQ(brakes, c.lines) << c.mode;
    if (c.steep)
      EXPECT_STREQ(steep, c.steep) << c.mode;
    else
      EXPECT_EQ(steep, nullptr) << c.mode;
    ASSERT_GE(g->warnings.size(), 2u);
    EXPECT_EQ(g->warnings[1].text, "HOT");
    EXPECT_EQ(g->warnings[1].a6, 10);
  }
}

TEST_F(Warnings, TakeOffLandingAndLeftColumnMemos) {
  L("TO_Memo", 1);
  L("Autobrake_position", 0);
  L("FLAP_PeCT", 23);  // the edge: not yet T.O
  Pass();
  std::vector<std::string> green;
  for (const Drawn& d : g->warnings)
    if (Same(d.color, g->brushGreen)) green.push_back(d.text);
  EXPECT_EQ(green, (std::vector<std::string>{"T.O", "AUTO BRK MAX", "SIGNS", "CABIN", "SPLRS ARM", "FLAPS",
                                             "T.O CONFIG"}));
  L("FLAP_PeCT", 50);
  L("TO_Memo_normal", 1);
  L("ECAM_SysDisp", 5);
  L("ECAM_CALL_58", 1);  // a warning shown: no memo, and ECAM_SysDisp is left alone
  Pass();
  EXPECT_EQ(g->warnings.size(), 2u);
  EXPECT_EQ(L("ECAM_SysDisp"), 5);
  L("ECAM_CALL_58", 0);

  L("TO_Memo", 0);
  L("LDG_Memo", 1);
  Data(AD_GEAR_RIGHT_POSITION, 99);  // one main gear is enough
  L("MCDU_APP_LDGCONF", 1);
  L("FLAP_PeCT", 76);
  L("TS_FBW_STEEP", 1);
  L("TS_FBW_STEEP_FAULT", 0);
  Pass();
  green.clear();
  for (const Drawn& d : g->warnings)
    if (Same(d.color, g->brushGreen)) green.push_back(d.text);
  EXPECT_EQ(green,
            (std::vector<std::string>{"LDG", "LDG GEAR DN", "SIGNS", "CABIN READY", "SPLRS", "FLAPS CONF3"}));

  L("LDG_Memo", 0);
  for (const char* m : {"TS_MCUD2_LD_STS_FUEL", "MM_99", "MEMO_05", "MM_101", "MM_103"}) L(m, 1);
  L("TS_TypeIdent", 32);
  L("IRS_Total_ECAM_Time", 6.2);
  Pass();
  std::vector<std::string> lines;
  for (const Drawn& d : g->warnings) lines.push_back(d.text + "@" + std::to_string(d.line));
  EXPECT_EQ(lines, (std::vector<std::string>{"REFUELG@1", "NO SMOKING@2", "OUT TK FUEL XFRD@3",
                                             "IR IN ALIGN 7 MN@4", "IR NOT ALIGNED@5"}));
  EXPECT_EQ(L("ECAM_SysDisp"), 0);
}

TEST_F(Warnings, OverflowArrowFromSevenLines) {
  auto arrow = [&](const char* gate) {
    L(gate, 1);
    g->renderTarget->BeginDraw();
    g->renderTarget->Clear({0, 0, 0, 1});
    g->CreateTextFormats();
    Pass();
    g->renderTarget->EndDraw();
    L(gate, 0);
    const draw::RgbaImage img = g->renderTarget->Snapshot();
    const uint8_t* p = &img.pixels[(331 * 340 + 213) * 4];
    return p[1] > 100 && p[0] < 100;
  };
  EXPECT_TRUE(arrow("ECAM_CALL_18"));   // 7 lines: nothing hidden, yet the arrow
  EXPECT_FALSE(arrow("ECAM_CALL_01"));  // 4 lines
}

// The STS box and the overflow arrow both sit at the foot of the divider: with the reminder shown the arrow
// stands beside the box, at any display size.
TEST_F(Warnings, OverflowArrowBesideTheStatusReminder) {
  for (int size : {340, 680}) {
    NewGauge(size, size);
    L("ECAM_CALL_18", 1);
    L("ECAM_CALL_75", 1);  // BAT 1 OFF: the status reminder
    const draw::RgbaImage img = Frame();
    const double k = size / 340.0;
    auto green = [&](double x0, double y0, double x1, double y1) {
      int n = 0;
      for (int y = int(y0 * k); y < int(y1 * k); ++y)
        for (int x = int(x0 * k); x < int(x1 * k); ++x) {
          const uint8_t* p = &img.pixels[(size_t(y) * size + x) * 4];
          n += p[1] > 120 && p[0] < 100 && p[2] < 100;
        }
      return n;
    };
    EXPECT_EQ(green(201, 318, 226, 333), 0) << size;  // no arrow in the STS box
    EXPECT_GT(green(192, 319, 199, 334), 0) << size;  // but beside it
  }
}

// A boxed or underlined title is framed whole at any display size.
TEST_F(Warnings, TitleBoxAndUnderlineSpanTheTitle) {
  for (int size : {340, 680}) {
    NewGauge(size, size);
    Frame();  // the frame's sizes
    g->CreateTextFormats();
    auto right = [&](float a5, bool boxed) {
      g->renderTarget->Clear({0, 0, 0, 1});
      g->D2DGauge::DrawWarningLine(g->brushAmber, 1, 1, "ENG 1 SHUT DOWN", a5, 0, boxed);
      const draw::RgbaImage img = g->renderTarget->Snapshot();
      int last = -1;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          if (img.pixels[(size_t(y) * size + x) * 4] > 60) last = std::max(last, x);
      return last;
    };
    const int title = right(0, false);
    EXPECT_GT(right(53, true), title) << size;   // the box
    EXPECT_GT(right(53, false), title) << size;  // the underline
  }
}

// No two texts of one warning-area line touch: every warning of the catalogue, the take-off and landing memos
// with every item pending, at two display sizes. Each text is drawn alone to find its ink.
TEST_F(Warnings, TextsOfOneLineNeverOverlap) {
  const std::vector<std::vector<std::pair<const char*, double>>> states = [] {
    std::vector<std::vector<std::pair<const char*, double>>> out = {
        {{"TO_Memo", 1}, {"Autobrake_position", 1}, {"FLAP_PeCT", 0}, {"Spoiler_lv_Anim", 50}},
        {{"LDG_Memo", 1}, {"Spoiler_lv_Anim", 50}},
        {{"LDG_Memo", 1}, {"TS_FBW_STEEP", 1}, {"MCDU_APP_LDGCONF", 1}},
        {{"ECAM_CALL_82", 1}, {"ECAM_CALL_83", 1}},
        {{"ECAM_CALL_14", 1}, {"Flightmode", 5}},
        {{"TS_FBW_STEEP_ON", -1}, {"Flightmode", 6}},
    };
    for (const char* gate :
         {"ECAM_CALL_104", "ECAM_CALL_105", "ECAM_CALL_106", "ECAM_CALL_01", "ECAM_CALL_02", "ECAM_CALL_03",
          "ECAM_CALL_18",  "ECAM_CALL_19",  "ECAM_CALL_15",  "ECAM_CALL_48", "ECAM_CALL_49", "ECAM_WCALL_16",
          "MW_09",         "MW_11",         "MW_12",         "MW_10",        "MW_13",        "ECAM_CALL_16",
          "ECAM_CALL_17",  "ECAM_CALL_107", "ECAM_CALL_26",  "ECAM_CALL_27", "ECAM_CALL_47", "ECAM_CALL_58",
          "ECAM_CALL_75",  "ECAM_CALL_76"})
      out.push_back({{gate, 1}});
    return out;
  }();
  int lines = 0;
  for (int size : {340, 680}) {
    NewGauge(size, size);
    Frame();  // the frame's sizes
    g->CreateTextFormats();
    for (const auto& vars : states) {
      for (const auto& [name, v] : vars) L(name, v);
      std::vector<Drawn> calls = Pass();
      for (const auto& [name, v] : vars) L(name, 0);
      // The ink columns of each text alone (a title without its underline or box).
      std::map<int, std::vector<std::pair<int, int>>> spans;
      for (const Drawn& d : calls) {
        g->renderTarget->Clear({0, 0, 0, 1});
        g->D2DGauge::DrawWarningLine(d.color, d.kind, d.line, d.text, 0, d.a6, false);
        const draw::RgbaImage img = g->renderTarget->Snapshot();
        int first = size, last = -1;
        for (int y = size * 220 / 340; y < size; ++y)  // the warning area
          for (int x = 0; x < size; ++x)
            if (img.pixels[(size_t(y) * size + x) * 4 + 3] &&
                (img.pixels[(size_t(y) * size + x) * 4] > 40 ||
                 img.pixels[(size_t(y) * size + x) * 4 + 1] > 40))
              first = std::min(first, x), last = std::max(last, x);
        if (last >= 0) spans[d.line].push_back({first, last});
      }
      for (auto& [line, s] : spans) {
        std::sort(s.begin(), s.end());
        for (size_t i = 1; i < s.size(); ++i)
          EXPECT_LT(s[i - 1].second, s[i].first - 1) << vars[0].first << " line " << line << " at " << size
                                                     << ": " << s[i - 1].second << " / " << s[i].first;
        ++lines;
      }
    }
  }
  EXPECT_GT(lines, 150);
}

// With the upper display switched off both gauges draw it; one CLR press still pages ENG 1 FIRE once.
TEST_F(Warnings, OneClrPressWithBothGaugesDrawingTheUpperDisplay) {
  testing::Recorder lower;
  lower.mode = 2;
  lower.renderTarget = std::make_unique<draw::Canvas>(340, 340);
  lower.CreateBrushes();
  L("TS_MPL_ECAMU_Power", 0);
  L("ECAM_CALL_104", 1);
  Press();
  for (int frame = 0; frame < 3; ++frame) {
    lower.DrawWarnings();  // the lower display's thread may come first
    g->DrawWarnings();
  }
  EXPECT_EQ(WindowEnd(), 13);
  EXPECT_EQ(L("ECAM_CALL_104"), 1);
  EXPECT_FALSE(lower.warnings.empty());  // it still draws
  GetSharedState().upperStateOwner = nullptr;
}

class Memos : public testing::UpperSession {
 protected:
  std::vector<std::string> Column() {
    g->Clear();
    g->DrawMemos();
    std::vector<std::string> out;
    for (const Drawn& d : g->memos) out.push_back(d.text + "@" + std::to_string(d.line));
    return out;
  }
};

TEST_F(Memos, OrderLinesAndTheFlashingSpeedBrake) {
  L("MW_03a", 1);
  L("ATHR_Disc_Ecam_Memo", 1);
  EXPECT_EQ(Column(), (std::vector<std::string>{"AP OFF@1", "A/THR OFF@2"}));
  L("MEMO_06", 2);
  L("MEMO_11", 1);
  L("Blink_state", 0);
  EXPECT_EQ(Column(), (std::vector<std::string>{"AP OFF@1", "A/THR OFF@2", "PARK BRK@4"}));
  L("Blink_state", 1);
  EXPECT_EQ(Column(), (std::vector<std::string>{"AP OFF@1", "A/THR OFF@2", "SPD BRK@3", "PARK BRK@4"}));
  L("MEMO_06", 1.5);  // neither speed-brake memo
  EXPECT_EQ(Column(), (std::vector<std::string>{"AP OFF@1", "A/THR OFF@2", "PARK BRK@3"}));
  for (const char* m : {"MEMO_01", "MEMO_02", "MEMO_03", "MEMO_04", "MEMO_07", "MEMO_22", "MEMO_23"}) L(m, 1);
  const std::vector<std::string> col = Column();
  ASSERT_EQ(col.size(), 10u);  // drawn lines 9 and 10 are dropped by the memo line itself
  EXPECT_EQ(col[7], "PARK BRK@8");
}

TEST_F(Memos, PushbackShowsNoseWheelSteeringDisconnected) {
  // Facing north, moving south (backwards) at 3 kt: about 0.08 m per 50 ms frame.
  const double lat0 = 50.0, lon = 8.0, step = 0.08 / 111200;
  Data(AD_PLANE_HEADING_DEGREES_GYRO, 0);
  Data(AD_AIRSPEED_INDICATED, 3);
  Data(AD_PLANE_LATITUDE, lat0);
  Data(AD_PLANE_LONGITUDE, lon);
  auto shown = [&]() {
    for (const std::string& m : Column())
      if (m.rfind("NW STRG DISC", 0) == 0) return true;
    return false;
  };
  // The first frame has no last position: no movement from (0, 0), no memo.
  EXPECT_FALSE(shown());
  EXPECT_EQ(state().varBlock->TrackHeadingDiff, 0);
  Data(AD_PLANE_LATITUDE, lat0 - step);
  EXPECT_TRUE(shown());
  EXPECT_NEAR(state().varBlock->TrackHeadingDiff, 180, 0.01);
  EXPECT_TRUE(testing::Same(g->memos.back().color, g->brushGreen));
  Data(AD_GENERAL_ENG_COMBUSTION_1, 1);
  Data(AD_PLANE_LATITUDE, lat0 - 2 * step);
  EXPECT_TRUE(shown());
  EXPECT_TRUE(testing::Same(g->memos.back().color, g->brushAmber));
  // Standing still: the memo stays for 20 frames and goes with the 21st.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(shown()) << i;
  EXPECT_FALSE(shown());
  // Forward at taxi speed: no memo.
  for (int i = 1; i < 4; ++i) {
    Data(AD_PLANE_LATITUDE, lat0 + i * step * 50);
    EXPECT_FALSE(shown());
  }
}

}  // namespace
}  // namespace monitordeck
