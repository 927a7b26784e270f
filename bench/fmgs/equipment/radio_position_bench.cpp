// One radio and position pass over the full-size navigation data: the reception's three FS9GPS station
// searches with every receiver tuned, the position sources of both sides and the autotuning (its navaid
// query within 2.5 degrees, the ILS steps). The reception runs every tenth update pass and the autotuning
// every 24 s; a pass that has both is the worst the update thread sees.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/frame_timer.h"
#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/radio_autotune.h"
#include "fmgs/plan/fp_waypoint.h"
#include "host/fs9gps.h"
#include "platform/gauge/testing/test_panel.h"
#include "platform/os/paths.h"
#include "tools/navdata_gen/navdata_generator.h"

#ifndef NAVDATA_FULL_DIR
#define NAVDATA_FULL_DIR "/tmp/navdata_full"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path kSet = NAVDATA_FULL_DIR;
// This text is written to stamp.txt once the set has been generated and compared on the next
// start; any difference makes the fixture generate the set again.
const char* const kStamp = "seed 1 scale 1 v1";

// A file that cannot be opened gives an empty string, which never equals the stamp.
std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A VOR-DME of the set near the middle of the navaid file, where the data are dense.
bool PickStation(double* lat, double* lon, double* mhz) {
  std::ifstream in(kSet / "navaids.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The search starts at the middle line and runs to the end; a missing or empty file gives no
  // lines, so the function returns false.
  for (size_t i = lines.size() / 2; i < lines.size(); ++i) {
    char ident[16], name[64];
    int vor, dme;
    // The skipped %*d field is not counted, so a complete match is seven values. The widths 15 and
    // 63 leave room for the terminating zero in both buffers.
    if (std::sscanf(lines[i].c_str(), "%15[^,],%63[^,],%lf,%d,%d,%*d,%lf,%lf", ident, name, mhz, &vor, &dme,
                    lat, lon) == 7 &&
        vor && dme && *mhz < 118)
      return true;
  }
  return false;
}

struct Fixture {
  gauge::testing::TestPanel panel{ImportTable};
  std::unique_ptr<host::Fs9Gps> gps;
  cFrameTimer timer;
  cFMGS_Root root;
  cFMGC_Data* hub = nullptr;
  cFPWaypoint to;
  bool ok = false;
  std::string error;

  Fixture() {
    // The stamp is written only after the generator succeeds, so a run that failed halfway is
    // generated again next time.
    if (!fs::exists(kSet / "stamp.txt") || FirstLine(kSet / "stamp.txt") != kStamp) {
      NavDataGenOptions options;
      if (!GenerateNavData(kSet.string(), options, nullptr, &error)) return;
      std::ofstream(kSet / "stamp.txt") << kStamp << "\n";
    }
    // The ini file names the set by its last folder only, because the simulator folder is set to
    // its parent: /tmp/navdata_full becomes "navdata_full\" under /tmp.
    const fs::path docs = kSet.parent_path() / (kSet.filename().string() + "_documents");
    fs::create_directories(docs / "Kestrane" / "Tessaro");
    std::ofstream(docs / "Kestrane" / "Tessaro" / "NavData.ini")
        << "[NavData]\nuseCartella=1\npathCartella=" << kSet.filename().string() << "\\\n";
    os::SetSimulatorFolder(kSet.parent_path().string());
    os::SetDocumentsFolder(docs.string());

    double lat, lon, mhz;
    if (!PickStation(&lat, &lon, &mhz)) {
      error = "no VOR-DME in the set";
      return;
    }
    gps = std::make_unique<host::Fs9Gps>((kSet / "navaids.txt").string());
    gauge::PanelStore& store = panel.store();
    store.RegisterCCallback("FS9GPS", static_cast<gauge::IPanelCCallback*>(gps.get()));
    store.SetLVar("DC_ESS_Avail", 1);
    // 10 NM north of the station.
    const double aircraftLat = lat + 10.0 / 60.0;
    // Both tokens take fractions of a full turn: latitude 45 becomes 5,000,875 on a circle of
    // 4.0007e7, and longitude 90 becomes 2^46 on a circle of 2^48.
    store.SetToken(71, aircraftLat / 360.0 * 4.0007e7);
    store.SetToken(72, lon / 360.0 * 281474976710656.0);
    timer.now = 1.0;
    timer.previous = 0.95;
    root.frameTimer = &timer;
    // The order matters: the radio set is constructed from the hub and the ADIRU, so both must
    // exist before it.
    root.adiru = new cADIRU_Device(1);
    hub = new cFMGC_Data(&root);
    root.fmgcData = hub;
    root.adiru->link = hub;
    root.radioSet = new cRadioSet(hub, root.adiru);
    // The hook returns the address of this fixture's own waypoint, so the fixture must stay where
    // it was built.
    hub->hooks.toWaypoint = [this](const cFMGC_Data&) { return &to; };
    root.adiru->Update();
    hub->CheckPositionAccuracy();

    cRadioSet& r = *root.radioSet;
    // Adding 0.5 rounds before the cast: 113.35 MHz gives 11335, split into 113 and 35, even if
    // the product comes out just below 11335.
    const int f = static_cast<int>(mhz * 100 + 0.5);
    for (CAbstractRadio* radio :
         std::initializer_list<CAbstractRadio*>{&r.vor1, &r.vor2, &r.dme[0], &r.dme[1], &r.dme[2], &r.dme[3]})
      radio->SetFrequency(true, f / 100, f % 100, CAbstractRadio::kTuneManual);
    r.adf1.SetFrequency(false, 350, 0, CAbstractRadio::kTuneManual);
    r.UpdateReception();
    // Without a received ident and a full station list, the benchmark would time searches that
    // find little.
    ok = r.vor1.ident[0] != '\0' && gps->StationCount() > 10000;
    if (!ok) error = "the tuned station is not received";
  }
  ~Fixture() {
    delete root.radioSet;
    delete hub;
    delete root.adiru;
  }
};

// The fixture is built on the first call and shared by all repetitions, and so is a failed one,
// whose error each repetition then reports.
Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_RadioPositionPass(benchmark::State& state) {
  Fixture& f = Data();
  if (!f.ok) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  for (auto _ : state) {
    f.root.adiru->Update();
    f.root.radioSet->UpdateReception();
    f.hub->CheckPositionAccuracy();
    // The lock covers the autotuning but not the reception before it, and taking it is part of the
    // measured time.
    std::lock_guard<os::CriticalSection> lock(f.hub->fpLock);
    RadNavAutotune(f.hub);
    benchmark::DoNotOptimize(f.hub->positions[0].fmgcLat);
  }
}

// With 200 repetitions the index is 198, the second-largest time.
double P99(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[std::min(s.size() - 1, static_cast<size_t>(0.99 * s.size()))];
}

// One iteration per repetition makes each sample a single pass; more iterations would average the
// slow passes away before P99 sees them.
BENCHMARK(BM_RadioPositionPass)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p99", P99)
    ->ReportAggregatesOnly(true);

}  // namespace
