#pragma once
// Plans for the path builder under test: a hub with a bound panel and a temporary Documents folder, a cLNav
// with fake inertial and page services, hand-made legs, and the independent checks of a built path
// (finite numbers, continuity from piece to piece, tangency at the built turns).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../plan/plan_fixture.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/update_thread.h"
#include "fmgs/path/lnav.h"
#include "fmgs/path/path_geometry.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/navdata/nav_records.h"
#include "fmgs/plan/flight_plan.h"
#include "tools/pathplot/sample_plans.h"

namespace guidance_test {

using FakeServices = path_samples::Services;

struct Leg {
  std::string ident;
  double lat, lon;
  int type;
  int role = kRoleEnRoute;
  double course = 0.0;
};

// The origin of the hand-made routes, a leg of them, and a check's findings one to a line.
inline const cLatLon kOrigin = {50.0333, 8.5706};
inline Leg L(const char* ident, const cLatLon& p, int type, int role = kRoleEnRoute, double course = 0.0) {
  return {ident, p.lat, p.lon, type, role, course};
}
inline std::string Dump(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

class PathFixture : public ::testing::Test {
 protected:
  PathFixture() : panel_(ImportTable) {
    root_.frameTimer = &timer_;
    hub_ = new cFMGC_Data(&root_);
    hub_->hooks.flightPhase = [this](const cFMGC_Data&) { return phase_; };
    nav_ = new cLNav(hub_, &svc_);
  }
  ~PathFixture() override {
    delete nav_;
    delete hub_;
    root_.frameTimer = nullptr;
  }
  gauge::PanelStore& store() { return panel_.store(); }
  cFlightPlan* plan() { return hub_->activePlan(); }
  void SetAircraft(double lat, double lon) {
    hub_->positions[0].fmgcLat = lat;
    hub_->positions[1].fmgcLat = lat;
    hub_->positions[0].fmgcLon = lon;
    hub_->positions[1].fmgcLon = lon;
  }
  // A plan of these legs with an end marker; the first leg is the FROM point.
  cFlightPlan* MakePlan(const std::vector<Leg>& legs, cFlightPlan* p = nullptr) {
    if (!p) p = plan();
    p->ClearWpts();
    for (const Leg& l : legs) {
      p->AddLegWpt(l.ident.c_str(), cLatLon{l.lat, l.lon}, p->WptCount() + 1, l.type, l.role, 0, l.course);
      p->WptAt(p->WptCount() - 1)->course = l.course;
    }
    p->NewMarkerWpt(p->WptCount() + 1, kRoleEndOfPlan);
    p->origin->airportSet = 1;
    p->destination->airportSet = 1;
    p->inUse = 1;
    p->toIndex = 1;
    return p;
  }
  cFPWaypoint* W(int i) { return plan()->WptAt(i); }
  void Ini(const std::string& text) {
    std::ofstream(folders_.tessaro() / "FMGS.ini") << "[Common]\n" << text;
  }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  cFrameTimer timer_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  FakeServices svc_;
  cLNav* nav_ = nullptr;
  int phase_ = 3;
};

// Pieces of the plan in flight order, with the index of the waypoint they belong to; a marker breaks the
// chain (-1 entry).
struct Piece {
  int wpt;
  bool transition;
  cPathSegment seg;
};
inline std::vector<Piece> FlightOrder(const cFlightPlan& p) {
  std::vector<Piece> out;
  for (int i = 0; i < p.WptCount(); ++i) {
    const cFPWaypoint* w = p.WptAt(i);
    if (w->legType == 0) {
      out.push_back({-1, false, {}});
      continue;
    }
    for (const cPathSegment& s : w->segs) out.push_back({i, false, s});
    if (w->transition.kind)
      for (const cPathSegment& s : w->transition.segs) out.push_back({i, true, s});
  }
  return out;
}

// Every failure of the path checks as text; empty when the path holds.
inline std::vector<std::string> CheckPath(const cFlightPlan& p, double gapNm = 0.01, double tangencyDeg = 0.5) {
  std::vector<std::string> bad;
  const std::vector<Piece> pieces = FlightOrder(p);
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& a = pieces[k];
    if (a.wpt < 0) continue;
    if (!guidance::SegmentIsFinite(a.seg)) bad.push_back("NaN in piece of " + std::string(p.WptAt(a.wpt)->ident));
    if (a.seg.kind == cPathSegment::kArc && a.seg.radius < 0.0) bad.push_back("negative radius");
    if (k + 1 >= pieces.size() || pieces[k + 1].wpt < 0) continue;
    const Piece& b = pieces[k + 1];
    const double gap = guidance::Distance(a.seg.end, b.seg.start);
    if (gap > gapNm)
      bad.push_back("gap " + std::to_string(gap) + " NM after " + p.WptAt(a.wpt)->ident + " into " +
                    p.WptAt(b.wpt)->ident);
    // Built turns leave and join tangentially.
    const bool turn = (a.transition && a.seg.kind == cPathSegment::kArc) ||
                      (b.transition && b.seg.kind == cPathSegment::kArc);
    if (turn && a.seg.length > 0.05 && b.seg.length > 0.05) {
      const double d = std::fabs(AngleDiff180(guidance::EndCourse(a.seg), guidance::StartCourse(b.seg)));
      if (d > tangencyDeg)
        bad.push_back("kink " + std::to_string(d) + " deg at " + p.WptAt(a.wpt)->ident + "/" + p.WptAt(b.wpt)->ident);
    }
  }
  return bad;
}

}  // namespace guidance_test
