// WAYPOINT, NEW WAYPOINT and STORED WAYPOINT on a real hub with the sample data, and the hand-over of a
// stored waypoint to the F-PLN A insertion and LAT REV's new destination that asked for it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_stored_waypoints.h"
#include "tests/fmgs/pages/stored_pages_fixture.h"

namespace {

class StoredWaypointPages : public stored_test::StoredPagesTest {
 protected:
  cMCDUPage_NewWaypoint& NewWpt() {
    return *static_cast<cMCDUPage_NewWaypoint*>(device_->Page(kPageNewWaypoint));
  }
};

TEST_F(StoredWaypointPages, NewWaypointDefinitions) {
  AddWaypoint("AAA", 1, 1);
  AddWaypoint("BBB", 2, 2);
  AddWaypoint("CCC", 3, 3);
  Open(kPageNewWaypoint, 0);
  EXPECT_EQ(Text(0), "      NEW WAYPOINT");
  EXPECT_EQ(Text(2), "\\\\\\\\\\\\");
  EXPECT_EQ(Text(10), "                 RETURN>");
  EXPECT_EQ(Text(12), "");

  // LAT/LON with no ident: named after the free slot, stored at once, back to the page below.
  Enter("N4530.0/E00830.0", kKeyLsk1L + 1);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
  ASSERT_EQ(Store().waypointCount, 4);
  EXPECT_STREQ(Store().waypoints[3].ident, "LL04");
  EXPECT_EQ(Store().waypoints[3].type, cStoredWaypoint::kLatLon);
  EXPECT_NEAR(Store().waypoints[3].latitude, 45.5, 1e-9);
  EXPECT_NEAR(Store().waypoints[3].longitude, 8.5, 1e-9);

  // PLACE/BRG/DIST from a navaid of the sample data: the bearing is magnetic, the point 10 NM out.
  ASSERT_TRUE(device_->PushPage(kPageNewWaypoint, 0));
  Enter("MYPT", kKeyLsk1L);
  EXPECT_EQ(Text(2), "MYPT");
  Enter("FFM/090/10", kKeyLsk1L + 2);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
  ASSERT_EQ(Store().waypointCount, 5);
  const cStoredWaypoint& pbd = Store().waypoints[4];
  EXPECT_STREQ(pbd.ident, "MYPT");
  EXPECT_EQ(pbd.type, cStoredWaypoint::kPlaceBrgDist);
  EXPECT_STREQ(pbd.place1, "FFM");
  EXPECT_NEAR(GreatCircleDistance(cLatLon{50.053611, 8.637222}, cLatLon{pbd.latitude, pbd.longitude}), 10.0,
              0.2);
  EXPECT_LT(std::fabs(pbd.latitude - 50.05), 0.05) << "east of FFM";
  EXPECT_GT(pbd.longitude, 8.7);

  // PLACE-BRG/PLACE-BRG named PBX with the slot number.
  ASSERT_TRUE(device_->PushPage(kPageNewWaypoint, 0));
  Enter("FFM-180/RID-090", kKeyLsk1L + 3);
  ASSERT_EQ(Store().waypointCount, 6);
  EXPECT_STREQ(Store().waypoints[5].ident, "PBX06");
  EXPECT_EQ(Store().waypoints[5].type, cStoredWaypoint::kPlaceBrgPlaceBrg);

  // Refusals: a second kind of definition, bad entries, unknown places; nothing stored.
  ASSERT_TRUE(device_->PushPage(kPageNewWaypoint, 0));
  NewWpt().record.type = cStoredWaypoint::kLatLon;
  struct Case {
    const char* entry;
    int key;
    const char* message;
  } const cases[] = {
      {"FFM/090/10", kKeyLsk1L + 2, "NOT ALLOWED"},
      {"FFM-180/RID-090", kKeyLsk1L + 3, "NOT ALLOWED"},
      {"N4530.0", kKeyLsk1L + 1, "BAD FORMAT"},
      {"TOOLONG", kKeyLsk1L, "BAD FORMAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ClearMessages();
    Enter(c.entry, c.key);
    EXPECT_EQ(Message(), c.message);
  }
  NewWpt().record = cStoredWaypoint{};
  ClearMessages();
  Enter("XYZZY/090/10", kKeyLsk1L + 2);
  EXPECT_EQ(Message(), "NOT IN DATABASE");
  EXPECT_EQ(Store().waypointCount, 6);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  // RETURN.
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
}

TEST_F(StoredWaypointPages, DuplicatePlaceIsChosenOnDuplicateNames) {
  // TAU names three navaids: the pilot picks one, and the point is made from it.
  Open(kPageNewWaypoint, 0);
  Enter("TAU/360/5", kKeyLsk1L + 2);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  int line = -1;
  for (int i = 0; i < device_->candidates[0].Count(); ++i)
    if (device_->candidates[0].At(i)->latitude > 50.0) line = i;
  ASSERT_GE(line, 0);
  Press(kKeyLsk1L + line);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
  ASSERT_EQ(Store().waypointCount, 1);
  EXPECT_STREQ(Store().waypoints[0].ident, "PBD01");
  EXPECT_GT(Store().waypoints[0].latitude, 50.0);
  EXPECT_LT(Store().waypoints[0].latitude, 51.0);
}

TEST_F(StoredWaypointPages, FullStoreRefusesNewWaypoints) {
  for (int i = 0; i < cStoredData::kWaypointSlots; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "W%02d", i);
    AddWaypoint(name, 1 + i, 1);
  }
  // Every one used by the active plan: nothing can be replaced.
  MakePlan(hub_->activePlan(), "EDDF", {"ANEKI"}, "EDDN");
  for (int i = 0; i < cStoredData::kWaypointSlots; ++i) {
    cLookupCandidate c = StoredWaypointCandidate(Store().waypoints[i], i);
    hub_->activePlan()->AddWpt(&c, "", 1, kLegTF, kRoleEnRoute);
  }
  Open(kPageNewWaypoint, 0);
  EXPECT_EQ(device_->CurrentPageId(), kPageMenu);
  EXPECT_EQ(Message(), "LIST OF 20 IN USE");
}

TEST_F(StoredWaypointPages, StoredWaypointBrowseAndDelete) {
  // No stored waypoint: STORED WAYPOINT goes on to NEW WAYPOINT.
  Open(kPageStoredWaypoints, 1);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewWaypoint);

