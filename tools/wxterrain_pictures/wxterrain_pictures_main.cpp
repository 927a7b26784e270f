// wxterrain_pictures OUTDIR: the radar picture of a synthetic storm cell at several tilts, gains and ranges,
// the windshield discharge patterns over a minute, and the terrain picture of the ridge ahead at several
// heights, as PNG files for the documentation.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "mapdeck/wxterrain/testing/fake_nd.h"
#include "mapdeck/wxterrain/wx_terrain_system.h"
#include "platform/draw/png_image.h"
#include "platform/os/runtime.h"
#include "tools/terrain_gen/terrain_relief.h"

using wxterrain::NdInputs;
using wxterrain::WxTerrainSystem;
using wxterrain::testing::FakeNd;

namespace {

// Unpacks 0xAARRGGBB words into R, G, B, A bytes. The source alpha is dropped and the result is
// opaque, so the caller's buffer must hold w * h words but need not have a meaningful alpha.
bool writeArgb(const std::string& path, const uint32_t* argb, int w, int h) {
  draw::RgbaImage img;
  img.width = w, img.height = h;
  img.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (int i = 0; i < w * h; ++i) {
    img.pixels[4 * i] = (argb[i] >> 16) & 0xFF;
    img.pixels[4 * i + 1] = (argb[i] >> 8) & 0xFF;
    img.pixels[4 * i + 2] = argb[i] & 0xFF;
    img.pixels[4 * i + 3] = 0xFF;
  }
  std::string error;
  if (!draw::WritePng(path, img, &error)) {
    std::fprintf(stderr, "wxterrain_pictures: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Storm: a cumulonimbus cell with heavy rain and hail at its core, 25 NM ahead, radius 10 NM.
std::string stormMetar(double lat, double lon, double stormLat, double stormLon) {
  // Offsets in NM on a flat earth, with the east one shortened by the latitude. A point 5 NM south
  // of the centre lands in the second ring, 4 to 7 NM.
  const double dn = (lat - stormLat) * 60, de = (lon - stormLon) * 60 * std::cos(lat * M_PI / 180);
  const double d = std::hypot(dn, de);
  if (d < 4) return "METAR XXXX BKN020&CB0400SDR020 ";
  if (d < 7) return "METAR XXXX BKN020&CB0400MHR020 ";
  if (d < 10) return "METAR XXXX BKN020&CU0400LMR020 ";
  return "METAR XXXX FEW250&CI0000NNN000 ";
}

// Plays the simulator's side: answers the cloud and weather requests that the system has queued in
// the fake. The lists are swapped out first, so a request raised while answering would land in the
// emptied lists and wait for the next call instead of changing a vector being looped over. Cloud
// ids come three to an index: 10000007 gives 7 / 3 = 2, and 75 ids cover indices 0 to 24.
void answer(FakeNd& nd, WxTerrainSystem& sys, double sLat, double sLon) {
  std::vector<FakeNd::Request> clouds, obs;
  clouds.swap(nd.cloudRequests);
  obs.swap(nd.observations);
  for (const auto& r : clouds)
    if (r.id >= 10000000u && r.id <= 10000074u) sys.markCloudStateReply((r.id - 10000000u) / 3, r.id, 0);
  for (const auto& r : obs) {
    const std::string m = stormMetar(r.b, r.c, sLat, sLon);
    // These 25 ids carry the scan index as their offset; other ids are stored under the id itself.
    if (r.id >= 4000000000u && r.id <= 4000000024u) {
      sys.processScanMetar(static_cast<int>(r.id - 4000000000u), m, 10000);
    } else {
      sys.putMetarToWXPrecipArray(true, r.id, m);
      sys.storeSkippedText(r.id, m);
    }
  }
}

// Builds a fresh system per picture, so no radar state carries over between settings. The first
// loop runs scans and replies for 900 steps to collect the weather; the second stops scanning and
// runs the worker whenever it is requested, which has to happen before the picture is copied.
bool radar(const std::string& dir, int rangeSelector, double tilt, double gain, bool multiscan, int mode) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.createCloudScans();
  NdInputs in;
  in.latitude = 47, in.longitude = 11, in.altitudeFt = 12000, in.headingTrue = 0;
  in.displayMode = mode, in.rangeSelector = rangeSelector, in.radarOn = true, in.wxSys = 0;
  in.tilt = tilt, in.tiltShown = tilt, in.gain = gain, in.multiscan = multiscan, in.flightPhase = 4;
  in.wxBackgroundScan = 0, in.terrBright = 20;
  sys.setInputs(in);
  // 25 minutes of latitude is 25 NM due north, straight ahead on heading 0.
  const double sLat = 47 + 25.0 / 60, sLon = 11;
  for (int f = 0; f < 900; ++f) {
    sys.processCloudScan();
    sys.doProcessWxRadar();
    answer(nd, sys, sLat, sLon);
    nd.advance(40);
  }
  for (int f = 0; f < 110; ++f) {
    sys.doProcessWxRadar();
    answer(nd, sys, sLat, sLon);
    if (sys.workerRequest()) sys.runWorkerCycle();
    nd.advance(40);
  }
  std::vector<uint32_t> pic(wxterrain::kPicturePixels);
  sys.copyDisplayPicture(pic.data());
  char name[128];
  // The settings go into the name, so calls that differ in them do not overwrite each other's
  // picture; a tilt of -3 appears as tilt-3.0.
  std::snprintf(name, sizeof name, "%s/radar_%s_%02.0fnm_tilt%+.1f_gain%.0f%s.png", dir.c_str(),
                mode == 3 ? "arc" : "rose", wxterrain::rangeNmFromSelector(rangeSelector), tilt, gain,
                multiscan ? "_multiscan" : "");
  std::printf("%s\n", name);
  return writeArgb(name, pic.data(), 340, 340);
}

bool discharge(const std::string& dir) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  // A fixed seed, so that the random sequence is the same from run to run.
  os::CrtSrand(7);
  NdInputs in;
  in.latitude = 10, in.trueAirspeedKt = 450, in.timeOfDay = 3, in.month = 7, in.frameMs = 40;
  sys.setInputs(in);
  // Set by hand, since no cloud scan runs here to find a cell.
  sys.nearestCbDistance = 5;
  sys.nearestHeavyPrecipDistance = 6;
  // Each column is one 40 ms frame; the upper band is the left pane, the lower the right; the height of
  // a mark is the pattern number.
  const int w = 1500, h = 90;
  std::vector<uint32_t> img(w * h, 0xFF000000);
  const double pos[2] = {0, 10};
  int frames = 0;
  for (int f = 0; frames < w && f < 200000; ++f) {
    sys.updatePirroEffect(pos);
    // Skips the quiet time before the first discharge; once a column is recorded, quiet frames are
    // recorded as well. After 30000 silent frames recording starts regardless, so the picture is
    // full by frame 31500 at the latest.
    if (f < 1500 * 20 && sys.pirroLeft() == 0 && sys.pirroRight() == 0 && frames == 0) continue;
    for (int side = 0; side < 2; ++side) {
      const int p = side == 0 ? sys.pirroLeft() : sys.pirroRight();
      // Draws upwards from the bottom of a band of 45 rows, 5 rows per pattern number: pattern 3
      // on the right fills rows 89 up to 75.
      for (int k = 0; k < p * 5; ++k)
        img[(side * 45 + 44 - k) * w + frames] = side == 0 ? 0xFF00E3E3 : 0xFFE4E400;
    }
    ++frames;
  }
  const std::string name = dir + "/discharge_patterns_60s.png";
  std::printf("%s\n", name.c_str());
  return writeArgb(name, img.data(), w, h);
}

bool terrain(const std::string& dir, const std::string& db, double altitudeFt, int mode) {
  FakeNd nd;
  WxTerrainSystem sys(nd);
  sys.setTerrainPath(db);
  NdInputs in;
  const double r = M_PI / 180, d = 20.5;
  // Places the aircraft 20.5 NM out along the 250-degree track, flying outwards, so the ridge
  // crest at 25 NM is 4.5 NM ahead. The latitude must be set first, because the longitude's scale
  // uses it.
  in.latitude = terrain_gen::kAirportLat + d * std::cos(250 * r) / 60;
  in.longitude = terrain_gen::kAirportLon + d * std::sin(250 * r) / (60 * std::cos(in.latitude * r));
  in.altitudeFt = altitudeFt, in.headingTrue = 250, in.groundSpeedKt = 300;
  in.displayMode = mode, in.rangeSelector = 2, in.ndTerr = 1, in.terrainEnabled = true, in.terrBright = 20;
  sys.setInputs(in);
  for (int f = 0; f < 200; ++f) {
    sys.setTerrainStateIfIdle();
    sys.processTerrOnND();
    nd.advance(40);
    // Ends the loop once the state is 2, but not before the 22nd pass; after 200 passes it goes on
    // with whatever is there.
    if (sys.terrainState() == 2 && f > 20) break;
  }
  nd.texts.clear();
  sys.drawTerrainAhead();
  char name[160];
  // The height is given relative to the crest, with sign and four digits: 500 ft above it becomes
  // +0500ft.
  std::snprintf(name, sizeof name, "%s/terrain_%s_40nm_ridge_%+05.0fft.png", dir.c_str(),
                mode == 3 ? "arc" : "rose", altitudeFt - terrain_gen::kRidgeMetres / 0.3048);
  std::printf("%s (TERR AHEAD %s)\n", name,
              sys.terrWarning()   ? "warning"
              : sys.terrCaution() ? "caution"
                                  : "none");
  return writeArgb(name, sys.terrainBitmap(), 340, 340);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wxterrain_pictures OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  bool ok = true;
  // The &= evaluates its right side even after a failure, so one picture that cannot be written
  // does not stop the rest, yet still makes the exit code 1.
  ok &= radar(dir, 2, 0.0, 25, false, 1);
  ok &= radar(dir, 2, -3.0, 25, false, 1);
  ok &= radar(dir, 2, 2.0, 25, false, 1);
  ok &= radar(dir, 2, 0.0, 40, false, 1);
  ok &= radar(dir, 2, 0.0, 15, false, 1);
  ok &= radar(dir, 1, 0.0, 25, false, 3);
  ok &= radar(dir, 3, 0.0, 25, false, 3);
  ok &= radar(dir, 2, 0.0, 25, true, 3);
  ok &= discharge(dir);
  const std::string db = (std::filesystem::temp_directory_path() / "wxterrain_pictures_db.dat").string();
  std::string error;
  // The four terrain pictures share this database, so it is written before them and removed after
  // the last. The box holds both the aircraft's position, near 49.92 N 8.07 E, and the ridge ahead
  // of it.
  if (!terrain_gen::WriteDatabase(db, 49, 51, 7, 10, &error)) {
    std::fprintf(stderr, "wxterrain_pictures: %s\n", error.c_str());
    return 1;
  }
  const double crest = terrain_gen::kRidgeMetres / 0.3048;
  // The crest is 1500 / 0.3048 = 4921 ft, so these fly at about 3421, 5421 and 7421 ft.
  for (double rel : {-1500.0, 500.0, 2500.0}) ok &= terrain(dir, db, crest + rel, 3);
  ok &= terrain(dir, db, crest - 1500, 1);
  std::filesystem::remove(db);
  return ok ? 0 : 1;
}
