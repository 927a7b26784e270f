#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "mapdeck/wxterrain/testing/fake_nd.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"

namespace wxterrain {
namespace {

using testing::FakeNd;

// A sky of two layers everywhere (cumulus 3,000..8,000 ft, cirrus 25,000..27,000 ft) and a storm cell of
// radius 8 NM whose observations report a cumulonimbus with heavy rain.
struct Sky {
  double stormLat = 0, stormLon = 0, stormRadiusNm = 8;
  static double densityAt(double ft) {
    if (ft >= 3000 && ft < 8000) return 100;
    if (ft >= 25000 && ft < 27000) return 40;
    return 0;
  }
  static double mean(double loFt, double hiFt) {
    if (hiFt - loFt < 1e-9) return densityAt(loFt);
    double sum = 0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) sum += densityAt(loFt + (hiFt - loFt) * (i + 0.5) / n);
    return std::round(sum / n);
  }
  // Great-circle distance in NM (minutes of arc): the sky holds at the poles and across 180 degrees.
  static double distanceNm(double lat1, double lon1, double lat2, double lon2) {
    const double r = M_PI / 180, a = std::sin((lat2 - lat1) * r / 2), b = std::sin((lon2 - lon1) * r / 2);
    const double h = a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b;
    return 2 * std::asin(std::min(1.0, std::sqrt(h))) / r * 60;
  }
  std::string metar(double lat, double lon) const {
    if (distanceNm(lat, lon, stormLat, stormLon) < stormRadiusNm)
      return "METAR XXXX BKN030&CB0400HHR030 FEW250&CI0000NNN000 ";
    return "METAR XXXX BKN030&CU0400LNN000 FEW250&CI0000NNN000 ";
  }
  // Answers every request made so far.
  void answer(FakeNd& nd, WxTerrainSystem& sys) const {
    std::vector<FakeNd::Request> clouds, obs;
    {
      std::lock_guard<std::mutex> l(nd.mutex);
      clouds.swap(nd.cloudRequests);
      obs.swap(nd.observations);
    }
    for (const auto& r : clouds) {
      const double d = mean(r.c / 0.3048, r.f / 0.3048);
      if (r.id >= 10000000u && r.id <= 10000074u) sys.markCloudStateReply((r.id - 10000000u) / 3, r.id, d);
    }
    for (const auto& r : obs) {
      const std::string m = metar(r.b, r.c);
      if (r.id >= 4000000000u && r.id <= 4000000024u) {
        sys.processScanMetar(static_cast<int>(r.id - 4000000000u), m, 10000);
      } else {
        sys.putMetarToWXPrecipArray(true, r.id, m);
        sys.storeSkippedText(r.id, m);
      }
    }
  }
};

NdInputs cruise() {
  NdInputs in;
  in.latitude = 50, in.longitude = 8.5, in.altitudeFt = 10000, in.headingTrue = 0;
  in.displayMode = 1, in.rangeSelector = 2;  // ROSE, 40 NM
  in.radarOn = true, in.wxSys = 0, in.gain = 25, in.tilt = 0;
  return in;
}

TEST(CloudScans, BisectionFindsBoundariesAndMetarExplainsThem) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.createCloudScans();
  sys.setInputs(cruise());
  Sky sky;
  for (int frame = 0; frame < 3000 && sys.scan(12)->completions == 0; ++frame) {
    sys.processCloudScan();
    sky.answer(nd, sys);
  }
  const CloudScan& c = *sys.scan(12);
  ASSERT_EQ(c.completions, 1u);
  ASSERT_EQ(c.previousLayerCount, 4u);
  const double expected[4] = {3000, 8000, 25000, 27000};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(c.previousLayers[i].altitudeFt, expected[i], 0.01);
  EXPECT_EQ(c.previousLayers[0].mark, 1);
  EXPECT_EQ(c.previousLayers[1].mark, 2);
  EXPECT_EQ(c.previousLayers[2].mark, 1);
  EXPECT_EQ(c.previousLayers[3].mark, 2);
  EXPECT_EQ(c.previousLayers[0].precipLowFt, -1);  // a cloud without precipitation
  EXPECT_EQ(c.previousLayers[2].precipLowFt, -1);
  EXPECT_EQ(c.observationsReceived, 1u);
  // Request ids of scan 7.
  EXPECT_EQ(sys.scan(7)->baseSliceRequestId, 10000021u);
  EXPECT_EQ(sys.scan(7)->columnRequestId, 10000022u);
  EXPECT_EQ(sys.scan(7)->probeSliceRequestId, 10000023u);
}

