// pathplot: builds the sample flight plans with the path builder and draws their pieces as PNG files, and
// writes each sample's export file next to them.
//   pathplot OUT_DIR [--text]     (--text also lists every waypoint and piece)
#include <cstdio>
#include <filesystem>
#include <string>

#include "fmgs/plan/fp_waypoint.h"
#include "tools/pathplot/sample_plans.h"

// Returns 2 for wrong arguments, 1 if any picture could not be written and 0 otherwise. A third
// argument other than --text is refused.
int main(int argc, char** argv) {
  const bool text = argc == 3 && std::string(argv[2]) == "--text";
  if (argc != 2 && !text) {
    std::fprintf(stderr, "usage: pathplot OUT_DIR [--text]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  const fs::path docs = out / "docs_tmp";
  // The world receives this temporary folder as its documents folder, so the subfolders are made
  // before it is constructed.
  fs::create_directories(docs / "Kestrane" / "Tessaro");
  path_samples::SampleWorld world(docs.string());
  int failures = 0;
  // One world builds all the samples, so each plan is listed and drawn before the next Build call.
  for (path_samples::Sample s : path_samples::AllSamples()) {
    const cFlightPlan* plan = world.Build(s);
    const std::string name = path_samples::Name(s);
    if (text) {
      std::printf("== %s: %.2f NM to go\n", name.c_str(), plan->distToDest);
      for (const cFPWaypoint* w : plan->wpts) {
        std::printf("%-8s %s fix %.4f %.4f crs %.1f len %.2f r %.2f transition %d/%d (%d pieces)\n", w->ident,
                    LegTypeText(w->legType), w->fix.lat, w->fix.lon, w->course, w->legDist, w->radius,
                    w->transition.kind, w->transition.code, w->transition.segs.Count());
        // A nonzero kind prints as straight and zero as an arc. The waypoint's own pieces come
        // first, then those of its transition, marked "turn"; the count in the line above covers
        // only the latter.
        for (const cPathSegment& p : w->segs)
          std::printf("    %s %.4f,%.4f -> %.4f,%.4f  %.2f NM\n", p.kind ? "straight" : "arc", p.start.lat, p.start.lon,
                      p.end.lat, p.end.lon, p.length);
        for (const cPathSegment& p : w->transition.segs)
          std::printf("    turn %s %.4f,%.4f -> %.4f,%.4f  %.2f NM\n", p.kind ? "straight" : "arc", p.start.lat,
                      p.start.lon, p.end.lat, p.end.lon, p.length);
      }
    }
    const fs::path png = out / ("path_" + name + ".png");
    // A failed picture does not stop the run: the remaining samples are still built, and the count
    // decides the exit code.
    if (!path_samples::DrawPlanPng(*plan, name, png.string())) {
      std::fprintf(stderr, "pathplot: cannot write %s\n", png.c_str());
      ++failures;
    } else {
      std::printf("%s\n", png.c_str());
    }
  }
  // Deletes the temporary folder with everything in it once the last sample is done; the pictures
  // lie directly in the output folder and remain.
  fs::remove_all(docs);
  return failures ? 1 : 0;
}
