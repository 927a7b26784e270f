// POSITION MONITOR, GPS MONITOR and IRS MONITOR on a real hub with the root's clock, GPS receiver and
// inertial unit: the source texts and positions of both sides, the freeze, the receiver's states and the
// unit's alignment and fault texts, and how the pages are reached.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fmgs/equipment/adiru_device.h"
#include "fmgs/equipment/fmgs_clock.h"
#include "fmgs/equipment/gps_receiver.h"
#include "fmgs/mcdu/mcdu_keys.h"
#include "fmgs/pages/page_monitors.h"
#include "tests/fmgs/pages/fpln_fixture.h"

namespace {

using fpln_test::FplnTest;

// Shows that the three monitor pages draw what the hub's position records and the root's clock,
// GPS receiver and inertial unit hold at that moment. The fixture owns the three devices and hangs
// them on the root, and the tests write device and record fields directly instead of simulating
// flight. Nothing announces such a write, so a test opens a page, changes fields, runs enough
// device passes for a periodic redraw and only then compares the text rows. Key presses cover
// freezing, moving between pages and the keys a page ignores.
class MonitorPages : public FplnTest {
 protected:
  // The members declared below are already constructed when this body runs, so the root gets valid
  // raw pointers; ownership stays with the fixture.
  MonitorPages() {
    root_.clock = clock_.get();
    root_.gps = gps_.get();
    root_.adiru = adiru_.get();
  }
  // Teardown runs while the devices are still attached. The pointers are then cleared before the
  // members are destroyed, so the base destructor, which runs last, finds no dangling device on
  // the root.
  ~MonitorPages() override {
    Teardown();
    root_.clock = nullptr;
    root_.gps = nullptr;
    root_.adiru = nullptr;
  }
  // A failed assertion here ends only this helper; the calling test carries on.
  void Open(int page) {
    device_->SelectPage(kPageMenu, 0);
    ASSERT_TRUE(device_->PushPage(page, 0));
  }
  // The monitors redraw every 30 passes.
  void Passes(int n) {
    // Thirty passes reach a redraw wherever the page's counter stands, so callers need not know
    // its phase.
    for (int i = 0; i < n; ++i) device_->Update();
  }
  cFMGC_Position& Side(int i) { return hub_->positions[i]; }
  // Every latitude gets one value and every longitude another, so the rows agree whichever pair
  // the page reads. One unit with source 2 gives "IRS/VOR/DME".
  void ValidSide(int i, double lat, double lon) {
    cFMGC_Position& p = Side(i);
    p.valid = 1;
    p.irsValidCount = 1;
    p.source = 2;
    p.fmgcLat = p.trueLat = p.irsLat = p.irsAvgLat = lat;
    p.fmgcLon = p.trueLon = p.irsLon = p.irsAvgLon = lon;
  }

