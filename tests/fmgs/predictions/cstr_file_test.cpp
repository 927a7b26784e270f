// The constraint file "MCDUFPLNCSTRData.txt": CSTR lines into imported predictions, PSD lines into
// pseudo-waypoint points, one read per "MCDUCSTRRev", bad lines skipped with a log line.
#include <fstream>
#include <string>
#include <vector>

#include "pred_fixture.h"

namespace pred_test {
namespace {

// Each test writes the constraint file, raises its revision and calls PredictFJC directly, then
// checks the lists in ctx_, the log and the captured messages.
class CstrFile : public PredFixture {
 protected:
  CstrFile() {
    // Messages are kept as "type:text", so one string comparison checks both.
    hub_->hooks.showMessage = [this](cFMGC_Data&, int type, const char* text) {
      messages_.push_back(std::to_string(type) + ":" + text);
    };
  }
  // The temporary stream closes at the end of its statement, so the whole text is on disk before
  // the revision changes. Binary mode keeps the \r\n and \n endings as the test gives them.
  void Write(const std::string& text, double rev) {
    std::ofstream(folders_.tessaro() / "MCDUFPLNCSTRData.txt", std::ios::binary) << text;
    store().SetLVar("MCDUCSTRRev", rev);
  }
  std::vector<std::string> messages_;
};

TEST_F(CstrFile, ReadsConstraintsOncePerRevision) {
  MakePlan(4, 200);
  const int id2 = plan()->WptAt(2)->id, id3 = plan()->WptAt(3)->id;
  Write(
      "header,line\r\n"
      "CSTR," +
          std::to_string(id2) +
          ",250,99999\r\n"
          "CSTR," +
          std::to_string(id3) +
          ",280,24000\r\n"
          "CSTR,DEBUG,1,2,3\r\n"
          "CSTR,7,abc,1000\r\n"
          "CSTR,8,300\r\n"
          "CSTR,9,2147483647,2147483647\r\n"
          "PSD,NO,(T/D),1,2,3\r\n",
      1);
  // Drops the lines logged during setup, so the counts below cover only this read.
  folders_.Log();
  EXPECT_TRUE(PredictFJC(ctx_, plan(), false));
  const cList<cCstrPrediction>& list = *ctx_->cstrPredictions;
  // Of the seven lines behind the header three are kept and two are logged as malformed; the other
  // two leave no entry.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0)->wptId, id2);
  EXPECT_EQ(list.At(0)->altitude, 99999);
  EXPECT_EQ(list.At(1)->speed, 280);
  EXPECT_EQ(list.At(2)->altitude, 2147483647);  // the running sum is 64-bit
  // The sum is 4295091823, which is past even an unsigned 32-bit integer.
  EXPECT_EQ(ctx_->memory.cstrSum, 250 + 99999 + 280 + 24000 + 2 * 2147483647LL);
  // The 99999 entry stays in the list although it raises the message; the larger altitude of entry
  // 9 raises none.
  EXPECT_EQ(messages_, std::vector<std::string>{"0:CSTR DEL ABOVE CRZ FL"});
  const auto log = folders_.Log();
  auto count = [&](const std::string& prefix) {
    int n = 0;
    // With position 0, rfind can match only at the start of the line, which makes it a prefix
    // test.
    for (const std::string& l : log) n += l.rfind(prefix, 0) == 0;
    return n;
  };
  EXPECT_EQ(count("PredictFJC CSTR_DEL_ABOVE_CRZALT: " + std::to_string(id2) + "."), 1);
  EXPECT_EQ(count("PredictFJC: line"), 2);  // the two malformed lines

  // The same revision again: not read.
  Write("header\r\nCSTR,1,1,1\r\n", 1);
  // The file now holds a different valid line, so a read would show up in the count.
  EXPECT_FALSE(PredictFJC(ctx_, plan(), false));
  EXPECT_EQ(ctx_->cstrPredictions->Count(), 3);

  // The imported values replace the waypoint's own and delete its constraint.
  cFPWaypoint* w2 = plan()->WptAt(2);
  // A constraint must be present first, or the 0 checked below would not prove its deletion.
  w2->altCstrType = 1;
  w2->altCstr1.value = 30000;
  w2->altCstr1.set = 1;
  EXPECT_TRUE(PredJC(ctx_, w2));
  EXPECT_EQ(w2->altCstrType, 0);
  EXPECT_EQ(w2->predSpeed, 250);
}

TEST_F(CstrFile, HeaderOnlyAndMissingFile) {
  MakePlan(4, 200);
  Write("only,a,header\n", 2);
  folders_.Log();
  EXPECT_FALSE(PredictFJC(ctx_, plan(), false));
  EXPECT_EQ(folders_.Log("PredictFJC error: nothing found in only,a,header.").size(), 1u);

  std::filesystem::remove(folders_.tessaro() / "MCDUFPLNCSTRData.txt");
  // Without a new revision the call would return before trying to open the removed file.
  store().SetLVar("MCDUCSTRRev", 3);
  EXPECT_FALSE(PredictFJC(ctx_, plan(), false));
  EXPECT_EQ(folders_.Log("File open error: ").size(), 1u);
}

TEST_F(CstrFile, PseudoWaypointLinesBecomeProfilePoints) {
  MakePlan(10, 400);
  EnterPerf();
  store().SetLVar("TS_AP_DIST2TOC", 100);
  store().SetLVar("MCDU_TOD2DEST_DIST", 90);
  Pass();
  Pass(0.1);
  ASSERT_TRUE(plan()->predicted);
  // Taken after the passes, since the expected distances depend on it. File values count towards
  // the destination, while dist is what remains: with 400 to go, 300 becomes 100 and 50 becomes
  // 350.
  const double dtg = plan()->distToDest;
  Write(
      "h\nCSTR,1,250,10000\n"
      "PSD,(TOD),1,300\n"
      "PSD,[LVL]LVLCLB,2,50\n"
      "PSD,SOC,0,100\n"
      "PSD,NO,TOD,1,200\n"
      "PSD,TOD\n",
      4);
  EXPECT_TRUE(PredictFJC(ctx_, plan(), false));
  const cList<cProfilePoint>& pts = *ctx_->profilePoints;
  ASSERT_EQ(pts.Count(), 2);  // SOC has a value of 0; the short and the NO lines are ignored
  EXPECT_EQ(pts.At(0)->kind, 4);
  EXPECT_NEAR(pts.At(0)->dist, dtg - 300, 1e-9);
  EXPECT_EQ(pts.At(0)->fpaMode, 1);
  EXPECT_EQ(pts.At(1)->kind, 3);
  EXPECT_NEAR(pts.At(1)->dist, dtg - 50, 1e-9);
  EXPECT_GT(pts.At(1)->alt, 0);
}

}  // namespace
}  // namespace pred_test
