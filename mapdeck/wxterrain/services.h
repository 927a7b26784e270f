#pragma once
// What the weather radar and the terrain picture take from the ND core, as one small interface the ND
// implements (the ND sits above this folder and calls down into it). Angles are degrees, altitudes feet,
// distances nautical miles, speeds knots unless a name says otherwise. Colours are 0xAARRGGBB.
#include <cstdint>
#include <string>

namespace wxterrain {

// The values the ND copies in once per frame on the gauge thread, before any call of this folder.
struct NdInputs {
  // Own aircraft.
  double longitude = 0, latitude = 0, altitudeFt = 0;
  double headingTrue = 0, groundSpeedKt = 0, trueAirspeedKt = 0;
  double verticalSpeedFps = 0, radioHeightFt = 0;
  bool onGround = false, gearDown = false, slew = false, paused = false;
  bool nav1HasLocalizer = false, nav1HasGlideSlope = false;
  double nav1GsErrorDeg = 0, nav1Cdi = 0;
  double turnRateRadPerSec = 0;  // smoothed "DELTA HEADING RATE"
  // Display: mode 0..2 ROSE, 3 ARC, 4 PLAN; range selector 0..5.
  int displayMode = 0, rangeSelector = 0;
  bool rangeChanged = false, modeChanged = false;
  // Radar knobs and switches.
  bool radarOn = false, multiscan = false, groundClutter = false;
  int wxSys = 1, wxMode = 0;
  double gain = 25, tilt = 0, tiltShown = 0;
  // Other L:vars and simulator values.
  int ndTerr = 0, terrBright = 20, ils = 0, typeIdent = 0, flapsLever = 0, flightPhase = 0;
  double thrustMode = 0, precipState = 2;
  int timeOfDay = 1, month = 1;
  bool terrainEnabled = false;  // "DC_ESS_Avail" 1 and "TS_OVH_GPWS_TERR" not 0
  // The first airport of the display's nearest list (count 0: empty).
  int nearestCount = 0;
  double nearestDistanceNm = 0, nearestElevationFt = 0;
  // "WXRadar" settings of "mapdeck.ini".
  int wxBackgroundScan = 2;
  bool wxBackgroundScanProto = false;
  double tiltMultiLowerOverride = 0, tiltMultiUpperOverride = 0;
  int flightStatusOverride = 0;
  // Milliseconds of the last draw cycle (the discharge effect's frame time).
  double frameMs = 0;
};

// Radar gain: 25 is calibrated; 25 either side already moves every return across the whole colour scale.
constexpr double kCalibratedGain = 25, kMinGain = 0, kMaxGain = 50;
// A gain read from outside (the knob's L:var, a settings override) within those bounds; NaN is calibrated.
double boundedGain(double gain);

// Range in NM for a selector 0..5 (any other: 320), and the display's pixels per NM.
double rangeNmFromSelector(int selector);
double pixelsPerNm(int displayMode, double rangeNm);

class NdServices {
 public:
  virtual ~NdServices() = default;
  // The module log; each call writes one line.
  virtual void logInfo(int level, const std::string& text) = 0;
  virtual void logWarning(const std::string& text) = 0;
  virtual void logError(const std::string& text) = 0;
  virtual void flushLog() = 0;
  // Weather requests through the ND's SimConnect client; false when there is no connection or the call
  // failed. Altitudes of the cloud-state box in metres.
  virtual bool requestCloudState(uint32_t requestId, float minLat, float minLon, float minAltM, float maxLat,
                                 float maxLon, float maxAltM) = 0;
  virtual bool requestObservation(uint32_t requestId, float altitude, float latitude, float longitude) = 0;
  // Sets an L:var by name (the ND resolves and keeps the ids).
  virtual void setLVar(const char* name, double value) = 0;
  // Position to pixel offsets east and south of the aircraft, north-up (no heading rotation), for the mode,
  // range and own position of the given inputs: the ND's map, azimuthal equidistant about the aircraft, so
  // that a display pixel's offset from the centre is its distance and bearing at the display's scale.
  virtual void projectToND(const NdInputs& in, double latitude, double longitude, double* east,
                           double* south) = 0;
  // Platform clock, milliseconds.
  virtual double nowMs() = 0;
  // Drawing into the ND frame under its current transform. Text alignment: right ends at x, else starts.
  virtual void drawPicture(const uint32_t* argb, int width, int height, float x, float y) = 0;
  virtual void fillRectangle(uint32_t argb, float x, float y, float w, float h) = 0;
  virtual void drawRectangle(uint32_t argb, float x, float y, float w, float h) = 0;
  virtual void drawLine(uint32_t argb, float x0, float y0, float x1, float y1) = 0;
  virtual void drawText(const std::string& text, float size, uint32_t argb, float x, float y,
                        bool alignRight) = 0;
  virtual float drawWidth() = 0;
  virtual float drawHeight() = 0;
};

}  // namespace wxterrain
