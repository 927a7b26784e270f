// Pilot-stored waypoints, navaids and runways with their keys, and the aircraft identity.
#include "fmgs/navdata/pilot_stored.h"

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "fmgs/frame/module_frame.h"
#include "navdata_fixture.h"
#include "platform/gauge/testing/test_panel.h"

namespace {

// The owner's plans, reduced to the identifiers in use and the keys they were given.
class FakePlans : public cStoredDataPlans {
 public:
  bool PlanInUseHasWaypoint(const char* ident) const override { return used.count(ident) > 0; }
  void SetPlanWaypointKeys(const char* ident, int32_t key) override {
    if (used.count(ident)) keys[ident] = key;
  }
  std::set<std::string> used;
  std::map<std::string, int32_t> keys;
};

cStoredWaypoint Waypoint(const char* ident, double lat, double lon, int type = cStoredWaypoint::kLatLon) {
  cStoredWaypoint w;
  std::strcpy(w.ident, ident);
  w.latitude = lat;
  w.longitude = lon;
  w.type = type;
  return w;
}

cStoredNavaid Navaid(const char* ident, int klass, double frequency, int merit = 2) {
  cStoredNavaid n;
  std::strcpy(n.ident, ident);
  n.latitude = 50.0;
  n.longitude = 8.0;
  n.navaidClass = klass;
  n.frequency = frequency;
  n.figureOfMerit = merit;
  n.course = 249;
  n.category = 1;
  n.declination = 2;
  return n;
}

cStoredRunway Runway(const char* name, int ilsKey = 0) {
  cStoredRunway r;
  std::strcpy(r.name, name);
  r.latitude = 50.1;
  r.longitude = 8.6;
  r.length = 9000;
  r.elevation = 300;
  r.course = 249;
  r.ilsKey = ilsKey;
  return r;
}

class PilotStoredTest : public ::testing::Test {
 protected:
  PilotStoredTest() : panel_(ImportTable), store_(&plans_) {}
  gauge::testing::TestPanel panel_;
  FakePlans plans_;
  cStoredData store_;
};

TEST_F(PilotStoredTest, AircraftIdentity) {
  struct Case {
    double type1, type2, engine;
    const char* aircraft;
    const char* engineText;
    bool valid;
  };
  const Case cases[] = {
      {320, 232, 5, "A320-232", "CFM56-5B3", true}, {321, 211, 4, "A321-211", "IAE V2527-A5", true},
      {320, 0, 5, "A320-0", "CFM56-5B3", false},    {320, 232, 7, "A320-232", "UNKNOWN", false},
      {0, 0, 0, "A0-0", "UNKNOWN", false},          {319.7, 111.2, 1.9, "A319-111", "CFM", true},
  };
  for (const Case& c : cases) {
    panel_.store().SetLVar("Tessaro_AircraftType1", c.type1);
    panel_.store().SetLVar("Tessaro_AircraftType2", c.type2);
    panel_.store().SetLVar("Tessaro_EngineType", c.engine);
    store_.SetAircraftIdentity();
    EXPECT_STREQ(store_.aircraftType, c.aircraft);
    EXPECT_STREQ(store_.engineType, c.engineText);
    EXPECT_EQ(store_.identityValid, c.valid ? 1 : 0);
  }
}

TEST_F(PilotStoredTest, StoringCountingAndFreeSlots) {
  EXPECT_EQ(store_.FreeWaypointSlot(), 0);
  for (int i = 0; i < 20; ++i) {
    const std::string ident = "WP" + std::to_string(i);
    store_.SetWaypoint(store_.FreeWaypointSlot(), Waypoint(ident.c_str(), 50 + i * 0.1, 8.0));
    plans_.used.insert(ident);
  }
  EXPECT_EQ(store_.waypointCount, 20);
  EXPECT_EQ(store_.FreeWaypointSlot(), 20);  // full and every one in use
  store_.SetWaypoint(20, Waypoint("XX", 0, 0));
  store_.SetWaypoint(-1, Waypoint("XX", 0, 0));
  EXPECT_EQ(store_.waypointCount, 20);
  plans_.used.erase("WP4");
  EXPECT_EQ(store_.FreeWaypointSlot(), 4);
  store_.SetWaypoint(4, Waypoint("NEW", 1, 1));
  EXPECT_EQ(store_.waypointCount, 20);
  EXPECT_STREQ(store_.waypoints[4].ident, "NEW");
  // A slot beyond the count (a gap) stores nothing.
  store_.SetRunway(3, Runway("EDDF25C"));
  EXPECT_EQ(store_.runwayCount, 0);
  for (int i = 0; i < 10; ++i) store_.SetRunway(store_.FreeRunwaySlot(), Runway("EDDF25C"));
  EXPECT_EQ(store_.FreeRunwaySlot(), 0);  // full, and no plan uses EDDF25C
}

TEST_F(PilotStoredTest, DeletingMovesLaterElementsAndTheirKeysAndLinks) {
  store_.SetNavaid(0, Navaid("AAA", kNavaidIls, 110.1));
  store_.SetNavaid(1, Navaid("BBB", kNavaidIlsDme, 110.3));
  store_.SetNavaid(2, Navaid("CCC", kNavaidVor, 113.3));
  store_.SetRunway(0, Runway("EDDF25C", cStoredData::NavaidKey(0)));
  store_.SetRunway(1, Runway("EDDF07C", cStoredData::NavaidKey(1)));
  store_.SetRunway(2, Runway("EDDF25L", 3));  // a database navaid
  store_.navaids[1].runwayLink = cStoredData::RunwayKey(1);
  store_.navaids[2].runwayLink = cStoredData::RunwayKey(2);
  plans_.used = {"CCC"};

  EXPECT_TRUE(store_.DeleteNavaid(0));
  EXPECT_EQ(store_.navaidCount, 2);
  EXPECT_STREQ(store_.navaids[0].ident, "BBB");
  EXPECT_EQ(store_.runways[0].ilsKey, 0);                          // its ILS is gone
  EXPECT_EQ(store_.runways[1].ilsKey, cStoredData::NavaidKey(0));  // follows BBB to slot 0
  EXPECT_EQ(store_.runways[2].ilsKey, 3);
  EXPECT_EQ(plans_.keys["CCC"], cStoredData::NavaidKey(1));  // the plan's waypoint follows CCC

  // An element a plan uses stays.
  EXPECT_FALSE(store_.DeleteNavaid(1));
  EXPECT_EQ(store_.navaidCount, 2);

  EXPECT_TRUE(store_.DeleteRunway(1));
  EXPECT_EQ(store_.navaids[0].runwayLink, 0);
  EXPECT_EQ(store_.navaids[1].runwayLink, cStoredData::RunwayKey(1));  // EDDF25L moved to slot 1
  EXPECT_STREQ(store_.runways[1].name, "EDDF25L");
  EXPECT_EQ(store_.runwayCount, 2);

  store_.SetWaypoint(0, Waypoint("W1", 1, 1));
  store_.SetWaypoint(1, Waypoint("W2", 2, 2));
  plans_.used.insert("W2");
  EXPECT_TRUE(store_.DeleteWaypoint(0));
  EXPECT_EQ(plans_.keys["W2"], cStoredData::WaypointKey(0));
  EXPECT_FALSE(store_.DeleteWaypoint(1));  // past the count
  EXPECT_FALSE(store_.DeleteWaypoint(0));  // in use
}

TEST_F(PilotStoredTest, CandidatesAndConversions) {
  navdata_test::NavDataFolders folders;
  cNavDatabase db;
  db.Open(folders.DocumentsPath().c_str(), false);
  store_.database = &db;
  store_.SetWaypoint(0, Waypoint("MYWPT", 49.0, 8.0, cStoredWaypoint::kPlaceBrgDist));
  store_.SetWaypoint(1, Waypoint("MYWPT", 49.0005, 8.0, cStoredWaypoint::kLatLon));
  store_.SetWaypoint(2, Waypoint("MYWPT", 49.0, 8.0, 4));  // an F-PLN page type without those bits
  store_.SetNavaid(0, Navaid("IXY", kNavaidIlsDme, 109.5, 3));
  store_.SetNavaid(1, Navaid("NDX", kNavaidNdb, 350.0, 0));
  store_.SetRunway(0, Runway("EDDF25C", 3));
  store_.SetRunway(1, Runway("EDDF07C", cStoredData::NavaidKey(0)));
  store_.SetRunway(2, Runway("EDDS25"));

  cList<cLookupCandidate> list;
  EXPECT_TRUE(store_.CollectCandidates(&list, nullptr, "MYWPT", 1));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(1)->key, -2);
  EXPECT_EQ(list.At(1)->kind, cLookupCandidate::kWaypoint);
  list.Clear();
  EXPECT_TRUE(store_.CollectCandidates(&list, nullptr, "IXY", 15));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0)->kind, cLookupCandidate::kNavaid);
  EXPECT_EQ(list.At(0)->key, -21);
  EXPECT_DOUBLE_EQ(list.At(0)->value, 109.5);
  list.Clear();
  // Mask 8: every stored runway of the airport, as airport candidates.
  EXPECT_TRUE(store_.CollectCandidates(&list, nullptr, "EDDF", 8));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->kind, cLookupCandidate::kAirport);
  EXPECT_EQ(list.At(1)->key, -42);
  EXPECT_STREQ(list.At(1)->name, "EDDF07C");
  list.Clear();
  EXPECT_TRUE(store_.CollectCandidates(&list, nullptr, "EDDS25", 4));
  EXPECT_EQ(list.Count(), 1);
  list.Clear();
  EXPECT_FALSE(store_.CollectCandidates(&list, nullptr, "EDDS", 4));

  EXPECT_TRUE(store_.CollectWaypoints("MYWPT", &list));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->kind, cLookupCandidate::kEmpty);
  list.Clear();
  cLookupCandidate reference;
  reference.latitude = 49.0;
  reference.longitude = 8.0;
  EXPECT_TRUE(store_.CollectWaypointsAt(&list, reference, cStoredWaypoint::kLatLon));
  EXPECT_EQ(list.Count(), 1);
  reference.latitude = 49.002;
  list.Clear();
  EXPECT_FALSE(store_.CollectWaypointsAt(&list, reference, cStoredWaypoint::kLatLon));

  cNavNavaid view;
  ConvertNavaidRecord(&view, store_.navaids[0]);
  EXPECT_STREQ(view.ident, "IXY");
  EXPECT_EQ(view.vorFlag, 0);
  EXPECT_EQ(view.dmeFlag, 1);
  EXPECT_EQ(view.range, 250);
  EXPECT_EQ(view.furtherInt, 1);
  EXPECT_EQ(view.declination, 2);
  EXPECT_EQ(view.key, 0);
  ConvertNavaidRecord(&view, store_.navaids[1]);
  EXPECT_EQ(view.range, 40);
  EXPECT_EQ(view.vorFlag + view.dmeFlag, 0);

  cNavRunway runway;
  StoredRunwayToView(&runway, store_.runways[0], &db, &store_);  // ILS on database line 3 (FFM here)
  EXPECT_EQ(runway.ilsFlag, 1);
  EXPECT_FLOAT_EQ(runway.ilsFrequency, 114.2f);
  EXPECT_EQ(runway.keptInt5, 200);
  EXPECT_FLOAT_EQ(runway.glideSlope, 0.0f);
  StoredRunwayToView(&runway, store_.runways[1], &db, &store_);
  EXPECT_FLOAT_EQ(runway.ilsFrequency, 109.5f);
  EXPECT_EQ(runway.ilsCourse, 249);
  StoredRunwayToView(&runway, store_.runways[2], &db, &store_);
  EXPECT_EQ(runway.ilsFlag, 0);
  EXPECT_STREQ(runway.name, "EDDS25");

  EXPECT_TRUE(FetchNavaidByKey(-22, &db, &store_, &view));
  EXPECT_EQ(view.key, -22);
  EXPECT_FALSE(FetchNavaidByKey(-23, &db, &store_, &view));
  EXPECT_FALSE(FetchNavaidByKey(999, &db, &store_, &view));
  EXPECT_FALSE(FetchNavaidByKey(3, &db, &store_, nullptr));
}

}  // namespace
