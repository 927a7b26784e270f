#pragma once
// The fuel and progress pages under test: the MCDU on a real hub with the sample navigation data, keys given
// as the panel gives them (key L:vars) or straight to the device, and a reader of a row as the painter shows
// it (an item's blanks leave what is under them).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fmgs/mcdu/mcdu_keys.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace fuel_test {

class FuelPagesTest : public fpln_test::FplnTest {
 protected:
  FuelPagesTest() {
    DefaultPlans();
    hub_->planInUse = hub_->activePlan();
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
    }
  }
  void Clr() { Press(kKeyClr); }
  void ClearMessages() {
    while (device_->DismissOldestMessage()) {
    }
  }

  // The row as painted: blanks of an item are transparent.
  std::string Painted(int row) {
    std::string line(24, ' ');
    for (const McduTextItem& item : Row(Current(), row))
      for (int k = 0; item.text[k] != '\0' && item.column + k < 24; ++k)
        if (item.text[k] != ' ') line[item.column + k] = item.text[k];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }
  std::vector<std::string> PaintedScreen() {
    std::vector<std::string> rows;
    for (int r = 0; r <= 12; ++r) rows.push_back(Painted(r));
    return rows;
  }
  // The item of a row whose text, blanks trimmed, is the one given.
  std::optional<McduTextItem> ItemAt(int row, const std::string& text) {
    for (const McduTextItem& item : Row(Current(), row)) {
      std::string t = item.text;
      t.erase(0, t.find_first_not_of(' '));
      t.erase(t.find_last_not_of(' ') + 1);
      if (t == text) return item;
    }
    return std::nullopt;
  }
  std::string Scratch() const { return device_->scratchpad; }
};

}  // namespace fuel_test