TEST(CloudScans, NoPositionNoRequestsAndLostReplyRestarts) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.createCloudScans();
  NdInputs in = cruise();
  in.latitude = in.longitude = 0;
  sys.setInputs(in);
  sys.processCloudScan();
  EXPECT_TRUE(nd.cloudRequests.empty());
  sys.setInputs(cruise());
  sys.processCloudScan();
  EXPECT_EQ(nd.cloudRequests.size(), 27u);  // nine scans of three, within the budget of 25 + one scan
  for (int i = 0; i < 600; ++i) sys.processCloudScan();
  EXPECT_TRUE(nd.logged("cloud-state reply lost"));
}

TEST(PrecipLayers, HostileAndShortTextsChangeNothingAndLog) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.createCloudScans();
  sys.setInputs(cruise());
  sys.processCloudScan();  // builds the scan grid
  sys.scan(3)->layerCount = 1;
  sys.scan(3)->layers[0].altitudeFt = 3000;
  for (const char* m : {"", "&CB", "x&CB", "012&CU04", "\xff\xfe&ST", "999&CB0400HH"}) {
    sys.processScanMetar(3, m, 10000);
  }
  EXPECT_EQ(sys.scan(3)->layers[0].mark, 0);
  EXPECT_FALSE(sys.scan(3)->metarExplained);
  EXPECT_TRUE(nd.logged("too short, skipped"));
  // A grid-point reply with a truncated group stores the empty layer text.
  sys.putMetarToWXPrecipArray(true, 1000000005u, "BKN030&CB04");
  EXPECT_EQ(sys.observationGrid(0).sets[0].points[5].layerText, "00000,00000,000,000");
  // An id that names no point is ignored.
  sys.putMetarToWXPrecipArray(true, 1000010000u, "BKN030&CB0400HHR030 ");
  EXPECT_EQ(sys.observationGrid(0).replies.load(), 1);
}

TEST(PrecipLayers, UnresolvedHeightsUseTheDepthTable) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.createCloudScans();
  sys.setInputs(cruise());
  sys.putMetarToWXPrecipArray(false, 1500000000u, "BKN030&CU0400LMS030 ");  // 128 x 0.4 = 51
  EXPECT_EQ(sys.observationGrid(1).sets[0].points[0].layerText, "03000,06000,051,077");
  sys.putMetarToWXPrecipArray(false, 1500000001u, "BKN030&CU0400LVR030 OVC090&CB0400HHR030 ");
  EXPECT_EQ(sys.observationGrid(1).sets[0].points[1].layerText, "03000,09000,026,077,09000,21000,179,179");
  std::string many = "M ";
  for (int i = 0; i < 51; ++i) many += "010&CU0400LMR010 ";
  sys.putMetarToWXPrecipArray(false, 1500000002u, many);
  EXPECT_TRUE(nd.logged("Amount of found precip layer (51) is greater than depth of according array(50)!"));
}

