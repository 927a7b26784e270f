// The dump layout: sizes and offsets, a byte-exact round trip of a plan with every kind of content, and the
// checks that refuse a damaged or hostile file before anything is used.
#include "fmgs/plan/plan_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/plan/dump_sample.h"
#include "tests/fmgs/plan/plan_fixture.h"

namespace {

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void PutI32(std::vector<uint8_t>* b, size_t at, int32_t v) { std::memcpy(b->data() + at, &v, 4); }

cDumpExtras Extras() {
  cDumpExtras e;
  e.hasRadios = true;
  e.radios = {11060.0, 11390.0, 10990.0, 415.5, 332.0, 270, 95, 250};
  e.hasDirRadial = true;
  e.dirRadial = 123;
  return e;
}

class PlanDumpTest : public ::testing::Test {
 protected:
  PlanDumpTest() : panel_(ImportTable), plan_(nullptr, true) {}

  void Fill(cFlightPlan* p) { dump_sample::Fill(p); }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  cFlightPlan plan_;
};

TEST_F(PlanDumpTest, EmptyPlanLayout) {
  plan_.Clear();
  plan_.ClearWpts();
  int items = 0;
  const std::vector<uint8_t> bytes = EncodeDump(plan_, Extras(), &items);
  ASSERT_EQ(bytes.size(), 913u);  // 631 + three counts + 214 + 52 + 4
  EXPECT_EQ(I32At(bytes, 0), 150310);
  EXPECT_EQ(I32At(bytes, 627), 0);
  EXPECT_EQ(I32At(bytes, 909), 123);
  EXPECT_EQ(folders_.Log("[DMPw]"), (std::vector<std::string>{"[DMPw] Wpts: 0.", "[DMPw] CSTRALT: 0.",
                                                              "[DMPw] CSTRSPD: 0.", "[DMPw] CSTRTME: 0."}));
  cDumpExtras none;
  EXPECT_EQ(EncodeDump(plan_, none, nullptr).size(), 913u - 56u);
}

TEST_F(PlanDumpTest, RoundTripIsByteExactAndRestoresValuesAsComputed) {
  Fill(&plan_);
  int written = 0;
  const std::vector<uint8_t> first = EncodeDump(plan_, Extras(), &written);
  // Origin ident at 41 (+4 for the version), zero-filled; the waypoint entries follow the count at 627.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[45])), "EDDF");
  EXPECT_EQ(I32At(first, 627), 6);
  EXPECT_EQ(I32At(first, 631), 999);
  const size_t wpt2 = 631 + 2 * 526 + 4 + 4 + 2 * 104;  // the TOBAK entry's fixed part
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[wpt2 + 21])), "AB");
  EXPECT_EQ(std::vector<uint8_t>(&first[wpt2 + 23], &first[wpt2 + 41]), std::vector<uint8_t>(18, 0));
  folders_.Log();

  cDumpContent content;
  std::string error;
  ASSERT_TRUE(DecodeDump(first.data(), first.size(), &content, &error)) << error;
  EXPECT_EQ(content.items, written);
  cFlightPlan back(nullptr, true);
  ApplyDump(&content, &back);
  const std::vector<std::string> log = folders_.Log("[DMPr]");
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[0], "[DMPr] Wpts: 6.");
  EXPECT_NE(log[5].find("last WPT: 5."), std::string::npos) << log[5];  // the discontinuity
  EXPECT_NE(log[3].find("last WPT: TOBAK*."), std::string::npos) << log[3];
  EXPECT_EQ(log[7], "[DMPr] CSTRALT: 3.");

  EXPECT_EQ(EncodeDump(back, Extras(), nullptr), first);
  EXPECT_EQ(back.WptCount(), 6);
  EXPECT_EQ(back.WptAt(2)->segs.Count(), 2);
  EXPECT_EQ(back.WptAt(2)->transition.segs.Count(), 1);
  EXPECT_EQ(back.lastId, 6);  // the larger of the largest id (5) and the count
  const cPerfInitData& perf = *back.perf;
  EXPECT_TRUE(perf.ths.set && perf.ths.computed);
  EXPECT_EQ(perf.ths.value, 0.0);
  EXPECT_EQ(perf.costIndex.value, 35);
  EXPECT_EQ(perf.costIndex.computed, 1);  // a pilot entry comes back as computed
  EXPECT_FALSE(perf.flexTemp.set);        // any other 0 comes back unset
  EXPECT_STREQ(back.origin->airport.ident, "EDDF");
  EXPECT_STREQ(back.origin->runway.name, "EDDF25C");
}

