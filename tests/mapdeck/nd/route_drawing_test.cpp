// The plan on the map: route pens and chords, the waypoint drawer's turns, waypoint symbols, labels and
// constraints, and the pseudo-waypoint symbols, as tables and as pixels of a drawn picture; the DME arc of an
// export file the flight-management module wrote, drawn in PLAN, ROSE NAV and ARC.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "mapdeck/nd/draw_cycle.h"
#include "mapdeck/nd/facility_layers.h"
#include "mapdeck/nd/fpl_reader.h"
#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nav_lists.h"
#include "mapdeck/nd/nd_route.h"
#include "mapdeck/nd/nearest.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"
#include "nd_fixture.h"

namespace mapdeck {
namespace {

// A gauge drawing into a 340 x 340 picture, PLAN mode around 50 N 8 E, north up, origin at the centre.
class RouteDrawing : public testing::NdFolders {
 protected:
  void SetUp() override {
    NdFolders::SetUp();
    pixels_.assign(340 * 340 * 4, 0);
    surface_ = {340, 340, 340 * 4, gauge::PixelFormat::Argb32, pixels_.data(), pixels_.data()};
    g_ = std::make_unique<TS_ND_Gauge>();
    g_->graphics = std::make_unique<NdGraphics>(surface_);
    ndModeActive = 4;
    ndRangeActive = 1;  // 20 NM
    ndHeadingTrue = 0;
    calcNDScale();
    NdInputs& in = ndInputs();
    in = NdInputs{};
    in.nextToIndex = 1;
    in.transAlt = 18000;
    in.transAltStartIndex = 0;
    gaugeSettings().useFPLSegments = 1;
    showMissedApproach = showAlternate = showMissedApproachAlt = false;
    showMissedApproach2 = showAlternate2 = showMissedApproachAlt2 = false;
    MCDUFPLWaypointCounter = ndFplSegmentCount = ndFplPseudoCount = 0;
  }
  void TearDown() override {
    MCDUFPLWaypointCounter = ndFplSegmentCount = ndFplPseudoCount = 0;
    NdFolders::TearDown();
  }
  NdFplWaypoint& AddWaypoint(const wchar_t* tag, const wchar_t* ident, double lat, double lon, int leg = 15) {
    NdFplWaypoint& w = g_->waypoints[MCDUFPLWaypointCounter++];
    w = NdFplWaypoint{};
    w.tag = tag;
    w.ident = ident;
    w.latitude = lat;
    w.longitude = lon;
    w.legType = leg;
    w.turnRadius = 1.7;
    if (MCDUFPLWaypointCounter > 1) {
      const NdFplWaypoint& p = g_->waypoints[MCDUFPLWaypointCounter - 2];
      w.courseIn = normalizeDegrees(trueBearingAsin(p.latitude, p.longitude, lat, lon));
      w.distanceIn = distanceNmLatLon(p.latitude, p.longitude, lat, lon);
    }
    return w;
  }
  // A frame whose origin is the own-aircraft point: the centre, or low in the picture in ARC.
  void Begin(float originY = 170) {
    g_->graphics->BeginFrame();
    g_->graphics->Clear(0xFF000000);
    g_->graphics->ResetTransform();
    g_->graphics->TranslateTransform(170, originY);
  }
  void End() { g_->graphics->EndFrame(); }
  uint32_t Pixel(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, &pixels_[(static_cast<size_t>(y) * 340 + x) * 4], 4);
    return v;
  }
  // Whether a pixel near (x, y) comes close to the colour (anti-aliased strokes).
  bool ColourNear(float x, float y, uint32_t argb, int radius = 2) const {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
        if (px < 0 || py < 0 || px >= 340 || py >= 340) continue;
        // Thin anti-aliased strokes come out darker: compare the colour scaled to the target's brightness.
        const uint32_t p = Pixel(px, py);
        int pm = 0, tm = 0;
        for (int shift : {16, 8, 0}) {
          pm = std::max(pm, static_cast<int>((p >> shift) & 0xFF));
          tm = std::max(tm, static_cast<int>((argb >> shift) & 0xFF));
        }
        if (pm < 60) continue;
        bool close = true;
        for (int shift : {16, 8, 0}) {
          const int a = static_cast<int>(((p >> shift) & 0xFF) * tm / pm), b = (argb >> shift) & 0xFF;
          close = close && std::abs(a - b) <= 50;
        }
        if (close) return true;
      }
    return false;
  }
  ScreenOffset At(double lat, double lon) const { return projectToND(50.0, lat, lon, 8.0, false); }

