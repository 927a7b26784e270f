#pragma once
// The TCAS picture and voice alerts: the 16 nearest targets by threat class with trend arrow and relative
// altitude, the TCAS messages, the 2.5 NM ring marks, and the aural L:vars (written 1, never 0: the sound
// gauge resets them; latches keep one alert from being written again while its condition lasts).
#include <string>

namespace mapdeck {

class mapdeck_Gauge;

constexpr int kTcasDrawnTargets = 16;

// 0 other, 1 proximate, 2 traffic advisory, 3 resolution advisory. xpdr 5 with the own radio height from
// 1000 ft is full TA/RA; 4, or 5 lower down, is TA only. altitudeDifference is the absolute difference (ft),
// distance NM.
int tcasThreatClass(int xpdr, bool ownOnGround, double ownRadioHeight, double targetRadioHeight,
                    double altitudeDifference, double distance);
// Relative altitude in hundreds of feet, as labelled.
int tcasRelativeAltitude(double targetAltitude, double ownAltitude);
// The label of a relative altitude and its offset from the target's point.
struct TcasLabel {
  std::string text;
  int dx = 0, dy = 0;
};
TcasLabel tcasLabel(int relative);

void drawTraffic(mapdeck_Gauge& gauge, double ownLongitude, double ownLatitude);
// The five latches clear, as at load.
void resetTcasLatches();

}  // namespace mapdeck
