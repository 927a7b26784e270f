// Keys from the remote MCDU's pipe against the running module. At 50 keys a second the pages they reach
// (INIT A and B, FUEL PRED, PROG, F-PLN, the position monitor) read and write the plans on the pipe thread
// while the update thread runs the FMGC cycle, the predictions, dump loads and full data resets; a soak of
// the revision flows checks that no plan loses a waypoint but by a committed edit of it. Meant for the thread
// checker too: every plan access of a page holds the flight-plan lock, whatever thread delivers the key.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/plan/flight_plan.h"
#include "platform/os/clock.h"
#include "platform/os/named_pipe.h"
#include "platform/os/paths.h"
#include "tests/fmgs/core/fmgs_fixture.h"

namespace {

using fmgs_test::Eventually;
using fmgs_test::GaugeUnderTest;

class PipeKeysCycleTest : public ::testing::Test {
 protected:
  PipeKeysCycleTest() : panel_(ImportTable) {
    panel_.store().SetTokenSource(604, [] { return os::ClockSeconds(); });
    for (const char* knob : {"TS_OVH_IRS1_KNOB", "TS_OVH_IRS2_KNOB", "TS_OVH_IRS3_KNOB"})
      panel_.store().SetLVar(knob, 1);
    panel_.store().SetLVar("DC_ESS_Avail", 1);
    os::SetSimulatorFolder(TEST_DATA_DIR);
    docs_.WriteFile("NavData.ini",
                    "[NavData]\r\nuseCartella=1\r\npathCartella=navdata\\Cartella\\\r\n"
                    "pathNavigraph=navdata\\Navigraph\\\r\n");
    Linkage.module_init();
  }
  ~PipeKeysCycleTest() override {
    main_.Kill();
    Linkage.module_deinit();
    for (const char* e : {"VMC_SAVE", "VMC_LOAD"}) ::unsetenv(e);
  }

  // One key, then 20 ms of update passes (a drawn frame every 100 ms). While `written_together_`, the keys
  // wait for Settle, which writes them in one go: the pipe thread then takes them back to back, with no
  // pass of the cycle between them, as a loaded machine or the sanitizers make it do.
  void Key(os::PipeClient& client, uint8_t code) {
    if (written_together_) {
      pending_.push_back(code);
      return;
    }
    ASSERT_EQ(client.Write(&code, 1), os::PipeStatus::Ok);
    if (++keys_ % 5 == 0) main_.Frame();
    os::Sleep(keyMsMin_ == keyMsMax_
                  ? keyMsMin_
                  : keyMsMin_ + static_cast<int>(spacing_() % (keyMsMax_ - keyMsMin_ + 1)));
  }
  void Type(os::PipeClient& client, const char* text) {
    for (const char* c = text; *c; ++c) {
      if (*c >= 'A' && *c <= 'Z') Key(client, static_cast<uint8_t>(kKeyA + (*c - 'A')));
      if (*c >= '0' && *c <= '9') Key(client, static_cast<uint8_t>(kKey0 + (*c - '0')));
      if (*c == '/') Key(client, kKeySlash);
      if (*c == '.') Key(client, kKeyPoint);
    }
  }

  // The gauge installed and the remote MCDU connected; the cycle runs 12 s after power-up.
  void PowerUp(os::PipeClient& client) {
    main_.Install();
    root_ = g_fmgsRoot.load();
    ASSERT_NE(root_, nullptr);
    ASSERT_TRUE(Eventually([&] { return client.Connect("MCDU_Input") == os::PipeStatus::Ok; }));
    for (int i = 0; i < 130; ++i) {
      main_.Frame();
      os::Sleep(100);
    }
  }
  // Then a plan typed on INIT A and F-PLN: EDDF/EDDN, alternate EDDS, KOMIB, SPESA, ETARU.
  void PowerUpWithPlan(os::PipeClient& client) {
    PowerUp(client);
    Key(client, kKeyInit);
    Type(client, "EDDF/EDDN");
    Key(client, kKeyLsk1R);
    Key(client, kKeyLsk1L + 5);
    Type(client, "EDDS");
    Key(client, kKeyLsk1R + 1);
    Key(client, kKeyFpln);
    for (const char* wpt : {"KOMIB", "SPESA", "ETARU"}) {
      Type(client, wpt);
      Key(client, kKeyLsk1L + 1);
      Settle(client);
    }
  }
  // Waits until the pipe thread has taken every key sent: a Z typed last reaches the scratchpad. Then the
  // scratchpad and the messages are emptied for the next keys.
  void Settle(os::PipeClient& client) {
    if (written_together_) {
      pending_.push_back(kKeyA + 25);
      ASSERT_EQ(client.Write(pending_.data(), pending_.size()), os::PipeStatus::Ok);
      pending_.clear();
    } else {
      Key(client, kKeyA + 25);
    }
    ASSERT_TRUE(Eventually([&] {
      cMcduPageWork work(root_->mcdu);
      const std::string text = root_->mcdu->scratchpad;
      return !text.empty() && text.back() == 'Z';
    }));
    cMcduPageWork work(root_->mcdu);
    root_->mcdu->scratchpad[0] = '\0';
    root_->mcdu->clrFlag = 0;
    while (root_->mcdu->DismissOldestMessage()) {
    }
  }

