// The upper ECAM display with its full load: both engines running at take-off thrust, the A/THR target and
// demand, flaps and slats in transit, ENG 1 FIRE with its procedure, eight memos and the pushback
// detection, in both engine layouts; and one pass of the engine model with its table lookups.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "monitordeck/ecam/d2d_gauge.h"
#include "monitordeck/ecam/engine_model.h"
#include "monitordeck/ecam/perf_tables.h"
#include "monitordeck/ecam/shared_state.h"
#include "monitordeck/frame/module_frame.h"
#include "platform/gauge/panel_store.h"
#include "platform/os/paths.h"

namespace monitordeck {
namespace {

// Holds the full display state of one run. gauge.element and element.surface point into this
// object, so a Session has to stay where it was built, and pixels must not be resized once the
// surface is set.
struct Session {
  explicit Session(double typeIdent) {
    // The services are bound before the module starts and taken away after it has ended, so they
    // are there for as long as it runs.
    ImportTable.panels.services = store.Bind();
    D2DModuleInit();
    RegisterNamedVars();
    os::SetSimulatorFolder(BENCH_DATA_DIR);
    // Tables may still be held from before the folder was set; freeing them lets this run start
    // from BENCH_DATA_DIR.
    FreePerfTables();
    AircraftData& ad = *GetSharedState().aircraftData;
    ad.Set(AD_AMBIENT_TEMPERATURE, 15);
    ad.Set(AD_TOTAL_AIR_TEMPERATURE, 15);
    ad.Set(AD_TOTAL_WEIGHT, 150000);
    ad.Set(AD_SEA_LEVEL_PRESSURE, 29.92);
    ad.Set(AD_AMBIENT_PRESSURE, 29.92);
    ad.Set(AD_SIM_ON_GROUND, 1);
    ad.Set(AD_GENERAL_ENG_COMBUSTION_1, 1);
    ad.Set(AD_GENERAL_ENG_COMBUSTION_2, 1);
    ad.Set(AD_TURB_ENG_CORRECTED_N2_1, 97);
    ad.Set(AD_TURB_ENG_CORRECTED_N2_2, 96);
    ad.Set(AD_LEADING_EDGE_FLAPS_LEFT_PERCENT, 50);
    ad.Set(AD_PLANE_LATITUDE, 50);
    ad.Set(AD_PLANE_LONGITUDE, 8);
    const std::pair<NamedVarIndex, double> vars[] = {
        {LV_DC_ESS_Avail, 1},
        {LV_TS_MPL_ECAMU_Power, 20},
        {LV_TS_TypeIdent, typeIdent},
        {LV_0TURB_ENG_CORRECTED_N1_1, 70},
        {LV_0TURB_ENG_CORRECTED_N1_2, 69},
        {LV_Throttle_ani_fix_L, 25},
        {LV_Throttle_ani_fix_R, 25},
        {LV_FADEC_L, 50},
        {LV_FADEC_R, 50},
        {LV_TS_AP_ATHR, 1},
        {LV_AP_FADECLSpdDif, 85},
        {LV_AP_FADECRSpdDif, 85},
        {LV_AP_LpidOut2, 70},
        {LV_AP_RpidOut2, 70},
        {LV_FLAPS_LVR, 3},
        {LV_FLAP_PeCT, 30},
        {LV_ECAM_CALL_104, 1},
        {LV_MW_03a, 1},
        {LV_MEMO_03, 1},
        {LV_MEMO_06, 1},
        {LV_MEMO_11, 1},
        {LV_MEMO_13, 1},
        {LV_MEMO_16, 1},
        {LV_MEMO_17, 1},
        {LV_MEMO_20, 1},
        {LV_MEMO_21, 1},
        {LV_ECAM_U_IDLE_ON, 1},
    };
    // The pairs hold the index first, but SetNamedVar() takes the value first.
    for (const auto& [v, value] : vars) SetNamedVar(value, v);
    // These passes run before the timed loop, so whatever the model does on its first calls is not
    // measured.
    for (int i = 0; i < 50; ++i) UpdateEngineModel();
    pixels.assign(340 * 340 * 4, 0);
    // Four bytes a pixel: a row is 340 * 4 = 1360 bytes, the whole surface 462,400.
    element.surface = {340, 340, 340 * 4, gauge::PixelFormat::Argb32, pixels.data(), nullptr};
    gauge.mode = 1;
    gauge.renderTarget = std::make_unique<draw::Canvas>(340, 340);
    gauge.CreateBrushes();
    gauge.element = &element;
  }
  ~Session() {
    FreePerfTables();
    D2DModuleDeinit();
    ImportTable.panels.services = nullptr;
  }
  gauge::PanelStore store;
  gauge::ElementHeader element{};
  std::vector<uint8_t> pixels;
  D2DGauge gauge;
};

// typeIdent goes into LV_TS_TypeIdent and is the one difference between the two display
// benchmarks: 32 for CFM, 31 for IAE. The loop times the frame together with the release of its
// text formats.
void UpperFrame(benchmark::State& state, double typeIdent) {
  Session s(typeIdent);
  for (auto _ : state) {
    s.element.image_flags |= gauge::IMAGE_ON_SCREEN;  // the simulator took the last picture
    s.gauge.RenderFrame();
    s.gauge.ReleaseTextFormats();
    benchmark::DoNotOptimize(s.pixels.data());
  }
}

void BM_UpperDisplayCfm(benchmark::State& state) { UpperFrame(state, 32); }
void BM_UpperDisplayIae(benchmark::State& state) { UpperFrame(state, 31); }
BENCHMARK(BM_UpperDisplayCfm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpperDisplayIae)->Unit(benchmark::kMillisecond);

// Times the model alone, with nothing drawn in the loop. The argument is the same type identity as
// above, and a pass is short enough to be reported in microseconds.
void BM_EngineModelPass(benchmark::State& state) {
  Session s(static_cast<double>(state.range(0)));
  for (auto _ : state) UpdateEngineModel();
}
BENCHMARK(BM_EngineModelPass)->Arg(32)->Arg(31)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace monitordeck
