#pragma once
// The weather radar and the terrain picture of the ND: one object that holds their state and offers the
// calls the ND core makes (module start and stop, draw cycle, SimConnect replies, ND frame).
//
// Threads: everything runs on the gauge (simulator) thread except the radar worker and the set builder. The
// builder takes a grid's order through its `building` flag and writes the set under setsLock_. The worker and
// the gauge thread meet through atomics (request, busy, stop), a snapshot of the inputs taken under
// inputLock_, the display picture under pictureLock_, the precipitation grid published whole under gridLock_
// and the observation texts under setsLock_. Lock order: setsLock_, then gridLock_; pictureLock_ and
// inputLock_ are never held with another lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mapdeck/wxterrain/services.h"
#include "mapdeck/wxterrain/weather_text.h"
#include "platform/os/sync.h"

namespace wxterrain {

constexpr int kScans = 25;
constexpr int kMaxLayers = 100;
constexpr int kPicture = 340;
constexpr int kPicturePixels = kPicture * kPicture;
constexpr int kTerrainGrid = 483;
constexpr int kGridPoints = 10000;
constexpr int kCellLayers = 50;
// Milliseconds of a gauge frame the terrain reader and the terrain projection may take before they go on in
// the next frame: a picture takes a few more frames, and no frame stalls the simulator.
constexpr double kTerrainSliceMs = 1;

// Set on the radar worker while it runs a cycle: its reads of the terrain go to the published copy.
extern thread_local bool t_radarWorker;

struct CloudLayer {
  float altitudeFt = 0, density = 0, topFt = 0;
  int32_t precipLowFt = 0, precipHighFt = 0, nextBaseFt = 0, mark = 0;
};

struct CloudScan {
  uint32_t maxObservations = 25;
  float boxNorth = 0, boxSouth = 0, boxWest = 0, boxEast = 0;
  float previousBox[4] = {}, olderBox[4] = {};
  double centreLon = 0, centreLat = 0, probeLon = 0, probeLat = 0;
  uint32_t observationRequestId = 0;
  bool observationPending = false, active = false, cloudSearchDone = false, scanComplete = false,
       metarExplained = false, baseSliceReplied = false, columnReplied = false, probeSliceReplied = false,
       bisecting = false;
  uint32_t cloudRequestsSent = 0, cloudRepliesReceived = 0, repliesAtCompletion = 0,
           observationsRequested = 0, observationsReceived = 0, layerCount = 0, layersFound = 0,
           previousLayerCount = 0, olderLayerCount = 0;
  double searchLow = 0, searchHigh = 99999, bandBase = 0, bandTop = 99999, baseSliceDensity = 0,
         columnDensity = 0, probeSliceDensity = 0, probeAltitude = 0, step = 0;
  uint32_t completions = 0;
  uint32_t requestIdBase = 0, baseSliceRequestId = 0, columnRequestId = 0, probeSliceRequestId = 0;
  uint32_t scanNumber = 0;
  std::wstring lastMetar;
  std::array<CloudLayer, kMaxLayers> layers{}, previousLayers{}, olderLayers{};
  // Frames spent waiting on one reply; a reply that never comes restarts the scan.
  uint32_t waitFrames = 0;
};

// The 5 x 5 cloud-scan boxes about the aircraft: each box 2 x kScanHalfNm on a side.
constexpr double kScanHalfNm = 19;
struct ScanGrid {
  double centreLat = 0, centreLon = 0;
  bool built = false;
};
// A scan's box in degrees about its centre: the poles within it take every longitude.
struct ScanBox {
  double north = 0, south = 0, west = 0, east = 0;
};
ScanBox scanBoxAbout(double latitude, double longitude);
// The scan (0..24, row-major from the north-west) whose box holds a position, or -1 outside the grid.
int scanCellAt(const ScanGrid& grid, double latitude, double longitude);

struct ObservationPoint {
  float latitude = 0, longitude = 0;
  std::string layerText;
};

struct ObservationSet {
  std::vector<ObservationPoint> points = std::vector<ObservationPoint>(kGridPoints);
  double originLon = 0, originLat = 0, scale = 0;
};

struct SkippedSlot {
  uint8_t left = 0, right = 0, skipped = 0;
  std::string text;
};

struct ObservationGrid {
  uint32_t idBase = 0;
  ObservationSet sets[2];
  int filling = 0;  // the set being filled
  bool rebuild = false;
  int points = 0, next = 0, sent = 0, stride = 1;
  std::atomic<int> replies{0};
  int idle = 0, lastReplies = 0;
  double scale = 0;
  // The batch last issued: its first point and size, so that its skipped points settle where they belong.
  int batchFirst = 0, batchSize = 0;
  std::vector<SkippedSlot> slots;  // 60 / 30 / none
  // The next set's positions, ordered by the gauge thread and built by the set builder (10,000 points on
  // great circles take milliseconds): which set, about where, at what scale. The order is written before
  // `building` is set; the grid asks nothing until the builder clears it.
  struct SetOrder {
    int set = 0;
    double latitude = 0, longitude = 0, scale = 0;
  } order;
  std::atomic<bool> building{false};
};

// One cell of the precipitation grid: up to 49 layers, then the end record.
struct PrecipCell {
  std::array<PrecipLayerRecord, kCellLayers> layers{};
};
struct PrecipGrid {
  std::vector<PrecipCell> cells = std::vector<PrecipCell>(kGridPoints);
  double centreLon = 0, centreLat = 0, pxPerNm = 0;
};

// The display's geometry for one worker cycle: a picture pixel as an offset from the aircraft (the ND's map
// is azimuthal equidistant about it: a pixel's distance from the centre is its distance in NM at the
// display's scale), and that offset as a cell of the precipitation grid, whose centre the aircraft has
// since left: there the offset is laid in the grid's own frame about its centre (turned by the angle
// between north at the aircraft and north of that frame, which is large near a pole).
struct RadarFrame {
  RadarFrame(const NdInputs& in, const PrecipGrid* grid);
  // Offset of picture pixel (x, y) right of and above the aircraft in NM (the picture is drawn one pixel
  // right of the display's origin).
  double rightNm(double x) const { return (x + 1 - 170) * nmPerPx; }
  double upNm(double y) const { return (centreRow - y) * nmPerPx; }
  // The grid cell (0..9,999) of an offset right of and above the aircraft in NM.
  int cellAt(double rightNm, double upNm) const;
  double nmPerPx = 0, centreRow = 170;