  os::VirtualClockScope clock_;
  fmgs_test::TempDocuments docs_;
  gauge::testing::TestPanel panel_;
  GaugeUnderTest main_{"1"};
  cFMGS_Root* root_ = nullptr;
  int keys_ = 0;
  // Milliseconds between two keys typed one by one: 20, or drawn from a range (FMGS_SOAK_KEY_MS "100-150").
  int keyMsMin_ = 20, keyMsMax_ = 20;
  std::mt19937 spacing_{7};
  bool written_together_ = false;
  std::vector<uint8_t> pending_;
};

TEST_F(PipeKeysCycleTest, PagesFromThePipeWhileTheCycleLoadsAndResets) {
  os::PipeClient client;
  PowerUp(client);
  // A plan to save: EDDF/EDDN with weights on INIT B, the dump that the loads bring back.
  Key(client, kKeyInit);
  Type(client, "EDDF/EDDN");
  Key(client, kKeyLsk1R);
  Key(client, kKeyNextPage);
  Type(client, "60/25");
  Key(client, kKeyLsk1R);
  Type(client, "12");
  Key(client, kKeyLsk1R + 1);
  ::setenv("VMC_SAVE", "C:\\x\\soak.FLT", 1);
  ::setenv("VMC_LOAD", "C:\\x\\soak.FLT", 1);
  panel_.store().SetLVar("VMC_SAVE_TRIGGER", 1);
  for (int i = 0; i < 25; ++i) Key(client, kKeyFpln);
  ASSERT_TRUE(docs_.Exists("soak.fms"));

  // 2,400 keys from a table of the pages that read predictions and plans; every 48 keys a dump load or a
  // full data reset.
  constexpr uint8_t kTable[] = {kKeyInit,     kKeyFuelPred,  kKeyProg,      kKeyFpln,      kKeyNextPage,
                                kKeyPrevPage, kKeyData,      kKeyLsk1L,     kKeyLsk1L + 1, kKeyLsk1L + 2,
                                kKeyLsk1R,    kKeyLsk1R + 1, kKeyLsk1R + 2, kKeyArrowUp,   kKeyArrowDown,
                                kKey0 + 1,    kKey0 + 2,     kKey0 + 5,     kKeySlash,     kKeyClr};
  std::mt19937 rng(33);
  for (int i = 0; i < 2400; ++i) {
    if (i % 48 == 47) {
      if ((i / 48) % 2 == 0)
        panel_.store().SetLVar("VMC_LOAD_TRIGGER", 1);
      else
        panel_.store().SetLVar("Reset_MCDU", 1);
    }
    Key(client, kTable[rng() % sizeof kTable]);
  }
  Key(client, kKeyFpln);
  EXPECT_NE(docs_.ReadFile("FMGS.log").find("[DMPr] Total "), std::string::npos);
  EXPECT_NE(docs_.ReadFile("FMGS.log").find("Resetting all data"), std::string::npos);
  const uint8_t close[2] = {255, 0};
  client.Write(close, sizeof close);
}

}  // namespace

