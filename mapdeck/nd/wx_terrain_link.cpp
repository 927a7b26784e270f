// Installs the weather radar and terrain picture (mapdeck/wxterrain) behind the ND's WxTerrain calls, and
// gives them what they take of the ND: the log, the SimConnect client, the L:vars, the projection, the
// chronometer clock and the drawing on the gauge's graphics.
#include <algorithm>
#include <cmath>
#include <memory>

#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/projection.h"
#include "mapdeck/nd/settings.h"
#include "mapdeck/nd/sim_client.h"
#include "mapdeck/nd/wx_terrain.h"
#include "mapdeck/wxterrain/terrain_database.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "platform/os/checked_int.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"

namespace mapdeck {

namespace {

// The callbacks through which the radar and terrain system reaches the ND. The gauge pointer is
// borrowed, and stays null until a call on the link brings a gauge; until then drawing requests
// are dropped.
class NdWxServices : public wxterrain::NdServices {
 public:
  mapdeck_Gauge* gauge = nullptr;

  void logInfo(int level, const std::string& text) override { protoInfo(level, text); }
  void logWarning(const std::string& text) override { protoWarning(text); }
  void logError(const std::string& text) override { protoError(text); }
  void flushLog() override { flushProtocol(); }
  bool requestCloudState(uint32_t id, float minLat, float minLon, float minAltM, float maxLat, float maxLon,
                         float maxAltM) override {
    // Without an open connection the request fails quietly, and the caller learns it from the
    // return value alone.
    if (!simConnectHandle) return false;
    return sim::Succeeded(sim::WeatherRequestCloudState(simConnectHandle, id, minLat, minLon, minAltM, maxLat,
                                                        maxLon, maxAltM, 0));
  }
  bool requestObservation(uint32_t id, float altitude, float latitude, float longitude) override {
    if (!simConnectHandle) {
      protoError("requestInterpolatedWxObservation: Invalid handle!");
      return false;
    }
    // The order changes here: this method takes altitude first, while the SimConnect call wants
    // latitude, longitude and then altitude.
    const sim::HResult r =
        sim::WeatherRequestInterpolatedObservation(simConnectHandle, id, latitude, longitude, altitude);
    if (!sim::Succeeded(r))
      protoError(protoFormat("requestInterpolatedWxObservation: HR%d, %f, %f, %f, %u", static_cast<int>(r),
                             latitude, longitude, altitude, id));
    return sim::Succeeded(r);
  }
  // Looks the name up by a linear search over the ND's L:var table. A name that is not in the
  // table writes nothing and reports nothing.
  void setLVar(const char* name, double value) override {
    for (int v = 0; v < kNdLVarCount; ++v)
      if (std::string(lvarName(static_cast<NdLVar>(v))) == name)
        return writeLVar(static_cast<NdLVar>(v), value);
  }
  // The ND's own projection, for the mode, range, position and heading of the inputs given (the worker
  // passes its snapshot), so radar and terrain line up with the rest of the picture.
  static ProjectionFrame frameOf(const wxterrain::NdInputs& in) {
    ProjectionFrame f = projectionFor(in.displayMode, in.rangeSelector);
    f.headingTrue = in.headingTrue;
    f.ownLatitude = in.latitude, f.ownLongitude = in.longitude;
    return f;
  }
  void projectToND(const wxterrain::NdInputs& in, double lat, double lon, double* east,
                   double* south) override {
    // The mapdeck:: prefix is needed, because this method hides the free function of the same
    // name. The position is taken from the inputs given, not from the live state, so a worker's
    // whole picture is projected from one position.
    const ScreenOffset s = mapdeck::projectToND(frameOf(in), in.latitude, lat, lon, in.longitude, false);
    *east = s.x, *south = s.y;
  }
  // Clock seconds to milliseconds.
  double nowMs() override { return os::ClockSeconds() * 1000.0; }
  void drawPicture(const uint32_t* argb, int w, int h, float x, float y) override {
    if (gauge && gauge->graphics) gauge->graphics->DrawArgbPixels(argb, w, h, x, y);
  }
  void fillRectangle(uint32_t argb, float x, float y, float w, float h) override {
    if (gauge && gauge->graphics) gauge->graphics->FillRectangle(SolidBrush(argb), x, y, w, h);
  }
  void drawRectangle(uint32_t argb, float x, float y, float w, float h) override {
    if (gauge && gauge->graphics) gauge->graphics->DrawRectangle(Pen(argb, 1), x, y, w, h);
  }
  void drawLine(uint32_t argb, float x0, float y0, float x1, float y1) override {
    if (gauge && gauge->graphics) gauge->graphics->DrawLine(Pen(argb, 1), x0, y0, x1, y1);
  }
  void drawText(const std::string& text, float size, uint32_t argb, float x, float y, bool right) override {
    if (!gauge || !gauge->graphics) return;
    // Takes the first font whose limit covers the size: 10.5 gets the 11 font, and everything
    // above 12 gets the 18 font.
    const Font& font = size <= 10   ? gauge->fontDisp10
                       : size <= 11 ? gauge->fontDisp11
                       : size <= 12 ? gauge->fontDisp12
                                    : gauge->fontDisp18;
    StringFormat far;
    far.SetAlignment(StringAlignment::Far);
    // With right alignment x is the right edge of the text; otherwise the default format makes it
    // the left edge.
    gauge->graphics->DrawString(text, font, x, y, right ? &far : nullptr, SolidBrush(argb));
  }
  // Before a gauge is known the size falls back to 340, the side of the ND's working bitmaps.
  float drawWidth() override { return gauge ? static_cast<float>(gauge->drawWidth) : 340; }
  float drawHeight() override { return gauge ? static_cast<float>(gauge->drawHeight) : 340; }
};

// Adapts the ND's WxTerrain calls to the system object: each frame call first copies the ND's
// state in with refresh, then runs the system, and then publishes its results in WxShared. The
// range and mode flags are held here because two pictures must see the same change.
class NdWxLink : public WxTerrain {
 public:
  NdWxLink() : system_(std::make_unique<wxterrain::WxTerrainSystem>(services_)) {}

