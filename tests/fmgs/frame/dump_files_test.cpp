// Dump files on a real hub with its radios, path builder and MCDU (DIR TO page): a save and a restore give
// the same file again; a bad file changes nothing and says why; the automatic snapshots stop at four; the
// save and load triggers take only a base name from the environment.
#include "fmgs/path/dump_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/equipment/radio_set.h"
#include "fmgs/frame/save_load_triggers.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/path/lnav.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "fmgs/plan/plan_dump.h"
#include "platform/os/paths.h"
#include "tests/fmgs/plan/dump_sample.h"
#include "tests/fmgs/plan/plan_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}
void PutI32(std::vector<uint8_t>* b, size_t at, int32_t v) { std::memcpy(b->data() + at, &v, 4); }

class DumpFilesTest : public ::testing::Test {
 protected:
  DumpFilesTest() : panel_(ImportTable), folders_(true) {
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    root_.lnav = new cLNav(hub_);
    InstallPathBuilderHooks(hub_, root_.lnav);
    root_.radioSet = new cRadioSet(hub_, nullptr);
    device_ = new cMCDU_Device(nullptr, hub_, hub_->mcduLink);
    root_.mcdu = device_;
    // The triggers remember their last state for the module's life: start from all clear.
    for (const char* t :
         {"VMC_SAVE_TRIGGER", "VMC_AUTOSAVE_TRIGGER", "VMC_LOAD_TRIGGER", "VMC_AUTOLOAD_TRIGGER"})
      Set(t, 0);
    SaveLoadTriggers(hub_);
    folders_.Log();
  }
  ~DumpFilesTest() override {
    delete device_;
    root_.mcdu = nullptr;
    delete root_.radioSet;
    root_.radioSet = nullptr;
    delete hub_;
    root_.fmgcData = nullptr;
    delete root_.lnav;
    root_.lnav = nullptr;
    for (const char* e : {"VMC_SAVE", "VMC_AUTOSAVE", "VMC_LOAD", "VMC_AUTOLOAD"}) ::unsetenv(e);
  }

  void Set(const std::string& lvar, double v) { panel_.store().SetLVar(lvar, v); }
  double Get(const std::string& lvar) { return panel_.store().GetLVar(lvar); }
  cLNavServices* Services() { return root_.lnav->Services(); }
  cFlightPlan* Plan() { return hub_->planInUse; }

  // The sample plan in the plan in use, with the radios tuned and a DIR TO radial.
  void Prepare() {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    Plan()->ClearWpts();
    dump_sample::Fill(Plan());
    cRadioSet& r = *root_.radioSet;
    r.vor1.SetFrequency(true, 110, 60, CAbstractRadio::kTuneManual);
    r.vor1.SetCourse(270);
    r.ils.SetFrequency(true, 109, 90, CAbstractRadio::kTuneManual);
    r.ils.SetCourse(250);
    panel_.store().SetAircraftVar(613, 1, 415500, "hertz");
    Services()->RestoreDirRadial(123);
  }
  // The plan in use as a dump holds it.
  std::vector<uint8_t> Snapshot() {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    cDumpExtras none;
    return EncodeDump(*Plan(), none, nullptr);
  }
  bool Logged(const std::string& prefix) { return !folders_.Log(prefix).empty(); }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cMCDU_Device* device_ = nullptr;
};

