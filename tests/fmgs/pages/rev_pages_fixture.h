#pragma once
// The revision pages on a real hub, device and path builder: a plan of TF legs between two airports, keys
// through the device, the screen as rows of text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmgs/path/lnav.h"
#include "fmgs/plan/flight_plan.h"
#include "tests/fmgs/mcdu/hub_mcdu_fixture.h"

namespace rev_pages_test {

class RevPagesTest : public mcdu_test::HubMcduTest {
 protected:
  RevPagesTest() {
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    root_.lnav = new cLNav(hub_);
    device_ = new cMCDU_Device(hub_->perfContext, hub_, hub_->mcduLink);
    root_.mcdu = device_;
    store().SetToken(82, 0.0);
    FillPlan(hub_->activePlan(), {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR"}, 50.0);
    FillPlan(hub_->altnPlan(), {"ALT1", "ALT2"}, 49.0);
  }
  ~RevPagesTest() override {
    Teardown();
    delete root_.lnav;
    root_.lnav = nullptr;
  }
  // origin, legs along a parallel (eastbound, 1 degree apart), destination, end marker.
  static void FillPlan(cFlightPlan* p, const std::vector<std::string>& idents, double lat) {
    p->ClearWpts();
    p->NewMarkerWpt(0, kRoleOrigin);
    p->WptAt(0)->fix = {lat, 7.0};
    std::snprintf(p->WptAt(0)->ident, sizeof p->WptAt(0)->ident, "EDDF");
    for (const std::string& id : idents) {
      p->AddLegWpt(id.c_str(), cLatLon{lat, 7.0 + p->WptCount()}, p->WptCount(), kLegTF, kRoleEnRoute, 0,
                   90.0);
      p->WptAt(p->WptCount() - 1)->predGs = 240.0;
    }
    p->NewMarkerWpt(p->WptCount(), kRoleEndOfPlan);
    p->origin->airportSet = 1;
    p->destination->airportSet = 1;
    p->inUse = 1;
  }
  static std::string Idents(const cFlightPlan* p) {
    std::string s;
    for (int i = 0; i < p->WptCount(); ++i) s += std::string(p->WptAt(i)->ident) + ",";
    return s;
  }
  void Press(int key) { device_->KeyDispatch(key); }
  // Types the text into an empty scratchpad and presses the key.
  void Enter(const std::string& text, int key) {
    ClearMessages();
    device_->scratchpad[0] = '\0';
    SetScratchpad(text);
    Press(key);
  }
  void ClearMessages() {
    while (device_->DismissOldestMessage()) {
    }
  }
  std::string Text(int row) { return RowText(*device_->CurrentPage(), row); }
  // The item at a row and column (a copy; an empty item when there is none).
  McduTextItem ItemAt(int row, int column) {
    for (const McduTextItem& i : Row(*device_->CurrentPage(), row))
      if (i.column == column) return i;
    return McduTextItem{};
  }
  int CountLeg(const cFlightPlan* p, int legType) {
    int n = 0;
    for (int i = 0; i < p->WptCount(); ++i) n += p->WptAt(i)->legType == legType;
    return n;
  }
};

}  // namespace rev_pages_test
