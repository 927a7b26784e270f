/*
 * Lets MCDU tests drive a device through panel variables and inspect the results from outside. A
 * test sets variables, builds a device with MakeDevice, selects a page and calls the device's
 * Update; the pages' call lists and the fields of FakeLink then show what happened. The link is
 * passed as a raw pointer and used in later updates, so it has to be declared before the device
 * and outlive it.
 */
#pragma once
// An MCDU device under test: a fresh panel and Documents folder, pages of the test's own, and an FMGC link
// that records what the device asks of the hub.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fmgs/frame/module_frame.h"
#include "fmgs/mcdu/mcdu_device.h"
#include "fmgs/hub/mcdu_fmgc_link.h"
#include "platform/gauge/testing/test_panel.h"
#include "tests/fmgs/core/fmgs_fixture.h"

namespace mcdu_test {

// A page that records its operations as "Activate(5)", "Deactivate", ... and writes one item when drawn.
class RecordingPage : public CMCDUPage {
 public:
  RecordingPage(cMCDU_Device* device, int id) : CMCDUPage(device), id_(id) {}
  void Update() override {
    calls.push_back("Update");
    CMCDUPage::Update();
  }
  // The base handles the key before the entry is recorded, whereas Update records first and then
  // calls the base.
  void OnKey(int key, uint32_t flags) override {
    CMCDUPage::OnKey(key, flags);
    calls.push_back("OnKey(" + std::to_string(key) + ")");
  }
  // Activating also draws, so Activate(0) leaves two entries, "Activate(0)" and then "Draw".
  void Activate(int argument) override {
    calls.push_back("Activate(" + std::to_string(argument) + ")");
    Draw();
  }
  void Deactivate() override { calls.push_back("Deactivate"); }
  void Draw() override {
    calls.push_back("Draw");
    SetTextItemF(0, 1, 0, kMcduWhite, false, "PAGE %d", id_);
    // The text is item 1 in row 0; the end marker in item 2 closes the list, so leftovers behind
    // it are not painted.
    items[2].row = kMcduEndRow;
  }
  void AirportKey(int value) override { calls.push_back("AirportKey(" + std::to_string(value) + ")"); }

  std::vector<std::string> calls;

 private:
  int id_;
};

// States are plain public fields a test can preset, while entries, cruise altitudes and saved
// routes are appended in call order, so that a repeated call shows.
class FakeLink : public cMcduFmgcLink {
 public:
  int FlightPhase() override { return phase; }
  int RevisionMode() override { return revisionMode; }
  void SetRevisionMode(int mode) override { revisionMode = mode; }
  bool TemporaryPlanExists() override { return temporaryPlan; }
  bool ApproachActivated() override { return approachActivated; }
  void ClearApproachActivation() override { approachActivated = false; }
  bool WeightInPounds() override { return pounds; }
  bool CostIndexSystem() override { return wideCostIndex; }
  double FuelCapacityTonnes() override { return 19.0; }
  double MaxZeroFuelWeightTonnes() override { return 75.0; }
  void StoreExternalEntry(McduExternalEntry entry, double value) override {
    entries.emplace_back(entry, value);
  }
  bool ResetAllData(int) override {
    ++resets;
    return true;
  }
  void WriteTakeoffReport() override { ++reports; }
  // A negative result means there is no course: 12.5 and 50.0 give 123, 80 gives -1.
  double CourseAtRefDist(double d) override { return d > 50.0 ? -1.0 : 123.0; }
  void SetCruiseAltitude(int alt) override { cruiseAltitudes.push_back(alt); }
  bool AircraftIdentityValid() override { return identityValid; }
  // The test chooses the outcome beforehand; with the default, even a valid identity becomes
  // invalid.
  void SetAircraftIdentity() override { identityValid = identityBecomesValid; }
  std::string MainCoRteName() override { return routeName; }
  void SetMainCoRteName(const std::string& name) override { routeName = name; }
  bool CoRteExists(const std::string& name) override { return name == existingRoute; }
  bool CoRteSave(const std::string& name) override {
    saved.push_back(name);
    return true;
  }

  int phase = 0;
  int revisionMode = -1;
  bool temporaryPlan = false;
  bool approachActivated = false;
  bool pounds = false;
  bool wideCostIndex = false;
  std::vector<std::pair<McduExternalEntry, double>> entries;
  int resets = 0;
  int reports = 0;
  std::vector<int> cruiseAltitudes;
  bool identityValid = true;
  bool identityBecomesValid = false;
  std::string routeName;
  std::string existingRoute;
  std::vector<std::string> saved;
};

// The panel, a Documents folder and the IRS knobs at NAV, so that the IRS-reset reminder stays quiet.
class McduTest : public ::testing::Test {
 protected:
  McduTest() : panel_(ImportTable) { SetAllIrsKnobs(1); }

  void SetAllIrsKnobs(double value) {
    for (const char* knob : {"TS_OVH_IRS1_KNOB", "TS_OVH_IRS2_KNOB", "TS_OVH_IRS3_KNOB"}) Set(knob, value);
  }
  void Set(const std::string& lvar, double value) { panel_.store().SetLVar(lvar, value); }
  double Get(const std::string& lvar) { return panel_.store().GetLVar(lvar); }

  // A device with recording pages under the given ids.
  std::unique_ptr<cMCDU_Device> MakeDevice(std::vector<int> ids, cMcduFmgcLink* link = nullptr) {
    auto device = std::make_unique<cMCDU_Device>(nullptr, nullptr, link);
    for (int id : ids) device->InstallPage(id, new RecordingPage(device.get(), id));
    return device;
  }
  // The cast is unchecked, so the id must be one that MakeDevice filled with a RecordingPage.
  static RecordingPage* PageOf(cMCDU_Device& device, int id) {
    return static_cast<RecordingPage*>(device.Page(id));
  }
  // The scratchpad line as the painter would get it.
  static std::string ScratchpadLine(cMCDU_Device& device, int* colour = nullptr) {
    McduScreenCopy screen;
    device.CopyScreen(&screen);
    for (const McduTextItem& item : screen.items) {
      // The first row outside 0 to 13 ends the list. If no item in row 13 comes before it, colour
      // keeps its old value.
      if (item.row < 0 || item.row > 13) break;
      if (item.row == 13) {
        if (colour) *colour = item.colour;
        return item.text;
      }
    }
    return "<none>";
  }

  // Declared ahead of the panel, so the folder exists before the panel is built and is removed
  // only after it.
  fmgs_test::TempDocuments documents_;
  gauge::testing::TestPanel panel_;
};

}  // namespace mcdu_test
