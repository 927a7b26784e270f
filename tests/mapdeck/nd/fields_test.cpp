// The ND's fields around the map: data-field and chronometer formats, messages and brightness, overlays
// and receiver pointers, as tables, as the texts a frame draws and as pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mapdeck/nd/chronometer.h"
#include "mapdeck/nd/data_fields.h"
#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/fpl_reader.h"
#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nav_pointers.h"
#include "mapdeck/nd/nd_messages.h"
#include "mapdeck/nd/overlays.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/tcas_display.h"
#include "mapdeck/nd/wx_terrain.h"

namespace mapdeck {
namespace {

// Checks the ND's texts, colours and pointer geometry at two levels. The first tests feed tables
// of inputs to plain functions and compare the results. The others use a fixture that owns a gauge
// drawing into a picture in memory and logs the texts it draws, so a test can ask what was
// written, where, and whether a pixel was painted. Inputs reach the drawing code through
// process-wide state (the ndInputs record, message flags, mode, range and route counter), which
// SetUp and TearDown reset. A drawing test sets its inputs, then calls Begin, a draw function and
// End before it looks at the result.
TEST(NdDataFields, FormatTables) {
  EXPECT_EQ(speedText(59.9), "059");
  EXPECT_EQ(speedText(250), "250");
  EXPECT_EQ(trueAirspeedText(245, 59.9), "---");
  // The second argument decides: below 60 there are dashes, at exactly 60 the speed shows. The
  // speed is cut, not rounded, so 245.7 reads 245.
  EXPECT_EQ(trueAirspeedText(245.7, 60), "245");
  // Both texts are dashes below 100 kt true airspeed and for a wind of zero or less. The speed is
  // rounded (2.5 reads 3) and the arrow starts at 2.5, so 2.4 gives a "2" without an arrow. The
  // direction is cut instead: 5.9 reads 005.
  const struct {
    double direction, speed, tas;
    const char *dirText, *speedText;
    bool arrow;
  } wind[] = {{270, 20, 99, "---", "---", false}, {270, 2.4, 100, "270", "2", false},
              {270, 2.5, 100, "270", "3", true},  {5.9, 30, 300, "005", "30", true},
              {270, 0, 300, "---", "---", false}, {270, -3, 300, "---", "---", false}};
  for (const auto& c : wind) {
    const WindTexts w = windTexts(c.direction, c.speed, c.tas);
    EXPECT_EQ(w.direction, c.dirText) << c.speed << " " << c.tas;
    EXPECT_EQ(w.speed, c.speedText) << c.speed << " " << c.tas;
    EXPECT_EQ(w.arrow, c.arrow) << c.speed << " " << c.tas;
  }
  // The format is chosen by the unrounded distance: 19.96 is still below 20 and rounds to "20.0",
  // while 20.0 takes the whole-number form padded to three places. From there on decimals are cut,
  // so 123.9 reads 123. Only the DME text turns to dashes below 0.01 or for a negative value.
  const struct {
    double nm;
    const char *to, *dme;
  } distances[] = {{0.005, "0.0", "---"}, {0.01, "0.0", "0.0"},  {19.96, "20.0", "20.0"},
                   {20.0, " 20", " 20"},  {123.9, "123", "123"}, {-1, "-1.0", "---"}};
  for (const auto& c : distances) {
    EXPECT_EQ(toDistanceText(c.nm), c.to) << c.nm;
    EXPECT_EQ(dmeText(c.nm), c.dme) << c.nm;
  }
  // NaN compares false with every number, so a plain "less than the limit" test would not catch
  // it; the dashes must come out all the same.
  EXPECT_EQ(dmeText(NAN), "---");
  EXPECT_EQ(courseText(7.9), "007\xB0");
  // An approach name replaces the generic text for type 3. Types 0 and 6 give an empty text even
  // when a name is passed.
  EXPECT_EQ(approachText(1, ""), "ILS APP");
  EXPECT_EQ(approachText(3, ""), "GPS APP");
  EXPECT_EQ(approachText(3, "RNAV 25L"), "RNAV 25L");
  EXPECT_EQ(approachText(5, ""), "LOC APP");
  EXPECT_EQ(approachText(6, "X"), "");
  EXPECT_EQ(approachText(0, "X"), "");
}

TEST(NdChronometer, FormatsAndBackgroundWidths) {
  // Minutes and seconds run up to 3599 s, then hours and minutes take over: 3660 s is 1H01'. The
  // background widens when the leading number gets a second digit, 50 to 58 at 600 s and 48 to 52
  // at 36000 s. From 360000 s the text stays at 99H59' instead of growing a third digit.
  const struct {
    int seconds;
    const char* text;
    int width;
  } cases[] = {{0, "0'00''", 50},      {59, "0'59''", 50},        {61, "1'01''", 50},
               {600, "10'00''", 58},   {3599, "59'59''", 58},     {3600, "1H00'", 48},
               {3660, "1H01'", 48},    {36000, "10H00'", 52},     {359999, "99H59'", 52},
               {360000, "99H59'", 52}, {2000000000, "99H59'", 52}};
  for (const auto& c : cases) {
    const ChronoText t = chronoText(c.seconds);
    EXPECT_EQ(t.text, c.text) << c.seconds;
    EXPECT_EQ(t.width, c.width) << c.seconds;
  }
}

TEST(NdMessages, BrightnessTable) {
  // Steps outside 0 to 20 give two zero alphas, so the picture is left as drawn. Steps 0 and 1 are
  // both fully dark. The blue-grey veil already begins at 16, while the darkening is still fading
  // out, and stands alone at 20.
  const struct {
    int step, dark, blueGrey;
  } cases[] = {{-1, 0, 0},  {0, 255, 0}, {1, 255, 0},  {2, 243, 0},  {10, 128, 0}, {15, 64, 0},
               {16, 51, 6}, {17, 39, 6}, {18, 26, 16}, {19, 13, 28}, {20, 0, 41},  {21, 0, 0}};
  for (const auto& c : cases) {
    const BrightnessAlphas a = brightnessAlphas(c.step);
    EXPECT_EQ(a.dark, c.dark) << c.step;
    EXPECT_EQ(a.blueGrey, c.blueGrey) << c.step;
  }
}

TEST(NdTcas, ThreatClassesAndLabels) {
  // The rows probe each limit from both sides: with transponder 5, 1.4 gives class 3 and 1.5 gives
  // class 2, and a difference of 1499 still counts where 1500 does not. On the ground the class is
  // 0. An own radio height of 950 or transponder 4 holds a class 3 geometry down to 2. A target at
  // 300 ft radio height is dropped with the own aircraft at 1600 ft but kept at 1700 ft.
  const struct {
    int xpdr;
    bool ground;
    double ownRh, targetRh, d, D;
    int cls;
  } classes[] = {
      {5, false, 5000, 5000, 800, 1.4, 3},  {5, false, 5000, 5000, 800, 1.5, 2},
      {5, false, 5000, 5000, 900, 1.4, 2},  {5, false, 5000, 5000, 1199, 2.9, 2},
      {5, false, 5000, 5000, 1499, 4.9, 1}, {5, false, 5000, 5000, 1500, 4.9, 0},
      {5, true, 5000, 5000, 100, 0.5, 0},   {5, false, 1600, 300, 100, 0.5, 0},
      {5, false, 1700, 300, 100, 0.5, 3},   {5, false, 950, 5000, 100, 0.5, 2},
      {5, false, 950, 5000, 1100, 3.9, 2},  {4, false, 5000, 5000, 100, 0.5, 2},
      {4, false, 5000, 5000, 1400, 5.9, 1}, {4, false, 5000, 5000, 1400, 6.0, 0},
  };
  for (const auto& c : classes)
    EXPECT_EQ(tcasThreatClass(c.xpdr, c.ground, c.ownRh, c.targetRh, c.d, c.D), c.cls)
        << c.xpdr << " " << c.ownRh << " " << c.targetRh << " " << c.d << " " << c.D;
  // The texts fit adding 50 ft and cutting toward zero in hundreds: -400 becomes -350 and reads
  // -03, -100 becomes -50 and reads 00, 150 becomes 200 and reads +02. Labels at or above zero
  // stand over the symbol and negative ones under it; the unsigned 00 is shifted 2 px to the
  // right.
  const struct {
    double relativeFt;
    const char* text;
    int dx, dy;
  } labels[] = {{400, "+04", 0, -16}, {-100, "00", 2, -16},   {-400, "-03", 0, 5},
                {-450, "-04", 0, 5},  {-12350, "-123", 0, 5}, {150, "+02", 0, -16}};
  for (const auto& c : labels) {
    const TcasLabel l = tcasLabel(tcasRelativeAltitude(10000 + c.relativeFt, 10000));
    EXPECT_EQ(l.text, c.text) << c.relativeFt;
    EXPECT_EQ(l.dx, c.dx) << c.relativeFt;
    EXPECT_EQ(l.dy, c.dy) << c.relativeFt;
  }
}

// A gauge drawing into a 340 x 340 picture with its texts recorded; no panel (L:vars read 0).
class NdFieldsDrawing : public ::testing::Test {
 protected:
  // The surface keeps raw pointers into pixels_, so the vector gets its size first and must not be
  // resized afterwards. The shared inputs are reset before Mode, so a test starts from defaults
  // whatever ran before it.
  void SetUp() override {
    pixels_.assign(340 * 340 * 4, 0);
    surface_ = {340, 340, 340 * 4, gauge::PixelFormat::Argb32, pixels_.data(), pixels_.data()};
    g_ = std::make_unique<TS_ND_Gauge>();
    g_->graphics = std::make_unique<NdGraphics>(surface_);
    g_->drawWidth = g_->drawHeight = 340;
    g_->graphics->textLog = &texts_;
    ndInputs() = NdInputs{};
    Mode(2, 2);
    // The route tests measure from this position: a waypoint 10/60 of a degree further north on
    // the same longitude is 10 NM away.
    ownLatitude = 50.0, ownLongitude = 8.5;
    MCDUFPLWaypointCounter = 0;
    chronoSeconds = 0;
    ndAppName.clear();  // a route file read by an earlier test names its approach
  }
  // These flags are globals that outlive the fixture. Left set, they would put messages into the
  // frames of a later test in the same process.
  void TearDown() override {
    MCDUFPLWaypointCounter = 0;
    msgRangeChange = msgModeChange = msgMapPartlyDisplayed = false;
    WxShared& wx = wxShared();
    wx.msgTerrReduceRange = wx.msgTerrChangeMode = wx.terrainWarningActive = wx.terrainCautionActive = false;
  }
  // calcNDScale comes last because it has to see the new mode and range.
  void Mode(int mode, int range) {
    ndModeActive = mode;
    ndRangeActive = range;
    ndHeadingTrue = 0;
    calcNDScale();
  }
  // Clears the text log as well as the picture, so the checks after End see this frame alone. The
  // transform is reset because some tests move the origin to the centre, and a second frame would
  // otherwise start from there.
  void Begin() {
    texts_.clear();
    g_->graphics->BeginFrame();
    g_->graphics->Clear(0xFF000000);
    g_->graphics->ResetTransform();
  }
  void End() { g_->graphics->EndFrame(); }
  // Gives the first text that matches exactly, or null. The pointer leads into texts_ and is dead
  // after the next Begin.
  const DrawnText* Text(const std::string& t) const {
    for (const DrawnText& d : texts_)
      if (d.text == t) return &d;
    return nullptr;
  }
  std::vector<std::string> All() const {
    std::vector<std::string> out;
    for (const DrawnText& d : texts_) out.push_back(d.text);
    return out;
  }
  // Four bytes per pixel, row after row: (170, 135) starts at byte (135 * 340 + 170) * 4 = 184280.
  // The copy through memcpy avoids reading a byte buffer through a uint32_t pointer.
  uint32_t Pixel(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, &pixels_[(static_cast<size_t>(y) * 340 + x) * 4], 4);
    return v;
  }
  std::vector<uint8_t> pixels_;
  gauge::Surface surface_{};
  std::unique_ptr<mapdeck_Gauge> g_;
  std::vector<DrawnText> texts_;
};

TEST_F(NdFieldsDrawing, MessagePrecedenceAndTerrainBoxes) {
  msgRangeChange = msgModeChange = true;
  msgTcasReduceRangeRa = msgTaOnly = msgMapPartlyDisplayed = true;
  Begin();
  drawMessages(*g_);
  End();
  // Both change flags: only MODE CHANGE; the box messages in table order, the last one on top.
  EXPECT_EQ(All(), (std::vector<std::string>{"MODE CHANGE", "MAP PARTLY DISPLAYED", "TCAS : REDUCE RANGE",
                                             "TA ONLY"}));
  EXPECT_EQ(Text("TCAS : REDUCE RANGE")->colour, g_->brushRed.colour);
  EXPECT_TRUE(msgModeChange && msgRangeChange);  // the timers take them off
  // Drawing uses these three up, so they have to be raised again for each frame in which they
  // should show. The terrain flags below are not cleared by drawing: they are set once and still
  // show in later frames.
  EXPECT_FALSE(msgTcasReduceRangeRa || msgTaOnly || msgMapPartlyDisplayed);
  msgModeChange = false;
  WxShared& wx = wxShared();
  wx.msgTerrReduceRange = true;
  Begin();
  drawMessages(*g_);
  End();
  EXPECT_EQ(All(), std::vector<std::string>{"RANGE CHANGE"});  // an empty black terrain box
  EXPECT_EQ(Pixel(170, 135), 0xFF000000u);
  // The terrain texts need a caution or a warning beside their own flag; the flag alone gave the
  // empty box.
  wx.terrainCautionActive = true;
  wx.msgTerrChangeMode = true;
  Begin();
  drawMessages(*g_);
  End();
  ASSERT_NE(Text("TERR: REDUCE RANGE"), nullptr);
  EXPECT_EQ(Text("TERR: CHANGE MODE")->colour, g_->brushAmber.colour);
  // The caution is still set here, so red shows that the warning wins when both are active.
  wx.terrainWarningActive = true;
  Begin();
  drawMessages(*g_);
  End();
  EXPECT_EQ(Text("TERR: CHANGE MODE")->colour, g_->brushRed.colour);
}

TEST_F(NdFieldsDrawing, BrightnessCoversThePicture) {
  // Full alpha replaces white with the dark colour itself, which is 0x060606 and not pure black.
  // Steps outside the table must leave the white untouched.
  const struct {
    int step;
    uint32_t pixel;
  } cases[] = {{0, 0xFF060606u}, {1, 0xFF060606u}, {21, 0xFFFFFFFFu}, {-1, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    ndInputs().ndBright = c.step;
    Begin();
    // Begin leaves the picture black, on which darkening would hardly show, so it is painted white
    // first.
    g_->graphics->Clear(0xFFFFFFFF);
    applyBrightness(*g_);
    End();
    EXPECT_EQ(Pixel(0, 0), c.pixel) << c.step;
    EXPECT_EQ(Pixel(339, 339), c.pixel) << c.step;
  }
  // Step 20: no darkening, a blue-grey veil of alpha 41 over black.
  ndInputs().ndBright = 20;
  Begin();
  applyBrightness(*g_);
  End();
  const uint32_t p = Pixel(100, 100);
  // Over black only the veil contributes, so a channel is its colour times 41/255: 0x7C (124)
  // gives 19 and 0xD2 (210) gives 33. The tolerance of 1 takes up the rounding of the blend.
  EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), 0x7C * 41 / 255, 1);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xD2 * 41 / 255, 1);
}

