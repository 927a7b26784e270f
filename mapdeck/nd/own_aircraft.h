#pragma once
// The module's one record of the own aircraft, filled from SimConnect data definition 0 by the dispatch and
// read every frame by the inputs. Value-initialised: before the first delivery every number is 0 and every
// text empty.
#include <atomic>
#include <cstdint>
#include <string>

namespace mapdeck {

struct StationPosition {
  double latitude = 0, longitude = 0, altitude = 0;  // degrees, degrees, metres
};

struct OwnAircraftState {
  const uint8_t* dataBlock = nullptr;  // the delivery being handled; only the dispatch reads it
  uint8_t ownDataArrived = 0;          // 1 once own data has arrived; gates the drawing
  double longitude = 0, latitude = 0, altitude = 0;
  double groundSpeed = 0, trueAirspeed = 0, windSpeed = 0, windDirection = 0;
  double headingGyro = 0, headingTrue = 0, headingMagnetic = 0;
  double nav1Frequency = 0, nav2Frequency = 0, nav1Obs = 0, nav2Obs = 0;
  char nav1Ident[256] = {}, adf1Ident[256] = {}, adf2Ident[256] = {}, nav2Ident[256] = {};
  double adf1Frequency = 0, adf2Frequency = 0, nav1Dme = 0, nav2Dme = 0;
  double velocityWorldX = 0, velocityWorldZ = 0, magVar = 0;
  double nav1HasNav = 0, nav1HasLocalizer = 0, nav1HasGlideSlope = 0;
  double nav2HasNav = 0, nav2HasLocalizer = 0, nav2HasGlideSlope = 0;
  double adf1Signal = 0, adf2Signal = 0, nav1GsFlag = 0;
  double nav1Radial = 0, nav2Radial = 0, nav1MagVar = 0, nav2MagVar = 0, adf1Radial = 0, adf2Radial = 0;
  StationPosition vor1Position, vor2Position, adf1Position, adf2Position;
  double nav1Codes = 0, nav2Codes = 0, nav1GsError = 0, onGround = 0, nav1Cdi = 0, nav2Cdi = 0;
  double absoluteTime = 0, radioHeight = 0, verticalSpeed = 0;
  std::string atcId;
  double deltaHeadingRate = 0, gearHandle = 0, inCloud = 0, visibility = 0, precipState = 0;
  double slewActive = 0, timeOfDay = 0, localMonth = 0, indicatedAltitude = 0;
};

// The one record, created on first use (zero-filled) and never freed.
OwnAircraftState* getOwnAircraftState();

// Feet, from "Plane Altitude"; with ownLongitude and ownLatitude (geodesy.h) written on every delivery.
extern std::atomic<double> ownAltitude;
// Between the "Paused" and "Unpaused" events.
extern std::atomic<bool> simPaused;

}  // namespace mapdeck
