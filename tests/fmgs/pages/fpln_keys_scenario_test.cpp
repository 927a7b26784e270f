// A revision session driven only through the panel's key L:vars, on a hub with the real path builder and
// export writer: a waypoint inserted, legs collapsed, a discontinuity cleared, an overfly, NEXT WPT and NEW
// DEST from LAT REV, each committed with INSERT; after every commit the plan, the export file and the ND's
// L:vars are checked, and an ERASE leaves plan and file as they were. The starting plan is set the way the
// INIT A page leaves it (origin, destination, a route).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fmgs/path/fpl_export.h"
#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/path/lnav.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

class FplnKeysScenario : public FplnTest {
 protected:
  FplnKeysScenario() {
    lnav_ = new cLNav(hub_);
    root_.lnav = lnav_;
    InstallPathBuilderHooks(hub_, lnav_);
    hub_->hooks.publishFplnIndex = [this](cFMGC_Data&) { Fpln().RequestIndexPublish(); };
    store().SetToken(82, 0.0);
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU", "SPESA", "ETARU"}, "EDDN");
  }
  ~FplnKeysScenario() override {
    root_.lnav = nullptr;
    Teardown();
    delete lnav_;
  }

  // One key the way the panel gives it: its L:var raised, one poll, then the panel releases.
  void Key(int code) {
    Set(kMcduKeyLVars[code], 1);
    device_->PollKeyLVars();
    Set(kMcduKeyLVars[code], 0);
    Set("MCDU_KeysClear", 0);
  }
  void Keys(const std::string& text) {
    for (char c : text) {
      if (c >= 'A' && c <= 'Z') Key(kKeyA + (c - 'A'));
      if (c >= '0' && c <= '9') Key(kKey0 + (c - '0'));
    }
  }
  // The FMGC cycle's next quiet build of the active plan (INSERT asks the builder to start afresh).
  void Cycle() {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    hub_->hooks.fpUpdate(*hub_, hub_->activePlan());
    for (int i = 0; i < 7; ++i) Fpln().Update();
  }
  std::string ExportFile() const {
    std::ifstream in(folders_.tessaro() / "MCDUFPLData.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The file without its revision line.
  std::string ExportBody() const {
    const std::string text = ExportFile();
    const size_t eol = text.find('\n');
    return eol == std::string::npos ? "" : text.substr(eol + 1);
  }
  // Export lines that name a waypoint, in order ("WPT" lines carry the ident).
  bool ExportNames(const std::vector<std::string>& idents) const {
    const std::string text = ExportFile();
    size_t at = 0;
    for (const std::string& id : idents) {
      at = text.find("," + id + ",", at);
      if (at == std::string::npos) return false;
    }
    return true;
  }

  cLNav* lnav_ = nullptr;
};

TEST_F(FplnKeysScenario, RevisionsThroughKeyLVars) {
  Set("TS_MPL_ND_Mode", 4);
  Key(kKeyFpln);
  ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_NE(ExportFile().find("MCDUFlightPlanRev:"), std::string::npos);

  // 1. TOBAK before KOMIB: a single-point edit, straight into the active plan, rebuilt and exported.
  Keys("TOBAK");
  Key(kKeyLsk1L + 2);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,TOBAK,KOMIB,RIDSU,SPESA,ETARU,EDDN,(6),(7)");
  EXPECT_FALSE(hub_->tmpyOpen);
  EXPECT_TRUE(ExportNames({"ANEKI", "TOBAK", "KOMIB"}));

  // 2. SPESA typed on KOMIB's line: the legs in between go, on a temporary; INSERT commits it.
  Keys("SPESA");
  Key(kKeyLsk1L + 3);
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(Text(0).substr(6, 4), "TMPY");
  Key(kKeyLsk1R + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  Cycle();
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,TOBAK,SPESA,ETARU,EDDN,(6),(7)");
  EXPECT_TRUE(ExportNames({"TOBAK", "SPESA", "ETARU"}));
  EXPECT_EQ(ExportFile().find(",KOMIB,"), std::string::npos);
  EXPECT_EQ(Get("MCDUFlightPlanWaypointIndex"), 1);

  // 3. CLR on TOBAK leaves a discontinuity; CLR on it joins the legs on a temporary; INSERT.
  Key(kKeyClr);
  Key(kKeyLsk1L + 2);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,(5),SPESA,ETARU,EDDN,(6),(7)");
  Key(kKeyClr);
  Key(kKeyLsk1L + 2);
  ASSERT_TRUE(hub_->tmpyOpen);
  Key(kKeyLsk1R + 5);
  Cycle();
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,SPESA,ETARU,EDDN,(6),(7)");
  EXPECT_TRUE(ExportNames({"ANEKI", "SPESA", "ETARU"}));

  // 4. Overfly SPESA.
  Key(kKeyOverfly);
  Key(kKeyLsk1L + 2);
  EXPECT_EQ(hub_->activePlan()->WptAt(2)->overfly, 1);

  // 5. LAT REV at SPESA, NEXT WPT KERAX: after SPESA on a temporary; INSERT.
  Key(kKeyLsk1L + 2);
  ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
  Keys("KERAX");
  Key(kKeyLsk1R + 2);
  ASSERT_TRUE(hub_->tmpyOpen);
  Key(kKeyLsk1R + 5);
  Cycle();
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,SPESA,KERAX,ETARU,EDDN,(6),(7)");
  EXPECT_TRUE(ExportNames({"SPESA", "KERAX", "ETARU"}));

  // 6. ERASE after a revision leaves the plan and the file exactly as they were.
  const std::string before = ExportBody();
  const std::string idents = Idents(hub_->activePlan());
  Keys("ETARU");
  Key(kKeyLsk1L + 2);
  ASSERT_TRUE(hub_->tmpyOpen);
  Key(kKeyLsk1L + 5);
  EXPECT_FALSE(hub_->tmpyOpen);
  Cycle();
  EXPECT_EQ(Idents(hub_->activePlan()), idents);
  EXPECT_EQ(ExportBody(), before);

  // 7. LAT REV of the destination, NEW DEST EDDS; INSERT.
  Key(kKeyLsk1L + 5);
  ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
  Keys("EDDS");
  Key(kKeyLsk1R + 3);
  ASSERT_TRUE(hub_->tmpyOpen);
  Key(kKeyLsk1R + 5);
  Cycle();
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,SPESA,KERAX,ETARU,EDDN,(5),EDDS,(6),(7)");
  EXPECT_STREQ(hub_->activePlan()->destination->ident, "EDDS");
  EXPECT_NE(ExportFile().find("EDDS"), std::string::npos);

  // 8. The ND follows the slew in plan mode and goes back to 1 outside it.
  Key(kKeyArrowUp);
  Key(kKeyArrowUp);
  EXPECT_EQ(Get("MCDUFlightPlanWaypointIndex"), 3);
  Set("TS_MPL_ND_Mode", 2);
  for (int i = 0; i < 7; ++i) Fpln().Update();
  EXPECT_EQ(Get("MCDUFlightPlanWaypointIndex"), 1);
  EXPECT_EQ(Get("MCDUWPTALTOnside"), 0);
  int inserted = 0, erased = 0;
  for (const std::string& line : folders_.Log()) {
    inserted += line == "FP change, TMPY INSERTED.";
    erased += line == "FP change, TMPY ERASED.";
  }
  EXPECT_EQ(inserted, 4);
  EXPECT_EQ(erased, 1);
}

}  // namespace
