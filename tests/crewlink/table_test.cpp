#include <gtest/gtest.h>

#include "crewlink/link_threads.h"
#include "crewlink/lvar_table.h"
#include "link_fixture.h"

namespace crewlink {
namespace {

using testing::LinkSession;

TEST(LVarLines, NamesAndGroups) {
  const struct {
    const char* line;
    const char* name;
    int32_t group;
  } cases[] = {
      {"a;FCTL", "a", kFCTL},     {"b;MBTN", "b", kMBTN},
      {"c;FCU", "c", kFCU},       {"c_hist;FCUh", "c_hist", kFCUh},
      {"d;DISP", "d", kDISP},     {"e;TERRWX", "e", kTERRWX},
      {"f;BTN", "f", kBTN},       {"g", "g", kUntagged},
      {"h;fctl", "h", kUntagged}, {"x;FCU;extra", "x", kFCU},
      {";FCTL", "", kFCTL},       {"name ;BTN", "name ", kBTN},
      {"k;BTN ", "k", kUntagged}, {"0TURB ENG CORRECTED N1:1", "0TURB ENG CORRECTED N1:1", kUntagged},
  };
  for (const auto& c : cases) {
    std::string name;
    int32_t group = -1;
    ASSERT_TRUE(ParseLVarLine(c.line, &name, &group)) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(group, c.group) << c.line;
  }
  std::string name;
  int32_t group;
  EXPECT_FALSE(ParseLVarLine("", &name, &group));
}

class TableSession : public LinkSession {};

TEST_F(TableSession, TableIsBoundedWithALineForTheRest) {
  std::string lines;
  for (uint32_t i = 0; i < kMaxTableEntries + 1000; ++i)
    lines += "L" + std::to_string(i) + (i % 7 ? "\n" : ";MBTN\n");
  WriteFile("LVars.cfg", lines);
  Install();
  Frame();
  ASSERT_EQ(TableCount(), kMaxTableEntries);
  EXPECT_EQ(TableEntry(kMaxTableEntries - 1).name, "L" + std::to_string(kMaxTableEntries - 1));
  EXPECT_TRUE(LogHas("LVars.cfg holds more than 4096 entries: the rest is not shared\n"));
  // While stopped the keys are still released, and every name is registered for the other gauges.
  SetL("L7", 1);
  SetL("MCDU_KeysClear", 1);
  Frame();
  EXPECT_EQ(L("L7"), 0);
  EXPECT_GT(store().Check("L4095"), 0);
  EXPECT_LT(store().Check("L4096"), 0);
}

TEST_F(TableSession, CrLfFileLoadsLikeLfAndEmptyLinesAddNothing) {
  WriteFile("LVars.cfg", "a;FCTL\r\nb;MBTN\r\n\r\nc;FCU\r\nc_hist;FCUh\r\ng\r\n");
  Install();
  Frame();
  ASSERT_EQ(TableCount(), 5u);
  EXPECT_EQ(TableEntry(0).group, kFCTL);
  EXPECT_EQ(TableEntry(1).group, kMBTN);
  EXPECT_EQ(TableEntry(2).name, "c");
  EXPECT_EQ(TableEntry(3).group, kFCUh);
  EXPECT_EQ(TableEntry(4).name, "g");
  // The fixed names exist for the aircraft's other gauges, spelt as they are.
  EXPECT_GT(store().Check("0TURB ENG CORRECTED N1:2"), 0);
  EXPECT_GT(store().Check("TS_ThurstBump"), 0);
}

TEST_F(TableSession, NoLaunchWithoutEntriesThenLaunchOnceALineIsAdded) {
  WriteFile("LVars.cfg", "");
  WriteFile("SharedConfig.cfg", "\n");  // no peer: the link launches and reports no connection
  Install();
  SetL("MP_START", 1);
  SetL("MP_CONN", 0);
  Frame();
  Frame();
  EXPECT_EQ(linkRunning.load(), 0);
  EXPECT_FALSE(LogHas("Launch"));
  WriteFile("LVars.cfg", "one\n");
  Frame();
  EXPECT_EQ(linkRunning.load(), 1);
  EXPECT_TRUE(LogHas("Launch\nNo of LVars in Table: 1\n"));
  EXPECT_TRUE(LogHas("No usable peer address"));
  EXPECT_EQ(L("MP_STS"), 2);
}

TEST_F(TableSession, ReinstallWhileRunningWaitsForTheStopBeforeReloading) {
  WriteFile("LVars.cfg", "one\ntwo\n");
  WriteFile("SharedConfig.cfg", "\n");
  Install();
  SetL("MP_START", 1);
  Frame();
  ASSERT_EQ(linkRunning.load(), 1);
  WriteFile("LVars.cfg", "one\ntwo\nthree\n");
  Install();  // installed again without a kill
  Frame();
  EXPECT_EQ(TableCount(), 2u);  // the running link's table stays
  Service(gauge::PANEL_SERVICE_PRE_KILL);
  SetL("MP_START", 0);
  ASSERT_TRUE(FramesUntil([&] { return linkRunning.load() == 0; }));
  Frame();
  EXPECT_EQ(TableCount(), 3u);
}

TEST_F(TableSession, SetTableVarRoundsToSinglePrecision) {
  WriteFile("LVars.cfg", "big\n");
  Install();
  Frame();
  setTableVar(TableEntry(0), static_cast<float>(16777217.0));
  EXPECT_EQ(L("big"), 16777216.0);
  EXPECT_EQ(getTableVar(TableEntry(0)), 16777216.0f);
}

TEST(SenderChange, MeasuredAgainstWhatThePeerWasGiven) {
  // value, previous, last sent -> changed
  EXPECT_TRUE(EntryChanged(0.25f, 0.0f, 0.0f));
  EXPECT_TRUE(EntryChanged(1.2f, 1.0f, 1.0f));  // 0.20000005 in single precision
  EXPECT_FALSE(EntryChanged(0.125f, 0.0f, 0.0f));
  // A small change that comes to rest is sent one pass later; so is a slow sweep's end.
  EXPECT_TRUE(EntryChanged(0.125f, 0.125f, 0.0f));
  EXPECT_FALSE(EntryChanged(0.15f, 0.1f, 0.0f));
  EXPECT_TRUE(EntryChanged(0.3f, 0.25f, 0.0f));
  EXPECT_FALSE(EntryChanged(0.5f, 0.5f, 0.5f));
}

TEST_F(TableSession, KeyReleaseWhileStopped) {
  WriteFile("LVars.cfg", "MCDU_A;MBTN\nMCDU_B;MBTN\nother\n");
  Install();
  Frame();
  // The MCDU took MCDU_A: the key is released and the acknowledgement withdrawn in the same frame.
  SetL("MCDU_A", 1);
  SetL("MCDU_KeysClear", 1);
  Frame();
  EXPECT_EQ(L("MCDU_A"), 0);
  EXPECT_EQ(L("MCDU_KeysClear"), 0);
  // No acknowledgement: keys keep their values.
  SetL("MCDU_B", 1);
  Frame();
  EXPECT_EQ(L("MCDU_B"), 1);
  SetL("MCDU_B", 0);
  // A key the table does not hold is the panel's: the acknowledgement stays, the MCDU does not take the
  // still-pressed key a second time.
  SetL("MCDU_KEY_ELSEWHERE", 1);
  SetL("MCDU_KeysClear", 1);
  Frame();
  EXPECT_EQ(L("MCDU_KeysClear"), 1);
  EXPECT_EQ(L("MCDU_KEY_ELSEWHERE"), 1);
}

TEST_F(TableSession, PreKillWithoutLinkLogsOneLine) {
  Service(gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(Log(), "No Threads to close, skipping thread terminator\n");
  EXPECT_EQ(linkStopFlag.load(), 1);
}

TEST_F(TableSession, DetailsLogIsCapped) {
  SetDetailsLogCapForTesting(1000);
  for (int i = 0; i < 200; ++i) writeDetailsLog("line " + std::to_string(i));
  FlushDetailsLog();
  const auto folder = docs_ / "Kestrane" / "Tessaro";
  EXPECT_LE(std::filesystem::file_size(folder / "SharedDetails.log"), 1000u + 16);
  EXPECT_TRUE(std::filesystem::exists(folder / "SharedDetails.log.old"));
  EXPECT_TRUE(LogHas("line 199\n"));
}

}  // namespace
}  // namespace crewlink