  std::vector<uint8_t> pixels_;
  gauge::Surface surface_;
  std::unique_ptr<TS_ND_Gauge> g_;
};

TEST_F(RouteDrawing, SegmentPensByTagAndDisplayFlags) {
  ModulePalette& p = modulePalette();
  struct Case {
    const wchar_t* tag;
    bool arc;
    int use;
    bool secActive, showMap;
    const Pen* pen;
  };
  const Case cases[] = {
      {L"SEG", false, 1, false, false, &p.penRouteGreen1},
      {L"SEG2", false, 1, false, false, &p.penBoxWhite1},
      {L"SEG2", true, 1, false, false, nullptr},
      {L"SEG2", true, 1, true, false, &p.penBoxWhite1},
      {L"SEGMAP", false, 1, false, false, nullptr},
      {L"SEGMAP", false, 1, false, true, &p.penRouteCyan1},
      {L"SEGALT", false, 1, false, false, nullptr},
      {L"SEGMAPALT", false, 1, false, true, nullptr},
      {L"SEG0", false, 1, false, false, &p.penRouteBright2},
      {L"WHAT", false, 1, false, false, nullptr},
      {L"SEGMAP", false, 99, false, false, &p.penRouteMagenta1},
      {L"SEG", true, 99, false, false, &p.penRouteAmber1},
      {L"SEG", true, 98, false, false, &p.penBoxWhite1},
      {L"SEG", false, 98, false, false, &p.penRouteGreen1},
  };
  for (const Case& c : cases) {
    NdFplSegment s;
    s.tag = c.tag;
    ndInputs().secActive = c.secActive;
    showMissedApproach = c.showMap;
    EXPECT_EQ(segmentPen(*g_, s, c.arc, c.use), c.pen) << static_cast<int>(c.tag[3]) << " " << c.use;
  }
  showAlternate = true;
  NdFplSegment alt;
  alt.tag = L"SEGALT";
  EXPECT_EQ(segmentPen(*g_, alt, false, 1), &p.penRouteCyanDash1);
  // A temporary-plan piece: colour by code (others white), dashed for 2.
  NdFplSegment tmpy;
  tmpy.tag = L"SEG0";
  tmpy.overlayColour = 5;
  tmpy.overlayDash = 2;
  ASSERT_EQ(segmentPen(*g_, tmpy, false, 1), &p.penRouteBright2);
  EXPECT_EQ(p.penRouteBright2.colour, 0xFFFFFF00u);
  EXPECT_EQ(p.penRouteBright2.style, DashStyle::Custom);
  EXPECT_EQ(p.penRouteBright2.pattern, (std::vector<float>{4.5f, 4.5f}));
  tmpy.overlayColour = 9;
  tmpy.overlayDash = 0;
  segmentPen(*g_, tmpy, false, 1);
  EXPECT_EQ(p.penRouteBright2.colour, 0xFFFFFFFFu);
  EXPECT_EQ(p.penRouteBright2.style, DashStyle::Solid);
  EXPECT_EQ(labelOverlayColour(9), 0xFF16CF02u);
  EXPECT_EQ(labelOverlayColour(2), 0xE1FF7E00u);
  EXPECT_EQ(routeOverlayColour(4), 0xFF00E3E3u);
}