TEST(PrecipField, TiltBandAndBandAverage) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  NdInputs in = cruise();
  in.altitudeFt = 5000, in.onGround = true, in.flightPhase = 0;
  sys.calcAutoTiltBand(in, 0);
  EXPECT_NEAR(sys.autoTiltLower(), 1.7333, 1e-4);
  EXPECT_NEAR(sys.autoTiltUpper(), 4.7333, 1e-4);
  EXPECT_DOUBLE_EQ(sys.autoTiltDisplay(), 3);
  in.onGround = false, in.flightPhase = 3, in.altitudeFt = 36000;
  sys.calcAutoTiltBand(in, 0);
  EXPECT_NEAR(sys.autoTiltLower(), -3.25, 1e-9);
  EXPECT_NEAR(sys.autoTiltUpper(), -1.25, 1e-9);
  EXPECT_NEAR(sys.autoTiltDisplay(), -2.3, 1e-9);
  in.tiltMultiUpperOverride = 2.5;
  sys.calcAutoTiltBand(in, 0);
  EXPECT_DOUBLE_EQ(sys.autoTiltLower(), 0);
  EXPECT_NEAR(sys.autoTiltDisplay(), 1.3, 1e-9);

  PrecipGrid g;
  g.pxPerNm = 5.7, g.centreLat = 50, g.centreLon = 8.5;
  auto& cell = g.cells[sys.gridCellIndexAt(g, 50, 8.5)].layers;
  cell[0] = {1000, 3000, 100, 10, 0};
  cell[1] = {5000, 6000, 200, 20, 0};
  cell[2] = {};
  EXPECT_EQ(sys.bandAverage(g, sys.gridCellIndexAt(g, 50, 8.5), 0, 6000, false),
            (2000 * 100 + 1000 * 200) / 6000);
  EXPECT_EQ(sys.bandAverage(g, sys.gridCellIndexAt(g, 50, 8.5), 2000, 2000, false),
            100);  // hi = lo: the last byte read
  EXPECT_EQ(sys.bandAverage(g, sys.gridCellIndexAt(g, 50, 8.5), 0, 6000, true),
            (2000 * 10 + 1000 * 20) / 6000);
}

TEST(PrecipField, DownscaleIgnoresUnlistedRange) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  const auto before = sys.precipGrid();
  sys.fillWXArrayInterpolViaDownscale(30, 7.6);
  EXPECT_EQ(sys.precipGrid(), before);
  sys.fillWXArrayInterpolViaDownscale(10, 22.8);
  EXPECT_NE(sys.precipGrid(), before);
}

// Drives frames: radar requests, replies one frame later, and (without the worker thread) one worker cycle
// whenever a wedge is requested.
void runFrames(WxTerrainSystem& sys, FakeNd& nd, const Sky& sky, int frames, bool cycles) {
  for (int f = 0; f < frames; ++f) {
    sys.processCloudScan();
    sys.doProcessWxRadar();
    sky.answer(nd, sys);
    if (cycles && sys.workerRequest()) sys.runWorkerCycle();
    nd.advance(40);
  }
}

