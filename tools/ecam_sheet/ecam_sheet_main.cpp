// Draws every lower ECAM page in its normal and its failure state and writes them as one contact sheet:
// four pages a row, each page's normal state on the left of its failure state.
//   ecam_sheet [out.png] [tile size]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "monitordeck/frame/module_frame.h"
#include "platform/gauge/panel_store.h"
#include "tools/ecam_sheet/page_states.h"

using namespace monitordeck;

// Returns 2 for a bad tile size, 1 when the picture cannot be written and 0 otherwise.
int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs/ecam_lower_pages.png";
  // Text that is not a number becomes 0 and is caught by the range check.
  const int tile = argc > 2 ? std::atoi(argv[2]) : 340;
  if (tile < 100 || tile > 2000) {
    std::fprintf(stderr, "tile size must be 100..2000\n");
    return 2;
  }
  gauge::PanelStore store;
  // The services go in before the module starts and come out after it has shut down.
  ImportTable.panels.services = store.Bind();
  D2DModuleInit();
  RegisterNamedVars();
  const auto& cases = pagestates::AllCases();
  constexpr int kGap = 6, kPairsPerRow = 4;
  const int pairs = static_cast<int>(cases.size() / 2);
  // Rounds up, so 14 pairs make 4 rows.
  const int rows = (pairs + kPairsPerRow - 1) / kPairsPerRow;
  draw::RgbaImage sheet;
  sheet.width = kPairsPerRow * (2 * tile + 3 * kGap);
  sheet.height = rows * (tile + kGap) + kGap;
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 60);
  {
    // The inner scope destroys the gauge before D2DModuleDeinit runs.
    D2DGauge g;
    for (size_t i = 0; i < cases.size(); ++i) {
      pagestates::Apply(cases[i]);
      const draw::RgbaImage img = pagestates::DrawLower(g, tile);
      const int pair = static_cast<int>(i / 2), col = pair % kPairsPerRow, row = pair / kPairsPerRow;
      // A pair takes two tiles and three gaps. With tiles of 340, case 3 is the failure half of
      // pair 1: 6 + 698 + 346 = 1050.
      const int x0 = kGap + col * (2 * tile + 3 * kGap) + (cases[i].failure ? tile + kGap : 0);
      const int y0 = kGap + row * (tile + kGap);
      for (int y = 0; y < tile; ++y)
        std::memcpy(&sheet.pixels[(static_cast<size_t>(y0 + y) * sheet.width + x0) * 4],
                    &img.pixels[static_cast<size_t>(y) * tile * 4], static_cast<size_t>(tile) * 4);
    }
  }
  D2DModuleDeinit();
  ImportTable.panels.services = nullptr;
  std::string error;
  if (!draw::WritePng(out, sheet, &error)) {
    std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %zu pictures\n", out.c_str(), cases.size());
  return 0;
}