TEST_F(RouteDrawing, GreatCircleChordsAndIntermediatePoints) {
  Begin();
  const double P = pxPerNm.load();  // 11.4 at 20 NM
  const double K = 9.0 * (1 + std::floor(20 * P / 9)) / P;
  EXPECT_EQ(drawGreatCircleLine(*g_, modulePalette().penRouteGreen1, 50, 8, 50.1, 8, 50, 8), 1);
  const double d = distanceNmLatLon(50, 8, 52, 9);
  EXPECT_EQ(drawGreatCircleLine(*g_, modulePalette().penRouteGreen1, 50, 8, 52, 9, 50, 8),
            static_cast<int>(std::floor(d / K)) + 1);
  End();
  // The published intermediate-point formula against a geodesic on the module's sphere.
  const GeographicLib::Geodesic sphere(kEarthRadiusNm * 1852.0, 0.0);
  for (const auto& [a, b] : std::vector<std::pair<GeoPoint, GeoPoint>>{
           {{8, 50}, {-73.8, 40.6}}, {{170, -30}, {-170, -35}}, {{0, 0}, {90, 0}}}) {
    const GeographicLib::GeodesicLine line = sphere.InverseLine(a.lat, a.lon, b.lat, b.lon);
    for (double f : {0.0, 0.25, 0.5, 0.9}) {
      double lat, lon;
      line.Position(f * line.Distance(), lat, lon);
      // The formula takes 60 NM to the degree on a sphere of 60.03: the point lies on the great circle, a
      // few parts in ten thousand of the leg away from the exact fraction.
      const GeoPoint m = greatCircleIntermediatePoint(a.lat, a.lon, b.lat, b.lon, f);
      double s12 = 0, azi1 = 0, azi2 = 0, along = 0;
      sphere.Inverse(lat, lon, m.lat, m.lon, s12, azi1, azi2);
      EXPECT_LT(s12, 6e-4 * line.Distance());
      double onLat, onLon;
      sphere.Inverse(a.lat, a.lon, m.lat, m.lon, along);
      line.Position(along, onLat, onLon);
      sphere.Inverse(onLat, onLon, m.lat, m.lon, s12);
      EXPECT_LT(s12, 1.0) << "metres off the great circle";
    }
  }
  // Coincident ends give the start, never NaN.
  const GeoPoint same = greatCircleIntermediatePoint(50, 8, 50, 8, 0.5);
  EXPECT_EQ(same.lat, 50);
}

TEST_F(RouteDrawing, PathPiecesOnThePicture) {
  // A green straight west to east through the centre, a missed-approach piece not shown, a 3000 NM arc
  // capped at 5000 px, a yellow temporary piece, a piece without a position and a hostile angle.
  const char* unused = nullptr;
  (void)unused;
  auto add = [&](const wchar_t* tag, const wchar_t* kind, std::vector<double> v, int colour = 0,
                 int dash = 0) {
    NdFplSegment& s = g_->segments[ndFplSegmentCount++];
    s = NdFplSegment{};
    s.tag = tag;
    s.kind = kind;
    for (size_t i = 0; i < v.size(); ++i) s.values[i] = v[i];
    s.overlayColour = colour;
    s.overlayDash = dash;
  };
  add(L"SEG", L"STRAIGHT", {50.0, 7.7, 50.0, 8.3});
  add(L"SEGMAP", L"STRAIGHT", {49.95, 7.7, 49.95, 8.3});
  add(L"SEG0", L"STRAIGHT", {50.1, 7.7, 50.1, 8.3}, 5, 2);
  add(L"SEG", L"STRAIGHT", {49.9, 7.9, -201.0, -201.0});
  add(L"SEG", L"CURVE", {0, 0, 0, 0, 50.0, 8.0, -1e300, 1e300, 1.0});
  add(L"SEG", L"CURVE", {0, 0, 0, 0, 0.0, 8.0, 0, 90, 3000});
  Begin();
  drawPlanSegments(*g_, 50.0, 8.0);
  End();
  const ScreenOffset west = At(50.0, 7.8), map = At(49.95, 7.8), tmpy = At(50.1, 7.8);
  EXPECT_TRUE(ColourNear(170 + west.x, 170 + west.y, 0xFF16CF02, 1));
  EXPECT_FALSE(ColourNear(170 + map.x, 170 + map.y, 0xFF00E3E3, 1));
  EXPECT_TRUE(ColourNear(170 + tmpy.x, 170 + tmpy.y, 0xFFFFFF00, 3));
}