 private:
  double cosHeading = 1, sinHeading = 0;
  double gridEast = 0, gridNorth = 0, cosTurn = 1, sinTurn = 0, cellsPerNm = 0;
};
// A cell of the grid from an offset east and north of its centre in cells: the nearest point of the grid,
// held within it; NaN is the centre cell.
int gridCellFromOffset(double eastCells, double northCells);

// What the worker reads of one request, copied under inputLock_.
struct WorkerInputs {
  NdInputs nd;
  float wedgeStart = -90, wedgeEnd = -90;
  bool redoRange = false, redoMode = false;
  double terrainReference = 0;
  // The picture generation the wedge belongs to; a RESET starts a new one.
  unsigned pictureEpoch = 0;
};

class WxTerrainSystem {
 public:
  explicit WxTerrainSystem(NdServices& services);
  ~WxTerrainSystem();
  WxTerrainSystem(const WxTerrainSystem&) = delete;
  WxTerrainSystem& operator=(const WxTerrainSystem&) = delete;

  // The ND's inputs of this frame.
  void setInputs(const NdInputs& in) { in_ = in; }
  const NdInputs& inputs() const { return in_; }

  // Module start and stop.
  void startWorkerThreads();
  void stopWorkerThreads();
  void createCloudScans();
  void deleteCloudScans();
  // Draw cycle.
  void processCloudScan();
  void updatePirroEffect(const double position[2]);
  int pirroLeft() const { return pane_[0].pattern; }
  int pirroRight() const { return pane_[1].pattern; }
  // Tilt (degrees) and gain the last painted wedge ended with; 0 until the first wedge.
  double appliedTilt() const { return appliedTilt_.load(std::memory_order_acquire); }
  double appliedGain() const { return appliedGain_.load(std::memory_order_acquire); }
  // ND frame.
  void processTerrOnND();
  void doProcessWxRadar();
  void drawTerrainAhead();
  void drawWxTexts();
  // SimConnect replies.
  void processScanMetar(int scan, const std::string& metar, float ownAltitudeFt);
  void putMetarToWXPrecipArray(bool count, uint32_t requestId, const std::string& metar);
  void markCloudStateReply(int scan, uint32_t requestId, double density);
  // A grid-1 or grid-2 reply's text into its batch slot (the dispatcher's part of the skipped points).
  void storeSkippedText(uint32_t requestId, const std::string& metar);

