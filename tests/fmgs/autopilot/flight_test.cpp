// A whole flight played headless on the virtual clock: the phases from the gate to the gate, the pseudo
// waypoints in the export file, and a go-around that makes the missed approach the route.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmgs/path/fpl_export.h"
#include "fmgs/predictions/perf_context.h"
#include "../predictions/pred_fixture.h"

namespace {

class Flight : public pred_test::PredFixture {
 protected:
  Flight() {
    world_.hub()->hooks.writeFplData = [](cFMGC_Data& h, cFlightPlan* p) {
      WriteFplData(h, p, false, nullptr);
    };
  }
  // The export file as written last.
  std::string Export() {
    std::ifstream in(folders_.tessaro() / "MCDUFPLData.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(Flight, GateToGate) {
  world_.MakePlan(30, 600);
  world_.EnterPerf(35000, 10000);
  pred_samples::FlightSim sim(&world_, 150, 120);
  bool checkedCruise = false, checkedDescent = false;
  for (int i = 0; i < 10000 && sim.Step(2.0); ++i) {
    const int phase = world_.ctx()->flightPhase;
    // In cruise the plan holds T/D and DECEL at their predicted places: T/D within 0.05 NM of the gauge's
    // 120 NM (closer than that it is not moved), DECEL inside the last 20 NM; the export file has the DECEL.
    if (!checkedCruise && phase == 3 && world_.plan()->predicted) {
      int tods = 0, decels = 0;
      for (const cFPWaypoint* w : world_.plan()->wpts) {
        if (w->pseudoType == 4) {
          ++tods;
          EXPECT_NEAR(w->distToGo, 120.0, 0.05);
        }
        if (w->pseudoType == 6) {
          ++decels;
          EXPECT_LT(w->distToGo, 20.0);
          EXPECT_GT(w->distToGo, 2.0);
        }
      }
      EXPECT_EQ(tods, 1);
      EXPECT_EQ(decels, 1);
      EXPECT_NE(Export().find(",(DEC),"), std::string::npos);
      checkedCruise = true;
    }
    // Once descending, the T/D saved at the start of the descent is in the export file.
    if (!checkedDescent && phase == 4 && world_.plan()->predicted) {
      EXPECT_NE(Export().find("PSD,NO,(T/D),"), std::string::npos);
      checkedDescent = true;
    }
    ASSERT_TRUE(std::isfinite(world_.hub()->managed.speed));
  }
  EXPECT_TRUE(checkedCruise);
  EXPECT_TRUE(checkedDescent);
  EXPECT_EQ(sim.phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 0}));
  EXPECT_EQ(world_.store().GetLVar("MCDU_FLT_PHS"), 0.0);
  EXPECT_GT(sim.referenceRebuilds, 10);  // every sequenced waypoint changes the plan
}

TEST_F(Flight, GoAroundMakesTheMissedApproachTheRoute) {
  cFlightPlan* plan = world_.MakePlan(10, 200);
  const int dest = plan->IndexOfDestination();
  const cLatLon d = plan->WptAt(dest)->fix;
  plan->AddLegWpt("MAP1", {d.lat + 0.1, d.lon + 0.1}, dest + 1, kLegTF, kRoleMissedApproach, 0, 45.0);
  plan->AddLegWpt("MAP2", {d.lat + 0.2, d.lon}, dest + 2, kLegTF, kRoleMissedApproach, 0, 0.0);
  world_.EnterPerf(20000, 8000);
  pred_samples::FlightSim sim(&world_, 60, 70);
  sim.goAroundAtNm = 3.0;
  for (int i = 0; i < 10000 && sim.Step(2.0);) ++i;
  EXPECT_EQ(sim.phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  const int map2 = plan->IndexOfIdent("MAP2", 0);
  ASSERT_GE(map2, 0);
  EXPECT_EQ(plan->WptAt(map2)->role, kRoleEnRoute);
  EXPECT_GT(plan->IndexOfDestination(), map2);
  EXPECT_EQ(world_.ctx()->flightPhase, 6);
}

}  // namespace