// A value the pilot typed stays the pilot's across save and load, so that no default computation overwrites
// it; the final time and the route reserve in percent come back too. A file written without the block of
// entry marks (an older dump) still loads, every value computed.
TEST_F(PlanDumpTest, PilotEntriesComeBackAsPilotEntries) {
  Fill(&plan_);
  cPerfInitData& perf = *plan_.perf;
  perf.v1 = {1, 0, 140};
  perf.vr = {1, 0, 145};
  perf.flexTemp = {1, 0, 55};
  perf.costIndex = {1, 1, 35};
  perf.ths = {1, 0, 1.5};
  perf.zfwCg = {1, 1, 27.0};
  perf.finalTime = {1, 0, 2700};
  perf.rteRsvPct = {1, 0, 3.5};
  cDumpExtras extras = Extras();
  extras.hasEntryMarks = true;
  const std::vector<uint8_t> bytes = EncodeDump(plan_, extras, nullptr);
  EXPECT_EQ(bytes.size(), EncodeDump(plan_, Extras(), nullptr).size() + kDumpEntryMarksSize);

  cDumpContent content;
  std::string error;
  ASSERT_TRUE(DecodeDump(bytes.data(), bytes.size(), &content, &error)) << error;
  cFlightPlan back(nullptr, true);
  ApplyDump(&content, &back);
  const cPerfInitData& r = *back.perf;
  EXPECT_EQ(r.v1.value, 140);
  EXPECT_FALSE(r.v1.computed);
  EXPECT_FALSE(r.vr.computed);
  EXPECT_FALSE(r.flexTemp.computed);
  EXPECT_TRUE(r.costIndex.computed);  // a computed value stays computed
  EXPECT_EQ(r.ths.value, 1.5);
  EXPECT_FALSE(r.ths.computed);
  EXPECT_TRUE(r.zfwCg.computed);
  EXPECT_TRUE(r.finalTime.set);
  EXPECT_EQ(r.finalTime.value, 2700);
  EXPECT_FALSE(r.finalTime.computed);
  EXPECT_EQ(r.rteRsvPct.value, 3.5);
  EXPECT_FALSE(r.rteRsvPct.computed);
  EXPECT_FALSE(r.flexTemp.Defaultable());
  EXPECT_EQ(EncodeDump(back, extras, nullptr), bytes);

  // The same file without the marks: an older dump.
  const std::vector<uint8_t> old(bytes.begin(), bytes.end() - kDumpEntryMarksSize);
  cDumpContent oldContent;
  ASSERT_TRUE(DecodeDump(old.data(), old.size(), &oldContent, &error)) << error;
  cFlightPlan older(nullptr, true);
  ApplyDump(&oldContent, &older);
  EXPECT_EQ(older.perf->v1.value, 140);
  EXPECT_TRUE(older.perf->v1.computed);
  EXPECT_NE(older.perf->finalTime.value, 2700);

  // Marks whose tag is not ours, or cut short, are refused.
  std::vector<uint8_t> foreign = bytes;
  foreign[old.size()] ^= 0xFF;
  EXPECT_FALSE(DecodeDump(foreign.data(), foreign.size(), &content, &error));
  EXPECT_FALSE(DecodeDump(bytes.data(), bytes.size() - 1, &content, &error));
}

// The pilot's overfly mark and a hold exit or resume request change the path that is flown: a saved flight
// comes back with them, while the flags word in memory stays the path builder's alone.
TEST_F(PlanDumpTest, OverflyAndHoldExitRequestsComeBack) {
  Fill(&plan_);
  plan_.WptAt(2)->overfly = 1;
  plan_.WptAt(3)->legType = kLegHF;
  plan_.WptAt(3)->holdExit = 1;
  plan_.WptAt(5)->holdExit = 2;
  const std::vector<uint8_t> first = EncodeDump(plan_, Extras(), nullptr);
  cDumpContent content;
  std::string error;
  ASSERT_TRUE(DecodeDump(first.data(), first.size(), &content, &error)) << error;
  cFlightPlan back(nullptr, true);
  ApplyDump(&content, &back);
  for (int i = 0; i < back.WptCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.WptAt(i)->overfly, plan_.WptAt(i)->overfly);
    EXPECT_EQ(back.WptAt(i)->holdExit, plan_.WptAt(i)->holdExit);
    EXPECT_EQ(back.WptAt(i)->flags, plan_.WptAt(i)->flags);
  }
  EXPECT_EQ(EncodeDump(back, Extras(), nullptr), first);
}

