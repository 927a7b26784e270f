// The system pages, drawn from the contact sheet's base state (a running aircraft in cruise) with the
// inputs each case changes; the cases follow the pages' edge lists, the odd ones included.
#include "monitordeck/ecam/worker.h"
#include "monitordeck/pages/page_values.h"
#include "tests/monitordeck/pages/recording_gauge.h"

namespace monitordeck::testing {
namespace {

using namespace pages;

// Titles are matched as whole texts anywhere in the frame, so a page passes only if it draws
// exactly that string. Draw clears the records first, so nothing from the previous page can
// satisfy a check.
TEST_F(PageTest, EachPageValueDrawsItsPageAndOthersNone) {
  const std::pair<int, const char*> titles[] = {
      {1, "ENGINE"}, {2, "BLEED"},   {3, "CAB PRESS"}, {4, "ELEC"},     {5, "HYD"},
      {6, "FUEL"},   {7, "APU"},     {8, "COND"},      {9, "DOOR/OXY"}, {10, "WHEEL"},
      {11, "F/CTL"}, {13, "STATUS"}, {14, "CRUISE"},   {99, "THANKS"}};
  for (const auto& [page, title] : titles) {
    Draw(page);
    EXPECT_TRUE(HasText(title)) << page;
    EXPECT_TRUE(HasText("TAT")) << page;  // the permanent data line under every page
    // The canvas lives for the whole test, so a translation or rotation left behind by one page
    // would displace the next frame drawn on it.
    EXPECT_EQ(g.renderTarget->GetTransform(), draw::Matrix::Identity()) << page;
  }
  // These values lie next to the valid page numbers or fill the gap at 12. None of them may fall
  // through to a neighbouring page.
  for (int page : {0, 12, 15, 98}) {
    Draw(page);
    for (const auto& [p, title] : titles) EXPECT_FALSE(HasText(title)) << page;
  }
  // DC_ESS_Avail gates the whole lower display: at 0 even a valid page number records nothing, not
  // just a missing title.
  Set(LV_DC_ESS_Avail, 0);
  EXPECT_TRUE(Draw(1).empty());
}

TEST_F(PageTest, Engine) {
  Set(LV_Fuel_used_Eng1_calc, 1234);
  Set(LV_EngL_Oil_qty, 30);
  Set(LV_EngR_Oil_qty, 15);
  Draw(1);
  // 1234 is shown to the nearest ten. The count of one also shows that no other figure on the page
  // happens to read 1230.
  EXPECT_EQ(Find("text", "1230").size(), 1u);
  EXPECT_FALSE(HasText("IGN"));
  std::vector<double> needles;
  // The centre height of 105 separates the oil needles from the other green ticks. Find keeps the
  // drawing order, so the left engine comes first. The exact comparison works because a 340 canvas
  // makes the scale factor 1.
  for (const Rec& r : Find("tick"))
    if (r.colour == "green" && r.y == 105) needles.push_back(r.angle);
  ASSERT_EQ(needles.size(), 2u);
  EXPECT_DOUBLE_EQ(needles[0], 0);   // 30 QT: right
  EXPECT_DOUBLE_EQ(needles[1], 90);  // 15 QT: up
  EXPECT_TRUE(Find("valve").empty());

  // The starter flags alone do nothing while the selector is not at IGN/START.
  Set(LV_TS_STARTER_IGN1, 1);
  // 1.9 sits just under the selector value of 2 used below, so the starter flag set above must
  // still have no effect.
  Set(LV_TS_PDS_ignition, 1.9);
  Draw(1);
  EXPECT_TRUE(Find("valve").empty());

  Set(LV_TS_PDS_ignition, 2);
  // At N2 30 with combustion 1 the valve turns to 90 and the igniter letter appears without the
  // starter flag; at 20 and at 50 it stays at 180. The flag alone also gives 90, at N2 50 or with
  // combustion 0, but never the letter. A combustion value of 0.5 does not count as running.
  struct Case {
    double n2, combustion, starter;
    double valveAngle;
    bool igniter;
  } cases[] = {{30, 1, 0, 90, true},  {20, 1, 0, 180, false},   {50, 1, 0, 180, false},
               {50, 1, 1, 90, false}, {30, 0.5, 0, 180, false}, {30, 0, 1, 90, false}};
  for (const Case& c : cases) {
    SetSim(AD_TURB_ENG_CORRECTED_N2_1, c.n2);
    SetSim(AD_GENERAL_ENG_COMBUSTION_1, c.combustion);
    Set(LV_TS_STARTER_IGN1, c.starter);
    Draw(1);
    // At returns an empty record with angle 0 when it finds nothing, so comparing with 90 or 180
    // also proves that the valve was drawn.
    EXPECT_EQ(At("valve", 106, 254).angle, c.valveAngle) << c.n2 << " " << c.starter;
    EXPECT_EQ(TextAt(91, 238).text == "A", c.igniter) << c.n2;
  }
  // The colour follows the raw pressure and the text follows the rounded one: 3.9 prints 4 but is
  // still orange, because green starts at 4.0.
  for (const auto& [bar, text, colour] :
       {std::tuple{3.9, "4", "orange"}, {4.0, "4", "green"}, {3.4, "3", "orange"}}) {
    Set(LV_Bleedl_Pressure, bar);
    Draw(1);
    EXPECT_EQ(TextAt(106, 276).text, text);
    EXPECT_EQ(TextAt(106, 276).colour, colour);
  }
}

TEST_F(PageTest, Bleed) {
  // The needle follows 152 - 1.17 * flow: 50 gives 152 - 58.5 = 93.5 and 100 gives 35. A flow of
  // 130 gives -0.1, so the needle runs past the end of the scale and is not held there.
  for (const auto& [flow, angle] : {std::pair{0.0, 152.0}, {50.0, 93.5}, {100.0, 35.0}, {130.0, -0.1}}) {
    Set(LV_PackflowL, flow);
    Draw(2);
    // Find returns ticks in drawing order and each pack draws three, so index 1 is the flow needle
    // of pack 1 and index 4 that of pack 2. Adding or reordering ticks in the page shifts these
    // indices.
    const Rec needle = Find("tick")[1];  // reference mark, then the flow needle
    EXPECT_NEAR(needle.angle, angle, 1e-9);
    EXPECT_DOUBLE_EQ(needle.transform.dx, 0);
  }
  // Pack 2's symbol is pack 1's under a translation of 187.
  const Rec pack2 = Find("tick")[4];
  // Records keep the coordinates passed to the call, before any transform, so both packs report
  // the same points and only the recorded matrix tells them apart.
  EXPECT_FLOAT_EQ(pack2.transform.dx, 187);

  // One pack off colours only its own needle. The triangle at the top stays green until both packs
  // are off.
  Set(LV_PackcontrolL_off, 1);
  Draw(2);
  EXPECT_EQ(Find("tick")[1].colour, "orange");
  EXPECT_EQ(Find("tick")[4].colour, "green");
  EXPECT_EQ(At("triangle", 170, 23).colour, "green");
  // On this page 0.5 already counts as off. The STATUS page treats the same value as on.
  Set(LV_PackcontrolR_off, 0.5);
  Draw(2);
  EXPECT_EQ(At("triangle", 170, 23).colour, "orange");

  Set(LV_PackturboutR_Temp, 240);
  Set(LV_PackturboutL_Temp, 200);
  Set(LV_BleedairL_Temp, 200);
  Set(LV_Bleedl_Pressure, 3.6);
  Set(LV_Eng1_HP_Valve, 1);
  // With the engine stopped the bleed temperature reads 0 in green although its input is 200. The
  // pressure is still taken from its input: 3.6 prints as 4 and is orange.
  SetSim(AD_GENERAL_ENG_COMBUSTION_1, 0);
  Draw(2);
  EXPECT_EQ(TextAt(263, 90).colour, "orange");
  EXPECT_EQ(TextAt(76, 90).colour, "green");
  EXPECT_EQ(TextAt(76, 198).text, "0");
  EXPECT_EQ(TextAt(76, 198).colour, "green");
  EXPECT_EQ(TextAt(76, 184).text, "4");
  EXPECT_EQ(TextAt(76, 184).colour, "orange");
  EXPECT_EQ(At("valve", 104, 263).angle, 90);  // HP valve shown closed with the engine stopped
  EXPECT_EQ(At("valve", 76, 240).angle, 180);  // push-button on, engine stopped: closed, green
  EXPECT_EQ(At("valve", 76, 240).colour, "green");
  // The push-button is now off while the engine runs, so the valve keeps the closed angle but
  // turns orange. The temperature is live again, and 100 is low enough to be orange where 200 at
  // the pack outlet was green.
  Set(LV_TS_OVH_PNEUBLEEDL, 0);
  SetSim(AD_GENERAL_ENG_COMBUSTION_1, 1);
  Set(LV_BleedairL_Temp, 100);
  Draw(2);
  EXPECT_EQ(At("valve", 76, 240).colour, "orange");
  EXPECT_EQ(At("valve", 76, 240).angle, 180);
  EXPECT_EQ(TextAt(76, 198).text, "100");
  EXPECT_EQ(TextAt(76, 198).colour, "orange");
  // Eng1_HP_Valve has been 1 since the previous frame. The symbol turns from 90 to 180 once
  // combustion is back, even with the bleed push-button off.
  EXPECT_EQ(At("valve", 104, 263).angle, 180);

  // The APU label needs more than 99 percent: it is missing at 99 and present at 99.5.
  Set(LV_APU_PCT_RPM, 99);
  Set(LV_XBleed_Valve, 0.5);
  Draw(2);
  EXPECT_FALSE(HasText("APU"));
  EXPECT_EQ(At("valve", 202, 154).angle, 90);  // 0.5 is not open
  Set(LV_APU_PCT_RPM, 99.5);
  Draw(2);
  EXPECT_TRUE(HasText("APU"));

  Set(LV_TS_OVH_ANTIICE_WING, 1);
  Set(LV_WingAI_AI_10sec, 1);
  // The limit of 30 is exclusive: exactly 30 leaves the left arrow orange, while 30.1 makes the
  // right one green.
  Set(LV_Bleedl_Pressure, 30);
  Set(LV_Bleedr_Pressure, 30.1);
  Draw(2);
  EXPECT_EQ(At("triangle", 70, 154).colour, "orange");
  EXPECT_EQ(At("triangle", 270, 154).colour, "green");
  EXPECT_EQ(At("triangle", 270, 154).state, -4);
}

TEST_F(PageTest, CabPress) {
  // The elevation is rounded to the nearest hundred and then raised by one hundred: 1234 becomes
  // 1200 and then 1300, and 0 becomes 100.
  EXPECT_EQ(LandingElevation(1234), 1300);
  EXPECT_EQ(LandingElevation(0), 100);
  // The needle follows 180 - 0.045 * vs: 149 gives 180 - 6.705 = 173.295 and -500 gives 202.5. It
  // is held between 90 and 270, which are reached at 2000 either way, so 3000 rests at 90 while
  // the text still prints 3000. The text is rounded to hundreds, hence 149 prints 100.
  struct Case {
    double vs, needle;
    const char* text;
  } cases[] = {{3000, 90, "3000"}, {-500, 202.5, "-500"}, {149, 173.295, "100"}, {-3000, 270, "-3000"}};
  for (const Case& c : cases) {
    Set(LV_Cab_climrate, c.vs);
    Set(LV_Cab_pressdiff, -1);
    Draw(3);
    EXPECT_NEAR(Needle(162, 92), c.needle, 1e-9);
    EXPECT_EQ(TextAt(195, 91).text, c.text);
    EXPECT_NEAR(Needle(69, 92), 261.25, 1e-9);  // past the red arc, not held
  }
  EXPECT_EQ(TextAt(259, 15).text, "1300");
  EXPECT_EQ(TextAt(125, 160).colour, "green");
  Set(LV_Cab_pressdiff, 5.234);
  Draw(3);
  // The exclamation mark is the character drawn for the decimal point. The value is cut to one
  // decimal, not printed in full.
  EXPECT_EQ(TextAt(89, 107).text, "5!2");
  // The needle stands at 170 strictly between phases 3 and 9 and at 95 on those two values. The
  // fractional 3.5 shows that the test is a range and not a list of whole phases.
  for (const auto& [phase, angle, arc] : {std::tuple{3.0, 95.0, false},
                                          {9.0, 95.0, false},
                                          {4.0, 170.0, true},
                                          {8.0, 170.0, true},
                                          {3.5, 170.0, true}}) {
    Set(LV_Flightmode, phase);
    Draw(3);
    EXPECT_EQ(Needle(262.5, 241), angle) << phase;
    bool white = false;
    // The arc is recognised by its end angles, 170 and 95, since other arcs on the page are
    // recorded under the same kind. It is drawn in just those phases that put the needle at 170.
    for (const Rec& r : Find("arc")) white |= r.angle == 170 && r.b == 95;
    EXPECT_EQ(white, arc) << phase;
  }
}

TEST_F(PageTest, ElecSourcesAndGenerators) {
  Set(LV_AC1_Conf, 3);
  Set(LV_AC2_Conf, 3);
  Draw(4);
  int apuArrows = 0;
  // Both arrows share one point and At would return only the first of them, so they are counted
  // here.
  for (const Rec& r : Find("triangle")) apuArrows += r.x == 125 && r.y == 208;
  EXPECT_EQ(apuArrows, 2);
  Set(LV_AC1_Conf, 5);
  Set(LV_AC2_Conf, 0);
  Draw(4);
  // An empty kind means that no record was found, so these two lines check that the left arrow is
  // drawn and the right one is absent.
  EXPECT_TRUE(At("triangle", 35, 173).kind == "triangle");
  EXPECT_TRUE(At("triangle", 305, 173).kind.empty());
  EXPECT_EQ(RightAt(309, 110).text, "0");  // TR 2 unpowered
  EXPECT_EQ(RightAt(309, 110).colour, "amber");

  // Battery voltage is cut, not rounded: 27.9 prints 27.
  Set(LV_Battery1_custom_voltage, 27.9);
  Set(LV_TS_OVH_ELECBAT2, 0);
  Set(LV_0TURB_ENG_CORRECTED_N1_1, 17.9);
  Draw(4);
  EXPECT_EQ(TextAt(85, 22).text, "27");
  // A battery that is switched off shows OFF at its own position in place of the figures, so the
  // lookup uses y 27 and not the 22 of the voltage.
  EXPECT_EQ(TextAt(255, 27).text, "OFF");
  EXPECT_EQ(TextAt(170, 25).text, "DC BAT");
  EXPECT_EQ(TextAt(34, 204).colour, "amber");
  EXPECT_EQ(RightAt(39, 230).text, "0");
  EXPECT_EQ(RightAt(39, 243).colour, "amber");
  EXPECT_EQ(RightAt(39, 217).colour, "green");
  // Availability starts at 18 inclusive, so the 17.9 above is just too slow. A third argument of 1
  // rules the generator out at any of these speeds, even 85.
  EXPECT_TRUE(GeneratorAvailable(1, 18, 0));
  EXPECT_FALSE(GeneratorAvailable(1, 85, 1));

  // APU generator: values under the (45, 162) translation, the label by speed.
  Set(LV_TS_OVH_APU_MASTER, 1);
  // The figures and the label change at different speeds. Volts jump from 0 to 115 between 87 and
  // 95, the frequency turns green between 95 and 99, and the label turns white only between 99 and
  // 99.6. At 99 both figures are therefore green under an amber label. A zero is padded with
  // spaces to three characters.
  struct Case {
    double rpm;
    const char *volts, *voltsColour, *hz, *hzColour, *label;
  } cases[] = {{87, "  0", "amber", "  0", "amber", "amber"},
               {95, "115", "green", "379", "amber", "amber"},
               {99, "115", "green", "396", "green", "amber"},
               {99.6, "115", "green", "398", "green", "white"}};
  for (const Case& c : cases) {
    Set(LV_APU_PCT_RPM, c.rpm);
    Draw(4);
    // The lookup uses the block's own coordinates, before the translation. The APU page draws the
    // same block at the same coordinates with no translation, so the recorded matrix has to be
    // checked separately.
    const Rec v = RightAt(81, 82), f = RightAt(81, 95);
    EXPECT_EQ(v.text, c.volts) << c.rpm;
    EXPECT_EQ(v.colour, c.voltsColour);
    EXPECT_EQ(f.text, c.hz) << c.rpm;
    EXPECT_EQ(f.colour, c.hzColour);
    EXPECT_FLOAT_EQ(v.transform.dx, 45);
    EXPECT_FLOAT_EQ(v.transform.dy, 162);
    EXPECT_EQ(TextAt(125, 217).colour, c.label);
  }
  Set(LV_TS_OVH_APU_MASTER, 0);
  // With the master switch off the block loses its figures and keeps only a white label. A value
  // of 0.5 is not enough to show external power.
  Set(LV_EXT_Avail, 0.5);
  Draw(4);
  EXPECT_EQ(TextAt(125, 217).colour, "white");
  EXPECT_TRUE(RightAt(81, 82).text.empty());
  EXPECT_FALSE(HasText("EXT PWR"));
  // The text formats exist only while a frame is drawn. Code that calls a page method directly has
  // to create them first, as the oil quantity test does.
  EXPECT_EQ(g.FormatEcam12, nullptr);
}

TEST_F(PageTest, ElecBatteryTrendFollowsTheCachePoll) {
  Draw(4);  // the first read registers the voltage and puts it in the polled list
  // The poll refreshes every polled L:var from the panel.
  store().SetLVar("TS_OVH_ELECBAT1", 1);
  // The poll overwrites cached values with those of the store, so setting the cache alone would
  // not last. Without this value the display would be gated off and no trend could be read.
  store().SetLVar("DC_ESS_Avail", 1);
  auto poll = [&](double volts) {
    store().SetLVar("Battery1_custom_voltage", volts);
    PollNamedVars();
  };
  poll(25.0);
  // Repeated equal polls let the trend settle, so the first change measured below starts from 0.
  for (int i = 0; i < 25; ++i) poll(25.0);
  Draw(4);
  EXPECT_EQ(TextAt(89, 35).text, "0");
  // A rise of 0.1 reads 4 and brings up the arrow. The figure belongs to the last change and is
  // held while the voltage stands still.
  poll(25.1);
  Draw(4);
  EXPECT_EQ(TextAt(89, 35).text, "4");
  EXPECT_EQ(At("triangle", 119, 25).state, -2);
  for (int i = 0; i < 19; ++i) poll(25.1);
  Draw(4);
  EXPECT_EQ(TextAt(89, 35).text, "4");  // 19 unchanged polls: still the last change
  // This is the twentieth unchanged poll after the rise, and it is the one that clears both the
  // figure and the arrow.
  poll(25.1);
  Draw(4);
  EXPECT_EQ(TextAt(89, 35).text, "0");
  EXPECT_TRUE(At("triangle", 119, 25).kind.empty());
  poll(24.9);
  Draw(4);
  // A fall shows its figure without a sign, and the two-digit text is centred at 84.5 instead of
  // 89.
  EXPECT_EQ(TextAt(84.5, 35).text, "32");
}

TEST_F(PageTest, Hyd) {
  Set(LV_Blue_Pressure, 2996);
  Draw(5);
  EXPECT_EQ(TextAt(170, 62).text, "3000");
  EXPECT_EQ(TextAt(170, 62).colour, "green");
  // 1499 prints as 1500 but is judged by its raw value, so the figure, its label and the arrow are
  // all orange.
  Set(LV_Blue_Pressure, 1499);
  Set(LV_Green_Pressure, 1000);
  Set(LV_TS_OVH_HYDELEC1, 1);
  Draw(5);
  EXPECT_EQ(TextAt(170, 62).text, "1500");
  EXPECT_EQ(TextAt(170, 62).colour, "orange");
  EXPECT_EQ(TextAt(170, 47).colour, "orange");
  EXPECT_EQ(At("triangle", 170, 36).colour, "orange");
  EXPECT_EQ(At("pump", 70, 155).state, 2);  // the green engine pump shows LO
  EXPECT_EQ(At("pump", 70, 155).colour, "amber");
  EXPECT_EQ(At("pump", 170, 185).state, 0);  // the blue pump never does
  // The pressure is still 1000. Switching the pump off takes precedence over the low pressure
  // indication, so state 2 gives way to 0.
  Set(LV_TS_OVH_HYDL, 0);
  Draw(5);
  EXPECT_EQ(At("pump", 70, 155).state, 0);

  // PTU: idle by its switch, and driving either way.
  Set(LV_TS_OVH_HYDPTU, 0);
  Draw(5);
  EXPECT_EQ(At("triangle", 238, 99).colour, "orange");
  EXPECT_EQ(At("triangle", 238, 99).state, 0);
  EXPECT_EQ(TextAt(222, 99).colour, "white");
  // MEMO_14 makes the PTU show as driving although its switch is still 0 from the frame before.
  // Equal pressures give the arrow at 112, and one unit more on the yellow side is enough to turn
  // it to 248.
  Set(LV_MEMO_14, 1);
  Set(LV_Green_Pressure, 3000);
  Set(LV_Yellow_Pressure, 3000);
  Draw(5);
  EXPECT_EQ(At("triangle", 112, 99).state, 1);
  EXPECT_EQ(At("triangle", 112, 99).angle, 0);
  Set(LV_Yellow_Pressure, 3001);
  Draw(5);
  EXPECT_EQ(At("triangle", 248, 99).angle, 180);
  for (const Rec& r : Find("arc")) EXPECT_TRUE(r.angle == 0 && r.b == 180);  // the half circle below y 99
}

TEST_F(PageTest, Fuel) {
  EXPECT_TRUE(SingleCellTanks(41.9));
  EXPECT_TRUE(SingleCellTanks(42));
  EXPECT_FALSE(SingleCellTanks(43));
  EXPECT_EQ(CentreTankKg(1000), 3050);
  // The two hourly flows are added before dividing: 2430 / 60 = 40.5, which rounds to 41.
  EXPECT_EQ(FuelFlowPerMinute(1200, 1230), 41);
  EXPECT_EQ(FuelUsedTotal(15, 15), 40);  // each figure rounded, then summed
  Set(LV_Fuel_used_Eng1_calc, 14);
  Set(LV_Fuel_used_Eng2_calc, 16);
  // One temperature input feeds all four cells, which show 10, 11, 9 and 8 from left to right.
  // With single-cell tanks only 10 and 11 remain.
  Set(LV_Fuel_temperature, 10.4);
  // A level of 1.5 keeps the left pump in state 1 and 1.49 puts the right one in state 2, so the
  // limit itself still counts as enough fuel.
  SetSim(AD_FUEL_TANK_LEFT_MAIN_LEVEL, 1.5);
  SetSim(AD_FUEL_TANK_RIGHT_MAIN_LEVEL, 1.49);
  SetSim(AD_FUEL_TANK_CENTER_LEVEL, 1.0);
  Set(LV_APU_PCT_RPM, 99);
  Draw(6);
  EXPECT_TRUE(HasText("10"));
  EXPECT_TRUE(HasText("20"));
  EXPECT_TRUE(HasText("30"));  // the sum of the rounded figures
  EXPECT_EQ(TextAt(170, 160).text, "3050");
  EXPECT_EQ(RightAt(114, 259.5).text, "41");
  EXPECT_EQ(TextAt(25, 195).text, "10");
  EXPECT_EQ(TextAt(85, 195).text, "11");
  EXPECT_EQ(TextAt(255, 195).text, "9");
  EXPECT_EQ(TextAt(315, 195).text, "8");
  EXPECT_EQ(At("pump", 80, 130).state, 1);
  EXPECT_EQ(At("pump", 260, 130).state, 2);
  EXPECT_EQ(At("pump", 260, 130).colour, "amber");
  EXPECT_EQ(At("pump", 154, 125).state, 2);
  EXPECT_EQ(At("triangle", 72, 85).state, -2);
  // FUELMODE 1 puts the centre pump in state 0, in green, where the same level gave state 2
  // before. The APU arrow changes at a speed between 99 and 100.
  Set(LV_TS_OVH_FUELMODE, 1);
  Set(LV_APU_PCT_RPM, 100);
  // 41.9 selects the single-cell layout, which moves the temperatures to x 60 and 275 and leaves
  // the outer cell's quantity at x 25 undrawn.
  Set(LV_TS_TypeIdent, 41.9);
  Set(LV_TS_PDS_Eng2Master, 0);
  Draw(6);
  EXPECT_EQ(At("pump", 154, 125).state, 0);
  EXPECT_EQ(At("pump", 154, 125).colour, "green");
  EXPECT_EQ(At("triangle", 72, 85).state, 1);
  EXPECT_EQ(At("valve", 260, 60).colour, "amber");
  EXPECT_EQ(At("valve", 260, 60).angle, 180);
  EXPECT_EQ(TextAt(70, 160).text, "6000");
  EXPECT_EQ(TextAt(60, 195).text, "10");
  EXPECT_EQ(TextAt(275, 195).text, "11");
  EXPECT_TRUE(TextAt(25, 160).text.empty());
}

TEST_F(PageTest, Apu) {
  Set(LV_APU_PCT_RPM, 1);
  Draw(7);
  EXPECT_EQ(Find("text", "XX").size(), 2u);
  EXPECT_TRUE(Find("tick").size() == 6u);  // the white ticks only
  // Speed 1 with the master switch untouched gave only XX, while speed 0 with the master on gives
  // live needles. The switch therefore brings the page to life here, not the rotation.
  Set(LV_APU_PCT_RPM, 0);
  Set(LV_TS_OVH_APU_MASTER, 1);
  Set(LV_APU_EGT, 250);
  Draw(7);
  std::vector<double> needles;
  for (const Rec& r : Find("tick"))
    if (r.colour == "green") needles.push_back(r.angle);
  // Both needles rest at 230, the start of their scales: the speed at 0 percent and the
  // temperature at 250.
  EXPECT_EQ(needles, (std::vector<double>{230, 230}));
  EXPECT_TRUE(HasText("250"));
  EXPECT_EQ(TextAt(243, 93).text, "XX");
  EXPECT_EQ(TextAt(243, 93).colour, "orange");
  // The speed needle falls 1.8 degrees per percent: 230 - 50 * 1.8 = 140. The temperature needle
  // goes from 230 at 250 to 50 at 1000.
  EXPECT_DOUBLE_EQ(ApuSpeedNeedle(50), 140);
  EXPECT_DOUBLE_EQ(ApuEgtNeedle(1000), 50);
  // The temperature is shown to the nearest five, so the text changes between 652 and 653.
  for (const auto& [egt, text] : {std::pair{652.0, "650"}, {653.0, "655"}}) {
    Set(LV_APU_EGT, egt);
    Draw(7);
    EXPECT_TRUE(HasText(text));
  }
  Set(LV_APU_PCT_RPM, 99.6);
  Set(LV_TS_OVH_PNEUBLEEDAPU, 1);
  Set(LV_APU_DOOR_ANIM, 99);
  Draw(7);
  EXPECT_TRUE(HasText("100"));
  EXPECT_TRUE(HasText("AVAIL"));
  EXPECT_EQ(TextAt(80, 55).colour, "white");
  EXPECT_EQ(RightAt(81, 95).colour, "green");
  EXPECT_DOUBLE_EQ(RightAt(81, 95).transform.dx, 0);  // the generator block untranslated here
  EXPECT_FALSE(HasText("FLAP OPEN"));
  EXPECT_EQ(TextAt(243, 93).text, "35");
  int red = 0;
  for (const Rec& r : Find("tick")) red += r.colour == "red";
  EXPECT_EQ(red, 2);
  // The APU is still at full speed, but without its bleed push-button the pressure reads 0 instead
  // of 35.
  Set(LV_TS_OVH_PNEUBLEEDAPU, 0);
  Draw(7);
  EXPECT_EQ(TextAt(243, 93).text, "0");
}

TEST_F(PageTest, Cond) {
  Set(LV_TS_OVH_HOTAIR, 0);
  Set(LV_Zoneducttemp2, 21.5);
  Set(LV_Zoneducttemp3, -0.6);
  Set(LV_TS_OVH_ZONETEMP3_disp, 24.4);
  SetSim(AD_ELEVATOR_TRIM_PCT, 50);
  Draw(8);
  EXPECT_EQ(At("valve", 285, 138).angle, 90);
  EXPECT_EQ(At("valve", 285, 138).colour, "green");
  // Zone temperatures are rounded to the nearest degree: 21.5 gives 22, -0.6 gives -1 and 24.4
  // gives 24.
  EXPECT_EQ(TextAt(161, 68).text, "22");
  EXPECT_EQ(TextAt(236, 68).text, "-1");
  EXPECT_EQ(TextAt(236, 87).text, "24");
  // Each needle turns 40 degrees counter-clockwise on the screen about its own centre.
  for (const Rec& r : Find("triangle")) {
    // Each rotation has its own centre, so the matrix's offset differs with x and must be computed
    // for each triangle. The three share one angle although their duct temperatures differ.
    const draw::Matrix expected = draw::Matrix::Rotation(-40, {static_cast<float>(r.x), 116});
    EXPECT_NEAR(r.transform.m12, expected.m12, 1e-6);
    EXPECT_NEAR(r.transform.dx, expected.dx, 1e-3);
  }
  EXPECT_EQ(Find("triangle").size(), 3u);
  Set(LV_TS_OVH_HOTAIR, 2);
  Draw(8);
  EXPECT_EQ(At("valve", 285, 138).angle, 180);
}

TEST_F(PageTest, DoorOxySlidesAndOpenDoors) {
  // Collects the heights of the left column's slide labels in drawing order, so the expected lists
  // below fix the order as well as the positions.
  auto slides = [&]() {
    std::vector<double> ys;
    for (const Rec& r : Find("text", "SLIDE"))
      if (r.x == 126) ys.push_back(r.y);
    return ys;
  };
  // The slides depend on the time since this stamp, so each case sets the clock relative to it.
  const double t0 = state().varBlock->DoorOpenTime;
  // Slides appear in steps: nothing at exactly 55 seconds, the one at 183 just after, 92 added by
  // 60.01, and 252 and 152 added by 65.01. Type 32 leaves out the one at 152.
  struct Case {
    double t, type;
    std::vector<double> ys;
  } cases[] = {{55, 42, {}},
               {55.01, 42, {183}},
               {60.01, 42, {183, 92}},
               {65.01, 42, {183, 92, 252, 152}},
               {65.01, 32, {183, 92, 252}}};
  for (const Case& c : cases) {
    SetSim(AD_ABSOLUTE_TIME, t0 + c.t);
    Set(LV_TS_TypeIdent, c.type);
    Draw(9);
    EXPECT_EQ(slides(), c.ys) << c.t;
  }
  EXPECT_EQ(TextAt(275, 22).text, "1400");
  // Half open already counts as an open door. Only the left door is marked, so the mirrored
  // position on the right stays empty.
  SetSim(AD_EXIT_OPEN_0, 0.5);
  Draw(9);
  EXPECT_EQ(TextAt(68, 92).text, "CABIN");
  EXPECT_EQ(TextAt(68, 92).colour, "orange");
  EXPECT_TRUE(TextAt(272, 92).text.empty());

  // The worker keeps the stamp: an open door renews it, so the slides go.
  SetSim(AD_ABSOLUTE_TIME, t0 + 500);
  // Drawing leaves the stamp alone, so the worker has to run once. The door is still at 0.5 from
  // above, which makes it take the current time.
  WorkerCycle();
  EXPECT_EQ(state().varBlock->DoorOpenTime, t0 + 500);
}

TEST_F(PageTest, WheelSpoilersGearAndBrakes) {
  Set(LV_Green_Pressure, 1499);
  Set(LV_TS_SPOILER1_L, 50);
  Set(LV_TS_SPOILER4_L, 10);
  Set(LV_TS_SPOILER4_R, 11);
  Draw(10);
  for (const Rec& r : Find("spoiler")) {
    // This page moves the spoiler block up by 15 units. F/CTL draws it at the same coordinates
    // with no offset.
    EXPECT_FLOAT_EQ(r.transform.dy, -15);
    if (r.state == 1 || r.state == 5) {
      EXPECT_EQ(r.colour, "orange");
    }
  }
  EXPECT_EQ(At("spoiler", 149, 46).state, 1);
  // Spoiler 1 is commanded to 50 but is drawn retracted, because at 1499 green pressure is one
  // unit too low. At 1500 it turns green and shows as extended.
  EXPECT_FALSE(At("spoiler", 149, 46).flag);
  EXPECT_FALSE(At("spoiler", 86, 55).flag);  // exactly 10: the bar alone
  EXPECT_TRUE(At("spoiler", 254, 55).flag);
  EXPECT_EQ(At("spoiler", 254, 55).colour, "green");
  Set(LV_Green_Pressure, 1500);
  Draw(10);
  EXPECT_EQ(At("spoiler", 149, 46).colour, "green");
  EXPECT_TRUE(At("spoiler", 149, 46).flag);
  // The upward shift must be undone before the landing gear is drawn, or the gear would move with
  // the spoilers.
  EXPECT_DOUBLE_EQ(At("radial", 88, 124).transform.dy, 0);

  // The door is green at 180 near either end of the travel (2, 98, 99) and orange in between, at
  // 225 for 10 and 15 and at 270 for 50. The gear symbol is absent up to 10, red from 15 to 98 and
  // green at 99. An absent symbol yields an empty record, whose colour equals the empty string in
  // the table.
  struct Gear {
    double p;
    const char* door;
    double angle;
    const char* gear;  // "" for none
  } gears[] = {{98, "green", 180, "red"},  {99, "green", 180, "green"}, {2, "green", 180, ""},
               {50, "orange", 270, "red"}, {15, "orange", 225, "red"},  {10, "orange", 225, ""}};
  for (const Gear& c : gears) {
    SetSim(AD_GEAR_LEFT_POSITION, c.p);
    Draw(10);
    EXPECT_EQ(At("radial", 88, 124).colour, c.door) << c.p;
    EXPECT_EQ(At("radial", 88, 124).angle, c.angle) << c.p;
    EXPECT_EQ(At("gear", 60, 124).colour, c.gear) << c.p;
  }

  // Each case lists the x positions of the green brake arcs. The hottest wheel is marked only when
  // it is really hot, so a maximum of 95 marks none, and two wheels tied at 240 are both marked.
  struct Brakes {
    double t[4];
    std::vector<double> green;
  } brakes[] = {{{95, 90, 80, 70}, {}}, {{95, 240, 240, 70}, {88, 258}}, {{0, 0, 0, 0}, {}}};
  const NamedVarIndex wheels[4] = {LV_Left1_wheel_temp, LV_Left2_wheel_temp, LV_Right3_wheel_temp,
                                   LV_Right4_wheel_temp};
  for (const Brakes& b : brakes) {
    for (int i = 0; i < 4; ++i) Set(wheels[i], b.t[i]);
    Draw(10);
    std::vector<double> green;
    for (const Rec& r : Find("brake"))
      if (r.colour == "green") green.push_back(r.x);
    EXPECT_EQ(green, b.green);
  }
  // Brake temperatures are shown to the nearest five: 152 gives 150 and 153 gives 155.
  Set(LV_Left1_wheel_temp, 152);
  Set(LV_Right4_wheel_temp, 153);
  Draw(10);
  EXPECT_EQ(TextAt(32, 194).text, "150");
  EXPECT_EQ(TextAt(313, 194).text, "155");
}

TEST_F(PageTest, WheelAutobrakeAndSteering) {
  // Position 1 hides the title unless the flash state is 1. The other positions show it, but only
  // 0, 2 and 3 add a level; at 4 the title stands alone. An undrawn level compares equal to the
  // empty string.
  for (const auto& [pos, flash, autoBrk, level] : {std::tuple{1.0, 0.0, false, ""},
                                                   {1.0, 1.0, true, ""},
                                                   {0.0, 0.0, true, "MAX"},
                                                   {2.0, 0.0, true, "LOW"},
                                                   {3.0, 0.0, true, "MED"},
                                                   {4.0, 0.0, true, ""}}) {
    Set(LV_Autobrake_position, pos);
    Set(LV_Auto_BRK_flashstate, flash);
    Draw(10);
    EXPECT_EQ(HasText("AUTO BRK"), autoBrk) << pos << flash;
    EXPECT_EQ(TextAt(170, 265).text, level) << pos;
  }
  Draw(10);
  EXPECT_FALSE(HasText("N/W STEERING"));
  EXPECT_FALSE(HasText("ALTN BRK"));
  // Losing antiskid switches the page to the alternate brakes: ALTN BRK appears, NORM BRK goes,
  // and the letter at (129, 200) turns orange.
  SetSim(AD_ANTISKID_BRAKES_ACTIVE, 0);
  Draw(10);
  EXPECT_EQ(At("letter", 124, 117).colour, "green");
  EXPECT_EQ(At("letter", 129, 200).colour, "orange");
  EXPECT_TRUE(HasText("ALTN BRK"));
  EXPECT_FALSE(HasText("NORM BRK"));
}

TEST_F(PageTest, FlightControls) {
  // The pointer has two slopes around 221 at 50 percent: 0.8 units per percent above it (75 gives
  // 221 - 20 = 201) and 0.4 below it (25 gives 221 + 10 = 231).
  EXPECT_DOUBLE_EQ(ElevatorPointerY(50), 221);
  EXPECT_DOUBLE_EQ(ElevatorPointerY(75), 201);
  EXPECT_DOUBLE_EQ(ElevatorPointerY(25), 231);
  EXPECT_DOUBLE_EQ(ElevatorPointerY(100), 181);
  EXPECT_DOUBLE_EQ(ElevatorPointerY(0), 241);
  // The aileron scales run between 82 and 143, and the right one is the mirror image of the left.
  EXPECT_DOUBLE_EQ(LeftAileronPointerY(100), 82);
  EXPECT_DOUBLE_EQ(LeftAileronPointerY(0), 143);
  EXPECT_DOUBLE_EQ(RightAileronPointerY(100), 143);
  EXPECT_DOUBLE_EQ(RightAileronPointerY(0), 82);

  // Trim is shown as the percentage divided by 7.4, without a sign: -20 gives 2.70, cut to 2.7,
  // with DN beside it. Zero counts as UP and is the one case drawn with a plain point.
  for (const auto& [trim, text, dir] :
       {std::tuple{0.0, "0.0", "UP"}, {-20.0, "2!7", "DN"}, {100.0, "13!5", "UP"}}) {
    SetSim(AD_ELEVATOR_TRIM_PCT, trim);
    Draw(11);
    EXPECT_EQ(TextAt(157, 174).text, text) << trim;
    EXPECT_EQ(TextAt(187, 175).text, dir);
  }

  // Letters switch at 1450, spoilers at 1500; the y-215 boxes move one unit left when green.
  Set(LV_Green_Pressure, 1499);
  // Blue at 1400 is below both limits and green at 1499 lies between them, so the green letter is
  // green while spoiler 1 is orange. In the lower row the blue box therefore stays at 170 while
  // its neighbours move to 155 and 183.
  Set(LV_Blue_Pressure, 1400);
  Draw(11);
  EXPECT_EQ(At("letter", 156, 7).colour, "green");
  EXPECT_EQ(At("letter", 155, 215).colour, "green");
  EXPECT_EQ(At("letter", 170, 215).colour, "orange");
  EXPECT_EQ(At("letter", 183, 215).colour, "green");
  EXPECT_EQ(At("spoiler", 149, 46).colour, "orange");
  EXPECT_EQ(At("spoiler", 149, 46).state, 1);
  EXPECT_DOUBLE_EQ(At("spoiler", 149, 46).transform.dy, 0);
  EXPECT_EQ(At("arc", 170, 240).colour, "white");
  for (const Rec& r : Find("arc"))
    if (r.r == 4) {
      EXPECT_EQ(r.colour, "green");  // the rudder stays green while one system holds
    }
  // With blue still at 1400, all three systems are now below 1450, which is what turns the rudder
  // amber.
  Set(LV_Green_Pressure, 1449);
  Set(LV_Yellow_Pressure, 1449);
  Set(LV_FBWRUD_EXTANIM, 0);
  Draw(11);
  for (const Rec& r : Find("arc"))
    if (r.r == 4) {
      EXPECT_EQ(r.colour, "amber");
      const draw::Matrix expected = draw::Matrix::Rotation(40, {170, 240});
      EXPECT_NEAR(r.transform.m12, expected.m12, 1e-6);  // 40 degrees clockwise
    }
  EXPECT_EQ(g.renderTarget->GetTransform(), draw::Matrix::Identity());
  // The gauge keeps a matrix of its own besides the canvas's. Both must be back at identity after
  // the rotated rudder.
  EXPECT_EQ(g.transform, draw::Matrix::Identity());
}

TEST_F(PageTest, StatusNormalWindowAndInopSys) {
  const double t = state().aircraftData->values[AD_ABSOLUTE_TIME];
  // NORMAL shows for less than five seconds after the stamp: an age of 4.9 shows it and exactly
  // 5.0 does not, while the title remains.
  state().varBlock->StatusOffTime = t - 4.9;
  Draw(13);
  EXPECT_TRUE(HasText("NORMAL"));
  state().varBlock->StatusOffTime = t - 5.0;
  Draw(13);
  EXPECT_FALSE(HasText("NORMAL"));
  EXPECT_TRUE(HasText("STATUS"));

  // The worker renews the stamp while another page shows, so selecting STATUS starts the window.
  Var(LV_LowECAM_Page).value = 1;
  WorkerCycle();
  EXPECT_EQ(state().varBlock->StatusOffTime, t);
  Var(LV_LowECAM_Page).value = 13;
  SetSim(AD_ABSOLUTE_TIME, t + 3);
  // With STATUS selected the worker leaves the stamp alone, so three seconds later it still holds
  // t and the window runs on.
  WorkerCycle();
  EXPECT_EQ(state().varBlock->StatusOffTime, t);

  // The clock is three seconds past the stamp, so the window is open and NORMAL depends on the
  // inputs alone. A pack is listed only when it is off and its own engine runs: with both off and
  // only engine 1 running the list is PACK 1. A value of 0.5 does not count as off. Listed packs
  // suppress NORMAL, but the APU battery message does not.
  struct Case {
    double call75, packL, packR, eng1, eng2;
    std::vector<std::string> inop;
    bool apuBat, normal;
  } cases[] = {{-1, 0, 0, 1, 1, {}, true, true},
               {0, 1, 1, 0, 0, {}, false, true},
               {0, 1, 1, 1, 0, {"PACK 1"}, false, false},
               {0, 1, 1, 1, 1, {"PACK 1,2"}, false, false},
               {0, 0.5, 1, 1, 1, {"PACK 2"}, false, false}};
  for (const Case& c : cases) {
    Set(LV_ECAM_CALL_75, c.call75);
    Set(LV_PackcontrolL_off, c.packL);
    Set(LV_PackcontrolR_off, c.packR);
    SetSim(AD_GENERAL_ENG_COMBUSTION_1, c.eng1);
    SetSim(AD_GENERAL_ENG_COMBUSTION_2, c.eng2);
    Draw(13);
    std::vector<std::string> inop;
    // The right half of the page is told apart by x over 200, and amber leaves out its heading and
    // other texts.
    for (const Rec& r : Find("text"))
      if (r.colour == "amber" && r.x > 200) inop.push_back(r.text);
    EXPECT_EQ(inop, c.inop);
    EXPECT_EQ(HasText("INOP SYS"), !c.inop.empty());
    EXPECT_EQ(HasText("APU BAT START NOT AVAIL"), c.apuBat);
    EXPECT_EQ(HasText("NORMAL"), c.normal);
  }
  // Rows are 12 units apart from 61.
  EXPECT_DOUBLE_EQ(Find("text", "PACK 1,2").empty() ? Find("text", "PACK 2")[0].y : 0, 61);
}

// The oil quantities of ENGINE and CRUISE show the digits of every value from 0.0 to 109.9.
TEST_F(PageTest, OilQuantityOfEveryTenth) {
  Draw(1);  // the frame's font sizes
  // Draw released the formats at the end of its frame, and the page methods are called directly
  // below, so they are made again here and released after the loop.
  g.CreateTextFormats();
  // The integer part ends at its box's right edge, the decimal sits in the box after it.
  auto at = [&](double right, double bottom) {
    // Texts are found by their right and lower edges, which stay fixed however many digits are
    // drawn. The word none cannot equal an expected figure, so a missing text fails the
    // comparison.
    for (const Rec& r : g.recs)
      if (r.kind == "text" && std::fabs(r.r - right) < 0.01 && std::fabs(r.b - bottom) < 0.01) return r.text;
    return std::string("none");
  };
  // Counting in whole tenths keeps rounding errors from building up, and the expected digits come
  // from the same integer: 1099 gives 109 and !9.
  for (int i = 0; i < 1100; ++i) {
    const double v = i / 10.0;
    Set(LV_EngL_Oil_qty, v);
    Set(LV_EngR_Oil_qty, v);
    g.recs.clear();
    g.DrawEnginePage();
    g.DrawCruisePage();
    const std::string whole = std::to_string(i / 10), tenth = "!" + std::to_string(i % 10);
    // Both pages are recorded together, and their boxes differ enough to be told apart. Each
    // decimal box ends 15 units to the right of its integer box, as 109 and 124 do.
    for (const auto& [r, b] : {std::pair{109.0, 103.0}, {232.0, 103.0}, {99.0, 106.0}, {242.0, 106.0}})
      ASSERT_EQ(at(r, b), whole) << v << " box " << r;
    for (const auto& [r, b] : {std::pair{124.0, 103.0}, {247.0, 103.0}, {114.0, 106.0}, {257.0, 106.0}})
      ASSERT_EQ(at(r, b), tenth) << v << " box " << r;
  }
  g.ReleaseTextFormats();
}

// Whether a drawn text is the one-decimal read-out of v: its sign, every digit of its integer part, the
// decimal point glyph and the tenth, v cut toward zero to the tenth.
::testing::AssertionResult OneDecimal(const std::string& text, double v) {
  // The small nudge away from zero keeps a product that lands just under a whole tenth from being
  // cut one too low. A value of -0.05 gives -0.5, which is cut to zero and so carries no minus
  // sign.
  const double tenths = std::trunc(v * 10 + (v < 0 ? -1e-9 : 1e-9));
  // The tenths are split as text: -0.3 gives the single digit 3, which needs a leading 0 and
  // becomes -0!3, while 1234.5 gives 12345 and becomes 1234!5.
  const std::string digits = std::to_string(static_cast<long long>(std::fabs(tenths)));
  const std::string want = (tenths < 0 ? "-" : "") +
                           (digits.size() < 2 ? "0" : digits.substr(0, digits.size() - 1)) + "!" +
                           digits.back();
  if (text == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "drew \"" << text << "\" for " << v << ", not \"" << want << "\"";
}

// Every read-out of one decimal keeps its sign and its decimal over the whole range of its input: the cabin's
// differential pressure (-0.3 showed "-0.", 8.0 showed "8"), the pitch trim (2.0 showed "2") and the
// vibration figures (0 and 1 without their decimal) of ENGINE, CRUISE, CAB PRESS and F/CTL.
TEST_F(PageTest, OneDecimalReadOutsKeepTheirSignAndDecimal) {
  // A zero vibration figure is drawn as 0.0 with a plain point, so the point is replaced here to
  // let one expected form serve all values.
  auto shown = [&](double right, double bottom) {
    for (const Rec& r : g.recs)
      if (r.kind == "text" && std::fabs(r.r - right) < 0.01 && std::fabs(r.b - bottom) < 0.01)
        return ReplaceChar(r.text, '.', '!');
    return std::string("none");
  };
  // Near zero the number stream writes an exponent ("1e-07"), which the cut made "1e-".
  std::vector<double> dps = {1e-7, -1e-7, -0.05, 1234.5};
  for (int i = -25; i <= 130; ++i) dps.push_back(i / 10.0);
  for (double dp : dps) {
    Set(LV_Cab_pressdiff, dp);
    Draw(3);
    ASSERT_TRUE(OneDecimal(TextAt(89, 107).text, dp)) << "CAB PRESS";
    Draw(14);
    ASSERT_TRUE(OneDecimal(TextAt(149, 207).text, dp)) << "CRUISE";
  }
  // A step of 0.37 percent is 0.05 degrees of trim, so every tenth in the range is visited. The
  // sign is dropped because the page shows the direction as a separate text.
  for (double pct = -100; pct <= 100; pct += 0.37) {
    SetSim(AD_ELEVATOR_TRIM_PCT, pct);
    Draw(11);
    ASSERT_TRUE(OneDecimal(TextAt(157, 174).text, std::fabs(pct / 7.4))) << "trim " << pct;
  }
  for (double pct : {14.8, -14.8, 74.0, 1e-4, -1e-4}) {  // 2.0, 10.0 and 0.0 degrees
    SetSim(AD_ELEVATOR_TRIM_PCT, pct);
    Draw(11);
    EXPECT_TRUE(OneDecimal(TextAt(157, 174).text, std::fabs(pct / 7.4))) << "trim " << pct;
  }
  // The vibration figures: ENGINE and CRUISE put them at the same right and lower edges.
  for (double n2 = 0; n2 <= 120; n2 += 0.5) {
    SetSim(AD_TURB_ENG_CORRECTED_N2_1, n2);
    SetSim(AD_TURB_ENG_CORRECTED_N2_2, n2);
    // The two pages scale differently: ENGINE rounds N2 times its factor to whole tenths, so 95 *
    // 0.09 + 0.5 = 9.05 gives 9 and then 0.9. CRUISE reaches the same 0.9 through VibrationFigure
    // with 0.9.
    const struct {
      double right, bottom, engineFactor, cruiseFactor;
    } figures[] = {
        {116, 196, 0.09, 0.9}, {243, 196, 0.07, 0.7}, {116, 210, 0.06, 0.6}, {243, 210, 0.05, 0.5}};
    for (int page : {1, 14}) {
      Draw(page);
      for (const auto& f : figures) {
        const double v =
            page == 1 ? std::floor(n2 * f.engineFactor + 0.5) / 10 : VibrationFigure(n2, f.cruiseFactor);
        ASSERT_TRUE(OneDecimal(shown(f.right, f.bottom), v))
            << "page " << page << " N2 " << n2 << " at " << f.right << ", " << f.bottom;
      }
    }
  }
}

TEST_F(PageTest, CruiseRoundsTheTotalAndTruncatesOil) {
  Set(LV_Fuel_used_Eng1_calc, 1235);
  Set(LV_Fuel_used_Eng2_calc, 1234);
  // Oil is cut to the tenth, so 9.96 reads 9 and !9 and does not become 10.
  Set(LV_EngL_Oil_qty, 9.96);
  Set(LV_Zoneducttemp1, -0.5);
  SetSim(AD_TURB_ENG_CORRECTED_N2_1, 0);
  SetSim(AD_TURB_ENG_CORRECTED_N2_2, 0);
  Draw(14);
  EXPECT_EQ(TextAt(100, 45).text, "1240");
  EXPECT_EQ(TextAt(240, 45).text, "1230");
  EXPECT_EQ(TextAt(170, 62).text, "2470");
  EXPECT_TRUE(HasText("9"));
  EXPECT_TRUE(HasText("!9"));
  // A half rounds upward here, so -0.5 gives 0, without a minus sign.
  EXPECT_EQ(TextAt(30, 253).text, "0");
  EXPECT_EQ(Find("text", "0").size(), 1u);    // the cockpit temperature
  EXPECT_EQ(Find("text", "0.0").size(), 4u);  // the vibration figures
  for (const Rec& r : Find("text"))
    if (r.text == "VIB  N1") {
      // The vibration block is moved by a translation of -60, so its texts keep their own
      // coordinates in the records.
      EXPECT_FLOAT_EQ(r.transform.dy, -60);
    }
  // White, cyan and dark grey are the only other colours allowed, so this catches any figure that
  // turns orange or amber in normal cruise.
  for (const Rec& r : Find("text"))
    if (r.colour != "white" && r.colour != "cyan" && r.colour != "darkgrey") {
      EXPECT_EQ(r.colour, "green");
    }
  // The product is a percentage rounded to the nearest tenth: 95 * 0.9 = 85.5 gives 0.9 and 95 *
  // 0.5 = 47.5 gives 0.5.
  EXPECT_DOUBLE_EQ(VibrationFigure(95, 0.9), 0.9);
  EXPECT_DOUBLE_EQ(VibrationFigure(95, 0.5), 0.5);

  // The runway altitude follows the rule of LandingElevation: 49 rounds to 0 and shows 100, while
  // 50 rounds to 100 and shows 200.
  for (const auto& [rwy, text] : {std::pair{0.0, "100"}, {49.0, "100"}, {50.0, "200"}}) {
    Set(LV_TS_AP_MCDU_RWYALT, rwy);
    Draw(14);
    EXPECT_EQ(TextAt(279, 185).text, text);
  }
  // Halves round upward for negative rates too: -50 gives 0 and -150 gives -100, and one unit
  // lower moves each to the next hundred.
  for (const auto& [vs, text] :
       {std::pair{-50.0, "0"}, {-51.0, "-100"}, {-150.0, "-100"}, {-151.0, "-200"}}) {
    Set(LV_Cab_climrate, vs);
    Draw(14);
    EXPECT_EQ(RightAt(285, 232).text, text) << vs;
  }
}

}  // namespace
}  // namespace monitordeck::testing

namespace monitordeck::testing {
namespace {

// Inputs that are not numbers (another gauge's broken L:var, a missing simulator value) draw as the number
// formatting prints them and leave the frame sound: no crash, the transform back at identity.
TEST_F(PageTest, InputsThatAreNotNumbers) {
  for (int i = 0; i < kNamedVarCount; ++i) state().varBlock->records[i]->value = NAN;
  for (int i = 0; i < kAircraftDataCount; ++i) state().aircraftData->Set(i, NAN);
  // This gate has to hold a real value again for the pages to be drawn; the page number is set by
  // Draw itself.
  Set(LV_DC_ESS_Avail, 1);
  for (int page : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 99}) {
    Draw(page);
    EXPECT_FALSE(g.recs.empty()) << page;
    EXPECT_EQ(g.renderTarget->GetTransform(), draw::Matrix::Identity()) << page;
  }
  // A battery that is not on may show OFF instead of its voltage, so the switch is set to get the
  // figure drawn.
  Set(LV_TS_OVH_ELECBAT1, 1);
  Draw(4);
  const std::string volts = TextAt(85, 22).text;  // glibc prints "nan" or "-nan"
  EXPECT_NE(volts.find("nan"), std::string::npos) << volts;
}

}  // namespace
}  // namespace monitordeck::testing
