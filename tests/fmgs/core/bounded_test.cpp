// One bounded copy for the whole module: its edges.
#include "fmgs/core/bounded.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CopyText, CutsToTheBufferAndTerminates) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  CopyText(buffer, 5, "ABCDEFG");
  EXPECT_STREQ(buffer, "ABCD");
  EXPECT_EQ(buffer[5], 'x');
  CopyText(buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, "");
  CopyText(buffer, 0, "ignored");
  EXPECT_STREQ(buffer, "");
}

}  // namespace
