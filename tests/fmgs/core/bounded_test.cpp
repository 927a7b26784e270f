// One truncation and one bounded copy for the whole module: the edges of both.
#include "fmgs/core/bounded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(TruncateToInt, HoldsExactlyTheInt32Range) {
  const struct {
    double value;
    bool held;
    int32_t expected;
  } cases[] = {
      {0.7, true, 0},
      {-0.7, true, 0},
      {2147483647.9, true, 2147483647},
      {-2147483648.9, true, -2147483647 - 1},
      {2147483648.0, false, 0},
      {-2147483649.0, false, 0},
      {std::numeric_limits<double>::quiet_NaN(), false, 0},
      {std::numeric_limits<double>::infinity(), false, 0},
      {-1e300, false, 0},
  };
  for (const auto& c : cases) {
    int32_t out = 12345;
    EXPECT_EQ(TruncateToInt(c.value, &out), c.held) << c.value;
    EXPECT_EQ(out, c.held ? c.expected : 12345) << c.value;
    EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
  }
}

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
