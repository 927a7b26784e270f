// Drawing INIT B, FUEL PRED and PROG as the 30-pass redraw does (the page builds its text items under the
// page work, which publishes them) and painting them into the 400 x 374 surface of the gauge. Target: below
// 1 ms median per page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/import_table.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "fmgs/pages/page_prog.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace {

// Times one redraw of INIT B, FUEL PRED or PROG: the page's Draw followed by the paint into a
// 16-bit pixel buffer of the size set here. The fixture builds a two-airport plan, fills its fuel,
// weight and time slots directly, and gives PROG a performance context of its own in phase 3.
// DrawAndPaint ends the page work before it paints, because the painter shows what the page work
// has published. The benchmark function builds the fixture and selects the page ahead of the timed
// loop.
constexpr int kWidth = 400;
constexpr int kHeight = 374;

class PagesBench {
 public:
  PagesBench() : panel_(ImportTable) {
    folder_ = std::filesystem::temp_directory_path() / ("fuel_pages_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "Kestrane" / "Tessaro");
    os::SetDocumentsFolder(folder_.string());
    // The panel variables are in place before the hub and device exist, so that even a read during
    // their construction finds them.
    panel_.store().SetLVar("DC_ESS_Avail", 1.0);
    panel_.store().SetLVar("OPTALT", 350.0);
    panel_.store().SetLVar("RAW_OPTALT", 372.0);
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    device_ = new cMCDU_Device(hub_->perfContext, hub_, hub_->mcduLink);
    root_.mcdu = device_;
    cFlightPlan* p = hub_->activePlan();
    p->ClearWpts();
    p->AddLegWpt("EDDF", cLatLon{50.03, 8.57}, 0, kLegIF, kRoleOrigin, 0, 0.0);
    p->AddLegWpt("EDDN", cLatLon{49.5, 11.08}, 1, kLegTF, kRoleDestination, 0, 0.0);
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
    p->origin->airportSet = p->destination->airportSet = 1;
    std::snprintf(p->destination->ident, sizeof p->destination->ident, "EDDN");
    p->inUse = 1;
    p->predicted = p->predictedValid = 1;
    p->DestinationWpt()->predTime = 40000.0;
    p->crossTrack = 0.1;
    cPerfInitData* r = p->perf;
    // The figures are chosen to agree with each other: tow 68900 less tripFuel 4200 gives lw
    // 64700, and zfw 61200 plus fob 7600 gives gw 68800. Change them together.
    r->tripFuel = {1, 1, 4200};
    r->tripTime = {1, 1, 3900};
    r->zfw = {1, 0, 61200};
    r->zfwCg = {1, 0, 27.5};
    r->block = {1, 0, 8000};
    r->tow = {1, 1, 68900};
    r->lw = {1, 1, 64700};
    r->rteRsvFuel = {1, 1, 220};
    r->finalFuel = {1, 1, 1100};
    r->extraFuel = {1, 1, 900};
    r->extraTime = {1, 1, 1500};
    r->fob = {1, 1, 7600};
    r->gw = {1, 1, 68800};
    r->minDestFob = {1, 1, 2320};
    r->tripWind = {1, 1, -12};
    r->crzAlt = {1, 0, 35000};
    std::snprintf(r->flightNumber, sizeof r->flightNumber, "TSR123");
    hub_->positions[0].fmgcLat = 49.8;
    hub_->positions[0].fmgcLon = 9.9;
    auto* prog = static_cast<cMCDUPage_ProgTakeOff*>(device_->Page(kPageProgTakeOff));
    cruise_.flightPhase = 3;
    // The page keeps a pointer to a member of this fixture. That holds because the destructor body
    // deletes the device before the members are destroyed.
    prog->perf = &cruise_;
    std::snprintf(prog->reference.name, sizeof prog->reference.name, "EDDN");
    prog->reference.latitude = 49.498611;
    prog->reference.longitude = 11.078056;
    // Must come before the buffer's address is taken below; a later resize could move the pixels
    // and leave the instance pointing at freed memory.
    pixels_.resize(static_cast<size_t>(kWidth) * kHeight);
    instance_.width = kWidth;
    instance_.height = kHeight;
    // The pitch is in bytes: 400 pixels of two bytes make 800.
    instance_.rowPitch = kWidth * 2;
    instance_.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
  }
  ~PagesBench() {
    delete device_;
    delete hub_;
    std::filesystem::remove_all(folder_);
  }

  void DrawAndPaint(int page) {
    {
      // The inner block ends the page work, and so publishes the text items, before the paint
      // starts.
      cMcduPageWork work(device_);
      device_->Page(page)->Draw();
    }
    PaintMcduScreen(&instance_, &painter_, device_, kMainLayout.xOffset, kMainLayout.yOffset,
                    kMainLayout.xScale, kMainLayout.yScale);
  }

  gauge::testing::TestPanel panel_;
  std::filesystem::path folder_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cMCDU_Device* device_ = nullptr;
  // Declared after root_, so that the root is already constructed when its address is passed here.
  cPerfContext cruise_{&root_};
  cMCDUPainter painter_;
  std::vector<uint16_t> pixels_;
  GaugeInstance instance_;
};

void BM_DrawPage(benchmark::State& state) {
  PagesBench bench;
  const int page = static_cast<int>(state.range(0));
  bench.device_->SelectPage(page, 0);
  for (auto _ : state) {
    bench.DrawAndPaint(page);
    benchmark::DoNotOptimize(bench.pixels_.data());
  }
}
// Five repetitions are reported as aggregates, among them the median that the target refers to; in
// this unit the target is 1000.
BENCHMARK(BM_DrawPage)
    ->ArgName("page")
    ->Arg(kPageInitB)
    ->Arg(kPageFuelPred)
    ->Arg(kPageProgTakeOff)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