TEST(Radar, StateMachineAndStormPicture) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.createCloudScans();
  Sky sky;
  sky.stormLat = 50 + 20.0 / 60, sky.stormLon = 8.5;
  NdInputs in = cruise();
  in.radarOn = false;
  in.wxBackgroundScan = 0;
  sys.setInputs(in);
  sys.doProcessWxRadar();
  EXPECT_EQ(sys.radarState(), 0);
  in.radarOn = true;
  sys.setInputs(in);
  sys.doProcessWxRadar();
  EXPECT_EQ(sys.radarState(), 1);
  sys.doProcessWxRadar();
  EXPECT_EQ(sys.radarState(), 2);
  EXPECT_EQ(sys.sweepAngle(), -90);
  // Fill the scans and one whole grid-1 set, then sweep.
  for (int f = 0; f < 800 && sys.precipGrid()->pxPerNm == 0; ++f) runFrames(sys, nd, sky, 1, false);
  ASSERT_TRUE(sys.precipGrid()->pxPerNm > 0);
  // Nothing is painted yet: the sweep waits at the left end. Two paused frames take the waiting wedge and
  // restart the sweep's clock; then it runs right, past the nose.
  in.paused = true;
  sys.setInputs(in);
  runFrames(sys, nd, sky, 2, true);
  in.paused = false;
  sys.setInputs(in);
  for (int f = 0; f < 300 && sys.sweepAngle() < 30; ++f) runFrames(sys, nd, sky, 1, true);
  std::vector<uint32_t> pic(kPicturePixels);
  sys.copyDisplayPicture(pic.data());
  // 20 NM ahead at 5.7 px/NM: row 170 - 114 = 56, column 170; both halves of the cell, either side of the
  // lubber line.
  int left = 0, right = 0, outside = 0;
  auto wet = [&](int x, int y) { return pic[y * 340 + x] == 0xFFFF0000 || pic[y * 340 + x] == 0xFFFFFF00; };
  for (int y = 46; y <= 66; ++y)
    for (int d = 2; d <= 12; ++d) left += wet(170 - d, y), right += wet(170 + d, y);
  for (int x = 20; x <= 60; ++x) outside += pic[150 * 340 + x] == 0xFFFF0000;
  EXPECT_GT(left, 100);
  EXPECT_GT(right, 100);
  EXPECT_EQ(outside, 0);
  // The applied tilt and gain follow the knobs by the end of the next wedge, not before a wedge is painted.
  EXPECT_DOUBLE_EQ(sys.appliedGain(), 25);
  in.gain = 40, in.tilt = -2;
  sys.setInputs(in);
  EXPECT_DOUBLE_EQ(sys.appliedTilt(), 0);
  runFrames(sys, nd, sky, 2, true);
  EXPECT_DOUBLE_EQ(sys.appliedGain(), 40);
  EXPECT_DOUBLE_EQ(sys.appliedTilt(), -2);
  // An altitude no aircraft has puts the beam nowhere: those pixels show no echo (no int conversion of NaN
  // or 1e300 on the way), and the storm comes back with a sane altitude.
  for (double altitude : {std::nan(""), 1e300, -1e300}) {
    in.altitudeFt = altitude;
    sys.setInputs(in);
    runFrames(sys, nd, sky, 4, true);
    EXPECT_EQ(sys.getPrecipIntens(170, 56, 2, in.displayMode, 40, 0, altitude), 0) << altitude;
  }
  in.altitudeFt = 10000;
  // A gain no knob gives is held within the radar's range before any footprint is sized from it.
  for (double gain : {1e300, -1e300, std::nan("")}) {
    in.gain = gain;
    sys.setInputs(in);
    runFrames(sys, nd, sky, 4, true);
    EXPECT_EQ(sys.appliedGain(), boundedGain(gain)) << gain;
  }
  in.gain = 25;
  sys.setInputs(in);
  runFrames(sys, nd, sky, 4, true);
  EXPECT_GT(sys.getPrecipIntens(170, 56, 2, in.displayMode, 40, 0, 10000), 0);
  // Switched off with no background scan: OFF at once.
  in.radarOn = false;
  sys.setInputs(in);
  sys.doProcessWxRadar();
  EXPECT_EQ(sys.radarState(), 0);
}

// The position at a distance (NM) and true bearing from a point, along the great circle.
void PointAt(double lat, double lon, double distanceNm, double bearing, double* outLat, double* outLon) {
  const double r = M_PI / 180, d = distanceNm / 60 * r, c = bearing * r, p = lat * r;
  const double sinLat = std::sin(p) * std::cos(d) + std::cos(p) * std::sin(d) * std::cos(c);
  *outLat = std::asin(sinLat) / r;
  *outLon = lon + std::atan2(std::sin(c) * std::sin(d) * std::cos(p), std::cos(d) - std::sin(p) * sinLat) / r;
  if (*outLon > 180) *outLon -= 360;
  if (*outLon < -180) *outLon += 360;
}

