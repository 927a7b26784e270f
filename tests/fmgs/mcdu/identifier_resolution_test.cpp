// Identifier resolution on the sample navigation data and the pilot-stored elements: each entry form gives
// its result code and candidates, and trial parses leave no message behind.
#include "fmgs/mcdu/identifier_resolution.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "fmgs/navdata/pilot_stored.h"
#include "fmgs/plan/flight_plan.h"
#include "tests/fmgs/mcdu/hub_mcdu_fixture.h"

namespace {

using mcdu_test::HubMcduTest;

class IdentifierResolutionTest : public HubMcduTest {
 protected:
  IdentifierResolutionTest() {
    Build();
    page_ = device_->Page(kPageDataIndex);
  }
  int Resolve(const std::string& text, int mask) {
    SetScratchpad(text);
    const int result = ResolveWaypointEntry(page_, mask);
    EXPECT_EQ(std::string(device_->scratchpad), text) << "the scratchpad is never changed";
    return result;
  }
  static std::vector<int> Kinds(const cList<cLookupCandidate>& list) {
    std::vector<int> kinds;
    for (const cLookupCandidate& c : list) kinds.push_back(c.kind);
    return kinds;
  }

  CMCDUPage* page_ = nullptr;
};

TEST_F(IdentifierResolutionTest, EntryFormsTable) {
  // A pilot-stored waypoint of three letters, one that shares a database ident, and a stored navaid.
  cStoredWaypoint zzz;
  std::snprintf(zzz.ident, sizeof zzz.ident, "ZZZ");
  zzz.type = cStoredWaypoint::kLatLon;
  zzz.latitude = 50.5;
  zzz.longitude = 8.5;
  hub_->stored.SetWaypoint(0, zzz);
  cStoredWaypoint aneki = zzz;
  std::snprintf(aneki.ident, sizeof aneki.ident, "ANEKI");
  hub_->stored.SetWaypoint(1, aneki);
  cStoredNavaid qqq;
  std::snprintf(qqq.ident, sizeof qqq.ident, "QQQ");
  qqq.latitude = 49.0;
  qqq.longitude = 9.0;
  qqq.navaidClass = kNavaidVorDme;
  qqq.frequency = 112.3;
  hub_->stored.SetNavaid(0, qqq);

  const int W = cLookupCandidate::kWaypoint, N = cLookupCandidate::kNavaid, A = cLookupCandidate::kAirport;
  struct Case {
    const char* text;
    int mask;
    int result;
    std::vector<int> first;  // kinds of the first list
    int secondCount;
  } cases[] = {
      // Plain identifiers: up to three characters name navaids, four or five waypoints and airports.
      {"TAU", 15, kEntryIdentFound, {N, N, N}, 0},    // duplicated
      {"FFM", 15, kEntryIdentFound, {N}, 0},          // unique
      {"ANEKI", 15, kEntryIdentFound, {W, W, W}, 0},  // two in the database, one stored
      {"EDDF", 15, kEntryIdentFound, {A}, 0},
      {"XYZ", 15, kEntryNothing, {}, 0},  // not in the database
      {"LAM", 15, kEntryNothing, {}, 0},  // a three-letter database waypoint is not searched
      {"LAM", 1, 1, {W}, 0},
      {"EDDF", 8, 8, {A}, 0},
      {"TAU", 11, 11, {N, N, N}, 0},
      // Pilot-stored: a three-letter waypoint by its whole text, a navaid by its key.
      {"ZZZ", 15, kEntryIdentFound, {cLookupCandidate::kEmpty}, 0},
      {"QQQ", 15, kEntryIdentFound, {N}, 0},
      // Positions and references.
      {"4930.5N/00830.2E", 15, kEntryLatLon, {}, 0},
      {"FFM/090/10", 15, kEntryPlaceBrgDist, {N}, 0},
      {"XYZ/090/10", 15, kEntryNothing, {}, 0},
      {"FFM-090/TAU-180", 15, kEntryPlaceBrgPlaceBrg, {N}, 3},
      {"FFM-090/TAU-180", 11, kEntryPlaceBrgPlaceBrg, {N}, 3},
      {"FFM-090/XYZ-180", 15, kEntryNothing, {N}, 0},
      {"FFM/10.5", 15, kEntryNotInPlan, {N}, 0},  // in the database, not in the plan
      // Forms that are nothing: only a stored waypoint of that very text could answer.
      {"XYZ/150", 15, kEntryNothing, {}, 0},
      {"A/B/C/D", 15, kEntryNothing, {}, 0},
      {"4960.0N/00830.0E", 15, kEntryNothing, {}, 0},
      {"ABCDEF", 15, kEntryNothing, {}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.text, c.mask), c.result) << c.text << " mask " << c.mask;
    EXPECT_EQ(Kinds(device_->candidates[0]), c.first) << c.text << " mask " << c.mask;
    EXPECT_EQ(device_->candidates[1].Count(), c.secondCount) << c.text;
    EXPECT_TRUE(device_->NormalMessages().empty()) << c.text << ": a trial message was left behind";
  }

  // What the forms leave in the asking page's entry fields.
  Resolve("4930.5N/00830.2E", 15);
  EXPECT_NEAR(page_->entryLat, 49.508333, 1e-6);
  EXPECT_NEAR(page_->entryLon, 8.503333, 1e-6);
  Resolve("FFM/270/12.5", 15);
  EXPECT_EQ(page_->entryBrg1, 270);
  EXPECT_DOUBLE_EQ(page_->entryDist, 12.5);
  Resolve("FFM-360/TAU-045", 15);
  EXPECT_EQ(page_->entryBrg1, 0);
  EXPECT_EQ(page_->entryBrg2, 45);
  Resolve("QQQ", 15);
  EXPECT_EQ(device_->candidates[0].At(0)->key, cStoredData::NavaidKey(0));
}