TEST_F(RouteDrawing, WaypointDrawerFlyByAndCourseTurns) {
  // Long legs north then east: a 90-degree clockwise fly-by at a TF waypoint with a 1.7 NM radius.
  AddWaypoint(L"APT", L"ORIG", 49.0, 8.0, 12);
  AddWaypoint(L"WPT", L"CORNR", 50.0, 8.0);
  NdFplWaypoint& east = AddWaypoint(L"WPT", L"EAST", 50.0, 9.5);
  east.turnDirection = 1;
  Begin();
  drawPlanFromWaypoints(*g_, 50.0, 8.0, false);
  End();
  const NdFplWaypoint& c = g_->waypoints[1];
  const ScreenOffset w = At(50.0, 8.0);
  const double P = pxPerNm.load();
  const double expectedCourse = east.courseIn;  // a little north of 90 on the sphere
  const double turn = expectedCourse - c.courseIn;
  const double T = 1.7 * P * std::tan(turn / 2 * kDegToRadFull);
  EXPECT_NEAR(c.screenPoints[1], w.x, 0.05);  // entry x: on the northbound leg
  EXPECT_NEAR(c.screenPoints[0], w.y + T, 0.05);
  EXPECT_NEAR(std::hypot(c.screenPoints[2] - w.x, c.screenPoints[3] - w.y), T, 0.05);
  EXPECT_NEAR(T, 1.7 * P, 0.1 * P);
  // A 160-degree turn: radius a fifteenth of the shorter leg, the turn moved towards the waypoint.
  MCDUFPLWaypointCounter = 0;
  AddWaypoint(L"APT", L"ORIG", 49.9, 8.0, 12);
  AddWaypoint(L"WPT", L"TIP", 50.0, 8.0);
  NdFplWaypoint& back = AddWaypoint(L"WPT", L"BACK", 49.9, 8.06);
  back.turnDirection = 1;
  Begin();
  drawPlanFromWaypoints(*g_, 50.0, 8.0, false);
  End();
  const NdFplWaypoint& tip = g_->waypoints[1];
  const double r = std::min(tip.distanceIn, back.distanceIn) / 15.0 * P;
  const double h = (180.0 - std::fabs(back.courseIn + 360.0 - tip.courseIn - 360.0)) / 2.0;
  const double L = r / std::sin(h * kDegToRadFull);
  ASSERT_LT(2 * r, L);
  const double entry = std::hypot(tip.screenPoints[1] - w.x, tip.screenPoints[0] - w.y);
  EXPECT_NEAR(entry, L * std::cos(h * kDegToRadFull) / (L / (2 * r)), 0.05);
  // A course leg whose next waypoint lies inside the turn circle: no tangent, nothing undefined.
  MCDUFPLWaypointCounter = 0;
  AddWaypoint(L"APT", L"ORIG", 49.9, 8.0, 12);
  NdFplWaypoint& ca = AddWaypoint(L"WPT", L"1500", 50.0, 8.0, 2);
  ca.turnRadius = 1.7;
  NdFplWaypoint& near = AddWaypoint(L"WPT", L"NEAR", 50.0, 8.001);
  near.turnDirection = 1;
  near.distanceIn = 1000;  // keeps the radius at 1.7 NM
  ca.distanceIn = 1000;
  Begin();
  drawPlanFromWaypoints(*g_, 50.0, 8.0, false);
  End();
  EXPECT_TRUE(std::isfinite(near.turnCourse));
  // Two records: nothing drawn, nothing stored.
  MCDUFPLWaypointCounter = 2;
  g_->waypoints[1].screenPoints[0] = 123;
  drawPlanFromWaypoints(*g_, 50.0, 8.0, false);
  EXPECT_EQ(g_->waypoints[1].screenPoints[0], 123);
}

