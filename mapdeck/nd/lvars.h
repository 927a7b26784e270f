#pragma once
// The ND's L:vars: registration once per gauge object, and the per-frame inputs read from them (with the
// own-aircraft copies and the derived flags) that every drawing routine uses. Gauge thread only, except the
// values the SimConnect dispatch reads (it runs on the same thread between frames).
#include <string>

#include "mapdeck/nd/lvar_catalogue.h"

namespace mapdeck {

class mapdeck_Gauge;

enum NdLVar {
#define MAPDECK_LVAR_ENUM(name) LV_##name,
  MAPDECK_ND_LVARS(MAPDECK_LVAR_ENUM)
#undef MAPDECK_LVAR_ENUM
      kNdLVarCount
};

const char* lvarName(NdLVar v);
// The id registerNDLVars stored, -1 for a failed (or not yet registered) name.
int lvarId(NdLVar v);
// Through the panel services; 0 without them or for id -1.
double readLVar(NdLVar v);
void writeLVar(NdLVar v, double value);

// register_named_variable, then check_named_variable; -1 and a warning line when the id is negative.
int registerLVar(const char* name);
void registerNDLVars();

struct NdStationPosition {
  double latitude = 0, longitude = 0, altitude = 0;
};

// Per-frame inputs, module-wide, 0 before the first read.
struct NdInputs {
  int rangeSelector = 0, ndBright = 0, terrBright = 0;
  int efisArpt = 0, efisNdb = 0, efisVor = 0, efisWpt = 0, efisCstr = 0;
  int modeSelector = 0, selector1 = 0, selector2 = 0, lsButton = 0;
  int planWaypointIndex = 0, nextToIndex = 0;
  bool secActive = false, wptMapOnside = false, wptAltOnside = false;
  int fplRevision = 0, appType = 0, transAlt = 0, depTransAlt = 0, transAltStartIndex = 0;
  bool irsOut = false;
  int dcEssAvail = 0, ndPower = 0, latModeActive = 0;
  int chronoSwitch = 0, chronoOffset = 0, terrButton = 0;
  bool overheadTerr = false;
  double energy = 0;
  bool energyVisible = false;
  double levelOffDist = 0;
  int levelOffData = 0;
  double speedChgDist = 0;
  int speedChgData = 0;
  int hdgSelect = 0, hdgModeSetDisp = 0, trkSet = 0, hdgTrk = 0;
  double crossTrackError = 0, pathOffset = 0;
  int ilsManual = 0, vor1Manual = 0, vor2Manual = 0, adf1Manual = 0, adf2Manual = 0;
  int lifeBit = 0;
  double vor2Lat = 0, vor2Lon = 0;
  int vor2Chars[3] = {};
  double vor2Dist = 0, vor2Brg = 0;
  bool vor2Invalid = false;
  double vor2MagVar = 0;
  int vor2Type = 0;
  double mcduIls1 = 0, mcduVor1 = 0, mcduVor2 = 0, mcduAdf1 = 0, mcduAdf2 = 0;
  double mcduIls1Crs = 0, mcduVor1Crs = 0;
  int wxSys = 0;

  // Derived.
  bool ndPowered = false, trueNorthRef = false, hdgSelValueShown = false;
  std::string vor2Ident;

  // Own-aircraft copies (single precision where the drawing takes them so).
  float groundSpeed = 0, trueAirspeed = 0, windSpeed = 0, windDirection = 0;
  float headingGyro = 0, headingTrue = 0, headingMagnetic = 0;
  float nav1Frequency = 0, nav2Frequency = 0, nav1Obs = 0, nav2Obs = 0;
  std::string nav1Ident, adf1Ident, adf2Ident, nav2Ident;
  float adf1Frequency = 0, adf2Frequency = 0, nav1Dme = 0, nav2Dme = 0;
  float velocityWorldX = 0, velocityWorldZ = 0, magVar = 0;
  bool lsStation = false, nav1HasLocalizer = false, nav1HasGlideSlope = false;
  bool nav2HasNav = false, nav2HasLocalizer = false, nav2HasGlideSlope = false;
  float adf1Signal = 0, adf2Signal = 0;
  bool nav1GsFlag = false;
  float nav1Radial = 0, nav2Radial = 0, nav1MagVar = 0, nav2MagVar = 0, adf1Radial = 0, adf2Radial = 0;
  NdStationPosition vor1Position, vor2Position, adf1Position, adf2Position;
  int nav1Codes = 0, nav2Codes = 0;
  float nav1GsError = 0;
  bool onGround = false;
  float nav1Cdi = 0, nav2Cdi = 0;
  double absoluteTime = 0;
  float radioHeight = 0, verticalSpeed = 0;
  std::string ownAtcId;
  float deltaHeadingRate = 0;
  bool gearHandle = false, slewActive = false;
  int timeOfDay = 0, localMonth = 0;
  float indicatedAltitude = 0;

  // Previous-frame values.
  int prevEfis[5] = {};
  int prevModeSelector = 0, prevSelector1 = 0, prevSelector2 = 0, prevPlanWaypointIndex = 0,
      prevFplRevision = 0;
};
NdInputs& ndInputs();

// The per-frame pass of the pre-update service.
void readNDInputs(mapdeck_Gauge& gauge);

// The displayed tilt: whole degrees plus .0/.3/.5/.8 (fraction below .25/.5/.75/else), with the sign.
double quantiseTilt(double tilt);

}  // namespace mapdeck