  std::unique_ptr<cFMGS_Clock> clock_ = std::make_unique<cFMGS_Clock>(&root_);
  std::unique_ptr<cGPSReceiv> gps_ = std::make_unique<cGPSReceiv>(&root_);
  std::unique_ptr<cADIRU_Device> adiru_ = std::make_unique<cADIRU_Device>(1);
};

TEST_F(MonitorPages, PositionMonitorShowsBothSidesAndTheirSources) {
  ValidSide(0, 50.05, 8.57);
  adiru_->state = 2;
  Open(kPagePositionMonitor);
  EXPECT_EQ(Text(0), "    POSITION MONITOR");
  // Degrees become degrees and minutes: 0.05 * 60 = 3.0 gives 5003.0N, and 0.57 * 60 = 34.2 gives
  // 00834.2E.
  EXPECT_EQ(Text(2), "FMGC1   5003.0N/00834.2E");
  EXPECT_EQ(Text(3), "      IRS/VOR/DME");
  EXPECT_EQ(Text(4), "FMGC2     ---.--/----.--");
  EXPECT_EQ(Text(5), "") << "no valid inertial unit on side 2";
  EXPECT_EQ(Text(6), "RADIO   5003.0N/00834.2E");
  EXPECT_EQ(Text(8), "MIX IRS   ---.--/----.--") << "one unit is not a mix";
  EXPECT_EQ(Text(10), "NAV 0.0");
  EXPECT_EQ(Text(12), "<FREEZE         NAVAIDS>");

  // The unit count sets the prefix: 1 gives "IRS", 3 gives "3IRS", and 0 blanks the row whatever
  // the source. GPS primary replaces the radio source with "/GPS" and turns the row 6 label from
  // RADIO into GPIRS.
  struct SourceCase {
    int units;
    int gpsPrimary;
    int source;
    const char* row3;
    const char* row6Label;
  } const cases[] = {
      {1, 0, 0, "      IRS ONLY", "RADIO"},     {1, 0, 1, "      IRS/DME/DME", "RADIO"},
      {3, 0, 2, "      3IRS/VOR/DME", "RADIO"}, {0, 0, 2, "", "RADIO"},
      {1, 1, 0, "      IRS/GPS", "GPIRS"},      {3, 1, 0, "      3IRS/GPS", "GPIRS"},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.row3);
    Side(0).irsValidCount = c.units;
    Side(0).gpsPrimary = static_cast<uint8_t>(c.gpsPrimary);
    Side(0).source = c.source;
    Passes(30);
    EXPECT_EQ(Text(3), c.row3);
    EXPECT_EQ(Text(6).substr(0, 5), c.row6Label);
  }
  // Outside state 2 the row carries a bare status word, without the number seen after NAV above.
  struct StateCase {
    int state;
    const char* row10;
  } const states[] = {{0, " INVAL"}, {5, " INVAL"}, {1, " ALIGN"}, {7, " ALIGN"}, {3, "  ATT"}, {8, "  ATT"}};
  for (const StateCase& s : states) {
    adiru_->state = s.state;
    Passes(30);
    EXPECT_EQ(Text(10), s.row10) << s.state;
  }
}

TEST_F(MonitorPages, FreezeKeepsTheRecordsOfItsMomentUntilUnfrozen) {
  ValidSide(0, 50.05, 8.57);
  ValidSide(1, 50.05, 8.57);
  clock_->hours = 14;
  clock_->minutes = 7;
  Open(kPagePositionMonitor);
  Type("AB");
  EXPECT_STREQ(device_->scratchpad, "") << "nothing is typed on this page";
  Press(kKeyLsk1L + 5);
  EXPECT_EQ(Text(0), "    POSITION MONITOR") << "the next periodic draw shows it";
  Passes(30);
  EXPECT_EQ(Text(0), " POSITION FROZEN AT 1407");
  EXPECT_EQ(Text(12), "<UNFREEZE       NAVAIDS>");
  // Everything live now differs from the frozen picture: side 1 has moved, side 2 is invalid and
  // the clock reads 1409. The rows and the 1407 title must come from the stored copy.
  ValidSide(0, 49.0, 9.0);
  Side(1).valid = 0;
  clock_->minutes = 9;
  Passes(30);
  EXPECT_EQ(Text(2), "FMGC1   5003.0N/00834.2E");
  EXPECT_EQ(Text(4), "FMGC2   5003.0N/00834.2E");
  // The frozen state survives leaving the page.
  Press(kKeyLsk1R + 5);
  EXPECT_EQ(device_->CurrentPageId(), kPageSelectedNavaids);
  Press(kKeyLsk1L + 5);
  ASSERT_EQ(device_->CurrentPageId(), kPagePositionMonitor);
  EXPECT_EQ(Text(0), " POSITION FROZEN AT 1407");
  Press(kKeyLsk1L + 5);
  Passes(30);
  EXPECT_EQ(Text(0), "    POSITION MONITOR");
  // Unfreezing brings back the live records, including the changes made during the freeze.
  EXPECT_EQ(Text(2), "FMGC1   4900.0N/00900.0E");
  EXPECT_EQ(Text(4), "FMGC2     ---.--/----.--");
}

