// Drawing the general MCDU pages (RAD NAV with every receiver tuned, MCDU MENU, DATA INDEX on both pages,
// INIT A with a city pair) and painting them into the gauge's 200 x 187 surface, as a key or the periodic
// redraw does. Each must stay well below a millisecond.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/import_table.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "fmgs/pages/page_data_index.h"
#include "fmgs/pages/page_menu.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"

namespace {

// Times a draw and a paint of the general MCDU pages on one fixture that has something to show on
// each of them. The constructor tunes the radios, enters a city pair and a few INIT A values, and
// points a gauge instance at a pixel buffer. Show selects the page once, then DrawAndPaint is
// repeated in the timed loop. Hub, radio set and device are created in that order and deleted in
// reverse.
class GeneralPagesBench {
 public:
  GeneralPagesBench() : panel_(ImportTable) {
    folder_ = std::filesystem::temp_directory_path() / ("general_pages_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "Kestrane" / "Tessaro");
    os::SetDocumentsFolder(folder_.string());
    panel_.store().SetLVar("DC_ESS_Avail", 1.0);
    panel_.store().SetLVar("IRS1_Align_state", 1.0);
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    root_.radioSet = new cRadioSet(hub_, nullptr);
    device_ = new cMCDU_Device(hub_->perfContext, hub_, hub_->mcduLink);
    root_.mcdu = device_;
    cRadioSet& r = *root_.radioSet;
    // The frequency is passed as whole part and hundredths, so 114 and 20 stand for 114.20. VOR 1
    // is the one receiver tuned automatically; the others are manual, so RAD NAV is drawn with
    // both kinds.
    r.vor1.SetFrequency(true, 114, 20, CAbstractRadio::kTuneAuto);
    r.vor1.SetIdent("FFM");
    r.vor1.SetCourse(250);
    r.vor2.SetFrequency(true, 116, 70, CAbstractRadio::kTuneManual);
    r.vor2.SetIdent("TAU");
    r.ils.SetFrequency(true, 111, 35, CAbstractRadio::kTuneManual);
    r.ils.SetIdent("IFC");
    r.ils.SetCourse(249);
    r.adf1.SetFrequency(true, 338, 0, CAbstractRadio::kTuneManual);
    r.adf1.SetIdent("FW");
    r.adf2.SetFrequency(true, 410, 0, CAbstractRadio::kTuneManual);
    r.adf2.SetIdent("TAU");
    cFlightPlan* p = hub_->activePlan();
    std::snprintf(p->origin->ident, sizeof p->origin->ident, "EDDF");
    std::snprintf(p->destination->ident, sizeof p->destination->ident, "EDDN");
    // The city pair is set through idents and flags alone; no waypoints are added to the plan.
    p->origin->airportSet = p->destination->airportSet = 1;
    std::snprintf(p->perf->flightNumber, sizeof p->perf->flightNumber, "TSR123");
    p->perf->crzAlt = {1, 0, 35000};
    p->perf->costIndex = {1, 0, 80};
    instance_.width = 200;
    instance_.height = 187;
    instance_.rowPitch = 400;
    // The buffer already has its full size from its member initializer and is not resized
    // afterwards, so this pointer stays valid for the fixture's life.
    instance_.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
  }
  ~GeneralPagesBench() {
    delete device_;
    delete root_.radioSet;
    delete hub_;
    std::filesystem::remove_all(folder_);
  }

  void Show(int page) { device_->SelectPage(page, 0); }
  // One draw of the page (published for the painter when the page work ends) and one paint.
  void DrawAndPaint(int page) {
    {
      // The page work has to end before the paint below, or the painter would not yet have this
      // draw's items.
      cMcduPageWork work(device_);
      CMCDUPage* shown = device_->Page(page);
      // The menu's content is built by BuildScreen, which needs the concrete page type; the other
      // pages go through the common Draw.
      if (page == kPageMenu)
        static_cast<cMCDUPage_Menu*>(shown)->BuildScreen();
      else
        shown->Draw();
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
  cMCDU_Device* device_ = nullptr;
  cMCDUPainter painter_;
  // Written with parentheses to get 37400 pixels; braces around the number would make a vector
  // with a single element.
  std::vector<uint16_t> pixels_ = std::vector<uint16_t>(200 * 187);
  GaugeInstance instance_;
};

void BM_DrawGeneralPage(benchmark::State& state) {
  GeneralPagesBench bench;
  const int page = static_cast<int>(state.range(0));
  bench.Show(page);
  // The key acts on the page being shown, so it has to follow Show. Both halves of DATA INDEX
  // share one page number, and the key press is what tells them apart.
  if (state.range(1) == 2) bench.device()->KeyDispatch(kKeyNextPage);  // DATA INDEX 2/2
  for (auto _ : state) bench.DrawAndPaint(page);
  state.SetLabel(page == kPageRadNav      ? "RAD NAV"
                 : page == kPageMenu      ? "MCDU MENU"
                 : page == kPageDataIndex ? (state.range(1) == 2 ? "DATA INDEX 2/2" : "DATA INDEX 1/2")
                                          : "INIT A");
}
// The second argument is the sub-page. It matters for DATA INDEX alone; the other pages pass 1.
BENCHMARK(BM_DrawGeneralPage)
    ->Args({kPageRadNav, 1})
    ->Args({kPageMenu, 1})
    ->Args({kPageDataIndex, 1})
    ->Args({kPageDataIndex, 2})
    ->Args({kPageInitA, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
