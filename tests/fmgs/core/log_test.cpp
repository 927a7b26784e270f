/*
 * Writes the log to real files in a temporary Documents folder and reads them back, then checks
 * how one ini setting is parsed. TempDocuments comes first in each test, because TessaroFolder()
 * has to resolve inside it before a path is built. The log handle g_fmgsLog is global, so each
 * test that opens it closes it again.
 */
#include "fmgs/core/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "fmgs_fixture.h"

namespace {

TEST(LogLine, StampsFlushesAndKeepsPercentSigns) {
  fmgs_test::TempDocuments docs;
  ASSERT_TRUE(OpenFmgsLog(TessaroFolder() + "FMGS.log"));
  // The %1 arrives as an argument, so it must come out unchanged; only the format string is
  // interpreted.
  LogLine(g_fmgsLog, "FP change: %s inserted.\n", "WPT%1");
  LogText(g_fmgsLog, "continued %d%%\n", 5);
  // Flushed line by line: readable before the file is closed.
  const std::string text = docs.ReadFile("FMGS.log");
  CloseFmgsLog();
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{3}\]: FP change: )"
                                                R"(WPT%1 inserted\.\ncontinued 5%\n)")))
      << text;
}

TEST(LogLine, DoesNothingWhileClosedAndCutsOverlongTexts) {
  fmgs_test::TempDocuments docs;
  LogLine(nullptr, "dropped %d\n", 1);
  LogText(nullptr, "dropped\n");
  ASSERT_TRUE(OpenFmgsLog(TessaroFolder() + "FMGS.log"));
  const std::string huge(5000, 'x');
  LogText(g_fmgsLog, "%s", huge.c_str());
  CloseFmgsLog();
  EXPECT_EQ(docs.ReadFile("FMGS.log").size(), 2523u);
}

TEST(LogLine, LinesFromSeveralThreadsStayWhole) {
  fmgs_test::TempDocuments docs;
  ASSERT_TRUE(OpenFmgsLog(TessaroFolder() + "FMGS.log"));
  constexpr int kThreads = 4;
  constexpr int kLines = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) LogLine(g_fmgsLog, "thread %d line %d of a log run.\n", t, i);
    });
  // All writers must finish before the log is closed, since they share the global handle.
  for (std::thread& th : threads) th.join();
  CloseFmgsLog();
  std::istringstream in(docs.ReadFile("FMGS.log"));
  const std::regex whole(R"(\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{3}\]: thread \d line \d+ of a log run\.)");
  int lines = 0;
  int torn = 0;
  for (std::string line; std::getline(in, line); ++lines)
    if (!std::regex_match(line, whole)) ++torn;
  // A lost or doubled newline changes this count (4 * 2000 = 8000), while text mixed within a line
  // shows up in torn.
  EXPECT_EQ(lines, kThreads * kLines);
  EXPECT_EQ(torn, 0);
}

TEST(AlternateHeading, FirstLetterDecides) {
  fmgs_test::TempDocuments docs;
  const std::string ini = TessaroFolder() + "FMGS.ini";
  // A missing key gives true, so the false from the lower-case [common] row shows that section and
  // key were found regardless of case.
  const struct {
    const char* file;
    bool expected;
  } cases[] = {
      {"[Common]\nAlternateHeading=Tru\n", true},
      {"[Common]\nAlternateHeading=true\n", true},
      {"[common]\nalternateheading=False\n", false},
      {"[Common]\nAlternateHeading=yes\n", false},
      {"[Common]\nAlternateHeading=\n", false},
      {"[Common]\nLogging=1\n", true},  // missing key: default "true"
  };
  for (const auto& c : cases) {
    docs.WriteFile("FMGS.ini", c.file);
    EXPECT_EQ(AlternateHeading(ini), c.expected) << c.file;
  }
  std::filesystem::remove(docs.tessaro() / "FMGS.ini");
  EXPECT_TRUE(AlternateHeading(ini));
}

}  // namespace
