// The warning area: the catalogue of warnings and cautions in priority order with their procedures, the CLR
// key, and, when no warning is shown, the take-off, landing or left-column memos.
#include <cmath>
#include <vector>

#include "monitordeck/upper/upper_kit.h"

namespace monitordeck {

using namespace upper;

namespace {

using Brush = draw::Color D2DGauge::*;

// The status box has its left edge at 202, so the arrow head, 2 units wide to each side, stays
// clear of it.
constexpr float kOverflowArrowBesideStatusX = 195;

enum class LineIf { Always, Memo20, BrakeFanOff, BeforeTakeOff, Approach };
// Clear drops the warning on one press and Page moves the window on first. Air entries take the
// press in their own method, and None leaves it for a warning further down.
enum class Clr { None, Clear, Page, Air };
// Normal and Config entries need a gate of exactly 1, and just the first active Config entry is
// shown. The two steep kinds test for -1 instead, and Air looks at two variables.
enum class Gate { Normal, Config, SteepLost, SteepFault, Air };

struct Line {
  const char* text;
  Brush brush;
  // True draws the text in style 1 at offset 0, like a title; false draws it in style 0 with an
  // item offset.
  bool titleStyle = false;
  LineIf when = LineIf::Always;
};

struct Warning {
  NamedVarIndex gate;
  Gate kind;
  const char* title;
  Brush titleBrush;
  float underline;
  bool boxed;
  Line same;         // text on the title's line; null text for none
  float sameOffset;  // item offset of that text
  std::vector<Line> lines;
  Clr clr;
};

// Pointers to members let the static catalogue name a brush without belonging to a gauge;
// g_.*brush takes the colour from the gauge that is drawing.
constexpr Brush kRed = &D2DGauge::brushRed, kAmber = &D2DGauge::brushAmber, kCyan = &D2DGauge::brushCyan,
                kWhite = &D2DGauge::brushWhite, kGreen = &D2DGauge::brushGreen;

// The engine's own master comes before the agents, the other master later and only while
// LV_MEMO_20 is 1. That makes 12 or 13 lines under the title, so line_ ends at 14 or more and the
// paging condition in TakeClr holds.
std::vector<Line> FireProcedure(const char* ownMaster, const char* otherMaster) {
  return {{" -THR LEVERS .......IDLE", kCyan},         {"  .WHEN A/C IS STOPPED", kWhite},
          {" -PARKING BRK ........ON", kCyan},         {ownMaster, kCyan},
          {" -AGENT 1 .........DISCH", kCyan},         {" -AGENT 2 .........DISCH", kCyan},
          {otherMaster, kCyan, false, LineIf::Memo20}, {" -CABIN CREW ......RESET", kCyan},
          {" -ATC ............NOTIFY", kCyan},         {"   .IF EVAC RQRD", kWhite},
          {" -EVAC COMMAND ......ON", kCyan},          {" -APU MASTER SW ....OFF", kCyan},
          {" -BAT 1+2 ..........OFF", kCyan}};
}

// The shut-down engine's own pack goes off.
std::vector<Line> ShutDownProcedure(const char* ownPack) {
  return {{ownPack, kCyan},
          {" -X BLEED ..........OPEN", kCyan},
          {" -ENG MODE SEL ......IGN", kCyan},
          {" -FUEL X FEED ........ON", kCyan},
          {"\t.IF BUFFET :", kWhite},
          {" MAX SPEED ..........240", kCyan}};
}

// Built on the first call and reused afterwards. The order is part of the behaviour: Draw walks it
// from the front, so an earlier entry gets the higher row, the first claim on a CLR press and,
// among the CONFIG entries, the one place there is.
const std::vector<Warning>& Catalogue() {
  static const std::vector<Warning> k = {
      {LV_ECAM_CALL_104,
       Gate::Normal,
       "ENG 1 FIRE",
       kRed,
       34,
       false,
       {},
       0,
       FireProcedure(" -ENG MASTER 1 ......OFF", " -ENG MASTER 2 ......OFF"),
       Clr::Page},
      {LV_ECAM_CALL_105,
       Gate::Normal,
       "ENG 2 FIRE",
       kRed,
       34,
       false,
       {},
       0,
       FireProcedure(" -ENG MASTER 2 ......OFF", " -ENG MASTER 1 ......OFF"),
       Clr::Page},
      {LV_ECAM_CALL_106,
       Gate::Normal,
       "APU FIRE",
       kRed,
       28,
       false,
       {},
       0,
       {{" -APU FIRE P/B ......PUSH", kCyan},
        {" -AGENT AFT 10 S ...DISCH", kCyan},
        {" -MASTER SW ..........OFF", kCyan}},
       Clr::Clear},
      {LV_ECAM_CALL_01,
       Gate::Normal,
       "ENG",
       kAmber,
       10,
       false,
       {"ENG 1 OIL LO PR", kAmber},
       0,
       {{" .IF OIL PR < 13 PSI :", kWhite},
        {" -THR LEVER 1 ......IDLE", kCyan},
        {" -ENG MASTER 1 ......OFF", kCyan}},
       Clr::Clear},
      {LV_ECAM_CALL_02,
       Gate::Normal,
       "ENG",
       kAmber,
       10,
       false,
       {"ENG 2 OIL LO PR", kAmber},
       0,
       {{" .IF OIL PR < 13 PSI :", kWhite},
        {" -THR LEVER 2 ......IDLE", kCyan},
        {" -ENG MASTER 2 ......OFF", kCyan}},
       Clr::Clear},
      {LV_ECAM_CALL_03,
       Gate::Normal,
       "AUTO FLT",
       kRed,
       27,
       false,
       {"          AP OFF", kRed, true},
       0,
       {},
       Clr::Clear},
      {LV_ECAM_CALL_18,
       Gate::Normal,
       "ENG 1 SHUT DOWN",
       kAmber,
       53,
       true,
       {},
       0,
       ShutDownProcedure(" -PACK 1 ............OFF"),
       Clr::Clear},
      {LV_ECAM_CALL_19,
       Gate::Normal,
       "ENG 2 SHUT DOWN",
       kAmber,
       53,
       true,
       {},
       0,
       ShutDownProcedure(" -PACK 2 ............OFF"),
       Clr::Clear},
      {LV_ECAM_CALL_14,
       Gate::Normal,
       "BRAKES",
       kAmber,
       20.5f,
       false,
       {"HOT", kAmber},
       10,
       {{" -BRK FAN ............ON", kCyan, false, LineIf::BrakeFanOff},
        {" -DELAY T.O. FOR COOL", kCyan, false, LineIf::BeforeTakeOff},
        {".IF PERF PERMITS :", kWhite, false, LineIf::Approach},
        {" -L/G .......DN FOR COOL", kCyan, false, LineIf::Approach},
        {" MAX SPEED ......250/.60", kCyan, false, LineIf::Approach}},
       Clr::Clear},
      {LV_ECAM_CALL_15,
       Gate::Normal,
       "OVER SPEED",
       kRed,
       35,
       false,
       {},
       0,
       {{" -VMO/MMO ......350 /.82", kCyan}},
       Clr::Clear},
      {LV_ECAM_CALL_48,
       Gate::Normal,
       "FUEL",
       kAmber,
       12,
       false,
       {"L OUTER TK LO TEMP", kAmber},
       0,
       {},
       Clr::Clear},
      {LV_ECAM_CALL_49,
       Gate::Normal,
       "FUEL",
       kAmber,
       12,
       false,
       {"R OUTER TK LO TEMP", kAmber},
       0,
       {},
       Clr::Clear},
      {LV_ECAM_WCALL_16,
       Gate::Normal,
       "F/CTL",
       kAmber,
       15,
       false,
       {"       SPD BRK STILL OUT", kAmber, true},
       0,
       {},
       Clr::Clear},
      {LV_ECAM_CALL_82, Gate::Air, "AIR", kAmber, 10, false, {}, 0, {}, Clr::Air},
      {LV_MW_09,
       Gate::Config,
       "CONFIG",
       kRed,
       22,
       false,
       {},
       0,
       {{"FLAPS NOT IN T.O CONFIG", kRed, true}},
       Clr::None},
      {LV_MW_11,
       Gate::Config,
       "CONFIG",
       kRed,
       22,
       false,
       {"        RUD TRIM", kRed, true},
       0,
       {{"     NOT IN T.O RANGE", kRed, true}},
       Clr::None},
      {LV_MW_12,
       Gate::Config,
       "CONFIG",
       kRed,
       22,
       false,
       {"        PITCH TRIM", kRed, true},
       0,
       {{"     NOT IN T.O RANGE", kRed, true}},
       Clr::None},
      {LV_MW_10,
       Gate::Config,
       "CONFIG",
       kRed,
       22,
       false,
       {},
       0,
       {{"SPD BRK NOT RETRACTED", kRed, true}},
       Clr::None},
      {LV_MW_13,
       Gate::Config,
       "CONFIG",
       kRed,
       22,
       false,
       {"        PARK BRK ON", kRed, true},
       0,
       {},
       Clr::None},
      {LV_ECAM_CALL_16,
       Gate::Normal,
       "ENG 1",
       kAmber,
       10,
       false,
       {"OIL HI TEMP", kAmber},
       0,
       {{" -THR LEVER 1 ......IDLE", kCyan}, {" -ENG MASTER 1 ......OFF", kCyan}},
       Clr::None},
      {LV_ECAM_CALL_17,
       Gate::Normal,
       "ENG 2",
       kAmber,
       10,
       false,
       {"OIL HI TEMP", kAmber},
       0,
       {{" -THR LEVER 2 ......IDLE", kCyan}, {" -ENG MASTER 2 ......OFF", kCyan}},
       Clr::None},
      {LV_TS_FBW_STEEP_ON,
       Gate::SteepLost,
       "F/CTL",
       kAmber,
       15,
       false,
       {"       STEEP APPR LOST", kAmber, true},
       0,
       {},
       Clr::None},
      {LV_TS_FBW_STEEP_ON,
       Gate::SteepFault,
       "F/CTL",
       kRed,
       15,
       false,
       {"       STEEP APPR FAULT", kRed, true},
       0,
       {},
       Clr::None},
      {LV_ECAM_CALL_107,
       Gate::Normal,
       "ENG",
       kAmber,
       10,
       false,
       {"THR LEVERS NOT SET", kAmber},
       0,
       {{" -THR LEVERS ......TO/GA", kCyan}},
       Clr::None},
      {LV_ECAM_CALL_26,
       Gate::Normal,
       "ENG",
       kAmber,
       10,
       false,
       {"THRUST LOCKED", kAmber},
       0,
       {{" -THR LEVERS .......MOVE", kCyan}},
       Clr::None},
      {LV_ECAM_CALL_27,
       Gate::Normal,
       "AUTO FLT",
       kAmber,
       27,
       false,
       {"     A/THR LIMITED", kAmber},
       0,
       {{" -THR LEVER .........CLB", kCyan}},
       Clr::None},
      {LV_ECAM_CALL_47,
       Gate::Normal,
       "FUEL",
       kAmber,
       12,
       false,
       {"CTR TK PUMPS OFF", kAmber},
       0,
       {{" -CTR TK PUMP 1 ......ON", kCyan}, {" -CTR TK PUMP 2 ......ON", kCyan}},
       Clr::None},
      {LV_ECAM_CALL_58, Gate::Normal, "L/G", kAmber, 10, false, {"GEAR NOT DOWN", kAmber}, 0, {}, Clr::None},
      {LV_ECAM_CALL_75, Gate::Normal, "ELEC", kAmber, 12, false, {"BAT 1 OFF", kAmber}, 0, {}, Clr::None},
      {LV_ECAM_CALL_76, Gate::Normal, "ELEC", kAmber, 12, false, {"BAT 2 OFF", kAmber}, 0, {}, Clr::None},
  };
  return k;
}

// An object serves one frame. line_ carries the next free row through the walk over the catalogue,
// and a value of 1 afterwards means that no warning was shown. What must outlast the frame, the
// window end and the pointer to the paged warning's variable, is kept in the var block.
class WarningArea {
 public:
  // Only the gauge that keeps the upper display's state takes CLR presses and writes L:vars; the other one
  // draws the same picture.
  WarningArea(D2DGauge& g) : g_(g), vb_(*GetSharedState().varBlock), keep_(g.UpdatesUpperState()) {}

