// navdata_gen --out FOLDER [--seed N] [--scale X]: writes a full-size navigation data set.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/navdata_gen/navdata_generator.h"

// Exit status is 0 when the set was written, 1 when the generator reports an error and 2 for a bad
// command line.
int main(int argc, char** argv) {
  NavDataGenOptions options;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--out") && has_value) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--seed") && has_value) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--scale") && has_value) {
      options.scale = std::strtod(argv[++i], nullptr);
    } else {
      // An unknown option, or a known one without its value, drops a folder already given, so that
      // the check below prints the usage.
      out.clear();
      break;
    }
  }
  // Written as a negated range so that NaN, which fails every comparison, is refused too. Text
  // that is no number reads as 0 and is refused as well.
  if (out.empty() || !(options.scale > 0.0 && options.scale <= 10.0)) {
    std::fprintf(stderr, "usage: navdata_gen --out FOLDER [--seed N] [--scale X (0 < X <= 10)]\n");
    return 2;
  }
  NavDataGenSummary summary;
  std::string error;
  if (!GenerateNavData(out, options, &summary, &error)) {
    std::fprintf(stderr, "navdata_gen: %s\n", error.c_str());
    return 1;
  }
  std::printf(
      "%d airports, %d runways, %d navaids, %d waypoints, %d airway segments, %d procedure files, %lld "
      "bytes\n",
      summary.airports, summary.runways, summary.navaids, summary.waypoints, summary.airwayLines,
      summary.procedureFiles, static_cast<long long>(summary.bytes));
  return 0;
}