TEST_F(NdFieldsDrawing, RangeRingLabels) {
  // The numbers fit a range of 10 NM doubled with every step. Mode 3 labels 3/4 and 1/2 of it on
  // both sides: step 4 is 160 NM, hence 120 and 80. Modes 2 and 4 label 1/2 and 1/4 once each:
  // step 0 gives 5.0 and 2.5. The inner right label moves 7 px to the left for each further
  // character, from 250 to 243 to 236.
  const struct {
    int mode, range;
    std::vector<std::pair<std::string, float>> labels;  // text and x, in drawing order
  } cases[] = {
      {3, 4, {{"120", 30}, {"120", 284}, {"80", 78}, {"80", 243}}},
      {3, 0, {{"7.5", 30}, {"7.5", 284}, {"5", 78}, {"5", 250}}},
      {3, 5, {{"240", 30}, {"240", 284}, {"160", 78}, {"160", 236}}},
      {2, 0, {{"5.0", 88}, {"2.5", 132}}},
      {4, 1, {{"10", 88}, {"5", 132}}},
  };
  for (const auto& c : cases) {
    Mode(c.mode, c.range);
    Begin();
    drawRangeRings(*g_);
    End();
    // Must stop the test on a mismatch, because the loop indexes both lists by the same counter.
    ASSERT_EQ(texts_.size(), c.labels.size()) << c.mode << " " << c.range;
    for (size_t i = 0; i < texts_.size(); ++i) {
      EXPECT_EQ(texts_[i].text, c.labels[i].first) << c.mode << " " << c.range;
      EXPECT_EQ(texts_[i].x, c.labels[i].second) << c.mode << " " << c.range;
    }
  }
}