  void Draw() {
    bool config = false;
    for (const Warning& w : Catalogue()) {
      if (!Shown(w, config)) continue;
      if (w.kind == Gate::Air) {
        Air(w);
        continue;
      }
      const int first = line_;
      Title(w, first);
      if (w.same.text) {
        if (w.same.titleStyle)
          g_.DrawWarningLine(g_.*w.same.brush, 1, first, w.same.text, 0, 0, false);
        else
          g_.DrawWarningLine(g_.*w.same.brush, 0, first, w.same.text, 0, w.sameOffset, false);
      }
      int next = first + 1;
      for (const Line& l : w.lines) {
        // A line that fails its condition takes no row, so the ones after it close up. For hot
        // brakes in flight mode 2 with LV_TS_BRK_FAN nonzero, the take-off delay line comes
        // directly under the title.
        if (!When(l.when)) continue;
        if (l.titleStyle)
          g_.DrawWarningLine(g_.*l.brush, 1, next, l.text, 0, 0, false);
        else
          g_.DrawWarningLine(g_.*l.brush, 0, next, l.text, 0, -40, false);
        ++next;
      }
      // This must precede TakeClr, which pages only when line_ is past 7. An engine shut-down
      // entry at the top fills rows 1 to 7 with its title and six lines and leaves line_ at 8.
      line_ = next;
      if (w.kind == Gate::Config) config = true;
      TakeClr(w);
    }
    if (keep_) {
      std::atomic<double>* paged = vb_.PagedWarning.load();
      // The stored pointer lets the paged warning's own variable be watched. Once that is no
      // longer 1, the window returns to 7; otherwise the warnings that follow would open on the
      // second page.
      if (vb_.WarningWindowEnd != 7 && paged && paged->load() != 1.0) {
        vb_.PagedWarning = nullptr;
        vb_.WarningWindowEnd = 7;
      }
    }
    // While this flag is set the method ends here, whether or not the memo was drawn, so the
    // landing memo, the arrow and the left column are not reached. The memo itself gives way to
    // any warning, because both start at row 1.
    if (IsSet(GetNamedVar(LV_TO_Memo))) {
      if (line_ == 1) TakeOffMemo();
      return;
    }
    if (IsSet(GetNamedVar(LV_LDG_Memo))) {
      if (line_ == 1) LandingMemo();
      return;
    }
    if (line_ > 7) OverflowArrow();
    if (line_ == 1) {
      // With nothing shown, the display request goes back to 0, which also withdraws the 2 written
      // by Air.
      Write(0, LV_ECAM_SysDisp);
      LeftColumnMemos();
    }
  }