TEST_F(DumpFilesTest, SaveAndRestoreGiveTheSameFileAndState) {
  Prepare();
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    WriteDump(*hub_, Plan(), "flight.fms", Services());
  }
  const std::vector<uint8_t> saved = ReadBytes(folders_.tessaro() / "flight.fms");
  ASSERT_EQ(saved.size(), 913u + 6 * 526 + 3 * 104 + 5 * 32 + kDumpEntryMarksSize);
  std::vector<std::string> log = folders_.Log("[DMPw]");
  EXPECT_EQ(log.front(), "[DMPw] Dump to flight.fms started.");
  EXPECT_EQ(log.back().rfind("[DMPw] Total ", 0), 0u);

  // Everything changes: another route, other tuning, a temporary plan.
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    Plan()->ClearWpts();
    Plan()->perf->crzAlt = {1, 0, 12000};
    hub_->tmpyPlan()->inUse = 1;
    root_.radioSet->vor1.SetFrequency(true, 117, 0, CAbstractRadio::kTuneManual);
    Services()->DeleteRadialIn(false);
  }
  ASSERT_TRUE(ReadDump(*hub_, nullptr, "flight.fms", Services()));
  const std::string written = log.back();
  log = folders_.Log("[DMPr]");
  EXPECT_EQ(log.back(),
            "[DMPr] Total " + written.substr(13, written.find(" items") - 13) + " items read, rev: 150310.");
  EXPECT_EQ(hub_->tmpyPlan()->inUse, 0);  // the whole state was reset first
  EXPECT_EQ(Get("MCDU_Cruisealt"), 35000.0);
  EXPECT_EQ(Get("MCDU_VOR1"), 110.6);
  EXPECT_EQ(Get("MCDU_VOR1_CRS"), 270.0);
  EXPECT_EQ(Get("MCDU_ADF1"), 415.5);
  EXPECT_EQ(Get("MCDU_Trans_alt"), 0.0);  // flight phase 2: the arrival's, which was not entered
  EXPECT_EQ(Get("MCDU_ZFW"), 60.5);
  // DF421, the plan's second entry, is the first waypoint line: the origin placeholder before it has none.
  EXPECT_EQ(Get("MCDUFlightPlanNextToIndex"), 0.0);
  EXPECT_TRUE(fs::exists(folders_.tessaro() / "MCDUFPLData.txt"));

  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    WriteDump(*hub_, Plan(), "again.fms", Services());
  }
  EXPECT_EQ(ReadBytes(folders_.tessaro() / "again.fms"), saved);
}

// The alternate a crew saved comes back with its plan; a dump of before, which ends at the entry marks, still
// loads (without an alternate).
TEST_F(DumpFilesTest, TheAlternateComesBackAndOlderDumpsStillLoad) {
  Prepare();
  const size_t withoutAltn = 913u + 6 * 526 + 3 * 104 + 5 * 32 + kDumpEntryMarksSize;
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    cFlightPlan* altn = hub_->altnPlan();
    altn->ClearWpts();
    altn->origin->CopyFrom(*Plan()->destination);
    CopyText(altn->destination->ident, 20, "LOWS");
    altn->destination->airportSet = 1;
    altn->NewMarkerWpt(0, kRoleOrigin);
    altn->AddLegWpt("SBG", {47.97, 12.89}, 1, kLegTF, kRoleEnRoute, 0, 0.0);
    altn->AddLegWpt("LOWS", {47.79, 13.0}, 2, kLegTF, kRoleDestination, 0, 0.0);
    WriteDump(*hub_, Plan(), "altn.fms", Services());
  }
  const std::vector<uint8_t> saved = ReadBytes(folders_.tessaro() / "altn.fms");
  ASSERT_GT(saved.size(), withoutAltn);
  hub_->ResetAllData(false);
  ASSERT_FALSE(hub_->altnPlan()->HasAirports());
  ASSERT_TRUE(ReadDump(*hub_, nullptr, "altn.fms", Services()));
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    const cFlightPlan* altn = hub_->altnPlan();
    EXPECT_TRUE(altn->HasAirports());
    EXPECT_STREQ(altn->destination->ident, "LOWS");
    ASSERT_EQ(altn->WptCount(), 3);
    EXPECT_STREQ(altn->WptAt(1)->ident, "SBG");
    EXPECT_STREQ(Plan()->destination->ident, "LOWW");
    // Saved again, the same bytes.
    WriteDump(*hub_, Plan(), "again.fms", Services());
  }
  EXPECT_EQ(ReadBytes(folders_.tessaro() / "again.fms"), saved);

  // The same file as a dump of before wrote it: the plan loads, the alternate is none.
  WriteBytes(folders_.tessaro() / "old.fms",
             std::vector<uint8_t>(saved.begin(), saved.begin() + withoutAltn));
  ASSERT_TRUE(ReadDump(*hub_, nullptr, "old.fms", Services()));
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  EXPECT_FALSE(hub_->altnPlan()->HasAirports());
  EXPECT_STREQ(Plan()->destination->ident, "LOWW");
  EXPECT_STREQ(Plan()->WptAt(2)->ident, "TOBAK");
}

