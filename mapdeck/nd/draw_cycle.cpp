/*
 * Runs the display's service cycle: periodic settings and print checks, the flight plan read, the
 * calculations for mode, range and position, then the picture at a limited rate. runDrawCycle
 * drives the others and calls makeAllCalcs before drawNDDisplay, because the picture reads the
 * mode, range and plan flags which the calculations leave in globals. A mode or range change also
 * raises a message flag, and while one stands the route and navaid layers are withheld until
 * expireChangeMessages clears it. Numbered chronos carry the timing between calls: 8 and 9 for the
 * two messages, 2 for the gap between pictures, 1 for the drawing and 6 for the whole cycle.
 */
#include "mapdeck/nd/draw_cycle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "mapdeck/nd/chronometer.h"
#include "mapdeck/nd/chronos.h"
#include "mapdeck/nd/compass.h"
#include "mapdeck/nd/data_fields.h"
#include "mapdeck/nd/facility_layers.h"
#include "mapdeck/nd/fpl_reader.h"
#include "mapdeck/nd/fpl_records.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nav_pointers.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/nd_messages.h"
#include "mapdeck/nd/nd_route.h"
#include "mapdeck/nd/nearest.h"
#include "mapdeck/nd/overlays.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/report_printing.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/tcas_display.h"
#include "mapdeck/nd/wx_terrain.h"
#include "platform/os/runtime.h"