TEST_F(NdFieldsDrawing, OffsetAndCrossTrackTexts) {
  NdInputs& in = ndInputs();
  // The sign becomes the side letter, R for positive and L for negative. A whole number is written
  // without a decimal, so -3 reads "L 3".
  const struct {
    double offset;
    const char* text;
  } offsets[] = {{2.5, "R 2.5"}, {-3, "L 3"}, {4, "R 4"}, {-0.5, "L 0.5"}};
  for (const auto& c : offsets) {
    in.pathOffset = c.offset;
    Begin();
    drawOffsetText(*g_, 14, 242);
    End();
    EXPECT_EQ(All(), (std::vector<std::string>{"OFST", c.text})) << c.offset;
  }
  // Below 0.1 on either side nothing is drawn at all; from 0.1 on the value is rounded to one
  // decimal, so 2.46 reads 2.5R.
  const struct {
    double xte;
    const char* text;
    float x;
  } xtes[] = {{0.09, "", 0}, {-0.09, "", 0}, {0.1, "0.1R", 191}, {-0.1, "0.1L", 151}, {2.46, "2.5R", 191}};
  for (const auto& c : xtes) {
    in.crossTrackError = c.xte;
    Begin();
    drawCrossTrackText(*g_, 170, 170);
    End();
    if (!*c.text) {
      EXPECT_TRUE(texts_.empty()) << c.xte;
      continue;
    }
    ASSERT_EQ(texts_.size(), 1u) << c.xte;
    EXPECT_EQ(texts_[0].text, c.text);
    EXPECT_EQ(texts_[0].x, c.x);
    // The right-hand text grows away from its x and the left-hand one ends at it, so a longer
    // number never runs into the middle.
    EXPECT_EQ(texts_[0].alignment, c.xte > 0 ? StringAlignment::Near : StringAlignment::Far);
  }
}

