#pragma once
// One run of cLNav::FPUpdate: the walk over a plan's waypoints and the leg, transition and distance steps
// it calls. Internal to the path builder.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "fmgs/path/lnav.h"
#include "fmgs/path/path_geometry.h"

inline bool In(int value, std::initializer_list<int> set) {
  for (int s : set)
    if (s == value) return true;
  return false;
}
inline bool IsHold(int legType) { return legType == kLegHF || legType == kLegHA || legType == kLegHM; }
inline bool IsAltitudeLeg(int legType) { return legType == kLegCA || legType == kLegVA || legType == kLegFA; }
// The smallest turn radius a reduced transition is built with (NM).
constexpr double kMinReducedRadius = 0.7071000746158332;

struct cPathBuild {
  cPathBuild(cLNav& nav, cFlightPlan* plan, bool quiet);
  bool Run();

  // ---- The walk ----
  bool FindTo();
  bool Walk();
  bool BuildLeg();
  void AfterDiscontinuity();
  void DeletePassedAbeamPoint();
  void ApplySpeeds();
  // The active hold's way still to fly from the aircraft: the rest of its pieces (the lap to its fix, or the
  // way back), NM.
  double ActiveHoldToGo() const;
  void Accumulate();
  // Length from the fix of p to the fix of c along the reversal its turn will be when p becomes the TO
  // waypoint (a corner of more than 135 degrees between track legs, not yet built); -1 for any other corner.
  double CornerReversalLength(const cFPWaypoint* p, const cFPWaypoint* c);
  // What a fly-by at the fix of p (a corner of 135 degrees or less between track legs, not yet built) takes
  // off the two legs' fix-to-fix length once it is built at the TO waypoint: the arc less the two
  // anticipation distances (0 when the turn will not be a plain fly-by).
  double CornerFlyByChange(const cFPWaypoint* p, const cFPWaypoint* c);
  // The course into the fix of p as it will be flown, and the radius a turn ahead will be built with once
  // its fix is the TO waypoint: the predicted true airspeed there with the present wind behind it.
  double InboundAhead(const cFPWaypoint* p) const;
  double RadiusAhead(const cFPWaypoint* p, double angle) const;
  double PresentWindKt() const;
  // What is left of the turn the aircraft still flies after its fix was sequenced (the plan's own block).
  double OwnBlockToGo() const;
  // The offset's pieces replace the route's once the distances are counted: what they add to the distance
  // to go, from the TO waypoint on (toBefore: what was counted of the TO waypoint's leg).
  void CountOffsetPath(double toBefore);
  // Length of a list of pieces; what is left of a piece from the aircraft's position; what is left of the
  // TO waypoint's leg from the aircraft to where its turn begins.
  static double Length(const cList<cPathSegment>& pieces);
  double LeftOnPiece(const cPathSegment& s) const;
  double LeftToFly(const cFPWaypoint* w) const;

  // ---- Legs ----
  void LegIF();
  void LegTFDF();
  void LegDFAfterTP();
  void LegCF();
  void LegAltitude();  // CA, VA, FA
  void LegFD();
  void LegFC();
  void LegFM();
  void LegVM();
  void LegCDVD();
  void LegCIVI();
  bool LateCapture(double r, int dir, double legCourse, double nextCourse);
  void LegCRVR();
  void LegAF();
  void LegRF();
  void LegHF();
  void LegPI();
  void DestinationJoin(const cLatLon& start, const cLatLon& end);

