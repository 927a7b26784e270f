// Painting a full MCDU page (14 rows of 24 characters in all nine colours, both fonts) into the 200 x 187
// RGB555 surface of the gauge, as POST_DRAW does once per simulator frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_painter.h"
#include "platform/gauge/testing/test_panel.h"

namespace {

class FullPage : public CMCDUPage {
 public:
  explicit FullPage(cMCDU_Device* device) : CMCDUPage(device) {}
  void Activate(int) override { Draw(); }
  void Draw() override {
    static const char* const kRows[] = {"ABCDEFGHIJKLMNOPQRSTUVWX",
                                        "YZ0123456789<>()[]*+-./:", "%\"'!#$&\\\\\\\\ABCDEFGHIJKLMN"};
    // Colour, font flag and text cycle separately: with nine colours, row 10 takes colour 1, a
    // false flag and the second text.
    for (int row = 0; row < kMcduRows; ++row)
      SetTextItem(0, row, row, row % kMcduColourCount, row % 2 == 1, kRows[row % 3]);
    // The end marker goes in the item after the last row, so the item array needs at least one
    // slot more than kMcduRows.
    items[kMcduRows].row = kMcduEndRow;
  }
  void AirportKey(int) override {}
};

void BM_PaintFullPage(benchmark::State& state) {
  gauge::testing::TestPanel panel(ImportTable);
  panel.store().SetLVar("DC_ESS_Avail", 1.0);
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  auto device = std::make_unique<cMCDU_Device>(nullptr, nullptr, nullptr);
  device->InstallPage(kPageAircraftData, new FullPage(device.get()));
  device->SelectPage(kPageAircraftData, 0);
  cMCDUPainter painter;
  // The vector owns the surface and the instance only points into it, so it must not be resized
  // while painting.
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
  GaugeInstance instance;
  instance.width = width;
  instance.height = height;
  // The pitch is in bytes, two per RGB555 pixel: a width of 200 gives 400.
  instance.rowPitch = width * 2;
  instance.pixels = reinterpret_cast<uint8_t*>(pixels.data());
  for (auto _ : state) {
    PaintMcduScreen(&instance, &painter, device.get(), kMainLayout.xOffset, kMainLayout.yOffset,
                    kMainLayout.xScale, kMainLayout.yScale);
    benchmark::DoNotOptimize(pixels.data());
  }
}
// The second size is four times the first in each direction, so it has 598,400 pixels against
// 37,400 and shows how the cost grows with the surface.
BENCHMARK(BM_PaintFullPage)->Args({200, 187})->Args({800, 748})->Unit(benchmark::kMicrosecond);

}  // namespace
