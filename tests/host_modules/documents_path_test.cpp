// A Linux folder name may hold a backslash: every module writes its files in the Documents folder so named,
// not in a folder cut at the backslash.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/host_modules/modules_fixture.h"

namespace {

class DocumentsPath : public host_modules::ModulesTest {
 protected:
  void SetUp() override { UseFolders("documents_path", "My\\Docs"); }
};

TEST_F(DocumentsPath, ABackslashInTheFolderNameIsNoSeparator) {
  ASSERT_NE(Start(), nullptr);
  Stop();
  // The logs of fmgs, crewlink and mapdeck (the last in its folder for an aircraft of another type code).
  for (const char* file : {"Tessaro/FMGS.log", "Tessaro/SharedDetails.log", "KestraneOrbelline/mapdeck.log"})
    EXPECT_TRUE(std::filesystem::exists(documents_ / "Kestrane" / file)) << file;
  EXPECT_FALSE(std::filesystem::exists(root_ / "My")) << "a module wrote under the folder cut at the backslash";
}

}  // namespace
