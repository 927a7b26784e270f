// The weather-radar sweep: the gauge thread's OFF/RESET/RUN states, the three observation grids kept
// flowing to the simulator, and the worker thread that paints each swept wedge.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "mapdeck/wxterrain/local_frame.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "platform/os/checked_int.h"
#include "platform/os/clock.h"

namespace wxterrain {

// True only on a thread that is inside runWorkerCycle, so code called from both threads can tell
// which one it is on.
thread_local bool t_radarWorker = false;

namespace {
constexpr double kRad = M_PI / 180;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
}  // namespace

WxTerrainSystem::WxTerrainSystem(NdServices& services)
    : s_(services),
      work_(kPicturePixels, kOpaqueBlack),
      display_(kPicturePixels, kOpaqueBlack),
      avg_(kPicturePixels * 6, 0),
      raw_(kTerrainGrid * kTerrainGrid, -32768),
      map_(kTerrainGrid * kTerrainGrid, -32768),
      image_(kPicturePixels, 1),
      terrainBitmap_(kPicturePixels, kOpaqueBlack) {
  // The id bases lie far enough apart for an id alone to name its grid. Grids 0 and 1 get one slot
  // for each point of their largest batch; grid 2 has none and therefore asks for every point.
  grids_[0].idBase = 1000000000u;
  grids_[1].idBase = 1500000000u;
  grids_[2].idBase = 2000000000u;
  grids_[0].slots.resize(60);
  grids_[1].slots.resize(30);
  for (auto& g : grids_) g.rebuild = true;
  for (auto& f : finished_) f = true;
  // An empty grid and a first map exist from the start, so readers get a valid pointer before
  // anything has been published.
  precip_ = std::make_shared<PrecipGrid>();
  publishedMap_ = std::make_shared<std::vector<int16_t>>(map_);
}

WxTerrainSystem::~WxTerrainSystem() { stopWorkerThreads(); }

// Starts the radar worker, the set builder and a third thread that only sleeps until the stop. A
// second call does nothing until stopWorkerThreads has run.
void WxTerrainSystem::startWorkerThreads() {
  if (workerStarted_) return;
  stop_ = false;
  // Cleared before the threads start; done afterwards, it could overwrite the true of a thread
  // that had already ended.
  for (int i = 0; i < 3; ++i) finished_[i] = false;
  const bool ok0 = threads_[0].Start([this] {
    workerLoop();
    finished_[0] = true;
  });
  if (!ok0) finished_[0] = true;
  for (int i = 1; i < 3; ++i) {
    const bool ok = threads_[i].Start([this, i] {
      if (i == 1)
        setBuilderLoop();
      else
        while (!stop_.load(std::memory_order_acquire)) os::Sleep(100);
      finished_[i] = true;
    });
    // A thread that never started has nothing to wait for.
    if (!ok) {
      finished_[i] = true;
      s_.logError("startWorkerThreads: thread " + std::to_string(i) + " could not be started");
    }
    // orderSet reads this to choose between handing the work over and building on the calling
    // thread. An order given to a builder that never started would block its grid.
    if (i == 1) builderStarted_ = ok;
  }
  if (!ok0) s_.logError("startWorkerThreads: the radar worker could not be started");
  workerStarted_ = true;
}

// Raises the stop flag and waits for the threads, so a cycle under way is finished first. Only
// after the joins may the shared flags be reset.
void WxTerrainSystem::stopWorkerThreads() {
  if (!workerStarted_) return;
  stop_.store(true, std::memory_order_release);
  for (auto& t : threads_)
    if (t.Joinable()) t.Join();
  workerStarted_ = false;
  builderStarted_ = false;
  // A request left standing would make the RUN state wait for a worker that no longer exists.
  busy_ = false;
  request_ = false;
  // An order the builder left is built here, or its grid would wait for it for ever.
  for (auto& g : grids_)
    if (g.building.load(std::memory_order_acquire)) {
      buildSet(g);
      g.building.store(false, std::memory_order_release);
    }
}

// The building flag passes ownership of an order: orderSet fills it in and raises the flag, and
// the builder lowers the flag once the points are stored. Until then runGridRequests keeps away
// from that grid.
void WxTerrainSystem::setBuilderLoop() {
  while (!stop_.load(std::memory_order_acquire)) {
    bool built = false;
    for (auto& g : grids_)
      if (g.building.load(std::memory_order_acquire)) {
        buildSet(g);
        g.building.store(false, std::memory_order_release);
        built = true;
      }
    if (!built) os::Sleep(1);
  }
}

// The caller's buffer must hold kPicturePixels values. The lock keeps the worker from replacing
// the picture halfway through the copy.
void WxTerrainSystem::copyDisplayPicture(uint32_t* out) const {
  std::lock_guard<std::mutex> lock(pictureLock_);
  std::memcpy(out, display_.data(), kPicturePixels * sizeof(uint32_t));
}

void WxTerrainSystem::workerLoop() {
  while (!stop_.load(std::memory_order_acquire)) {
    if (request_.load(std::memory_order_acquire) && !busy_.load(std::memory_order_acquire)) {
      runWorkerCycle();
    } else {
      os::Sleep(1);
    }
  }
}

// Paints one wedge: takes a copy of the request, fixes the terrain and precipitation it will use,
// samples the beam, paints into work_ and copies that to display_. The gauge thread gives out no
// new request while busy_ is up.
void WxTerrainSystem::runWorkerCycle() {
  struct WorkerMark {
    WorkerMark() { t_radarWorker = true; }
    ~WorkerMark() { t_radarWorker = false; }
  } mark;
  // busy_ goes up before request_ comes down, so there is no moment at the start of a cycle when
  // both are down.
  busy_.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(inputLock_);
    work_in_ = pending_;
    // The redo flags gather over frames until a cycle takes them. Cleared under the same lock as
    // the copy, they are neither lost nor acted on twice.
    pending_.redoRange = pending_.redoMode = false;
    request_.store(false, std::memory_order_release);
  }
  // A RESET while this worker was busy or its request waiting left the old picture in the work picture.
  if (work_in_.pictureEpoch != workEpoch_.load(std::memory_order_relaxed)) {
    std::fill(work_.begin(), work_.end(), kOpaqueBlack);
    // Tells the gauge thread that work_ now belongs to this generation and may be drawn directly.
    workEpoch_.store(work_in_.pictureEpoch, std::memory_order_release);
  }
  const double startMs = s_.nowMs();
  try {
    // The exchange makes an injected fault strike one cycle only.
    if (injectFault_.exchange(false)) throw std::runtime_error("injected fault");
    const NdInputs& in = work_in_.nd;
    const int range = static_cast<int>(rangeNmFromSelector(in.rangeSelector));
    const bool redo = work_in_.redoRange || work_in_.redoMode;
    {
      // Map and heading are taken under one lock so that they belong together; the shared pointer
      // keeps this map alive if a newer one is published during the cycle.
      std::lock_guard<std::mutex> lock(mapLock_);
      cycleTerrain_ = publishedMap_;
      cycleHeading_ = mapHeading_;
    }
    const bool turbulence = in.wxMode == 1 || in.wxMode == 2;
    if (in.multiscan) {
      // Has to come before fillAvg and calcNextSweep, which both read autoTilt_.
      calcAutoTiltBand(in, work_in_.terrainReference);
      if (redo) fillWXArrayInterpolViaDownscale(range, pixelsPerNm(in.displayMode, range));
      cycleGrid_ = precipGrid();
      // With multiscan the beam is sampled once per sweep, when a wedge starts at exactly -90, or
      // after a change of range or mode. Manual tilt samples it in every cycle.
      if (work_in_.wedgeStart == -90 || redo) {
        fillAvg(turbulence, true);
        if (work_in_.redoMode) std::fill(work_.begin(), work_.end(), kOpaqueBlack);
      }
      calcNextSweep(true);
    } else {
      if (redo) fillWXArrayInterpolViaDownscale(range, pixelsPerNm(in.displayMode, range));
      cycleGrid_ = precipGrid();
      if (work_in_.redoMode) std::fill(work_.begin(), work_.end(), kOpaqueBlack);
      fillAvg(turbulence, false);
      calcNextSweep(false);
    }
    if (in.displayMode <= 3) {
      appliedTilt_.store(in.multiscan ? autoTilt_[0] : tiltInForce_, std::memory_order_release);
      appliedGain_.store(gainInForce_, std::memory_order_release);
    }
    {
      std::lock_guard<std::mutex> lock(pictureLock_);
      // The gauge thread raises the epoch first and blackens display_ under this lock afterwards.
      // So an old picture is either refused here or, if it was copied just before the reset, wiped
      // by it.
      if (work_in_.pictureEpoch == pictureEpoch_.load(std::memory_order_acquire)) {
        display_ = work_;
      } else {
        // Reset while this wedge was painted: its picture is of the old range or mode.
        std::fill(work_.begin(), work_.end(), kOpaqueBlack);
      }
    }
    if (in.wxBackgroundScanProto) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "t.c. c.s.: %.2f", s_.nowMs() - startMs);
      s_.logInfo(2, buf);
    }
  } catch (const std::exception& e) {
    // The picture must not freeze on a failed cycle: log, and let the next request run.
    ++workerErrors_;
    s_.logError(std::string("Exception (1) caught in WXThreadFuncCalcSweep: '") + e.what() +
                "', ErrorStep: '0'");
    s_.flushLog();
  } catch (...) {
    ++workerErrors_;
    s_.logError("Exception (2) caught in WXThreadFuncCalcSweep: ErrorStep: '0' ");
    s_.flushLog();
  }
  cycleGrid_.reset();
  cycleTerrain_.reset();
  // Lowered last, after failed cycles too, since the gauge thread starts no new wedge before this.
  busy_.store(false, std::memory_order_release);
}

