// Soak of the revision pages: keys from two threads against OFFSET, HOLD, VERT REV and SEC INDEX while the
// update thread rebuilds every plan and a loader-like thread copies the active plan into the secondary. A
// fixed number of operations from fixed seeds; afterwards the revision state must be consistent and no hold
// carries a value that is not finite. Meant for the thread and address checkers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_offset.h"
#include "tests/fmgs/pages/rev_pages_fixture.h"

namespace {

class RevPagesSoak : public rev_pages_test::RevPagesTest {};

constexpr int kPages[] = {kPageOffset, kPageHold, kPageVertRev, kPageSecFPlan};
constexpr int kKeys[] = {
    kKeyLsk1L,     kKeyLsk1L + 1, kKeyLsk1L + 2, kKeyLsk1L + 3, kKeyLsk1L + 4, kKeyLsk1L + 5, kKeyLsk1R,
    kKeyLsk1R + 1, kKeyLsk1R + 2, kKeyLsk1R + 3, kKeyLsk1R + 4, kKeyLsk1R + 5, kKeyArrowUp,   kKeyArrowDown,
    kKeyNextPage,  kKeyClr,       kKey0,         kKey0 + 1,     kKey0 + 2,     kKey0 + 5,     kKey0 + 9,
    kKeySlash,     kKeyA + 11,    kKeyA + 17,    kKeyPlusMinus, kKeyPoint};

// Entries the pages take with the line key each belongs to, typed whole before a key (the other thread may
// interleave its own).
struct Entry {
  const char* text;
  int key;
};
const Entry kEntries[] = {{"L12", kKeyLsk1L},     {"R5", kKeyLsk1L},         {"0", kKeyLsk1L},
                          {"25", kKeyLsk1R},      {"090", kKeyLsk1L},        {"/6", kKeyLsk1L + 2},
                          {"2", kKeyLsk1L + 2},   {"R", kKeyLsk1L + 1},      {"L", kKeyLsk1L + 1},
                          {"250", kKeyLsk1L + 2}, {"+12000", kKeyLsk1R + 2}, {"FL100", kKeyLsk1R + 2},
                          {"1230", kKeyLsk1R + 1}};

TEST_F(RevPagesSoak, KeysBuildsAndCopiesTogether) {
  constexpr int kOps = 1500;
  std::atomic<bool> stop{false};
  // The page at the bottom of the history is SEC INDEX: A/C STATUS's keys (reached from DATA INDEX too)
  // would swap the data base and reset every plan.
  device_->SelectPage(kPageSecFPlan, 0);
  auto keys = [this](unsigned seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < kOps; ++i) {
      const unsigned r = rng() % 100;
      if (r < 8) {
        device_->PushPage(kPages[rng() % 4], static_cast<int>(rng() % 10) - 1);
      } else if (r < 15) {
        device_->Return(0);  // about as often as a push, so that the history never fills
      } else if (r < 40) {
        const Entry& e = kEntries[rng() % (sizeof kEntries / sizeof kEntries[0])];
        for (const char* c = e.text; *c; ++c) {
          if (*c >= 'A' && *c <= 'Z') device_->KeyDispatch(kKeyA + (*c - 'A'));
          if (*c >= '0' && *c <= '9') device_->KeyDispatch(kKey0 + (*c - '0'));
          if (*c == '/') device_->KeyDispatch(kKeySlash);
          if (*c == '+') device_->KeyDispatch(kKeyPlusMinus);
          if (*c == '+') device_->KeyDispatch(kKeyPlusMinus);
        }
        device_->KeyDispatch(rng() % 2 ? e.key : static_cast<int>(rng() % 12));
      } else {
        device_->KeyDispatch(kKeys[rng() % (sizeof kKeys / sizeof kKeys[0])]);
      }
    }
  };
  std::thread update([this, &stop] {
    while (!stop.load()) {
      {
        std::lock_guard lock(hub_->fpLock);
        for (cFlightPlan* p : hub_->plans) root_.lnav->FPUpdate(p, true);
      }
      device_->Update();
    }
  });
  std::thread copier([this, &stop] {
    while (!stop.load()) {
      std::lock_guard lock(hub_->fpLock);
      if (hub_->planInUse->revMark != 5) {
        hub_->secPlan()->Clear();
        hub_->secPlan()->CopyFrom(*hub_->activePlan());
      }
    }
  });
  std::thread k1(keys, 1u);
  std::thread k2(keys, 2u);
  k1.join();
  k2.join();
  stop = true;
  update.join();
  copier.join();

  // The keys reached the pages: holds built or offsets selected on the way.
  const auto log = folders_.Log();
  int holds = 0, offsets = 0;
  for (const std::string& line : log) {
    holds += line.rfind("HOLD", 0) == 0;
    offsets += line.rfind("FP change: OFFSET selected", 0) == 0;
  }
  EXPECT_GT(holds + offsets, 0);
  std::lock_guard lock(hub_->fpLock);
  EXPECT_EQ(hub_->planInUse, hub_->plans[hub_->revState]);
  EXPECT_EQ(hub_->tmpyOpen != 0, hub_->revState != cFMGC_Data::kActivePlan);
  EXPECT_EQ(hub_->altnPlanInUse, hub_->plans[hub_->altnRevState]);
  EXPECT_EQ(hub_->altnTmpyOpen != 0, hub_->altnRevState != cFMGC_Data::kAltnPlan);
  // An alternate temporary never stays open without the active side's.
  EXPECT_TRUE(!hub_->altnTmpyOpen || hub_->tmpyOpen);
  for (const cFlightPlan* p : hub_->plans) {
    for (int i = 0; i < p->WptCount(); ++i) {
      const cFPWaypoint* w = p->WptAt(i);
      EXPECT_TRUE(std::isfinite(w->holdTime.value) && std::isfinite(w->dmeDist) && std::isfinite(w->course));
    }
  }
  const auto* offset = dynamic_cast<cMCDUPage_Offset*>(device_->Page(kPageOffset));
  EXPECT_TRUE(offset->offsetDist >= -50 && offset->offsetDist <= 50);
}

}  // namespace
