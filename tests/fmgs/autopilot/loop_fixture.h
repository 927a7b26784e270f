#pragma once
// The lateral guidance in a closed loop: a small kinematic aircraft that flies the bank the guidance asks
// for, over a hub with a cLNav, the 2-s builds and the guidance pass.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../path/guidance_fixture.h"
#include "fmgs/autopilot/autopilot.h"
#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/core/named_var.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/radio_set.h"

namespace guidance_test {

using namespace guidance;

using path_samples::DistanceToPiece;
template <class Pieces>
double DistanceToPath(const Pieces& pieces, const cLatLon& p) {
  double d = 1e9;
  for (const cPathSegment& s : pieces) d = std::min(d, DistanceToPiece(s, p));
  return d;
}

// The aircraft against a hold's path while the hold is flown: the farthest it is from the path from 20 s
// after each roll-out onto a straight of the hold, and at any time.
struct HoldWatch {
  int piece = -1;
  double since = 0.0;
  double rolledOut = 0.0, anyTime = 0.0;
  void Observe(const cFPWaypoint& hold, const cLatLon& p, double t) {
    const int i = hold.interceptCount;
    if (i != piece) since = t;
    piece = i;
    const double d = DistanceToPath(hold.segs, p);
    anyTime = std::max(anyTime, d);
    if (i < hold.segs.Count() && hold.segs.At(i)->kind == cPathSegment::kStraight && t > since + 20.0)
      rolledOut = std::max(rolledOut, d);
  }
};

// A point-mass aircraft: it banks towards the bank request (positive left) with a one-second lag, turns
// coordinated, and drifts with the wind. Headings and tracks in degrees true.
struct Aircraft {
  cLatLon p;
  double heading = 0.0;
  double kt = 250.0;
  double bank = 0.0;
  double windFrom = 0.0, windKt = 0.0;
  double turnRate = 0.0;  // degrees per second, positive right
  double track = 0.0;
};

class LoopFixture : public PathFixture {
 protected:
  LoopFixture() {
    root_.adiru = &adiru_;
    hub_->adiruInUse = &adiru_;
    root_.lnav = nav_;
    store().SetLVar("DC_ESS_Avail", 1.0);
    store().SetToken(406, 1.0);
    store().SetToken(445, 1.0);
  }
  ~LoopFixture() override {
    root_.radioSet = nullptr;
    delete radios_;
    root_.adiru = nullptr;
    root_.lnav = nullptr;
  }

  // Aircraft state into the unit, the hub's filtered state and the FMGC position.
  void Sense() {
    const double driftRad = DegToRad(a_.windFrom + 180.0 - a_.heading);
    const double vx = a_.kt + a_.windKt * std::cos(driftRad);  // along the heading
    const double vy = a_.windKt * std::sin(driftRad);          // to the right
    const double drift = RadToDeg(std::atan2(vy, vx));
    a_.track = Wrap360(a_.heading + drift);
    gs_ = std::hypot(vx, vy);
    adiru_.heading = adiru_.fbwHeading = a_.heading;
    adiru_.windDrift = drift;
    adiru_.tas = adiru_.cas = a_.kt;
    cAircraftState& s = hub_->aircraft;
    s.heading = a_.heading;
    s.track = a_.track;
    s.tas = s.cas = s.bankLimitSpeed = a_.kt;
    s.headingRate = s.trackRate = a_.turnRate;
    s.bank = a_.bank;
    SetAircraft(a_.p.lat, a_.p.lon);
    svc_.speed = a_.kt + (servicesWithWind_ ? a_.windKt : 0.0);
    svc_.track = a_.track;
  }
  void Move(double dt) {
    const double target = std::max(-25.0, std::min(25.0, hub_->apState.bankRequest));
    a_.bank += (target - a_.bank) * std::min(1.0, dt);
    a_.turnRate = -1091.0 * std::tan(DegToRad(a_.bank)) / a_.kt;
    a_.heading = Wrap360(a_.heading + a_.turnRate * dt);
    a_.p = guidance::Move(a_.p, a_.track, gs_ * dt / 3600.0);
  }
  // One pass: the 2-s builds, the lateral guidance, the aircraft.
  void Pass(double dt) {
    Sense();
    hub_->frameDt = dt;
    hub_->heightAgl = 3000.0;
    buildTimer_ += dt;
    if (buildTimer_ >= 2.0) {
      buildTimer_ = 0.0;
      nav_->FPUpdate(plan(), true);
    }
    if (radios_) {
      Beam();
      UpdateIlsDeviations(*hub_);
    }
    UpdateLateralGuidance(*hub_, nav_);
    maxAbsBank_ = std::max(maxAbsBank_, std::fabs(hub_->apState.bankRequest));
    Move(dt);
    t_ += dt;
  }
  // Flies until the predicate holds or the time runs out; records the TO waypoints in order.
  template <class Pred>
  bool FlyUntil(double seconds, Pred done, double dt = 0.1) {
    for (double t = 0.0; t < seconds; t += dt) {
      Pass(dt);
      const cFPWaypoint* to = ToWaypoint(plan());
      const std::string ident = to ? to->ident : "-";
      if (toSeen_.empty() || toSeen_.back() != ident) toSeen_.push_back(ident);
      if (done()) return true;
    }
    return false;
  }