// A save on a full disk: the save of before stays whole and loads, the crew is told, the log says why, and no
// temporary is left behind. The automatic snapshots fail only in the log.
TEST_F(DumpFilesTest, ASaveOnAFullDiskKeepsTheSaveOfBefore) {
  std::vector<std::string> shown;
  hub_->hooks.showMessage = [&](cFMGC_Data&, int, const char* text) { shown.push_back(text); };
  Prepare();
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    WriteDump(*hub_, Plan(), "myflight.fms", Services());
  }
  const std::vector<uint8_t> saved = ReadBytes(folders_.tessaro() / "myflight.fms");
  ASSERT_FALSE(saved.empty());
  os::SimulateFullDisk(true);
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    Plan()->ClearWpts();
    WriteDump(*hub_, Plan(), "myflight.fms", Services());
    WriteDump(*hub_, Plan(), nullptr, Services());
  }
  os::SimulateFullDisk(false);
  EXPECT_EQ(ReadBytes(folders_.tessaro() / "myflight.fms"), saved);
  EXPECT_EQ(shown, std::vector<std::string>{"NOT ALLOWED"});
  const std::vector<std::string> log = folders_.Log("[DMPw] ");
  EXPECT_EQ(std::count(log.begin(), log.end(), "[DMPw] Write error [28;No space left on device]."), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "[DMPw] Total 0 items written, rev: 150310."), 2);
  for (const auto& e : fs::directory_iterator(folders_.tessaro()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  ASSERT_TRUE(ReadDump(*hub_, nullptr, "myflight.fms", Services()));
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  EXPECT_STREQ(Plan()->WptAt(2)->ident, "TOBAK");
}

TEST_F(DumpFilesTest, ABadFileLeavesEverythingAsItWas) {
  Prepare();
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    WriteDump(*hub_, Plan(), "good.fms", Services());
  }
  const std::vector<uint8_t> good = ReadBytes(folders_.tessaro() / "good.fms");
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    Plan()->perf->crzAlt = {1, 0, 24000};  // so that a reset would show
  }
  const std::vector<uint8_t> before = Snapshot();
  const size_t fixed1 = 631 + 526 + 8;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>*)> damage;  // null: no file at all
    const char* logged;
  } cases[] = {
      {"missing", nullptr, "[DMPr] Failed to open file [2;2;No such file or directory]."},
      {"empty", [](auto* b) { b->clear(); }, "[DMPr] bad.fms refused (file of 0 bytes); nothing changed."},
      {"truncated", [](auto* b) { b->resize(b->size() / 2); },
       "[DMPr] bad.fms refused (truncated waypoint 2); nothing changed."},
      {"foreign version", [](auto* b) { PutI32(b, 0, 150309); },
       "[DMPr] Format compatibility error: 150309 vs 150310."},
      {"huge count", [](auto* b) { PutI32(b, 627, 0x7fffffff); },
       "[DMPr] bad.fms refused (waypoint count 2147483647 out of range); nothing changed."},
      {"bad enum", [&](auto* b) { PutI32(b, fixed1 + 63, 99); },
       "[DMPr] bad.fms refused (bad leg type 99); nothing changed."},
  };
  for (const Case& c : cases) {
    fs::remove(folders_.tessaro() / "bad.fms");
    if (c.damage) {
      std::vector<uint8_t> bytes = good;
      c.damage(&bytes);
      WriteBytes(folders_.tessaro() / "bad.fms", bytes);
    }
    Set("MCDU_Cruisealt", -1);
    EXPECT_FALSE(ReadDump(*hub_, nullptr, "bad.fms", Services())) << c.name;
    const std::vector<std::string> log = folders_.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), c.logged), log.end()) << c.name << ": " << log.back();
    EXPECT_EQ(Snapshot(), before) << c.name;
    EXPECT_EQ(Get("MCDU_Cruisealt"), -1.0) << c.name;
  }
}

TEST_F(DumpFilesTest, AutomaticSnapshotsStopAtFourAndNamedOnesDoNotCount) {
  const int start = DumpCounter();
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  WriteDump(*hub_, Plan(), "named.fms", Services());
  EXPECT_EQ(DumpCounter(), start);
  folders_.Log();
  // The path builder's and flight phase's way in: the services, whichever page stands in front.
  for (int i = start; i < 5; ++i) Services()->WriteDump(Plan());
  std::vector<std::string> started = folders_.Log("[DMPw] Dump #");
  ASSERT_EQ(started.size(), static_cast<size_t>(4 - std::min(start, 4)));
  for (int n = start; n < 4; ++n) {
    EXPECT_EQ(started[n - start], "[DMPw] Dump #" + std::to_string(n) + " started.");
    EXPECT_TRUE(fs::exists(folders_.tessaro() / ("FMGS" + std::to_string(n) + ".dmp")));
  }
  EXPECT_FALSE(fs::exists(folders_.tessaro() / "FMGS4.dmp"));
  Services()->WriteDump(Plan());
  EXPECT_TRUE(folders_.Log("[DMPw]").empty());
}