TEST_F(RouteDrawing, ConstraintLines) {
  struct Case {
    int type, alt, alt2, speedCstr, speed, k, transAlt, depTrans, startIndex;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, 35000, 0, 0, 0, 1, 18000, 0, 0, {"FL350"}},
      {1, 5000, 0, 0, 0, 1, 18000, 0, 0, {"5000"}},
      {2, 4000, 0, 0, 0, 1, 18000, 0, 0, {"+4000"}},
      {2, 4000, 0, 0, 0, 1, 3000, 0, 0, {"+FL040"}},
      {3, 9000, 0, 1, 210, 1, 18000, 0, 0, {"-9000", "210KT"}},
      {4, 11000, 13000, 0, 0, 1, 18000, 0, 0, {"13000", "11000"}},
      {4, 13000, 11000, 0, 0, 1, 18000, 0, 0, {"13000", "11000"}},
      {4, 13000, 11000, 0, 0, 1, 12000, 0, 0, {"FL130", "FL110"}},
      // Before the index where the arrival transition altitude starts, the departure one counts.
      {1, 5500, 0, 0, 0, 2, 6000, 5000, 5, {"FL055"}},
      {1, 5500, 0, 0, 0, 5, 6000, 5000, 5, {"5500"}},
      {1, 5500, 0, 0, 0, 2, 6000, 0, 5, {"5500"}},
      {0, 5500, 0, 2, 250, 1, 18000, 0, 0, {}},
      {7, 5500, 0, 1, 250, 1, 18000, 0, 0, {"250KT"}},
  };
  for (const Case& c : cases) {
    NdInputs& in = ndInputs();
    in.transAlt = c.transAlt;
    in.depTransAlt = c.depTrans;
    in.transAltStartIndex = c.startIndex;
    NdFplWaypoint w;
    w.constraintType = c.type;
    w.altitude = c.alt;
    w.altitude2 = c.alt2;
    w.speedConstraint = c.speedCstr;
    w.speed = c.speed;
    EXPECT_EQ(constraintLines(w, c.k), c.lines) << c.type << " " << c.alt << " k " << c.k;
  }
  ModulePalette& p = modulePalette();
  EXPECT_EQ(constraintCirclePen(1), &p.penSymbolMagentaSoft1);
  EXPECT_EQ(constraintCirclePen(2), &p.penLabelAmber1);
  EXPECT_EQ(constraintCirclePen(3), &p.penSymbolWhite1);
  EXPECT_EQ(constraintCirclePen(0), nullptr);
}

TEST_F(RouteDrawing, WaypointSymbolsOnThePicture) {
  AddWaypoint(L"WPT", L"FROM", 49.95, 7.85);
  NdFplWaypoint& to = AddWaypoint(L"WPT", L"TO", 50.0, 8.0);  // index 1: the TO waypoint
  to.constraintType = 1;
  to.constraintState = 2;
  to.altitude = 5000;
  AddWaypoint(L"WPT0", L"TMPY", 50.05, 8.1).overlayColour = 5;
  AddWaypoint(L"WPT0", L"TMPG", 50.05, 7.9);    // no colour code: green
  AddWaypoint(L"WPTMAP", L"MAP", 49.95, 8.1);   // not shown
  AddWaypoint(L"WPT", L"NOLEG", 49.9, 8.0, 0);  // leg type NO: nothing
  AddWaypoint(L"APT2", L"SEC", 50.1, 8.0, 15);  // secondary plan not active: a diamond
  ndInputs().efisCstr = 0;
  Begin();
  drawWaypointLabels(*g_, 50.0, 8.0, false);
  End();
  auto vertex = [&](double lat, double lon) {
    const ScreenOffset s = At(lat, lon);
    return std::pair<float, float>{170 + s.x + 4, 170 + s.y};  // the diamond's right corner
  };
  auto [tx, ty] = vertex(50.0, 8.0);
  EXPECT_TRUE(ColourNear(tx, ty, 0xFFC8C8C8, 1)) << "white TO diamond";
  auto [yx, yy] = vertex(50.05, 8.1);
  EXPECT_TRUE(ColourNear(yx, yy, 0xFFFFFF00, 1)) << "yellow temporary waypoint";
  auto [gx, gy] = vertex(50.05, 7.9);
  EXPECT_TRUE(ColourNear(gx, gy, 0xFF16CF02, 1)) << "green temporary waypoint without a code";
  auto [mx, my] = vertex(49.95, 8.1);
  EXPECT_FALSE(ColourNear(mx, my, 0xFF16CF02, 1)) << "missed approach hidden";
  auto [nx, ny] = vertex(49.9, 8.0);
  EXPECT_FALSE(ColourNear(nx, ny, 0xFF16CF02, 1)) << "leg NO hidden";
  auto [sx, sy] = vertex(50.1, 8.0);
  EXPECT_TRUE(ColourNear(sx, sy, 0xFF16CF02, 1)) << "APT2 of an inactive secondary plan";
  // The amber constraint circle of radius 8 is there with the CSTR button off, and no constraint text.
  const ScreenOffset c = At(50.0, 8.0);
  EXPECT_TRUE(ColourNear(170 + c.x, 170 + c.y + 8, 0xFFFF7E00, 1));
  EXPECT_FALSE(ColourNear(170 + c.x + 12, 170 + c.y + 14, 0xFFE43DE4, 3));
  // With lateral mode 3 no circle; with the button on, the magenta text under the ident.
  ndInputs().latModeActive = 3;
  ndInputs().efisCstr = 1;
  Begin();
  drawWaypointLabels(*g_, 50.0, 8.0, false);
  End();
  EXPECT_FALSE(ColourNear(170 + c.x, 170 + c.y + 8, 0xFFFF7E00, 1));
  bool magenta = false;
  for (int dx = 5; dx < 30 && !magenta; ++dx)
    for (int dy = 8; dy < 20 && !magenta; ++dy)
      magenta = ColourNear(170 + c.x + dx, 170 + c.y + dy, 0xFFE43DE4, 0);
  EXPECT_TRUE(magenta);
}