  int Lines() const { return line_; }

 private:
  bool Shown(const Warning& w, bool config) {
    switch (w.kind) {
      case Gate::Config:
        return !config && IsSet(GetNamedVar(w.gate));
      case Gate::Air:
        return IsSet(GetNamedVar(LV_ECAM_CALL_82)) || IsSet(GetNamedVar(LV_ECAM_CALL_83));
      case Gate::SteepLost:
      case Gate::SteepFault: {
        const double mode = GetNamedVar(LV_Flightmode);
        const double agl = (*GetSharedState().aircraftData)[AD_PLANE_ALT_ABOVE_GROUND];
        // Here -1 is the active value, whereas for a Normal gate it marks a cleared warning. In
        // flight mode 6 or 7, a height of 900 shows the amber LOST entry and 400 the red FAULT
        // one.
        if (GetNamedVar(LV_TS_FBW_STEEP_ON) != -1 || !(mode == 6 || mode == 7)) return false;
        return w.kind == Gate::SteepLost ? agl > 815 : agl < 815;
      }
      default:
        return IsSet(GetNamedVar(w.gate));
    }
  }

  bool When(LineIf c) {
    switch (c) {
      case LineIf::Memo20:
        return IsSet(GetNamedVar(LV_MEMO_20));
      case LineIf::BrakeFanOff:
        return GetNamedVar(LV_TS_BRK_FAN) == 0;
      case LineIf::BeforeTakeOff:
        return GetNamedVar(LV_Flightmode) <= 3;
      case LineIf::Approach: {
        const double m = GetNamedVar(LV_Flightmode);
        // The upper bound is exclusive: modes 5 and 6 pass, 7 doesn't.
        return m >= 5 && m < 7;
      }
      default:
        return true;
    }
  }

