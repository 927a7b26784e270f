/*
 * Builds a separate folder tree for a test, points the platform's Documents and simulator folders
 * at it, and deletes it afterwards. Derived fixtures call this SetUp before their own steps and
 * this TearDown after them.
 */
#pragma once
// A scratch Documents and simulator folder for one test, with the resource library present.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/paths.h"

namespace mapdeck::testing {

class NdFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs of the same test apart; remove_all clears what an aborted
    // run left.
    root_ = std::filesystem::temp_directory_path() /
            ("mapdeck_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Documents" / "Kestrane" / "Tessaro");
    std::filesystem::create_directories(root_ / "Sim");
    os::SetDocumentsFolder((root_ / "Documents").string());
    os::SetSimulatorFolder((root_ / "Sim").string());
    Write("Sim/language.dll", "36864=test\n");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  // A file that does not exist reads as an empty string.
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path root_;
};

}  // namespace mapdeck::testing
