// Drawing the six PERF pages (build the text items) and painting them into the gauge's 200 x 187 surface, as
// a key or the redraw every 30 passes does, with every field filled. PERF CLB in the climb is the worst case:
// each draw predicts the managed and the expedite climb to the PRED TO altitude. Each must stay well below a
// millisecond.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/import_table.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace {

// Times a draw and a paint of each PERF page in a given flight phase. The fixture supplies its own
// performance context and air data unit in place of the simulator's, and the phase given to the
// constructor reaches the pages through that context and through a hub hook. It then builds a
// minimal plan and fills the performance slots, so that the pages have values to format. As hub
// and root point at objects owned here, the destructor has to undo those links in a fixed order.
class PerfPagesBench {
 public:
  explicit PerfPagesBench(int phase) : panel_(ImportTable) {
    folder_ = std::filesystem::temp_directory_path() / ("perf_pages_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "Kestrane" / "Tessaro");
    os::SetDocumentsFolder(folder_.string());
    panel_.store().SetLVar("DC_ESS_Avail", 1.0);
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    ctx_ = new cPerfContext(&root_);
    // Has to be in place before the device is created, which is given the same context; hub and
    // device then work from one flight phase.
    hub_->perfContext = ctx_;
    ctx_->flightPhase = phase;
    // The hook reads the phase from the context at each call instead of keeping a copy. It
    // captures this fixture, so the destructor clears it before the context is deleted.
    hub_->hooks.flightPhase = [this](const cFMGC_Data&) { return ctx_->flightPhase; };
    root_.adiru = &adiru_;
    // Well below the PRED TO altitude of 31000 set further down, which leaves 28000 to climb in
    // the prediction.
    adiru_.pressureAltitude = 3000.0;
    device_ = new cMCDU_Device(ctx_, hub_, hub_->mcduLink);
    root_.mcdu = device_;
    cFlightPlan* p = hub_->activePlan();
    p->ClearWpts();
    // The plan consists of markers and one pseudo waypoint, without coordinates or legs. The
    // distances and predictions the pages show are therefore written by hand below.
    p->NewMarkerWpt(0, kRoleOrigin);
    p->NewMarkerWpt(1, kRoleDestination);
    p->NewPseudoWpt(1, 4, true);
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
    for (cFlightPlan* plan : hub_->plans) ctx_->ResetISA(plan);
    std::snprintf(p->origin->ident, sizeof p->origin->ident, "EDDF");
    std::snprintf(p->destination->ident, sizeof p->destination->ident, "EDDN");
    std::snprintf(p->origin->runwayName, sizeof p->origin->runwayName, "EDDF25C");
    std::snprintf(p->destination->approach, sizeof p->destination->approach, "ILS28");
    p->origin->airportSet = p->destination->airportSet = p->origin->runwaySet = 1;
    p->origin->runway.length = 13123;
    p->predicted = 1;
    p->distToDest = 250.0;
    // The results of DestinationWpt and TodWpt are used without a null check, so these lines must
    // stay after the waypoints are created.
    p->DestinationWpt()->predTime = 36000.0;
    p->DestinationWpt()->predFuel = 5400.0;
    p->TodWpt()->distToGo = 90.0;
    cPerfInitData* r = p->perf;
    // Every slot listed gets the same three-digit value, so that its field is drawn filled. The
    // specific values must follow this loop, or it would overwrite them: greenDot, for example,
    // goes from 150 to 210.
    for (cValueSlot* s : {&r->v1,          &r->vr,
                          &r->v2,          &r->flapRetr,
                          &r->slatRetr,    &r->greenDot,
                          &r->depTransAlt, &r->thrRedHeight,
                          &r->accHeight,   &r->engOutAccHeight,
                          &r->flexTemp,    &r->toShift,
                          &r->flaps,       &r->costIndex,
                          &r->mngClbSpeed, &r->mngCrzSpeed,
                          &r->mngDesSpeed, &r->clbSpeed,
                          &r->destTemp,    &r->destWindDir,
                          &r->destWindSpd, &r->arrTransAlt,
                          &r->vapp,        &r->mda,
                          &r->dh,          &r->appFlapRetr,
                          &r->appSlatRetr, &r->appGreenDot,
                          &r->vls,         &r->gaThrRedHeight,
                          &r->gaAccHeight, &r->gaEngOutAccHeight})
      *s = {1, 0, 150};
    r->greenDot.value = 210;
    r->clbSpeed.value = 290;
    r->flaps.value = 2;
    r->gw = {1, 0, 64000};
    r->clbPredToAlt = {1, 0, 31000};
    r->ths = {1, 0, 1.2};
    r->qnh = {1, 0, 1013.0};
    // One assignment fills all three Mach slots with 0.78.
    r->mngClbMach = r->mngCrzMach = r->mngDesMach = {1, 1, 0.78};
    instance_.width = 200;
    instance_.height = 187;
    instance_.rowPitch = 400;
    instance_.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
  }
  ~PerfPagesBench() {
    delete device_;
    // The air data unit is a member declared after root_, so it is destroyed first; clearing the
    // pointer keeps the root from holding a stale address while it is destroyed itself.
    root_.adiru = nullptr;
    hub_->hooks.flightPhase = nullptr;
    // Detached before the hub is deleted, because the context belongs to this fixture, which
    // deletes it after the hub.
    hub_->perfContext = nullptr;
    delete hub_;
    delete ctx_;
    std::filesystem::remove_all(folder_);
  }

  void DrawAndPaint(int page) {
    {
      // Scoped so that the items are published before the paint reads them.
      cMcduPageWork work(device_);
      device_->Page(page)->Draw();
    }
    PaintMcduScreen(&instance_, &painter_, device_, kMainLayout.xOffset, kMainLayout.yOffset,
                    kMainLayout.xScale, kMainLayout.yScale);
  }
  cMCDU_Device* device() { return device_; }

 private:
  gauge::testing::TestPanel panel_;
  std::filesystem::path folder_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cPerfContext* ctx_ = nullptr;
  cADIRU_Device adiru_{1};
  cMCDU_Device* device_ = nullptr;
  cMCDUPainter painter_;
  std::vector<uint16_t> pixels_ = std::vector<uint16_t>(200 * 187);
  GaugeInstance instance_;
};

void BM_DrawPerfPage(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  const int phase = static_cast<int>(state.range(1));
  PerfPagesBench bench(phase);
  // Selected once, ahead of the loop; the figure covers drawing and painting, not the page change.
  bench.device()->SelectPage(page, 0);
  for (auto _ : state) bench.DrawAndPaint(page);
  static const char* const kNames[] = {"TAKE OFF", "CLB", "CRZ", "DES", "APPR", "GO AROUND"};
  // The index is the distance from the take-off page, so the six page numbers must be consecutive
  // and in the order of the names. A page outside that range must not be registered below, as it
  // would read past the array.
  state.SetLabel(std::string(kNames[page - kPageTakeoffPerf]) + " in phase " + std::to_string(phase));
}
// The arguments are page and flight phase. CLB runs in phase 2 and again in phase 0, so that the
// draw with the climb predictions can be compared with one outside the climb.
BENCHMARK(BM_DrawPerfPage)
    ->Args({kPageTakeoffPerf, 0})
    ->Args({kPageClimbPerf, 2})
    ->Args({kPageClimbPerf, 0})
    ->Args({kPageCruisePerf, 3})
    ->Args({kPageDescentPerf, 4})
    ->Args({kPageApprPerf, 5})
    ->Args({kPageGoAroundPerf, 6})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