TEST_F(IdentifierResolutionTest, AlongTrackDistanceNeedsTheIdentInThePlan) {
  {
    std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
    hub_->planInUse->AddLegWpt("FFM", cLatLon{50.053611, 8.637222}, 1, kLegTF, kRoleEnRoute, 0, -1.0);
    hub_->planInUse->AddLegWpt("XYZ", cLatLon{50.0, 9.0}, 2, kLegTF, kRoleEnRoute, 0, -1.0);
  }
  EXPECT_EQ(Resolve("FFM/10.5", 15), kEntryAlongTrack);
  EXPECT_DOUBLE_EQ(page_->entryDist, 10.5);
  EXPECT_EQ(Resolve("FFM/-5", 15), kEntryAlongTrack);
  EXPECT_DOUBLE_EQ(page_->entryDist, -5.0);
  // In the plan but in neither source: on to the plain identifier, which the whole text is not.
  EXPECT_EQ(Resolve("XYZ/10", 15), kEntryNothing);
  EXPECT_TRUE(device_->NormalMessages().empty());
}

TEST_F(IdentifierResolutionTest, AMessageShownBeforeSurvivesTheTrialParses) {
  device_->ShowMessage(0, "NOT ALLOWED");
  EXPECT_EQ(Resolve("4960.0N/00830.0E", 15), kEntryNothing);  // its trial parses show "BAD FORMAT"
  const std::deque<McduMessage> after = device_->NormalMessages();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_STREQ(after.front().text, "NOT ALLOWED");
  EXPECT_EQ(device_->messageSuppression.load(), 0);
}

TEST_F(IdentifierResolutionTest, NavaidByKeyFromTheDatabaseOrTheStore) {
  cNavNavaid navaid;
  ASSERT_TRUE(GetNavaidByKey(3, page_, &navaid));  // line 3 of "navaids.txt"
  EXPECT_STREQ(navaid.ident, "FFM");
  EXPECT_EQ(hub_->navDb.navaidFound, 0);
  EXPECT_FALSE(GetNavaidByKey(999, page_, &navaid));
  cStoredNavaid qqq;
  std::snprintf(qqq.ident, sizeof qqq.ident, "QQQ");
  hub_->stored.SetNavaid(0, qqq);
  ASSERT_TRUE(GetNavaidByKey(-21, page_, &navaid));
  EXPECT_STREQ(navaid.ident, "QQQ");
  EXPECT_EQ(navaid.key, -21);
  // Keys that name no stored navaid slot are refused rather than read outside the store.
  for (int key : {0, -1, -20, -22, -41}) EXPECT_FALSE(GetNavaidByKey(key, page_, &navaid)) << key;
  EXPECT_FALSE(GetNavaidByKey(3, page_, nullptr));
}

TEST_F(IdentifierResolutionTest, ResultsOfTheLastQueries) {
  cNavWaypoint w;
  EXPECT_FALSE(TakeWaypointResult(page_, &w)) << "no waypoint query yet";
  ASSERT_TRUE(hub_->navDb.QueryWaypointList("ANEKI"));
  ASSERT_TRUE(TakeWaypointResult(page_, &w));
  EXPECT_STREQ(w.ident, "ANEKI");
  EXPECT_NEAR(w.latitude, 49.961111, 1e-5);
  ASSERT_TRUE(hub_->navDb.QueryRunway("id='%s'", "EDDF25C"));
  cNavRunway runway;
  EXPECT_TRUE(TakeRunwayResult(page_, &runway));
  EXPECT_STREQ(runway.name, "EDDF25C");
  EXPECT_EQ(hub_->navDb.runwayFound, 0);
}

TEST_F(IdentifierResolutionTest, IdentSequenceLooksBackOverPseudoWaypoints) {
  cFlightPlan* plan = hub_->planInUse;
  std::lock_guard<os::CriticalSection> lock(hub_->fpLock);
  plan->AddLegWpt("FFM", cLatLon{50.05, 8.63}, 1, kLegTF, kRoleEnRoute, 0, -1.0);
  plan->AddLegWpt("(T/C)", cLatLon{50.1, 8.7}, 2, kLegNone, kRolePseudo, 0, -1.0);
  plan->WptAt(2)->pseudoType = 1;
  plan->AddLegWpt("FFM", cLatLon{50.05, 8.63}, 3, kLegTF, kRoleEnRoute, 0, -1.0);
  plan->AddLegWpt("TAU", cLatLon{50.2, 8.4}, 4, kLegTF, kRoleEnRoute, 0, -1.0);
  EXPECT_TRUE(CheckIdentSequence(1, "FFM", plan));
  EXPECT_FALSE(CheckIdentSequence(3, "FFM", plan)) << "the real waypoint before it bears the same ident";
  EXPECT_TRUE(CheckIdentSequence(4, "TAU", plan));
  EXPECT_FALSE(CheckIdentSequence(4, "FFM", plan));
  EXPECT_FALSE(CheckIdentSequence(99, "FFM", plan));
  EXPECT_FALSE(CheckIdentSequence(-1, "FFM", plan));
}

}  // namespace
