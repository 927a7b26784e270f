// Keys from the remote MCDU's pipe against the running module. At 50 keys a second the pages they reach
// (INIT A and B, FUEL PRED, PROG, F-PLN, the position monitor) read and write the plans on the pipe thread
// while the update thread runs the FMGC cycle, the predictions, dump loads and full data resets; a soak of
// the revision flows, with the aircraft flying, checks every plan against a model of what each flow must
// leave. Meant for the thread checker too: every plan access of a page holds the flight-plan lock, whatever
// thread delivers the key.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fmgs/autopilot/lnav_tracking.h"
#include "fmgs/core/fmgs_root.h"
#include "fmgs/frame/module_frame.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/fp_revision.h"
#include "fmgs/path/path_geometry.h"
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
    const int ms = keyMsMin_ == keyMsMax_
                       ? keyMsMin_
                       : keyMsMin_ + static_cast<int>(spacing_() % (keyMsMax_ - keyMsMin_ + 1));
    os::Sleep(ms);
    if (flying_) Fly(ms / 1000.0);
  }

  // The aircraft where the simulator puts it: position, altitude and heading tokens.
  void Place(const cLatLon& p, double heading) {
    position_ = p;
    heading_ = heading;
    panel_.store().SetToken(71, p.lat / 360.0 * 4.0007e7);
    panel_.store().SetToken(72, p.lon / 360.0 * 281474976710656.0);
    panel_.store().SetToken(73, 3000.0 * 0.3048);
    panel_.store().SetToken(86, heading);
    panel_.store().SetLVar("TS_FMGS_HDGSRC", heading);
  }
  // Straight at the active plan's TO waypoint, fast, so that the guidance sequences among the flows once
  // NAV is engaged; on the same heading while the TO has no fix of its own.
  void Fly(double seconds) {
    cFMGC_Data* hub = root_->fmgcData;
    double heading = heading_;
    {
      std::lock_guard<os::CriticalSection> lock(hub->fpLock);
      const cFPWaypoint* to = ToWaypoint(hub->activePlan());
      if (to && to->legType != kLegNone && cLatLon::IsSet(&to->fix) &&
          guidance::Distance(position_, to->fix) > 0.05)
        heading = guidance::Bearing(position_, to->fix);
    }
    Place(guidance::Move(position_, heading, kFlyingKt * seconds / 3600.0), heading);
  }
  static constexpr double kFlyingKt = 6000.0;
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
    Place(position_, heading_);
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
  // scratchpad and the messages are emptied for the next keys. Returns what the scratchpad held before the Z.
  std::string Settle(os::PipeClient& client) {
    if (written_together_) {
      pending_.push_back(kKeyA + 25);
      EXPECT_EQ(client.Write(pending_.data(), pending_.size()), os::PipeStatus::Ok);
      pending_.clear();
    } else {
      Key(client, kKeyA + 25);
    }
    EXPECT_TRUE(Eventually([&] {
      cMcduPageWork work(root_->mcdu);
      const std::string text = root_->mcdu->scratchpad;
      return !text.empty() && text.back() == 'Z';
    }));
    cMcduPageWork work(root_->mcdu);
    std::string left = root_->mcdu->scratchpad;
    if (!left.empty()) left.pop_back();
    root_->mcdu->scratchpad[0] = '\0';
    root_->mcdu->clrFlag = 0;
    while (root_->mcdu->DismissOldestMessage()) {
    }
    return left;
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
  bool flying_ = false;
  cLatLon position_{50.03, 8.57};  // EDDF
  double heading_ = 250.0;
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

// What a flow must leave in the committed plans, told from the keys and the state before them alone:
// kSame, none of them changes; kInsert, the temporary shown becomes the plan it was opened from (the
// secondary's when that is shown) and an alternate temporary the alternate; kErase, nothing changes and
// the temporaries are gone; kCopyActive, the secondary becomes the active plan; kDeleteSec, the secondary
// loses every waypoint; kActivateSec, the secondary stays; kTyped, the typed waypoint is in the plan shown
// (inserted, or found there for a collapse) and at most one plan gains it, nothing else; kCleared, at most
// one plan loses one waypoint, nothing else; kInit, nothing changes and the temporaries are gone; kAny, an
// insertion whose result the table does not model (holds, offsets, DIR TO, ACTIVATE SEC).
enum Rule { kSame, kInsert, kErase, kCopyActive, kDeleteSec, kActivateSec, kTyped, kCleared, kInit, kAny };

// The revision flows, as keys: tokens "FPLN", "DIR", "SEC", "INIT", "ARPT", "UP", "DN", "CLR", line keys
// "L1".."L6" and "R1".."R6" ("L?" any of L1-L5), and text after a quote.
struct Flow {
  const char* keys;
  Rule rule;
};
const Flow kFlows[] = {
    {"FPLN L? 'SPESA R3", kSame},               // NEXT WPT: a temporary
    {"FPLN UP UP UP UP L? 'KOMIB R3", kSame},   // NEXT WPT further down, on the alternate too
    {"FPLN ARPT ARPT L1 'SPESA R3", kSame},     // NEXT WPT on the alternate's origin
    {"FPLN R6", kInsert},                       // INSERT
    {"FPLN L6", kErase},                        // ERASE
    {"FPLN L? L3 R1 L6", kSame},                // HOLD, COMPUTED
    {"FPLN L? L3 R1 R6", kAny},                 // HOLD, COMPUTED, INSERT
    {"FPLN L? L2 'L7 L1 R6", kAny},             // OFFSET from any line, inserted
    {"FPLN L2 L2 'R2 L1 R6", kAny},             // OFFSET inserted
    {"FPLN L3 L2 'L3 L1", kSame},               // OFFSET prepared
    {"FPLN L2 L2 R6", kAny},                    // OFFSET *DELETE, or its INSERT of an open temporary
    {"DIR L3 R6", kAny},                        // DIR TO, INSERT
    {"DIR L4 L6", kSame},                       // DIR TO, ERASE
    {"FPLN L? L4", kSame},                      // ALTN ENABLE
    {"FPLN ARPT L1 L3 'EDDF L3 L6 L3", kSame},  // ALTERNATE: another airport
    {"FPLN ARPT L1 R1 L3 L2 L3", kSame},        // ARRIVAL: an approach and its via
    {"FPLN ARPT L1 R1 L4 FPLN", kSame},         // ARRIVAL: another approach
    {"SEC L1", kCopyActive},                    // COPY ACTIVE
    {"SEC L2 ARPT 'UNOKO L1", kTyped},          // a waypoint into the secondary
    {"SEC L2 FPLN", kSame},                     // the secondary shown, then the active
    {"SEC L4", kActivateSec},                   // ACTIVATE SEC
    {"SEC L3", kDeleteSec},                     // DELETE SEC
    {"FPLN ARPT 'UNOKO L1", kTyped},            // a waypoint straight into the plan in use
    {"FPLN CLR L?", kCleared},                  // a waypoint deleted from the plan in use
    {"FPLN 'ANEKI L?", kTyped},                 // a collapse, or an insertion
    {"INIT", kInit},                            // INIT A drops the temporaries
};

// A plan as the checks see it: the idents of its waypoints in order (the fix of an altitude leg moves with
// the path), neither the pseudo waypoints, which come and go with the predictions, nor the discontinuity
// and end-of-plan markers.
struct Point {
  std::string ident;
  bool operator==(const Point& o) const { return ident == o.ident; }
};
using Route = std::vector<Point>;

Route RouteOf(const cFlightPlan* plan) {
  Route route;
  for (int i = 0; i < plan->WptCount(); ++i) {
    const cFPWaypoint* w = plan->WptAt(i);
    const bool marker =
        w->role == kRoleDiscontinuity || w->role == kRoleEndOfPlan || w->role == kRoleEndOfAltn;
    if (!w->IsPseudo() && !marker) route.push_back({w->ident});
  }
  return route;
}

std::string Text(const Route& route) {
  std::string text;
  for (const Point& p : route) text += (p.ident.empty() ? "()" : p.ident) + " ";
  return text;
}

// `now` is `expected` less the waypoints the guidance sequenced meanwhile: once NAV is engaged (DIR TO
// engages it, on the ground too) the leading waypoints pass, the last of them now the FROM record.
bool SameBut(const Route& now, const Route& expected, const std::string& from, bool sequenced) {
  for (size_t head = 0; head <= expected.size(); ++head) {
    if (head > 0 && (!sequenced || expected[head - 1].ident != from)) continue;
    if (Route(expected.begin() + head, expected.end()) == now) return true;
  }
  return false;
}

// `now` is `before` with one waypoint more (`added`), or one fewer, and what the guidance sequenced.
bool OneMore(const Route& now, const Route& before, const std::string& added, const std::string& from,
             bool sequenced) {
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i].ident != added) continue;
    Route less = now;
    less.erase(less.begin() + i);
    if (SameBut(less, before, from, sequenced)) return true;
  }
  return false;
}
bool OneFewer(const Route& now, const Route& before, const std::string& from, bool sequenced) {
  for (size_t i = 0; i < before.size(); ++i) {
    Route less = before;
    less.erase(less.begin() + i);
    if (SameBut(now, less, from, sequenced)) return true;
  }
  return false;
}

