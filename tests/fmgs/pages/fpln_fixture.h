#pragma once
// F-PLN pages under test: the MCDU on a real hub with the sample navigation data, plans built the way the
// INIT A page and the procedures leave them (origin, en-route legs, destination, end markers), counters of
// the path rebuilds and exports the pages ask for, and readers of the page's rows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fmgs/navdata/nav_records.h"
#include "fmgs/pages/page_fpln_a.h"
#include "fmgs/pages/page_lat_rev.h"
#include "fmgs/plan/flight_plan.h"
#include "fmgs/plan/perf_init_data.h"
#include "tests/fmgs/mcdu/hub_mcdu_fixture.h"

namespace fpln_test {

struct Fix {
  const char* ident;
  double lat, lon;
};

// Sample-data positions of the en-route points the tests use.
inline const std::vector<Fix>& SampleFixes() {
  static const std::vector<Fix> fixes = {
      {"ANEKI", 49.961111, 8.066667}, {"KOMIB", 49.855, 8.15}, {"RIDSU", 49.7, 8.85},
      {"SPESA", 49.8625, 9.548611},   {"ETARU", 49.64, 9.95},  {"UNOKO", 49.4, 9.8},
      {"MANUK", 49.29, 10.45},        {"SUKAD", 48.8, 10.1},   {"ROLIS", 48.95, 9.7},
      {"OBOKA", 49.6, 8.7},           {"TOBAK", 50.45, 8.3},   {"KERAX", 50.2, 9.2},
  };
  return fixes;
}

inline Fix FixOf(const std::string& ident) {
  for (const Fix& f : SampleFixes())
    if (ident == f.ident) return f;
  return {"", 49.5, 9.0};
}

class FplnTest : public mcdu_test::HubMcduTest {
 protected:
  FplnTest() {
    Build();
    hub_->hooks.fpUpdate = [this](cFMGC_Data&, cFlightPlan* p) { rebuilt_.push_back(Slot(p)); };
    hub_->hooks.writeFplData = [this](cFMGC_Data&, cFlightPlan*) { ++exports_; };
  }

  cMCDUPage_FPlanA& Fpln() { return *static_cast<cMCDUPage_FPlanA*>(device_->Page(kPageFPlanA)); }
  cMCDUPage_LatRev& LatRev() { return *static_cast<cMCDUPage_LatRev*>(device_->Page(kPageLatRev)); }
  CMCDUPage& Current() { return *device_->CurrentPage(); }
  std::string Text(int row) { return RowText(Current(), row); }
  std::vector<std::string> Screen() {
    std::vector<std::string> rows;
    for (int r = 0; r <= 12; ++r) rows.push_back(Text(r));
    return rows;
  }

  int Slot(const cFlightPlan* p) const {
    for (int i = 0; i < cFMGC_Data::kPlanCount; ++i)
      if (hub_->plans[i] == p) return i;
    return -1;
  }

  // origin, the legs, destination, end of plan, no-alternate marker.
  void MakePlan(cFlightPlan* p, const char* origin, const std::vector<std::string>& legs, const char* dest,
                int legType = kLegTF) {
    p->Clear();
    p->ClearWpts();
    AddAirport(p, origin, kRoleOrigin, kLegIF);
    for (const std::string& id : legs) {
      const Fix f = FixOf(id);
      p->AddLegWpt(id.c_str(), cLatLon{f.lat, f.lon}, p->WptCount(), legType, kRoleEnRoute, 0, 90.0);
    }
    AddAirport(p, dest, kRoleDestination, kLegTF);
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
    if (p->mainPlan && p != hub_->altnPlan() && p != hub_->altnTmpyPlan() && p != hub_->secAltnPlan())
      p->NewMarkerWpt(p->WptCount(), kRoleEndOfAltn);
    p->inUse = 1;
    p->perf->depTransAlt.value = 5000;
  }
  void AddAirport(cFlightPlan* p, const char* icao, int role, int legType) {
    auto lock = hub_->navDb.Lock();
    ASSERT_TRUE(hub_->navDb.QueryAirport("id='%s'", icao)) << icao;
    cPlanAirport* record = role == kRoleOrigin ? p->origin : p->destination;
    p->AssignAirport(record);
    p->AddAirport(&record->airport, p->WptCount(), legType, role);
  }
  // The four default points and nothing else.
  void DefaultPlans() {
    for (cFlightPlan* p : hub_->plans) p->Clear();
  }
  std::string Idents(const cFlightPlan* p) const {
    std::string s;
    for (int i = 0; i < p->WptCount(); ++i) {
      const cFPWaypoint* w = p->WptAt(i);
      s += w->ident[0] ? w->ident : "(" + std::to_string(w->role) + ")";
      s += i + 1 < p->WptCount() ? "," : "";
    }
    return s;
  }

  void Press(int key) { device_->KeyDispatch(key); }
  void Enter(const std::string& text, int key) {
    SetScratchpad(text);
    Press(key);
  }
  void OpenFpln() { Press(kKeyFpln); }

  std::vector<int> rebuilt_;  // plan slots whose path a page rebuilt
  int exports_ = 0;
};

}  // namespace fpln_test