namespace mapdeck {

float trueTrack = 0;
bool msgRangeChange = false, msgModeChange = false, msgMapPartlyDisplayed = false;
bool showMissedApproach = false, showAlternate = false, showMissedApproachAlt = false,
     showMissedApproach2 = false, showAlternate2 = false, showMissedApproachAlt2 = false;
float turnRateAverage = 0;

namespace {

int g_settingsCounter = 0;
int g_printCounter = 0;
int g_prevMode = 0, g_prevRange = 0;
LonLat g_nearestPosition{0, 0};
// The PLAN centre for which drawNDDisplay last refreshed the nearest lists; the coordinates below
// mean nothing until this is true.
bool g_planCentreKnown = false;
double g_planCentreLat = 0, g_planCentreLon = 0;
// Holds about twenty times the average turn rate, not a plain total; see makeAllCalcs.
double g_turnSum = 0;
int g_turnSamples = 0;
int g_prevTerrButton = 0;
bool g_drawChronoStarted = false;
bool g_cycleChronoStarted = false;
// Starts at a supported value, so the first unsupported one differs from it and is reported.
int g_segmentsWarnedFor = 1;

constexpr double kChangeMessageMs = 550.0;

// Logs chrono 6 as rates instead of times: 40 ms comes out as 250.00, and a time of zero as 0
// instead of a division by zero. The running time is added as a last sample first, and the
// statistics are cleared afterwards so that the next line covers a new stretch.
void StatisticsLine(const char* head, bool withCount) {
  addChronoSample(1, getChronoMs(6), 6);
  getChronoAverage(6);
  const ChronoStats s = getChronoStats(6);
  auto per = [](double ms) { return ms != 0 ? 10000.0 / ms : 0.0; };
  char label[64];
  if (withCount)
    std::snprintf(label, sizeof label, "%s %d", head, s.count);
  else
    std::snprintf(label, sizeof label, "%s", head);
  protoInfo(0, protoFormat("%s: %.2f, %.2f, %.2f, %d, %.2f, %.2f", label, per(s.average), per(s.min),
                           per(s.max), s.rejected, s.rejectedMin, s.rejectedMax));
  resetChronoStats(6);
}

// The index is clamped, so there is a record to refer to whatever the selector says: -1 gives
// record 0. With an empty plan that record is in its reset state, which is why callers look at the
// waypoint counter as well.
const NdFplWaypoint& PlanCentre(mapdeck_Gauge& g) {
  const int i = std::clamp(ndInputs().planWaypointIndex, 0, sizeFlightPlanWaypointArray - 1);
  return g.waypoints[i];
}

// Decides which extra parts of the plan are shown. A part is shown when its onside option is set,
// or when the selected waypoint is the airport that directly follows a waypoint of that part, for
// example APT after WPTALT for the alternate.
void PlanFlags(mapdeck_Gauge& g) {
  const NdInputs& in = ndInputs();
  const int i = in.planWaypointIndex, mode = ndModeActive;
  showMissedApproach = showAlternate = showMissedApproachAlt = false;
  showMissedApproach2 = showAlternate2 = showMissedApproachAlt2 = false;
  // The flags are already cleared here, so an index outside the array leaves them off. Index 0 is
  // refused too, because the tests below look at the record before the selected one.
  if (i <= 0 || i >= sizeFlightPlanWaypointArray) return;
  const std::wstring& tag = g.waypoints[i].tag;
  const std::wstring& prev = g.waypoints[i - 1].tag;
  const bool navArc = mode == 2 || mode == 3, plan = mode == 4;
  if (navArc || plan) {
    showAlternate = in.wptAltOnside || (prev == L"WPTALT" && tag == L"APT");
    showMissedApproach = in.wptMapOnside || (prev == L"WPTMAP" && tag == L"APT");
    if (plan && tag == L"WPTMAPALT") showAlternate = showMissedApproach = true;
    // The second set follows the same rules with the tags ending in 2, but needs the secondary
    // plan to be active.
    if (in.secActive) {
      showAlternate2 = in.wptAltOnside || (prev == L"WPTALT2" && tag == L"APT2");
      showMissedApproach2 = in.wptMapOnside || (prev == L"WPTMAP2" && tag == L"APT2");
      if (plan && tag == L"WPTMAPALT2") showAlternate2 = showMissedApproach2 = true;
    }
  }
  // The missed approach of the alternate needs both options in NAV and ARC; in PLAN it follows
  // from the tag of the selected waypoint alone.
  showMissedApproachAlt = (plan && tag == L"WPTMAPALT") || (navArc && in.wptMapOnside && in.wptAltOnside);
  if (in.secActive)
    showMissedApproachAlt2 = (plan && tag == L"WPTMAPALT2") || (navArc && in.wptMapOnside && in.wptAltOnside);
}

void SetAllMaximumDistances(int nm) {
  airportMaximumDistance = vorMaximumDistance = ndbMaximumDistance = intersectionMaximumDistance = nm;
}

}  // namespace

// Each message has its own chrono, started when makeAllCalcs saw the change, so a range message
// can outlast a mode message. A further change restarts the chrono and so prolongs the message.
void expireChangeMessages() {
  if (msgRangeChange && getChronoMs(9) > kChangeMessageMs) {
    stopChrono(9);
    msgRangeChange = false;
  }
  if (msgModeChange && getChronoMs(8) > kChangeMessageMs) {
    stopChrono(8);
    msgModeChange = false;
  }
}

// Exceptions end here, so a failed calculation still lets the cycle go on to the drawing with
// whatever was set before it. The step number in the log tells which part failed: 0 up to the
// nearest lists, 1 the terrain inputs, 2 the plan flags and track.
void makeAllCalcs(mapdeck_Gauge& g) {
  int step = 0;
  try {
    NdInputs& in = ndInputs();
    WxShared& wx = wxShared();
    // The old values must be saved before the new ones are latched. A change is therefore seen in
    // exactly one pass, and modeChanged and rangeChanged fall back to false in the next.
    g_prevMode = ndModeActive;
    g_prevRange = ndRangeActive;
    ndModeActive = in.modeSelector;
    ndRangeActive = in.rangeSelector;
    ndHeadingTrue = in.headingTrue;

    const double x = in.deltaHeadingRate;
    // The first 20 passes only fill the sum, and the average stays at 0 meanwhile. After that a
    // twentieth of the sum leaves as the new value enters: a sum of 20 with a new value of 3
    // becomes 20 - 1 + 3 = 22, an average of 1.1.
    if (g_turnSamples < 20) {
      if (!std::isinf(x)) g_turnSum += x;
      ++g_turnSamples;
    } else {
      g_turnSum = g_turnSum - g_turnSum / 20 + x;
      turnRateAverage = static_cast<float>(g_turnSum / 20);
    }
    wx.turnRateAverage = turnRateAverage;

    const int mode = ndModeActive, range = ndRangeActive;
    g.modeChanged = mode != g_prevMode;
    if (g.modeChanged) {
      startChrono(8);
      msgModeChange = true;
    }
    calcNDScale();
    g.rangeChanged = range != g_prevRange;
    // Latched until the radar and terrain take them in their next draw: a change in a pass that does not
    // draw would otherwise leave the old pictures standing.
    if (g.rangeChanged) (range > g_prevRange ? wx.rangeIncreased : wx.rangeDecreased) = true;
    if (g.rangeChanged) {
      startChrono(9);
      msgRangeChange = true;
    }

    const LonLat own{ownLongitude.load(), ownLatitude.load()};
    const double moved = distanceNm(own, g_nearestPosition);
    // Movement is measured from the position of the last refresh, so slow drift adds up: at 0.5 NM
    // per pixel, steps of 0.2 NM trigger on the third. A NaN distance would fail the comparison
    // for good, so it counts as moved.
    const bool movedPixel = moved >= nmPerPx.load() || std::isnan(moved);
    if (movedPixel) g_nearestPosition = own;
    if (movedPixel || g.rangeChanged || g.modeChanged) {
      if (g.rangeChanged) resetAllChronoStats();
      if (g.modeChanged) {
        static const char* kModes[5] = {"LS", "VOR", "NAV", "ARC", "PLAN"};
        if (mode >= 0 && mode <= 4)
          protoInfo(1, protoFormat("Current NAV mode changed to %s", kModes[mode]));
        else
          protoInfo(1, protoFormat("Current NAV mode changed to unexpected %d", mode));
      }
      const double rangeNm = ndRangeNm.load();
      // In ARC the aircraft sits near the bottom and the whole range lies ahead; in NAV it sits in
      // the middle, so half is enough. A range of 80 searches 80 NM in ARC and 40 NM in NAV. PLAN
      // also takes half, but around the selected waypoint.
      if (mode == 2 || mode == 3) {
        SetAllMaximumDistances(static_cast<int>(mode == 3 ? rangeNm : rangeNm * 0.5));
        updateNearestLists();
      } else if (mode == 4) {
        SetAllMaximumDistances(static_cast<int>(rangeNm * 0.5));
        const NdFplWaypoint& c = PlanCentre(g);
        updateDisplayNearestLists(c.longitude, c.latitude);
      }
    }

    step = 1;
    const bool available = in.dcEssAvail == 1 && in.overheadTerr;
    wx.terrainAvailable = available;
    if (!available) wx.terrainDisplayActive = false;
    if (wx.terrainState == 0) wx.terrainState = 1;
    // Reacts to the press, not to the held button: the request is raised when the input goes from
    // 0 to 1. The previous state has to be stored in each pass for this to work.
    if (in.terrButton == 1 && g_prevTerrButton == 0) wx.terrainRequest = true;
    g_prevTerrButton = in.terrButton;

    step = 2;
    PlanFlags(g);
    // With x as the first argument the angle runs from the z axis towards x: x 10 and z 10 give 45
    // degrees, x -10 and z 0 give -90. Two zero velocities give 0, which the next line takes as no
    // new track.
    const float track = static_cast<float>(std::atan2(in.velocityWorldX, in.velocityWorldZ) * kRadToDeg);
    if (track != 0.0f) trueTrack = track;
    const double position[2] = {own.lon, own.lat};
    wxTerrain().updatePirroEffect(position);
    writeLVar(LV_TS_WX_Pirro_Left, wx.pirroLeft);
    writeLVar(LV_TS_WX_Pirro_Right, wx.pirroRight);
  } catch (const std::exception& e) {
    protoError(protoFormat("Exception (1) caught in makeAllCalcs: '%s', ErrorStep: '%d'", e.what(), step));
    flushProtocol();
  } catch (...) {
    protoError(protoFormat("Exception (2) caught in makeAllCalcs: ErrorStep: '%d' ", step));
    flushProtocol();
  }
}

// Layers are painted in call order, so a later one covers an earlier one. BeginFrame needs its
// EndFrame on each way out: the unpowered branch ends the frame itself, and an exception falls
// through to the end of the function.
void drawNDDisplay(mapdeck_Gauge& g) {
  NdGraphics& gr = *g.graphics;
  const NdInputs& in = ndInputs();
  WxTerrain& wx = wxTerrain();
  gr.BeginFrame();
  try {
    gr.Clear(0xFF000000);
    gr.ResetTransform();
    if (!in.ndPowered) {
      gr.FillRectangle(g.brushBlack, -1, -1, g.drawWidth + 2, g.drawHeight + 2);
      gr.EndFrame();
      return;
    }
    if (in.irsOut) {
      if (g.mapNotAvailableImage) gr.DrawImage(*g.mapNotAvailableImage, 1, 0, 340, 340);
    } else {
      const float ownY = ndModeActive == 3 ? 270.0f : 170.0f;
      gr.FillRectangle(g.brushBackground, -1, -1, g.drawWidth + 2, g.drawHeight + 2);
      const int mode = ndModeActive;
      // While a change message stands, the route, labels and navaids are left out; rings, compass
      // and traffic are still drawn.
      const bool quiet = !msgRangeChange && !msgModeChange;
      const double lat = ownLatitude, lon = ownLongitude;
      const int segments = gaugeSettings().useFPLSegments;
      if (segments != 0 && segments != 1 && segments != 98 && segments != 99 &&
          g_segmentsWarnedFor != segments) {
        // Once per value, never every cycle: the box would stall the drawing.
        g_segmentsWarnedFor = segments;
        os::MessageBox(
            "Not supported entry in mapdeck.ini under [ND] section ''useFPLSegments''! Default value = "
            "''1''!",
            "Debug info", 0x10);
      }
      // Drawn after the map layers and before the compass and texts, so it covers the first and
      // leaves the others visible. A mask that was not loaded is skipped.
      auto mask = [&](const std::unique_ptr<draw::RgbaImage>& m) {
        if (m) gr.DrawImage(*m, 1, 0, 340, 340);
      };
      if (mode == 0 || mode == 1) {
        gr.ResetTransform();
        wx.processTerrOnND(g);
        wx.doProcessWxRadar(g);
        drawRangeRings(g);
        drawEnergyCircle(g);
        // Takes longitude before latitude, the reverse of the route and navaid layers.
        drawTraffic(g, lon, lat);
        mask(g.roseMaskBitmap);
        // The layers up to the next reset draw around the display centre as their origin; the ones
        // after it use picture coordinates.
        gr.TranslateTransform(170, 170);
        drawBearingPointers(g);
        drawTunedNavaids(g);
        drawDeviationScales(g);
        drawLevelOffMarks(g);
        gr.ResetTransform();
        drawHeadingMarks(g);
        drawCompassRose(g);
        drawAircraftSymbol(g, 170, 170, 0);
        drawDataFields(g);
        if (in.terrButton == 1) wx.drawTerrainAhead(g);
        wx.drawWxTexts(g);
        drawMessages(g);
      } else if (mode == 2 || mode == 3) {
        const float cy = mode == 3 ? 270.0f : 170.0f;
        wx.processTerrOnND(g);
        wx.doProcessWxRadar(g);
        drawRangeRings(g);
        drawEnergyCircle(g);
        gr.ResetTransform();
        gr.TranslateTransform(170, cy);
        if (quiet) drawNavaidLayers(g, lat, lon, true);
        // The pointers lie under the route in NAV and over it in ARC, hence the two places.
        if (mode == 2) {
          drawBearingPointers(g);
          drawTunedNavaids(g);
        }
        if (quiet) drawRoute(g, lat, lon, true);
        // The transform is set afresh after the route, so the following layers do not depend on
        // what the route drawing left behind.
        gr.ResetTransform();
        gr.TranslateTransform(170, cy);
        if (mode == 3) {
          drawBearingPointers(g);
          drawTunedNavaids(g);
        }
        if (quiet) {
          drawWaypointLabels(g, lat, lon, true);
          drawPseudoWaypoints(g, lat, lon, true);
        }
        gr.ResetTransform();
        gr.TranslateTransform(170, cy);
        if (quiet) drawLevelOffMarks(g);
        gr.ResetTransform();
        drawTraffic(g, lon, lat);
        mask(mode == 3 ? g.arcMaskBitmap : g.roseMaskBitmap);
        drawHeadingMarks(g);
        if (mode == 3)
          drawCompassArc(g);
        else
          drawCompassRose(g);
        drawAircraftSymbol(g, 170, ownY, 0);
        drawCrossTrackText(g, 170, ownY);
        if (in.pathOffset != 0) drawOffsetText(g, 14, 242);
        drawDataFields(g);
        if (in.terrButton == 1) wx.drawTerrainAhead(g);
        wx.drawWxTexts(g);
        drawMessages(g);
      } else if (mode == 4) {
        wx.processTerrOnND(g);
        wx.doProcessWxRadar(g);
        drawRangeRings(g);
        gr.ResetTransform();
        drawPlanCompass(g);
        gr.ResetTransform();
        gr.TranslateTransform(170, 170);
        // In PLAN the map is laid out around the selected waypoint and not rotated, so the
        // aircraft is one more symbol on it and may lie off the picture.
        const NdFplWaypoint& c = PlanCentre(g);
        if (MCDUFPLWaypointCounter > 0) {
          // makeAllCalcs refreshes these lists when the aircraft moves or the mode or range
          // changes; stepping to another waypoint does neither, so it is caught here. Exact
          // comparison is enough, as the stored values are plain copies of the centre.
          if (g.rangeChanged || g.modeChanged || !g_planCentreKnown || c.latitude != g_planCentreLat ||
              c.longitude != g_planCentreLon) {
            updateDisplayNearestLists(c.longitude, c.latitude);
            g_planCentreKnown = true;
            g_planCentreLat = c.latitude;
            g_planCentreLon = c.longitude;
          }
          if (quiet) drawNavaidLayers(g, c.latitude, c.longitude, false);
        }
        if (quiet) {
          drawRoute(g, c.latitude, c.longitude, false);
          drawWaypointLabels(g, c.latitude, c.longitude, false);
          drawPseudoWaypoints(g, c.latitude, c.longitude, false);
        }
        gr.ResetTransform();
        gr.TranslateTransform(170, 170);
        // Turned about its own point: turned about the centre it would stand off its position.
        const ScreenOffset own = projectToND(c.latitude, lat, lon, c.longitude, false);
        gr.TranslateTransform(own.x, own.y);
        drawAircraftSymbol(g, 0, 0, in.headingTrue);
        gr.ResetTransform();
        drawTraffic(g, lon, lat);
        mask(g.roseMaskBitmap);
        drawDataFields(g);
        drawMessages(g);
      }
      // The map is partial when a kind that is switched on has more items than its layer will
      // draw: 45 airports with a maximum of 40 leave 5 out. The flag is set after drawMessages, so
      // it can show from the next picture on.
      if (mode >= 2 && mode <= 4) {
        const GaugeSettings& s = gaugeSettings();
        if (mode == 4 && MCDUFPLWaypointCounter == 0) {
          msgMapPartlyDisplayed = false;
        } else if ((in.efisArpt == 1 && NearestAirportItemsNumber > s.maxAmountDisplayedAirports) ||
                   (in.efisNdb == 1 && NearestNDBItemsNumber > s.maxAmountDisplayedNDBs) ||
                   (in.efisVor == 1 && NearestVORItemsNumber > s.maxAmountDisplayedVORDMEs) ||
                   (in.efisWpt == 1 && NearestIntersectionItemsNumber > s.maxAmountDisplayedWaypoints)) {
          msgMapPartlyDisplayed = true;
        }
      }
    }
    applyBrightness(g);
  } catch (const std::exception& e) {
    protoError(protoFormat("Exception (3) caught in drawNDDisplay: '%s'", e.what()));
    flushProtocol();
  } catch (...) {
    protoError("Exception (4) caught in drawNDDisplay ");
    flushProtocol();
  }
  gr.ResetTransform();
  gr.EndFrame();
}

void runDrawCycle(mapdeck_Gauge& g) {
  GaugeSettings& settings = gaugeSettings();
  if (++g_settingsCounter > 50) {
    g_settingsCounter = 0;
    readGaugeIni();
    if (settings.statisticsDumpPending) {
      StatisticsLine("t.c. DisableChanged", true);
      settings.statisticsDumpPending = false;
    }
  }
  // Lets the print check run on one cycle in six.
  if (++g_printCounter > 5) {
    g_printCounter = 0;
    checkFilesToPrint();
  }
  // Comes before the calculations so that the plan flags and the picture of this same cycle use
  // the new waypoints. It does not wait for own data.
  serveFlightPlanRead(g);
  if (getOwnAircraftState()->ownDataArrived == 1 && g.graphics) {
    updateChrono();
    // Expiry comes before the calculations, which may start a message anew in this same cycle.
    if (msgRangeChange || msgModeChange) expireChangeMessages();
    makeAllCalcs(g);
    // A clock that went back (a new virtual clock) draws at once rather than waiting for it to catch up.
    const double sinceDraw = getChronoMs(2);
    // The gap counts from the end of the last picture, since chrono 2 is restarted after drawing.
    // With cycles of 16 ms the waits are about 16, 32 and 48 ms, so about one cycle in three
    // draws.
    if (!g_drawChronoStarted || sinceDraw >= 40.0 || sinceDraw < 0.0) {
      stopChrono(2);
      startChrono(1);
      drawNDDisplay(g);
      addChronoSample(1, getChronoMs(1), 1);
      if (getChronoStats(1).count >= 1000) resetChronoStats(1);
      startChrono(2);
      g_drawChronoStarted = true;
    }
    // Outside the draw limit, so the scan also advances in cycles that produce no picture.
    if (wxShared().wxRadarOn || settings.wxBackgroundScan > 1) wxTerrain().processCloudScan();
  }
  // The discharge effect counts its episodes and patterns in these frame times; the first cycle has no
  // previous one to measure, and a clock that went back measures nothing.
  const double frameMs = getChronoMs(6);
  wxShared().drawCycleFrameMs = g_cycleChronoStarted ? std::max(frameMs, 0.0) : 0.0;
  g_cycleChronoStarted = true;
  addChronoSample(1, frameMs, 6);
  if (getChronoStats(6).count >= 1000) {
    if (settings.wxBackgroundScanProto) StatisticsLine("t.c. 1000", false);
    resetChronoStats(6);
  }
  // Restarted right after the reading above, so the next value spans a full cycle, including the
  // time the host spends between two calls.
  startChrono(6);
}

}  // namespace mapdeck
