#pragma once
// cLNav: the lateral-navigation object. FPUpdate turns the legs of one flight plan into the straight and arc
// pieces the aircraft flies (each waypoint's leg path and its transition onto the next leg), keeps the
// distances to go and the guidance L:vars, and has the export file rewritten.
//
// Where the waypoint record keeps the builder's values:
//   turn-entry point  transition.point1      turn-exit point   transition.point2
//   transition present transition.kind       transition type   transition.code
//   values[0..4]       inbound course, outbound course, anticipation, transition length, turn angle
//   resolved turn direction (0 left, 1 right)  pathState
//   leg-piece index    interceptCount        transition-piece index  transition.tail
//   second course      refCourse (FC, FD: from the reference fix; RF: the tangent at the arc's end)
//   approach-fix kind  procFlag (2: final approach fix)
//
// Every caller holds the hub's flight-plan lock; the builder takes none.
#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/fp_waypoint.h"
#include "fmgs/core/nav_math.h"

class cFMGC_Data;

// The OFFSET page's values.
struct cOffsetSettings {
  int distance = 0;        // NM, positive right
  int interceptAngle = 0;  // degrees
  bool sideFlag = false;   // inserted: flown on the active plan; else prepared on the temporary in use
  int startId = -1;
  int endId = -1;
};

// What the builder takes from the inertial unit, the DIR TO and OFFSET pages, the predictions and the
// sequencing. The frame gives one over the real objects; every method has the neutral answer of a module
// without that object.
class cLNavServices {
 public:
  virtual ~cLNavServices() = default;
  // The inertial unit in use. The speed (kt) is the one turns are built for: the true airspeed plus the
  // wind's speed, the fastest the aircraft goes over the ground in a turn.
  virtual double PresentSpeedKt() { return 0.0; }
  virtual double PresentAltitudeFt() { return 0.0; }
  virtual double PresentTrackDeg() { return 0.0; }
  virtual double PresentBankDeg() { return 0.0; }
  // DIR TO page: whether it exists, its radial (negative: none), the flag that the active plan holds the
  // "INTCPT" point, its target's index in the plan (-1 none), its intercept point refresh and the radial
  // deletion.
  virtual bool DirPageExists() { return false; }
  virtual int DirRadial() { return -1; }
  virtual bool DirIntcptInPlan() { return false; }
  virtual int DirTargetIndex(const cFlightPlan*) { return -1; }
  // The radial is flown outbound (RADIAL OUT); the DIR TO target's position in the plan (false: none).
  virtual bool DirRadialOutbound() { return false; }
  virtual bool DirTargetPosition(const cFlightPlan*, cLatLon*) { return false; }
  virtual cLatLon DirInterceptPoint() { return {kUnsetPosition, kUnsetPosition}; }
  virtual void DeleteRadialIn(bool /*withDeletion*/) {}
  // A restored flight: the page's radial state reset and, for a radial of 0..360, that radial (true) taken.
  virtual void RestoreDirRadial(int /*radial*/) {}
  // OFFSET page; false when it does not exist.
  virtual bool OffsetPage(cOffsetSettings*) { return false; }
  // Predictions: the recompute timer and the plan's predictions being valid.
  virtual void SetPredictionTimer(double /*seconds*/) {}
  // Sequencing on a selected heading; true when the TO waypoint was passed.
  virtual bool SelectedHeadingSequencing(cFlightPlan*, int /*toIndex*/) { return false; }
  // The constraint L:vars after an edit.
  virtual void WriteCstrLVars(bool) {}
  // Binary dump of the plan for diagnosis.
  virtual void WriteDump(cFlightPlan*) {}
  // The export file of the active plan.
  virtual void WriteFplData(cFlightPlan* /*plan*/, bool /*redraw*/) {}
  // A page's services that stand in front of others leave the chain: the one whose base is `gone` takes
  // `replacement` as its base. True when found.
  virtual bool Unlink(cLNavServices* /*gone*/, cLNavServices* /*replacement*/) { return false; }
};

// The five [Common] settings of "FMGS.ini" the builder reads; re-read when the file changes.
struct cPathSettings {
  int actCurveAlternate = 1;
  int radialXtkInverted = 0;
  int avoidCurves = 0;
  int actFafFlyby = 1;
  int distAlternate = 0;
};

// Leg-pair table: whether a turn transition is built from `current` onto `next` (DF looked up as TF).
bool LegPairTransition(int current, int next);
// AF, CF, DF, IF, RF, and TF unless the waypoint is the "INTCPT" point.
bool IsFixTerminatedLeg(const cFPWaypoint& w);

// Waypoint flag bits kept by the builder.
enum : uint32_t {
  kFlagFaf = 0x1,
  kFlagFafFlyby = 0x2,
  kFlagFafAfterDto = 0x4,
  kFlagOverfly = 0x10,
  kFlagBit5 = 0x20,
  kFlagOverflyCi = 0x40,
  kFlagOverflyFaf = 0x80,
  kFlagOverflyCp = 0x100,
  kFlagShortLeg = 0x200,
  kFlagCdTrans = 0x400,
  kFlagCiBehind = 0x1000,
  kFlagOffsetEnd = 0x4000,
};

// An AF leg's transition type holds which joining curves its leg path has.
enum : int {
  kArcEntryCurve = 0x1,
  kArcExitCurve = 0x2,
};