TEST_F(NdFieldsDrawing, DataFieldsByModeAndReceiver) {
  NdInputs& in = ndInputs();
  // 59.9 is just below the 60 kt limit, so the true airspeed must read as dashes although 250 is
  // supplied.
  in.groundSpeed = 59.9f, in.trueAirspeed = 250, in.windSpeed = 10, in.windDirection = 90;
  // As used in these tests, selector value 0 shows the VOR, 2 the ADF, and 1 is off.
  in.selector1 = 0, in.selector2 = 2;
  in.mcduVor1 = 114.2, in.nav2HasNav = false, in.nav2Frequency = 114.2f, in.nav2Dme = 12.34f;
  in.nav2Ident = "FFM";
  in.mcduIls1 = 110.1, in.mcduIls1Crs = 248, in.lsStation = true, in.ilsManual = 1, in.nav1Ident = "IFR";
  in.mcduAdf2 = 375, in.adf2Signal = 0;
  in.appType = 1;
  in.chronoSwitch = 1;
  chronoSeconds = 3660;
  // A TO waypoint: an airport record named by its runway label, 10 NM north.
  MCDUFPLWaypointCounter = 2;
  // The index has to be below the record count of 2; the same test later sets it to 2 to see the
  // waypoint disappear.
  in.nextToIndex = 1;
  NdFplWaypoint& w = g_->waypoints[1];
  w = NdFplWaypoint{};
  w.tag = L"APT", w.ident = L"EDDF", w.label = L"RW25L", w.eta = L"1234";
  // On the own longitude and ten minutes of latitude north: true bearing 0 and 10.0 NM.
  w.latitude = 50.0 + 10.0 / 60, w.longitude = 8.5;
  in.magVar = -2;

  Mode(0, 2);  // ROSE LS: the receiver header, no TO waypoint
  Begin();
  drawDataFields(*g_);
  End();
  EXPECT_EQ(Text("GS") != nullptr && Text("059") != nullptr, true);
  EXPECT_NE(Text("---"), nullptr);  // TAS below 60 kt ground speed
  EXPECT_NE(Text("ILS"), nullptr);
  EXPECT_NE(Text("110.10"), nullptr);
  EXPECT_NE(Text("248\xB0"), nullptr);
  EXPECT_NE(Text("IFR"), nullptr);
  EXPECT_NE(Text("M"), nullptr);
  EXPECT_EQ(Text("RW25L"), nullptr);
  EXPECT_NE(Text("ILS APP"), nullptr);
  EXPECT_EQ(Text("ILS APP")->x, 170);
  // VOR1 set but no station: label, receiver frequency and DME, no ident.
  EXPECT_NE(Text("VOR1"), nullptr);
  EXPECT_NE(Text("114.20"), nullptr);
  EXPECT_EQ(Text("FFM"), nullptr);
  EXPECT_EQ(Text("12.3")->x, 47);
  // ADF2 without signal: its frequency.
  EXPECT_NE(Text("ADF2"), nullptr);
  EXPECT_NE(Text("375.0"), nullptr);
  EXPECT_EQ(Text("1H01'")->y, 272);

  Mode(4, 2);  // PLAN: the TO waypoint, no receiver header
  Begin();
  drawDataFields(*g_);
  End();
  EXPECT_EQ(Text("ILS"), nullptr);
  // Stops here if the text is missing, since the next line dereferences the result.
  ASSERT_NE(Text("RW25L"), nullptr);
  EXPECT_EQ(Text("RW25L")->alignment, StringAlignment::Far);
  EXPECT_NE(Text("002"), nullptr);   // true 0 minus a variation of -2
  EXPECT_NE(Text("10.0"), nullptr);  // NM
  EXPECT_NE(Text("1234"), nullptr);
  // An index past the records: no TO waypoint.
  in.nextToIndex = 2;
  Begin();
  drawDataFields(*g_);
  End();
  EXPECT_EQ(Text("RW25L"), nullptr);
  // Chronometer off: no time.
  in.chronoSwitch = 0;
  Begin();
  drawDataFields(*g_);
  End();
  EXPECT_EQ(Text("1H01'"), nullptr);
}