  // Terrain flags and values the ND reads.
  bool terrWarning() const { return warningFound_; }
  bool terrCaution() const { return cautionFound_; }
  bool msgReduceRange() const { return msgReduceRange_; }
  bool msgChangeMode() const { return msgChangeMode_; }
  int terrainState() const { return terrState_; }
  void setTerrainStateIfIdle() {
    if (terrState_ == 0) terrState_ = 1;
  }
  void requestTerrainReset() { layerReset_ = true; }
  void setLayerRedo() { layerRedo_ = true; }
  // A new database is read from the start, its first open reported again.
  void setTerrainPath(const std::string& hostPath);
  const std::string& terrainPath() const { return terrainPath_; }

  // Pieces the tests and benchmarks reach.
  CloudScan* scan(int i) { return i >= 0 && i < kScans ? scans_[i].get() : nullptr; }
  const ScanGrid& scanGrid() const { return grid_; }
  ObservationGrid& observationGrid(int g) { return grids_[g]; }
  std::shared_ptr<const PrecipGrid> precipGrid() const;
  void publishPrecipGrid(std::shared_ptr<PrecipGrid> grid);
  void loadPrecipGrid(int set);
  void fillWXArrayInterpolViaDownscale(int rangeNm, double pxPerNm);
  int bandAverage(const PrecipGrid& g, int cell, double lo, double hi, bool turbulence) const;
  int gridCellIndexAt(const PrecipGrid& g, double lat, double lon) const;
  void calcAutoTiltBand(const NdInputs& in, double terrainReference);
  double autoTiltLower() const { return autoTilt_[0]; }
  double autoTiltUpper() const { return autoTilt_[1]; }
  double autoTiltCentre() const { return autoTilt_[2]; }
  double autoTiltDisplay() const { return autoTilt_[3]; }
  int getPrecipIntens(int x, int y, int pass, int mode, int range, double tilt, double altitude);
  uint32_t wxIntensityColour(uint32_t v, int row) const;
  void runWorkerCycle();  // one worker cycle on the calling thread (tests, benchmarks)
  int radarState() const { return radarState_; }
  float sweepAngle() const { return sweepAngle_; }
  bool workerBusy() const { return busy_.load(std::memory_order_acquire); }
  bool workerRequest() const { return request_.load(std::memory_order_acquire); }
  bool workerRunning() const { return workerStarted_; }
  void copyDisplayPicture(uint32_t* out) const;
  const uint32_t* workPicture() const { return work_.data(); }
  const uint32_t* terrainBitmap() const { return terrainBitmap_.data(); }
  const int32_t* categoryImage() const { return image_.data(); }
  int16_t rawCell(int x, int y) const { return raw_[x * kTerrainGrid + y]; }
  int16_t mapCell(int u, int v) const { return map_[u * kTerrainGrid + v]; }
  int terrainAtDisplayPixel(int a, int b) const;
  uint64_t calcTerrainWindow(double lat, double lon);
  bool readTerrOnNDFromFile();
  bool projectTerrainGrid();
  void classifyTerrain(double alt, double vsFpm);
  void calcTerrOnNDWarningCaution();
  void smoothTerrainCategories();
  void stampTerrainSquare(int x0, int y0, int value, double r);
  bool readComplete() const { return readComplete_; }
  // Database cells the last read step went through, and the window's width in cells.
  int lastReadCells() const { return readCells_; }
  int windowWidth() const { return windowRight_ - windowLeft_; }
  int maxElevation() const { return maxElev_; }
  int midElevation() const { return midElev_; }
  int referenceElevation() const { return refElev_; }
  bool nearAirport() const { return nearAirport_; }
  // Injects a failure into the next worker cycle (tests of the recovery).
  void injectWorkerFault() { injectFault_ = true; }
  int workerErrors() const { return workerErrors_; }
  float nearestCbDistance = 99999, nearestHeavyPrecipDistance = 99999, previousNearestCbDistance = 99999,
        previousNearestHeavyPrecipDistance = 99999;
  uint32_t cloudOut = 0, cloudIn = 0, metOut = 0, metIn = 0, lastCloudRequestId = 0;
  double lastCloudDensity = 0;