  void Title(const Warning& w, int line) {
    g_.DrawWarningLine(g_.*w.titleBrush, 1, line, w.title, w.underline, 0, w.boxed);
  }

  void Write(double v, NamedVarIndex i) {
    if (keep_) SetNamedVar(v, i);
  }

  // keep_ is tested here as well as in Write because the CLR branches also change vb_ directly,
  // and those changes must not come from the other gauge.
  bool ClrPressed() { return keep_ && IsSet(GetNamedVar(LV_TS_ECAM_CLR_Act)); }

  // Runs after the warning has been drawn, so a cleared one disappears in the next frame, when its
  // gate of -1 fails the test for 1. Setting the CLR variable back to 0 uses up the press; without
  // that, the same press would go on to clear warnings further down.
  void TakeClr(const Warning& w) {
    if (w.clr == Clr::Clear && ClrPressed()) {
      Write(0, LV_TS_ECAM_CLR_Act);
      vb_.WarningWindowEnd = 7;
      Write(-1, w.gate);
    } else if (w.clr == Clr::Page && line_ > 7 && ClrPressed()) {
      // From 7, the first press moves the end to 13 and the warning stays. The second gives 19,
      // which is past 13, so the end returns to 7 and the gate is set to -1.
      vb_.WarningWindowEnd = vb_.WarningWindowEnd + 6;
      vb_.PagedWarning = &Var(w.gate).value;
      Write(0, LV_TS_ECAM_CLR_Act);
      if (vb_.WarningWindowEnd > 13) {
        vb_.WarningWindowEnd = 7;
        Write(-1, w.gate);
      }
    }
  }