TEST_F(RouteDrawing, AirportWithRunwayAndStar) {
  NdFplWaypoint& apt = AddWaypoint(L"APT", L"XAAA", 50.0, 8.0, 12);
  apt.runwayValid = true;
  apt.runwayCourse = 90;
  apt.runwayLength = 13000;
  apt.runwayLatitude = 50.0;
  apt.runwayLongitude = 8.0;
  AddWaypoint(L"APT2", L"XBBB", 50.1, 8.0, 15);
  ndInputs().secActive = true;
  ndRangeActive = 0;  // 10 NM: the scaled runway, about 3.97 km = 24.5 px long
  calcNDScale();
  Begin();
  drawWaypointLabels(*g_, 50.0, 8.0, false);
  End();
  const double L = 13000 * 0.305 / 1852.0 * pxPerNm.load();
  // Along the course (east), from just behind the threshold.
  EXPECT_TRUE(ColourNear(170 + L * 0.9, 170 - L / 12, 0xFFC8C8C8, 1));
  EXPECT_FALSE(ColourNear(170 - L * 0.5, 170, 0xFFC8C8C8, 1));
  const ScreenOffset star = At(50.1, 8.0);
  EXPECT_TRUE(ColourNear(170 + star.x, 170 + star.y - 5, 0xFFC8C8C8, 1));
}

TEST_F(RouteDrawing, PseudoWaypointPensAndSymbols) {
  struct Case {
    const wchar_t* label;
    int state;
    uint32_t colour;  // 0: not drawn as a line symbol
  };
  const Case cases[] = {{L"TOC", 0, 0xFFE43DE4}, {L"TOC", 2, 0xE1FF7E00}, {L"TOC", 7, 0},
                        {L"CLB", 0, 0xFFC8C8C8}, {L"ICP", 4, 0xFF00E3E3}, {L"LVL", 3, 0xFFC8C8C8},
                        {L"TOD", 1, 0xFFE43DE4}, {L"SPD", 1, 0},          {L"", 1, 0},
                        {L"XYZ", 1, 0}};
  for (const Case& c : cases) {
    const Pen* pen = pseudoWaypointPen(*g_, c.label, c.state);
    EXPECT_EQ(pen ? pen->colour : 0u, c.colour) << c.state;
  }
  auto add = [&](const wchar_t* label, int state, double lat, double lon) {
    NdFplPseudoWaypoint& p = g_->pseudoWaypoints[ndFplPseudoCount++];
    p.label = label;
    p.state = state;
    p.latitude = lat;
    p.longitude = lon;
  };
  add(L"TOC", 2, 50.0, 8.0);
  add(L"SPD", 5, 50.05, 8.0);
  add(L"DEC", 3, 49.95, 8.0);
  add(L"TOC", 7, 50.0, 8.1);
  Begin();
  drawPseudoWaypoints(*g_, 50.0, 8.0, false);
  End();
  EXPECT_TRUE(ColourNear(170 - 8, 170 - 1, 0xFFFF7E00, 1)) << "amber level part of the TOC";
  const ScreenOffset spd = At(50.05, 8.0), dec = At(49.95, 8.0), none = At(50.0, 8.1);
  EXPECT_TRUE(ColourNear(170 + spd.x, 170 + spd.y, 0xFFE400E4, 0));
  EXPECT_TRUE(ColourNear(170 + dec.x + 8, 170 + dec.y, 0xFFC8C8C8, 1)) << "white DEC circle";
  EXPECT_FALSE(ColourNear(170 + none.x - 8, 170 + none.y - 1, 0xFFFF7E00, 2)) << "state 7: nothing";
}