 private:
  NdServices& s_;
  NdInputs in_;
  std::string terrainPath_;

  // Cloud scans.
  std::array<std::unique_ptr<CloudScan>, kScans> scans_;
  ScanGrid grid_, previousGrid_;
  void startCloudScan(CloudScan& c, int number, double centreLat, double centreLon, float n, float s, float w,
                      float e);
  void restartCloudScan(CloudScan& c);
  void processScan(CloudScan& c);
  void sendSlices(CloudScan& c, double base, double probe, double columnLow, double columnHigh);
  bool requestCloudState(CloudScan& c, uint32_t id, double upperFt, double lowerFt);
  bool requestInterpolatedWxObservation(uint32_t id, float altitude, float lat, float lon);
  void calcMetarPos(const CloudScan& c, uint32_t k, double* lon, double* lat) const;
  void markLayerAtBoundary(CloudScan& c, double a);
  struct Match {
    float altitude;
    int index;
    bool newly;
  };
  Match matchLayerToCloudBase(CloudScan& c, double b);
  void bestCloudBaseMatch(int i, double b, bool previous, int* low, int* high);

  // Observation grids and the precipitation grid.
  ObservationGrid grids_[3];
  mutable std::mutex setsLock_;
  mutable std::mutex gridLock_;
  std::shared_ptr<PrecipGrid> precip_;
  std::array<PrecipLayerRecord, 50> metarPrecipLayers_{};
  void orderSet(ObservationGrid& g);
  void buildSet(ObservationGrid& g);
  void setBuilderLoop();
  void runGridRequests(int gi, int batch);
  void resolveSkipped(int gi);