  // The title doesn't advance line_, so the first pack's text shares its row and a second pack
  // takes the next. Shown has already made sure that at least one of the two variables is 1, so a
  // row is used.
  void Air(const Warning& w) {
    Title(w, line_);
    // The display is requested only when this warning heads the list; below another warning it
    // leaves the request alone.
    if (line_ == 1) Write(2, LV_ECAM_SysDisp);
    // Read once here and reset after the loop, so one press clears both packs.
    const bool pressed = ClrPressed();
    for (auto [gate, text] :
         {std::pair{LV_ECAM_CALL_82, "PACK 1 OFF"}, std::pair{LV_ECAM_CALL_83, "PACK 2 OFF"}}) {
      if (!IsSet(GetNamedVar(gate))) continue;
      g_.DrawWarningLine(g_.brushAmber, 0, line_, text, 0, 0, false);
      ++line_;
      if (pressed) {
        vb_.WarningWindowEnd = 7;
        Write(-1, gate);
      }
    }
    if (pressed) Write(0, LV_TS_ECAM_CLR_Act);
  }

  // One memo line: its done text alone in green, or the green label, white dots and cyan action.
  void MemoLine(int line, bool done, const char* doneText, const char* label, const char* dots,
                float dotsOffset, const char* action) {
    // A null label marks an item without an open state: doneText is drawn whatever done says, and
    // the null dots and action are not passed on.
    if (done || !label) {
      g_.DrawWarningLine(g_.brushGreen, 0, line, doneText, 0, 0, false);
      return;
    }
    g_.DrawWarningLine(g_.brushGreen, 0, line, label, 0, 0, false);
    g_.DrawWarningLine(g_.brushWhite, 0, line, dots, 0, dotsOffset, false);
    g_.DrawWarningLine(g_.brushCyan, 0, line, action, 0, 7, false);
  }

  void SignsLine(int line) {
    const bool on = GetNamedVar(LV_TS_OVH_SEATBELT) != 0 && GetNamedVar(LV_TS_OVH_NO_SMOKING) != 0;
    MemoLine(line, on, "SIGNS ON", "SIGNS", "      .........", 1, "               ON");
  }

  // The rows are fixed at 1 to 6, so an item keeps its place when it changes between open and
  // done. The heading shares row 1 with the auto brake item.
  void TakeOffMemo() {
    const AircraftData& ad = *GetSharedState().aircraftData;
    g_.DrawWarningLine(g_.brushGreen, 1, 1, "T.O", 10, 0, false);
    MemoLine(1, GetNamedVar(LV_Autobrake_position) == 0, "AUTO BRK MAX", "AUTO BRK", "         .....", 3,
             "              MAX");
    SignsLine(2);
    // The item is done when the clock is more than 60 past DoorOpenTime, so a newer door time
    // opens it again.
    MemoLine(3, ad[AD_ABSOLUTE_TIME] - vb_.DoorOpenTime > 60, "CABIN READY", "CABIN", "      ......", 1,
             "            CHECK");
    MemoLine(4, GetNamedVar(LV_Spoiler_lv_Anim) < 10, "SPLRS ARM", "SPLRS", "      ........", 1,
             "              ARM");
    const double flaps = GetNamedVar(LV_FLAP_PeCT);
    // The range takes in the flap detents 25, 50 and 75 with a small margin and leaves out 0 and
    // 100.
    MemoLine(5, flaps > 23 && flaps < 76, "FLAPS T.O", "FLAPS", "      ........", 1, "              T.O");
    MemoLine(6, GetNamedVar(LV_TO_Memo_normal) != 0, "T.O CONFIG NORMAL", "T.O CONFIG", "           ..", 5,
             "             TEST");
  }

