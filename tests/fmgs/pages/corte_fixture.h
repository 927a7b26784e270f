#pragma once
// Company routes under test: the MCDU on a real hub with the sample navigation data, the path builder and
// the export file, the route folder, and helpers to write route files and run a load to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fmgs/autopilot/guidance_hooks.h"
#include "fmgs/path/lnav.h"
#include "fmgs/pages/corte_loader.h"
#include "fmgs/plan/corte_store.h"
#include "fmgs/plan/flight_plan.h"
#include "tests/fmgs/mcdu/hub_mcdu_fixture.h"

namespace corte_test {

namespace fs = std::filesystem;

class CoRteTest : public mcdu_test::HubMcduTest {
 protected:
  CoRteTest() {
    Build();
    root_.lnav = new cLNav(hub_);
    InstallPathBuilderHooks(hub_, root_.lnav);
    store().SetToken(82, 0.0);
  }
  ~CoRteTest() override {
    CoRteStopLoad();
    Teardown();
    delete root_.lnav;
    root_.lnav = nullptr;
  }

  fs::path RouteFolder() const { return folders_.tessaro() / "FlightPlans"; }
  void WriteRoute(const std::string& name, const std::string& body) const {
    fs::create_directories(RouteFolder());
    std::ofstream(RouteFolder() / (name + ".flp"), std::ios::binary) << "[CoRte]\r\n" << body;
  }
  void FullRoute(bool on) const {
    std::ofstream(folders_.tessaro() / "FMGS.ini") << "[CoRte]\nFullRoute=" << (on ? 1 : 0) << "\n";
  }
  std::string ReadFile(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Export() const { return ReadFile(folders_.tessaro() / "MCDUFPLData.txt"); }

  // Names the MAIN route and runs its load on the loader's thread to its end.
  bool LoadMain(const char* name) {
    {
      cMcduPageWork work(device_);  // the name is page state: keys read it
      hub_->coRteMain->SetName(name);
    }
    if (!CoRteStartLoad(hub_->coRteMain)) return false;
    CoRteStopLoad(false);
    return true;
  }
  void Press(int key) { device_->KeyDispatch(key); }
  void Enter(const std::string& text, int key) {
    device_->scratchpad[0] = '\0';
    Type(text);
    Press(key);
  }
  void ClearMessages() {
    while (device_->DismissOldestMessage()) {
    }
  }
  std::string Text(int row) { return RowText(*device_->CurrentPage(), row); }
  static std::string Idents(const cFlightPlan* p) {
    std::string s;
    for (int i = 0; i < p->WptCount(); ++i) {
      const cFPWaypoint* w = p->WptAt(i);
      if (w->IsPseudo()) continue;
      if (!s.empty()) s += ",";
      s += w->ident[0] ? w->ident : "(" + std::to_string(w->role) + ")";
    }
    return s;
  }
};

}  // namespace corte_test
