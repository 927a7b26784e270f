#pragma once
// The TCAS traffic of one second: every accepted SimConnect reply becomes a node (newest first); once a
// second the list turns into trafficTargets sorted by distance from the own aircraft and is freed. The
// drawing reads only trafficTargets and the 16-entry trend snapshot. All of it runs inside the SimConnect
// dispatch.
#include <array>
#include <string>
#include <vector>

namespace mapdeck {

struct TrafficNode {
  double latitude = 0, longitude = 0;                       // degrees
  double radioHeight = 0, altitude = 0, verticalSpeed = 0;  // feet, feet, feet per minute
  std::string atcId;
};

struct TrafficTarget {
  double latitude = 0, longitude = 0, radioHeight = 0;
  double distance = 0;  // NM from the own position
  double altitude = 0, verticalSpeed = 0;
  std::string atcId;
};

struct TrafficTrend {
  double verticalSpeed = 0, altitude = 0;
  std::string atcId;
};

constexpr int kMaxTrafficTargets = 1500;
constexpr int kTrafficTrendEntries = 16;

extern std::array<TrafficTarget, kMaxTrafficTargets> trafficTargets;
extern int trafficTargetCount;
extern std::array<TrafficTrend, kTrafficTrendEntries> trafficTrend;
extern int trafficNodeCount;

// The crew's vertical window ("TS_PDS_Xponder_ABW_NOR_BLW" -1 below, 0 normal, 1 above) against the own
// "Plane Altitude", in whole hundreds of feet.
bool trafficAltitudeWindow(double indicatedAltitudeFt);
void addTrafficNode(double latitude, double longitude, double radioHeight, double altitude,
                    double verticalSpeed, const std::string& atcId);
// Nearest first; equal distances keep the list order (newest first); at most 1500 entries.
void sortTrafficByDistance();
void freeTrafficList();

}  // namespace mapdeck
