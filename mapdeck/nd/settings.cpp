/*
 * Works out the paths and option values that callers read through two shared objects,
 * documentPaths() and gaugeSettings(). The type code found in the module path selects the
 * Documents folder in buildDocumentPaths, which also sets the names of the two ini files.
 * readGaugeIni and readNavDataIni then read those files, so the paths have to be built first. An
 * empty path stands for no file, and both readers then use the default given with each key.
 */
#include "mapdeck/nd/settings.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

#include "mapdeck/nd/nd_log.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"
#include "platform/os/runtime.h"

namespace mapdeck {

namespace {

constexpr struct {
  const char* folder;
  int code;
} kTypeFolders[] = {
    {"Kestrane Tessaro A318_A319 Base", 11},
    {"Kestrane Tessaro A320_A321 Base", 31},
    {"Kestrane Orbelline Base", 99},
    {"Kestrane Tessaro A330 Base", 51},
};

// Windows truncates the module path at 261 characters; the folder names are looked for in that much.
constexpr size_t kModulePathMax = 261;
constexpr unsigned kProfileBuffer = 260;

// The buffer holds 259 characters and the terminator, so a longer value arrives cut. readGaugeIni
// passes the same limit of 259 to its own reader.
std::string ProfileText(const char* section, const char* key, const char* def, const std::string& file) {
  char buffer[kProfileBuffer];
  os::GetPrivateProfileString(section, key, def, buffer, sizeof buffer, file);
  return buffer;
}

}  // namespace

// The search is case-sensitive and finds the name anywhere in the path. A folder name that ends
// beyond character 261 is not found and gives 0.
int aircraftTypeCode(const std::string& modulePath) {
  const std::string path = modulePath.substr(0, kModulePathMax);
  for (const auto& t : kTypeFolders)
    if (path.find(t.folder) != std::string::npos) return t.code;
  return 0;
}

int aircraftTypeCode() {
  // The address of a function in this module tells the call which module is meant, rather than the
  // host program.
  return aircraftTypeCode(os::ModuleFileName(reinterpret_cast<const void*>(&documentPaths)));
}

bool resourceLibraryPresent() {
  struct stat st;
  // A folder of that name does not count: the entry has to be a regular file.
  return ::stat(os::MapPath(os::SimulatorFolder() + "\\language.dll").c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

DocumentPaths& documentPaths() {
  static DocumentPaths paths;
  return paths;
}

GaugeSettings& gaugeSettings() {
  static GaugeSettings settings;
  return settings;
}

void buildDocumentPaths(int typeCode) {
  DocumentPaths& p = documentPaths();
  // The three navigation-data paths come from readNavDataIni and survive a rebuild. The other
  // paths are cleared first, so that an early return below leaves them empty and not stale.
  const DocumentPaths keep = p;
  p = DocumentPaths{};
  p.workingFolder = os::SimulatorFolder();
  p.airportsFile = keep.airportsFile;
  p.navaidsFile = keep.navaidsFile;
  p.waypointsFile = keep.waypointsFile;
  if (!resourceLibraryPresent()) return;
  const std::string documents = os::DocumentsFolder();
  if (documents.empty()) return;
  p.baseFolder = documents + (typeCode == 99 ? "\\Kestrane\\KestraneOrbelline" : "\\Kestrane\\Tessaro");
  p.fplFile = p.baseFolder + "\\MCDUFPLData.txt";
  p.fplCopy = p.baseFolder + "\\MCDUFPLData.cpy";
  p.settingsFile = p.baseFolder + "\\mapdeck.ini";
  p.navDataSettings = p.baseFolder + "\\NavData.ini";
}

double leadingDouble(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  // When strtod converts nothing, end stays at the start of the text. "12.5abc" gives 12.5, "abc"
  // gives 0.
  return end == s ? 0.0 : v;
}

int saturatingInt(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
  // values out of range. 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

void readGaugeIni() {
  GaugeSettings& s = gaugeSettings();
  // Read every 51st draw cycle on the gauge thread: the file is read once for all its keys, and a large one
  // only when it changed. An empty path is no file: every key takes its default.
  static os::ProfileFile profile;
  profile.Load(documentPaths().settingsFile);
  auto integer = [&](const char* section, const char* key, int def) {
    return profile.GetInt(section, key, def);
  };
  auto text = [&](const char* section, const char* key, const char* def) {
    return profile.GetString(section, key, def, kProfileBuffer - 1);
  };
  const std::string level = text("proto", "protoLevel", "L");
  // The first letter alone decides, and its case matters: "High" gives 2, "high" gives 0.
  s.protoLevel = level.empty() ? 0 : level[0] == 'H' ? 2 : level[0] == 'M' ? 1 : 0;
  // Set before the messages further down, so they are logged under the new level.
  protoLevel = s.protoLevel;
  s.maxAmountDisplayedAirports = integer("ND", "maxAmountDisplayedAirports", 150);
  s.maxAmountDisplayedNDBs = integer("ND", "maxAmountDisplayedNDBs", 150);
  s.maxAmountDisplayedVORDMEs = integer("ND", "maxAmountDisplayedVORDMEs", 150);
  s.maxAmountDisplayedWaypoints = integer("ND", "maxAmountDisplayedWaypoints", 150);
  s.useFPLSegments = integer("ND", "useFPLSegments", 1);
  s.useDefaultPrinter = integer("Print", "useDefaultPrinter", 1);
  s.multiscanAutoOverride = integer("WXRadar", "MultiscanAutoOverride", 33);
  s.gcsOverride = integer("WXRadar", "GCSOverride", 33);
  // Read as a decimal and then truncated: "2.7" becomes 2.
  s.gainValueOverride = saturatingInt(leadingDouble(text("WXRadar", "GainValueOverride", "0.0")));
  s.tiltManualModeOverride = leadingDouble(text("WXRadar", "TiltManualModeOverride", "0.0"));
  s.flightStatusOverride = integer("WXRadar", "FlightStatusOverride", 0);
  s.tiltMultiLowerScanOverride = leadingDouble(text("WXRadar", "TiltMultiLowerScanOverride", "0.0"));
  s.tiltMultiUpperScanOverride = leadingDouble(text("WXRadar", "TiltMultiUpperScanOverride", "0.0"));
  // The first read compares with the struct's default of 2, so a file that also says 2 reports no
  // change at start.
  const int previousScan = s.wxBackgroundScan;
  s.wxBackgroundScan = integer("WXRadar", "WXBackgroundScan", 2);
  if (s.wxBackgroundScan != previousScan) {
    protoInfo(0, protoFormat("Status changed by user to: WXBackgroundScan = %d", s.wxBackgroundScan));
    s.statisticsDumpPending = true;
  }
  s.wxBackgroundScanProto = integer("WXRadar", "WXBackgroundScanProto", 0) != 0;
  const int previousTcas = s.doProtoTCASTestData;
  s.doProtoTCASTestData = integer("proto", "doProtoTCASTestData", 0);
  // Just the steps 0 to 1 and 1 to 0 are reported. The new value is stored even while the protocol
  // is closed, so a change made then is not reported later.
  if (protocolIsOpen() && previousTcas == 0 && s.doProtoTCASTestData == 1)
    protoInfo(
        0, "TCAS: doProtoTCASTestData activated by user --------------------------------------------------");
  if (protocolIsOpen() && previousTcas == 1 && s.doProtoTCASTestData == 0)
    protoInfo(
        0,
        "TCAS: doProtoTCASTestData deactivated by user --------------------------------------------------");
}

void readNavDataIni() {
  DocumentPaths& p = documentPaths();
  p.workingFolder = os::SimulatorFolder();
  const std::string& file = p.navDataSettings;
  auto text = [&](const char* key, const char* def) {
    return file.empty() ? std::string(def) : ProfileText("NavData", key, def, file);
  };
  const std::string navigraph = text("pathNavigraph", "Navigraph\\NavData\\");
  const std::string cartella = text("pathCartella", "Cartella\\NavData\\");
  const std::string use = text("useCartella", "1");
  // The first character of the switch decides, and an empty value selects pathNavigraph. Both
  // folders are relative to the simulator's folder and need their closing backslash, because the
  // file names are appended directly.
  const std::string folder = p.workingFolder + "\\" + (!use.empty() && use[0] == '1' ? cartella : navigraph);
  p.airportsFile = folder + "airports.txt";
  p.navaidsFile = folder + "navaids.txt";
  p.waypointsFile = folder + "waypoints.txt";
}

}  // namespace mapdeck