  // Radar (gauge side).
  int radarState_ = 0;
  bool active_ = false, resetRequest_ = false, fullReset_ = false, previousMultiscan_ = false;
  float sweepAngle_ = -90, previousSweepAngle_ = -90, wedgeEnd_ = -90, wedgeStart_ = -90;
  bool sweepLeftToRight_ = true;
  int busyFrames_ = 0;
  double lastSweepMs_ = 0;
  // Radar (worker side).
  std::atomic<bool> request_{false}, busy_{false}, stop_{false};
  std::atomic<bool> finished_[3];
  os::Thread threads_[3];
  bool workerStarted_ = false;
  bool builderStarted_ = false;  // the first of the two other threads builds the observation sets
  std::mutex inputLock_;
  WorkerInputs pending_, work_in_;
  bool redoRangePending_ = false;
  std::vector<uint32_t> work_, display_;
  mutable std::mutex pictureLock_;
  std::vector<uint8_t> avg_;  // 340 x 340 x 6
  double autoTilt_[4] = {0, 0, 0, 0};
  double tiltInForce_ = 0, previousTilt_ = 0, gainInForce_ = 25, previousGain_ = 25;
  std::atomic<double> appliedTilt_{0}, appliedGain_{0};
  std::atomic<bool> injectFault_{false};
  // Raised by every RESET: a wedge of an older generation is neither kept nor shown.
  std::atomic<unsigned> pictureEpoch_{0};
  std::atomic<unsigned> workEpoch_{0};  // the generation the work picture holds; written by the worker
  std::atomic<int> workerErrors_{0};
  std::shared_ptr<const PrecipGrid> cycleGrid_;
  std::shared_ptr<const std::vector<int16_t>> cycleTerrain_;
  double cycleHeading_ = 0;
  void workerLoop();
  void fillAvg(bool turbulence, bool multiscan);
  void calcNextSweep(bool multiscan);
  void colourSweptWedge();
  template <typename F>
  void forWedge(F&& f, bool interpolate);
  uint32_t uncolouredLimit_ = 0;
  uint32_t dimmedBrightness_ = 0xFFFFFFFF;

  // Discharge effect.
  struct Pane {
    bool showing = false, waiting = false;
    int pattern = 0, previousPattern = 0;
    double showTime = 0;
    float waitTarget = 0, waitTime = 0;
  };
  Pane pane_[2];
  bool episodeActive_ = false, episodeEnabled_ = false, lastEpisodeEnabled_ = false;
  float episodeElapsed_ = 0, episodeLength_ = 0;
  void pirroReset(bool full);

  // Terrain.
  std::vector<int16_t> raw_, map_;
  std::shared_ptr<const std::vector<int16_t>> publishedMap_;
  std::mutex mapLock_;
  double mapHeading_ = 0;
  std::vector<int32_t> image_;
  std::vector<uint32_t> terrainBitmap_;
  int terrState_ = 0;
  float terrSweep_ = 0, terrPreviousSweep_ = 0;
  int projectionProgress_ = 0, projectionColumn_ = 0;
  bool readComplete_ = false, projectionComplete_ = false, firstProjection_ = true;
  bool layerReset_ = false, layerRedo_ = false, terrFullReset_ = false;
  int windowLeft_ = 0, windowRight_ = 0, windowTop_ = 0, windowBottom_ = 0;
  int64_t windowOffset_ = 0, previousWindowOffset_ = -1;
  int nextWindowRow_ = 0, nextWindowColumn_ = 0, readCells_ = 0;
  static constexpr int kReadColumnsPerCheck = 1024;
  bool reportDone_ = false, databaseChanged_ = false;
  double windowH_ = 0, windowW_ = 0;
  int maxElev_ = 0, minElev_ = 0, midElev_ = 0, refElev_ = 0;
  std::atomic<double> terrainReference_{0};
  bool togaRunning_ = false, within60_ = false, prevOnGround_ = true, prevGear_ = true;
  double togaStartMs_ = 0;
  bool nearAirport_ = false;
  bool greenShown_ = false, amberShown_ = false, redShown_ = false;
  double terrSweepMs_ = 0;
  void windowSize(double* h, double* w) const;
  void drawTerrainBitmap();
  void sweepTerrainImage();
  void clearTerrainBitmap();
  // Warnings.
  bool warningFound_ = false, cautionFound_ = false, auralFlag_ = false, passDone_ = false;
  bool msgReduceRange_ = false, msgChangeMode_ = false;
  int blinkCounter_ = 0;
  bool blinkVisible_ = false, blinkRunning_ = false;
  double blinkStartMs_ = 0;
  uint32_t dimBrightness_ = 0xFFFFFFFF;
  int terrainBright_ = -1;
};

}  // namespace wxterrain
