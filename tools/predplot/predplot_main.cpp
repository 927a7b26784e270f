// predplot: draws the reference descent profile of a sample plan (a 400-NM route at FL350 with descent
// constraints) as a PNG: predplot [output.png].
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/predplot/pred_world.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string out = argc > 1 ? argv[1] : "ref_profile.png";
  const fs::path docs = fs::temp_directory_path() / "predplot_docs";
  fs::create_directories(docs / "Kestrane" / "Tessaro");
  int rc = 0;
  {
    pred_samples::PredWorld world(docs.string());
    world.MakePlan(16, 400, 45.0, 0.0, {{70.0, 3, 15000}, {47.0, 1, 10000}, {24.0, 2, 5000}});
    world.EnterPerf(35000, 10000);
    world.store().SetLVar("TS_AP_DIST2TOC", 120);
    world.store().SetLVar("MCDU_TOD2DEST_DIST", 118);
    // The first pass builds the reference and the prediction finds the T/D; the rebuild after it (as a plan
    // edit would make) extends the reference descent up to the T/D.
    world.Pass(0.05);
    world.Pass(0.1);
    world.plan()->profileBuilt = 0;
    world.Pass(0.05);
    if (!pred_samples::DrawRefProfilePng(
            *world.plan(), "Reference descent: 400-NM route at FL350, ZFW 60 t, block 10 t, CI 30", out)) {
      std::fprintf(stderr, "predplot: cannot write %s\n", out.c_str());
      rc = 1;
    } else {
      std::printf("%s\n", out.c_str());
    }
  }
  fs::remove_all(docs);
  return rc;
}
