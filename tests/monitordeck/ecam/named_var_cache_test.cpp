#include <gtest/gtest.h>

#include <algorithm>

#include "../module_fixture.h"
#include "monitordeck/ecam/shared_state.h"

namespace monitordeck {
namespace {

class NamedVarCache : public testing::ModuleSession {
 protected:
  NamedVarCache() : ModuleSession(false) {}
  void SetUp() override {
    ModuleSession::SetUp();
    RegisterNamedVars();
  }
  bool Polled(NamedVarIndex i) {
    std::lock_guard lock(state().criticalSection);
    return std::count(state().PolledList.begin(), state().PolledList.end(), &Var(i)) == 1;
  }
};

TEST_F(NamedVarCache, RecordsExistInListOrderWithExactNames) {
  EXPECT_TRUE(state().RegistrationDone);
  EXPECT_STREQ(Var(LV_Blink_state).name, "Blink_state");
  EXPECT_STREQ(Var(LV_0TURB_ENG_CORRECTED_N1_1).name, "0TURB ENG CORRECTED N1:1");
  EXPECT_STREQ(Var(LV_TS_MCUD2_LD_STS_FUEL).name, "TS_MCUD2_LD_STS_FUEL");
  EXPECT_STREQ(Var(LV_TS_AP_AP2).name, "TS_AP_AP2");
  EXPECT_EQ(LV_TS_AP_AP2, 331);
  // Registration does not contact the simulator: nothing was created there yet.
  EXPECT_EQ(store().Check("Blink_state"), -1);
  EXPECT_EQ(Var(LV_Blink_state).id, NamedVar::kUnresolved);
}

TEST_F(NamedVarCache, AReadResolvesAndJoinsThePollOnlyAWriteDoesNot) {
  store().SetLVar("DC_ESS_Avail", 1);
  EXPECT_EQ(GetNamedVar(LV_DC_ESS_Avail), 0);  // the cache, not the simulator, until the next poll
  EXPECT_TRUE(Polled(LV_DC_ESS_Avail));
  EXPECT_EQ(Var(LV_DC_ESS_Avail).id, store().Check("DC_ESS_Avail"));
  PollNamedVars();
  EXPECT_EQ(GetNamedVar(LV_DC_ESS_Avail), 1);
  EXPECT_TRUE(Polled(LV_DC_ESS_Avail));  // read again, listed once

  // A written-only L:var: the simulator gets it at once, it is never polled, so other gauges' changes to
  // it are not seen.
  SetNamedVar(2, LV_FADEC_CLB);
  EXPECT_EQ(store().GetLVar("FADEC_CLB"), 2);
  EXPECT_EQ(Var(LV_FADEC_CLB).value, 2);
  EXPECT_FALSE(Polled(LV_FADEC_CLB));
  store().SetLVar("FADEC_CLB", 5);
  PollNamedVars();
  EXPECT_EQ(Var(LV_FADEC_CLB).value, 2);

  // An L:var nobody created yet is created with 0 by the first read.
  EXPECT_EQ(GetNamedVar(LV_ECAM_CALL_104), 0);
  EXPECT_NE(store().Check("ECAM_CALL_104"), -1);

  ClearPolledList();
  EXPECT_FALSE(Polled(LV_DC_ESS_Avail));
  EXPECT_FALSE(Var(LV_DC_ESS_Avail).polled);
}

TEST_F(NamedVarCache, PreviousCatchesUpAfterTwentyUnchangedPolls) {
  GetNamedVar(LV_Battery1_custom_voltage);
  NamedVar& r = Var(LV_Battery1_custom_voltage);
  store().SetLVar("Battery1_custom_voltage", 25);
  PollNamedVars();  // a change: previous keeps the value before it
  EXPECT_EQ(r.value, 25);
  EXPECT_EQ(r.previous, 0);
  EXPECT_EQ(r.stableCount, 0);
  for (int i = 1; i <= 19; ++i) {
    PollNamedVars();
    EXPECT_EQ(r.stableCount, i);
    EXPECT_EQ(r.previous, 0);
  }
  PollNamedVars();  // the 20th unchanged poll
  EXPECT_EQ(r.stableCount, 0);
  EXPECT_EQ(r.previous, 25);

  // A value that alternates every poll keeps the count at 0 and previous one step behind.
  for (int i = 0; i < 6; ++i) {
    const double v = i % 2 ? 27 : 26;
    store().SetLVar("Battery1_custom_voltage", v);
    PollNamedVars();
    EXPECT_EQ(r.stableCount, 0);
    EXPECT_EQ(r.value, v);
    EXPECT_EQ(r.previous, i == 0 ? 25 : (i % 2 ? 26 : 27));
  }
}

TEST_F(NamedVarCache, AWriteIsReadBackByTheNextPoll) {
  GetNamedVar(LV_TS_ECAM_CLR_Act);
  SetNamedVar(1, LV_TS_ECAM_CLR_Act);
  EXPECT_EQ(Var(LV_TS_ECAM_CLR_Act).value, 1);
  EXPECT_EQ(Var(LV_TS_ECAM_CLR_Act).stableCount, 0);
  store().SetLVar("TS_ECAM_CLR_Act", 0);  // the panel clears it
  PollNamedVars();
  EXPECT_EQ(Var(LV_TS_ECAM_CLR_Act).value, 0);
  EXPECT_EQ(Var(LV_TS_ECAM_CLR_Act).previous, 1);
}

TEST_F(NamedVarCache, ASecondSessionStartsFromFreshRecords) {
  GetNamedVar(LV_DC_ESS_Avail);
  SetNamedVar(3, LV_LowECAM_Page);
  ClearPolledList();
  D2DModuleDeinit();
  D2DModuleInit();
  RegisterNamedVars();
  EXPECT_EQ(Var(LV_LowECAM_Page).value, 0);
  EXPECT_EQ(Var(LV_LowECAM_Page).id, NamedVar::kUnresolved);
  EXPECT_FALSE(Var(LV_DC_ESS_Avail).polled);
}

}  // namespace
}  // namespace monitordeck
