#pragma once
// Sample flight plans for the path builder: built around Frankfurt from hand-made legs, shared by the
// pathplot tool, the guidance tests (golden export files) and the benchmarks. A SampleWorld is a hub with a
// bound panel, a Documents folder of its own and a cLNav with fake inertial and page services.
#include <memory>
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/update_thread.h"
#include "fmgs/path/lnav.h"
#include "fmgs/hub/fmgc_data.h"
#include "platform/gauge/testing/test_panel.h"

namespace path_samples {

struct Services : cLNavServices {
  double speed = 250.0, altitude = 0.0, track = 0.0, bank = 0.0;
  bool offsetOn = false;
  cOffsetSettings offset;
  double PresentSpeedKt() override { return speed; }
  double PresentAltitudeFt() override { return altitude; }
  double PresentTrackDeg() override { return track; }
  double PresentBankDeg() override { return bank; }
  bool OffsetPage(cOffsetSettings* out) override {
    if (offsetOn) *out = offset;
    return offsetOn;
  }
};

enum class Sample { kDeparture, kHold, kDmeArc, kProcedureTurn, kDirectTo, kOffset, kRoute, kOverfly };
const std::vector<Sample>& AllSamples();
const char* Name(Sample s);

class SampleWorld {
 public:
  // documents: a host folder the world may write into (export file, settings).
  explicit SampleWorld(const std::string& documents);
  ~SampleWorld();
  // Fills the active plan (the offset plan for kOffset) with the sample, places the aircraft and builds it
  // as the pages do after an edit; returns the plan to look at.
  cFlightPlan* Build(Sample s);
  // A plan of TF legs through the points (origin first, destination last).
  cFlightPlan* BuildRoute(const std::vector<cLatLon>& points, cFlightPlan* plan = nullptr);
  void SetAircraft(const cLatLon& p);

  int phase = 3;
  Services services;
  cFMGC_Data* hub() { return hub_; }
  cLNav* nav() { return nav_.get(); }
  cFMGS_Root& root() { return root_; }

 private:
  gauge::testing::TestPanel panel_;
  cFrameTimer timer_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  std::unique_ptr<cLNav> nav_;
};

// Distance from a point to a built piece: to its line or circle abeam it, else to its nearer end.
double DistanceToPiece(const cPathSegment& s, const cLatLon& p);
// Points along a piece for drawing it: its ends, and every 3 degrees of an arc.
std::vector<cLatLon> PiecePoints(const cPathSegment& s);

// Draws the built pieces of a plan (leg paths and transitions, fixes with their names) as a PNG.
bool DrawPlanPng(const cFlightPlan& plan, const std::string& title, const std::string& hostPath, int size = 900);

}  // namespace path_samples
