// The export file as the ND reads it: the input is "MCDUFPLData.txt"; the ND takes its copy and reads it
// into the gauge's waypoint, segment and pseudo-waypoint records.
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_folders.h"
#include "mapdeck/nd/fpl_reader.h"
#include "mapdeck/nd/gauge.h"
#include "mapdeck/nd/nd_log.h"
#include "mapdeck/nd/settings.h"

namespace {

struct Nd {
  Nd() {
    static const char kAirports[] =
        "A,XAAA,First,47.1,8.0,1000,5000,2,4200\r\n"
        "R,25L,250,4200,150,0,0,0,47.1,8.01,0,3,0,0,0\r\n"
        "A,XBBB,Twin,46.9,8.0,1000,5000,1,9000\r\n";
    fuzz::Folders::Write(folders.sim() / "language.dll", "36864=test\n", 11);
    fuzz::Folders::Write(folders.sim() / "Cartella" / "NavData" / "airports.txt", kAirports, sizeof kAirports - 1);
    mapdeck::buildDocumentPaths(31);
    mapdeck::readNavDataIni();
    mapdeck::openProtocol(31);
    gauge = std::make_unique<mapdeck::TS_ND_Gauge>();
  }
  ~Nd() { mapdeck::closeProtocol(); }
  fuzz::Folders folders{"nd_export"};
  std::unique_ptr<mapdeck::TS_ND_Gauge> gauge;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Nd nd;
  fuzz::Folders::Write(nd.folders.tessaro() / "MCDUFPLData.txt", data, size);
  mapdeck::readFlightPlanFile(*nd.gauge);
  return 0;
}