// Samples the beam on every third column and row and interpolates the pixels between. Each pixel
// has six bytes: 0 to 2 hold precipitation, 3 to 5 turbulence in the same order. Manual tilt
// writes the first of each three, multiscan the other two. Without a grid, or in display modes
// above 4, the old averages stay.
void WxTerrainSystem::fillAvg(bool turbulence, bool multiscan) {
  const NdInputs& in = work_in_.nd;
  if (in.displayMode > 4 || !cycleGrid_) return;
  const PrecipGrid& g = *cycleGrid_;
  const double tilts[2] = {multiscan ? autoTilt_[0] : in.tilt, multiscan ? autoTilt_[1] : in.tilt};
  const int bytes[2] = {multiscan ? 1 : 0, multiscan ? 2 : 0};
  const int tcount = multiscan ? 2 : 1;
  // The beam reaches 1.75 degrees to each side of the tilt. With tilt 0 at 10000 ft, 10 NM ahead,
  // its edges are near 11945 and 8232 ft, including the distance term c.
  const double tanTop[2] = {std::tan((tilts[0] + 1.75) * kRad), std::tan((tilts[1] + 1.75) * kRad)};
  const double tanBase[2] = {std::tan((tilts[0] - 1.75) * kRad), std::tan((tilts[1] - 1.75) * kRad)};
  const RadarFrame frame(in, &g);
  for (int y = 0; y < kPicture; y += 3) {
    int prevX = -1;
    const double up = frame.upNm(y);
    for (int x = 0;; x += 3) {
      if (x > kPicture - 1) break;
      // The map is azimuthal equidistant about the aircraft: the pixel's distance is its distance in NM.
      const double right = frame.rightNm(x);
      const double d = std::hypot(right, up);
      const int gridCell = frame.cellAt(right, up);
      const double dft = d * 6076.1154855643;
      // Lifts both beam edges with the square of the distance: about 88 ft at 10 NM and 8829 ft at
      // 100 NM.
      const double c = (1852 * d) * (1852 * d) * 2.57409706152e-07;
      const bool widen = ditherPattern(x, 1) == 1;
      for (int t = 0; t < tcount; ++t) {
        uint8_t* cell = &avg_[(y * kPicture + x) * 6];
        // A beam no int holds (an altitude, tilt or position of NaN or 1e300) meets no weather.
        int32_t beamTop = 0, beamBase = 0;
        if (!os::TruncateToInt(in.altitudeFt + dft * tanTop[t] + c, &beamTop) ||
            !os::TruncateToInt(in.altitudeFt + dft * tanBase[t] + c, &beamBase)) {
          cell[bytes[t]] = 0;
          if (turbulence) cell[bytes[t] + 3] = 0;
          continue;
        }
        double top = beamTop, base = beamBase;
        // Columns picked by the dither pattern look 200 ft further up and down, which breaks up
        // hard edges where a layer just touches the beam.
        if (widen) top += 200, base -= 200;
        cell[bytes[t]] = static_cast<uint8_t>(std::clamp(bandAverage(g, gridCell, base, top, false), 0, 255));
        if (turbulence)
          cell[bytes[t] + 3] =
              static_cast<uint8_t>(std::clamp(bandAverage(g, gridCell, base, top, true), 0, 255));
      }
      // Fills the two columns between samples by thirds: 30 and 60 give 40 and 50.
      if (prevX >= 0)
        for (int b = 0; b < 6; ++b) {
          const int av = avg_[(y * kPicture + prevX) * 6 + b], bv = avg_[(y * kPicture + x) * 6 + b];
          avg_[(y * kPicture + x - 2) * 6 + b] = static_cast<uint8_t>((2 * av + bv) / 3);
          avg_[(y * kPicture + x - 1) * 6 + b] = static_cast<uint8_t>((av + 2 * bv) / 3);
        }
      prevX = x;
      // The last column (339) is sampled directly when the lattice stops short of it.
      if (x + 3 > kPicture - 1 && x < kPicture - 1) {
        for (int xe = x + 1; xe < kPicture; ++xe)
          std::memcpy(&avg_[(y * kPicture + xe) * 6], &avg_[(y * kPicture + x) * 6], 6);
      }
    }
  }
  // Runs after the column pass, because it needs complete sampled rows above and below the two
  // rows it fills.
  for (int y = 3; y < kPicture; y += 3)
    for (int x = 0; x < kPicture; ++x)
      for (int b = 0; b < 6; ++b) {
        const int av = avg_[((y - 3) * kPicture + x) * 6 + b], bv = avg_[(y * kPicture + x) * 6 + b];
        avg_[((y - 2) * kPicture + x) * 6 + b] = static_cast<uint8_t>((2 * av + bv) / 3);
        avg_[((y - 1) * kPicture + x) * 6 + b] = static_cast<uint8_t>((av + 2 * bv) / 3);
      }
}