namespace {

// The revision flows, as keys: tokens "FPLN", "DIR", "SEC", "INIT", "ARPT", "UP", "DN", "CLR", line keys
// "L1".."L6" and "R1".."R6" ("L?" any of L1-L5), and text after a quote. `commits` names the plans the flow
// may change by a committed edit: A active, L alternate, S secondary.
struct Flow {
  const char* keys;
  const char* commits;
};
const Flow kFlows[] = {
    {"FPLN L? 'SPESA R3", ""},               // NEXT WPT: a temporary
    {"FPLN UP UP UP UP L? 'KOMIB R3", ""},   // NEXT WPT further down, on the alternate too
    {"FPLN ARPT ARPT L1 'SPESA R3", ""},     // NEXT WPT on the alternate's origin
    {"FPLN R6", "ALS"},                      // INSERT
    {"FPLN L6", ""},                         // ERASE
    {"FPLN L? L3 R1 L6", ""},                // HOLD, COMPUTED
    {"FPLN L? L3 R1 R6", "ALS"},             // HOLD, COMPUTED, INSERT
    {"FPLN L? L2 'L7 L1 R6", "ALS"},         // OFFSET from any line, inserted
    {"FPLN L2 L2 'R2 L1 R6", "ALS"},         // OFFSET inserted
    {"FPLN L3 L2 'L3 L1", ""},               // OFFSET prepared
    {"FPLN L2 L2 R6", "ALS"},                // OFFSET *DELETE, or its INSERT of an open temporary
    {"DIR L3 R6", "ALS"},                    // DIR TO, INSERT
    {"DIR L4 L6", ""},                       // DIR TO, ERASE
    {"FPLN L? L4", ""},                      // ALTN ENABLE
    {"FPLN ARPT L1 L3 'EDDF L3 L6 L3", ""},  // ALTERNATE: another airport
    {"FPLN ARPT L1 R1 L3 L2 L3", ""},        // ARRIVAL: an approach and its via
    {"FPLN ARPT L1 R1 L4 FPLN", ""},         // ARRIVAL: another approach
    {"SEC L1", "S"},                         // COPY ACTIVE
    {"SEC L2 ARPT 'UNOKO L1", "S"},          // a waypoint into the secondary
    {"SEC L2 FPLN", ""},                     // the secondary shown, then the active
    {"SEC L4", "AL"},                        // ACTIVATE SEC
    {"SEC L3", "S"},                         // DELETE SEC
    {"FPLN ARPT 'UNOKO L1", "AL"},           // a waypoint straight into the plan in use
    {"FPLN CLR L?", "AL"},                   // a waypoint deleted from the plan in use
    {"FPLN 'ANEKI L?", "AL"},                // a collapse, or an insertion
    {"INIT", ""},                            // INIT A drops the temporaries
};

// The waypoints of a plan by id, in order: neither the pseudo waypoints, which come and go with the
// predictions, nor the discontinuity and end-of-plan markers.
std::vector<int> RealIds(const cFlightPlan* plan) {
  std::vector<int> ids;
  for (int i = 0; i < plan->WptCount(); ++i) {
    const cFPWaypoint* w = plan->WptAt(i);
    const bool marker =
        w->role == kRoleDiscontinuity || w->role == kRoleEndOfPlan || w->role == kRoleEndOfAltn;
    if (!w->IsPseudo() && !marker) ids.push_back(w->id);
  }
  return ids;
}

// The waypoints of `before` that `plan` no longer holds, less those the guidance sequenced: once NAV is
// engaged (DIR TO engages it, on the ground too) the guidance passes the TO waypoint whenever its leg is
// done, and the FROM waypoint leaves the head of the active plan (and of the secondary when it starts
// alike) to become the plan's FROM record. Sequenced waypoints are the leading ones, the last of them that
// FROM record; any other gap is a loss.
std::vector<int> Lost(const std::vector<int>& before, const cFlightPlan* plan, bool sequenced) {
  const std::vector<int> now = RealIds(plan);
  const std::set<int> kept(now.begin(), now.end());
  std::vector<int> lost;
  for (int id : before)
    if (!kept.count(id)) lost.push_back(id);
  size_t head = 0;
  while (head < lost.size() && head < before.size() && lost[head] == before[head]) ++head;
  if (sequenced && head > 0 && plan->fromWpt->id == lost[head - 1])
    lost.erase(lost.begin(), lost.begin() + head);
  return lost;
}

std::string Describe(const cFlightPlan* plan) {
  std::string text;
  for (int i = 0; i < plan->WptCount(); ++i) {
    const cFPWaypoint* w = plan->WptAt(i);
    text += std::string(w->ident) + "#" + std::to_string(w->id) + "/" + std::to_string(w->role) + " ";
  }
  return text;
}

}  // namespace

