#pragma once
// The pilot-stored element pages (waypoints, navaids, runways) on a real hub with the sample data: the store,
// elements put straight into it, and the pages opened the way DATA INDEX opens them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/navdata/pilot_stored.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace stored_test {

class StoredPagesTest : public fpln_test::FplnTest {
 protected:
  cStoredData& Store() { return hub_->stored; }
  // A page reached from DATA INDEX: pushed over MCDU MENU.
  void Open(int page, int argument) {
    device_->SelectPage(kPageMenu, 0);
    ASSERT_TRUE(device_->PushPage(page, argument));
  }
  bool StoreShown() { return Text(12).find("STORE") != std::string::npos; }
  void ClearMessages() { device_->normalMessages.clear(); }

  void AddWaypoint(const char* ident, double lat, double lon) {
    cStoredWaypoint w;
    std::snprintf(w.ident, sizeof w.ident, "%s", ident);
    w.latitude = lat;
    w.longitude = lon;
    w.type = cStoredWaypoint::kLatLon;
    Store().SetWaypoint(Store().waypointCount, w);
  }
  void AddNavaid(const char* ident) {
    cStoredNavaid n;
    std::snprintf(n.ident, sizeof n.ident, "%s", ident);
    n.navaidClass = kNavaidNdb;
    n.latitude = 49.855;
    n.longitude = 8.15;
    n.frequency = 350.0;
    Store().SetNavaid(Store().navaidCount, n);
  }
  void AddRunway(const char* name) {
    cStoredRunway r;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.latitude = 50.0;
    r.longitude = 8.0;
    r.length = 8000;
    r.elevation = 300;
    r.course = 250;
    Store().SetRunway(Store().runwayCount, r);
  }
};

}  // namespace stored_test
