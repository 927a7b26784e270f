#pragma once
// What the ND core asks of the weather-radar and terrain pictures, and the values they share. The ND owns
// this interface; mapdeck/wxterrain implements it and installs itself with setWxTerrain (from a static
// initialiser of its own, before module init). Without one, the calls do nothing and the pictures stay
// empty. Everything is called on the gauge thread unless said otherwise.
#include <atomic>
#include <cstdint>

namespace mapdeck {

class mapdeck_Gauge;

// Values the ND writes every frame for the radar, and the radar's applied values it reads back.
struct WxShared {
  std::atomic<bool> wxRadarOn{false};
  std::atomic<double> wxGain{0}, wxTilt{0}, wxTiltShown{0};
  std::atomic<bool> wxMultiscan{false}, wxGroundClutter{false};
  std::atomic<int> wxFlightPhase{0}, wxMode{0}, flapsLever{0}, typeIdent{0};
  std::atomic<double> thrustMode{0};
  std::atomic<double> turnRateAverage{0};
  std::atomic<bool> rangeIncreased{false}, rangeDecreased{false};
  std::atomic<double> inCloud{0}, visibility{0}, precipState{0};
  // Written by the radar worker as the sweep converges; both start at 0.
  std::atomic<double> wxAppliedTilt{0}, wxAppliedGain{0};
  // The draw cycle's redo request after a mode change, and the frame time of the last draw cycle (ms).
  std::atomic<bool> wxRedoPending{false};
  std::atomic<double> drawCycleFrameMs{0};
  // Terrain flags the draw cycle and the messages read and write.
  std::atomic<bool> terrainAvailable{false}, terrainDisplayActive{false}, terrainRequest{false};
  std::atomic<int> terrainState{0};
  std::atomic<bool> terrainWarningActive{false}, terrainCautionActive{false};
  std::atomic<bool> msgTerrReduceRange{false}, msgTerrChangeMode{false};
  // Windshield discharge pattern numbers (0 none, 1..8).
  std::atomic<int> pirroLeft{0}, pirroRight{0};
  // Diagnostics of the replies the SimConnect client routed.
  std::atomic<int> wxObservationReplyCount{0}, cloudStateReplyCount{0};
  std::atomic<double> meanCloudDensity{0};
};
WxShared& wxShared();

class WxTerrain {
 public:
  virtual ~WxTerrain() = default;
  virtual void startWorkerThreads() {}
  virtual void stopWorkerThreads() {}
  virtual void createCloudScans() {}
  virtual void deleteCloudScans() {}
  virtual void processCloudScan() {}
  virtual void processTerrOnND(mapdeck_Gauge&) {}
  virtual void doProcessWxRadar(mapdeck_Gauge&) {}
  virtual void drawWxTexts(mapdeck_Gauge&) {}
  virtual void drawTerrainAhead(mapdeck_Gauge&) {}
  // position {longitude, latitude} in degrees; sets wxShared().pirroLeft/Right.
  virtual void updatePirroEffect(const double position[2]) {}
  // Antenna tilt in degrees for the tilt knob position.
  virtual double wxTiltFromKnob(const int* p);
  // Replies the SimConnect client routes here (ids as the radar numbers its requests).
  virtual void processScanMetar(int scanIndex, const char* metar, float ownAltitudeFt) {}
  virtual void putMetarToWXPrecipArray(uint32_t requestId, const char* metar, bool flag) {}
  virtual void markCloudStateReply(int scanIndex, uint32_t requestId) {}
  // The precipitation request tables: requests issued and slots (table 0 from 1,000,000,000, table 1 from
  // 1,500,000,000), and the store of a reply's METAR text into a slot.
  virtual int precipRequestCount(int table) const { return 0; }
  virtual int precipSlotCount(int table) const { return 0; }
  virtual void storePrecipMetar(int table, int slot, const char* metar) {}
};

// The installed implementation (a do-nothing one until wxterrain installs its own). Not owned.
WxTerrain& wxTerrain();
void setWxTerrain(WxTerrain* implementation);

}  // namespace mapdeck