  // An ILS whose localizer antenna stands 2 NM past the threshold on the course; full scale 2.5 degrees.
  void UseIls(const cLatLon& threshold, int course) {
    radios_ = new cRadioSet(hub_, &adiru_);
    root_.radioSet = radios_;
    ilsAntenna_ = guidance::Move(threshold, course, 2.0);
    ilsCourse_ = course;
  }
  void Beam() {
    CIlsRadio& ils = radios_->ils;
    ils.untuned = 0;
    ils.signal = ilsLost_ ? 0.0 : 100.0;
    ils.course = ilsNoCourse_ ? -1.0 : ilsCourse_;
    const double e = AngleDiff180(Bearing(a_.p, ilsAntenna_), ilsCourse_);
    ils.locDeviation = std::max(-119.0, std::min(119.0, e / 2.5 * 119.0));
  }
  double Xtk() const { return cNamedVar("MCDU_CrossTrackError").Get(); }

  // A hold of 4 NM legs at FIX, 20 NM north of the origin, with this inbound course and turn (1 left, 2
  // right), reached on the arrival course from WP1 10 NM before it; NEXT and DEST 15 and 35 NM on along the
  // inbound course. The aircraft 2 NM before WP1, heading for it. Returns the fix.
  // A go-around 4 NM before the runway (16 NM east of kOrigin on a route due east) at kt, in the go-around
  // phase: the missed approach's climb on 090 to `feet` (a CA named by its altitude), then the legs `after`.
  // Returns the threshold.
  cLatLon GoAroundMissedApproach(double feet, double kt, const std::vector<Leg>& after) {
    const cLatLon threshold = guidance::Move(kOrigin, 90.0, 16.0);
    const std::string climb = std::to_string(static_cast<int>(feet));
    std::vector<Leg> legs = {
        L("ORIG", kOrigin, kLegIF, kRoleOrigin), L("WP1", guidance::Move(kOrigin, 90.0, 8.0), kLegTF),
        L("WP2", threshold, kLegTF, kRoleDestination),
        L(climb.c_str(), guidance::Move(threshold, 90.0, 3.0), kLegCA, kRoleMissedApproach, 90.0)};
    legs.insert(legs.end(), after.begin(), after.end());
    MakePlan(legs);
    W(3)->altCstr1.value = feet;
    W(3)->altCstr1.set = 1;
    phase_ = 6;
    toSeen_.clear();
    buildTimer_ = 2.0;  // built on the first pass
    a_ = Aircraft();
    a_.kt = kt;
    a_.p = guidance::Move(kOrigin, 90.0, 12.0);
    a_.heading = 90.0;
    SetLNavMode(*hub_, 3, 2);
    return threshold;
  }
  // A hold at FIX (20 NM north of kOrigin) reached on `arrival`, then NEXT and DEST: on the inbound course
  // 15 and 35 NM on, or as `next` gives NEXT (its fix moved by the fix's position) with DEST 30 NM beyond.
  cLatLon HoldPlan(double inbound, double arrival, int turnDir, const Leg* next = nullptr) {
    const cLatLon fix = guidance::Move(kOrigin, 0.0, 20.0);
    const cLatLon wp1 = guidance::Move(fix, arrival + 180.0, 10.0);
    Leg after = L("NEXT", guidance::Move(fix, inbound, 15.0), kLegTF);
    double beyond = inbound;
    if (next) {
      after = *next;
      beyond = Bearing(fix, {after.lat, after.lon});
    }
    MakePlan({L("ORIG", guidance::Move(wp1, arrival + 180.0, 3.0), kLegIF, kRoleOrigin),
              L("WP1", wp1, kLegTF), L("FIX", fix, kLegTF), L("HOLD", fix, kLegHF, kRoleEnRoute, inbound),
              after,
              L("DEST", guidance::Move({after.lat, after.lon}, beyond, next ? 30.0 : 20.0), kLegTF,
                kRoleDestination)});
    W(3)->dmeDist = 4.0;
    W(3)->turnDir = turnDir;
    a_.p = guidance::Move(wp1, arrival + 180.0, 2.0);
    a_.heading = arrival;
    return fix;
  }
  // NAV engaged at kt in a wind, the path built on the first pass.
  void Engage(double kt, double windFrom, double windKt) {
    a_.kt = kt;
    a_.windFrom = windFrom;
    a_.windKt = windKt;
    buildTimer_ = 2.0;
    toSeen_.clear();
    SetLNavMode(*hub_, 3, 2);
  }

  cADIRU_Device adiru_{1};
  cRadioSet* radios_ = nullptr;
  Aircraft a_;
  double gs_ = 250.0;
  double t_ = 0.0;
  double buildTimer_ = 2.0;
  double maxAbsBank_ = 0.0;
  // The present speed the path builder turns with as the module's services give it, the true airspeed with
  // the whole wind behind it; without, the true airspeed.
  bool servicesWithWind_ = false;
  std::vector<std::string> toSeen_;
  cLatLon ilsAntenna_{};
  int ilsCourse_ = 0;
  bool ilsLost_ = false;
  bool ilsNoCourse_ = false;  // tuned without a course: the receiver reads -1
};

}  // namespace guidance_test
