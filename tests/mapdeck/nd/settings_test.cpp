/*
 * Checks how ini files in the documents folder become gauge settings and file paths, and how two
 * helpers turn a folder name into a type code and a double into an int. The fixture tests write an
 * ini file, call readGaugeIni or readNavDataIni, and look at the objects behind gaugeSettings()
 * and documentPaths(). Those objects are shared by the whole process, so the fixture resets the
 * settings and builds the paths before each body runs.
 */
#include "mapdeck/nd/settings.h"

#include <cmath>
#include <fstream>

#include "mapdeck/nd/nd_log.h"
#include "nd_fixture.h"

namespace mapdeck {
namespace {

using testing::NdFolders;

// The order of the lookup table decides, not the position in the path: with both the A330 and the
// A320_A321 folder present the result is 31, although the A330 folder comes first. Matching is
// case-sensitive, and a path without a known folder gives 0, as does an empty one.
TEST(AircraftTypeCode, FirstFolderOfTheTableDecides) {
  const struct {
    const char* path;
    int code;
  } cases[] = {
      {"C:\\FSX\\SimObjects\\Airplanes\\Kestrane Tessaro A318_A319 Base\\panel\\mapdeck.dll", 11},
      {"C:\\FSX\\SimObjects\\Airplanes\\Kestrane Tessaro A320_A321 Base\\panel\\mapdeck.dll", 31},
      {"/x/Kestrane Orbelline Base/mapdeck.dll", 99},
      {"/x/Kestrane Tessaro A330 Base/mapdeck.dll", 51},
      {"/x/Kestrane Tessaro A330 Base/Kestrane Tessaro A320_A321 Base/m.dll", 31},
      {"/x/kestrane tessaro a320_a321 base/m.dll", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(aircraftTypeCode(c.path), c.code) << c.path;
}

// A plain cast of a double outside the int range, or of NaN, is undefined behaviour in C++. The
// helper therefore clamps to the nearest limit and maps NaN to 0; values in range lose their
// fraction towards zero, so -2.9 gives -2.
TEST(SaturatingInt, OutsideDoublesBecomeIntegersSafely) {
  EXPECT_EQ(saturatingInt(2.9), 2);
  EXPECT_EQ(saturatingInt(-2.9), -2);
  EXPECT_EQ(saturatingInt(1e300), 2147483647);
  EXPECT_EQ(saturatingInt(-1e300), -2147483647 - 1);
  EXPECT_EQ(saturatingInt(std::nan("")), 0);
}

class GaugeIni : public NdFolders {
 protected:
  void SetUp() override {
    NdFolders::SetUp();
    gaugeSettings() = GaugeSettings{};
    // Code 31 selects the Kestrane/Tessaro folder, which is where the tests below write their ini
    // files and look for the log.
    buildDocumentPaths(31);
  }
};

TEST_F(GaugeIni, MissingFileGivesDefaults) {
  readGaugeIni();
  const GaugeSettings& s = gaugeSettings();
  EXPECT_EQ(s.protoLevel, 0);
  EXPECT_EQ(s.maxAmountDisplayedAirports, 150);
  EXPECT_EQ(s.maxAmountDisplayedNDBs, 150);
  EXPECT_EQ(s.useFPLSegments, 1);
  EXPECT_EQ(s.useDefaultPrinter, 1);
  EXPECT_EQ(s.multiscanAutoOverride, 33);
  EXPECT_EQ(s.gcsOverride, 33);
  EXPECT_EQ(s.tiltManualModeOverride, 0.0);
  EXPECT_EQ(s.wxBackgroundScan, 2);
  EXPECT_FALSE(s.wxBackgroundScanProto);
  EXPECT_EQ(s.doProtoTCASTestData, 0);
}

// Section and key names match in any case, but the value of protoLevel does not: "HIGH" gives 2
// and "high" gives 0. A key that is present with unreadable text gives 0, not the default, so
// MultiscanAutoOverride=abc yields 0 and not 33.
TEST_F(GaugeIni, OverridesAndOddValues) {
  const struct {
    const char* ini;
    int GaugeSettings::*field;
    int expected;
  } ints[] = {
      {"[proto]\r\nprotoLevel=high\r\n", &GaugeSettings::protoLevel, 0},
      {"[proto]\r\nprotoLevel=HIGH\r\n", &GaugeSettings::protoLevel, 2},
      {"[proto]\nprotoLevel=M\n", &GaugeSettings::protoLevel, 1},
      {"[ND]\nuseFPLSegments=98\n", &GaugeSettings::useFPLSegments, 98},
      {"[ND]\nmaxAmountDisplayedNDBs=40\n", &GaugeSettings::maxAmountDisplayedNDBs, 40},
      {"[WXRadar]\nMultiscanAutoOverride=0\n", &GaugeSettings::multiscanAutoOverride, 0},
      {"[WXRadar]\nMultiscanAutoOverride=abc\n", &GaugeSettings::multiscanAutoOverride, 0},
      {"[wxradar]\ngainvalueoverride=12.9\n", &GaugeSettings::gainValueOverride, 12},
  };
  for (const auto& c : ints) {
    Write("Documents/Kestrane/Tessaro/mapdeck.ini", c.ini);
    // Without this reset a value left by the previous row could satisfy the next one.
    gaugeSettings() = GaugeSettings{};
    readGaugeIni();
    EXPECT_EQ(gaugeSettings().*c.field, c.expected) << c.ini;
  }
  Write("Documents/Kestrane/Tessaro/mapdeck.ini", "[WXRadar]\nTiltManualModeOverride=-2.6\n");
  readGaugeIni();
  EXPECT_DOUBLE_EQ(gaugeSettings().tiltManualModeOverride, -2.6);
}

// Bytes this process has read from files so far (Linux: the read calls' count in /proc/self/io).
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  // Each line there is a name with its colon, then a number, so the colon is part of the compared
  // word.
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
}

// The settings are read again every 51st draw cycle on the gauge thread: a large file unchanged is not read
// again, and a change of it is seen at the next read.
TEST_F(GaugeIni, LargeFileIsReadAgainOnlyWhenChanged) {
  std::string ini = "[WXRadar]\nGCSOverride=1\n";
  for (int i = 0; i < 40000; ++i) ini += "; padding line of a settings file that grew large over the years\n";
  Write("Documents/Kestrane/Tessaro/mapdeck.ini", ini + "[ND]\nuseFPLSegments=98\n");
  readGaugeIni();
  ASSERT_EQ(gaugeSettings().useFPLSegments, 98);
  ASSERT_GE(BytesRead(), 0) << "no /proc/self/io";
  const long long before = BytesRead();
  for (int i = 0; i < 20; ++i) readGaugeIni();
  // The file holds about 2.6 MB (40000 lines of 65 bytes) and is slightly longer than ini, so even
  // one full re-read in the 20 calls would break this limit. The small reads of the counter itself
  // fit well below it.
  EXPECT_LT(BytesRead() - before, static_cast<long long>(ini.size()));
  EXPECT_EQ(gaugeSettings().gcsOverride, 1);
  // The new text is one byte shorter ("0" for "98"), so the size differs even if both writes get
  // the same timestamp.
  Write("Documents/Kestrane/Tessaro/mapdeck.ini", ini + "[ND]\nuseFPLSegments=0\n");
  readGaugeIni();
  EXPECT_EQ(gaugeSettings().useFPLSegments, 0);
}

TEST_F(GaugeIni, BackgroundScanChangeIsReportedOnce) {
  protoOn = protoInfosOn = true;
  ASSERT_TRUE(openProtocol(31));
  // 2 is also the default, so this first read is no change and must not request a statistics dump.
  Write("Documents/Kestrane/Tessaro/mapdeck.ini", "[WXRadar]\nWXBackgroundScan=2\n");
  readGaugeIni();
  EXPECT_FALSE(gaugeSettings().statisticsDumpPending);
  Write("Documents/Kestrane/Tessaro/mapdeck.ini",
        "[WXRadar]\nWXBackgroundScan=1\n[proto]\ndoProtoTCASTestData=1\n");
  readGaugeIni();
  // The second read finds the same value 1, so it must add no further log line, and it must leave
  // the pending dump set.
  readGaugeIni();
  closeProtocol();
  const std::string log = Read("Documents/Kestrane/Tessaro/mapdeck.log");
  const std::string line = "Status changed by user to: WXBackgroundScan = 1";
  EXPECT_NE(log.find(line), std::string::npos);
  // Equal first and last positions mean a single occurrence; the check before it is needed because
  // a missing line would give npos for both.
  EXPECT_EQ(log.find(line), log.rfind(line));
  EXPECT_NE(log.find("TCAS: doProtoTCASTestData activated by user"), std::string::npos);
  EXPECT_TRUE(gaugeSettings().statisticsDumpPending);
}

// Only the first character of useCartella counts: "10" selects pathCartella, while "0" and an
// empty value select pathNavigraph. With no keys at all the built-in Cartella folder applies. The
// configured folder must end in its own backslash, since the file name is appended directly.
TEST_F(GaugeIni, NavDataFolderFromTheFirstCharacterOfUseCartella) {
  const struct {
    const char* ini;
    const char* folder;
  } cases[] = {
      {"", "Cartella\\NavData\\"},
      {"[NavData]\nuseCartella=10\npathCartella=C\\\npathNavigraph=N\\\n", "C\\"},
      {"[NavData]\nuseCartella=0\npathCartella=C\\\npathNavigraph=N\\\n", "N\\"},
      {"[NavData]\nuseCartella=\npathCartella=C\\\npathNavigraph=N\\\n", "N\\"},
  };
  for (const auto& c : cases) {
    Write("Documents/Kestrane/Tessaro/NavData.ini", c.ini);
    readNavDataIni();
    EXPECT_EQ(documentPaths().airportsFile, os::SimulatorFolder() + "\\" + c.folder + "airports.txt")
        << c.ini;
  }
}

TEST_F(GaugeIni, WithoutTheResourceLibraryEveryDocumentsPathIsEmpty) {
  std::filesystem::remove(root_ / "Sim" / "language.dll");
  buildDocumentPaths(31);
  EXPECT_TRUE(documentPaths().baseFolder.empty());
  EXPECT_TRUE(documentPaths().settingsFile.empty());
  EXPECT_EQ(documentPaths().workingFolder, os::SimulatorFolder());
  // This call still runs without the library. It shows that a failed build is not remembered: once
  // the file exists, the same call fills the paths.
  buildDocumentPaths(99);
  Write("Sim/language.dll", "x");
  buildDocumentPaths(99);
  EXPECT_EQ(documentPaths().baseFolder, os::DocumentsFolder() + "\\Kestrane\\KestraneOrbelline");
}

}  // namespace
}  // namespace mapdeck