// Calls f(column, row, columnOffset) for every pixel of the wedge between wedge start and wedge end.
template <typename F>
void WxTerrainSystem::forWedge(F&& f, bool) {
  // Each wedge side is a line through the aircraft. For every column offset c from the nose, the
  // height of both lines above the aircraft's row is computed, and the rows between them are
  // visited. At 30 degrees and c = 50 the height is 86 pixels, which is row 84 when the centre is
  // 170.
  const NdInputs& in = work_in_.nd;
  const float a0 = work_in_.wedgeEnd, a1 = work_in_.wedgeStart;
  auto slope = [&](float angle) {
    // At 0 degrees the line is vertical and its tangent has no usable value, so a very steep slope
    // stands in.
    double s = angle == 0 ? 10000000.0 : std::tan((90 - std::fabs(angle)) * kRad);
    if (in.displayMode == 3) s *= 211.0 / 170.0;
    return s;
  };
  const double sEnd = slope(a0), sStart = slope(a1);
  int first = 0, last = 170;
  // The wedge contains the nose, with one side to the left and one to the right. 0 counts as
  // right.
  const bool crossing = (a0 >= 0) != (a1 >= 0);
  if (a0 >= 0 && a1 >= 0)
    first = 0, last = 170;
  else if (a0 < 0 && a1 < 0)
    first = -170, last = 0;
  else
    first = -170, last = 170;
  const int centre = in.displayMode == 3 ? 270 : 170;
  for (int c = first; c < last; ++c) {
    const int h1 = std::abs(static_cast<int>(c * sEnd));
    const int h2 = std::abs(static_cast<int>(c * sStart));
    // Offset 0 falls on column 169. Adding kPicture before the remainder keeps the index from
    // going negative: -170 becomes column 339.
    const int x = (c + 169 + kPicture) % kPicture;
    int b1 = std::max(0, centre - h2), b2 = std::max(0, centre - h1);
    if (crossing) {
      // In a wedge across the nose, each half is bounded by the line on its own side only and runs
      // from there to the top of the picture.
      const float sideAngle = c < 0 ? std::min(a0, a1) : std::max(a0, a1);
      const int h = sideAngle == a0 ? h1 : h2;
      b1 = std::max(0, centre - h);
      b2 = 0;
    }
    const int lo = std::clamp(std::min(b1, b2), 0, kPicture - 1),
              hi = std::clamp(std::max(b1, b2), 0, kPicture);
    for (int row = lo; row < hi; ++row) f(x, row, c);
    // Columns left of the nose run towards it, so their wedge only grows: only the right side may end
    // early, once its wedge has left the top of the picture.
    if (c >= 0 && b1 <= b2 && h1 > centre) break;
  }
}