TEST(DumpFileNameTest, OnlyABaseNameInTheDocumentsFolder) {
  const struct {
    const char* value;
    const char* name;
  } cases[] = {
      {"C:\\Users\\x\\Documents\\Flight Simulator X Files\\myflight.FLT", "myflight.fms"},
      {"/home/x/flights/myflight.FLT", "myflight.fms"},
      {"C:\\x\\a/b.FLT", "b.fms"},
      {"C:\\x\\a/../../../../t.FLT", ""},  // climbs out through a '/' component
      {"C:\\x\\..\\t.FLT", ""},
      {"..\\t.FLT", ""},
      {"C:\\x\\myflight", ""},  // no three-letter extension
      {"C:\\x\\myflight.FLTX", ""},
      {"myflight.FLT", ""},  // no folder
      {"C:\\x\\Setup.FLT", ""},
      {"C:\\x\\Custom4.abc", ""},
      {"C:\\x\\setup.FLT", "setup.fms"},  // the exclusions are case-sensitive
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DumpFileName(c.value), c.name) << c.value;
  EXPECT_EQ(DumpFileName(nullptr), "");
  EXPECT_EQ(DumpFileName(("C:\\" + std::string(5000, 'a') + ".FLT").c_str()), "");
}

TEST_F(DumpFilesTest, TriggersSaveAndLoadOnTheirRiseOnly) {
  Prepare();
  ::setenv("VMC_SAVE", "C:\\Users\\x\\Documents\\myflight.FLT", 1);
  Set("VMC_SAVE_TRIGGER", 1);
  SaveLoadTriggers(hub_);
  EXPECT_TRUE(fs::exists(folders_.tessaro() / "myflight.fms"));
  EXPECT_EQ(folders_.Log("[DMPw] VMC"), std::vector<std::string>{"[DMPw] VMC_SAVE_TRIGGER: myflight.fms."});
  EXPECT_EQ(Get("VMC_SAVE_TRIGGER"), 0.0);
  SaveLoadTriggers(hub_);  // the fall is only remembered
  EXPECT_FALSE(Logged("[DMPw] VMC"));
  const std::vector<uint8_t> saved = Snapshot();

  // A hostile name writes nothing anywhere, and the trigger is reset all the same.
  ::setenv("VMC_AUTOSAVE", "C:\\x\\a/../../../../t.FLT", 1);
  Set("VMC_AUTOSAVE_TRIGGER", 1);
  SaveLoadTriggers(hub_);
  EXPECT_EQ(folders_.Log("[DMPw] VMC"),
            std::vector<std::string>{"[DMPw] VMC_AUTOSAVE_TRIGGER: no dump name in VMC_AUTOSAVE."});
  EXPECT_EQ(Get("VMC_AUTOSAVE_TRIGGER"), 0.0);
  for (const fs::path& p : fs::recursive_directory_iterator(folders_.tessaro().parent_path().parent_path()))
    EXPECT_NE(p.filename(), "t.fms");

  // The autoload trigger is never reset by the module: held at 1 it loads once.
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    Plan()->ClearWpts();
  }
  ::setenv("VMC_AUTOLOAD", "D:\\elsewhere\\myflight.xyz", 1);
  Set("VMC_AUTOLOAD_TRIGGER", 1);
  SaveLoadTriggers(hub_);
  EXPECT_EQ(Snapshot(), saved);
  SaveLoadTriggers(hub_);
  EXPECT_EQ(Get("VMC_AUTOLOAD_TRIGGER"), 1.0);
  EXPECT_EQ(folders_.Log("[DMPw] VMC").size(), 1u);

  // A load of an excluded name reads nothing.
  ::setenv("VMC_LOAD", "C:\\x\\Setup.FLT", 1);
  Set("VMC_LOAD_TRIGGER", 1);
  SaveLoadTriggers(hub_);
  EXPECT_FALSE(Logged("[DMPr]"));
  EXPECT_EQ(Get("VMC_LOAD_TRIGGER"), 0.0);
}

}  // namespace
