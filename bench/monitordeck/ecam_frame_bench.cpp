// One ECAM frame at 340 x 340 through the canvas. The display draws about 25 frames a second, so a frame has
// a budget of a few milliseconds on one core. Two frames: the frame as the spine draws it today (clear, the
// brightness veil, the hand-over to the gauge image), and a frame with the load of a full engine/warning
// display drawn through the shared primitives (clipped dial arcs, ticks, figures, warning and memo lines).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "monitordeck/ecam/d2d_gauge.h"
#include "monitordeck/ecam/shared_state.h"
#include "monitordeck/frame/module_frame.h"
#include "platform/gauge/panel_store.h"

namespace monitordeck {
namespace {

// Two engines' dials, their figures and a full warning and memo area, drawn with the class's primitives.
class LoadedGauge : public D2DGauge {
 public:
  void DrawEngine1DialsCFM() override { Dials(108); }
  void DrawEngine2DialsCFM() override { Dials(232); }
  void DrawEngineDataCFM() override {
    for (int i = 0; i < 2; ++i) {
      const float x = 108 + 124 * i;
      DrawNumberText(FormatEcam12.get(), brushGreen, {0, 0, 2 * x, 2 * RowY1}, "85.2", 4, 85.2);
      DrawNumberText(FormatEcam12.get(), brushGreen, {0, 0, 2 * x, 2 * RowY4}, "512", 5, 512);
      DrawNumberText(FormatEcam11_5Right.get(), brushGreen, {x - 40, 0, x + 20, RowY5}, "88.1", 4, 88.1);
      DrawNumberText(FormatEcam11_5Right.get(), brushGreen, {x - 40, 0, x + 20, RowY5 + 20}, "1240", 5, 1240);
    }
    DrawLabelText(FormatEcam10.get(), brushCyan, {0, 0, 340, 2 * RowY3}, "N1", 1);
    DrawLabelText(FormatEcam10.get(), brushCyan, {0, 0, 340, 2 * RowY4}, "EGT", 1);
    DrawLabelText(FormatDisp10.get(), brushCyan, {0, 0, 340, 2 * RowY5}, "N2", 1);
    DrawLabelText(FormatEcam10Right.get(), brushCyan, {240, 10, 330, 30}, "TOGA 85.2@", 1);
    DrawLabelText(FormatEcam12Left.get(), brushWhite, {10, 200, 330, 220}, "FOB : 12340 KG", 1);
  }
  void DrawWarnings() override {
    GetSharedState().varBlock->WarningWindowEnd = 7;
    DrawWarningLine(brushRed, 1, 1, "ENG 1 FIRE", 60, 0, false);
    const char* lines[] = {"-THR LEVER 1.....IDLE",   "-ENG MASTER 1.....OFF",    "-ENG 1 FIRE P/B...PUSH",
                           "-AGENT1 AFT 10 S..DISCH", "-ATC..............NOTIFY", "-AGENT 2..........DISCH"};
    for (int i = 0; i < 6; ++i) DrawWarningLine(brushCyan, 0, i + 2, lines[i], 0, -40, false);
  }
  void DrawMemos() override {
    const char* memos[] = {"AP OFF",     "SPD BRK",    "PARK BRK", "APU AVAIL",
                           "SEAT BELTS", "NO SMOKING", "LDG LT"};
    for (int i = 0; i < 7; ++i) DrawMemoLine(i == 1 ? brushAmber : brushGreen, i + 1, memos[i]);
  }
  void DrawUpperDividers() override {
    DrawScaledLine(brushWhite, 1.5f, 10, 195, 330, 195);
    DrawScaledLine(brushWhite, 1.5f, 215, 205, 215, 330);
    DrawScaledLine(brushWhite, 1.5f, 170, 60, 170, 180);
  }

 private:
  void Dials(float cx) {
    const draw::SizeF size = renderTarget->GetSize();
    for (float cy : {DialY1, DialY2}) {
      DrawArc(brushWhite, 210, -30, cx, cy / (size.height / 340), DialRadius1, 2, true);
      DrawArc(brushRed, 5, -30, cx, cy / (size.height / 340), DialRadius1, 2, false);
      for (double a = 210; a >= -30; a -= 24)
        DrawRadialTick(brushWhite, a, cx * size.width / 340, cy, DialRadius1, size.width, size.height, 3, 0);
      DrawRadialTick(brushGreen, 90, cx * size.width / 340, cy, DialRadius1 + 2, size.width, size.height, 28,
                     0);
      DrawDotOnCircle(brushCyan, 60, cx * size.width / 340, cy, DialRadius1, size.width, size.height, 0);
    }
  }
};

struct Session {
  Session() {
    ImportTable.panels.services = store.Bind();
    D2DModuleInit();
    RegisterNamedVars();
    Var(LV_DC_ESS_Avail).value = 1;
    Var(LV_TS_MPL_ECAMU_Power).value = 17;
    surface_pixels.assign(340 * 340 * 4, 0);
    element.surface = {340, 340, 340 * 4, gauge::PixelFormat::Argb32, surface_pixels.data(), nullptr};
  }
  ~Session() {
    D2DModuleDeinit();
    ImportTable.panels.services = nullptr;
  }
  void Prepare(D2DGauge& g) {
    g.mode = 1;
    g.renderTarget = std::make_unique<draw::Canvas>(340, 340);
    g.CreateBrushes();
    g.element = &element;
  }
  gauge::PanelStore store;
  gauge::ElementHeader element{};
  std::vector<uint8_t> surface_pixels;
};

void BM_EcamFrameSpine(benchmark::State& state) {
  Session s;
  D2DGauge g;
  s.Prepare(g);
  for (auto _ : state) {
    s.element.image_flags |= gauge::IMAGE_ON_SCREEN;  // the simulator took the last picture
    g.RenderFrame();
    g.ReleaseTextFormats();
  }
}
BENCHMARK(BM_EcamFrameSpine)->Unit(benchmark::kMillisecond);

void BM_EcamFrameFullLoad(benchmark::State& state) {
  Session s;
  LoadedGauge g;
  s.Prepare(g);
  for (auto _ : state) {
    s.element.image_flags |= gauge::IMAGE_ON_SCREEN;
    g.RenderFrame();
    g.ReleaseTextFormats();
    benchmark::DoNotOptimize(s.surface_pixels.data());
  }
}
BENCHMARK(BM_EcamFrameFullLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace monitordeck