// Storms ahead, left, right, beyond the North Pole and across the 180-degree line, at both ends of the
// earth and on the equator: each is painted where it is, the centre of its red core at the storm's true
// bearing from the aircraft within a degree and its distance within a NM and a half (ARC 40 NM,
// heading-up; the core's far side returns stronger, lifted by the range compensation).
TEST(Radar, StormsArePaintedWhereTheyAre) {
  const struct {
    double lat, lon, heading, distanceNm, relative;
  } cases[] = {
      {50, 8.5, 0, 25, 0},        {50, 8.5, 0, 25, 30},     {50, 8.5, 0, 25, -30},
      {89.99, 40, 0, 30, 0},      {89.99, 40, 0, 30, 30},   {89.99, 40, 0, 15, 0},
      {82, 179.99, 90, 25, 0},    {82, 179.99, 270, 25, 0}, {82, -179.99, 90, 25, -20},
      {-89.95, -120, 180, 25, 0}, {-60, 20, 200, 25, -30},  {0, 0, 45, 25, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lat << " " << c.lon << " heading " << c.heading << ", "
                                      << c.distanceNm << " NM at " << c.relative);
    FakeNd nd;
    WxTerrainSystem sys(nd);
    sys.createCloudScans();
    Sky sky;
    sky.stormRadiusNm = 6;
    PointAt(c.lat, c.lon, c.distanceNm, c.heading + c.relative, &sky.stormLat, &sky.stormLon);
    NdInputs in = cruise();
    in.latitude = c.lat, in.longitude = c.lon, in.headingTrue = c.heading;
    in.displayMode = 3;
    in.wxBackgroundScan = 0;
    sys.setInputs(in);
    for (int f = 0; f < 800 && sys.precipGrid()->pxPerNm == 0; ++f) runFrames(sys, nd, sky, 1, false);
    ASSERT_GT(sys.precipGrid()->pxPerNm, 0);
    // One sweep from left to right over the whole picture.
    for (int f = 0; f < 300 && sys.sweepAngle() < 90; ++f) runFrames(sys, nd, sky, 1, true);
    std::vector<uint32_t> pic(kPicturePixels);
    sys.copyDisplayPicture(pic.data());
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 340; ++y)
      for (int x = 0; x < 340; ++x)
        if (pic[y * 340 + x] == 0xFFFF0000) sx += x, sy += y, ++n;
    ASSERT_GT(n, 50);
    // The picture is drawn one pixel right of the display's origin.
    const double right = sx / n + 1 - 170, up = 270 - sy / n;
    EXPECT_NEAR(std::atan2(right, up) * 180 / M_PI, c.relative, 1.0) << right << " " << up;
    EXPECT_NEAR(std::hypot(right, up) / 5.275, c.distanceNm, 1.5) << right << " " << up;
  }
}