TEST_F(MonitorPages, GpsMonitorShowsTheOneReceiverTwice) {
  gps_->state = cGPSReceiv::kAcquiring;
  gps_->satellites = 2;
  Open(kPageGpsMonitor);
  EXPECT_EQ(Text(0), "      GPS MONITOR");
  for (int row : {2, 8}) EXPECT_EQ(Text(row), "--'--.- /---'--.-");
  EXPECT_EQ(Text(4), "---.-    -----       ---");
  // Row 10 has four altitude dashes where row 4 has five, so these two rows cannot share a loop
  // like the others.
  EXPECT_EQ(Text(10), "---.-    ----       ---");
  for (int row : {6, 12}) EXPECT_EQ(Text(row), "---M               ACQ/2");
  gps_->state = cGPSReceiv::kNavigating;
  gps_->satellites = 7;
  gps_->latitude = 50.05;
  gps_->longitude = -8.57;
  // Track is rounded, 251.36 to 251.4, while the merit below is cut, 48.7 to 48M.
  gps_->track = 251.36;
  gps_->altitude = 3520.0;
  gps_->groundSpeed = 142.0;
  gps_->merit = 48.7;
  // Differs from the receiver's 3520 so that the reduced mode's altitude reveals its source.
  adiru_->fbwAltitude = 3600.0;
  Passes(30);
  for (int row : {2, 8}) EXPECT_EQ(Text(row), "50'03.0N/008'34.2W");
  EXPECT_EQ(Text(4), "251.4    03520       142");
  EXPECT_EQ(Text(6), "48M                NAV/7");
  gps_->state = cGPSReceiv::kNavigatingReduced;
  Passes(30);
  EXPECT_EQ(Text(10), "251.4    03600       142") << "the air data's altitude in the reduced mode";
  EXPECT_EQ(Text(12), "48M             ALTAID/7");
  // Typing works here as on any page, and shows.
  Type("AB");
  device_->Update();
  EXPECT_STREQ(Current().items[0].text, "AB");
}

TEST_F(MonitorPages, IrsMonitorShowsAlignmentAndFaultsAndIgnoresEveryKey) {
  // The time to go appears only in state 1, padded to two places. The fault text needs an exact
  // match: 3, which combines the values 1 and 2, shows nothing.
  struct Case {
    int state;
    int ttn;
    int fault;
    const char* row2;
    const char* row3;
  } const cases[] = {
      {0, 30, 0, "  INVAL", ""},
      {1, 7, 2, "  ALIGN TTN 7", "      ENTER PPOS"},
      {1, 12, 32, "  ALIGN TTN12", "      ENTER HEADING"},
      {2, 0, 8, "  NAV", "      EXCESS MOTION"},
      {3, 0, 4, "  ATT", "      SELECT ATT"},
      {4, 0, 1, "  INVAL", "      IR FAULT"},
      {6, 0, 16, "", "      SWITCH ADR"},
      {2, 0, 3, "  NAV", ""},
  };
  Open(kPageIrsMonitor);
  EXPECT_EQ(Text(0), "      IRS MONITOR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row2);
    adiru_->state = c.state;
    adiru_->int30 = c.ttn;
    adiru_->int4 = c.fault;
    Passes(30);
    EXPECT_EQ(Text(2), c.row2);
    EXPECT_EQ(Text(3), c.row3);
  }
  SetScratchpad("AB");
  // The casts give the braced list one element type, since adding 5 to a key already yields an
  // int.
  for (int key : {int{kKeyClr}, int{kKeyA}, int{kKeyLsk1L}, kKeyLsk1R + 5}) Press(key);
  EXPECT_STREQ(device_->scratchpad, "AB");
  EXPECT_EQ(device_->clrFlag, 0);
  EXPECT_EQ(device_->CurrentPageId(), kPageIrsMonitor);
}

TEST_F(MonitorPages, ProgGpsPromptOpensPositionMonitorInItsOwnEntry) {
  device_->SelectPage(kPageProgTakeOff, 0);
  const int entry = device_->historyIndex;
  Press(kKeyLsk1L + 4);
  EXPECT_EQ(device_->CurrentPageId(), kPagePositionMonitor);
  // An unchanged index means the prompt replaced the page within its history entry instead of
  // pushing a new one.
  EXPECT_EQ(device_->historyIndex, entry);
}

}  // namespace