  void LandingMemo() {
    const AircraftData& ad = *GetSharedState().aircraftData;
    g_.DrawWarningLine(g_.brushGreen, 1, 1, "LDG", 10, 0, false);
    MemoLine(1, ad[AD_GEAR_LEFT_POSITION] >= 99 || ad[AD_GEAR_RIGHT_POSITION] >= 99, "LDG GEAR DN",
             "LDG GEAR", "         ......", 3, "               DN");
    SignsLine(2);
    MemoLine(3, true, "CABIN READY", nullptr, nullptr, 0, nullptr);
    if (GetNamedVar(LV_TS_FBW_STEEP) == 0)
      MemoLine(4, GetNamedVar(LV_Spoiler_lv_Anim) < 10, "SPLRS ARM", "SPLRS", "      ........", 1,
               "              ARM");
    else
      MemoLine(4, GetNamedVar(LV_TS_FBW_STEEP_FAULT) == -1, "SPLRS FULL", "SPLRS", "      .......", 1,
               "             FULL");
    const double flaps = GetNamedVar(LV_FLAP_PeCT);
    // The setting decides which flap position completes the line: 0 asks for 99 or more, another
    // value for 74 to 76. With flaps at 75 and a setting of 0 the line stays open.
    if (GetNamedVar(LV_MCDU_APP_LDGCONF) == 0)
      MemoLine(5, flaps >= 99, "FLAPS FULL", "FLAPS", "      .......", 1, "             FULL");
    else
      MemoLine(5, flaps >= 74 && flaps <= 76, "FLAPS CONF3", "FLAPS", "      ......", 1, "            CONF3");
  }

  void OverflowArrow() {
    if (!g_.renderTarget) return;
    g_.ResetTransform();
    const Scale s = ScaleOf(g_);
    // It continues the divider downward; the status reminder's box takes that place, so then the arrow
    // stands beside the box, at the foot of the warning area.
    const float x = StatusReminderShown() ? kOverflowArrowBesideStatusX : 213;
    // The shaft begins 2 units below the divider's end at 318, and the head below it comes to a
    // point at 333.
    g_.DrawScaledLine(g_.brushGreen, 1.5f, x, 320, x, 330);
    draw::PathGeometry head;
    head.BeginFigure({(x - 2) * s.sx, 330 * s.sy}, draw::FigureBegin::Filled);
    head.AddLine({(x + 2) * s.sx, 330 * s.sy});
    head.AddLine({x * s.sx, 333 * s.sy});
    head.EndFigure(draw::FigureEnd::Closed);
    if (!head.IsValid()) return;
    g_.renderTarget->FillGeometry(head, g_.brushGreen);
    g_.renderTarget->DrawGeometry(head, g_.brushGreen, 1.2f);
  }

  void LeftColumnMemos() {
    int line = 1;
    auto memo = [&](bool on, const std::string& text) {
      // The row advances only for a memo that is on, so the column has no gaps.
      if (on) g_.DrawWarningLine(g_.brushGreen, 1, line++, text, 0, 0, false);
    };
    memo(IsSet(GetNamedVar(LV_TS_MCUD2_LD_STS_FUEL)), "REFUELG");
    memo(IsSet(GetNamedVar(LV_MM_98)), "SEAT BELTS");
    memo(IsSet(GetNamedVar(LV_MM_99)), "NO SMOKING");
    memo(IsSet(GetNamedVar(LV_MM_100)), "GND SPLRS ARMED");
    const double type = GetNamedVar(LV_TS_TypeIdent);
    memo(IsSet(GetNamedVar(LV_MEMO_05)) && std::trunc(type) < 40, "OUT TK FUEL XFRD");
    // The text is built only when the flag is set. The time is rounded up, so a remaining 2.1 is
    // shown as 3.
    if (IsSet(GetNamedVar(LV_MM_101)))
      memo(true, ConcatStrings(ConcatStrings("IR IN ALIGN ",
                                             DoubleToString(std::ceil(GetNamedVar(LV_IRS_Total_ECAM_Time)))),
                               " MN"));
    memo(IsSet(GetNamedVar(LV_MM_102)), "IR IN ALIGN");
    memo(IsSet(GetNamedVar(LV_MM_103)), "IR NOT ALIGNED");
  }

  D2DGauge& g_;
  VarBlock& vb_;
  const bool keep_;
  int line_ = 1;
};

}  // namespace

void D2DGauge::DrawWarnings() {
  // The constructor of WarningArea dereferences the var block, so it has to exist before the
  // object is made. A new object on each call also restarts the rows at 1.
  if (!GetSharedState().varBlock) return;
  WarningArea(*this).Draw();
}

}  // namespace monitordeck
