/*
 * Collects traffic replies as nodes and turns them into the fixed array that the drawing reads.
 * Nodes are added one by one, sortTrafficByDistance copies them out, and freeTrafficList then
 * empties the list for the next round; without that call old nodes would be sorted again. The
 * targets are copies and outlive the nodes.
 */
#include "mapdeck/nd/traffic.h"

#include "mapdeck/nd/geodesy.h"
#include "mapdeck/nd/lvars.h"
#include "mapdeck/nd/own_aircraft.h"
#include "mapdeck/nd/settings.h"

namespace mapdeck {

std::array<TrafficTarget, kMaxTrafficTargets> trafficTargets;
int trafficTargetCount = 0;
std::array<TrafficTrend, kTrafficTrendEntries> trafficTrend;
int trafficNodeCount = 0;

namespace {
// Oldest first; the list's front is the back of the vector.
std::vector<TrafficNode> g_nodes;
}  // namespace

// Both bounds are inclusive and count hundreds of feet, so 27 is 2700 ft. Any other selector value
// rejects the target.
bool trafficAltitudeWindow(double indicatedAltitudeFt) {
  const int selector = saturatingInt(readLVar(LV_TS_PDS_Xponder_ABW_NOR_BLW));
  const int d = saturatingInt((indicatedAltitudeFt - ownAltitude.load()) / 100.0);
  switch (selector) {
    case -1:
      return d >= -70 && d <= 27;
    case 0:
      return d >= -27 && d <= 27;
    case 1:
      return d >= -27 && d <= 70;
    default:
      return false;
  }
}

void addTrafficNode(double latitude, double longitude, double radioHeight, double altitude,
                    double verticalSpeed, const std::string& atcId) {
  g_nodes.push_back({latitude, longitude, radioHeight, altitude, verticalSpeed, atcId});
  ++trafficNodeCount;
}

void sortTrafficByDistance() {
  // Cleared before the early return, so a round without nodes also empties the picture.
  trafficTargetCount = 0;
  if (trafficNodeCount < 1) return;
  // Distances first, then an insertion sort of indices: the entries (with their texts) move once.
  static std::vector<int> order;
  static std::vector<double> distance;
  order.clear();
  distance.clear();
  // Walks from the newest node, so when there are more than 1500 it is the oldest that are left
  // out.
  for (auto it = g_nodes.rbegin();
       it != g_nodes.rend() && static_cast<int>(order.size()) < kMaxTrafficTargets; ++it) {
    order.push_back(static_cast<int>(order.size()));
    distance.push_back(distanceFromOwnPosLatLon(it->latitude, it->longitude));
  }
  for (size_t i = 1; i < order.size(); ++i) {
    const int v = order[i];
    size_t j = i;
    // The strict comparison keeps equal distances in list order.
    while (j > 0 && distance[v] < distance[order[j - 1]]) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = v;
  }
  const size_t newest = g_nodes.size() - 1;
  for (int k : order) {
    // The order holds positions counted from the newest node: 0 is the last vector element.
    const TrafficNode& n = g_nodes[newest - static_cast<size_t>(k)];
    TrafficTarget& t = trafficTargets[trafficTargetCount++];
    t.latitude = n.latitude;
    t.longitude = n.longitude;
    t.radioHeight = n.radioHeight;
    t.distance = distance[k];
    t.altitude = n.altitude;
    t.verticalSpeed = n.verticalSpeed;
    t.atcId = n.atcId;
  }
}

void freeTrafficList() {
  g_nodes.clear();
  trafficNodeCount = 0;
}

}  // namespace mapdeck