  AddWaypoint("AAA", 50.5, 8.25);
  AddWaypoint("KOMIB", 49.855, 8.15);
  AddWaypoint("CCC", 51, 9);
  MakePlan(hub_->activePlan(), "EDDF", {"KOMIB"}, "EDDN");
  Open(kPageStoredWaypoints, 1);
  EXPECT_EQ(Text(0), "   STORED WAYPOINT 01/03");
  EXPECT_EQ(Text(2), "AAA");
  EXPECT_EQ(Text(4), "5030.0N/00815.0E");
  EXPECT_EQ(Text(8), "               WAYPOINT>");
  EXPECT_EQ(Text(10), "             DELETE ALL#");
  EXPECT_EQ(RowText(Current(), 13).substr(22), " &");
  // Slewing stops at both ends.
  Press(kKeyArrowUp);
  EXPECT_EQ(Text(2), "AAA");
  Press(kKeyArrowDown);
  Press(kKeyArrowDown);
  Press(kKeyArrowDown);
  EXPECT_EQ(Text(2), "CCC");
  EXPECT_EQ(RowText(Current(), 13).substr(22), "$");

  // Delete needs CLR; CCC goes.
  Press(kKeyLsk1L);
  EXPECT_EQ(Message(), "NOT ALLOWED");
  ClearMessages();
  Press(kKeyClr);
  Press(kKeyLsk1L);
  EXPECT_EQ(Store().waypointCount, 2);
  EXPECT_EQ(Text(2), "KOMIB");
  // The plan's KOMIB stays.
  ClearMessages();
  Press(kKeyClr);
  Press(kKeyLsk1L);
  EXPECT_EQ(Message(), "F-PLN ELEMENT RETAINED");
  EXPECT_EQ(Store().waypointCount, 2);
  // DELETE ALL leaves the plan's one, shown first.
  ClearMessages();
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(Message(), "F-PLN ELEMENT RETAINED");
  ASSERT_EQ(Store().waypointCount, 1);
  EXPECT_STREQ(Store().waypoints[0].ident, "KOMIB");
  EXPECT_EQ(Text(0), "   STORED WAYPOINT 01/01");
  // Once the plan no longer uses it, DELETE ALL empties the store and NEW WAYPOINT follows.
  hub_->activePlan()->Clear();
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(Store().waypointCount, 0);
  EXPECT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
}

