// The thank-you page: the libraries and data this display is built on, one line each.
#include "monitordeck/pages/credits_page.h"

#include "monitordeck/pages/page_kit.h"

namespace monitordeck {

namespace pages {

// Builds the thanks page in two steps: CreditLines returns three heading rows, the last of them
// empty, followed by the entries, and DrawCreditsPage draws one row per string below the title.
std::vector<std::string> CreditLines() {
  std::vector<std::string> lines = {"Special thanks to all", "testers/pilots/helpers", ""};
  // kCreditEntries must equal the number of names: more would not compile, fewer would leave null
  // pointers, from which no string may be built.
  static const char* const kThanks[kCreditEntries] = {
      "cairo graphics",
      "FreeType",
      "fontconfig",
      "DejaVu fonts",
      "pixman",
      "libpng",
      "zlib",
      "Anti-Grain Geometry",
      "UDT (UDP transport)",
      "GeographicLib",
      "World Magnetic Model",
      "GoogleTest",
      "Google Benchmark",
      "CMake and Ninja",
      "GCC and LLVM",
      "ccache",
      "Debian",
      "Linux",
      "ICAO std atmosphere (doc)",
  };
  for (const char* t : kThanks) lines.emplace_back(t);
  return lines;
}

}  // namespace pages

using namespace pages;

void D2DGauge::DrawCreditsPage() {
  if (!renderTarget || !FormatEcam16) return;
  Page p(*this);
  p.Text(FormatEcam16.get(), brushWhite, 170, 15, "THANKS");
  p.Line(brushDarkGrey, 1.2f, 145, 24, 195, 24);
  const std::vector<std::string> lines = CreditLines();
  // The 22 rows run from y 35 to 35 + 11.5 * 21 = 276.5.
  for (size_t i = 0; i < lines.size(); ++i)
    p.Text(FormatEcam12.get(), brushWhite, 170, 35 + 11.5 * i, lines[i]);
}

}  // namespace monitordeck
