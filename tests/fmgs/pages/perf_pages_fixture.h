#pragma once
// The PERF pages under test: the MCDU on a real hub with a prediction context, a plan EDDF-EDDN with a
// departure runway, a flight phase the test sets, and readers of the screen as the painter shows it (a
// blank of a later item does not erase what an earlier item drew).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fmgs/equipment/adiru_device.h"
#include "fmgs/predictions/perf_context.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace perf_test {

class PerfPagesTest : public fpln_test::FplnTest {
 protected:
  PerfPagesTest() {
    // The pages take the prediction context from the device: build the device again with one.
    delete device_;
    ctx_ = new cPerfContext(&root_);
    hub_->perfContext = ctx_;
    device_ = new cMCDU_Device(ctx_, hub_, hub_->mcduLink);
    root_.mcdu = device_;
    hub_->hooks.flightPhase = [this](const cFMGC_Data&) { return ctx_->flightPhase; };
    DefaultPlans();
    MakePlan(hub_->activePlan(), "EDDF", {"ANEKI"}, "EDDN");
    hub_->planInUse = hub_->activePlan();
    root_.adiru = &adiru_;
    for (cFlightPlan* p : hub_->plans) ctx_->ResetISA(p);
  }
  ~PerfPagesTest() override {
    root_.adiru = nullptr;
    hub_->hooks.flightPhase = nullptr;
    hub_->perfContext = nullptr;
    Teardown();
    delete ctx_;
  }

  cFlightPlan* Plan() { return hub_->activePlan(); }
  cPerfInitData* Rec() { return Plan()->perf; }
  void SetPhase(int phase) { ctx_->flightPhase = phase; }
  // A departure runway of 13123 ft (4000 m).
  void DepartureRunway() {
    cPlanAirport* o = Plan()->origin;
    o->runwaySet = 1;
    std::snprintf(o->runwayName, sizeof o->runwayName, "EDDF25C");
    o->runway.length = 13123;
    o->runway.elevation = 364;
  }
  // A key the way the panel gives it: its L:var raised, one poll, released.
  void Key(int code) {
    Set(kMcduKeyLVars[code], 1);
    device_->PollKeyLVars();
    Set(kMcduKeyLVars[code], 0);
    Set("MCDU_KeysClear", 0);
  }
  void KeyType(const std::string& text) {
    for (char c : text) {
      if (c >= 'A' && c <= 'Z') Key(kKeyA + (c - 'A'));
      if (c >= '0' && c <= '9') Key(kKey0 + (c - '0'));
      if (c == '/') Key(kKeySlash);
      if (c == '.') Key(kKeyPoint);
      if (c == '-') Key(kKeyPlusMinus);
    }
  }
  void Clr(int key) {
    SetScratchpad("");
    Press(kKeyClr);
    Press(key);
  }
  // The row as the screen shows it: the characters of every item, a blank leaving what is under it.
  std::string Shown(int row) {
    std::string line(24, ' ');
    for (const McduTextItem& item : Row(Current(), row))
      for (int k = 0; item.text[k] != '\0' && item.column + k < 24; ++k)
        if (item.text[k] != ' ') line[item.column + k] = item.text[k];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
  // The item on a row with this text (a copy: the row is a temporary).
  std::optional<McduTextItem> ItemAt(int row, const std::string& text) {
    for (const McduTextItem& item : Row(Current(), row))
      if (text == item.text) return item;
    return std::nullopt;
  }
  std::string Scratch() const { return device_->scratchpad; }
  void ClearMessages() {
    for (int k = 0; k < 8 && !Message().empty(); ++k) device_->RemoveMessage(0, Message().c_str());
  }

  cPerfContext* ctx_ = nullptr;
  cADIRU_Device adiru_{1};
};

}  // namespace perf_test
