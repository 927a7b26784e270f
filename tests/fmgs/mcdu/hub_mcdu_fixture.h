#pragma once
// The MCDU device on a real FMGC hub: a bound panel, a Documents folder naming the sample navigation data,
// a root holding both, and helpers to type into the scratchpad and read a page's items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmgs/core/fmgs_root.h"
#include "fmgs/hub/fmgc_data.h"
#include "fmgs/hub/fmgc_mcdu_link.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/plan/plan_fixture.h"

namespace mcdu_test {

// Frankfurt's reference point, where the pages' tests place the aircraft.
constexpr double kEddfLat = 50.033333;
constexpr double kEddfLon = 8.570556;

class HubMcduTest : public ::testing::Test {
 protected:
  HubMcduTest() : panel_(ImportTable), folders_(true) {}
  ~HubMcduTest() override { Teardown(); }

  // Builds the hub and the device (after the test has set what their construction reads).
  void Build() {
    hub_ = new cFMGC_Data(&root_);
    root_.fmgcData = hub_;
    device_ = new cMCDU_Device(hub_->perfContext, hub_, hub_->mcduLink);
    root_.mcdu = device_;
  }
  void Teardown() {
    delete device_;
    device_ = nullptr;
    root_.mcdu = nullptr;
    delete hub_;
    hub_ = nullptr;
    root_.fmgcData = nullptr;
  }

  gauge::PanelStore& store() { return panel_.store(); }
  void Set(const std::string& lvar, double value) { store().SetLVar(lvar, value); }
  double Get(const std::string& lvar) { return store().GetLVar(lvar); }

  // Presses keys through the device: letters, digits, '/', '.', '-' (the sign key), then nothing else.
  void Type(const std::string& text) {
    for (char c : text) {
      int key = -1;
      if (c >= 'A' && c <= 'Z') key = kKeyA + (c - 'A');
      if (c >= '0' && c <= '9') key = kKey0 + (c - '0');
      if (c == '/') key = kKeySlash;
      if (c == '.') key = kKeyPoint;
      if (c == '-') key = kKeyPlusMinus;
      ASSERT_GE(key, 0) << "no key for " << c;
      device_->KeyDispatch(key);
    }
  }
  void SetScratchpad(const std::string& text) {
    std::snprintf(device_->scratchpad, sizeof device_->scratchpad, "%s", text.c_str());
  }

  // The items of a page on a row, left to right as written.
  static std::vector<McduTextItem> Row(const CMCDUPage& page, int row) {
    std::vector<McduTextItem> out;
    for (int i = 1; i < kMcduItemsPerPage; ++i) {
      const McduTextItem& item = page.items[i];
      if (item.row < 0 || item.row > 13) break;
      if (item.row == row) out.push_back(item);
    }
    return out;
  }
  // The row as one line of 24 characters, items placed at their columns.
  static std::string RowText(const CMCDUPage& page, int row) {
    std::string line(24, ' ');
    for (const McduTextItem& item : Row(page, row))
      for (int k = 0; item.text[k] != '\0' && item.column + k < 24; ++k) line[item.column + k] = item.text[k];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
  std::string Message() {
    McduMessage shown;
    return device_->ShownMessage(&shown) ? shown.text : "";
  }

  gauge::testing::TestPanel panel_;
  plan_test::Folders folders_;
  cFMGS_Root root_;
  cFMGC_Data* hub_ = nullptr;
  cMCDU_Device* device_ = nullptr;
};

}  // namespace mcdu_test