  // ---- Transitions ----
  void Transition();
  void TransitionParameters(cFPWaypoint* w, cFPWaypoint* n, bool atTo, double* radius, int* dir, double* angle,
                            double* inbound, double* outbound);
  // The turn radius for a turn of `angle` degrees onto the next leg: the bank by the next leg's type, the
  // predicted speed or, at the TO waypoint, the present one.
  double TransitionRadius(const cFPWaypoint* w, const cFPWaypoint* n, bool atTo, double angle);
  bool TransitionAtTo();
  bool CfCapture();
  bool ReaimedCapture(const cLatLon& entry, double inbound, double radius, int dir, double ant, double* outbound);
  bool TurnAtFixToNextFix(double radius, int dir, double inbound, bool flyOn = false);
  // The reversal from this fix onto the next CF leg's own course line, when the fix lies beside that line and
  // the aircraft arrives heading the other way; false (nothing built) otherwise.
  bool ReversalOntoCourse(double inbound);
  void BuildTransitionGeometry(int type, double radius, int dir, double inbound, double outbound);
  bool OverflyForms(double radius, int dir, double inbound, double outbound);
  bool OvershootDecision(double radius, double angle);
  void ArmOverfly();
  void OvershootSetNewly(double radius);
  void OverflyExtraCurve();
  void DeleteRedundantFromPieces();
  void TurnPoints(bool built);
  void ClampLegEnd();

  // ---- Helpers ----
  static bool IsSet(const cLatLon& p) { return p.lat > -200.0 && p.lon > -200.0; }
  static cLatLon Entry(const cFPWaypoint* w) { return IsSet(w->transition.point1) ? w->transition.point1 : w->fix; }
  static cLatLon Exit(const cFPWaypoint* w) { return IsSet(w->transition.point2) ? w->transition.point2 : w->fix; }
  // The transition is a reversal onto a CF leg's course turned from the fix itself (ReversalOntoCourse).
  static bool ReversalFromFix(const cFPWaypoint* w);
  // The leg's path ends on the circle of the DME arc that follows it.
  static bool EndsOnArcCircle(const cFPWaypoint* w, const cFPWaypoint* af) {
    return w->segs.Count() > 1 && af->legType == kLegAF && IsSet(af->centre) && af->radius > 0.0 &&
           std::fabs(guidance::Distance(af->centre, w->segs.Last()->end) - af->radius) < 0.01;
  }
  static double OutCourse(const cFPWaypoint* w) { return w->legType == kLegRF ? w->refCourse : w->course; }
  // 1 right when the procedure direction is 2, else the shorter turn (the procedure direction breaks a
  // reversal).
  static int ResolveDir(const cFPWaypoint* w, double from, double to);
  double Speed(double kt) const { return kt; }
  double Radius(double speedKt, double bankDeg = 25.0) const;
  bool Flown() const;
  bool RadialInForce() const;
  void Request(const char* why = nullptr);
  void LogAndRequest(const char* format, const char* a, const char* b);
  cFPWaypoint* NextLeg(int fromIndex) const;

  cLNav& nav;
  cFlightPlan* plan;
  cFMGC_Data* hub;
  cLNavServices& svc;
  cPathSettings set;
  cLNav::PerPlan& state;
  bool quiet;
  int phase = 0;
  int navarm = 0;
  cLatLon aircraft = {kUnsetPosition, kUnsetPosition};
  int toIndex = 1;
  cFPWaypoint* toWpt = nullptr;
  int radialFlag = 0;
  int armedAtStart = 0;
  double prevTotal = 0.0;
  double total = 0.0;
  double holdDist = -2.0;
  int destIndex = -1;
  bool destinationReached = false;

  // The walk's current position.
  int index = 0;
  int ordinal = 0;
  cFPWaypoint* cur = nullptr;
  cFPWaypoint* prev = nullptr;   // after the fallback: the waypoint the path starts from
  cFPWaypoint* realPrev = nullptr;
  cFPWaypoint* prev2 = nullptr;
  cFPWaypoint* next = nullptr;
  int curIndex = 0;
  int nextIndex = 0;
  double spdA = 0.0, spdB = 0.0, spdC = 0.0;
  bool transitionBuilt = false;
  // The legs the walk left as they were (the leg being flown).
  std::vector<int32_t> kept;
};