TEST_F(RouteDrawing, RecordsWithoutAUsablePositionDrawNothingOfTheirs) {
  AddWaypoint(L"APT", L"ORIG", 49.9, 8.0, 12);
  AddWaypoint(L"WPT", L"HUGE", 1e300, -1e300, 2).runwayValid = true;
  AddWaypoint(L"APT", L"WILD", 50.0, 8.0, 12).runwayLatitude = 1e300;
  AddWaypoint(L"WPT", L"FAR", 95.0, 8.0);
  AddWaypoint(L"WPT", L"END", 50.1, 8.0);
  g_->waypoints[2].runwayValid = true;
  NdFplPseudoWaypoint& p = g_->pseudoWaypoints[ndFplPseudoCount++];
  p.label = L"TOC";
  p.latitude = -1e300;
  for (int use : {0, 1, 98, 99}) {
    gaugeSettings().useFPLSegments = use;
    Begin();
    drawRoute(*g_, 50.0, 8.0, true);
    drawWaypointLabels(*g_, 50.0, 8.0, true);
    drawPseudoWaypoints(*g_, 50.0, 8.0, true);
    End();
  }
  for (int k = 0; k < MCDUFPLWaypointCounter; ++k)
    for (float v : g_->waypoints[k].screenPoints) EXPECT_TRUE(std::isfinite(v)) << k;
}

TEST_F(RouteDrawing, DmeArcOfTheExportFileFollowsItsCircle) {
  // The export file the flight-management module's writer makes for the ND route scenario, byte for byte as
  // tools/nd_route_export writes it (the scenario checks that the writer still gives this arc): the arrival
  // SPES2A into the ILS 25C at Frankfurt, whose AF leg flies the 5 NM arc of FFM from the line out of KERAX
  // round the west and south of the navaid to DF621.
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/MCDUFPLData_spes2a.txt", std::ios::binary);
  Write("Documents/Kestrane/Tessaro/MCDUFPLData.txt", std::string(std::istreambuf_iterator<char>(in), {}));
  buildDocumentPaths(31);
  ASSERT_EQ(readFlightPlanFile(*g_), 1);
  const NdFplSegment* arc = nullptr;
  for (int i = 0; i < ndFplSegmentCount; ++i)
    if (g_->segments[i].tag == L"SEG" && g_->segments[i].kind == L"CURVE" && g_->segments[i].values[8] == 5.0)
      arc = &g_->segments[i];
  ASSERT_NE(arc, nullptr);
  const double* v = arc->values;
  const NdFplWaypoint* df621 = nullptr;
  for (int k = 0; k < MCDUFPLWaypointCounter; ++k)
    if (g_->waypoints[k].ident == L"DF621") df621 = &g_->waypoints[k];
  ASSERT_NE(df621, nullptr);
  EXPECT_EQ(df621->legType, legCodeFromString("AF"));
  EXPECT_LT(distanceNmLatLon(v[2], v[3], df621->latitude, df621->longitude), 0.05);
  // Clockwise from the first bearing to the second covers the arc; the rest of the circle stays empty.
  const double first = v[6], sweep = normalizeDegrees(v[7] - v[6]);
  const GeographicLib::Geodesic sphere(kEarthRadiusNm * 1852.0, 0.0);
  struct View {
    int mode;
    float heading;
    float originY;
  };
  for (const View& view : {View{4, 0, 170}, View{2, 260, 170}, View{3, 260, 270}}) {
    ndModeActive = view.mode;
    ndHeadingTrue = view.heading;
    calcNDScale();
    const bool headingUp = view.mode != 4;
    Begin(view.originY);
    // The own aircraft (or the PLAN centre) at the navaid.
    drawRoute(*g_, v[4], v[5], headingUp);
    End();
    auto onCircle = [&](double bearing, double nm) {
      double lat, lon;
      sphere.Direct(v[4], v[5], bearing, nm * 1852.0, lat, lon);
      const ScreenOffset s = projectToND(v[4], lat, lon, v[5], headingUp);
      return std::pair<float, float>{170 + s.x, view.originY + s.y};
    };
    const uint32_t green = 0xFF16CF02;
    for (double f = 0.05; f < 1.0; f += 0.1) {
      const double bearing = first + f * sweep;
      const auto [x, y] = onCircle(bearing, v[8]);
      EXPECT_TRUE(ColourNear(x, y, green, 1)) << "mode " << view.mode << " bearing " << bearing;
      for (double off : {-0.6, 0.6}) {
        const auto [ox, oy] = onCircle(bearing, v[8] + off);
        EXPECT_FALSE(ColourNear(ox, oy, green, 1)) << "mode " << view.mode << " bearing " << bearing << " " << off;
      }
    }
    for (double f : {0.4, 0.6}) {
      const double bearing = v[7] + f * (360.0 - sweep);
      const auto [x, y] = onCircle(bearing, v[8]);
      EXPECT_FALSE(ColourNear(x, y, green, 1)) << "mode " << view.mode << " bearing " << bearing;
    }
  }
}

}  // namespace
}  // namespace mapdeck