  void startWorkerThreads() override {
    // The path is set before the threads start, so they do not begin without a database path.
    chooseTerrainDatabase();
    system_->startWorkerThreads();
  }
  void stopWorkerThreads() override { system_->stopWorkerThreads(); }
  void createCloudScans() override { system_->createCloudScans(); }
  void deleteCloudScans() override { system_->deleteCloudScans(); }
  void processCloudScan() override {
    // Passing no gauge keeps the pointer from an earlier call and leaves the range and mode flags
    // false in the inputs.
    refresh(nullptr);
    system_->processCloudScan();
  }
  void processTerrOnND(mapdeck_Gauge& g) override {
    // "TS_TypeIdent" is read only after module start: a variant with its own database switches to it then.
    if (wxShared().typeIdent.load() != terrainTypeIdent_) chooseTerrainDatabase();
    // Has to come before refresh, which copies the flags taken here into the inputs.
    takeChanges();
    refresh(&g);
    WxShared& wx = wxShared();
    // The exchange consumes the request, so one request causes one reset even if it is set again
    // while this runs.
    if (wx.terrainRequest.exchange(false)) system_->requestTerrainReset();
    system_->setTerrainStateIfIdle();
    system_->processTerrOnND();
    // Copied out after the processing, so the messages and the draw cycle see this frame's state
    // and not the previous one.
    wx.terrainState = system_->terrainState();
    wx.terrainWarningActive = system_->terrWarning();
    wx.terrainCautionActive = system_->terrCaution();
    wx.msgTerrReduceRange = system_->msgReduceRange();
    wx.msgTerrChangeMode = system_->msgChangeMode();
  }
  void doProcessWxRadar(mapdeck_Gauge& g) override {
    // If the terrain picture ran first in this draw, it has already consumed the flags. Taking
    // them again would read false and the radar would miss the change; if terrain did not run,
    // they are taken here.
    if (!changesTaken_) takeChanges();
    refresh(&g);
    system_->doProcessWxRadar();
    // The radar is the last user of the flags. Clearing them here makes the next draw take new
    // ones and stops an old change from being reported twice.
    changesTaken_ = false;
    rangeChanged_ = modeChanged_ = false;
    wxShared().wxAppliedTilt = system_->appliedTilt();
    wxShared().wxAppliedGain = system_->appliedGain();
  }
  void drawWxTexts(mapdeck_Gauge& g) override {
    // Only the gauge pointer is renewed; the texts are drawn from the inputs of the latest
    // refresh.
    services_.gauge = &g;
    system_->drawWxTexts();
  }
  void drawTerrainAhead(mapdeck_Gauge& g) override {
    services_.gauge = &g;
    system_->drawTerrainAhead();
  }
  void updatePirroEffect(const double position[2]) override {
    // The inputs are renewed without a gauge, but the position used is the one passed in.
    refresh(nullptr);
    system_->updatePirroEffect(position);
    wxShared().pirroLeft = system_->pirroLeft();
    wxShared().pirroRight = system_->pirroRight();
  }
  double wxTiltFromKnob(const int* p) override { return wxterrain::wxTiltFromKnob(*p); }
  void processScanMetar(int scan, const char* metar, float altitudeFt) override {
    system_->processScanMetar(scan, metar, altitudeFt);
  }
  void putMetarToWXPrecipArray(uint32_t id, const char* metar, bool flag) override {
    // The flag comes first in the system's call, ahead of the id.
    system_->putMetarToWXPrecipArray(flag, id, metar);
    // The batch slot is found from the id itself, so a reply of the last, partial batch settles its own
    // points.
    system_->storeSkippedText(id, metar);
  }
  void markCloudStateReply(int scan, uint32_t id) override {
    // Passes on the mean density as it stands in WxShared at this moment, so it must be stored
    // there before this call.
    system_->markCloudStateReply(scan, id, wxShared().meanCloudDensity.load());
  }
  int precipSlotCount(int) const override { return 0; }  // slots are stored with the reply above

 private:
  static std::string modulePath() { return os::SimulatorFolder() + "\\mapdeck.dll"; }

