/*
 * Exercises the log from opening to closing: folder and backup handling, the header, line format,
 * level filter and writes from two threads. The log is one per process, so the fixture closes it
 * both before and after each test. The number given to openProtocol selects the product folder: 31
 * writes under Tessaro, 51 under KestraneOrbelline.
 */
#include "mapdeck/nd/nd_log.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <thread>
#include <vector>

#include "nd_fixture.h"

namespace mapdeck {
namespace {

class NdLog : public testing::NdFolders {
 protected:
  void SetUp() override {
    NdFolders::SetUp();
    closeProtocol();
    protoOn = protoErrorsOn = protoWarningsOn = protoInfosOn = true;
    protoLevel = 0;
  }
  void TearDown() override {
    closeProtocol();
    NdFolders::TearDown();
  }
  std::string Log() { return Read("Documents/Kestrane/Tessaro/mapdeck.log"); }
  // Sets the file's modification time back, so the backup rule can be tested without waiting.
  void Age(const std::string& relative, int seconds) {
    struct utimbuf t;
    t.actime = t.modtime = std::time(nullptr) - seconds;
    ::utime((root_ / relative).c_str(), &t);
  }
};

TEST_F(NdLog, WritersBeforeOpenReturnFalse) {
  EXPECT_FALSE(protoError("x"));
  EXPECT_FALSE(protoWarning("x"));
  EXPECT_FALSE(protoInfo(0, "x"));
  EXPECT_TRUE(protoInfo(2, "x"));  // filtered out: nothing to write
  EXPECT_TRUE(protoRaw("x"));
}

TEST_F(NdLog, HeaderThenStampedLinesWithTheLevelFilter) {
  ASSERT_TRUE(openProtocol(31));
  protoLevel = 1;
  EXPECT_TRUE(protoInfo(2, "level two"));
  EXPECT_TRUE(protoInfo(1, "level one"));
  EXPECT_TRUE(protoInfo(0, "level zero"));
  // Wide text is narrowed to single bytes: the degree sign becomes 0xB0, and the euro sign becomes
  // a question mark.
  EXPECT_TRUE(protoWarning(std::wstring(L"wide \u00b0 \u20ac")));
  EXPECT_TRUE(protoError("bad"));
  const std::string log = Log();
  const std::string hyphens(56, '-');
  EXPECT_EQ(
      log.rfind(hyphens + "\n\nProtocol of mapdeck.dll\n\ncompany: kestrane\n\nfile version: 1.3.0.52\n\n" +
                    hyphens + "\n\nstart time of application : ",
                0),
      0u);
  EXPECT_EQ(log.find("level two"), std::string::npos);
  EXPECT_NE(log.find(" : INFO :level one\n"), std::string::npos);
  EXPECT_NE(log.find(" : WARNING :wide \xb0 ?\n"), std::string::npos);
  const size_t e = log.find(" : ERROR :bad\n");
  ASSERT_NE(e, std::string::npos);
  EXPECT_EQ(log[e - 3], ':');  // "hh:mm:ss" before the marker
}

TEST_F(NdLog, BackupOnlyOfALogOlderThan30Seconds) {
  Write("Documents/Kestrane/Tessaro/mapdeck.log", "young");
  Age("Documents/Kestrane/Tessaro/mapdeck.log", 10);
  ASSERT_TRUE(openProtocol(31));
  // Closed first, so that the next openProtocol starts afresh and looks at the age of the file
  // again.
  closeProtocol();
  EXPECT_FALSE(std::filesystem::exists(root_ / "Documents/Kestrane/Tessaro/mapdeck_log.bak"));
  Write("Documents/Kestrane/Tessaro/mapdeck.log", "old");
  Age("Documents/Kestrane/Tessaro/mapdeck.log", 31);
  ASSERT_TRUE(openProtocol(31));
  EXPECT_EQ(Read("Documents/Kestrane/Tessaro/mapdeck_log.bak"), "old");
}

TEST_F(NdLog, MissingFoldersAreCreatedAndNoted) {
  // The fixture creates only the Tessaro folder, so 51 finds its own folder missing. The note
  // about it stands before the header's row of hyphens.
  ASSERT_TRUE(openProtocol(51));
  const std::string log = Read("Documents/Kestrane/KestraneOrbelline/mapdeck.log");
  EXPECT_EQ(log.find(":Accessing path '"), 16u);  // "hh:mm:ss : INFO :" first
  EXPECT_NE(log.find("KestraneOrbelline\\' failed, this path was generated now successfully!\n---"),
            std::string::npos);
}

TEST_F(NdLog, NoDocumentsPathMeansNoLog) {
  // The Documents path cannot be determined without this resource library, so opening fails and
  // later writes return false.
  std::filesystem::remove(root_ / "Sim" / "language.dll");
  EXPECT_FALSE(openProtocol(31));
  EXPECT_FALSE(protoInfo(0, "x"));
}

TEST_F(NdLog, LinesOfTwoThreadsStayWhole) {
  ASSERT_TRUE(openProtocol(31));
  auto writer = [](char c) {
    for (int i = 0; i < 200; ++i) protoInfo(0, protoFormat("%s", std::string(100, c).c_str()));
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  const std::string log = Log();
  size_t lines = 0;
  for (size_t p = log.find(" : INFO :"); p != std::string::npos; p = log.find(" : INFO :", p + 1)) {
    // The marker is 9 characters long, and the 101 that follow are the 100 letters and the
    // newline. A line mixed from both threads would match neither pattern, and a lost one would
    // lower the count below 2 x 200.
    const std::string text = log.substr(p + 9, 101);
    EXPECT_TRUE(text == std::string(100, 'a') + "\n" || text == std::string(100, 'b') + "\n");
    ++lines;
  }
  EXPECT_EQ(lines, 400u);
}

TEST(CreatePathFolders, CreatesUpToTheLastBackslash) {
  const auto root =
      std::filesystem::temp_directory_path() / ("mapdeck_folders_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  // Backslashes separate folders here on any host. The part after the last one is taken as a file
  // name, so c is not created.
  createPathFolders(root.string() + "\\a\\b\\c");
  EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
  EXPECT_FALSE(std::filesystem::exists(root / "a" / "b" / "c"));
  // An empty path only has to return without failing.
  createPathFolders("");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace mapdeck
