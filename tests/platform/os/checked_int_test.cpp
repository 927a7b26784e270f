// The one double-to-int conversion: every value outside data can carry, and the edges of the int32 range.
#include "platform/os/checked_int.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TruncateToInt, HoldsExactlyTheInt32RangeAndReportsTheRest) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The fraction is cut before the range counts: 2147483647.9 becomes 2147483647 and is held,
  // while 2147483648.0 is not. The minimum is written as -2147483647 - 1 because 2147483648 does
  // not fit an int before the minus applies.
  const struct {
    double value;
    bool held;
    int32_t expected;
  } cases[] = {
      {0.0, true, 0},
      {-1.0, true, -1},
      {1e-300, true, 0},
      {0.7, true, 0},
      {-0.7, true, 0},
      {2147483647.0, true, 2147483647},
      {2147483647.9, true, 2147483647},
      {-2147483648.0, true, -2147483647 - 1},
      {-2147483648.9, true, -2147483647 - 1},
      {2147483648.0, false, 0},
      {-2147483649.0, false, 0},
      {3e9, false, 0},
      {-3e9, false, 0},
      {1e300, false, 0},
      {-1e300, false, 0},
      {inf, false, 0},
      {-inf, false, 0},
      {nan, false, 0},
      {-nan, false, 0},
  };
  for (const auto& c : cases) {
    // 12345 is a marker: a failed conversion must leave the output as it was. The form without an
    // output falls back to 0, which is why rows that are not held expect 0.
    int32_t out = 12345;
    EXPECT_EQ(os::TruncateToInt(c.value, &out), c.held) << c.value;
    EXPECT_EQ(out, c.held ? c.expected : 12345) << c.value;
    EXPECT_EQ(os::TruncateToInt(c.value), c.expected) << c.value;
    EXPECT_EQ(os::TruncateToInt(c.value, -7), c.held ? c.expected : -7) << c.value;
  }
}

}  // namespace