TEST_F(PipeKeysCycleTest, RevisionFlowsLoseNoWaypointButByACommittedEdit) {
  // Every other flow is written in one go, so that the check holds whatever the key timing. The suite runs
  // one seed; FMGS_SOAK_SEED, FMGS_SOAK_STEPS and FMGS_SOAK_KEY_MS ("20", "100-150") run others.
  const char* seedText = std::getenv("FMGS_SOAK_SEED");
  const char* stepsText = std::getenv("FMGS_SOAK_STEPS");
  const char* keyMsText = std::getenv("FMGS_SOAK_KEY_MS");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 3303u;
  const int kSteps = stepsText ? std::atoi(stepsText) : 400;
  if (keyMsText && std::sscanf(keyMsText, "%d-%d", &keyMsMin_, &keyMsMax_) < 2) keyMsMax_ = keyMsMin_;
  if (keyMsMin_ < 0 || keyMsMax_ < keyMsMin_) keyMsMin_ = keyMsMax_ = 20;
  spacing_.seed(seed);
  os::PipeClient client;
  PowerUpWithPlan(client);
  cFMGC_Data* hub = root_->fmgcData;
  std::mt19937 rng(seed);
  struct Watched {
    char mark;
    cFlightPlan* (cFMGC_Data::*plan)() const;
  } watched[] = {{'A', &cFMGC_Data::activePlan}, {'L', &cFMGC_Data::altnPlan}, {'S', &cFMGC_Data::secPlan}};
  std::string steps;
  for (int step = 0; step < kSteps; ++step) {
    written_together_ = step % 2 == 1;
    Flow flow = kFlows[rng() % (sizeof kFlows / sizeof kFlows[0])];
    std::vector<int> before[3];
    std::string was[3];
    {
      std::lock_guard<os::CriticalSection> lock(hub->fpLock);
      for (int k = 0; k < 3; ++k) {
        before[k] = RealIds((hub->*watched[k].plan)());
        was[k] = Describe((hub->*watched[k].plan)());
      }
      // What the pages refuse: the DIR key while a temporary is open or the secondary is shown ("NOT
      // ALLOWED"). The flow's other keys would reach whatever page is shown: only the refused key is typed,
      // and no plan may change.
      const bool secondaryShown = hub->planInUse && hub->planInUse->revMark == 5;
      if (std::strncmp(flow.keys, "DIR", 3) == 0 && (hub->tmpyOpen || secondaryShown)) flow = {"DIR", ""};
    }
    std::istringstream tokens(flow.keys);
    for (std::string t; tokens >> t;) {
      static const std::map<std::string, uint8_t> kNamed = {
          {"FPLN", kKeyFpln},    {"DIR", kKeyDir},    {"SEC", kKeySecFpln},  {"INIT", kKeyInit},
          {"ARPT", kKeyAirport}, {"UP", kKeyArrowUp}, {"DN", kKeyArrowDown}, {"CLR", kKeyClr}};
      if (t[0] == '\'') {
        Type(client, t.c_str() + 1);
      } else if (kNamed.count(t)) {
        Key(client, kNamed.at(t));
      } else {
        const int line = t[1] == '?' ? static_cast<int>(rng() % 5) : t[1] - '1';
        steps += t[0] + std::to_string(line + 1) + " ";  // the line drawn for "L?"
        Key(client, static_cast<uint8_t>((t[0] == 'L' ? kKeyLsk1L : kKeyLsk1R) + line));
      }
    }
    Settle(client);
    steps += std::string("<- ") + flow.keys + "\n";
    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    for (int k = 0; k < 3; ++k) {
      if (std::string(flow.commits).find(watched[k].mark) != std::string::npos) continue;
      const cFlightPlan* plan = (hub->*watched[k].plan)();
      const std::vector<int> lost = Lost(before[k], plan, watched[k].mark != 'L');
      ASSERT_TRUE(lost.empty()) << "plan " << watched[k].mark << " lost waypoint " << lost[0] << " in step "
                                << step << " (" << flow.keys << "): " << was[k] << "became " << Describe(plan)
                                << "(FROM #" << plan->fromWpt->id << ")\nsteps:\n"
                                << steps;
    }
  }
}