namespace mapdeck {
namespace {

// An airport symbol drawn by its layer at a true distance and bearing from the display centre, around the
// earth: the symbol's centre in the picture stands where the range marks and the bearing put it, within
// its whole-pixel placement (a distance within 1 %), heading-up in ROSE NAV and ARC, north-up in PLAN.
TEST_F(RouteDrawing, FacilitySymbolsAtTrueDistanceAndBearingFromPoleToPole) {
  static const GeographicLib::Geodesic sphere(kProjectionRadiusM, 0);
  gaugeSettings().maxAmountDisplayedAirports = 150;
  NavAirport airport;
  nearestAirports.assign(1, NearestAirport{});
  nearestAirports[0].record = &airport;
  NearestAirportItemsNumber = 1;
  const float heading = 30;
  int drawn = 0;
  for (double refLat : {-90.0, -89.99, -60.0, 0.0, 50.0, 89.99, 90.0})
    for (int mode : {2, 3, 4})
      for (int range : {0, 5}) {
        ndModeActive = mode, ndRangeActive = range, ndHeadingTrue = heading;
        calcNDScale();
        const bool rotate = mode != 4;
        const float originY = mode == 3 ? 270 : 170;
        // Nine tenths of the ring the layer fills: the half range in ROSE and PLAN, the range in ARC.
        const double radiusPx = 0.9 * (mode == 3 ? 211 : 114);
        for (int b = 0; b < 360; b += 30) {
          const double screenAngle = rotate ? b - heading : b;
          if (mode == 3 && std::cos(screenAngle * kDegToRadFull) < 0.3) continue;  // not in the ARC's window
          double lat, lon;
          sphere.Direct(refLat, 179.95, b, radiusPx / pxPerNm.load() * kMetresPerNmScale, lat, lon);
          airport.latitude = lat, airport.longitude = lon;
          Begin(originY);
          drawNearestAirports(*g_, refLat, 179.95, rotate);
          End();
          double sx = 0, sy = 0, sw = 0;
          for (int y = 0; y < 340; ++y)
            for (int x = 0; x < 340; ++x) {
              const uint32_t p = Pixel(x, y);
              const double w = std::min((p >> 16) & 0xFF, p & 0xFF) - ((p >> 8) & 0xFF) / 2.0;
              if (w <= 0) continue;
              sx += w * (x + 0.5), sy += w * (y + 0.5), sw += w;
            }
          ASSERT_GT(sw, 0) << refLat << " " << mode << " " << range << " " << b;
          const double cx = sx / sw - 170, cy = sy / sw - originY;
          const double a = screenAngle * kDegToRadFull;
          const double where = std::hypot(cx - radiusPx * std::sin(a), cy + radiusPx * std::cos(a));
          EXPECT_LT(where, 0.75) << refLat << " " << mode << " " << range << " " << b;
          EXPECT_NEAR(std::hypot(cx, cy) / radiusPx, 1.0, 0.01)
              << refLat << " " << mode << " " << range << " " << b;
          ++drawn;
        }
      }
  nearestAirports.clear();
  NearestAirportItemsNumber = 0;
  EXPECT_GT(drawn, 300);
}

}  // namespace
}  // namespace mapdeck
