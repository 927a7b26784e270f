/*
 * Drives the gauge module through its exported tables, ImportTable and Linkage, as the simulator
 * would, and checks what becomes visible outside it. The fixture calls module_init and
 * module_deinit around each test, and each GaugeUnderTest carries one instance through install,
 * frame and kill. The instances share one root, g_fmgsRoot: a main instance builds it and takes it
 * away when killed, while a 2-D instance only registers with it. Most tests therefore vary the
 * order of installs and kills, then read the root, the ids in user_data and FMGS.log.
 */
#include "fmgs/frame/module_frame.h"

#include <gtest/gtest.h>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/core/log.h"
#include "fmgs/frame/update_thread.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "platform/os/clock.h"
#include "tests/fmgs/core/fmgs_fixture.h"

namespace {

using fmgs_test::GaugeUnderTest;

// The members are constructed before the constructor body and destroyed after the destructor body,
// so the virtual clock, the temporary documents and the panel exist throughout module_init and
// module_deinit.
class ModuleFrameTest : public ::testing::Test {
 protected:
  ModuleFrameTest() : panel_(ImportTable) {
    // Token 604 is served from the os clock rather than a fixed value, so simulator time and the
    // clock held by clock_ move together.
    panel_.store().SetTokenSource(604, [] { return os::ClockSeconds(); });
    Linkage.module_init();
  }
  ~ModuleFrameTest() override { Linkage.module_deinit(); }

  std::string Log() const { return docs_.ReadFile("FMGS.log"); }

