#include "platform/os/runtime.h"

#include <gtest/gtest.h>

namespace {

TEST(CrtRand, GivesTheWindowsSequenceAndRange) {
  // Seeding restarts the generator, so the values below depend on nothing drawn before.
  os::CrtSrand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(os::CrtRand(), e);
  os::CrtSrand(12345);
  for (int i = 0; i < 10000; ++i) {
    const int r = os::CrtRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, os::kRandMax);
  }
}

TEST(VersionInfo, AnswersPerModuleFile) {
  const os::VersionEntry entries[] = {{"\\StringFileInfo\\00090000\\ProductVersion", "2.5"}};
  os::RegisterVersionInfo("/mods/libx.so", entries, 1);
  std::string v;
  EXPECT_TRUE(os::QueryVersionValue("/mods/libx.so", "\\StringFileInfo\\00090000\\ProductVersion", &v));
  EXPECT_EQ(v, "2.5");
  // A registered module answers true with an empty value for a key it lacks; false is kept for a
  // module that never registered. The empty result also shows that the earlier 2.5 is cleared.
  EXPECT_TRUE(os::QueryVersionValue("/mods/libx.so", "\\StringFileInfo\\00090000\\Other", &v));
  EXPECT_EQ(v, "");
  EXPECT_FALSE(os::QueryVersionValue("/mods/liby.so", "\\StringFileInfo\\00090000\\ProductVersion", &v));
}

TEST(LocalTime, HasMilliseconds) {
  const os::LocalTime t = os::GetLocalTime();
  EXPECT_GE(t.year, 2020u);
  EXPECT_LT(t.millisecond, 1000u);
  EXPECT_GE(t.month, 1u);
  EXPECT_LE(t.month, 12u);
}

}  // namespace