bool Holds(const Route& route, const std::string& ident) {
  for (const Point& p : route)
    if (p.ident == ident) return true;
  return false;
}

// The state of the plans the model reads before a flow, under the flight-plan lock.
struct Before {
  Route plan[3];  // active, alternate, secondary
  Route shown, altnShown, secAltn;
  bool tmpy, altnTmpy, secondaryShown, insertsIntoSec, activeComplete, secHasAirports;
  std::string from[3];
};

TEST_F(PipeKeysCycleTest, RevisionFlowsChangeThePlansAsTheModelSays) {
  // Every other flow is written in one go, so that the model holds whatever the key timing. The suite runs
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
  flying_ = true;
  cFMGC_Data* hub = root_->fmgcData;
  std::mt19937 rng(seed);
  cFlightPlan* (cFMGC_Data::*const kWatched[3])()
      const = {&cFMGC_Data::activePlan, &cFMGC_Data::altnPlan, &cFMGC_Data::secPlan};
  const char kMark[3] = {'A', 'L', 'S'};
  std::string steps;
  for (int step = 0; step < kSteps; ++step) {
    written_together_ = step % 2 == 1;
    Flow flow = kFlows[rng() % (sizeof kFlows / sizeof kFlows[0])];
    Before b;
    {
      std::lock_guard<os::CriticalSection> lock(hub->fpLock);
      for (int k = 0; k < 3; ++k) {
        b.plan[k] = RouteOf((hub->*kWatched[k])());
        b.from[k] = (hub->*kWatched[k])()->fromWpt->ident;
      }
      b.secondaryShown = hub->planInUse && hub->planInUse->revMark == kRevSecondaryShown;
      b.shown = RouteOf(hub->planInUse);
      b.altnShown = RouteOf(hub->altnPlanInUse);
      b.secAltn = RouteOf(hub->secAltnPlan());
      b.tmpy = hub->tmpyOpen != 0;
      b.altnTmpy = hub->altnTmpyOpen != 0;
      b.insertsIntoSec =
          hub->activePlan()->revMark == kRevSecondaryShown && hub->planInUse != hub->offsetPlan();
      b.activeComplete = hub->activePlan()->IsComplete();
      b.secHasAirports = hub->secPlan()->HasAirports();
      // What the pages refuse: the DIR key while a temporary is open or the secondary is shown ("NOT
      // ALLOWED"). The flow's other keys would reach whatever page is shown: only the refused key is typed,
      // and no plan may change.
      if (std::strncmp(flow.keys, "DIR", 3) == 0 && (b.tmpy || b.secondaryShown)) flow = {"DIR", kSame};
    }
    std::string typed;
    std::istringstream tokens(flow.keys);
    for (std::string t; tokens >> t;) {
      static const std::map<std::string, uint8_t> kNamed = {
          {"FPLN", kKeyFpln},    {"DIR", kKeyDir},    {"SEC", kKeySecFpln},  {"INIT", kKeyInit},
          {"ARPT", kKeyAirport}, {"UP", kKeyArrowUp}, {"DN", kKeyArrowDown}, {"CLR", kKeyClr}};
      if (t[0] == '\'') {
        typed = t.substr(1);
        Type(client, typed.c_str());
      } else if (kNamed.count(t)) {
        Key(client, kNamed.at(t));
      } else {
        const int line = t[1] == '?' ? static_cast<int>(rng() % 5) : t[1] - '1';
        steps += t[0] + std::to_string(line + 1) + " ";  // the line drawn for "L?"
        Key(client, static_cast<uint8_t>((t[0] == 'L' ? kKeyLsk1L : kKeyLsk1R) + line));
      }
    }
    const std::string left = Settle(client);  // what the scratchpad held: empty when the entry was taken
    steps += std::string("<- ") + flow.keys + "\n";

    std::lock_guard<os::CriticalSection> lock(hub->fpLock);
    Route now[3];
    std::string from[3];
    for (int k = 0; k < 3; ++k) {
      now[k] = RouteOf((hub->*kWatched[k])());
      from[k] = (hub->*kWatched[k])()->fromWpt->ident;
    }
    auto same = [&](int k) { return SameBut(now[k], b.plan[k], from[k], k != 1); };
    // Per plan, whether it is as the model says; `also` names a fault of the step as a whole.
    bool ok[3] = {same(0), same(1), same(2)};
    std::string also;
    switch (flow.rule) {
      case kSame:
        // The secondary has no temporary: a revision while it is shown changes it at once (also once a page
        // drops a temporary opened from it, which shows it again).
        if (b.secondaryShown || b.insertsIntoSec) ok[2] = true;
        break;
      case kInsert:
        if (b.tmpy && !b.secondaryShown) {
          const int into = b.insertsIntoSec ? 2 : 0;
          ok[into] = SameBut(now[into], b.shown, from[into], true);
          if (b.altnTmpy) ok[1] = SameBut(now[1], b.altnShown, from[1], false);
        }
        break;
      case kErase:
      case kInit:
        if (!b.secondaryShown && (hub->tmpyOpen || hub->altnTmpyOpen)) also = "a temporary is still open";
        break;
      case kCopyActive:
        // The active plan may have sequenced since, where the secondary keeps a destination it passed.
        if (b.activeComplete) ok[2] = SameBut(now[0], now[2], from[0], true);
        break;
      case kDeleteSec:
        if (b.secHasAirports) {
          ok[2] = true;
          for (const Point& p : now[2])
            if (!p.ident.empty()) ok[2] = false;
        }
        break;
      case kActivateSec:
        ok[0] = ok[1] = true;
        break;
      case kTyped:
        if (left.empty()) {
          // Taken: the typed waypoint is in the plan shown, or was passed at once.
          bool there = from[0] == typed || from[2] == typed;
          for (const cFlightPlan* p :
               {hub->planInUse, hub->altnPlanInUse, hub->secPlan(), hub->secAltnPlan()})
            there = there || Holds(RouteOf(p), typed);
          if (!there) also = typed + " was taken and is in no plan";
        }
        break;
      case kCleared:
        for (int k = 0; k < 3; ++k)
          if (!ok[k]) ok[k] = OneFewer(now[k], b.plan[k], from[k], k != 1);
        break;
      case kAny:
        ok[0] = ok[1] = ok[2] = true;
        break;
    }
    // Text typed where a flow meant another page goes into the plan shown if the line takes it: a single
    // waypoint goes straight into the plan in use.
    if (!typed.empty() && flow.rule != kAny)
      for (int k = 0; k < 3; ++k)
        if (!ok[k]) ok[k] = OneMore(now[k], b.plan[k], typed, from[k], k != 1);
    int changed = 0;
    for (int k = 0; k < 3; ++k) changed += !same(k);
    if ((!typed.empty() || flow.rule == kCleared) && flow.rule != kAny && changed > 1)
      also = "more than one plan changed";
    for (int k = 0; k < 3; ++k) {
      const bool fault = !ok[k] || (k == 0 && !also.empty());
      if (fault && std::getenv("FMGS_SOAK_LOG"))
        std::ofstream(std::getenv("FMGS_SOAK_LOG")) << docs_.ReadFile("FMGS.log");
      ASSERT_FALSE(fault) << "plan " << kMark[k] << (ok[k] ? "" : " not as the model says") << " " << also
                          << " in step " << step << " (" << flow.keys << "), scratchpad left [" << left
                          << "]:\nwas    " << Text(b.plan[k]) << "(FROM " << b.from[k] << ")\nbecame "
                          << Text(now[k]) << "(FROM " << from[k] << ")\nshown  " << Text(b.shown)
                          << "(temporary " << b.tmpy << ", alternate's " << b.altnTmpy << ", secondary shown "
                          << b.secondaryShown << ")\nsteps:\n"
                          << steps;
    }
  }
  const std::string log = docs_.ReadFile("FMGS.log");
  if (std::getenv("FMGS_SOAK_LOG")) std::ofstream(std::getenv("FMGS_SOAK_LOG")) << log;
  // The sample's aircraft flew: the guidance sequenced waypoints among the flows (another seed may never
  // engage NAV).
  if (!seedText) {
    EXPECT_NE(log.find("WPT passed"), std::string::npos);
  }
}

}  // namespace
