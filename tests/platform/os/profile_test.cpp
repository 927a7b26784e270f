/*
 * Checks INI reading and path mapping against real files in a temporary folder. Settings are read
 * in two ways, by one-shot calls that take the file's path and by a ProfileFile loaded once, and
 * both must give the same answers. Paths in Windows form pass through the mapping, which turns
 * backslashes into slashes and finds the spelling on disk without regard to case. The Documents
 * and simulator folders are process-wide settings, so the test that changes them puts the old
 * values back.
 */
#include "platform/os/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/os/paths.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("profile_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the path is returned. Subfolders in the name must already exist.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  std::filesystem::path dir_;
};

TEST_F(ProfileTest, IntegersFollowWindowsRules) {
  const std::string crlf = Write("a.ini",
                                 "; comment\r\n[Common]\r\nLogging=0\r\nLead=12abc\r\nWord=abc\r\nNeg=-7\r\n"
                                 "Empty=\r\n  Spaced  =  42  \r\n[Other]\r\nLogging=5\r\n");
  // The default 99 is for a missing key or section only. A key that is present but has no leading
  // digits gives 0, as Word and Empty do, and digits count up to the first other character: 12abc
  // gives 12.
  struct Case {
    const char* section;
    const char* key;
    int expected;
  } cases[] = {
      {"Common", "Logging", 0}, {"common", "LOGGING", 0},  // names match without regard to case
      {"Common", "Lead", 12},   {"Common", "Word", 0},      {"Common", "Neg", -7},
      {"Common", "Empty", 0},   {"Common", "Spaced", 42},   {"Common", "Missing", 99},
      {"Other", "Logging", 5},  {"Nowhere", "Logging", 99},
  };
  os::ProfileFile file;
  ASSERT_TRUE(file.Load(crlf));
  for (const Case& c : cases) {
    EXPECT_EQ(os::GetPrivateProfileInt(c.section, c.key, 99, crlf), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(file.GetInt(c.section, c.key, 99), c.expected) << c.section << "/" << c.key;
  }
  // A missing file acts like a missing key and gives the default.
  EXPECT_EQ(os::GetPrivateProfileInt("Common", "Logging", 1, (dir_ / "absent.ini").string()), 1);
}

TEST_F(ProfileTest, StringsDistinguishEmptyFromMissingAndCutToTheBuffer) {
  // The quotes around a value are not part of it.
  const std::string lf = Write("b.ini", "[FBW]\nName=\"quoted value\"\nEmpty=\nLong=abcdefghij\n");
  EXPECT_EQ(os::GetPrivateProfileString("fbw", "name", "d", lf), "quoted value");
  EXPECT_EQ(os::GetPrivateProfileString("FBW", "Empty", "default", lf), "");
  EXPECT_EQ(os::GetPrivateProfileString("FBW", "Missing", "default", lf), "default");
  os::ProfileFile file;
  // A failed Load leaves an object that can still be asked and answers with the defaults.
  EXPECT_FALSE(file.Load((dir_ / "absent.ini").string()));
  EXPECT_EQ(file.GetString("FBW", "Name", "d"), "d");
  ASSERT_TRUE(file.Load(lf));
  EXPECT_EQ(file.GetString("fbw", "name", "d"), "quoted value");
  EXPECT_EQ(file.GetString("FBW", "Empty", "default"), "");
  EXPECT_EQ(file.GetString("FBW", "Missing", "default"), "default");
  // Here the limit counts characters, 4 of abcdefghij. The buffer form below counts bytes with the
  // terminator, so 5 bytes hold the same abcd and the returned length is 4.
  EXPECT_EQ(file.GetString("FBW", "Long", "", 4), "abcd");
  char buf[5];
  EXPECT_EQ(os::GetPrivateProfileString("FBW", "Long", "", buf, sizeof buf, lf), 4u);
  EXPECT_STREQ(buf, "abcd");
}

TEST_F(ProfileTest, WindowsPathsAreMappedAndFoundWithoutRegardToCase) {
  std::filesystem::create_directories(dir_ / "Kestrane" / "Tessaro");
  Write("Kestrane/Tessaro/FMGS.ini", "[Common]\nLogging=3\n");
  // Mixes the host's slashes with backslashes and wrong case; the mapping must correct each
  // component below the folder, not just the file name.
  const std::string windows_path = dir_.string() + "\\kestrane\\TESSARO\\fmgs.INI";
  EXPECT_EQ(os::MapPath(windows_path), (dir_ / "Kestrane/Tessaro/FMGS.ini").string());
  EXPECT_EQ(os::GetPrivateProfileInt("Common", "Logging", 1, windows_path), 3);
}

// A Linux folder name may hold a backslash: in the Documents or simulator folder it stays part of the name,
// and only what the modules wrote below it in Windows form is mapped.
TEST_F(ProfileTest, ABackslashInTheHostFoldersStaysInTheName) {
  const std::filesystem::path docs = dir_ / "My\\Docs", sim = dir_ / "Sim\\Folder";
  std::filesystem::create_directories(docs / "Kestrane" / "Tessaro");
  std::filesystem::create_directories(sim / "PerfDat");
  // Kept for the end of the test, since these settings outlive it.
  const std::string before_docs = os::DocumentsFolder(), before_sim = os::SimulatorFolder();
  os::SetDocumentsFolder(docs.string());
  os::SetSimulatorFolder(sim.string());
  EXPECT_EQ(os::MapPath(docs.string() + "\\kestrane\\Tessaro\\FMGS.ini"),
            (docs / "Kestrane/Tessaro/FMGS.ini").string());
  // A trailing separator survives the mapping as a slash.
  EXPECT_EQ(os::MapPath(sim.string() + "\\perfdat\\"), (sim / "PerfDat/").string());
  EXPECT_EQ(os::MapPath(docs.string()), docs.string());
  // Writing maps the path as reading does, so the file lands in the existing Kestrane/Tessaro and
  // the next call finds it under the same Windows spelling.
  ASSERT_TRUE(os::WriteFileAtomically(docs.string() + "\\Kestrane\\Tessaro\\x.ini", "[A]\nB=7\n"));
  EXPECT_EQ(os::GetPrivateProfileInt("A", "B", 1, docs.string() + "\\Kestrane\\Tessaro\\x.ini"), 7);
  EXPECT_TRUE(std::filesystem::exists(docs / "Kestrane/Tessaro/x.ini"));
  // A folder whose name only begins like the Documents folder's is no part of it.
  EXPECT_EQ(os::MapPath(docs.string() + "X\\a.txt"), (dir_ / "My/DocsX/a.txt").string());
  // Splitting My\Docs at its backslash while writing would have created a folder called My.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "My"));
  os::SetDocumentsFolder(before_docs);
  os::SetSimulatorFolder(before_sim);
}

TEST_F(ProfileTest, TheCaseMapOfAFolderFollowsItsChanges) {
  std::filesystem::create_directories(dir_ / "Proc");
  Write("Proc/EDDF.txt", "x");
  const std::string base = dir_.string() + "\\proc\\";
  EXPECT_EQ(os::MapPath(base + "eddf.TXT"), (dir_ / "Proc/EDDF.txt").string());
  // A name the folder lacks stays as written; once the file appears it is found.
  EXPECT_EQ(os::MapPath(base + "eddn.txt"), (dir_ / "Proc/eddn.txt").string());
  // The folder was already looked up above, so a remembered listing must notice the new file. The
  // same holds for the removal below, after which the name comes back as the caller wrote it.
  Write("Proc/EDDN.txt", "y");
  EXPECT_EQ(os::MapPath(base + "eddn.txt"), (dir_ / "Proc/EDDN.txt").string());
  std::filesystem::remove(dir_ / "Proc/EDDF.txt");
  EXPECT_EQ(os::MapPath(base + "eddf.txt"), (dir_ / "Proc/eddf.txt").string());
}

// The cut is made at the last separator of either kind. A remainder of dot-dot or nothing gives an
// empty string, so a caller must check for empty before using the name.
TEST(SafeBaseName, KeepsOnlyTheLastComponentOnBothSeparators) {
  EXPECT_EQ(os::SafeBaseName("C:\\x\\a/../../../../t.FLT"), "t.FLT");
  EXPECT_EQ(os::SafeBaseName("plain.fms"), "plain.fms");
  EXPECT_EQ(os::SafeBaseName("dir/.."), "");
  EXPECT_EQ(os::SafeBaseName("dir\\"), "");
}

}  // namespace