  os::VirtualClockScope clock_;
  fmgs_test::TempDocuments docs_;
  gauge::testing::TestPanel panel_;
};

TEST_F(ModuleFrameTest, EntryDataIsWhatTheSimulatorReads) {
  EXPECT_EQ(ImportTable.panels.id, 0x0F);
  EXPECT_EQ(Linkage.module_id, 0x13);
  EXPECT_EQ(Linkage.module_version, 0x900u);
  ASSERT_NE(Linkage.gauge_table[0], nullptr);
  EXPECT_EQ(Linkage.gauge_table[1], nullptr);
  const gauge::GaugeHeader& h = *Linkage.gauge_table[0];
  EXPECT_STREQ(h.gauge_name, "FMGS1");
  // Decimal 900, unlike the module version above, which is hexadecimal 0x900, or 2304.
  EXPECT_EQ(h.gauge_header_version, 900u);
  EXPECT_EQ(h.size_x_mm, 523);
  EXPECT_EQ(h.elements_list[0]->resource_id, 103);
  EXPECT_EQ(h.elements_list[0]->image_flags, 0x27u);
}

TEST_F(ModuleFrameTest, MainInstanceBuildsTheRootAndLogsItsStart) {
  GaugeUnderTest main("1");
  main.Install();
  cFMGS_Root* root = g_fmgsRoot.load();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(main.header().user_data, 2u);  // the first id given is 2
  EXPECT_NE(root->frameTimer, nullptr);
  EXPECT_NE(root->frameEvent, nullptr);
  EXPECT_EQ(root->unitRecord->distanceUnit, 2);
  // The MCDU reaches the hub through the hub's own link.
  ASSERT_NE(root->mcdu, nullptr);
  ASSERT_NE(root->fmgcData, nullptr);
  EXPECT_EQ(root->mcdu->link, static_cast<cMcduFmgcLink*>(root->fmgcData->mcduLink));
  // Without this check the comparison above would also pass with both links null.
  EXPECT_NE(root->mcdu->link, nullptr);
  // The path builder's steps of the cycle and of the data reset are set by the module.
  EXPECT_NE(root->lnav, nullptr);
  EXPECT_TRUE(root->fmgcData->hooks.fpUpdate && root->fmgcData->hooks.resetLNav &&
              root->fmgcData->hooks.writeFplData);
  main.Frame();
  main.Kill();
  EXPECT_EQ(g_fmgsRoot.load(), nullptr);
  EXPECT_EQ(g_fmgsLog, nullptr);
  const std::string log = Log();
  // Each search starts where the previous line was found, so the lines must appear in this order,
  // though others may lie between them.
  size_t at = 0;
  for (const char* line : {"Start logging.\n", "Gauge loaded: 2.\n", "Info: 0, 0, size=0x",
                           "Module version: ", "GDI+: EncoderClsid 0.\n", "UpdateTh: POST_INSTALL=0x",
                           "UpdateTh started: 0.\n", "Gauge unloaded 1.\n", "End logging.\n"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing in order: " << line << "\n" << log;
  }
}

TEST_F(ModuleFrameTest, ParameterStringDecidesMainOrTwoD) {
  // Only the first character matters in these cases: "12" counts as "1" and "20" as "2". An empty
  // string is a main instance, but a null pointer is not.
  const struct {
    const char* parameters;
    bool main;
  } cases[] = {{"1", true}, {"", true}, {"12", true}, {"2", false}, {"20", false}, {nullptr, false}};
  for (const auto& c : cases) {
    GaugeUnderTest g(c.parameters);
    EXPECT_EQ(IsMainInstance(&g.header()), c.main) << (c.parameters ? c.parameters : "(none)");
  }
}

TEST_F(ModuleFrameTest, TwoDInstanceBeforeTheMainIsRecoveredAtItsFirstUpdate) {
  GaugeUnderTest side("2");
  side.Install();
  EXPECT_EQ(g_fmgsRoot.load(), nullptr);  // a 2-D instance builds nothing
  EXPECT_EQ(side.header().user_data, 0u);
  side.Frame();  // no root yet: nothing happens

  GaugeUnderTest main("1");
  main.Install();
  EXPECT_EQ(main.header().user_data, 2u);
  side.Frame();
  // The main instance took 2, so the side gets the next id, 3, at its first frame with a root
  // present.
  EXPECT_EQ(side.header().user_data, 3u);
  cFMGS_Root* root = g_fmgsRoot.load();
  EXPECT_NE(FindGaugeInstance(root, 3), nullptr);
  // 0 is what user_data held before registration, so it must not find an instance.
  EXPECT_EQ(FindGaugeInstance(root, 0), nullptr);

  GaugeUnderTest late("2");
  late.Install();
  // With the root already there, the id is given at install, which is why the log below has a
  // recovery for 3 and none for 4.
  EXPECT_EQ(late.header().user_data, 4u);
  late.Kill();
  EXPECT_EQ(FindGaugeInstance(root, 4), nullptr);

  main.Kill();
  side.Kill();  // after the main one: only its log line, which the closed log drops
  const std::string log = Log();
  EXPECT_NE(log.find("GaugePU error recovering: 0x3.\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("GaugePU error recovering: 0x4."), std::string::npos);
}

TEST_F(ModuleFrameTest, SecondMainInstanceIsRefusedAndStaysInert) {
  GaugeUnderTest first("1");
  first.Install();
  cFMGS_Root* root = g_fmgsRoot.load();
  GaugeUnderTest second("1");
  second.Install();
  EXPECT_EQ(g_fmgsRoot.load(), root);
  second.Frame();
  second.Kill();  // must not tear down the first instance's root
  EXPECT_EQ(g_fmgsRoot.load(), root);
  // The refused instance was never added to the root's list.
  EXPECT_EQ(root->instances.Count(), 1);
  first.Kill();
  EXPECT_EQ(g_fmgsRoot.load(), nullptr);
  EXPECT_NE(Log().find("second main instance refused"), std::string::npos);
}

TEST_F(ModuleFrameTest, ARefusedMainInstanceTakesOverWhenTheMainOneGoes) {
  // An aircraft reload: the new panel's MCDU is installed before the old one is killed.
  GaugeUnderTest old_main("1");
  old_main.Install();
  GaugeUnderTest new_main("1");
  new_main.Install();
  old_main.Kill();
  EXPECT_EQ(g_fmgsRoot.load(), nullptr);
  // The takeover happens in the waiting instance's own frame: the kill before it leaves no root.
  new_main.Frame();
  cFMGS_Root* root = g_fmgsRoot.load();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(new_main.header().user_data, kRefusedInstance);
  EXPECT_NE(FindGaugeInstance(root, static_cast<int32_t>(new_main.header().user_data)), nullptr);
  EXPECT_NE(Log().find("refused main instance takes over"), std::string::npos);
  new_main.Kill();
  EXPECT_EQ(g_fmgsRoot.load(), nullptr);
}

TEST_F(ModuleFrameTest, LoggingZeroWritesNoLog) {
  // Written after the fixture's module_init but before Install, so the setting has to be read
  // after module initialisation.
  docs_.WriteFile("FMGS.ini", "[Common]\r\nLogging=0\r\n");
  GaugeUnderTest main("1");
  main.Install();
  main.Frame();
  main.Kill();
  EXPECT_FALSE(docs_.Exists("FMGS.log"));
}

TEST_F(ModuleFrameTest, FiftyInstallKillCyclesRunClean) {
  for (int cycle = 0; cycle < 50; ++cycle) {
    GaugeUnderTest main("1");
    GaugeUnderTest side("2");
    main.Install();
    side.Install();
    for (int frame = 0; frame < 3; ++frame) {
      main.Frame();
      side.Frame();
      // Three sleeps of 55 ms give each cycle 165 ms on the os clock, so the kill comes after the
      // update thread has had time to run.
      os::Sleep(55);
    }
    main.Kill();
    side.Kill();
    ASSERT_EQ(g_fmgsRoot.load(), nullptr) << cycle;
    // The stop flag must still be set once both instances are gone, in every cycle.
    ASSERT_EQ(g_updateThreadStop.load(), 1);
  }
  EXPECT_NE(Log().find("End logging."), std::string::npos);
}

}  // namespace