// Begin fills the picture with opaque black, so alpha is masked out and any colour left means
// something was painted.
bool Lit(uint32_t p) { return (p & 0x00FFFFFF) != 0; }

TEST_F(NdFieldsDrawing, PointersAndGlideSlopeIndex) {
  NdInputs& in = ndInputs();
  // VOR1 on pointer 1, radial 90, heading 270 under the true-north reference: the head points up.
  in.trueNorthRef = true, in.headingTrue = 270;
  // Radial 90 means the station lies on bearing 270 from the aircraft; less the heading of 270
  // that is 0, straight up.
  in.mcduVor1 = 114.2, in.nav2HasNav = true, in.nav2Radial = 90, in.selector1 = 0, in.selector2 = 1;
  Mode(2, 2);
  Begin();
  // The pointers are drawn around the origin, so it is moved to the centre of the 340 px picture
  // first. Begin has put it back to the corner, so each frame needs this again.
  g_->graphics->TranslateTransform(170, 170);
  drawBearingPointers(*g_);
  End();
  EXPECT_TRUE(Lit(Pixel(170, 170 - 80)));
  EXPECT_TRUE(Lit(Pixel(170, 170 + 80)));
  // Pixels 80 px above and below the centre are painted and one to the side is not, so the pointer
  // is upright; head and tail are not told apart here.
  EXPECT_FALSE(Lit(Pixel(170 + 100, 170)));
  // Selector 1 off: no pointer.
  in.selector1 = 1;
  Begin();
  g_->graphics->TranslateTransform(170, 170);
  drawBearingPointers(*g_);
  End();
  EXPECT_FALSE(Lit(Pixel(170, 170 - 80)));

  // ROSE LS: glide-slope index at y = 59 for 0.79 degrees, none at exactly 0.8.
  Mode(0, 2);
  in.nav1HasLocalizer = in.nav1HasGlideSlope = true;
  in.nav1Obs = 270, in.nav1Cdi = 127;
  // The limit is exclusive, and both values are floats, so 0.8f compares equal to the limit in the
  // expectation below.
  for (float e : {0.79f, 0.8f}) {
    in.nav1GsError = e;
    Begin();
    g_->graphics->TranslateTransform(170, 170);
    drawDeviationScales(*g_);
    End();
    EXPECT_EQ(Lit(Pixel(170 + 148, 170 + 59 + 5)), e < 0.8f) << e;
  }
  // CDI full right with the course 270 on heading 270: the bar 50 px right of the course line.
  EXPECT_TRUE(Lit(Pixel(170 + 50, 170 + 10)));
  EXPECT_FALSE(Lit(Pixel(170 + 40, 170 + 10)));
}

}  // namespace
}  // namespace mapdeck
