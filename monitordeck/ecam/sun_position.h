#pragma once
// The sun's elevation for a place and a time (a simple declination, a whole-hour solar time zone, no equation
// of time; single precision), and the sun phase 0 (day) to 5 (deep night) that the aircraft's lighting reads
// from "TS_Sun_Phase".

namespace monitordeck {

struct AircraftData;

// Latitude and longitude in degrees; month 1..12 (others are taken as the nearest of 1 and 12); day of month;
// hour of universal time with its fraction; minute. Elevation in degrees, rounded to 0.001.
float SunPosition(float latitude, float longitude, int month, int day, float hour, float minute);

// The phase for an elevation (degrees) and the local time of day (hours): morning before 12, afternoon after.
int SunPhase(float elevation, double localTimeHours);

// The phase of the aircraft's present position and time (the worker writes it every cycle).
int ComputeSunPhase(const AircraftData& data);

}  // namespace monitordeck