TEST(Radar, WorkerStopsRestartsAndSurvivesAFailedCycle) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.createCloudScans();
  NdInputs in = cruise();
  in.wxBackgroundScan = 0;
  sys.setInputs(in);
  sys.startWorkerThreads();
  sys.doProcessWxRadar();
  sys.doProcessWxRadar();
  sys.injectWorkerFault();
  auto waitIdle = [&] {
    for (int i = 0; i < 20000 && (sys.workerRequest() || sys.workerBusy()); ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  for (int f = 0; f < 6; ++f) {
    nd.advance(40);
    sys.doProcessWxRadar();
    waitIdle();
  }
  EXPECT_EQ(sys.workerErrors(), 1);
  EXPECT_TRUE(nd.logged("Exception (1) caught in WXThreadFuncCalcSweep: 'injected fault'"));
  EXPECT_FALSE(sys.workerBusy());
  EXPECT_GT(sys.sweepAngle(), -90);  // later cycles went on
  sys.stopWorkerThreads();
  EXPECT_FALSE(sys.workerRunning());
  sys.startWorkerThreads();
  nd.advance(40);
  sys.doProcessWxRadar();
  waitIdle();
  EXPECT_FALSE(sys.workerRequest());
  sys.stopWorkerThreads();
}

// With the threads running, the observation sets are built beside the gauge thread: each grid waits for its
// next set and then asks the positions that the gauge thread would have built itself, about where the
// aircraft was when the set was ordered (the aircraft moves on while it is built), set after set.
TEST(Radar, SetsBuiltBesideTheGaugeThreadAreTheSetsItBuilds) {
  FakeNd ndInline, ndThreads;
  WxTerrainSystem inlineSys(ndInline), threaded(ndThreads);
  Sky sky;
  sky.stormLat = 50 + 20.0 / 60, sky.stormLon = 8.5;
  NdInputs in = cruise();
  in.wxBackgroundScan = 0;
  in.rangeSelector = 5;  // 320 NM: grid 1 asks every point, so its sets close within the test
  for (WxTerrainSystem* sys : {&inlineSys, &threaded}) {
    sys->createCloudScans();
    sys->setInputs(in);
  }
  threaded.startWorkerThreads();
  auto building = [&] {
    for (int g = 0; g < 3; ++g)
      if (threaded.observationGrid(g).building.load()) return true;
    return false;
  };
  int closed = 0;
  for (int f = 0; f < 360; ++f) {
    const int filling = inlineSys.observationGrid(0).filling;
    runFrames(inlineSys, ndInline, sky, 1, false);
    threaded.processCloudScan();
    threaded.doProcessWxRadar();
    in.latitude += 0.002;
    inlineSys.setInputs(in);
    threaded.setInputs(in);
    for (int i = 0; i < 20000 && building(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(200));
    sky.answer(ndThreads, threaded);
    ndThreads.advance(40);
    closed += inlineSys.observationGrid(0).filling != filling;
  }
  threaded.stopWorkerThreads();
  EXPECT_GE(closed, 2);
  for (int g = 0; g < 3; ++g)
    for (int set = 0; set < 2; ++set) {
      SCOPED_TRACE(::testing::Message() << "grid " << g << " set " << set);
      const ObservationSet& a = inlineSys.observationGrid(g).sets[set];
      const ObservationSet& b = threaded.observationGrid(g).sets[set];
      EXPECT_EQ(a.originLat, b.originLat);
      EXPECT_EQ(a.scale, b.scale);
      for (int i = 0; i < kGridPoints; i += 97)
        ASSERT_TRUE(a.points[i].latitude == b.points[i].latitude &&
                    a.points[i].longitude == b.points[i].longitude)
            << i;
    }
  EXPECT_EQ(inlineSys.observationGrid(0).filling, threaded.observationGrid(0).filling);
}

TEST(RadarPicture, ColoursAndTexts) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  EXPECT_EQ(sys.wxIntensityColour(0, 0), 0xFF000000u);
  EXPECT_EQ(sys.wxIntensityColour(60, 0), 0xFF00FF00u);
  EXPECT_EQ(sys.wxIntensityColour(120, 0), 0xFFFFFF00u);
  EXPECT_EQ(sys.wxIntensityColour(200, 0), 0xFFFF0000u);
  EXPECT_EQ(sys.wxIntensityColour(1024, 0), 0xFFFF00FFu);
  NdInputs in = cruise();
  in.wxBackgroundScan = 0;
  in.gain = 30, in.tiltShown = -10;
  sys.setInputs(in);
  sys.doProcessWxRadar();
  sys.drawWxTexts();
  EXPECT_TRUE(nd.hasText("MAN GAIN"));
  EXPECT_TRUE(nd.hasText("MAN"));
  EXPECT_TRUE(nd.hasText("10.0"));
  ASSERT_TRUE(nd.hasText("-"));
  for (const auto& t : nd.texts)
    if (t.text == "-") {
      EXPECT_EQ(t.x, 305);
    }
}

TEST(Discharge, DarkAndNearWeatherOnly) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  NdInputs in = cruise();
  in.trueAirspeedKt = 400, in.frameMs = 40, in.timeOfDay = 1;
  sys.setInputs(in);
  sys.nearestCbDistance = 6;
  const double pos[2] = {8.5, 50};
  for (int i = 0; i < 1000; ++i) sys.updatePirroEffect(pos);
  EXPECT_EQ(sys.pirroLeft(), 0);
  in.timeOfDay = 3;
  sys.setInputs(in);
  int shown = 0;
  for (int i = 0; i < 100000; ++i) {
    sys.updatePirroEffect(pos);
    shown += sys.pirroLeft() != 0 || sys.pirroRight() != 0;
  }
  EXPECT_GT(shown, 0);
}

}  // namespace
}  // namespace wxterrain