TEST_F(PlanDumpTest, CountLargerThanTheEntriesEndsTheListAtTheFirstMissingMarker) {
  Fill(&plan_);
  std::vector<uint8_t> bytes = EncodeDump(plan_, Extras(), nullptr);
  PutI32(&bytes, 627, 9);
  cDumpContent content;
  std::string error;
  ASSERT_TRUE(DecodeDump(bytes.data(), bytes.size(), &content, &error)) << error;
  EXPECT_EQ(content.wpts.size(), 6u);
  EXPECT_EQ(content.cstrs[0].size(), 3u);
  cFlightPlan back(nullptr, true);
  ApplyDump(&content, &back);
  EXPECT_EQ(back.lastId, 9);
}

TEST_F(PlanDumpTest, EveryTruncationIsRefused) {
  Fill(&plan_);
  const std::vector<uint8_t> bytes = EncodeDump(plan_, Extras(), nullptr);
  // Without the radial, and without radios and radial, a file is whole too.
  const size_t whole[] = {bytes.size(), bytes.size() - 4, bytes.size() - 56};
  for (size_t n = 0; n < bytes.size(); ++n) {
    cDumpContent content;
    std::string error;
    const bool ok = DecodeDump(bytes.data(), n, &content, &error);
    EXPECT_EQ(ok, n == whole[1] || n == whole[2]) << n << " bytes: " << error;
  }
}

TEST_F(PlanDumpTest, HostileContentIsRefusedWithAReason) {
  Fill(&plan_);
  const std::vector<uint8_t> good = EncodeDump(plan_, Extras(), nullptr);
  const size_t wpt1 = 631 + 526;  // the IF's entry: no segments
  const size_t fixed1 = wpt1 + 8;
  const size_t cstrCount = good.size() - 56 - 214 - 3 * 4 - 5 * 32;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>*)> damage;
    const char* reason;
  } cases[] = {
      {"empty", [](auto* b) { b->clear(); }, "file of 0 bytes"},
      {"foreign version", [](auto* b) { PutI32(b, 0, 150309); }, "version 150309"},
      {"huge waypoint count", [](auto* b) { PutI32(b, 627, 0x7fffffff); },
       "waypoint count 2147483647 out of range"},
      {"negative waypoint count", [](auto* b) { PutI32(b, 627, -1); }, "waypoint count -1 out of range"},
      {"huge segment count", [&](auto* b) { PutI32(b, wpt1 + 4, 1 << 28); },
       "segment count 268435456 out of range"},
      {"huge constraint count", [&](auto* b) { PutI32(b, cstrCount, 1 << 30); },
       "CSTRALT count 1073741824 out of range"},
      {"leg type 99", [&](auto* b) { PutI32(b, fixed1 + 63, 99); }, "bad leg type 99"},
      {"role 77", [&](auto* b) { PutI32(b, fixed1 + 59, 77); }, "bad waypoint role 77"},
      {"segment kind 5", [&](auto* b) { PutI32(b, 631 + 2 * 526 + 8, 5); }, "bad segment kind 5"},
      {"hold exit state 3", [&](auto* b) { PutI32(b, fixed1 + 502 + 4, 0x3 << 19); },
       "bad hold exit state 3"},
      {"unterminated ident", [&](auto* b) { std::memset(b->data() + fixed1 + 1, 'A', 20); },
       "unterminated waypoint text"},
      {"unterminated airport", [](auto* b) { std::memset(b->data() + 4 + 41, 'X', 20); },
       "unterminated airport text"},
      {"trailing bytes", [](auto* b) { b->insert(b->end(), 3, 0); }, "3 bytes left over"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(&bytes);
    cDumpContent content;
    std::string error;
    EXPECT_FALSE(DecodeDump(bytes.data(), bytes.size(), &content, &error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
  }
}

}  // namespace