// Works in two passes over the same wedge: raw intensities go into work_ first, then
// colourSweptWedge replaces them with colours. Pixels outside the wedge keep what earlier cycles
// painted. Display modes above 3 get a fully transparent picture.
void WxTerrainSystem::calcNextSweep(bool multiscan) {
  const NdInputs& in = work_in_.nd;
  if (in.displayMode > 3) {
    std::fill(work_.begin(), work_.end(), 0x00000000u);
    return;
  }
  const int range = static_cast<int>(rangeNmFromSelector(in.rangeSelector));
  // A changed tilt or gain is not applied at once but spread over the columns, starting from the
  // values of the last cycle.
  previousTilt_ = tiltInForce_;
  previousGain_ = gainInForce_;
  const double gain = boundedGain(in.gain);
  const int endBound = (work_in_.wedgeEnd >= 0 && work_in_.wedgeStart >= 0) ? 170 : 0;
  // Lies outside the offsets forWedge produces (-170 to 169), so it can mean that no pixel has
  // been visited yet.
  int firstOffset = -1000;
  forWedge(
      [&](int x, int row, int c) {
        if (firstOffset == -1000) firstOffset = c;
        if (!multiscan) {
          // With the first column at 10 and the end bound at 170, column 90 is halfway, so a tilt
          // going from 0 to 2 is 1 there. The divisor is replaced by 1 when the two bounds meet.
          tiltInForce_ =
              in.tilt != previousTilt_
                  ? previousTilt_ + (in.tilt - previousTilt_) /
                                        (endBound - firstOffset == 0 ? 1 : endBound - firstOffset) *
                                        (c - firstOffset)
                  : in.tilt;
        }
        gainInForce_ = gain != previousGain_
                           ? previousGain_ + (gain - previousGain_) /
                                                 (endBound - firstOffset == 0 ? 1 : endBound - firstOffset) *
                                                 (c - firstOffset)
                           : gain;
        const int v = multiscan
                          ? getPrecipIntens(x, row, 1, in.displayMode, range, autoTilt_[0], in.altitudeFt)
                          : getPrecipIntens(x, row, 2, in.displayMode, range, tiltInForce_, in.altitudeFt);
        const int idx = row * kPicture + x;
        if (idx < 0 || idx >= kPicturePixels) {
          s_.logWarning("calculated pos index (1) is out of limit and skipped: (" + std::to_string(idx) +
                        ")!");
          return;
        }
        work_[idx] = static_cast<uint32_t>(std::max(v, 0));
      },
      true);
  // Multiscan leaves the manual tilt as it was. The gain must be final before colouring, because
  // wxIntensityColour reads it.
  tiltInForce_ = multiscan ? tiltInForce_ : in.tilt;
  gainInForce_ = gain;
  colourSweptWedge();
}

