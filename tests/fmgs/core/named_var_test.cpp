/*
 * Checks variable handles against the simulator side. Each test first makes its own TestPanel
 * bound to the module's ImportTable, then writes through one side, handle or panel.store(), and
 * reads through the other.
 */
#include "fmgs/core/named_var.h"

#include <gtest/gtest.h>

#include "fmgs/frame/module_frame.h"
#include "platform/gauge/testing/test_panel.h"

namespace {

TEST(cNamedVar, ReadingANewVariableCreatesItWithZero) {
  gauge::testing::TestPanel panel(ImportTable);
  // Check only looks up: -1 means the name is unknown, and asking does not create it.
  EXPECT_EQ(panel.store().Check("MCDU_Never_Made"), -1);
  cNamedVar v("MCDU_Never_Made");
  EXPECT_GE(v.id, 1);
  EXPECT_EQ(v.Get(), 0.0);
  EXPECT_EQ(panel.store().Check("MCDU_Never_Made"), v.id);
}

TEST(cNamedVar, WritesAreSeenByEveryHandle) {
  gauge::testing::TestPanel panel(ImportTable);
  cNamedVar("TS_Test").SetBool(true);
  EXPECT_EQ(cNamedVar("TS_Test").Get(), 1.0);
  cNamedVar("TS_Test").SetInt(-3);
  EXPECT_EQ(panel.store().GetLVar("TS_Test"), -3.0);
  cNamedVar("TS_Test").SetDouble(0.25);
  EXPECT_EQ(cNamedVar("TS_Test").Get(), 0.25);
}

TEST(cNamedVar, IsTrueTruncatesTowardZeroAndTestsTheLow32Bits) {
  gauge::testing::TestPanel panel(ImportTable);
  // 4294967296 is 2^32, whose low 32 bits are zero, so it reads false; one more leaves 1 and reads
  // true. 1e30 as a double is also a multiple of 2^32.
  const struct {
    double value;
    bool expected;
  } cases[] = {
      {0.0, false}, {0.7, false},          {-0.7, false},        {1.0, true},   {1.5, true},
      {-1.0, true}, {4294967296.0, false}, {4294967297.0, true}, {1e30, false}, {-4294967296.0, false},
  };
  for (const auto& c : cases) {
    panel.store().SetLVar("Pause_code", c.value);
    EXPECT_EQ(cNamedVar("Pause_code").IsTrue(), c.expected) << c.value;
    panel.store().SetAircraftVar(60, 0, c.value);
    EXPECT_EQ((cSimVarRef{60, 0}.IsTrue()), c.expected) << c.value;
  }
}

TEST(ReadModuleVar, ReadsTheTokenTable) {
  gauge::testing::TestPanel panel(ImportTable);
  panel.store().SetToken(604, 42.5);
  // The same number in the aircraft variables holds another value, so a read from the wrong table
  // would give 7.
  panel.store().SetAircraftVar(604, 0, 7.0);
  EXPECT_EQ(ReadModuleVar(604), 42.5);
}

}  // namespace