  void chooseTerrainDatabase() {
    // Remembered before the lookup, so the comparison in processTerrOnND triggers one switch for
    // each change of type and not one every frame.
    terrainTypeIdent_ = wxShared().typeIdent.load();
    const int variant = wxterrain::terrainProductVariant(terrainTypeIdent_, modulePath());
    system_->setTerrainPath(
        os::MapPath(os::SimulatorFolder() + "\\" + wxterrain::terrainDatabaseModulePath(variant)));
  }

  // The range and mode changes since the last draw, for both pictures of this one (terrain first, then
  // the radar).
  void takeChanges() {
    WxShared& wx = wxShared();
    // Both flags are exchanged before they are combined. Written as a single || expression, a set
    // first flag would skip the second exchange and leave that change to show up one draw late.
    const bool up = wx.rangeIncreased.exchange(false), down = wx.rangeDecreased.exchange(false);
    rangeChanged_ = up || down;
    modeChanged_ = wx.wxRedoPending.exchange(false);
    changesTaken_ = true;
  }

  // The inputs of this frame from the ND's state.
  void refresh(mapdeck_Gauge* g) {
    if (g) services_.gauge = g;
    const NdInputs& nd = ndInputs();
    const OwnAircraftState& own = *getOwnAircraftState();
    const GaugeSettings& cfg = gaugeSettings();
    const WxShared& wx = wxShared();
    // Starts from a fresh struct at every call, so a field not filled below holds its default and
    // never a value from the frame before.
    wxterrain::NdInputs in;
    in.longitude = ownLongitude.load(), in.latitude = ownLatitude.load(), in.altitudeFt = ownAltitude.load();
    in.headingTrue = own.headingTrue, in.groundSpeedKt = own.groundSpeed,
    in.trueAirspeedKt = own.trueAirspeed;
    in.verticalSpeedFps = own.verticalSpeed, in.radioHeightFt = own.radioHeight;
    in.onGround = own.onGround != 0, in.gearDown = own.gearHandle != 0, in.slew = own.slewActive != 0;
    in.paused = simPaused.load();
    in.nav1HasLocalizer = own.nav1HasLocalizer != 0, in.nav1HasGlideSlope = own.nav1HasGlideSlope != 0;
    in.nav1GsErrorDeg = own.nav1GsError, in.nav1Cdi = own.nav1Cdi;
    in.turnRateRadPerSec = wx.turnRateAverage.load();
    in.displayMode = nd.modeSelector, in.rangeSelector = nd.rangeSelector;
    // Only calls with a gauge report the changes. A cloud scan or discharge update between two
    // draws therefore sees false and does not use them up.
    if (g) in.rangeChanged = rangeChanged_, in.modeChanged = modeChanged_;
    in.radarOn = wx.wxRadarOn.load(), in.multiscan = wx.wxMultiscan.load(),
    in.groundClutter = wx.wxGroundClutter.load();
    in.wxSys = nd.wxSys, in.wxMode = wx.wxMode.load();
    in.gain = wx.wxGain.load(), in.tilt = wx.wxTilt.load(), in.tiltShown = wx.wxTiltShown.load();
    in.ndTerr = nd.terrButton, in.terrBright = nd.terrBright, in.ils = nd.lsButton;
    in.typeIdent = wx.typeIdent.load(), in.flapsLever = wx.flapsLever.load(),
    in.flightPhase = wx.wxFlightPhase.load();
    in.thrustMode = wx.thrustMode.load(), in.precipState = own.precipState;
    in.timeOfDay = os::TruncateToInt(own.timeOfDay), in.month = os::TruncateToInt(own.localMonth);
    // Both conditions are needed: the supply value must be exactly 1 and the overhead switch on.
    in.terrainEnabled = nd.dcEssAvail == 1 && nd.overheadTerr;
    in.wxBackgroundScan = cfg.wxBackgroundScan, in.wxBackgroundScanProto = cfg.wxBackgroundScanProto;
    in.tiltMultiLowerOverride = cfg.tiltMultiLowerScanOverride;
    in.tiltMultiUpperOverride = cfg.tiltMultiUpperScanOverride;
    in.flightStatusOverride = cfg.flightStatusOverride;
    in.frameMs = wx.drawCycleFrameMs.load();
    // Handed over as one complete struct after the last field is set, so the system is never given
    // a half-filled frame.
    system_->setInputs(in);
  }

  bool rangeChanged_ = false, modeChanged_ = false, changesTaken_ = false;
  int terrainTypeIdent_ = 0;
  // Must stay declared before system_. Members are built in this order and the system is
  // constructed from the services; destruction runs in reverse, so the services also outlive it.
  NdWxServices services_;
  std::unique_ptr<wxterrain::WxTerrainSystem> system_;
};

NdWxLink g_link;
// Runs during static initialisation, after g_link because that is defined above it in the same
// file. The pointer it sets starts as a compile-time constant, so the initialisers of another file
// cannot overwrite it later. The comma expression only gives the constant a value.
const bool g_installed = (setWxTerrain(&g_link), true);

}  // namespace

}  // namespace mapdeck