// Must visit the pixels of the intensity pass, each once: a missed one would show its raw number
// as a colour, and one visited twice would have its colour read as an intensity.
void WxTerrainSystem::colourSweptWedge() {
  forWedge(
      [&](int x, int row, int) {
        const int idx = row * kPicture + x;
        if (idx >= 0 && idx < kPicturePixels) work_[idx] = wxIntensityColour(work_[idx], row);
      },
      false);
}

// Copies position and scale into the order, so the builder does not read inputs that the gauge
// thread goes on changing. The flag is raised last, once the order is complete.
void WxTerrainSystem::orderSet(ObservationGrid& g) {
  g.order = {g.filling, in_.latitude, in_.longitude, g.scale};
  g.rebuild = false;
  if (!builderStarted_) return buildSet(g);  // no threads (tests): built at once
  g.building.store(true, std::memory_order_release);
}

void WxTerrainSystem::buildSet(ObservationGrid& g) {
  const ObservationGrid::SetOrder o = g.order;
  // Points 4.08 display pixels apart, laid east and north of the aircraft along great circles (flat steps
  // of latitude and longitude do not hold across a pole or the 180-degree line).
  const double spacingNm = 60 / (0.29411764705882354 * 50 * o.scale);
  // Positions are worked out in a scratch buffer of the calling thread before the lock is taken,
  // so other users of the sets wait only for the copying.
  static thread_local std::vector<float> at(2 * kGridPoints);
  for (int i = 0; i < kGridPoints; ++i) {
    double lat = 0, lon = 0;
    // Rows hold 100 points and run from north to south. Index 5050 lies on the aircraft, index 0
    // lies 50 steps west and 50 north of it.
    pointAtOffset(o.latitude, o.longitude, (i % 100 - 50) * spacingNm, -(i / 100 - 50) * spacingNm, &lat,
                  &lon);
    at[2 * i] = static_cast<float>(lat);
    at[2 * i + 1] = static_cast<float>(lon);
  }
  std::lock_guard<std::mutex> lock(setsLock_);
  ObservationSet& s = g.sets[o.set];
  // Origin and scale stay with the set, so loadPrecipGrid publishes the values the points were
  // laid out with, even if the aircraft has moved on.
  s.originLat = o.latitude, s.originLon = o.longitude, s.scale = o.scale;
  for (int i = 0; i < kGridPoints; ++i)
    s.points[i].latitude = at[2 * i], s.points[i].longitude = at[2 * i + 1];
}