TEST_F(StoredWaypointPages, WaypointLookup) {
  AddWaypoint("MYWPT", 50.5, 8.25);
  Open(kPageWaypointLookup, 0);
  EXPECT_EQ(Text(0), "        WAYPOINT");
  EXPECT_EQ(Text(2), "\\\\\\\\");
  Enter("KERAX", kKeyLsk1L);
  EXPECT_EQ(Text(2), "KERAX");
  EXPECT_EQ(Text(4), "5012.0N/00912.0E");
  // A stored one is found as well.
  Enter("MYWPT", kKeyLsk1L);
  EXPECT_EQ(Text(4), "5030.0N/00815.0E");
  // Two ANEKI: DUPLICATE NAMES, then the chosen one.
  Enter("ANEKI", kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageDuplicateName);
  Press(kKeyLsk1L + 1);
  ASSERT_EQ(device_->CurrentPageId(), kPageWaypointLookup);
  EXPECT_EQ(Text(2), "ANEKI");
  EXPECT_EQ(Text(4), "1327.0N/10048.0E") << "the farther one";
  // Unknown: NEW WAYPOINT with the entry as its ident.
  Enter("NOWPT", kKeyLsk1L);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  EXPECT_STREQ(NewWpt().record.ident, "NOWPT");
  ClearMessages();
  Enter("ABC.D", kKeyLsk1L);
  EXPECT_EQ(Message(), "BAD FORMAT");
}

// F-PLN A: an unknown ident typed on a line opens NEW WAYPOINT with it; the LAT/LON defined there is
// stored and inserted where the ident was typed. A LAT/LON typed on F-PLN A itself is named on NEW WAYPOINT
// and inserted once stored; RETURN inserts nothing.
TEST_F(StoredWaypointPages, FplnInsertionGoesOnWithTheNewWaypoint) {
  MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB", "RIDSU"}, "EDDN");
  OpenFpln();
  Enter("MYWPT", kKeyLsk1L + 2);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  EXPECT_EQ(Message(), "NOT IN DATABASE");
  EXPECT_STREQ(NewWpt().record.ident, "MYWPT");
  EXPECT_EQ(Text(2), "MYWPT");
  Enter("N4955.0/E00810.0", kKeyLsk1L + 1);
  ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,MYWPT,KOMIB,RIDSU,EDDN,(6),(7)");
  const cFPWaypoint* w = hub_->activePlan()->WptAt(2);
  EXPECT_NEAR(w->fix.lat, 49.916667, 1e-5);
  EXPECT_EQ(w->dbKey, cStoredData::WaypointKey(0));
  EXPECT_EQ(Store().waypointCount, 1);

  // A LAT/LON typed on the line of RIDSU: NEW WAYPOINT offers it as LL02; STORE inserts it.
  Enter("N4945.0/E00830.0", kKeyLsk1L + 4);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  EXPECT_EQ(Text(2), "LL02");
  EXPECT_EQ(Text(4), "4945.0N/00830.0E");
  EXPECT_EQ(Text(12), "                  STORE#");
  Press(kKeyLsk1R + 5);
  ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,MYWPT,KOMIB,LL02,RIDSU,EDDN,(6),(7)");

  // RETURN from NEW WAYPOINT: nothing is inserted or stored.
  Enter("N4940.0/E00830.0", kKeyLsk1L + 4);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  Press(kKeyLsk1R + 4);
  ASSERT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,MYWPT,KOMIB,LL02,RIDSU,EDDN,(6),(7)");
  EXPECT_EQ(Store().waypointCount, 2);
  // The stored point is found again by its position: no second NEW WAYPOINT.
  Enter("N4945.0/E00830.0", kKeyLsk1L + 2);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  EXPECT_EQ(Store().waypointCount, 2);
}