class cLNav {
 public:
  explicit cLNav(cFMGC_Data* owner, cLNavServices* services = nullptr);
  bool Reset();

  // Builds the path of a plan; false when refused (no airports, no offset plan, a plan error).
  bool FPUpdate(cFlightPlan* plan, bool quiet);
  // The plan the OFFSET page's offset is flown on: the active plan once inserted, the temporary in use while
  // it is prepared; null without an active offset.
  const cFlightPlan* OffsetPlanOf(const cOffsetSettings& off) const;
  // Shifts the path just built for `plan` onto the offset, in place; no other plan is read. `kept` are the
  // waypoints whose pieces the build left as they were (the leg being flown).
  void BuildOffsetPath(cFlightPlan* plan, const cOffsetSettings& off, const std::vector<int32_t>& kept);
  // Puts back the unshifted pieces of a plan the offset no longer applies to.
  void DropOffsetPath(cFlightPlan* plan);
  // The four pieces from the waypoint before the start onto the offset track, abeam the start's fix.
  void BuildJoin(cFlightPlan* plan, cFPWaypoint* start, const cFPWaypoint* origin,
                 const cOffsetSettings& page);
  void SetPPOS(bool on);

  void SetServices(cLNavServices* services) { services_ = services ? services : &none_; }
  cLNavServices* Services() const { return services_; }
  // Settings as the last build read them (read again when the file changed).
  const cPathSettings& Settings();

  // Fields, in their order.
  cFMGC_Data* owner;
  int32_t rebuildRequest = 0;
  int32_t type4Count = 0;
  uint8_t ppos = 0;
  cFPWaypoint* nearestPoint = nullptr;
  int32_t growthCounter = 0;
  double radialCrossDist = 0.0;
  int32_t offsetLastIndex = -1;
  cList<cPathSegment>* offsetLastList = nullptr;
  double offsetLastCourse = 999.0;
  double distanceAhead = 0.0;
  int32_t armedOverfly = 0;
  int32_t overshootWpt = -1;
  double leadRadius = 0.0;
  int32_t leadCountdown = 0;
  int32_t overflyWpt = -1;
  double longStraightLength = 0.0;
  double lastDistToTo = 999.0;
  // The arc of more than 270 degrees being tracked and the angle flown round it so far (degrees): its bearings
  // alone cannot tell the start from the end.
  cLatLon wideArcCentre = {kUnsetPosition, kUnsetPosition};
  double wideArcStart = 0.0;
  double wideArcEnd = 0.0;
  double wideArcSwept = 0.0;

  // Sequencing (fly_lnav and the selected-heading sequencing of the builds).
  void WaypointPassed(cFPWaypoint* w, cFlightPlan* plan);
  bool ErasePassedWaypoint(cFlightPlan* plan, int toIndex, bool force);
  // The selected-heading sequencing the builds run without other services; it belongs to the tracking above
  // the builder, which sets it (InstallPathBuilderHooks). Unset: nothing is sequenced.
  std::function<bool(cLNav&, cFlightPlan*, int)> headingSequencing;
  // The next altitude and speed constraints of the active plan as L:vars; quiet leaves out the missed
  // approach's highest altitude.
  void WriteCstrLVars(bool quiet);

  // Values the builder keeps for each plan (module-wide in the original design, which let the eight plans
  // overwrite each other's).
  struct PerPlan {
    double smoothedTotal = -1.0;
    int32_t lastDestinationId = -1;
    cLatLon ciRememberedPoint = {kUnsetPosition, kUnsetPosition};
    // Waypoints already logged as built without pieces: said once, not on every build.
    std::vector<int32_t> noPiecesLogged;
    // The waypoints whose pieces the offset moved: the pieces as built and as shifted. The export draws the
    // route beside the offset from the first; a leg the next build keeps is known shifted by the second.
    struct OffsetPieces {
      int32_t id = -1;
      std::vector<cPathSegment> segs, transSegs;
      std::vector<cPathSegment> shiftedSegs, shiftedTransSegs;
    };
    std::vector<OffsetPieces> offsetPieces;
  };
  PerPlan& StateOf(const cFlightPlan* plan) { return perPlan_[plan]; }

  // Counters for diagnosis and tests.
  int32_t refusedLegs = 0;

 private:
  friend struct cPathBuild;
  // Without other services: the hub's own inertial sample for speed and altitude, nothing else.
  struct HubServices : cLNavServices {
    cFMGC_Data* hub = nullptr;
    cLNav* nav = nullptr;
    double PresentSpeedKt() override;
    double PresentAltitudeFt() override;
    double PresentTrackDeg() override;
    bool SelectedHeadingSequencing(cFlightPlan* plan, int toIndex) override;
    void WriteCstrLVars(bool quiet) override;
    void WriteDump(cFlightPlan* plan) override;
  };
  cLNavServices* services_;
  HubServices none_;
  cPathSettings settings_;
  int64_t settingsStamp_ = -1;
  std::unordered_map<const cFlightPlan*, PerPlan> perPlan_;
};

// Of the first two real waypoints, the second when it has a leg type and is nearer; the FROM waypoint
// (with "NearestPoint error.") when there is none.
cFPWaypoint* NearestPoint(cFlightPlan* plan, const cLatLon& position);

// Pieces of a waypoint's leg path and transition, in flight order, for checks and drawing.
int CountPieces(const cFPWaypoint& w);