// Settles the points a batch left out, once all the asked ones have answered. Each slot names its
// asked neighbours on both sides by their place in the batch.
void WxTerrainSystem::resolveSkipped(int gi) {
  ObservationGrid& g = grids_[gi];
  for (int j = 0; j < g.batchSize && j < static_cast<int>(g.slots.size()); ++j) {
    SkippedSlot& slot = g.slots[j];
    if (!slot.skipped) continue;
    const uint32_t id = g.idBase + static_cast<uint32_t>(g.batchFirst + j);
    const std::string& left = g.slots[slot.left].text;
    const std::string& right = g.slots[slot.right].text;
    // Between two equal answers of dry air the point is dry too; next to precipitation it is asked, so that
    // a small storm's core between two points of its rim is not taken for the rim.
    if (!left.empty() && left == right && !reportsPrecipitation(left)) {
      putMetarToWXPrecipArray(false, id, left);
    } else {
      float lat = 0, lon = 0;
      {
        std::lock_guard<std::mutex> lock(setsLock_);
        lat = g.sets[g.filling].points[g.batchFirst + j].latitude;
        lon = g.sets[g.filling].points[g.batchFirst + j].longitude;
      }
      requestInterpolatedWxObservation(id, 0, lat, lon);
      // Raising sent makes runGridRequests wait for this answer before it moves on.
      ++g.sent;
    }
  }
}

// Takes one grid a step further per call: wait for replies, settle skipped points, send the next
// batch, or close the pass and order a new set of points. Batches do not overlap, since nothing
// new is sent until replies equals sent.
void WxTerrainSystem::runGridRequests(int gi, int batch) {
  ObservationGrid& g = grids_[gi];
  if (g.building.load(std::memory_order_acquire)) return;  // its next set is not there yet
  const int replies = g.replies.load();
  if (replies == g.sent) {
    if (replies > 0 && !g.slots.empty()) {
      resolveSkipped(gi);
      // Emptied before the wait, so when the extra answers arrive the settling finds no skipped
      // slot and asks for nothing twice.
      for (auto& s : g.slots) s = SkippedSlot{};
      g.batchSize = 0;
      if (g.replies.load() != g.sent) {
        g.lastReplies = g.replies.load();
        return;  // the settling asked for points; wait for them
      }
    }
    if (g.next < g.points && !g.rebuild) {
      g.batchFirst = g.next;
      g.batchSize = 0;
      int lastAsked = 0;
      std::lock_guard<std::mutex> lock(setsLock_);
      const ObservationSet& s = g.sets[g.filling];
      for (int j = 0; j < batch && g.next < g.points; ++j) {
        // The first and last points of a batch are asked as well as every stride-th, so a skipped
        // one has neighbours on both sides. With stride 8 and batch 60, slot 57 lies between 56
        // and 59.
        const bool ask = g.slots.empty() || j % g.stride == 0 || j == batch - 1 || g.next == g.points - 1;
        if (ask) {
          requestInterpolatedWxObservation(g.idBase + g.next, 0, s.points[g.next].latitude,
                                           s.points[g.next].longitude);
          ++g.sent;
          lastAsked = j;
        } else if (j < static_cast<int>(g.slots.size())) {
          SkippedSlot& slot = g.slots[j];
          slot.skipped = 1;
          slot.left = static_cast<uint8_t>(lastAsked);
          slot.right = static_cast<uint8_t>(
              std::min(lastAsked + g.stride, std::min(batch, g.points - g.batchFirst) - 1));
        }
        ++g.next;
        ++g.batchSize;
      }
    } else {
      // The pass is over or a rebuild was ordered: grid 0 hands its texts to the painter before
      // its counters start again.
      if (gi == 0 && g.points > 0) loadPrecipGrid(g.filling);
      if (gi == 1) {
        // The finished pass becomes the readable result, and 99999 stands for nothing found yet in
        // the new one.
        previousNearestCbDistance = nearestCbDistance;
        previousNearestHeavyPrecipDistance = nearestHeavyPrecipDistance;
        nearestCbDistance = nearestHeavyPrecipDistance = 99999.0f;
      }
      g.points = kGridPoints;
      g.next = g.sent = 0;
      g.replies = 0;
      g.batchFirst = g.batchSize = 0;
      // A normal pass moves on to the other set. A rebuild lays out the same set again.
      if (!g.rebuild) {
        std::lock_guard<std::mutex> lock(setsLock_);
        g.filling ^= 1;
      }
      orderSet(g);
    }
  } else {
    if (replies == g.lastReplies) {
      // After more than 20 waiting frames without a new reply the pass starts again from point 0,
      // with the same set. Otherwise one lost answer would hold the grid for good.
      if (++g.idle > 20) {
        g.next = g.sent = 0;
        g.replies = 0;
        g.idle = 0;
        g.batchFirst = g.batchSize = 0;
        for (auto& s : g.slots) s = SkippedSlot{};
      }
    } else {
      // Replies are arriving: a slow simulator is not a lost one.
      g.idle = 0;
    }
  }
  g.lastReplies = g.replies.load();
}