TEST_F(StoredWaypointPages, LatRevNewDestinationToANewWaypoint) {
  MakePlan(hub_->activePlan(), "EDDF", {"ANEKI", "KOMIB"}, "EDDN");
  OpenFpln();
  Press(kKeyLsk1L + 2);  // LAT REV at KOMIB
  ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
  // RETURN from NEW WAYPOINT keeps the revision on KOMIB and changes nothing.
  Enter("N4930.0/E00900.0", kKeyLsk1R + 3);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  Press(kKeyLsk1R + 4);
  ASSERT_EQ(device_->CurrentPageId(), kPageLatRev);
  EXPECT_EQ(LatRev().revisedIndex, 2);
  EXPECT_FALSE(hub_->tmpyOpen);
  // Again, stored: the new destination follows KOMIB on a temporary plan.
  Enter("N4930.0/E00900.0", kKeyLsk1R + 3);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageFPlanA);
  ASSERT_TRUE(hub_->tmpyOpen);
  EXPECT_EQ(Idents(hub_->tmpyPlan()).substr(0, 26), "EDDF,ANEKI,KOMIB,(5),LL01,");
  EXPECT_EQ(Idents(hub_->activePlan()), "EDDF,ANEKI,KOMIB,EDDN,(6),(7)");
}

}  // namespace

namespace {

// INIT A hands an unknown city-pair ident to NEW WAYPOINT. What comes back is a stored waypoint, which can be
// no airport of a city pair: INIT A shows its page again with the plan as it was.
TEST_F(StoredWaypointPages, InitACityPairWithAnUnknownIdentGoesThroughNewWaypoint) {
  DefaultPlans();
  Press(kKeyInit);
  Enter("EDDF/ABCD", kKeyLsk1R);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  EXPECT_EQ(Message(), "NOT IN DATABASE");
  EXPECT_STREQ(NewWpt().record.ident, "ABCD");
  ClearMessages();
  Enter("N4530.0/E00830.0", kKeyLsk1L + 1);
  ASSERT_EQ(device_->CurrentPageId(), kPageInitA);
  ASSERT_EQ(Store().waypointCount, 1);
  EXPECT_STREQ(Store().waypoints[0].ident, "ABCD");
  EXPECT_FALSE(hub_->activePlan()->origin->airportSet);
  EXPECT_EQ(Text(2), "\\\\\\\\\\\\\\\\\\\\     \\\\\\\\/\\\\\\\\");
  // Both unknown: FROM first, then TO over it; the TO page's RETURN leads back through the FROM one.
  Enter("WXYZ/ABCE", kKeyLsk1R);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  EXPECT_STREQ(NewWpt().record.ident, "ABCE");
  Press(kKeyLsk1R + 4);
  ASSERT_EQ(device_->CurrentPageId(), kPageNewWaypoint);
  Press(kKeyLsk1R + 4);
  EXPECT_EQ(device_->CurrentPageId(), kPageInitA);
  EXPECT_EQ(Store().waypointCount, 1);
  // A known pair is taken as before.
  Enter("EDDF/EDDN", kKeyLsk1R);
  EXPECT_TRUE(hub_->activePlan()->origin->airportSet);
}

}  // namespace
