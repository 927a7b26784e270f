#pragma once
// The text fields around the edge of the ND: speeds and wind, the TO waypoint, the receiver headers, the
// approach type, the two bearing-pointer fields and the chronometer. Texts are Windows-1252 bytes.
#include <string>

namespace mapdeck {

class mapdeck_Gauge;

void drawDataFields(mapdeck_Gauge& gauge);

// The formats, for the tests' tables.
std::string speedText(double knots);                  // "%03d" of the whole knots
std::string trueAirspeedText(double tas, double gs);  // "---" below 60 kt ground speed
// Wind direction and speed texts ("---" without wind or below 100 kt true airspeed); arrow drawn or not.
struct WindTexts {
  std::string direction, speed;
  bool arrow = false;
};
WindTexts windTexts(double direction, double speed, double tas);
std::string toDistanceText(double nm);  // one decimal below 20 NM
std::string dmeText(double nm);         // "---" below 0.01 NM
std::string courseText(double course);  // three digits and the degree sign
std::string approachText(int appType, const std::string& appName);
struct ChronoText {
  std::string text;
  int width = 0;  // of the dark background
};
ChronoText chronoText(int seconds);

}  // namespace mapdeck