// Runs once per frame through three states: 0 is off, 1 resets, 2 runs. A change of range, mode or
// wish leads to state 1 and ends the frame; the next one clears the picture, and the sweep starts
// after that.
void WxTerrainSystem::doProcessWxRadar() {
  try {
    const NdInputs& in = in_;
    const int batch[3] = {in.radarOn ? 60 : 8, in.radarOn ? 30 : 8, in.radarOn ? 30 : 8};
    const double range = rangeNmFromSelector(in.rangeSelector);
    grids_[0].scale = pixelsPerNm(in.displayMode, range);
    grids_[1].scale = pixelsPerNm(in.displayMode, 40);
    grids_[2].scale = pixelsPerNm(in.displayMode, 320);
    const bool wanted = in.radarOn && in.ndTerr == 0;
    if (in.wxBackgroundScan == 0) {
      if (wanted) {
        if (radarState_ == 0) resetRequest_ = true;
        active_ = true;
      } else {
        radarState_ = 0;
        active_ = false;
      }
    } else {
      // With background scanning, a radar that is not shown still runs: active_ is false, so
      // nothing is swept or drawn, but the grids go on collecting observations.
      if (wanted) {
        if (radarState_ == 0 || !active_ || in.multiscan != previousMultiscan_) resetRequest_ = true;
        active_ = true;
      } else {
        if (radarState_ == 0) resetRequest_ = true;
        active_ = false;
      }
    }
    previousMultiscan_ = in.multiscan;
    if (in.rangeChanged || in.modeChanged || resetRequest_) {
      radarState_ = 1;
      previousSweepAngle_ = sweepAngle_;
      // Only a requested reset returns the sweep to -90 and restarts grids 1 and 2. A mere change
      // of range or mode keeps both and restarts grid 0.
      fullReset_ = resetRequest_;
      resetRequest_ = false;
      auto restart = [](ObservationGrid& g) {
        g.replies = 0;
        g.sent = g.next = g.idle = g.lastReplies = 0;
        g.batchFirst = g.batchSize = 0;
        g.rebuild = true;
      };
      restart(grids_[0]);
      grids_[1].stride = 4;
      const int r = static_cast<int>(range);
      // At short range the points lie close together, so more can be left out: every eighth is
      // asked at 10 NM, every second at 160, and all at ranges not listed.
      grids_[0].stride = r == 80 ? 3 : r == 10 ? 8 : r == 20 ? 6 : r == 40 ? 4 : r == 160 ? 2 : 1;
      if (fullReset_) restart(grids_[1]), restart(grids_[2]);
      {
        std::lock_guard<std::mutex> lock(inputLock_);
        if (in.rangeChanged) pending_.redoRange = true;
        if (in.modeChanged) pending_.redoMode = true;
      }
      return;
    }
    if (radarState_ == 0) {
      sweepAngle_ = previousSweepAngle_ = -90;
      for (auto& c : scans_)
        if (c) c->active = false;
      return;
    }
    if (radarState_ == 1) {
      if (fullReset_) sweepAngle_ = previousSweepAngle_ = -90;
      {
        // A request still waiting is of the old picture; the worker clears its work picture itself when
        // it next takes one of the new generation.
        std::lock_guard<std::mutex> lock(inputLock_);
        request_.store(false, std::memory_order_release);
        pictureEpoch_.fetch_add(1, std::memory_order_acq_rel);
      }
      {
        std::lock_guard<std::mutex> lock(pictureLock_);
        std::fill(display_.begin(), display_.end(), kOpaqueBlack);
      }
      for (int g = 0; g < 2; ++g)
        for (auto& s : grids_[g].slots) s = SkippedSlot{};
      // Without this the first step of the sweep would include all the time since the last one.
      lastSweepMs_ = s_.nowMs();
      radarState_ = 2;
      return;
    }
    // RUN.
    if (busy_.load(std::memory_order_acquire) || request_.load(std::memory_order_acquire)) {
      ++busyFrames_;
      if (active_) {
        // The worker may be writing work_ now, so the last finished picture is shown, under its
        // lock.
        std::lock_guard<std::mutex> lock(pictureLock_);
        s_.drawPicture(display_.data(), kPicture, kPicture, 1, 0);
      }
    } else {
      if (active_) {
        if (in.wxBackgroundScanProto && busyFrames_ > 0)
          s_.logInfo(0, "w. d. t. W.XCNSA " + std::to_string(busyFrames_));
        previousSweepAngle_ = sweepAngle_;
        const double now = s_.nowMs();
        // The step follows elapsed time, not frames: 50 ms turn the sweep 2.18 degrees, a half
        // circle takes about 4.1 s, and time spent waiting for the worker is made up.
        const double step = in.paused ? 0 : (now - lastSweepMs_) * 0.0436363;
        lastSweepMs_ = now;
        if (in.multiscan || sweepLeftToRight_)
          sweepAngle_ = static_cast<float>(std::min(90.0, sweepAngle_ + step));
        else
          sweepAngle_ = static_cast<float>(std::max(-90.0, sweepAngle_ - step));
        if (workEpoch_.load(std::memory_order_acquire) == pictureEpoch_.load(std::memory_order_acquire)) {
          s_.drawPicture(work_.data(), kPicture, kPicture, 1, 0);
        } else {
          std::lock_guard<std::mutex> lock(pictureLock_);
          s_.drawPicture(display_.data(), kPicture, kPicture, 1, 0);
        }
        // On the way back from right to left the end is smaller than the start; forWedge accepts
        // either order.
        wedgeEnd_ = sweepAngle_;
        wedgeStart_ = previousSweepAngle_;
      }
      busyFrames_ = 0;
      if (active_) {
        std::lock_guard<std::mutex> lock(inputLock_);
        pending_.nd = in;
        pending_.wedgeStart = wedgeStart_;
        pending_.wedgeEnd = wedgeEnd_;
        pending_.terrainReference = terrainReference_.load();
        pending_.pictureEpoch = pictureEpoch_.load(std::memory_order_acquire);
        request_.store(true, std::memory_order_release);
      }
      if (in.multiscan) {
        // The limits above make the angle exactly 90 or -90, so comparing for equality works.
        // Multiscan jumps back to the left edge, which gives the next wedge the start of -90 that
        // triggers new averages; manual mode turns round.
        if (sweepAngle_ == 90) sweepAngle_ = -90, sweepLeftToRight_ = true;
      } else {
        if (sweepAngle_ == 90) sweepLeftToRight_ = false;
        if (sweepAngle_ == -90) sweepLeftToRight_ = true;
      }
    }
    if (active_ && in.displayMode <= 4) {
      // The brightness overlay over the weather layer.
      const int b = std::clamp(in.terrBright, 0, 20);
      // Brightness 20 gives alpha 0 and no overlay, 10 gives 128, and 0 covers the picture in
      // solid black.
      const uint32_t alpha = static_cast<uint32_t>(255 - static_cast<int>(b * 12.75)) & 0xFF;
      if (alpha) s_.fillRectangle(alpha << 24, -1, -1, s_.drawWidth() + 2, s_.drawHeight() + 2);
    }
    // Reached in the running state only, whether or not the picture is shown.
    for (int g = 0; g < 3; ++g) runGridRequests(g, batch[g]);
  } catch (const std::exception& e) {
    s_.logError(std::string("Exception (1) caught in doProcessWxRadar: '") + e.what() + "'");
    s_.flushLog();
  }
}

}  // namespace wxterrain
