#pragma once
// Where the module finds its files and what its settings are: the aircraft variant from the module's own
// path, the Documents paths, "mapdeck.ini" (read at start and on every 51st draw cycle) and "NavData.ini"
// (the navigation-data folder). Paths are module paths (backslashes) that os::MapPath turns into host paths.
#include <string>

namespace mapdeck {

// 11 A318/A319, 31 A320/A321, 99 Orbelline, 51 A330, 0 none: the first folder name of the table found in the
// module path decides.
int aircraftTypeCode(const std::string& modulePath);
// The same for the loaded module itself.
int aircraftTypeCode();

// "language.dll" in the simulator's folder: only its presence counts. It is never loaded as code.
bool resourceLibraryPresent();

struct DocumentPaths {
  std::string workingFolder;  // the simulator's folder
  std::string baseFolder;     // Documents + "\Kestrane\Tessaro" (or "\Kestrane\KestraneOrbelline" for 99)
  std::string fplFile, fplCopy, settingsFile, navDataSettings;
  std::string airportsFile, navaidsFile, waypointsFile;  // from "NavData.ini"
};
DocumentPaths& documentPaths();

// Builds the Documents paths; they stay empty without the resource library or a Documents folder.
void buildDocumentPaths(int typeCode);

struct GaugeSettings {
  int protoLevel = 0;  // "protoLevel": "H" 2, "M" 1, else 0
  int maxAmountDisplayedAirports = 150;
  int maxAmountDisplayedNDBs = 150;
  int maxAmountDisplayedVORDMEs = 150;
  int maxAmountDisplayedWaypoints = 150;
  int useFPLSegments = 1;
  int useDefaultPrinter = 1;
  int multiscanAutoOverride = 33;  // 33: no override
  int gcsOverride = 33;
  int gainValueOverride = 0;
  double tiltManualModeOverride = 0.0;
  int flightStatusOverride = 0;
  double tiltMultiLowerScanOverride = 0.0;
  double tiltMultiUpperScanOverride = 0.0;
  int wxBackgroundScan = 2;
  bool wxBackgroundScanProto = false;
  int doProtoTCASTestData = 0;
  bool statisticsDumpPending = false;  // "WXBackgroundScan" changed; the draw cycle serves it
};
GaugeSettings& gaugeSettings();

// Reads "mapdeck.ini" into gaugeSettings() (and the log level), logging the changes the module reports.
void readGaugeIni();
// Reads "NavData.ini" and builds the three navigation-data paths.
void readNavDataIni();

// The leading decimal number of a text (strtod/strtol semantics, C locale), 0 when there is none.
double leadingDouble(const std::string& text);
// A double from outside input as a 32-bit integer: truncated toward zero, saturated, NaN gives 0.
int saturatingInt(double value);

}  // namespace mapdeck