namespace wxterrain {
namespace {

TEST(Radar, LastPartialBatchSettlesItsOwnPoints) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  NdInputs in = cruise();
  in.wxBackgroundScan = 0;
  sys.setInputs(in);
  for (int f = 0; f < 3; ++f) sys.doProcessWxRadar();  // RESET, then RUN builds the first set
  ObservationGrid& g = sys.observationGrid(0);
  ASSERT_EQ(g.points, kGridPoints);
  // Jump to the last batch: 10,000 = 166 x 60 + 40.
  g.next = 9960;
  const int set = g.filling;  // the set closes (and the other one starts) once its last batch is settled
  g.sets[set].points[9940].layerText = "keep";
  nd.observations.clear();
  sys.doProcessWxRadar();
  for (const auto& r : nd.observations) {
    const std::string m = "M BKN030&CU0400NNN030 ";
    sys.putMetarToWXPrecipArray(true, r.id, m);
    sys.storeSkippedText(r.id, m);
  }
  nd.observations.clear();
  sys.doProcessWxRadar();
  EXPECT_EQ(g.sets[set].points[9940].layerText, "keep");
  for (int k = 9960; k < kGridPoints; ++k) EXPECT_FALSE(g.sets[set].points[k].layerText.empty()) << k;
  EXPECT_NE(g.filling, set);
}

// The points of a batch that grid 1 skips take the answer of their asked neighbours only where both said
// the same dry air: between two answers with precipitation (a small storm's rim, its core between them)
// each skipped point is asked after all.
TEST(Radar, SkippedPointsNextToPrecipitationAreAsked) {
  for (bool wet : {false, true}) {
    FakeNd nd;
    WxTerrainSystem sys(nd);
    NdInputs in = cruise();
    in.wxBackgroundScan = 0;
    sys.setInputs(in);
    for (int f = 0; f < 4 && nd.observations.empty(); ++f) sys.doProcessWxRadar();
    ObservationGrid& g = sys.observationGrid(0);
    ASSERT_EQ(g.stride, 4);  // 40 NM: every fourth point of a batch asked, and its last
    size_t asked = 0;        // of grid 1
    for (const auto& r : nd.observations) asked += r.id - 1000000000u < 60;
    ASSERT_EQ(asked, 16u);
    const std::string m = wet ? "M BKN030&CB0400MMR030 " : "M BKN030&CU0400NNN030 ";
    for (const auto& r : nd.observations) {
      sys.putMetarToWXPrecipArray(true, r.id, m);
      sys.storeSkippedText(r.id, m);
    }
    nd.observations.clear();
    sys.doProcessWxRadar();
    // The next batch's asked points come after the settling's: count the settling's alone.
    size_t settled = 0;
    for (const auto& r : nd.observations) settled += r.id - 1000000000u < 60;
    EXPECT_EQ(settled, wet ? 60 - asked : 0u) << wet;
  }
}

}  // namespace
}  // namespace wxterrain
